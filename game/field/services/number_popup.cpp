// The number pop-up: a short-lived process that shows a number of up to four
// digits, holds it, lets the digits drift sideways on a curve while they
// shrink and fade, and ends itself.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace number_popup {

// process_record: the pop-up's work fields.
constexpr uint32_t kDigits = 0x90, kValue = 0x94, kSide = 0x96, kStyle = 0x97, kDelay = 0x98;
constexpr uint32_t kX = 0xA4, kY = 0xA6, kObjects = 0xAB, kTimer = 0xB0;
// display_object's slot record and the 2D slot's fields.
constexpr uint32_t kSlot = 0x30;
constexpr uint32_t kSlotX = 0x00, kSlotY = 0x02, kSlotAlpha = 0x0B, kSlotScaleX = 0x34, kSlotScaleY = 0x38;
// The 2D object parameter block and the descriptor's type-data word.
constexpr uint32_t kBlockSize = 0x30, kDescriptorTypeData = 0x0C;
constexpr uint32_t kCell = 12, kCellHeight = 16, kStripWidth = 128;
constexpr uint32_t kDigitFlags = 0x20, kBlockFlags = 0x46;
constexpr int32_t kLeftX = 120, kRightX = 200, kRowY = 100;
constexpr int32_t kHold = 20, kRun = 20;
constexpr int32_t kLargest = 9999;
constexpr uint32_t kDriftStyle = 3;
constexpr int32_t kDriftStep = 10;

// Creates one digit object through the digit routine.
void create(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t digit, int32_t x, int32_t y, uint32_t count_at,
            uint32_t style) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, digit & 0xFF).a(2, static_cast<uint32_t>(x)).a(3, static_cast<uint32_t>(y));
    c.stack(4, kDigitFlags).stack(5, count_at).stack(6, style);
    c.call(sym::field::field_number_digit_create);
}

}  // namespace number_popup

void field_number_digit_create(uint8_t* rdram, MipsContext* ctx) {
    namespace np = number_popup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), digit = g.a1() & 0xFF;
    const uint32_t x = g.a2() & 0xFFFF, y = g.a3() & 0xFFFF;
    const uint32_t flags = g.arg(4) & 0xFFFF, count_at = g.arg(5), style = g.arg(6) & 0xFF;
    GuestFrame frame(ctx, np::kBlockSize);
    const uint32_t b = frame.addr();
    g.w16(b + 0x00, x);
    g.w16(b + 0x02, y);
    g.w16(b + 0x04, np::kCell);
    g.w16(b + 0x06, np::kCellHeight);
    uint8_t rgb[3] = {255, 144, 0};
    if (style == 1) {
        rgb[0] = 0, rgb[1] = 255, rgb[2] = 48;
    } else if (style == 0 || style == np::kDriftStyle) {
        rgb[0] = 255, rgb[1] = 48, rgb[2] = 0;
    }
    for (uint32_t i = 0; i < 3; i++) g.w8(b + 0x08 + i, rgb[i]);
    g.w8(b + 0x0B, 255);
    for (uint32_t i = 0; i < 3; i++) g.w8(b + 0x0C + i, 0);
    g.w8(b + 0x0F, 255);
    g.w16(b + 0x10, flags | np::kBlockFlags);
    g.w16(b + 0x12, 0);
    const uint32_t glyphs = g.u32(sym::digit_glyph_image_record);
    g.w16(b + 0x18, g.u16(g.u32(glyphs)));
    g.w32(b + 0x1C, g.u32(g.u32(glyphs + 4)));
    g.w16(b + 0x28, np::kStripWidth);
    g.w16(b + 0x2A, np::kCellHeight);
    g.w16(b + 0x2C, 0);
    g.w16(b + 0x2E, digit * np::kCell);
    g.w32(sym::ui_object_descriptor + np::kDescriptorTypeData, b);
    call(rdram, ctx, sym::object_create_counted, process, sym::ui_object_descriptor, count_at);
}

