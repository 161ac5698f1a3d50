// The strike trail: its start between the attacker's body points, the ground
// height and the reach ahead; its colours by code; the descent's points,
// colours, widths and sizes frame by frame up to the ground; the circle test
// and the hit it applies once; the linger's circle and cone tests while more
// than one effect lives, and its end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

inline constexpr uint32_t kFighter = 0x80300000, kOther = 0x80300200, kModel = 0x80300400;
inline constexpr uint32_t kOtherModel = 0x80300500, kList = 0x80300600, kObject = 0x80300700, kRoot = 0x80300800;
inline constexpr uint32_t kOtherObject = 0x80300900, kOtherRoot = 0x80300A00;
inline constexpr uint32_t kTrail = 0x80310000, kEffect = 0x80320000;
inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kLive = sym::game_state + 0xDC, kOpponent = sym::game_state + 0xEC;
inline constexpr float kSin = 0.5f, kCos = -0.25f;
inline constexpr double kWidth = 0.5, kWidth285 = 0.75, kSizeNear = 0.25, kSizeFar = 0.125;

class StrikeTrailTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLive, kFighter);
        put32(kOpponent, kOther);
        put32(kFighter + 0x5C, kModel);
        put32(kOther + 0x5C, kOtherModel);
        put32(kList, kObject);
        put32(kObject + 0x2C, kRoot);
        put32(kOther + 0x24, kOtherObject);
        put32(kOtherObject + 0x2C, kOtherRoot);
        put_opponent(1000.0f, 1000.0f);
        putd(sym::battle_core::strike_trail_span_limit, 1.0);
        putf(sym::battle_core::strike_trail_span_floor, 1.0f);
        putd(sym::battle_core::strike_trail_width, kWidth);
        putd(sym::battle_core::strike_trail_width_285, kWidth285);
        putd(sym::battle_core::strike_trail_size_near, kSizeNear);
        putd(sym::battle_core::strike_trail_size_far, kSizeFar);
        create = &fake(sym::process_create_child).returns(kTrail);
        go = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        fake(sym::angle_sin).returns_f(kSin);
        fake(sym::angle_cos).returns_f(kCos);
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double a = std::atan2(static_cast<double>(c->f12.fl), static_cast<double>(c->f14.fl));
            c->r2 = static_cast<int32_t>(std::lround(a / (2.0 * M_PI) * 8192.0)) & 0x1FFF;
        });
        code = &fake(sym::battle_core::func_8035A3D8_13150A8).returns(2);
        spawn = &fake(sym::common::effect_spawn).records_stack(24).returns(kEffect);
        reaction = &fake(sym::battle_core::hit_effect_director_spawn);
        apply = &fake(sym::battle_core::energy_hit_start);
        destroy = &fake(sym::process_destroy);
    }
    void put_opponent(float x, float z) {
        putf(kOtherRoot + 0x04, x);
        putf(kOtherRoot + 0x0C, z);
    }
    // A trail of the live fighter, from S down to height h at the end E.
    void prepare(float sx, float sy, float sz, float ex, float h, float ez, uint8_t trail_code) {
        for (uint32_t o = 0x2C; o < 0xB4; o += 4) put32(kTrail + o, 0);
        put32(kTrail + 0x0C, kFighter);
        put32(kTrail + 0x8C, kFighter);
        put32(kTrail + 0x90, kOther);
        putf(kTrail + 0x6C, sx);
        putf(kTrail + 0x70, sy);
        putf(kTrail + 0x74, sz);
        putf(kTrail + 0x80, ex);
        putf(kTrail + 0x84, h);
        putf(kTrail + 0x88, ez);
        put8(kTrail + 0x40, trail_code);
        put32(kTrail + 0x1C, sym::battle_core::strike_trail_colours);
        frame();
    }
    void frame() {
        args({kTrail, 0});
        run_at(get32(kTrail + 0x1C));
    }
    uint32_t state() const { return get32(kTrail + 0x1C); }

    testkit::Fake *create, *go, *code, *spawn, *reaction, *apply, *destroy;
};

