// Controllers: one read of all four controllers per frame into the pad
// records, with the stick folded into four directions and auto-repeat.
#include "game/kit.h"
#include "io.h"
#include "os_entries.h"
#include "pad_record.h"
#include "sym/main.h"

namespace game::boot {

namespace pad_detail {
inline constexpr uint32_t kDemoInputSource = 2;
inline constexpr uint32_t kDemoGameMode = 5;

// Offsets of the locals of pad_init.
inline constexpr uint32_t kLocalQueue = 0x00;
inline constexpr uint32_t kLocalMsg = 0x18;
inline constexpr uint32_t kLocalPattern = 0x1C;
inline constexpr uint32_t kLocalSize = 0x20;

uint16_t stick_directions(int x, int y) {
    uint16_t dirs = 0;
    if (x > kStickThreshold) dirs |= kButtonDRight;
    if (x < -kStickThreshold) dirs |= kButtonDLeft;
    if (y > kStickThreshold) dirs |= kButtonDUp;
    if (y < -kStickThreshold) dirs |= kButtonDDown;
    return dirs;
}
}  // namespace pad_detail

// Start-up: the controller queue, the controllers' status and the records.
void pad_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace pad_detail;
    Guest g(rdram, ctx);
    GuestFrame f(ctx, kLocalSize);
    const uint32_t q = f.addr(kLocalQueue);
    const uint32_t pattern = f.addr(kLocalPattern);
    call(rdram, ctx, sym::osCreateMesgQueue, q, f.addr(kLocalMsg), 1);
    call(rdram, ctx, sym::osSetEventMesg, os::kEventSi, q, 1);
    call(rdram, ctx, sym::init_controllers, q, pattern, sym::cont_status);
    call(rdram, ctx, sym::osCreateMesgQueue, sym::cont_queue, sym::cont_queue_msg, 1);
    call(rdram, ctx, sym::osSetEventMesg, os::kEventSi, sym::cont_queue, 0);
    const uint32_t present = g.u8(pattern);
    for (uint32_t k = 0; k < kNumControllers; k++) {
        call(rdram, ctx, sym::pad_reset_auto_repeat, k);
        const uint8_t error = g.u8(sym::cont_status + sizeof(ContStatus) * k + offsetof(ContStatus, error));
        const bool answered = ((present >> k) & 1) != 0 && (error & kContNoResponse) == 0;
        g.w16(pad_record(k) + offsetof(PadRecord, connected), answered ? 1 : 0);
    }
}

// One read of all four controllers. Every record is rewritten every frame,
// connected or not.
void pad_read(uint8_t* rdram, MipsContext* ctx) {
    using namespace pad_detail;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::start_controller_read, sym::cont_queue);
    call(rdram, ctx, sym::osRecvMesg, sym::cont_queue, 0, os::kBlock);
    call(rdram, ctx, sym::read_controllers_wrapper, sym::cont_pads);
    for (uint32_t k = 0; k < kNumControllers; k++) {
        const uint32_t r = pad_record(k);
        const uint32_t d = sym::cont_pads + sizeof(ContPad) * k;
        const uint16_t now = g.u16(d + offsetof(ContPad, buttons));
        g.w16(r + offsetof(PadRecord, pressed), now & ~g.u16(r + offsetof(PadRecord, held)));
        g.w16(r + offsetof(PadRecord, held), now);
        g.w16(r + offsetof(PadRecord, stick_x), static_cast<uint16_t>(g.s8(d + offsetof(ContPad, stick_x))));
        g.w16(r + offsetof(PadRecord, stick_y), static_cast<uint16_t>(g.s8(d + offsetof(ContPad, stick_y))));
        // A demo scene replaces controller 0's input with its recording.
        if (k == 0 && call(rdram, ctx, sym::input_source_get) == kDemoInputSource &&
            g.u16(kGameMode) == kDemoGameMode) {
            if (call(rdram, ctx, sym::demo_live_get) != 0) {
                call(rdram, ctx, sym::demo_live_tick);
            } else {
                call(rdram, ctx, sym::demo_pad_feed, r);
            }
        }
        const uint16_t dirs =
            stick_directions(g.s16(r + offsetof(PadRecord, stick_x)), g.s16(r + offsetof(PadRecord, stick_y)));
        g.w16(r + offsetof(PadRecord, dirs_pressed), dirs & ~g.u16(r + offsetof(PadRecord, dirs_held)));
        g.w16(r + offsetof(PadRecord, dirs_held), dirs);
        if (g.u32(r + offsetof(PadRecord, repeat_mask)) != 0) call(rdram, ctx, sym::pad_auto_repeat, r);
    }
}

