// The console library's video-interface layer, as game code: the VI manager
// thread that turns the retrace event into the game's retrace messages and
// programs the VI registers, and the calls that choose the mode, blank the
// screen and swap framebuffers.
//
// The layer keeps its state in guest memory in the library's data beside the
// event table (vi_manager_state, up to the VI manager's thread record); the VI registers are the guest words
// at 0xA4400000, which the runtime's VI thread forwards to the renderer.
#include "boot/os/os_calls.h"
#include "game/kit.h"

namespace game::boot {

namespace vi_detail {

inline constexpr uint32_t kState = sym::vi_manager_state;
inline constexpr uint32_t kQueue = kState + 0x00;          // manager's event queue (24 bytes)
inline constexpr uint32_t kQueueMessages = kState + 0x18;  // 5 messages
inline constexpr uint32_t kCurrentFb = kState + 0x30;
inline constexpr uint32_t kNextFb = kState + 0x34;
inline constexpr uint32_t kMode = kState + 0x38;     // OSViMode record address
inline constexpr uint32_t kControl = kState + 0x3C;  // status word with the special features
inline constexpr uint32_t kBlack = kState + 0x40;
inline constexpr uint32_t kEventQueue = kState + 0x44;
inline constexpr uint32_t kEventMessage = kState + 0x48;
inline constexpr uint32_t kEventInterval = kState + 0x4C;
inline constexpr uint32_t kEventCounter = kState + 0x50;
inline constexpr uint32_t kStarted = kState + 0x54;
static_assert(kStarted + 4 <= sym::vi_manager_thread_record);

inline constexpr uint32_t kThread = sym::vi_manager_thread_record;
inline constexpr uint32_t kStackTop = 0x800CE920;
inline constexpr uint32_t kRetraceMessage = 13;

// VI registers.
inline constexpr uint32_t kViRegs = 0xA4400000;
enum ViReg : uint32_t {
    kStatus = 0x00,
    kOrigin = 0x04,
    kWidth = 0x08,
    kIntr = 0x0C,
    kCurrent = 0x10,
    kBurst = 0x14,
    kVSync = 0x18,
    kHSync = 0x1C,
    kLeap = 0x20,
    kHStart = 0x24,
    kVStart = 0x28,
    kVBurst = 0x2C,
    kXScale = 0x30,
    kYScale = 0x34,
};

// OSViMode: type, common registers, then two fields of five words.
enum ModeField : uint32_t {
    kModeCtrl = 0x04,
    kModeWidth = 0x08,
    kModeBurst = 0x0C,
    kModeVSync = 0x10,
    kModeHSync = 0x14,
    kModeLeap = 0x18,
    kModeHStart = 0x1C,
    kModeXScale = 0x20,
    kModeField0 = 0x28,
};
enum FieldWord : uint32_t {
    kFieldOrigin = 0x00,
    kFieldYScale = 0x04,
    kFieldVStart = 0x08,
    kFieldVBurst = 0x0C,
    kFieldVIntr = 0x10
};

// Status-register bits touched by the special features.
inline constexpr uint32_t kCtrlGammaDither = 0x04;
inline constexpr uint32_t kCtrlGamma = 0x08;
inline constexpr uint32_t kCtrlDivot = 0x10;
inline constexpr uint32_t kCtrlDitherFilter = 0x10000;
inline constexpr uint32_t kCtrlTypeMask = 0x3;

void write_registers(const Guest& g) {
    const uint32_t mode = g.u32(kMode);
    if (mode == 0) return;
    uint32_t status = g.u32(kControl);
    if (g.u32(kBlack) != 0) status &= ~kCtrlTypeMask;  // blank: no pixels scanned out
    const uint32_t field = mode + kModeField0;
    g.w32(kViRegs + kOrigin, (g.u32(kCurrentFb) & 0x1FFFFFFF) + g.u32(field + kFieldOrigin));
    g.w32(kViRegs + kWidth, g.u32(mode + kModeWidth));
    g.w32(kViRegs + kIntr, g.u32(field + kFieldVIntr));
    g.w32(kViRegs + kBurst, g.u32(mode + kModeBurst));
    g.w32(kViRegs + kVSync, g.u32(mode + kModeVSync));
    g.w32(kViRegs + kHSync, g.u32(mode + kModeHSync));
    g.w32(kViRegs + kLeap, g.u32(mode + kModeLeap));
    g.w32(kViRegs + kHStart, g.u32(mode + kModeHStart));
    g.w32(kViRegs + kVStart, g.u32(field + kFieldVStart));
    g.w32(kViRegs + kVBurst, g.u32(field + kFieldVBurst));
    g.w32(kViRegs + kXScale, g.u32(mode + kModeXScale));
    g.w32(kViRegs + kYScale, g.u32(field + kFieldYScale));
    g.w32(kViRegs + kStatus, status);
}

}  // namespace vi_detail

using namespace vi_detail;

void vi_manager_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t priority = g.a0();
    if (g.u32(kStarted) != 0) return;
    g.w32(kStarted, 1);
    call(rdram, ctx, sym::osCreateMesgQueue, kQueue, kQueueMessages, 5);
    call(rdram, ctx, sym::osSetEventMesg, os::kEventVi, kQueue, kRetraceMessage);
    os::create_thread(rdram, ctx, kThread, 0, sym::vi_manager_thread, 0, kStackTop, priority);
    call(rdram, ctx, sym::osStartThread, kThread);
}

