// The set-up states of the sprite families whose sprites turn to face the
// camera. Each runs once in a new sprite process: it creates the sprite's
// display object, gives it its drawing and texture, places it at the point of
// the spawn, turns it to the camera's eye, sets its scale and colours, and
// hands the process to the family's per-frame state. When no display object
// is free the state writes nothing and ends its process.
#include "game/kit.h"
#include "scene_script/effects/camera_facing.h"
#include "scene_script/effects/fx_slot.h"
#include "scene_script/effects/sprite_setups.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace camera_facing_sprite_setups_detail {

using sprite_setups::Colour;
using sprite_setups::colour_byte;
using sprite_setups::kWhite;

// Work area: position (x, y, z), scale (x, y, z) and the opacity factor.
constexpr uint32_t kScaleX = 0x9C, kScaleY = 0xA0, kScaleZ = 0xA4, kOpacity = 0xA8;

// How a member finishes its slot record after the facing: scale, flags, colours.
using Finish = void (*)(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t object, uint32_t slot);

struct Member {
    uint32_t object_descriptor;
    uint32_t list;           // the sprite's display list
    uint32_t texture_table;  // model table of the texture, entry 0
    uint32_t next_state;
};

float random_unit(uint8_t* rdram, MipsContext* ctx) {
    GuestCall c(rdram, ctx);
    return c.call(sym::scene_script::scene_random_unit).f0();
}

void scale_from_work(const Guest& g, uint32_t process, uint32_t slot, float factor) {
    g.wf32(slot + fx_slot::kScaleX, g.f32(process + kScaleX) * factor);
    g.wf32(slot + fx_slot::kScaleY, g.f32(process + kScaleY) * factor);
    g.wf32(slot + fx_slot::kScaleZ, g.f32(process + kScaleZ) * factor);
}

void scale_copy(const Guest& g, uint32_t process, uint32_t slot) {
    g.wf32(slot + fx_slot::kScaleX, g.f32(process + kScaleX));
    g.wf32(slot + fx_slot::kScaleY, g.f32(process + kScaleY));
    g.wf32(slot + fx_slot::kScaleZ, g.f32(process + kScaleZ));
}

// The first three families: both colours on (the object type's other bits
// cleared), hidden until the first per-frame state has run.
void finish_hidden(const Guest& g, uint32_t object, uint32_t slot, Colour second) {
    g.w32(slot + fx_slot::kDrawFlags, fx_slot::kBothColours);
    sprite_setups::put_colours(g, slot, kWhite, second);
    g.w8(object + fx_slot::kVisible, 0);
}

// Half the spawn's scale, a random second colour.
void finish_1139(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t object, uint32_t slot) {
    Guest g(rdram, ctx);
    scale_from_work(g, process, slot, 0.5f);
    const uint8_t r = colour_byte(255.0f * random_unit(rdram, ctx));
    const uint8_t gr = colour_byte(255.0f * random_unit(rdram, ctx));
    const uint8_t b = colour_byte(255.0f * random_unit(rdram, ctx));
    finish_hidden(g, object, slot, {r, gr, b, 255});
}

// An orange to yellow second colour.
void finish_1140(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t object, uint32_t slot) {
    Guest g(rdram, ctx);
    scale_copy(g, process, slot);
    const uint8_t r = colour_byte(160.0f + 95.0f * random_unit(rdram, ctx));
    const uint8_t gr = colour_byte(160.0f * random_unit(rdram, ctx));
    finish_hidden(g, object, slot, {r, gr, 0, 255});
}

void finish_1141(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t object, uint32_t slot) {
    Guest g(rdram, ctx);
    scale_copy(g, process, slot);
    finish_hidden(g, object, slot, {240, 240, 0, 255});
}

// The spawn's scale, the object type's flags with both colours, and a first
// colour whose alpha is the opacity factor (0xFF for a negative one).
void finish_faded(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t slot, Colour second) {
    Guest g(rdram, ctx);
    scale_copy(g, process, slot);
    sprite_setups::add_colour_flags(g, slot);
    const uint8_t alpha = sprite_setups::unsigned_byte(255.0f * g.f32(process + kOpacity));
    sprite_setups::put_colours(g, slot, {255, 255, 255, alpha}, second);
}

void finish_733_cyan(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t, uint32_t slot) {
    finish_faded(rdram, ctx, process, slot, {0, 255, 255, 255});
}

void finish_white(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t, uint32_t slot) {
    finish_faded(rdram, ctx, process, slot, kWhite);
}

