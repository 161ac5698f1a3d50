// An energy hit: the quarter a strike comes from, the knock-back by the
// attacker's action state, the hand-over to energy_hit_react, and the
// reaction class chosen there, from either side.
#include <gtest/gtest.h>

#include <cstdint>

#include "../two_fighters.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace cb = game::combatant;

inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kFighterA = 0x80300100, kFighterB = 0x80300200;
inline constexpr uint32_t kObjectA = 0x80300300, kObjectB = 0x80300400;
inline constexpr uint32_t kModelA = 0x80300500, kModelB = 0x80300600;
inline constexpr uint32_t kController = 0x80300800, kList = 0x80300900;
inline constexpr uint32_t kOffset = sym::game_state + 0x1038;

class EnergyHitTest : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kFighterA, 0, kObjectA, kModelA}, {kFighterB, 0, kObjectB, kModelB});
        put32(kController + 0x0C, kFighterA);
        path(1.0f, 2.0f, 3.0f, 4.0f, 8.0f, -3.0f);
        put16(A + cb::kHp, 10);
        put16(B + cb::kHp, 10);

        go = &fake(sym::process_goto);
        atan = &fake(sym::angle_atan2);
        knock = &fake(sym::battle_core::hit_knock_back_set).records_stack(2).does([](uint8_t* rdram, MipsContext* c) {
            game::Guest g(rdram, c);
            const uint32_t record = g.a1();
            g.wf32(record + 0x368, 0.6f);
            g.wf32(record + 0x36C, 0.0f);
            g.wf32(record + 0x370, -0.8f);
            g.w8(record + 0x365, g.arg(5));
        });
        level = &fake(sym::battle_core::energy_level_of_record);
        react = &fake(sym::battle_core::fighter_hit_reaction_start);
    }

    void path(float x0, float y0, float z0, float x1, float y1, float z1) {
        putf(kController + 0x6C, x0);
        putf(kController + 0x70, y0);
        putf(kController + 0x74, z0);
        putf(kController + 0x80, x1);
        putf(kController + 0x84, y1);
        putf(kController + 0x88, z1);
    }
    void hit() {
        args({kController});
        run_at(sym::battle_core::energy_hit_start);
    }
    void react_frame(uint32_t fighter) {
        args({fighter, kList});
        run_at(sym::battle_core::energy_hit_react);
    }

    testkit::Fake *go, *atan, *knock, *level, *react;
};

TEST_F(EnergyHitTest, QuarterOfTheStrikeDirectionAgainstTheStruckFightersYaw) {
    struct Case {
        uint16_t yaw, angle;
        uint8_t quarter;
    };
    const Case cases[] = {
        {0x0000, 0x0000, 0}, {0x0400, 0x0000, 1},  // yaw - a = +0x400 already counts as 1
        {0x03FF, 0x0000, 0}, {0x0000, 0x1C01, 0}, {0x0000, 0x1C00, 1}, {0x1800, 0x1000, 1},
        {0x1000, 0x0000, 2}, {0x0000, 0x1000, 2}, {0x0100, 0x0900, 3}, {0xE000, 0x0000, 0},
        {0x0000, 0x0400, 0}, {0x0000, 0x03FF, 0}, {0x0000, 0x0401, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.yaw << " " << c.angle);
        put16(kModelB + 0x12, c.yaw);
        atan->returns(c.angle);
        hit();
        EXPECT_EQ(get8(B + 0x320), c.quarter);
    }
}

TEST_F(EnergyHitTest, StartStoresThePathAndHandsTheStruckFighterOver) {
    put8(A + 0x392, 4);
    put8(B + 0x392, 4);
    hit();
    EXPECT_EQ(getf(kOffset), 3.0f);
    EXPECT_EQ(getf(kOffset + 4), 6.0f);
    EXPECT_EQ(getf(kOffset + 8), -6.0f);
    ASSERT_EQ(atan->count(), 1u);
    EXPECT_EQ(atan->call().f12, 3.0f);
    EXPECT_EQ(atan->call().f14, -6.0f);
    EXPECT_EQ(get8(A + 0x392), 0);
    EXPECT_EQ(get8(B + 0x392), 4);  // the struck record's is cleared by the reaction
    ASSERT_EQ(go->count(), 1u);
    EXPECT_EQ(go->call().a[0], kFighterB);
    EXPECT_EQ(go->call().a[1], sym::battle_core::energy_hit_react);

    // Side B attacking strikes side A.
    put32(kController + 0x0C, kFighterB);
    put16(kModelA + 0x12, 0x1000);
    put8(B + cb::kActionState, 12);
    hit();
    EXPECT_EQ(get8(A + 0x320), 2);
    EXPECT_EQ(get8(B + 0x392), 0);
    EXPECT_EQ(knock->call().a[0], kFighterA);
    EXPECT_EQ(knock->call().a[1], A);
    EXPECT_EQ(go->call(1).a[0], kFighterA);
}

