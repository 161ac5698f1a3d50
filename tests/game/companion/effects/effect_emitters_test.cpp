// The particle emitters: each one's life (frames, particles made, when it
// ends), the order of its random draws, the blast's ring, the arithmetic of
// the particle requests, a preset frame counter, and the player smoke that
// follows the player and stays quiet without one.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using dirura::f32_bits;
namespace co = sym::companion;

constexpr uint32_t kPlayerObject = sym::game_state + 0xE0;

// A particle request as the spawner received it.
struct Request {
    float x, y, z, vx, vy, vz, accel;
    uint32_t prim[3], env[3], alpha;
    int32_t step;
    float scale;
    uint32_t kind, flags;
};

float as_float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

class EffectEmittersTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kEffect = 0x80310000, kList = sym::process_object_list;
    static constexpr uint32_t kPlayer = 0x80320000, kPlayerModel = 0x80320100;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            const uint32_t n = static_cast<uint32_t>(c->r4);
            uint32_t v = n / 3;
            if (!draws_.empty()) {
                v = draws_.front();
                draws_.pop_front();
            }
            c->r2 = v;
        });
        // Sine and cosine of a 13-bit angle, simple and exact in single precision.
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(static_cast<uint32_t>(c->r4) & 0x1FFF) / 8192.0f;
        });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = 1.0f - static_cast<float>(static_cast<uint32_t>(c->r4) & 0x1FFF) / 4096.0f;
        });
        particle_ = &fake(sym::spawn_positioned_process).records_stack(14).returns(1);
        spawn_ = &fake(co::field_spawn_effect).records_stack(3).returns(1);
        destroy_ = &fake(sym::process_destroy);
        putf(kEffect + 0x94, 10.0f);
        putf(kEffect + 0x98, 20.0f);
        putf(kEffect + 0x9C, 30.0f);
        // Distinct constants: f32 k at offset 4k, f64 pairs read as doubles.
        for (uint32_t o = 0; o < 0x134; o += 4) putf(co::effect_update_constants + o, 0.25f + o);
        put32(kPlayerObject, kPlayer);
        put32(kPlayer + 0x2C, kPlayerModel);
        putf(kPlayerModel + 0x04, -100.0f);
        putf(kPlayerModel + 0x08, 5.0f);
        putf(kPlayerModel + 0x0C, 250.0f);
    }

    void update(uint32_t fn) { call(fn, {kEffect, kList}); }

    Request request(size_t i) const {
        const auto& c = particle_->call(i);
        const auto& s = c.stack;
        Request r{};
        r.x = c.f12, r.y = c.f14, r.z = as_float(c.a[2]), r.vx = as_float(c.a[3]);
        r.vy = as_float(s[0]), r.vz = as_float(s[1]), r.accel = as_float(s[2]);
        for (int k = 0; k < 3; k++) r.prim[k] = s[3 + k], r.env[k] = s[6 + k];
        r.alpha = s[9], r.step = static_cast<int32_t>(s[10]), r.scale = as_float(s[11]);
        r.kind = s[12], r.flags = s[13];
        return r;
    }
    std::vector<uint32_t> draws_since(size_t from) const {
        std::vector<uint32_t> n;
        for (size_t i = from; i < random_->count(); i++) n.push_back(random_->call(i).a[0]);
        return n;
    }

    std::deque<uint32_t> draws_;
    testkit::Fake *random_ = nullptr, *sin_ = nullptr, *cos_ = nullptr;
    testkit::Fake *particle_ = nullptr, *spawn_ = nullptr, *destroy_ = nullptr;
};

