// The model animation and keyframe playback routines of the boot segment. Game
// code reaches them through the lookup by their symbols; they are declared here
// for the tests and for traces.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// Rigid keyframe playback.
void object_keyframe_play(uint8_t* rdram, MipsContext* ctx);
void object_keyframe_play_rotation(uint8_t* rdram, MipsContext* ctx);
// Animation data and frame timing.
void anim_file_rom_offset(uint8_t* rdram, MipsContext* ctx);
void anim_header_load(uint8_t* rdram, MipsContext* ctx);
void anim_frame_position(uint8_t* rdram, MipsContext* ctx);
void coord_quantize(uint8_t* rdram, MipsContext* ctx);
// Part keyframes and poses.
void anim_angles_mirror(uint8_t* rdram, MipsContext* ctx);
void part_angles_mirror(uint8_t* rdram, MipsContext* ctx);
void anim_pose_read(uint8_t* rdram, MipsContext* ctx);
void anim_state_pose(uint8_t* rdram, MipsContext* ctx);
// Part animation states and tick stepping.
void object_tree_set_anim_state(uint8_t* rdram, MipsContext* ctx);
void object_tree_set_anim_time_scale(uint8_t* rdram, MipsContext* ctx);
void anim_state_find(uint8_t* rdram, MipsContext* ctx);
void anim_state_append(uint8_t* rdram, MipsContext* ctx);
void anim_states_collect_masked(uint8_t* rdram, MipsContext* ctx);
void anim_states_collect(uint8_t* rdram, MipsContext* ctx);
void anim_states_single(uint8_t* rdram, MipsContext* ctx);
void anim_state_step(uint8_t* rdram, MipsContext* ctx);
// Root motion and blending.
void model_root_motion(uint8_t* rdram, MipsContext* ctx);
void part_pose_blend(uint8_t* rdram, MipsContext* ctx);
void model_root_blend(uint8_t* rdram, MipsContext* ctx);
// Tree mirror switches, camera keyframes, numeric routines.
void object_tree_mirror_set(uint8_t* rdram, MipsContext* ctx);
void object_tree_mirror_clear(uint8_t* rdram, MipsContext* ctx);
void halfword_at_4_through_double(uint8_t* rdram, MipsContext* ctx);
void camera_keyframe_play(uint8_t* rdram, MipsContext* ctx);
void float_arctan(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
