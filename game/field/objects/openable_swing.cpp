// The swing kind of the opening objects: a base and two side parts that rise
// on a damped speed, swing outward to their open pitch, and swing back and
// sink onto the base to close. While its flag byte says so the object falls,
// lands on the ground below it and marks a hard landing with a sound and an
// effect.
#include <cmath>

#include "game/kit.h"
#include "openable_parts.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace openable_swing {

using openable_parts::kFlagByte;
using openable_parts::kPosition;
using openable_parts::kState;
using openable_parts::kTimer;

constexpr uint32_t kClosed = 0, kRising = 1, kOpen = 2, kSwingingShut = 3, kSwingingOpen = 4, kSinking = 5;
constexpr uint32_t kVelocity = 0x40, kRiseSpeed = 0xAC;
constexpr uint32_t kSlotPitch = 0x10;
constexpr uint32_t kParts = 3;
constexpr uint32_t kBaseEntry = 0, kSideEntry = 1, kCollisionEntry = 2;
constexpr uint32_t kQuarterTurn = 0x800, kAngleMask = 0x1FFF;
constexpr float kSideOffset = 3.0f, kSideHeight = 3.0f;
constexpr int32_t kOpenPitch = 3640, kSpeedUpBelow = 1137, kSlowDownFrom = 2504, kSwingAcceleration = 16;
constexpr uint32_t kRiseSound = 274, kShutSound = 275;
// The flag byte's bit for an object that falls under gravity.
constexpr uint32_t kFlagFalling = 0x20;
// Landing: the ground contact's attribute and height in the game state, the
// attribute that does not count as ground, the landing sound and effect.
constexpr uint32_t kContactAttribute = 0x35A, kContactHeight = 0x384, kNotGround = 22;
constexpr uint32_t kLandingSound = 510, kLandingEffect = 31;
constexpr float kLandingRange = 400.0f;
constexpr double kTerminalSpeed = -4.0;

float part_y(const Guest& g, uint32_t objects, uint32_t i) {
    return g.f32(openable_parts::part_slot(g, objects, i) + openable_parts::kSlotPosition + 4);
}
void set_part_y(const Guest& g, uint32_t objects, uint32_t i, float y) {
    g.wf32(openable_parts::part_slot(g, objects, i) + openable_parts::kSlotPosition + 4, y);
}
int32_t pitch(const Guest& g, uint32_t objects, uint32_t i) {
    return g.s16(openable_parts::part_slot(g, objects, i) + kSlotPitch);
}
void set_pitch(const Guest& g, uint32_t objects, uint32_t i, int32_t p) {
    g.w16(openable_parts::part_slot(g, objects, i) + kSlotPitch, static_cast<uint32_t>(p));
}

void init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    for (uint32_t i = 0; i < kParts; i++)
        call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor);
    // Only the parts that could be created are set up.
    const uint32_t count = call(rdram, ctx, sym::process_list_objects, process);
    const float x = g.f32(process + kPosition), y = g.f32(process + kPosition + 4), z = g.f32(process + kPosition + 8);
    const int32_t yaw = g.s16(process + openable_parts::kYaw);
    if (count > 0)
        openable_parts::part_setup(rdram, ctx, process, objects, 0, openable_parts::kModelTable, kBaseEntry,
                                   {x, y, z, static_cast<uint32_t>(yaw) & 0xFFFF});
    const int32_t side_yaws[2] = {yaw + static_cast<int32_t>(kQuarterTurn), yaw - static_cast<int32_t>(kQuarterTurn)};
    for (uint32_t i = 1; i < kParts && i < count; i++) {
        const uint32_t a = static_cast<uint32_t>(static_cast<int16_t>(side_yaws[i - 1]));
        const float s = GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0();
        const float c = GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0();
        openable_parts::part_setup(rdram, ctx, process, objects, i, openable_parts::kModelTable, kSideEntry,
                                   {x + kSideOffset * s, y + kSideHeight, z + kSideOffset * c, a & kAngleMask});
    }
    g.w32(process + openable_parts::kFlags, g.u32(process + openable_parts::kFlags) | openable_parts::kCollisionActive);
    g.w32(process + openable_parts::kCollisionModel, openable_parts::collision_model(rdram, ctx, kCollisionEntry));
    if ((g.u8(g.u32(process + kFlagByte)) & openable_parts::kFlagOpen) == 0) return;
    g.w8(process + kState, kOpen);
    const float open_y =
        static_cast<float>(static_cast<double>(y + kSideHeight) + g.f64(sym::field::field_openable_swing_open_height));
    for (uint32_t i = 1; i < kParts && i < count; i++) {
        set_part_y(g, objects, i, open_y);
        set_pitch(g, objects, i, kOpenPitch);
    }
}

