// Steering of a ready fighter by the analogue stick: standing with the end of
// the turn and stance animations, walking and running in the sixteen movement
// animations, and, while Z is held, turning in place toward the stick and the
// idle of special stance 4.
#include <bit>
#include <cstring>

#include "battle/stance/stance.h"

namespace game::battle {

namespace steering_detail {

using fighter::Fighter;
using fighter::Request;

inline bool b_pressed(const Fighter& f) { return (stance::pressed(f) & stance::kButtonB) != 0; }
inline void switch_start(const Fighter& f) {
    call(f.rdram, f.ctx, sym::battle::battle_fighter_switch_start, f.process, f.list);
}
inline void set_flags_of(Request& r, uint32_t bits) { r.w[1] |= bits; }

// The turn at the end of a turn (4, 5, 6) or stance (7, 8, 9) animation:
// the yaw turned and the body boxes rotated with it.
inline void end_turn(const Fighter& f, uint32_t i) {
    uint32_t turn = 0;
    if (i >= 7 && i <= 9) {
        const uint32_t st = (f.g.u16(stance::node_flags_addr(f)) & actor::kAnimationMirrored) != 0 ? 3 : 2;
        f.change_flags(f.own, combatant::kFlagStanceMask, st << combatant::kFlagStanceShift);
    } else {
        turn = stance::quarter_turn(f, i);
    }
    stance::add_yaw(f, turn);
    call(f.rdram, f.ctx, sym::battle::battle_actor_rotate_boxes, f.process, turn);
}

inline Request stand_request(const Fighter& f) {
    Request r = f.request(stance::kRoleStand);
    set_flags_of(r, stance::kRequestFlagHold);
    return r;
}

// The movement animation of a direction code into the node's request slot,
// made current.
inline void start_move(const Fighter& f, uint32_t code) {
    const uint32_t n = f.g.u8(sym::battle::battle_move_roles + code);
    const uint32_t slot = f.node + actor::kNodeAnimation;
    call(f.rdram, f.ctx, sym::battle::battle_actor_request_state, slot, f.process, n);
    f.set_animation(f.read_request(slot));
}
inline uint32_t gait_of(float m) { return m < stance::kPushedFar ? 1 : 2; }

// The turn that ends a held-Z turn animation (7, 8, 9); 8 also flips the
// mirror bit of the next request's flags.
inline uint32_t held_turn(uint32_t i, uint32_t w, uint32_t& flags) {
    const bool mirrored = (w & actor::kAnimationMirrored) != 0;
    switch (i) {
        case 7: return mirrored ? 0x800 : 0x1800;
        case 8: flags ^= actor::kAnimationMirrored; return mirrored ? 0x1800 : 0x800;
        default: return 0x1000;
    }
}

// Roles 4-9 while turning in place; true when the animation ended.
inline bool turn_in_place(const Fighter& f, uint32_t i) {
    if (i <= 6) {
        f.side_flag(1);
        if (!f.step()) return false;
        stance::add_yaw(f, stance::quarter_turn(f, i));
        f.set_animation(f.request(stance::kRoleStand));
        f.step();
        return true;
    }
    f.side_flag(1);
    f.change_flags(f.own, combatant::kFlagStanceMask, 0);
    if (!f.step()) return false;
    call(f.rdram, f.ctx, sym::model_flags_clear_0002, f.list, stance::node_flags_addr(f));
    const uint32_t w = f.g.u16(stance::node_flags_addr(f));
    Request r = f.request(stance::kRoleHoldTurn);
    uint32_t flags = w;
    const uint32_t turn = held_turn(i, w, flags);
    r.w[1] = (r.w[1] & 0xFFFF0000u) | (flags & 0xFFFF);
    stance::add_yaw(f, turn);
    call(f.rdram, f.ctx, sym::battle::battle_actor_rotate_boxes, f.process, turn);
    stance::write_request(f, f.node + actor::kNodeAnimation, r);
    f.set_animation(r);
    f.step();
    return true;
}

}  // namespace steering_detail

// Standing (a0 fighter process, a1 object list).
void func_8021ECD4_10E8BF4(uint8_t* rdram, MipsContext* ctx) {
    using namespace steering_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    f.stance_fix();
    Request r = stand_request(f);
    const uint32_t i = stance::role(f);
    switch (i) {
        case 0:
            f.side_flag(0);
            f.step();
            call(rdram, ctx, sym::model_flags_set_0100, f.list, stance::node_flags_addr(f));
            stance::set_gait(f, 0);
            if (b_pressed(f))
                switch_start(f);
            else if (call(rdram, ctx, sym::battle::battle_actor_axis_turn_class, f.process) != 0)
                call(rdram, ctx, sym::battle::func_80224BEC_10EEB0C, f.process, f.list);
            else if (g.u32(f.node + actor::kNodeAnimation) != r.w[0])
                f.set_animation(r);
            return;
        case 1:
        case 10:
        case 11:
        case 12: f.blend(r, 10); return;
        case 2:
        case 3:
            call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
            f.side_flag(1);
            if (f.step()) {
                f.set_animation(r);
                f.step();
                stance::set_gait(f, 0);
            }
            if (b_pressed(f)) switch_start(f);
            return;
        case 7:
        case 8:
        case 9: call(rdram, ctx, sym::model_flags_set_0002, f.list, stance::node_flags_addr(f)); [[fallthrough]];
        case 4:
        case 5:
        case 6:
        default:  // 13-28: the movement animations
            f.side_flag(1);
            if (!f.step()) return;
            end_turn(f, i);
            if (i >= 6 && i <= 9) r = stand_request(f);
            f.set_animation(r);
            f.step();
            stance::set_gait(f, 0);
            if (b_pressed(f)) switch_start(f);
            return;
    }
}

// Walking or running toward the stick (a0 fighter process, a1 object list,
// a2 direction as an s16 13-bit angle, a3 the stick's strength m as float bits).
void func_8021F184_10E90A4(uint8_t* rdram, MipsContext* ctx) {
    using namespace steering_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const int32_t d = static_cast<int16_t>(g.a2() & 0xFFFF);
    float m;
    const uint32_t bits = g.a3();
    std::memcpy(&m, &bits, sizeof m);

    uint32_t code = static_cast<uint32_t>((d - stance::yaw(f) + 512) >> 10) & 7;
    if (stance::stance(f) == combatant::kMirroredStance) code = (8 - code) & 7;
    if (m >= stance::kPushedFar) code += 8;
    const uint32_t i = stance::role(f);
    switch (i) {
        case 1:
        case 10:
        case 11:
        case 12:
            if (f.blend(f.request(stance::kRoleStand), 10)) {
                f.stance_fix();
                stance::set_gait(f, 0);
            }
            return;
        case 2:
        case 3: call(rdram, ctx, sym::model_flags_clear_0300, f.list, stance::node_flags_addr(f)); [[fallthrough]];
        case 0:
            if (b_pressed(f)) {
                switch_start(f);
                return;
            }
            f.stance_fix();
            start_move(f, code);
            stance::set_gait(f, gait_of(m));
            return;
        case 7:
        case 8:
        case 9: call(rdram, ctx, sym::model_flags_set_0002, f.list, stance::node_flags_addr(f)); [[fallthrough]];
        case 4:
        case 5:
        case 6:
        default: {  // 13-28: the movement animations
            f.side_flag(1);
            if (!f.step()) {
                const uint32_t c = code & 7;
                const bool forward = (i == 13 || i == 21) && (c == 0 || c == 1 || c == 7);
                const bool back = (i == 14 || i == 22) && (c == 3 || c == 4 || c == 5);
                if (b_pressed(f) && (forward || back)) switch_start(f);
                return;
            }
            end_turn(f, i);
            f.stance_fix();
            start_move(f, code);
            f.step();
            if (b_pressed(f))
                switch_start(f);
            else
                stance::set_gait(f, gait_of(m));
            return;
        }
    }
}

// Steering (a0 fighter process, a1 object list): walk or run toward a pushed
// stick, else stand.
void battle_fighter_steer(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();
    const stance::Stick s = stance::read_stick(g, p);
    if (s.m > stance::kPushed) {
        call(rdram, ctx, sym::battle::battle_side_flag_store, p, 1);
        const int32_t d = stance::stick_direction(rdram, ctx, s);
        GuestCall(rdram, ctx)
            .a(0, p)
            .a(1, list)
            .a(2, static_cast<uint32_t>(d))
            .a(3, std::bit_cast<uint32_t>(s.m))
            .call(sym::battle::func_8021F184_10E90A4);
        call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, p, 0);
    } else {
        call(rdram, ctx, sym::battle::battle_side_flag_store, p, 0);
        call(rdram, ctx, sym::battle::func_8021ECD4_10E8BF4, p, list);
    }
    g.w8(combatant::record_of(g, p) + combatant::kBodyContactCode, 0);
}

