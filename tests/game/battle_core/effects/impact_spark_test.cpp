// The impact and spark effect processes: the impact's spawn (the hit state
// raised even without a process), its burst after the first wait with the
// hit level cleared, and its flare; the spark's spawn at the first object's
// model position, its lifted burst with the green variant, the ring of a
// strong hit, the pause and the shower that ends past 10 or past 5.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using Colours = std::array<uint32_t, 8>;

inline constexpr uint32_t kFighter = 0x80300000, kOther = 0x80300200, kNode = 0x80300400;
inline constexpr uint32_t kList = 0x80300500, kObject = 0x80300600, kModel = 0x80300700;
inline constexpr uint32_t kProcess = 0x80310000, kEffect = 0x80320000;
inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kLive = sym::game_state + 0xDC;
inline constexpr float kX = -7.0f, kY = 33.25f, kZ = 0.5f;

float scale(unsigned i) { return 2.0f + static_cast<float>(i); }

class ImpactSparkTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLive, kFighter);
        put32(kFighter + 0x5C, kNode);
        put32(kOther + 0x5C, kNode);
        put32(kList, kObject);
        put32(kObject + 0x2C, kModel);
        putf(kModel + 0x04, kX);
        putf(kModel + 0x08, kY);
        putf(kModel + 0x0C, kZ);
        put16(A + 0x02, 100);
        for (unsigned i = 0; i < 7; i++) putf(sym::battle_core::impact_effect_scales + 4 * i, scale(i));
        create = &fake(sym::process_create_child).returns(kProcess);
        go = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        at = &fake(sym::common::effect_spawn_at).records_stack(13).returns(kEffect);
        full = &fake(sym::common::effect_spawn).records_stack(24).returns(kEffect);
        random = &fake(sym::random_below).returns(0);
    }
    void prepare(uint32_t handler) {
        put32(kProcess + 0x68, A);
        putf(kProcess + 0x6C, kX);
        putf(kProcess + 0x70, kY);
        putf(kProcess + 0x74, kZ);
        put32(kProcess + 0x1C, handler);
    }
    void frames(unsigned n) {
        for (unsigned i = 0; i < n; i++) {
            args({kProcess, 0});
            run_at(get32(kProcess + 0x1C));
        }
    }
    uint32_t state() const { return get32(kProcess + 0x1C); }
    std::vector<uint32_t> types() const {
        std::vector<uint32_t> out;
        for (const auto& c : at->calls()) out.push_back(c.a[1]);
        return out;
    }
    void expect_short(size_t i, uint32_t type, float y, const Colours& colours, uint32_t count, uint32_t life,
                      float scale_value, uint32_t last) const {
        const testkit::FakeCall& c = at->call(i);
        SCOPED_TRACE(testing::Message() << "effect type " << type);
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[1], type);
        EXPECT_EQ(game::bits_f32(c.a[2]), kX);
        EXPECT_EQ(game::bits_f32(c.a[3]), y);
        EXPECT_EQ(game::bits_f32(c.stack[0]), kZ);
        for (unsigned k = 0; k < 8; k++) EXPECT_EQ(c.stack[1 + k], colours[k]) << "colour byte " << k + 1;
        EXPECT_EQ(c.stack[9], count);
        EXPECT_EQ(c.stack[10], life);
        EXPECT_EQ(game::bits_f32(c.stack[11]), scale_value);
        EXPECT_EQ(c.stack[12], last);
    }

    testkit::Fake *create, *go, *at, *full, *random;
};

TEST_F(ImpactSparkTest, ImpactSpawnRaisesTheHitStateEvenWithoutAProcess) {
    struct Case {
        uint8_t before, after;
    };
    create->returns(0);
    for (const Case& k : {Case{0, 0}, Case{1, 3}, Case{2, 3}, Case{3, 3}, Case{4, 4}}) {
        put8(kNode + 0x9C, k.before);
        args({kFighter, game::f32_bits(kX), game::f32_bits(kY), game::f32_bits(kZ)});
        run_at(sym::battle_core::impact_effect_spawn);
        EXPECT_EQ(get8(kNode + 0x9C), k.after) << int{k.before};
        EXPECT_EQ(v0(), 0u);
    }
}

