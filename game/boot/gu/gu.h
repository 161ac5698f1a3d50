// The console's graphics utility routines carried in the boot segment.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// fixed_matrix: the RSP's 64-byte matrix. Element i (row-major) is the s32
// trunc(f * 65536); its upper halfword lies at 2 * i, its lower at 0x20 + 2 * i.
namespace fixed_matrix {
inline constexpr uint32_t integer_parts = 0x00;  /* 0x00 */
inline constexpr uint32_t fraction_parts = 0x20; /* 0x20 */
inline constexpr uint32_t size = 0x40;
}  // namespace fixed_matrix

// float_matrix: 16 f32, row-major, points as row vectors, translation in row 3.
namespace float_matrix {
inline constexpr uint32_t size = 0x40;
inline constexpr uint32_t element(unsigned row, unsigned column) { return 16 * row + 4 * column; }
}  // namespace float_matrix

// (float_matrix source, fixed_matrix destination)
void mtxf_to_fixed(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
