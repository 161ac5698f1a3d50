// Flag-gated particle emitters: the dispatcher's wait and choice of variant,
// and each variant's particles frame by frame (their frames, random draws,
// places, colours, sizes and kinds) until the flag is cleared and the emitter
// parks.
#include <gtest/gtest.h>

#include "placed_fixture.h"

namespace placed_test {
namespace {

constexpr uint16_t kFlag = 500;

class EmitterTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        particle_ = &fake(sym::spawn_positioned_process).records_stack(14).returns(1);
        put16(kSpawn + 0x10, kFlag);
        put_spawn_position(100, 200, -300);
        putf(sym::emitter_drift_start_x, 100.0f);
        putf(sym::emitter_drift_slow_start_x, 50.0f);
        putd(sym::emitter_drift_grey_dx, 1.5);
        putd(sym::emitter_drift_grey_dz, -0.5);
        putd(sym::emitter_drift_bright_dx, 2.0);
        putd(sym::emitter_drift_bright_dz, 0.25);
        putd(sym::emitter_drift_slow_dx, 0.125);
        putd(sym::emitter_drift_slow_dz, 0.0625);
        putf(sym::emitter_drift_slow_velocity_z, 0.3f);
        putf(sym::emitter_burst_scale_b, 0.6f);
        putf(sym::emitter_burst_scale_c, 0.4f);
        flags_ = {kFlag};
    }

    void variant(uint16_t v) { put16(kSpawn + 0x12, v); }

    // A particle's arguments 4 to 17 (the stack words).
    struct Expected {
        float x, y, z;
        std::vector<uint32_t> colours;  // arguments 7 to 13
        float scale;
        uint32_t type;
        float vx = 0.0f, vz = 0.0f;
    };
    void expect_particle(size_t i, const Expected& e) {
        SCOPED_TRACE(testing::Message() << "particle " << i);
        ASSERT_LT(i, particle_->count());
        const testkit::FakeCall& c = particle_->call(i);
        EXPECT_EQ(c.f12, e.x);
        EXPECT_EQ(c.f14, e.y);
        EXPECT_EQ(bits_f32(c.a[2]), e.z);
        EXPECT_EQ(bits_f32(c.a[3]), e.vx);
        std::vector<uint32_t> rest = {0, f32_bits(e.vz), 0};
        rest.insert(rest.end(), e.colours.begin(), e.colours.end());
        rest.insert(rest.end(), {8, f32_bits(e.scale), e.type, 0});
        EXPECT_EQ(c.stack, rest);
    }
    static std::vector<uint32_t> grey() { return {75, 75, 75, 50, 50, 50, 128}; }
    static std::vector<uint32_t> bright(uint32_t e, uint32_t g1, uint32_t g2, uint32_t g3) {
        return {255, 255, e, g1 + 224, g2, g3, 255};
    }

    testkit::Fake* particle_;
};

TEST_F(EmitterTest, TheDispatcherWaitsForTheFlagAndStartsTheVariant) {
    struct Case {
        uint16_t variant;
        uint32_t next;
    };
    const Case cases[] = {{0, sym::flag_emitter_drift},       {1, sym::flag_emitter_drift_slow},
                          {2, sym::flag_emitter_burst},       {3, sym::flag_emitter_point},
                          {4, sym::flag_emitter_point_alt},   {5, sym::func_80137D00_10304D0},
                          {0x100, sym::func_80137D00_10304D0}};
    put16(kSpawn + 0x16, 41);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        for (uint32_t a = 0x94; a < 0xA0; a += 4) put32(kProcess + a, 0);
        variant(c.variant);
        flags_.clear();
        start(sym::func_80137D00_10304D0);
        frames(2);
        EXPECT_EQ(handler(), sym::func_80137D00_10304D0);
        flags_ = {kFlag};
        frames();
        EXPECT_EQ(handler(), c.next);
        EXPECT_EQ(getf(kProcess + 0x94), c.variant == 0 ? 100.0f : c.variant == 1 ? 50.0f : 0.0f);
        EXPECT_EQ(getf(kProcess + 0x98), c.variant <= 1 ? -996.0f : 0.0f);
        EXPECT_EQ(get16(kProcess + 0x9E), c.variant == 0 ? 41 : 0);
    }
    EXPECT_EQ(flag_->call().a[0], kFlag);
    EXPECT_EQ(particle_->count(), 0u);
}

TEST_F(EmitterTest, TheDriftingStreamMovesItsPointOnEverySecondFrame) {
    put16(kSpawn + 0x16, 1);
    variant(0);
    start(sym::func_80137D00_10304D0);
    frames();
    // Frame 1 (counter 2): grey; frame 2: none; frame 3: bright of kind 2.
    answers_ = {4, 4, 6, 8, 10, 6, 1, 2, 3, 100, 5, 6, 7, 12};
    frames(3);
    EXPECT_EQ(draws_, (std::vector<uint32_t>{123, 20, 20, 20, 15, 123, 20, 20, 20, 128, 31, 31, 31, 15}));
    ASSERT_EQ(particle_->count(), 2u);
    const float x1 = static_cast<float>(100.0f + 1.5), z1 = static_cast<float>(-996.0f - 0.5);
    expect_particle(0, {(x1 + 4.0f) - 10.0f, 16.0f, (z1 + 8.0f) - 10.0f, grey(), static_cast<float>(10 / 20.0), 10});
    const float x2 = static_cast<float>(x1 + 2.0), z2 = static_cast<float>(z1 + 0.25);
    expect_particle(
        1, {(x2 + 1.0f) - 10.0f, 12.0f, (z2 + 3.0f) - 10.0f, bright(100, 5, 6, 7), static_cast<float>(12 / 40.0), 12});
    EXPECT_EQ(getf(kProcess + 0x94), x2);
    EXPECT_EQ(getf(kProcess + 0x98), z2);
    EXPECT_EQ(get16(kProcess + 0x9C), 0xFFFE);
    EXPECT_EQ(get16(kProcess + 0x9E), 4);
    EXPECT_EQ(handler(), sym::flag_emitter_drift);

    // The flag cleared: it parks on the next frame and stays parked when the
    // flag comes back.
    flags_.clear();
    frames(1);
    EXPECT_EQ(handler(), sym::func_801381C4_1030994);
    flags_ = {kFlag};
    frames(4);
    EXPECT_EQ(particle_->count(), 2u);
}

