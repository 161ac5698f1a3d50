// The rising flipbook and the cycling sprite: two quads drawn with the twenty
// images of model table 733. The rising flipbook keeps the orientation it was
// spawned with, plays its images once over its lifetime and moves up by a
// speed that drops by half a unit every frame. The cycling sprite turns to
// the camera and plays its images over a period, once or again and again
// until the shared stop word is set.
#include "game/kit.h"
#include "scene_script/effects/camera_facing.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace rising_flipbook_cycling_sprite_detail {

constexpr uint32_t kImageTable = 733, kImages = 20;

// Rising flipbook work area: position, rotations in degrees, scale x and y,
// the frame counter and the duration (u16). Once placed, the first two words
// are its rise speed and the speed's change per frame.
constexpr uint32_t kRiseX = 0x90, kRiseY = 0x94, kRiseZ = 0x98;
constexpr uint32_t kRiseDegreesX = 0x9C, kRiseDegreesY = 0xA0, kRiseDegreesZ = 0xA4;
constexpr uint32_t kRiseScaleX = 0xA8, kRiseScaleY = 0xAC;
constexpr uint32_t kRiseCounter = 0xB0, kRiseDuration = 0xB2;
constexpr uint32_t kRiseSpeed = 0x90, kRiseSpeedChange = 0x94;

// Cycling sprite work area: the once flag (u16), position and scale x and y
// (five floats), the frame counter and the period (u16).
constexpr uint32_t kCycleOnce = 0x90, kCycleFloats = 0x94, kCycleFloatCount = 5;
constexpr uint32_t kCycleCounter = 0xA8, kCyclePeriod = 0xAA;

uint32_t slot_of(const Guest& g, uint32_t object_list) { return g.u32(g.u32(object_list) + fx_slot::kSlot); }

// Image truncate(20 x t / length) of the kind's table, bound into the slot:
// the twenty images spread evenly over the length.
void show_image(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t slot, uint32_t images, uint32_t t,
                uint32_t length) {
    Guest g(rdram, ctx);
    const float share = static_cast<float>(kImages) * static_cast<float>(t) / static_cast<float>(length);
    const uint32_t image = effect_spawn::unsigned_word(share) % kImages;
    fx_slot::resolve_texture(rdram, ctx, process, slot, kImageTable, g.u32(images + 4 * image));
}

}  // namespace rising_flipbook_cycling_sprite_detail

// f12, f14, a2: position; a3 and stack word 4: scale x and y (floats); stack
// word 5: duration (u16). A flipbook of the rising flipbook's layout with no
// rotation. v0 = 1, or 0 when no process was free.
void scene_fx_quad_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = rising_flipbook_cycling_sprite_detail;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), scale_x = g.a3();
    const uint32_t process = effect_spawn::spawn(rdram, ctx, sym::scene_script::scene_fx_quad_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.wf32(process + d::kRiseX, x);
    g.wf32(process + d::kRiseY, y);
    g.w32(process + d::kRiseZ, z);
    g.wf32(process + d::kRiseDegreesX, 0.0f);
    g.wf32(process + d::kRiseDegreesY, 0.0f);
    g.wf32(process + d::kRiseDegreesZ, 0.0f);
    g.w32(process + d::kRiseScaleX, scale_x);
    g.w32(process + d::kRiseScaleY, g.arg(4));
    g.w16(process + d::kRiseCounter, 0);
    g.w16(process + d::kRiseDuration, g.arg(5));
    g.ret(1);
}

// a0: once flag (u16); a1, a2, a3: position; stack words 4 and 5: scale x and
// y (floats); 6: period (u16). v0 = 1, or 0 when no process was free.
void scene_fx_cycler_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = rising_flipbook_cycling_sprite_detail;
    Guest g(rdram, ctx);
    const uint32_t once = g.a0();
    const uint32_t floats[d::kCycleFloatCount] = {g.a1(), g.a2(), g.a3(), g.arg(4), g.arg(5)};
    const uint32_t period = g.arg(6);
    const uint32_t process = effect_spawn::spawn(rdram, ctx, sym::scene_script::scene_fx_cycler_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.w16(process + d::kCycleOnce, once);
    for (uint32_t i = 0; i < d::kCycleFloatCount; i++) g.w32(process + d::kCycleFloats + 4 * i, floats[i]);
    g.w16(process + d::kCycleCounter, 0);
    g.w16(process + d::kCyclePeriod, period);
    g.ret(1);
}

// a0: the stop word; non-zero ends every cycling sprite at its next update,
// new ones included, until 0 is stored again.
void scene_fx_cycler_stop_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::scene_script::scene_fx_cycler_stop, g.a0());
}

// One of the duration's frames: its image, the rise, and the end after the
// last frame. A duration of 0 ends the flipbook at once.
void fx_sprite_733_hop_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = rising_flipbook_cycling_sprite_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = g.u16(process + d::kRiseCounter), duration = g.u16(process + d::kRiseDuration);
    if (duration == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const uint32_t slot = d::slot_of(g, g.a1());
    d::show_image(rdram, ctx, process, slot, sym::scene_script::scene_fx_rise20_images, t, duration);
    const float speed = g.f32(process + d::kRiseSpeed);
    g.wf32(slot + fx_slot::kPosY, g.f32(slot + fx_slot::kPosY) + speed);
    g.wf32(process + d::kRiseSpeed, speed + g.f32(process + d::kRiseSpeedChange));
    g.w16(process + d::kRiseCounter, t + 1);
    if (t + 1 >= duration) call(rdram, ctx, sym::process_destroy, process);
}

// One frame of a period: its image, turned to the camera. At the end of a
// period a once-only sprite ends, another starts the next period; the stop
// word ends it at any frame. A period of 0 ends it at once.
void fx_sprite_733_flat_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = rising_flipbook_cycling_sprite_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = g.u16(process + d::kCycleCounter), period = g.u16(process + d::kCyclePeriod);
    if (period == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const uint32_t slot = d::slot_of(g, g.a1());
    d::show_image(rdram, ctx, process, slot, sym::scene_script::scene_fx_cycler_images, t, period);
    camera_facing::face_camera(rdram, ctx, slot);
    g.w16(process + d::kCycleCounter, t + 1);
    if (t + 1 >= period) {
        if (g.u16(process + d::kCycleOnce) != 0) {
            call(rdram, ctx, sym::process_destroy, process);
            return;
        }
        g.w16(process + d::kCycleCounter, 0);
    }
    if (g.u32(sym::scene_script::scene_fx_cycler_stop) != 0) call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_quad_spawn, 0x94),
    QV_FN(scene_fx_cycler_spawn, 0x8C),
    QV_FN(scene_fx_cycler_stop_set, 0xC),
    QV_FN(fx_sprite_733_hop_update, 0x17C),
    QV_FN(fx_sprite_733_flat_update, 0x228))
// clang-format on

}  // namespace game::scene_script
