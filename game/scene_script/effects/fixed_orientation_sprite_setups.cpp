// The set-up states of the sprite families whose sprites keep a fixed
// orientation: turned by the spawn's angles in degrees, not turned at all, or
// left as the object type starts them. Each runs once in a new sprite process:
// it creates the sprite's display object, gives it its drawing and texture,
// places, turns and scales it, sets its colours and hands the process to the
// family's per-frame state. The hopping sprite also gets its first upward
// speed, the homing sprite its distance to the homing target in units of the
// family's divisor. When no display object is free the state writes nothing
// and ends its process.
#include <optional>

#include "game/kit.h"
#include "scene_script/effects/fx_slot.h"
#include "scene_script/effects/sprite_setups.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace fixed_orientation_sprite_setups_detail {

using sprite_setups::Colour;
using sprite_setups::kWhite;
using sprite_setups::kWorkX;
using sprite_setups::kWorkY;
using sprite_setups::kWorkZ;

// Work area of the members turned by degrees: rotations about x, y, z, then
// the x and y scale.
constexpr uint32_t kDegreesX = 0x9C, kDegreesY = 0xA0, kDegreesZ = 0xA4;
constexpr uint32_t kScaleX = 0xA8, kScaleY = 0xAC;
// The model-table-882 sprites: scale x, y, z before the family's factor, and the opacity factor.
constexpr uint32_t kBaseScaleX = 0x9C, kBaseScaleY = 0xA0, kBaseScaleZ = 0xA4, kOpacity = 0xA8;
// The hopping sprite's speed and acceleration, over its position x and y.
constexpr uint32_t kHopSpeed = 0x90, kHopAcceleration = 0x94;
constexpr float kHopGravity = -0.5f;
// The homing sprite's distance to the target, over its opacity factor.
constexpr uint32_t kHomingDistance = 0xA8;
// The texture variant of the model-table-1084 sprite.
constexpr uint32_t kVariant = 0xB2;

constexpr uint32_t kModelTable = 167;  // the drawing of the members drawn from a model table, entry 0

constexpr Colour kYellow{255, 255, 120, 255}, kRed{244, 0, 0, 255};

// The sprite's display object; 0 when none was free.
uint32_t create(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor) {
    Guest g(rdram, ctx);
    return fx_slot::create_listed(rdram, ctx, g.a0(), descriptor, g.a1());
}

// The sprite's display object; 0 when none was free, and then the process
// has been ended.
uint32_t create_or_end(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor) {
    const uint32_t slot = create(rdram, ctx, descriptor);
    if (slot == 0) call(rdram, ctx, sym::process_destroy, Guest(rdram, ctx).a0());
    return slot;
}

// Rotation from the work area's degrees, scale x and y from the work area and 1.0 in z.
void turn_and_scale(const Guest& g, uint32_t process, uint32_t slot) {
    g.w16(slot + fx_slot::kRotX, fx_slot::degrees_to_angle(g.f32(process + kDegreesX)));
    g.w16(slot + fx_slot::kRotY, fx_slot::degrees_to_angle(g.f32(process + kDegreesY)));
    g.w16(slot + fx_slot::kRotZ, fx_slot::degrees_to_angle(g.f32(process + kDegreesZ)));
    g.wf32(slot + fx_slot::kScaleX, g.f32(process + kScaleX));
    g.wf32(slot + fx_slot::kScaleY, g.f32(process + kScaleY));
    g.wf32(slot + fx_slot::kScaleZ, 1.0f);
}

// The model-table-882 sprites: the spawn's scale times the family's factor,
// the opacity factor as the first colour's alpha (0xFF for a negative one).
void scale_and_fade(const Guest& g, uint32_t process, uint32_t slot, float factor) {
    g.wf32(slot + fx_slot::kScaleX, g.f32(process + kBaseScaleX) * factor);
    g.wf32(slot + fx_slot::kScaleY, g.f32(process + kBaseScaleY) * factor);
    g.wf32(slot + fx_slot::kScaleZ, g.f32(process + kBaseScaleZ) * factor);
    sprite_setups::add_colour_flags(g, slot);
    const uint8_t alpha = sprite_setups::unsigned_byte(255.0f * g.f32(process + kOpacity));
    sprite_setups::put_colours(g, slot, {255, 255, 255, alpha}, kWhite);
}

