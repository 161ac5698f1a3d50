// The small rules around the two combatant records: the per-frame composition
// of offence, defence and motion rate from their base values and the status
// bits, the power and stamina a linked action will cost, and the hit checks
// that run one per frame of a linked action, each deciding whether the frame
// produces a hit, recording the zones it reached and handing it on to the hit
// resolution.
#include <algorithm>
#include <bit>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::battle {

namespace hit_checks_detail {

using namespace game::combatant;

inline constexpr uint32_t kZoneBits = 0x3F;
inline constexpr int32_t kZoneStaminaLoss = 10;  // pending stamina loss of a hit on a low zone
inline constexpr uint32_t kLowZoneCodes = 6;     // zone codes below this count once for the loss
inline constexpr int32_t kFullCost = 100;
inline constexpr int32_t kUnmarkedMoveCost = 70;
inline constexpr uint32_t kCounterMoveLow = 80, kCounterMoveHigh = 81;  // the two counter moves
// The loss display: the amount, the side and the display's kind.
inline constexpr uint32_t kLossAmount = 0x94, kLossSide = 0x96, kLossKind = 0x97;
inline constexpr uint32_t kLossKindHp = 3;

inline bool is_versus(const Guest& g) {
    const uint32_t mode = g.u16(kGameMode);
    return mode == 10 || mode == 11;
}
inline bool is_move_state(uint32_t s) { return s == 2 || (s >= 4 && s <= 7); }

// The fighter process of a record's side.
inline uint32_t fighter_of(const Guest& g, uint32_t record) {
    return g.u32(record == sym::combatant_a ? kLivePtr : kOpponentFighterPtr);
}

// The animation node of the fighter the hit lands on: the other side of the
// checking process (the battle control process is neither, so side A's).
inline uint32_t target_node(const Guest& g, uint32_t process) {
    const uint32_t target = g.u32(process == g.u32(kLivePtr) ? kOpponentFighterPtr : kLivePtr);
    return target != 0 ? g.u32(target + kFighterNode) : 0;
}

// A special-hit mark of 2 becomes 3 when the contact is resolved.
inline void advance_special_hit(const Guest& g, uint32_t node) {
    if (node != 0 && g.u8(node + kNodeSpecialHitMark) == 2) g.w8(node + kNodeSpecialHitMark, 3);
}

// The zone bit of a zone code recorded by the model contact test.
inline constexpr uint32_t zone_bit(uint32_t code) {
    if (code < 6) return 0x02;
    if (code == 6) return 0x01;
    if (code < 10) return 0x08;
    if (code < 13) return 0x04;
    if (code < 16) return 0x20;
    return 0x10;
}

inline uint32_t zone_count(const Guest& g, uint32_t record) {
    return static_cast<uint32_t>(std::popcount(g.u8(record + kZoneMask) & kZoneBits));
}

// A composed value for a u16 field: rounded half up by the caller, truncated
// toward zero, a negative value stored as 0xFFFF.
inline uint32_t to_field(double v) { return v < 0.0 ? 0xFFFFu : static_cast<uint32_t>(trunc_to_s32(v)) & 0xFFFFu; }

inline double term(const Guest& g, bool on, uint32_t constant) { return on ? g.D(constant) : 0.0; }

inline void resolve(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    call(rdram, ctx, sym::battle::battle_resolve_hit, process);
}

}  // namespace hit_checks_detail

// (process) -> 1 when the acting record's collected contact becomes a hit:
// the other record's zone mask and count from the acting record's zone codes,
// a stamina loss of 10 for a hit on a low zone, then the hit resolution.
void battle_hit_check_zone_list(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_checks_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t node = target_node(g, process);
    const uint32_t t = acting_record(g), k = other_record(t);
    if (g.u8(t + kContactState) != 2) {
        g.ret(0);
        return;
    }
    GuestCall c(rdram, ctx);
    c.a(0, fighter_of(g, t)).a(1, k).a(2, 0).a(3, t).call(sym::battle_core::strike_progress_for_rules);
    g.wf32(t + kContactValue, c.f0());
    g.w8(k + kExchangeMark, g.u8(k + kReactionMark));
    g.w8(k + kZoneMask, 0);
    advance_special_hit(g, node);

    // The list holds at most its eight codes, whatever the count says.
    const uint32_t codes = std::min<uint32_t>(g.u8(t + kZoneCount), kZoneCodesMax);
    bool low_zone_seen = false;
    for (uint32_t j = 0; j < codes; j++) {
        const uint32_t code = g.u8(t + kZoneCodes + j);
        if (code < kLowZoneCodes && !low_zone_seen) {
            g.w16(k + kPendingStaminaLoss, kZoneStaminaLoss);
            low_zone_seen = true;
        }
        g.w8(k + kZoneMask, g.u8(k + kZoneMask) | zone_bit(code));
    }
    g.w8(t + kZoneCount, zone_count(g, k));
    g.w8(k + kZoneCount, g.u8(t + kZoneCount));
    if (g.u8(k + kActionState) == 13 && g.u8(k + kExchangeMark) != 0) g.w16(t + kPendingStaminaLoss, kZoneStaminaLoss);
    g.w8(t + kContactState, 3);
    resolve(rdram, ctx, process);
    g.ret(1);
}

