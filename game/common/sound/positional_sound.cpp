// The positional sound: a sound effect heard as if from a point of the world,
// its volume falling with the distance from the camera's eye and its pan
// following the point's direction from the camera's view.
#include "game/kit.h"
#include "sym/common.h"

namespace game::common::sound {

namespace {

// game_state: the camera's display object; its record's eye and look-at point.
constexpr uint32_t kPositionalCameraObject = 0xE8;
constexpr uint32_t kPositionalObjectRecord = 0x2C;
constexpr uint32_t kPositionalEye = 0x30, kPositionalLookX = 0x3C, kPositionalLookZ = 0x44;
// Closer than this the volume is the near volume.
constexpr double kPositionalNear = 21.0;
constexpr int32_t kPositionalNearVolume = 200;
constexpr float kPositionalLoudest = 255.0f;
constexpr double kPositionalPanCentre = 64.0;

uint32_t positional_camera(const Guest& g) {
    return g.u32(g.u32(sym::game_state + kPositionalCameraObject) + kPositionalObjectRecord);
}
uint32_t positional_angle(uint8_t* rdram, MipsContext* ctx, float a, float b) {
    return GuestCall(rdram, ctx).f12(a).f14(b).call(sym::angle_atan2).v0();
}

}  // namespace

void sound_play_at(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = bits_f32(g.a0()), y = bits_f32(g.a1()), z = bits_f32(g.a2());
    const uint32_t id = g.a3() & 0xFFFF;
    float k = bits_f32(g.arg(4));
    if (id == 0) return;

    uint32_t camera = positional_camera(g);
    const float dx = x - g.f32(camera + kPositionalEye);
    const float dy = y - g.f32(camera + kPositionalEye + 4);
    camera = positional_camera(g);
    const float dz = z - g.f32(camera + kPositionalEye + 8);
    const float d = GuestCall(rdram, ctx).f12((dy * dy + dx * dx) + dz * dz).call(sym::math_sqrtf).f0();

    int32_t volume = kPositionalNearVolume;
    if (!(static_cast<double>(d) < kPositionalNear)) {
        const double scaled = g.D(sym::common::sound_volume_scale) /
                              (g.D(sym::common::sound_volume_distance_offset) + static_cast<double>(d));
        volume = trunc_to_s32(scaled) & 0xFF;
    }
    if (k < 0.0f) k = 0.0f;
    float level = static_cast<float>(volume) * k;
    if (static_cast<double>(level) > g.D(sym::common::sound_volume_limit)) level = kPositionalLoudest;

    camera = positional_camera(g);
    const uint32_t source =
        positional_angle(rdram, ctx, z - g.f32(camera + kPositionalEye + 8), x - g.f32(camera + kPositionalEye));
    camera = positional_camera(g);
    const float eye_x = g.f32(camera + kPositionalEye), eye_z = g.f32(camera + kPositionalEye + 8);
    const uint32_t view = positional_angle(rdram, ctx, g.f32(camera + kPositionalLookZ) - eye_z,
                                           g.f32(camera + kPositionalLookX) - eye_x);
    const int16_t relative = static_cast<int16_t>(source - view);
    int32_t folded = relative & 0x1FFF;
    if ((relative & 0x1000) != 0) folded = static_cast<int16_t>(folded | 0xE000);
    const float sine = GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(folded)).call(sym::angle_sin).f0();

    const double pan_value = kPositionalPanCentre + static_cast<double>(sine) * g.D(sym::common::sound_pan_scale);
    const uint32_t pan = pan_value < 0.0 ? 0xFF : static_cast<uint32_t>(trunc_to_s32(pan_value)) & 0xFF;
    call(rdram, ctx, sym::sound_queue_post, id, pan, static_cast<uint32_t>(trunc_to_s32(level)) & 0xFF);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(sound_play_at, 0x28C))
// clang-format on

}  // namespace game::common::sound
