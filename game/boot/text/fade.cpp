// Screen fades. fade_start records the request in game_state and creates the
// fade process; its handlers then build the rectangle, ramp its alpha up,
// hold, and either ramp it down or freeze the display (mode 1), one step per
// frame. Only one fade runs at a time.
#include "boot/text/fade.h"

#include "boot/process/display_object.h"
#include "game/kit.h"

namespace game::boot {

namespace fade_detail {

namespace fs = fade_state;

inline uint8_t mode_of(const Guest& g) { return g.u8(fs::mode) & fs::kModeMask; }

inline uint16_t kind_of(const Guest& g) { return g.u8(fs::kind) != 0 ? fs::kKindAlternate : fs::kKindDefault; }

inline void go_to(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// The process's rectangle object, or 0 when it has none (its creation
// failed); then the handlers leave the picture alone.
inline uint32_t rectangle_object(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    if (call(rdram, ctx, sym::process_list_objects, process) == 0) return 0;
    return g.u32(sym::process_object_list);
}

// The rectangle's slot record, which the drawing reads, or 0.
inline uint32_t rectangle_record(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    const uint32_t object = rectangle_object(rdram, ctx, process);
    return object != 0 ? Guest(rdram, ctx).u32(object + display_object::slot) : 0;
}

inline void set_alpha(const Guest& g, uint32_t rec, int alpha) {
    if (rec != 0) g.w8(rec + fade_rect::alpha, static_cast<uint32_t>(alpha));
}

inline void set_blend(const Guest& g, uint32_t rec, uint16_t blend) {
    if (rec != 0) g.w16(rec + fade_rect::blend, blend);
}

inline void set_rectangle(const Guest& g, uint32_t rec, int alpha, uint16_t blend) {
    set_alpha(g, rec, alpha);
    set_blend(g, rec, blend);
}

// The alpha of step c of a ramp of n frames.
inline int ramp_alpha(uint32_t c, uint32_t n) { return static_cast<int>(c * 255 / n); }

// The fade's end: the fade fields say no fade runs and the process goes.
inline void finish(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint8_t mode_byte, uint16_t kind) {
    Guest g(rdram, ctx);
    g.w8(fs::mode, mode_byte);
    g.w8(fs::busy, 0);
    call(rdram, ctx, sym::process_destroy, process);
    g.w32(fs::process, 0);
    call(rdram, ctx, sym::kind_slot_remove, kind);
}

}  // namespace fade_detail

// The fade process's first handler: builds the rectangle from the request and
// goes on to the stage the mode starts with.
void fade_setup(uint8_t* rdram, MipsContext* ctx) {
    namespace fs = fade_state;
    namespace fr = fade_rect;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestFrame frame(ctx, fr::size);
    const uint32_t rec = frame.addr();

    const uint8_t r = g.u8(fs::red), gr = g.u8(fs::green), b = g.u8(fs::blue);
    g.w16(rec + fr::x, 0);
    g.w16(rec + fr::y, 0);
    g.w16(rec + fr::width, 320);
    g.w16(rec + fr::height, 240);
    g.w8(rec + fr::red, r);
    g.w8(rec + fr::green, gr);
    g.w8(rec + fr::blue, b);
    g.w32(rec + 0x0C, 0);
    g.w16(rec + fr::unused_12, 0);
    if (call(rdram, ctx, sym::is_hires_mode) != 0 && (r | gr | b) != 0) {
        g.w16(rec + fr::y, 45);
        g.w16(rec + fr::height, 150);
    }

    const uint8_t m = g.u8(fs::mode);
    if (m == fs::kModeShowAtOnce || m == fs::kModeCoveredAtStart) {
        g.w8(rec + fr::alpha, 255);
        g.w16(rec + fr::blend, fr::kBlendOpaque);
    } else {
        g.w8(rec + fr::alpha, 0);
        g.w16(rec + fr::blend, fr::kBlendTranslucent);
    }

    const uint16_t kind = fade_detail::kind_of(g);
    g.w16(sym::fade_object_descriptor + display_object_descriptor::group_mask, kind);
    g.w32(sym::fade_object_descriptor + display_object_descriptor::type_data, rec);
    call(rdram, ctx, sym::kind_slot_spawn, kind);
    call(rdram, ctx, sym::object_create, process, sym::fade_object_descriptor);

    g.w16(fs::step, m == fs::kModeCoveredAtStart ? g.u16(fs::ramp) : 0);
    g.w8(fs::mode, fs::kRunning | (m << 4) | m);
    g.w8(fs::busy, 1);

    const uint8_t mode = m & fs::kModeMask;
    const uint32_t next = mode == fs::kModeShowAtOnce       ? sym::fade_hold
                          : mode == fs::kModeCoveredAtStart ? sym::fade_ramp_down
                                                            : sym::fade_ramp_up;
    fade_detail::go_to(rdram, ctx, process, next);
}

// Every frame: one step of the ramp up; once opaque, waits for a submitted
// frame (the frame-buffer index changes) before going on to the hold.
void fade_ramp_up(uint8_t* rdram, MipsContext* ctx) {
    namespace fs = fade_state;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t rec = fade_detail::rectangle_record(rdram, ctx, process);
    const uint16_t c = static_cast<uint16_t>(g.u16(fs::step) + 1);
    g.w16(fs::step, c);
    const uint16_t ramp = g.u16(fs::ramp);
    if (c < ramp) {
        fade_detail::set_alpha(g, rec, fade_detail::ramp_alpha(c, ramp));
        return;
    }
    fade_detail::set_rectangle(g, rec, 255, fade_rect::kBlendOpaque);
    const uint8_t index = static_cast<uint8_t>(g.u16(sym::frame_parity));
    if (c == ramp) g.w8(sym::fade_flip_seen, index);
    if (g.u8(sym::fade_flip_seen) != index) {
        g.w16(fs::step, 0);
        g.w8(fs::mode, fs::kRunning | fade_detail::mode_of(g));
        fade_detail::go_to(rdram, ctx, process, sym::fade_hold);
    }
}

// Every frame: mode 1 freezes the display; the others count the hold (a hold
// length of 0 holds until the fade is ended from outside).
void fade_hold(uint8_t* rdram, MipsContext* ctx) {
    namespace fs = fade_state;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint8_t mode = fade_detail::mode_of(g);
    if (mode == fs::kModeFreeze) {
        g.w16(sym::frame_hold_word, fade_data::kDrawSkipFreeze);
        fade_detail::go_to(rdram, ctx, process, sym::fade_freeze_end);
        return;
    }
    const uint16_t hold = g.u16(fs::hold);
    if (hold == 0) return;
    const uint16_t c = static_cast<uint16_t>(g.u16(fs::step) + 1);
    g.w16(fs::step, c);
    if (c < hold) return;
    fade_detail::set_blend(g, fade_detail::rectangle_record(rdram, ctx, process), fade_rect::kBlendTranslucent);
    g.w8(fs::mode, fs::kRampingDown | mode);
    g.w16(fs::step, g.u16(fs::ramp));
    fade_detail::go_to(rdram, ctx, process, sym::fade_ramp_down);
}

// Mode 1's end: the display stays frozen on the covered picture.
void fade_freeze_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(sym::frame_hold_word, fade_data::kDrawSkipFreeze);
    fade_detail::finish(rdram, ctx, g.a0(), 0, fade_state::kKindDefault);
}

// Every frame: one step of the ramp down; on the last the rectangle is hidden
// and the fade ends. A ramp length of 0 ends the fade on the first step.
void fade_ramp_down(uint8_t* rdram, MipsContext* ctx) {
    namespace fs = fade_state;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint16_t ramp = g.u16(fs::ramp);
    uint16_t c = static_cast<uint16_t>(g.u16(fs::step) - 1);
    if (ramp == 0) c = 0;
    g.w16(fs::step, c);
    g.w16(sym::frame_hold_word, 0);
    if (c != 0) {
        const uint32_t rec = fade_detail::rectangle_record(rdram, ctx, process);
        fade_detail::set_rectangle(g, rec, fade_detail::ramp_alpha(c, ramp), fade_rect::kBlendTranslucent);
        return;
    }
    const uint32_t object = fade_detail::rectangle_object(rdram, ctx, process);
    if (object != 0) g.w8(object + display_object::shown, 0);
    fade_detail::finish(rdram, ctx, process, fade_detail::mode_of(g), fade_detail::kind_of(g));
}

// (parent, red, green, blue; ramp, hold, mode, kind on the stack) Starts a
// fade unless one is running.
void fade_start(uint8_t* rdram, MipsContext* ctx) {
    namespace fs = fade_state;
    Guest g(rdram, ctx);
    if ((g.u8(fs::mode) & fs::kRunning) != 0 && g.u32(fs::process) != 0) return;
    const uint32_t red = g.a1(), green = g.a2(), blue = g.a3();
    const uint32_t ramp = g.arg(4), hold = g.arg(5), mode = g.arg(6), kind = g.arg(7);
    const uint32_t process = call(rdram, ctx, sym::process_create_child, g.a0(), sym::fade_process_descriptor);
    g.w32(fs::process, process);
    if (process == 0) return;
    g.w8(fs::busy, 1);
    g.w16(fs::ramp, ramp);
    g.w16(fs::hold, hold);
    g.w8(fs::red, red);
    g.w8(fs::green, green);
    g.w8(fs::blue, blue);
    g.w8(fs::mode, mode);
    g.w8(fs::kind, kind);
}

// Both mode probes: they read the mode byte and report nothing.
void fade_mode_probe(uint8_t* rdram, MipsContext* ctx) { static_cast<void>(Guest(rdram, ctx).u8(fade_state::mode)); }

// Clears the request; a running fade process and the busy byte stay.
void fade_reset(uint8_t* rdram, MipsContext* ctx) {
    namespace fs = fade_state;
    Guest g(rdram, ctx);
    g.w16(fs::ramp, 0);
    g.w16(fs::hold, 0);
    g.w16(fs::step, 0);
    g.w8(fs::mode, 0);
    g.w32(fs::process, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(fade_setup, 0x1AC),
    QV_FN(fade_ramp_up, 0xFC),
    QV_FN(fade_hold, 0xC8),
    QV_FN(fade_freeze_end, 0x4C),
    QV_FN(fade_ramp_down, 0xFC),
    QV_FN(fade_start, 0xD0),
    QV_SHARED(fade_mode_probe_a, 0x2C, fade_mode_probe),
    QV_SHARED(fade_mode_probe_b, 0x30, fade_mode_probe),
    QV_FN(fade_reset, 0x2C))
// clang-format on

}  // namespace game::boot
