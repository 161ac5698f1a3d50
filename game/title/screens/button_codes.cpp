// The title's button codes: three secret sequences of five presses on
// controller 0. A completed code that the saved games allow is stored in
// game_state +0xF7, sounds, shows its marker and ends the watching process.
#include "screens.h"

namespace game::title::screens::button_codes {

namespace {

constexpr uint32_t kCodeCount = 3, kCodeLength = 5, kCodeStride = 10;
constexpr uint32_t kCodeNumber = sym::game_state + 0xF7;  // u8: 0 none, else code + 1
// Enable bytes: the first code's, then the one of the other two.
constexpr uint32_t kEnableFirst = sym::title::button_code_enable;
constexpr uint32_t kEnableOthers = sym::title::code_unlock_b;
constexpr uint32_t kFlagFirst = 2, kFlagOthers = 4;
constexpr uint32_t kMarkerSlot = 15, kMarkerX = 239, kMarkerY = 98;

struct CodeReward {
    uint32_t enable;
    uint32_t sound;
};
constexpr CodeReward kRewards[kCodeCount] = {{kEnableFirst, 0x506}, {kEnableOthers, 0x509}, {kEnableOthers, 0x340}};

}  // namespace

// (code) -> 1 when the code is complete (its number is then stored), else 0.
// Each newly pressed word either matches the code's next press, is empty, or
// starts the code over.
void button_code_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t n = g.a0() & 0xFF;
    const uint32_t progress = sym::title::button_code_progress + n;
    uint32_t p = g.u8(progress);
    const uint32_t pressed = pad_presses(g);
    const uint32_t expected = g.u16(sym::title::button_code_table + kCodeStride * n + 2 * p);
    if (pressed == expected) {
        p = (p + 1) & 0xFF;
        g.w8(progress, p);
    } else if (pressed != 0) {
        p = 0;
        g.w8(progress, p);
    }
    if (p < kCodeLength) {
        g.ret(0);
        return;
    }
    g.w8(kCodeNumber, n + 1);
    g.ret(1);
}

// (process, objects) Clears the codes and reads which the saved games allow;
// watches only when one is allowed, else ends the process.
void code_entry_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t n = 0; n < kCodeCount; n++) g.w8(sym::title::button_code_progress + n, 0);
    g.w8(kCodeNumber, 0);
    const uint32_t flags = call(rdram, ctx, sym::area255_difficulty_flags);
    if (flags != 0) {
        g.w8(kEnableFirst, (flags & kFlagFirst) != 0 ? 1 : 0);
        g.w8(kEnableOthers, (flags & kFlagOthers) != 0 ? 1 : 0);
        if (g.u8(kEnableFirst) == 1 || g.u8(kEnableOthers) == 1) {
            go(rdram, ctx, process, sym::title::button_code_watch);
            return;
        }
    }
    call(rdram, ctx, sym::process_destroy, process);
}

// (process, objects) Steps the codes in order until one completes; an allowed
// code is rewarded and ends the watch, a forbidden one is forgotten.
void button_code_watch(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    bool complete = false;
    for (uint32_t n = 0; n < kCodeCount && !complete; n++)
        complete = call(rdram, ctx, sym::title::button_code_step, n) != 0;
    if (!complete) return;
    const uint32_t v = g.u8(kCodeNumber);
    if (v < 1 || v > kCodeCount) return;
    const CodeReward& reward = kRewards[v - 1];
    if (g.u8(reward.enable) == 0) {
        g.w8(kCodeNumber, 0);
        g.w8(sym::title::button_code_progress + (v - 1), 0);
        return;
    }
    call(rdram, ctx, sym::sound_play, reward.sound);
    compose(rdram, ctx, kMarkerSlot, kMarkerX, kMarkerY, sym::title::button_code_marker_text, 0, v - 1, 0);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(button_code_step, 0x90),
    QV_FN(code_entry_init, 0xEC),
    QV_FN(button_code_watch, 0x14C))
// clang-format on

}  // namespace game::title::screens::button_codes