TEST_F(ImpactSparkTest, ImpactSpawnFillsTheProcess) {
    for (uint32_t o = 0x2C; o < 0xB4; o++) put8(kProcess + o, 0xA5);
    args({kOther, game::f32_bits(kX), game::f32_bits(kY), game::f32_bits(kZ)});
    run_at(sym::battle_core::impact_effect_spawn);
    EXPECT_EQ(v0(), kProcess);
    ASSERT_EQ(create->count(), 1u);
    EXPECT_EQ(create->call().a[0], kOther);
    EXPECT_EQ(create->call().a[1], sym::battle_core::impact_effect_descriptor);
    EXPECT_EQ(get32(kProcess + 0x68), B);
    EXPECT_EQ(getf(kProcess + 0x6C), kX);
    EXPECT_EQ(getf(kProcess + 0x70), kY);
    EXPECT_EQ(getf(kProcess + 0x74), kZ);
    EXPECT_EQ(get8(kProcess + 0x79), 0);
    EXPECT_EQ(get8(kProcess + 0x7A), 0);
    for (uint32_t o = 0x7C; o <= 0x88; o += 4) EXPECT_EQ(get32(kProcess + o), 0u) << o;
}

TEST_F(ImpactSparkTest, ImpactBurstWaitsOnlyWithoutAHitLevelAndClearsIt) {
    struct Case {
        uint8_t hit_level;
        unsigned frames_to_burst;
    };
    for (const Case& k : {Case{0, 5}, Case{2, 1}}) {
        SCOPED_TRACE(testing::Message() << "hit level " << int{k.hit_level});
        at = &fake(sym::common::effect_spawn_at).records_stack(13).returns(kEffect);
        put8(A + 0x2F8, k.hit_level);
        put8(kProcess + 0x79, 0);
        put16(kProcess + 0x4C, 3);
        prepare(sym::battle_core::impact_effect_burst);
        frames(k.frames_to_burst - 1);
        EXPECT_EQ(at->count(), 0u);
        EXPECT_EQ(state(), sym::battle_core::impact_effect_burst);
        frames(1);
        EXPECT_EQ(types(), (std::vector<uint32_t>{13, 17}));
        EXPECT_EQ(get16(kProcess + 0x4C), 0);
        EXPECT_EQ(get8(A + 0x2F8), 0);
        EXPECT_EQ(state(), sym::battle_core::impact_effect_flare);
    }
    expect_short(0, 13, kY, {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xE0, 0x00, 0xFF}, 1, 24, scale(1), 1);
    expect_short(1, 17, kY, {0xFF, 0xE0, 0x00, 0xFF, 0xFF, 0xE0, 0x00, 0x00}, 20, 30, scale(2), 1);
}

TEST_F(ImpactSparkTest, ADownFighterGetsTheWhiteBurstFirst) {
    struct Case {
        int16_t gauge;
        uint32_t flags;
        bool down;
    };
    for (const Case& k : {Case{1, 0, false}, Case{0, 0, true}, Case{-5, 0, true}, Case{50, 0x40000000, true},
                          Case{50, 0x9FFFFFFF, false}}) {
        SCOPED_TRACE(testing::Message() << k.gauge << " " << std::hex << k.flags);
        for (const bool spark : {false, true}) {
            at = &fake(sym::common::effect_spawn_at).records_stack(13).returns(kEffect);
            put16(A + 0x02, static_cast<uint16_t>(k.gauge));
            put32(A + 0x30, k.flags);
            put8(A + 0x2F8, 1);
            prepare(spark ? sym::battle_core::spark_effect_burst : sym::battle_core::impact_effect_burst);
            frames(1);
            ASSERT_EQ(at->count(), (spark ? 1u : 2u) + (k.down ? 1u : 0u));
            if (k.down) {
                expect_short(0, 0, spark ? kY + 1.0f : kY, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}, 10, 10,
                             scale(spark ? 4 : 0), 0);
            }
        }
    }
}

