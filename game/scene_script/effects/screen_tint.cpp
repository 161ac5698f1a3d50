// The screen tint: one translucent rectangle of one colour over the whole
// picture, its colour moving linearly from a start RGBA to an end RGBA over a
// number of frames and then held until the tint is stopped. One process under
// the channel-3 owner rebuilds a small display list every frame; four calls
// and three flag words steer it.
#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "scene_script/effects/sprite_setups.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace screen_tint_detail {

namespace ss = sym::scene_script;
namespace fx = fx_slot;
using sprite_setups::go;

// scene_tint_params: start RGBA, end RGBA, u16 counter, u16 duration.
constexpr uint32_t kParStart = 0x0, kParEnd = 0x4, kParCounter = 0x8, kParDuration = 0xA;
// Work area of the tint's process.
constexpr uint32_t kStart = 0x90, kEnd = 0x94, kCounter = 0x98, kDuration = 0x9C;

// Display-list words.
constexpr uint32_t kEndDl = 0xDF000000;
constexpr uint32_t kPrimColour = 0xFA000000;
struct Command {
    uint32_t w0, w1;
};
// Commands 1 to 5 (texture modes off), before the scissor.
constexpr Command kTextureModes[] = {
    {0xE3000C00, 0x00000000},  // texture perspective off
    {0xE3000F00, 0x00000000},  // texture level of detail: tile
    {0xE3001201, 0x00000000},  // point filter
    {0xE3001402, 0x00000C00},  // convert filter
    {0xE3001001, 0x00000000},  // no look-up table
};
// Commands 7 to 9: pipe sync, primitive colour and alpha in both cycles,
// blend of the colour over memory by its alpha.
constexpr Command kBlend[] = {
    {0xE7000000, 0x00000000},
    {0xFCFFFFFF, 0xFFFDF6FB},
    {0xE200001C, 0x00504240},
};
// Scissors: 320 × 240 with its border; 640 × 480 with its border; the
// high-resolution letterbox.
constexpr Command kScissorLow = {0xED040020, 0x004C03A0};
constexpr Command kScissorHigh = {0xED080040, 0x00980740};
constexpr Command kScissorHires = {0xED080168, 0x00980618};
// Fill rectangles from (0, 0) to the lower right of the picture.
constexpr uint32_t kFillLow = 0xF65003C0, kFillHigh = 0xF6A00780;

// The start colour of the call's register arguments, read before any call
// reuses the registers.
struct StartColour {
    uint32_t rgba[4];
};
StartColour start_colour(const Guest& g) { return {{g.a0(), g.a1(), g.a2(), g.a3()}}; }

// The new colours and duration, the counter from 0.
void write_params(const Guest& g, const StartColour& start) {
    for (uint32_t i = 0; i < 4; i++) {
        g.w8(ss::scene_tint_params + kParStart + i, start.rgba[i]);
        g.w8(ss::scene_tint_params + kParEnd + i, g.arg(4 + i));
    }
    g.w16(ss::scene_tint_params + kParCounter, 0);
    g.w16(ss::scene_tint_params + kParDuration, g.arg(8));
}

// One component of the colour at the counter; a duration of 0 gives the end
// colour at once.
uint32_t component(uint32_t start, uint32_t end, uint32_t counter, uint32_t duration) {
    if (duration == 0) return end;
    const float diff = static_cast<float>(static_cast<int32_t>(end) - static_cast<int32_t>(start));
    const float moved = diff * static_cast<float>(counter) / static_cast<float>(duration);
    return static_cast<uint32_t>(trunc_to_s32(static_cast<float>(start) + moved)) & 0xFF;
}

void put(const Guest& g, uint32_t w0, uint32_t w1) {
    const uint32_t at = g.u32(ss::scene_tint_dl_cursor);
    g.w32(at, w0);
    g.w32(at + 4, w1);
    g.w32(ss::scene_tint_dl_cursor, at + 8);
}

}  // namespace screen_tint_detail

// a0..a3 start R, G, B, A; stack: end R, G, B, A, duration. v0 = 1 when the
// tint's process was created; 0 (nothing written) when the pool was empty.
void scene_screen_tint_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_tint_detail;
    Guest g(rdram, ctx);
    const StartColour start = start_colour(g);
    if (effect_spawn::spawn(rdram, ctx, ss::scene_tint_process_descriptor) == 0) {
        g.ret(0);
        return;
    }
    write_params(g, start);
    g.w32(ss::scene_tint_active, 1);
    g.w32(ss::scene_tint_changing, 1);
    g.w32(ss::scene_tint_restart, 0);
    g.ret(1);
}