TEST_F(StrikeTrailTest, SpawnPlacesTheStartTheGroundAndTheReach) {
    struct Case {
        float root_y, start_y;
        float h, r;
    };
    const Case cases[] = {
        {0.0f, 40.0f, 3.5f, 54.75f},  // (40 - 3.5) * 1.5
        {0.0f, 10.0f, 3.5f, 20.0f},   // a short reach takes the least, 20
        {8.0f, 10.0f, 9.0f, 20.0f},   // less than 3.5 above the ground: 1.0 below the start
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "start y " << k.start_y << " root y " << k.root_y);
        putf(kRoot + 0x08, k.root_y);
        put16(kRoot + 0x12, 0x0C00);
        put8(A + 0x2D9, 6);
        put8(A + 0x2FA, 9);
        auto& points = fake(sym::model_get_point_position).does([&k, this](uint8_t*, MipsContext* c) {
            const auto out = static_cast<uint32_t>(c->r4);
            const bool centre = c->r7 == 32;
            putf(out, centre ? 3.0f : 1.0f);
            putf(out + 4, centre ? k.start_y + 1.0f : k.start_y - 1.0f);
            putf(out + 8, centre ? -6.0f : -2.0f);
        });
        args({kFighter, kList});
        run_at(sym::battle_core::strike_trail_spawn);
        EXPECT_EQ(v0(), kTrail);
        ASSERT_EQ(points.count(), 2u);
        EXPECT_EQ(points.call(0).a[3], 6u);
        EXPECT_EQ(points.call(1).a[3], 32u);
        EXPECT_EQ(points.call(0).a[2], kModel);
        EXPECT_EQ(create->calls().back().a[1], sym::battle_core::strike_trail_descriptor);
        EXPECT_EQ(get32(sym::battle_core::core_effect_process), kTrail);
        EXPECT_EQ(code->calls().back().a[0], 6u);
        EXPECT_EQ(get8(kTrail + 0x40), 2u);
        EXPECT_EQ(getf(kTrail + 0x6C), 2.0f);
        EXPECT_EQ(getf(kTrail + 0x70), k.start_y);
        EXPECT_EQ(getf(kTrail + 0x74), -4.0f);
        EXPECT_EQ(getf(kTrail + 0x80), k.r * kSin + 2.0f);
        EXPECT_EQ(getf(kTrail + 0x84), k.h);
        EXPECT_EQ(getf(kTrail + 0x88), k.r * kCos - 4.0f);
        EXPECT_EQ(get32(kTrail + 0x8C), kFighter);
        EXPECT_EQ(get32(kTrail + 0x90), kOther);
        EXPECT_EQ(get8(A + 0x2FA), 0u);
    }

    create->returns(0);
    args({kFighter, kList});
    run_at(sym::battle_core::strike_trail_spawn);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(get32(sym::battle_core::core_effect_process), 0u);
}

TEST_F(StrikeTrailTest, ColoursByCode) {
    struct Case {
        uint8_t code;
        std::vector<uint8_t> start, end;
    };
    const Case cases[] = {
        {1, {0xFF, 0xFF, 0x40}, {0xFF, 0x20, 0x00}},
        {2, {0xFF, 0xFF, 0xFF}, {0x80, 0xA0, 0xC0}},
        {0, {0xFF, 0xA0, 0xFF}, {0xBE, 0x00, 0xFF}},
        {4, {0xFF, 0xA0, 0xFF}, {0xBE, 0x00, 0xFF}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int{k.code});
        put16(kTrail + 0x4C, 7);
        put8(kTrail + 0x3B, 9);
        prepare(0, 20, 0, 0, 8, 40, k.code);
        EXPECT_EQ(get_bytes(kTrail + 0x34, 3), k.start);
        EXPECT_EQ(get_bytes(kTrail + 0x38, 3), k.end);
        EXPECT_EQ(get8(kTrail + 0x37), 0xFFu);
        EXPECT_EQ(get8(kTrail + 0x3B), 0u);
        EXPECT_EQ(get16(kTrail + 0x4C), 0u);
        EXPECT_EQ(state(), sym::battle_core::strike_trail_descend);
    }
}

