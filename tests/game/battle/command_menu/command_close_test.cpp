// The end of the command process's chain: the direction pickers' cursor,
// back-out and confirmation, the reaction decision, the list and sequence
// takes with their 32-frame wait, the computer-driven command, the fade-out
// of a withdrawn menu and the three closing handlers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "boot/process/display_object.h"
#include "command_handler_fixture.h"
#include "main/combatant/combatant_record.h"

namespace {

using command_test::kList;
using command_test::kOther;
using command_test::kOwn;
using command_test::kProc;
namespace cm = game::battle::command_menu;
namespace rec = game::combatant;
namespace obj = game::boot::display_object;
namespace s = sym::battle;

constexpr uint32_t kModel = 0x80310000;
constexpr uint32_t kTable = 0x80312000;    // a paged list
constexpr uint32_t kObjects = 0x80320000;  // display objects, 0x100 apart, each with a slot record at +0x80
constexpr uint32_t kStatus = rec::kFlags + 1;
constexpr uint32_t kTechniqueGo = sym::game_state + 0x1035;

uint32_t object_at(uint32_t i) { return kObjects + 0x100 * i; }
uint32_t slot_of(uint32_t i) { return object_at(i) + 0x80; }
uint32_t row_of(uint32_t move) { return sym::battle_move_table + 28 * move; }

class CloseTest : public command_test::CommandHandlerTest {
protected:
    void SetUp() override {
        CommandHandlerTest::SetUp();
        for (uint32_t f : {s::menu_chosen_pair_fly, s::menu_ring_highlight, sym::process_destroy_objects,
                           sym::process_destroy, sym::pad_reset_auto_repeat_all, sym::text_slots_clear,
                           sym::chain_begin, sym::chain_end_here, sym::battle_core::combatant_set_state_from_move}) {
            fk(f);
        }
        put32(kProc + cm::kModel, kModel);
        for (uint32_t i = 0; i < 16; i++) {
            put32(kList + 4 * i, object_at(i));
            put32(object_at(i) + obj::slot, slot_of(i));
        }
    }
    void side(uint32_t code) { put8(kModel + cm::kModelSide, static_cast<uint8_t>(code)); }
    std::vector<uint32_t> gotos() {
        std::vector<uint32_t> v;
        for (const auto& c : fk(sym::process_goto).calls()) v.push_back(c.a[1]);
        return v;
    }
    // A paged list whose entry i names move 40 + i.
    void list_of(uint32_t entries) {
        put32(kProc + cm::kListTable, kTable);
        put8(kTable, static_cast<uint8_t>(entries));
        for (uint32_t i = 0; i < entries; i++) {
            put8(kTable + 4 + 8 * i, 1);
            put32(kTable + 4 + 8 * i + 4, row_of(40 + i));
            put8(row_of(40 + i) + 0x0A, static_cast<uint8_t>(40 + i));
        }
    }
};

TEST_F(CloseTest, PickerCursorWrapsRoundItsEntries) {
    struct Case {
        uint32_t picker;
        int32_t from;
        uint32_t dirs;
        int32_t to;
    };
    const Case cases[] = {
        {s::battle_command_ring_select, 0, cm::kDirRight, 7},
        {s::battle_command_ring_select, 7, cm::kDirLeft, 0},
        {s::battle_command_ring_select, 3, cm::kDirLeft, 4},
        {s::battle_command_ring_select, 3, cm::kDirRight | cm::kDirLeft, 2},  // right wins
        {s::battle_command_ring_select, 5, 0, 5},
        {s::battle_command_pair_select, 0, cm::kDirRight, 1},
        {s::battle_command_pair_select, 1, cm::kDirLeft, 0},
        {s::battle_command_pair_select, 1, cm::kDirRight, 0},
    };
    for (const Case& c : cases) {
        const bool ring = c.picker == s::battle_command_ring_select;
        SCOPED_TRACE(testing::Message() << (ring ? "ring" : "pair") << " from " << c.from << " dirs " << c.dirs);
        fresh();
        set8(cm::kCursor, c.from);
        press(c.dirs);
        frame(c.picker);
        EXPECT_EQ(s8(cm::kCursor), c.to);
        EXPECT_EQ(count(sym::sound_play), c.dirs != 0 ? 1u : 0u);
        if (c.dirs != 0) EXPECT_EQ(fk(sym::sound_play).call().a[0], 0x300u);
        ASSERT_EQ(count(s::menu_chosen_pair_fly), 1u);
        EXPECT_EQ(fk(s::menu_chosen_pair_fly).call().a[1], kList);
        EXPECT_EQ(fk(s::menu_chosen_pair_fly).call().a[2], ring ? 12u : 15u);
        ASSERT_EQ(count(s::menu_ring_highlight), 1u);
        EXPECT_EQ(fk(s::menu_ring_highlight).call().a[1], kList);
        EXPECT_EQ(went(), 0u);
    }
}

TEST_F(CloseTest, PickerBackOutAndConfirm) {
    struct Case {
        const char* name;
        uint32_t picker;
        uint32_t facing, buttons;
        std::vector<uint32_t> gotos;
        int32_t cursor;
        size_t destroyed;
    };
    const Case cases[] = {
        {"ring B without facing", s::battle_command_ring_select, 0, cm::kButtonB, {}, 5, 0},
        {"ring B facing", s::battle_command_ring_select, 1, cm::kButtonB, {s::battle_reaction_menu_open}, 2, 1},
        {"pair B", s::battle_command_pair_select, 0, cm::kButtonB, {s::battle_reaction_menu_open}, 0, 1},
        {"ring A", s::battle_command_ring_select, 0, cm::kButtonA, {s::battle_command_direction_confirm}, 5, 0},
        // B's branch first, then A's: the confirm runs next frame with the reset cursor.
        {"ring B and A",
         s::battle_command_ring_select,
         1,
         cm::kButtonB | cm::kButtonA,
         {s::battle_reaction_menu_open, s::battle_command_direction_confirm},
         2,
         1},
        {"pair B and A",
         s::battle_command_pair_select,
         0,
         cm::kButtonB | cm::kButtonA,
         {s::battle_reaction_menu_open, s::battle_command_direction_confirm},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const bool pair = c.picker == s::battle_command_pair_select;
        set8(cm::kCursor, pair ? 1 : 5);
        put8(kProc + cm::kFacing, static_cast<uint8_t>(c.facing));
        press(0, c.buttons);
        frame(c.picker);
        EXPECT_EQ(gotos(), c.gotos);
        EXPECT_EQ(s8(cm::kCursor), pair && c.cursor == 5 ? 1 : c.cursor);
        EXPECT_EQ(count(sym::process_destroy_objects), c.destroyed);
        const bool confirmed = (c.buttons & cm::kButtonA) != 0;
        EXPECT_EQ(count(sym::sound_play), confirmed ? 1u : 0u);
        if (confirmed) EXPECT_EQ(fk(sym::sound_play).call().a[0], 0x104u);
    }
}

TEST_F(CloseTest, DirectionConfirmWritesTheCommand) {
    set8(cm::kCursor, 6);
    put32(kProc + cm::kListTable, 0x8038ABCD);
    put8(kOwn + rec::kActionState, 3);
    frame(s::battle_command_direction_confirm);
    EXPECT_EQ(get32(kOwn + rec::kMoveRow), 0x8038ABCDu);
    EXPECT_EQ(get8(kOwn + rec::kActionState), 14u);
    EXPECT_EQ(get8(kOwn + rec::kMoveIndex), 6u);
    EXPECT_EQ(went(), s::battle_command_close);
}

TEST_F(CloseTest, ReactionDecisionBlinksThenSetsTheState) {
    // Before frame 32 the chosen row's label blinks by bit 2 of the counter.
    put32(s::menu_labels, kList + 4 * 3);
    set8(cm::kCursor, 2);
    for (uint32_t frames : {0u, 3u, 4u, 7u, 12u, 31u}) {
        put16(kProc + cm::kFrames, static_cast<uint16_t>(frames));
        frame(s::func_80239A5C_110397C);
        EXPECT_EQ(get8(object_at(5) + obj::shown), (frames & 4) != 0 ? 0u : 1u) << frames;
    }
    EXPECT_EQ(went(), 0u);
    EXPECT_EQ(get8(kOwn + rec::kActionState), 0u);

    struct Case {
        uint32_t cursor;
        bool flagged;
        uint32_t end_pose;  // bits 19-20 of the flag word
        uint32_t state;
    };
    const Case cases[] = {
        {0, true, 0, 18}, {0, false, 0, 13}, {0, false, 1, 14}, {0, false, 2, 14},
        {1, true, 0, 16}, {1, false, 3, 15}, {2, true, 0, 17},  {2, false, 0, 14},
        {3, false, 0, 7}, {4, true, 0, 7},   {5, true, 0, 13},  {255, false, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << " flagged " << c.flagged << " pose " << c.end_pose);
        fresh();
        put16(kProc + cm::kFrames, 32);
        put8(kProc + cm::kCursor, static_cast<uint8_t>(c.cursor));
        put32(kOwn + rec::kFlags2, c.flagged ? rec::kFlagBit31 : 0);
        put32(kOwn + rec::kFlags, c.end_pose << rec::kFlagEndPoseShift);
        put8(kOwn + rec::kActionState, 7);
        put8(kOwn + rec::kMoveIndex, 33);
        frame(s::func_80239A5C_110397C);
        EXPECT_EQ(get8(kOwn + rec::kActionState), c.state);
        // Cursor 3 and 4 keep the state and point the record at its move's row.
        EXPECT_EQ(get32(kOwn + rec::kMoveRow), c.cursor == 3 || c.cursor == 4 ? row_of(33) : 0u);
        EXPECT_EQ(went(), s::battle_command_close);
    }
}

TEST_F(CloseTest, TechniqueTakeByPageAndSide) {
    struct Case {
        uint32_t side;
        int32_t page, cursor;
        uint32_t move;
        uint32_t record;
    };
    const Case cases[] = {
        {0, 1, 0, 40, kOwn},
        {2, 2, 0, 45, kOwn},
        {1, 2, 3, 48, kOther},
        {3, 3, 1, 51, kOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " page " << c.page << " cursor " << c.cursor);
        fresh();
        list_of(12);
        side(c.side);
        set8(cm::kPage, c.page);
        set8(cm::kCursor, c.cursor);
        put16(kProc + cm::kFrames, 31);
        frame(s::battle_command_technique_take);
        EXPECT_EQ(went(), 0u);  // waits for frame 32
        put16(kProc + cm::kFrames, 32);
        frame(s::battle_command_technique_take);
        EXPECT_EQ(get32(c.record + rec::kMoveRow), row_of(c.move));
        EXPECT_EQ(get8(c.record + rec::kMoveIndex), c.move);
        ASSERT_EQ(count(sym::battle_core::combatant_set_state_from_move), 1u);
        EXPECT_EQ(fk(sym::battle_core::combatant_set_state_from_move).call().a[0], c.record);
        EXPECT_EQ(went(), s::battle_command_close);
    }
}

TEST_F(CloseTest, SequencePickSetsUpOnlyTheFirstPick) {
    list_of(7);
    side(1);
    set8(cm::kPage, 2);
    set8(cm::kCursor, 1);
    put16(kProc + cm::kFrames, 32);
    put8(s::battle_menu_choice_mode, cm::kListModeSequenceFirst);
    put8(s::battle_choice_three_lines, 0);
    frame(s::battle_command_sequence_pick);
    EXPECT_EQ(get32(kOther + rec::kMoveRow), row_of(46));
    EXPECT_EQ(get8(kOther + rec::kActionState), 9u);
    EXPECT_EQ(get8(kOther + rec::kMoveIndex), 46u);
    ASSERT_EQ(count(sym::chain_begin), 1u);
    const auto& setup = fk(sym::chain_begin).call();
    EXPECT_EQ(setup.a[0], kOther);
    EXPECT_EQ(setup.a[1], 0u);
    EXPECT_EQ(setup.a[2], 1u);
    EXPECT_EQ(get8(s::battle_menu_choice_mode), cm::kListModeSequence);
    EXPECT_EQ(get8(s::battle_choice_three_lines), 1u);
    EXPECT_EQ(went(), s::battle_command_close);

    // A later pick skips the set-up; before frame 32 nothing happens.
    set8(cm::kCursor, 0);
    put16(kProc + cm::kFrames, 5);
    frame(s::battle_command_sequence_pick);
    EXPECT_EQ(get8(s::battle_choice_three_lines), 1u);
    put16(kProc + cm::kFrames, 32);
    frame(s::battle_command_sequence_pick);
    EXPECT_EQ(count(sym::chain_begin), 1u);
    EXPECT_EQ(get8(kOther + rec::kMoveIndex), 45u);
    EXPECT_EQ(get8(s::battle_choice_three_lines), 2u);
}

TEST_F(CloseTest, SequenceTakeAndRepeat) {
    side(0);
    set8(cm::kCursor, 3);
    put16(kProc + cm::kFrames, 10);
    frame(s::battle_command_sequence_take);
    EXPECT_EQ(count(sym::chain_begin), 0u);
    put16(kProc + cm::kFrames, 40);
    frame(s::battle_command_sequence_take);
    EXPECT_EQ(get8(kOwn + rec::kActionState), 10u);
    ASSERT_EQ(count(sym::chain_begin), 1u);
    EXPECT_EQ(fk(sym::chain_begin).call().a[0], kOwn);
    EXPECT_EQ(fk(sym::chain_begin).call().a[1], 3u);
    EXPECT_EQ(fk(sym::chain_begin).call().a[2], 0u);
    EXPECT_EQ(went(), s::battle_command_close);

    // The repeat acts at once, whatever the counter.
    fresh();
    side(3);
    frame(s::battle_command_sequence_repeat);
    ASSERT_EQ(count(sym::chain_end_here), 1u);
    EXPECT_EQ(fk(sym::chain_end_here).call().a[0], kOther);
    EXPECT_EQ(went(), s::battle_command_close);
}

TEST_F(CloseTest, ComputerApplyByTheChosenState) {
    struct Case {
        const char* name;
        uint32_t state, own_state;
        uint32_t to;
        bool setup, go_flag, row;
    };
    const Case cases[] = {
        {"sequence", 10, 0, s::battle_command_close, true, false, false},
        {"technique, own technique", 11, 12, s::battle_command_end, false, true, false},
        {"technique, own other", 12, 3, s::battle_command_end, false, false, false},
        {"move", 2, 0, s::battle_command_close, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        side(3);  // the computer's side: combatant_b
        put16(kProc + cm::kFrames, 32);
        put8(kOther + rec::kActionState, static_cast<uint8_t>(c.state));
        put8(kOther + rec::kMoveIndex, 21);
        put8(kOwn + rec::kActionState, static_cast<uint8_t>(c.own_state));
        put8(kOwn + kStatus, 0x05);
        frame(s::battle_command_computer_apply);
        EXPECT_EQ(went(), c.to);
        EXPECT_EQ(count(sym::chain_begin), c.setup ? 1u : 0u);
        if (c.setup) {
            EXPECT_EQ(fk(sym::chain_begin).call().a[0], kOther);
            EXPECT_EQ(fk(sym::chain_begin).call().a[1], 21u);
            EXPECT_EQ(fk(sym::chain_begin).call().a[2], 0u);
        }
        EXPECT_EQ(get8(kTechniqueGo), c.go_flag ? 1u : 0u);
        EXPECT_EQ(get8(kOwn + kStatus), c.go_flag ? 0x80u : 0x05u);
        EXPECT_EQ(get32(kOther + rec::kMoveRow), c.row ? row_of(21) : 0u);
        EXPECT_EQ(get8(kOther + rec::kActionState), c.state);
    }
}

TEST_F(CloseTest, FadeOutTakesFifteenFramesFromFullAlpha) {
    set8(cm::kRows, 2);
    put32(s::menu_bars, kList + 4 * 2);
    put32(s::menu_labels, kList + 4 * 4);
    put8(object_at(0) + obj::shown, 1);
    put8(object_at(1) + obj::shown, 1);
    for (uint32_t i = 2; i < 6; i++) put8(slot_of(i) + 0x0B, 255);
    put8(slot_of(6) + 0x0B, 255);  // not part of the panel
    for (uint32_t n = 1; n <= 15; n++) {
        frame(s::battle_command_menu_fade_out);
        for (uint32_t i = 2; i < 6; i++) EXPECT_EQ(get8(slot_of(i) + 0x0B), 255 - 16 * n) << n;
        EXPECT_EQ(went(), n == 15 ? s::battle_command_end_cancelled : 0u) << n;
    }
    EXPECT_EQ(get8(object_at(0) + obj::shown), 0u);
    EXPECT_EQ(get8(object_at(1) + obj::shown), 0u);
    EXPECT_EQ(get8(slot_of(6) + 0x0B), 255u);
}

TEST_F(CloseTest, CloseAndEndReleaseAControllerSide) {
    for (uint32_t handler : {s::battle_command_close, s::battle_command_end, s::battle_command_end_cancelled}) {
        for (uint32_t code : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "handler " << std::hex << handler << " side " << code);
            fresh();
            side(code);
            put8(s::menu_start_gate_byte, 1);
            put32(s::battle_menu_active, kProc);
            put32(s::battle_aux_process, 0x80340000);
            put8(sym::battle_phase, 7);
            put8(kOwn + kStatus, 0x86);
            frame(handler);
            if (handler == s::battle_command_close) {
                // Marks the command given, clears the texts and goes on to the end.
                EXPECT_EQ(get8(kOwn + kStatus), 0x80u);
                ASSERT_EQ(count(sym::text_slots_clear), 1u);
                EXPECT_EQ(fk(sym::text_slots_clear).call().a[0], 10u);
                EXPECT_EQ(went(), s::battle_command_end);
                EXPECT_EQ(count(sym::process_destroy), 0u);
                EXPECT_EQ(get8(s::menu_start_gate_byte), 1u);
                continue;
            }
            const bool controller = code <= 2;
            EXPECT_EQ(count(sym::pad_reset_auto_repeat_all), controller ? 1u : 0u);
            EXPECT_EQ(get8(s::menu_start_gate_byte), controller ? 0u : 1u);
            EXPECT_EQ(get32(s::battle_menu_active), controller ? 0u : kProc);
            ASSERT_EQ(count(sym::process_destroy), 1u);
            EXPECT_EQ(fk(sym::process_destroy).call().a[0], kProc);
            if (handler == s::battle_command_end) {
                EXPECT_EQ(get32(s::battle_aux_process), 0u);
                EXPECT_EQ(get8(sym::battle_phase), 7u);
                EXPECT_EQ(get8(kOwn + kStatus), 0x86u);
            } else {
                // A cancelled command: phase 5, the command bit cleared, the service process kept.
                EXPECT_EQ(get32(s::battle_aux_process), 0x80340000u);
                EXPECT_EQ(get8(sym::battle_phase), 5u);
                EXPECT_EQ(get8(kOwn + kStatus), 0x80u);  // the stage code cleared
            }
        }
    }
}

}  // namespace