// (acting record, other record): the other record's zone bits from the zone
// byte of the acting record's move (mirrored in the mirrored stance) and both
// records' zone counts.
void battle_collect_move_zones(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_checks_detail;
    Guest g(rdram, ctx);
    const uint32_t t = g.a0(), k = g.a1();
    const uint32_t zones = g.u8(g.u32(t + kMoveRow) + kMoveZones);
    if (zones == 0) {
        g.w8(t + kZoneCount, 1);
        g.w8(k + kZoneMask, 0x02);
    } else {
        // Each pair of zone bits: both set stay both, one swaps in the mirrored stance.
        uint32_t pairs = zones & 0x3C;
        if (mirrored(g, t)) pairs = mirror_zone_bits(pairs);
        g.w8(k + kZoneMask, g.u8(k + kZoneMask) | (zones & 0x03) | pairs);
    }
    g.w8(t + kZoneCount, g.u8(t + kZoneCount) + zone_count(g, k));
    g.w8(k + kZoneCount, g.u8(t + kZoneCount));
}

// (process) -> 1 when a move event on the other record hits it: the zones are
// collected on every event, the hit needs the acting record's hit mark and the
// other fighter standing.
void battle_hit_check_move(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_checks_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = acting_record(g), k = other_record(t);
    if (!is_move_state(g.u8(t + kActionState)) || g.u8(k + kHitEvent) != 1) {
        g.ret(0);
        return;
    }
    g.w8(k + kHitEvent, 0);
    g.w8(t + kZoneCount, 0);
    call(rdram, ctx, sym::battle::battle_collect_move_zones, t, k);
    if (g.u8(t + kHitMark) != 0 && (g.u32(k + kFlags) & kFlagDownMask) == 0) {
        resolve(rdram, ctx, process);
        g.ret(1);
        return;
    }
    g.ret(0);
}

// (process) -> 1 when the acting record's own hit event of action state 12 or
// 19 is consumed; a marked hit is counted and resolved.
void battle_hit_check_core_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_checks_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = acting_record(g);
    const uint32_t s = g.u8(t + kActionState);
    if ((s != 12 && s != 19) || g.u8(t + kHitEvent) == 0) {
        g.ret(0);
        return;
    }
    g.w8(t + kHitEvent, 0);
    if (g.u8(t + kHitMark) != 0) {
        g.w8(t + kResolvedHits, g.u8(t + kResolvedHits) + 1);
        resolve(rdram, ctx, process);
    }
    g.ret(1);
}

// (process) -> 1 when a pending HP loss is shown: 3/10 of the other record's
// damage left, rounded half up, becomes its pending HP loss and a child of
// the process displays it. Without a free process the loss is still set.
void battle_hit_show_loss(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_checks_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t k = other_record(acting_record(g));
    if (g.u8(k + kHitEvent) != 2) {
        g.ret(0);
        return;
    }
    g.w8(k + kHitEvent, 0);
    const float share = static_cast<float>(g.u16(k + kDamageLeft)) * 3.0f / 10.0f;
    g.w16(k + kPendingHpLoss, static_cast<uint32_t>(trunc_to_s32(static_cast<double>(share) + 0.5)));
    const uint32_t display = call(rdram, ctx, sym::process_create_child, process, sym::field::hit_amount_descriptor);
    if (display != 0) {
        g.w16(display + kLossAmount, g.u16(k + kPendingHpLoss));
        g.w8(display + kLossSide, k == sym::combatant_a ? 0 : 1);
        g.w8(display + kLossKind, kLossKindHp);
    }
    g.ret(1);
}

// (record): composed offence = base offence x the difficulty factor of the
// computer's side x the status terms, rounded half up.
void combatant_compose_offence(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_checks_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    float factor = 1.0f;
    if (!is_versus(g) && r == sym::combatant_b) {
        const uint32_t difficulty = g.u8(kDifficulty);
        if (difficulty == 1) factor = g.F(sym::battle::offence_factor_difficulty_1);
        if (difficulty == 2) factor = 1.5f;
    }
    const uint32_t s = g.u8(r + kStatusBits);
    const double up = term(g, s & kStatusOffenceUp, sym::battle::offence_up_term);
    const double down = term(g, s & kStatusOffenceDown, sym::battle::offence_down_term);
    const double lock = term(g, g.u16(r + kStatusCounter) != 0, sym::battle::offence_lock_term);
    const double m = ((up + 1.0) - down) - lock;
    const float x = static_cast<float>(g.u16(r + kBaseOffence)) * factor;
    g.w16(r + kOffence, to_field(static_cast<double>(x) * m + 0.5));
}

