// The technique list of the direct entry: the screen a list opens with (key
// codes, pages, panel, marks, labels, arrows), the key combinations and their
// refusals, paging, the texts of a frame, B's two ways out, the take of the
// matched entry and the refused-input marker's life.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "direct_entry_fixture.h"

namespace {

using namespace direct_test;

constexpr uint32_t kList = 0x80360000;
constexpr uint32_t kMarker = 0x80340000;
constexpr uint32_t kCUp = cm::kButtonCUp, kCRight = cm::kButtonCRight, kCDown = cm::kButtonCDown,
                   kCLeft = cm::kButtonCLeft;

class ListTest : public DirectEntryTest {
protected:
    void open(const std::vector<uint32_t>& moves, const std::vector<uint32_t>& disabled = {}) {
        list_of(kList, moves, disabled);
        call(s::battle_direct_list_open, {kProc, kList});
    }
    uint32_t label(uint32_t r) { return get32(kScreen + sc::texts + 4 * r); }
    // The made objects from index `from` on.
    std::vector<Made> made_from(size_t from) { return {made_.begin() + static_cast<long>(from), made_.end()}; }
    uint32_t keys() { return screen8(sc::first_key) << 8 | screen8(sc::second_key); }
};

TEST_F(ListTest, OpenBuildsTheFirstPage) {
    // Codes: 37 -> 0, 41 -> 10, 53 -> 40 (first key with Z or R), 45 -> 20, 49 -> 30, 38 -> 1.
    open({37, 41, 53, 45, 49, 38}, {3});
    EXPECT_EQ(get32(kScreen + sc::list), kList);
    EXPECT_EQ(screen8(sc::entries), 6);
    EXPECT_EQ(screen8(sc::last_page), 1);
    EXPECT_EQ(screen8(sc::level), 0);
    EXPECT_EQ(keys(), 0xFFFFu);
    const uint8_t codes[6] = {0, 10, 40, 20, 30, 1};
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(screen8(sc::codes + i), codes[i]) << i;
        EXPECT_EQ(screen8(sc::enabled + i), i == 3 ? 0 : 1) << i;
    }
    EXPECT_EQ(get32(kOwn + rec::kMoveRow), sym::battle_move_table + 28 * 38);  // the last entry's row

    // Panel, two page marks, then two arrows for each of the page's four rows.
    ASSERT_EQ(made_.size(), 11u);
    const Made& panel = made_[0];
    EXPECT_EQ(panel.x, 58);
    EXPECT_EQ(panel.y, 77);
    EXPECT_EQ(panel.width, 204u);
    EXPECT_EQ(panel.height, 84u);
    EXPECT_EQ(panel.flags, 2u);
    EXPECT_EQ(panel.alpha, 102u);
    EXPECT_EQ(get32(kScreen + sc::page_mark), made_[1].object);
    EXPECT_EQ(made_[1].x, 46);
    EXPECT_EQ(made_[1].flags, 0xE6u);
    EXPECT_EQ(made_[2].x, 266);
    EXPECT_EQ(made_[2].flags, 0x66u);
    for (uint32_t m = 1; m <= 2; m++) {
        EXPECT_EQ(made_[m].y, 112);
        EXPECT_EQ(made_[m].width, 8u);
        EXPECT_EQ(made_[m].image, 521u);
        EXPECT_EQ(made_[m].frame, 6u);
    }
    ASSERT_EQ(count(sym::process_set_palette_colors), 2u);
    EXPECT_EQ(fk(sym::process_set_palette_colors).call(1).a[1], 26u);
    EXPECT_EQ(fk(sym::process_set_palette_colors).call(1).a[2], 3u);
    EXPECT_EQ(get8(made_[1].object + obj::shown), 0);  // no earlier page
    EXPECT_EQ(get8(made_[2].object + obj::shown), 1);  // a later page

