// The menu driver: its spawn, the first state's answer from the kind action,
// the three roads with their waits and presses, the item grid and command
// list positions, and the endings.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace cr = game::combatant;
namespace ba = sym::battle_addon;

constexpr uint32_t kFighterA = 0x80300000, kFighterB = 0x80300200;
constexpr uint32_t kInput = 0x80300400, kMenu = 0x80300600, kDriver = 0x80300800;
constexpr uint32_t kScratch = 0x80300A00;
constexpr uint32_t kOwn = sym::combatant_a, kOther = sym::combatant_b;
constexpr uint32_t kA = 0x8000, kB = 0x4000, kUp = 0x0800, kDown = 0x0400, kLeft = 0x0200, kRight = 0x0100;

class MenuDriverTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(cr::kLivePtr, kFighterA);
        put32(kFighterA + 0x68, kInput);
        create_ = &fake(sym::process_create_child).returns(kDriver);
        goto_ = &fake(sym::process_goto);
        kind_ = &fake(sym::battle::func_8022ABD8_10F4AF8);
        faces_ = &fake(sym::battle::battle_actor_faces_axis_strict).returns(1);
        put32(kDriver + 0x0C, kFighterA);
        put32(kDriver + 0x2C, kMenu);
        put32(kDriver + 0x30, kFighterA);
        put32(kDriver + 0x34, kInput);
        put32(kDriver + 0x38, kOwn);
        put32(kMenu + 0x1C, sym::battle::battle_command_top_select);
    }
    // Runs a handler until it moves on; answers the frames it took and where
    // it went (0 when it did not within the limit).
    std::pair<int, uint32_t> drive(uint32_t handler, int limit = 40) {
        const size_t before = goto_->count();
        for (int frame = 1; frame <= limit; frame++) {
            args({kDriver});
            run_at(handler);
            if (goto_->count() > before) return {frame, goto_->calls().back().a[1]};
        }
        return {0, 0};
    }
    void target(uint32_t state, uint32_t move) {
        put16(kDriver + 0x3C, state);
        put16(kDriver + 0x3E, move);
    }
    testkit::Fake* create_ = nullptr;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* kind_ = nullptr;
    testkit::Fake* faces_ = nullptr;
};

TEST_F(MenuDriverTest, SpawnFillsTheDriverFromTheFighterAndItsRecord) {
    put32(kFighterB + 0x68, kInput + 0x40);
    put8(kOther + cr::kActionState, 14);
    put8(kOther + cr::kMoveIndex, 5);
    EXPECT_EQ(call(ba::addon_menu_driver_spawn, {kFighterB}), kDriver);
    EXPECT_EQ(create_->call(0).a[0], kFighterB);
    EXPECT_EQ(create_->call(0).a[1], ba::addon_menu_driver_descriptor);
    EXPECT_EQ(get32(kDriver + 0x30), kFighterB);
    EXPECT_EQ(get32(kDriver + 0x34), kInput + 0x40);
    EXPECT_EQ(get32(kDriver + 0x38), kOther);
    EXPECT_EQ(get16(kDriver + 0x3C), 14);
    EXPECT_EQ(get16(kDriver + 0x3E), 5);

    create_->returns(0);
    EXPECT_EQ(call(ba::addon_menu_driver_spawn, {kFighterA}), 0u);
}

TEST_F(MenuDriverTest, FirstStateTurnsTheKindActionsAnswerIntoAStateOrMove) {
    struct Case {
        uint32_t answer, flags2, own_flags;
        int state;  // -1: unchanged, the move row set instead
    } cases[] = {
        {0, 0x80000000u, 0, 18}, {0, 0, 0x00080000u, 14}, {0, 0, 0x00100000u, 14}, {0, 0, 0, 13},
        {1, 0x80000000u, 0, 16}, {1, 0, 0, 15},           {2, 0x80000000u, 0, 17}, {2, 0, 0, 14},
        {3, 0, 0, -1},           {4, 0, 0, -1},           {5, 0, 0, 13},           {200, 0, 0, 13},
    };
    for (const Case& c : cases) {
        put8(kOwn + cr::kActionState, 99);
        put8(kOwn + cr::kMoveIndex, 7);
        put32(kOwn + cr::kMoveRow, 0);
        put32(kOwn + cr::kFlags2, c.flags2);
        put32(kOwn + cr::kFlags, 0x00040000u | c.own_flags);
        put32(kOther + cr::kFlags, cr::kFlagLinkReady);
        put8(kDriver + 0x42, 5);
        kind_->does([&](uint8_t*, MipsContext*) { put8(kMenu + 0xA5, c.answer); });
        auto [frames, next] = drive(ba::func_80242ED4_110CC34, 1);
        EXPECT_EQ(next, ba::func_8024308C_110CDEC) << c.answer;
        EXPECT_EQ(kind_->calls().back().a[0], kMenu);
        EXPECT_EQ(kind_->calls().back().a[1], kOwn);
        EXPECT_EQ(get8(kMenu + 0xA5), 0);
        EXPECT_EQ(get8(kDriver + 0x42), 0);
        if (c.state < 0) {
            EXPECT_EQ(get8(kOwn + cr::kActionState), 99);
            EXPECT_EQ(get32(kOwn + cr::kMoveRow), sym::battle_move_table + 28 * 7);
        } else {
            EXPECT_EQ(get8(kOwn + cr::kActionState), c.state) << c.answer << " " << c.flags2 << " " << c.own_flags;
        }
    }
}

