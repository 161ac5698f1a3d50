// A fighter's staged move: the move-effect process is made as the fighter's
// child and the model goes into the effect pass; the fighter then loads the
// move's files (outside battles), waits until the first wave of effects is
// out, plays the move's animation sequence while the effect phase lasts, asks
// the move-effect process to end once the sequence is back on the fighter's
// own animation, waits until it is gone and is handed back.
#include "moves.h"
#include "sym/field.h"

namespace game::common {

using namespace moves;

namespace {

constexpr uint16_t kReplayModeForced = 0x1;
constexpr uint16_t kReplayModeBattleCleared = 0x10;
constexpr uint16_t kSequenceStartPhase = 3;
constexpr uint16_t kSequenceStartBlend = 3;
constexpr uint16_t kReplayBlendShort = 0x41;
constexpr uint16_t kReplayBlendLong = 0x82;
constexpr uint32_t kSideFlagsByte1 = kSideFlags + 1;
constexpr uint8_t kSideMoveBitsKept = 0x9F, kSideMoveBitsSet = 0x40;
constexpr uint8_t kSideFlagsByte0Kept = 0x7E, kSideFlagsByte1Kept = 0x78;

// The side record's flags back from their saved copies, the move bits cleared.
void sequence_restore_side(const Guest& g, uint32_t side) {
    g.w32(side + kSideFlags, g.u32(side + kSideFlagsSaved));
    g.w8(side + kSideFlagsByte1, g.u8(side + kSideFlagsByte1) & kSideFlagsByte1Kept);
    g.w8(side + kSideFlags, g.u8(side + kSideFlags) & kSideFlagsByte0Kept);
    g.w32(side + kSideWord38, g.u32(side + kSideWord38Saved));
}

// Gives the fighter back: in a battle to its side's handler, in the field to
// free control. With `restore_model` the model leaves the effect pass and
// takes up the animation it had when the sequence started.
void sequence_hand_back(uint8_t* rdram, MipsContext* ctx, uint32_t fighter, uint32_t list, bool restore_model) {
    Guest g(rdram, ctx);
    const bool battle = in_battle(rdram, ctx);
    const uint32_t side = side_record(g, fighter);
    if (battle) sequence_restore_side(g, side);
    if (restore_model) {
        call(rdram, ctx, sym::common::model_effect_lights_off, fighter, list);
        const uint32_t animation = g.u32(fighter + kAnimation);
        for (uint32_t i = 0; i < 12; i += 4) g.w32(animation + kRequest + i, g.u32(animation + kSavedRequest + i));
        call(rdram, ctx, sym::model_set_parts_vec3_18, list, g.u32(animation + kRequest),
             g.u32(animation + kRequest + 4), g.u32(animation + kRequest + 8));
    }
    if (battle) {
        call(rdram, ctx, sym::process_goto, fighter, g.u32(side + kSideReturnHandler));
        return;
    }
    if (restore_model) g.w32(fighter + kObjectFlags, g.u32(fighter + kObjectFlags) | kObjectFlagControl);
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) & ~kStatusInMove);
    call(rdram, ctx, sym::pause_disable);
    call(rdram, ctx, sym::process_goto, fighter, sym::field::func_801E5010_10AF0D0);
}

}  // namespace

// (fighter, object list) Hands the fighter to its move sequence. Without a
// free process for the move-effect process the sequence is given up: nothing
// of the move is set up and the fighter is handed back at once.
void move_sequence_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint8_t move = g.u8(side_record(g, fighter) + kSideMoveIndex);
    const uint32_t effects = call(rdram, ctx, sym::process_create_child, fighter, sym::common::move_effect_descriptor);
    if (effects == 0) {
        sequence_hand_back(rdram, ctx, fighter, list, false);
        return;
    }
    g.w32(sym::common::move_effect_ptr, effects);
    g.w8(effects + kMoveIndex, move);
    g.w32(fighter + kObjectFlags, g.u32(fighter + kObjectFlags) & ~kObjectFlagControl);
    call(rdram, ctx, sym::common::model_effect_lights_on, fighter, list);
    call(rdram, ctx, sym::process_goto, fighter, sym::common::func_801CCA44_1097594);
}

