// Fighter turning, facing and rumble: the turn of a fighter's model toward an
// angle at its record's turn speed, how far off the battle axis a fighter
// stands, the turning animations of large turns and their finish, the strict
// facing test, the double flick of the stick, and the rumble pak of the
// controller that drives a fighter.
#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace turning_detail {

inline constexpr uint32_t kAngleMask = 0x1FFF;
inline constexpr uint32_t kHalfTurn = 0x1000;
inline constexpr uint32_t kQuarterTurn = 0x800;
inline constexpr uint32_t kThreeQuarterTurn = 0x1800;
inline constexpr int32_t kNearLimit = 1536;
inline constexpr int32_t kFarLimit = 3584;
inline constexpr uint32_t kKindFold244 = 244, kKindFold246 = 246, kKind285 = 285;
inline constexpr uint32_t kNoPort = 0x80;
inline constexpr uint32_t kNoPortReset = 5;
inline constexpr uint32_t kGestureHold = 4;  // frames a gesture step may take
inline constexpr uint32_t kGestureDone = 3;  // two flicks seen
inline constexpr int32_t kGestureSpread = 0x300;

// x & 0x1FFF read as a signed 13-bit number.
inline int32_t sext13(uint32_t x) {
    const int32_t v = static_cast<int32_t>(x & kAngleMask);
    return v >= 0x1000 ? v - 0x2000 : v;
}
inline int32_t adist(uint32_t a, uint32_t b) {
    const int32_t d = sext13(a - b);
    return d < 0 ? -d : d;
}

// The axis a fighter faces: battle_axis for side A, the opposite for side B.
inline uint32_t axis_target(const Guest& g, uint32_t p) {
    const uint32_t axis = g.u16(sym::battle_axis);
    return p == g.u32(combatant::kLivePtr) ? axis : axis + kHalfTurn;
}

// The turn step of a fighter: trunc(128 x speed) as a 13-bit distance.
inline int32_t turn_step(const Guest& g, uint32_t p) {
    const uint32_t r = combatant::record_of(g, p);
    float speed = g.f32(r + combatant::kTurnRate);
    if (!(speed > 0.0f)) speed = g.f32(r + combatant::kMotionRate);
    const int32_t raw = trunc_to_s32(128.0f * speed);
    const int32_t step = sext13(static_cast<uint32_t>(raw));
    return step < 0 ? -step : step;
}

// Whether the other fighter keeps this one from turning to the axis.
inline bool axis_turn_blocked(const Guest& g, uint32_t p) {
    const uint32_t other = actor::other_fighter(g, p);
    return g.u8(g.u32(other + actor::kNode) + actor::kNodeNoAxisTurn) == 2;
}

// The stick of the fighter's input record, x = -sx / 20, y = sy / 20.
struct Stick {
    float x, y, m;
};
inline Stick read_stick(const Guest& g, uint32_t p) {
    const uint32_t in = g.u32(p + actor::kInputRecord);
    Stick s{};
    s.x = static_cast<float>(static_cast<double>(-g.s16(in + actor::kInputStickX)) / 20.0);
    s.y = static_cast<float>(static_cast<double>(g.s16(in + actor::kInputStickY)) / 20.0);
    s.m = s.x * s.x + s.y * s.y;
    return s;
}

// Fills a request of role n at a frame slot and sets it on the fighter's parts.
inline void set_role(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t objects, uint32_t n) {
    Guest g(rdram, ctx);
    GuestFrame f(ctx, 16);
    call(rdram, ctx, sym::battle::battle_actor_request_state, f.addr(), p, n);
    call(rdram, ctx, sym::model_set_parts_vec3_18, objects, g.u32(f.addr()), g.u32(f.addr(4)), g.u32(f.addr(8)));
}

// The controller that drives a fighter: 0, 1, or 0x80 for none.
inline uint32_t controller_port(const Guest& g, uint32_t p) {
    const uint32_t mode = g.u16(combatant::kGameMode);
    if (p == g.u32(combatant::kLivePtr) && mode != control::kModeComputer) return 0;
    return control::is_versus(mode) ? 1 : kNoPort;
}

}  // namespace turning_detail

