// The camera path player: prerecorded paths of per-frame offsets that move
// eye and look-at target together, so the camera drifts without turning.
// Paths stack up to eight deep; the camera module plays one step of the top
// path each frame, and when the top path reaches its end record it is popped
// and the path below goes on from the step it had reached.
#include "game/kit.h"
#include "script_library/camera/camera_view.h"
#include "sym/script_library.h"

namespace game::script_library {

namespace camera_path_player_detail {

namespace lib = sym::script_library;
namespace cv = camera_view;

constexpr int32_t kStackDepth = 8;

// camera_path_slot.
constexpr uint32_t kSlotSize = 16;
constexpr uint32_t kSlotPath = 0x0, kSlotStep = 0x4;  // s32

// camera_path_step.
constexpr uint32_t kStepSize = 16;
constexpr uint32_t kStepEndMark = 0x0;  // u32
constexpr uint32_t kStepOffset = 0x4;   // x, y, z floats
constexpr uint32_t kEndRecord = 1;

// Squared eye-to-target distance that leaves a scaled step as it is.
constexpr float kScaleDistance = 400.0f;

constexpr uint32_t slot(int32_t i) { return lib::camera_path_stack + kSlotSize * static_cast<uint32_t>(i); }

// The paths of the table: its leading non-zero words.
int32_t path_count(const Guest& g) {
    int32_t n = 0;
    while (g.u32(lib::camera_path_table + 4 * static_cast<uint32_t>(n)) != 0) n++;
    return n;
}

}  // namespace camera_path_player_detail

// a0 path index, a1 scaling flag: the path goes on top of the stack from its
// first step (with eight paths stacked it is dropped). The scaling flag is
// taken in either case and applies to whichever path plays on top.
void camera_path_push(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_path_player_detail;
    Guest g(rdram, ctx);
    const int32_t count = g.s32(lib::camera_path_count);
    if (count < kStackDepth) {
        g.w32(slot(count) + kSlotPath, g.a0());
        g.w32(slot(count) + kSlotStep, 0);
        g.w32(lib::camera_path_count, static_cast<uint32_t>(count + 1));
    }
    g.w32(lib::camera_path_scaling, g.a1());
}

// One frame of the top path: its current step's offset is added to eye and
// target (times the squared eye-to-target distance over 400 while the scaling
// flag is set, measured before the step) and the path goes on to its next
// step. A path found at its end is popped and nothing moves that frame.
void camera_path_advance(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_path_player_detail;
    Guest g(rdram, ctx);
    const int32_t count = g.s32(lib::camera_path_count);
    if (count == 0 || count >= kStackDepth + 1) return;
    const uint32_t step = GuestCall(rdram, ctx).call(lib::camera_path_current).v0();
    float scale = 1.0f;
    if (g.u32(lib::camera_path_scaling) != 0) {
        const float dx = cv::get(g, cv::kTarget + 0) - cv::get(g, cv::kEye + 0);
        const float dy = cv::get(g, cv::kTarget + 4) - cv::get(g, cv::kEye + 4);
        const float dz = cv::get(g, cv::kTarget + 8) - cv::get(g, cv::kEye + 8);
        scale = (dx * dx + dy * dy + dz * dz) / kScaleDistance;
    }
    if (step == 0) return;
    for (uint32_t field : {cv::kEye, cv::kTarget}) {
        for (uint32_t i = 0; i < 3; i++) {
            const float offset = g.f32(step + kStepOffset + 4 * i);
            cv::set(g, field + 4 * i, cv::get(g, field + 4 * i) + offset * scale);
        }
    }
    const uint32_t top = slot(g.s32(lib::camera_path_count) - 1);
    g.w32(top + kSlotStep, g.u32(top + kSlotStep) + 1);
}

// v0 = the top path's current step record, or 0: with no path stacked, with
// a top entry that names no path or a step beyond its path's end record
// (the stack is then left as it is), and when the current record is an end
// record, which pops the path.
void camera_path_current(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_path_player_detail;
    Guest g(rdram, ctx);
    const int32_t count = g.s32(lib::camera_path_count);
    if (count < 1 || count > kStackDepth) {
        g.ret(0);
        return;
    }
    const uint32_t path = g.u32(slot(count - 1) + kSlotPath);
    const uint32_t index = g.u32(slot(count - 1) + kSlotStep);
    if (call(rdram, ctx, lib::camera_path_step_valid, path, index) == 0) {
        g.ret(0);
        return;
    }
    const uint32_t record = g.u32(lib::camera_path_table + 4 * path) + kStepSize * index;
    if (g.u32(record + kStepEndMark) != 0) {
        g.w32(lib::camera_path_count, static_cast<uint32_t>(count - 1));
        g.ret(0);
        return;
    }
    g.ret(record);
}

// a0 path index, a1 step index: v0 = 1 when the path is in the table and the
// step is not beyond its end record (the first record marked 1), else 0.
void camera_path_step_valid(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_path_player_detail;
    Guest g(rdram, ctx);
    const int32_t path = static_cast<int32_t>(g.a0()), step = static_cast<int32_t>(g.a1());
    if (path >= path_count(g)) {
        g.ret(0);
        return;
    }
    const uint32_t records = g.u32(lib::camera_path_table + 4 * static_cast<uint32_t>(path));
    int32_t end = 0;
    while (g.u32(records + kStepSize * static_cast<uint32_t>(end) + kStepEndMark) != kEndRecord) end++;
    g.ret(step <= end ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_100,
    QV_FN(camera_path_push, 0x64),
    QV_FN(camera_path_advance, 0x178),
    QV_FN(camera_path_current, 0xAC),
    QV_FN(camera_path_step_valid, 0xAC))
// clang-format on

}  // namespace game::script_library
