// The once-per-frame input step: the frame counter, the pad slots of
// game_state filled from the controllers (or a neutral or demo record), and
// the coordinate readout of the camera and the player.
#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace pad_dispatch_detail {
inline constexpr uint32_t kFrameCounter = sym::game_state + 0x30;    // u16
inline constexpr uint32_t kGameMode = sym::game_state + 0x2C;        // u16
inline constexpr uint32_t kNeutralPadCopy = sym::game_state + 0x5C;  // pad record
inline constexpr uint32_t kFourthPad = sym::game_state + 0x7C;
inline constexpr uint32_t kPlayerPad = sym::game_state + 0x9C;
inline constexpr uint32_t kSecondPad = sym::game_state + 0xBC;
inline constexpr uint32_t kLayer0Parent = sym::game_state + 0x40;  // process
inline constexpr uint32_t kPlayerObject = sym::game_state + 0xE0;  // display object
inline constexpr uint32_t kCameraObject = sym::game_state + 0xE8;  // display object
inline constexpr uint32_t kPadRecordSize = 32;
inline constexpr uint32_t kModeNoPlayerInput = 15, kModeFirstController = 5;
inline constexpr uint32_t kModeTwoPlayerA = 10, kModeTwoPlayerB = 11;
inline constexpr uint32_t kSourceNeutral = 0, kSourceDemo = 2;
inline constexpr uint32_t kFirstObject = 0x24, kModelRecord = 0x2C;
// Camera record and player model record fields.
inline constexpr uint32_t kEye = 0x30, kLookAt = 0x3C, kUp = 0x48;
inline constexpr uint32_t kPosition = 0x04, kRotation = 0x10;
inline constexpr int32_t kReadoutX = 20;

inline uint32_t pad_record(uint32_t controller) { return sym::pad_record + kPadRecordSize * controller; }

inline void copy_pad(const Guest& g, uint32_t dst, uint32_t src) {
    for (uint32_t k = 0; k < kPadRecordSize; k += 4) g.w32(dst + k, g.u32(src + k));
}

// The readout's formats, by line, as offsets from the first.
inline constexpr uint32_t kFormat[] = {0x00, 0x04, 0x08, 0x0C, 0x24, 0x3C, 0x54, 0x70, 0x84, 0x98, 0xB0};

// A float shown as its whole part and its tenth digit; the sign goes with the
// whole part only.
inline void push_tenths(std::vector<uint32_t>& v, float x) {
    v.push_back(static_cast<uint32_t>(trunc_to_s32(x)));
    v.push_back(static_cast<uint32_t>(trunc_to_s32(static_cast<double>(std::fabs(x)) * 10.0) % 10));
}

inline void print_line(uint8_t* rdram, MipsContext* ctx, uint32_t line, uint32_t slot, int32_t y,
                       const std::vector<uint32_t>& values) {
    GuestCall c(rdram, ctx);
    c.a(0, slot).a(1, kReadoutX).a(2, static_cast<uint32_t>(y)).a(3, sym::readout_formats + kFormat[line]);
    for (size_t k = 0; k < values.size(); k++) c.stack(4 + static_cast<unsigned>(k), values[k]);
    c.call(sym::text_slot_printf);
}

inline float ground_distance(uint8_t* rdram, MipsContext* ctx, float x0, float z0, float x1, float z1) {
    const float dx = x0 - x1, dz = z0 - z1;
    return GuestCall(rdram, ctx).f12(dx * dx + dz * dz).call(sym::math_sqrtf).f0();
}

inline uint32_t s32_word(int32_t v) { return static_cast<uint32_t>(v); }

