// The reaction table look-up and the facing tests.
#include "reaction_fixture.h"

namespace reaction_test {
namespace {

using ReactionTableTest = ReactionTest;

TEST_F(ReactionTableTest, EntryOfTheMoveOrTheDefaultOfTheActionState) {
    struct Case {
        uint8_t state, move;
        uint32_t row;
        uint8_t state_after, move_after;
    };
    // Rows: 65, 68, 71, 73, then 40.
    const Case cases[] = {
        {6, 71, 2, 6, 71},                                        // listed: found, nothing rewritten
        {9, 40, 4, 9, 40},                                        // listed after the default rows
        {9, 50, 0, 4, 65},                                        // unlisted in state 9: move 65, state 4
        {4, 50, 0, 4, 65}, {5, 50, 3, 5, 73}, {6, 50, 1, 6, 68},  // state kept
        {7, 50, 2, 7, 71}, {0, 87, 0, 4, 65},                     // the end key is no move
    };
    for (const Case& c : cases) {
        fresh();
        table(
            {{65, 0, 0, 0, 0, 0}, {68, 0, 0, 0, 0, 0}, {71, 0, 0, 0, 0, 0}, {73, 0, 0, 0, 0, 0}, {40, 0, 0, 0, 0, 0}});
        state(R, c.state, c.move);
        const auto before = snapshot();
        EXPECT_EQ(run_with(sym::battle_core::reaction_entry_find, {R}), row(c.row))
            << int(c.state) << " " << int(c.move);
        EXPECT_EQ(get8(R + cb::kActionState), c.state_after);
        EXPECT_EQ(get8(R + cb::kMoveIndex), c.move_after);
        expect_only_changed(before, {{R + cb::kActionState, R + cb::kActionState + 2}});
    }
}

TEST_F(ReactionTableTest, FirstOfTwoRowsOfOneMoveWins) {
    table({{68, 0, 1.0f, 0, 0, 0}, {68, 0, 2.0f, 0, 0, 0}, {65, 0, 0, 0, 0, 0}});
    state(R, 6, 68);
    EXPECT_EQ(run_with(sym::battle_core::reaction_entry_find, {R}), row(0));
}

TEST_F(ReactionTableTest, TableWithoutTheDefaultRowEndsOnItsEndRow) {
    table({{40, 0, 0, 0, 0, 0}});
    state(R, 9, 50);
    EXPECT_EQ(run_with(sym::battle_core::reaction_entry_find, {R}), row(1));
    EXPECT_EQ(get8(R + cb::kMoveIndex), 65);
}

TEST_F(ReactionTableTest, OpponentTurnSideByTheOpponentsAxisDirection) {
    // O is side B: its axis direction is the battle axis plus a half turn.
    struct Case {
        uint16_t axis, yaw;
        uint32_t side;
    };
    const Case cases[] = {
        {0x0000, 0x1000, 2},  // difference 0
        {0x0000, 0x0001, 2},  // 0xFFF
        {0x0000, 0x0000, 1},  // exactly a half turn
        {0x0000, 0x1001, 1},  // 0x1FFF
        {0x1F00, 0x0000, 2},  // (0x1F00 + 0x1000) & 0x1FFF = 0x0F00
        {0x0800, 0x1900, 1},  // (0x1800 - 0x1900) & 0x1FFF = 0x1F00
    };
    for (const Case& c : cases) {
        fresh();
        put16(sym::battle_axis, c.axis);
        yaw(kRootO, c.yaw);
        EXPECT_EQ(run_with(sym::battle_core::opponent_turn_side, {kF}), c.side) << std::hex << c.axis << " " << c.yaw;
    }
    // Asked for O, the opponent is F (side A, the plain axis).
    fresh();
    put16(sym::battle_axis, 0x0100);
    yaw(kRootF, 0x0200);  // difference 0x1F00
    EXPECT_EQ(run_with(sym::battle_core::opponent_turn_side, {kO}), 1u);
}

TEST_F(ReactionTableTest, MirroredByAngleInStatesSixAndEight) {
    // F in state 6: the axis direction of F's opponent (O, axis + 0x1000) minus the angle.
    for (uint8_t s : {6, 8}) {
        for (auto [angle, mirrored] : {std::pair{0x0000u, 0u}, {0x1FFFu, 1u}, {0x0FFFu, 0u}}) {
            fresh();
            state(R, s, 50);  // no row: the table is not consulted
            EXPECT_EQ(run_with(sym::battle_core::reaction_side_mirrored, {kF, angle}), mirrored)
                << int(s) << " " << std::hex << angle;
            EXPECT_EQ(get8(R + cb::kMoveIndex), 50);
        }
    }
    // A negative angle (a yaw of 0xF000 read as s16) works modulo a full turn.
    fresh();
    state(R, 6, 0);
    put16(sym::battle_axis, 0x1000);                                                       // O's axis direction 0
    EXPECT_EQ(run_with(sym::battle_core::reaction_side_mirrored, {kF, 0xFFFFF001u}), 0u);  // d = 0x0FFF
}

TEST_F(ReactionTableTest, MirroredBySideKindAgainstTheRecordedSide) {
    struct Case {
        uint8_t flags, last;
        uint32_t mirrored;
    };
    const Case cases[] = {
        {0x00, 0, 0}, {0x00, 1, 0}, {0x00, 2, 0},  // kind 0: never
        {0x08, 1, 0}, {0x08, 2, 1},                // kind 1
        {0x10, 2, 0}, {0x10, 1, 1},                // kind 2
        {0xE7, 2, 0},                              // the other bits do not count
    };
    for (const Case& c : cases) {
        fresh();
        table({{65, c.flags, 0, 0, 0, 0}});
        state(R, 4, 65);
        put8(sym::battle_core::reaction_side_last, c.last);
        EXPECT_EQ(run_with(sym::battle_core::reaction_side_mirrored, {kF, 0}), c.mirrored)
            << std::hex << int(c.flags) << " " << int(c.last);
    }
}

TEST_F(ReactionTableTest, AttackZoneByTheBoundsFirstRangeWinning) {
    putd(sym::battle_core::attack_zone_bound_1, 100.0);
    putd(sym::battle_core::attack_zone_bound_2, 1000.0);
    putd(sym::battle_core::attack_zone_bound_3, 500.0);
    putd(sym::battle_core::attack_zone_bound_4, 3000.0);
    // X is O (side B): the axis direction of X's opponent F is the plain axis (0).
    state(Q, 4, 0);
    struct Case {
        uint32_t angle, zone;
    };
    const Case cases[] = {
        {0x2000 - 600, 1},   // d = 600: in both ranges
        {0x2000 - 101, 1},   // d = 101
        {0x2000 - 100, 2},   // d = 100: bounds are strict
        {0x2000 - 1000, 0},  // d = 1000: second range only
        {0x2000 - 3000, 2},  // d = 3000
        {0x2000 - 5000, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_with(sym::battle_core::attack_zone_of_angle, {kO, c.angle}), c.zone) << c.angle;
    }
}

TEST_F(ReactionTableTest, AttackZoneInStatesSixAndEightIsTheMirrorTest) {
    auto& mirrored = fake(sym::battle_core::reaction_side_mirrored).returns(1);
    state(Q, 8, 0);
    EXPECT_EQ(run_with(sym::battle_core::attack_zone_of_angle, {kO, 0x123}), 1u);
    ASSERT_EQ(mirrored.count(), 1u);
    EXPECT_EQ(mirrored.call().a[0], kO);
    EXPECT_EQ(mirrored.call().a[1], 0x123u);
}

TEST_F(ReactionTableTest, StateFacingTest) {
    // F's opponent O: its axis direction is axis + 0x1000 = 0x1000 with axis 0.
    struct Case {
        uint8_t state;
        uint16_t o_yaw;
        uint8_t o_turned;
        uint32_t facing;
    };
    const Case cases[] = {
        {6, 0x0000, 0, 1},  // state 6: always, whatever the angles
        {0, 0x1000, 0, 0},  {4, 0x1000, 0, 0}, {7, 0x1000, 0, 0}, {13, 0x1000, 0, 0}, {8, 0x1000, 0, 1},  // u = 0
        {12, 0x0801, 0, 1},                                                                               // u = 0x7FF
        {19, 0x0800, 0, 0},                                                                               // u = 0x800
        {8, 0x1800, 0, 1},  // u = -0x800: negative differences face
        {8, 0x0000, 0, 1},  // u = 0x1000, taken as -0x1000
        {8, 0x0800, 1, 1},  // turned state 1 turns O's yaw round: u = -0x800
        {8, 0x0800, 2, 0},  // other turned states do not: u = 0x800
        {8, 0x0800, 3, 0},
    };
    for (const Case& c : cases) {
        fresh();
        state(R, c.state, 0);
        yaw(kRootO, c.o_yaw);
        turned(Q, c.o_turned);
        EXPECT_EQ(run_with(sym::battle_core::fighter_state_facing_test, {kF}), c.facing)
            << int(c.state) << " " << std::hex << c.o_yaw << " " << int(c.o_turned);
    }
}

TEST_F(ReactionTableTest, GuardZoneMatches) {
    auto& facing = fake(sym::battle_core::fighter_state_facing_test).returns(0);
    auto& zone = fake(sym::battle_core::attack_zone_of_angle).returns(2);
    yaw(kRootF, 0x1234);
    state(R, 14, 1);
    // The opponent does not face: a match without asking the zone.
    EXPECT_EQ(run_with(sym::battle_core::fighter_guard_zone_matches, {kF}), 1u);
    ASSERT_EQ(facing.count(), 1u);
    EXPECT_EQ(facing.call().a[0], kO);
    EXPECT_EQ(zone.count(), 0u);
    // It faces: the zone of O's attack at F's yaw against F's move index.
    facing.returns(1);
    EXPECT_EQ(run_with(sym::battle_core::fighter_guard_zone_matches, {kF}), 0u);
    ASSERT_EQ(zone.count(), 1u);
    EXPECT_EQ(zone.call().a[0], kO);
    EXPECT_EQ(zone.call().a[1], 0x1234u);
    state(R, 14, 2);
    EXPECT_EQ(run_with(sym::battle_core::fighter_guard_zone_matches, {kF}), 1u);
}

TEST_F(ReactionTableTest, SideClearProbesAQuarterTurnAside) {
    for (auto [move, angle] : {std::pair{0u, 0x0400u - 0x800u}, {1u, 0x0C00u}, {255u, 0x0C00u}}) {
        fresh();
        auto& s = fake(sym::angle_sin).returns_f(0.5f);
        auto& c = fake(sym::angle_cos).returns_f(-0.25f);
        auto& p = fake(sym::collision_probe_any).records_stack(2);
        position(kRootF, 10.0f, 3.0f, -4.0f);
        yaw(kRootF, 0x0400);
        state(R, 14, static_cast<uint8_t>(move));
        EXPECT_EQ(run_with(sym::battle_core::fighter_side_clear, {kF}), 1u);
        EXPECT_EQ(s.call().a[0], angle) << move;
        EXPECT_EQ(c.call().a[0], angle);
        ASSERT_EQ(p.count(), 1u);
        const auto& call = p.call();
        EXPECT_EQ(call.f12, 10.0f);
        EXPECT_EQ(call.f14, 3.0f);
        EXPECT_EQ(bits_f32(call.a[2]), -4.0f);
        EXPECT_EQ(bits_f32(call.a[3]), 20.0f);  // 10 + 20 x 0.5
        EXPECT_EQ(bits_f32(call.stack[0]), 3.0f);
        EXPECT_EQ(bits_f32(call.stack[1]), -9.0f);  // -4 + 20 x -0.25
        p.returns(1);
        EXPECT_EQ(run_with(sym::battle_core::fighter_side_clear, {kF}), 0u);
    }
}

}  // namespace
}  // namespace reaction_test
