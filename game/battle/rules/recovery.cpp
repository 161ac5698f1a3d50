// Power and stamina recovery of a combatant record: the points gained each
// frame, paced by the frame counter and carried in tenths; the status counter
// that stops stamina recovery and feeds a pending HP loss; the oscillating
// pulse value of each side; and the stamina loss percent of a hit phase.
#include "battle/actors/battle_actor.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace recovery_detail {

using namespace game::combatant;

using actor::kFighterKind;
using actor::kNode;
using actor::kNodeAnimation;
using actor::kNodeSide;

inline constexpr uint32_t kVersusMode = 10;
inline constexpr uint32_t kDrainGait = 4;
inline constexpr uint32_t kStatusStaminaPeriodOne = 0x80;
inline constexpr uint32_t kStatusPowerPeriodOne = 0x40;
inline constexpr uint32_t kFlagsPowerPeriodOne = 0x00180000u;  // bits 19-20
inline constexpr uint32_t kDownShift = 29;
inline constexpr uint32_t kStaminaEffectTrigger = kEffectTriggers + 2;  // status effect 1
inline constexpr uint32_t kStalledPeriod = 0xFFFF;
inline constexpr uint32_t kStalledPowerPeriod = 0xFFFD;
inline constexpr int32_t kLowStamina = 20;
inline constexpr uint32_t kFullPowerCountMax = 0xFFFF;
inline constexpr uint32_t kHalfTurn = 0x1000;

inline uint32_t down_bits(const Guest& g, uint32_t r) { return (g.u32(r + kFlags2) >> kDownShift) & 3u; }
inline uint32_t gait(const Guest& g, uint32_t r) { return (g.u32(r + kFlags) & kFlagGaitMask) >> kFlagGaitShift; }
inline uint32_t frame(const Guest& g) { return g.u16(kFrameCounter); }
inline bool versus(const Guest& g) { return g.u16(kGameMode) == kVersusMode; }
// The fighter process and the animation node of a record's side.
inline uint32_t fighter_of(const Guest& g, uint32_t r) {
    return g.u32(r == sym::combatant_a ? kLivePtr : kOpponentFighterPtr);
}
inline uint32_t node_of(const Guest& g, uint32_t r) {
    return g.u32(r == sym::combatant_a ? kPlayerActorRef : kOpponentActorRef);
}

}  // namespace recovery_detail

// (record): the stamina gained this frame (+0x60). A record of gait 4 whose
// recovery is not otherwise paced drains: every tenth call yields -1.
void combatant_regen_stamina(uint8_t* rdram, MipsContext* ctx) {
    using namespace recovery_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0(), o = other_record(r);
    const uint32_t own_down = down_bits(g, r), other_down = down_bits(g, o);
    uint32_t period;
    if (g.u8(r + kStatusBits) & kStatusStaminaPeriodOne) {
        period = 1;
    } else if (own_down == 1 || own_down == 2 || other_down == 1 || other_down == 2) {
        period = kStalledPeriod;
    } else if (g.u32(r + kFlags2) & kFlagBit31) {
        period = 128;
    } else if (g.s16(r + kStaminaEffectTrigger) < 0) {
        period = 16;
    } else if (gait(g, r) != kDrainGait) {
        period = 8;
    } else {
        const uint32_t kind = g.u16(fighter_of(g, r) + kFighterKind);
        if ((kind == 245 || kind == 246) && !versus(g)) {
            period = 8;
        } else {
            const uint32_t c = g.u8(r + kDrainCounter);
            g.w8(r + kDrainCounter, c + 1);
            g.w16(r + kStaminaGained, c % 10 == 9 ? 0xFFFFu : 0u);
            return;
        }
    }
    if (g.s16(r + kStamina) < g.s16(r + kShownStamina)) {
        if (g.u16(r + kStatusCounter) != 0) {
            g.w16(r + kStaminaGained, 0);
            g.w16(r + kStaminaRecoveryRemainder, 0);
        } else if (frame(g) % period == 0) {
            const uint32_t rate = g.u16(r + kStaminaRecoveryRate);
            const uint32_t n = (rate % 10 + g.u16(r + kStaminaRecoveryRemainder)) & 0xFFFFu;
            g.w16(r + kStaminaRecoveryRemainder, n);
            g.w16(r + kStaminaGained, n / 10 + rate / 10);
            if (n >= 10) g.w16(r + kStaminaRecoveryRemainder, n % 10);
        } else {
            g.w16(r + kStaminaGained, 0);
        }
    } else {
        g.w16(r + kStaminaGained, 0);
        g.w16(r + kStaminaRecoveryRemainder, 0);
    }
}