// The texture entry of model table 1084 by the variant byte: none for a variant other than 0 and 1.
std::optional<uint32_t> variant_entry(uint8_t variant) {
    if (variant == 0) return 0;
    if (variant == 1) return 3;
    return std::nullopt;
}

}  // namespace fixed_orientation_sprite_setups_detail

// Turned by degrees; rises with the family's first speed and falls back.
void fx_sprite_733_hop_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fixed_orientation_sprite_setups_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = d::create_or_end(rdram, ctx, ss::fx_sprite_733_hop_object_descriptor);
    if (slot == 0) return;
    sprite_setups::draw_with_list(rdram, ctx, process, slot, ss::fx_sprite_display_list, 733, 0);
    sprite_setups::place(g, process, slot, d::kWorkX, d::kWorkY, d::kWorkZ);
    d::turn_and_scale(g, process, slot);
    sprite_setups::add_colour_flags(g, slot);
    sprite_setups::put_colours(g, slot, d::kYellow, d::kRed);
    g.wf32(process + d::kHopSpeed, g.F(ss::fx_sprite_733_hop_speed));
    g.wf32(process + d::kHopAcceleration, d::kHopGravity);
    sprite_setups::go(rdram, ctx, process, ss::fx_sprite_733_hop_update);
}

// Turned by degrees; the drawing of model table 167 with a texture of model
// table 1084 chosen by the variant byte, and the family's material.
void fx_sprite_1084_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fixed_orientation_sprite_setups_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = d::create_or_end(rdram, ctx, ss::fx_sprite_1084_object_descriptor);
    if (slot == 0) return;
    sprite_setups::draw_model_entry(rdram, ctx, process, 0, d::kModelTable, 0);
    if (const auto entry = d::variant_entry(g.u8(process + d::kVariant))) {
        fx_slot::resolve_texture(rdram, ctx, process, slot, 1084, *entry);
    }
    sprite_setups::place(g, process, slot, d::kWorkX, d::kWorkY, d::kWorkZ);
    d::turn_and_scale(g, process, slot);
    sprite_setups::add_colour_flags(g, slot);
    sprite_setups::put_colours(g, slot, d::kWhite, d::kWhite);
    g.w32(slot + fx_slot::kMaterial, sprite_setups::material_word(ss::fx_variant_material_list));
    sprite_setups::go(rdram, ctx, process, ss::func_801C9E80_11D44A0);
}

// Turned by degrees; the drawing of model table 167 with the texture of
// model table 733, and the family's material.
void fx_sprite_733_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fixed_orientation_sprite_setups_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = d::create_or_end(rdram, ctx, ss::fx_sprite_733_object_descriptor);
    if (slot == 0) return;
    sprite_setups::draw_model_entry(rdram, ctx, process, 0, d::kModelTable, 0);
    fx_slot::resolve_texture(rdram, ctx, process, slot, 733, 0);
    sprite_setups::place(g, process, slot, d::kWorkX, d::kWorkY, d::kWorkZ);
    d::turn_and_scale(g, process, slot);
    sprite_setups::add_colour_flags(g, slot);
    sprite_setups::put_colours(g, slot, d::kYellow, d::kRed);
    g.w32(slot + fx_slot::kMaterial, sprite_setups::material_word(ss::fx_variant_material_list));
    sprite_setups::go(rdram, ctx, process, ss::fx_sprite_733_update);
}

// Keeps the object type's rotation; scaled by the family's factor, faded by the opacity factor.
void fx_sprite_882_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fixed_orientation_sprite_setups_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = d::create_or_end(rdram, ctx, ss::fx_sprite_882_object_descriptor);
    if (slot == 0) return;
    sprite_setups::draw_with_list(rdram, ctx, process, slot, ss::fx_sprite_display_list_b, 882, 0);
    sprite_setups::place(g, process, slot, d::kWorkX, d::kWorkY, d::kWorkZ);
    d::scale_and_fade(g, process, slot, g.F(ss::fx_sprite_882_scale));
    sprite_setups::go(rdram, ctx, process, ss::fx_sprite_882_update);
}