TEST_F(MenuDriverTest, FirstStateGoesOnWaitsOrEndsByTheRoles) {
    // Not the starter: on at once, without asking the kind action.
    EXPECT_EQ(drive(ba::func_80242ED4_110CC34, 1).second, ba::func_8024308C_110CDEC);
    // Starter while the other has a role but is not ready: waits.
    put32(kOwn + cr::kFlags, 0x00040000u);
    put32(kOther + cr::kFlags, 0x00020000u);
    EXPECT_EQ(drive(ba::func_80242ED4_110CC34, 30).first, 0);
    // The other's role has ended: the driver ends.
    put32(kOther + cr::kFlags, 0);
    EXPECT_EQ(drive(ba::func_80242ED4_110CC34, 1).second, ba::func_80243E2C_110DB8C);
    EXPECT_EQ(kind_->count(), 0u);
}

TEST_F(MenuDriverTest, AfterElevenFramesTheTargetStatePicksTheRoad) {
    struct Case {
        uint32_t state, faces, next;
    } cases[] = {
        {11, 1, ba::addon_menu_item_open},  {12, 1, ba::addon_menu_item_open}, {13, 1, ba::func_80243174_110CED4},
        {18, 1, ba::func_80243174_110CED4}, {10, 1, ba::addon_menu_list_open}, {19, 1, ba::addon_menu_list_open},
        {0, 0, ba::addon_menu_cancel},
    };
    for (const Case& c : cases) {
        put8(kOwn + cr::kActionState, c.state);
        put8(kOwn + cr::kMoveIndex, 3);
        faces_->returns(c.faces);
        auto [frames, next] = drive(ba::func_8024308C_110CDEC);
        EXPECT_EQ(frames, 11);
        EXPECT_EQ(next, c.next) << c.state;
        EXPECT_EQ(get16(kDriver + 0x3C), c.state);
        EXPECT_EQ(get16(kDriver + 0x3E), 3);
        EXPECT_EQ(get8(kDriver + 0x42), 0);
    }
    EXPECT_EQ(faces_->calls().back().a[0], kFighterA);
}

TEST_F(MenuDriverTest, DirectionRoadPushesTheStickOfTheTargetState) {
    struct Case {
        uint32_t state, own_bits, flags2;
        int16_t x, y;
        uint32_t next;
    } cases[] = {
        {14, 0, 0, 0, 50, ba::addon_menu_ring_start},
        {14, 0, 0x80000000u, 0, 50, ba::addon_menu_confirm},
        {17, 0, 0, 0, 50, ba::addon_menu_confirm},
        {14, 0x00080000u, 0, -50, 0, ba::addon_menu_ring_start},
        {17, 0x00100000u, 0, -50, 0, ba::addon_menu_confirm},
        {15, 0, 0, 50, 0, ba::addon_menu_confirm},
        {16, 0, 0, 50, 0, ba::addon_menu_confirm},
        {13, 0, 0, -50, 0, ba::addon_menu_confirm},
        {18, 0, 0, -50, 0, ba::addon_menu_confirm},
    };
    for (const Case& c : cases) {
        target(c.state, 0);
        put32(kOwn + cr::kFlags, 0x00040000u | c.own_bits);
        put32(kOwn + cr::kFlags2, c.flags2);
        put32(kOther + cr::kFlags, cr::kFlagLinkReady);
        put16(kInput + 0x06, 0x1234);
        put16(kInput + 0x08, 0x1234);
        auto [frames, next] = drive(ba::func_80243174_110CED4);
        EXPECT_EQ(frames, 21);
        EXPECT_EQ(next, c.next) << c.state;
        EXPECT_EQ(static_cast<int16_t>(get16(kInput + 0x06)), c.x) << c.state;
        EXPECT_EQ(static_cast<int16_t>(get16(kInput + 0x08)), c.y) << c.state;
    }
}

