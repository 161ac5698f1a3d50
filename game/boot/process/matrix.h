// Matrix builders in the game's float layout and the RSP's fixed-point layout
// (see boot/gu/gu.h for both), the table-driven arctangent and the float and
// double range routines.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

namespace matrix_fn {
inline constexpr uint32_t float_atan2 = 0x80014798;                  // (f32 x, f32 y) -> f32
inline constexpr uint32_t mtxf_translate_rotate_zyx = 0x80014990;    // (out, x, y, z, u, v, w)
inline constexpr uint32_t mtx_translate_rotate_zyx = 0x80014B2C;     // (fixed out, x, y, z, u, v, w)
inline constexpr uint32_t mtxf_rotate_xyz = 0x80014B88;              // (out, x, y, z)
inline constexpr uint32_t mtxf_rotate_zyx = 0x80014CCC;              // (out, u, v, w)
inline constexpr uint32_t mtxf_scale_rows = 0x80014E14;              // (src, dst, sx, sy, sz)
inline constexpr uint32_t mtxf_scale_columns = 0x80014F10;           // (src, dst, sx, sy, sz)
inline constexpr uint32_t mtxf_scale_rotate_translate = 0x8001500C;  // (out, ax, ay, az, sx, sy, sz, tx, ty, tz)
inline constexpr uint32_t mtx_scale_rotate_translate = 0x80015088;   // (fixed out, then as above)
inline constexpr uint32_t mtx_from_transform = 0x80015110;           // (fixed out, transform_record)
inline constexpr uint32_t float_wrap_period = 0x8001518C;            // (f32) -> f32
inline constexpr uint32_t float_wrap_centered = 0x80015214;          // (f32) -> f32
inline constexpr uint32_t double_modf = 0x800152C8;                  // (double, double* in a2) -> double
inline constexpr uint32_t double_floor = 0x80015370;                 // (double) -> double
inline constexpr uint32_t double_ceil = 0x800153FC;                  // (double) -> double
}  // namespace matrix_fn

// Data of the boot segment that the routines read.
namespace matrix_data {
inline constexpr uint32_t kAtanTable = 0x80043860;  // 513 f32: entry i = arctangent of i / 512
inline constexpr uint32_t kAtanTableLast = 512;
inline constexpr uint32_t kAtanComplement = 0x8004C820;        // double: subtracted from for ratios above 1
inline constexpr uint32_t kAtanDiagonal = 0x8004C828;          // f32: result when |x| = |y|
inline constexpr uint32_t kAtanQuadrantXposYneg = 0x8004C830;  // double
inline constexpr uint32_t kAtanQuadrantXnegYneg = 0x8004C838;  // double
inline constexpr uint32_t kAtanQuadrantXnegYpos = 0x8004C840;  // double
inline constexpr uint32_t kWrapPeriodLimit = 0x8004C848;       // double: upper end of the pass-through range
inline constexpr uint32_t kWrapPeriod = 0x8004C850;            // double
inline constexpr uint32_t kCenteredLow = 0x8004C858;           // double: pass-through range of float_wrap_centered
inline constexpr uint32_t kCenteredHigh = 0x8004C860;          // double
inline constexpr uint32_t kCenteredReduce = 0x8004C868;        // double: reduced by float_wrap_period from here
inline constexpr uint32_t kCenteredShiftFrom = 0x8004C870;     // double
inline constexpr uint32_t kCenteredShift = 0x8004C878;         // double
}  // namespace matrix_data

void float_atan2(uint8_t* rdram, MipsContext* ctx);
void mtxf_translate_rotate_zyx(uint8_t* rdram, MipsContext* ctx);
void mtx_translate_rotate_zyx(uint8_t* rdram, MipsContext* ctx);
void mtxf_rotate_xyz(uint8_t* rdram, MipsContext* ctx);
void mtxf_rotate_zyx(uint8_t* rdram, MipsContext* ctx);
void mtxf_scale_rows(uint8_t* rdram, MipsContext* ctx);
void mtxf_scale_columns(uint8_t* rdram, MipsContext* ctx);
void mtxf_scale_rotate_translate(uint8_t* rdram, MipsContext* ctx);
void mtx_scale_rotate_translate(uint8_t* rdram, MipsContext* ctx);
void mtx_from_transform(uint8_t* rdram, MipsContext* ctx);
void float_wrap_period(uint8_t* rdram, MipsContext* ctx);
void float_wrap_centered(uint8_t* rdram, MipsContext* ctx);
void double_modf(uint8_t* rdram, MipsContext* ctx);
void double_floor(uint8_t* rdram, MipsContext* ctx);
void double_ceil(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
