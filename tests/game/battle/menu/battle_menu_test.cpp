// The battle menus: the theme by mode and opponent, the phase code of the
// screen that shows, the watch's choice between the command menu, the decision
// screen, the add-on's screen, the kind action and the end, and the set-up of
// the choice menu and the banner.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "battle/control/battle_control.h"
#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace ctl = game::battle::control;
namespace rec = game::combatant;
namespace proc = game::boot::process_record;
namespace obj = game::boot::display_object;
namespace s = sym::battle;

constexpr uint32_t kMenu = 0x80300000;
constexpr uint32_t kFighterA = 0x80301000, kFighterB = 0x80302000;
constexpr uint32_t kNode = 0x80303000;
constexpr uint32_t kList = 0x80304000;
constexpr uint32_t kObjects = 0x80305000;
constexpr uint32_t kA = sym::combatant_a, kB = sym::combatant_b;

// Work area of the menu process.
constexpr uint32_t kMenuNode = 0x90, kMenuInput = 0x94, kMenuRecord = 0x98, kMenuOther = 0x9C, kConfirmed = 0xA2,
                   kLines = 0xA4, kCursor = 0xA5, kReported = 0xAA, kFrames = 0xAC, kChoiceData = 0xB0;
constexpr uint32_t kNodeSide = 0x74;
constexpr uint32_t kFlag1A = sym::game_state + 0x1A;

class BattleMenuTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        fakes_.clear();
        load_registered_functions();
        for (uint32_t f : {sym::process_goto, sym::sound_play, sym::pad_set_auto_repeat, sym::kind_slot_spawn,
                           sym::process_set_pausable, sym::battle_core::move_menus_build,
                           s::func_8022ABD8_10F4AF8, sym::object_set_palette_colors, sym::process_set_palette_colors,
                           s::menu_rows_enable_all, s::menu_pair_highlight, sym::ui_panel_create}) {
            fk(f);
        }
        fk(s::menu_start_gate).returns(1);
        fk(s::menu_own_state_test).returns(0);
        fk(s::menu_own_flag38_test).returns(0);
        fk(s::menu_other_state_test).returns(0);
        fk(sym::ui_sprite_create).records_stack(8).returns(0);
        fk(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) { c->r2 = objects_; });
        // Each line and label adds one object to the list.
        for (uint32_t f : {s::menu_bar_create, s::menu_label_create}) {
            fk(f).records_stack(3).does([this](uint8_t*, MipsContext*) { objects_++; });
        }
        put32(ctl::kLivePtr, kFighterA);
        put32(ctl::kOpponentFighterPtr, kFighterB);
        put16(ctl::kGameMode, ctl::kModeEnemy);
        put8(sym::battle_acting_side, 1);
        put32(kMenu + proc::parent, kFighterA);
        put32(kMenu + kMenuNode, kNode);
        put32(kMenu + kMenuRecord, kA);
        put32(kMenu + kMenuOther, kB);
    }

    testkit::Fake& fk(uint32_t vram) {
        for (auto& [addr, f] : fakes_) {
            if (addr == vram) return *f;
        }
        testkit::Fake& f = fake(vram);
        fakes_.push_back({vram, &f});
        return f;
    }

    // The handler the last process_goto set, or 0.
    uint32_t went() {
        auto& g = fk(sym::process_goto);
        return g.count() == 0 ? 0 : g.call(g.count() - 1).a[1];
    }
    // A fresh fixture for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }
    void link(uint32_t record, uint32_t code, uint32_t extra = 0) {
        put32(record + rec::kFlags, (code << rec::kFlagLinkCodeShift) | extra);
    }
    void watch() { call(s::battle_menu_watch, {kMenu, kList}); }

    std::vector<std::pair<uint32_t, testkit::Fake*>> fakes_;
    uint32_t objects_ = 0;
};

