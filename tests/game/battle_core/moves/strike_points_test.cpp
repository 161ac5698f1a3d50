// The striking limb: the parts each limb class marks in either stance, the
// clearing of the marks, the point code of a class, the striking point of the
// current move, and the quarter of the limb's travel against the opponent's
// yaw.
#include <gtest/gtest.h>

#include <set>

#include "../two_fighters.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;
using dirura::f32_bits;

constexpr uint32_t kFighterA = 0x80310100, kFighterB = 0x80310200, kNode = 0x80310300;
constexpr uint32_t kList = 0x80310400, kObjects = 0x80311000, kParts = 0x80312000;
constexpr uint32_t kObjectA = 0x80313000, kModelA = 0x80313100, kOut = 0x80313200;
constexpr uint32_t kParts25 = 25;
constexpr uint32_t kMirrored = 3u << 21;

class StrikePointsTest : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kFighterA, kNode, kObjectA, kModelA}, {kFighterB, kNode});
        for (uint32_t i = 0; i < kParts25; i++) {
            put32(kList + 4 * i, kObjects + 0x40 * i);
            put32(kObjects + 0x40 * i + 0x2C, part(i));
        }
        for (uint32_t i = 0; i < 8; i++) put16(sym::battle_core::limb_point_codes + 2 * i, 100 + i);
    }
    static uint32_t part(uint32_t i) { return kParts + 0x80 * i; }
    void set_flags(uint16_t v) {
        for (uint32_t i = 0; i < kParts25; i++) put16(part(i) + 0x6C, v);
    }
};

TEST_F(StrikePointsTest, LimbClassMarksItsPartsInEitherStance) {
    struct Case {
        bool mirrored;
        uint32_t limb, move;
        std::set<uint32_t> parts;
    };
    const Case cases[] = {
        {false, 0, 5, {8, 9}},
        {false, 0, 6, {7, 8, 9}},
        {false, 1, 7, {10, 11, 12}},
        {false, 2, 6, {14, 15}},
        {false, 3, 0, {17, 18}},
        {false, 4, 0, {22, 23, 24}},
        {false, 5, 0, {1, 2, 3}},
        {false, 6, 0, {14, 15, 17, 18}},
        {false, 7, 0, {6}},
        {false, 8, 0, {6}},
        {false, 0xFF, 0, {6}},
        {false, 0x103, 0, {17, 18}},  // only the low 8 bits count
        {true, 0, 5, {11, 12}},
        {true, 0, 7, {10, 11, 12}},
        {true, 1, 6, {7, 8, 9}},
        {true, 2, 0, {17, 18}},
        {true, 3, 0, {14, 15}},
        {true, 4, 0, {22, 23, 24}},
        {true, 6, 0, {14, 15, 17, 18}},
        {true, 7, 0, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mirrored ? "mirrored " : "") << "class " << c.limb << " move " << c.move);
        set_flags(0x0401);
        put32(sym::combatant_b + kFlags, c.mirrored ? kMirrored : 0);
        put8(sym::combatant_b + kMoveIndex, c.move);
        call(sym::battle_core::func_803605E4_131B2B4, {kList, sym::combatant_b, c.limb});
        for (uint32_t i = 0; i < kParts25; i++)
            EXPECT_EQ(get16(part(i) + 0x6C), c.parts.count(i) ? 0x0601 : 0x0401) << "part " << i;
    }
}

TEST_F(StrikePointsTest, ClearingTakesOnlyTheMarkOffTheModelsParts) {
    set_flags(0x0603);
    put16(kNode + 0x0C, 3);
    call(sym::battle_core::fighter_parts_clear_mark, {kFighterB, kList});
    for (uint32_t i = 0; i < kParts25; i++) EXPECT_EQ(get16(part(i) + 0x6C), i < 3 ? 0x0403 : 0x0603) << i;

    set_flags(0x0603);
    put16(kNode + 0x0C, 0);
    const auto before = snapshot();
    call(sym::battle_core::fighter_parts_clear_mark, {kFighterB, kList});
    expect_only_changed(before, {});
}

TEST_F(StrikePointsTest, LimbPointAsksTheModelForTheClassesPointCode) {
    auto& point = fake(sym::model_get_point_position);
    struct Case {
        uint32_t limb, code;
    };
    size_t n = 0;
    // Classes beyond 7 have no code of their own and use class 7's.
    for (const Case& c : {Case{0, 100}, Case{2, 102}, Case{7, 107}, Case{0x105, 105}, Case{8, 107}, Case{200, 107}}) {
        SCOPED_TRACE(c.limb);
        call(sym::battle_core::fighter_limb_point, {kOut, kFighterA, kList, c.limb});
        ASSERT_EQ(point.count(), ++n);
        const auto& a = point.call(n - 1).a;
        EXPECT_EQ(a[0], kOut);
        EXPECT_EQ(a[1], kList);
        EXPECT_EQ(a[2], kNode);
        EXPECT_EQ(a[3], c.code);
    }
}