// Held-Z steering (a0 fighter process, a1 object list): turn toward a pushed
// stick; else the special idle in special stance 4, or stand and go back to
// the stance dispatcher.
void battle_fighter_hold_steer(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();
    const uint32_t own = combatant::record_of(g, p);
    g.w8(own + combatant::kBodyContactCode, 0);
    const stance::Stick s = stance::read_stick(g, p);
    if (s.m > stance::kPushed) {
        call(rdram, ctx, sym::battle::battle_side_flag_store, p, 1);
        const int32_t d = stance::stick_direction(rdram, ctx, s);
        call(rdram, ctx, sym::battle::func_8022038C_10EA2AC, p, list, static_cast<uint32_t>(d));
        return;
    }
    call(rdram, ctx, sym::battle::battle_side_flag_store, p, 0);
    if (g.u8(own + combatant::kSpecialStance) == stance::kSpecialStanceHeldZ148) {
        call(rdram, ctx, sym::battle::func_8021FF78_10E9E98, p, list);
    } else {
        call(rdram, ctx, sym::battle::func_8021ECD4_10E8BF4, p, list);
        call(rdram, ctx, sym::process_goto, p, sym::battle::battle_fighter_stance_dispatch);
    }
}

// The idle of special stance 4 (a0 fighter process, a1 object list).
void func_8021FF78_10E9E98(uint8_t* rdram, MipsContext* ctx) {
    using namespace steering_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (g.u32(f.node + actor::kNodeAnimation) == stance::kSpecialIdle) {
        stance::set_gait(f, 0);
        call(rdram, ctx, sym::model_flags_set_0100, f.list, stance::node_flags_addr(f));
        f.step();
        return;
    }
    Request r = f.request_id(stance::kSpecialIdle);
    set_flags_of(r, stance::kRequestFlagHold);
    const uint32_t i = stance::raw_role(f);  // roles of 29 or more blend in
    if (i == 1) {
        f.side_flag(0);
        f.blend(r, 2);
        stance::set_gait(f, 1);
    } else if (i >= 4 && i <= 9) {
        turn_in_place(f, i);
    } else {
        f.blend(r, 5);
    }
}