TEST_F(BattleMenuTest, ThemeByModeAndOpponentKind) {
    struct Case {
        uint32_t mode, kind;
        bool opponent;
        uint32_t theme;
    };
    const Case cases[] = {
        {4, 283, true, 108}, {10, 283, true, 94}, {11, 46, true, 94}, {5, 46, true, 95},
        {4, 253, true, 95},  {4, 329, true, 95},  {4, 328, true, 96}, {4, 285, true, 97},
        {15, 286, true, 98}, {4, 248, true, 94},  {4, 0, true, 94},   {4, 283, false, 94},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
        put16(ctl::kGameMode, c.mode);
        put32(ctl::kOpponentFighterPtr, c.opponent ? kFighterB : 0);
        put16(kFighterB + 0x36, c.kind);
        const size_t before = fk(sym::sound_play).count();
        call(s::battle_play_theme);
        ASSERT_EQ(fk(sym::sound_play).count(), before + 1);
        EXPECT_EQ(fk(sym::sound_play).call(before).a[0], c.theme);
    }
}

TEST_F(BattleMenuTest, SwitchesReportOneForAnyNonZeroByte) {
    for (uint8_t v : {0, 1, 2, 0x80}) {
        put8(s::menu_files_ready, v);
        put8(kFlag1A, v);
        EXPECT_EQ(call(s::gauge_display_allowed), v != 0 ? 1u : 0u);
        EXPECT_EQ(call(s::battle_flag_1a_get), v != 0 ? 1u : 0u);
    }
}

TEST_F(BattleMenuTest, MessagePhaseByScreenAndCursor) {
    struct Case {
        const char* name;
        uint32_t handler, cursor;
        uint8_t confirmed = 1, forced = 0, reported = 0;
        uint32_t end_pose = 0, flag38 = 0, other_end_pose = 0;
        bool bit31 = false;
        uint32_t code;
    };
    const uint32_t choice = s::battle_reaction_select, choice2 = s::battle_reaction_menu_open;
    const uint32_t command = s::battle_command_category_select;
    const Case cases[] = {
        {.name = "help screen beats the forced code",
         .handler = s::battle_command_top_select,
         .cursor = 0,
         .forced = 1,
         .code = 1},
        {.name = "forced code", .handler = command, .cursor = 0, .forced = 1, .code = 8},
        {.name = "choice not confirmed", .handler = choice, .cursor = 1, .confirmed = 0, .end_pose = 1, .code = 10},
        {.name = "choice end pose c0", .handler = choice2, .cursor = 0, .end_pose = 1, .bit31 = true, .code = 11},
        {.name = "choice end pose c1", .handler = choice, .cursor = 1, .end_pose = 1, .code = 13},
        {.name = "choice end pose c2 bit31", .handler = choice, .cursor = 2, .end_pose = 1, .bit31 = true, .code = 14},
        {.name = "choice end pose c2", .handler = choice, .cursor = 2, .end_pose = 1, .code = 11},
        {.name = "choice bit31 c0", .handler = choice, .cursor = 0, .bit31 = true, .code = 15},
        {.name = "choice bit31 c1", .handler = choice2, .cursor = 1, .bit31 = true, .code = 16},
        {.name = "choice c0", .handler = choice, .cursor = 0, .code = 12},
        {.name = "choice c3", .handler = choice, .cursor = 3, .code = 0},
        {.name = "item screen c1", .handler = s::battle_command_window_menu_select, .cursor = 1, .code = 7},
        {.name = "item screen c2", .handler = s::battle_command_window_menu_select, .cursor = 2, .code = 0},
        {.name = "command flag38", .handler = command, .cursor = 0, .flag38 = 1, .other_end_pose = 1, .code = 4},
        {.name = "command other end pose c0", .handler = command, .cursor = 0, .other_end_pose = 1, .code = 3},
        {.name = "command other end pose c2", .handler = command, .cursor = 2, .other_end_pose = 1, .code = 5},
        {.name = "command c0", .handler = command, .cursor = 0, .code = 2},
        {.name = "command c3", .handler = command, .cursor = 3, .code = 0},
        {.name = "reported code", .handler = s::battle_command_list_select, .cursor = 2, .reported = 16, .code = 16},
        {.name = "confirm c0", .handler = s::battle_command_sequence_menu_select, .cursor = 0, .code = 8},
        {.name = "confirm c1", .handler = s::battle_command_sequence_menu_select, .cursor = 1, .code = 9},
        {.name = "result", .handler = s::battle_command_sequence_list_select, .cursor = 2, .code = 9},
        {.name = "answer screens", .handler = s::battle_command_pair_markers_open, .cursor = 0, .code = 11},
        {.name = "other screen", .handler = s::battle_command_end, .cursor = 0, .code = 0},
    };
    put32(s::battle_menu_active, kMenu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put32(kMenu + proc::main_handler, c.handler);
        put8(kMenu + kCursor, c.cursor);
        put8(kMenu + kConfirmed, c.confirmed);
        put8(kMenu + kReported, c.reported);
        put8(s::battle_menu_forced_phase, c.forced);
        put32(kA + rec::kFlags2, c.bit31 ? rec::kFlagBit31 : 0);
        fk(s::menu_own_state_test).returns(c.end_pose);
        fk(s::menu_own_flag38_test).returns(c.flag38);
        fk(s::menu_other_state_test).returns(c.other_end_pose);
        EXPECT_EQ(call(s::battle_message_phase), c.code);
    }
    put32(s::battle_menu_active, 0);
    EXPECT_EQ(call(s::battle_message_phase), 0u);
}

