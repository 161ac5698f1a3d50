// The steps the step, switch, turn and reaction states add to the shared
// fighter state steps: a handler's own fighter from its arguments, the stance
// and gait fields, the other record's released bit, the down and link tests
// that hand the frame on, a request filled into the animation node's slot and
// the frame count of a frame mark.
#pragma once

#include <cstdint>

#include "battle/actors/battle_actor.h"
#include "battle/fighter/fighter_state.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"

namespace game::battle::reactions {

inline constexpr uint32_t kPhaseFighting = 5;
inline constexpr uint32_t kStanceMirrored = 3;
inline constexpr uint32_t kKindStepMirrored = fighter::kKindSpecial285;  // one animation, mirrored by direction

// Own record fields cleared when a reaction starts.
inline constexpr uint32_t kReactionClear365 = 0x365;  // u8
inline constexpr uint32_t kReactionClear368 = 0x368;  // f32
inline constexpr uint32_t kReactionClear36C = 0x36C;  // f32
inline constexpr uint32_t kReactionClear370 = 0x370;  // f32

using fighter::Request;

// One call of a fighter state handler (a0 process, a1 object list).
class Fighter : public fighter::Fighter {
public:
    Fighter(uint8_t* rdram, MipsContext* ctx)
        : fighter::Fighter(rdram, ctx, Guest(rdram, ctx).a0(), Guest(rdram, ctx).a1()) {}

    bool fighting() const { return phase() == kPhaseFighting; }
    uint32_t stance(uint32_t record) const {
        return (flags(record) & combatant::kFlagStanceMask) >> combatant::kFlagStanceShift;
    }
    void set_stance(uint32_t s) const {
        change_flags(own, combatant::kFlagStanceMask, s << combatant::kFlagStanceShift);
    }
    void set_gait(uint32_t gait) const {
        change_flags(own, combatant::kFlagGaitMask, gait << combatant::kFlagGaitShift);
    }
    uint32_t stance_field() const {
        return (own_flags() & combatant::kFlagEffectStanceMask) >> combatant::kFlagEffectStanceShift;
    }
    bool released(uint32_t record) const { return (flags(record) & combatant::kFlagLinkRunning) != 0; }
    uint32_t action(uint32_t record) const { return g.u8(record + combatant::kActionState); }
    void clear_contact_code() const { g.w8(own + combatant::kBodyContactCode, 0); }

    // Down test: a down fighter falls this frame.
    bool fall_if_down() const {
        if (!down()) return false;
        call(rdram, ctx, sym::battle::battle_fighter_fall, process, list);
        return true;
    }
    // Link test: a link requested of this fighter joins it this frame.
    bool join_if_requested() const {
        if (link_code(own) != combatant::kLinkRequested) return false;
        call(rdram, ctx, sym::battle::battle_fighter_link_join, process);
        return true;
    }

    // Fills the 12-byte request of role n of the kind's list at a.
    void request_into(uint32_t a, uint32_t n) const {
        call(rdram, ctx, sym::battle::battle_actor_request_state, a, process, n);
    }
    // The frame count of frame mark k (k frames at the node's speed).
    uint32_t frame_mark(uint32_t k) const {
        const float product = static_cast<float>(k) * g.f32(node + fighter::kNodeSpeed);
        const uint32_t frames = static_cast<uint32_t>(trunc_to_s32(product)) & 0xFFFF;
        return call(rdram, ctx, sym::frame_count_scale, frames) & 0xFFFF;
    }
    bool mirrored_node() const { return (g.u16(node + actor::kNodeFlags) & actor::kAnimationMirrored) != 0; }
    uint32_t model() const { return actor::model_of(g, process); }
};

}  // namespace game::battle::reactions
