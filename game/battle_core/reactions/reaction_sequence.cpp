// The reaction sequence of both fighters. The reacting fighter plays the
// sequence of its reaction entry and reverses out of its pose once it is past
// frame 10 of it (unless the exchange was taken); the partner, the fighter
// holding the follower bit, plays the entry's partner sequence and takes the
// impacts at the entry's frames, each of which may repeat the blows by
// keeping both animations looping while the reacting fighter's repeat count
// lasts. At the end the reacting fighter turns by the entry's end turn and
// the partner by the entry's turn angle.
#include "battle_core/reactions/reaction_fields.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace reaction_sequence_detail {

// reaction_entry fields of the sequence.
inline constexpr uint32_t kEntryWord = 0x00;         // word: bits 17-18 the turned state the partner is left in
inline constexpr uint32_t kEntrySoundByte = 0x01;    // u8: bit 0 impact sound 956 instead of 955
inline constexpr uint32_t kEntryPoint = 0x02;        // u16: bits 11-15 the impact point
inline constexpr uint32_t kEntryImpact1 = 0x04;      // u16: first impact frame (partner's second entry)
inline constexpr uint32_t kEntryImpact2 = 0x06;      // u16: second impact frame (partner's third entry)
inline constexpr uint32_t kEntryHitSound = 0x08;     // u16: hit-sound frame (partner's third entry)
inline constexpr uint32_t kEntryEndTurn = 0x0A;      // s16: the reacting fighter's turn at its end
inline constexpr uint32_t kEntryPartnerTurn = 0x0C;  // s16: the partner's turn angle
inline constexpr uint32_t kPartnerTurnedShift = 17, kPartnerTurnedMask = 3;
inline constexpr uint32_t kPointShift = 11;
inline constexpr uint32_t kSoundLoud = 956, kSoundPlain = 955;
inline constexpr uint32_t kImpactRumble = 10, kImpactRumbleFrames = 6;
inline constexpr uint32_t kVariantFirst = 2, kVariantRepeat = 5;
inline constexpr uint32_t kReverseAfter = 10;  // the reacting fighter reverses past this frame
inline constexpr uint32_t kTurnFrame = 1;      // action state 5 turns round on this frame of its second entry

inline uint32_t frame_index(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return call(rdram, ctx, sym::frame_count_scale, n) & 0xFFFF;
}
inline uint32_t entry_of(uint8_t* rdram, MipsContext* ctx, uint32_t record) {
    return call(rdram, ctx, sym::battle_core::reaction_entry_find, record);
}
inline void turn(const Guest& g, uint32_t fighter, uint32_t by) {
    const uint32_t yaw = records::root_of(g, fighter) + records::kRootYaw;
    g.w16(yaw, (g.u16(yaw) + by) & records::kAngleMask);
}

// The partner's impact: the impact effect at the entry's point (its
// counterpart for a mirrored partner), the reacting fighter's battle sound,
// the rumble, the model variant of a repeated blow and the repeat step.
inline void impact(uint8_t* rdram, MipsContext* ctx, uint32_t x, uint32_t list, uint32_t entry) {
    const Guest g(rdram, ctx);
    const uint32_t own = records::own_record(g, x), model = records::model_of(g, x);
    g.w8(own + combatant::kImpactByte, 1);
    uint32_t point = g.u16(entry + kEntryPoint) >> kPointShift;
    if (combatant::stance(g, own) == reactions::kStanceMirrored) point = g.u8(sym::part_aux_table + point);
    {
        GuestFrame v(ctx, 12);
        call(rdram, ctx, sym::model_get_point_position, v.addr(), list, model, point);
        call(rdram, ctx, sym::battle_core::impact_effect_spawn, x, g.u32(v.addr()), g.u32(v.addr(4)), g.u32(v.addr(8)));
    }
    const uint32_t sound = (g.u8(entry + kEntrySoundByte) & 1) ? kSoundLoud : kSoundPlain;
    call(rdram, ctx, sym::battle::func_802264D0_10F03F0, records::opponent_of(g, x), sound);
    call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, x, kImpactRumble, kImpactRumbleFrames);
    const uint32_t count = g.u8(sym::battle_core::reaction_impact_count);
    if (count != 0) {
        const bool down = (g.u32(own + combatant::kFlags) & combatant::kFlagDownMask) != 0;
        call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, x, list,
             (down || count > 1) ? kVariantRepeat : kVariantFirst);
    }
    call(rdram, ctx, sym::battle_core::reaction_repeat_step, x, list);
}

}  // namespace reaction_sequence_detail

