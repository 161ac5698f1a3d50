// The C library routines of the boot segment: zero fill, square root and byte copy.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "testkit/guest.h"

namespace {

class LibcTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    std::vector<uint8_t> copy(uint32_t src, uint32_t dst, int32_t n) {
        for (uint32_t i = 0; i < 16; i++) put8(0x80200000 + i, static_cast<uint8_t>(i + 1));
        args({src, dst, static_cast<uint32_t>(n)});
        run_at(sym::byte_copy);
        return get_bytes(0x80200000, 16);
    }
};

TEST_F(LibcTest, ZeroFillCoversExactlyTheCount) {
    using V = std::vector<uint8_t>;
    struct Case {
        uint32_t at;
        int32_t n;
        V want;
    };
    const Case cases[] = {
        {0x80200003, 6, V{1, 2, 3, 0, 0, 0, 0, 0, 0, 10}},  // unaligned start and end
        {0x80200000, 0, V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0x80200000, -4, V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < 10; i++) put8(0x80200000 + i, static_cast<uint8_t>(i + 1));
        args({c.at, static_cast<uint32_t>(c.n)});
        run_at(sym::memory_clear);
        EXPECT_EQ(get_bytes(0x80200000, 10), c.want) << c.n;
    }
}

TEST_F(LibcTest, SquareRootIsCorrectlyRounded) {
    for (float x : {0.0f, 2.0f, 25.0f, 1e-30f, 3.4e38f}) {
        ctx()->f12.fl = x;
        run_at(sym::math_sqrtf);
        EXPECT_EQ(ctx()->f0.fl, std::sqrt(x)) << x;
    }
}

TEST_F(LibcTest, ByteCopyHandlesOverlapInBothDirections) {
    using V = std::vector<uint8_t>;
    // Unaligned and overlapping: forward (destination below the source) and backward.
    EXPECT_EQ(copy(0x80200003, 0x80200001, 6), (V{1, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(copy(0x80200001, 0x80200003, 6), (V{1, 2, 3, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16}));
    // No length, or a negative one, copies nothing.
    EXPECT_EQ(copy(0x80200000, 0x80200008, 0), (V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(copy(0x80200000, 0x80200008, -4), (V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

}  // namespace
