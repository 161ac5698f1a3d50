// Small services of the windows and overlays: blanking ranges of the text
// slots, the game mode 10 or 11 test, the stop routine, and the start and
// stop of the auxiliary process of id 1.
#include "dirura/host_services.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "ui_object.h"

namespace game::main::window_services {

namespace {

using ui::lo8;

inline constexpr uint32_t kTextSlots = 28;
inline constexpr uint32_t kGameMode = 0x2C;     // u16 of the game state
inline constexpr uint32_t kSpawnParent = 0x3C;  // word of the game state
inline constexpr uint32_t kAuxLayer = 3;
inline constexpr uint32_t kAuxId = 1;
inline constexpr uint32_t kAuxWord = 0x90;  // work word of the process

void blank(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t text) {
    call(rdram, ctx, sym::text_slot_compose, slot, 0, 0, text);
}

}  // namespace

// (count) Blanks text slots 0 .. count - 1.
void text_slots_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t n = lo8(g.a0());
    for (uint32_t i = 0; i < n; i++) blank(rdram, ctx, i, sym::text_slots_blank_text);
}

// (first slot) Blanks text slots first .. 27.
void text_slots_clear_from(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = lo8(g.a0()); i < kTextSlots; i++) blank(rdram, ctx, i, sym::text_slots_blank_text_from);
}

// -> 1 in game mode 10 or 11, else 0.
void is_game_mode_10_or_11(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t mode = g.u16(sym::game_state + kGameMode);
    g.ret(mode == 10 || mode == 11 ? 1 : 0);
}

// (condition) Returns when the condition holds; otherwise the thread stops
// here for good and the other threads run on.
void halt_unless(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.a0() != 0) return;
    ::idle_yield_loop(rdram, ctx);
}

// (word) -> 1 when the auxiliary process was started with the word and id 1,
// else 0.
void aux_process_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t word = g.a0();
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(sym::game_state + kSpawnParent));
    for (uint32_t i = 0; i < 5; i++) c.a(1 + i, g.u32(sym::aux_process_descriptor + 4 * i));
    const uint32_t process = c.a(6, kAuxLayer).call(sym::process_spawn).v0();
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.w32(process + kAuxWord, word);
    g.w32(process + ui::kProcessId, kAuxId);
    g.ret(1);
}

// -> 1 when a process of id 1 was found and destroyed, else 0.
void aux_process_stop(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = call(rdram, ctx, sym::process_find_by_id, kAuxId);
    if (process == 0) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::process_destroy, process);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(is_game_mode_10_or_11, 0x30),
    QV_FN(halt_unless, 0x30),
    QV_FN(aux_process_start, 0x8C),
    QV_FN(aux_process_stop, 0x3C),
    QV_FN(text_slots_clear, 0x6C),
    QV_FN(text_slots_clear_from, 0x68))
// The scene-script engine's file carries the same stop routine.
QV_REGISTER_FUNCTIONS(file_25,
    QV_SHARED(func_801C278C_11CCDAC, 0x30, halt_unless))
// clang-format on

}  // namespace game::main::window_services