// The common order: object, drawing and texture, position, facing, the
// member's finish, the per-frame state. Without a free display object the
// sprite ends at once: its process is destroyed and nothing is written.
void setup(uint8_t* rdram, MipsContext* ctx, const Member& m, Finish finish) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t slot = fx_slot::create_listed(rdram, ctx, process, m.object_descriptor, list);
    if (slot == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const uint32_t object = g.u32(list);
    sprite_setups::draw_with_list(rdram, ctx, process, slot, m.list, m.texture_table, 0);
    sprite_setups::place(g, process, slot, sprite_setups::kWorkX, sprite_setups::kWorkY, sprite_setups::kWorkZ);
    camera_facing::face_camera(rdram, ctx, slot);
    finish(rdram, ctx, process, object, slot);
    sprite_setups::go(rdram, ctx, process, m.next_state);
}

}  // namespace camera_facing_sprite_setups_detail

void fx_billboard_1139_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_setups_detail;
    namespace ss = sym::scene_script;
    d::setup(rdram, ctx,
             {ss::fx_billboard_1139_object_descriptor, ss::fx_sprite_display_list, 1139, ss::fx_billboard_1139_update},
             d::finish_1139);
}

void fx_billboard_1140_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_setups_detail;
    namespace ss = sym::scene_script;
    d::setup(rdram, ctx,
             {ss::fx_billboard_1140_object_descriptor, ss::fx_sprite_display_list, 1140, ss::fx_billboard_1140_update},
             d::finish_1140);
}

void fx_billboard_1141_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_setups_detail;
    namespace ss = sym::scene_script;
    d::setup(
        rdram, ctx,
        {ss::fx_billboard_1141_object_descriptor, ss::fx_sprite_display_list_b, 1141, ss::fx_billboard_1141_update},
        d::finish_1141);
}

void fx_billboard_733_cyan_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_setups_detail;
    namespace ss = sym::scene_script;
    d::setup(rdram, ctx,
             {ss::fx_billboard_733_cyan_object_descriptor, ss::fx_sprite_display_list, 733,
              ss::fx_billboard_733_cyan_update},
             d::finish_733_cyan);
}

void fx_billboard_733_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_setups_detail;
    namespace ss = sym::scene_script;
    d::setup(rdram, ctx,
             {ss::fx_billboard_733_object_descriptor, ss::fx_sprite_display_list, 733, ss::fx_billboard_733_update},
             d::finish_white);
}

void fx_billboard_1137_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_setups_detail;
    namespace ss = sym::scene_script;
    d::setup(
        rdram, ctx,
        {ss::fx_billboard_1137_object_descriptor, ss::fx_sprite_display_list_b, 1137, ss::fx_billboard_1137_update},
        d::finish_white);
}

// Drawn with entry 1 of model table 883 and its material, placed at work
// +0x90, +0xA0, +0x94, in a fixed size and fixed yellow and orange colours.
void fx_billboard_883_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace d = camera_facing_sprite_setups_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t slot = fx_slot::create_listed(rdram, ctx, process, ss::fx_billboard_883_object_descriptor, list);
    if (slot == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    sprite_setups::draw_model_entry(rdram, ctx, process, 0, 883, 1);
    g.w32(slot + fx_slot::kMaterial, sprite_setups::material_word(ss::fx_billboard_883_material_list));
    sprite_setups::place(g, process, slot, sprite_setups::kWorkX, d::kScaleY, sprite_setups::kWorkY);
    camera_facing::face_camera(rdram, ctx, slot);
    const float size = g.F(ss::fx_billboard_883_scale);
    g.wf32(slot + fx_slot::kScaleX, size);
    g.wf32(slot + fx_slot::kScaleY, size);
    g.wf32(slot + fx_slot::kScaleZ, size);
    sprite_setups::add_colour_flags(g, slot);
    sprite_setups::put_colours(g, slot, {255, 255, 100, 127}, {255, 70, 0, 255});
    sprite_setups::go(rdram, ctx, process, ss::fx_billboard_883_update);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(fx_billboard_1139_setup, 0x41C),
    QV_FN(fx_billboard_1140_setup, 0x344),
    QV_FN(fx_billboard_1141_setup, 0x210),
    QV_FN(fx_billboard_733_cyan_setup, 0x29C),
    QV_FN(fx_billboard_733_setup, 0x29C),
    QV_FN(fx_billboard_1137_setup, 0x29C),
    QV_FN(fx_billboard_883_setup, 0x1EC))
// clang-format on

}  // namespace game::scene_script