// (record): the power gained this frame (+0x5E), at most one point a period;
// the rate falls by a tenth for every power level reached, and each full
// level makes a player-side fighter wait by its style before the next point.
// Counts the frames spent at full power.
void combatant_regen_power(uint8_t* rdram, MipsContext* ctx) {
    using namespace recovery_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0(), o = other_record(r);
    const uint32_t process = fighter_of(g, r);
    const uint32_t role =
        call(rdram, ctx, sym::battle::battle_kind_list_find, g.u32(g.u32(process + kNode) + kNodeAnimation));
    const uint32_t own_down = down_bits(g, r);
    const uint32_t kind = g.u16(process + kFighterKind);
    uint32_t period;
    if (g.u8(r + kStatusBits) & kStatusPowerPeriodOne) {
        period = 1;
    } else if (g.u32(r + kFlags) & kFlagsPowerPeriodOne) {
        period = 1;
    } else if (own_down == 1 || own_down == 2 || down_bits(g, o) == 2) {
        period = kStalledPowerPeriod;
    } else if (g.u32(r + kFlags2) & kFlagBit31) {
        period = 2;
    } else if (gait(g, r) != kDrainGait && role != 22 && role != 27 && role != 28) {
        period = 1;
    } else if ((kind == 245 || kind == 246 || kind == 86 || kind == 327 || kind == 90 || kind == 91) && !versus(g)) {
        period = 1;
    } else {
        period = 8;
    }
    if (g.s16(r + kStamina) < kLowStamina) period = (period + 2) & 0xFFFFu;

    const uint32_t rate = (g.u16(r + kPowerRecoveryRate) - g.s16(r + kPower) / 100) & 0xFFFFu;
    if (frame(g) % period == 0) {
        const uint32_t n = (rate + g.u16(r + kPowerRecoveryRemainder)) & 0xFFFFu;
        g.w16(r + kPowerRecoveryRemainder, n);
        if (n < 10) {
            g.w16(r + kPowerGained, 0);
        } else {
            g.w16(r + kPowerGained, 1);
            g.w16(r + kPowerRecoveryRemainder, n % 10);
        }
    } else {
        g.w16(r + kPowerGained, 0);
    }

    const int32_t power = g.s16(r + kPower), power_max = g.s16(r + kPowerMax);
    const uint32_t node = node_of(g, r);
    const uint32_t stall = g.u8(r + kPowerStall);
    const bool player_side = g.u8(node + kNodeSide) == 0 && !versus(g);
    if (stall != 0 && power < power_max && player_side) {
        g.w8(r + kPowerStall, stall - 1);
        g.w16(r + kPowerGained, stall - 1 == 0 ? 1u : 0u);
    } else if (power != 0 && power < power_max && power % 100 == 0 && stall == 0 && player_side) {
        switch (g.u8(node + kNodeStyle)) {
            case 1: g.w8(r + kPowerStall, 31); break;
            case 3: g.w8(r + kPowerStall, 15); break;
            case 0: g.w8(r + kPowerStall, 8); break;
            default: break;
        }
    }
    if (power == power_max && g.u16(r + kFullPowerFrames) != kFullPowerCountMax) {
        g.w16(r + kFullPowerFrames, g.u16(r + kFullPowerFrames) + 1);
    }
}

// (record): on odd frames while neither record has a link code, counts the
// status counter down; every tenth step sets the pending HP loss from the
// counter's strength, and the last step ends the counter.
void combatant_tick_status_counter(uint8_t* rdram, MipsContext* ctx) {
    using namespace recovery_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0(), o = other_record(r);
    uint32_t v = g.u16(r + kStatusCounter);
    if (v == 0 || frame(g) % 2 == 0) return;
    if ((g.u32(r + kFlags) & kFlagLinkCodeMask) || (g.u32(o + kFlags) & kFlagLinkCodeMask)) return;
    if (v % 10 == 0) g.w16(r + kPendingHpLoss, g.u8(r + kBehaviourBytes + 2) * 10 / 100);
    v = (v - 1) & 0xFFFFu;
    g.w16(r + kStatusCounter, v);
    if (v == 0) call(rdram, ctx, sym::battle_core::combatant_clear_timed_status_1, r);
}

// (record): the pulse value +0x2D, the sine of the frame counter times the
// side's amplitude; side B runs half a turn out of phase.
void combatant_update_pulse(uint8_t* rdram, MipsContext* ctx) {
    using namespace recovery_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const bool side_a = r == sym::combatant_a;
    const uint32_t angle = (frame(g) + (side_a ? 0u : kHalfTurn)) & 0xFFFFu;
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(angle)))).call(sym::angle_sin);
    const float amplitude = g.F(side_a ? sym::battle::battle_pulse_amplitude_a : sym::battle::battle_pulse_amplitude_b);
    const float value = c.f0() * amplitude;
    g.w8(r + kPulse, static_cast<uint32_t>(trunc_to_s32(value)));
}

// (record): at a hit phase, the percent of its stamina the record has lost
// (+0x312), or 0 while the other record is in action states 4 to 8 or the
// record's exchange mark is set. Kept unless the other record is in action
// state 2 or the record's hit kind is 3 or 4. A stamina maximum of 0 gives 0.
void combatant_update_stamina_loss(uint8_t* rdram, MipsContext* ctx) {
    using namespace recovery_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0(), o = other_record(r);
    const uint32_t other_state = g.u8(o + kActionState);
    const uint32_t hit_kind = g.u8(r + kKnockOutMark);
    if (other_state >= 4 && other_state <= 8) {
        g.w16(r + kFaceOffOrStaminaLossPercent, 0);
    } else if (g.u8(r + kExchangeMark) != 0) {
        g.w16(r + kFaceOffOrStaminaLossPercent, 0);
    } else if (other_state == 2 || hit_kind == 3 || hit_kind == 4) {
        const int32_t max = g.s16(r + kStaminaMax);
        const int32_t percent = max == 0 ? 0 : (max - g.s16(r + kStamina)) * 100 / max;
        g.w16(r + kFaceOffOrStaminaLossPercent, static_cast<uint32_t>(percent));
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(combatant_update_pulse, 0x90),
    QV_FN(combatant_update_stamina_loss, 0xD8),
    QV_FN(combatant_regen_stamina, 0x29C),
    QV_FN(combatant_regen_power, 0x3C4),
    QV_FN(combatant_tick_status_counter, 0xF4))
// clang-format on

}  // namespace game::battle