// (fighter) -> 1 when the model's yaw is within half the record's facing
// tolerance of the fighter's axis, else 0.
void battle_actor_faces_axis_strict(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const int32_t tol = g.s16(combatant::record_of(g, p) + combatant::kFacingTolerance);
    const uint32_t yaw = g.u16(actor::model_of(g, p) + actor::kModelYaw);
    g.ret(adist(axis_target(g, p), yaw) < tol / 2 ? 1 : 0);
}

// (fighter, target angle) -> how far and which way the model is off the
// target: 0 within half a step, 1-3 one way, 4-6 the other.
void battle_actor_turn_class(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const int32_t d = sext13(g.u16(actor::model_of(g, p) + actor::kModelYaw) - (g.a1() & 0xFFFF));
    const int32_t h = turn_step(g, p) / 2;
    uint32_t c = 0;
    if (d < -kFarLimit)
        c = 3;
    else if (d < -kNearLimit)
        c = 2;
    else if (d < -h)
        c = 1;
    else if (d > kFarLimit)
        c = 6;
    else if (d > kNearLimit)
        c = 5;
    else if (d > h)
        c = 4;
    const uint32_t kind = g.u16(p + actor::kFighterKind);
    if (kind == kKindFold244 || kind == kKindFold246 || kind == kKind285) {
        if (c >= 4)
            c = 4;
        else if (c >= 1)
            c = 1;
    }
    g.ret(c);
}

// (fighter, target angle): turns the model one step toward the target, or
// onto it when it is within a step; returns the steps that were still to go.
// A record whose speed gives a step of 0 leaves the yaw as it is (unless it
// is on the target already) and returns 0.
void battle_actor_turn_toward(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), t = g.a1() & 0xFFFF;
    const uint32_t model = actor::model_of(g, p);
    const uint32_t yaw = g.u16(model + actor::kModelYaw);
    const int32_t d = sext13(yaw - t);
    const int32_t step = turn_step(g, p);
    if (d < -step)
        g.w16(model + actor::kModelYaw, (yaw + step) & kAngleMask);
    else if (d > step)
        g.w16(model + actor::kModelYaw, (yaw - step) & kAngleMask);
    else
        g.w16(model + actor::kModelYaw, t & kAngleMask);
    if (step == 0) {
        g.ret(0);
        return;
    }
    const int32_t q = d / step;
    g.ret(static_cast<uint32_t>(q < 0 ? -q : q) & 0xFF);
}

// (fighter, flag) -> turns toward the fighter's axis (the opposite way when
// the flag is set) and returns the steps still to go; 0 without turning while
// the other fighter's node keeps this one's facing.
void battle_actor_turn_to_axis(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), f = g.a1() & 0xFF;
    if (axis_turn_blocked(g, p)) {
        g.ret(0);
        return;
    }
    const uint32_t t = (axis_target(g, p) + (f != 0 ? kHalfTurn : 0)) & kAngleMask;
    g.ret(call(rdram, ctx, sym::battle::battle_actor_turn_toward, p, t));
}

// (fighter) -> the turn class toward the fighter's axis, turning nothing.
void battle_actor_axis_turn_class(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    if (axis_turn_blocked(g, p)) {
        g.ret(0);
        return;
    }
    g.ret(call(rdram, ctx, sym::battle::battle_actor_turn_class, p, axis_target(g, p) & 0xFFFF));
}