TEST_F(EffectEmittersTest, EachEmitterRunsItsFramesMakesItsParticlesAndEnds) {
    struct Case {
        const char* name;
        uint32_t fn;
        unsigned frames, particles, effects;
    };
    const Case cases[] = {
        {"blast", co::effect_update_blast, 5, 5 + 1 + 1 + 13, 1},
        {"smoke_puffs", co::effect_update_smoke_puffs, 11, 11, 0},
        {"player_smoke", co::effect_update_player_smoke, 16, 16 + 3, 0},
        {"blaze", co::effect_update_blaze, 6, 6 + 2, 0},
        {"fire_burst", co::effect_update_fire_burst, 9, 18 + 5 + 5, 0},
        {"spark_fountain", co::effect_update_spark_fountain, 7, 16 + 7, 0},
        {"spark_fountain_wide", co::effect_update_spark_fountain_wide, 11, 1 + 32 + 11, 0},
        {"puff_pair", co::effect_update_puff_pair, 2, 2, 0},
        {"fire_burst_wide", co::effect_update_fire_burst_wide, 9, 18 + 5 + 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put16(kEffect + 0x3C, 0);
        const size_t particles = particle_->count(), effects = spawn_->count(), ends = destroy_->count();
        unsigned frames = 0;
        while (destroy_->count() == ends && frames < 100) {
            update(c.fn);
            frames++;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(get16(kEffect + 0x3C), c.frames);
        EXPECT_EQ(particle_->count() - particles, c.particles);
        EXPECT_EQ(spawn_->count() - effects, c.effects);
        EXPECT_EQ(destroy_->call(ends).a[0], kEffect);
        for (size_t i = particles; i < particle_->count(); i++) EXPECT_EQ(request(i).flags, 0u);
    }
}

TEST_F(EffectEmittersTest, RandomDrawsFollowTheEmissionOrder) {
    using V = std::vector<uint32_t>;
    const auto repeat = [](const V& v, int n) {
        V out;
        for (int i = 0; i < n; i++) out.insert(out.end(), v.begin(), v.end());
        return out;
    };
    const auto join = [](V a, const V& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const V burst_flame = {1600, 1600, 1600, 40, 40, 20};
    const V burst_extra = {1200, 1200, 1200, 40, 40, 40};
    const V wide_flame = {1200, 1200, 1200, 40, 40, 100};
    const V wide_extra = {1000, 1000, 1000, 40, 40, 20};
    struct Case {
        const char* name;
        uint32_t fn;
        uint16_t frame;
        V draws;
    };
    const Case cases[] = {
        {"blast", co::effect_update_blast, 0, {1000, 800, 1000}},
        {"player_smoke flame", co::effect_update_player_smoke, 2, {600, 600, 20, 800, 1200, 800}},
        {"player_smoke", co::effect_update_player_smoke, 3, {600, 600, 20}},
        {"blaze", co::effect_update_blaze, 0, {1400, 1400, 1400}},
        {"fire_burst circle", co::effect_update_fire_burst, 2,
         join(join(repeat(burst_flame, 2), repeat({0x2000}, 5)), burst_extra)},
        {"fire_burst odd", co::effect_update_fire_burst, 3, repeat(burst_flame, 2)},
        {"fire_burst_wide circle", co::effect_update_fire_burst_wide, 2,
         join(join(repeat(wide_flame, 2), repeat({0x2000}, 5)), wide_extra)},
        {"spark_fountain", co::effect_update_spark_fountain, 0,
         join(repeat({300, 300, 100, 191, 112}, 16), {300, 300, 300, 191, 112, 80, 1})},
        {"spark_fountain_wide", co::effect_update_spark_fountain_wide, 0,
         join(repeat({340, 340, 80, 191, 112}, 32), {2000, 2000, 2000, 191, 112, 120, 1})},
        {"puff_pair", co::effect_update_puff_pair, 1, {200, 200, 200, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put16(kEffect + 0x3C, c.frame);
        const size_t from = random_->count();
        update(c.fn);
        EXPECT_EQ(draws_since(from), c.draws);
    }
}

TEST_F(EffectEmittersTest, BlastEmitsItsRingOfThirteenOnFrameFourThenEnds) {
    // Frames 1 and 3: only the spark.
    for (uint16_t frame : {1, 3}) {
        put16(kEffect + 0x3C, frame);
        const size_t before = particle_->count();
        update(co::effect_update_blast);
        EXPECT_EQ(particle_->count() - before, 1u) << frame;
        EXPECT_EQ(request(before).kind, 11u);
    }
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(spawn_->count(), 0u);

    put16(kEffect + 0x3C, 4);
    const size_t before = particle_->count(), sines = sin_->count();
    update(co::effect_update_blast);
    ASSERT_EQ(particle_->count() - before, 14u);
    EXPECT_EQ(request(before).kind, 11u);  // the spark comes first
    ASSERT_EQ(sin_->count() - sines, 13u);
    for (uint32_t k = 0; k < 13; k++) {
        SCOPED_TRACE(k);
        const uint32_t angle = 682 * k;
        EXPECT_EQ(sin_->call(sines + k).a[0], angle);
        const Request r = request(before + 1 + k);
        const float s = static_cast<float>(angle) / 8192.0f, c = 1.0f - static_cast<float>(angle) / 4096.0f;
        EXPECT_EQ(r.x, 10.0f);
        EXPECT_EQ(r.y, 21.0f);
        EXPECT_EQ(r.z, 30.0f);
        EXPECT_EQ(r.vx, static_cast<float>(static_cast<double>(s) * 0.5));
        EXPECT_EQ(r.vy, 0.0f);
        EXPECT_EQ(r.vz, static_cast<float>(static_cast<double>(c) * 0.5));
        EXPECT_EQ(r.prim[0], 75u);
        EXPECT_EQ(r.env[2], 50u);
        EXPECT_EQ(r.alpha, 130u);
        EXPECT_EQ(r.step, -3);
        EXPECT_EQ(r.scale, getf(co::effect_update_constants + 0x10));
        EXPECT_EQ(r.kind, 12u);
    }
    EXPECT_EQ(sin_->call(sin_->count() - 1).a[0], 8184u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(call_log().back(), sym::process_destroy);  // after every emission
}

TEST_F(EffectEmittersTest, BlastFrameZeroStartsAFlashEffectAndAFlame) {
    draws_ = {123, 0, 999};
    update(co::effect_update_blast);
    ASSERT_EQ(spawn_->count(), 1u);
    const auto& s = spawn_->call();
    EXPECT_EQ(s.f12, 10.0f);
    EXPECT_EQ(s.f14, 20.0f);
    EXPECT_EQ(s.a[2], f32_bits(30.0f));
    EXPECT_EQ(s.a[3], 0u);
    EXPECT_EQ(s.stack, (std::vector<uint32_t>{0, 0, 20}));

    ASSERT_EQ(particle_->count(), 2u);
    const Request spark = request(0);
    EXPECT_EQ(spark.x, static_cast<float>(10.0 + (123 - 500) / 100.0));
    EXPECT_EQ(spark.y, static_cast<float>(21.0 + (0 - 400) / 100.0));
    EXPECT_EQ(spark.z, static_cast<float>(30.0 + (999 - 500) / 100.0));
    EXPECT_EQ(spark.step, -4);
    const Request flame = request(1);
    EXPECT_EQ(flame.y, 26.0f);
    EXPECT_EQ((std::vector<uint32_t>{flame.prim[0], flame.prim[1], flame.prim[2], flame.env[0], flame.env[1]}),
              (std::vector<uint32_t>{255, 132, 0, 148, 20}));
    EXPECT_EQ(flame.alpha, 160u);
    EXPECT_EQ(flame.step, -5);
    EXPECT_EQ(flame.kind, 14u);
}

TEST_F(EffectEmittersTest, RequestsCarryTheirRandomVelocitiesColoursAndScales) {
    const auto f64 = [this](uint32_t off) { return getd(co::effect_update_constants + off); };

    // Spark fountain frame 0: the first spark and, after all 16, the ember.
    std::deque<uint32_t> spark = {0, 299, 99, 190, 111};
    draws_ = spark;
    update(co::effect_update_spark_fountain);
    const Request s = request(0);
    EXPECT_EQ(s.vx, -1.5f);
    EXPECT_EQ(s.vy, static_cast<float>(149 / 100.0));
    EXPECT_EQ(s.vz, static_cast<float>(-(129 / 100.0)));
    EXPECT_EQ(s.accel, getf(co::effect_update_constants + 0xC8));
    EXPECT_EQ(s.prim[1], 254u);
    EXPECT_EQ(s.env[0], 111u);
    EXPECT_EQ(s.step, -18);
    EXPECT_EQ(s.kind, 21u);
    const Request ember = request(16);  // default draws: n / 3
    EXPECT_EQ(ember.x, static_cast<float>(10.0 + (100 - 150) / 100.0));
    EXPECT_EQ(ember.scale, static_cast<float>(26 / f64(0xCC) + f64(0xD4)));
    EXPECT_EQ(ember.kind, 0u);  // whatever r(1) gives

    // Fire burst: the flame's random green and scale.
    put16(kEffect + 0x3C, 1);
    const size_t at = particle_->count();
    draws_ = {800, 800, 800, 39, 7, 19};
    update(co::effect_update_fire_burst);
    const Request flame = request(at);
    EXPECT_EQ((std::vector<float>{flame.x, flame.y, flame.z}), (std::vector<float>{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(flame.prim[1], 181u);
    EXPECT_EQ(flame.env[1], 7u);
    EXPECT_EQ(flame.scale, static_cast<float>(19 / f64(0x5C) + f64(0x54)));

    // Wide fire burst: offsets in tenths, the circle at radius 60.
    put16(kEffect + 0x3C, 2);
    const size_t wide = particle_->count();
    draws_ = {0, 1200, 600};
    update(co::effect_update_fire_burst_wide);
    const Request w = request(wide);
    EXPECT_EQ(w.x, -50.0f);
    EXPECT_EQ(w.y, 80.0f);
    EXPECT_EQ(w.z, 30.0f);
    const Request ring = request(wide + 2);
    const float sine = static_cast<float>(0x2000 / 3) / 8192.0f;  // the default draw of the angle
    EXPECT_EQ(ring.x, static_cast<float>(10.0 + 60.0 * static_cast<double>(sine)));
    EXPECT_EQ(ring.alpha, 250u);
    EXPECT_EQ(ring.scale, 1.0f);
    EXPECT_EQ(ring.kind, 2u);
}

TEST_F(EffectEmittersTest, APresetFrameCounterStartsTheScheduleThere) {
    // Beyond the end: the rows that hold for that frame, then the end.
    put16(kEffect + 0x3C, 7);
    update(co::effect_update_blast);
    EXPECT_EQ(particle_->count(), 14u);
    EXPECT_EQ(destroy_->count(), 1u);

    // The puff pair only knows frames 0 and 1: from 2 on it does nothing.
    put16(kEffect + 0x3C, 2);
    for (int i = 0; i < 5; i++) update(co::effect_update_puff_pair);
    EXPECT_EQ(particle_->count(), 14u);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(get16(kEffect + 0x3C), 7u);
}

TEST_F(EffectEmittersTest, PlayerSmokeFollowsThePlayerAndIsQuietWithoutOne) {
    draws_ = {300, 300, 10, 400, 600, 400};
    update(co::effect_update_player_smoke);
    ASSERT_EQ(particle_->count(), 2u);
    const Request smoke = request(0), flame = request(1);
    EXPECT_EQ(smoke.x, -100.0f);
    EXPECT_EQ(smoke.y, 7.0f);
    EXPECT_EQ(smoke.z, 250.0f);
    EXPECT_EQ(smoke.scale, static_cast<float>(10 / getd(co::effect_update_constants + 0x24) +
                                              getd(co::effect_update_constants + 0x2C)));
    EXPECT_EQ(flame.y, 17.0f);
    EXPECT_EQ(flame.kind, 3u);

    // The player moves between emissions: each reads the model anew.
    putf(kPlayerModel + 0x04, 40.0f);
    put16(kEffect + 0x3C, 1);
    draws_ = {300, 300, 10};
    update(co::effect_update_player_smoke);
    EXPECT_EQ(request(2).x, 40.0f);

    // No player object (or none with a model): no emission, no draws, but the
    // frames still run out.
    for (bool no_object : {true, false}) {
        put32(kPlayerObject, no_object ? 0 : kPlayer);
        put32(kPlayer + 0x2C, no_object ? kPlayerModel : 0);
        put16(kEffect + 0x3C, 0);
        const size_t particles = particle_->count(), draws = random_->count();
        for (int i = 0; i < 16; i++) update(co::effect_update_player_smoke);
        EXPECT_EQ(particle_->count(), particles);
        EXPECT_EQ(random_->count(), draws);
    }
    EXPECT_EQ(destroy_->count(), 2u);
}

}  // namespace
