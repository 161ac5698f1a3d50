// View display objects (types 1 to 5): viewport, projection and view matrices,
// scissor and base render state for the objects drawn after them.
#include <cstring>

#include "boot/gfx/gfx.h"
#include "sym/main.h"

namespace game::boot {

namespace views_detail {

namespace obj = display_object;

// view_record fields common to all views.
inline constexpr uint32_t kX0 = 0x00, kY0 = 0x02, kX1 = 0x04, kY1 = 0x06;  // s16 screen rectangle
inline constexpr uint32_t kViewport = 0x08;                                // 16-byte viewport (types 1-4)
inline constexpr uint32_t kScreenMode = 0x08;                              // u32 mode (type 5)
inline constexpr uint32_t kPerspNorm = 0x18;                               // u16 (types 1, 2)

// view_viewports A to D: four 16-byte viewport records.
inline constexpr uint32_t kViewportA = sym::view_viewports, kViewportB = sym::view_viewports + 0x10,
                          kViewportC = sym::view_viewports + 0x20, kViewportD = sym::view_viewports + 0x30;

struct Rect {
    int16_t x0, y0, x1, y1;
};
constexpr Rect kRectLow{16, 8, 304, 232};
constexpr Rect kRectExpanded{32, 16, 608, 464};
constexpr Rect kRectHires{32, 90, 608, 390};

void set_rect(const Guest& g, uint32_t rec, const Rect& r) {
    g.w16(rec + kX0, static_cast<uint16_t>(r.x0));
    g.w16(rec + kY0, static_cast<uint16_t>(r.y0));
    g.w16(rec + kX1, static_cast<uint16_t>(r.x1));
    g.w16(rec + kY1, static_cast<uint16_t>(r.y1));
}

void copy_viewport(const Guest& g, uint32_t dst, uint32_t src) {
    for (uint32_t i = 0; i < 16; i += 4) g.w32(dst + i, g.u32(src + i));
}

void copy_words(const Guest& g, uint32_t dst, uint32_t src, uint32_t words) {
    for (uint32_t i = 0; i < words; i++) g.w32(dst + 4 * i, g.u32(src + 4 * i));
}

// Screen rectangle and viewport of a new view of type 1 to 4.
void init_screen(uint8_t* rdram, MipsContext* ctx, uint32_t object, uint32_t rec, bool perspective) {
    Guest g(rdram, ctx);
    g.w8(object + obj::shown, 1);
    if (perspective) {
        if (call(rdram, ctx, sym::is_expanded_lowres_mode) != 0) {
            set_rect(g, rec, kRectExpanded);
            copy_viewport(g, rec + kViewport, kViewportB);
        } else if (call(rdram, ctx, sym::is_hires_mode) != 0) {
            set_rect(g, rec, kRectHires);
            copy_viewport(g, rec + kViewport, kViewportC);
        } else {
            set_rect(g, rec, kRectLow);
            copy_viewport(g, rec + kViewport, kViewportA);
        }
    } else if (call(rdram, ctx, sym::memory_is_expanded) != 0) {
        set_rect(g, rec, kRectExpanded);
        copy_viewport(g, rec + kViewport, kViewportD);
    } else {
        set_rect(g, rec, kRectLow);
        copy_viewport(g, rec + kViewport, kViewportA);
    }
}

// 10.2 fixed-point screen coordinate of the scissor: (v x 4.0 in float, truncated) & 0xFFF.
uint32_t fixed_10_2(int16_t v) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(v) * 4.0f)) & 0xFFF;
}

// The scissor command from the record's rectangle, and the rectangle copied to
// the current scissor.
void scissor(const Guest& g, gfx::DlWriter& dl, uint32_t rec) {
    const int16_t x0 = g.s16(rec + kX0), y0 = g.s16(rec + kY0), x1 = g.s16(rec + kX1), y1 = g.s16(rec + kY1);
    dl.cmd(0xED000000 | (fixed_10_2(x0) << 12) | fixed_10_2(y0), (fixed_10_2(x1) << 12) | fixed_10_2(y1));
    g.w16(sym::current_scissor + 0, static_cast<uint16_t>(x0));
    g.w16(sym::current_scissor + 2, static_cast<uint16_t>(y0));
    g.w16(sym::current_scissor + 4, static_cast<uint16_t>(x1));
    g.w16(sym::current_scissor + 6, static_cast<uint16_t>(y1));
}

