// Text slot composition: lays a line of text with "%" escapes into a text
// slot, one glyph per character, each measured, drawn into the slot's texture
// plane and recorded with the attributes in force (font, alpha, colour, wait,
// blink). The escapes insert strings and formatted numbers and change the
// attributes of the glyphs that follow.
#include "boot/text/text.h"
#include "game/kit.h"

namespace game::boot {

namespace compose_detail {

namespace ts = text_slot;
namespace ga = glyph_attr;

inline constexpr uint8_t kGlyphStateReset[8] = {0, 0, 255, 0, 0, 0, 0, 0};
inline constexpr uint8_t kNoFitRecord[8] = {255, 0, 255, 0, 0, 0, 0, 0};
// The walk stops once the position passes the texture's 256 texels.
inline constexpr uint32_t kLineEnd = 257;
inline constexpr uint32_t kNumberBuffer = 16;

struct Composer {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t slot;
    uint32_t p = 0;  // x within the slot texture
    uint32_t k = 0;  // glyphs placed
    uint16_t waits = 0;

    bool full() const { return p >= kLineEnd || k >= ts::kMaxGlyphs; }

    void place(uint16_t code) {
        if (full()) return;
        Guest g(rdram, ctx);
        const uint32_t rec = ts::record(slot) + ts::glyphs + ts::kGlyphSize * k;
        if (call(rdram, ctx, sym::text_slot_put_glyph, slot, p, rec, code) == 1) {
            waits = static_cast<uint16_t>(waits + g.u8(sym::glyph_state + ga::wait));
        }
        p = (p + g.u8(sym::glyph_state + ga::advance)) & 0xFFFF;
        k++;
    }

    // Places an ASCII character through the text's code table.
    void ascii(uint8_t c, bool zero_padding = false) {
        uint16_t code = Guest(rdram, ctx).u16(sym::text_ascii_codes + 2 * (c - 0x20));
        if (zero_padding && code == char_code::kWideBlank) code = char_code::kWideZero;
        place(code);
    }

