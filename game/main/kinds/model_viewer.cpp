// The model viewer: a kind actor driven by controller 1 that animates its
// model, browses models, clips, frames and playback rate with the buttons,
// prints the current values and walks the model around with the stick.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace model_viewer {

// Fields of a part_anim_state.
constexpr uint32_t kAnimId = 0x00;
constexpr uint32_t kFrame = 0x04;  // u16
constexpr uint32_t kFlags = 0x06;  // u16 viewer flags
constexpr uint32_t kRate = 0x08;   // float

constexpr uint32_t kBodyState = 0x1C;    // of a model_animation record
constexpr uint32_t kAnimRecord = 0x5C;   // of a process record
constexpr uint32_t kModelRecord = 0x2C;  // of a display object
constexpr uint32_t kPartFrame = 0x60;    // u16 of a part model record
constexpr uint32_t kPosX = 0x04, kPosZ = 0x0C, kYaw = 0x12;

constexpr uint32_t kRowSize = 6;
constexpr uint32_t kRows = 10;
constexpr uint32_t kRowClips = 2;

constexpr uint32_t kPadSize = 32;
constexpr uint32_t kPadPressed = 0x04, kPadStickX = 0x06, kPadStickY = 0x08;
constexpr uint32_t kCameraYaw = 0x232;  // s16 of game_state

constexpr uint32_t kButtonA = 0x8000, kButtonB = 0x4000, kButtonZ = 0x2000, kButtonStart = 0x1000;
constexpr uint32_t kDpadUp = 0x0800, kDpadDown = 0x0400, kDpadLeft = 0x0200, kDpadRight = 0x0100;
constexpr uint32_t kButtonR = 0x0010, kCUp = 0x0008, kCDown = 0x0004, kCLeft = 0x0002, kCRight = 0x0001;

// Viewer flags and the model bits they mirror.
constexpr uint32_t kFrameStepping = 0x0001;
constexpr uint32_t kFlagR = 0x0002;
constexpr uint32_t kFlagB = 0x0010;
constexpr uint32_t kToggle = 3;  // object_tree_model_flags operation

constexpr float kSlowest = 1.0f / 256.0f;
constexpr double kRateStep = 1.0 / 64.0;

// The row of the viewer table whose model id is id, or kRows when none is.
uint32_t find_row(const Guest& g, uint32_t id) {
    uint32_t i = 0;
    while (i < kRows && g.u16(sym::model_viewer_table + kRowSize * i) != id) i++;
    return i;
}

// Stores the state into parts 0 to 24.
void apply(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t state) {
    const Guest g(rdram, ctx);
    call(rdram, ctx, sym::model_set_parts_vec3_24, list, g.u32(state), g.u32(state + 4), g.u32(state + 8));
}

void print(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t y, uint32_t format, uint32_t a, uint32_t b) {
    GuestCall c(rdram, ctx);
    c.a(0, slot).a(1, 20).a(2, y).a(3, format).stack(4, a).stack(5, b).call(sym::text_slot_printf);
}

}  // namespace model_viewer