    EXPECT_EQ(get32(kScreen + sc::arrows), made_[3].object);
    const uint32_t frames[4][2] = {{10, 10}, {11, 10}, {10, 10}, {12, 10}};
    for (uint32_t r = 0; r < 4; r++) {
        for (uint32_t k = 0; k < 2; k++) {
            const Made& a = made_[3 + 2 * r + k];
            EXPECT_EQ(a.x, k == 0 ? 225 : 242);
            EXPECT_EQ(a.y, static_cast<int32_t>(81 + 20 * r));
            EXPECT_EQ(a.image, 523u);
            EXPECT_EQ(a.frame, frames[r][k]) << r << "/" << k;
            EXPECT_EQ(get8(a.object + obj::shown), r == 3 ? 0 : 1) << r;
        }
        EXPECT_EQ(label(r), name_of(std::vector<uint32_t>{37, 41, 53, 45}[r]));
    }
}

TEST_F(ListTest, PagesOfFourRows) {
    struct Case {
        uint32_t entries, last_page;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {4, 0}, {5, 1}, {12, 2}, {20, 4}};
    for (const Case& c : cases) {
        fresh();
        open(std::vector<uint32_t>(c.entries, 37));
        EXPECT_EQ(screen8(sc::last_page), c.last_page) << c.entries;
        EXPECT_EQ(made_.size(), 3u + 2 * std::min<uint32_t>(c.entries, 4)) << c.entries;
    }
    // An empty list: no arrows, empty labels, both marks hidden, every combination refused.
    fresh();
    put32(kScreen + sc::arrows, 0x80329900);
    open({});
    EXPECT_EQ(get32(kScreen + sc::arrows), 0u);
    for (uint32_t r = 0; r < 4; r++) EXPECT_EQ(label(r), s::battle_direct_label_empty);
    EXPECT_EQ(get8(made_[1].object + obj::shown), 0);
    EXPECT_EQ(get8(made_[2].object + obj::shown), 0);
    press(kCUp);
    EXPECT_EQ(call(s::battle_direct_list_read_keys, {kProc}), 0u);
    EXPECT_EQ(call(s::battle_direct_list_read_keys, {kProc}), 0u);
    EXPECT_EQ(count(sym::process_spawn), 1u);
}

