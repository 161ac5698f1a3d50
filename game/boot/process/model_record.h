// The type records that display objects take from the engine core's pools:
// the 184-byte model_record (every type but 12 and 13; views use it as their
// view record) and the 80-byte slot_record (types 12 and 13). The engine core
// neither clears nor reads them; the type routines own their contents. The
// fields below are the ones shared between areas.
#pragma once

#include <cstdint>

namespace game::boot {

namespace model_record {
inline constexpr uint32_t pos_x = 0x04; /* 0x04 */          // f32 position x, y, z
inline constexpr uint32_t pos_y = 0x08;                     /* 0x08 */
inline constexpr uint32_t pos_z = 0x0C;                     /* 0x0C */
inline constexpr uint32_t angle_x = 0x10; /* 0x10 */        // s16 angles x, y, z (0x2000 per turn)
inline constexpr uint32_t angle_y = 0x12;                   /* 0x12 */
inline constexpr uint32_t angle_z = 0x14;                   /* 0x14 */
inline constexpr uint32_t scale_x = 0x18; /* 0x18 */        // f32 scale factors x, y, z
inline constexpr uint32_t scale_y = 0x1C;                   /* 0x1C */
inline constexpr uint32_t scale_z = 0x20;                   /* 0x20 */
inline constexpr uint32_t model_entry = 0x28; /* 0x28 */    // bound model entry, 0 = none
inline constexpr uint32_t blend_counter = 0x50; /* 0x50 */  // f32
inline constexpr uint32_t anim_request = 0x5C; /* 0x5C */   // 12 bytes, up to 0x67
inline constexpr uint32_t part_number = 0x68; /* 0x68 */    // u8: the model's part within its figure
inline constexpr uint32_t anim_ended = 0x6A; /* 0x6A */     // u8
inline constexpr uint32_t hit_flags = 0x6C; /* 0x6C */      // u16
inline constexpr uint32_t hit_radius = 0x70; /* 0x70 */     // f32
inline constexpr uint32_t contact_word = 0x74; /* 0x74 */   // u16
inline constexpr uint32_t contact_slots = 0x78; /* 0x78 */  // 8 words, up to 0x97
inline constexpr uint32_t sweep_end = 0x98; /* 0x98 */      // f32 x, y, z
inline constexpr uint32_t sweep_start = 0xA4; /* 0xA4 */    // f32 x, y, z, up to 0xAF
inline constexpr uint32_t size = 0xB8; /* 0xB8 */           // 184 bytes
static_assert(sweep_start + 12 <= size);

// hit_flags bits.
inline constexpr uint16_t hit_side_a = 0x0002;
inline constexpr uint16_t hit_side_b = 0x0004;
inline constexpr uint16_t hit_kind_mask = 0x00F0;
inline constexpr uint16_t hit_can_be_hit = 0x0100;
inline constexpr uint16_t hit_attacks = 0x0200;
}  // namespace model_record

// transform_record: the leading fields of a model_record that mtx_from_transform
// reads.
namespace transform_record {
inline constexpr uint32_t x = 0x04; /* 0x04 */        // f32 translation
inline constexpr uint32_t y = 0x08;                   /* 0x08 */
inline constexpr uint32_t z = 0x0C;                   /* 0x0C */
inline constexpr uint32_t angle_x = 0x10; /* 0x10 */  // s16
inline constexpr uint32_t angle_y = 0x12;             /* 0x12 */
inline constexpr uint32_t angle_z = 0x14;             /* 0x14 */
inline constexpr uint32_t scale_x = 0x18; /* 0x18 */  // f32
inline constexpr uint32_t scale_y = 0x1C;             /* 0x1C */
inline constexpr uint32_t scale_z = 0x20;             /* 0x20 */
static_assert(x == model_record::pos_x && angle_x == model_record::angle_x && scale_x == model_record::scale_x);
}  // namespace transform_record

namespace slot_record {
inline constexpr uint32_t size = 0x50; /* 0x50 */  // 80 bytes, owned by the type 12 and 13 routines
}  // namespace slot_record

}  // namespace game::boot