// Loads the move files (outside battles), waits until the first wave is out,
// then keeps the current animation and starts the move's sequence.
void func_801CCA44_1097594(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    if (!in_battle(rdram, ctx)) {
        for (uint32_t i = g.u8(sym::common::move_files_loaded); i < kMoveFileCount;
             i = g.u8(sym::common::move_files_loaded)) {
            if (call(rdram, ctx, sym::resource_load_gated, fighter, kMoveFiles[i], 0) != 1) return;
            g.w8(sym::common::move_files_loaded, i + 1);
        }
    }
    const uint32_t effects = g.u32(sym::common::move_effect_ptr);
    if (g.u16(effects + kEndedChildren) == 0) return;

    const uint32_t animation = g.u32(fighter + kAnimation);
    for (uint32_t i = 0; i < 12; i += 4) g.w32(animation + kSavedRequest + i, g.u32(animation + kRequest + i));
    const uint32_t replay = sym::common::replay_step;
    g.w32(replay + kStepId, g.u32(animation + kRequestId));
    g.w16(replay + kStepMode, g.u16(animation + kRequestMode) | kReplayModeForced);
    g.w8(sym::common::move_files_loaded, 0);
    if (in_battle(rdram, ctx)) g.w16(replay + kStepMode, g.u16(replay + kStepMode) & ~kReplayModeBattleCleared);
    g.w16(replay + kStepStartArg, g.u16(animation + kRequestArg));
    g.w32(replay + kStepNext, 0);

    call(rdram, ctx, sym::model_blend_reset, list, animation);
    if (g.u16(animation + kRequestMode) & 1)
        call(rdram, ctx, sym::model_flags_clear_0001, list, animation + kRequestMode);
    const bool sequence_a = plays_sequence_a(g.u8(effects + kMoveIndex));
    g.w32(animation + kSequence, sequence_a ? sym::common::move_sequence_a : sym::common::move_sequence_b);
    g.w16(animation + kSequenceBlend, kSequenceStartBlend);
    g.w16(animation + kSequencePhase, kSequenceStartPhase);
    if (outside_battle(rdram, ctx)) {
        const uint32_t side_a_flags = sym::combatant_a + kSideFlagsByte1;
        g.w8(side_a_flags, (g.u8(side_a_flags) & kSideMoveBitsKept) | kSideMoveBitsSet);
        if (g.u16(sym::player_status_flags) & kStatusAltBody) {
            g.w16(animation + kSequenceBlend, g.u8(kWantedDisplayMode) == 0 ? kReplayBlendShort : kReplayBlendLong);
            g.w32(animation + kSequence, replay);
        }
    }
    call(rdram, ctx, sym::process_goto, fighter, sym::common::move_sequence_wait_end);
}

// Plays the sequence while the effect phase lasts; once it stands on the
// replay step with its blend done, asks the move-effect process to end.
void move_sequence_wait_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    if (g.u8(kEffectPhaseFlag) != 1) return;
    call(rdram, ctx, sym::common::fighter_sequence_step, fighter, list, 0);
    const uint32_t animation = g.u32(fighter + kAnimation);
    if (g.u32(animation + kSequence) != sym::common::replay_step || g.u16(animation + kSequencePhase) != 0) return;
    const uint32_t effects = g.u32(sym::common::move_effect_ptr);
    g.w16(effects + kEndedChildren, g.u16(effects + kEndedChildren) | kEndRequest);
    g.w8(kEffectPhaseFlag, 0);
    call(rdram, ctx, sym::process_goto, fighter, sym::common::move_sequence_finish);
}

// Waits until the move-effect process is gone, then restores the model and
// hands the fighter back.
void move_sequence_finish(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    if (g.u32(sym::common::move_effect_ptr) != 0) return;
    sequence_hand_back(rdram, ctx, fighter, list, true);
}

// (parent, x, y, z, direction x, y, z) A directed-burst process at a position
// with a direction; v0 = the process, or 0 when none could be made.
void directed_burst_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t parent = g.a0();
    const uint32_t pos[3] = {g.a1(), g.a2(), g.a3()};
    const uint32_t direction[3] = {g.arg(4), g.arg(5), g.arg(6)};
    const uint32_t burst = call(rdram, ctx, sym::process_create_child, parent, sym::common::directed_burst_descriptor);
    if (burst != 0) {
        for (uint32_t i = 0; i < 3; i++) {
            g.w32(burst + kBurstPos + 4 * i, pos[i]);
            g.w32(burst + kBurstDirection + 4 * i, direction[i]);
        }
    }
    g.ret(burst);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(move_sequence_start, 0x94),
    QV_FN(func_801CCA44_1097594, 0x314),
    QV_FN(move_sequence_wait_end, 0x8C),
    QV_FN(move_sequence_finish, 0x1A4),
    QV_FN(directed_burst_spawn, 0x64))
// clang-format on

}  // namespace game::common
