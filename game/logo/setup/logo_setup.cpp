// The boot logo screen's set-up: the screen object with its display-list
// buffer, the video features, the start sound, the logo state and the first
// display list. Also the overlay's one-object process.
#include "game/kit.h"
#include "sym/logo.h"
#include "sym/main.h"

namespace game::logo::setup {

namespace {

constexpr uint32_t kDisplayListBytes = 376;  // 47 commands of 8 bytes
constexpr uint32_t kModelRecord = 0x2C;      // word of a display object
constexpr uint32_t kObjectU28 = 0x28;        // u16 of a display object
// Model record fields.
constexpr uint32_t kResourceId = 0x00;   // u16
constexpr uint32_t kDisplayList = 0x28;  // word
constexpr uint32_t kDataAddressBit = 0x40000000;
// Video special features: gamma off, gamma dithering on.
constexpr uint32_t kGammaOff = 0x02, kGammaDitherOn = 0x04;
constexpr uint32_t kStartSound = 1;
constexpr uint32_t kInputLockFrames = 20;

}  // namespace

// (process, list) The empty state.
void handler_nop(uint8_t*, MipsContext*) {}

// (process) One display object of the overlay's descriptor; the process then idles.
void logo_object_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::object_create, process, sym::logo::logo_object_descriptor);
    call(rdram, ctx, sym::process_goto, process, sym::logo::handler_nop);
}

// (process, list) Sets the logo screen up and goes to its per-frame state.
void logo_screen_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t object = call(rdram, ctx, sym::object_create, process, sym::spawn_model_object_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t buffer = call(rdram, ctx, sym::heap_alloc_zeroed, kDisplayListBytes);
    g.w32(sym::logo::logo_dl_buffer, buffer);
    // The screen object draws whatever list the buffer holds. Without an
    // object there is nothing to hang the buffer on.
    if (object != 0) {
        const uint32_t listed = g.u32(sym::process_object_list);
        const uint32_t rec = g.u32(listed + kModelRecord);
        if (buffer != 0) {
            g.w32(rec + kDisplayList, buffer | kDataAddressBit);
            g.w16(rec + kResourceId, 0);
        }
        g.w16(listed + kObjectU28, 2);
    }
    call(rdram, ctx, sym::vi_set_special_features, kGammaOff | kGammaDitherOn);
    call(rdram, ctx, sym::sound_play, kStartSound);

    g.w8(sym::logo::logo_done, 0);
    g.w32(sym::logo::logo_a_counter, 0);
    g.w32(sym::logo::logo_a_phase, 0);
    g.w8(sym::logo::logo_a_alpha, 0);
    g.w32(sym::logo::logo_b_counter, 0);
    g.w32(sym::logo::logo_input_lock, kInputLockFrames);
    g.w32(sym::logo::logo_b_phase, 0);
    g.w8(sym::logo::logo_b_alpha, 0);

    // The first list; with no buffer there is nowhere to build it.
    if (buffer != 0) call(rdram, ctx, sym::logo::logo_build_display_list, 0, buffer);
    call(rdram, ctx, sym::process_goto, process, sym::logo::logo_screen_frame);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_55,
    QV_FN(logo_object_init, 0x3C),
    QV_FN(handler_nop, 0xC),
    QV_FN(logo_screen_init, 0xEC))
// clang-format on

}  // namespace game::logo::setup
