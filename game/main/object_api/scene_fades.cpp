// The fades between scenes: the fade-out and fade-in starters by style, and
// the three special fades made of ordinary processes.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace scene_fades_detail {
inline constexpr uint32_t kFadeInStyle = sym::game_state + 0x165;   // u8
inline constexpr uint32_t kFadeOutStyle = sym::game_state + 0x166;  // u8
inline constexpr uint32_t kFadeBusy = sym::game_state + 0x164;      // u8
inline constexpr uint32_t kFadeMode = sym::game_state + 0x15D;      // u8
inline constexpr uint32_t kFadeLayer = 3;
inline constexpr uint32_t kFadeFrames = 15;
inline constexpr uint32_t kFadeOutMode = 1, kFadeInMode = 2;
inline constexpr uint32_t kDraw = 0, kHoldPicture = 2;
// Marks in a special fade process's work area.
inline constexpr uint32_t kFiveDirection = 0x92, kFiveIndex = 0x98;  // u16
inline constexpr uint32_t kPairRole = 0x90;                          // u8
inline constexpr uint32_t kFiveCount = 5;
inline constexpr uint32_t kPairSecondRole = 2;

enum Direction : uint32_t { kIn = 0, kOut = 1 };

// process_spawn(owner, the descriptor's five words by value, layer 3).
inline uint32_t spawn(uint8_t* rdram, MipsContext* ctx, uint32_t owner, uint32_t descriptor) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, owner);
    for (uint32_t i = 0; i < 5; i++) c.a(1 + i, g.u32(descriptor + 4 * i));
    c.a(6, kFadeLayer);
    return c.call(sym::process_spawn).v0();
}

// The two processes of fade B or C, the first marked with the direction.
inline void special_fade_pair(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor) {
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0(), direction = g.a1();
    if (direction != kIn && direction != kOut) {
        g.ret(0);
        return;
    }
    const uint32_t first = spawn(rdram, ctx, owner, descriptor);
    if (first != 0) g.w8(first + kPairRole, direction);
    const uint32_t second = spawn(rdram, ctx, owner, descriptor);
    if (second != 0) g.w8(second + kPairRole, kPairSecondRole);
    g.ret(second);
}

// The colour fade of styles 1 (black) and 2 (white).
inline void colour_fade(uint8_t* rdram, MipsContext* ctx, uint32_t manager, uint32_t style, uint32_t mode) {
    const uint32_t c = style == 1 ? 0 : 255;
    GuestCall f(rdram, ctx);
    f.a(0, manager).a(1, c).a(2, c).a(3, c).a(4, kFadeFrames).a(5, 0).a(6, mode).a(7, 0).call(sym::fade_start);
}

// Styles 3, 4 and 5 start special fade A, B or C with the picture drawn;
// false for any other style.
inline bool special_fade(uint8_t* rdram, MipsContext* ctx, uint32_t manager, uint32_t style, Direction direction) {
    if (style < 3 || style > 5) return false;
    Guest(rdram, ctx).w16(sym::frame_hold_word, kDraw);
    const uint32_t fn = style == 3   ? sym::special_fade_five
                        : style == 4 ? sym::special_fade_pair_b
                                     : sym::special_fade_pair_c;
    call(rdram, ctx, fn, manager, direction);
    return true;
}
}  // namespace scene_fades_detail

// (owner, direction) Fade A: five processes marked with the direction and
// their index; the fifth, or 0.
void special_fade_five(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_fades_detail;
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0(), direction = g.a1();
    if (direction != kIn && direction != kOut) {
        g.ret(0);
        return;
    }
    uint32_t p = 0;
    for (uint32_t i = 0; i < kFiveCount; i++) {
        p = spawn(rdram, ctx, owner, sym::special_fade_a_descriptor);
        if (p == 0) continue;
        g.w16(p + kFiveDirection, direction == kIn ? 1 : 0);
        g.w16(p + kFiveIndex, i);
    }
    g.ret(p);
}

// (owner, direction) Fade B: two processes; the second, or 0.
void special_fade_pair_b(uint8_t* rdram, MipsContext* ctx) {
    scene_fades_detail::special_fade_pair(rdram, ctx, sym::special_fade_b_descriptor);
}

// (owner, direction) Fade C: two processes; the second, or 0.
void special_fade_pair_c(uint8_t* rdram, MipsContext* ctx) {
    scene_fades_detail::special_fade_pair(rdram, ctx, sym::special_fade_c_descriptor);
}

// (manager) -> 1 when the fade-in of the stored style was started and the
// caller must wait for the fade busy byte.
void func_8012FBC4_1028394(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_fades_detail;
    Guest g(rdram, ctx);
    const uint32_t manager = g.a0();
    const uint32_t style = g.u8(kFadeInStyle);
    if (style == 1 || style == 2) {
        g.w16(sym::frame_hold_word, kHoldPicture);
        call(rdram, ctx, sym::fade_reset);
        g.w8(kFadeBusy, 0);
        colour_fade(rdram, ctx, manager, style, kFadeInMode);
        g.ret(1);
    } else if (special_fade(rdram, ctx, manager, style, kIn)) {
        g.ret(1);
    } else {
        g.w16(sym::frame_hold_word, style == 6 ? kHoldPicture : kDraw);
        g.ret(0);
    }
}

// (manager) -> 1 when the fade-out of the stored style was started and the
// caller must wait for the fade busy byte.
void func_8012FD1C_10284EC(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_fades_detail;
    Guest g(rdram, ctx);
    const uint32_t manager = g.a0();
    const uint32_t style = g.u8(kFadeOutStyle);
    if (style == 1 || style == 2) {
        g.w16(sym::frame_hold_word, kDraw);
        g.w8(kFadeBusy, 0);
        g.w8(kFadeMode, 0);
        colour_fade(rdram, ctx, manager, style, kFadeOutMode);
        g.ret(1);
    } else if (special_fade(rdram, ctx, manager, style, kOut)) {
        g.ret(1);
    } else {
        // Style 7 and above leave the drawing mode as it is.
        if (style == 0) g.w16(sym::frame_hold_word, kDraw);
        if (style == 6) g.w16(sym::frame_hold_word, kHoldPicture);
        g.ret(0);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(special_fade_five, 0x3EC),
    QV_FN(special_fade_pair_b, 0x1A4),
    QV_FN(special_fade_pair_c, 0x1A4),
    QV_FN(func_8012FBC4_1028394, 0x158),
    QV_FN(func_8012FD1C_10284EC, 0x134))
// clang-format on

}  // namespace game::main
