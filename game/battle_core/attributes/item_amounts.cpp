// Item and technique amounts: the scaled amount of an attack, the hold
// strength an attack leaves, the clearing of the two timed statuses, the
// gauge-percentage amounts of restoring items, the effect of a special
// technique on the opponent, and the wear of the player's susceptibility each
// time the opponent attacks with a typed item or technique.
#include "battle_core/attributes/amount_display.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace item_amounts_detail {
// game_state bits and values the amounts read.
inline constexpr uint32_t kSideBAmountsOff = 0x08;  // bit 3 of game_state +0x1033
inline constexpr uint32_t kSideBAmountsByte = sym::game_state + 0x1033;
inline constexpr uint32_t kModeVersusA = 10, kModeVersusB = 11, kModeNoControl = 15;
inline constexpr float kDifficulty2Factor = 1.5f;

// Hold strength: the hold-mode field is bits 1-4 of the flag word's top byte.
inline constexpr uint32_t kHoldModeBits = 0x1E, kHoldMode4 = 0x08;
inline constexpr uint32_t kAilmentScale = 80;

// Action states and timed status values.
inline constexpr uint32_t kStateItem = 12, kStateTechnique = 19;
inline constexpr uint32_t kTimedStatus2Bit = 0x20;
inline constexpr uint32_t kTechniqueStatusFrames = 160;
inline constexpr uint32_t kTechniqueHold = 2;  // ailment level of techniques 1 and 6
inline constexpr uint32_t kFullPercent = 100;
inline constexpr uint32_t kWornLimit = 30;

float gauge_percent(uint32_t percent, int32_t maximum) {
    return static_cast<float>(percent) * static_cast<float>(maximum) / 100.0f;
}
void percent_amount(Guest& g, uint32_t maximum_field) {
    const uint32_t floor = g.a2() & 0xFFFF;
    const float a = gauge_percent(g.a1() & 0xFF, g.s16(g.a0() + maximum_field));
    g.ret(static_cast<float>(floor) > a ? floor : static_cast<uint32_t>(trunc_to_s32(a)) & 0xFFFF);
}
}  // namespace item_amounts_detail

// (acting record) The opponent's typed item or technique wears the player's
// susceptibility to its type by 1, down to 30; never in modes 10, 11 and 15.
void combatant_wear_resistance(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_amounts_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t mode = g.u16(kGameMode);
    if (r != sym::combatant_b || mode == kModeVersusA || mode == kModeVersusB || mode == kModeNoControl) return;
    const uint32_t state = g.u8(r + kActionState);
    const uint32_t index = g.u8(r + kMoveIndex);
    int type = -1;
    if (state == kStateItem) {
        if (index >= 20 && index <= 27) type = static_cast<int>((index - 20) / 2);
    } else if (state == kStateTechnique) {
        if (index <= 3)
            type = static_cast<int>(index);
        else if (index >= 5 && index <= 7)
            type = static_cast<int>(index - 5);
    }
    if (type < 0) return;
    const uint32_t at = sym::combatant_a + kItemSusceptibility + static_cast<uint32_t>(type);
    const uint32_t v = g.u8(at);
    if (v > kWornLimit) g.w8(at, v - 1);
}

// (user record, base, percent, factor) -> base x percent / 100 x the factor,
// in single precision; the opponent's amounts grow with the difficulty
// (outside mode 10) and are 0 while bit 3 of game_state +0x1033 is set.
void battle_scaled_amount(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_amounts_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const bool side_b = r == sym::combatant_b;
    if (side_b && (g.u8(kSideBAmountsByte) & kSideBAmountsOff) != 0) {
        g.ret(0);
        return;
    }
    float k = 1.0f;
    if (side_b && g.u16(kGameMode) != kModeVersusA) {
        const uint32_t difficulty = g.u8(kDifficulty);
        if (difficulty == 1)
            k = g.f32(sym::battle_core::scaled_amount_factor_difficulty1);
        else if (difficulty == 2)
            k = kDifficulty2Factor;
    }
    const uint32_t base = g.a1() & 0xFFFF, percent = g.a2() & 0xFF;
    const float m = bits_f32(g.a3());
    float x = static_cast<float>(base * percent);
    x = x * k;
    x = x / 100.0f;
    x = x * m;
    g.ret(static_cast<uint32_t>(trunc_to_s32(x)) & 0xFFFF);
}

