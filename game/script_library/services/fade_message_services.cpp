// The scene library's fade and message services. The fade module starts
// screen fades and tells whether one is running; the message module opens
// message windows and runs four small step sequencers that an area script
// polls once per frame: the message sequencer (wait, open the text, wait until
// it is read) and three that drive the step word at game_state +0x352 (count
// through values, hold one value, follow the answering word at +0x354).
//
// Every sequencer keeps a table of three step routines in library memory and a
// step index; its start fills the table and resets the index, its run calls
// the step the index names and answers that step's result. Steps 0 and 1
// answer 0, step 2 answers 1 and stays, so a finished sequence answers 1 on
// every further run.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::script_library {

namespace fade_message_services_detail {

constexpr uint32_t kFadeBusy = sym::game_state + 0x164;  // u8, set by fade_start
constexpr uint32_t kStepWord = sym::game_state + 0x352;  // u16

// The message's delay timer.
constexpr uint32_t kDelayTimerClass = 7;
constexpr uint32_t kDelayTimerKey = 8000;

// Fills a sequencer's step table and starts it at step 0.
void steps_start(const Guest& g, uint32_t table, uint32_t index, uint32_t s0, uint32_t s1, uint32_t s2) {
    g.w32(table, s0);
    g.w32(table + 4, s1);
    g.w32(table + 8, s2);
    g.w32(index, 0);
}

// Runs the step the index names and answers its result.
void steps_run(uint8_t* rdram, MipsContext* ctx, uint32_t table, uint32_t index) {
    Guest g(rdram, ctx);
    const uint32_t step = g.u32(table + 4 * g.u32(index));
    g.ret(call(rdram, ctx, step));
}

void answer_not_done(const Guest& g) { g.ret(0); }

// The reset step of the counting and holding sequencers: no frames counted
// yet, on to the tick step.
void step_reset(const Guest& g, uint32_t frames, uint32_t step_index) {
    g.w32(frames, 0);
    g.w32(step_index, 1);
    answer_not_done(g);
}

// The end step of the three step-word sequencers: the step word back to 0.
void step_word_end(const Guest& g) {
    g.w16(kStepWord, 0);
    g.ret(1);
}

}  // namespace fade_message_services_detail

// Starts a screen fade under process a0 with colour a1, a2, a3, the two fade
// parameters at sp+16 and sp+20 and the mode at sp+24; the controllers'
// rumble is set up again first.
void scene_fade_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t parent = g.a0();
    const uint32_t r = g.a1() & 0xFF, gr = g.a2() & 0xFF, b = g.a3() & 0xFF;
    const uint32_t p1 = g.arg(4) & 0xFFFF, p2 = g.arg(5) & 0xFFFF, mode = g.arg(6) & 0xFF;
    call(rdram, ctx, sym::scene_script::scene_rumble_init);
    GuestCall c(rdram, ctx);
    c.a(0, parent).a(1, r).a(2, gr).a(3, b).a(4, p1).a(5, p2).a(6, mode).a(7, 0).call(sym::fade_start);
}

// 1 while a screen fade runs.
void scene_fade_is_busy(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    Guest g(rdram, ctx);
    g.ret(g.u8(d::kFadeBusy) != 0 ? 1 : 0);
}

// Copies a2 bytes from a1 to a0, one at a time from the lowest address up;
// answers the count, or 0 for a count of 0 or below.
void scene_byte_copy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t dst = g.a0(), src = g.a1();
    const int32_t count = static_cast<int32_t>(g.a2());
    if (count <= 0) {
        g.ret(0);
        return;
    }
    for (int32_t i = 0; i < count; i++) g.w8(dst + i, g.u8(src + i));
    g.ret(static_cast<uint32_t>(count));
}

// Starts the message sequencer: the text a1 opens after f12 seconds of scene
// time (at once for 0 or less).
void scene_message_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    const float delay = g.f12();
    const uint32_t text = g.a1();
    g.wf32(lib::scene_message_delay, delay);
    d::steps_start(g, lib::scene_message_steps, lib::scene_message_step_index, lib::scene_message_step_open,
                   lib::scene_message_step_wait, lib::scene_message_step_end);
    if (delay > 0.0f) call(rdram, ctx, sym::scene_script::scene_timer_start, d::kDelayTimerClass, d::kDelayTimerKey);
    g.w32(lib::scene_message_text, text);
}

// The message sequencer's run.
void scene_library_call_indexed(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    d::steps_run(rdram, ctx, sym::script_library::scene_message_steps, sym::script_library::scene_message_step_index);
}