// Handler (fighter, list): one frame of the reaction sequence, for the
// reacting fighter and for its partner.
void fighter_reaction_sequence(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_sequence_detail;
    const Guest g(rdram, ctx);
    const uint32_t x = g.a0(), list = g.a1();
    const uint32_t own = records::own_record(g, x), other = records::other_record(g, x);
    const uint32_t model = records::model_of(g, x);
    call(rdram, ctx, sym::battle::battle_side_flag_store, x, 1);

    const bool partner = (g.u32(own + combatant::kFlags) & combatant::kFlagFollower) != 0;
    if (partner && g.u16(model + records::kModelSeqState) == 0) {
        const uint32_t entry = entry_of(rdram, ctx, other);
        const uint32_t second = g.u32(g.u32(entry + reactions::kEntryPartnerSequence) + records::kEntryNext);
        const uint32_t third = g.u32(second + records::kEntryNext);
        const uint32_t animation = g.u32(model + records::kModelAnimation);
        auto at = [&](uint32_t seq_entry, uint32_t frame_field) {
            return animation == g.u32(seq_entry + records::kEntryAnimation) &&
                   g.u16(model + records::kModelFrame) == frame_index(rdram, ctx, g.u16(entry + frame_field));
        };
        if (at(second, kEntryImpact1) || at(third, kEntryImpact2)) {
            impact(rdram, ctx, x, list, entry);
        } else if (at(third, kEntryHitSound)) {
            call(rdram, ctx, sym::battle_core::fighter_hit_sound_and_rumble, x, list, 0);
        }
    }

    if (call(rdram, ctx, sym::common::fighter_sequence_step, x, list, 0) != 0) {
        call(rdram, ctx, sym::battle::battle_side_flag_store, x, 0);
        reactions::set_step_mode(g, own, reactions::kStepNone);
        g.w32(own + combatant::kFlags2, g.u32(own + combatant::kFlags2) & ~combatant::kFlags2ActionMask);
        g.w8(own + combatant::kBlowRepeat, 0);
        if (partner) {
            call(rdram, ctx, sym::process_goto, x, sym::battle_core::fighter_reaction_partner_turn);
            return;
        }
        const uint32_t entry = entry_of(rdram, ctx, own);
        int32_t by = g.s16(entry + kEntryEndTurn);
        if (combatant::stance(g, own) == reactions::kStanceMirrored) by = -by;
        turn(g, x, static_cast<uint32_t>(by));
        call(rdram, ctx, sym::process_goto, x, sym::battle_core::strike_return_neutral);
        return;
    }
    if (partner) return;

    const uint32_t entry = entry_of(rdram, ctx, own);
    const uint32_t first = g.u32(entry + reactions::kEntrySequence);
    const uint32_t second = g.u32(first + records::kEntryNext);
    const uint32_t animation = g.u32(model + records::kModelAnimation);
    const bool state5 = g.u8(own + combatant::kActionState) == reactions::kStateBehindB;
    if (state5 && animation == g.u32(second + records::kEntryAnimation) &&
        g.u16(model + records::kModelFrame) == frame_index(rdram, ctx, kTurnFrame) &&
        g.u16(model + records::kModelSeqState) == 0)
        turn(g, x, records::kHalfTurn);
    if (g.u8(own + combatant::kHitMark) != 0) return;
    const uint32_t reverse_on = state5 ? second : first;
    if (animation == g.u32(reverse_on + records::kEntryAnimation) &&
        frame_index(rdram, ctx, kReverseAfter) < g.u16(model + records::kModelFrame)) {
        call(rdram, ctx, sym::model_flags_set_0002, list, model + records::kModelAnimFlags);
        call(rdram, ctx, sym::process_goto, x, sym::battle_core::fighter_reaction_reverse_end);
    }
}

