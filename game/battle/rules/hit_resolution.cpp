// The hit of a linked action and its bookkeeping: the resolution of a hit by
// the acting record's action state (damage through the damage routines, or
// the battle core's special states), the follow-up for the pair of action
// states when a linked action starts, the linked-action counters of both
// records, the player's hit tallies per zone and the level of the current move.
#include <cstdlib>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace hit_resolution_detail {

using namespace game::combatant;

inline constexpr uint32_t kStanceFieldKeep = 0xE1;  // first flag byte without effect 0's stance field
inline constexpr uint32_t kCounterMax = 255;
inline constexpr uint32_t kMoveLevelStep = 50;

inline bool in(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t x : set)
        if (v == x) return true;
    return false;
}

inline void bump_counter(const Guest& g, uint32_t addr) {
    if (g.u8(addr) != kCounterMax) g.w8(addr, g.u8(addr) + 1);
}

}  // namespace hit_resolution_detail

// (process of the hit check): the acting record's ordinary states and the
// counter (15) deal damage computed from both records; the marked special
// states 12 and 19 go to the battle core (19 also right after 12 leaves the
// record in it). Other states get neither.
void battle_resolve_hit(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_resolution_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = acting_record(g), k = other_record(t);
    const uint32_t target = g.u32(process == g.u32(kLivePtr) ? kOpponentFighterPtr : kLivePtr);
    const uint32_t node = target != 0 ? g.u32(target + kFighterNode) : 0;
    const uint32_t s = g.u8(t + kActionState);
    if (s < 11 || s == 15) {
        call(rdram, ctx, sym::battle::battle_hit_stamina_cost, process, t);
        const uint32_t offence = call(rdram, ctx, sym::battle::func_8022DB40_10F7A60, t) & 0xFFFFu;
        const uint32_t defence = call(rdram, ctx, sym::battle::combatant_zone_defence, k) & 0xFFFFu;
        const uint32_t amount =
            call(rdram, ctx, sym::battle::func_80230DD4_10FACF4, process, offence, defence, k) & 0xFFFFu;
        call(rdram, ctx, sym::battle::combatant_apply_damage, t, amount);
        if (g.u8(k + kEffectStanceCountdown) != 0) {
            g.w8(k + kEffectStanceCountdown, 0);
            g.w8(k + kFlags, g.u8(k + kFlags) & kStanceFieldKeep);
        }
        return;
    }
    if (g.u8(t + kHitMark) == 0) return;
    if (node != 0 && g.u8(node + kNodeSpecialHitMark) == 2) g.w8(node + kNodeSpecialHitMark, 3);
    if (s == 12) call(rdram, ctx, sym::battle_core::func_80379904_13345D4, process, t);
    if (g.u8(t + kActionState) == 19) call(rdram, ctx, sym::battle_core::func_8037A884_1335554, process, t);
}

// (): one count per hit zone in the player's tallies: hits given by the
// move's tally zones while side A acts, hits taken by side A's zone mask
// while side B acts. Moves of the mirrored stance shift their zones.
// Versus battles keep no tallies.
void battle_tally_hit_mask(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_resolution_detail;
    Guest g(rdram, ctx);
    const bool side_b_acts = g.u8(sym::battle_acting_side) != 0;
    const uint32_t tallies = sym::player_attributes + (side_b_acts ? kAttrHitsTaken : kAttrHitsGiven);
    const uint32_t a = sym::combatant_a;
    uint32_t mask = side_b_acts ? g.u8(a + kZoneMask) : g.u8(g.u32(a + kMoveRow) + kMoveTallyZones);
    const uint32_t mode = g.u16(kGameMode);
    if (mode == 10 || mode == 11) return;
    if (!side_b_acts && mirrored(g, a)) {
        const uint32_t move = g.u8(a + kMoveIndex);
        if (in(move, {62, 63, 82, 84, 85})) mask = (mask * 2) & 0xFF;
        if (move == 83) mask >>= 1;
    }
    for (uint32_t i = 0; i < kSetEntries; i++) {
        const uint32_t tally = tallies + 2 * i;
        if ((mask >> i & 1) != 0 && g.u16(tally) < kHitTallyMax) g.w16(tally, g.u16(tally) + 1);
    }
}

// (): counts a starting linked action on both records and, unless it is
// action state 11, as the acting record's own; counters stop at 255.
void battle_bump_hit_counters(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_resolution_detail;
    Guest g(rdram, ctx);
    const uint32_t t = acting_record(g);
    if (g.u8(t + kLinksActing) < kCounterMax && g.u8(t + kActionState) != 11) {
        g.w8(t + kLinksActing, g.u8(t + kLinksActing) + 1);
    }
    bump_counter(g, sym::combatant_a + kLinksBoth);
    bump_counter(g, sym::combatant_b + kLinksBoth);
}

// (): the follow-up of a starting linked action by the pair of action states
// (acting, other); each follow-up gets (other record, acting record).
void battle_link_follow_up(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_resolution_detail;
    Guest g(rdram, ctx);
    const uint32_t t = acting_record(g), k = other_record(t);
    const uint32_t s = g.u8(t + kActionState), ks = g.u8(k + kActionState);
    uint32_t follow_up = 0;
    if (in(s, {0, 1, 9, 10})) {
        if (ks == 13) follow_up = sym::battle::battle_contest_follow_up;
    } else if (s == 2) {
        switch (ks) {
            case 18: follow_up = sym::battle::battle_contest_block; break;
            case 17: follow_up = sym::battle::battle_contest_evade; break;
            case 16: follow_up = sym::battle::battle_contest_counter; break;
            case 13: g.w8(k + kExchangeMark, 1); break;
            case 14:
            case 15: g.w8(k + kExchangeMark, 0); break;
            default: break;
        }
    } else if (s >= 4 && s <= 7) {
        if (ks == 14) follow_up = sym::battle::battle_contest_evade;
        if (ks == 15) follow_up = sym::battle::battle_contest_counter;
    } else if (s == 8) {
        if (ks == 15) follow_up = sym::battle::battle_contest_counter;
    } else if (s == 12 || s == 19) {
        follow_up = sym::battle::battle_contest_throw;
    }
    if (follow_up != 0) call(rdram, ctx, follow_up, k, t);
}

// (record): the level of the current move, |move value| / 50, for the move
// states; 0 for state 19; other states keep it.
void combatant_set_move_level(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_resolution_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t s = g.u8(r + kActionState);
    if (s == 2 || (s >= 4 && s <= 8)) {
        const uint32_t slot = g.u8(g.u32(r + kMoveRow) + kMoveScalingSlot);
        const int32_t value = g.s16(r + kMoveSlots + kMoveSlotSize * slot + kSlotValue);
        g.w8(r + kSkillLevel, static_cast<uint32_t>(std::abs(value)) / kMoveLevelStep);
    } else if (s == 19) {
        g.w8(r + kSkillLevel, 0);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_tally_hit_mask, 0x134),
    QV_FN(battle_link_follow_up, 0x1BC),
    QV_FN(battle_bump_hit_counters, 0x98),
    QV_FN(combatant_set_move_level, 0x7C),
    QV_FN(battle_resolve_hit, 0x158))
// clang-format on

}  // namespace game::battle
