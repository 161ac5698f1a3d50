// The text-window and text-slot pools: the windows' key-letter parameter
// call, the slot lookup and placement, and the two processes that copy
// changed records into their display objects once per frame.
#include "boot/process/display_object.h"
#include "boot/text/text.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::boot {

namespace text_window_detail {

namespace tw = text_window;
namespace ts = text_slot;

// The word a display object's type data is reached through.
inline constexpr uint32_t kTypeData = display_object::model;

inline uint32_t type_data(const Guest& g, uint32_t object) { return g.u32(object + kTypeData); }

// The shade box: a dark square shown for the frames in which game_state asked for it.
struct ShadeBox {
    int16_t x, y;
    uint16_t size;
};
inline constexpr ShadeBox kShadeLow{197, 143, 80};
inline constexpr ShadeBox kShadeHigh{241, 136, 60};
inline constexpr uint8_t kShadeAlpha = 96;
inline constexpr uint32_t kShadeDescriptor = 3;

// The text viewport's rectangle (left, top, right, bottom), in the low and
// the expanded-memory screen.
inline constexpr int16_t kViewportLow[4] = {16, 8, 304, 232};
inline constexpr int16_t kViewportExpanded[4] = {32, 16, 608, 464};
inline constexpr uint32_t kViewportObject = ts::kCount;

// One set of the text-slot process's game data.
struct SlotDefaults {
    uint32_t attributes, glyph, descriptors;
};

void start_slots(uint8_t* rdram, MipsContext* ctx, const SlotDefaults& d, bool with_viewport) {
    namespace sd = slot_data;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t objects = g.a1();
    for (uint32_t n = 0; n < ts::kCount; n++) {
        const uint32_t s = ts::record(n);
        g.w8(s + ts::changed, 0);
        g.w8(s + ts::shown, 0);
        g.w16(s + ts::x, 0);
        g.w16(s + ts::y, 0);
        g.w16(s + ts::wait, 0);
        for (uint32_t i = 0; i < ts::kAttributesSize; i++) g.w8(s + ts::attributes + i, g.u8(d.attributes + i));
        for (uint32_t i = 0; i < ts::kGlyphSize; i++) g.w8(s + ts::glyphs + i, g.u8(d.glyph + i));
        call(rdram, ctx, sym::object_create, process, g.u32(d.descriptors + 4 * (n / 4)));
    }
    if (with_viewport) call(rdram, ctx, sym::object_create, process, sym::text_viewport_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);

    for (uint32_t n = 0; n < ts::kCount; n++) {
        const uint32_t object = g.u32(objects + 4 * n);
        const uint32_t t = type_data(g, object);
        g.w8(object + display_object::shown, 0);
        g.w16(t + sd::x, 0);
        g.w16(t + sd::y, 0);
        g.w8(t + sd::reset_4, 0);
        g.w16(t + sd::reset_6, 0);
        g.w16(t + sd::wait, 0);
        g.w8(t + sd::frame, 0);
        g.w8(t + sd::plane, n & 1);
        g.w32(t + sd::texture, slot_texture::texture(n));
        g.w32(t + sd::copy_area, slot_texture::copy_area(n));
        g.w32(t + sd::attributes, ts::record(n) + ts::attributes);
        g.w32(t + sd::glyphs, ts::record(n) + ts::glyphs);
    }
    if (with_viewport) {
        const uint32_t object = g.u32(objects + 4 * kViewportObject);
        g.w8(object + display_object::shown, 1);
        const int16_t* rect = call(rdram, ctx, sym::memory_is_expanded) != 0 ? kViewportExpanded : kViewportLow;
        const uint32_t t = type_data(g, object);
        for (uint32_t i = 0; i < 4; i++) g.w16(t + 2 * i, static_cast<uint16_t>(rect[i]));
    }
    for (uint32_t i = 0; i < glyph_buffer::kLeadIn; i += 4) g.w32(sym::glyph_buffer + i, 0);
    call(rdram, ctx, sym::process_goto, process, sym::text_slot_process_update);
}

}  // namespace text_window_detail

