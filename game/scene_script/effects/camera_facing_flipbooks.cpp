// Camera-facing flipbooks: small quads at a point of the scene that play a
// sequence of images while they turn to face the camera, each for a given
// number of frames. Three spawn routines start them with a position, a scale
// and an opacity; two kinds cycle through twenty images for as long as they
// run, two play their eight or twelve images once over their duration.
#include "game/kit.h"
#include "scene_script/effects/camera_facing.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace camera_facing_flipbooks_detail {

namespace ss = sym::scene_script;

// Work area: position x, y, z, scale x, y, z and the opacity (floats), then
// the frame counter and the duration in frames.
constexpr uint32_t kPosX = 0x90, kPosY = 0x94, kPosZ = 0x98;
constexpr uint32_t kScaleX = 0x9C, kScaleY = 0xA0, kScaleZ = 0xA4, kOpacity = 0xA8;
constexpr uint32_t kCounter = 0xB0, kDuration = 0xB2;  // u16

constexpr uint32_t kCycleFrames = 20, kCycleTable = 733;

// f12 x, f14 y, a2 z, a3 scale x; on the stack scale y, scale z, opacity and
// the duration (the low half of its word). v0 = 1 when the process was made.
void spawn(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor) {
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), scale_x = g.a3(), scale_y = g.arg(4), scale_z = g.arg(5), opacity = g.arg(6);
    const uint32_t duration = g.arg(7) & 0xFFFF;
    const uint32_t p = effect_spawn::spawn(rdram, ctx, descriptor);
    if (p == 0) {
        g.ret(0);
        return;
    }
    g.wf32(p + kPosX, x);
    g.wf32(p + kPosY, y);
    g.w32(p + kPosZ, z);
    g.w32(p + kScaleX, scale_x);
    g.w32(p + kScaleY, scale_y);
    g.w32(p + kScaleZ, scale_z);
    g.w32(p + kOpacity, opacity);
    g.w16(p + kCounter, 0);
    g.w16(p + kDuration, duration);
    g.ret(1);
}

uint32_t first_slot(const Guest& g) { return g.u32(g.u32(g.a1()) + fx_slot::kSlot); }

// Image (counter before this frame's step) mod 20, for as long as the counter
// has not passed the duration: a duration of T gives T + 1 frames.
void cycle_update(uint8_t* rdram, MipsContext* ctx, uint32_t images) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = first_slot(g);
    const uint32_t old = g.u16(process + kCounter), counter = old + 1;
    g.w16(process + kCounter, counter);
    fx_slot::resolve_texture(rdram, ctx, process, slot, kCycleTable, g.u32(images + 4 * (old % kCycleFrames)));
    camera_facing::face_camera(rdram, ctx, slot);
    if (g.u16(process + kDuration) < counter) call(rdram, ctx, sym::process_destroy, process);
}

// Image trunc(N x counter / duration), reduced to the N images, then the
// step; the effect ends in the frame whose step reaches the duration. A
// duration of 0 ends it at once, before it divides by zero.
template <uint32_t (*Reduce)(uint32_t)>
void play_update(uint8_t* rdram, MipsContext* ctx, uint32_t images, uint32_t table, float frames) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = first_slot(g);
    const uint32_t counter = g.u16(process + kCounter), duration = g.u16(process + kDuration);
    if (duration == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const float part = frames * static_cast<float>(counter) / static_cast<float>(duration);
    const uint32_t image = Reduce(effect_spawn::unsigned_word(part));
    fx_slot::resolve_texture(rdram, ctx, process, slot, table, g.u32(images + 4 * image));
    camera_facing::face_camera(rdram, ctx, slot);
    const uint32_t next = counter + 1;
    g.w16(process + kCounter, next);
    if (next >= duration) call(rdram, ctx, sym::process_destroy, process);
}

uint32_t low_3_bits(uint32_t image) { return image & 7; }
uint32_t mod_12(uint32_t image) { return image % 12; }

}  // namespace camera_facing_flipbooks_detail

void scene_fx_billboard_spawn_1(uint8_t* rdram, MipsContext* ctx) {
    camera_facing_flipbooks_detail::spawn(rdram, ctx, sym::scene_script::scene_fx_billboard_descriptor_1);
}

void scene_fx_billboard_spawn_2(uint8_t* rdram, MipsContext* ctx) {
    camera_facing_flipbooks_detail::spawn(rdram, ctx, sym::scene_script::scene_fx_billboard_descriptor_2);
}

void scene_fx_billboard_spawn_3(uint8_t* rdram, MipsContext* ctx) {
    camera_facing_flipbooks_detail::spawn(rdram, ctx, sym::scene_script::scene_fx_billboard_descriptor_3);
}

// The cyan-edged cycling flipbook.
void fx_billboard_733_cyan_update(uint8_t* rdram, MipsContext* ctx) {
    camera_facing_flipbooks_detail::cycle_update(rdram, ctx, sym::scene_script::scene_fx_cycle20a_images);
}

// The white cycling flipbook.
void fx_billboard_733_update(uint8_t* rdram, MipsContext* ctx) {
    camera_facing_flipbooks_detail::cycle_update(rdram, ctx, sym::scene_script::scene_fx_cycle20b_images);
}

// Eight images of model table 1137, once over the duration.
void fx_billboard_1137_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_flipbooks_detail;
    d::play_update<d::low_3_bits>(rdram, ctx, sym::scene_script::scene_fx_play8_images, 1137, 8.0f);
}

// Twelve images of model table 1138, once over the duration; its set-up left
// the facing to this state.
void fx_sprite_1138_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_flipbooks_detail;
    d::play_update<d::mod_12>(rdram, ctx, sym::scene_script::scene_fx_play12_images, 1138, 12.0f);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_billboard_spawn_1, 0x94),
    QV_FN(scene_fx_billboard_spawn_2, 0x94),
    QV_FN(scene_fx_billboard_spawn_3, 0x94),
    QV_FN(fx_billboard_733_cyan_update, 0x118),
    QV_FN(fx_billboard_733_update, 0x118),
    QV_FN(fx_billboard_1137_update, 0x1E4),
    QV_FN(fx_sprite_1138_update, 0x1EC))
// clang-format on

}  // namespace game::scene_script
