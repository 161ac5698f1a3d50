// The option wheel: the layouts, the C-button choice, the levels and their
// texts, the dimming of unavailable options, the walk to a technique or a
// sequence through the ten-frame transition, the refusals at its end, B's way
// back and the fade-out that withdraws the command, and the two ways off the
// top level (the technique lists and the window screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "direct_entry_fixture.h"

namespace {

using namespace direct_test;

constexpr uint32_t kFlagByte = sym::game_state + 0x1A;
constexpr uint32_t kFighterA = 0x80350000, kFighterB = 0x80351000;
constexpr uint32_t kCUp = cm::kButtonCUp, kCRight = cm::kButtonCRight, kCDown = cm::kButtonCDown,
                   kCLeft = cm::kButtonCLeft;

class WheelTest : public DirectEntryTest {
protected:
    void SetUp() override {
        DirectEntryTest::SetUp();
        put32(rec::kLivePtr, kFighterA);
        put32(rec::kOpponentFighterPtr, kFighterB);
    }
    void start(bool side_b = false, bool flag = false) {
        put8(sym::battle_acting_side, side_b ? 1 : 0);
        put8(kFlagByte, flag ? 1 : 0);
        frame(s::battle_direct_command_start);
    }
    // Presses on the current level, then runs the transition to its end.
    void choose(uint32_t buttons, uint32_t held = 0) {
        press(buttons, held);
        frame(s::battle_direct_wheel_frame);
        press(0);
        if (went() == s::battle_direct_wheel_transition) run_until_change(20);
    }
    // The brightness values of the last four option texts composed.
    std::vector<uint32_t> drawn() {
        const auto& calls = fk(sym::text_slot_compose).calls();
        std::vector<uint32_t> v;
        for (size_t i = calls.size() - 4; i < calls.size(); i++) v.push_back(calls[i].stack[0]);
        return v;
    }
    uint32_t text(uint32_t option) { return get32(kScreen + sc::texts + 4 * (option - 1)); }
    void part(uint32_t p, int16_t condition) { put16(kOwn + 0x2B8 + 2 * p, static_cast<uint16_t>(condition)); }
    void know(uint32_t move) { put8(kOwn + rec::kMoveSlots + rec::kMoveSlotSize * move, 1); }
};

TEST_F(WheelTest, StartLaysOutPanelAndWheelBySideAndFlag) {
    struct Case {
        bool side_b, flag;
        int32_t px, py, cx, cy;
        uint32_t frame, c1, c2;
        uint32_t fighter;
    };
    const Case cases[] = {
        {false, false, 26, 52, 126, 71, 0, 3, 4, kFighterA},
        {false, true, 26, 52, 200, 195, 0, 3, 4, kFighterA},
        {true, false, 261, 163, 186, 170, 1, 13, 32, kFighterB},
        {true, true, 261, 163, 186, 170, 1, 13, 32, kFighterB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side_b " << c.side_b << " flag " << c.flag);
        fresh();
        fk(s::battle_actor_faces_axis_strict).returns(1);
        start(c.side_b, c.flag);
        EXPECT_EQ(static_cast<int16_t>(get16(kScreen + sc::panel_x)), c.px);
        EXPECT_EQ(static_cast<int16_t>(get16(kScreen + sc::panel_y)), c.py);
        EXPECT_EQ(static_cast<int16_t>(get16(kScreen + sc::centre_x)), c.cx);
        EXPECT_EQ(static_cast<int16_t>(get16(kScreen + sc::centre_y)), c.cy);
        EXPECT_EQ(screen8(sc::frame), c.frame);
        EXPECT_EQ(screen8(sc::colour), c.c1);
        EXPECT_EQ(screen8(sc::colour2), c.c2);
        EXPECT_EQ(screen8(sc::first_key), 255);
        EXPECT_EQ(screen8(sc::second_key), 255);
        EXPECT_EQ(fk(s::battle_actor_faces_axis_strict).call().a[0], c.fighter);
        EXPECT_EQ(get8(kProc + cm::kFacing), 1);

        // The panel (none on the flagged screen), then the four arrows around the centre.
        size_t arrows = 0;
        if (!c.flag) {
            ASSERT_EQ(made_.size(), 5u);
            const Made& p = made_[0];
            EXPECT_EQ(get32(kScreen + sc::panel), p.object);
            EXPECT_EQ(p.x, c.px);
            EXPECT_EQ(p.y, c.py);
            EXPECT_EQ(p.flags, 0x66u);
            EXPECT_EQ(p.width, 32u);
            EXPECT_EQ(p.height, 24u);
            EXPECT_EQ(p.image, 524u);
            EXPECT_EQ(p.frame, c.frame);
            ASSERT_EQ(count(sym::object_set_palette_colors), 1u);
            const auto& colours = fk(sym::object_set_palette_colors).call();
            EXPECT_EQ(colours.a[0], p.object);
            EXPECT_EQ(colours.a[1], c.c2);
            EXPECT_EQ(colours.a[2], 0u);
            arrows = 1;
        } else {
            ASSERT_EQ(made_.size(), 4u);
            EXPECT_EQ(get32(kScreen + sc::panel), 0u);
        }
        const int32_t dx[4] = {-8, 2, -8, -18}, dy[4] = {-18, -8, 2, -8};
        const uint32_t frames[4] = {0, 2, 1, 3};
        EXPECT_EQ(get32(kScreen + sc::arrows), made_[arrows].object);
        for (uint32_t i = 0; i < 4; i++) {
            const Made& a = made_[arrows + i];
            EXPECT_EQ(a.x, c.cx + dx[i]);
            EXPECT_EQ(a.y, c.cy + dy[i]);
            EXPECT_EQ(a.frame, frames[i]);
            EXPECT_EQ(a.image, 523u);
            EXPECT_EQ(a.flags, 6u);
            EXPECT_EQ(a.width, 16u);
        }
        EXPECT_EQ(screen8(sc::level), 0);
        EXPECT_EQ(went(), s::battle_direct_wheel_frame);
    }
}

TEST_F(WheelTest, StartInRearModeOpensTheThirdList) {
    fk(s::menu_own_flag38_test).returns(1);
    list_of(sym::battle_core::command_list_c, {37, 41});
    start();
    EXPECT_EQ(get32(kScreen + sc::list), sym::battle_core::command_list_c);
    EXPECT_EQ(screen8(sc::entries), 2);
    EXPECT_EQ(went(), s::battle_direct_list_frame);
}

TEST_F(WheelTest, LastOfSeveralCButtonsWins) {
    struct Case {
        uint32_t level, pressed, held, choice;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {0, kCUp, 0, 1},
        {0, kCUp | kCRight, 0, 2},
        {0, kCRight | kCDown, 0, 3},
        {0, kCUp | kCLeft, 0, 4},
        {0, kCUp | kCRight | kCDown | kCLeft, 0, 4},
        {1, kCDown | kCUp, 0, 3},
        {4, kCLeft, de::kButtonZ, 5},
        {4, kCUp | kCLeft, de::kButtonZ, 5},
        {4, kCLeft, 0, 4},
        {4, kCUp, de::kButtonZ, 1},
        {3, kCLeft, de::kButtonZ, 4},
        {0, cm::kButtonB, 0, 0},
    };
    for (const Case& c : cases) {
        set_screen8(sc::level, c.level);
        press(c.pressed, c.held);
        EXPECT_EQ(call(s::battle_direct_wheel_read_choice, {kProc}), c.choice)
            << "level " << c.level << " pressed 0x" << std::hex << c.pressed;
    }
}

TEST_F(WheelTest, NextAndPreviousLevels) {
    struct Case {
        uint32_t level, option, next, previous;
    };
    const Case cases[] = {
        {0, 1, 1, 255}, {0, 2, 1, 255}, {0, 3, 4, 255}, {1, 3, 2, 0},
        {2, 1, 3, 1},   {3, 1, 5, 2},   {4, 1, 5, 0},   {4, 5, 5, 0},
    };
    for (const Case& c : cases) {
        set_screen8(sc::level, c.level);
        EXPECT_EQ(call(s::battle_direct_wheel_next_level, {c.option}), c.next) << c.level << "/" << c.option;
        if (c.level != 0) EXPECT_EQ(call(s::battle_direct_wheel_previous_level), c.previous) << c.level;
    }
}

TEST_F(WheelTest, TopLevelTextsFollowTierOpponentAndPanelLessScreen) {
    const uint32_t row0[4] = {get32(s::battle_direct_option_texts), get32(s::battle_direct_option_texts + 4),
                              get32(s::battle_direct_option_texts + 8), get32(s::battle_direct_option_texts + 12)};
    call(s::battle_direct_wheel_load_texts, {0});
    EXPECT_EQ(text(1), row0[0]);
    EXPECT_EQ(text(3), s::battle_direct_text_tier_low);
    EXPECT_EQ(text(4), row0[3]);

    fk(s::menu_tier_at_200).returns(1);
    call(s::battle_direct_wheel_load_texts, {0});
    EXPECT_EQ(text(3), s::battle_direct_text_tier_high);
    EXPECT_EQ(fk(s::menu_tier_at_200).call().a[0], kProc);

    fk(s::menu_other_state_test).returns(1);
    call(s::battle_direct_wheel_load_texts, {0});
    EXPECT_EQ(text(1), s::battle_direct_text_marked_first);
    EXPECT_EQ(text(2), s::battle_direct_text_marked_second);
    EXPECT_EQ(text(3), s::battle_direct_text_marked_third);
    EXPECT_EQ(count(s::menu_pair_open_mask), 0u);

    put8(kFlagByte, 1);
    struct Case {
        uint32_t mask, first3, fourth;
    };
    const Case cases[] = {{0, s::battle_direct_text_blank, s::battle_direct_text_window_closed},
                          {2, s::battle_direct_text_blank, s::battle_direct_text_window},
                          {1, s::battle_direct_text_marked_first, s::battle_direct_text_window_closed},
                          {3, s::battle_direct_text_marked_first, s::battle_direct_text_window}};
    for (const Case& c : cases) {
        fk(s::menu_pair_open_mask).returns(c.mask);
        call(s::battle_direct_wheel_load_texts, {0});
        EXPECT_EQ(text(1), c.first3) << c.mask;
        EXPECT_EQ(text(4), c.fourth) << c.mask;
    }

    // Other levels take their row as it is; the sequence level adds option 5.
    call(s::battle_direct_wheel_load_texts, {2});
    EXPECT_EQ(text(1), get32(s::battle_direct_option_texts + 32));
    EXPECT_EQ(text(3), get32(s::battle_direct_option_texts + 40));
    call(s::battle_direct_wheel_load_texts, {4});
    EXPECT_EQ(text(4), get32(s::battle_direct_option_texts + 76));
    EXPECT_EQ(text(5), s::battle_direct_text_sequence_extra);
}

TEST_F(WheelTest, UnavailableOptionsAreDimmedAndTextsCentredOnTheirPlace) {
    put16(kScreen + sc::centre_x, 126);
    put16(kScreen + sc::centre_y, 71);
    // Limb level: C-up and C-down never usable; C-right tests part 2, C-left part 3.
    set_screen8(sc::level, 1);
    set_screen8(sc::choices + 0, 0);
    part(2, 0);
    part(3, -1);
    call(s::battle_direct_wheel_draw_texts, {kProc, 255});
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{105, 255, 105, 105}));
    const auto& calls = fk(sym::text_slot_compose).calls();
    const int32_t xs[4] = {0, 30, 0, -30}, ys[4] = {-20, 0, 20, 0};
    for (uint32_t i = 0; i < 4; i++) {
        const auto& c = calls[calls.size() - 4 + i];
        EXPECT_EQ(c.a[0], i);
        EXPECT_EQ(static_cast<int32_t>(c.a[1]), 126 + xs[i] + 1000);
        EXPECT_EQ(static_cast<int32_t>(c.a[2]), 71 + ys[i]);
        EXPECT_EQ(c.a[3], s::battle_direct_option_format);
        EXPECT_EQ(c.stack[1], text(i + 1));
    }
    // After the second top option the limbs are parts 4 and 5; a dim below 0 is 0.
    set_screen8(sc::choices + 0, 1);
    part(4, -5);
    part(5, 3);
    call(s::battle_direct_wheel_draw_texts, {kProc, 100});
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{0, 0, 0, 100}));

    // Sequence level: sequence (i + 2) mod 5 of each option.
    set_screen8(sc::level, 4);
    usable_sequences_ = 1u << 2 | 1u << 0;  // options 0 and 3
    call(s::battle_direct_wheel_draw_texts, {kProc, 200});
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{200, 50, 50, 200}));

    // The top level shows everything at full brightness.
    set_screen8(sc::level, 0);
    call(s::battle_direct_wheel_draw_texts, {kProc, 255});
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{255, 255, 255, 255}));
}

