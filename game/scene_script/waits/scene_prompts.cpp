// The scene's pause and continue prompts: a scene script holds its scene until
// the player presses START or a time limit of scene time passes. While polled,
// a prompt lays out one of two texts in text slot 7, by whether START is held.
// The pause prompt's active word is the scene clock's pause word, so the
// clock stands still while it is up; the continue prompt leaves the clock
// running and counts how often it was passed.
#include "boot/os/os_calls.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_prompts_detail {

namespace ss = sym::scene_script;

// The words and texts of one prompt.
struct Prompt {
    uint32_t active;
    uint32_t start_now;
    uint32_t start_before;
    uint32_t start_time;  // u64 scene clock, high word first
    uint32_t text_held;   // shown while START is held
    uint32_t text;        // shown otherwise
    uint32_t limit_us;
};

inline constexpr Prompt kPause{ss::pause_word,  ss::pause_start_now,       ss::pause_start_before,
                               ss::pause_start, ss::scene_pause_text_held, ss::scene_pause_text,
                               10000000u};
inline constexpr Prompt kContinue{ss::prompt_active,
                                  ss::prompt_start_now,
                                  ss::prompt_start_before,
                                  ss::prompt_start_time,
                                  ss::scene_prompt_text_held,
                                  ss::scene_prompt_text,
                                  200000000u};

inline constexpr uint32_t kHeldButtons = 0x02;  // u16 of controller 0's pad record
inline constexpr uint32_t kStartButton = 0x1000;
inline constexpr uint32_t kTextSlot = 7;
inline constexpr uint32_t kTextX = 20;
inline constexpr uint32_t kTextY = 40;

uint64_t clock_now(uint8_t* rdram, MipsContext* ctx) {
    GuestCall c(rdram, ctx);
    return c.call(ss::scene_clock_now).v64();
}

// 1 on the poll in which START goes down; lays the prompt's text out.
uint32_t start_pressed(uint8_t* rdram, MipsContext* ctx, const Prompt& p) {
    Guest g(rdram, ctx);
    if (g.u32(p.active) == 0) return 0;
    g.w32(p.start_before, g.u32(p.start_now));
    uint32_t text = p.text;
    if (g.u16(sym::pad_record + kHeldButtons) & kStartButton) {
        g.w32(p.start_now, 1);
        text = p.text_held;
    } else {
        g.w32(p.start_now, 0);
    }
    call(rdram, ctx, sym::text_slot_compose, kTextSlot, kTextX, kTextY, text);
    return g.u32(p.start_now) == 1 && g.u32(p.start_before) == 0 ? 1 : 0;
}

// 1 once the scene clock has run the prompt's limit past its start time.
uint32_t timed_out(uint8_t* rdram, MipsContext* ctx, const Prompt& p) {
    Guest g(rdram, ctx);
    const uint64_t counts = clock_now(rdram, ctx) - g.u64(p.start_time);
    const uint64_t elapsed_us = boot::os::counts_to_microseconds(rdram, ctx, counts);
    return (elapsed_us >> 32) != 0 || static_cast<uint32_t>(elapsed_us) >= p.limit_us ? 1 : 0;
}

void begin(uint8_t* rdram, MipsContext* ctx, const Prompt& p) {
    Guest g(rdram, ctx);
    g.w32(p.start_now, 0);
    g.w32(p.start_before, 0);
    g.w32(p.active, 1);
    g.w64(p.start_time, clock_now(rdram, ctx));
}

void end(uint8_t* rdram, MipsContext* ctx, const Prompt& p) {
    Guest g(rdram, ctx);
    g.w32(p.active, 0);
    g.w64(p.start_time, 0);
}

void clear(uint8_t* rdram, MipsContext* ctx, const Prompt& p) {
    Guest g(rdram, ctx);
    g.w32(p.active, 0);
    g.w32(p.start_now, 0);
    g.w32(p.start_before, 0);
    g.w64(p.start_time, 0);
}

}  // namespace scene_prompts_detail

// The pause prompt.

void scene_pause_init(uint8_t* rdram, MipsContext* ctx) {
    scene_prompts_detail::clear(rdram, ctx, scene_prompts_detail::kPause);
}

