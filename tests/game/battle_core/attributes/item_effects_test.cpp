// The effects of items in battle.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace rec = game::combatant;

constexpr uint32_t A = sym::combatant_a;
constexpr uint32_t B = sym::combatant_b;
constexpr uint32_t kProcess = 0x80320000;
constexpr uint32_t kChildren = 0x80330000;  // created processes, 0x100 bytes apart
constexpr uint32_t kChildStride = 0x100;
// Both records, widened to 8-byte bounds for snapshots.
constexpr uint32_t kRecordsBegin = A & ~7u;
constexpr uint32_t kRecordsEnd = (B + rec::kRecordSize + 7) & ~7u;

// Number display and mark fields.
constexpr uint32_t kAmount = 0x94, kSide = 0x96, kKind = 0x97, kDelay = 0x98, kMarkStatus = 0x90;

class ItemEffectsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        create_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(kChildren + kChildStride * created_++);
        });
        percent1_ = &fake(sym::battle_core::gauge1_percent_amount);
        percent2_ = &fake(sym::battle_core::gauge2_percent_amount);
        scaled_ = &fake(sym::battle_core::battle_scaled_amount);
        ailment_ = &fake(sym::battle_core::combatant_inflict_ailment);
        clear1_ = &fake(sym::battle_core::combatant_clear_timed_status_1);
        clear2_ = &fake(sym::battle_core::combatant_clear_timed_status_2);
        hit_level_ = &fake(sym::battle::combatant_hit_reaction);
        empty_ = &fake(sym::battle_core::func_803796C8_1334398);
        putd(sym::battle_core::item_guard_factor, 0.5);
    }
    uint32_t use(uint32_t user, uint8_t item) {
        put8(user + rec::kMoveIndex, item);
        return call(sym::battle_core::func_80379904_13345D4, {kProcess, user});
    }
    static uint32_t child(uint32_t k) { return kChildren + kChildStride * k; }
    void gauges(uint32_t r, int16_t max1, int16_t cur1, int16_t max2, int16_t cur2, int16_t shown2) {
        put16(r + rec::kHpMax, max1);
        put16(r + rec::kHp, cur1);
        put16(r + rec::kStaminaMax, max2);
        put16(r + rec::kStamina, cur2);
        put16(r + rec::kShownStamina, shown2);
    }
    // The number display k: amount, side, kind and delay.
    void expect_number(uint32_t k, uint32_t amount, uint32_t side, uint32_t kind, uint32_t delay = 0) {
        ASSERT_GT(create_->count(), k);
        EXPECT_EQ(create_->call(k).a[0], kProcess);
        EXPECT_EQ(create_->call(k).a[1], sym::field::hit_amount_descriptor);
        EXPECT_EQ(get16(child(k) + kAmount), amount);
        EXPECT_EQ(get8(child(k) + kSide), side);
        EXPECT_EQ(get8(child(k) + kKind), kind);
        EXPECT_EQ(get8(child(k) + kDelay), delay);
    }

    uint32_t created_ = 0;
    testkit::Fake* create_ = nullptr;
    testkit::Fake* percent1_ = nullptr;
    testkit::Fake* percent2_ = nullptr;
    testkit::Fake* scaled_ = nullptr;
    testkit::Fake* ailment_ = nullptr;
    testkit::Fake* clear1_ = nullptr;
    testkit::Fake* clear2_ = nullptr;
    testkit::Fake* hit_level_ = nullptr;
    testkit::Fake* empty_ = nullptr;
};

