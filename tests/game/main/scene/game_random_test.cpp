// The game's random number from a known seed.
#include <gtest/gtest.h>

#include <set>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kSeed = sym::game_state + 0x2A;

class RandomTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        putd(sym::random_scale, 1.0 / 4535.0);
    }
    int32_t draw(int32_t n) { return static_cast<int32_t>(call(sym::random_below, {static_cast<uint32_t>(n)})); }
};

TEST_F(RandomTest, SeedSequenceFromZeroRepeatsAfter151Steps) {
    const uint16_t first[] = {2345, 1860, 4310, 1705, 745, 1340};
    for (uint16_t s : first) {
        draw(10);
        EXPECT_EQ(get16(kSeed), s);
    }
    put16(kSeed, 0);
    std::set<uint16_t> seen;
    for (int i = 1; i <= 151; i++) {
        draw(1);
        const uint16_t s = get16(kSeed);
        EXPECT_EQ(s % 5, 0) << "step " << i;
        EXPECT_LT(s, 4535);
        seen.insert(s);
    }
    EXPECT_EQ(get16(kSeed), 0) << "back to the start after 151 steps";
    EXPECT_EQ(seen.size(), 151u);
}

TEST_F(RandomTest, ValuesScaleTheNewSeed) {
    struct Case {
        uint16_t seed;
        int32_t n;
        uint16_t next;
        int32_t value;
    };
    const Case cases[] = {
        {0, 31, 2345, 16},      // 2345 * 31 / 4535 = 16.03
        {4534, 100, 2322, 51},  // 2322 * 100 / 4535 = 51.2
        {1, 4535, 2368, 2368},  // 2368 * 4535 / 4535
        {0, 0, 2345, 0},        // n = 0 still advances the seed
        {0, -7, 2345, -3},      // -16415 / 4535 = -3.62, truncated toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        put16(kSeed, c.seed);
        const int32_t v = draw(c.n);
        EXPECT_EQ(get16(kSeed), c.next);
        EXPECT_EQ(v, c.value);
    }
}

TEST_F(RandomTest, EveryDrawBelowNAndTwoDrawsDiffer) {
    for (uint32_t s = 0; s < 4535; s++) {
        put16(kSeed, static_cast<uint16_t>(s));
        const int32_t v = draw(31);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 31) << "seed " << s;
    }
    put16(kSeed, 0);
    EXPECT_EQ(draw(31), 16);
    EXPECT_EQ(draw(31), 12);  // 1860 * 31 / 4535 = 12.7
}

}  // namespace