enum class ViewKind { lookat_persp, angles_persp, lookat_ortho, angles_ortho };

void draw_view(uint8_t* rdram, MipsContext* ctx, ViewKind kind) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const uint32_t rec = g.u32(object + obj::model);
    const bool perspective = kind == ViewKind::lookat_persp || kind == ViewKind::angles_persp;
    const bool lookat = kind == ViewKind::lookat_persp || kind == ViewKind::lookat_ortho;

    const uint32_t p = call(rdram, ctx, sym::gfx_alloc_matrix);
    const uint32_t v = call(rdram, ctx, sym::gfx_alloc_matrix);
    uint32_t viewport = rec + kViewport;
    if (kind == ViewKind::lookat_persp) {
        viewport = call(rdram, ctx, sym::gfx_alloc_viewport);
        copy_viewport(g, viewport, rec + kViewport);
    }
    g.w32(object + obj::matrix, p);
    g.w32(sym::current_view_object, object);

    gfx::DlWriter dl(g);
    dl.pipe_sync();
    dl.cmd(0xDC080008, viewport);
    dl.cmd(0xD9C0F9FA, 0);
    dl.cmd(0xD7000000, 0);

    // Projection (the matrix builders append nothing to the list).
    if (perspective) {
        GuestCall c(rdram, ctx);
        c.a(0, p).a(1, rec + kPerspNorm).a(2, g.u32(rec + 0x1C)).a(3, g.u32(rec + 0x20));
        c.stack(4, g.u32(rec + 0x24)).stack(5, g.u32(rec + 0x28)).stack(6, g.u32(rec + 0x2C));
        c.call(sym::mtx_perspective);
        dl.cmd(0xDB0E0000, g.u16(rec + kPerspNorm));
    } else {
        GuestCall c(rdram, ctx);
        c.a(0, p).a(1, g.u32(rec + 0x18)).a(2, g.u32(rec + 0x1C)).a(3, g.u32(rec + 0x20));
        c.stack(4, g.u32(rec + 0x24))
            .stack(5, g.u32(rec + 0x28))
            .stack(6, g.u32(rec + 0x2C))
            .stack(7, g.u32(rec + 0x30));
        c.call(sym::mtx_ortho);
    }
    dl.cmd(0xDA380007, p - 0x80000000u);

    // View.
    const uint32_t pos = perspective ? 0x30 : 0x34;  // eye or position
    if (lookat) {
        GuestCall c(rdram, ctx);
        c.a(0, v).a(1, g.u32(rec + pos)).a(2, g.u32(rec + pos + 4)).a(3, g.u32(rec + pos + 8));
        for (unsigned i = 0; i < 6; i++) c.stack(4 + i, g.u32(rec + pos + 12 + 4 * i));
        c.call(sym::mtx_lookat);
    } else {
        const uint32_t angles = perspective ? 0x3C : 0x40;
        GuestCall c(rdram, ctx);
        c.a(0, v)
            .a(1, f32_bits(-g.f32(rec + pos)))
            .a(2, f32_bits(-g.f32(rec + pos + 4)))
            .a(3, f32_bits(-g.f32(rec + pos + 8)))
            .stack(4, static_cast<uint32_t>(-static_cast<int32_t>(g.s16(rec + angles))))
            .stack(5, static_cast<uint32_t>(-static_cast<int32_t>(g.s16(rec + angles + 2))))
            .stack(6, static_cast<uint32_t>(-static_cast<int32_t>(g.s16(rec + angles + 4))));
        c.call(sym::mtx_translate_rotate_zyx);
    }
    dl.cmd(0xDA380005, v - 0x80000000u);
    scissor(g, dl, rec);
    dl.cmd(0xDE000000, sym::view_state_dl);
}

}  // namespace views_detail

