// The boot chain: the first root process, one state a frame, starts the audio
// driver, resets the resource table and queues the start-up files, brings up
// the controller paks, watches START (held from power-on it opens an extra
// process each frame from the eleventh on), and hands over to the game.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::boot_chain {

namespace {

constexpr uint32_t kHeldButtons = sym::pad_record + 0x02;  // controller 1
constexpr uint16_t kStart = 0x1000;
constexpr uint8_t kStartHoldFrames = 11;
// The process the chain waits for before it hands over.
constexpr uint32_t kHandOverBlocker = 0x30000010;

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

}  // namespace

// (a0 = the boot process) Starts the audio driver.
void boot_start_audio(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t self = Guest(rdram, ctx).a0();
    call(rdram, ctx, sym::audio_start);
    go(rdram, ctx, self, sym::boot_reset_resources);
}

// (a0 = the boot process) Empties the resource table and queues the start-up
// file list for the main loop's loading step.
void boot_reset_resources(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t self = Guest(rdram, ctx).a0();
    call(rdram, ctx, sym::resource_table_clear);
    call(rdram, ctx, sym::load_list_register, sym::boot_file_list);
    go(rdram, ctx, self, sym::boot_init_paks);
}

// (a0 = the boot process) Clears the START hold count and initialises the
// paks of all four controller ports.
void boot_init_paks(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    g.w8(sym::start_hold_counter, 0);
    call(rdram, ctx, sym::pak_probe_all);
    go(rdram, ctx, self, sym::boot_watch_start);
}

// (a0 = the boot process) While START is held on controller 1 the 8-bit hold
// count goes up, and from 11 on each frame opens one more root process; once
// it is let go the chain moves on to the hand-over.
void boot_watch_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if ((g.u16(kHeldButtons) & kStart) == 0) {
        go(rdram, ctx, self, sym::boot_hand_over);
        return;
    }
    const uint8_t held = static_cast<uint8_t>(g.u8(sym::start_hold_counter) + 1);
    g.w8(sym::start_hold_counter, held);
    if (held >= kStartHoldFrames) call(rdram, ctx, sym::process_create_root, sym::start_hold_descriptor);
}

// (a0 = the boot process) Waits while a process with the blocker's id exists
// anywhere in the tree, then replaces the boot process by the game's.
void boot_hand_over(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t self = Guest(rdram, ctx).a0();
    if (call(rdram, ctx, sym::process_find_by_id, kHandOverBlocker) != 0) return;
    call(rdram, ctx, sym::process_replace, self, sym::scene_handoff_descriptor);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(boot_start_audio, 0x34),
    QV_FN(boot_reset_resources, 0x40),
    QV_FN(boot_init_paks, 0x3C),
    QV_FN(boot_watch_start, 0x88),
    QV_FN(boot_hand_over, 0x48))
// clang-format on

}  // namespace game::main::boot_chain
