// The scene library's sound services: plain sound effects, requests on the
// sound system's request ring, sounds placed in the scene (volume from their
// distance to the camera's eye, pan from their direction against the
// camera's line of sight), and one repeating sound moved along a straight line.
#include "game/kit.h"
#include "script_library/camera/camera_view.h"
#include "sym/boot.h"
#include "sym/script_library.h"

namespace game::script_library {

namespace scene_sound_services_detail {

// The near zone: closer than this (scaled) distance a sound plays at kNearVolume.
constexpr float kNearDistance = 21.0f;
constexpr uint32_t kNearVolume = 200;
constexpr float kDistanceOffset = 178.0f;
constexpr float kMaxVolume = 255.0f;
constexpr double kPanCentre = 64.0;

// The moving-sound record.
constexpr uint32_t kStart = 0;  // x, y, z
constexpr uint32_t kEnd = 12;   // x, y, z
constexpr uint32_t kDuration = 24;
constexpr uint32_t kSoundId = 28;
constexpr uint32_t kBeatA = 32;
constexpr uint32_t kBeatB = 36;
constexpr uint32_t kBeatPeriod = 40;
constexpr uint32_t kElapsed = 44;
constexpr uint32_t kBeatCounter = 48;

uint32_t atan2_angle(uint8_t* rdram, MipsContext* ctx, float a, float b) {
    GuestCall c(rdram, ctx);
    return c.f12(a).f14(b).call(sym::angle_atan2).v0();
}

}  // namespace scene_sound_services_detail

void scene_sound_play(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::sound_play, g.a0() & 0xFFFF);
}

// Queues a0 on the sound system's request ring.
void scene_sound_request(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::sound_list_add_id, g.a0() & 0xFFFF);
}

void scene_sound_is_playing(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::sound_is_playing, g.a0() & 0xFFFF) != 0 ? 1 : 0);
}

// 1 while requests wait in the request ring (a0 is not read).
void scene_sound_requests_pending(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::sound_list_remaining, 0) != 0 ? 1 : 0);
}

// Plays sound a3 at the point (f12, f14, a2) with gain sp+16 and distance
// scale sp+20.
void scene_sound_play_at(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_sound_services_detail;
    namespace view = camera_view;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14(), z = bits_f32(g.a2());
    const uint32_t id = g.a3() & 0xFFFF;
    float gain = bits_f32(g.arg(4));
    const float scale = bits_f32(g.arg(5));
    if (gain < 0.0f) gain = 0.0f;

    const float ex = view::get(g, view::kEye), ey = view::get(g, view::kEye + 4), ez = view::get(g, view::kEye + 8);
    const float dx = x - ex, dy = y - ey, dz = z - ez;
    const float sum = dy * dy + dx * dx + dz * dz;
    GuestCall c(rdram, ctx);
    const float dist = c.f12(sum).call(sym::math_sqrtf).f0();
    const float a = scale * dist;

    uint32_t volume = d::kNearVolume;
    if (!(a < d::kNearDistance)) {
        float v = (g.f32(sym::script_library::scene_sound_volume_numerator) / (d::kDistanceOffset + a)) * gain;
        if (v > d::kMaxVolume) v = d::kMaxVolume;
        volume = static_cast<uint32_t>(trunc_to_s32(v)) & 0xFF;
    }

    const uint32_t s = d::atan2_angle(rdram, ctx, dz, dx);
    const float tx = view::get(g, view::kTarget), tz = view::get(g, view::kTarget + 8);
    const uint32_t v = d::atan2_angle(rdram, ctx, tz - ez, tx - ex);
    int32_t diff = static_cast<uint16_t>(s - v) & 0x1FFF;
    if (diff & 0x1000) diff -= 0x2000;
    c.a(0, static_cast<uint32_t>(diff)).call(sym::angle_sin);
    const double sine = c.f0();
    const uint32_t pan =
        static_cast<uint32_t>(trunc_to_s32(sine * g.f64(sym::script_library::scene_sound_pan_factor) + d::kPanCentre)) &
        0xFF;

    call(rdram, ctx, sym::sound_queue_post, id, pan, volume);
}

// Starts the moving sound: from (f12, f14, a2) to (a3, sp+16, sp+20) over
// sp+24 calls, sound sp+28 played on beat counts sp+32 and sp+36 of a beat
// that runs from 0 to sp+40.
void scene_sound_path_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_sound_services_detail;
    Guest g(rdram, ctx);
    const uint32_t rec = sym::script_library::scene_sound_path;
    g.wf32(rec + d::kStart, g.f12());
    g.wf32(rec + d::kStart + 4, g.f14());
    g.w32(rec + d::kStart + 8, g.a2());
    g.w32(rec + d::kEnd, g.a3());
    for (unsigned i = 4; i <= 10; i++) g.w32(rec + d::kEnd + 4 * (i - 3), g.arg(i));
    g.w32(rec + d::kElapsed, 0);
    g.w32(rec + d::kBeatCounter, 0);
}

// One call of the moving sound: the point moves on by one call's share of the
// line, the sound plays on the two beat counts; 1 once the line is done.
void scene_sound_path_step(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_sound_services_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    const uint32_t rec = lib::scene_sound_path;
    const uint32_t duration = g.u32(rec + d::kDuration), elapsed = g.u32(rec + d::kElapsed);
    if (duration < elapsed) {
        g.ret(1);
        return;
    }
    // A line of no calls is played once at its start point rather than at
    // the point 0 / 0 of the way along, which is no point at all.
    const float r = duration == 0 ? 0.0f : static_cast<float>(elapsed) / static_cast<float>(duration);
    float p[3];
    for (uint32_t i = 0; i < 3; i++) {
        const float s = g.f32(rec + d::kStart + 4 * i), e = g.f32(rec + d::kEnd + 4 * i);
        p[i] = s + (e - s) * r;
    }

    const uint32_t counter = g.u32(rec + d::kBeatCounter);
    uint32_t gain_at = 0;
    if (counter == g.u32(rec + d::kBeatA)) {
        gain_at = lib::scene_sound_path_gain_a;
    } else if (counter == g.u32(rec + d::kBeatB)) {
        gain_at = lib::scene_sound_path_gain_b;
    }
    if (gain_at != 0) {
        GuestCall c(rdram, ctx);
        c.f12(p[0]).f14(p[1]).a(2, f32_bits(p[2])).a(3, g.u32(rec + d::kSoundId));
        c.stack(4, g.u32(gain_at)).stackf(5, 1.0f).call(lib::scene_sound_play_at);
    }

    const uint32_t next = counter + 1;
    g.w32(rec + d::kBeatCounter, g.u32(rec + d::kBeatPeriod) < next ? 0 : next);
    g.w32(rec + d::kElapsed, elapsed + 1);
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_100,
    QV_FN(scene_sound_play, 0x24),
    QV_FN(scene_sound_request, 0x24),
    QV_FN(scene_sound_is_playing, 0x34),
    QV_FN(scene_sound_requests_pending, 0x34),
    QV_FN(scene_sound_play_at, 0x2B8),
    QV_FN(scene_sound_path_start, 0x6C),
    QV_FN(scene_sound_path_step, 0x174))
// clang-format on

}  // namespace game::script_library
