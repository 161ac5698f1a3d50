// The field objects' sight and facing tests: the bearing of a point from the
// object's facing, the random turn toward a point, the cones of the object and
// of the player, the side the player stands on, the alert hold and the facing
// relation that decides the encounter advantage.
#include <cmath>

#include "object_kit.h"

namespace game::field::object_kit {

namespace {

// A cone holds a folded bearing below this (just under 110 degrees each side).
constexpr uint32_t kSightConeLimit = 2503;
// The turn's dead zone on the positive side, and the half turn.
constexpr uint32_t kSightTurnDeadZone = 100, kSightHalfTurn = 0x1000;
constexpr uint32_t kSightAlertHold = 60;
constexpr uint32_t kSightAlertTolerance = 10, kSightRelationTolerance = 30;

struct SightBearing {
    uint32_t facing, relative;
};

// field_object_bearing_to_point through the lookup, with its two outputs in a
// frame of the caller.
SightBearing sight_bearing(uint8_t* rdram, MipsContext* ctx, uint32_t process, float x, float z) {
    Guest g(rdram, ctx);
    GuestFrame out(ctx, 4);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, out.addr(0)).a(2, out.addr(2)).a(3, f32_bits(x)).stackf(4, z);
    c.call(sym::field::field_object_bearing_to_point);
    return {g.u16(out.addr(0)), g.u16(out.addr(2))};
}

SightBearing sight_bearing_to_player(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    const uint32_t player = player_model(g);
    return sight_bearing(rdram, ctx, process, g.f32(player + kModelX), g.f32(player + kModelZ));
}

uint32_t sight_sees_player(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t tolerance) {
    return call(rdram, ctx, sym::field::field_object_sees_player, process, tolerance);
}

}  // namespace

void field_heading_vector20(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t angle = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(g.a0())));
    const uint32_t out = g.a1();
    GuestCall c(rdram, ctx);
    const float s = c.a(0, angle).call(sym::angle_sin).f0();
    const float co = c.a(0, angle).call(sym::angle_cos).f0();
    g.wf32(out + 0, 20.0f * s);
    g.wf32(out + 4, 0.0f);
    g.wf32(out + 8, 20.0f * co);
}

// (process, facing out, relative bearing out, x, z as f32 bits)
void field_object_bearing_to_point(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), facing_out = g.a1(), relative_out = g.a2();
    const uint32_t x = g.a3(), z = g.arg(4);
    GuestFrame v(ctx, 12);
    call(rdram, ctx, sym::field::field_offset_to_point_xz, process, v.addr(), x, z);
    const uint32_t bearing = call(rdram, ctx, sym::field::vec3_heading, v.addr());
    const uint32_t yaw = g.u16(process_model(g, process) + kModelYaw);
    g.w16(facing_out, yaw & 0x1FFF);
    g.w16(relative_out, (bearing - yaw) & 0x1FFF);
}

void field_object_turn_toward_point(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t rate = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(g.a1())));
    const float x = bits_f32(g.a2()), z = bits_f32(g.a3());
    const SightBearing b = sight_bearing(rdram, ctx, process, x, z);
    int32_t direction = 0;
    if (b.relative >= kSightTurnDeadZone) direction = b.relative <= kSightHalfTurn ? 1 : -1;
    const int32_t step = static_cast<int32_t>(call(rdram, ctx, sym::random_below, rate));
    const uint32_t yaw = (b.facing + static_cast<uint32_t>(direction * step)) & 0x1FFF;
    g.w16(process_model(g, process) + kModelYaw, yaw);
}

void field_player_faces_object(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t player = player_model(g);
    GuestFrame v(ctx, 12);
    call(rdram, ctx, sym::field::field_offset_to_point_xz, process, v.addr(), f32_bits(g.f32(player + kModelX)),
         f32_bits(g.f32(player + kModelZ)));
    call(rdram, ctx, sym::vec3_scale, v.addr(), f32_bits(-1.0f));
    const uint32_t bearing = call(rdram, ctx, sym::field::vec3_heading, v.addr());
    const uint32_t d = (bearing - g.u16(player_model(g) + kModelYaw)) & 0x1FFF;
    g.ret(angle_fold(d) < kSightConeLimit ? 1 : 0);
}

void field_object_sees_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), tolerance = g.a1() & 0xFF;
    const SightBearing b = sight_bearing_to_player(rdram, ctx, process);
    if (angle_fold(b.relative) >= kSightConeLimit) {
        g.ret(0);
        return;
    }
    const float dy = g.f32(player_model(g) + kModelY) - g.f32(process_model(g, process) + kModelY);
    g.ret(std::fabs(dy) < static_cast<float>(tolerance) ? 1 : 0);
}

void field_player_side_of_object(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const SightBearing b = sight_bearing_to_player(rdram, ctx, g.a0());
    g.ret((b.relative & 0x1000) != 0 ? 1 : 0);
}

void field_object_update_alert(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(process + kWorkAlert, 1);
    if (sight_sees_player(rdram, ctx, process, kSightAlertTolerance) == 1) {
        g.w8(process + kWorkAlertHold, kSightAlertHold);
        return;
    }
    const uint32_t hold = g.u8(process + kWorkAlertHold);
    if (hold == 0) {
        g.w8(process + kWorkAlert, 0);
    } else {
        g.w8(process + kWorkAlertHold, hold - 1);
    }
}

void field_object_facing_relation(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t sees = sight_sees_player(rdram, ctx, process, kSightRelationTolerance);
    const uint32_t faced = call(rdram, ctx, sym::field::field_player_faces_object, process);
    uint32_t relation = 0;
    if (sees == 1 && faced == 0) relation = 1;
    if (sees == 0 && faced == 1) relation = 2;
    g.ret(relation);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_heading_vector20, 0x60),
    QV_FN(field_object_bearing_to_point, 0x70),
    QV_FN(field_object_turn_toward_point, 0xA0),
    QV_FN(field_player_faces_object, 0xDC),
    QV_FN(field_object_sees_player, 0x118),
    QV_FN(field_player_side_of_object, 0x68),
    QV_FN(field_object_update_alert, 0x58),
    QV_FN(field_object_facing_relation, 0x84))
// clang-format on

}  // namespace game::field::object_kit
