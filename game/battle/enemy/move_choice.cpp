// The enemy move choice: an enemy behaviour module's reaction routine asks
// for its fighter's next move. The move is drawn from short lists of the
// fighter's stat row, chosen by the action state, a list argument, the
// opponent's remaining hit points and the fighter's disabled limbs, with
// fixed percentage splits by list length, and is then turned to one side or
// the other by the kind's side style.
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/main.h"

namespace game::battle {

namespace move_choice_detail {

namespace rec = ::game::combatant;

// Record fields read here beyond the shared layout's names.
inline constexpr uint32_t kLimbs = 0x2BC;                              // 4 x s16: a negative value puts that limb out
inline constexpr uint32_t kFlags2Special = 0x80000000u | 0x10000000u;  // bits 31 and 28 of kFlags2
inline constexpr uint32_t kSpecialCount = rec::kMoveGroupCounts + 9;   // u8: length of the special list
inline constexpr uint32_t kRowSpecialList = 0x7D;
// The behaviour process's action word with the special-pick bit.
inline constexpr uint32_t kActorActionWord = 0x9A;
inline constexpr uint32_t kActorSpecialPick = 4;

inline constexpr uint32_t kStateLow = 0, kStateHigh = 1, kStateFinishing = 2;

// One state's lists A, B, C (offsets in the stat row) and their lengths (record bytes).
struct StateLists {
    uint32_t list[3];
    uint32_t fallback_row;  // battle_move_table row whose scaling byte is the fallback move
};
inline constexpr StateLists kLists[3] = {
    {{0x66, 0x69, 0x6C}, 0},
    {{0x6D, 0x72, 0x76}, 14},
    {{0x77, 0x7A, 0x7C}, 38},
};
inline constexpr uint32_t length_at(uint32_t state, uint32_t list) { return rec::kMoveGroupCounts + 3 * state + list; }

// Cumulative thresholds of a draw below 100 for a list of 1 to 10 entries.
inline constexpr uint8_t kSplits[11][9] = {
    {},
    {},
    {67},
    {50, 84},
    {40, 70, 90},
    {33, 60, 80, 93},
    {50, 70, 80, 88, 95},
    {25, 46, 64, 78, 89, 96},
    {22, 41, 58, 72, 83, 91, 97},
    {20, 38, 54, 67, 78, 87, 94, 98},
    {18, 34, 49, 62, 73, 82, 89, 94, 98},
};
inline constexpr uint32_t kMaxList = 10;

inline uint32_t draw(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return call(rdram, ctx, sym::battle::random_below_u16, n) & 0xFFFF;
}

// The entry of a list of n that the draw x selects.
inline uint32_t split_entry(uint32_t n, uint32_t x) {
    uint32_t i = 0;
    while (i + 1 < n && x >= kSplits[n][i]) i++;
    return i;
}

}  // namespace move_choice_detail

// (actor, record, list argument) Chooses the fighter's next move: its action
// state and move index in the record; a special pick marks the actor's action
// word.
void func_80229CE0_10F3C00(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_choice_detail;
    Guest g(rdram, ctx);
    const uint32_t actor = g.a0(), r = g.a1(), arg = g.a2() & 0xFF;
    const uint32_t row = g.u32(r + rec::kStatRow);
    const uint32_t other = rec::other_record(r);

    uint32_t state = g.u8(r + rec::kActionState);
    if (state == kStateFinishing && (g.u32(r + rec::kFlags2) & kFlags2Special) == kFlags2Special) {
        const uint32_t x = draw(rdram, ctx, g.u8(r + kSpecialCount));
        g.w8(r + rec::kMoveIndex, g.u8(row + kRowSpecialList + x));
        g.w16(actor + kActorActionWord, g.u16(actor + kActorActionWord) | kActorSpecialPick);
        return;
    }
    const bool low_opponent = g.s16(other + rec::kHp) < g.s16(other + rec::kHpMax) / 5;

    if (state != kStateFinishing) {
        if (g.s16(r + kLimbs) < 0 && g.s16(r + kLimbs + 2) < 0) {
            state = kStateHigh;
            g.w8(r + rec::kActionState, state);
        }
        if (g.s16(r + kLimbs + 4) < 0 && g.s16(r + kLimbs + 6) < 0) {
            state = kStateLow;
            g.w8(r + rec::kActionState, state);
        }
    }

    // The chosen list: its first entry's address and its length.
    bool chosen = false;
    uint32_t at = 0, n = 0;
    if (state <= kStateFinishing) {
        const StateLists& lists = kLists[state];
        const uint32_t len_a = g.u8(r + length_at(state, 0)), len_b = g.u8(r + length_at(state, 1)),
                       len_c = g.u8(r + length_at(state, 2));
        chosen = true;
        if (low_opponent && len_c != 0) {
            at = row + lists.list[2], n = len_c;
        } else if (arg == 2) {
            at = row + lists.list[2], n = len_c;
        } else if (arg == 1 && len_b != 0) {
            at = row + lists.list[1], n = len_b;
        } else if (arg == 0 && len_a != 0) {
            at = row + lists.list[0], n = len_a;
        } else if (len_b != 0) {
            at = row + lists.list[1], n = len_b;
        } else if (len_a != 0) {
            at = row + lists.list[0], n = len_a;
        } else {
            at = rec::move_row(lists.fallback_row) + rec::kMoveScalingSlot, n = 1;
        }
    }
    const uint32_t x = draw(rdram, ctx, 100);
    if (chosen && n >= 1 && n <= kMaxList) g.w8(r + rec::kMoveIndex, g.u8(at + split_entry(n, x)));

    uint32_t v;
    switch (g.u8(r + rec::kActionState)) {
        case kStateLow:
            if (g.s16(r + kLimbs) < 0) {
                g.w8(r + rec::kMoveIndex, g.u8(r + rec::kMoveIndex) + 1);
                return;
            }
            if (g.s16(r + kLimbs + 2) < 0) return;
            v = g.u16(r + rec::kFirstLevels + 4) < g.u16(r + rec::kFirstLevels + 6) ? 1 : 0;
            break;
        case kStateHigh:
            if (g.s16(r + kLimbs + 4) < 0) {
                g.w8(r + rec::kMoveIndex, g.u8(r + rec::kMoveIndex) + 1);
                return;
            }
            if (g.s16(r + kLimbs + 6) < 0) return;
            v = g.u16(r + rec::kFirstLevels + 10) > g.u16(r + rec::kFirstLevels + 8) ? 1 : 0;
            break;
        default: return;
    }

    uint32_t move = g.u8(r + rec::kMoveIndex);
    switch (g.u8(row + rec::kRowSideStyle)) {
        case 0: move += v; break;
        case 1: move += draw(rdram, ctx, 4) < 3 ? v : (v ^ 1); break;
        case 2: move += draw(rdram, ctx, 5) < 3 ? v : (v ^ 1); break;
        case 3: move += draw(rdram, ctx, 5) < 4 ? v : (v ^ 1); break;
        case 4:
            if (g.u8(r + rec::kLinksActing) & 1) move += 1;
            break;
        case 5:
            if (draw(rdram, ctx, 2) == 1) move += 1;
            break;
        case 6: {
            const uint32_t stance = rec::stance(g, r);
            if (stance == 2) move |= 1;
            if (stance == 3) move &= ~1u;
            break;
        }
        default: return;
    }
    g.w8(r + rec::kMoveIndex, move);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(func_80229CE0_10F3C00, 0xB44))
// clang-format on

}  // namespace game::battle
