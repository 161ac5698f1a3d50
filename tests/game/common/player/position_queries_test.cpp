// The player's radius test, its readiness and the animation offset step.
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace player_test {
namespace {

class PositionQueriesTest : public PlayerTest {
protected:
    uint32_t within(float x, float z, float radius) {
        GameTest::ctx()->f12.fl = x;
        GameTest::ctx()->f14.fl = z;
        return call(sym::common::player_within_radius, {0, 0, f32_bits(radius)});
    }
    void offset(float x, float y, float z) {
        putf(gs(0x438), x);
        putf(gs(0x43C), y);
        putf(gs(0x440), z);
    }
};

TEST_F(PositionQueriesTest, WithinRadiusOnTheGroundPlane) {
    place(3.0f, 500.0f, 4.0f);
    struct Case {
        float x, z, radius;
        uint32_t want;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 5.0f, 1},        // on the circle
        {0.0f, 0.0f, 4.9999995f, 0},  // just outside
        {3.0f, 4.0f, 0.0f, 1},        // on the point, y ignored
        {3.0f, 4.0f, -1.0f, 0},       // a negative radius holds nothing
        {-3.0f, -4.0f, 10.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.z << " " << c.radius);
        EXPECT_EQ(within(c.x, c.z, c.radius), c.want);
    }
}

TEST_F(PositionQueriesTest, WithoutAPlayerObjectNothingIsWithin) {
    put32(gs(0xE0), 0);
    EXPECT_EQ(within(0.0f, 0.0f, 1000.0f), 0u);
}

TEST_F(PositionQueriesTest, ReadyNeedsThePlayerObjectAndTheReadyByte) {
    put8(kLive + 0x63, 0);
    EXPECT_EQ(call(sym::common::live_is_ready), 0u);
    put8(kLive + 0x63, 3);
    EXPECT_EQ(call(sym::common::live_is_ready), 1u);
    put32(gs(0xE0), 0);
    EXPECT_EQ(call(sym::common::live_is_ready), 0u);
}

TEST_F(PositionQueriesTest, AnimationOffsetWithinItsLimit) {
    place(10.0f, 20.0f, 30.0f);
    offset(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(call(sym::common::process_add_animation_offset, {kLive, f32_bits(0.0f)}), 1u);
    EXPECT_EQ(getf(kModel + 4), 10.0f);

    offset(2.0f, 3.0f, 6.0f);  // length 7
    EXPECT_EQ(call(sym::common::process_add_animation_offset, {kLive, f32_bits(7.0f)}), 1u);
    EXPECT_EQ(getf(kModel + 4), 12.0f);
    EXPECT_EQ(getf(kModel + 8), 23.0f);
    EXPECT_EQ(getf(kModel + 12), 36.0f);

    const auto before = snapshot();
    EXPECT_EQ(call(sym::common::process_add_animation_offset, {kLive, f32_bits(6.5f)}), 0u);
    expect_only_changed(before, {});
}

}  // namespace
}  // namespace player_test