TEST_F(EnergyHitTest, KnockBackOnlyForEnergyStrikesAndTheFirstSecondHalfCodes) {
    struct Case {
        uint8_t state, move;
        bool knocks;
    };
    const Case cases[] = {{12, 20, true},  {19, 0, true},  {19, 4, true}, {19, 5, false},
                          {11, 20, false}, {2, 40, false}, {13, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.state) << " " << int(c.move));
        TearDown();
        SetUp();
        put8(A + cb::kActionState, c.state);
        put8(A + cb::kMoveIndex, c.move);
        put8(B + 0x365, 7);
        putf(B + 0x368, 5.0f);
        putf(B + 0x36C, 5.0f);
        putf(B + 0x370, 5.0f);
        hit();
        if (c.knocks) {
            ASSERT_EQ(knock->count(), 1u);
            const testkit::FakeCall& k = knock->call();
            EXPECT_EQ(k.a[0], kFighterB);
            EXPECT_EQ(k.a[1], B);
            EXPECT_EQ(game::bits_f32(k.a[2]), 3.0f);
            EXPECT_EQ(game::bits_f32(k.a[3]), 6.0f);
            EXPECT_EQ(game::bits_f32(k.stack[0]), -6.0f);
            EXPECT_EQ(k.stack[1], 10u);
            EXPECT_EQ(get8(B + 0x365), 10);
            EXPECT_EQ(getf(B + 0x368), 0.6f * 3.0f);
            EXPECT_EQ(getf(B + 0x36C), 0.0f);
            EXPECT_EQ(getf(B + 0x370), -0.8f * 3.0f);
        } else {
            EXPECT_EQ(knock->count(), 0u);
            EXPECT_EQ(get8(B + 0x365), 0);
            EXPECT_EQ(getf(B + 0x368), 0.0f);
            EXPECT_EQ(getf(B + 0x36C), 5.0f);
            EXPECT_EQ(getf(B + 0x370), 0.0f);
        }
    }
}

TEST_F(EnergyHitTest, ReactionClassByTheStruckFightersStateAndTheStrike) {
    struct Case {
        uint32_t flags;
        int16_t hp;
        uint8_t before, strikes;
        uint32_t level;
        uint16_t kind;
        uint8_t reaction;
    };
    const Case cases[] = {
        {0x20000000, 10, 6, 0, 0, 1, 4},                                   // falling: down, even over a held 6
        {0x40000000, 10, 0, 0, 0, 1, 4}, {0, 0, 6, 0, 0, 1, 4},            // out
        {0, -3, 0, 0, 0, 1, 4},          {0, 10, 6, 3, 4, 328, 6},         // held stays held
        {0, 10, 0, 3, 0, 1, 4},                                            // the third of a triple strike
        {0, 10, 0, 2, 4, 1, 3},                                            // top level
        {0, 10, 0, 1, 0, 328, 3},                                          // kind 328
        {0, 10, 0, 1, 3, 1, 2},          {0x9FFFFFFF, 10, 0, 1, 1, 1, 2},  // bits other than 30..29 do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " hp " << c.hp << " strikes "
                                        << int(c.strikes) << " level " << c.level << " kind " << c.kind);
        TearDown();
        SetUp();
        put32(B + cb::kFlags, c.flags);
        put16(B + cb::kHp, static_cast<uint16_t>(c.hp));
        put8(B + 0x2F8, c.before);
        put8(B + 0x392, 4);
        put8(B + 0x320, 3);
        put8(A + 0x32D, c.strikes);
        put16(kFighterA + 0x36, c.kind);
        level->returns(c.level);
        react_frame(kFighterB);
        EXPECT_EQ(get8(B + 0x2F8), c.reaction);
        EXPECT_EQ(get8(B + 0x392), 0);
        ASSERT_EQ(react->count(), 1u);
        EXPECT_EQ(react->call().a[0], kFighterB);
        EXPECT_EQ(react->call().a[1], kList);
        EXPECT_EQ(react->call().a[2], 3u);
        EXPECT_EQ(react->call().a[3], 1u);
        if (level->count() != 0) {
            EXPECT_EQ(level->call().a[0], A);
        }
    }
    // Side A struck by side B: the attacker's record is B's.
    put8(B + 0x32D, 3);
    put8(A + 0x32D, 0);
    react_frame(kFighterA);
    EXPECT_EQ(get8(A + 0x2F8), 4);
}

}  // namespace