// The tint's process removes itself on its next run.
void scene_screen_tint_stop(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::scene_script::scene_tint_active, 0);
}

// v0 = 1 while the colour is still changing.
void scene_screen_tint_changing(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::scene_tint_changing));
}

// As the start, for the running tint: a new change from a new start colour.
// v0 = 0 (nothing written) when no tint is active.
void scene_screen_tint_retarget(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_tint_detail;
    Guest g(rdram, ctx);
    if (g.u32(ss::scene_tint_active) == 0) {
        g.ret(0);
        return;
    }
    write_params(g, start_colour(g));
    g.w32(ss::scene_tint_changing, 1);
    g.w32(ss::scene_tint_restart, 1);
    g.ret(1);
}

// Runs once the display object can be created: an empty list, called as the
// object's material.
void scene_screen_tint_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_tint_detail;
    Guest g(rdram, ctx);
    const uint32_t tint = g.a0(), list = g.a1();
    const uint32_t slot = fx::create_listed(rdram, ctx, tint, ss::scene_tint_object_descriptor, list);
    if (slot == 0) return;
    g.w32(ss::scene_tint_dl_cursor, ss::scene_tint_dl);
    put(g, kEndDl, 0);
    g.w32(slot + fx::kMaterial, sprite_setups::material_word(ss::scene_tint_dl));
    go(rdram, ctx, tint, ss::scene_screen_tint_load);
}

// Takes the parameters of the last start or retarget.
void scene_screen_tint_load(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_tint_detail;
    Guest g(rdram, ctx);
    const uint32_t tint = g.a0();
    for (uint32_t i = 0; i < 4; i++) {
        g.w8(tint + kStart + i, g.u8(ss::scene_tint_params + kParStart + i));
        g.w8(tint + kEnd + i, g.u8(ss::scene_tint_params + kParEnd + i));
    }
    g.w16(tint + kCounter, g.u16(ss::scene_tint_params + kParCounter));
    g.w16(tint + kDuration, g.u16(ss::scene_tint_params + kParDuration));
    go(rdram, ctx, tint, ss::scene_screen_tint_update);
}

// Every frame: ends on a stop, reloads on a retarget, else draws the colour
// at the counter until the counter has passed the duration, and then keeps the
// last list (the end colour).
void scene_screen_tint_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace screen_tint_detail;
    Guest g(rdram, ctx);
    const uint32_t tint = g.a0();
    if (g.u32(ss::scene_tint_active) == 0) {
        g.w32(ss::scene_tint_active, 0);
        g.w32(ss::scene_tint_changing, 0);
        g.w32(ss::scene_tint_restart, 0);
        call(rdram, ctx, sym::process_destroy, tint);
        return;
    }
    if (g.u32(ss::scene_tint_restart) != 0) {
        g.w32(ss::scene_tint_restart, 0);
        go(rdram, ctx, tint, ss::scene_screen_tint_load);
        return;
    }
    const uint32_t counter = g.u16(tint + kCounter), duration = g.u16(tint + kDuration);
    if (duration < counter) {
        g.w32(ss::scene_tint_changing, 0);
        return;
    }
    g.w32(ss::scene_tint_dl_cursor, ss::scene_tint_dl);
    for (const Command& c : kTextureModes) put(g, c.w0, c.w1);
    Command scissor = kScissorLow;
    if (call(rdram, ctx, sym::memory_is_expanded) != 0)
        scissor = call(rdram, ctx, sym::is_hires_mode) == 0 ? kScissorHigh : kScissorHires;
    put(g, scissor.w0, scissor.w1);
    for (const Command& c : kBlend) put(g, c.w0, c.w1);
    uint32_t rgba = 0;
    for (uint32_t i = 0; i < 4; i++)
        rgba = (rgba << 8) | component(g.u8(tint + kStart + i), g.u8(tint + kEnd + i), counter, duration);
    put(g, kPrimColour, rgba);
    put(g, call(rdram, ctx, sym::memory_is_expanded) == 0 ? kFillLow : kFillHigh, 0);
    put(g, kEndDl, 0);
    g.w16(tint + kCounter, counter + 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_screen_tint_start, 0xD8),
    QV_FN(scene_screen_tint_stop, 0xC),
    QV_FN(scene_screen_tint_changing, 0xC),
    QV_FN(scene_screen_tint_retarget, 0xB4),
    QV_FN(scene_screen_tint_setup, 0x84),
    QV_FN(scene_screen_tint_load, 0xA0),
    QV_FN(scene_screen_tint_update, 0x648))
// clang-format on

}  // namespace game::scene_script
