// Light fades: the values written at a point of the fade, the call on which the
// duration runs out, the ambient fade's timer, a light number outside the five
// lights, and the interpolation itself.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"
#include "testkit/wide_arith.h"

namespace {

namespace ss = sym::scene_script;
using game::f32_bits;

constexpr double kUnit = 1e6;  // microseconds per second

class LightFadesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        at_least = &fake(ss::scene_timer_elapsed_at_least).returns(0);
        stop = &fake(ss::scene_timer_stop);
        elapsed = &fake(ss::scene_timer_elapsed_us).does([this](uint8_t*, MipsContext* c) { testkit::ret64(c, us); });
        fake(sym::u64_to_double).does(testkit::u64_to_double_model);
        putd(ss::scene_light_fade_unit, kUnit);
        putd(ss::scene_ambient_fade_unit, kUnit);
    }

    // Light fade of light n with timer key 77 over `duration` seconds.
    uint32_t fade(uint32_t n, float duration, const float (&from)[6], const float (&to)[6]) {
        std::vector<uint32_t> w = {n, 77, f32_bits(duration)};
        for (int i = 0; i < 3; i++) w.push_back(f32_bits(from[i]));
        for (int i = 0; i < 3; i++) w.push_back(f32_bits(to[i]));
        for (int i = 3; i < 6; i++) w.push_back(f32_bits(from[i]));
        for (int i = 3; i < 6; i++) w.push_back(f32_bits(to[i]));
        game::GuestCall c(rdram(), ctx());
        for (unsigned i = 0; i < w.size(); i++) c.a(i, w[i]);
        return c.call(ss::scene_lights_fade).v0();
    }
    uint32_t ambient(float duration, const float (&from)[3], const float (&to)[3]) {
        game::GuestCall c(rdram(), ctx());
        c.f12(duration).f14(from[0]).a(2, f32_bits(from[1])).a(3, f32_bits(from[2]));
        for (unsigned i = 0; i < 3; i++) c.a(4 + i, f32_bits(to[i]));
        return c.call(ss::scene_ambient_fade).v0();
    }
    static uint32_t light(uint32_t n) { return ss::scene_lights + 8 + 16 * n; }
    std::vector<int> bytes(uint32_t a, uint32_t n, bool is_signed) const {
        std::vector<int> out;
        for (uint32_t i = 0; i < n; i++) out.push_back(is_signed ? static_cast<int8_t>(get8(a + i)) : get8(a + i));
        return out;
    }

    testkit::Fake* at_least = nullptr;
    testkit::Fake* stop = nullptr;
    testkit::Fake* elapsed = nullptr;
    uint64_t us = 0;
};

TEST_F(LightFadesTest, WritesTheColourAndDirectionReached) {
    struct Case {
        uint64_t us;  // of a 2-second fade
        std::vector<int> colour, direction;
    };
    // Colour 0 -> 255, 10 -> 20, 200 -> 0; direction -100 -> 100, 0 -> -128, 50 -> 50.
    const float from[6] = {0, 10, 200, -100, 0, 50}, to[6] = {255, 20, 0, 100, -128, 50};
    const Case cases[] = {
        {1000000, {127, 15, 100}, {0, -64, 50}},  // t = 0.5: a direction of 0 is written as 1
        {500000, {63, 12, 150}, {-50, -32, 50}},  // t = 0.25
        {0, {0, 10, 200}, {-100, 1, 50}},
        {1999999, {254, 19, 0}, {99, -127, 50}},  // -127.99 truncates to -127
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        us = c.us;
        EXPECT_EQ(fade(2, 2.0f, from, to), 0u) << c.us;
        std::vector<int> dir = c.direction;
        for (int& d : dir)
            if (d == 0) d = 1;
        EXPECT_EQ(bytes(light(2), 3, false), c.colour) << c.us;
        EXPECT_EQ(bytes(light(2) + 4, 3, false), c.colour) << c.us;
        EXPECT_EQ(bytes(light(2) + 8, 3, true), dir) << c.us;
        ASSERT_EQ(at_least->count(), 1u);
        EXPECT_EQ(at_least->call().a[0], 1u);
        EXPECT_EQ(at_least->call().a[1], 77u);
        EXPECT_EQ(at_least->call().a[2], f32_bits(2.0f));
        ASSERT_EQ(elapsed->count(), 1u);
        EXPECT_EQ(elapsed->call().a[0], 1u);
        EXPECT_EQ(elapsed->call().a[1], 77u);
        EXPECT_EQ(stop->count(), 0u);
    }
}