namespace pad_detail {
void set_auto_repeat(const Guest& g, uint32_t k, uint32_t mask, uint32_t delay, uint32_t interval) {
    const uint32_t r = pad_record(k);
    g.w32(r + offsetof(PadRecord, repeat_mask), mask);
    g.w32(r + offsetof(PadRecord, repeat_previous), 0);
    g.w16(r + offsetof(PadRecord, repeat_delay), delay);
    g.w16(r + offsetof(PadRecord, repeat_interval), interval);
    g.w16(r + offsetof(PadRecord, repeat_counter), 0);
    g.w8(r + offsetof(PadRecord, repeating), 0);
}
}  // namespace pad_detail

// (mask, first delay, interval, controller)
void pad_set_auto_repeat(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    pad_detail::set_auto_repeat(g, g.a3() & 0xFF, g.a0(), g.a1(), g.a2());
}

// (controller)
void pad_reset_auto_repeat(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    pad_detail::set_auto_repeat(g, g.a0(), 0, kRepeatDelayDefault, kRepeatIntervalDefault);
}

void pad_reset_auto_repeat_all(uint8_t* rdram, MipsContext* ctx) {
    for (uint32_t k = 0; k < kNumControllers; k++) call(rdram, ctx, sym::pad_reset_auto_repeat, k);
}

// (pad record) One auto-repeat step. Masked inputs held on consecutive frames
// share one counter; once it passes the limit they are reported pressed again.
void pad_auto_repeat(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const bool repeating = g.u8(r + offsetof(PadRecord, repeating)) == 1;
    const uint16_t limit =
        g.u16(r + (repeating ? offsetof(PadRecord, repeat_interval) : offsetof(PadRecord, repeat_delay)));
    const uint32_t now =
        ((uint32_t{g.u16(r + offsetof(PadRecord, dirs_held))} << 16) | g.u16(r + offsetof(PadRecord, held))) &
        g.u32(r + offsetof(PadRecord, repeat_mask));
    uint16_t counter = g.u16(r + offsetof(PadRecord, repeat_counter));
    if ((now & g.u32(r + offsetof(PadRecord, repeat_previous))) == 0) {
        g.w8(r + offsetof(PadRecord, repeating), 0);
        counter = 0;
    } else {
        counter++;
    }
    if (counter > limit) {
        g.w8(r + offsetof(PadRecord, repeating), 1);
        g.w16(r + offsetof(PadRecord, pressed), g.u16(r + offsetof(PadRecord, pressed)) | (now & 0xFFFF));
        g.w16(r + offsetof(PadRecord, dirs_pressed), g.u16(r + offsetof(PadRecord, dirs_pressed)) | (now >> 16));
        counter = 0;
    }
    g.w16(r + offsetof(PadRecord, repeat_counter), counter);
    g.w32(r + offsetof(PadRecord, repeat_previous), now);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(pad_init, 0x104),
    QV_FN(pad_read, 0x1B0),
    QV_FN(pad_set_auto_repeat, 0x44),
    QV_FN(pad_reset_auto_repeat, 0x44),
    QV_FN(pad_reset_auto_repeat_all, 0x40),
    QV_FN(pad_auto_repeat, 0xA4))
// clang-format on

}  // namespace game::boot
