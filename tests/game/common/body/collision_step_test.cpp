// The body collision step: the contact state shift, the contact bits copy and
// the ground, steep-surface and vertical-speed results of the resolution.
#include <gtest/gtest.h>

#include <cmath>

#include "body_fixture.h"

namespace body_test {
namespace {

class CollisionStepTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        putd(sym::common::body_steepness_limit, 0.5);
        put32(kProcess + 0x2C, 0x100);
        resolve_ = &fake(sym::common::func_801C5A5C_10905AC).does([this](uint8_t*, MipsContext* c) {
            put32(gs(0xEC4), contact_bits_);
            c->r2 = result_;
        });
    }
    void step(uint32_t state, uint32_t result, uint8_t floor_kind = 0, float normal_y = 0.0f, float normal_x = 0.0f) {
        put32(kProcess + 0x30, state);
        putf(kProcess + 0x44, -3.0f);
        put8(gs(0xEF6), floor_kind);
        putf(gs(0xEE4), normal_x);
        putf(gs(0xEE8), normal_y);
        putf(gs(0xEEC), 0.0f);
        result_ = result;
        args({kProcess});
        run_at(sym::common::body_collision_step);
    }
    uint32_t state() { return get32(kProcess + 0x30); }
    float speed() { return getf(kProcess + 0x44); }
    testkit::Fake* resolve_ = nullptr;
    uint32_t contact_bits_ = 0x12345, result_ = 0;
};

TEST_F(CollisionStepTest, BodyThatDoesNotCollideIsLeftAlone) {
    put32(kProcess + 0x2C, 0x2EF);
    step(0x4C, 0x0001);
    EXPECT_EQ(state(), 0x4Cu);
    EXPECT_TRUE(resolve_->calls().empty());
}

TEST_F(CollisionStepTest, StepWithoutCorrectionStillShiftsAndCopies) {
    step(0x4C, 0);
    EXPECT_EQ(state(), 0x42u);
    EXPECT_EQ(get32(kProcess + 0x58), 0x12345u);
    EXPECT_EQ(resolve_->calls().back().a[0], kProcess);
    step(0x0A, 0);
    EXPECT_EQ(state(), 0x00u);
    EXPECT_EQ(speed(), -3.0f);
}

TEST_F(CollisionStepTest, ContactResults) {
    const float kFlat = 1.0f, kSteepY = 0.25f;
    struct Case {
        const char* name;
        uint32_t result;
        uint8_t floor_kind;
        float normal_y, normal_x;
        uint32_t state;
        float speed;
    } cases[] = {
        {"floor lands", 0x0001, 0, 0, 0, 0x4, 0.0f},
        {"soft floor 22 keeps falling", 0x0001, 22, 0, 0, 0x0, -3.0f},
        {"soft floor 26 keeps falling", 0x0001, 26, 0, 0, 0x0, -3.0f},
        {"ceiling stops the rise", 0x0020, 0, 0, 0, 0x0, 0.0f},
        {"ceiling over a soft floor", 0x0020, 26, 0, 0, 0x0, -3.0f},
        {"steep wall", 0x0004, 0, kSteepY, 1.0f, 0x8, -3.0f},
        {"flat wall counts as ground", 0x0002, 0, kFlat, 0, 0x4, 0.0f},
        {"unit y at the limit is ground", 0x0800, 0, 1.0f, std::sqrt(3.0f), 0x4, 0.0f},
        {"flat wall over a soft floor", 0x0002, 22, kFlat, 0, 0x0, -3.0f},
        {"wall without a normal", 0x0004, 0, 0, 0, 0x0, -3.0f},
        {"floor and steep side", 0x0011, 0, -kSteepY, 1.0f, 0xC, 0.0f},
    };
    for (const Case& c : cases) {
        step(0, c.result, c.floor_kind, c.normal_y, c.normal_x);
        EXPECT_EQ(state(), c.state) << c.name;
        EXPECT_EQ(speed(), c.speed) << c.name;
    }
}

}  // namespace
}  // namespace body_test