TEST_F(BattleMenuTest, MenuRequestOpensTheCommandMenu) {
    struct Case {
        uint32_t mode;
        uint8_t flag_1a;
        uint32_t screen;
        uint8_t flag_after;
    };
    const Case cases[] = {
        {ctl::kModeEnemy, 0, s::battle_command_menu_open, 0},
        {ctl::kModeEnemy, 1, s::battle_direct_command_start, 1},
        {ctl::kModeVersus, 0, s::battle_direct_command_start, 0},
        {ctl::kModeVersusSecond, 1, s::battle_direct_command_start, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flag " << int{c.flag_1a});
        fresh();
        put16(ctl::kGameMode, c.mode);
        put8(kFlag1A, c.flag_1a);
        link(kA, 6);  // bit 1 set, bit 2 too: the request wins
        put32(kB + rec::kFlags, rec::kFlagLinkReady);
        put32(kA + rec::kMoveRow, 0x80310000);
        put32(kB + rec::kMoveRow, 0x80310000);
        put16(kMenu + kFrames, 7);
        watch();
        EXPECT_EQ(went(), c.screen);
        EXPECT_EQ(get8(kFlag1A), c.flag_after);
        EXPECT_EQ(get32(s::battle_menu_active), kMenu);
        EXPECT_EQ(get32(kA + rec::kMoveRow), 0u);
        EXPECT_EQ(get32(kB + rec::kMoveRow), 0u);
        EXPECT_EQ(get16(kMenu + kFrames), 0u);
        ASSERT_EQ(fk(sym::pad_set_auto_repeat).count(), 1u);
        const auto& pad = fk(sym::pad_set_auto_repeat).call();
        EXPECT_EQ(pad.a[0], 0x0F000000u);
        EXPECT_EQ(pad.a[1], 8u);
        EXPECT_EQ(pad.a[2], 2u);
        EXPECT_EQ(pad.a[3], 1u);  // the acting side's controller
        EXPECT_EQ(fk(sym::battle_core::move_menus_build).call().a[0], kA);
        EXPECT_EQ(fk(sym::sound_play).call().a[0], 629u);
        EXPECT_EQ(fk(sym::process_set_pausable).call().a[0], kMenu);
    }
}

TEST_F(BattleMenuTest, MenuRequestWhileLatchedDoesNothing) {
    fk(s::menu_start_gate).returns(0);
    link(kA, 2);
    put16(kMenu + kFrames, 7);
    watch();
    EXPECT_EQ(fk(sym::process_goto).count(), 0u);
    EXPECT_EQ(fk(sym::pad_set_auto_repeat).count(), 0u);
    EXPECT_EQ(get32(s::battle_menu_active), 0u);
    EXPECT_EQ(get16(kMenu + kFrames), 0u);
}

// The decision (R asked, O ready) and the kind action (O ready alone), each
// passed over to the skip screen by O's answer, R's effect stance or R's bit 7.
TEST_F(BattleMenuTest, DecisionAndKindActionOrTheirSkip) {
    struct Case {
        const char* name;
        uint32_t code_r;
        uint8_t side;
        uint8_t other_state;
        uint32_t stance;
        bool bit7;
        uint32_t screen;
    };
    const uint32_t skip = s::battle_command_close, decide = s::battle_reaction_prompt, kind = s::func_80239A5C_110397C;
    const Case cases[] = {
        {"decision", 4, 0, 0, 0, false, decide},
        {"decision side 2", 5, 2, 0, 2, false, decide},
        {"decision, other answered", 4, 1, 11, 0, false, skip},
        {"decision, stance 1", 4, 0, 0, 1, false, skip},
        {"decision, stance 4", 4, 0, 0, 4, false, skip},
        {"decision, bit 7", 4, 0, 0, 0, true, skip},
        {"kind action", 0, 0, 0, 0, false, kind},
        {"kind action for a side above 2", 4, 4, 0, 0, false, kind},
        {"kind action, stance 4", 1, 0, 0, 4, false, skip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        put8(kNode + kNodeSide, c.side);
        link(kA, c.code_r, (c.stance << rec::kFlagEffectStanceShift) | (c.bit7 ? rec::kFlagOpening : 0));
        put32(kB + rec::kFlags, rec::kFlagLinkReady);
        put8(kB + rec::kActionState, c.other_state);
        put8(kA + rec::kActionState, 3);
        put8(kMenu + kConfirmed, 9);
        watch();
        EXPECT_EQ(went(), c.screen);
        EXPECT_EQ(fk(sym::pad_set_auto_repeat).count(), 0u);
        const bool decision = (c.code_r & 4) != 0 && c.side <= 2;
        EXPECT_EQ(get32(s::battle_menu_active), decision ? kMenu : 0u);
        EXPECT_EQ(get8(kA + rec::kActionState), c.screen == skip ? 20u : 3u);
        if (c.screen == decide) {
            EXPECT_EQ(get32(kMenu + kChoiceData), sym::battle_core::battle_menu_choice_data);
            EXPECT_EQ(get8(kMenu + kConfirmed), 0u);
            EXPECT_EQ(fk(sym::sound_play).call().a[0], 631u);
        }
        if (c.screen == kind) {
            ASSERT_EQ(fk(s::func_8022ABD8_10F4AF8).count(), 1u);
            EXPECT_EQ(fk(s::func_8022ABD8_10F4AF8).call().a[0], kMenu);
            EXPECT_EQ(fk(s::func_8022ABD8_10F4AF8).call().a[1], kA);
            EXPECT_EQ(get16(kMenu + kFrames), 32u);
        } else {
            EXPECT_EQ(fk(s::func_8022ABD8_10F4AF8).count(), 0u);
        }
    }
}

TEST_F(BattleMenuTest, DrivenSideGoesToTheAddOnScreen) {
    put8(kNode + kNodeSide, 3);
    link(kA, 3);
    watch();
    EXPECT_EQ(went(), s::battle_command_computer_apply);
    EXPECT_EQ(get16(kMenu + kFrames), 32u);
    EXPECT_EQ(fk(s::menu_start_gate).count(), 0u);
    EXPECT_EQ(get32(s::battle_menu_active), 0u);
}

// Without a request or a ready opponent the process ends once O's link code
// is gone; R keeps its other flag bits.
TEST_F(BattleMenuTest, EndsOnceTheOtherLinkCodeIsGone) {
    struct Case {
        uint32_t code_r, code_o;
        bool ends;
    };
    for (const Case& c : {Case{0, 0, true}, Case{5, 0, true}, Case{1, 0, true}, Case{0, 5, false}}) {
        SCOPED_TRACE(testing::Message() << "R " << c.code_r << " O " << c.code_o);
        fresh();
        link(kA, c.code_r, 0x00F80000u | rec::kFlagLinkRunning | 0x12);
        link(kB, c.code_o);
        watch();
        if (c.ends) {
            EXPECT_EQ(went(), s::battle_command_end);
            EXPECT_EQ(get32(kA + rec::kFlags), 0x00F80000u | rec::kFlagLinkRunning | 0x12);
        } else {
            EXPECT_EQ(fk(sym::process_goto).count(), 0u);
            EXPECT_EQ(get32(kA + rec::kFlags), (c.code_r << 16) | 0x00F80000u | rec::kFlagLinkRunning | 0x12);
        }
    }
}

TEST_F(BattleMenuTest, ChoiceMenuLinesAndCursor) {
    struct Case {
        uint8_t three_lines_byte;
        uint32_t parent;
        uint32_t lines;
        std::vector<int32_t> ys;
    };
    const Case cases[] = {
        {2, kFighterA, 3, {-18, 0, 18}},
        {7, kFighterB, 3, {-18, 0, 18}},
        {1, kFighterA, 2, {-9, 9}},
        {0, kFighterB, 2, {-9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << int{c.three_lines_byte});
        fresh();
        objects_ = 2;  // the two frame sprites
        put32(kList, kObjects);
        put32(kList + 4, kObjects + 0x40);
        put8(kObjects + obj::shown, 1);
        put32(kMenu + proc::parent, c.parent);
        put32(kMenu + kMenuNode, 0);
        put32(kMenu + kMenuRecord, 0);
        put32(kMenu + kMenuOther, 0);
        put32(c.parent + rec::kFighterNode, kNode);
        put8(s::battle_choice_three_lines, c.three_lines_byte);
        put_bytes(s::battle_choice_labels, {41, 42, 43});
        put8(kMenu + kConfirmed, 1);
        call(s::battle_choice_menu_setup, {kMenu, kList});

        const bool live = c.parent == kFighterA;
        const uint32_t r = live ? kA : kB;
        EXPECT_EQ(get32(kMenu + kMenuRecord), r);
        EXPECT_EQ(get32(kMenu + kMenuOther), r);
        EXPECT_EQ(get32(kMenu + kMenuNode), kNode);
        EXPECT_EQ(get32(kMenu + kMenuInput), sym::game_state + (live ? 0x9Cu : 0xBCu));
        EXPECT_EQ(get8(kMenu + kLines), c.lines);
        EXPECT_EQ(get8(kMenu + kCursor), c.lines - 2);
        EXPECT_EQ(get8(kMenu + kConfirmed), 0u);
        EXPECT_EQ(get8(s::battle_menu_choice_mode), 2u);
        EXPECT_EQ(get8(kObjects + obj::shown), 0u);
        EXPECT_EQ(fk(sym::battle_core::move_menus_build).call().a[0], r);

        const auto& lines = fk(s::menu_bar_create).calls();
        const auto& labels = fk(s::menu_label_create).calls();
        ASSERT_EQ(lines.size(), c.lines);
        ASSERT_EQ(labels.size(), c.lines);
        for (uint32_t k = 0; k < c.lines; k++) {
            EXPECT_EQ(static_cast<int32_t>(lines[k].stack[0]), c.ys[k]);
            EXPECT_EQ(lines[k].stack[1], 8u);
            EXPECT_EQ(lines[k].stack[2], 9u);
            EXPECT_EQ(static_cast<int32_t>(labels[k].stack[0]), c.ys[k]);
            EXPECT_EQ(labels[k].stack[1], 1u);
            EXPECT_EQ(labels[k].a[2], 41u + k);
        }
        // The first line object follows the sprites; the first label follows the lines.
        EXPECT_EQ(get32(s::menu_bars), kList + 4 * 2);
        EXPECT_EQ(get32(s::menu_labels), kList + 4 * (2 + c.lines));
        EXPECT_EQ(fk(s::menu_pair_highlight).count(), 1u);
        EXPECT_EQ(went(), s::battle_command_sequence_category_select);

        const auto& sprites = fk(sym::ui_sprite_create).calls();
        ASSERT_EQ(sprites.size(), 2u);
        EXPECT_EQ(sprites[0].stack[6], 544u);
        EXPECT_EQ(sprites[1].a[3], 224u);
    }
}

TEST_F(BattleMenuTest, BannerMarksItsObjectWhenOneWasMade) {
    for (bool made : {true, false}) {
        SCOPED_TRACE(made);
        fresh();
        put32(kMenu + proc::first_object, made ? kObjects : 0);
        call(s::battle_menu_banner_setup, {kMenu, kList});
        if (made) {
            EXPECT_EQ(get16(kObjects + obj::group_mask), 4u);
        }
        EXPECT_EQ(get16(kMenu + 0x3C), 15u);
        EXPECT_EQ(fk(sym::kind_slot_spawn).call().a[0], 4u);
        EXPECT_EQ(fk(sym::ui_sprite_create).call().stack[6], 523u);
        EXPECT_EQ(fk(sym::process_set_palette_colors).call().a[2], 33u);
        EXPECT_EQ(went(), s::battle_refused_mark_hold);
    }
}

}  // namespace
