// Falling flakes: endless camera-facing particles of the flake field. A flake
// falls by the field's step every frame, now and then drifts sideways for a
// random number of frames, and once it has sunk below the floor height fades
// out, comes back at the top of the field and falls again. The field record
// is read every frame, so changing it moves, rescales and re-speeds every
// flake at once.
#include "game/kit.h"
#include "scene_script/effects/camera_facing.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace falling_flakes_detail {

// The field record: x origin, top height factor a, z origin, cell size, top
// height factor b, flake scale, fall step (floats).
constexpr uint32_t kFieldX = 0x00, kFieldA = 0x04, kFieldZ = 0x08, kFieldCell = 0x0C;
constexpr uint32_t kFieldB = 0x10, kFieldScale = 0x14, kFieldStep = 0x18;

// Flake work area: x and z in field cells, the start height; the drift: on
// or off, frames drifted, its length (u16 each) and its steps in x and z.
constexpr uint32_t kCellX = 0x90, kHeight = 0x94, kCellZ = 0x98;
constexpr uint32_t kDrifting = 0xA4, kDrifted = 0xA8, kDriftLength = 0xAA;
constexpr uint32_t kDriftX = 0xAC, kDriftZ = 0xB0;

constexpr uint32_t kAlpha = fx_slot::kPrimColour + 3;
constexpr uint32_t kFullAlpha = 128, kFadeStep = 8;

float random_unit(uint8_t* rdram, MipsContext* ctx) {
    GuestCall c(rdram, ctx);
    return c.call(sym::scene_script::scene_random_unit).f0();
}

}  // namespace falling_flakes_detail

// f12: x in field cells; f14: start height; a2: z in field cells (float).
// v0 = 1 when the flake's process was made, else 0.
void scene_fx_flake_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = falling_flakes_detail;
    Guest g(rdram, ctx);
    const float x = g.f12(), height = g.f14();
    const uint32_t z = g.a2();
    const uint32_t process = effect_spawn::spawn(rdram, ctx, sym::scene_script::scene_fx_flake_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.wf32(process + d::kCellX, x);
    g.wf32(process + d::kHeight, height);
    g.w32(process + d::kCellZ, z);
    g.w16(process + d::kDrifting, 0);
    g.w16(process + d::kDrifted, 0);
    g.w16(process + d::kDriftLength, 0);
    g.wf32(process + d::kDriftX, 0.0f);
    g.wf32(process + d::kDriftZ, 0.0f);
    g.ret(1);
}

// A falling frame: placed in the field and turned to the camera; below the
// floor the flake goes to its fade, else it may start a drift, drifts while
// one runs (a drift of length n lasts n + 1 frames) and falls by the step.
void fx_scatter_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = falling_flakes_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = g.u32(g.u32(g.a1()) + fx_slot::kSlot);
    const uint32_t field = ss::fx_scatter_record;
    const float cell = g.f32(field + d::kFieldCell);
    g.wf32(slot + fx_slot::kPosX, g.f32(field + d::kFieldX) + cell * g.f32(process + d::kCellX));
    g.wf32(slot + fx_slot::kPosZ, g.f32(field + d::kFieldZ) + cell * g.f32(process + d::kCellZ));
    const float scale = g.f32(field + d::kFieldScale);
    g.wf32(slot + fx_slot::kScaleX, scale);
    g.wf32(slot + fx_slot::kScaleY, scale);
    g.wf32(slot + fx_slot::kScaleZ, scale);
    camera_facing::face_camera(rdram, ctx, slot);
    if (g.f32(ss::scene_fx_flake_floor) > g.f32(slot + fx_slot::kPosY)) {
        call(rdram, ctx, sym::process_goto, process, ss::scene_fx_flake_fade);
        return;
    }
    if (d::random_unit(rdram, ctx) > 0.5f && g.u16(process + d::kDrifting) == 0) {
        g.w16(process + d::kDrifting, 1);
        g.w16(process + d::kDrifted, 0);
        g.w16(process + d::kDriftLength, effect_spawn::unsigned_word(100.0f * d::random_unit(rdram, ctx)));
        const float drift_x = (d::random_unit(rdram, ctx) - 0.5f) * g.f32(ss::scene_fx_flake_drift_x);
        g.wf32(process + d::kDriftX, drift_x);
        const float drift_z = (d::random_unit(rdram, ctx) - 0.5f) * g.f32(ss::scene_fx_flake_drift_z);
        g.wf32(process + d::kDriftZ, drift_z);
    }
    if (g.u16(process + d::kDrifting) != 0) {
        g.wf32(process + d::kCellX, g.f32(process + d::kCellX) + g.f32(process + d::kDriftX));
        g.wf32(process + d::kCellZ, g.f32(process + d::kCellZ) + g.f32(process + d::kDriftZ));
        const uint32_t drifted = g.u16(process + d::kDrifted) + 1u;
        g.w16(process + d::kDrifted, drifted);
        if (g.u16(process + d::kDriftLength) < (drifted & 0xFFFF)) g.w16(process + d::kDrifting, 0);
    }
    g.wf32(slot + fx_slot::kPosY, g.f32(slot + fx_slot::kPosY) - g.f32(field + d::kFieldStep));
}

// A fading frame: the alpha drops by 8; below 8 the flake is back at the top
// of the field at full alpha and falls again.
void scene_fx_flake_fade(uint8_t* rdram, MipsContext* ctx) {
    namespace d = falling_flakes_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = g.u32(g.u32(g.a1()) + fx_slot::kSlot);
    const uint32_t alpha = g.u8(slot + d::kAlpha);
    if (alpha < d::kFadeStep) {
        const uint32_t field = ss::fx_scatter_record;
        g.wf32(slot + fx_slot::kPosY, g.f32(field + d::kFieldA) * g.f32(field + d::kFieldB));
        g.w8(slot + d::kAlpha, d::kFullAlpha);
        call(rdram, ctx, sym::process_goto, process, ss::fx_scatter_update);
        return;
    }
    g.w8(slot + d::kAlpha, alpha - d::kFadeStep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_flake_spawn, 0x7C),
    QV_FN(fx_scatter_update, 0x274),
    QV_FN(scene_fx_flake_fade, 0x70))
// clang-format on

}  // namespace game::scene_script
