// Camera-facing sprite batches: three kinds of eight-image flipbook sprites
// that an area spawns in batches from lists in its own data. The looping kind
// cycles its images over its period until the batch is switched off; the
// delayed kind waits its delay hidden, then plays its images once over its
// duration; the rising kind does the same while it climbs at its own random
// speed. The looping and rising kinds shift their second colour by one step
// every frame. The set-up states are in camera_facing_sprite_setups.cpp.
#include "game/kit.h"
#include "scene_script/effects/camera_facing.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace camera_facing_sprite_batches_detail {

// Work area of all three kinds.
constexpr uint32_t kPosX = 0x90, kPosY = 0x94, kPosZ = 0x98;
constexpr uint32_t kScaleX = 0x9C, kScaleY = 0xA0, kScaleZ = 0xA4;
constexpr uint32_t kDelayCounter = 0xA8, kDelay = 0xAA;  // u16, delayed kinds
constexpr uint32_t kRise = 0xAC;                         // float, rising kind
constexpr uint32_t kCounter = 0xB0, kLength = 0xB2;      // u16: the period or the duration

constexpr uint32_t kImages = 8;
constexpr uint32_t kLoopRecord = 28, kDelayedRecord = 32;  // bytes of a list record

struct Kind {
    uint32_t model_table, images;
};
constexpr Kind kLoop{1139, sym::scene_script::scene_fx_loop8_images};
constexpr Kind kDelayed{1140, sym::scene_script::scene_fx_delay8_images};
constexpr Kind kRising{1141, sym::scene_script::scene_fx_rise8_images};

// The position and the three scales from the spawn call: f12, f14, a2, a3
// and the stack's first two words.
void store_place(const Guest& g, uint32_t process, float x, float y, uint32_t z, uint32_t scale_x) {
    g.wf32(process + kPosX, x);
    g.wf32(process + kPosY, y);
    g.w32(process + kPosZ, z);
    g.w32(process + kScaleX, scale_x);
    g.w32(process + kScaleY, g.arg(4));
    g.w32(process + kScaleZ, g.arg(5));
}

// A delayed or rising sprite's process, filled from its spawn call (stack
// words 6 and 7: delay and duration); 0 when no process was free.
uint32_t spawn_delayed(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor) {
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), scale_x = g.a3();
    const uint32_t process = effect_spawn::spawn(rdram, ctx, descriptor);
    if (process == 0) return 0;
    store_place(g, process, x, y, z, scale_x);
    g.w16(process + kDelay, g.arg(6));
    g.w16(process + kLength, g.arg(7));
    g.w16(process + kDelayCounter, 0);
    g.w16(process + kCounter, 0);
    return process;
}

// Calls the spawn routine once per record of the list, the record's words
// as its arguments (floats in f12 and f14, then a2, a3 and the stack); the
// routine's answers are not looked at.
void spawn_list(uint8_t* rdram, MipsContext* ctx, uint32_t spawner, uint32_t record_size) {
    Guest g(rdram, ctx);
    const uint32_t count = g.a0(), list = g.a1();
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t r = list + i * record_size;
        GuestCall c(rdram, ctx);
        c.f12(g.f32(r)).f14(g.f32(r + 4)).a(2, g.u32(r + 8)).a(3, g.u32(r + 12));
        for (uint32_t w = 4; w < record_size / 4; w++) c.a(w, g.u32(r + 4 * w));
        c.call(spawner);
    }
}

// Image n x counter / length of the eight, as the flipbook spreads them over
// its length.
uint32_t image_at(uint32_t counter, uint32_t length) {
    const float share = static_cast<float>(counter) / static_cast<float>(length);
    return effect_spawn::unsigned_word(8.0f * share) & (kImages - 1);
}

void show_image(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t object, const Kind& kind, uint32_t image) {
    Guest g(rdram, ctx);
    const uint32_t slot = g.u32(object + fx_slot::kSlot);
    fx_slot::resolve_texture(rdram, ctx, process, slot, kind.model_table, g.u32(kind.images + 4 * image));
    g.w8(object + fx_slot::kVisible, 1);
    camera_facing::face_camera(rdram, ctx, slot);
}

void shift_second_colour(const Guest& g, uint32_t slot) {
    for (uint32_t i = 0; i < 3; i++) g.w8(slot + fx_slot::kEnvColour + i, g.u8(slot + fx_slot::kEnvColour + i) + 1);
}

// One frame of a delayed or rising sprite: hidden while the delay counter
// has not passed the delay, then image by counter over duration; the update
// after the last image ends it. A duration of 0 ends it at once.
void delayed_update(uint8_t* rdram, MipsContext* ctx, const Kind& kind, bool rising) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t duration = g.u16(process + kLength);
    if (duration == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const uint32_t image = image_at(g.u16(process + kCounter), duration);
    const uint32_t waited = static_cast<uint16_t>(g.u16(process + kDelayCounter) + 1);
    g.w16(process + kDelayCounter, waited);
    if (g.u16(process + kDelay) >= waited) return;
    const uint32_t object = g.u32(g.a1());
    show_image(rdram, ctx, process, object, kind, image);
    if (rising) {
        const uint32_t slot = g.u32(object + fx_slot::kSlot);
        g.wf32(slot + fx_slot::kPosY, g.f32(slot + fx_slot::kPosY) + g.f32(process + kRise));
        shift_second_colour(g, slot);
    }
    g.w16(process + kCounter, g.u16(process + kCounter) + 1);
    if (duration < g.u16(process + kCounter)) call(rdram, ctx, sym::process_destroy, process);
}

}  // namespace camera_facing_sprite_batches_detail