TEST_F(StrikeTrailTest, DescentRunsToTheGroundAndLingersWithItsRadiusDoubled) {
    // dy = 12: ratio 1.2, the ground reached on the eleventh frame (n = 10).
    prepare(0.0f, 20.0f, 0.0f, 0.0f, 8.0f, 40.0f, 2);
    unsigned frames = 0;
    while (state() == sym::battle_core::strike_trail_descend && frames < 20) {
        frame();
        frames++;
    }
    ASSERT_EQ(frames, 11u);
    ASSERT_EQ(spawn->count(), 11u);
    // The first effect sits at the start with t = 0 and alpha 63.
    const testkit::FakeCall& first = spawn->call(0);
    EXPECT_EQ(first.a[1], 48u);
    EXPECT_EQ(game::bits_f32(first.a[2]), 0.0f);
    EXPECT_EQ(game::bits_f32(first.a[3]), 20.0f);
    EXPECT_EQ(game::bits_f32(first.stack[0]), 0.0f);
    const std::vector<uint32_t> near0 = {0xFF, 0xFF, 0xFF, 63, 0xFF, 0xFF, 0xFF, 0};
    const std::vector<uint32_t> far0 = {0x80, 0xA0, 0xC0, 63, 0x80, 0xA0, 0xC0, 0};
    EXPECT_EQ(std::vector<uint32_t>(first.stack.begin() + 1, first.stack.begin() + 9), near0);
    EXPECT_EQ(std::vector<uint32_t>(first.stack.begin() + 9, first.stack.begin() + 17), far0);
    EXPECT_EQ(first.stack[17], 1u);
    EXPECT_EQ(first.stack[18], 60u);
    EXPECT_EQ(game::bits_f32(first.stack[19]), 0.0f);
    EXPECT_EQ(game::bits_f32(first.stack[22]), 0.0f);
    EXPECT_EQ(first.stack[23], 10u);

    // Frame n = 5: t = 0.5, halfway along with the colour a quarter toward
    // the end colour, the far size.
    const testkit::FakeCall& mid = spawn->call(5);
    const float y5 = 20.0f - 5.0f * 1.2f;
    const float t5 = (20.0f - y5) / 12.0f;
    EXPECT_EQ(game::bits_f32(mid.a[3]), y5);
    EXPECT_EQ(game::bits_f32(mid.stack[0]), 40.0f * t5);
    const auto c5 = [t5](int from, int to) {
        return static_cast<uint32_t>(static_cast<int>(from + (to - from) * static_cast<double>(t5) * 0.5));
    };
    EXPECT_EQ(mid.stack[1], c5(0xFF, 0x80));
    EXPECT_EQ(mid.stack[2], c5(0xFF, 0xA0));
    EXPECT_EQ(mid.stack[3], c5(0xFF, 0xC0));
    EXPECT_EQ(mid.stack[4], static_cast<uint32_t>(static_cast<int>(t5 * 192.0 + 63.0)));
    EXPECT_EQ(game::bits_f32(mid.stack[19]), static_cast<float>(15 * kSizeFar));
    EXPECT_EQ(game::bits_f32(mid.stack[22]), static_cast<float>(5 * kWidth));
    EXPECT_EQ(mid.stack[23], 15u);
    EXPECT_EQ(game::bits_f32(spawn->call(4).stack[19]), static_cast<float>(4 * kSizeNear));

    // The last descent frame: at the ground, the width doubled, the end point
    // and the radius kept.
    const testkit::FakeCall& last = spawn->call(10);
    const float w10 = static_cast<float>(10 * kWidth) * 2.0f;
    EXPECT_EQ(game::bits_f32(last.stack[22]), w10);
    EXPECT_EQ(get16(kTrail + 0x3C), 11u);
    EXPECT_EQ(getf(kTrail + 0x84), 20.0f - 10.0f * 1.2f);
    EXPECT_EQ(getf(kTrail + 0x88), 40.0f);
    EXPECT_EQ(getf(kTrail + 0x44), w10 + 1.0f);
    EXPECT_EQ(state(), sym::battle_core::strike_trail_linger);
    EXPECT_EQ(reaction->count(), 0u);
}

TEST_F(StrikeTrailTest, CodeOneKeepsItsStartColourAndKind285StartsSlowly) {
    put16(kFighter + 0x36, 285);
    prepare(0.0f, 20.0f, 0.0f, 0.0f, 8.0f, 40.0f, 1);
    for (int i = 0; i < 3; i++) frame();
    const testkit::FakeCall& c = spawn->call(2);
    EXPECT_EQ(c.a[1], 47u);
    EXPECT_EQ(game::bits_f32(c.a[3]), 20.0f - 2.0f * 1.0f);  // 12 / 12 a frame
    EXPECT_EQ(c.stack[1], 0xFFu);
    EXPECT_EQ(c.stack[2], 0xFFu);
    EXPECT_EQ(c.stack[3], 0x40u);
    EXPECT_EQ(game::bits_f32(c.stack[22]), static_cast<float>(2 * kWidth285));
}