// Step 0: opens the text once its delay has passed.
void scene_message_step_open(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    const float delay = g.f32(lib::scene_message_delay);
    uint32_t next = 1;
    if (delay > 0.0f) {
        if (call(rdram, ctx, sym::scene_script::scene_timer_elapsed_at_least, d::kDelayTimerClass, d::kDelayTimerKey,
                 f32_bits(delay)) == 1) {
            call(rdram, ctx, sym::scene_script::scene_timer_stop, d::kDelayTimerClass, d::kDelayTimerKey);
            call(rdram, ctx, lib::scene_message_open, g.u32(lib::scene_message_text));
        } else {
            next = 0;
        }
    } else {
        call(rdram, ctx, lib::scene_message_open, g.u32(lib::scene_message_text));
    }
    g.w32(lib::scene_message_step_index, next);
    d::answer_not_done(g);
}

// Step 1: waits until the message window has no active text.
void scene_message_step_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    Guest g(rdram, ctx);
    const bool idle = call(rdram, ctx, sym::message_is_idle) != 0;
    g.w32(sym::script_library::scene_message_step_index, idle ? 2 : 1);
    d::answer_not_done(g);
}

void scene_message_step_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(1);
}

void scene_message_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::message_window_open, g.a0());
}

// Opens the text a0 with the step word at 0, and notes that a message was
// opened.
void scene_message_open_reset(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::message_window_open, g.a0());
    g.w16(d::kStepWord, 0);
    g.w32(sym::script_library::scene_message_opened, 1);
}

void scene_step_word_set(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    Guest g(rdram, ctx);
    g.w16(d::kStepWord, g.a0() & 0xFFFF);
}

// Starts the counting sequencer from the record a0 {first, last, frames}: the
// values first to last are shown on the step word in turn, each for
// frames / (last - first + 1) frames and one more. An empty range (last one
// below first) has no values to show and no share of frames: the sequence is
// over at once, its first run clears the step word and answers 1.
void scene_value_count_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    const uint32_t rec = g.a0();
    const int32_t first = g.s32(rec), last = g.s32(rec + 4), frames = g.s32(rec + 8);
    const int32_t values = static_cast<int32_t>(static_cast<uint32_t>(last) - static_cast<uint32_t>(first) + 1u);
    // The division as the console's divide gives it, without trapping on the
    // one quotient that does not fit.
    const int32_t hold =
        values == 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(frames) / values));
    g.w32(lib::scene_value_count_hold, static_cast<uint32_t>(hold));
    g.w32(lib::scene_value_count_current, static_cast<uint32_t>(first));
    g.w32(lib::scene_value_count_last, static_cast<uint32_t>(last));
    d::steps_start(g, lib::scene_value_count_steps, lib::scene_value_count_step_index,
                   lib::scene_value_count_step_reset, lib::scene_value_count_step_tick,
                   lib::scene_value_count_step_end);
    if (values == 0) g.w32(lib::scene_value_count_step_index, 2);
}

void scene_value_count_run(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    d::steps_run(rdram, ctx, sym::script_library::scene_value_count_steps,
                 sym::script_library::scene_value_count_step_index);
}

void scene_value_count_step_reset(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    d::step_reset(Guest(rdram, ctx), lib::scene_value_count_frames, lib::scene_value_count_step_index);
}

// Shows the current value until its frames are used, then moves to the next
// value (through step 0) or, after the last, to the end.
void scene_value_count_step_tick(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    const int32_t hold = g.s32(lib::scene_value_count_hold);
    const int32_t frames = g.s32(lib::scene_value_count_frames);
    if (hold < frames) {
        const int32_t current = static_cast<int32_t>(g.u32(lib::scene_value_count_current) + 1u);
        g.w32(lib::scene_value_count_current, static_cast<uint32_t>(current));
        if (g.s32(lib::scene_value_count_last) < current) {
            g.w32(lib::scene_value_count_step_index, 2);
        } else {
            g.w32(lib::scene_value_count_step_index, 0);
            g.w32(lib::scene_value_count_frames, static_cast<uint32_t>(frames) + 1u);
        }
    } else {
        call(rdram, ctx, lib::scene_step_word_set, g.u32(lib::scene_value_count_current));
        g.w32(lib::scene_value_count_frames, static_cast<uint32_t>(frames) + 1u);
    }
    d::answer_not_done(g);
}

void scene_value_count_step_end(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    d::step_word_end(Guest(rdram, ctx));
}