TEST_F(ListTest, KeyCombinations) {
    struct Step {
        uint32_t pressed, held, result, keys;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        size_t refusals;
    };
    const uint32_t Z = de::kButtonZ, R = de::kButtonR;
    const Case cases[] = {
        {"right then up", {{kCRight, 0, 0, 0x01FF}, {0, 0, 0, 0x01FF}, {kCUp, 0, 1, 0x0100}}, 0},
        {"up twice", {{kCUp, 0, 0, 0x00FF}, {kCUp, 0, 1, 0x0000}}, 0},
        {"first match wins", {{kCUp | kCLeft, 0, 0, 0x00FF}, {kCLeft | kCUp, 0, 1, 0x0000}}, 0},
        {"disabled entry", {{kCDown, 0, 0, 0x02FF}, {kCUp, 0, 0, 0xFFFF}}, 1},
        {"no such code", {{kCLeft, 0, 0, 0x03FF}, {kCLeft, 0, 0, 0xFFFF}}, 1},
        {"up with Z", {{kCUp, Z, 0, 0x04FF}, {kCUp, Z, 1, 0x0400}}, 0},
        {"up with R", {{kCUp, R, 0, 0x04FF}, {kCRight, 0, 0, 0xFFFF}}, 1},
        {"right with Z", {{kCRight, Z, 0, 0x05FF}, {kCUp, 0, 0, 0xFFFF}}, 1},
        {"held Z alone", {{0, Z, 0, 0xFFFF}, {kCRight, 0, 0, 0x01FF}}, 0},
        {"both stored", {{kCUp, 0, 0, 0x00FF}, {kCUp, 0, 1, 0x0000}, {kCRight, 0, 0, 0x0000}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        open({37, 41, 53, 45}, {3});
        for (const Step& st : c.steps) {
            press(st.pressed, st.held);
            EXPECT_EQ(call(s::battle_direct_list_read_keys, {kProc}), st.result);
            EXPECT_EQ(keys(), st.keys);
            put32(s::battle_refused_mark_process, 0);  // the marker is gone by the next step
        }
        EXPECT_EQ(count(sym::process_spawn), c.refusals);
    }
}

TEST_F(ListTest, KeysAreIgnoredWhileTheMarkerShows) {
    open({37, 41});
    put32(s::battle_refused_mark_process, kMarker);
    press(kCUp);
    EXPECT_EQ(call(s::battle_direct_list_read_keys, {kProc}), 0u);
    EXPECT_EQ(keys(), 0xFFFFu);
    // No process for the marker: nothing shows and keys are read again next frame.
    put32(s::battle_refused_mark_process, 0);
    fk(sym::process_spawn).returns(0);
    press(kCLeft);
    call(s::battle_direct_list_read_keys, {kProc});
    press(kCLeft);
    call(s::battle_direct_list_read_keys, {kProc});
    EXPECT_EQ(get32(s::battle_refused_mark_process), 0u);
    press(kCUp);
    call(s::battle_direct_list_read_keys, {kProc});
    EXPECT_EQ(keys(), 0x00FFu);
}

TEST_F(ListTest, MatchTakesTheFirstEntryOfItsCode) {
    // 41 and 61 both carry code 10.
    open({41, 61});
    press(kCRight);
    frame(s::battle_direct_list_frame);
    press(kCUp);
    frame(s::battle_direct_list_frame);
    EXPECT_EQ(went(), s::battle_direct_list_execute);
    EXPECT_EQ(fk(sym::sound_play).calls().back().a[0], 0x104u);
    frame(s::battle_direct_list_execute);
    EXPECT_EQ(get8(kOwn + rec::kMoveIndex), 41);
    EXPECT_EQ(get32(kOwn + rec::kMoveRow), sym::battle_move_table + 28 * 41);
    EXPECT_EQ(fk(sym::battle_core::combatant_set_state_from_move).call().a[0], kOwn);
    EXPECT_EQ(went(), s::battle_command_close);

    // When the first holder is disabled the combination is refused.
    fresh();
    open({61, 41}, {0});
    press(kCRight);
    call(s::battle_direct_list_read_keys, {kProc});
    press(kCUp);
    EXPECT_EQ(call(s::battle_direct_list_read_keys, {kProc}), 0u);
    EXPECT_EQ(count(sym::process_spawn), 1u);
}

TEST_F(ListTest, StickPagesLeftThenRight) {
    std::vector<uint32_t> moves;
    for (uint32_t i = 0; i < 10; i++) moves.push_back(37 + i);
    open(moves);
    struct Case {
        uint32_t from, dirs, to;
    };
    const Case cases[] = {
        {0, cm::kDirLeft | cm::kDirRight, 1},
        {1, cm::kDirLeft | cm::kDirRight, 1},
        {2, cm::kDirRight, 2},
        {2, cm::kDirLeft, 1},
        {0, cm::kDirLeft, 0},
        {1, cm::kDirRight, 2},
    };
    for (const Case& c : cases) {
        set_screen8(sc::level, c.from);
        const size_t sounds = count(sym::sound_play), destroyed = count(sym::object_destroy_chain),
                     before = made_.size();
        const uint32_t arrows = get32(kScreen + sc::arrows);
        press(0, 0, c.dirs);
        frame(s::battle_direct_list_frame);
        EXPECT_EQ(screen8(sc::level), c.to) << c.from << " 0x" << std::hex << c.dirs;
        if (c.to == c.from) {
            EXPECT_EQ(count(sym::sound_play), sounds);
            EXPECT_EQ(made_.size(), before);
            continue;
        }
        EXPECT_EQ(fk(sym::sound_play).calls().back().a[0], 0x300u);
        ASSERT_EQ(count(sym::object_destroy_chain), destroyed + 1);
        EXPECT_EQ(fk(sym::object_destroy_chain).calls().back().a[0], arrows);
        // The new page's rows: two on the last page of ten entries.
        const uint32_t rows = c.to == 2 ? 2 : 4;
        EXPECT_EQ(made_.size(), before + 2 * rows);
        EXPECT_EQ(label(0), name_of(37 + 4 * c.to));
        EXPECT_EQ(label(3), rows == 4 ? name_of(37 + 4 * c.to + 3) : s::battle_direct_label_empty);
    }
}

TEST_F(ListTest, FrameComposesModifierTextsAndLabels) {
    // Codes 40 (enabled), 41 (disabled), 0.
    open({53, 54, 37}, {1});
    fk(sym::text_slot_compose).records_stack(3);
    const size_t before = call_log().size();
    frame(s::battle_direct_list_frame);
    std::vector<uint32_t> clears;
    for (size_t i = before; i < call_log().size(); i++) {
        if (call_log()[i] == sym::text_slots_clear) clears.push_back(i);
    }
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(fk(sym::text_slots_clear).calls().back().a[0], 8u);

    const auto& calls = fk(sym::text_slot_compose).calls();
    ASSERT_EQ(calls.size(), 5u);
    // One modifier text, then the four labels.
    EXPECT_EQ(calls[0].a[0], 4u);
    EXPECT_EQ(calls[0].a[1], 209u);
    EXPECT_EQ(calls[0].a[2], 80u);
    EXPECT_EQ(calls[0].a[3], s::battle_direct_modifier_format);
    EXPECT_EQ(calls[0].stack, (std::vector<uint32_t>{255, 4, s::battle_direct_modifier_text}));
    // A row past the end reads the flag of an entry that does not exist (0
    // here): its empty label is composed in the dark format.
    const uint32_t formats[4] = {s::battle_direct_label_format, s::battle_direct_label_dim_format,
                                 s::battle_direct_label_format, s::battle_direct_label_dim_format};
    const uint32_t names[4] = {name_of(53), name_of(54), name_of(37), s::battle_direct_label_empty};
    for (uint32_t r = 0; r < 4; r++) {
        const auto& c = calls[1 + r];
        EXPECT_EQ(c.a[0], r);
        EXPECT_EQ(c.a[1], 63u);
        EXPECT_EQ(c.a[2], 80 + 20 * r);
        EXPECT_EQ(c.a[3], formats[r]);
        EXPECT_EQ(c.stack, (std::vector<uint32_t>{r % 2 == 1 ? 3u : 255u, 0, names[r]})) << r;
    }
}

TEST_F(ListTest, BInRearModeFadesOutAndWithdraws) {
    put32(kOwn + rec::kFlags2, rec::kFlagBit31);
    open({37, 41});
    const auto objects = chain();
    put8(get32(objects[1] + obj::slot) + de::kSlotAlpha, 100);
    press(cm::kButtonB);
    frame(s::battle_direct_list_frame);
    ASSERT_EQ(went(), s::battle_direct_list_cancel);
    press(0);
    // The panel starts at 102: 77, 52, 27, 2, then the end.
    frame(s::battle_direct_list_cancel);
    EXPECT_EQ(alpha(objects[0]), 77);
    EXPECT_EQ(alpha(objects[1]), 77);
    EXPECT_EQ(alpha(objects[3]), 77);
    put8(get32(objects[2] + obj::slot) + de::kSlotAlpha, 30);
    frame(s::battle_direct_list_cancel);
    EXPECT_EQ(alpha(objects[0]), 52);
    EXPECT_EQ(alpha(objects[2]), 30);  // lower ones keep theirs
    const auto& composed = fk(sym::text_slot_compose).calls();
    EXPECT_EQ(composed[composed.size() - 4].stack[0], 52u);  // the first row's label
    EXPECT_EQ(run_until_change(10), 3);
    EXPECT_EQ(fk(sym::text_slots_clear).calls().back().a[0], 8u);
    EXPECT_EQ(get16(kOwn + rec::kPendingPowerLoss), 10);
    EXPECT_EQ(went(), s::battle_command_end_cancelled);
}

TEST_F(ListTest, BOtherwiseReturnsToTheWheel) {
    for (bool panel : {true, false}) {
        SCOPED_TRACE(panel ? "panel" : "no panel");
        fresh();
        uint32_t wheel_panel = 0;
        if (panel) {
            append(kProc, {0, 26, 52, 32, 24, 0x66, 524, 0, 255});
            wheel_panel = made_[0].object;
        }
        put32(kScreen + sc::panel, wheel_panel);
        open({37});
        const uint32_t list_panel = made_[panel ? 1 : 0].object;
        press(cm::kButtonB);
        frame(s::battle_direct_list_frame);
        EXPECT_EQ(fk(sym::object_destroy_chain).calls().back().a[0], list_panel);
        EXPECT_EQ(fk(sym::text_slots_clear).calls().back().a[0], 8u);
        EXPECT_EQ(screen8(sc::level), 0);
        // The process keeps the wheel's panel and gets four new arrows.
        EXPECT_EQ(chain().size(), (panel ? 1u : 0u) + 4u);
        EXPECT_EQ(get32(kScreen + sc::arrows), chain()[panel ? 1 : 0]);
        EXPECT_EQ(label(0), get32(s::battle_direct_option_texts));
        EXPECT_EQ(fk(sym::text_slot_compose).calls().back().stack[0], 255u);
        EXPECT_EQ(went(), s::battle_direct_wheel_frame);
    }
}

TEST_F(ListTest, RefusedMarkerSpawnsOnceHoldsAndFades) {
    for (uint32_t w = 0; w < 5; w++) put32(s::battle_refused_mark_descriptor + 4 * w, 0x11110000u + w);
    put32(sym::game_state + 0x3C, 0x80370000);
    EXPECT_EQ(call(s::battle_refused_mark_active), 0u);
    EXPECT_EQ(call(s::battle_refused_mark_spawn), 1u);
    ASSERT_EQ(count(sym::process_spawn), 1u);
    const auto& spawn = fk(sym::process_spawn).call();
    EXPECT_EQ(spawn.a[0], 0x80370000u);
    EXPECT_EQ(spawn.a[1], 0x11110000u);
    EXPECT_EQ(spawn.a[3], 0x11110002u);
    EXPECT_EQ(spawn.stack, (std::vector<uint32_t>{0x11110003u, 0x11110004u, 8u}));
    EXPECT_EQ(get32(s::battle_refused_mark_process), kMarker);
    EXPECT_EQ(call(s::battle_refused_mark_active), 1u);
    EXPECT_EQ(call(s::battle_refused_mark_spawn), 0u);
    EXPECT_EQ(count(sym::process_spawn), 1u);

    // The marker's sprite, its countdown at 15: it holds 16 frames, then fades in 11.
    append(kMarker, {0, 128, 104, 64, 32, 0x66, 523, 4, 255});
    const uint32_t sprite = made_.back().object;
    put16(kMarker + cm::kCountdown, 15);
    int frames = 0;
    while (fk(sym::process_goto).count() == 0 && frames < 40) {
        call(s::battle_refused_mark_hold, {kMarker, kObjList});
        frames++;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(went(), s::battle_refused_mark_fade);
    const auto& hold = fk(sym::object_pulse_palette_colors).call();
    EXPECT_EQ(hold.a[0], sprite);
    EXPECT_EQ(hold.a[1], 1024u);
    EXPECT_EQ(hold.a[2], 4u);
    EXPECT_EQ(hold.a[3], 1u);
    EXPECT_EQ(hold.stack, (std::vector<uint32_t>{3, 3, 33}));

    frames = 0;
    while (count(sym::process_destroy) == 0 && frames < 40) {
        call(s::battle_refused_mark_fade, {kMarker, kObjList});
        frames++;
        if (frames == 1) EXPECT_EQ(alpha(sprite), 230);
    }
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(fk(sym::object_pulse_palette_colors).calls().back().a[1], 768u);
    EXPECT_EQ(fk(sym::process_destroy).call().a[0], kMarker);
    EXPECT_EQ(fk(sym::kind_slot_remove).call().a[0], 4u);
    EXPECT_EQ(get32(s::battle_refused_mark_process), 0u);
    EXPECT_EQ(call(s::battle_refused_mark_active), 0u);
}

// The screen keeps flags and codes of 25 entries: a longer list writes no
// further (the entered keys after them stay as they are).
TEST_F(ListTest, OverlongListStopsAtTheScreensRoom) {
    open(std::vector<uint32_t>(30, 37));
    EXPECT_EQ(screen8(sc::entries), 30);
    EXPECT_EQ(screen8(sc::codes + 24), 0);
    EXPECT_EQ(screen8(sc::enabled + 24), 1);
    EXPECT_EQ(keys(), 0xFFFFu);
}

}  // namespace
