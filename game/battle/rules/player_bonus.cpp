// The player's bonus levels and a fighter's style: the offence and defence
// bonus applied to the player's record at the start of a battle, the step a
// one-sided lost battle adds to one of them, and the style a fighter takes
// from how its move values spread over three move groups.
#include "battle/actors/battle_actor.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace player_bonus_detail {

using namespace game::combatant;

using actor::kFighterKind;
inline constexpr uint32_t kOffenceLevelCap = 4;  // raised while at most this
inline constexpr uint32_t kDefenceLevelCap = 1;
inline constexpr int32_t kOneSided = 10;
inline constexpr uint32_t kStyleMinimum = 100;
inline constexpr uint32_t kStyleShare = 40;

inline uint32_t offence_level(const Guest& g) {
    return g.u8(sym::player_attributes + kAttrEarnedOffenceBonus) + g.u8(sym::player_attributes + kAttrOffenceBonus);
}
inline uint32_t defence_level(const Guest& g) {
    return g.u8(sym::player_attributes + kAttrEarnedDefenceBonus) + g.u8(sym::player_attributes + kAttrDefenceBonus);
}
// A u16 field times a factor, truncated toward zero, low 16 bits kept.
inline void scale(const Guest& g, uint32_t a, double factor) {
    g.w16(a, static_cast<uint32_t>(trunc_to_s32(static_cast<double>(g.u16(a)) * factor)));
}
// The 16-bit sum of the move values of slots first..last.
inline uint32_t move_sum(const Guest& g, uint32_t r, uint32_t first, uint32_t last) {
    uint32_t sum = 0;
    for (uint32_t k = first; k <= last; k++) sum += g.u16(r + kMoveSlots + kMoveSlotSize * k + kSlotValue);
    return sum & 0xFFFFu;
}
inline bool has_style(uint32_t kind) {
    switch (kind) {
        case 41:
        case 43:
        case 46:
        case 49:
        case 50:
        case 88:
        case 89:
        case 283:
        case 284: return true;
        default: return false;
    }
}

}  // namespace player_bonus_detail

// (): raises the player's offence and defence by the bonus levels, a step of
// the overlay's offence or defence factor per level. The composed values the
// record's set-up has just made equal to the base values are scaled, and so
// are the base values, so that the per-frame composition keeps the bonus for
// the whole battle.
void battle_apply_bonus_to_player(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_bonus_detail;
    Guest g(rdram, ctx);
    const double offence = g.D(sym::battle::battle_offence_bonus_step) * offence_level(g) + 1.0;
    const double defence = g.D(sym::battle::battle_defence_bonus_step) * defence_level(g) + 1.0;
    const uint32_t r = sym::combatant_a;
    scale(g, r + kOffence, offence);
    scale(g, r + kBaseOffence, offence);
    scale(g, r + kDefence, defence);
    scale(g, r + kBaseDefence, defence);
}

// (): after a lost battle, raises the earned offence bonus when the player
// acted in at least ten more linked actions than the opponent, or the earned
// defence bonus for the reverse, each only below its cap.
void battle_adjust_bonus(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_bonus_detail;
    Guest g(rdram, ctx);
    const int32_t a = g.u8(sym::combatant_a + kLinksActing);
    const int32_t o = g.u8(sym::combatant_b + kLinksActing);
    if (a - o >= kOneSided) {
        if (offence_level(g) <= kOffenceLevelCap) {
            const uint32_t at = sym::player_attributes + kAttrEarnedOffenceBonus;
            g.w8(at, g.u8(at) + 1);
        }
    } else if (o - a >= kOneSided) {
        if (defence_level(g) <= kDefenceLevelCap) {
            const uint32_t at = sym::player_attributes + kAttrEarnedDefenceBonus;
            g.w8(at, g.u8(at) + 1);
        }
    }
}

// (fighter process): the style of a fighter of a styled kind, stored in its
// side's animation node: the move group (slots 0-13 style 3, 14-33 style 1,
// 37-73 style 2) whose sum is strictly greatest and above 40 percent of all
// three; style 0 otherwise and when the three sums come to less than 100.
void combatant_choose_style(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_bonus_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const bool side_a = fighter == g.u32(kLivePtr);
    const uint32_t r = side_a ? sym::combatant_a : sym::combatant_b;
    const uint32_t node = g.u32(side_a ? kPlayerActorRef : kOpponentActorRef);
    if (!has_style(g.u16(fighter + kFighterKind))) return;
    const uint32_t s0 = move_sum(g, r, 0, 13), s1 = move_sum(g, r, 14, 33), s2 = move_sum(g, r, 37, 73);
    const uint32_t w = (s0 + s1 + s2) & 0xFFFFu;
    uint32_t style = 0;
    if (w >= kStyleMinimum) {
        if (s0 > s1 && s0 > s2) {
            style = 100 * s0 / w > kStyleShare ? 3 : 0;
        } else if (s1 > s0 && s1 > s2) {
            style = 100 * s1 / w > kStyleShare ? 1 : 0;
        } else if (s2 > s0 && s2 > s1) {
            style = 100 * s2 / w > kStyleShare ? 2 : 0;
        }
    }
    g.w8(node + kNodeStyle, style);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_apply_bonus_to_player, 0x1D8),
    QV_FN(battle_adjust_bonus, 0x88),
    QV_FN(combatant_choose_style, 0x29C))
// clang-format on

}  // namespace game::battle