// a0 = process: resets the ten windows, makes their box objects and the
// shade box, and goes on to the per-frame copy.
void text_window_process_start(uint8_t* rdram, MipsContext* ctx) {
    namespace tw = text_window;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t n = 0; n < tw::kCount; n++) {
        const uint32_t w = tw::record(n);
        g.w8(w + tw::changed, 0);
        for (uint32_t i = tw::x; i < tw::kSize; i++) g.w8(w + i, 0);
        call(rdram, ctx, sym::object_create, process, g.u32(sym::text_window_descriptors + 4 * n));
    }
    call(rdram, ctx, sym::object_create, process,
         g.u32(sym::text_window_descriptors + 4 * text_window_detail::kShadeDescriptor));
    call(rdram, ctx, sym::process_goto, process, sym::text_window_process_update);
}

// a0 = process, a1 = its objects (windows 0..9, then the shade box): copies
// every changed window into its box, and shows the shade box for the frame
// when game_state asked for it.
void text_window_process_update(uint8_t* rdram, MipsContext* ctx) {
    namespace tw = text_window;
    namespace bd = box_data;
    using namespace text_window_detail;
    Guest g(rdram, ctx);
    const uint32_t objects = g.a1();
    for (uint32_t n = 0; n < tw::kCount; n++) {
        const uint32_t w = tw::record(n);
        if (g.u8(w + tw::changed) != 1) continue;
        g.w8(w + tw::changed, 0);
        const uint32_t t = type_data(g, g.u32(objects + 4 * n));
        int32_t x = g.s16(w + tw::x);
        if (x == text_slot::kCentre) x = (320 - static_cast<int32_t>(g.u16(w + tw::width))) / 2;
        g.w16(t + bd::x, static_cast<uint32_t>(x));
        g.w16(t + bd::y, g.u16(w + tw::y));
        for (uint32_t i = 0; i < 4; i++) g.w8(t + bd::fill + i, g.u8(w + tw::fill + i));
        for (uint32_t i = 0; i < 4; i++) g.w8(t + bd::border + i, g.u8(w + tw::border + i));
        g.w16(t + bd::width, g.u16(w + tw::width));
        g.w16(t + bd::height, g.u16(w + tw::height));
        g.w16(t + bd::border_width, g.u16(w + tw::border_width));
    }

    const uint32_t shade = type_data(g, g.u32(objects + 4 * tw::kCount));
    if (g.u8(kShadeBoxRequest) != 0) {
        const ShadeBox& box = call(rdram, ctx, sym::is_hires_mode) != 0 ? kShadeHigh : kShadeLow;
        g.w16(shade + bd::x, static_cast<uint16_t>(box.x));
        g.w16(shade + bd::y, static_cast<uint16_t>(box.y));
        g.w16(shade + bd::width, box.size);
        g.w16(shade + bd::height, box.size);
        for (uint32_t i = 0; i < 3; i++) g.w8(shade + bd::fill + i, 0);
        g.w8(shade + bd::fill + 3, kShadeAlpha);
        for (uint32_t i = 0; i < 4; i++) g.w8(shade + bd::border + i, 0);
        g.w16(shade + bd::border_width, 0);
        g.w8(kShadeBoxRequest, 0);
    } else {
        g.w8(shade + bd::fill + 3, 0);
    }
}