TEST_F(StrikeTrailTest, CircleTestHitsOnceWithTheBodyExtent) {
    struct Case {
        float ox, oz, extent;
        bool hits;
    };
    const Case cases[] = {
        {3.0f, 4.0f, 0.0f, false},  // 25 is not below 25
        {3.0f, 3.9f, 0.0f, true},
        {3.0f, 4.0f, -0.5f, true},  // the extent counts by its size
        {10.0f, 0.0f, 2.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.ox << ", " << k.oz << " extent " << k.extent);
        prepare(0, 20, 0, 0, 8, 40, 3);
        put8(A + 0x2FA, 0);
        put8(A + 0x2DA, 0);
        put_opponent(k.ox, k.oz);
        putf(kOtherModel + 0xD0, k.extent);
        const size_t before = reaction->count();
        args({kTrail, game::f32_bits(0.0f), game::f32_bits(0.0f), game::f32_bits(5.0f)});
        run_at(sym::battle_core::strike_trail_hit_test);
        ASSERT_EQ(reaction->count() - before, k.hits ? 1u : 0u);
        EXPECT_EQ(get8(kTrail + 0x7C), k.hits ? 1u : 0u);
        EXPECT_EQ(get8(A + 0x2FA), k.hits ? 1u : 0u);
        EXPECT_EQ(get8(A + 0x2DA), k.hits ? 1u : 0u);
        if (k.hits) {
            EXPECT_EQ(reaction->calls().back().a[0], kFighter);
            EXPECT_EQ(reaction->calls().back().a[1], 3u);
            EXPECT_EQ(apply->calls().back().a[0], kTrail);
        }
    }
    // After a hit no test is made.
    put_opponent(0.0f, 0.0f);
    for (int i = 0; i < 2; i++) {
        args({kTrail, game::f32_bits(0.0f), game::f32_bits(0.0f), game::f32_bits(5.0f)});
        run_at(sym::battle_core::strike_trail_hit_test);
    }
    EXPECT_EQ(reaction->count(), 3u);
    EXPECT_EQ(apply->count(), 3u);
}

TEST_F(StrikeTrailTest, LingerTestsTheConeWhileTwoEffectsLiveAndEnds) {
    struct Case {
        uint16_t ended, spawned;
        float ox;
        bool hits, ends;
    };
    const Case cases[] = {
        {1, 3, 2.0f, true, false},   // inside the cone, outside the circle
        {1, 3, 6.0f, false, false},  // outside the cone
        {2, 3, 2.0f, false, false},  // one effect left: no test
        {3, 3, 2.0f, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "ended " << k.ended << " of " << k.spawned << " at x " << k.ox);
        prepare(0.0f, 20.0f, 0.0f, 0.0f, 8.0f, 40.0f, 2);
        put32(kTrail + 0x1C, sym::battle_core::strike_trail_linger);
        putf(kTrail + 0x44, 5.0f);
        put16(kTrail + 0x4C, k.ended);
        put16(kTrail + 0x4E, k.spawned);
        put_opponent(k.ox, 20.0f);
        put32(sym::battle_core::core_effect_process, kTrail);
        const size_t hits = reaction->count(), ends = destroy->count();
        frame();
        EXPECT_EQ(reaction->count() - hits, k.hits ? 1u : 0u);
        EXPECT_EQ(destroy->count() - ends, k.ends ? 1u : 0u);
        EXPECT_EQ(get32(sym::battle_core::core_effect_process), k.ends ? 0u : kTrail);
    }
}

TEST_F(StrikeTrailTest, AHitDuringTheDescentSuppressesTheLingerTests) {
    prepare(0.0f, 20.0f, 0.0f, 0.0f, 8.0f, 40.0f, 2);
    put_opponent(0.0f, 0.5f);
    frame();
    ASSERT_EQ(reaction->count(), 1u);
    while (state() == sym::battle_core::strike_trail_descend) frame();
    put16(kTrail + 0x4E, 11);
    put_opponent(0.0f, 40.0f);  // at the end point
    frame();
    EXPECT_EQ(reaction->count(), 1u);
    EXPECT_EQ(apply->count(), 1u);
}

}  // namespace
