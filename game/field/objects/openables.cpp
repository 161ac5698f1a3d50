// The openable objects that the save subsystem's actor link table keeps: their
// creation in two classes, the start of opening and closing, the replacement
// by another process, the state machines that run the routines of their kind
// and variant from the overlay's tables, their end, and the collision switch
// while the player (or, for the second class, the camera) is near.
#include <cmath>

#include "../services/spawn_descriptor.h"
#include "game/kit.h"
#include "object_kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace openable {

// field_openable work fields.
constexpr uint32_t kFlags = 0x2C, kVelocity = 0x40, kCollisionModel = 0x74, kPosition = 0x90;
constexpr uint32_t kYaw = 0x9C, kState = 0x9E, kVariant = 0x9F, kKind = 0xA0, kTimer = 0xA2;
constexpr uint32_t kFlagByte = 0xA4, kOptions = 0xA8;
constexpr uint32_t kCollisionActive = 0x800;
// Options.
constexpr uint32_t kInert = 0x0001, kSecondClass = 0x0002, kLoading = 0x0004;
// States of an opening object.
constexpr uint32_t kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3;
// The link entry's flag byte: open or opening, moving.
constexpr uint32_t kFlagOpen = 0x08, kFlagMoving = 0x04;

constexpr uint32_t kSpawnLayer = 7, kReplacementLayer = 3, kReleaseDelay = 4;
constexpr float kNearRadius = 20.0f, kNearBelow = 5.0f, kNearAbove = 40.0f;
constexpr float kPlayerRadiusB = 50.0f, kCameraRadius = 20.0f, kCameraBelow = 2.0f, kCameraAbove = 30.0f;

uint32_t by_kind(const Guest& g, uint32_t table, uint32_t process) { return g.u32(table + 4 * g.u16(process + kKind)); }
uint32_t by_variant(const Guest& g, uint32_t table, uint32_t process) {
    return g.u32(table + 4 * g.u8(process + kVariant));
}
uint32_t resource_id(const Guest& g, uint32_t process) {
    return g.u16(sym::field::field_openable_resource_ids + 2 * g.u8(process + kVariant));
}

// Calls a table's routine with the process and the object list, when there is one.
void run_entry(uint8_t* rdram, MipsContext* ctx, uint32_t routine, uint32_t process, uint32_t objects) {
    if (routine != 0) call(rdram, ctx, routine, process, objects);
}

// The spawners: a process of the class's descriptor on the spawn layer, filled
// from the arguments.
void spawn_with(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor, uint32_t options) {
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), yaw = g.a3();
    const uint32_t entry = g.arg(4), variant = g.arg(5), kind = g.arg(6);
    const uint32_t process = field_spawn_from_descriptor(rdram, ctx, descriptor, kSpawnLayer);
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.w8(process + kState, kClosed);
    g.wf32(process + kPosition, x);
    g.wf32(process + kPosition + 4, y);
    g.w32(process + kPosition + 8, z);
    for (uint32_t i = 0; i < 3; i++) g.wf32(process + kVelocity + 4 * i, 0.0f);
    g.w16(process + kYaw, yaw);
    g.w8(process + kVariant, variant);
    g.w16(process + kKind, kind);
    g.w16(process + kTimer, 0);
    g.w16(process + kOptions, options);
    g.w32(process + kFlags, 0);
    g.w32(process + kFlagByte, entry);
    g.ret(process);
}

// The player's height within the window about the object's.
bool player_in_window(const Guest& g, uint32_t process) {
    const float py = g.f32(object_kit::player_model(g) + object_kit::kModelY);
    const float y = g.f32(process + kPosition + 4);
    return py >= y - kNearBelow && py < y + kNearAbove;
}

bool player_near(uint8_t* rdram, MipsContext* ctx, uint32_t process, float radius) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(g.f32(process + kPosition)).f14(g.f32(process + kPosition + 8)).a(2, f32_bits(radius));
    return c.call(sym::common::player_within_radius).v0() != 0 && player_in_window(g, process);
}

