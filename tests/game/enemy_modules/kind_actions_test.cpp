// The kind actions that several modules share: the default only, the power
// test, and the cycle of nothing, default and power.
#include "module_fixture.h"

namespace {

using namespace enemy_module_test;

class KindActionsTest : public ModuleTest {
protected:
    static constexpr uint32_t kQ = 0x80302000;
    void act(dirura::GuestFn* fn, uint8_t step, int16_t power) {
        reset();
        put8(kQ + em::kKindActionResult, 0xEE);
        put8(own + em::kKindActionStep, step);
        put16(own + rec::kPower, static_cast<uint16_t>(power));
        args({kQ, own});
        run(fn);
    }
};

TEST_F(KindActionsTest, DefaultAndPowerTestKeepNoStep) {
    act(em::kind_action_a, 2, 100);
    EXPECT_EQ(default_->count(), 1u);
    EXPECT_EQ(get8(own + em::kKindActionStep), 2u);
    act(em::kind_action_b, 2, 100);
    EXPECT_EQ(default_->count(), 0u);
    EXPECT_EQ(get8(kQ + em::kKindActionResult), 1u);
    EXPECT_EQ(get8(own + em::kKindActionStep), 2u);
    act(em::kind_action_b, 0, 99);
    EXPECT_EQ(default_->count(), 1u);
    EXPECT_EQ(get8(kQ + em::kKindActionResult), 0xEEu);
}

TEST_F(KindActionsTest, NothingDefaultPowerCycle) {
    struct Case {
        uint8_t step;
        int16_t power;
        uint8_t step_after;
        size_t defaults;
        uint8_t result;
    };
    const Case cases[] = {{0, 100, 1, 0, 0}, {1, 100, 2, 1, 0xEE}, {2, 100, 0, 0, 2},
                          {2, 99, 0, 0, 0},  {3, 100, 3, 0, 0xEE}, {255, 0, 255, 0, 0xEE}};
    for (const Case& c : cases) {
        act(em::kind_action_c, c.step, c.power);
        EXPECT_EQ(get8(own + em::kKindActionStep), c.step_after) << int(c.step);
        EXPECT_EQ(default_->count(), c.defaults) << int(c.step);
        EXPECT_EQ(get8(kQ + em::kKindActionResult), c.result) << int(c.step);
    }
}

}  // namespace