TEST_F(ItemEffectsTest, OneGaugeRestoresUpToItsMaximum) {
    struct Case {
        uint8_t item;
        int16_t max, cur, shown2;  // of the item's gauge; +0x4A
        uint16_t amount;           // the percentage amount's answer
        uint32_t percent, floor;   // its arguments (0: not asked)
        int16_t pending;           // +0x40 or +0x42
        int16_t raised;            // +0x4A after (second gauge)
        uint16_t number;
    };
    const Case cases[] = {
        {1, 300, 280, 0, 100, 25, 100, -100, 0, 20},      {2, 1000, 200, 0, 500, 50, 500, -500, 0, 500},
        {3, 2000, 0, 0, 1500, 75, 1000, -1500, 0, 1500},  {4, 300, 300, 0, 0, 0, 0, 0, 0, 0},  // already full
        {4, 300, 120, 0, 0, 0, 0, -180, 0, 180},                                               //
        {5, 300, 100, 100, 100, 25, 100, -100, 200, 100}, {6, 500, 100, 100, 200, 50, 200, -200, 300, 200},
        {7, 300, 250, 250, 300, 75, 300, -300, 300, 50},  // +0x4A stops at the maximum
        {8, 300, 40, 40, 0, 0, 0, -260, 300, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.item) * 1000 + c.cur);
        created_ = 0;
        const bool second = c.item >= 5;
        gauges(A, second ? 999 : c.max, second ? 999 : c.cur, second ? c.max : 999, second ? c.cur : 999,
               second ? c.shown2 : 999);
        put16(A + rec::kPendingHpLoss, 0x7777);
        put16(A + rec::kPendingStaminaLoss, 0x7777);
        percent1_->returns(c.amount);
        percent2_->returns(c.amount);
        const size_t asked1 = percent1_->count(), asked2 = percent2_->count();
        EXPECT_EQ(use(A, c.item), c.number);
        testkit::Fake* asked = second ? percent2_ : percent1_;
        if (c.percent != 0) {
            ASSERT_EQ(asked->count(), (second ? asked2 : asked1) + 1);
            EXPECT_EQ(asked->calls().back().a[0], A);
            EXPECT_EQ(asked->calls().back().a[1], c.percent);
            EXPECT_EQ(asked->calls().back().a[2], c.floor);
        }
        EXPECT_EQ(static_cast<int16_t>(get16(A + (second ? rec::kPendingStaminaLoss : rec::kPendingHpLoss))),
                  c.pending);
        EXPECT_EQ(get16(A + (second ? rec::kPendingHpLoss : rec::kPendingStaminaLoss)), 0x7777);  // the other gauge
        EXPECT_EQ(static_cast<int16_t>(get16(A + rec::kShownStamina)), second ? c.raised : 999);
        EXPECT_EQ(created_, 1u);
        expect_number(0, c.number, 0, second ? 2 : 1);
    }
}

TEST_F(ItemEffectsTest, TwoGaugesShowTheSecondNumberLater) {
    struct Case {
        uint8_t item;
        uint32_t percent, floor1, floor2;
    };
    const Case cases[] = {{9, 25, 100, 100}, {10, 50, 500, 200}, {11, 75, 1000, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.item));
        created_ = 0;
        gauges(B, 1000, 100, 600, 350, 350);
        percent1_->returns(500);
        percent2_->returns(300);
        EXPECT_EQ(use(B, c.item), 250u);
        EXPECT_EQ(percent1_->calls().back().a[1], c.percent);
        EXPECT_EQ(percent1_->calls().back().a[2], c.floor1);
        EXPECT_EQ(percent2_->calls().back().a[1], c.percent);
        EXPECT_EQ(percent2_->calls().back().a[2], c.floor2);
        EXPECT_EQ(static_cast<int16_t>(get16(B + rec::kPendingHpLoss)), -500);
        EXPECT_EQ(static_cast<int16_t>(get16(B + rec::kPendingStaminaLoss)), -300);
        EXPECT_EQ(get16(B + rec::kShownStamina), 600);
        ASSERT_EQ(created_, 2u);
        expect_number(0, 500, 1, 1);
        expect_number(1, 250, 1, 2, 20);
    }
    // Both full.
    created_ = 0;
    gauges(B, 1000, 100, 600, 350, 350);
    EXPECT_EQ(use(B, 12), 250u);
    EXPECT_EQ(static_cast<int16_t>(get16(B + rec::kPendingHpLoss)), -900);
    EXPECT_EQ(static_cast<int16_t>(get16(B + rec::kPendingStaminaLoss)), -250);
    EXPECT_EQ(get16(B + rec::kShownStamina), 600);
    expect_number(0, 900, 1, 1);
    expect_number(1, 250, 1, 2, 20);
}