TEST_F(EmitterTest, AGreyFrameDelaysTheStopOfTheDriftingStream) {
    variant(0);
    start(sym::flag_emitter_drift);
    put16(kProcess + 0x9E, 1);
    flags_.clear();
    frames();  // counter 2, grey (all draws 0): no flag test
    EXPECT_EQ(handler(), sym::flag_emitter_drift);
    EXPECT_EQ(particle_->count(), 1u);
    frames();
    EXPECT_EQ(handler(), sym::func_801381C4_1030994);
}

TEST_F(EmitterTest, TheSlowStreamMakesAParticleOnEveryEighthFrame) {
    variant(1);
    start(sym::func_80137D00_10304D0);
    frames();
    answers_ = {9, 1, 2, 3, 5};
    frames(7);
    EXPECT_EQ(particle_->count(), 0u);
    EXPECT_EQ(flag_->count(), 8u);  // the flag is tested on every frame
    frames();
    ASSERT_EQ(particle_->count(), 1u);
    EXPECT_EQ(draws_, (std::vector<uint32_t>{128, 31, 31, 31, 15}));
    const float x = static_cast<float>(50.0f + 0.125), z = static_cast<float>(-996.0f + 0.0625);
    Expected e{x, 10.0f, z, bright(9, 1, 2, 3), static_cast<float>(5 / 10.0), 5};
    e.vx = -0.152f;
    e.vz = 0.3f;
    expect_particle(0, e);
    EXPECT_EQ(get16(kProcess + 0x9C), 0xFFFF);
    frames(8);
    EXPECT_EQ(particle_->call(1).stack[12], 4u);  // 0xFFFE: kind 4
    flags_.clear();
    frames();
    EXPECT_EQ(handler(), sym::func_801383C0_1030B90);
}

TEST_F(EmitterTest, TheBurstMakesFourParticlesOnce) {
    variant(2);
    start(sym::func_80137D00_10304D0);
    frames();
    answers_ = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    frames();
    EXPECT_EQ(handler(), sym::func_801387C0_1030F90);
    ASSERT_EQ(particle_->count(), 4u);
    EXPECT_EQ(draws_.size(), 12u);
    expect_particle(0, {10.0f, 20.0f, -30.0f, bright(1, 2, 3, 4), 1.0f, 14});
    expect_particle(1, {10.0f, 40.0f, -30.0f, bright(5, 6, 7, 8), 0.6f, 11});
    expect_particle(2, {10.0f, 20.0f, -30.0f, bright(9, 10, 11, 12), 0.4f, 8});
    expect_particle(3, {10.0f, 40.0f, -30.0f, grey(), 1.0f, 10});
    flags_.clear();
    frames(3);
    EXPECT_EQ(particle_->count(), 4u);
    EXPECT_EQ(handler(), sym::func_801387C0_1030F90);
}

TEST_F(EmitterTest, ThePointStreamsMakeAParticleOnEveryThirdFrame) {
    struct Case {
        uint16_t variant;
        uint32_t handler, parked, grey_type, bright_types[3];
    };
    const Case cases[] = {
        {3, sym::flag_emitter_point, sym::func_80138B84_1031354, 10, {9, 12, 13}},
        {4, sym::flag_emitter_point_alt, sym::func_80138F48_1031718, 2, {1, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        const size_t before = particle_->count();
        put16(kProcess + 0x9C, 0);
        put16(kProcess + 0x9E, 0);
        variant(c.variant);
        flags_ = {kFlag};
        start(c.handler);
        // Frame 3: grey; frames 6, 9, 12: bright of kinds 1, 2, 3.
        answers_ = {4, 1, 2, 3, 6};
        for (uint32_t m = 1; m <= 3; m++) answers_.insert(answers_.end(), {m + 4, 0, 0, 0, 1, 0, 0, 0, 9});
        frames(2);
        EXPECT_EQ(particle_->count(), before);
        frames(10);
        ASSERT_EQ(particle_->count(), before + 4);
        expect_particle(before,
                        {static_cast<float>((10.0 + 1) - 5.0), static_cast<float>((20.0 + 2) - 5.0),
                         static_cast<float>((-30.0 + 3) - 5.0), grey(), static_cast<float>(6 / 20.0), c.grey_type});
        for (uint32_t m = 1; m <= 3; m++) {
            expect_particle(before + m, {5.0f, 15.0f, -35.0f, bright(1, 0, 0, 0), static_cast<float>(9 / 30.0),
                                         c.bright_types[m - 1]});
        }
        EXPECT_EQ(get16(kProcess + 0x9C), 0xFFFC);
        flags_.clear();
        frames();
        EXPECT_EQ(handler(), c.parked);
    }
}

}  // namespace
}  // namespace placed_test
