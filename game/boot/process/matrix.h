// Matrix builders in the game's float layout and the RSP's fixed-point layout
// (see boot/gu/gu.h for both), the table-driven arctangent and the float and
// double range routines.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// Entries of atan_table past the first (entry i = arctangent of i / 512).
inline constexpr uint32_t kAtanTableLast = 512;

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