TEST_F(WheelTest, FourLevelPathExecutesTheKnownTechnique) {
    start();
    part(3, -1);  // after the second top option the left limb is part 5
    part(5, 10);
    // C-right (top option 2), C-left (the left limb), C-up, then C-down on the
    // technique level: move = 1 XOR base 32 = 33.
    know(33);
    choose(kCRight);
    EXPECT_EQ(screen8(sc::level), 1);
    choose(kCLeft);
    EXPECT_EQ(screen8(sc::level), 2);
    choose(kCUp);
    EXPECT_EQ(screen8(sc::level), 3);
    EXPECT_EQ(went(), s::battle_direct_wheel_frame);

    press(kCDown);
    frame(s::battle_direct_wheel_frame);
    const size_t composed = count(sym::text_slot_compose);
    EXPECT_EQ(went(), s::battle_direct_wheel_transition);
    EXPECT_EQ(screen8(sc::next_level), 5);
    press(0);
    EXPECT_EQ(run_until_change(20), 10);
    // The transition draws at 240, 216, ..., 24 (the known technique of
    // C-down undimmed), then starts again from 240.
    const auto& calls = fk(sym::text_slot_compose).calls();
    for (int f = 0; f < 10; f++) {
        EXPECT_EQ(calls[composed + 4 * f + 2].stack[0], static_cast<uint32_t>(240 - 24 * f));
        EXPECT_EQ(calls[composed + 4 * f].stack[0], static_cast<uint32_t>(std::max(0, 90 - 24 * f)));
    }
    EXPECT_EQ(get16(s::battle_direct_fade_level), 240);
    EXPECT_EQ(went(), s::battle_direct_wheel_execute_move);

    EXPECT_EQ(screen8(sc::choices + 0), 1);
    EXPECT_EQ(screen8(sc::choices + 1), 3);
    EXPECT_EQ(screen8(sc::choices + 2), 0);
    EXPECT_EQ(screen8(sc::choices + 3), 2);
    EXPECT_EQ(count(sym::sound_play), 4u);
    EXPECT_EQ(fk(sym::sound_play).call().a[0], 0x104u);

    frame(s::battle_direct_wheel_execute_move);
    EXPECT_EQ(get32(kOwn + rec::kMoveRow), sym::battle_move_table + 28 * 33);
    EXPECT_EQ(get8(kOwn + rec::kMoveIndex), 33);
    ASSERT_EQ(count(sym::battle_core::combatant_set_state_from_move), 1u);
    EXPECT_EQ(fk(sym::battle_core::combatant_set_state_from_move).call().a[0], kOwn);
    EXPECT_EQ(went(), s::battle_command_close);
}

