// Items in battle: the effect of the item in the user's move byte. Restoring
// items fill the user's gauges, attack items damage the opponent by a damage
// type and its susceptibility, others start or clear a timed status or set an
// effect bit; amounts are shown by number displays, a started timed status by
// its mark.
#include <bit>

#include "battle_core/attributes/amount_display.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace item_effects_detail {

using amounts::kKindDamage, amounts::kKindFirstGauge, amounts::kKindSecondGauge;
inline constexpr uint32_t kSecondNumberDelay = 20;
inline constexpr uint32_t kTimedStatus2Bit = 0x20;
inline constexpr uint32_t kLastItem = 37;

// One item's run: the user's process and record, the opponent, the guard
// factor, and the amount of the last number display.
struct ItemUse {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t process;
    uint32_t user;
    uint32_t opponent;
    float guard;
    uint32_t shown = 0;

    Guest g() const { return Guest(rdram, ctx); }

    void number(uint32_t amount, uint32_t record, uint32_t kind, uint32_t delay = 0) {
        shown = amount & 0xFFFF;
        const uint32_t display = amounts::show_amount(rdram, ctx, process, amount, record, kind);
        if (display != 0 && delay != 0) g().w8(display + amounts::kDisplayDelay, delay);
    }
    void mark(uint32_t status) { amounts::show_timed_status_mark(rdram, ctx, process, status); }

    // The restored amount a gauge shows: up to its maximum.
    uint32_t restored(uint32_t max_field, uint32_t cur_field, uint32_t a) const {
        const int32_t max = g().s16(user + max_field), cur = g().s16(user + cur_field);
        return max < cur + static_cast<int32_t>(a) ? static_cast<uint32_t>(max - cur) : a;
    }
    void set_first(uint32_t a) const { g().w16(user + combatant::kPendingHpLoss, 0u - a); }
    void set_second(uint32_t a) const {
        const Guest gg = g();
        gg.w16(user + combatant::kPendingStaminaLoss, 0u - a);
        const int32_t raised = gg.s16(user + combatant::kShownStamina) + static_cast<int32_t>(a);
        const int32_t max = gg.s16(user + combatant::kStaminaMax);
        gg.w16(user + combatant::kShownStamina, raised < max ? raised : max);
    }
    void show_first(uint32_t a, uint32_t delay = 0) {
        number(restored(combatant::kHpMax, combatant::kHp, a), user, kKindFirstGauge, delay);
    }
    void show_second(uint32_t a, uint32_t delay = 0) {
        number(restored(combatant::kStaminaMax, combatant::kStamina, a), user, kKindSecondGauge, delay);
    }
    void set_first_full() const {
        g().w16(user + combatant::kPendingHpLoss, g().s16(user + combatant::kHp) - g().s16(user + combatant::kHpMax));
    }
    void set_second_full() const {
        const Guest gg = g();
        const int32_t max = gg.s16(user + combatant::kStaminaMax);
        gg.w16(user + combatant::kShownStamina, max);
        gg.w16(user + combatant::kPendingStaminaLoss, gg.s16(user + combatant::kStamina) - max);
    }
    void show_first_full(uint32_t delay = 0) {
        number(g().s16(user + combatant::kHpMax) - g().s16(user + combatant::kHp), user, kKindFirstGauge, delay);
    }
    void show_second_full(uint32_t delay = 0) {
        number(g().s16(user + combatant::kStaminaMax) - g().s16(user + combatant::kStamina), user, kKindSecondGauge,
               delay);
    }

    uint32_t percent1(uint32_t percent, uint32_t floor) const {
        return call(rdram, ctx, sym::battle_core::gauge1_percent_amount, user, percent, floor) & 0xFFFF;
    }
    uint32_t percent2(uint32_t percent, uint32_t floor) const {
        return call(rdram, ctx, sym::battle_core::gauge2_percent_amount, user, percent, floor) & 0xFFFF;
    }
    void restore_first(uint32_t a) {
        set_first(a);
        show_first(a);
    }
    void restore_second(uint32_t a) {
        set_second(a);
        show_second(a);
    }
    // Two gauges: both amounts first, then both gauges, then the numbers.
    void restore_both(uint32_t percent, uint32_t floor1, uint32_t floor2) {
        const uint32_t a1 = percent1(percent, floor1);
        const uint32_t a2 = percent2(percent, floor2);
        set_second(a2);
        set_first(a1);
        show_first(a1);
        show_second(a2, kSecondNumberDelay);
    }

