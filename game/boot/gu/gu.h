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

// A look-at view: its float matrix and its unit axes (right, up, and the
// direction from the target back to the eye).
struct LookAtView {
    float m[4][4];
    float right[3], up[3], look[3];
};
LookAtView build_lookat_view(const float eye[3], const float target[3], const float up[3]);

// Stores a float matrix on the guest stack and converts it into the fixed
// matrix at `out` through `mtxf_to_fixed`.
void store_fixed_matrix(uint8_t* rdram, MipsContext* ctx, uint32_t out, const float (&m)[4][4]);

}  // namespace game::boot