    // Places the characters of a text without escapes, up to its NUL; a lead
    // byte just before the NUL is placed alone.
    void plain_text(uint32_t q) {
        Guest g(rdram, ctx);
        for (uint8_t c = g.u8(q); c != 0 && !full(); c = g.u8(q)) {
            if (c >= 0x20 && c <= 0x7F) {
                ascii(c);
                q++;
            } else {
                const uint8_t low = g.u8(q + 1);
                place(static_cast<uint16_t>((c << 8) | low));
                if (low == 0) return;
                q += 2;
            }
        }
    }
};

}  // namespace compose_detail

// a0 = slot, a1 = x (2000 centres the line, 841 and up centre it on x - 1000),
// a2 = y, a3 = text, then one word per value escape. v0 = the sum of the
// placed glyphs' waits. The empty text clears and hides the slot.
void text_slot_compose(uint8_t* rdram, MipsContext* ctx) {
    using namespace compose_detail;
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0() & 0xFF;
    const int16_t x = static_cast<int16_t>(g.a1());
    const int16_t y = static_cast<int16_t>(g.a2());
    uint32_t q = g.a3();
    const uint32_t args = g.sp() + 16;
    if (slot >= ts::kCount) {
        g.ret(0);
        return;
    }
    for (uint32_t i = 0; i < 8; i++) g.w8(sym::glyph_state + i, kGlyphStateReset[i]);
    const uint32_t s = ts::record(slot);
    if (g.u8(q) == 0) {
        for (uint32_t i = 0; i < ts::kAttributesSize; i++)
            g.w8(s + ts::attributes + i, g.u8(sym::text_slot_default_attributes + i));
        for (uint32_t i = 0; i < ts::kGlyphSize; i++) g.w8(s + ts::glyphs + i, g.u8(sym::text_slot_default_glyph + i));
        g.w8(s + ts::changed, 1);
        g.w8(s + ts::shown, 0);
        g.w16(s + ts::x, 0);
        g.w16(s + ts::y, 0);
        g.w16(s + ts::wait, 0);
        g.ret(0);
        return;
    }

    uint32_t next_arg = 0;
    auto value = [&] { return g.u32(args + 4 * next_arg++); };
    uint16_t start_wait = 0;
    uint8_t tag = 0;
    GuestFrame frame(ctx, kNumberBuffer);
    Composer c{rdram, ctx, slot};
    while (!c.full()) {
        const uint8_t b = g.u8(q);
        if (b == 0) break;
        if (b != '%') {
            if (b >= 0x20 && b <= 0x7F) {
                c.ascii(b);
                q++;
                continue;
            }
            const uint8_t low = g.u8(q + 1);
            c.place(static_cast<uint16_t>((b << 8) | low));
            if (low == 0) break;
            q += 2;
            continue;
        }
        uint8_t letter = g.u8(q + 1);
        if (letter == 0) break;
        q += 2;
        uint8_t width = 0;
        if (letter == '0') {
            const uint8_t digit = g.u8(q);
            if (digit == 0 || g.u8(q + 1) == 0) break;
            width = digit >= '1' && digit <= '9' ? digit - '0' : 0;
            letter = g.u8(q + 1);
            q += 2;
        }
        switch (letter) {
            case 's': c.plain_text(value()); break;
            case 'x':
            case 'd':
            case 'o': {
                call(rdram, ctx, letter == 'x' ? sym::format_hex : sym::format_decimal, value(), width, frame.addr());
                for (uint32_t d = frame.addr(); g.u8(d) != 0 && !c.full(); d++) c.ascii(g.u8(d), letter == 'o');
                break;
            }
            case 'm': g.w8(sym::glyph_state + ga::font, value()); break;
            case 'p': g.w8(sym::glyph_state + ga::colour, value()); break;
            case 'w': g.w8(sym::glyph_state + ga::wait, value()); break;
            case 'f': g.w8(sym::glyph_state + ga::blink, value()); break;
            case 'a': g.w8(sym::glyph_state + ga::alpha, value()); break;
            case 'h': g.w8(sym::glyph_state + ga::value, value()); break;
            case 'c': start_wait = static_cast<uint16_t>(value()); break;
            case 'q': tag = static_cast<uint8_t>(value()); break;
            default: break;  // no such escape: consumed
        }
    }

    g.w16(s + ts::x, static_cast<uint16_t>(x));
    g.w16(s + ts::y, static_cast<uint16_t>(y));
    g.w16(s + ts::wait, start_wait);
    g.w8(s + ts::changed, 1);
    g.w8(s + ts::shown, 1);
    g.w8(s + ts::attributes, tag);

    // The line's width, without a glyph that ran over the end.
    const int32_t w = static_cast<int32_t>(c.p < kLineEnd ? c.p : c.p - g.u8(sym::glyph_state + ga::advance));
    int32_t sx = x;
    if (sx == ts::kCentre) sx = (320 - w) / 2;
    if (sx >= ts::kCentreOn) sx = sx - w / 2 - ts::kCentreOffset;
    g.w16(s + ts::x, static_cast<uint16_t>(sx));
    g.ret(c.waits);
}

// a0 = slot, a1 = x, a2 = glyph record, a3 = code: measures the glyph; when
// it fits in the slot texture draws it and records glyph_state, ending the
// list after it; when not, the record ends the list. v0 = 1 when placed.
void text_slot_put_glyph(uint8_t* rdram, MipsContext* ctx) {
    using namespace compose_detail;
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0() & 0xFF;
    const uint32_t x = g.a1() & 0xFFFF;
    const uint32_t rec = g.a2();
    const uint16_t code = g.a3() & 0xFFFF;
    const uint8_t font = g.u8(sym::glyph_state + ga::font);
    const uint8_t advance = call(rdram, ctx, sym::func_8001BD20_1C920, font, code) & 0xFF;
    g.w8(sym::glyph_state + ga::advance, advance);
    // The fit is judged by the glyph's own advance.
    if (x + advance > slot_texture::kWidth) {
        for (uint32_t i = 0; i < ts::kGlyphSize; i++) g.w8(rec + i, kNoFitRecord[i]);
        g.ret(0);
        return;
    }
    const uint32_t glyph = call(rdram, ctx, sym::font_map_char, font, code) & 0xFFFF;
    call(rdram, ctx, sym::glyph_blit, slot, x, font, glyph);
    for (uint32_t i = 0; i < ts::kGlyphSize; i++) g.w8(rec + i, g.u8(sym::glyph_state + i));
    g.w8(rec + ts::kGlyphSize, ts::kEndMarker);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(text_slot_compose, 0xA00),
    QV_FN(text_slot_put_glyph, 0x11C))
// clang-format on

}  // namespace game::boot