void vi_manager_thread(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (;;) {
        if (os::recv_mesg(rdram, ctx, kQueue) != kRetraceMessage) continue;
        // The framebuffer chosen for this retrace is on screen from now on.
        g.w32(kCurrentFb, g.u32(kNextFb));
        write_registers(g);
        const uint32_t queue = g.u32(kEventQueue);
        if (queue == 0) continue;
        const uint32_t counter = g.u32(kEventCounter) + 1;
        if (counter >= g.u32(kEventInterval)) {
            g.w32(kEventCounter, 0);
            os::send_mesg(rdram, ctx, queue, g.u32(kEventMessage), os::kNoBlock);
        } else {
            g.w32(kEventCounter, counter);
        }
    }
}

void vi_set_mode(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t mode = g.a0();
    g.w32(kMode, mode);
    g.w32(kControl, g.u32(mode + kModeCtrl));
}

void vi_black(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(kBlack, g.a0() & 0xFF);
}

void vi_set_special_features(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t f = g.a0();
    uint32_t c = g.u32(kControl);
    if (f & 0x01) c |= kCtrlGamma;
    if (f & 0x02) c &= ~kCtrlGamma;
    if (f & 0x04) c |= kCtrlGammaDither;
    if (f & 0x08) c &= ~kCtrlGammaDither;
    if (f & 0x10) c |= kCtrlDivot;
    if (f & 0x20) c &= ~kCtrlDivot;
    if (f & 0x40) c |= kCtrlDitherFilter;
    if (f & 0x80) c &= ~kCtrlDitherFilter;
    g.w32(kControl, c);
}

void vi_set_event(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(kEventQueue, g.a0());
    g.w32(kEventMessage, g.a1());
    g.w32(kEventInterval, g.a2() & 0xFF);
    g.w32(kEventCounter, 0);
}

void vi_get_current_framebuffer(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(kCurrentFb));
}

void vi_get_next_framebuffer(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(kNextFb));
}

void vi_swap_buffer(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(kNextFb, g.a0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(vi_get_next_framebuffer, 0x10),
    QV_FN(vi_black, 0x60),
    QV_FN(vi_set_mode, 0x60),
    QV_FN(vi_swap_buffer, 0x50),
    QV_FN(vi_set_special_features, 0x160),
    QV_FN(vi_set_event, 0x60),
    QV_FN(vi_manager_create, 0x180),
    QV_FN(vi_manager_thread, 0x1A0),
    QV_FN(vi_get_current_framebuffer, 0x10))
// clang-format on

}  // namespace game::boot