// Positions and angles of the camera and the player, into the text slots.
inline void write_readout(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t cam = g.u32(g.u32(kCameraObject) + kModelRecord);
    const uint32_t player = g.u32(g.u32(kPlayerObject) + kModelRecord);
    const float ex = g.f32(cam + kEye), ey = g.f32(cam + kEye + 4), ez = g.f32(cam + kEye + 8);
    const float lx = g.f32(cam + kLookAt), ly = g.f32(cam + kLookAt + 4), lz = g.f32(cam + kLookAt + 8);
    const float px = g.f32(player + kPosition), py = g.f32(player + kPosition + 4), pz = g.f32(player + kPosition + 8);
    print_line(rdram, ctx, 0, 8, 50, {});
    print_line(rdram, ctx, 1, 9, 50, {});
    print_line(rdram, ctx, 2, 10, 50, {});
    std::vector<uint32_t> v;
    push_tenths(v, ex);
    push_tenths(v, ey);
    push_tenths(v, ez);
    print_line(rdram, ctx, 3, 2, 50, v);
    v.clear();
    push_tenths(v, lx);
    push_tenths(v, ly);
    push_tenths(v, lz);
    print_line(rdram, ctx, 4, 3, 60, v);

    GuestFrame f(ctx, 8);
    call(rdram, ctx, sym::camera_get_angles, f.addr(0), f.addr(2));
    call(rdram, ctx, sym::camera_get_roll, f.addr(4));
    const int32_t cam_heading = g.s16(f.addr(0)), cam_pitch = g.s16(f.addr(2)), roll = g.s16(f.addr(4));
    const int32_t heading = (2048 - g.s16(player + kRotation + 2)) & 0x1FFF;
    int32_t relative = (heading - cam_heading) & 0x1FFF;
    if (relative >= 0x1000) relative -= 0x2000;
    print_line(rdram, ctx, 5, 4, 70,
               {s32_word(cam_heading), s32_word(cam_pitch), s32_word(heading), s32_word(relative)});

    v.clear();
    push_tenths(v, ground_distance(rdram, ctx, ex, ez, lx, lz));
    push_tenths(v, ground_distance(rdram, ctx, ex, ez, px, pz));
    print_line(rdram, ctx, 6, 5, 80, v);
    v.clear();
    for (uint32_t k = 0; k < 12; k += 4) v.push_back(s32_word(trunc_to_s32(g.f32(cam + kUp + k) * 1000.0f)));
    v.push_back(s32_word(roll));
    print_line(rdram, ctx, 7, 6, 90, v);
    const uint32_t area = (call(rdram, ctx, sym::current_area_code) >> 8) & 0xFF;
    const uint32_t part = call(rdram, ctx, sym::current_area_code) & 0xFF;
    print_line(rdram, ctx, 8, 7, 100, {area, part});
    v.clear();
    push_tenths(v, px);
    push_tenths(v, py);
    push_tenths(v, pz);
    print_line(rdram, ctx, 9, 0, 30, v);
    print_line(rdram, ctx, 10, 1, 40,
               {s32_word(g.s16(player + kRotation)), s32_word(g.s16(player + kRotation + 2) & 0x1FFF),
                s32_word(g.s16(player + kRotation + 4))});
}
}  // namespace pad_dispatch_detail

// () Advances the frame counter, fills the pad slots and writes the
// coordinate readout while layer 0's process has a display object.
void pad_dispatch(uint8_t* rdram, MipsContext* ctx) {
    using namespace pad_dispatch_detail;
    Guest g(rdram, ctx);
    g.w16(kFrameCounter, g.u16(kFrameCounter) + 1);
    const uint32_t mode = g.u16(kGameMode);
    if (mode == kModeFirstController) {
        copy_pad(g, kPlayerPad, pad_record(0));
    } else if (mode != kModeNoPlayerInput) {
        const uint32_t source = call(rdram, ctx, sym::input_source_get);
        if (source == kSourceNeutral) {
            copy_pad(g, kPlayerPad, sym::neutral_pad);
        } else if (source == kSourceDemo) {
            if (call(rdram, ctx, sym::demo_live_get) != 0) {
                copy_pad(g, kPlayerPad, pad_record(0));
                call(rdram, ctx, sym::demo_live_tick);
            } else {
                call(rdram, ctx, sym::demo_pad_feed, kPlayerPad);
            }
        } else {
            copy_pad(g, kPlayerPad, pad_record(0));
        }
    }
    const uint32_t mode_now = g.u16(kGameMode);
    if (mode_now == kModeTwoPlayerA || mode_now == kModeTwoPlayerB) copy_pad(g, kSecondPad, pad_record(1));
    copy_pad(g, kFourthPad, pad_record(3));
    copy_pad(g, kNeutralPadCopy, sym::neutral_pad);

    if (g.u32(g.u32(kLayer0Parent) + kFirstObject) == 0) {
        g.w32(sym::readout_idle_frames, g.u32(sym::readout_idle_frames) + 1);
        return;
    }
    write_readout(rdram, ctx);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(pad_dispatch, 0xAF0))
// clang-format on

}  // namespace game::main