void scene_pause_begin(uint8_t* rdram, MipsContext* ctx) {
    scene_prompts_detail::begin(rdram, ctx, scene_prompts_detail::kPause);
}

// Paused time already folded into the clock's offset stays there.
void scene_pause_end(uint8_t* rdram, MipsContext* ctx) {
    scene_prompts_detail::end(rdram, ctx, scene_prompts_detail::kPause);
}

void scene_pause_is_active(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(scene_prompts_detail::kPause.active));
}

void scene_pause_start_pressed(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).ret(scene_prompts_detail::start_pressed(rdram, ctx, scene_prompts_detail::kPause));
}

void scene_pause_timed_out(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).ret(scene_prompts_detail::timed_out(rdram, ctx, scene_prompts_detail::kPause));
}

// 0 while not paused; else 1 on a START press, else whether 10 seconds passed.
void scene_pause_poll(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u32(scene_prompts_detail::kPause.active) == 0) {
        g.ret(0);
        return;
    }
    if (call(rdram, ctx, sym::scene_script::scene_pause_start_pressed) != 0) {
        g.ret(1);
        return;
    }
    g.ret(call(rdram, ctx, sym::scene_script::scene_pause_timed_out));
}

// The continue prompt.

void scene_prompt_init(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).w32(sym::scene_script::prompt_pass_counter, 0);
    scene_prompts_detail::clear(rdram, ctx, scene_prompts_detail::kContinue);
}

void scene_prompt_pass_count(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::prompt_pass_counter));
}

void scene_prompt_passes_at_least(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::prompt_pass_counter) >= g.a0() ? 1 : 0);
}

// The pass counter survives a new prompt.
void scene_prompt_begin(uint8_t* rdram, MipsContext* ctx) {
    scene_prompts_detail::begin(rdram, ctx, scene_prompts_detail::kContinue);
}

void scene_prompt_end(uint8_t* rdram, MipsContext* ctx) {
    scene_prompts_detail::end(rdram, ctx, scene_prompts_detail::kContinue);
}

void scene_prompt_is_active(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(scene_prompts_detail::kContinue.active));
}

// 0 while not active; else 1 on a START press or once 200 seconds passed,
// counting the pass. A passed prompt stays up until the script ends it.
void scene_prompt_poll(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u32(scene_prompts_detail::kContinue.active) == 0) {
        g.ret(0);
        return;
    }
    if (call(rdram, ctx, sym::scene_script::scene_prompt_start_pressed) == 0 &&
        call(rdram, ctx, sym::scene_script::scene_prompt_timed_out) == 0) {
        g.ret(0);
        return;
    }
    g.w32(sym::scene_script::prompt_pass_counter, g.u32(sym::scene_script::prompt_pass_counter) + 1);
    g.ret(1);
}

void scene_prompt_start_pressed(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).ret(scene_prompts_detail::start_pressed(rdram, ctx, scene_prompts_detail::kContinue));
}

void scene_prompt_timed_out(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).ret(scene_prompts_detail::timed_out(rdram, ctx, scene_prompts_detail::kContinue));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_pause_init, 0x34),
    QV_FN(scene_pause_begin, 0x44),
    QV_FN(scene_pause_end, 0x34),
    QV_FN(scene_pause_is_active, 0xC),
    QV_FN(scene_pause_poll, 0x50),
    QV_FN(scene_pause_start_pressed, 0xB8),
    QV_FN(scene_pause_timed_out, 0x84),
    QV_FN(scene_prompt_init, 0x3C),
    QV_FN(scene_prompt_pass_count, 0xC),
    QV_FN(scene_prompt_passes_at_least, 0x14),
    QV_FN(scene_prompt_begin, 0x44),
    QV_FN(scene_prompt_end, 0x20),
    QV_FN(scene_prompt_is_active, 0xC),
    QV_FN(scene_prompt_poll, 0x68),
    QV_FN(scene_prompt_start_pressed, 0xB8),
    QV_FN(scene_prompt_timed_out, 0x84))
// clang-format on

}  // namespace game::scene_script