TEST_F(MenuDriverTest, DirectionRoadHoldsOutsideTheLinkAndEndsEarly) {
    target(13, 0);
    put32(kOwn + cr::kFlags, 0x00040000u);
    EXPECT_EQ(drive(ba::func_80243174_110CED4, 30).first, 0);  // the other is not ready
    EXPECT_EQ(get8(kDriver + 0x42), 0);
    put32(kOther + cr::kFlags, cr::kFlagLinkReady);
    struct Case {
        uint32_t own_flags, other_state;
    } ends[] = {{0x00040000u | (1u << 25), 0}, {0x00040000u | (4u << 25), 0}, {0x00040080u, 0}, {0x00040000u, 11}};
    for (const Case& c : ends) {
        put32(kOwn + cr::kFlags, c.own_flags);
        put8(kOther + cr::kActionState, c.other_state);
        EXPECT_EQ(drive(ba::func_80243174_110CED4, 1).second, ba::func_80243E2C_110DB8C) << c.own_flags;
    }
}

TEST_F(MenuDriverTest, RingTurnsTheShorterWayAndGivesUpAfterSixPresses) {
    target(14, 0);
    put8(kDriver + 0x42, 0);
    auto [frames, next] = drive(ba::addon_menu_ring_start);
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(next, ba::addon_menu_ring_step);
    EXPECT_EQ(get16(kInput + 0x04), kA);

    // A target equal to the cursor confirms on the first step without a press.
    put8(kMenu + 0xA5, 0);
    EXPECT_EQ(drive(ba::addon_menu_ring_step).second, ba::addon_menu_confirm);
    EXPECT_EQ(get16(kInput + 0x0C), 0);

    struct Case {
        uint32_t move, cursor, own_bits, press;
    } cases[] = {{3, 1, 0, kLeft}, {5, 1, 0, kLeft}, {6, 1, 0, kRight}, {0, 7, 0, kLeft}, {9, 0, 0x80000u, kLeft}};
    for (const Case& c : cases) {
        target(14, c.move);
        put32(kOwn + cr::kFlags, c.own_bits);
        put8(kMenu + 0xA5, c.cursor);
        put8(kDriver + 0x41, 0);
        put8(kDriver + 0x42, 0);
        put16(kInput + 0x0C, 0);
        EXPECT_EQ(drive(ba::addon_menu_ring_step, 21).first, 0);
        EXPECT_EQ(get16(kInput + 0x0C), c.press) << c.move << " " << c.cursor;
        EXPECT_EQ(get8(kDriver + 0x42), 12);  // the next press comes 9 frames later
    }

    // A cursor that never arrives: six presses, then confirm.
    target(14, 3);
    put32(kOwn + cr::kFlags, 0);
    put8(kMenu + 0xA5, 0);
    put8(kDriver + 0x41, 0);
    put8(kDriver + 0x42, 0);
    auto [total, last] = drive(ba::addon_menu_ring_step, 200);
    EXPECT_EQ(last, ba::addon_menu_confirm);
    EXPECT_EQ(total, 21 + 6 * 9);
}

TEST_F(MenuDriverTest, ItemGridPositions) {
    struct Case {
        uint32_t item, col, row;
    } cases[] = {{0, 0, 0},  {1, 0, 0},  {6, 1, 1},  {15, 2, 3},  {16, 0, 4},     {19, 3, 4},
                 {20, 0, 0}, {29, 1, 2}, {30, 0, 3}, {32, 2, 3},  {33, 2, 2},     {34, 3, 2},
                 {35, 0, 4}, {37, 2, 4}, {38, 0, 0}, {255, 0, 0}, {0x10006, 1, 1}};
    for (const Case& c : cases) {
        put16(kScratch, 0xFFFF);
        call(ba::addon_item_grid_position, {c.item, kScratch, kScratch + 1});
        EXPECT_EQ(get8(kScratch), c.col) << c.item;
        EXPECT_EQ(get8(kScratch + 1), c.row) << c.item;
    }
}

