// The steps the fighter state handlers are written from: the fighter's own
// and other record, the pause stop, the stance fix, the clearing of the action
// flags, the down test, and the animation requests with their blend, set, step
// and frame marks. A handler is entered with a0 = the fighter process and
// a1 = its object list.
#pragma once

#include <cstdint>

#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle::fighter {

// Fighter process fields.
inline constexpr uint32_t kMainHandler = 0x1C;   // word: the current state handler
inline constexpr uint32_t kKind = 0x36;          // u16: fighter kind
inline constexpr uint32_t kNode = 0x5C;          // word: animation node
inline constexpr uint32_t kOwnedProcess = 0x64;  // word: a process the fighter owns
inline constexpr uint32_t kInputRecord = 0x68;   // word: the fighter's input record

// Animation node fields.
inline constexpr uint32_t kNodeParent = 0x00;       // word: parent of the linked action's menu process
inline constexpr uint32_t kNodeModelId = 0x0E;      // u16: its low byte picks the defeat effect
inline constexpr uint32_t kNodeAnimation = 0x1C;    // u32 (the current request at +0x1C..+0x27)
inline constexpr uint32_t kNodeFrame = 0x20;        // u16
inline constexpr uint32_t kNodeFlags = 0x22;        // u16 mirror flags
inline constexpr uint32_t kNodeSpeed = 0x24;        // f32
inline constexpr uint32_t kNodeSide = 0x74;         // u8: 0, 2 side-A roles; 1, 3 and above side-B roles
inline constexpr uint32_t kNodeEndPoseData = 0x7C;  // word
inline constexpr uint32_t kNodeEndPoseStep = 0x80;  // u16
inline constexpr uint32_t kNodeHitMark = 0x9C;      // u8: 1 or 2 become 3 when the fighter falls

// The moving flags of the two sides' roles (u8 each).
inline constexpr uint32_t kSideMovingA = sym::game_state + 0x230;
inline constexpr uint32_t kSideMovingB = sym::game_state + 0x231;
// Step counter of the defeat effect (u16): 0 starts it.
inline constexpr uint32_t kDefeatStep = sym::game_state + 0xB9A;

// Fighter kinds with states of their own.
inline constexpr uint32_t kKindSpecial285 = 285;
inline constexpr uint32_t kKindSpecial286 = 286;
inline constexpr uint32_t kKindSpecial328 = 328;
inline constexpr uint32_t kKindSpecial283 = 283;

// A 12-byte animation request held by value.
struct Request {
    uint32_t w[3];
};

// One call of a fighter state handler.
class Fighter {
public:
    Fighter(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list)
        : g(rdram, ctx),
          rdram(rdram),
          ctx(ctx),
          process(process),
          list(list),
          node(g.u32(process + kNode)),
          own(combatant::record_of(g, process)),
          other(combatant::other_record(own)) {}

    uint32_t kind() const { return g.u16(process + kKind); }
    uint32_t side() const { return g.u8(node + kNodeSide); }
    static uint32_t phase(const Guest& g) { return g.u8(sym::battle_phase); }
    uint32_t phase() const { return phase(g); }
    bool paused() const { return phase() == control::kPhasePaused; }

    uint32_t flags(uint32_t record) const { return g.u32(record + combatant::kFlags); }
    void set_flags(uint32_t record, uint32_t v) const { g.w32(record + combatant::kFlags, v); }
    void change_flags(uint32_t record, uint32_t clear, uint32_t set) const {
        set_flags(record, (flags(record) & ~clear) | set);
    }
    uint32_t own_flags() const { return flags(own); }
    uint32_t link_code(uint32_t record) const {
        return (flags(record) & combatant::kFlagLinkCodeMask) >> combatant::kFlagLinkCodeShift;
    }
    void set_link_code(uint32_t record, uint32_t code) const {
        change_flags(record, combatant::kFlagLinkCodeMask, code << combatant::kFlagLinkCodeShift);
    }

    // When the stance bits are unset: the default stance + 2, in 2 bits.
    void stance_fix() const {
        using namespace combatant;
        if ((own_flags() & kFlagStanceMask) == 0)
            change_flags(own, 0, ((g.u8(own + kStanceBase) + 2u) & 3u) << kFlagStanceShift);
    }
    void clear_action_flags() const {
        using namespace combatant;
        change_flags(own, kFlagBit31 | kFlagLinkRunning | kFlagLinkReady, 0);
        g.w32(own + kFlags2, g.u32(own + kFlags2) & ~kFlags2ActionMask);
    }
    // The down pattern: bits 29-30 = 1 and bit 31 set; bit 24 set or cleared.
    void mark_down(bool released) const {
        using namespace combatant;
        change_flags(own, kFlagDownMask | kFlagLinkRunning,
                     (kDownLying << kFlagDownShift) | kFlagBit31 | (released ? kFlagLinkRunning : 0));
    }
    void mark_finished() const {
        using namespace combatant;
        change_flags(own, kFlagDownMask, kDownFinished << kFlagDownShift);
    }
    static bool up(const Guest& g, uint32_t record) {
        return g.s16(record + combatant::kHp) > 0 &&
               (g.u32(record + combatant::kFlags) & combatant::kFlagDownMask) == 0;
    }
    bool down() const { return !up(g, own); }
    bool other_up() const { return up(g, other); }

    void side_flag(uint32_t v) const { call(rdram, ctx, sym::battle::battle_side_flag_store, process, v); }
    void go(uint32_t handler) const { call(rdram, ctx, sym::process_goto, process, handler); }

    // The request of role n of the fighter kind's list.
    Request request(uint32_t n) const {
        GuestFrame f(ctx, 16);
        call(rdram, ctx, sym::battle::battle_actor_request_state, f.addr(), process, n);
        return read_request(f.addr());
    }
    // The request of an animation id with the own speed and stance.
    Request request_id(uint32_t id) const {
        GuestFrame f(ctx, 16);
        call(rdram, ctx, sym::battle::battle_fill_state_request, f.addr(), process, id);
        return read_request(f.addr());
    }
    Request read_request(uint32_t a) const { return {{g.u32(a), g.u32(a + 4), g.u32(a + 8)}}; }
    // Blends into the request over b frames; true once the blend has finished.
    bool blend(const Request& r, uint32_t b) const {
        GuestCall c(rdram, ctx);
        c.a(0, list).a(1, node).a(2, r.w[0]).a(3, r.w[1]).stack(4, r.w[2]).stack(5, b & 0xFFFF);
        return c.call(sym::model_animate_ex).v0() != 0;
    }
    void set_animation(const Request& r) const {
        call(rdram, ctx, sym::model_set_parts_vec3_18, list, r.w[0], r.w[1], r.w[2]);
    }
    // One frame of the current animation; true when it has ended.
    bool step() const { return call(rdram, ctx, sym::model_animate, list, node) != 0; }
    // Whether the frame counter stands at frame mark k (k frames at the node's speed).
    bool at_frame_mark(uint32_t k) const {
        const float product = static_cast<float>(k) * g.f32(node + kNodeSpeed);
        const uint32_t mark = static_cast<uint32_t>(trunc_to_s32(product)) & 0xFFFF;
        return (call(rdram, ctx, sym::frame_count_scale, mark) & 0xFFFF) == g.u16(node + kNodeFrame);
    }

    Guest g;
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t process, list, node, own, other;
};

}  // namespace game::battle::fighter
