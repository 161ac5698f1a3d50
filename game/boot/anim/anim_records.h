// Guest records and work-buffer sizes of the model animation and the keyframe
// players of the boot segment.
//
// Offsets are big-endian guest-memory offsets; every record is read field by
// field through the kit at the moment of use.
#pragma once

#include <cstdint>

#include "boot/process/display_object.h"
#include "sym/main.h"

namespace game::boot::anim {

// model_record fields of the animation and the keyframe players beyond those
// the process system names (display_object and model_record come from there).
namespace model_anim {
inline constexpr uint32_t state_flags = 0x62; /* 0x62 */       // u16: flags of the anim_request
inline constexpr uint32_t state_time_scale = 0x64; /* 0x64 */  // f32: its time scale
inline constexpr uint32_t mirror_track = 0x69; /* 0x69 */      // u8: track used when mirrored
// Rigid keyframe playback.
inline constexpr uint32_t keyframe_tick = 0x50; /* 0x50 */   // f32 (the blend counter's word)
inline constexpr uint32_t keyframe_track = 0x54; /* 0x54 */  // u32: track playing
// Camera objects.
inline constexpr uint32_t camera_extra = 0x1C; /* 0x1C */  // f32: seventh key value
inline constexpr uint32_t camera_eye_x = 0x30; /* 0x30 */  // f32 eye x, y, z, then look-at x, y, z
inline constexpr uint32_t camera_tick = 0x54; /* 0x54 */   // f32
inline constexpr uint32_t camera_track = 0x58; /* 0x58 */  // u32
static_assert(keyframe_tick == model_record::blend_counter);
}  // namespace model_anim

// anim_state (12 bytes): one per part in its model_record (the anim_request
// at +0x5C), one in the model_animation record.
namespace anim_state {
inline constexpr uint32_t id = 0x00; /* 0x00 */          // u32: model-table id << 16 | entry
inline constexpr uint32_t tick = 0x04; /* 0x04 */        // u16
inline constexpr uint32_t flags = 0x06; /* 0x06 */       // u16
inline constexpr uint32_t time_scale = 0x08; /* 0x08 */  // f32
inline constexpr uint32_t size = 0x0C;

inline constexpr uint16_t hold = 0x0001;
inline constexpr uint16_t backwards = 0x0002;
inline constexpr uint16_t mirrored = 0x0010;
inline constexpr uint16_t repeat = 0x0100;
inline constexpr uint16_t repeat_mirror = 0x0200;
inline constexpr uint16_t motion_not_applied = 0x1000;
inline constexpr uint16_t vertical_motion_not_applied = 0x2000;
}  // namespace anim_state
static_assert(model_anim::state_flags == model_record::anim_request + anim_state::flags);
static_assert(model_anim::state_time_scale == model_record::anim_request + anim_state::time_scale);

// model_animation: the record a process keeps for a whole model.
namespace model_animation {
inline constexpr uint32_t part_count = 0x0C; /* 0x0C */          // u16
inline constexpr uint32_t state = 0x1C; /* 0x1C */               // anim_state: copy of part 1's
inline constexpr uint32_t state_tick = 0x20; /* 0x20 */          // u16
inline constexpr uint32_t state_flags = 0x22; /* 0x22 */         // u16
inline constexpr uint32_t reference = 0x28; /* 0x28 */           // f32 x, y, z: root of the last frame
inline constexpr uint32_t body_height_factor = 0x34; /* 0x34 */  // f32
inline constexpr uint32_t delta = 0x38; /* 0x38 */               // f32 x, y, z: root delta
inline constexpr uint32_t world_motion = 0x44; /* 0x44 */        // f32 x, y, z
inline constexpr uint32_t reset = 0x76; /* 0x76 */               // u8
}  // namespace model_animation

// anim_header (16 bytes), copied whole into anim_header_buffer.
namespace anim_header {
inline constexpr uint32_t part_keys = 0x00; /* 0x00 */   // u32, low 24 bits: file offset of keyframe 0
inline constexpr uint32_t root_track = 0x04; /* 0x04 */  // u32, low 24 bits: file offset of root key 0
inline constexpr uint32_t key_count = 0x08; /* 0x08 */   // u16
inline constexpr uint32_t duration = 0x0A; /* 0x0A */    // u16: bit 15 loop, bits 0-14 ticks
inline constexpr uint32_t tracks = 0x0C; /* 0x0C */      // u8
inline constexpr uint32_t elements = 0x0D; /* 0x0D */    // u8: 1 rotation, 2 rotation and scale
inline constexpr uint32_t size = 0x10;
inline constexpr uint16_t loop = 0x8000;
}  // namespace anim_header

// part_pose (20 bytes).
namespace part_pose {
inline constexpr uint32_t rot_x = 0x00; /* 0x00 */    // s16 x, y, z
inline constexpr uint32_t scale_x = 0x08; /* 0x08 */  // f32 x, y, z
inline constexpr uint32_t size = 0x14;
}  // namespace part_pose

// Root keyframe (24 bytes).
namespace root_key {
inline constexpr uint32_t root_x = 0x00; /* 0x00 */  // f32
inline constexpr uint32_t root_y = 0x04;             /* 0x04 */
inline constexpr uint32_t root_z = 0x08;             /* 0x08 */
inline constexpr uint32_t body_x = 0x0C;             /* 0x0C */
inline constexpr uint32_t body_height = 0x10;        /* 0x10 */
inline constexpr uint32_t body_z = 0x14;             /* 0x14 */
inline constexpr uint32_t size = 0x18;
}  // namespace root_key

// keyframe_anim_desc (8 bytes) of the rigid and camera players.
namespace keyframe_desc {
inline constexpr uint32_t length = 0x00; /* 0x00 */    // u16: bit 15 loop, bits 0-14 ticks
inline constexpr uint32_t resource = 0x02; /* 0x02 */  // u16
inline constexpr uint32_t pointer = 0x04; /* 0x04 */   // u32
inline constexpr uint16_t loop = 0x8000;
}  // namespace keyframe_desc

// The model table's word of model-table id m (ids count from 1).
inline constexpr uint32_t model_table_word(uint32_t m) { return sym::model_table + 4 * (m - 1); }

// The work buffers shared by every model (the anim_* and part_* symbols of the
// boot segment) hold 48 parts.
inline constexpr uint32_t kMaxParts = 48;
inline constexpr uint16_t kNoState = 0xFFFF;

}  // namespace game::boot::anim
