// Item use in the field: an item chosen in the item window outside a battle
// either leaves a heal for its message to apply or raises an attribute at
// once; both start the item message process under the player's process.
#include "items.h"
#include "sym/battle.h"
#include "sym/boot.h"

namespace game::companion::items {

namespace item_use_detail {

// Codes 1 to 18 go on; every other code names no usable item.
constexpr uint32_t kFirstCode = 1, kCodeCount = 18;

// Health items: percent of the maximum and the least amount.
struct HealRow {
    uint32_t code, percent, minimum;
};
constexpr HealRow kHealRows[] = {{1, 25, 100}, {2, 50, 500},  {3, 75, 1000},
                                 {9, 25, 100}, {10, 50, 500}, {11, 75, 1000}};

// Items that restore health to the maximum.
constexpr uint32_t kRestoreA = 4, kRestoreB = 12;

// Attribute items: code, selector and the attribute raised.
struct AttributeRow {
    uint32_t code, selector, attribute;
};
constexpr AttributeRow kAttributeRows[] = {
    {16, kOffenceItem, kOffence}, {17, kDefenceItem, kDefence}, {18, kReflexItem, kReflexes}};

// The increase is kIncreaseBase + a draw below kIncreaseSpread (16 to 20).
constexpr uint32_t kIncreaseBase = 16, kIncreaseSpread = 5;

constexpr uint32_t kPercentDivisor = 100;

uint32_t create_message(uint8_t* rdram, MipsContext* ctx, uint32_t parent) {
    return call(rdram, ctx, sym::process_create_child, parent, sym::companion::item_message_descriptor);
}

}  // namespace item_use_detail

// (percent, minimum) -> the heal of a health item: percent of the maximum
// health, at least the minimum, as a u16.
void item_heal_amount(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_use_detail;
    Guest g(rdram, ctx);
    const int32_t percent = static_cast<int32_t>(g.a0() & 0xFFu);
    const int32_t minimum = static_cast<int32_t>(g.a1() & 0xFFFFu);
    const int32_t quotient = percent * static_cast<int32_t>(g.u16(kHealthMax)) / static_cast<int32_t>(kPercentDivisor);
    g.ret(static_cast<uint32_t>(quotient < minimum ? minimum : quotient) & 0xFFFFu);
}

// (parent process, item code) Applies an item used from the item window: a
// health item leaves its heal (at most the health missing now) for the
// message to apply, an attribute item raises the attribute at once; either
// starts one item message process. Only the code's low byte counts; codes
// that name no usable item do nothing. When no process record is free, a
// health item's use is lost and nothing is written for the message, while an
// attribute item still raises its attribute.
void func_80387A20_1311030(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_use_detail;
    Guest g(rdram, ctx);
    const uint32_t parent = g.a0();
    const uint32_t code = g.a1() & 0xFFu;
    if (code - kFirstCode >= kCodeCount) return;

    for (const HealRow& row : kHealRows) {
        if (row.code != code) continue;
        const uint32_t amount = call(rdram, ctx, sym::companion::item_heal_amount, row.percent, row.minimum);
        const uint32_t p = create_message(rdram, ctx, parent);
        if (p == 0) return;
        const int32_t missing = static_cast<int32_t>(g.u16(kHealthMax)) - static_cast<int32_t>(g.u16(kHealthNow));
        const int32_t heal = static_cast<int32_t>(amount & 0xFFFFu);
        g.w16(p + kHeal, static_cast<uint32_t>(heal < missing ? heal : missing));
        g.w16(p + kHealItem, code);
        return;
    }

    if (code == kRestoreA || code == kRestoreB) {
        const uint32_t p = create_message(rdram, ctx, parent);
        if (p == 0) return;
        g.w16(p + kHeal, kHealFull);
        g.w16(p + kHealItem, code);
        return;
    }

    for (const AttributeRow& row : kAttributeRows) {
        if (row.code != code) continue;
        const uint32_t p = create_message(rdram, ctx, parent);
        if (p != 0) {
            g.w16(p + kHealItem, 0);
            g.w16(p + kHeal, 0);
            g.w8(p + kSelector, row.selector);
        }
        const uint32_t increase = call(rdram, ctx, sym::battle::random_below_u16, kIncreaseSpread) + kIncreaseBase;
        if (p != 0) g.w16(p + kIncrease, increase);
        g.w16(row.attribute, g.u16(row.attribute) + increase);
        return;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(item_heal_amount, 0x50),
    QV_FN(func_80387A20_1311030, 0x3BC))
// clang-format on

}  // namespace game::companion::items
