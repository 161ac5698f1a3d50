// The compiler runtime's double to unsigned 64-bit conversion of the boot segment.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/kit.h"
#include "testkit/guest.h"

namespace {

class ArithTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
};

TEST_F(ArithTest, DoubleToUnsigned64TruncatesOverTheWholeRange) {
    constexpr double kTwo63 = 9223372036854775808.0;
    constexpr uint64_t kTop = uint64_t{1} << 63;
    const struct {
        double in;
        uint64_t out;
    } cases[] = {
        {0.0, 0},
        {0.99, 0},
        {1.0, 1},
        {59.999, 59},
        {4294967296.5, 0x100000000},     // above 32 bits: v0 holds the high word
        {kTwo63 - 1024.0, kTop - 1024},  // the largest double below 2^63
        {kTwo63, kTop},                  // through the signed range
        {kTwo63 + 4096.0, kTop + 4096},
        {18446744073709549568.0, 0xFFFFFFFFFFFFF800},  // the largest double below 2^64
        {-0.5, 0},
        {-1.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        ctx()->f12.d = c.in;
        ctx()->r2 = ctx()->r3 = 0x5A5A5A5A;
        run_at(sym::d_to_u64);
        const uint64_t got = (uint64_t{static_cast<uint32_t>(ctx()->r2)} << 32) | static_cast<uint32_t>(ctx()->r3);
        EXPECT_EQ(got, c.out) << c.in;
        // Both halves come back sign-extended, as any 32-bit result.
        EXPECT_EQ(ctx()->r2, static_cast<gpr>(static_cast<int32_t>(c.out >> 32))) << c.in;
    }
}

}  // namespace