TEST_F(MenuDriverTest, ItemGridMovesColumnThenRowTheShorterWayWithWrap) {
    // Item 19: column 3, row 4 from (0, 0): one left (wrapping), one up (wrapping).
    target(11, 19);
    std::vector<uint32_t> presses;
    auto [frames, next] = drive(ba::addon_menu_item_grid_step, 1);
    EXPECT_EQ(frames, 0);
    for (int i = 0; i < 10 && next == 0; i++) {
        put16(kInput + 0x0C, 0);
        std::tie(frames, next) = drive(ba::addon_menu_item_grid_step, 40);
        if (next == 0 || get16(kInput + 0x0C) != 0) presses.push_back(get16(kInput + 0x0C));
    }
    EXPECT_EQ(next, ba::addon_menu_confirm);
    EXPECT_EQ(presses, (std::vector<uint32_t>{kLeft, kUp}));
    EXPECT_EQ(get8(kDriver + 0x40), 3);
    EXPECT_EQ(get8(kDriver + 0x41), 4);
}

TEST_F(MenuDriverTest, ItemRoadOpensTheRightGrid) {
    // Item 16: left, then A at once (first grid), 31 frames to the first step.
    target(11, 16);
    EXPECT_EQ(drive(ba::addon_menu_item_open), std::make_pair(21, ba::addon_menu_item_page));
    EXPECT_EQ(get16(kInput + 0x0C), kLeft);
    EXPECT_EQ(drive(ba::addon_menu_item_page), std::make_pair(21, ba::addon_menu_item_grid_step));
    EXPECT_EQ(get16(kInput + 0x04), kA);
    // Item 33: down to the second grid first, then A.
    target(11, 33);
    put16(kInput + 0x04, 0);
    EXPECT_EQ(drive(ba::addon_menu_item_page), std::make_pair(21, ba::addon_menu_item_confirm));
    EXPECT_EQ(get16(kInput + 0x0C), kDown);
    EXPECT_EQ(get16(kInput + 0x04), 0);
    EXPECT_EQ(drive(ba::addon_menu_item_confirm), std::make_pair(21, ba::addon_menu_item_grid_step));
    EXPECT_EQ(get16(kInput + 0x04), kA);
}

TEST_F(MenuDriverTest, AwayFromTheFirstPageItemAndListRoadsWaitWithoutCounting) {
    put32(kMenu + 0x1C, sym::battle::battle_command_top_select + 4);
    testkit::Fake& idle = fake(sym::battle::func_8022696C_10F088C);
    for (uint32_t handler : {ba::addon_menu_item_open, ba::addon_menu_list_open}) {
        EXPECT_EQ(drive(handler, 40).first, 0);
        EXPECT_EQ(get8(kDriver + 0x42), 0);
    }
    EXPECT_EQ(idle.count(), 40u);  // the list road's waiting frames
    put32(kMenu + 0x1C, sym::battle::battle_command_top_select);
    EXPECT_EQ(drive(ba::addon_menu_list_open), std::make_pair(21, ba::func_80243920_110D680));
    EXPECT_EQ(get16(kInput + 0x0C), kRight);
}

TEST_F(MenuDriverTest, TheTargetStateChoosesTheCommandListAndColumn) {
    const uint32_t first = sym::battle_core::battle_menu_choice_data;
    struct Case {
        uint32_t state, list, column;
    } cases[] = {{0, first, 0},         {3, first, 0},         {11, first, 0},        {1, first + 0xA8, 1},
                 {2, first + 0x150, 0}, {8, first + 0x150, 0}, {4, first + 0x150, 1}, {7, first + 0x150, 1},
                 {9, first, 2},         {10, first, 2}};
    for (const Case& c : cases) {
        target(c.state, 0);
        // Cursor below the column: a down press; at it: right and the next step.
        put8(kMenu + 0xA5, 0);
        if (c.column > 0) {
            EXPECT_EQ(drive(ba::func_80243920_110D680, 21).first, 0);
            EXPECT_EQ(get16(kInput + 0x0C), kDown);
            put8(kMenu + 0xA5, c.column + 1);
            EXPECT_EQ(drive(ba::func_80243920_110D680, 21).first, 0);
            EXPECT_EQ(get16(kInput + 0x0C), kUp);
            put8(kMenu + 0xA5, c.column);
        }
        auto [frames, next] = drive(ba::func_80243920_110D680);
        EXPECT_EQ(frames, 21);
        EXPECT_EQ(next, c.column == 2 ? ba::addon_menu_column_step : ba::addon_menu_list_step) << c.state;
        EXPECT_EQ(get16(kInput + 0x0C), kRight);
        EXPECT_EQ(get32(kDriver + 0x44), c.list) << c.state;
    }
}