// (fighter, object list) -> starts the turning animation that the fighter's
// offset from its axis calls for; 1 when a new animation was set.
void func_80224BEC_10EEB0C(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), objects = g.a1();
    const uint32_t c = call(rdram, ctx, sym::battle::battle_actor_axis_turn_class, p) & 0xFF;
    if (c == 0) {
        g.ret(0);
        return;
    }
    const bool mirrored = combatant::mirrored(g, combatant::record_of(g, p));
    uint32_t n = 6;
    switch (c) {
        case 1: n = mirrored ? 2 : 3; break;
        case 2: n = mirrored ? 4 : 5; break;
        case 4: n = mirrored ? 3 : 2; break;
        case 5: n = mirrored ? 5 : 4; break;
        default: break;
    }
    GuestFrame f(ctx, 16);
    const uint32_t req = f.addr();
    call(rdram, ctx, sym::battle::battle_actor_request_state, req, p, n);
    const bool kind285 = g.u16(p + actor::kFighterKind) == kKind285;
    if (c == 1) {
        if (kind285)
            g.w16(req + actor::kRequestFlags, g.u16(req + actor::kRequestFlags) ^ actor::kAnimationMirrored);
        else
            g.w32(req + actor::kRequestSpeed, g.u32(sym::battle::battle_small_turn_speed_a));
    } else if (c == 4 && !kind285) {
        g.w32(req + actor::kRequestSpeed, g.u32(sym::battle::battle_small_turn_speed_b));
    }
    call(rdram, ctx, sym::battle::battle_side_flag_store, p, 1);
    const uint32_t node = g.u32(p + actor::kNode);
    if (g.u32(node + actor::kNodeAnimation) != g.u32(req + actor::kRequestAnimation)) {
        call(rdram, ctx, sym::model_set_parts_vec3_18, objects, g.u32(req), g.u32(req + 4), g.u32(req + 8));
        g.ret(1);
        return;
    }
    g.ret(0);
}

// (fighter, object list), per frame: turns toward the axis by steps, or plays
// a turning animation and rotates the model at its end; 0 once the fighter
// faces its axis and stands in animation 0.
void battle_actor_axis_turn_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), objects = g.a1();
    const uint32_t node = g.u32(p + actor::kNode);
    call(rdram, ctx, sym::battle::func_80224BEC_10EEB0C, p, objects);
    const uint32_t ended = call(rdram, ctx, sym::model_animate, objects, node);
    const uint32_t i = call(rdram, ctx, sym::battle::battle_actor_state_index, node) & 0xFF;
    if (i < 4 || i > 6) {
        const uint32_t t = call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, p, 0);
        if (t == 0) {
            set_role(rdram, ctx, p, objects, 0);
            call(rdram, ctx, sym::model_animate, objects, node);
        }
        g.ret(t & 0xFFFF);
        return;
    }
    if (ended == 0) {
        g.ret(1);
        return;
    }
    const uint32_t r = combatant::record_of(g, p);
    const bool mirrored = combatant::mirrored(g, r);
    uint32_t v;
    if (i == 6) {
        v = kHalfTurn;
        g.w32(r + combatant::kFlags, g.u32(r + combatant::kFlags) ^ (1u << combatant::kFlagStanceShift));
    } else if (i == 4) {
        v = mirrored ? kQuarterTurn : kThreeQuarterTurn;
    } else {
        v = mirrored ? kThreeQuarterTurn : kQuarterTurn;
    }
    const uint32_t model = g.u32(g.u32(objects) + actor::kObjectModel);
    g.w16(model + actor::kModelYaw, (g.u16(model + actor::kModelYaw) + v) & kAngleMask);
    set_role(rdram, ctx, p, objects, 0);
    call(rdram, ctx, sym::battle::battle_actor_rotate_boxes, p, v);
    call(rdram, ctx, sym::model_animate, objects, node);
    g.ret(0);
}

