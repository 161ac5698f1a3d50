// The motion timer and the follower sprite.
//
// The motion timer is the named scene timer (3, 8000) with a marker word that
// says whether it runs; its offset routine turns the elapsed time t into the
// offset K x t x t of a uniformly accelerated motion and reports when five
// seconds have passed.
//
// The follower sprite rides on another display object: every frame it takes
// that object's position plus its own signed byte offsets, steps through three
// textures of model table 732, and ends as soon as its own height is below 0.
#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace motion_timer_follower_detail {

// The motion timer's name and its marker while it runs.
constexpr uint32_t kTimerClass = 3, kTimerKey = 8000;
constexpr uint32_t kRunning = 0xFC84;
constexpr float kMotionSeconds = 5.0f;

// Work area of the follower's process.
constexpr uint32_t kOffsets = 0x90;       // 3 x s8: x, y, z from the followed object
constexpr uint32_t kFirstColour = 0x94;   // 4 x u8
constexpr uint32_t kMaterial = 0x98;      // word
constexpr uint32_t kCounter = 0x9C;       // u16, kept in 0..3
constexpr uint32_t kSpare = 0xA0;         // u16 stored from the spawn
constexpr uint32_t kSecondColour = 0xA4;  // 4 x u8
constexpr uint32_t kFollowed = 0xA8;      // the followed display object

// Its drawing and textures.
constexpr uint32_t kDrawingTable = 167, kDrawingEntry = 0;
constexpr uint32_t kTextureTable = 732;
constexpr uint32_t kFrames = 3;
constexpr float kScaleX = 0.5f, kScaleY = 2.0f, kScaleZ = 1.0f;

// The three offsets as floats.
float offset(const Guest& g, uint32_t process, uint32_t axis) {
    return static_cast<float>(g.s8(process + kOffsets + axis));
}

}  // namespace motion_timer_follower_detail

void scene_motion_timer_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = motion_timer_follower_detail;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::scene_script::scene_timer_start, d::kTimerClass, d::kTimerKey);
    g.w32(sym::scene_script::scene_motion_timer_mark, d::kRunning);
}

void scene_motion_timer_stop(uint8_t* rdram, MipsContext* ctx) {
    namespace d = motion_timer_follower_detail;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::scene_script::scene_timer_stop, d::kTimerClass, d::kTimerKey);
    g.w32(sym::scene_script::scene_motion_timer_mark, 0);
}

void scene_motion_timer_running(uint8_t* rdram, MipsContext* ctx) {
    namespace d = motion_timer_follower_detail;
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::scene_motion_timer_mark) == d::kRunning ? 1 : 0);
}

void scene_motion_offset(uint8_t* rdram, MipsContext* ctx) {
    namespace d = motion_timer_follower_detail;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    GuestCall c(rdram, ctx);
    c.a(0, d::kTimerClass).a(1, d::kTimerKey).call(sym::scene_script::scene_timer_elapsed_us);
    const uint32_t high = c.v0(), low = c.v1();
    const double elapsed = c.a(0, high).a(1, low).call(sym::u64_to_double).d0();
    const float t = static_cast<float>(elapsed / g.D(sym::scene_script::scene_motion_time_divisor));
    g.wf32(sym::scene_script::scene_motion_time, t);
    g.wf32(out, t * (t * g.F(sym::scene_script::scene_motion_factor)));
    c.a(0, d::kTimerClass).a(1, d::kTimerKey).a(2, f32_bits(d::kMotionSeconds));
    g.ret(c.call(sym::scene_script::scene_timer_elapsed_at_least).v0());
}

void fx_follower_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = motion_timer_follower_detail;
    Guest g(rdram, ctx);
    const uint32_t followed = g.a0(), x = g.a1(), y = g.a2(), z = g.a3();
    uint32_t first[4], second[4];
    for (uint32_t i = 0; i < 4; i++) {
        first[i] = g.arg(4 + i);
        second[i] = g.arg(8 + i);
    }
    const uint32_t material = g.arg(12), spare = g.arg(13);
    const uint32_t process = effect_spawn::spawn(rdram, ctx, sym::scene_script::fx_follower_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.w8(process + d::kOffsets + 0, x);
    g.w8(process + d::kOffsets + 1, y);
    g.w8(process + d::kOffsets + 2, z);
    for (uint32_t i = 0; i < 4; i++) {
        g.w8(process + d::kFirstColour + i, first[i]);
        g.w8(process + d::kSecondColour + i, second[i]);
    }
    g.w32(process + d::kMaterial, material);
    g.w16(process + d::kCounter, 0);
    g.w16(process + d::kSpare, spare);
    g.w32(process + d::kFollowed, followed);
    g.ret(1);
}

void fx_follower_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = motion_timer_follower_detail;
    namespace s = fx_slot;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot =
        s::create_listed(rdram, ctx, process, sym::script_library::fx_sprite_object_descriptor, g.a1());
    if (slot == 0) return;
    call(rdram, ctx, sym::object_set_model_entry, process, 0, d::kDrawingTable, d::kDrawingEntry);
    s::resolve_texture(rdram, ctx, process, slot, d::kTextureTable, 0);
    g.wf32(slot + s::kPosX, d::offset(g, process, 0));
    g.wf32(slot + s::kPosY, d::offset(g, process, 1));
    g.wf32(slot + s::kPosZ, d::offset(g, process, 2));
    g.w16(slot + s::kRotY, 0);
    for (uint32_t i = 0; i < 4; i++) {
        g.w8(slot + s::kPrimColour + i, g.u8(process + d::kFirstColour + i));
        g.w8(slot + s::kEnvColour + i, g.u8(process + d::kSecondColour + i));
    }
    g.w32(slot + s::kDrawFlags, g.u32(slot + s::kDrawFlags) | s::kBothColours);
    g.wf32(slot + s::kScaleX, d::kScaleX);
    g.wf32(slot + s::kScaleY, d::kScaleY);
    g.wf32(slot + s::kScaleZ, d::kScaleZ);
    g.w32(slot + s::kMaterial, g.u32(process + d::kMaterial) | s::kMaterialFlag);
    call(rdram, ctx, sym::process_goto, process, sym::scene_script::fx_follower_update);
}

void fx_follower_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = motion_timer_follower_detail;
    namespace s = fx_slot;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = s::first_listed_slot(g, g.a1());
    const uint32_t counter = g.u16(process + d::kCounter);
    s::resolve_texture(rdram, ctx, process, slot, d::kTextureTable,
                       g.u32(sym::scene_script::fx_follower_frames + 4 * (counter % d::kFrames)));
    const uint32_t target = g.u32(g.u32(process + d::kFollowed) + s::kSlot);
    g.wf32(slot + s::kPosX, g.f32(target + s::kPosX) + d::offset(g, process, 0));
    g.wf32(slot + s::kPosY, g.f32(target + s::kPosY) + d::offset(g, process, 1));
    g.wf32(slot + s::kPosZ, g.f32(target + s::kPosZ) + d::offset(g, process, 2));
    if (g.f32(slot + s::kPosY) < 0.0f) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    g.w16(process + d::kCounter, (counter + 1) & 3);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_motion_timer_start, 0x2C),
    QV_FN(scene_motion_timer_stop, 0x28),
    QV_FN(scene_motion_timer_running, 0x14),
    QV_FN(scene_motion_offset, 0x80),
    QV_FN(fx_follower_spawn, 0xC4),
    QV_FN(fx_follower_setup, 0x1BC),
    QV_FN(fx_follower_update, 0x110))
// clang-format on

}  // namespace game::scene_script
