// The flicker sprite: a short-lived two-colour sprite that shows three images
// of its kind in four-frame cycles (images 0, 1, 2, 0) and ends after its
// count of cycles. Every flicker's x and z are pulled toward the placement
// centre by the placement factor, so that one pattern of spawn points fits
// around a moving character.
#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace flicker_sprite_detail {

// The placement: centre x, centre z and the factor (floats).
constexpr uint32_t kCentreX = 0, kCentreZ = 4, kFactor = 8;

// Work area beyond the two-colour sprite's.
constexpr uint32_t kKind = 0xA8, kCyclesDone = 0xA9, kCycles = 0xAA;  // u8
constexpr uint32_t kKept = 0xB2;                                      // u16
constexpr uint32_t kFramesPerCycle = 4, kImagesPerCycle = 3;

struct ImageSet {
    uint32_t entries, table;
};

// The images of kinds 0, 1 and 2; another kind has none.
bool image_set(uint32_t kind, ImageSet& set) {
    namespace ss = sym::scene_script;
    switch (kind) {
        case 0: set = {ss::scene_fx_flicker_images_0, 1084}; return true;
        case 1: set = {ss::scene_fx_flicker_images_1, 1084}; return true;
        case 2: set = {ss::scene_fx_flicker_images_2, 1085}; return true;
        default: return false;
    }
}

}  // namespace flicker_sprite_detail

// f12 centre x, f14 centre z, a2 factor (float bits).
void scene_fx_flicker_placement_set(uint8_t* rdram, MipsContext* ctx) {
    namespace d = flicker_sprite_detail;
    Guest g(rdram, ctx);
    const uint32_t placement = sym::scene_script::scene_fx_flicker_placement;
    g.wf32(placement + d::kCentreX, g.f12());
    g.wf32(placement + d::kCentreZ, g.f14());
    g.w32(placement + d::kFactor, g.a2());
}

// a0 kind (byte), a1, a2, a3 position x, y, z (float bits); stack words 4 to
// 14: rotations, scales and colours of the two-colour sprite; 15: a kept value
// (u16); 16: the cycle count (byte).
void scene_fx_flicker_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = flicker_sprite_detail;
    namespace s = effect_spawn;
    Guest g(rdram, ctx);
    const uint32_t kind = g.a0();
    const float x = bits_f32(g.a1()), z = bits_f32(g.a3());
    const uint32_t y = g.a2();
    const s::SpriteArgs sprite = s::read_sprite_args(g, 4);
    const uint32_t process = s::spawn(rdram, ctx, sym::scene_script::scene_fx_flicker_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    const uint32_t placement = sym::scene_script::scene_fx_flicker_placement;
    const float centre_x = g.f32(placement + d::kCentreX), centre_z = g.f32(placement + d::kCentreZ);
    const float factor = g.f32(placement + d::kFactor);
    g.wf32(process + s::kPosX, centre_x + (x - centre_x) * factor);
    g.w32(process + s::kPosY, y);
    g.wf32(process + s::kPosZ, centre_z + (z - centre_z) * factor);
    s::store_sprite_args(g, process, sprite);
    g.w16(process + d::kKept, g.arg(15));
    g.w8(process + d::kKind, kind);
    g.w8(process + d::kCyclesDone, 0);
    g.w8(process + d::kCycles, g.arg(16));
    g.w16(process + s::kCounter, 0);
    g.ret(1);
}

// One frame of the cycle: image (frame mod 3) of the kind's table; the fourth
// frame closes the cycle, and the last cycle ends the effect. A kind without
// images does nothing and stays until the scene ends.
void fx_variant_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = flicker_sprite_detail;
    namespace s = effect_spawn;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    d::ImageSet set{};
    if (!d::image_set(g.u8(process + d::kKind), set)) return;
    const uint32_t frame = g.u16(process + s::kCounter);
    g.w16(process + s::kCounter, frame + 1);
    const uint32_t slot = fx_slot::first_listed_slot(g, g.a1());
    fx_slot::resolve_texture(rdram, ctx, process, slot, set.table,
                             g.u32(set.entries + 4 * (frame % d::kImagesPerCycle)));
    if (g.u16(process + s::kCounter) < d::kFramesPerCycle) return;
    g.w16(process + s::kCounter, 0);
    const uint8_t done = static_cast<uint8_t>(g.u8(process + d::kCyclesDone) + 1);
    g.w8(process + d::kCyclesDone, done);
    if (done >= g.u8(process + d::kCycles)) call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_flicker_placement_set, 0x34),
    QV_FN(scene_fx_flicker_spawn, 0x230),
    QV_FN(fx_variant_update, 0x1D0))
// clang-format on

}  // namespace game::scene_script
