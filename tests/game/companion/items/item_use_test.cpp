// Item use in the field: the heal a health item leaves for its message, the
// attribute an attribute item raises at once, the codes that do nothing and
// the use without a free process record.
#include <gtest/gtest.h>

#include "items_fixture.h"

namespace items_test {
namespace {

using ItemUseTest = ItemsTest;

TEST_F(ItemUseTest, HealAmountIsAPercentOfTheMaximumWithAMinimum) {
    struct Case {
        uint32_t percent, minimum;
        uint16_t max;
        uint32_t amount;
    };
    const Case cases[] = {
        {25, 100, 1000, 250},        // above the minimum
        {25, 100, 200, 100},         // 50 is below the minimum
        {25, 100, 1001, 250},        // 250.25 truncated
        {0x132, 0x10064, 300, 150},  // only the percent's low byte and the minimum's low half count
        {75, 1000, 65535, 49151},    // the product needs more than 16 bits
        {50, 500, 0, 500},           // no maximum at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        put16(kHealthMax, c.max);
        EXPECT_EQ(call(sym::companion::item_heal_amount, {c.percent, c.minimum}), c.amount);
    }
}

TEST_F(ItemUseTest, HealthItemsLeaveTheirHealForTheMessage) {
    struct Case {
        uint32_t code;
        uint16_t max, now, heal, item;
    };
    const Case cases[] = {
        {1, 1000, 900, 100, 1},                             // 250 clamped to the 100 missing
        {0x101, 1000, 900, 100, 1},                         // only the low byte counts
        {1, 200, 0, 100, 1},                                // 50 raised to the minimum 100
        {1, 200, 150, 50, 1},                               // the minimum clamped to the missing 50
        {2, 2000, 0, 1000, 2},                              // 50 %
        {3, 1000, 0, 1000, 3},                              // the minimum 1000 beats 75 %
        {9, 1000, 900, 100, 9},                             // 9 to 12 are 1 to 4 under their own name
        {10, 400, 0, 400, 10},                              // the minimum 500 clamped to the missing 400
        {11, 4000, 0, 3000, 11},    {1, 1000, 1000, 0, 1},  // at full health the message still shows
        {4, 1000, 1000, 0xFFFF, 4},                         // restore to the maximum, whatever is missing
        {12, 1000, 10, 0xFFFF, 12},
    };
    size_t uses = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        put16(kHealthMax, c.max);
        put16(kHealthNow, c.now);
        put16(kMessage + kHeal, 0x5555);  // cleared by the creation
        use(c.code);
        ASSERT_EQ(child_->count(), ++uses);
        EXPECT_EQ(child_->call(uses - 1).a[0], kPlayer);
        EXPECT_EQ(child_->call(uses - 1).a[1], sym::companion::item_message_descriptor);
        EXPECT_EQ(get16(kMessage + kHeal), c.heal);
        EXPECT_EQ(get16(kMessage + kHealItem), c.item);
        EXPECT_EQ(get8(kMessage + kSelector), 0u);
        EXPECT_EQ(get16(kHealthNow), c.now);  // the heal waits for the message
    }
    EXPECT_EQ(draw_->count(), 0u);
}

TEST_F(ItemUseTest, AttributeItemsRaiseTheirAttributeAtOnce) {
    struct Case {
        uint32_t code, attribute, selector;
    };
    for (const Case& c : {Case{16, kOffence, 1}, Case{17, kDefence, 2}, Case{18, kReflexes, 3}}) {
        SCOPED_TRACE(c.code);
        put16(c.attribute, 300);
        drawn_ = 0;
        use(c.code);
        EXPECT_EQ(get16(c.attribute), 316u);
        EXPECT_EQ(get8(kMessage + kSelector), c.selector);
        EXPECT_EQ(get16(kMessage + kIncrease), 16u);
        EXPECT_EQ(get16(kMessage + kHeal), 0u);
        EXPECT_EQ(get16(kMessage + kHealItem), 0u);
        drawn_ = 4;  // a second use raises again by its own draw
        use(c.code);
        EXPECT_EQ(get16(c.attribute), 336u);
        EXPECT_EQ(get16(kMessage + kIncrease), 20u);
    }
    ASSERT_EQ(draw_->count(), 6u);
    for (const auto& d : draw_->calls()) EXPECT_EQ(d.a[0], 5u);
    EXPECT_EQ(child_->count(), 6u);
    EXPECT_EQ(get16(kHealthNow), 900u);

    put16(kOffence, 0xFFF8);  // no upper limit: the sum is kept to 16 bits
    drawn_ = 0;
    use(16);
    EXPECT_EQ(get16(kOffence), 8u);
}

TEST_F(ItemUseTest, CodesWithoutAUsableItemDoNothing) {
    const auto before = snapshot();
    for (uint32_t code : {0u, 5u, 6u, 7u, 8u, 13u, 14u, 15u, 19u, 20u, 0xFFu, 0x100u, 0x113u}) use(code);
    EXPECT_TRUE(call_log().empty());
    expect_only_changed(before, {});
}

// With the process pool exhausted nothing is written through the missing
// record: a health item's use is lost, an attribute item still raises.
TEST_F(ItemUseTest, WithoutAFreeProcessRecordNothingIsWrittenForTheMessage) {
    child_result_ = 0;
    const auto before = snapshot();
    for (uint32_t code : {1u, 3u, 4u, 12u}) use(code);
    EXPECT_EQ(child_->count(), 4u);
    expect_only_changed(before, {});

    put16(kDefence, 40);
    drawn_ = 2;
    const auto before_raise = snapshot();
    use(17);
    EXPECT_EQ(draw_->count(), 1u);
    EXPECT_EQ(get16(kDefence), 58u);
    expect_only_changed(before_raise, {{kDefence, kDefence + 2}});
}

}  // namespace
}  // namespace items_test
