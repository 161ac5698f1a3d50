// The set-up states of three effect families: the sinking object (the drawing
// of model table 729, entry 8, turned by three angles and scaled evenly), the
// looping effect (the drawing of model table 167 with a texture of model table
// 733) and the three-variant effect (the drawing of model table 167 with a
// texture of model table 1084 or 1085 by its variant byte). Each runs once,
// turns its spawn routine's parameters into the display object's slot record
// and hands the process to the family's per-frame state; without a free
// display object the effect ends at once.
#include <iterator>

#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "scene_script/effects/sprite_setups.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace sink_loop_variant_setup_detail {

// Work area: the position of all three.
constexpr uint32_t kPosX = 0x90, kPosY = 0x94, kPosZ = 0x98;
// The sinking object's rotations in degrees (floats).
constexpr uint32_t kSinkRotX = 0x9C, kSinkYaw = 0xA0, kSinkRotZ = 0xA4;
// The looping and three-variant effects: a two-colour sprite's work area
// (rotations in degrees, colours, scales in sixteenths), and the material list
// or the variant byte.
constexpr uint32_t kMaterialOrVariant = 0xA8;

constexpr uint32_t kSinkTable = 729, kSinkEntry = 8;
constexpr uint32_t kSpriteTable = 167, kSpriteEntry = 0;
constexpr uint32_t kLoopTexture = 733, kLoopTextureEntry = 20;

// The three-variant effect's textures: model table and entry by variant.
struct VariantTexture {
    uint32_t table, entry;
};
constexpr VariantTexture kVariantTextures[] = {{1084, 0}, {1084, 3}, {1085, 0}};

// The looping and three-variant effects' display object with the drawing of
// model table 167; its slot record, or 0 when no display object could be
// made: the effect has then ended.
uint32_t create_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t object_list) {
    const uint32_t slot =
        fx_slot::create_listed(rdram, ctx, process, sym::script_library::fx_sprite_object_descriptor, object_list);
    if (slot == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return 0;
    }
    call(rdram, ctx, sym::object_set_model_entry, process, 0, kSpriteTable, kSpriteEntry);
    return slot;
}

void place(const Guest& g, uint32_t process, uint32_t slot) {
    sprite_setups::place(g, process, slot, kPosX, kPosY, kPosZ);
}

}  // namespace sink_loop_variant_setup_detail

void fx_sink_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = sink_loop_variant_setup_detail;
    namespace s = fx_slot;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = s::create_listed(rdram, ctx, process, sym::script_library::fx_sink_object_descriptor, g.a1());
    if (slot == 0) {
        // No display object could be made: the effect ends.
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    call(rdram, ctx, sym::object_set_model_entry, process, 0, d::kSinkTable, d::kSinkEntry);
    d::place(g, process, slot);
    g.w16(slot + s::kRotX, s::degrees_to_angle(g.f32(process + d::kSinkRotX)));
    g.w16(slot + s::kRotY, s::degrees_to_angle(g.f32(process + d::kSinkYaw)));
    g.w16(slot + s::kRotZ, s::degrees_to_angle(g.f32(process + d::kSinkRotZ)));
    const float scale = g.F(sym::scene_script::fx_sink_scale);
    g.wf32(slot + s::kScaleX, scale);
    g.wf32(slot + s::kScaleY, scale);
    g.wf32(slot + s::kScaleZ, scale);
    call(rdram, ctx, sym::process_goto, process, sym::scene_script::fx_sink_update);
}

void fx_loop_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = sink_loop_variant_setup_detail;
    namespace s = fx_slot;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = d::create_sprite(rdram, ctx, process, g.a1());
    if (slot == 0) return;
    s::resolve_texture(rdram, ctx, process, slot, d::kLoopTexture, d::kLoopTextureEntry);
    effect_spawn::fill_sprite_slot(g, process, slot);
    g.w32(slot + s::kMaterial, g.u32(process + d::kMaterialOrVariant) | s::kMaterialFlag);
    call(rdram, ctx, sym::process_goto, process, sym::scene_script::fx_loop_update);
}

void fx_variant_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = sink_loop_variant_setup_detail;
    namespace s = fx_slot;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = d::create_sprite(rdram, ctx, process, g.a1());
    if (slot == 0) return;
    // Another variant keeps the texture the object was created with.
    const uint32_t variant = g.u8(process + d::kMaterialOrVariant);
    if (variant < std::size(d::kVariantTextures)) {
        s::resolve_texture(rdram, ctx, process, slot, d::kVariantTextures[variant].table,
                           d::kVariantTextures[variant].entry);
    }
    effect_spawn::fill_sprite_slot(g, process, slot);
    g.w32(slot + s::kMaterial, sym::scene_script::fx_variant_material_list | s::kMaterialFlag);
    call(rdram, ctx, sym::process_goto, process, sym::scene_script::fx_variant_update);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(fx_sink_setup, 0x13C),
    QV_FN(fx_loop_setup, 0x2A4),
    QV_FN(fx_variant_setup, 0x318))
// clang-format on

}  // namespace game::scene_script
