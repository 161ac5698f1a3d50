// The steps the step, switch, turn and reaction states are written from: the
// fighter's own and other record, the pause stop, the stance fix, the down and
// link tests, and the animation requests with their blend, set and step.
#pragma once

#include <cstdint>

#include "battle/actors/battle_actor.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle::reactions {

inline constexpr uint32_t kPhaseFighting = 5;
inline constexpr uint32_t kPhasePaused = 15;
inline constexpr uint32_t kLinkRequested = 5;
inline constexpr uint32_t kStanceMirrored = 3;
inline constexpr uint32_t kKindStepMirrored = 285;  // one animation for every direction, mirrored

// Flag-word fields of the own record read here.
inline constexpr uint32_t kStanceFieldShift = 25;         // bits 25-28 (combatant::kFlagEffectStanceMask)
inline constexpr uint32_t kEndPoseMask = 0x00180000u;     // bits 19-20: end-pose kind and core selector
inline constexpr uint32_t kActionBitsMask = 0xF0000000u;  // bits 28-31 of the second flag word

// Own record fields of these states.
inline constexpr uint32_t kReactionClear365 = 0x365;  // u8
inline constexpr uint32_t kReactionClear368 = 0x368;  // f32
inline constexpr uint32_t kReactionClear36C = 0x36C;  // f32
inline constexpr uint32_t kReactionClear370 = 0x370;  // f32

struct Request {
    uint32_t w[3];
};

// One call of a fighter state handler (a0 process, a1 object list).
class Fighter {
public:
    Fighter(uint8_t* rdram, MipsContext* ctx)
        : g(rdram, ctx),
          rdram(rdram),
          ctx(ctx),
          process(g.a0()),
          list(g.a1()),
          node(g.u32(process + actor::kNode)),
          own(combatant::record_of(g, process)),
          other(combatant::other_record(own)) {}

    uint32_t kind() const { return g.u16(process + actor::kFighterKind); }
    bool paused() const { return g.u8(sym::battle_phase) == kPhasePaused; }
    bool fighting() const { return g.u8(sym::battle_phase) == kPhaseFighting; }

    uint32_t flags(uint32_t record) const { return g.u32(record + combatant::kFlags); }
    void change_flags(uint32_t clear, uint32_t set) const {
        g.w32(own + combatant::kFlags, (flags(own) & ~clear) | set);
    }
    uint32_t stance(uint32_t record) const {
        return (flags(record) & combatant::kFlagStanceMask) >> combatant::kFlagStanceShift;
    }
    void set_stance(uint32_t s) const { change_flags(combatant::kFlagStanceMask, s << combatant::kFlagStanceShift); }
    void set_gait(uint32_t gait) const { change_flags(combatant::kFlagGaitMask, gait << combatant::kFlagGaitShift); }
    bool released(uint32_t record) const { return (flags(record) & combatant::kFlagLinkRunning) != 0; }
    uint32_t action(uint32_t record) const { return g.u8(record + combatant::kActionState); }
    void clear_contact_code() const { g.w8(own + combatant::kBodyContactCode, 0); }

    void stance_fix() const {
        if (stance(own) == 0) set_stance((g.u8(own + combatant::kStanceBase) + 2u) & 3u);
    }
    void clear_action_flags() const {
        using namespace combatant;
        change_flags(kFlagBit31 | kFlagLinkRunning | kFlagLinkReady, 0);
        g.w32(own + kFlags2, g.u32(own + kFlags2) & ~kActionBitsMask);
    }
    bool down() const { return g.s16(own + combatant::kHp) < 1 || (flags(own) & combatant::kFlagDownMask) != 0; }
    // Down test: a down fighter falls this frame.
    bool fall_if_down() const {
        if (!down()) return false;
        call(rdram, ctx, sym::battle::battle_fighter_fall, process, list);
        return true;
    }
    // Link test: a link requested of this fighter joins it this frame.
    bool join_if_requested() const {
        if (((flags(own) & combatant::kFlagLinkCodeMask) >> combatant::kFlagLinkCodeShift) != kLinkRequested)
            return false;
        call(rdram, ctx, sym::battle::battle_fighter_link_join, process);
        return true;
    }

    void side_flag(uint32_t v) const { call(rdram, ctx, sym::battle::battle_side_flag_store, process, v); }
    void go(uint32_t handler) const { call(rdram, ctx, sym::process_goto, process, handler); }

    // Fills the 12-byte request of role n of the kind's list at a.
    void request_into(uint32_t a, uint32_t n) const {
        call(rdram, ctx, sym::battle::battle_actor_request_state, a, process, n);
    }
    Request read_request(uint32_t a) const { return {{g.u32(a), g.u32(a + 4), g.u32(a + 8)}}; }
    Request request(uint32_t n) const {
        GuestFrame f(ctx, actor::kRequestSize);
        request_into(f.addr(), n);
        return read_request(f.addr());
    }
    Request request_id(uint32_t id) const {
        GuestFrame f(ctx, actor::kRequestSize);
        call(rdram, ctx, sym::battle::battle_fill_state_request, f.addr(), process, id);
        return read_request(f.addr());
    }
    bool blend(const Request& r, uint32_t b) const {
        GuestCall c(rdram, ctx);
        c.a(0, list).a(1, node).a(2, r.w[0]).a(3, r.w[1]).stack(4, r.w[2]).stack(5, b);
        return c.call(sym::model_animate_ex).v0() != 0;
    }
    void set_animation(const Request& r) const {
        call(rdram, ctx, sym::model_set_parts_vec3_18, list, r.w[0], r.w[1], r.w[2]);
    }
    bool step() const { return call(rdram, ctx, sym::model_animate, list, node) != 0; }
    // The frame count of k frames at the node's speed.
    uint32_t frame_mark(uint32_t k) const {
        const float product = static_cast<float>(k) * g.f32(node + actor::kNodeSpeed);
        const uint32_t frames = static_cast<uint32_t>(trunc_to_s32(product)) & 0xFFFF;
        return call(rdram, ctx, sym::frame_count_scale, frames) & 0xFFFF;
    }
    bool mirrored_node() const { return (g.u16(node + actor::kNodeFlags) & actor::kAnimationMirrored) != 0; }
    uint32_t model() const { return actor::model_of(g, process); }

    Guest g;
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t process, list, node, own, other;
};

}  // namespace game::battle::reactions