    uint32_t scaled(uint32_t base, uint32_t percent, float factor) const {
        return call(rdram, ctx, sym::battle_core::battle_scaled_amount, user, base, percent,
                    std::bit_cast<uint32_t>(factor)) &
               0xFFFF;
    }
    uint32_t susceptibility(uint32_t type) const { return g().u8(opponent + combatant::kItemSusceptibility + type); }
    // The opponent's pending loss; then (after any ailment) the number, the
    // last damage and the hit level.
    void set_damage(uint32_t d) const { g().w16(opponent + combatant::kPendingHpLoss, d); }
    void finish_damage(uint32_t d) {
        number(d, opponent, kKindDamage);
        g().w16(opponent + combatant::kLastItemDamage, d);
        call(rdram, ctx, sym::battle::combatant_hit_reaction, d, opponent);
    }
    void damage(uint32_t d) {
        set_damage(d);
        finish_damage(d);
    }
    void typed_damage(uint32_t type, uint32_t base) { damage(scaled(base, susceptibility(type), guard)); }
    // Typed damage of type 1 with its ailment of the given level.
    void ailing_damage(uint32_t base, uint32_t level) {
        const uint32_t d = scaled(base, susceptibility(1), guard);
        set_damage(d);
        call(rdram, ctx, sym::battle_core::combatant_inflict_ailment, opponent, level, susceptibility(1),
             std::bit_cast<uint32_t>(guard));
        finish_damage(d);
    }
    // Timed status 1 on the opponent when it is susceptible to type 2.
    void timed_status_1(uint32_t frames) {
        if (susceptibility(2) == 0) return;
        g().w16(opponent + combatant::kTimedStatus1, frames);
        mark(0);
        call(rdram, ctx, sym::battle_core::func_803796C8_1334398);
    }
    void set_bit(uint32_t record, uint32_t bit) const {
        g().w8(record + combatant::kItemEffectBits, g().u8(record + combatant::kItemEffectBits) | bit);
    }
};

}  // namespace item_effects_detail

// (user's fighter process, user record) -> the amount of the last number
// display: applies the item in the record's move byte.
void func_80379904_13345D4(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_effects_detail;
    Guest g(rdram, ctx);
    const uint32_t user = g.a1();
    const uint32_t opponent = combatant::other_record(user);
    const float guard = g.u8(opponent + combatant::kActionState) == amounts::kStateGuard
                            ? static_cast<float>(g.D(sym::battle_core::item_guard_factor))
                            : 1.0f;
    ItemUse use{rdram, ctx, g.a0(), user, opponent, guard};
    const uint32_t item = g.u8(user + combatant::kMoveIndex);
    switch (item) {
        case 1: use.restore_first(use.percent1(25, 100)); break;
        case 2: use.restore_first(use.percent1(50, 500)); break;
        case 3: use.restore_first(use.percent1(75, 1000)); break;
        case 4:
            use.set_first_full();
            use.show_first_full();
            break;
        case 5: use.restore_second(use.percent2(25, 100)); break;
        case 6: use.restore_second(use.percent2(50, 200)); break;
        case 7: use.restore_second(use.percent2(75, 300)); break;
        case 8:
            use.set_second_full();
            use.show_second_full();
            break;
        case 9: use.restore_both(25, 100, 100); break;
        case 10: use.restore_both(50, 500, 200); break;
        case 11: use.restore_both(75, 1000, 300); break;
        case 12:
            use.set_second_full();
            use.set_first_full();
            use.show_first_full();
            use.show_second_full(kSecondNumberDelay);
            break;
        case 13: call(rdram, ctx, sym::battle_core::combatant_clear_timed_status_2, user); break;
        case 14: call(rdram, ctx, sym::battle_core::combatant_clear_timed_status_1, user); break;
        case 15:
            call(rdram, ctx, sym::battle_core::combatant_clear_timed_status_2, user);
            call(rdram, ctx, sym::battle_core::combatant_clear_timed_status_1, user);
            use.set_first_full();
            use.show_first_full();
            break;
        case 20:
        case 21: use.typed_damage(0, 100); break;
        case 22: use.ailing_damage(80, 1); break;
        case 23: use.ailing_damage(70, 3); break;
        case 24: use.timed_status_1(80); break;
        case 25: use.timed_status_1(240); break;
        case 26: use.typed_damage(3, 250); break;
        case 27: use.typed_damage(3, 150); break;
        case 28: use.damage(use.scaled(400, 100, 1.0f)); break;
        case 29: use.damage(use.scaled(250, 100, 1.0f)); break;
        case 30: use.set_bit(user, 0x01); break;
        case 31: use.set_bit(user, 0x04); break;
        case 32: use.set_bit(user, 0x10); break;
        case 33: use.set_bit(user, 0x80); break;
        case 34: use.set_bit(user, 0x40); break;
        case 35: use.set_bit(opponent, 0x02); break;
        case 36: use.set_bit(opponent, 0x08); break;
        case kLastItem:
            if ((g.u8(opponent + combatant::kItemEffectBits) & kTimedStatus2Bit) == 0) {
                use.set_bit(opponent, kTimedStatus2Bit);
                g.w16(opponent + combatant::kTimedStatus2, 50);
            }
            use.mark(1);
            break;
        default: break;  // 0, 16-19 and past the last item: nothing
    }
    g.ret(use.shown);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_80379904_13345D4, 0xF80))
// clang-format on

}  // namespace game::battle_core
