// Numbers as text, and the 40 debug text lines: decimal and hexadecimal
// formatting with a minimum width, a small printf into a debug line, and the
// process that shows the lines when the boot segment's switch allows it.
#include "boot/process/display_object.h"
#include "boot/text/text.h"
#include "game/kit.h"

namespace game::boot {

namespace number_detail {

// Writes "-" and the magnitude's digits in the given base, from the digit of
// base^top down: a digit wherever the magnitude reaches that power, else a
// blank while the minimum width asks for one; the last digit always, then
// NUL. The highest power never gets a blank in decimal.
inline void format(const Guest& g, int32_t value, uint8_t width, uint32_t buf, uint32_t base, int top, int top_blank) {
    uint32_t mag = static_cast<uint32_t>(value);
    if (value < 0) {
        g.w8(buf++, '-');
        mag = 0u - mag;
    }
    uint32_t rest = mag;
    for (int k = top; k >= 1; k--) {
        uint32_t p = 1;
        for (int i = 0; i < k; i++) p *= base;
        if (mag >= p) {
            const uint32_t d = rest / p;
            g.w8(buf++, d < 10 ? '0' + d : 'A' + d - 10);
            rest -= d * p;
        } else if (k <= top_blank && width > k) {
            g.w8(buf++, ' ');
        }
    }
    g.w8(buf++, rest < 10 ? '0' + rest : 'A' + rest - 10);
    g.w8(buf, 0);
}

inline constexpr uint32_t kNumberBuffer = 16;  // "-" + 10 digits + NUL fit in 12
inline constexpr uint32_t kMaxCodes = 39;      // the line's last code is the end code

// Appends codes to a debug line, up to its room.
struct LineWriter {
    const Guest& g;
    uint32_t line;
    uint32_t n = 0;
    void code(uint16_t c) {
        if (n < kMaxCodes) g.w16(line + debug_text_line::codes + 2 * n++, c);
    }
    void ascii(uint8_t c) { code(g.u16(sym::debug_text_ascii_codes + 2 * (c - 0x20))); }
    // Appends text from p: ASCII through the table, other bytes as the high
    // byte of a two-byte code. Stops at NUL, or at '%' when escapes count;
    // returns the address after the last byte taken.
    uint32_t text(uint32_t p, bool stop_at_percent) {
        for (uint8_t c = g.u8(p); c != 0; c = g.u8(p)) {
            if (c >= 0x20 && c <= 0x7F) {
                if (stop_at_percent && c == '%') break;
                ascii(c);
                p++;
            } else {
                const uint8_t low = g.u8(p + 1);
                code(static_cast<uint16_t>((c << 8) | low));
                if (low == 0) return p + 1;
                p += 2;
            }
        }
        return p;
    }
};

}  // namespace number_detail

// a0 = digit 0..15: v0 = its character, "0".."9", "A".."F".
void digit_char(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint8_t d = g.a0() & 0xFF;
    g.ret(d < 10 ? '0' + d : 'A' + d - 10);
}

// a0 = value, a1 = minimum width, a2 = buffer: the value in decimal, blanks
// between the sign and the digits.
void format_decimal(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    number_detail::format(g, static_cast<int32_t>(g.a0()), g.a1() & 0xFF, g.a2(), 10, 9, 8);
}

// a0 = value, a1 = minimum width, a2 = buffer: the value in upper-case
// hexadecimal, a negative value as "-" and its magnitude.
void format_hex(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    number_detail::format(g, static_cast<int32_t>(g.a0()), g.a1() & 0xFF, g.a2(), 16, 7, 7);
}

// a0 = line, a1 = x, a2 = y, a3 = format with "%s", "%d", "%x" and "%0Nd",
// then one word per directive: writes the line's codes and shows it; an
// empty format hides it.
void text_slot_printf(uint8_t* rdram, MipsContext* ctx) {
    namespace dl = debug_text_line;
    Guest g(rdram, ctx);
    const uint32_t line = dl::record(g.a0() & 0xFF);
    const int16_t x = static_cast<int16_t>(g.a1()), y = static_cast<int16_t>(g.a2());
    uint32_t p = g.a3();
    if (g.u8(p) == 0) {
        g.w8(line + dl::shown, 0);
        g.w16(line + dl::codes, dl::kEnd);
        return;
    }
    g.w8(line + dl::shown, 1);
    g.w16(line + dl::x, static_cast<uint16_t>(x));
    g.w16(line + dl::y, static_cast<uint16_t>(y));
    // The directive values, read before any call changes the argument registers.
    const uint32_t args = g.sp() + 16;
    uint32_t next_arg = 0;
    auto value = [&] { return g.u32(args + 4 * next_arg++); };

    GuestFrame frame(ctx, number_detail::kNumberBuffer);
    number_detail::LineWriter out{g, line};
    for (;;) {
        p = out.text(p, true);
        if (g.u8(p) != '%') break;
        uint8_t letter = g.u8(++p);
        uint8_t width = 0;
        if (letter == '0') {
            const uint8_t digit = g.u8(++p);
            width = digit >= '1' && digit <= '9' ? digit - '0' : 0;
            if (digit == 0) break;
            letter = g.u8(++p);
        }
        if (letter == 0) break;
        p++;
        if (letter == 's') {
            out.text(value(), false);
        } else if (letter == 'x' || letter == 'd') {
            call(rdram, ctx, letter == 'x' ? sym::format_hex : sym::format_decimal, value(), width, frame.addr());
            for (uint32_t q = frame.addr(); g.u8(q) != 0; q++) out.ascii(g.u8(q));
        }
    }
    g.w16(line + dl::codes + 2 * out.n, dl::kEnd);
}

// a0 = process: makes one text object per debug line, points each at its
// line's codes, hides every line and goes on to the per-frame update.
void debug_text_process_start(uint8_t* rdram, MipsContext* ctx) {
    namespace dl = debug_text_line;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    for (uint32_t i = 0; i < dl::kCount; i++) call(rdram, ctx, sym::object_create, process, sym::debug_text_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    for (uint32_t i = 0; i < dl::kCount; i++) {
        const uint32_t object = g.u32(objects + 4 * i);
        g.w32(g.u32(object + display_object::model) + 4, dl::record(i) + dl::codes);
    }
    for (uint32_t i = 0; i < dl::kCount; i++) g.w8(dl::record(i) + dl::shown, 0);
    call(rdram, ctx, sym::process_goto, process, sym::debug_text_process_update);
}

// a0 = process, a1 = its objects: each line's object shows the line when the
// debug text is enabled, at the line's place.
void debug_text_process_update(uint8_t* rdram, MipsContext* ctx) {
    namespace dl = debug_text_line;
    Guest g(rdram, ctx);
    const uint32_t objects = g.a1();
    const bool enabled = g.u8(sym::debug_text_enable) != 0;
    for (uint32_t i = 0; i < dl::kCount; i++) {
        const uint32_t line = dl::record(i);
        const uint32_t object = g.u32(objects + 4 * i);
        g.w8(object + display_object::shown, enabled ? g.u8(line + dl::shown) : 0);
        const uint32_t t = g.u32(object + display_object::model);
        g.w16(t + 0, g.u16(line + dl::x));
        g.w16(t + 2, g.u16(line + dl::y));
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(digit_char, 0x114),
    QV_FN(format_decimal, 0x52C),
    QV_FN(format_hex, 0x270),
    QV_FN(debug_text_process_start, 0x108),
    QV_FN(debug_text_process_update, 0xBC),
    QV_FN(text_slot_printf, 0x4C4))
// clang-format on

}  // namespace game::boot
