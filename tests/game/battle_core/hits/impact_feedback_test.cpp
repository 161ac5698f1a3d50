// Impact feedback: the hit sound by floor and strength (modulo 3) with its
// rumble, the extra sound of kinds 244-246, and the two impacts at a model
// point (impact byte, effect at the point's world position, the opponent's
// sound and the rumble of each member).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle_core/records/fighter_records.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace rec = game::battle_core::records;

constexpr uint32_t kFighter = 0x80310100;
constexpr uint32_t kParts = 0x80310400, kModel = 0x80310800;
constexpr uint16_t kSounds[2][3] = {{701, 702, 703}, {711, 712, 713}};

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class ImpactFeedbackTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t r = 0; r < 2; r++)
            for (uint32_t s = 0; s < 3; s++) put16(sym::battle_core::hit_sound_table + 6 * r + 2 * s, kSounds[r][s]);
    }
};

struct SoundCase {
    uint32_t floor, ignored, strength, kind;
    uint16_t sound;
    uint32_t rumble, frames;
    bool extra;
};
// clang-format off
const SoundCase kSoundCases[] = {
    {0, 0, 0, 100, 701, 5, 1, false},
    {0, 0, 1, 100, 702, 15, 3, false},
    {0, 0, 2, 100, 703, 25, 5, false},
    {0, 0, 3, 100, 701, 5, 1, false},        // 3 as 0
    {0, 0, 4, 100, 702, 15, 3, false},       // 4 as 1
    {0, 0, 0x102, 100, 703, 25, 5, false},   // only the low byte counts
    {0, 0, 0xFF, 100, 701, 5, 1, false},     // 255 mod 3 = 0
    {1, 0, 1, 100, 712, 15, 3, false},       // floor kind 1: row 1
    {1, 0xDEAD, 2, 100, 713, 25, 5, false},  // the second argument changes nothing
    {2, 0, 0, 100, 701, 5, 1, false},        // any other floor answer: row 0
    {0, 0, 0, 244, 701, 5, 1, true},
    {1, 0, 1, 245, 712, 15, 3, true},        // two sounds on one hit
    {0, 0, 2, 246, 703, 25, 5, true},
    {0, 0, 0, 243, 701, 5, 1, false},
    {0, 0, 0, 247, 701, 5, 1, false},
};
// clang-format on

class HitSoundTest : public ImpactFeedbackTest, public testing::WithParamInterface<SoundCase> {};

TEST_P(HitSoundTest, ByFloorAndStrengthModuloThreeWithItsRumble) {
    const SoundCase& c = GetParam();
    put16(kFighter + rec::kProcKind, static_cast<uint16_t>(c.kind));
    auto& floor = fake(sym::common::ground_flag_b_get).returns(c.floor);
    auto& sound = fake(sym::sound_play);
    auto& rumble = fake(sym::battle::battle_actor_rumble_pulse);
    const auto before = snapshot();
    args({kFighter, c.ignored, c.strength});
    run_at(sym::battle_core::fighter_hit_sound_and_rumble);
    expect_only_changed(before, {});
    ASSERT_EQ(floor.count(), 1u);
    EXPECT_EQ(floor.call().a[0], kFighter);
    ASSERT_EQ(sound.count(), c.extra ? 2u : 1u);
    EXPECT_EQ(sound.call(0).a[0], c.sound);
    if (c.extra) {
        EXPECT_EQ(sound.call(1).a[0], 558u);
    }
    ASSERT_EQ(rumble.count(), 1u);
    EXPECT_EQ(rumble.call().a[0], kFighter);
    EXPECT_EQ(rumble.call().a[1], c.rumble);
    EXPECT_EQ(rumble.call().a[2], c.frames);
}
INSTANTIATE_TEST_SUITE_P(Cases, HitSoundTest, testing::ValuesIn(kSoundCases));

struct PointCase {
    bool fixed;
    uint32_t record, point_arg, sound_arg;
    uint32_t point, sound, rumble, frames;
};
const PointCase kPointCases[] = {
    {false, sym::combatant_a, 0x00010007, 0x000303B9, 7, 953, 20, 4},  // low halves of both words
    {false, sym::combatant_b, 27, 641, 27, 641, 20, 4},
    {true, sym::combatant_b, 30, 0x1234, 30, 955, 15, 6},  // no sixth argument: 955
};

class ImpactAtPointTest : public ImpactFeedbackTest, public testing::WithParamInterface<PointCase> {};

// The record's byte is set even when no impact effect is made.
TEST_P(ImpactAtPointTest, MarksTheRecordAndStartsTheEffectSoundAndRumble) {
    const PointCase& c = GetParam();
    auto& point = fake(sym::model_get_point_position).does([](uint8_t* rdram, MipsContext* ctx) {
        const game::Guest g(rdram, ctx);
        g.wf32(g.a0(), 1.5f);
        g.wf32(g.a0() + 4, -2.25f);
        g.wf32(g.a0() + 8, 100.0f);
    });
    auto& effect = fake(sym::battle_core::impact_effect_spawn).returns(0);  // no effect made
    auto& sound = fake(sym::battle::battle_sound_for_opponent);
    auto& rumble = fake(sym::battle::battle_actor_rumble_pulse);
    // The caller's stack words: the point index and the sound id.
    const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
    put32(sp + 16, c.point_arg);
    put32(sp + 20, c.sound_arg);
    const auto before = snapshot();
    args({kFighter, kParts, kModel, c.record});
    run_at(c.fixed ? sym::battle_core::fighter_impact_at_point_fixed : sym::battle_core::fighter_impact_at_point);
    expect_only_changed(before, {{c.record + game::combatant::kImpactByte, c.record + 0x2FB}});
    EXPECT_EQ(get8(c.record + game::combatant::kImpactByte), 1u);
    ASSERT_EQ(point.count(), 1u);
    EXPECT_EQ(point.call().a[1], kParts);
    EXPECT_EQ(point.call().a[2], kModel);
    EXPECT_EQ(point.call().a[3], c.point);
    ASSERT_EQ(effect.count(), 1u);
    EXPECT_EQ(effect.call().a[0], kFighter);
    EXPECT_EQ(effect.call().a[1], bits(1.5f));
    EXPECT_EQ(effect.call().a[2], bits(-2.25f));
    EXPECT_EQ(effect.call().a[3], bits(100.0f));
    ASSERT_EQ(sound.count(), 1u);
    EXPECT_EQ(sound.call().a[0], kFighter);
    EXPECT_EQ(sound.call().a[1], c.sound);
    ASSERT_EQ(rumble.count(), 1u);
    EXPECT_EQ(rumble.call().a[0], kFighter);
    EXPECT_EQ(rumble.call().a[1], c.rumble);
    EXPECT_EQ(rumble.call().a[2], c.frames);
    const std::vector<uint32_t> order = {sym::model_get_point_position, sym::battle_core::impact_effect_spawn,
                                         sym::battle::battle_sound_for_opponent,
                                         sym::battle::battle_actor_rumble_pulse};
    EXPECT_EQ(call_log(), order);
}
INSTANTIATE_TEST_SUITE_P(Cases, ImpactAtPointTest, testing::ValuesIn(kPointCases));

}  // namespace