TEST_F(WheelTest, UnavailableChoicesAreRefusedAtTheEndOfTheTransition) {
    struct Case {
        const char* what;
        uint32_t level;
        uint32_t buttons, held;
    };
    // Level 1: C-up is never usable. Level 3: the move of C-up (0 XOR 0 = 0)
    // is not known. Level 4: option 5's sequence (4 + 2) mod 5 = 1 is not usable.
    const Case cases[] = {{"limb", 1, kCUp, 0}, {"technique", 3, kCUp, 0}, {"sequence", 4, kCLeft, de::kButtonZ}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        usable_sequences_ = 0x1D;
        call(s::battle_direct_wheel_load_texts, {c.level});
        set_screen8(sc::level, c.level);
        press(c.buttons, c.held);
        frame(s::battle_direct_wheel_frame);
        ASSERT_EQ(went(), s::battle_direct_wheel_transition);
        press(0);
        run_until_change(20);
        EXPECT_EQ(screen8(sc::level), 0);
        EXPECT_EQ(went(), s::battle_direct_wheel_frame);
        ASSERT_EQ(count(sym::process_spawn), 1u);
        EXPECT_EQ(fk(sym::process_spawn).call().stack[2], 8u);
        EXPECT_EQ(get32(s::battle_refused_mark_process), 0x80340000u);
        EXPECT_EQ(text(1), get32(s::battle_direct_option_texts));
    }
}

