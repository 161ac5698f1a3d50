// The light pulse of the scene's first light and the sweep that follows it.
#include <gtest/gtest.h>

#include <cmath>

#include "object_kit_fixture.h"

namespace {

class LightPulseTest : public object_kit_test::ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* ctx) {
            const int32_t a = static_cast<int32_t>(ctx->r4);
            ctx->f0.fl = static_cast<float>(std::cos(a * (2.0 * M_PI / 8192.0)));
        });
        putd(sym::field::field_light_sweep_d1, 100.0);
        putd(sym::field::field_light_sweep_d2, 0.05);  // red stops at 3000
        putd(sym::field::field_light_sweep_d3, 50.0);
        putd(sym::field::field_light_sweep_d4, 60.0);
        putd(sym::field::field_light_sweep_d5, 0.05);  // green moves past 1400
    }
    void frame(uint32_t routine) {
        args({kProcess});
        run_at(routine);
    }
    int16_t s16(uint32_t offset) const { return static_cast<int16_t>(get16(kProcess + offset)); }
    static void expect_light(const testkit::FakeCall& c, uint32_t a, uint32_t b, uint32_t d) {
        EXPECT_EQ(c.a[0], 0u);
        EXPECT_EQ(c.a[1], a);
        EXPECT_EQ(c.a[2], b);
        EXPECT_EQ(c.a[3], d);
    }
};

TEST_F(LightPulseTest, PulseRisesFastFallsSlowlyWrapsAndHandsOverOnTheLastFrame) {
    auto& ambient = fake(sym::light_set_ambient);
    auto& color = fake(sym::light_set_color);
    auto& go = fake(sym::process_goto);
    frame(sym::field::field_light_pulse_start);
    expect_light(ambient.call(0), 20, 20, 50);
    expect_light(color.call(0), 80, 0, 0);
    EXPECT_EQ(s16(0x94), -4096);
    EXPECT_EQ(go.call(0).a[1], sym::field::field_light_pulse_update);

    // First frame at phase -4096: blue 50, red level(-4096 + 4096) = 80.
    frame(sym::field::field_light_pulse_update);
    expect_light(ambient.call(1), 20, 20, 50);
    expect_light(color.call(1), 80, 0, 0);
    EXPECT_EQ(s16(0x94), -4096 + 0x200);
    for (int i = 1; i < 8; i++) frame(sym::field::field_light_pulse_update);
    EXPECT_EQ(s16(0x94), 0);  // risen in 8 frames
    frame(sym::field::field_light_pulse_update);
    expect_light(ambient.call(9), 20, 20, 110);  // cos 0: the brightest blue
    expect_light(color.call(9), 30, 0, 0);
    EXPECT_EQ(s16(0x94), 0x60);

    // A step past 4095 wraps into the negative half.
    put16(kProcess + 0x94, 4032);
    frame(sym::field::field_light_pulse_update);
    EXPECT_EQ(s16(0x94), -4064);
    EXPECT_EQ(go.count(), 1u);

    put16(kProcess + 0x3C, 102);
    frame(sym::field::field_light_pulse_update);
    EXPECT_EQ(go.count(), 1u);
    const int16_t phase = s16(0x94);
    frame(sym::field::field_light_pulse_update);  // the 104th frame
    ASSERT_EQ(go.count(), 2u);
    EXPECT_EQ(go.call(1).a[1], sym::field::field_light_sweep_update);
    EXPECT_EQ(get16(kProcess + 0x3C), 104u);
    EXPECT_EQ(s16(0x90), -4096);
    EXPECT_EQ(s16(0x92), -4096);
    EXPECT_EQ(s16(0x96), 0);
    EXPECT_EQ(s16(0x98), -4096);
    EXPECT_EQ(s16(0x9A), 67);
    EXPECT_EQ(s16(0x94), phase + 0x200);  // the phase keeps its last step
}

TEST_F(LightPulseTest, SweepTurnsTheLightAndRequestsTheSharedProcessOnceGreenPassesHalfway) {
    auto& ambient = fake(sym::light_set_ambient);
    auto& color = fake(sym::light_set_color);
    auto& direction = fake(sym::light_set_direction);
    auto& shared = fake(sym::field::field_spawn_shared_object);
    put16(kProcess + 0x90, static_cast<uint16_t>(-4096));
    put16(kProcess + 0x92, static_cast<uint16_t>(-4096));
    put16(kProcess + 0x94, 0);
    put16(kProcess + 0x96, 0);
    put16(kProcess + 0x98, static_cast<uint16_t>(-4096));
    put16(kProcess + 0x9A, 67);
    put16(kProcess + 0x3C, 104);

    frame(sym::field::field_light_sweep_update);
    // ambient red level(-4096, 100, 20) = 20, green 20, blue level(0, 200, 50) = 250
    expect_light(ambient.call(0), 20, 20, 250);
    expect_light(color.call(0), 80, 0, 0);
    expect_light(direction.call(0), 62, static_cast<uint32_t>(-100), static_cast<uint32_t>(-67));
    EXPECT_EQ(s16(0x90), -4096 + 0x240);
    EXPECT_EQ(s16(0x98), -4096);

    int frames = 1;
    while (s16(0x90) <= 1400) {
        EXPECT_EQ(s16(0x98), -4096) << "green moves only once red has passed 1400";
        frame(sym::field::field_light_sweep_update);
        frames++;
    }
    for (; frames < 36; frames++) frame(sym::field::field_light_sweep_update);
    EXPECT_EQ(s16(0x9A), -110);
    EXPECT_EQ(static_cast<int32_t>(direction.call(35).a[1]), -110);
    EXPECT_EQ(static_cast<int32_t>(direction.call(34).a[1]), -108);
    EXPECT_GE(s16(0x90), 3000);
    EXPECT_LT(s16(0x90), 3000 + 0x60);

    while (s16(0x98) <= -2048) {
        EXPECT_EQ(shared.count(), 0u);
        frame(sym::field::field_light_sweep_update);
    }
    EXPECT_EQ(shared.count(), 1u);
    EXPECT_EQ(get16(kProcess + 0x3C), 2u);
    while (s16(0x98) < 0) frame(sym::field::field_light_sweep_update);
    EXPECT_EQ(s16(0x98), -4096 + 43 * 0x60);
    const size_t requests = shared.count();
    frame(sym::field::field_light_sweep_update);
    EXPECT_EQ(s16(0x98), 32);                 // green stops once it is no longer negative
    EXPECT_EQ(shared.count(), requests + 1);  // requested every frame
    // Final colours: light green level(32, 60, 0), just under 60.
    expect_light(color.calls().back(), 80, 59, 0);
}

}  // namespace
