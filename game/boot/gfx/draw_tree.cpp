// Frame graphics set-up and the object draw tree: the frame's segment and
// clears, the sixteen display groups drawn from their views, the type
// dispatcher, the shown test and the per-frame matrix and viewport allocators.
#include "boot/gfx/gfx.h"
#include "boot/process/display_object.h"

namespace game::boot {

namespace draw_tree_detail {

namespace obj = display_object;

// Bump allocation from one of the frame's fixed areas. Once the area is used
// up the last slot is handed out again: the extra draw shares it with the draw
// before, and nothing is written past the area (right after the viewport slots
// lies the buffer's matrix-pool word).
uint32_t alloc_from_area(const Guest& g, uint32_t cursor_word, uint32_t end_word, uint32_t step) {
    const uint32_t r = g.u32(cursor_word);
    const uint32_t end = g.u32(end_word);
    if (r < end) {
        g.w32(cursor_word, r + step);
        return r;
    }
    return end - step;
}

}  // namespace draw_tree_detail

void gfx_alloc_matrix(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(draw_tree_detail::alloc_from_area(g, frame::kMatrixCursor, frame::kMatrixLimit, 64));
}

void gfx_alloc_viewport(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(draw_tree_detail::alloc_from_area(g, frame::kViewportCursor, frame::kViewportLimit, 16));
}

void gfx_draw_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    {
        gfx::DlWriter dl(g);
        dl.cmd(0xDB060000, 0);  // segment 0 at base 0
    }
    if (g.u16(gfx::kSkipDepthClear) == 0) call(rdram, ctx, sym::gfx_clear_depth);
    call(rdram, ctx, sym::gfx_set_color_image);
    if (g.u16(frame::kScratchFrameIndex) == 0) call(rdram, ctx, sym::gfx_clear_color);
    if (g.u16(sym::frame_hold_word) != 0) return;
    for (uint32_t m = 0x8000; m != 0; m >>= 1) {
        if (const uint32_t view = gfx::find_group_view(rdram, ctx, m)) call(rdram, ctx, sym::draw_object_tree, m, view);
    }
}

void draw_object_tree(uint8_t* rdram, MipsContext* ctx) {
    namespace obj = display_object;
    Guest g(rdram, ctx);
    const uint32_t m = g.a0() & 0xFFFF;
    const uint32_t first = g.a1();
    g.w32(sym::last_material_dl, 0);
    gfx::walk_tree(g, first, [&](uint32_t o) {
        if ((g.u16(o + obj::group_mask) & m) != 0 && call(rdram, ctx, sym::object_is_shown, o) != 0) {
            call(rdram, ctx, sym::func_800069A8_75A8, o);
        }
    });
}

void func_800069A8_75A8(uint8_t* rdram, MipsContext* ctx) {
    namespace obj = display_object;
    Guest g(rdram, ctx);
    const uint32_t o = g.a0();
    g.w32(o + obj::matrix, 0);
    const uint32_t type = g.u16(o + obj::type);
    if (type >= 1 && type <= 13) call(rdram, ctx, kDisplayObjectTypes[type].draw, o);
}

void object_is_shown(uint8_t* rdram, MipsContext* ctx) {
    namespace obj = display_object;
    Guest g(rdram, ctx);
    uint32_t o = g.a0();
    uint32_t shown = g.u8(o + obj::shown);
    while (shown != 0) {
        o = g.u32(o + obj::parent);
        if (o == 0) break;
        shown = g.u8(o + obj::shown);
    }
    g.ret(shown);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(gfx_alloc_matrix, 0x38),
    QV_FN(gfx_alloc_viewport, 0x3C),
    QV_FN(gfx_draw_frame, 0x130),
    QV_FN(draw_object_tree, 0xE8),
    QV_FN(func_800069A8_75A8, 0x10C),
    QV_FN(object_is_shown, 0x3C))
// clang-format on

}  // namespace game::boot
