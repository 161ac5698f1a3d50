// The evasion of a grab or reaction: a fighter whose guard zone matches and
// whose side is clear throws itself aside, blending over 3 frames into the
// evasion animation of the side it evades to and of the way it is turned,
// plays it to its end and lies down to get up from the down state; one that
// cannot evade goes down at once.
#include "battle/fighter/fighter_state.h"
#include "battle_core/hits/struck_states.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace evasion_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;

inline constexpr uint32_t kBlendFrames = 3;
// The evasion table: rows of three animation ids, row 1 for move index 0.
inline constexpr uint32_t kTableColumns = 3, kTurnedNoneColumn = 2;
// Kinds that cry out at the end of the evasion, and the cry.
inline constexpr uint32_t kSoundKindFirst = records::kKind244, kSoundKindLast = records::kKind246;
inline constexpr uint32_t kEvadeSound = 560;
// The lying animations: turned state 3, and any other.
inline constexpr uint32_t kLyingTurned = 0x0190001D, kLyingFacing = 0x0190001B;
// Second flag word bits cleared when the evasion ends.
inline constexpr uint32_t kFlags2Cleared = 0x00000090u;

inline void clear_exchange(const Fighter& f) {
    f.change_flags(f.own, combatant::kFlagBit31 | combatant::kFlagPartnerBit, 0);
}

}  // namespace evasion_detail

// (fighter, list): starts the evasion when the fighter's guard zone matches
// and its side is clear; otherwise clears its exchange flag B and sends it
// down.
void fighter_evade_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace evasion_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (call(rdram, ctx, sym::battle_core::fighter_guard_zone_matches, f.process) == 1 &&
        call(rdram, ctx, sym::battle_core::fighter_side_clear, f.process) == 1) {
        call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
        f.go(sym::battle_core::fighter_evade);
        return;
    }
    g.w8(f.own + combatant::kExchangeMark, 0);
    clear_exchange(f);
    call(rdram, ctx, sym::battle_core::fighter_start_down, f.process, f.list);
}

// Handler (fighter, list): blends into the evasion animation of the side and
// the turned state; at its end kinds 244 to 246 cry out and the animation
// plays on.
void fighter_evade(uint8_t* rdram, MipsContext* ctx) {
    using namespace evasion_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    Request request = f.read_request(sym::battle_core::evade_request);
    f.side_flag(1);
    const uint32_t row = g.u8(f.own + combatant::kMoveIndex) == 0 ? 1 : 0;
    const uint32_t turned = struck::turned(g, f.own);
    const uint32_t column = turned == 0 ? kTurnedNoneColumn : turned - 1;
    request.w[0] = g.u32(sym::battle_core::evade_animation_table + 4 * (kTableColumns * row + column));
    if (!f.blend(request, kBlendFrames)) return;
    const uint32_t kind = f.kind();
    if (kind >= kSoundKindFirst && kind <= kSoundKindLast)
        call(rdram, ctx, sym::battle::battle_actor_sound_at, f.process, kEvadeSound, f32_bits(1.0f));
    f.go(sym::battle_core::fighter_evade_recover);
}

// Handler (fighter, list): plays the evasion animation to its end, then tidies
// the record and lies down in the animation of its turned state.
void fighter_evade_recover(uint8_t* rdram, MipsContext* ctx) {
    using namespace evasion_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    Request request = f.read_request(sym::battle_core::evade_down_request);
    f.side_flag(1);
    if (!f.step()) return;
    clear_exchange(f);
    g.w32(f.own + combatant::kFlags2, g.u32(f.own + combatant::kFlags2) & ~kFlags2Cleared);
    f.change_flags(f.own, combatant::kFlagStanceMask, 0);
    g.w8(f.own + combatant::kImpactByte, 0);
    call(rdram, ctx, sym::battle_core::fighter_parts_clear_mark, f.process, f.list);
    if (struck::turned(g, f.own) == struck::kTurned10) struck::set_turned(g, f.own, struck::kTurned11);
    request.w[0] = struck::turned(g, f.own) == struck::kTurned11 ? kLyingTurned : kLyingFacing;
    f.set_animation(request);
    f.go(sym::battle_core::fighter_down_handler);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_evade_start, 0xC0),
    QV_FN(fighter_evade, 0x198),
    QV_FN(fighter_evade_recover, 0x178))
// clang-format on

}  // namespace game::battle_core
