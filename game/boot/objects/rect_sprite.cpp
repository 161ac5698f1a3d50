// The rectangle sprite (display-object type 13): a screen rectangle scaled
// about its upper-left corner, filled with its primitive colour or textured
// with one texture or two blended ones, with an optional border.
#include "boot/anim/anim_math.h"
#include "boot/gu/gu.h"
#include "boot/objects/objects.h"

namespace game::boot {

namespace rect_sprite_detail {

namespace rs = rect_sprite_record;

// The record as the draw reads it, copied once on entry.
struct RectSprite {
    int16_t x, y, width, height;
    uint32_t prim, env, border;
    uint16_t flags, border_width;
    uint16_t tex0_id, tex1_id;
    uint32_t tex0, tex1;
    uint16_t tw, th, t_origin, s_origin;
    float sx, sy;
};

RectSprite read_record(const Guest& g, uint32_t rec) {
    RectSprite r{};
    r.x = g.s16(rec + rs::x);
    r.y = g.s16(rec + rs::y);
    r.width = g.s16(rec + rs::width);
    r.height = g.s16(rec + rs::height);
    r.prim = objects_dl::rgba(g, rec + rs::prim);
    r.env = objects_dl::rgba(g, rec + rs::env);
    r.flags = g.u16(rec + rs::flags);
    r.border_width = g.u16(rec + rs::border_width);
    r.border = objects_dl::rgba(g, rec + rs::border);
    r.tex0_id = g.u16(rec + rs::texture0_id);
    r.tex0 = g.u32(rec + rs::texture0);
    r.tex1_id = g.u16(rec + rs::texture1_id);
    r.tex1 = g.u32(rec + rs::texture1);
    r.tw = g.u16(rec + rs::tex_width);
    r.th = g.u16(rec + rs::tex_height);
    r.t_origin = g.u16(rec + rs::t_origin);
    r.s_origin = g.u16(rec + rs::s_origin);
    r.sx = g.f32(rec + rs::scale_x);
    r.sy = g.f32(rec + rs::scale_y);
    return r;
}

// A scaled length: (float)length × scale, rounded half up in double, as s16.
int16_t scaled(int16_t length, float scale) {
    const float product = static_cast<float>(length) * scale;
    return static_cast<int16_t>(trunc_to_s32(static_cast<double>(product) + 0.5));
}

// The wrap mask of a repeated or mirrored axis: how often the size halves
// before it is odd (low 4 bits).
uint32_t wrap_mask(uint32_t size) {
    uint32_t n = 0;
    while (size != 0 && (size & 1) == 0) {
        size >>= 1;
        n++;
    }
    return n & 0xF;
}

// The texture load in front of the texture rectangle: one texture by load
// block into all of TMEM, or two by load tile into its two halves.
void load_texture(gfx::DlWriter& dl, const Guest& g, const RectSprite& r) {
    const uint32_t tw = r.tw, th = r.th;
    const bool ia = (r.flags & rs::kIA8) != 0;
    const uint32_t line = (ia ? (tw + 7) >> 3 : ((tw * 2) + 7) >> 3) & 0x1FF;
    const uint32_t lrs = (tw - 1) * 4, lrt = th * 4 - 4;
    const uint32_t size_w1 = ((lrs & 0xFFF) << 12) | (lrt & 0xFFF);
    const uint32_t tile_w0 = (ia ? 0xF5680000u : 0xF5100000u) | (line << 9);
    const uint32_t tex0 = objects_dl::call_around(dl, g, sym::resource_pointer, r.tex0_id, r.tex0);

    if (r.flags & rs::kTwoTextures) {
        const uint32_t timg_w0 = (ia ? 0xFD680000u : 0xFD100000u) | ((tw - 1) & 0xFFF);
        const uint32_t tex1 = objects_dl::call_around(dl, g, sym::resource_pointer, r.tex1_id, r.tex1);
        for (uint32_t half = 0; half < 2; half++) {
            const uint32_t tmem = half * 0x100;
            dl.cmd(timg_w0, half == 0 ? tex0 : tex1);
            dl.cmd(tile_w0 | tmem, 0x07000000);
            dl.load_sync();
            dl.cmd(0xF4000000, 0x07000000 | size_w1);
            dl.pipe_sync();
            dl.cmd(tile_w0 | tmem, half << 24);
            dl.cmd(0xF2000000, (half << 24) | size_w1);
        }
        return;
    }

    uint32_t address_bits;
    if (r.flags & rs::kRepeat) {
        address_bits = (wrap_mask(th) << 14) | (wrap_mask(tw) << 4);
    } else if (ia && (r.flags & rs::kMirror)) {
        address_bits = 0x00040000 | (wrap_mask(th) << 14) | (wrap_mask(tw) << 4) | 0x100;
    } else {
        address_bits = 0x00080200;  // clamp
    }
    uint32_t count = ia ? ((tw * th + 1) >> 1) - 1 : tw * th - 1;
    if (count > 0x7FF) count = 0x7FF;
    uint32_t n = ia ? tw >> 3 : (tw * 2) >> 3;
    if (n == 0) n = 1;
    const uint32_t dxt = (0x7FF + n) / n;
    dl.cmd(ia ? 0xFD700000 : 0xFD100000, tex0);
    dl.cmd(ia ? 0xF5700000 : 0xF5100000, 0x07000000 | address_bits);
    dl.load_sync();
    dl.cmd(0xF3000000, 0x07000000 | ((count & 0xFFF) << 12) | (dxt & 0xFFF));
    dl.pipe_sync();
    dl.cmd(tile_w0, address_bits);
    dl.cmd(0xF2000000, size_w1);
}

// gDPFillRectangle with every corner clamped at 0.
void fill(gfx::DlWriter& dl, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    auto c = [](int16_t v) { return std::max<int32_t>(v, 0); };
    objects_dl::fill_rectangle(dl, c(x0), c(y0), c(x1), c(y1));
}

}  // namespace rect_sprite_detail

// (display object, rect_sprite_record type data) The record copied whole,
// with the scale reset to 1.0.
void rect_sprite_init(uint8_t* rdram, MipsContext* ctx) {
    namespace rs = rect_sprite_record;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), data = g.a1();
    g.w8(object + display_object::shown, 1);
    const uint32_t rec = g.u32(object + display_object::slot);
    call(rdram, ctx, sym::byte_copy, data, rec, rs::size);
    g.wf32(rec + rs::scale_x, 1.0f);
    g.wf32(rec + rs::scale_y, 1.0f);
}

