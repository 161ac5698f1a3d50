// Frame sequences: word +0x40 of a display object's record flips through a
// list of model-table entries, each shown for a number of game frames scaled
// by the sequence's speed.
#include "main/object_api/model_table.h"

namespace game::main {

namespace model_sequence_detail {
using namespace model_table_detail;
inline constexpr uint32_t kId = 0x38;         // u16: model-table id of the sequence
inline constexpr uint32_t kNumber = 0x3A;     // u8: entry index + 1, 0 = none
inline constexpr uint32_t kFrame = 0x3B;      // u8: current frame index
inline constexpr uint32_t kCountdown = 0x3C;  // u8: game frames until the next frame
inline constexpr uint32_t kSpeed = 0x3D;      // u8: speed factor x 10
inline constexpr uint32_t kFlags = 0x3E;      // u16
inline constexpr uint32_t kBound = 0x40;      // resolved frame entry
inline constexpr uint32_t kFlagLoop = 0x1, kFlagFinished = 0x2, kFlagHide = 0x4;
inline constexpr uint32_t kFrameSize = 8;
inline constexpr uint32_t kDuration = 4;  // u8 of a frame: 0 end, 0xFF back to frame 0
inline constexpr uint32_t kEnd = 0, kRestart = 0xFF;
inline constexpr uint32_t kProcessMotionFlags = 0x2C, kProcessStatus = 0x30;
inline constexpr uint32_t kMotionSequences = 0x2, kStatusSequenceEnded = 0x20;
inline constexpr uint32_t kFirstSpecialId = 0x1001;
inline constexpr uint32_t kModeLoop = 1, kModeHide = 2;

// Game frames a frame stays shown: duration x speed / 10, never 0.
inline uint32_t countdown(uint32_t duration, uint32_t speed) {
    const float product = static_cast<float>(duration) * static_cast<float>(speed);
    const uint32_t n = static_cast<uint32_t>(trunc_to_s32(static_cast<double>(product) / 10.0)) & 0xFF;
    return n == 0 ? 1 : n;
}
}  // namespace model_sequence_detail

// (process, entry index, speed as float bits, mode, id, list index) Starts
// sequence (entry index + 1) of the id on listed object i, shown.
void model_sequence_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_sequence_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = g.a1(), mode = g.a3();
    const float speed = bits_f32(g.a2());
    const uint32_t id = g.arg(4) & 0xFFFF, i = g.arg(5) & 0xFF;
    g.w8(listed_object(g, i) + kObjectShown, 1);
    const uint32_t rec = record_by_first_object(g, process, i);
    g.w16(rec + kId, id);
    uint32_t flags = g.u16(rec + kFlags);
    flags = mode == kModeLoop ? (flags | kFlagLoop) : (flags & ~kFlagLoop);
    if (mode == kModeHide) flags |= kFlagHide;
    g.w16(rec + kFlags, flags);
    const uint32_t speed_byte = static_cast<uint32_t>(trunc_to_s32(static_cast<double>(speed) * 10.0 * 1.0)) & 0xFF;
    g.w8(rec + kSpeed, speed_byte);
    g.w8(rec + kFrame, 0);
    const uint32_t record = table_record(g, id);
    const uint32_t frames = record_entry(g, record, index);
    g.w8(rec + kCountdown, countdown(g.u8(frames + kDuration), speed_byte));
    g.w8(rec + kNumber, index + 1);
    g.w32(rec + kBound, resolve_entry(rdram, ctx, record, g.u32(frames)));
}

// (process, list index) One game frame of listed object i's sequence.
void model_sequence_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_sequence_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), i = g.a1() & 0xFF;
    const uint32_t rec = model_or_slot_record(g, listed_object(g, i));
    const uint32_t number = g.u8(rec + kNumber);
    if (number == 0) return;
    const uint32_t left = (g.u8(rec + kCountdown) - 1) & 0xFF;
    g.w8(rec + kCountdown, left);
    if (left != 0) return;
    uint32_t frame = (g.u8(rec + kFrame) + 1) & 0xFF;
    g.w8(rec + kFrame, frame);
    const uint32_t id = g.u16(rec + kId);
    if (id >= kFirstSpecialId) {
        call(rdram, ctx, sym::process_list_objects, process);
        g.w8(listed_object(g, i) + kObjectShown, 0);
        g.w32(process + kProcessStatus, g.u32(process + kProcessStatus) | kStatusSequenceEnded);
        return;
    }
    const uint32_t record = table_record(g, id);
    const uint32_t frames = record_entry(g, record, number - 1);
    uint32_t duration = g.u8(frames + kFrameSize * frame + kDuration);
    const uint32_t flags = g.u16(rec + kFlags);
    if (duration == kEnd && (flags & kFlagLoop) == 0) {
        g.w8(rec + kNumber, 0);
        g.w32(process + kProcessStatus, g.u32(process + kProcessStatus) | kStatusSequenceEnded);
        g.w16(rec + kFlags, flags | kFlagFinished);
        if (flags & kFlagHide) g.w8(listed_object(g, i) + kObjectShown, 0);
        return;
    }
    if (duration == kEnd || duration == kRestart) {
        frame = 0;
        g.w8(rec + kFrame, 0);
        duration = g.u8(frames + kDuration);
    }
    g.w8(rec + kCountdown, countdown(duration, g.u8(rec + kSpeed)));
    g.w32(rec + kBound, resolve_entry(rdram, ctx, record, g.u32(frames + kFrameSize * frame)));
}

// (process) Steps every display object of the process once, when its
// sequences are on.
void model_sequence_step_all(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_sequence_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u32(process + kProcessMotionFlags) & kMotionSequences) == 0) return;
    uint32_t i = 0;
    for (uint32_t obj = g.u32(process + kFirstObject); obj != 0; obj = g.u32(obj + kObjectNext)) {
        call(rdram, ctx, sym::model_sequence_step, process, i);
        i = (i + 1) & 0xFF;
    }
}

// (process, id, entry index, speed bits, mode) A start on listed object 0.
void model_sequence_start_first(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t mode = g.arg(4);
    GuestCall(rdram, ctx).stack(4, mode).stack(5, 0).call(sym::model_sequence_start_on);
}

// (process, id, entry index, speed bits, mode, list index) Turns the process's
// sequences on and starts one on listed object i.
void model_sequence_start_on(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_sequence_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), id = g.a1(), index = g.a2(), speed = g.a3();
    const uint32_t mode = g.arg(4), i = g.arg(5);
    g.w32(process + kProcessMotionFlags, g.u32(process + kProcessMotionFlags) | kMotionSequences);
    GuestCall(rdram, ctx)
        .a(0, process)
        .a(1, index)
        .a(2, speed)
        .a(3, mode)
        .stack(4, id)
        .stack(5, i)
        .call(sym::model_sequence_start);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(model_sequence_start, 0x3A8),
    QV_FN(model_sequence_step, 0x39C),
    QV_FN(model_sequence_step_all, 0x6C),
    QV_FN(model_sequence_start_first, 0x30),
    QV_FN(model_sequence_start_on, 0x50))
// clang-format on

}  // namespace game::main