// (record, level, percent, factor) The hold strength 80 x level x percent /
// 100 x the factor; a strength that is not 0 sets hold mode 4.
void combatant_inflict_ailment(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_amounts_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const int32_t s = static_cast<int32_t>(kAilmentScale * (g.a1() & 0xFF) * (g.a2() & 0xFF)) / 100;
    const uint32_t strength = static_cast<uint32_t>(trunc_to_s32(static_cast<float>(s) * bits_f32(g.a3()))) & 0xFF;
    g.w8(r + kHoldStrength, strength);
    if (strength != 0) g.w8(r + kFlags, (g.u8(r + kFlags) & ~kHoldModeBits) | kHoldMode4);
}

// The routine that follows a timed-status mark: it does nothing.
void func_803796C8_1334398(uint8_t*, MipsContext*) {}

// (record) Ends timed status 2: its bit and its frames.
void combatant_clear_timed_status_2(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_amounts_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    g.w8(r + kItemEffectBits, g.u8(r + kItemEffectBits) & ~kTimedStatus2Bit);
    g.w16(r + kTimedStatus2, 0);
}

// (record) Ends timed status 1.
void combatant_clear_timed_status_1(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(g.a0() + game::combatant::kTimedStatus1, 0);
}

// (record, percent, floor) -> percent of the first gauge's maximum, at least
// the floor.
void gauge1_percent_amount(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    item_amounts_detail::percent_amount(g, game::combatant::kHpMax);
}

// (record, percent, floor) -> percent of the second gauge's maximum, at least
// the floor.
void gauge2_percent_amount(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    item_amounts_detail::percent_amount(g, game::combatant::kStaminaMax);
}

// (user's fighter process, user record) A special technique hits the
// opponent: techniques 2 and 7 start its timed status 1; the others damage it
// by the user's offence, scaled by the opponent's susceptibility to the
// technique's type (technique 4 by 100), and 1 and 6 also leave a hold.
void func_8037A884_1335554(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_amounts_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t r = g.a1();
    const uint32_t o = other_record(r);
    const float m = g.u8(o + kActionState) == amounts::kStateGuard
                        ? static_cast<float>(g.f64(sym::battle_core::technique_guard_factor))
                        : 1.0f;
    uint32_t percent;
    switch (g.u8(r + kMoveIndex)) {
        case 0:
        case 5: percent = g.u8(o + kItemSusceptibility + 0); break;
        case 1:
        case 6:
            percent = g.u8(o + kItemSusceptibility + 1);
            GuestCall(rdram, ctx)
                .a(0, o)
                .a(1, kTechniqueHold)
                .a(2, percent)
                .a(3, f32_bits(m))
                .call(sym::battle_core::combatant_inflict_ailment);
            break;
        case 2:
        case 7:
            g.w16(o + kTimedStatus1, kTechniqueStatusFrames);
            amounts::show_timed_status_mark(rdram, ctx, p, 0);
            call(rdram, ctx, sym::battle_core::func_803796C8_1334398);
            return;
        case 3: percent = g.u8(o + kItemSusceptibility + 3); break;
        case 4: percent = kFullPercent; break;
        default: return;  // no technique has a higher index
    }
    const uint32_t base = static_cast<uint32_t>(trunc_to_s32(static_cast<double>(g.u16(r + kOffence)) *
                                                             g.f64(sym::battle_core::technique_offence_factor))) &
                          0xFFFF;
    const uint32_t amount = GuestCall(rdram, ctx)
                                .a(0, r)
                                .a(1, base)
                                .a(2, percent)
                                .a(3, f32_bits(m))
                                .call(sym::battle_core::battle_scaled_amount)
                                .v0() &
                            0xFFFF;
    g.w16(o + kPendingHpLoss, amount);
    amounts::show_amount(rdram, ctx, p, amount, o, amounts::kKindDamage);
    g.w16(o + kLastItemDamage, amount);
    call(rdram, ctx, sym::battle::combatant_hit_reaction, amount, o);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(combatant_wear_resistance, 0x1D0),
    QV_FN(battle_scaled_amount, 0x148),
    QV_FN(combatant_inflict_ailment, 0xF0),
    QV_FN(func_803796C8_1334398, 0x8),
    QV_FN(combatant_clear_timed_status_2, 0x14),
    QV_FN(combatant_clear_timed_status_1, 0x8),
    QV_FN(gauge1_percent_amount, 0x10C),
    QV_FN(gauge2_percent_amount, 0x10C),
    QV_FN(func_8037A884_1335554, 0x23C))
// clang-format on

}  // namespace game::battle_core