void start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(process + kTimer, 0);
    g.w32(process + kRiseSpeed, g.u32(sym::field::field_openable_swing_rise_speed));
}

// The side parts rise by the speed, which shrinks by the damping twice a frame;
// once it is small enough they begin to swing.
void rise(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t objects) {
    Guest g(rdram, ctx);
    if (g.s16(process + kTimer) == 0) call(rdram, ctx, sym::sound_play, kRiseSound);
    g.w16(process + kTimer, g.u16(process + kTimer) + 1);
    const float v = g.f32(process + kRiseSpeed);
    for (uint32_t i = 1; i < kParts; i++) set_part_y(g, objects, i, part_y(g, objects, i) + v);
    const double damping = g.f64(sym::field::field_openable_swing_damping);
    g.wf32(process + kRiseSpeed, static_cast<float>(static_cast<double>(g.f32(process + kRiseSpeed)) * damping));
    g.wf32(process + kRiseSpeed, static_cast<float>(static_cast<double>(g.f32(process + kRiseSpeed)) * damping));
    if (g.f64(sym::field::field_openable_swing_rise_limit) >
        std::fabs(static_cast<double>(g.f32(process + kRiseSpeed)))) {
        g.w8(process + kState, kSwingingOpen);
        g.w16(process + kTimer, 0);
    }
}

// The timer is the swing speed: it speeds up below one pitch, slows down from
// another, and the swing ends when it is back at 0.
void swing(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t objects, uint32_t state) {
    Guest g(rdram, ctx);
    const uint32_t flag_byte = g.u32(process + kFlagByte);
    int32_t w = g.s16(process + kTimer);
    if (state == kSwingingShut && w == 0) call(rdram, ctx, sym::sound_play, kShutSound);
    const int32_t p = pitch(g, objects, 1);
    if (p < kSpeedUpBelow) w += kSwingAcceleration;
    if (p >= kSlowDownFrom) w -= kSwingAcceleration;
    w = static_cast<int16_t>(w);
    g.w16(process + kTimer, static_cast<uint32_t>(w));
    set_pitch(g, objects, 1, p + w);
    set_pitch(g, objects, 2, pitch(g, objects, 2) + w);
    if (w != 0) return;
    if (state == kSwingingOpen) {
        set_pitch(g, objects, 1, kOpenPitch);
        set_pitch(g, objects, 2, kOpenPitch);
        g.w8(process + kState, kOpen);
        g.w8(flag_byte, g.u8(flag_byte) | openable_parts::kFlagOpen);
        g.w8(flag_byte, g.u8(flag_byte) & ~openable_parts::kFlagMoving);
    } else {
        set_pitch(g, objects, 1, 0);
        set_pitch(g, objects, 2, 0);
        g.w8(process + kState, kSinking);
    }
}

void sink(const Guest& g, uint32_t process, uint32_t objects) {
    const uint32_t flag_byte = g.u32(process + kFlagByte);
    const double step = g.f64(sym::field::field_openable_swing_sink_step);
    for (uint32_t i = 1; i < kParts; i++)
        set_part_y(g, objects, i, static_cast<float>(static_cast<double>(part_y(g, objects, i)) - step));
    const float closed_y = g.f32(process + kPosition + 4) + kSideHeight;
    if (closed_y < part_y(g, objects, 1)) return;
    for (uint32_t i = 1; i < kParts; i++) set_part_y(g, objects, i, closed_y);
    g.w8(process + kState, kClosed);
    g.w8(flag_byte, g.u8(flag_byte) & ~(openable_parts::kFlagOpen | openable_parts::kFlagMoving));
}