// (fighter): follows two flicks of the stick in one direction through the
// record's gesture bytes; state 3 asks for the four-way step.
void func_8022518C_10EF0AC(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t r = record_of(g, p);
    const Stick s = read_stick(g, p);
    const uint32_t state = g.u8(r + kGestureState);
    auto angle = [&] { return GuestCall(rdram, ctx).f12(s.x).f14(s.y).call(sym::angle_atan2).v0(); };
    auto tick = [&] {
        const uint32_t k = (g.u8(r + kGestureFrames) + 1) & 0xFF;
        g.w8(r + kGestureFrames, k);
        return k > kGestureHold;
    };
    if (state >= 5) {
        g.w8(r + kGestureState, 0);
    } else if (state == 0) {
        if (s.m > 10.0f) {
            g.w8(r + kGestureFrames, 0);
            g.w16(r + kGestureAngle, angle());
            g.w8(r + kGestureState, 1);
        }
    } else if (state == 1) {
        if (tick())
            g.w8(r + kGestureState, 0);
        else if (s.m < 5.0f) {
            g.w8(r + kGestureFrames, 0);
            g.w8(r + kGestureState, 2);
        }
    } else if (state == 2) {
        if (tick()) {
            g.w8(r + kGestureState, 0);
        } else if (s.m > 10.0f) {
            const uint32_t a = angle();
            if (adist(a, g.u16(r + kGestureAngle)) < kGestureSpread) {
                g.w8(r + kGestureFrames, 0);
                g.w16(r + kGestureAngle, a);
                g.w8(r + kGestureState, kGestureDone);
            }
        }
    }
}

// (fighter) -> the controller port that drives it: 0, 1, or 0x80 for none.
void battle_actor_controller_port(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(turning_detail::controller_port(g, g.a0()));
}

// (fighter) -> resets the rumble of its controller; 5 when it has none.
void battle_actor_rumble_reset(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    Guest g(rdram, ctx);
    const uint32_t port = call(rdram, ctx, sym::battle::battle_actor_controller_port, g.a0()) & 0xFF;
    g.ret(port == kNoPort ? kNoPortReset : call(rdram, ctx, sym::rumble_channel_init, port) & 0xFF);
}

// (fighter, on) -> starts (on = 1) or stops the motor of its controller's
// rumble pak, retrying once after re-initialising a pak that failed.
void battle_actor_rumble_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    Guest g(rdram, ctx);
    const uint32_t port = call(rdram, ctx, sym::battle::battle_actor_controller_port, g.a0()) & 0xFF;
    if (port == kNoPort) {
        g.ret(0);
        return;
    }
    const uint32_t fn = (g.a1() & 0xFF) == 1 ? sym::rumble_start : sym::rumble_request_stop;
    uint32_t st = call(rdram, ctx, fn, port) & 0xFF;
    if (st != 0) {
        const uint32_t st2 = call(rdram, ctx, sym::rumble_init, port) & 0xFF;
        st = st2 == 0 ? call(rdram, ctx, fn, port) & 0xFF : st2;
    }
    g.ret(st);
}

// (fighter, length, strength) -> a timed rumble on its controller.
void battle_actor_rumble_pulse(uint8_t* rdram, MipsContext* ctx) {
    using namespace turning_detail;
    Guest g(rdram, ctx);
    const uint32_t length = g.a1() & 0xFFFF, strength = g.a2() & 0xFF;
    const uint32_t port = call(rdram, ctx, sym::battle::battle_actor_controller_port, g.a0()) & 0xFF;
    g.ret(port == kNoPort ? 0 : call(rdram, ctx, sym::rumble_timed, port, strength, length) & 0xFF);
}

// (fighter) -> stops the motor of its controller's rumble pak.
void battle_actor_rumble_stop(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::battle::battle_actor_rumble_set, g.a0(), 0));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_actor_faces_axis_strict, 0xE4),
    QV_FN(battle_actor_turn_class, 0x398),
    QV_FN(battle_actor_turn_toward, 0x378),
    QV_FN(battle_actor_turn_to_axis, 0xA0),
    QV_FN(battle_actor_axis_turn_class, 0x88),
    QV_FN(func_80224BEC_10EEB0C, 0x214),
    QV_FN(battle_actor_axis_turn_step, 0x230),
    QV_FN(func_8022518C_10EF0AC, 0x22C),
    QV_FN(battle_actor_controller_port, 0x58),
    QV_FN(battle_actor_rumble_reset, 0x40),
    QV_FN(battle_actor_rumble_set, 0xA8),
    QV_FN(battle_actor_rumble_pulse, 0x48),
    QV_FN(battle_actor_rumble_stop, 0x20))
// clang-format on

}  // namespace game::battle