// Turning in place toward the stick with Z held (a0 fighter process, a1 object
// list, a2 stick direction as an s16).
void func_8022038C_10EA2AC(uint8_t* rdram, MipsContext* ctx) {
    using namespace steering_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t d = g.a2();
    const int32_t yaw = stance::yaw(f);
    int32_t rel = static_cast<int32_t>((static_cast<uint32_t>(yaw) - d) << 19) >> 19;
    const uint32_t i = stance::raw_role(f);  // roles of 29 or more choose a turn
    if (i == 1) {
        f.side_flag(1);
        const uint32_t model = stance::model(f);
        uint32_t next;
        if (rel < -256)
            next = static_cast<uint32_t>(yaw) + 256;
        else if (rel > 256)
            next = static_cast<uint32_t>(yaw) - 256;
        else
            next = d;
        g.w16(model + actor::kModelYaw, next & 0x1FFF);
        f.step();
        call(rdram, ctx, sym::model_flags_set_0100, f.list, stance::node_flags_addr(f));
        stance::set_gait(f, 4);
    } else if (i >= 4 && i <= 9) {
        if (turn_in_place(f, i) && i >= 7) stance::set_gait(f, 4);
    } else {
        if (stance::stance(f) == combatant::kMirroredStance) rel = -rel;
        uint32_t n;
        if (g.u32(f.node + actor::kNodeAnimation) == stance::kSpecialIdle)
            n = 1;
        else if (rel < -0xC00 || rel > 0xC00)
            n = 9;
        else if (rel < -0x400)
            n = 8;
        else if (rel > 0x400)
            n = 7;
        else
            n = 1;
        f.blend(f.request(n), 2);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_fighter_steer, 0x14C),
    QV_FN(func_8021ECD4_10E8BF4, 0x4B0),
    QV_FN(func_8021F184_10E90A4, 0x628),
    QV_FN(battle_fighter_hold_steer, 0x164),
    QV_FN(func_8021FF78_10E9E98, 0x414),
    QV_FN(func_8022038C_10EA2AC, 0x524))
// clang-format on

}  // namespace game::battle
