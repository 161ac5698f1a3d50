// The model animation and keyframe playback routines of the boot segment, by
// guest address. Game code reaches them through the lookup; they are declared
// here for the tests and for traces.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// Rigid keyframe playback.
void object_keyframe_play(uint8_t* rdram, MipsContext* ctx);           // 0x8000DEC8
void object_keyframe_play_rotation(uint8_t* rdram, MipsContext* ctx);  // 0x8000E264
// Animation data and frame timing.
void anim_file_rom_offset(uint8_t* rdram, MipsContext* ctx);  // 0x8000E58C
void anim_header_load(uint8_t* rdram, MipsContext* ctx);      // 0x8000E5D4
void anim_frame_position(uint8_t* rdram, MipsContext* ctx);   // 0x8000E748
void coord_quantize(uint8_t* rdram, MipsContext* ctx);        // 0x8000F3D8
// Part keyframes and poses.
void anim_angles_mirror(uint8_t* rdram, MipsContext* ctx);  // 0x8000EB80
void part_angles_mirror(uint8_t* rdram, MipsContext* ctx);  // 0x8000EC64
void anim_pose_read(uint8_t* rdram, MipsContext* ctx);      // 0x8000EC9C
void anim_state_pose(uint8_t* rdram, MipsContext* ctx);     // 0x80010068
// Part animation states and tick stepping.
void object_tree_set_anim_state(uint8_t* rdram, MipsContext* ctx);       // 0x8000F174
void object_tree_set_anim_time_scale(uint8_t* rdram, MipsContext* ctx);  // 0x8000F240
void anim_state_find(uint8_t* rdram, MipsContext* ctx);                  // 0x8000FC60
void anim_state_append(uint8_t* rdram, MipsContext* ctx);                // 0x8000FCD0
void anim_states_collect_masked(uint8_t* rdram, MipsContext* ctx);       // 0x8000FD0C
void anim_states_collect(uint8_t* rdram, MipsContext* ctx);              // 0x8000FE48
void anim_states_single(uint8_t* rdram, MipsContext* ctx);               // 0x8000FF80
void anim_state_step(uint8_t* rdram, MipsContext* ctx);                  // 0x800101D8
// Root motion and blending.
void model_root_motion(uint8_t* rdram, MipsContext* ctx);  // 0x8000F458
void part_pose_blend(uint8_t* rdram, MipsContext* ctx);    // 0x8001061C
void model_root_blend(uint8_t* rdram, MipsContext* ctx);   // 0x80010884
// Tree mirror switches, camera keyframes, numeric routines.
void object_tree_mirror_set(uint8_t* rdram, MipsContext* ctx);        // 0x80011428
void object_tree_mirror_clear(uint8_t* rdram, MipsContext* ctx);      // 0x80011478
void halfword_at_4_through_double(uint8_t* rdram, MipsContext* ctx);  // 0x800114D0
void camera_keyframe_play(uint8_t* rdram, MipsContext* ctx);          // 0x80011678
void float_arctan(uint8_t* rdram, MipsContext* ctx);                  // 0x800146A0

}  // namespace game::boot
