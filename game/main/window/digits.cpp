// Digit displays: four 8 x 8 digit sprites cut from the digit strip, ones on
// the right, with leading zeros hidden; and the visible byte of runs of
// listed objects and of object chains.
#include "game/kit.h"
#include "sym/main.h"
#include "ui_object.h"

namespace game::main::ui_digits {

namespace {

using namespace ui;

inline constexpr uint32_t kDigits = 4;
inline constexpr uint32_t kDigitFlags = 0x26;
inline constexpr uint32_t kDigitSize = 8;     // glyph width and height, texels and screen units
inline constexpr uint32_t kDigitSpacing = 7;  // screen units from one digit to the next
inline constexpr uint32_t kDigitImage = 521, kDigitFrame = 3;

struct Digits {
    uint32_t d[kDigits];  // ones first; digits above the fourth are dropped
};
Digits split(uint32_t value) {
    Digits r{};
    for (uint32_t k = 0; k < kDigits; k++) {
        r.d[k] = value % 10;
        value /= 10;
    }
    return r;
}

}  // namespace

// (process, object list, value, x of the ones digit; stack: y) Creates a
// four-digit display of the value as the process's next four objects. Leading
// zeros are hidden only on digits that were made: with the display-object
// pool exhausted a missing digit's list entry is stale and is not written.
void ui_digits_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), value = lo16(g.a2());
    const int32_t x = static_cast<int16_t>(g.a3());
    const uint32_t y = g.arg(4);
    const uint32_t base = lo8(call(rdram, ctx, sym::process_list_objects, process));
    GuestFrame f(ctx, 8);
    const uint32_t counter = f.addr();
    g.w8(counter, 0);
    const Digits v = split(value);
    for (uint32_t k = 0; k < kDigits; k++) {
        GuestCall c(rdram, ctx);
        c.a(0, process)
            .a(1, counter)
            .a(2, kDigitFlags)
            .a(3, static_cast<uint32_t>(x - static_cast<int32_t>(kDigitSpacing * k)));
        c.stack(4, y)
            .stack(5, kDigitSize)
            .stack(6, kDigitSize)
            .stack(7, kDigitSize * v.d[k])
            .stack(8, 0)
            .stack(9, 0xFF);
        c.stack(10, kDigitImage).stack(11, kDigitFrame).call(sym::ui_sprite_create);
    }
    const uint32_t made = base + g.u8(counter);
    bool seen = false;
    for (uint32_t j = 0; j < kDigits - 1; j++) {
        const uint32_t k = kDigits - 1 - j;
        if (v.d[k] == 0 && !seen) {
            if (base + k < made) g.w8(listed_object(g, list, base + k) + kObjectVisible, 0);
        } else {
            seen = true;
        }
    }
}

// (object list, list index of the ones digit, value) Shows a new value on a
// four-digit display: each digit's glyph, leading zeros hidden and the rest
// shown.
void ui_digits_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), first = lo16(g.a1());
    const Digits v = split(lo16(g.a2()));
    for (uint32_t k = 0; k < kDigits; k++) {
        const uint32_t object = listed_object(g, list, first + k);
        g.w16(g.u32(object + kObjectSlot) + sprite::kS, kDigitSize * v.d[k]);
    }
    bool seen = false;
    for (uint32_t l = 0; l < kDigits; l++) {
        const uint32_t k = kDigits - 1 - l;
        const uint32_t object = listed_object(g, list, first + k);
        if (v.d[k] != 0 || seen || k == 0) {
            g.w8(object + kObjectVisible, 1);
            seen = true;
        } else {
            g.w8(object + kObjectVisible, 0);
        }
    }
}

// (object list, first index, count, visible) Sets the visible byte of count
// listed objects from the first on. The index is a signed byte; a run stops at
// index 127 rather than wrap round to negative indices.
void object_list_set_visible(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), visible = lo8(g.a3());
    const int32_t end = static_cast<int32_t>(lo8(g.a1()) + lo8(g.a2()));
    for (int32_t i = static_cast<int8_t>(g.a1()); i < end; i++) {
        g.w8(g.u32(list + static_cast<uint32_t>(4 * i)) + kObjectVisible, visible);
        if (i == 127) break;
    }
}

// (object or 0, visible) Sets the visible byte of the object and of every
// later object of its chain.
void object_chain_set_visible(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t visible = lo8(g.a1());
    for (uint32_t o = g.a0(); o != 0; o = g.u32(o + kObjectNext)) g.w8(o + kObjectVisible, visible);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(ui_digits_create, 0x1DC),
    QV_FN(ui_digits_set, 0x118),
    QV_FN(object_list_set_visible, 0x60),
    QV_FN(object_chain_set_visible, 0x2C))
// clang-format on

}  // namespace game::main::ui_digits
