// The screen sprite (display-object type 7): pieces of colour-indexed texture
// placed around a screen position, scaled, mirrored, tinted and clipped, each
// drawn as a texture rectangle; and the frame animation that picks the
// sprite's current piece list.
#include "boot/gu/gu.h"
#include "boot/objects/objects.h"

namespace game::boot {

namespace sprite_object_detail {

// A screen coordinate of the sprite: truncated toward zero, as s16.
int16_t screen_coord(float v) { return static_cast<int16_t>(trunc_to_s32(v)); }

}  // namespace sprite_object_detail

// (display object, sprite_object_data)
void sprite_object_init(uint8_t* rdram, MipsContext* ctx) {
    namespace sr = sprite_record;
    namespace sd = sprite_object_data;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), data = g.a1();
    const uint32_t rec = g.u32(object + display_object::model);
    g.w8(object + display_object::shown, 1);
    g.w32(rec + sr::x, g.u32(data + sd::x));
    g.w32(rec + sr::y, g.u32(data + sd::y));
    g.wf32(rec + sr::scale_x, 1.0f);
    g.wf32(rec + sr::scale_y, 1.0f);
    for (uint32_t i = 0; i < 4; i++) g.w8(rec + sr::tint + i, 255);
    g.w16(rec + sr::palette, 0x8000);
    g.w16(rec + sr::mirror, 0);
    g.w8(rec + sr::timer, 0);
    g.w8(rec + sr::frame, 0);
    g.w8(rec + sr::passes, 0);
    g.w32(rec + sr::anim, 0);
    g.w32(rec + sr::anim_request, 0);
    g.w16(rec + sr::resource4, g.u16(data + sd::resource4));
    g.w16(rec + sr::resource3, g.u16(data + sd::resource3));
    g.w32(rec + sr::palette_address, g.u32(data + sd::palette_address));
    g.w32(rec + sr::list, g.u32(data + sd::list));
}

// (display object) The set-up, the palette, and every piece of the current
// sprite list that reaches into the screen clip rectangle.
void sprite_object_draw(uint8_t* rdram, MipsContext* ctx) {
    namespace d = sprite_object_detail;
    namespace sr = sprite_record;
    namespace sp = sprite_piece;
    using namespace objects_dl;
    Guest g(rdram, ctx);
    const uint32_t rec = g.u32(g.a0() + display_object::model);
    gfx::DlWriter dl(g);
    dl.pipe_sync();
    if (const uint32_t id = g.u16(rec + sr::resource4)) resource_segment(dl, g, 4, id);
    resource_segment(dl, g, 3, g.u16(rec + sr::resource3));
    screen_setup(dl, g, rec + sr::tint, sym::sprite_opaque_setup_dl, sym::sprite_translucent_setup_dl,
                 g.u32(rec + sr::palette_address));

    const uint32_t list = call_around(dl, g, sym::resource_pointer, g.u16(rec + sr::resource3), g.u32(rec + sr::list));
    const uint32_t n = g.u32(list + sprite_list::count);
    const uint32_t code = g.u8(list + sprite_list::depth);
    for (uint32_t k = 0; k < n; k++) {
        const uint32_t piece = list + sprite_list::pieces + sp::size * k;
        const uint32_t mirror = g.u16(rec + sr::mirror);
        const int32_t w_ = g.u8(piece + sp::width), h = g.u8(piece + sp::height);
        const int32_t ox = g.s16(piece + sp::x), oy = g.s16(piece + sp::y);
        const float x = g.f32(rec + sr::x), sx = g.f32(rec + sr::scale_x);
        const float y = g.f32(rec + sr::y), sy = g.f32(rec + sr::scale_y);
        int16_t left, right, top, bottom;
        if ((mirror & 1) == 0) {
            left = d::screen_coord(x + static_cast<float>(ox) * sx);
            right = d::screen_coord(x + static_cast<float>(ox + w_) * sx);
        } else {
            left = d::screen_coord(x - static_cast<float>(ox + w_) * sx);
            right = d::screen_coord(x - static_cast<float>(ox) * sx);
        }
        if ((mirror & 2) == 0) {
            top = d::screen_coord(y + static_cast<float>(oy) * sy);
            bottom = d::screen_coord(y + static_cast<float>(oy + h) * sy);
        } else {
            top = d::screen_coord(y - static_cast<float>(oy + h) * sy);
            bottom = d::screen_coord(y - static_cast<float>(oy) * sy);
        }
        const uint32_t palette_word = g.u16(rec + sr::palette);
        const uint32_t palette = (palette_word & 0x8000) ? g.u8(piece + sp::palette) : palette_word & 0xFF;
        const uint32_t flags = (g.u8(piece + sp::flags) ^ mirror) & 0xFF;
        if (right < g.s16(sym::current_scissor) || g.s16(sym::current_scissor + 4) < left ||
            bottom < g.s16(sym::current_scissor + 2) || g.s16(sym::current_scissor + 6) < top) {
            continue;
        }
        dl.flush();
        GuestCall c(rdram, ctx);
        c.a(0, static_cast<uint32_t>(left)).a(1, static_cast<uint32_t>(top));
        c.a(2, static_cast<uint32_t>(right)).a(3, static_cast<uint32_t>(bottom));
        c.a(4, w_).a(5, h).a(6, code).a(7, flags).a(8, g.u32(piece + sp::texture)).a(9, palette);
        c.call(sym::sprite_piece_draw);
        dl.reload();
    }
}

