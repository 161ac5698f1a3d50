// The screen veil that hides the title's cuts, and the alpha routines of 2D
// display objects that the veil and the sprite panels use.
#include "attract.h"

namespace game::title::attract {

namespace {

constexpr uint32_t kSceneRoot = sym::game_state + 0x3C;
constexpr uint32_t kVeilLayer = 3;
constexpr uint32_t kVeilStep = 0x90;  // s8 alpha step of the veil process

uint32_t slot_alpha(const Guest& g, uint32_t object) { return g.u32(object + kSlotRecord) + kSlotAlpha; }

// One alpha step on an object: 1 when the sum left 0..255 and was clamped.
uint32_t alpha_step(const Guest& g, uint32_t object, int8_t step) {
    const uint32_t at = slot_alpha(g, object);
    const int16_t v = static_cast<int16_t>(g.u8(at) + step);
    if (v < 0) {
        g.w8(at, 0);
        return 1;
    }
    if (v >= 256) {
        g.w8(at, 255);
        return 1;
    }
    g.w8(at, static_cast<uint32_t>(v));
    return 0;
}

}  // namespace

// (first object, alpha, count) -> the object after the last one written.
// Stores the alpha byte in count objects along the process's chain; the walk
// stops early at the chain's end.
void sprite_alpha_set_chain(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t object = g.a0();
    const uint32_t alpha = g.a1() & 0xFF;
    const int32_t count = static_cast<int32_t>(g.a2());
    for (int32_t i = 0; i < count && object != 0; i++) {
        g.w8(slot_alpha(g, object), alpha);
        object = g.u32(object + kNextObject);
    }
    g.ret(object);
}

// (object, step) -> 1 when the alpha was clamped at 0 or 255, else 0.
void sprite_alpha_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(alpha_step(g, g.a0(), static_cast<int8_t>(g.a1())));
}

// (first object, count, step) -> the last object's step result (0 when no
// object was stepped).
void sprite_alpha_step_chain(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t object = g.a0();
    const int32_t count = static_cast<int32_t>(g.a1());
    const int8_t step = static_cast<int8_t>(g.a2());
    uint32_t result = 0;
    for (int32_t i = 0; i < count && object != 0; i++) {
        result = alpha_step(g, object, step);
        object = g.u32(object + kNextObject);
    }
    g.ret(result);
}

// (alpha step) -> 1 when a new veil was made. The veil starts clear and then
// changes by the step each frame; while a veil exists nothing changes.
void title_veil_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t step = g.a0();
    if (g.u32(sym::title::title_veil_process) != 0) {
        g.ret(0);
        return;
    }
    const uint32_t d = sym::title::title_veil_descriptor;
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(kSceneRoot)).a(1, g.u32(d)).a(2, g.u32(d + 4)).a(3, g.u32(d + 8));
    c.stack(4, g.u32(d + 12)).stack(5, g.u32(d + 16)).stack(6, kVeilLayer);
    const uint32_t veil = c.call(sym::process_spawn).v0();
    g.w32(sym::title::title_veil_process, veil);
    if (veil == 0) {
        g.ret(0);
        return;
    }
    g.w8(veil + kVeilStep, step);
    g.ret(1);
}

// (alpha step) -> 1 when a veil exists: it changes by the step each frame
// from now on and removes itself once clamped.
void title_veil_fade_out(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t veil = g.u32(sym::title::title_veil_process);
    if (veil == 0) {
        g.ret(0);
        return;
    }
    g.w8(veil + kVeilStep, g.a0());
    go(rdram, ctx, veil, sym::title::title_fader_fade_out);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(sprite_alpha_set_chain, 0x48),
    QV_FN(sprite_alpha_step, 0x54),
    QV_FN(sprite_alpha_step_chain, 0x84),
    QV_FN(title_veil_spawn, 0xA0),
    QV_FN(title_veil_fade_out, 0x54))
// clang-format on

}  // namespace game::title::attract