TEST_F(ItemEffectsTest, ClearsOfTheTimedStatuses) {
    gauges(A, 300, 100, 0, 0, 0);
    use(A, 13);
    EXPECT_EQ(clear2_->count(), 1u);
    EXPECT_EQ(clear1_->count(), 0u);
    use(A, 14);
    EXPECT_EQ(clear1_->count(), 1u);
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(use(A, 15), 200u);
    EXPECT_EQ(clear2_->calls().back().a[0], A);
    EXPECT_EQ(clear1_->calls().back().a[0], A);
    EXPECT_EQ(static_cast<int16_t>(get16(A + rec::kPendingHpLoss)), -200);
    expect_number(0, 200, 0, 1);
    const std::vector<uint32_t> order(call_log().end() - 3, call_log().end());
    EXPECT_EQ(order,
              (std::vector<uint32_t>{sym::battle_core::combatant_clear_timed_status_2,
                                     sym::battle_core::combatant_clear_timed_status_1, sym::process_create_child}));
}

TEST_F(ItemEffectsTest, DamageByTypeSusceptibilityAndGuard) {
    struct Case {
        uint8_t item;
        uint32_t base, percent;
        bool guarded;  // the guard factor applies when the opponent guards
    };
    // Susceptibilities of types 0-3: 11, 22, 33, 44.
    const Case cases[] = {{20, 100, 11, true}, {21, 100, 11, true}, {22, 80, 22, true},    {23, 70, 22, true},
                          {26, 250, 44, true}, {27, 150, 44, true}, {28, 400, 100, false}, {29, 250, 100, false}};
    for (const uint8_t state : {13, 12}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.item) * 100 + state);
            created_ = 0;
            put_bytes(A + rec::kItemSusceptibility, {11, 22, 33, 44});
            put8(A + rec::kActionState, state);
            put16(A + rec::kPendingHpLoss, 0);
            scaled_->returns(0x10000 + 123);  // only 16 bits count
            const size_t ailments = ailment_->count();
            ailment_->does([this](uint8_t*, MipsContext*) {
                EXPECT_EQ(get16(A + rec::kPendingHpLoss), 123);  // set before the ailment
                EXPECT_EQ(created_, 0u);                         // the number after it
            });
            EXPECT_EQ(use(B, c.item), 123u);
            const float m = state == 13 && c.guarded ? 0.5f : 1.0f;
            const auto& s = scaled_->calls().back();
            EXPECT_EQ(s.a[0], B);
            EXPECT_EQ(s.a[1], c.base);
            EXPECT_EQ(s.a[2], c.percent);
            EXPECT_EQ(s.a[3], std::bit_cast<uint32_t>(m));
            EXPECT_EQ(get16(A + rec::kPendingHpLoss), 123);
            EXPECT_EQ(get16(A + rec::kLastItemDamage), 123);
            expect_number(0, 123, 0, 0);
            EXPECT_EQ(hit_level_->calls().back().a[0], 123u);
            EXPECT_EQ(hit_level_->calls().back().a[1], A);
            if (c.item == 22 || c.item == 23) {
                ASSERT_EQ(ailment_->count(), ailments + 1);
                const auto& a = ailment_->calls().back();
                EXPECT_EQ(a.a[0], A);
                EXPECT_EQ(a.a[1], c.item == 22 ? 1u : 3u);
                EXPECT_EQ(a.a[2], 22u);
                EXPECT_EQ(a.a[3], std::bit_cast<uint32_t>(m));
            } else {
                EXPECT_EQ(ailment_->count(), ailments);
            }
        }
    }
}

