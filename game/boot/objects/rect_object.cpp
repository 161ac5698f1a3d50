// The flat screen rectangle (display-object type 8): a translucent fill with
// an optional translucent border, drawn with rasteriser commands only.
#include "boot/objects/objects.h"

namespace game::boot {

// (display object) The rectangle of its rect_record: the mode commands, then
// the fill when its alpha is not 0, then the four border strips when the
// thickness and the border alpha are not 0. Coordinates are doubled in the
// 640 x 480 mode.
void rect_object_draw(uint8_t* rdram, MipsContext* ctx) {
    namespace r = rect_record;
    using namespace objects_dl;
    Guest g(rdram, ctx);
    const uint32_t rec = g.u32(g.a0() + display_object::model);
    gfx::DlWriter dl(g);
    dl.pipe_sync();
    dl.cmd(0xE3000A01, 0);  // one-cycle mode
    dl.cmd(0xD9D0F9FA, 0);  // no depth, shading, culling, fog, lighting or texture generation
    combine_primitive(dl);
    render_mode(dl, 0x00504240);  // translucent surface

    const int32_t k = call_around(dl, g, sym::memory_is_expanded) != 0 ? 2 : 1;
    const int32_t x = k * g.s16(rec + r::x), y = k * g.s16(rec + r::y);
    const int32_t w = k * g.u16(rec + r::width), h = k * g.u16(rec + r::height);
    const int32_t b = k * g.u16(rec + r::thickness);

    if (g.u8(rec + r::fill + 3) != 0) {
        dl.pipe_sync();
        prim_colour(dl, rgba(g, rec + r::fill));
        fill_rectangle(dl, x, y, x + w, y + h);
    }
    if (b != 0 && g.u8(rec + r::border + 3) != 0) {
        dl.pipe_sync();
        prim_colour(dl, rgba(g, rec + r::border));
        fill_rectangle(dl, x - b, y - b, x, y + h + b);          // left, with the corners
        fill_rectangle(dl, x + w, y - b, x + w + b, y + h + b);  // right, with the corners
        fill_rectangle(dl, x, y - b, x + w, y);                  // top
        fill_rectangle(dl, x, y + h, x + w, y + h + b);          // bottom
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(rect_object_draw, 0x320))
// clang-format on

}  // namespace game::boot
