// What every screen of the title overlay shares: the buttons and stick bits,
// controller reads through the title's getters or straight from a pad record,
// handler changes, text slots and the cover window, the object list and the
// scene request.
#pragma once

#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"

namespace game::title {

// Buttons of a pad record's new presses, and bits of its new stick directions.
inline constexpr uint32_t kConfirm = 0xB000;  // A, Z or START
inline constexpr uint32_t kBack = 0x4000;     // B
inline constexpr uint32_t kUp = 0x0800;
inline constexpr uint32_t kDown = 0x0400;

// Text slot x that centres a line on the 320-pixel screen.
inline constexpr uint32_t kCentred = 2000;

// Controller 0's new presses and stick directions, through the title's getters
// (the port may stand in for them).
inline uint32_t pad_pressed(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::title::title_pad_pressed) & 0xFFFF;
}
inline uint32_t stick_pressed(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::title::title_stick_pressed) & 0xFFFF;
}

// Controller n's new presses (auto-repeat included) and new stick directions,
// read from its pad record.
inline constexpr uint32_t kPadRecordSize = 32;
inline uint32_t pad_presses(const Guest& g, uint32_t pad = 0) {
    return g.u16(sym::pad_record + kPadRecordSize * pad + 0x04);
}
inline uint32_t pad_directions(const Guest& g, uint32_t pad = 0) {
    return g.u16(sym::pad_record + kPadRecordSize * pad + 0x0C);
}

// From the next frame on, the process runs the handler.
inline void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// Composes a text into a text slot at (x, y); the words after it are the
// format arguments its control codes read.
template <typename... Args>
inline void compose(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t x, uint32_t y, uint32_t text,
                    Args... args) {
    GuestCall c(rdram, ctx);
    c.a(0, slot).a(1, x).a(2, y).a(3, text);
    unsigned i = 4;
    ((c.stack(i++, static_cast<uint32_t>(args))), ...);
    c.call(sym::text_slot_compose);
}

// Sets a text window over the whole screen (8, 8, 304 x 224) with a style
// value and both colours black at one alpha, under the key string given.
inline void set_cover_window(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t keys, uint32_t style,
                             uint32_t alpha) {
    call(rdram, ctx, sym::text_window_set_params, window, keys, 8, 8, 304, 224, style, 0, 0, 0, alpha, 0, 0, 0, alpha);
}

// The process's display objects listed into the object list; their number.
inline uint32_t list_objects(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    return call(rdram, ctx, sym::process_list_objects, process);
}

// Entry i of the object list.
inline uint32_t listed(const Guest& g, uint32_t i) { return g.u32(sym::process_object_list + 4 * i); }

// Copies words from src to dst.
inline void copy_words(const Guest& g, uint32_t dst, uint32_t src, uint32_t words) {
    for (uint32_t i = 0; i < words; i++) g.w32(dst + 4 * i, g.u32(src + 4 * i));
}

// A display object's slot record (its 2D or placed record).
inline uint32_t slot_record(const Guest& g, uint32_t object) { return g.u32(object + 0x30); }

// Sets flag bits of a model or slot record's draw-kind word.
inline void or_draw_kind(const Guest& g, uint32_t rec, uint32_t bits) { g.w32(rec + 0x24, g.u32(rec + 0x24) | bits); }

// Four bytes from `at`: a colour's red, green, blue and alpha.
inline void set_bytes4(const Guest& g, uint32_t at, uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
    g.w8(at, b0);
    g.w8(at + 1, b1);
    g.w8(at + 2, b2);
    g.w8(at + 3, b3);
}

// object_set_rgb or object_set_rgb2: (object, red, green, blue) with the
// fourth byte in a stack word.
inline void set_rgb(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t object, uint32_t r, uint32_t g, uint32_t b,
                    uint32_t a) {
    GuestCall(rdram, ctx).a(0, object).a(1, r).a(2, g).a(3, b).stack(4, a).call(fn);
}

// A scene transition request (the fifth argument is a byte in a stack word);
// answers whether it was taken.
inline uint32_t scene_request(uint8_t* rdram, MipsContext* ctx, uint32_t kind, uint32_t scene, uint32_t fade_in,
                              uint32_t fade_out, uint32_t extra) {
    GuestCall c(rdram, ctx);
    return c.a(0, kind).a(1, scene).a(2, fade_in).a(3, fade_out).a(4, extra).call(sym::func_8012FE50_1028620).v0();
}

}  // namespace game::title
