// The input-source options: where the game takes its input from in a scene,
// and the demonstration block that a scene of the play classes resets.
#include "demo_block.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace input_source_detail {
using namespace demo_block;

// Stores the low byte of a0 when it is below `limit`; 1 when stored.
void option_store_below(uint8_t* rdram, MipsContext* ctx, uint32_t address, uint32_t limit) {
    Guest g(rdram, ctx);
    const uint32_t value = g.a0() & 0xFF;
    if (value >= limit) {
        g.ret(0);
        return;
    }
    g.w8(address, value);
    g.ret(1);
}
}  // namespace input_source_detail

// Back to normal play: controller input from the next scene on, no demo,
// and the difficulty a demo parked put back.
void demo_state_reset(uint8_t* rdram, MipsContext* ctx) {
    using namespace input_source_detail;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::input_source_next_set, 1u);
    call(rdram, ctx, sym::input_source_set, 0u);
    call(rdram, ctx, sym::demo_live_set, 0u);
    call(rdram, ctx, sym::demo_number_set, 0u);
    const uint32_t saved = g.u16(kDemoSavedDifficulty);
    if (saved != 0) {
        g.w8(kDifficulty, (saved - 1) & 0xFF);
        g.w16(kDemoSavedDifficulty, 0);
    }
    g.w16(kDemoFrame, 0);
    g.w32(kDemoRecording, 0);
    g.w32(kDemoExtraData, 0);
}

void input_source_next_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(input_source_detail::kInputSourceNext));
}

void input_source_next_set(uint8_t* rdram, MipsContext* ctx) {
    input_source_detail::option_store_below(rdram, ctx, input_source_detail::kInputSourceNext, 5);
}

void input_source_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(input_source_detail::kInputSource));
}

void input_source_set(uint8_t* rdram, MipsContext* ctx) {
    input_source_detail::option_store_below(rdram, ctx, input_source_detail::kInputSource, 5);
}

void demo_live_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(input_source_detail::kDemoLive));
}

void demo_live_set(uint8_t* rdram, MipsContext* ctx) {
    input_source_detail::option_store_below(rdram, ctx, input_source_detail::kDemoLive, 2);
}

void demo_number_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(input_source_detail::kDemoNumber));
}

void demo_number_set(uint8_t* rdram, MipsContext* ctx) {
    input_source_detail::option_store_below(rdram, ctx, input_source_detail::kDemoNumber, 4);
}

// () 1 while a recording is loaded.
void demo_recording_present(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(input_source_detail::kDemoRecording) != 0 ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(demo_state_reset, 0x5C),
    QV_FN(input_source_next_get, 0xC),
    QV_FN(input_source_next_set, 0x2C),
    QV_FN(input_source_get, 0xC),
    QV_FN(input_source_set, 0x2C),
    QV_FN(demo_live_get, 0xC),
    QV_FN(demo_live_set, 0x2C),
    QV_FN(demo_number_get, 0xC),
    QV_FN(demo_number_set, 0x2C),
    QV_FN(demo_recording_present, 0x24))
// clang-format on

}  // namespace game::main
