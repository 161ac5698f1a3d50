// The flat screen-space box (display-object type 8): its init, and its draw
// from the box record.
#include "boot/gfx/gfx.h"

namespace game::boot {

namespace box_detail {

// box_record fields.
inline constexpr uint32_t kX = 0x00, kY = 0x02;           // s16
inline constexpr uint32_t kFill = 0x04, kFrame = 0x08;    // RGBA bytes
inline constexpr uint32_t kWidth = 0x0C, kHeight = 0x0E;  // u16
inline constexpr uint32_t kThickness = 0x10;              // u16

uint32_t rgba(const Guest& g, uint32_t a) {
    return (uint32_t{g.u8(a)} << 24) | (uint32_t{g.u8(a + 1)} << 16) | (uint32_t{g.u8(a + 2)} << 8) | g.u8(a + 3);
}

// A filled rectangle with both corners inclusive, in 10.2 fixed point.
void fill_rect(gfx::DlWriter& dl, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    auto fx = [](int32_t v) { return (static_cast<uint32_t>(v < 0 ? 0 : v) << 2) & 0xFFF; };
    dl.cmd(0xF6000000 | (fx(x1) << 12) | fx(y1), (fx(x0) << 12) | fx(y0));
}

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

// The fill from (x, y) to (x + width, y + height) when its alpha is not 0, and
// the frame of the given thickness around it when both the thickness and its
// alpha are not 0; coordinates doubled in the 640 x 480 mode.
void box_draw(uint8_t* rdram, MipsContext* ctx) {
    namespace d = box_detail;
    Guest g(rdram, ctx);
    const uint32_t rec = g.u32(g.a0() + display_object::model);
    const int32_t k = call(rdram, ctx, gfx::kMemoryIsExpanded) != 0 ? 2 : 1;
    const int32_t x = g.s16(rec + d::kX) * k, y = g.s16(rec + d::kY) * k;
    const int32_t w = g.u16(rec + d::kWidth) * k, h = g.u16(rec + d::kHeight) * k;
    const int32_t t = g.u16(rec + d::kThickness) * k;
    const bool fill = g.u8(rec + d::kFill + 3) != 0;
    const bool frame = t != 0 && g.u8(rec + d::kFrame + 3) != 0;
    if (!fill && !frame) return;

    gfx::DlWriter dl(g);
    dl.pipe_sync();
    dl.cmd(0xE3000A01, 0x00000000);  // one-cycle mode
    dl.cmd(0xFCFFFFFF, 0xFFFDF6FB);  // colour and alpha from the primitive colour
    dl.cmd(0xE200001C, 0x00504240);  // translucent surface
    if (fill) {
        dl.cmd(0xFA000000, d::rgba(g, rec + d::kFill));
        d::fill_rect(dl, x, y, x + w, y + h);
    }
    if (frame) {
        dl.pipe_sync();
        dl.cmd(0xFA000000, d::rgba(g, rec + d::kFrame));
        d::fill_rect(dl, x - t, y - t, x + w + t, y);          // top
        d::fill_rect(dl, x - t, y + h, x + w + t, y + h + t);  // bottom
        d::fill_rect(dl, x - t, y, x, y + h);                  // left
        d::fill_rect(dl, x + w, y, x + w + t, y + h);          // right
    }
}

}  // namespace game::boot

QV_REGISTER_FUNCTIONS(boot,
    QV_FN(0x8000A780, game::boot::box_object_init, 0xA8),
    QV_FN(0x8000A828, game::boot::box_draw, 0x320))