// (left, top, right, bottom, w, h, code, flags, texture, palette) One piece:
// its texture loaded (code 0: CI 4-bit, 1: CI 8-bit, else none) and a texture
// rectangle stretched over the screen edges, mirrored by the flags, and
// clipped at the screen's left and top. A piece with no width or height
// appends nothing.
void sprite_piece_draw(uint8_t* rdram, MipsContext* ctx) {
    using namespace objects_dl;
    Guest g(rdram, ctx);
    const int16_t left = static_cast<int16_t>(g.arg(0)), top = static_cast<int16_t>(g.arg(1));
    const int16_t right = static_cast<int16_t>(g.arg(2)), bottom = static_cast<int16_t>(g.arg(3));
    const uint32_t w = g.arg(4) & 0xFF, h = g.arg(5) & 0xFF;
    const uint32_t code = g.arg(6) & 0xFF, flags = g.arg(7) & 0xFF;
    const uint32_t texture = g.arg(8), pal = g.arg(9) & 0xFF;
    if (right == left || bottom == top) return;

    gfx::DlWriter dl(g);
    if (code == 0 || code == 1) {
        const bool four_bit = code == 0;
        const CiBlockShape shape = ci_block_shape(w, h, four_bit);
        load_ci_block(dl, {texture, 0x0705C170, shape.texels_minus_1, shape.dxt,
                           (four_bit ? 0xF5400000u : 0xF5480000u) | (shape.line << 9),
                           (four_bit ? (pal & 15) << 20 : 0u) | 0x0005C170, tile_size_word(w, h)});
    }
    int32_t dsdx = static_cast<int32_t>(w << 10) / (right - left);
    int32_t dtdy = static_cast<int32_t>(h << 10) / (bottom - top);
    int32_t s0 = 0, t0 = 0;
    if (flags & 1) {
        dsdx = -dsdx;
        s0 = static_cast<int32_t>((w - 1) << 5);
    }
    if (flags & 2) {
        dtdy = -dtdy;
        t0 = static_cast<int32_t>((h - 1) << 5);
    }
    const int16_t x0 = static_cast<int16_t>(left * 4), y0 = static_cast<int16_t>(top * 4);
    const int16_t x1 = static_cast<int16_t>(right * 4), y1 = static_cast<int16_t>(bottom * 4);
    const int32_t cs = clip_correction(x0, static_cast<int16_t>(dsdx));
    const int32_t ct = clip_correction(y0, static_cast<int16_t>(dtdy));
    texture_rectangle(dl, x0, y0, x1, y1, s0 - cs, t0 - ct, dsdx, dtdy);
}

// (display object) One tick of the sprite's frame animation. Returns 0 while a
// frame runs or when the next one is selected, 255 after a jump, the passes
// completed at a loop restart, 0x80 + passes when the loop count is reached,
// and 0x81 at an end entry (the last two stay on the last frame).
void sprite_anim_step(uint8_t* rdram, MipsContext* ctx) {
    namespace sr = sprite_record;
    namespace fr = sprite_anim_frame;
    Guest g(rdram, ctx);
    const uint32_t rec = g.u32(g.a0() + display_object::model);
    if (g.u32(rec + sr::anim_request) != g.u32(rec + sr::anim)) {
        g.w32(rec + sr::anim, g.u32(rec + sr::anim_request));
        g.w8(rec + sr::timer, 0);
        g.w8(rec + sr::frame, 0);
        g.w8(rec + sr::passes, 0);
    }
    const uint32_t e = g.u32(rec + sr::anim) + fr::size * g.u8(rec + sr::frame);
    g.w32(rec + sr::list, g.u32(e + fr::value));
    const uint32_t timer = (g.u8(rec + sr::timer) + 1u) & 0xFF;
    g.w8(rec + sr::timer, timer);
    if (timer < g.u8(e + fr::code)) {
        g.ret(0);
        return;
    }
    g.w8(rec + sr::timer, 0);
    const uint32_t next = e + fr::size;
    const uint32_t arg = g.u32(next + fr::value);
    switch (g.u8(next + fr::code)) {
        case fr::kJump:
            g.w32(rec + sr::anim_request, arg);
            g.w32(rec + sr::anim, arg);
            g.w8(rec + sr::frame, 0);
            g.w8(rec + sr::passes, 0);
            g.ret(255);
            return;
        case fr::kLoop: {
            const uint32_t passes = (g.u8(rec + sr::passes) + 1u) & 0xFF;
            g.w8(rec + sr::passes, passes);
            if (arg != 0 && passes >= arg) {
                g.w8(rec + sr::passes, passes - 1);
                g.ret(passes | 0x80);
                return;
            }
            g.w8(rec + sr::frame, 0);
            g.ret(passes);
            return;
        }
        case fr::kEnd: g.ret(0x81); return;
        default:
            g.w8(rec + sr::frame, g.u8(rec + sr::frame) + 1);
            g.ret(0);
            return;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(sprite_object_init, 0xCC),
    QV_FN(sprite_object_draw, 0x46C),
    QV_FN(sprite_piece_draw, 0x620),
    QV_FN(sprite_anim_step, 0x158))
// clang-format on

}  // namespace game::boot