void field_number_popup_build(uint8_t* rdram, MipsContext* ctx) {
    namespace np = number_popup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    int32_t v = static_cast<int16_t>(g.a1());
    const int32_t x = static_cast<int16_t>(g.a2()), y = static_cast<int16_t>(g.a3());
    const uint32_t style = g.arg(4) & 0xFF;
    // Four glyph cells per place: keep the value inside what they can show.
    v = v < 0 ? 0 : (v > np::kLargest ? np::kLargest : v);
    g.w8(process + np::kDigits, 0);
    GuestFrame frame(ctx, 8);
    const uint32_t count_at = frame.addr();
    g.w8(count_at, 0);
    bool emitted = false;
    uint32_t count = 0;
    struct Place {
        int32_t unit, offset;
        bool marks;
    };
    const Place places[] = {{1000, 36, true}, {100, 24, true}, {10, 12, false}};
    for (const Place& p : places) {
        if (v < p.unit && !emitted) continue;
        const int32_t q = v / p.unit;
        np::create(rdram, ctx, process, static_cast<uint32_t>(q), x - p.offset, y, count_at, style);
        v = static_cast<int16_t>(v - p.unit * q);
        if (v < 0) v = 0;
        if (p.marks) emitted = true;
        count++;
    }
    np::create(rdram, ctx, process, static_cast<uint32_t>(v), x, y, count_at, style);
    g.w8(process + np::kObjects, call(rdram, ctx, sym::process_list_objects, process));
    g.w8(process + np::kDigits, count + 1);
}

void field_number_popup_start(uint8_t* rdram, MipsContext* ctx) {
    namespace np = number_popup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t d = g.u8(process + np::kDelay);
    g.w8(process + np::kDelay, d - 1);
    if (d != 0) return;
    const int32_t x = g.u8(process + np::kSide) != 0 ? np::kRightX : np::kLeftX;
    g.w16(process + np::kX, static_cast<uint32_t>(x));
    g.w16(process + np::kY, np::kRowY);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, g.u16(process + np::kValue)).a(2, static_cast<uint32_t>(x)).a(3, np::kRowY);
    c.stack(4, g.u8(process + np::kStyle));
    c.call(sym::field::field_number_popup_build);
    g.w16(process + np::kTimer, static_cast<uint32_t>(-np::kHold));
    call(rdram, ctx, sym::process_goto, process, sym::field::field_number_popup_animate);
}

void field_number_popup_animate(uint8_t* rdram, MipsContext* ctx) {
    namespace np = number_popup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t t0 = static_cast<int16_t>(g.u16(process + np::kTimer)), t = t0 + 1;
    g.w16(process + np::kTimer, static_cast<uint32_t>(t));
    if (t0 < 0) return;
    if (t0 >= np::kRun) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const int32_t x = static_cast<int16_t>(g.u16(process + np::kX));
    const int32_t y = static_cast<int16_t>(g.u16(process + np::kY));
    const bool drift = g.u8(process + np::kStyle) == np::kDriftStyle;
    const int32_t v = drift ? np::kDriftStep : 0;
    const float gf = static_cast<float>(
        g.f64(drift ? sym::field::field_number_popup_curve_drift : sym::field::field_number_popup_curve));
    const float tf = static_cast<float>(t);
    const float curve = tf * gf * tf / 2.0f;
    const bool right = g.u8(process + np::kSide) != 0;
    const int32_t sx = right ? x + 6 * t : x - 6 * t;
    const float sy = right ? curve + static_cast<float>(y - v * t) : static_cast<float>(y + v * t) - curve;
    const uint32_t alpha = static_cast<uint32_t>(255 - 12 * t) & 0xFF;
    const float scale = static_cast<float>(1.0 - static_cast<double>(t) * g.f64(sym::field::field_number_popup_shrink));
    const uint32_t count = g.u8(process + np::kDigits);
    for (uint32_t i = 0; i < count; i++) {
        const int32_t k = static_cast<int32_t>(count - i);
        const uint32_t slot = g.u32(g.u32(list + 4 * i) + np::kSlot);
        g.w16(slot + np::kSlotX, static_cast<uint32_t>(sx - 12 * k + 12));
        g.w16(slot + np::kSlotY, static_cast<uint32_t>(static_cast<int32_t>(sy)));
        g.w8(slot + np::kSlotAlpha, alpha);
        g.wf32(slot + np::kSlotScaleX, scale);
        g.wf32(slot + np::kSlotScaleY, scale);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_number_digit_create, 0x178),
    QV_FN(field_number_popup_build, 0x23C),
    QV_FN(field_number_popup_start, 0x8C),
    QV_FN(field_number_popup_animate, 0x24C))
// clang-format on

}  // namespace game::field
