// The process motion steps (velocity, gravity, displacement) and the
// animation wrappers that run only while the animation is active.
#include <gtest/gtest.h>

#include "object_api_fixture.h"

namespace {

using object_api_test::ObjectApiTest;

class MotionStepTest : public ObjectApiTest {
protected:
    void SetUp() override {
        ObjectApiTest::SetUp();
        o_ = put_process(1, true);
    }
    float vy() const { return getf(o_.process + 0x44); }
    Objects o_;
};

TEST_F(MotionStepTest, GravityFallsToTheTerminalSpeed) {
    put32(o_.process + 0x2C, 0x40);
    put8(o_.process + 0x3E, 25);
    for (int f = 1; f <= 12; f++) {
        call(sym::process_apply_gravity, {o_.process});
        EXPECT_EQ(vy(), f <= 10 ? -static_cast<float>(f) : -10.0f) << "frame " << f;
    }
    put32(o_.process + 0x2C, 0);
    putf(o_.process + 0x44, 3.0f);
    call(sym::process_apply_gravity, {o_.process});
    EXPECT_EQ(vy(), 3.0f) << "gravity off";
}

TEST_F(MotionStepTest, VerticalContactKeepsAMinimumFall) {
    struct Case {
        float before;
        uint32_t contact;
        float after;
    };
    // Gravity byte 0: only the minimum fall acts.
    const Case cases[] = {
        {-0.2f, 0x4, -0.5f}, {-0.7f, 0x4, -0.7f}, {0.0f, 0x4, 0.0f}, {0.3f, 0x4, 0.3f}, {-0.2f, 0x0, -0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " contact " << c.contact);
        put32(o_.process + 0x2C, 0x40);
        put32(o_.process + 0x30, c.contact);
        putf(o_.process + 0x44, c.before);
        call(sym::process_apply_gravity, {o_.process});
        EXPECT_EQ(vy(), c.after);
    }
}

TEST_F(MotionStepTest, SceneGravityFallsFasterOnTheFallScenesFloor) {
    struct Case {
        uint16_t scene;
        uint16_t status;
        uint8_t floor;
        float after;
    };
    const Case cases[] = {{17, 0, 17, -1.0f}, {0x111, 0, 17, -1.0f}, {17, 0x80, 17, -0.5f},
                          {17, 0, 16, -0.5f}, {18, 0, 17, -0.5f},    {93, 0, 17, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scene " << c.scene);
        put16(sym::game_state + 0x04, c.scene);
        put16(sym::game_state + 0xEF0, c.status);
        put8(sym::game_state + 0xEF6, c.floor);
        put32(o_.process + 0x2C, 0x40);
        put32(o_.process + 0x30, 0x4);
        putf(o_.process + 0x44, -0.2f);
        call(sym::process_apply_gravity_scene, {o_.process});
        EXPECT_EQ(vy(), c.after);
    }
    uint32_t in_set = 0;
    for (uint32_t s = 0; s < 256; s++) in_set += call(sym::scene_in_fall_set, {s});
    EXPECT_EQ(in_set, 15u);
}

TEST_F(MotionStepTest, VelocityAndDisplacementMoveTheFirstObject) {
    const uint32_t rec = o_.model[0];
    putf(rec + 0x04, 1.0f), putf(rec + 0x08, 2.0f), putf(rec + 0x0C, 3.0f);
    putf(o_.process + 0x40, 0.5f), putf(o_.process + 0x44, -1.0f), putf(o_.process + 0x48, 0.25f);
    putf(sym::game_state + 0x438, 10.0f), putf(sym::game_state + 0x43C, 20.0f), putf(sym::game_state + 0x440, 30.0f);
    put32(o_.process + 0x2C, 0);
    call(sym::process_apply_velocity, {o_.process});
    call(sym::process_apply_displacement, {o_.process});
    EXPECT_EQ(getf(rec + 0x04), 1.0f) << "both steps off";
    put32(o_.process + 0x2C, 0xA0);
    call(sym::process_apply_velocity, {o_.process});
    call(sym::process_apply_displacement, {o_.process});
    EXPECT_EQ(getf(rec + 0x04), 11.5f);
    EXPECT_EQ(getf(rec + 0x08), 21.0f);
    EXPECT_EQ(getf(rec + 0x0C), 33.25f);
    // Velocity falls back to the slot record.
    const auto s = put_process(1, false, 0x80500000);
    put32(s.process + 0x2C, 0x20);
    putf(s.process + 0x40, 2.0f);
    call(sym::process_apply_velocity, {s.process});
    EXPECT_EQ(getf(s.slot[0] + 0x04), 2.0f);
}

TEST_F(MotionStepTest, AnimationWrappersRunOnlyWhileActive) {
    constexpr uint32_t kAnim = 0x80600000;
    for (uint32_t routine : {sym::model_animate_while_active, sym::model_animate_step_while_active}) {
        SCOPED_TRACE(routine);
        const uint32_t step =
            routine == sym::model_animate_while_active ? sym::model_animate_ex : sym::model_animate_blend;
        uint32_t result = 0;
        auto& anim = fake(step).does([&](uint8_t*, MipsContext* c) { c->r2 = result; }).records_stack(3);
        auto run_wrapper = [&] {
            game::GuestCall c(rdram(), ctx());
            c.a(0, sym::process_object_list).a(1, kAnim).a(2, 0x11).a(3, 0x22).stack(4, 0x33).stack(5, 0x44);
            c.stack(6, 0x55).call(routine);
            return c.v0();
        };
        put16(kAnim + 0x78, 0);
        EXPECT_EQ(run_wrapper(), 0u);
        EXPECT_EQ(anim.count(), 0u);
        put16(kAnim + 0x78, 1);
        EXPECT_EQ(run_wrapper(), 1u);
        ASSERT_EQ(anim.count(), 1u);
        const auto& a = anim.call();
        EXPECT_EQ(a.a[1], kAnim);
        EXPECT_EQ(a.a[2], 0x11u);
        EXPECT_EQ(a.stack[0], 0x33u);
        EXPECT_EQ(a.stack[1], 0x44u);
        if (step == sym::model_animate_blend) {
            EXPECT_EQ(a.stack[2], 0x55u);
        }
        result = 1;
        EXPECT_EQ(run_wrapper(), 0u);
        EXPECT_EQ(get16(kAnim + 0x78), 0u);
    }
}

}  // namespace