TEST_F(ItemEffectsTest, TimedStatusOneNeedsSusceptibilityToType2) {
    for (const auto& [item, frames] : {std::pair<uint8_t, uint16_t>{24, 80}, {25, 240}}) {
        SCOPED_TRACE(int(item));
        created_ = 0;
        put8(B + rec::kItemSusceptibility + 2, 0);
        put16(B + rec::kTimedStatus1, 7);
        const auto before = snapshot({{kRecordsBegin, kRecordsEnd}});
        const size_t log = call_log().size();
        use(A, item);
        expect_only_changed(before, {{A + rec::kMoveIndex, A + rec::kMoveIndex + 1}});
        EXPECT_EQ(call_log().size(), log);

        put8(B + rec::kItemSusceptibility + 2, 1);
        use(A, item);
        EXPECT_EQ(get16(B + rec::kTimedStatus1), frames);
        ASSERT_GT(create_->count(), 0u);
        EXPECT_EQ(create_->calls().back().a[0], kProcess);
        EXPECT_EQ(create_->calls().back().a[1], sym::battle_core::status_effect_child_descriptor);
        EXPECT_EQ(get8(child(0) + kMarkStatus), 0);
        EXPECT_EQ(call_log().back(), sym::battle_core::func_803796C8_1334398);
    }
}

TEST_F(ItemEffectsTest, TimedStatusTwoKeepsARunningTimerButShowsTheMark) {
    put8(A + rec::kItemEffectBits, 0x01);
    put16(A + rec::kTimedStatus2, 0);
    use(B, 37);
    EXPECT_EQ(get8(A + rec::kItemEffectBits), 0x21);
    EXPECT_EQ(get16(A + rec::kTimedStatus2), 50);
    EXPECT_EQ(get8(child(0) + kMarkStatus), 1);

    put16(A + rec::kTimedStatus2, 12);
    use(B, 37);
    EXPECT_EQ(get16(A + rec::kTimedStatus2), 12);
    ASSERT_EQ(create_->count(), 2u);
    EXPECT_EQ(create_->call(1).a[1], sym::battle_core::status_effect_child_descriptor);
    EXPECT_EQ(get8(child(1) + kMarkStatus), 1);
    EXPECT_EQ(empty_->count(), 0u);
}

TEST_F(ItemEffectsTest, EffectBitsOnUserOrOpponent) {
    struct Case {
        uint8_t item;
        bool on_user;
        uint8_t bit;
    };
    const Case cases[] = {{30, true, 0x01}, {31, true, 0x04},  {32, true, 0x10}, {33, true, 0x80},
                          {34, true, 0x40}, {35, false, 0x02}, {36, false, 0x08}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.item));
        put8(A + rec::kItemEffectBits, 0x00);
        put8(B + rec::kItemEffectBits, 0x00);
        EXPECT_EQ(use(A, c.item), 0u);
        EXPECT_EQ(get8((c.on_user ? A : B) + rec::kItemEffectBits), c.bit);
        EXPECT_EQ(get8((c.on_user ? B : A) + rec::kItemEffectBits), 0);
        use(A, c.item);  // a bit already set stays set, the others untouched
        EXPECT_EQ(get8((c.on_user ? A : B) + rec::kItemEffectBits), c.bit);
    }
    EXPECT_EQ(create_->count(), 0u);
}

TEST_F(ItemEffectsTest, ItemsWithoutEffectChangeNothing) {
    gauges(A, 300, 100, 300, 100, 100);
    gauges(B, 300, 100, 300, 100, 100);
    put_bytes(B + rec::kItemSusceptibility, {50, 50, 50, 50});
    for (const uint8_t item : {0, 16, 17, 18, 19, 38, 255}) {
        SCOPED_TRACE(int(item));
        put8(A + rec::kMoveIndex, item);
        const auto before = snapshot({{kRecordsBegin, kRecordsEnd}, {kChildren, kChildren + 0x1000}});
        EXPECT_EQ(call(sym::battle_core::func_80379904_13345D4, {kProcess, A}), 0u);
        expect_only_changed(before, {});
    }
    EXPECT_TRUE(call_log().empty());
}

}  // namespace