TEST_F(ImpactSparkTest, ImpactFlareComesFiveFramesAfterTheBurst) {
    prepare(sym::battle_core::impact_effect_flare);
    frames(4);
    EXPECT_EQ(full->count(), 0u);
    frames(1);
    ASSERT_EQ(full->count(), 1u);
    const testkit::FakeCall& c = full->call();
    EXPECT_EQ(c.a[0], kProcess);
    EXPECT_EQ(c.a[1], 14u);
    EXPECT_EQ(game::bits_f32(c.a[2]), kX);
    EXPECT_EQ(game::bits_f32(c.a[3]), kY);
    EXPECT_EQ(game::bits_f32(c.stack[0]), kZ);
    const Colours colours = {0xFF, 0x6F, 0x00, 0x60, 0xFF, 0x00, 0x00, 0x00};
    for (unsigned k = 0; k < 8; k++) EXPECT_EQ(c.stack[1 + k], colours[k]);
    for (unsigned k = 0; k < 8; k++) EXPECT_EQ(c.stack[9 + k], 0u);
    EXPECT_EQ(c.stack[17], 3u);
    EXPECT_EQ(c.stack[18], 18u);
    for (unsigned k = 0; k < 3; k++) EXPECT_EQ(game::bits_f32(c.stack[19 + k]), scale(3));
    EXPECT_EQ(game::bits_f32(c.stack[22]), 1.0f);
    EXPECT_EQ(c.stack[23], 1u);
    EXPECT_EQ(state(), sym::battle_core::effect_owner_wait);
}

TEST_F(ImpactSparkTest, SparkSpawnTakesTheFirstObjectsModelPosition) {
    for (uint32_t o = 0x2C; o < 0xB4; o++) put8(kProcess + o, 0xA5);
    args({kFighter, kList});
    run_at(sym::battle_core::spark_effect_spawn);
    EXPECT_EQ(v0(), kProcess);
    ASSERT_EQ(create->count(), 1u);
    EXPECT_EQ(create->call().a[0], kFighter);
    EXPECT_EQ(create->call().a[1], sym::battle_core::spark_effect_descriptor);
    EXPECT_EQ(get32(kProcess + 0x68), A);
    EXPECT_EQ(getf(kProcess + 0x6C), kX);
    EXPECT_EQ(getf(kProcess + 0x70), kY);
    EXPECT_EQ(getf(kProcess + 0x74), kZ);
    EXPECT_EQ(get32(kProcess + 0x78), 0u);

    create = &fake(sym::process_create_child).returns(0);
    args({kFighter, kList});
    run_at(sym::battle_core::spark_effect_spawn);
    EXPECT_EQ(v0(), 0u);
}

TEST_F(ImpactSparkTest, SparkBurstIsLiftedAndGreenOnlyForActionStateEighteenWithTheExchangeFlag) {
    struct Case {
        uint8_t action_state, exchange;
        bool green;
    };
    for (const Case& k : {Case{18, 1, true}, Case{18, 0, false}, Case{17, 1, false}}) {
        SCOPED_TRACE(testing::Message() << int{k.action_state} << " " << int{k.exchange});
        at = &fake(sym::common::effect_spawn_at).records_stack(13).returns(kEffect);
        put8(A + 0x2D8, k.action_state);
        put8(A + 0x2DB, k.exchange);
        put8(A + 0x2F8, 0);
        put8(kProcess + 0x79, 0);
        prepare(sym::battle_core::spark_effect_burst);
        frames(4);
        EXPECT_EQ(at->count(), 0u);
        frames(1);
        EXPECT_EQ(get8(kProcess + 0x78), k.green ? 1 : 0);
        ASSERT_EQ(at->count(), 1u);
        expect_short(0, 19, kY + 1.0f,
                     k.green ? Colours{0x00, 0xCF, 0x00, 0xFF, 0xCF, 0xCF, 0x00, 0x00}
                             : Colours{0xA0, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},
                     1, 10, 0.234375f, 4);
        EXPECT_EQ(state(), sym::battle_core::spark_effect_ring);
    }
}

