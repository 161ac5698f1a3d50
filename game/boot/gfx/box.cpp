// The flat screen-space box (display-object type 8): its init copies the box
// record into the object's type record.
#include "boot/gfx/gfx.h"

namespace game::boot {

namespace box_detail {

// box_record fields.
inline constexpr uint32_t kX = 0x00, kY = 0x02;           // s16
inline constexpr uint32_t kFill = 0x04, kFrame = 0x08;    // RGBA bytes
inline constexpr uint32_t kWidth = 0x0C, kHeight = 0x0E;  // u16
inline constexpr uint32_t kThickness = 0x10;              // u16

}  // namespace box_detail

// (display object, box_record type data)
void box_object_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = box_detail;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), data = g.a1();
    const uint32_t rec = g.u32(object + display_object::model);
    g.w8(object + display_object::shown, 1);
    g.w16(rec + d::kX, g.u16(data + d::kX));
    g.w16(rec + d::kY, g.u16(data + d::kY));
    for (uint32_t i = 0; i < 8; i++) g.w8(rec + d::kFill + i, g.u8(data + d::kFill + i));
    g.w16(rec + d::kWidth, g.u16(data + d::kWidth));
    g.w16(rec + d::kHeight, g.u16(data + d::kHeight));
    g.w16(rec + d::kThickness, g.u16(data + d::kThickness));
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(box_object_init, 0xA8))
// clang-format on

}  // namespace game::boot