// (display object)
void rect_sprite_draw(uint8_t* rdram, MipsContext* ctx) {
    namespace d = rect_sprite_detail;
    namespace rs = rect_sprite_record;
    using namespace objects_dl;
    Guest g(rdram, ctx);
    const d::RectSprite r = d::read_record(g, g.u32(g.a0() + display_object::slot));
    const int16_t w_ = d::scaled(r.width, r.sx), h = d::scaled(r.height, r.sy);
    if (w_ == 0 || h == 0) return;
    int16_t x0 = r.x, y0 = r.y;
    int16_t x1 = static_cast<int16_t>(x0 + w_), y1 = static_cast<int16_t>(y0 + h);

    gfx::DlWriter dl(g);
    uint32_t step;
    if (call_around(dl, g, sym::memory_is_expanded) != 0) {
        x0 = static_cast<int16_t>(x0 * 2);
        y0 = static_cast<int16_t>(y0 * 2);
        x1 = static_cast<int16_t>(x1 * 2);
        y1 = static_cast<int16_t>(y1 * 2);
        step = 0x200;
        if (x0 >= 640 || y0 >= 480) return;
    } else {
        step = 0x400;
        if (x0 >= 320 || y0 >= 240) return;
    }

    const bool textured = (r.flags & rs::kTextured) != 0 && r.tw != 0 && r.th != 0;
    const bool translucent = (r.flags & rs::kTranslucent) != 0;
    if (!textured) {
        if (!translucent) {
            combine_primitive(dl);
            render_mode(dl, 0x0F0A4000);
            prim_colour(dl, r.prim);
            d::fill(dl, x0, y0, x1, y1);
        } else if ((r.prim & 0xFF) >= 8) {
            combine_primitive(dl);
            render_mode(dl, (r.flags & rs::kKeepCoverage) ? 0x00504340 : 0x00504240);
            prim_colour(dl, r.prim);
            d::fill(dl, x0, y0, x1, y1);
        }
    } else {
        const bool two = (r.flags & rs::kTwoTextures) != 0;
        display_list(dl, two ? sym::rect_sprite_two_texture_setup_dl : sym::rect_sprite_one_texture_setup_dl);
        prim_colour(dl, r.prim);
        dl.cmd(0xFB000000, r.env);
        if (two) {
            render_mode(dl, translucent ? 0x00504240 : 0x0F0A7008);
            dl.cmd(0xFC2527FF, 0x1FFC9238);  // texel 0 to texel 1 by the primitive alpha
        } else if (translucent) {
            render_mode(dl, 0x00504240);
            if (r.flags & rs::kEnvBlend) {
                dl.cmd(0xFC30B261, 0x5566FF7F);  // environment to primitive by the texel
            } else {
                dl.cmd(0xFC30B261, 0xFF67FFFF);  // primitive × texel
            }
        } else {
            render_mode(dl, 0x0F0A7008);
            dl.cmd(0xFCFFFFFF, 0xFFFCF279);  // texel 0
        }
        d::load_texture(dl, g, r);

        const int16_t X0 = static_cast<int16_t>(x0 * 4), Y0 = static_cast<int16_t>(y0 * 4);
        const int16_t X1 = static_cast<int16_t>(x1 * 4), Y1 = static_cast<int16_t>(y1 * 4);
        const float dsdx = static_cast<float>(step) / r.sx, dtdy = static_cast<float>(step) / r.sy;
        const int32_t sc = clip_correction(X0, static_cast<int16_t>(trunc_to_s32(dsdx)));
        const int32_t tc = clip_correction(Y0, static_cast<int16_t>(trunc_to_s32(dtdy)));
        texture_rectangle(dl, X0, Y0, X1, Y1, (int32_t{r.s_origin} << 5) - sc, (int32_t{r.t_origin} << 5) - tc,
                          static_cast<int32_t>(anim::to_u32(dsdx)), static_cast<int32_t>(anim::to_u32(dtdy)));
    }

    if ((r.flags & rs::kBorder) && r.border_width != 0) {
        render_mode(dl, (r.flags & rs::kBorderTranslucent) ? 0x00504240 : 0x0F0A4000);
        combine_primitive(dl);
        prim_colour(dl, r.border);
        const int16_t bw = static_cast<int16_t>(r.border_width);
        const int16_t l = std::min(static_cast<int16_t>(x0 + bw), x1);
        const int16_t rr = std::max(static_cast<int16_t>(x1 - bw), x0);
        const int16_t t = std::min(static_cast<int16_t>(y0 + bw), y1);
        const int16_t b = std::max(static_cast<int16_t>(y1 - bw), y0);
        d::fill(dl, x0, y0, l, y1);   // left
        d::fill(dl, rr, y0, x1, y1);  // right
        d::fill(dl, l, y0, rr, t);    // top
        d::fill(dl, l, b, rr, y1);    // bottom
    }
    dl.pipe_sync();
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(rect_sprite_init, 0x58),
    QV_FN(rect_sprite_draw, 0x9C0))
// clang-format on

}  // namespace game::boot