bool camera_near(const Guest& g, uint32_t process) {
    const uint32_t eye = object_kit::camera_record(g) + object_kit::kCameraEye;
    const float dx = g.f32(eye) - g.f32(process + kPosition);
    const float dz = g.f32(eye + 8) - g.f32(process + kPosition + 8);
    const float ey = g.f32(eye + 4), y = g.f32(process + kPosition + 4);
    return std::sqrt(dx * dx + dz * dz) <= kCameraRadius && ey >= y - kCameraBelow && ey < y + kCameraAbove;
}

void set_collision(const Guest& g, uint32_t process, bool on) {
    const uint32_t flags = g.u32(process + kFlags);
    g.w32(process + kFlags, on ? flags | kCollisionActive : flags & ~kCollisionActive);
}

void proximity_a(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    if (g.u32(process + kCollisionModel) == 0) return;
    set_collision(g, process, player_near(rdram, ctx, process, kNearRadius));
}

void proximity_b(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    if (g.u32(process + kCollisionModel) == 0) return;
    const bool near = player_near(rdram, ctx, process, kPlayerRadiusB) || camera_near(g, process);
    set_collision(g, process, near && call(rdram, ctx, sym::battle_flag_get) == 0);
}

void spawn(uint8_t* rdram, MipsContext* ctx) { spawn_with(rdram, ctx, sym::field::field_openable_descriptor, 0); }

void spawn_b(uint8_t* rdram, MipsContext* ctx) {
    spawn_with(rdram, ctx, sym::field::field_openable_b_descriptor, kSecondClass);
}

void start_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u16(process + kOptions) & kSecondClass) == 0 || g.u8(process + kState) != kClosed) {
        g.ret(0);
        return;
    }
    g.w8(process + kState, kOpening);
    g.w16(process + kTimer, 0);
    const uint32_t flag_byte = g.u32(process + kFlagByte);
    g.w8(flag_byte, g.u8(flag_byte) | kFlagOpen | kFlagMoving);
    const uint32_t start = by_kind(g, sym::field::field_openable_b_kind_starts, process);
    if (start != 0) call(rdram, ctx, start, process);
    g.ret(1);
}

void start_close(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u16(process + kOptions) & kSecondClass) == 0 || g.u8(process + kState) != kOpen) {
        g.ret(0);
        return;
    }
    g.w8(process + kState, kClosing);
    g.w16(process + kTimer, 0);
    const uint32_t flag_byte = g.u32(process + kFlagByte);
    g.w8(flag_byte, (g.u8(flag_byte) | kFlagMoving) & ~kFlagOpen);
    g.ret(1);
}

void replace(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (process == 0) {
        g.ret(0);
        return;
    }
    const uint32_t variant = g.u8(process + kVariant);
    call(rdram, ctx, sym::process_destroy, process);
    const uint32_t replacement =
        field_spawn_from_descriptor(rdram, ctx, sym::field::field_openable_replacement_descriptor, kReplacementLayer);
    if (replacement != 0) g.w8(replacement + kVariant, variant);
    g.ret(1);
}

void start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (resource_id(g, process) != 0) {
        g.w16(process + kOptions, g.u16(process + kOptions) | kLoading);
        call(rdram, ctx, sym::process_goto, process, sym::field::field_openable_load_wait);
        return;
    }
    call(rdram, ctx, sym::process_goto, process, sym::field::field_openable_setup);
}

void load_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::resource_load_gated, process, resource_id(g, process), 0) == 0) return;
    g.w16(process + kOptions, g.u16(process + kOptions) & ~kLoading);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_openable_setup);
}

void setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    run_entry(rdram, ctx, by_kind(g, sym::field::field_openable_kind_setups, process), process, objects);
    run_entry(rdram, ctx, by_variant(g, sym::field::field_openable_variant_setups, process), process, objects);
    const bool inert = (g.u16(process + kOptions) & kInert) != 0;
    call(rdram, ctx, sym::process_goto, process,
         inert ? sym::field::field_openable_idle : sym::field::field_openable_update);
}