TEST_F(StrikePointsTest, StrikePointOfTheCurrentMoveMirrorsRowAndClass) {
    // Rows: move 5 class 0, move 6 class 3, move 20 class 4; 5 and 6 mirror each other.
    const uint8_t rows[][2] = {{5, 0}, {6, 3}, {20, 4}};
    for (uint32_t i = 0; i < 3; i++) {
        put8(sym::battle_core::core_move_rows + 32 * i, rows[i][0]);
        put8(sym::battle_core::core_move_rows + 32 * i + 1, rows[i][1]);
    }
    put8(sym::battle_core::core_move_rows + 96, 0x57);
    put8(sym::battle_core::move_mirror_pairs, 5);
    put8(sym::battle_core::move_mirror_pairs + 1, 6);
    put8(sym::battle_core::move_mirror_pairs + 2, 0x57);
    auto& point = fake(sym::model_get_point_position);
    struct Case {
        uint32_t fighter, flags, move, code;
    };
    const Case cases[] = {
        {kFighterA, 0, 5, 100},
        {kFighterB, 0, 6, 103},
        {kFighterB, kMirrored, 5, 102},  // row of move 6, class 3 mirrored to 2
        {kFighterA, kMirrored, 20, 104},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move << " " << c.flags);
        const uint32_t own = c.fighter == kFighterA ? sym::combatant_a : sym::combatant_b;
        put32(own + kFlags, c.flags);
        put32(other_record(own) + kFlags, c.flags ^ kMirrored);
        put8(own + kMoveIndex, c.move);
        call(sym::battle_core::fighter_strike_point, {kOut, c.fighter, kList});
        ASSERT_EQ(point.count(), ++n);
        EXPECT_EQ(point.call(n - 1).a[0], kOut);
        EXPECT_EQ(point.call(n - 1).a[3], c.code);
    }
}

TEST_F(StrikePointsTest, PointQuadrantAgainstTheOpponentsYaw) {
    uint32_t angle = 0;
    auto& atan2 = fake(sym::angle_atan2).does([&](uint8_t*, MipsContext* x) { x->r2 = angle; });
    // Side B strikes: its reference point, side A's yaw.
    putf(sym::combatant_b + 0x314, 1.0f);
    putf(sym::combatant_b + 0x318, 2.0f);
    putf(sym::combatant_b + 0x31C, 3.0f);
    struct Case {
        uint16_t yaw;
        uint32_t angle, quadrant;
    };
    const Case cases[] = {
        {0x0000, 0x0000, 0}, {0x0400, 0x0000, 1},  // yaw - a = 0x400: quarter 1
        {0x0000, 0x0400, 0},                       // -0x400: quarter 0
        {0x03FF, 0x0000, 0}, {0x0000, 0x0401, 3}, {0x0C00, 0x0000, 2},
        {0x1400, 0x0000, 3}, {0xF000, 0x1000, 0},  // a negative yaw, as s16
        {0x0100, 0x1F00, 0},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.angle);
        put16(kModelA + 0x12, c.yaw);
        angle = c.angle;
        EXPECT_EQ(call(sym::battle_core::fighter_point_quadrant,
                       {kFighterB, kList, f32_bits(4.0f), f32_bits(2.5f), f32_bits(-1.0f)}),
                  c.quadrant);
        ASSERT_EQ(atan2.count(), ++n);
        EXPECT_EQ(atan2.call(n - 1).f12, 3.0f);
        EXPECT_EQ(atan2.call(n - 1).f14, -4.0f);
    }
    EXPECT_EQ(getf(sym::game_state + 0x1038), 3.0f);
    EXPECT_EQ(getf(sym::game_state + 0x103C), 0.5f);
    EXPECT_EQ(getf(sym::game_state + 0x1040), -4.0f);

    // Straight above the reference point: quarter 2 without an angle, offset kept.
    EXPECT_EQ(call(sym::battle_core::fighter_point_quadrant,
                   {kFighterB, kList, f32_bits(1.0f), f32_bits(9.0f), f32_bits(3.0f)}),
              2u);
    EXPECT_EQ(atan2.count(), n);
    EXPECT_EQ(getf(sym::game_state + 0x1038), 0.0f);
    EXPECT_EQ(getf(sym::game_state + 0x103C), 7.0f);
    EXPECT_EQ(getf(sym::game_state + 0x1040), 0.0f);
}

TEST_F(StrikePointsTest, StrikeQuadrantMeasuresTheCurrentStrikingPoint) {
    put8(sym::battle_core::core_move_rows, 0);
    put8(sym::battle_core::core_move_rows + 1, 2);
    put8(sym::battle_core::core_move_rows + 32, 0x57);
    put8(sym::battle_core::move_mirror_pairs, 0x57);
    auto& point = fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* x) {
        const uint32_t out = static_cast<uint32_t>(x->r4);
        putf(out, 10.0f), putf(out + 4, 20.0f), putf(out + 8, 30.0f);
    });
    auto& atan2 = fake(sym::angle_atan2).returns(0x1C00);
    // Side A strikes from its reference point (0, 0, 0) against side B's yaw 0.
    constexpr uint32_t kObjectB = 0x80313400, kModelB = 0x80313500;
    put32(kFighterB + 0x24, kObjectB);
    put32(kObjectB + 0x2C, kModelB);
    EXPECT_EQ(call(sym::battle_core::fighter_strike_quadrant, {kFighterA, kList}), 1u);
    ASSERT_EQ(point.count(), 1u);
    EXPECT_EQ(point.call().a[3], 102u);
    ASSERT_EQ(atan2.count(), 1u);
    EXPECT_EQ(atan2.call().f12, 10.0f);
    EXPECT_EQ(atan2.call().f14, 30.0f);
    EXPECT_EQ(getf(sym::game_state + 0x103C), 20.0f);
}

}  // namespace