// Falls under gravity until the ground below is found; a fast landing is heard
// and seen where the object was before it was set onto the ground.
void fall(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t objects, uint32_t flag_byte) {
    Guest g(rdram, ctx);
    const float x = g.f32(process + kPosition), y = g.f32(process + kPosition + 4), z = g.f32(process + kPosition + 8);
    const float vy = g.f32(process + kVelocity + 4);
    const float from = static_cast<float>(static_cast<double>(y) - 2.0 * static_cast<double>(vy));
    const float to = static_cast<float>(static_cast<double>(y) - g.f64(sym::field::field_openable_swing_probe_depth));
    const uint32_t hit = GuestCall(rdram, ctx)
                             .f12(x)
                             .f14(from)
                             .a(2, f32_bits(z))
                             .a(3, f32_bits(x))
                             .stackf(4, to)
                             .stackf(5, z)
                             .call(sym::collision_probe_any)
                             .v0();
    if (hit != 0 && g.u8(sym::game_state + kContactAttribute) != kNotGround) {
        const float d = g.f32(sym::game_state + kContactHeight) - y;
        for (uint32_t i = 0; i < kParts; i++) set_part_y(g, objects, i, part_y(g, objects, i) + d);
        if (g.f64(sym::field::field_openable_swing_landing_speed) >= static_cast<double>(vy)) {
            GuestCall(rdram, ctx)
                .f12(x)
                .f14(y)
                .a(2, f32_bits(z))
                .a(3, f32_bits(kLandingRange))
                .stack(4, kLandingSound)
                .call(sym::field::field_play_positional_sound);
            GuestCall(rdram, ctx)
                .f12(x)
                .f14(y)
                .a(2, f32_bits(z))
                .a(3, f32_bits(0.0f))
                .stackf(4, 0.0f)
                .stackf(5, 0.0f)
                .stack(6, kLandingEffect)
                .call(sym::companion::field_spawn_effect);
        }
        g.wf32(process + kVelocity + 4, 0.0f);
        const float now = g.f32(process + kPosition + 4);
        g.wf32(process + kPosition + 4, (g.f32(sym::game_state + kContactHeight) - now) + now);
        return;
    }
    if (static_cast<double>(vy) > kTerminalSpeed)
        g.wf32(process + kVelocity + 4,
               static_cast<float>(static_cast<double>(vy) - g.f64(sym::field::field_openable_swing_gravity)));
    const uint32_t outside = GuestCall(rdram, ctx)
                                 .f12(g.f32(process + kPosition))
                                 .f14(g.f32(process + kPosition + 4))
                                 .a(2, g.u32(process + kPosition + 8))
                                 .call(sym::field::position_outside_bounds)
                                 .v0();
    if (outside == 0) return;
    g.w8(flag_byte, g.u8(flag_byte) & ~kFlagFalling);
    g.wf32(process + kVelocity + 4, 0.0f);
}

void update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t flag_byte = g.u32(process + kFlagByte);
    switch (const uint32_t state = g.u8(process + kState)) {
        case kRising: rise(rdram, ctx, process, objects); break;
        case kSwingingOpen:
        case kSwingingShut: swing(rdram, ctx, process, objects, state); break;
        case kSinking: sink(g, process, objects); break;
        default: break;
    }
    if (flag_byte != 0 && (g.u8(flag_byte) & kFlagFalling) != 0 && call(rdram, ctx, sym::battle_flag_get) == 0)
        fall(rdram, ctx, process, objects, flag_byte);
    for (uint32_t k = 0; k < 3; k++) {
        const float v = g.f32(process + kVelocity + 4 * k);
        g.wf32(process + kPosition + 4 * k, g.f32(process + kPosition + 4 * k) + v);
    }
    for (uint32_t i = 0; i < kParts; i++) {
        const uint32_t at = openable_parts::part_slot(g, objects, i) + openable_parts::kSlotPosition;
        for (uint32_t k = 0; k < 3; k++) g.wf32(at + 4 * k, g.f32(at + 4 * k) + g.f32(process + kVelocity + 4 * k));
    }
    openable_parts::collision_pose(g, process);
}

}  // namespace openable_swing

void field_openable_swing_init(uint8_t* rdram, MipsContext* ctx) { openable_swing::init(rdram, ctx); }
void field_openable_swing_start(uint8_t* rdram, MipsContext* ctx) { openable_swing::start(rdram, ctx); }
void field_openable_swing_update(uint8_t* rdram, MipsContext* ctx) { openable_swing::update(rdram, ctx); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_openable_swing_init, 0x494),
    QV_FN(field_openable_swing_start, 0x14),
    QV_FN(field_openable_swing_update, 0x664))
// clang-format on

}  // namespace game::field
