// Small services that many overlays call: distances and vector lengths, the
// screen-change test, the display mode and the memory and display-mode tests.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace mode_tests_detail {
inline constexpr uint32_t kFadeMode = sym::game_state + 0x15D;  // u8
inline constexpr uint32_t kFadeRunning = 0x80;

inline float sqrt_of(uint8_t* rdram, MipsContext* ctx, float v) {
    return GuestCall(rdram, ctx).f12(v).call(sym::math_sqrtf).f0();
}

// 1 when memory is expanded and the display mode is `mode`.
inline void display_mode_is(uint8_t* rdram, MipsContext* ctx, uint32_t mode) {
    Guest g(rdram, ctx);
    const bool yes = call(rdram, ctx, sym::is_memory_expanded) == 1 && g.u8(sym::display_mode) == mode;
    g.ret(yes ? 1 : 0);
}
}  // namespace mode_tests_detail

// (x1 f12, y1 f14, z1 bits, x2 bits, y2 and z2 on the stack) -> f0 the
// distance between the points.
void point_distance(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float dx = g.f12() - bits_f32(g.a3());
    const float dy = g.f14() - bits_f32(g.arg(4));
    const float dz = bits_f32(g.a2()) - bits_f32(g.arg(5));
    const float s = dy * dy + dx * dx;
    g.retf(mode_tests_detail::sqrt_of(rdram, ctx, dz * dz + s));
}

// (x f12, y f14, z bits) -> f0 the length of the vector.
void vec3_length(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14(), z = bits_f32(g.a2());
    const float s = y * y + x * x;
    g.retf(mode_tests_detail::sqrt_of(rdram, ctx, z * z + s));
}

// () -> 1 while a fade runs or the last picture is held.
void screen_change_busy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const bool busy =
        (g.u8(mode_tests_detail::kFadeMode) & mode_tests_detail::kFadeRunning) != 0 || g.s16(sym::frame_hold_word) != 0;
    g.ret(busy ? 1 : 0);
}

// (mode) Stores the display mode's low byte.
void display_mode_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::display_mode, g.a0());
}

// () -> 1 when the console reported expanded memory.
void is_memory_expanded(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).ret(call(rdram, ctx, sym::memory_is_expanded) != 0 ? 1 : 0);
}

// () -> 1 with expanded memory in low resolution.
void is_expanded_lowres_mode(uint8_t* rdram, MipsContext* ctx) { mode_tests_detail::display_mode_is(rdram, ctx, 0); }

// () -> 1 with expanded memory in high resolution.
void is_hires_mode(uint8_t* rdram, MipsContext* ctx) { mode_tests_detail::display_mode_is(rdram, ctx, 1); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(point_distance, 0x5C),
    QV_FN(vec3_length, 0x40),
    QV_FN(screen_change_busy, 0x38),
    QV_FN(display_mode_set, 0x10),
    QV_FN(is_memory_expanded, 0x2C),
    QV_FN(is_expanded_lowres_mode, 0x3C),
    QV_FN(is_hires_mode, 0x44))
// clang-format on

}  // namespace game::main