TEST_F(ImpactSparkTest, SparkRingOnTheFourthFrameOnlyForAStrongHit) {
    struct Case {
        uint8_t hit_level, variant;
        bool ring;
        Colours colours;
    };
    const Case cases[] = {
        {2, 0, false, {}},
        {3, 0, true, {0xFF, 0x90, 0x00, 0xFF, 0xFF, 0x90, 0x00, 0x00}},
        {4, 1, true, {0x00, 0xE0, 0x00, 0xFF, 0x00, 0xE0, 0x00, 0x00}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "hit level " << int{k.hit_level});
        at = &fake(sym::common::effect_spawn_at).records_stack(13).returns(kEffect);
        put8(A + 0x2F8, k.hit_level);
        put8(kProcess + 0x78, k.variant);
        put8(kProcess + 0x7A, 0);
        put8(kProcess + 0x7C, 7);
        prepare(sym::battle_core::spark_effect_ring);
        frames(3);
        EXPECT_EQ(state(), sym::battle_core::spark_effect_ring);
        frames(1);
        EXPECT_EQ(get8(kProcess + 0x7C), k.ring ? 0 : 1);
        EXPECT_EQ(get8(kProcess + 0x7A), 0);
        EXPECT_EQ(state(), sym::battle_core::spark_effect_pause);
        ASSERT_EQ(at->count(), k.ring ? 1u : 0u);
        if (k.ring) expect_short(0, 18, kY + 1.0f, k.colours, 1, 20, 0.15625f, 4);
    }
}

TEST_F(ImpactSparkTest, SparkPauseLastsFourFramesThenTheShowerStarts) {
    put8(kProcess + 0x7A, 0);
    put8(kProcess + 0x7B, 9);
    prepare(sym::battle_core::spark_effect_pause);
    frames(3);
    EXPECT_EQ(state(), sym::battle_core::spark_effect_pause);
    frames(1);
    EXPECT_EQ(state(), sym::battle_core::spark_effect_shower);
    EXPECT_EQ(get8(kProcess + 0x7A), 1);
    EXPECT_EQ(get8(kProcess + 0x7B), 0);
}

TEST_F(ImpactSparkTest, ShowerEndsPastTenOrPastFiveForGreenOrWeak) {
    struct Case {
        uint8_t variant, weak;
        uint32_t draw;  // random_below answer: n = draw + 1
        unsigned frames;
    };
    const Case cases[] = {
        {0, 0, 2, 4},  // 3, 6, 9, 12
        {0, 0, 1, 6},  // 2 ... 10 is not past 10, 12 is
        {1, 0, 2, 2},  // 3, 6
        {0, 1, 0, 6},  // 1 ... 6
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int{k.variant} << int{k.weak} << " draw " << k.draw);
        at = &fake(sym::common::effect_spawn_at).records_stack(13).returns(kEffect);
        random = &fake(sym::random_below).returns(k.draw);
        put8(kProcess + 0x78, k.variant);
        put8(kProcess + 0x7C, k.weak);
        put8(kProcess + 0x7B, 0);
        prepare(sym::battle_core::spark_effect_shower);
        frames(k.frames - 1);
        EXPECT_EQ(state(), sym::battle_core::spark_effect_shower);
        frames(1);
        EXPECT_EQ(state(), sym::battle_core::effect_owner_wait);
        EXPECT_EQ(random->call().a[0], 3u);
        ASSERT_EQ(at->count(), 2u * k.frames);
        const Colours colours = {0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x40, 0x40, 0x00};
        expect_short(0, 20, kY, colours, k.draw + 1, 24, scale(5), 1);
        expect_short(1, 21, kY, colours, 1, 24, scale(6), 1);
    }
}

}  // namespace