// The looping batch runs; the effects' random numbers start again.
void scene_fx_loop8_enable(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::scene_script::effect_random_seed_reset);
    Guest(rdram, ctx).w32(sym::scene_script::scene_fx_loop8_run, 1);
}

// a0 count, a1 list of 28-byte records {x, y, z, scale x, y, z, period}.
void scene_fx_loop8_spawn_list(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_batches_detail;
    d::spawn_list(rdram, ctx, sym::scene_script::scene_fx_loop8_spawn, d::kLoopRecord);
}

// Every looping sprite ends at its next update.
void scene_fx_loop8_disable(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).w32(sym::scene_script::scene_fx_loop8_run, 0);
}

// f12, f14, a2: position; a3 and two stack words: scales (floats); third
// stack word: the period (u16). v0 = 1, or 0 when no process was free.
void scene_fx_loop8_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_batches_detail;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), scale_x = g.a3();
    const uint32_t process = effect_spawn::spawn(rdram, ctx, sym::scene_script::scene_fx_loop8_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    d::store_place(g, process, x, y, z, scale_x);
    g.w16(process + d::kLength, g.arg(6));
    g.w16(process + d::kCounter, 0);
    g.ret(1);
}

// One frame of a looping sprite: image by counter over period, shown and
// turned to the camera, second colour one step on; the counter runs modulo
// the period. The first update after the batch was switched off ends it, and
// a period of 0 ends it at once.
void fx_billboard_1139_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_batches_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t period = g.u16(process + d::kLength);
    if (period == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const uint32_t counter = g.u16(process + d::kCounter);
    const uint32_t object = g.u32(g.a1());
    d::show_image(rdram, ctx, process, object, d::kLoop, d::image_at(counter, period));
    d::shift_second_colour(g, g.u32(object + fx_slot::kSlot));
    g.w16(process + d::kCounter, (counter + 1) % period);
    if (g.u32(sym::scene_script::scene_fx_loop8_run) == 0) call(rdram, ctx, sym::process_destroy, process);
}

// a0 count, a1 list of 32-byte records {x, y, z, scale x, y, z, delay, duration}.
void scene_fx_delay8_spawn_list(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_batches_detail;
    d::spawn_list(rdram, ctx, sym::scene_script::scene_fx_delay8_spawn, d::kDelayedRecord);
}

// f12, f14, a2: position; a3 and two stack words: scales (floats); third and
// fourth stack words: delay and duration (u16). v0 = 1, or 0 without a process.
void scene_fx_delay8_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_batches_detail;
    Guest g(rdram, ctx);
    g.ret(d::spawn_delayed(rdram, ctx, sym::scene_script::scene_fx_delay8_descriptor) != 0 ? 1 : 0);
}

void fx_billboard_1140_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_batches_detail;
    d::delayed_update(rdram, ctx, d::kDelayed, false);
}

// a0 count, a1 list of 32-byte records as the delayed kind's.
void scene_fx_rise8_spawn_list(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_batches_detail;
    d::spawn_list(rdram, ctx, sym::scene_script::scene_fx_rise8_spawn, d::kDelayedRecord);
}

// As the delayed kind's spawn; the rise per frame is spread x a random unit
// value + minimum.
void scene_fx_rise8_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_batches_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = d::spawn_delayed(rdram, ctx, ss::scene_fx_rise8_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    const float spread = g.f32(ss::scene_fx_rise8_speed_spread);
    GuestCall c(rdram, ctx);
    const float unit = c.call(ss::scene_random_unit).f0();
    g.wf32(process + d::kRise, spread * unit + g.f32(ss::scene_fx_rise8_speed_min));
    g.ret(1);
}

void fx_billboard_1141_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_batches_detail;
    d::delayed_update(rdram, ctx, d::kRising, true);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_loop8_enable, 0x28),
    QV_FN(scene_fx_loop8_spawn_list, 0x8C),
    QV_FN(scene_fx_loop8_disable, 0xC),
    QV_FN(scene_fx_loop8_spawn, 0x8C),
    QV_FN(fx_billboard_1139_update, 0x294),
    QV_FN(scene_fx_delay8_spawn_list, 0x94),
    QV_FN(scene_fx_delay8_spawn, 0x98),
    QV_FN(fx_billboard_1140_update, 0x210),
    QV_FN(scene_fx_rise8_spawn_list, 0x94),
    QV_FN(scene_fx_rise8_spawn, 0xC0),
    QV_FN(fx_billboard_1141_update, 0x28C))
// clang-format on

}  // namespace game::scene_script
