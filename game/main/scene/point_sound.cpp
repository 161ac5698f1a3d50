// A sound effect heard from a point of the world: its volume falls with the
// distance from the camera's eye and its pan follows the point's direction
// against the view direction.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace point_sound {
constexpr double kNear = 21.0;
constexpr uint32_t kFullVolume = 200;
constexpr float kVolumeCeiling = 255.0f;
constexpr double kPanCentre = 64.0;
}  // namespace point_sound

// x (f12), y (f14), z (a2 as float bits), sound id (a3), volume factor and
// distance factor (arguments 4 and 5 as float bits). Returns 1.
void sound_play_at_point(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14(), z = bits_f32(g.a2());
    const uint32_t id = g.a3() & 0xFFFF;
    const float volume_factor = bits_f32(g.arg(4)), distance_factor = bits_f32(g.arg(5));
    if (id == 0) {
        g.ret(1);
        return;
    }
    const uint32_t cam = g.u32(g.u32(sym::game_state + 0xE8) + 0x2C);
    const float ex = g.f32(cam + 0x30), ey = g.f32(cam + 0x34), ez = g.f32(cam + 0x38);
    const float lx = g.f32(cam + 0x3C), lz = g.f32(cam + 0x44);

    const float dx = ex - x, dy = ey - y, dz = ez - z;
    GuestCall c(rdram, ctx);
    const float sum = dx * dx + dy * dy + dz * dz;
    const float d = c.f12(sum).call(sym::math_sqrtf).f0();
    const float s = distance_factor * d;
    uint32_t v = point_sound::kFullVolume;
    if (!(static_cast<double>(s) < point_sound::kNear)) {
        const double q = g.D(sym::point_sound_volume_scale) / (g.D(sym::point_sound_volume_offset) + s);
        v = static_cast<uint32_t>(trunc_to_s32(q)) & 0xFF;
    }
    const float f = volume_factor < 0.0f ? 0.0f : volume_factor;
    float loud = static_cast<float>(v) * f;
    if (static_cast<double>(loud) > g.D(sym::point_sound_volume_ceiling)) loud = point_sound::kVolumeCeiling;

    const uint32_t a = c.f12(z - ez).f14(x - ex).call(sym::angle_atan2).v0();
    const uint32_t b = c.f12(lz - ez).f14(lx - ex).call(sym::angle_atan2).v0();
    uint32_t delta = (a - b) & 0x1FFF;
    if (delta & 0x1000) delta |= 0xFFFFE000u;
    const float sine = c.a(0, delta).call(sym::angle_sin).f0();
    int32_t pan = trunc_to_s32(point_sound::kPanCentre + g.D(sym::point_sound_pan_width) * static_cast<double>(sine));
    if (pan < 0) pan = 255;
    const uint32_t volume = static_cast<uint32_t>(trunc_to_s32(loud)) & 0xFF;
    call(rdram, ctx, sym::sound_queue_post, id, static_cast<uint32_t>(pan) & 0xFF, volume);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(sound_play_at_point, 0x200))
// clang-format on

}  // namespace game::main
