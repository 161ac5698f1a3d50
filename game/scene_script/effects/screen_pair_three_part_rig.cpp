// The screen pair and the three-part rig: long-lived scene props that live as
// long as their alive word is non-zero and obey their visible word every
// frame. The rig's three objects take their scale, rotation and position
// every frame from three transform records, which the rig routines set
// directly or move between two keyframe poses with the interpolation here.
#include "game/kit.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace screen_pair_three_part_rig_detail {

// A transform record: scale x, y, z; rotation about x, y, z in degrees;
// position x, y, z (nine floats, 36 bytes).
constexpr uint32_t kTransformFloats = 9, kTransformSize = 36;
constexpr uint32_t kScale = 0x00, kDegrees = 0x0C, kPosition = 0x18;
constexpr uint32_t kRigParts = 3;

// The shown byte: 1 when the word is non-zero, else 0.
uint32_t shown(const Guest& g, uint32_t visible_word) { return g.u32(visible_word) != 0 ? 1 : 0; }

void end_when_not_alive(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t alive_word) {
    if (Guest(rdram, ctx).u32(alive_word) == 0) call(rdram, ctx, sym::process_destroy, process);
}

}  // namespace screen_pair_three_part_rig_detail

// a0: destination transform; a1, a2: the transforms at t = 0 and t = 1; a3:
// t (float bits). Each of the nine floats moves from a1's toward a2's value
// by t, the rotation degrees as plain numbers too.
void scene_rig_transform_lerp(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_pair_three_part_rig_detail;
    Guest g(rdram, ctx);
    const uint32_t to_record = g.a0(), from = g.a1(), to = g.a2();
    const float t = bits_f32(g.a3());
    for (uint32_t i = 0; i < d::kTransformFloats; i++) {
        const float a = g.f32(from + 4 * i);
        g.wf32(to_record + 4 * i, a + (g.f32(to + 4 * i) - a) * t);
    }
}

// Screen A stays until the pair's alive word is cleared.
void scene_prop_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_pair_three_part_rig_detail;
    Guest g(rdram, ctx);
    d::end_when_not_alive(rdram, ctx, g.a0(), sym::scene_script::scene_fx_screen_pair_alive);
}

// Screen B is shown while the pair's visible word is non-zero and stays
// until its alive word is cleared.
void scene_overlay_image_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_pair_three_part_rig_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    g.w8(g.u32(g.a1()) + fx_slot::kVisible, d::shown(g, ss::scene_fx_screen_pair_visible));
    d::end_when_not_alive(rdram, ctx, g.a0(), ss::scene_fx_screen_pair_alive);
}

// The rig's frame: its three objects shown or hidden by the visible word and
// placed from their transforms (degrees as 13-bit angles, wrapping past a
// turn); the end once the alive word is cleared.
void fx_three_part_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_pair_three_part_rig_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t list = sym::process_object_list;
    const uint32_t visible = d::shown(g, ss::scene_rig_visible);
    for (uint32_t k = 0; k < d::kRigParts; k++) g.w8(g.u32(list + 4 * k) + fx_slot::kVisible, visible);
    for (uint32_t k = 0; k < d::kRigParts; k++) {
        const uint32_t slot = g.u32(g.u32(list + 4 * k) + fx_slot::kSlot);
        const uint32_t transform = ss::fx_three_part_transforms + d::kTransformSize * k;
        for (uint32_t i = 0; i < 3; i++) {
            g.wf32(slot + fx_slot::kPosX + 4 * i, g.f32(transform + d::kPosition + 4 * i));
            g.w16(slot + fx_slot::kRotX + 2 * i, fx_slot::degrees_to_angle(g.f32(transform + d::kDegrees + 4 * i)));
            g.wf32(slot + fx_slot::kScaleX + 4 * i, g.f32(transform + d::kScale + 4 * i));
        }
    }
    d::end_when_not_alive(rdram, ctx, process, ss::scene_rig_alive);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_rig_transform_lerp, 0xE0),
    QV_FN(scene_prop_wait, 0x30),
    QV_FN(scene_overlay_image_update, 0x54),
    QV_FN(fx_three_part_update, 0x304))
// clang-format on

}  // namespace game::scene_script
