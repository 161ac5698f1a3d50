// The sprays among the field effect kinds: each member's schedule (particles
// and field effects per frame, and the frame it ends on), the particle
// requests with their order of random draws and their double-precision
// offsets, the grey ring's angles, the angle stream's velocity word and fade
// in, and the violet burst's growth and fade out.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using dirura::f32_bits;
namespace co = sym::companion;

constexpr uint32_t kConstants = co::effect_update_constants_b;

class EffectSpraysTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kEffect = 0x80310000, kList = 0x80320000;
    static constexpr uint32_t kObject = 0x80321000, kSlot = 0x80322000;
    // The centre's y lies near the offsets drawn below it, where a sum formed
    // in single precision would show.
    static constexpr float kX = 100.25f, kY = -3.85f, kZ = 3000.7f;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        putf(kEffect + 0x94, kX);
        putf(kEffect + 0x98, kY);
        putf(kEffect + 0x9C, kZ);
        for (uint32_t i = 0; i < 2; i++) {
            put32(kList + 4 * i, kObject + 0x100 * i);
            put32(kObject + 0x100 * i + 0x30, kSlot + 0x100 * i);
        }
        // Each constant f32 and f64 of the pool is a distinct value.
        for (uint32_t o = 0; o < 0x160; o += 4) putf(kConstants + o, 0.5f + static_cast<float>(o));
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            const auto n = static_cast<uint32_t>(c->r4);
            draws_.push_back(n);
            c->r2 = (draws_.size() * 37 + 11) % n;
        });
        particle_ = &fake(sym::spawn_positioned_process).records_stack(14);
        spawn_ = &fake(co::field_spawn_effect).records_stack(3);
        destroy_ = &fake(sym::process_destroy);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sine(c->r4); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = sine(c->r4 + 0x800); });
    }

    // A made-up 13-bit sine with values that are not exact in binary.
    static float sine(uint64_t angle) { return static_cast<float>(angle & 0x1FFF) / 8191.3f - 0.3f; }

    // The value the fake random_below returned on its k-th call (from 0).
    uint32_t drawn(size_t k) const { return ((k + 1) * 37 + 11) % draws_.at(k); }

    void update(uint32_t fn) { call(fn, {kEffect, kList}); }

    float cf(uint32_t offset) const { return getf(kConstants + offset); }
    double cd(uint32_t offset) const { return getd(kConstants + offset); }

    testkit::Fake *random_ = nullptr, *particle_ = nullptr, *spawn_ = nullptr, *destroy_ = nullptr;
    std::vector<uint32_t> draws_;
};

// One particle request as recorded.
struct Request {
    float x, y, z, vx, vy, vz, accel;
    uint32_t prim[3], env[3], alpha;
    int32_t step;
    float scale;
    uint32_t kind, flags;
};

Request request(const testkit::FakeCall& c) {
    Request r{};
    const auto fl = [](uint32_t w) { return dirura::bits_f32(w); };
    r.x = c.f12, r.y = c.f14, r.z = fl(c.a[2]), r.vx = fl(c.a[3]);
    r.vy = fl(c.stack[0]), r.vz = fl(c.stack[1]), r.accel = fl(c.stack[2]);
    for (int i = 0; i < 3; i++) r.prim[i] = c.stack[3 + i], r.env[i] = c.stack[6 + i];
    r.alpha = c.stack[9];
    r.step = static_cast<int8_t>(c.stack[10] & 0xFF);
    r.scale = fl(c.stack[11]);
    r.kind = c.stack[12], r.flags = c.stack[13];
    return r;
}

// base + (r - centre) / 100 in double precision, rounded.
float offset(float base, uint32_t r, int32_t centre) {
    return static_cast<float>(static_cast<double>(base) +
                              static_cast<double>(static_cast<int32_t>(r) - centre) / 100.0);
}