TEST_F(LightFadesTest, TheCallOnWhichTheDurationRunsOutWritesNothing) {
    const float from[6] = {0, 0, 0, 1, 1, 1}, to[6] = {255, 255, 255, 9, 9, 9};
    at_least->returns(1);
    us = 5000000;
    const auto before = snapshot();
    EXPECT_EQ(fade(1, 2.0f, from, to), 1u);
    expect_only_changed(before, {});
    ASSERT_EQ(stop->count(), 1u);
    EXPECT_EQ(stop->call().a[0], 1u);
    EXPECT_EQ(stop->call().a[1], 77u);
    EXPECT_EQ(elapsed->count(), 0u);
}

// A light outside 0 to 4 is not written, but the fade still runs to its end.
TEST_F(LightFadesTest, ALightOutsideTheFiveIsNotWrittenButTheFadeEnds) {
    const float from[6] = {0, 0, 0, 1, 1, 1}, to[6] = {255, 255, 255, 9, 9, 9};
    us = 1000000;
    for (uint32_t n : {5u, 0xFFFFFFFFu}) {
        const auto before = snapshot();
        EXPECT_EQ(fade(n, 2.0f, from, to), 0u);
        expect_only_changed(before, {});
    }
    at_least->returns(1);
    EXPECT_EQ(fade(5, 2.0f, from, to), 1u);
    EXPECT_EQ(stop->count(), 1u);
}

TEST_F(LightFadesTest, AmbientFadeUsesItsOwnTimerAndUnit) {
    putd(ss::scene_ambient_fade_unit, 1000.0);  // milliseconds, to tell the units apart
    us = 1500;
    const float from[3] = {100, 0, 255}, to[3] = {0, 255, 255};
    for (uint32_t a = ss::scene_lights + 8; a < ss::scene_lights + 88; a++) put8(a, 0xEE);
    const auto before = snapshot();
    EXPECT_EQ(ambient(3.0f, from, to), 0u);  // t = 0.5
    expect_only_changed(before, {{ss::scene_lights, ss::scene_lights + 8}});
    EXPECT_EQ(bytes(ss::scene_lights, 8, false), (std::vector<int>{50, 127, 255, 0, 50, 127, 255, 0}));
    EXPECT_EQ(at_least->call().a[0], 1u);
    EXPECT_EQ(at_least->call().a[1], 22232u);
    EXPECT_EQ(at_least->call().a[2], f32_bits(3.0f));
    EXPECT_EQ(elapsed->call().a[1], 22232u);

    at_least->returns(1);
    const auto done = snapshot();
    EXPECT_EQ(ambient(3.0f, from, to), 1u);
    expect_only_changed(done, {});
    ASSERT_EQ(stop->count(), 1u);
    EXPECT_EQ(stop->call().a[1], 22232u);
}

TEST_F(LightFadesTest, TimerStartsUseClassOne) {
    auto& start = fake(ss::scene_timer_start);
    call(ss::scene_timer_start_class1, {4321});
    call(ss::scene_ambient_fade_start);
    ASSERT_EQ(start.count(), 2u);
    EXPECT_EQ(start.call(0).a[0], 1u);
    EXPECT_EQ(start.call(0).a[1], 4321u);
    EXPECT_EQ(start.call(1).a[0], 1u);
    EXPECT_EQ(start.call(1).a[1], 22232u);
}

TEST_F(LightFadesTest, LerpIsAPlusBMinusATimesT) {
    struct Case {
        float a, b, t, want;
    };
    for (const Case& c : {Case{0, 255, 0.5f, 127.5f}, Case{-100, 100, 0.25f, -50}, Case{3, 3, 7, 3},
                          Case{1, 2, 1.5f, 2.5f}, Case{0.1f, 0.7f, 0.3f, 0.1f + (0.7f - 0.1f) * 0.3f}}) {
        game::GuestCall g(rdram(), ctx());
        EXPECT_EQ(g.f12(c.a).f14(c.b).a(2, f32_bits(c.t)).call(ss::scene_float_lerp).f0(), c.want);
    }
}

}  // namespace
