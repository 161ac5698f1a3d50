// What the stance routines of a ready fighter share: the stick as the battle
// reads it, the camera-relative base angle, the root model's yaw, the gait
// bits and the turn that ends a turn or stance animation.
#pragma once

#include <cstdint>

#include "battle/actors/battle_actor.h"
#include "battle/fighter/fighter_state.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/main.h"

namespace game::battle::stance {

// Buttons of the input record (held at +0x02, newly pressed at +0x04).
inline constexpr uint32_t kButtonA = 0x8000, kButtonB = 0x4000, kButtonZ = 0x2000;
inline constexpr uint32_t kButtonL = 0x20, kButtonR = 0x10, kButtonCDown = 0x4, kButtonsC = 0xF;

// Horizontal camera angle (s16) kept by the main segment's camera code.
inline constexpr uint32_t kCameraViewYaw = sym::game_state + 0x232;

// Roles of a fighter kind's animation list used here.
inline constexpr uint32_t kRoleStand = 0, kRoleHoldTurn = 1;
inline constexpr uint32_t kRolesListed = 29;  // a role of 29 or more counts as 1
// The idle of special stance 4.
inline constexpr uint32_t kSpecialIdle = 0x19100AA;
inline constexpr uint32_t kSpecialStanceHeldZ148 = 4;
inline constexpr uint32_t kRequestFlagHold = 0x100;
inline constexpr float kPushed = 1.0f, kPushedFar = 10.0f;

struct Stick {
    float x, y, m;
};
inline Stick read_stick(const Guest& g, uint32_t process) {
    const uint32_t in = g.u32(process + actor::kInputRecord);
    Stick s{};
    s.x = static_cast<float>(static_cast<double>(-g.s16(in + actor::kInputStickX)) / 20.0);
    s.y = static_cast<float>(static_cast<double>(g.s16(in + actor::kInputStickY)) / 20.0);
    s.m = s.x * s.x + s.y * s.y;
    return s;
}
inline uint32_t base_angle(const Guest& g) { return (0x2800u - static_cast<uint32_t>(g.s16(kCameraViewYaw))) & 0x1FFF; }
// The stick direction: base + angle_atan2(sx, sy), as an s16.
inline int32_t stick_direction(uint8_t* rdram, MipsContext* ctx, const Stick& s) {
    Guest g(rdram, ctx);
    const uint32_t a = GuestCall(rdram, ctx).f12(s.x).f14(s.y).call(sym::angle_atan2).v0();
    return static_cast<int16_t>(base_angle(g) + a);
}

inline uint32_t held(const fighter::Fighter& f) {
    return f.g.u16(f.g.u32(f.process + actor::kInputRecord) + actor::kInputHeld);
}
inline uint32_t pressed(const fighter::Fighter& f) {
    return f.g.u16(f.g.u32(f.process + actor::kInputRecord) + actor::kInputPressed);
}
inline uint32_t model(const fighter::Fighter& f) { return f.g.u32(f.g.u32(f.list) + actor::kObjectModel); }
inline int32_t yaw(const fighter::Fighter& f) { return f.g.s16(model(f) + actor::kModelYaw); }
inline void add_yaw(const fighter::Fighter& f, uint32_t turn) {
    f.g.w16(model(f) + actor::kModelYaw, (static_cast<uint32_t>(yaw(f)) + turn) & 0x1FFF);
}
inline uint32_t stance(const fighter::Fighter& f) {
    return (f.own_flags() & combatant::kFlagStanceMask) >> combatant::kFlagStanceShift;
}
inline void set_gait(const fighter::Fighter& f, uint32_t gait) {
    f.change_flags(f.own, combatant::kFlagGaitMask, gait << combatant::kFlagGaitShift);
}
// The role the node is playing (255 when unlisted).
inline uint32_t raw_role(const fighter::Fighter& f) {
    return call(f.rdram, f.ctx, sym::battle::battle_actor_state_index, f.node) & 0xFF;
}
// The role as standing and walking read it: unlisted roles count as 1.
inline uint32_t role(const fighter::Fighter& f) {
    const uint32_t i = raw_role(f);
    return i >= kRolesListed ? 1 : i;
}
inline uint32_t node_flags_addr(const fighter::Fighter& f) { return f.node + actor::kNodeFlags; }
inline void write_request(const fighter::Fighter& f, uint32_t a, const fighter::Request& r) {
    for (uint32_t k = 0; k < 3; k++) f.g.w32(a + 4 * k, r.w[k]);
}
// The turn that ends turn animation 4, 5 or 6 (6 also flips the stance's
// low bit); 0 for any other role.
inline uint32_t quarter_turn(const fighter::Fighter& f, uint32_t i) {
    const bool mirrored = stance(f) == combatant::kMirroredStance;
    switch (i) {
        case 4: return mirrored ? 0x800 : 0x1800;
        case 5: return mirrored ? 0x1800 : 0x800;
        case 6: f.set_flags(f.own, f.own_flags() ^ (1u << combatant::kFlagStanceShift)); return 0x1000;
        default: return 0;
    }
}

}  // namespace game::battle::stance