// Init of the views of types 1 to 4: the shown flag, the screen rectangle and
// viewport, then the type data: `Words` floats copied to the record from
// `RecOffset`, and for the angle views three s16 angles from the data's
// `AngleData` to the record's `AngleRec`.
template <bool Perspective, uint32_t RecOffset, uint32_t Words, uint32_t AngleData = 0, uint32_t AngleRec = 0>
void view_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = views_detail;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), data = g.a1();
    const uint32_t rec = g.u32(object + display_object::model);
    d::init_screen(rdram, ctx, object, rec, Perspective);
    d::copy_words(g, rec + RecOffset, data, Words);
    if constexpr (AngleRec != 0) {
        for (uint32_t i = 0; i < 3; i++) g.w16(rec + AngleRec + 2 * i, g.u16(data + AngleData + 2 * i));
    }
}

// Draw of the views of types 1 to 4.
template <views_detail::ViewKind Kind>
void view_draw(uint8_t* rdram, MipsContext* ctx) {
    views_detail::draw_view(rdram, ctx, Kind);
}

// Screen view (type 5) init.
void func_80008E60_9A60(uint8_t* rdram, MipsContext* ctx) {
    namespace d = views_detail;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), data = g.a1();
    const uint32_t rec = g.u32(object + display_object::model);
    g.w8(object + display_object::shown, 1);
    d::set_rect(g, rec, call(rdram, ctx, sym::memory_is_expanded) != 0 ? d::kRectExpanded : d::kRectLow);
    g.w32(rec + d::kScreenMode, g.u32(data));
}

// Screen view (type 5) draw.
void func_80008F30_9B30(uint8_t* rdram, MipsContext* ctx) {
    namespace d = views_detail;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const uint32_t rec = g.u32(object + display_object::model);
    g.w32(sym::current_view_object, object);
    const bool expanded = call(rdram, ctx, sym::memory_is_expanded) != 0;
    gfx::DlWriter dl(g);
    dl.pipe_sync();
    dl.cmd(0xDC080008, expanded ? d::kViewportC : d::kViewportA);
    dl.cmd(0xD9C0F9FA, 0);
    dl.cmd(0xD7000000, 0);
    d::scissor(g, dl, rec);
    switch (g.u32(rec + d::kScreenMode)) {
        case 0:
        case 4: dl.cmd(0xDE000000, sym::screen_dl_a); break;
        case 1:
        case 3: dl.cmd(0xDE000000, sym::screen_dl_b); break;
        case 2: dl.cmd(0xDE000000, sym::screen_dl_c); break;
        default: break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_SHARED(view_lookat_persp_init, 0x214, view_init<true, 0x1C, 14>),
    QV_SHARED(view_lookat_persp_draw, 0x2F0, view_draw<game::boot::views_detail::ViewKind::lookat_persp>),
    QV_SHARED(view_angles_persp_init, 0x1F0, view_init<true, 0x1C, 8, 32, 0x3C>),
    QV_SHARED(view_angles_persp_draw, 0x2DC, view_draw<game::boot::views_detail::ViewKind::angles_persp>),
    QV_SHARED(view_lookat_ortho_init, 0x1B4, view_init<false, 0x18, 16>),
    QV_SHARED(view_lookat_ortho_draw, 0x2B8, view_draw<game::boot::views_detail::ViewKind::lookat_ortho>),
    QV_SHARED(view_angles_ortho_init, 0x190, view_init<false, 0x18, 10, 40, 0x40>),
    QV_SHARED(view_angles_ortho_draw, 0x2C4, view_draw<game::boot::views_detail::ViewKind::angles_ortho>),
    QV_FN(func_80008E60_9A60, 0xD0),
    QV_FN(func_80008F30_9B30, 0x260))
// clang-format on

}  // namespace game::boot