TEST_F(WheelTest, SequenceLevelExecutesTheChosenSequence) {
    call(s::battle_direct_wheel_load_texts, {0});
    set_screen8(sc::level, 0);
    choose(kCDown);  // top option 3: the sequences
    EXPECT_EQ(screen8(sc::level), 4);
    EXPECT_EQ(text(5), s::battle_direct_text_sequence_extra);
    choose(kCLeft, de::kButtonZ);
    EXPECT_EQ(screen8(sc::choices + 4), 4);
    EXPECT_EQ(went(), s::battle_direct_wheel_execute_sequence);
    frame(s::battle_direct_wheel_execute_sequence);
    EXPECT_EQ(get8(kOwn + rec::kActionState), 10);
    ASSERT_EQ(count(sym::chain_begin), 1u);
    const auto& setup = fk(sym::chain_begin).call();
    EXPECT_EQ(setup.a[0], kOwn);
    EXPECT_EQ(setup.a[1], 1u);
    EXPECT_EQ(setup.a[2], 0u);
    EXPECT_EQ(went(), s::battle_command_close);
}

TEST_F(WheelTest, BGoesBackALevelAndWithdrawsOnTheTop) {
    call(s::battle_direct_wheel_load_texts, {4});
    set_screen8(sc::level, 4);
    choose(cm::kButtonB);
    EXPECT_EQ(screen8(sc::level), 0);
    EXPECT_EQ(count(sym::process_spawn), 0u);

    set_screen8(sc::level, 2);
    choose(cm::kButtonB);
    EXPECT_EQ(screen8(sc::level), 1);

    // On the top level B fades everything out by 25 a frame, then withdraws.
    start();
    const auto objects = chain();
    ASSERT_EQ(objects.size(), 5u);
    put8(get32(objects[2] + obj::slot) + de::kSlotAlpha, 40);
    press(cm::kButtonB);
    frame(s::battle_direct_wheel_frame);
    ASSERT_EQ(went(), s::battle_direct_wheel_cancel);
    press(0);
    frame(s::battle_direct_wheel_cancel);
    for (uint32_t o : objects) EXPECT_EQ(alpha(o), 230);
    EXPECT_EQ(fk(sym::text_slot_compose).calls().back().stack[0], 230u);
    EXPECT_EQ(run_until_change(20), 10);
    EXPECT_EQ(alpha(objects[0]), 5);
    EXPECT_EQ(get16(kOwn + rec::kPendingPowerLoss), 20);
    EXPECT_EQ(fk(sym::text_slots_clear).calls().back().a[0], 4u);
    EXPECT_EQ(went(), s::battle_command_end_cancelled);
}