// (record): composed defence = base defence x the status terms, rounded half up.
void combatant_compose_defence(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_checks_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t s = g.u8(r + kStatusBits);
    const double up = term(g, s & kStatusDefenceUp, sym::battle::defence_up_term);
    const double down = term(g, s & kStatusDefenceDown, sym::battle::defence_down_term);
    const double lock = term(g, g.u16(r + kStatusCounter) != 0, sym::battle::defence_lock_term);
    const double m = ((1.0 + up) - down) - lock;
    g.w16(r + kDefence, to_field(static_cast<double>(g.u16(r + kBaseDefence)) * m + 0.5));
}

// (record): motion rate = base rate x the status terms; with the rate-up bit
// set the rate-down and boost terms use its constant too.
void combatant_compose_motion_rate(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_checks_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t s = g.u8(r + kStatusBits);
    const bool rate_up = (s & kStatusRateUp) != 0;
    const double up = term(g, rate_up, sym::battle::motion_rate_up_term);
    const double k = g.D(rate_up ? sym::battle::motion_rate_up_term : sym::battle::motion_rate_term);
    const double down = (s & kStatusRateDown) != 0 ? k : 0.0;
    const double extra = g.s16(r + kRateBoost) != 0 ? k : 0.0;
    g.wf32(r + kMotionRate,
           static_cast<float>(static_cast<double>(g.F(r + kBaseMotionRate)) * (extra + ((1.0 - down) + up))));
}

// (): the power and stamina the acting record's linked action will cost,
// with the gauges at its start. The computer's side of a one-player battle
// is never charged stamina.
void battle_set_pending_costs(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_checks_detail;
    Guest g(rdram, ctx);
    const uint32_t t = acting_record(g);
    const uint32_t s = g.u8(t + kActionState);
    if (s >= 10 && s <= 12) {
        g.w16(t + kPowerAtLink, g.u16(t + kPower));
        g.w16(t + kPendingPowerLoss, kFullCost);
        return;
    }
    const int32_t limit = is_move_state(s) && g.u8(t + kHitMark) == 0 ? kUnmarkedMoveCost : kFullCost;
    const int32_t power = g.s16(t + kPower);
    g.w16(t + kPowerAtLink, power);
    g.w16(t + kStaminaAtLink, g.u16(t + kStamina));
    g.w16(t + kPendingPowerLoss, std::min(power, limit));
    if ((is_move_state(s) || s == 8) && (t == sym::combatant_a || is_versus(g))) {
        const int32_t cost = g.u8(g.u32(t + kMoveRow) + kMoveStaminaCost);
        g.w16(t + kPendingStaminaLoss, std::min<int32_t>(g.s16(t + kStamina), cost));
    }
}

// (process) -> 1 when the counter of action state 15 lands: the counter move
// (80 or 81 by the stance bits and whether the other side is faced), its
// costs and single zone, then the hit resolution.
void battle_hit_check_counter(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_checks_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = acting_record(g), k = other_record(t);
    if (g.u8(t + kActionState) != 15 || g.u8(t + kHitMark) == 0 || g.u8(k + kHitEvent) == 0) {
        g.ret(0);
        return;
    }
    const uint32_t bits = (g.u32(t + kFlags) >> 19) & 3;
    const bool faced = call(rdram, ctx, sym::battle_core::combatant_is_faced_by_opponent, k) != 0;
    const uint32_t move = (bits == 1) == faced ? kCounterMoveHigh : kCounterMoveLow;
    g.w8(t + kMoveIndex, move);
    g.w32(t + kMoveRow, move_row(move));
    call(rdram, ctx, sym::battle::battle_set_pending_costs);
    g.w8(k + kZoneMask, g.u8(move_row(move) + kMoveZones));
    g.w8(t + kZoneCount, 1);
    g.w8(k + kZoneCount, 1);
    g.w8(t + kHitMark, 0);
    g.w8(k + kHitEvent, 0);
    resolve(rdram, ctx, process);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_hit_check_zone_list, 0x258),
    QV_FN(battle_collect_move_zones, 0x180),
    QV_FN(battle_hit_check_move, 0xE4),
    QV_FN(battle_hit_check_core_state, 0x88),
    QV_FN(battle_hit_show_loss, 0x178),
    QV_FN(combatant_compose_offence, 0x1A4),
    QV_FN(combatant_compose_defence, 0x144),
    QV_FN(combatant_compose_motion_rate, 0x90),
    QV_FN(battle_set_pending_costs, 0x114),
    QV_FN(battle_hit_check_counter, 0x160))
// clang-format on

}  // namespace game::battle
