// The set-up states of the scattered objects, the scene prop, the overlay
// image and the three-part group. A scattered object is placed at the shared
// centre plus its own offset times the shared spread; without a free display
// object it ends its process, and so does the three-part group when it could
// not make all three parts. The prop and the image try again on the next
// frame instead, and never write through an object they could not create.
#include "game/kit.h"
#include "scene_script/effects/fx_slot.h"
#include "scene_script/effects/sprite_setups.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace scatter_prop_setups_detail {

using sprite_setups::Colour;

// The scatter record: centre x and z, the spread of the offsets and the size of every object.
constexpr uint32_t kCentreX = 0x00, kCentreZ = 0x08, kSpread = 0x0C, kSize = 0x14;
// A scattered object's draw flags: the primitive colour alone.
constexpr uint32_t kScatterFlags = 0x100;

// The three-part group: three transform records of 36 bytes (scale, degrees,
// position; three floats each), one per object in list order.
constexpr uint32_t kPartCount = 3, kTransformSize = 36;
constexpr uint32_t kTransformFloats = 9;
constexpr uint32_t kPartTable = 1095;
constexpr Colour kPartDark{48, 0, 0, 127}, kPartLight{72, 8, 0, 127}, kPartSecond{255, 80, 8, 127};

}  // namespace scatter_prop_setups_detail

// One scattered object: the drawing of model table 167 with the texture of
// model table 168, half transparent, at its place around the centre.
void fx_scatter_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scatter_prop_setups_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot =
        fx_slot::create_listed(rdram, ctx, process, sym::script_library::fx_sprite_object_descriptor, g.a1());
    if (slot == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    sprite_setups::draw_model_entry(rdram, ctx, process, 0, 167, 0);
    fx_slot::resolve_texture(rdram, ctx, process, slot, 168, 0);
    const uint32_t rec = ss::fx_scatter_record;
    const float spread = g.f32(rec + d::kSpread);
    g.wf32(slot + fx_slot::kPosX, g.f32(rec + d::kCentreX) + spread * g.f32(process + sprite_setups::kWorkX));
    g.wf32(slot + fx_slot::kPosY, g.f32(process + sprite_setups::kWorkY));
    g.wf32(slot + fx_slot::kPosZ, g.f32(rec + d::kCentreZ) + spread * g.f32(process + sprite_setups::kWorkZ));
    g.w16(slot + fx_slot::kRotY, 0);
    sprite_setups::put_colour(g, slot + fx_slot::kPrimColour, {255, 255, 255, 128});
    g.w32(slot + fx_slot::kDrawFlags, d::kScatterFlags);
    const float size = g.f32(rec + d::kSize);
    g.wf32(slot + fx_slot::kScaleX, size);
    g.wf32(slot + fx_slot::kScaleY, size);
    g.wf32(slot + fx_slot::kScaleZ, size);
    g.w32(slot + fx_slot::kMaterial, sprite_setups::material_word(ss::fx_scatter_material_list));
    sprite_setups::go(rdram, ctx, process, ss::fx_scatter_update);
}

// The prop's object; the prop waits for its stop once it exists.
void scene_prop_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::object_create, process, ss::scene_prop_object_descriptor) == 0) return;
    sprite_setups::go(rdram, ctx, process, ss::scene_prop_wait);
}

// The overlay image's object, with the material of the memory layout and the
// screen resolution.
void scene_overlay_image_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot =
        fx_slot::create_listed(rdram, ctx, process, ss::scene_overlay_image_object_descriptor, g.a1());
    if (slot == 0) return;
    uint32_t material = ss::scene_overlay_image_material_list;
    if (call(rdram, ctx, sym::memory_is_expanded) != 0) {
        material = call(rdram, ctx, sym::is_hires_mode) == 0 ? ss::scene_overlay_image_material_list_lores
                                                             : ss::scene_overlay_image_material_list_hires;
    }
    g.w32(slot + fx_slot::kMaterial, sprite_setups::material_word(material));
    sprite_setups::go(rdram, ctx, process, ss::scene_overlay_image_update);
}

// The three parts: two dark red and one lighter, all of model table 1095,
// placed later by the group's transform records, which start as identity.
// When the pool runs dry before the third part the group ends: its process
// goes, with the parts it had, and nothing is written through the list.
void fx_three_part_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scatter_prop_setups_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t descriptors[d::kPartCount] = {ss::fx_three_part_object_descriptor,
                                                 ss::fx_three_part_object_descriptor,
                                                 ss::fx_three_part_object_descriptor_2};
    for (uint32_t i = 0; i < d::kPartCount; ++i) {
        if (call(rdram, ctx, sym::object_create, process, descriptors[i]) == 0) {
            call(rdram, ctx, sym::process_destroy, process);
            return;
        }
    }
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t entries[d::kPartCount] = {0, 0, 1};
    for (uint32_t i = 0; i < d::kPartCount; ++i) {
        sprite_setups::draw_model_entry(rdram, ctx, process, i, d::kPartTable, entries[i]);
    }
    for (uint32_t i = 0; i < d::kPartCount; ++i) {
        const uint32_t slot = g.u32(g.u32(list + 4 * i) + fx_slot::kSlot);
        g.wf32(slot + fx_slot::kPosX, 0.0f);
        g.wf32(slot + fx_slot::kPosY, 0.0f);
        g.wf32(slot + fx_slot::kPosZ, 0.0f);
        g.w16(slot + fx_slot::kRotX, 0);
        g.w16(slot + fx_slot::kRotY, 0);
        g.w16(slot + fx_slot::kRotZ, 0);
        sprite_setups::put_colours(g, slot, i == 2 ? d::kPartLight : d::kPartDark, d::kPartSecond);
        sprite_setups::add_colour_flags(g, slot);
        g.wf32(slot + fx_slot::kScaleX, 1.0f);
        g.wf32(slot + fx_slot::kScaleY, 1.0f);
        g.wf32(slot + fx_slot::kScaleZ, 1.0f);
        g.w32(slot + fx_slot::kMaterial, sprite_setups::material_word(ss::fx_three_part_material_list));
    }
    for (uint32_t i = 0; i < d::kPartCount; ++i) {
        const uint32_t rec = ss::fx_three_part_transforms + d::kTransformSize * i;
        for (uint32_t k = 0; k < d::kTransformFloats; ++k) g.wf32(rec + 4 * k, k < 3 ? 1.0f : 0.0f);
    }
    sprite_setups::go(rdram, ctx, process, ss::fx_three_part_update);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(fx_scatter_setup, 0x190),
    QV_FN(scene_prop_setup, 0x40),
    QV_FN(scene_overlay_image_setup, 0xC4),
    QV_FN(fx_three_part_setup, 0x418))
// clang-format on

}  // namespace game::scene_script