// a0 = window, a1 = key string, then one value per recognised key: "px",
// "py" place the box, "sx", "sy", "sf" size it and its border, "wr".."wa" and
// "fr".."fa" colour the fill and the border. Marks the window changed.
void text_window_set_params(uint8_t* rdram, MipsContext* ctx) {
    namespace tw = text_window;
    Guest g(rdram, ctx);
    const uint32_t w = tw::record(g.a0() & 0xFF);
    uint32_t key = g.a1();
    unsigned next_arg = 2;
    auto value = [&] { return g.arg(next_arg++); };
    auto component = [](char c) -> int {
        switch (c) {
            case 'r': return 0;
            case 'g': return 1;
            case 'b': return 2;
            case 'a': return 3;
            default: return -1;
        }
    };

    g.w8(w + tw::changed, 1);
    for (char c = static_cast<char>(g.u8(key)); c != 0; c = static_cast<char>(g.u8(key))) {
        if (c == ' ') {
            key++;
            continue;
        }
        // Each group letter takes the letter after it; the tests run one
        // after the other on whatever letter the previous one left current.
        auto step = [&] { return c = static_cast<char>(g.u8(++key)); };
        if (c == 'p') {
            step();
            if (c == 'x') g.w16(w + tw::x, value());
            if (c == 'y') g.w16(w + tw::y, value());
        }
        if (c == 's') {
            step();
            if (c == 'x') g.w16(w + tw::width, value());
            if (c == 'y') g.w16(w + tw::height, value());
            if (c == 'f') g.w16(w + tw::border_width, value());
        }
        if (c == 'w') {
            step();
            if (component(c) >= 0) g.w8(w + tw::fill + component(c), value());
        }
        if (c == 'f') {
            step();
            if (component(c) >= 0) g.w8(w + tw::border + component(c), value());
        }
        // A group letter at the string's end leaves its NUL current.
        if (c == 0) break;
        key++;
    }
}

void text_slot_process_start(uint8_t* rdram, MipsContext* ctx) {
    text_window_detail::start_slots(
        rdram, ctx, {sym::text_slot_start_attributes, sym::text_slot_start_glyph, sym::text_slot_start_descriptors},
        true);
}

// The variant for screens that keep their own viewport: first takes display
// kind 8.
void text_slot_process_start_alt(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    call(rdram, ctx, sym::kind_slot_spawn, 8);
    ctx->r4 = sext32(process);
    ctx->r5 = sext32(objects);
    text_window_detail::start_slots(
        rdram, ctx, {sym::text_slot_alt_attributes, sym::text_slot_alt_glyph, sym::text_slot_alt_descriptors}, false);
}

// a0 = process, a1 = its objects: copies every changed slot's place, wait
// and shown flag into its object.
void text_slot_process_update(uint8_t* rdram, MipsContext* ctx) {
    namespace ts = text_slot;
    namespace sd = slot_data;
    Guest g(rdram, ctx);
    const uint32_t objects = g.a1();
    for (uint32_t n = 0; n < ts::kCount; n++) {
        const uint32_t s = ts::record(n);
        if (g.u8(s + ts::changed) != 1) continue;
        g.w8(s + ts::changed, 0);
        const uint32_t object = g.u32(objects + 4 * n);
        const uint32_t t = text_window_detail::type_data(g, object);
        g.w8(object + display_object::shown, g.u8(s + ts::shown));
        g.w16(t + sd::x, g.u16(s + ts::x));
        g.w16(t + sd::y, g.u16(s + ts::y));
        g.w16(t + sd::wait, g.u16(s + ts::wait));
        g.w8(t + sd::reset_4, 0);
        g.w16(t + sd::reset_6, 0);
        g.w8(t + sd::frame, 0);
    }
}

// a0 = slot index: v0 = its record, 0 outside 0..27.
void text_slot_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.a0() < text_slot::kCount ? text_slot::record(g.a0()) : 0);
}

// a0 = slot, a1 = x (2000 keeps the composed x), a2 = y, a3 = tag: moves a
// composed slot and shows it.
void text_slot_place(uint8_t* rdram, MipsContext* ctx) {
    namespace ts = text_slot;
    Guest g(rdram, ctx);
    const uint32_t s = ts::record(g.a0() & 0xFF);
    g.w8(s + ts::attributes, g.a3());
    g.w8(s + ts::changed, 1);
    g.w8(s + ts::shown, 1);
    if (static_cast<int16_t>(g.a1()) != ts::kCentre) g.w16(s + ts::x, g.a1());
    g.w16(s + ts::y, g.a2());
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(text_window_process_start, 0xF4),
    QV_FN(text_window_process_update, 0x280),
    QV_FN(text_window_set_params, 0x24C),
    QV_FN(text_slot_process_start, 0x384),
    QV_FN(text_slot_process_start_alt, 0x2DC),
    QV_FN(text_slot_process_update, 0xA4),
    QV_FN(text_slot_get, 0x40),
    QV_FN(text_slot_place, 0x70))
// clang-format on

}  // namespace game::boot