void update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    run_entry(rdram, ctx, by_kind(g, sym::field::field_openable_kind_updates, process), process, objects);
    if ((g.u16(process + kOptions) & kSecondClass) == 0) {
        run_entry(rdram, ctx, by_variant(g, sym::field::field_openable_variant_updates, process), process, objects);
    }
    proximity_a(rdram, ctx, process);
}

void idle(uint8_t*, MipsContext*) {}

void finish(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(process + kTimer, 0);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_openable_release_wait);
}

void release_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t t = g.s16(process + kTimer);
    g.w16(process + kTimer, static_cast<uint32_t>(t + 1));
    if (t < static_cast<int32_t>(kReleaseDelay)) return;
    if (call(rdram, ctx, sym::resource_release, resource_id(g, process)) != 0) {
        call(rdram, ctx, sym::process_destroy, process);
    }
}

void b_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (call(rdram, ctx, sym::common::live_is_ready) == 0) return;
    run_entry(rdram, ctx, by_kind(g, sym::field::field_openable_b_kind_setups, process), process, objects);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_openable_b_update);
}

void b_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    run_entry(rdram, ctx, by_kind(g, sym::field::field_openable_b_kind_updates, process), process, objects);
    proximity_b(rdram, ctx, process);
}

}  // namespace openable

void field_openable_spawn(uint8_t* rdram, MipsContext* ctx) { openable::spawn(rdram, ctx); }
void field_openable_spawn_b(uint8_t* rdram, MipsContext* ctx) { openable::spawn_b(rdram, ctx); }
void field_openable_start_open(uint8_t* rdram, MipsContext* ctx) { openable::start_open(rdram, ctx); }
void field_openable_start_close(uint8_t* rdram, MipsContext* ctx) { openable::start_close(rdram, ctx); }
void field_openable_replace(uint8_t* rdram, MipsContext* ctx) { openable::replace(rdram, ctx); }
void field_openable_start(uint8_t* rdram, MipsContext* ctx) { openable::start(rdram, ctx); }
void field_openable_load_wait(uint8_t* rdram, MipsContext* ctx) { openable::load_wait(rdram, ctx); }
void field_openable_setup(uint8_t* rdram, MipsContext* ctx) { openable::setup(rdram, ctx); }
void field_openable_update(uint8_t* rdram, MipsContext* ctx) { openable::update(rdram, ctx); }
void field_openable_idle(uint8_t* rdram, MipsContext* ctx) { openable::idle(rdram, ctx); }
void field_openable_finish(uint8_t* rdram, MipsContext* ctx) { openable::finish(rdram, ctx); }
void field_openable_release_wait(uint8_t* rdram, MipsContext* ctx) { openable::release_wait(rdram, ctx); }
void field_openable_b_start(uint8_t* rdram, MipsContext* ctx) { openable::b_start(rdram, ctx); }
void field_openable_b_update(uint8_t* rdram, MipsContext* ctx) { openable::b_update(rdram, ctx); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_openable_spawn, 0xE0),
    QV_FN(field_openable_spawn_b, 0xE8),
    QV_FN(field_openable_start_open, 0x88),
    QV_FN(field_openable_start_close, 0x68),
    QV_FN(field_openable_replace, 0x90),
    QV_FN(field_openable_start, 0x64),
    QV_FN(field_openable_load_wait, 0x5C),
    QV_FN(field_openable_setup, 0xA0),
    QV_FN(field_openable_update, 0x114),
    QV_FN(field_openable_idle, 0xC),
    QV_FN(field_openable_finish, 0x2C),
    QV_FN(field_openable_release_wait, 0x68),
    QV_FN(field_openable_b_start, 0x60),
    QV_FN(field_openable_b_update, 0x184))
// clang-format on

}  // namespace game::field