// As the model-table-882 sprite, with its own list and factor; its opacity
// factor, once read for the alpha, becomes its distance to the homing target
// divided by the family's divisor, the spread of the radial burst that placed
// it. A burst of spread 0 leaves its streaks no lifetime: each ends at once,
// before it makes its object.
void fx_sprite_882_homing_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fixed_orientation_sprite_setups_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float divisor = g.f32(ss::fx_homing_divisor);
    if (divisor == 0.0f) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const uint32_t slot = d::create_or_end(rdram, ctx, ss::fx_sprite_882_homing_object_descriptor);
    if (slot == 0) return;
    sprite_setups::draw_with_list(rdram, ctx, process, slot, ss::fx_sprite_display_list_c, 882, 0);
    sprite_setups::place(g, process, slot, d::kWorkX, d::kWorkY, d::kWorkZ);
    d::scale_and_fade(g, process, slot, g.F(ss::fx_sprite_882_homing_scale));
    const float dx = g.f32(process + d::kWorkX) - g.f32(ss::fx_homing_target + 0);
    const float dy = g.f32(process + d::kWorkY) - g.f32(ss::fx_homing_target + 4);
    const float dz = g.f32(process + d::kWorkZ) - g.f32(ss::fx_homing_target + 8);
    const float sum = dx * dx + dy * dy + dz * dz;
    GuestCall c(rdram, ctx);
    const float distance = c.f12(sum).call(sym::math_sqrtf).f0();
    g.wf32(process + d::kHomingDistance, distance / divisor);
    sprite_setups::go(rdram, ctx, process, ss::fx_sprite_882_homing_update);
}

// Turned by degrees, half transparent in both colours, without material.
void fx_sprite_1138_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fixed_orientation_sprite_setups_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = d::create_or_end(rdram, ctx, ss::fx_sprite_1138_object_descriptor);
    if (slot == 0) return;
    sprite_setups::draw_with_list(rdram, ctx, process, slot, ss::fx_sprite_display_list, 1138, 0);
    sprite_setups::place(g, process, slot, d::kWorkX, d::kWorkY, d::kWorkZ);
    d::turn_and_scale(g, process, slot);
    sprite_setups::add_colour_flags(g, slot);
    sprite_setups::put_colours(g, slot, {255, 255, 255, 127}, {255, 255, 255, 127});
    g.w32(slot + fx_slot::kMaterial, 0);
    sprite_setups::go(rdram, ctx, process, ss::fx_sprite_1138_update);
}

// Not turned: its position is at work +0x94 to +0x9C and its scale at +0xA0 and +0xA4.
void fx_sprite_733_flat_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fixed_orientation_sprite_setups_detail;
    namespace ss = sym::scene_script;
    constexpr uint32_t kX = 0x94, kY = 0x98, kZ = 0x9C, kScaleX = 0xA0, kScaleY = 0xA4;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = d::create_or_end(rdram, ctx, ss::fx_sprite_733_flat_object_descriptor);
    if (slot == 0) return;
    sprite_setups::draw_with_list(rdram, ctx, process, slot, ss::fx_sprite_display_list, 733, 0);
    sprite_setups::place(g, process, slot, kX, kY, kZ);
    g.w16(slot + fx_slot::kRotX, 0);
    g.w16(slot + fx_slot::kRotY, 0);
    g.w16(slot + fx_slot::kRotZ, 0);
    g.wf32(slot + fx_slot::kScaleX, g.f32(process + kScaleX));
    g.wf32(slot + fx_slot::kScaleY, g.f32(process + kScaleY));
    g.wf32(slot + fx_slot::kScaleZ, 1.0f);
    sprite_setups::add_colour_flags(g, slot);
    sprite_setups::put_colours(g, slot, d::kYellow, d::kRed);
    sprite_setups::go(rdram, ctx, process, ss::fx_sprite_733_flat_update);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(fx_sprite_733_hop_setup, 0x21C),
    QV_FN(fx_sprite_1084_setup, 0x238),
    QV_FN(fx_sprite_733_setup, 0x1FC),
    QV_FN(fx_sprite_882_setup, 0x224),
    QV_FN(fx_sprite_882_homing_setup, 0x278),
    QV_FN(fx_sprite_1138_setup, 0x20C),
    QV_FN(fx_sprite_733_flat_setup, 0x1AC))
// clang-format on

}  // namespace game::scene_script
