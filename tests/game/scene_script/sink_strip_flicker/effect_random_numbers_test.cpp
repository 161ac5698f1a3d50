// The effects' random numbers: the seed's step, the unit value from its top
// byte, and the restart entries that make a burst repeat.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

namespace ss = sym::scene_script;

class EffectRandomTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }

    float unit() {
        ctx()->f0.fl = -1.0f;
        call(ss::scene_random_unit);
        return ctx()->f0.fl;
    }
};

constexpr uint32_t kFirstFour[] = {0x5D588B66, 0xE0AF613F, 0x2FA692DC, 0xA61564CD};

TEST_F(EffectRandomTest, EveryRestartEntryStartsTheSameSequence) {
    for (uint32_t restart : {ss::effect_random_seed_reset, ss::scene_fx_seed_reset_a, ss::scene_fx_seed_reset_b,
                             ss::scene_fx_seed_reset_c, ss::scene_fx_seed_reset_d}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(restart);
        put32(ss::effect_random_seed, 0x12345678);
        const auto before = snapshot();
        call(restart);
        EXPECT_EQ(get32(ss::effect_random_seed), 1u);
        expect_only_changed(before, {{ss::effect_random_seed, ss::effect_random_seed + 4}});
        for (uint32_t expected : kFirstFour) {
            EXPECT_EQ(call(ss::effect_random_next), expected);
            EXPECT_EQ(get32(ss::effect_random_seed), expected);
        }
    }
}

TEST_F(EffectRandomTest, UnitValueIsTheTopByteOver255) {
    call(ss::effect_random_seed_reset);
    for (uint32_t top : {93u, 224u, 47u, 166u}) EXPECT_EQ(unit(), static_cast<float>(top) / 255.0f) << top;
    EXPECT_EQ(get32(ss::effect_random_seed), kFirstFour[3]);
}

TEST_F(EffectRandomTest, StepIsModulo2To32AndTheUnitReachesBothEnds) {
    const struct {
        uint32_t seed, next;
        float unit;
    } cases[] = {
        {0x00000000, 0x00000001, 0.0f},
        {0xFFFFFFFF, 0xA2A7749C, 162.0f / 255.0f},  // -0x5D588B65 + 1
        {0x4B800E31, 0xFF123456, 1.0f},             // top byte 0xFF
        {0x86D27256, 0x00ABCDEF, 0.0f},             // top byte 0x00
    };
    for (const auto& c : cases) {
        put32(ss::effect_random_seed, c.seed);
        EXPECT_EQ(call(ss::effect_random_next), c.next) << std::hex << c.seed;
        put32(ss::effect_random_seed, c.seed);
        EXPECT_EQ(unit(), c.unit) << std::hex << c.seed;
        EXPECT_EQ(get32(ss::effect_random_seed), c.next);
    }
}

}  // namespace