// Handler (fighter, list): plays the reacting fighter's pose backward to its
// start; in action state 5 it then takes the sequence's first animation and
// turns back round. The action ends.
void fighter_reaction_reverse_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_sequence_detail;
    const Guest g(rdram, ctx);
    const uint32_t x = g.a0(), list = g.a1();
    const uint32_t own = records::own_record(g, x), model = records::model_of(g, x);
    if (call(rdram, ctx, sym::model_animate, list, model) == 0) return;
    if (g.u8(own + combatant::kActionState) == reactions::kStateBehindB) {
        const uint32_t entry = entry_of(rdram, ctx, own);
        const uint32_t id = g.u32(g.u32(entry + reactions::kEntrySequence) + records::kEntryAnimation);
        const uint32_t request = sym::battle_core::reaction_reverse_request;
        call(rdram, ctx, sym::model_set_parts_vec3_18, list, id, g.u32(request + 4), g.u32(request + 8));
        call(rdram, ctx, sym::model_animate, list, model);
        turn(g, x, records::kHalfTurn);
    }
    call(rdram, ctx, sym::process_goto, x, sym::battle::battle_fighter_stand);
}

// Handler (fighter, list): the partner's turn by the reacting fighter's entry,
// leaving it in the entry's turned state.
void fighter_reaction_partner_turn(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_sequence_detail;
    const Guest g(rdram, ctx);
    const uint32_t x = g.a0(), list = g.a1();
    const uint32_t entry = entry_of(rdram, ctx, records::other_record(g, x));
    const uint32_t angle = static_cast<uint32_t>(static_cast<int32_t>(g.s16(entry + kEntryPartnerTurn)));
    const uint32_t turned = (g.u32(entry + kEntryWord) >> kPartnerTurnedShift) & kPartnerTurnedMask;
    call(rdram, ctx, sym::battle_core::fighter_turn_reaction_start, x, list, angle, turned);
}

// (fighter, list): counts an impact and uses up one of the reacting fighter's
// repeats: both fighters' animations keep looping while repeats are left and
// run out once none is.
void reaction_repeat_step(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t x = g.a0(), list = g.a1();
    const uint32_t other = records::other_record(g, x);
    const uint32_t flags = records::model_of(g, x) + records::kModelAnimFlags;
    const uint32_t opponent = records::opponent_of(g, x);
    const uint32_t opponent_flags = records::model_of(g, opponent) + records::kModelAnimFlags;
    g.w8(sym::battle_core::reaction_impact_count, g.u8(sym::battle_core::reaction_impact_count) + 1);
    const int32_t left = g.s8(other + combatant::kBlowRepeat) - 1;
    g.w8(other + combatant::kBlowRepeat, static_cast<uint32_t>(left));
    if (left < 0) {
        call(rdram, ctx, sym::model_flags_clear_0300, list, flags);
        {
            const records::OpponentObjects scope(rdram, ctx, x, opponent);
            call(rdram, ctx, sym::model_flags_clear_0300, scope.list(), opponent_flags);
        }
        g.w8(other + combatant::kBlowRepeat, 0);
    } else {
        call(rdram, ctx, sym::model_flags_set_0100, list, flags);
        const records::OpponentObjects scope(rdram, ctx, x, opponent);
        call(rdram, ctx, sym::model_flags_set_0100, scope.list(), opponent_flags);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(reaction_repeat_step, 0x10C),
    QV_FN(fighter_reaction_sequence, 0x470),
    QV_FN(fighter_reaction_reverse_end, 0x118),
    QV_FN(fighter_reaction_partner_turn, 0x68))
// clang-format on

}  // namespace game::battle_core