// Puts a0 on the step word now and keeps it there for a1 frames and three
// more runs.
void scene_value_hold_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    d::steps_start(g, lib::scene_value_hold_steps, lib::scene_value_hold_step_index, lib::scene_value_hold_step_reset,
                   lib::scene_value_hold_step_tick, lib::scene_value_hold_step_end);
    g.w32(lib::scene_value_hold_limit, g.a1());
    g.w16(d::kStepWord, g.a0() & 0xFFFF);
}

void scene_value_hold_run(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    d::steps_run(rdram, ctx, sym::script_library::scene_value_hold_steps,
                 sym::script_library::scene_value_hold_step_index);
}

void scene_value_hold_step_reset(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    d::step_reset(Guest(rdram, ctx), lib::scene_value_hold_frames, lib::scene_value_hold_step_index);
}

void scene_value_hold_step_tick(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    const int32_t frames = g.s32(lib::scene_value_hold_frames);
    if (g.s32(lib::scene_value_hold_limit) < frames) g.w32(lib::scene_value_hold_step_index, 2);
    g.w32(lib::scene_value_hold_frames, static_cast<uint32_t>(frames) + 1u);
    d::answer_not_done(g);
}

void scene_value_hold_step_end(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    d::step_word_end(Guest(rdram, ctx));
}

// Starts the following sequencer from the record a0 {first, last}: each value
// stays on the step word until the answering word has reached it.
void scene_value_follow_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    const uint32_t rec = g.a0();
    g.w32(lib::scene_value_follow_current, g.u32(rec));
    g.w32(lib::scene_value_follow_last, g.u32(rec + 4));
    d::steps_start(g, lib::scene_value_follow_steps, lib::scene_value_follow_step_index,
                   lib::scene_value_follow_step_show, lib::scene_value_follow_step_wait,
                   lib::scene_value_follow_step_end);
}

void scene_value_follow_run(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    d::steps_run(rdram, ctx, sym::script_library::scene_value_follow_steps,
                 sym::script_library::scene_value_follow_step_index);
}

void scene_value_follow_step_show(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    g.w16(d::kStepWord, g.u32(lib::scene_value_follow_current) & 0xFFFF);
    g.w32(lib::scene_value_follow_step_index, 1);
    d::answer_not_done(g);
}

void scene_value_follow_step_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    if (call(rdram, ctx, sym::game_state_words_equal) == 1) {
        const int32_t current = static_cast<int32_t>(g.u32(lib::scene_value_follow_current) + 1u);
        g.w32(lib::scene_value_follow_current, static_cast<uint32_t>(current));
        g.w32(lib::scene_value_follow_step_index, g.s32(lib::scene_value_follow_last) < current ? 2 : 0);
    }
    d::answer_not_done(g);
}

void scene_value_follow_step_end(uint8_t* rdram, MipsContext* ctx) {
    namespace d = fade_message_services_detail;
    d::step_word_end(Guest(rdram, ctx));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_100,
    QV_FN(scene_fade_start, 0x5C),
    QV_FN(scene_fade_is_busy, 0x24),
    QV_FN(scene_byte_copy, 0x6C),
    QV_FN(scene_message_start, 0x90),
    QV_FN(scene_library_call_indexed, 0x38),
    QV_FN(scene_message_step_open, 0x9C),
    QV_FN(scene_message_step_wait, 0x48),
    QV_FN(scene_message_step_end, 0x10),
    QV_FN(scene_message_open, 0x20),
    QV_FN(scene_message_open_reset, 0x30),
    QV_FN(scene_step_word_set, 0xC),
    QV_FN(scene_value_count_start, 0xA8),
    QV_FN(scene_value_count_run, 0x38),
    QV_FN(scene_value_count_step_reset, 0x1C),
    QV_FN(scene_value_count_step_tick, 0x9C),
    QV_FN(scene_value_count_step_end, 0x2C),
    QV_FN(scene_value_hold_start, 0x58),
    QV_FN(scene_value_hold_run, 0x38),
    QV_FN(scene_value_hold_step_reset, 0x1C),
    QV_FN(scene_value_hold_step_tick, 0x38),
    QV_FN(scene_value_hold_step_end, 0x24),
    QV_FN(scene_value_follow_start, 0x60),
    QV_FN(scene_value_follow_run, 0x38),
    QV_FN(scene_value_follow_step_show, 0x30),
    QV_FN(scene_value_follow_step_wait, 0x68),
    QV_FN(scene_value_follow_step_end, 0x2C))
// clang-format on

}  // namespace game::script_library