TEST_F(MenuDriverTest, ListLocateFindsPageAndLine) {
    const uint32_t list = 0x80301000;
    auto row = [](uint32_t m) { return sym::battle_move_table + 28 * m; };
    auto fill = [&](std::vector<std::pair<uint8_t, uint32_t>> entries) {
        put8(list, static_cast<uint8_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); i++) {
            put8(list + 4 + 8 * i, entries[i].first);
            put32(list + 8 + 8 * i, entries[i].second);
        }
    };
    struct Case {
        std::vector<std::pair<uint8_t, uint32_t>> entries;
        uint32_t move, page, line;
    } cases[] = {
        {{{1, row(2)}, {1, row(4)}}, 4, 1, 1},
        {{{1, row(0)}, {1, row(1)}, {1, row(2)}, {1, row(3)}, {1, row(4)}, {1, row(5)}, {1, row(6)}}, 6, 2, 1},
        {{{1, row(2)}, {1, row(4)}}, 9, 1, 0},               // missing: the first entry
        {{{0, row(2)}, {0, row(4)}, {1, row(9)}}, 4, 1, 2},  // disabled: the first enabled
        {{{0, row(2)}, {0, row(4)}, {0, row(9)}}, 4, 1, 3},  // none enabled: the count
        {{}, 4, 1, 0},
    };
    for (const Case& c : cases) {
        fill(c.entries);
        call(ba::addon_menu_list_locate, {list, c.move, kScratch, kScratch + 1});
        EXPECT_EQ(get8(kScratch), c.page) << c.move;
        EXPECT_EQ(get8(kScratch + 1), c.line) << c.move;
    }

    // The step: another page needs right; the right page moves the line, then confirms.
    fill(cases[1].entries);
    put32(kDriver + 0x44, list);
    target(0, 6);
    put8(kMenu + 0xA1, 1);
    EXPECT_EQ(drive(ba::addon_menu_list_step, 21).first, 0);
    EXPECT_EQ(get16(kInput + 0x0C), kRight);
    put8(kMenu + 0xA1, 2);
    put8(kMenu + 0xA5, 3);
    EXPECT_EQ(drive(ba::addon_menu_list_step, 21).first, 0);
    EXPECT_EQ(get16(kInput + 0x0C), kUp);
    EXPECT_EQ(get8(kDriver + 0x42), 10);
    put8(kMenu + 0xA5, 1);
    EXPECT_EQ(drive(ba::addon_menu_list_step, 11).second, ba::addon_menu_confirm);
}

TEST_F(MenuDriverTest, ColumnRoadEntersTheSecondLineThenSeeksTheMove) {
    target(9, 3);
    put8(kMenu + 0xA5, 0);
    EXPECT_EQ(drive(ba::addon_menu_column_step, 16).first, 0);
    EXPECT_EQ(get16(kInput + 0x0C), kDown);
    put8(kMenu + 0xA5, 1);
    EXPECT_EQ(drive(ba::addon_menu_column_step), std::make_pair(16, ba::addon_menu_column_enter));
    put16(kInput + 0x0C, 0);
    EXPECT_EQ(drive(ba::addon_menu_column_enter), std::make_pair(11, ba::addon_menu_line_step));
    EXPECT_EQ(get16(kInput + 0x0C), kRight);
    put8(kMenu + 0xA5, 0);
    EXPECT_EQ(drive(ba::addon_menu_line_step, 21).first, 0);
    EXPECT_EQ(get16(kInput + 0x0C), kDown);
    put8(kMenu + 0xA5, 5);
    EXPECT_EQ(drive(ba::addon_menu_line_step, 11).first, 0);
    EXPECT_EQ(get16(kInput + 0x0C), kUp);
    put8(kMenu + 0xA5, 3);
    EXPECT_EQ(drive(ba::addon_menu_line_step, 11), std::make_pair(11, ba::addon_menu_confirm));
}

TEST_F(MenuDriverTest, EndingsPressBOrAAndRelease) {
    EXPECT_EQ(drive(ba::addon_menu_cancel), std::make_pair(21, ba::func_80243E2C_110DB8C));
    EXPECT_EQ(get16(kInput + 0x04), kB);
    EXPECT_EQ(drive(ba::addon_menu_confirm), std::make_pair(11, ba::func_80243E2C_110DB8C));
    EXPECT_EQ(get16(kInput + 0x04), kA);
}

TEST_F(MenuDriverTest, InputClearZeroesButtonsStickAndRepeats) {
    put_bytes(kInput, {0xAA, 0xAA, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xBB, 0xBB});
    call(ba::addon_input_clear, {kDriver});
    EXPECT_EQ(get_bytes(kInput, 16),
              (std::vector<uint8_t>{0xAA, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xBB, 0xBB}));
}

}  // namespace
