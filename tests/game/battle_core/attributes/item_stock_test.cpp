// Item suitability: the windows of the gauge maxima in which each item suits
// a fighter.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace rec = game::combatant;

class ItemStockTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    // The items 0..40 that suit gauge maxima first and second.
    std::set<uint32_t> suiting(int16_t first, int16_t second) {
        const uint32_t r = sym::combatant_a;
        put16(r + rec::kHpMax, static_cast<uint16_t>(first));
        put16(r + rec::kStaminaMax, static_cast<uint16_t>(second));
        std::set<uint32_t> out;
        for (uint32_t item = 0; item <= 40; item++) {
            const uint32_t v = call(sym::battle_core::func_80379230_1333F00, {r, item});
            EXPECT_LE(v, 1u) << item;
            if (v == 0) out.insert(item);
        }
        return out;
    }
};

// Items that suit any fighter, and those that never do.
const std::set<uint32_t> kAlways = {0, 13, 14, 19, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};

std::set<uint32_t> with_always(std::set<uint32_t> s) {
    s.insert(kAlways.begin(), kAlways.end());
    return s;
}

TEST_F(ItemStockTest, ItemsSuitByTheirGaugeWindows) {
    struct Case {
        int16_t first, second;
        std::set<uint32_t> extra;
    } cases[] = {
        {300, 1000, {1, 2, 9, 15, 20, 22, 24, 7, 8}},
        {1200, 300, {2, 3, 4, 10, 11, 15, 5, 6, 7}},
        {1201, 301, {3, 4, 11, 15, 6, 7}},
        {199, 500, {1, 20, 22, 24, 6, 7, 8}},
        {200, 501, {1, 9, 20, 22, 24, 7, 8}},
        {1500, 299, {3, 4, 11, 12, 15, 5, 6}},
        {600, 0, {2, 9, 10, 15, 22, 24, 5, 6}},
        {700, 0, {2, 3, 10, 15, 22, 24, 5, 6}},
        {-1, -300, {1, 20, 22, 24, 5, 6}},  // the maxima are signed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(suiting(c.first, c.second), with_always(c.extra));
    }
}

// An item index is read from the low 8 bits of its argument.
TEST_F(ItemStockTest, TheItemIsItsLowByte) {
    put16(sym::combatant_b + rec::kHpMax, 100);
    EXPECT_EQ(call(sym::battle_core::func_80379230_1333F00, {sym::combatant_b, 0x103}), 1u);  // item 3
    EXPECT_EQ(call(sym::battle_core::func_80379230_1333F00, {sym::combatant_b, 0x101}), 0u);  // item 1
}

}  // namespace
