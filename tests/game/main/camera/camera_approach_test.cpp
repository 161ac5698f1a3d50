// Moving a point and a value toward a target by steps.
#include "camera_shot_fixture.h"

namespace camera_shot_test {
namespace {

class ApproachTest : public CameraShotTest {
protected:
    static constexpr uint32_t kPoint = 0x80500000;

    uint32_t move_point(V3 target, float step) {
        return call(sym::point_move_toward, {kPoint, kPoint + 4, kPoint + 8, game::f32_bits(target.x),
                                             game::f32_bits(target.y), game::f32_bits(target.z), game::f32_bits(step)});
    }
    uint32_t approach(float target, float step) {
        return call(sym::float_approach, {kPoint, game::f32_bits(target), game::f32_bits(step)});
    }
};

TEST_F(ApproachTest, PointStepsTowardOrSnapsOntoItsTarget) {
    struct Case {
        V3 from, target;
        float step;
        uint32_t result;
        V3 want;
    };
    const V3 origin{0.0f, 0.0f, 0.0f}, target{3.0f, 4.0f, 0.0f};
    const Case cases[] = {
        {origin, target, 1.0f, 1, {0.6f, 0.8f, 0.0f}},
        {origin, target, 5.0f, 0, target},  // a step of the whole distance arrives
        {origin, target, 7.0f, 0, target},
        {origin, target, -1.0f, 1, {-0.6f, -0.8f, 0.0f}},  // a negative step moves away
        {{1.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 10.0f}, 2.0f, 1, {1.0f, 2.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        put3(kPoint, c.from);
        EXPECT_EQ(move_point(c.target, c.step), c.result);
        expect_near3(get3(kPoint), c.want, 1e-6f);
    }
}

TEST_F(ApproachTest, NothingToDoWritesNothing) {
    const V3 p{3.0f, 4.0f, 5.0f};
    put3(kPoint, p);
    const auto before = snapshot();
    EXPECT_EQ(move_point({9.0f, 9.0f, 9.0f}, 0.0f), 0u);  // a zero step, away from the target
    EXPECT_EQ(move_point(p, 1.0f), 0u);                   // on the target
    EXPECT_EQ(approach(9.0f, 0.0f), 0u);
    EXPECT_EQ(approach(3.0f, 1.0f), 0u);
    expect_only_changed(before, {});
}

TEST_F(ApproachTest, ValueMovesByTheStepsMagnitudeTowardItsTarget) {
    struct Case {
        float from, target, step;
        uint32_t result;
        float want;
    };
    const Case cases[] = {
        {10.0f, 13.0f, 1.0f, 1, 11.0f}, {10.0f, 13.0f, -1.0f, 1, 11.0f}, {10.0f, 7.0f, 2.0f, 1, 8.0f},
        {10.0f, 7.0f, -2.0f, 1, 8.0f},  {10.0f, 13.0f, 3.0f, 0, 13.0f},  {10.0f, 13.0f, -4.0f, 0, 13.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        putf(kPoint, c.from);
        EXPECT_EQ(approach(c.target, c.step), c.result);
        EXPECT_EQ(getf(kPoint), c.want);
    }
}

}  // namespace
}  // namespace camera_shot_test
