// Scatter bursts: the reset, the particles the rising and the radial burst
// start (where, how fast, in which order they draw their random numbers), the
// same pattern after each reset, the particles' spawn routines, the rising
// particle's climb, spin and fade, the radial streak's fade, growth and life,
// and the durations, lifetimes and spreads of 0 that end a particle at once.
#include <gtest/gtest.h>

#include <vector>

#include "flipbook_fixture.h"

namespace flipbook_test {
namespace {

// One particle as a burst asked for it.
struct Particle {
    float x, y, z, scale_x, scale_y, scale_z, opacity, speed;
    uint32_t duration;
    bool operator==(const Particle&) const = default;
};

class ScatterTest : public FlipbookTest {
protected:
    // The spawn routine is faked: the particles asked for, in order.
    testkit::Fake& record_spawns(uint32_t spawner) { return fake(spawner).records_stack(5).returns(1); }
    static std::vector<Particle> particles(const testkit::Fake& spawner) {
        std::vector<Particle> out;
        for (const auto& c : spawner.calls()) {
            out.push_back({c.f12, c.f14, game::bits_f32(c.a[2]), game::bits_f32(c.a[3]), game::bits_f32(c.stack[0]),
                           game::bits_f32(c.stack[1]), game::bits_f32(c.stack[2]), game::bits_f32(c.stack[3]),
                           c.stack[4]});
        }
        return out;
    }
    void burst(uint32_t routine, float x, float y, float z, float spread) {
        call_f(routine, x, y, {0, 0, bits(z), bits(spread)});
    }
};

TEST_F(ScatterTest, ResetRestartsTheRandomNumbersAndForgetsTheLastRadialBurst) {
    put32(ss::effect_random_seed, 0x12345678);
    for (uint32_t i = 0; i < 3; i++) putf(ss::fx_homing_target + 4 * i, 5.0f);
    putf(ss::fx_homing_divisor, 7.0f);
    const auto before = snapshot();
    run_at(ss::scene_fx_scatter_reset);
    EXPECT_EQ(get32(ss::effect_random_seed), 1u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(ss::fx_homing_target + 4 * i), 0.0f);
    EXPECT_EQ(getf(ss::fx_homing_divisor), 0.0f);
    expect_only_changed(before, {{ss::effect_random_seed, ss::effect_random_seed + 4},
                                 {ss::fx_homing_target, ss::fx_homing_target + 12},
                                 {ss::fx_homing_divisor, ss::fx_homing_divisor + 4}});
}

// Per column: x then z around the centre by (r - 0.5) x spread, then one
// speed draw per particle; unit scale and opacity, 90 frames.
TEST_F(ScatterTest, RisingBurstStartsThirtyColumnsOfTwo) {
    fake_randoms();
    auto& spawner = record_spawns(ss::scene_fx_rising_spawn);
    putf(ss::scene_fx_rising_speed_max, 2.0f);
    for (int column = 0; column < 30; column++) {
        randoms.insert(randoms.end(), {0.0f, 1.0f, 0.5f, 0.25f});
    }
    randoms[4] = 0.75f;  // the second column's x
    burst(ss::scene_fx_scatter_rising, 10.0f, 3.0f, -20.0f, 8.0f);
    const auto got = particles(spawner);
    ASSERT_EQ(got.size(), 60u);
    EXPECT_EQ(got[0], (Particle{6.0f, 3.0f, -16.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 90}));
    EXPECT_EQ(got[1], (Particle{6.0f, 3.0f, -16.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 90}));
    EXPECT_EQ(got[2].x, 12.0f);
    EXPECT_EQ(got[59], got[1]);
    EXPECT_TRUE(randoms.empty());
}

// 50 streaks, each with x, z and speed draws; the centre and the spread are
// kept for their set-up.
TEST_F(ScatterTest, RadialBurstKeepsItsCentreAndStartsFiftyStreaks) {
    fake_randoms();
    auto& spawner = record_spawns(ss::scene_fx_radial_spawn);
    putf(ss::scene_fx_radial_speed_max, 4.0f);
    for (int i = 0; i < 50; i++) randoms.insert(randoms.end(), {1.0f, 0.0f, 0.25f});
    burst(ss::scene_fx_scatter_radial, 10.0f, 3.0f, -20.0f, 8.0f);
    EXPECT_EQ(getf(ss::fx_homing_target + 0), 10.0f);
    EXPECT_EQ(getf(ss::fx_homing_target + 4), 3.0f);
    EXPECT_EQ(getf(ss::fx_homing_target + 8), -20.0f);
    EXPECT_EQ(getf(ss::fx_homing_divisor), 8.0f);
    const auto got = particles(spawner);
    ASSERT_EQ(got.size(), 50u);
    for (const Particle& p : got) EXPECT_EQ(p, (Particle{14.0f, 3.0f, -24.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 90}));
    EXPECT_TRUE(randoms.empty());
}

// With the game's own random numbers: each burst made right after a reset
// repeats the last one's pattern, no particle lands on the centre of a
// spread square, and a spread of 0 stacks them all on the centre.
TEST_F(ScatterTest, ABurstAfterAResetRepeatsItsPattern) {
    for (const float spread : {8.0f, 0.0f}) {
        TearDown();
        SetUp();
        putf(ss::scene_fx_rising_speed_max, 2.0f);
        auto& spawner = record_spawns(ss::scene_fx_rising_spawn);
        run_at(ss::scene_fx_scatter_reset);
        burst(ss::scene_fx_scatter_rising, 10.0f, 3.0f, -20.0f, spread);
        const auto first = particles(spawner);
        run_at(ss::scene_fx_scatter_reset);
        burst(ss::scene_fx_scatter_rising, 10.0f, 3.0f, -20.0f, spread);
        const auto all = particles(spawner);
        ASSERT_EQ(all.size(), 120u);
        EXPECT_EQ(std::vector<Particle>(all.begin() + 60, all.end()), first);
        for (const Particle& p : first) {
            if (spread == 0.0f) {
                EXPECT_EQ(p.x, 10.0f);
                EXPECT_EQ(p.z, -20.0f);
            } else {
                EXPECT_NE(p.x, 10.0f);
                EXPECT_NE(p.z, -20.0f);
            }
        }
    }
}

// A spawn refused for want of a process is not tried again.
TEST_F(ScatterTest, BurstsGoOnPastRefusedSpawns) {
    for (const uint32_t routine : {ss::scene_fx_scatter_rising, ss::scene_fx_scatter_radial}) {
        TearDown();
        SetUp();
        fake_randoms();
        pool_empty = true;
        burst(routine, 0.0f, 0.0f, 0.0f, 4.0f);
        EXPECT_EQ(child_->count(), routine == ss::scene_fx_scatter_rising ? 60u : 50u);
        EXPECT_EQ(children, 0u);
    }
}

TEST_F(ScatterTest, ParticleSpawnsFillTheWorkAreaUnderTheHost) {
    const std::pair<uint32_t, uint32_t> kinds[] = {{ss::scene_fx_rising_spawn, ss::scene_fx_rising_descriptor},
                                                   {ss::scene_fx_radial_spawn, ss::scene_fx_radial_descriptor}};
    for (const auto& [routine, descriptor] : kinds) {
        TearDown();
        SetUp();
        const uint32_t p = child(0);
        put16(p + 0xB0, 0xEEEE);
        const auto before = snapshot();
        EXPECT_EQ(call_f(routine, 1.5f, -2.25f,
                         {0, 0, bits(3.0f), bits(2.0f), bits(4.0f), bits(8.0f), bits(0.5f), bits(-1.75f), 0x7777005A}),
                  1u);
        ASSERT_EQ(child_->count(), 1u);
        EXPECT_EQ(child_->call().a[0], kOwner);
        EXPECT_EQ(child_->call().a[1], descriptor);
        const float expected[8] = {1.5f, -2.25f, 3.0f, 2.0f, 4.0f, 8.0f, 0.5f, -1.75f};
        for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(getf(p + 0x90 + 4 * i), expected[i]) << i;
        EXPECT_EQ(get16(p + 0xB0), 0u);
        EXPECT_EQ(get16(p + 0xB2), 90u);
        expect_only_changed(before, {{p + 0x90, p + 0xB4}});

        TearDown();
        SetUp();
        pool_empty = true;
        const auto empty = snapshot();
        EXPECT_EQ(call_f(routine, 1.0f, 1.0f, {0, 0, 0, 0, 0, 0, 0, 0, 90}), 0u);
        expect_only_changed(empty, {});
    }
}

// Duration 4, speed 2, growth 0.5: y climbs by (1 + 0.5 t / 4) x 2, the alpha
// falls as 255 - 255 t / 4 (0xFF once negative), each rotation turns by 113
// units with wrap; the particle ends in its sixth frame (T + 2 frames).
TEST_F(ScatterTest, RisingParticleClimbsFasterSpinsAndFades) {
    putf(ss::scene_fx_rising_speed_growth, 0.5f);
    const uint32_t p = running(ss::fx_sprite_882_update);
    put16(p + 0xB2, 4);
    putf(p + 0xAC, 2.0f);
    const uint32_t slot = slot_of(p);
    putf(slot + 0x08, 10.0f);
    put16(slot + 0x10, 0xFFF0);
    put16(slot + 0x12, 0);
    put16(slot + 0x14, 0x7FA0);
    const float heights[] = {12.0f, 14.25f, 16.75f, 19.5f, 22.5f, 25.75f};
    const uint8_t alphas[] = {255, 191, 127, 63, 0, 255};
    for (uint32_t t = 0; t < 6; t++) {
        ASSERT_TRUE(destroyed.empty()) << "ended before frame " << t;
        frame(p);
        EXPECT_EQ(getf(slot + 0x08), heights[t]) << t;
        EXPECT_EQ(get8(slot + 0x4B), alphas[t]) << t;
        EXPECT_EQ(get16(slot + 0x10), (0xFFF0 + 113 * (t + 1)) & 0xFFFF);
        EXPECT_EQ(get16(slot + 0x12), 113 * (t + 1));
        EXPECT_EQ(get16(slot + 0x14), (0x7FA0 + 113 * (t + 1)) & 0xFFFF);
        EXPECT_EQ(get16(p + 0xB0), t + 1);
    }
    EXPECT_EQ(destroyed, std::vector<uint32_t>{p});
}

// A streak half a spread from the centre (L = 0.5) lives trunc(90 x 0.5) = 45
// frames: it fades to 0 at t = 45 and ends in the frame with t = 46. Its
// height grows as 300 x stretch x scale y x f with f = (t / 90) / L; it turns
// only its yaw to the camera.
TEST_F(ScatterTest, RadialStreakGrowsFadesAndLivesByItsDistance) {
    putf(ss::scene_fx_radial_stretch, 0.01f);
    const uint32_t p = running(ss::fx_sprite_882_homing_update);
    put16(p + 0xB2, 90);
    putf(p + 0xA0, 2.0f);
    putf(p + 0xA8, 0.5f);
    const uint32_t slot = slot_of(p);
    put16(slot + 0x10, 0x0ABC);
    for (uint32_t t = 0; t <= 46; t++) {
        ASSERT_TRUE(destroyed.empty()) << "ended before frame " << t;
        angles = {0x1000 + t};
        frame(p);
        const float f = static_cast<float>(t) / 90.0f / 0.5f;
        const float alpha = 255.0f - 255.0f * f;
        EXPECT_EQ(get8(slot + 0x4B), alpha < 0.0f ? 0xFF : game::trunc_to_s32(alpha)) << t;
        if (t == 0) {
            EXPECT_EQ(get8(slot + 0x4B), 255u);
        }
        if (t == 45) {
            EXPECT_EQ(get8(slot + 0x4B), 0u);
        }
        EXPECT_EQ(getf(slot + 0x1C), 300.0f * 0.01f * 2.0f * f) << t;
        EXPECT_EQ(get16(slot + 0x12), t);  // heading + half a turn
        EXPECT_EQ(get16(slot + 0x10), 0x0ABCu);
    }
    EXPECT_EQ(destroyed, std::vector<uint32_t>{p});
    EXPECT_EQ(atan_->count(), 47u);
    EXPECT_EQ(sqrt_->count(), 0u);
    EXPECT_EQ(get8(slot + 0x4B), 0xFFu);  // past its life the alpha is negative: 0xFF
}

// A duration of 0, and for the streak a lifetime factor of 0 (a streak on the
// burst's centre), would divide by zero: the particle ends in its first
// frame and writes nothing.
TEST_F(ScatterTest, ParticlesWithoutAFrameToLiveEndAtOnce) {
    struct Case {
        uint32_t update;
        uint16_t duration;
        float lifetime;
    };
    const Case cases[] = {
        {ss::fx_sprite_882_update, 0, 1.0f},
        {ss::fx_sprite_882_homing_update, 0, 0.5f},
        {ss::fx_sprite_882_homing_update, 90, 0.0f},
        {ss::fx_sprite_882_homing_update, 0, 0.0f},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        const uint32_t p = running(c.update);
        put16(p + 0xB2, c.duration);
        putf(p + 0xA8, c.lifetime);
        putf(p + 0xAC, 2.0f);
        const auto before = snapshot();
        frame(p);
        EXPECT_EQ(destroyed, std::vector<uint32_t>{p});
        EXPECT_EQ(atan_->count(), 0u);
        expect_only_changed(before, {{kList, kList + 4}});
    }
}

// A radial burst of spread 0: every streak it starts ends in its set-up,
// before it makes an object.
TEST_F(ScatterTest, RadialBurstOfSpread0EndsEveryStreakAtOnce) {
    run_at(ss::scene_fx_scatter_reset);
    burst(ss::scene_fx_scatter_radial, 10.0f, 3.0f, -20.0f, 0.0f);
    ASSERT_EQ(children, 50u);
    for (uint32_t i = 0; i < 50; i++) set_up(child(i), ss::fx_sprite_882_homing_setup);
    EXPECT_EQ(destroyed.size(), 50u);
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(sqrt_->count(), 0u);
}

}  // namespace
}  // namespace flipbook_test
