// The story's event flags: three arrays of 800 one-bit flags, flag n being bit
// n mod 8 of byte n div 8. Only the first array is saved with the game.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace flags {

inline constexpr uint32_t kArrayBytes = 100;

// Where flag n lives: the byte index is n / 8 (truncated toward zero) in 8
// bits, the mask 1 shifted by the remainder's low 8 bits, modulo 32. A
// negative remainder gives a mask above the byte, so flags -7 to -1 touch
// nothing. A byte index past the array is refused rather than written.
struct FlagPlace {
    bool inside;
    uint32_t byte;
    uint32_t mask;
};

inline FlagPlace place(uint32_t array, uint32_t arg) {
    const int32_t n = static_cast<int32_t>(arg);
    const uint32_t index = static_cast<uint32_t>(n / 8) & 0xFF;
    const uint32_t bit = static_cast<uint32_t>(n % 8) & 0xFF;
    return {index < kArrayBytes, array + index, 1u << (bit & 31)};
}

inline void flag_set(uint8_t* rdram, MipsContext* ctx, uint32_t array) {
    Guest g(rdram, ctx);
    const FlagPlace f = place(array, g.a0());
    if (f.inside) g.w8(f.byte, g.u8(f.byte) | f.mask);
}

inline void flag_clear(uint8_t* rdram, MipsContext* ctx, uint32_t array) {
    Guest g(rdram, ctx);
    const FlagPlace f = place(array, g.a0());
    if (f.inside) g.w8(f.byte, g.u8(f.byte) & ~f.mask);
}

inline void flag_test(uint8_t* rdram, MipsContext* ctx, uint32_t array) {
    Guest g(rdram, ctx);
    const FlagPlace f = place(array, g.a0());
    g.ret(f.inside ? (g.u8(f.byte) & f.mask) : 0);
}

inline void flags_clear_all(uint8_t* rdram, MipsContext* ctx, uint32_t array) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kArrayBytes; i++) g.w8(array + i, 0);
}

}  // namespace flags

// (flag) Sets, clears or tests a flag of the second array; the test answers
// the flag's bit within its byte, or 0.
void event_flag_b_set(uint8_t* rdram, MipsContext* ctx) { flags::flag_set(rdram, ctx, sym::event_flags_b); }
void event_flag_b_clear(uint8_t* rdram, MipsContext* ctx) { flags::flag_clear(rdram, ctx, sym::event_flags_b); }
void event_flag_b_test(uint8_t* rdram, MipsContext* ctx) { flags::flag_test(rdram, ctx, sym::event_flags_b); }
void event_flags_b_clear_all(uint8_t* rdram, MipsContext* ctx) {
    flags::flags_clear_all(rdram, ctx, sym::event_flags_b);
}

// The same for the third array.
void event_flag_c_set(uint8_t* rdram, MipsContext* ctx) { flags::flag_set(rdram, ctx, sym::event_flags_c); }
void event_flag_c_clear(uint8_t* rdram, MipsContext* ctx) { flags::flag_clear(rdram, ctx, sym::event_flags_c); }
void event_flag_c_test(uint8_t* rdram, MipsContext* ctx) { flags::flag_test(rdram, ctx, sym::event_flags_c); }
void event_flags_c_clear_all(uint8_t* rdram, MipsContext* ctx) {
    flags::flags_clear_all(rdram, ctx, sym::event_flags_c);
}

// The same for the saved array.
void event_flag_set(uint8_t* rdram, MipsContext* ctx) { flags::flag_set(rdram, ctx, sym::event_flags); }
void event_flag_clear(uint8_t* rdram, MipsContext* ctx) { flags::flag_clear(rdram, ctx, sym::event_flags); }
void event_flag_test(uint8_t* rdram, MipsContext* ctx) { flags::flag_test(rdram, ctx, sym::event_flags); }
void event_flags_clear_all(uint8_t* rdram, MipsContext* ctx) { flags::flags_clear_all(rdram, ctx, sym::event_flags); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(event_flag_b_set, 0x50),
    QV_FN(event_flag_b_clear, 0x54),
    QV_FN(event_flag_b_test, 0x4C),
    QV_FN(event_flags_b_clear_all, 0x30),
    QV_FN(event_flag_c_set, 0x50),
    QV_FN(event_flag_c_clear, 0x54),
    QV_FN(event_flag_c_test, 0x4C),
    QV_FN(event_flags_c_clear_all, 0x30),
    QV_FN(event_flag_set, 0x50),
    QV_FN(event_flag_clear, 0x54),
    QV_FN(event_flag_test, 0x4C),
    QV_FN(event_flags_clear_all, 0x30))
// clang-format on

}  // namespace game::main
