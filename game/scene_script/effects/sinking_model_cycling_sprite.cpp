// The sinking model and the cycling sprite. The sinking model is lowered from
// its spawn height to height 0 over a number of frames and then removed; the
// cycling sprite, a two-colour sprite, shows the eight images of its table in
// turn for as long as the scene runs. Both are children of the effect host;
// their set-up states place their display objects.
#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace sinking_model_cycling_sprite_detail {

// Sinking model work area: position (y the start height), rotations in
// degrees (floats), the frame counter and the duration in frames.
constexpr uint32_t kPosX = 0x90, kPosY = 0x94, kPosZ = 0x98;
constexpr uint32_t kRotX = 0x9C, kRotY = 0xA0, kRotZ = 0xA4;
constexpr uint32_t kFrame = 0xA8, kDuration = 0xAC;  // u16

// Cycling sprite work area beyond the two-colour sprite's: the material word
// and the counter's units per image.
constexpr uint32_t kMaterial = 0xA8, kPeriod = 0xB2;
constexpr uint32_t kImageTable = 733, kImages = 8;

}  // namespace sinking_model_cycling_sprite_detail

// f12, f14, a2: position; a3 and the stack's first two words: rotations about
// x, y and z in degrees (floats); third stack word: duration (u16).
void scene_fx_sink_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = sinking_model_cycling_sprite_detail;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), rot_x = g.a3();
    const uint32_t process = effect_spawn::spawn(rdram, ctx, sym::scene_script::scene_fx_sink_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.wf32(process + d::kPosX, x);
    g.wf32(process + d::kPosY, y);
    g.w32(process + d::kPosZ, z);
    g.w32(process + d::kRotX, rot_x);
    g.w32(process + d::kRotY, g.arg(4));
    g.w32(process + d::kRotZ, g.arg(5));
    g.w16(process + d::kDuration, g.arg(6));
    g.w16(process + d::kFrame, 0);
    g.ret(1);
}

// Height y0 - n x y0 / N in frame n; the frame that reaches height 0 (the
// N + 1st) removes the effect. A duration of 0 removes it at once.
void fx_sink_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = sinking_model_cycling_sprite_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t n = g.u16(process + d::kFrame), duration = g.u16(process + d::kDuration);
    if (duration == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const float y0 = g.f32(process + d::kPosY);
    g.wf32(fx_slot::first_listed_slot(g, g.a1()) + fx_slot::kPosY,
           y0 - (static_cast<float>(n) * y0) / static_cast<float>(duration));
    g.w16(process + d::kFrame, n + 1);
    if (duration < g.u16(process + d::kFrame)) call(rdram, ctx, sym::process_destroy, process);
}

// f12, f14, a2: position (floats); a3 and stack words 4 to 13: rotations,
// scales and colours of the two-colour sprite; 14: the material word; 15:
// the period (u16).
void scene_fx_cycle8_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = sinking_model_cycling_sprite_detail;
    namespace s = effect_spawn;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2();
    const s::SpriteArgs sprite = s::read_sprite_args(g, 3);
    const uint32_t process = s::spawn(rdram, ctx, sym::scene_script::scene_fx_cycle8_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.wf32(process + s::kPosX, x);
    g.wf32(process + s::kPosY, y);
    g.w32(process + s::kPosZ, z);
    s::store_sprite_args(g, process, sprite);
    g.w32(process + d::kMaterial, g.arg(14));
    g.w16(process + d::kPeriod, g.arg(15));
    g.w16(process + s::kCounter, 0);
    g.ret(1);
}

// The counter rises by 2 a frame; image (counter / period) mod 8 is shown. A
// period of 0 ends the effect.
void fx_loop_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = sinking_model_cycling_sprite_detail;
    namespace s = effect_spawn;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t period = g.u16(process + d::kPeriod);
    if (period == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const uint32_t counter = g.u16(process + s::kCounter);
    g.w16(process + s::kCounter, counter + 1);
    const uint32_t image = (counter / period) % d::kImages;
    fx_slot::resolve_texture(rdram, ctx, process, fx_slot::first_listed_slot(g, g.a1()), d::kImageTable,
                             g.u32(sym::scene_script::scene_fx_cycle8_images + 4 * image));
    g.w16(process + s::kCounter, g.u16(process + s::kCounter) + 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_sink_spawn, 0x8C),
    QV_FN(fx_sink_update, 0x98),
    QV_FN(scene_fx_cycle8_spawn, 0x1F4),
    QV_FN(fx_loop_update, 0x98))
// clang-format on

}  // namespace game::scene_script