// (list, state) The viewer's button rules on a part_anim_state, each frame:
// Start moves to the next model of the viewer table, the two lines are
// printed, the D-pad browses clips and frames, R, B and A toggle model bits,
// and the C buttons and Z set the rate.
void model_viewer_pad(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_viewer;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), state = g.a1();
    const uint32_t pressed = g.u16(sym::pad_record + kPadPressed);

    if (pressed & kButtonStart) {
        const uint32_t row = find_row(g, g.u32(state + kAnimId) >> 16);
        const uint32_t next = row + 1 < kRows ? row + 1 : 0;
        g.w32(state + kAnimId, static_cast<uint32_t>(g.u16(sym::model_viewer_table + kRowSize * next)) << 16);
        g.w16(state + kFrame, 0);
        call(rdram, ctx, sym::model_set_parts_vec3_18, list, g.u32(state), g.u32(state + 4), g.u32(state + 8));
    }

    // A model id the table does not hold has no clips to browse: clip 0 stays.
    const uint32_t row = find_row(g, g.u32(state + kAnimId) >> 16);
    const uint32_t clips = row < kRows ? g.u16(sym::model_viewer_table + kRowSize * row + kRowClips) : 0;
    print(rdram, ctx, 9, 160, sym::model_viewer_clip_format, g.u32(state + kAnimId), clips);
    const float shown_rate = g.f32(state + kRate) * 100.0f;
    print(rdram, ctx, 10, 170, sym::model_viewer_frame_format, g.u16(state + kFrame),
          static_cast<uint32_t>(trunc_to_s32(shown_rate)) & 0xFFFF);

    const auto set_clip = [&](uint32_t clip) {
        g.w32(state + kAnimId, (g.u32(state + kAnimId) & 0xFFFF0000u) | (clip & 0xFFFF));
        g.w16(state + kFrame, 0);
        apply(rdram, ctx, list, state);
    };
    const uint32_t clip = g.u32(state + kAnimId) & 0xFFFF;
    if (pressed & kDpadUp) {
        set_clip(clip != 0 ? clip - 1 : (clips != 0 ? clips - 1 : 0));
    } else if (pressed & kDpadDown) {
        set_clip(clips != 0 && clip < clips - 1 ? clip + 1 : 0);
    }

    const uint32_t root = g.u32(list);
    const auto toggle = [&](uint32_t bit) {
        g.w16(state + kFlags, g.u16(state + kFlags) ^ bit);
        call(rdram, ctx, sym::object_tree_model_flags, root, bit, kToggle, 0);
    };
    if (pressed & kButtonR) toggle(kFlagR);
    if (pressed & kButtonB) toggle(kFlagB);
    if (pressed & kButtonA) toggle(kFrameStepping);

    if (g.u16(state + kFlags) & kFrameStepping) {
        uint32_t frame = g.u16(g.u32(g.u32(list + 4) + kModelRecord) + kPartFrame);
        if (pressed & kDpadLeft) {
            if (frame != 0) frame--;
        } else if (pressed & kDpadRight) {
            frame++;
        }
        g.w16(state + kFrame, frame);
        apply(rdram, ctx, list, state);
    }

    const auto set_rate = [&](float rate) {
        g.wf32(state + kRate, rate);
        apply(rdram, ctx, list, state);
    };
    float rate = g.f32(state + kRate);
    if (pressed & kCLeft) {
        set_rate(rate > 0.0f ? static_cast<float>(static_cast<double>(rate) - kRateStep) : rate);
    } else if (pressed & kCRight) {
        set_rate(rate > 0.0f ? static_cast<float>(static_cast<double>(rate) + kRateStep) : kSlowest);
    }
    rate = g.f32(state + kRate);
    if (pressed & kCUp) {
        set_rate(rate > 0.0f ? rate * 0.5f : rate);
    } else if (pressed & kCDown) {
        set_rate(rate > 0.0f ? rate * 2.0f : kSlowest);
    }
    if (pressed & kButtonZ) set_rate(1.0f);
}

// (list, controller) Walks part 0 by the controller's stick, relative to the
// camera's horizontal angle, and turns it to face the way it walks.
void model_move_by_stick(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_viewer;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), controller = g.a1() & 0xFFFF;
    const uint32_t pad = sym::pad_record + kPadSize * controller;
    const int32_t sx = -g.s16(pad + kPadStickX) / 20;
    const int32_t sy = g.s16(pad + kPadStickY) / 20;
    if (sx == 0 && sy == 0) return;
    const float x = static_cast<float>(sx), y = static_cast<float>(sy);
    const uint32_t a = (0x2800u - static_cast<uint32_t>(g.s16(sym::game_state + kCameraYaw))) & 0x1FFF;

    const uint32_t model = g.u32(g.u32(list) + kModelRecord);
    GuestCall c(rdram, ctx);
    const uint32_t heading = c.f12(x).f14(y).call(sym::angle_atan2).v0();
    g.w16(model + kYaw, heading + a);
    const float s = c.a(0, a).call(sym::angle_sin).f0();
    const float co = c.a(0, a).call(sym::angle_cos).f0();
    g.wf32(model + kPosX, g.f32(model + kPosX) + (y * s + x * co));
    g.wf32(model + kPosZ, g.f32(model + kPosZ) + (y * co - x * s));
}

// (process, list) The viewer's frame: animate, the button rules on the
// body's state, then the stick of controller 1.
void model_viewer_frame(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_viewer;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t record = g.u32(process + kAnimRecord);
    call(rdram, ctx, sym::model_animate, list, record);
    call(rdram, ctx, sym::model_viewer_pad, list, record + kBodyState);
    call(rdram, ctx, sym::model_move_by_stick, list, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(model_move_by_stick, 0x1EC),
    QV_FN(model_viewer_pad, 0x600),
    QV_FN(model_viewer_frame, 0x4C))
// clang-format on

}  // namespace game::main
