// The 16-bit random draw: the bound and the result are both cut to 16 bits.
#include <gtest/gtest.h>

#include "sym/battle.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class RandomDrawTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
};

TEST_F(RandomDrawTest, PassesTheLowHalfOfTheBoundAndCutsTheResult) {
    struct Case {
        uint32_t n, drawn, bound, result;
    };
    uint32_t drawn = 0;
    auto& draw = fake(sym::random_below).does([&](uint8_t*, MipsContext* x) { x->r2 = drawn; });
    size_t calls = 0;
    for (const Case& c : {Case{5, 3, 5, 3}, Case{0x10005, 4, 5, 4}, Case{0xFFFF000A, 0x12345, 10, 0x2345}}) {
        SCOPED_TRACE(c.n);
        drawn = c.drawn;
        EXPECT_EQ(call(sym::battle::random_below_u16, {c.n}), c.result);
        ASSERT_EQ(draw.count(), ++calls);
        EXPECT_EQ(draw.call(calls - 1).a[0], c.bound);
    }
}

}  // namespace