TEST_F(WheelTest, TopLevelListAndWindowOptionsLeaveTheWheel) {
    // Against a marked opponent options 3 and 2 open the third and second lists.
    for (uint32_t option : {3u, 2u}) {
        fresh();
        fk(s::menu_other_state_test).returns(1);
        list_of(sym::battle_core::command_list_b, {41});
        list_of(sym::battle_core::command_list_c, {37, 38});
        start();
        const uint32_t arrows = get32(kScreen + sc::arrows);
        press(option == 3 ? kCDown : kCRight);
        frame(s::battle_direct_wheel_frame);
        ASSERT_EQ(count(sym::object_destroy_chain), 1u);
        EXPECT_EQ(fk(sym::object_destroy_chain).call().a[0], arrows);
        EXPECT_EQ(get32(kScreen + sc::list),
                  option == 3 ? sym::battle_core::command_list_c : sym::battle_core::command_list_b);
        EXPECT_EQ(went(), s::battle_direct_list_frame);
    }
    // Unmarked, option 3 leads to the sequences and option 2 to the limbs.
    fresh();
    start();
    press(kCDown);
    frame(s::battle_direct_wheel_frame);
    EXPECT_EQ(screen8(sc::next_level), 4);
    EXPECT_EQ(went(), s::battle_direct_wheel_transition);

    // Option 4: the window screen, after the menu bytes and the dim panel.
    fresh();
    start();
    const size_t before = call_log().size();
    press(kCLeft);
    frame(s::battle_direct_wheel_frame);
    std::vector<uint32_t> order;
    for (size_t i = before; i < call_log().size(); i++) {
        const uint32_t f = call_log()[i];
        if (f != sym::text_slot_compose && f != sym::object_pulse_palette_colors) order.push_back(f);
    }
    const std::vector<uint32_t> expected = {sym::object_chain_set_visible,
                                            sym::sound_play,
                                            sym::object_chain_set_visible,
                                            sym::text_slots_clear,
                                            s::menu_files_ready_set,
                                            s::menu_files_progress_reset,
                                            s::menu_dim_open,
                                            sym::window_close_then};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(fk(sym::object_chain_set_visible).calls().back().a[1], 0u);
    EXPECT_EQ(fk(s::menu_files_ready_set).call().a[0], 0u);
    const auto& leave = fk(sym::window_close_then).call();
    EXPECT_EQ(leave.a[0], kProc);
    EXPECT_EQ(leave.a[1], s::battle_command_window_start);
    EXPECT_EQ(leave.a[2], 6u);
    EXPECT_EQ(leave.a[3], 0u);
    EXPECT_EQ(went(), s::battle_direct_wheel_frame);  // no handler change of its own
}

TEST_F(WheelTest, OptionWithoutTextIsIgnoredAndBStillCounts) {
    call(s::battle_direct_wheel_load_texts, {2});
    set_screen8(sc::level, 2);
    put8(text(1), 0);
    press(kCUp | cm::kButtonB);
    frame(s::battle_direct_wheel_frame);
    EXPECT_EQ(count(sym::sound_play), 0u);
    EXPECT_EQ(screen8(sc::next_level), 1);
    EXPECT_EQ(went(), s::battle_direct_wheel_transition);
}

// The panel-less screen has no panel object: neither its pulse nor its plain
// colour touches an object (there is none to read).
TEST_F(WheelTest, PanelLessScreenNeverColoursAPanel) {
    start(false, true);
    ASSERT_EQ(get32(kScreen + sc::panel), 0u);
    press(kCRight);
    frame(s::battle_direct_wheel_frame);
    press(0);
    run_until_change(20);
    EXPECT_EQ(screen8(sc::level), 1);
    EXPECT_EQ(count(sym::object_pulse_palette_colors), 0u);
    EXPECT_EQ(count(sym::object_set_palette_colors), 0u);
}

}  // namespace