TEST_F(EffectSpraysTest, EachSprayFollowsItsScheduleAndEndsAfterItsLastFrame) {
    struct Case {
        const char* name;
        uint32_t fn;
        std::vector<unsigned> particles;                    // per frame, from frame 0
        std::map<unsigned, std::vector<uint32_t>> effects;  // kinds started, by frame
    };
    const Case cases[] = {
        {"green_spray", co::effect_update_green_spray, {7, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, {}},
        {"green_spray_wide", co::effect_update_green_spray_wide, {10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}},
        {"teal_fire",
         co::effect_update_teal_fire,
         {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2},
         {{0, {21, 20}}, {4, {21}}, {8, {21}}}},
        {"teal_fire_wide",
         co::effect_update_teal_fire_wide,
         {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2},
         {{0, {21, 20}}, {4, {21}}, {8, {21}}}},
        {"yellow_flame", co::effect_update_yellow_flame, {2, 0, 1, 0, 1, 0, 1, 0, 1}, {{0, {26, 27}}}},
        {"embers", co::effect_update_embers, {2, 0, 1, 0, 2, 0}, {}},
        {"grey_ring", co::effect_update_grey_ring, {13, 0, 0, 0, 1}, {}},
        {"red_spray", co::effect_update_red_spray, {9}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put16(kEffect + 0x3C, 0);
        const size_t first_particle = particle_->count(), first_spawn = spawn_->count();
        const size_t destroyed = destroy_->count();
        for (unsigned frame = 0; frame < c.particles.size(); frame++) {
            const size_t particles = particle_->count(), spawns = spawn_->count();
            EXPECT_EQ(destroy_->count(), destroyed) << "before frame " << frame;
            update(c.fn);
            EXPECT_EQ(get16(kEffect + 0x3C), frame + 1);
            EXPECT_EQ(particle_->count() - particles, c.particles[frame]) << "frame " << frame;
            std::vector<uint32_t> kinds;
            for (size_t i = spawns; i < spawn_->count(); i++) kinds.push_back(spawn_->call(i).stack[2]);
            const auto expected = c.effects.find(frame);
            EXPECT_EQ(kinds, expected == c.effects.end() ? std::vector<uint32_t>{} : expected->second)
                << "frame " << frame;
        }
        ASSERT_EQ(destroy_->count(), destroyed + 1);
        EXPECT_EQ(destroy_->call(destroyed).a[0], kEffect);
        EXPECT_EQ(call_log().back(), sym::process_destroy);  // after the frame's emissions
        for (size_t i = first_particle; i < particle_->count(); i++) EXPECT_EQ(particle_->call(i).stack[13], 0u);
        for (size_t i = first_spawn; i < spawn_->count(); i++) {
            const auto& s = spawn_->call(i);
            EXPECT_EQ(s.f12, kX);
            EXPECT_EQ(s.f14, kY);
            EXPECT_EQ(s.a[2], f32_bits(kZ));
            EXPECT_EQ(s.a[3], 0u);
            EXPECT_EQ(s.stack[0], 0u);
            EXPECT_EQ(s.stack[1], 0u);
        }
    }
}

TEST_F(EffectSpraysTest, RedSprayOnlyCountsAfterFrameZeroAndTheOthersEndAtOrPastTheirLastFrame) {
    put16(kEffect + 0x3C, 1);
    update(co::effect_update_red_spray);
    EXPECT_EQ(particle_->count(), 0u);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(get16(kEffect + 0x3C), 2u);

    // The sprays with an "at or past" end still end when preset beyond it;
    // the green sprays and teal fires end only on frame 10 itself.
    struct Case {
        uint32_t fn, timer, destroyed;
    };
    for (const Case& c : {Case{co::effect_update_yellow_flame, 9, 1}, Case{co::effect_update_embers, 7, 1},
                          Case{co::effect_update_grey_ring, 12, 1}, Case{co::effect_update_green_spray, 11, 0},
                          Case{co::effect_update_teal_fire, 11, 0}}) {
        put16(kEffect + 0x3C, static_cast<uint16_t>(c.timer));
        const size_t before = destroy_->count();
        update(c.fn);
        EXPECT_EQ(destroy_->count() - before, c.destroyed) << c.timer;
    }
}

TEST_F(EffectSpraysTest, GreenSprayFrameZeroDrawsEachSparkThenTheGlow) {
    update(co::effect_update_green_spray);
    // Six sparks of three draws each, then the glow's position and scale.
    std::vector<uint32_t> expected(18, 200);
    expected.insert(expected.end(), {400, 400, 400, 20});
    EXPECT_EQ(draws_, expected);
    ASSERT_EQ(particle_->count(), 7u);
    for (unsigned i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        const Request r = request(particle_->call(i));
        EXPECT_EQ(r.x, kX);
        EXPECT_EQ(r.y, kY);
        EXPECT_EQ(r.z, kZ);
        EXPECT_EQ(r.vx, static_cast<float>((static_cast<double>(drawn(3 * i)) - 100) / 100.0));
        EXPECT_EQ(r.vy, static_cast<float>((static_cast<double>(drawn(3 * i + 1)) - 50) / 100.0));
        EXPECT_EQ(r.vz, static_cast<float>(-((static_cast<double>(drawn(3 * i + 2)) - 100) / 100.0)));
        EXPECT_EQ(r.accel, cf(0x04));
        const bool white = i % 2 == 0;
        EXPECT_EQ(r.prim[0], white ? 255u : 0u);
        EXPECT_EQ(r.prim[1], 255u);
        EXPECT_EQ(r.prim[2], white ? 255u : 0u);
        EXPECT_EQ(r.env[0], white ? 20u : 0u);
        EXPECT_EQ(r.env[1], white ? 255u : 64u);
        EXPECT_EQ(r.env[2], white ? 118u : 0u);
        EXPECT_EQ(r.alpha, 220u);
        EXPECT_EQ(r.step, -14);
        EXPECT_EQ(r.scale, cf(0x00));
        EXPECT_EQ(r.kind, 21u);
    }
    const Request glow = request(particle_->call(6));
    EXPECT_EQ(glow.x, offset(kX, drawn(18), 200));
    EXPECT_EQ(glow.y, offset(kY, drawn(19), 200));
    EXPECT_EQ(glow.z, offset(kZ, drawn(20), 200));
    EXPECT_EQ(glow.vx, 0.0f);
    EXPECT_EQ(glow.alpha, 120u);
    EXPECT_EQ(glow.step, -4);
    EXPECT_EQ(glow.scale, static_cast<float>(drawn(21) / cd(0x08) + cd(0x10)));
    EXPECT_EQ(glow.kind, 0u);
}

TEST_F(EffectSpraysTest, TealFireDrawsTheTealColoursInOrderAndTheOrangeFlameAfterIt) {
    struct Case {
        uint32_t fn, n, teal_scale, orange_scale, teal_divisor, orange_divisor;
    };
    for (const Case& c : {Case{co::effect_update_teal_fire, 1000, 40, 20, 0x38, 0x48},
                          Case{co::effect_update_teal_fire_wide, 1400, 60, 40, 0x58, 0x68}}) {
        SCOPED_TRACE(c.n);
        draws_.clear();
        const size_t base = particle_->count();
        put16(kEffect + 0x3C, 0);
        update(c.fn);
        EXPECT_EQ(draws_, (std::vector<uint32_t>{c.n, c.n, c.n, 60, 40, 40, c.teal_scale, c.n, c.n, c.n, 40, 40,
                                                 c.orange_scale}));
        ASSERT_EQ(particle_->count(), base + 2);
        const Request teal = request(particle_->call(base));
        const auto h = static_cast<int32_t>(c.n / 2);
        EXPECT_EQ(teal.x, offset(kX, drawn(0), h));
        EXPECT_EQ(teal.z, offset(kZ, drawn(2), h));
        EXPECT_EQ(teal.env[0], 20 + drawn(3));
        EXPECT_EQ(teal.env[1], 215 + drawn(4));
        EXPECT_EQ(teal.env[2], 118 + drawn(5));
        EXPECT_EQ(teal.scale, static_cast<float>(drawn(6) / cd(c.teal_divisor) + cd(c.teal_divisor + 8)));
        EXPECT_EQ(teal.alpha, 160u);
        EXPECT_EQ(teal.kind, 16u);
        const Request orange = request(particle_->call(base + 1));
        EXPECT_EQ(orange.y, offset(kY, drawn(8), h));
        EXPECT_EQ(orange.prim[1], 142 + drawn(10));
        EXPECT_EQ(orange.env[0], 148u);
        EXPECT_EQ(orange.env[1], drawn(11));
        EXPECT_EQ(orange.scale, static_cast<float>(drawn(12) / cd(c.orange_divisor) + cd(c.orange_divisor + 8)));
        EXPECT_EQ(orange.alpha, 120u);
        EXPECT_EQ(orange.kind, 5u);
    }
}

TEST_F(EffectSpraysTest, YellowFlameAndEmbersPlaceTheirFlames) {
    put16(kEffect + 0x3C, 2);
    update(co::effect_update_yellow_flame);
    EXPECT_EQ(draws_, (std::vector<uint32_t>{1600, 600, 1600, 40, 40, 20}));
    ASSERT_EQ(particle_->count(), 1u);
    const Request flame = request(particle_->call(0));
    EXPECT_EQ(flame.x, offset(kX, drawn(0), 800));
    EXPECT_EQ(flame.y, offset(kY + 3.0f, drawn(1), 0));  // the 3.0 added in single precision first
    EXPECT_EQ(flame.prim[1], 200 + drawn(3));
    EXPECT_EQ(flame.prim[2], 30u);
    EXPECT_EQ(flame.env[1], 60 + drawn(4));
    EXPECT_EQ(flame.scale, static_cast<float>(drawn(5) / cd(0xC8) + cd(0xD0)));
    EXPECT_EQ(flame.kind, 13u);

    // The frame-0 glow sits 4.0 above the centre.
    put16(kEffect + 0x3C, 0);
    update(co::effect_update_yellow_flame);
    const Request glow = request(particle_->call(1));
    EXPECT_EQ(glow.y, kY + 4.0f);
    EXPECT_EQ(glow.scale, cf(0xC0));
    EXPECT_EQ(glow.kind, 6u);

    // Embers on frame 4: the low one, then the rising one.
    const size_t base = draws_.size(), first = particle_->count();
    put16(kEffect + 0x3C, 4);
    update(co::effect_update_embers);
    EXPECT_EQ(std::vector<uint32_t>(draws_.begin() + static_cast<long>(base), draws_.end()),
              (std::vector<uint32_t>{1000, 1000, 1000, 40, 40, 20, 800, 800, 800, 40, 40, 40}));
    ASSERT_EQ(particle_->count(), first + 2);
    const Request rising = request(particle_->call(first + 1));
    EXPECT_EQ(rising.x, offset(kX, drawn(base + 6), 400));
    EXPECT_EQ(rising.vy, cf(0x120));
    EXPECT_EQ(rising.scale, static_cast<float>(drawn(base + 11) / cd(0x128) + cd(0x130)));
    EXPECT_EQ(request(particle_->call(first)).vy, 0.0f);
}

TEST_F(EffectSpraysTest, GreyRingSpreadsThirteenParticlesOverAlmostAFullTurn) {
    std::vector<uint32_t> sines;
    fake(sym::angle_sin).does([&](uint8_t*, MipsContext* c) {
        sines.push_back(static_cast<uint32_t>(c->r4));
        c->f0.fl = sine(c->r4);
    });
    update(co::effect_update_grey_ring);
    ASSERT_EQ(sines.size(), 13u);
    ASSERT_EQ(particle_->count(), 13u);
    for (uint32_t k = 0; k < 13; k++) {
        EXPECT_EQ(sines[k], 682 * k);
        const Request r = request(particle_->call(k));
        EXPECT_EQ(r.y, kY + 3.0f);
        EXPECT_EQ(r.vx, static_cast<float>(static_cast<double>(sine(682 * k)) * 0.5));
        EXPECT_EQ(r.vz, static_cast<float>(static_cast<double>(sine(682 * k + 0x800)) * 0.5));
        EXPECT_EQ(r.env[0], 128u);
        EXPECT_EQ(r.alpha, 120u);
        EXPECT_EQ(r.scale, cf(0x138));
        EXPECT_EQ(r.kind, 12u);
    }
    EXPECT_TRUE(draws_.empty());
}

TEST_F(EffectSpraysTest, VioletBurstSparksFlyBackAndTheSpritesFadeOutByAlpha) {
    putf(kSlot + 0x18, 1.0f);
    putf(kSlot + 0x100 + 0x18, 2.0f);
    putd(kConstants + 0x100, 0.1);
    putd(kConstants + 0x108, 0.3);
    put8(kSlot + 0x4B, 255);
    update(co::effect_update_violet_burst);
    ASSERT_EQ(particle_->count(), 16u);
    EXPECT_EQ(draws_.size(), 48u);
    const Request first = request(particle_->call(0));
    EXPECT_EQ(first.vx, static_cast<float>(-(static_cast<double>(drawn(0)) / 100.0) - 5.0));
    EXPECT_EQ(first.vy, static_cast<float>((static_cast<double>(drawn(1)) - 250) / 100.0));
    EXPECT_EQ(first.vz, static_cast<float>((static_cast<double>(drawn(2)) - 300) / 100.0));
    EXPECT_EQ(first.env[0], 100u);
    EXPECT_EQ(first.env[2], 255u);
    EXPECT_EQ(first.step, -12);
    EXPECT_EQ(first.accel, cf(0xFC));
    EXPECT_EQ(first.scale, cf(0xF8));
    const float grown = static_cast<float>(1.0 + 0.1), grown_second = static_cast<float>(2.0 + 0.3);
    for (uint32_t axis : {0x18u, 0x1Cu, 0x20u}) {
        EXPECT_EQ(getf(kSlot + axis), grown);
        EXPECT_EQ(getf(kSlot + 0x100 + axis), grown_second);
    }

    // 239, 223, ..., 31 and then 15, which ends it; sprite 1 copies sprite 0.
    unsigned updates = 1;
    while (destroy_->count() == 0 && updates < 40) {
        EXPECT_EQ(get8(kSlot + 0x4B), 255 - 16 * updates);
        EXPECT_EQ(get8(kSlot + 0x100 + 0x4B), 255 - 16 * updates);
        update(co::effect_update_violet_burst);
        updates++;
    }
    EXPECT_EQ(updates, 15u);
    EXPECT_EQ(get8(kSlot + 0x4B), 15u);
    EXPECT_EQ(particle_->count(), 16u);
}

TEST_F(EffectSpraysTest, AngleStreamPassesItsDrawAsTheVelocityAndFadesItsSpriteInTo240) {
    struct Case {
        uint8_t from, to;
    };
    for (const Case& c : {Case{0, 4}, Case{236, 240}, Case{238, 242}, Case{242, 242}, Case{255, 255}}) {
        put8(kSlot + 0x4B, c.from);
        update(co::effect_update_angle_stream);
        EXPECT_EQ(get8(kSlot + 0x4B), c.to) << int{c.from};
    }
    EXPECT_EQ(draws_, std::vector<uint32_t>(5, 0x2000));
    ASSERT_EQ(spawn_->count(), 5u);
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(spawn_->call(i).a[3], f32_bits(static_cast<float>(drawn(i))));
        EXPECT_EQ(spawn_->call(i).stack[2], 24u);
    }

    // 61 effects in all: the update of frame 60 still starts one, then ends.
    put16(kEffect + 0x3C, 0);
    for (int i = 0; i < 61; i++) {
        EXPECT_EQ(destroy_->count(), 0u) << i;
        update(co::effect_update_angle_stream);
    }
    EXPECT_EQ(spawn_->count(), 5u + 61u);
    EXPECT_EQ(destroy_->count(), 1u);
}

}  // namespace
