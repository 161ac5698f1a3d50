// The field's positional sounds: a point of the scene and a sound id become a
// sound request whose pan follows the point's direction seen from the camera
// and whose level falls with the camera's distance to it. The listener is the
// camera's eye; its heading is the direction from the eye to the look-at point.
#include <cmath>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace {

constexpr uint32_t kSoundCameraPtr = sym::game_state + 0xE8;
constexpr uint32_t kSoundCameraRecord = 0x2C, kSoundEye = 0x30, kSoundLook = 0x3C;
constexpr uint32_t kSoundLevelKind = 1, kSoundPanKind = 2;

struct SoundCamera {
    float eye[3];
    float look[3];
};

SoundCamera sound_camera(const Guest& g) {
    const uint32_t rec = g.u32(g.u32(kSoundCameraPtr) + kSoundCameraRecord);
    SoundCamera c;
    for (uint32_t i = 0; i < 3; i++) {
        c.eye[i] = g.f32(rec + kSoundEye + 4 * i);
        c.look[i] = g.f32(rec + kSoundLook + 4 * i);
    }
    return c;
}

uint32_t sound_atan2(uint8_t* rdram, MipsContext* ctx, float x, float z) {
    return GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0();
}

// The sine of the point's bearing off the camera's heading (+1 a quarter turn
// to one side, -1 to the other).
float sound_side(uint8_t* rdram, MipsContext* ctx, const SoundCamera& cam, float x, float z) {
    const uint32_t heading = sound_atan2(rdram, ctx, cam.look[0] - cam.eye[0], cam.look[2] - cam.eye[2]);
    const uint32_t bearing = sound_atan2(rdram, ctx, x - cam.eye[0], z - cam.eye[2]);
    const int16_t diff = static_cast<int16_t>(heading - bearing);
    GuestCall c(rdram, ctx);
    return c.a(0, static_cast<uint32_t>(diff) & 0x1FFF).call(sym::angle_sin).f0();
}

float sound_distance(uint8_t* rdram, MipsContext* ctx, const SoundCamera& cam, float x, float y, float z) {
    GuestCall c(rdram, ctx);
    c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(cam.eye[0])).stackf(4, cam.eye[1]).stackf(5, cam.eye[2]);
    return c.call(sym::point_distance).f0();
}

// The level lost per unit of distance: the data's factor over the range. A
// range of 0 loses nothing by distance.
float sound_loss(const Guest& g, uint32_t factor, float range) {
    if (range == 0.0f) return 0.0f;
    return static_cast<float>(g.D(factor) / static_cast<double>(range));
}

// The arguments: f12 x, f14 y, a2 z, a3 range, stack word 4 the sound id.
struct SoundPoint {
    float x, y, z, range;
    uint32_t id;
};

SoundPoint sound_point(const Guest& g) {
    return {g.f12(), g.f14(), bits_f32(g.a2()), bits_f32(g.a3()), g.arg(4) & 0xFFFF};
}

void sound_control(uint8_t* rdram, MipsContext* ctx, uint32_t id, uint32_t kind, int32_t value) {
    call(rdram, ctx, sym::sound_control_post, id, kind, static_cast<uint32_t>(static_cast<int16_t>(value)));
}

}  // namespace

void field_play_positional_sound(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const SoundPoint s = sound_point(g);
    const SoundCamera cam = sound_camera(g);
    const float side = sound_side(rdram, ctx, cam, s.x, s.z);
    const uint32_t pan = static_cast<uint32_t>(trunc_to_s32(64.0 + 63.0 * static_cast<double>(side))) & 0xFF;
    const float distance = sound_distance(rdram, ctx, cam, s.x, s.y, s.z);
    if (s.range == 0.0f) {
        call(rdram, ctx, sym::sound_queue_post, s.id, pan, 0);
        return;
    }
    const float k = sound_loss(g, sym::field::field_sound_level_loss, std::fabs(s.range));
    const int32_t level = trunc_to_s32(255.0 - static_cast<double>(k * distance));
    if (level <= 0) return;
    call(rdram, ctx, sym::sound_queue_post, s.id, pan, static_cast<uint32_t>(level) & 0xFF);
}

void field_play_sound_by_distance(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const SoundPoint s = sound_point(g);
    const float distance = sound_distance(rdram, ctx, sound_camera(g), s.x, s.y, s.z);
    if (s.range == 0.0f) {
        // No range: the sound plays at the driver's own level, not by distance.
        call(rdram, ctx, sym::sound_play_priority, s.id, 0);
        return;
    }
    const float k = sound_loss(g, sym::field::field_sound_distance_loss, s.range);
    const int32_t level = trunc_to_s32(255.0 - static_cast<double>(k * distance));
    if (level > 0) call(rdram, ctx, sym::sound_play_priority, s.id, static_cast<uint32_t>(level) & 0xFF);
}

void field_sound_volume_by_distance(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const SoundPoint s = sound_point(g);
    const float distance = sound_distance(rdram, ctx, sound_camera(g), s.x, s.y, s.z);
    const float k = sound_loss(g, sym::field::field_sound_volume_loss, s.range);
    int32_t value = trunc_to_s32(-(k * distance));
    if (value < -255) value = -255;
    sound_control(rdram, ctx, s.id, kSoundLevelKind, value);
}

void field_sound_pan_toward(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12(), z = bits_f32(g.a2());
    const uint32_t id = g.a3() & 0xFFFF;
    const float side = sound_side(rdram, ctx, sound_camera(g), x, z);
    sound_control(rdram, ctx, id, kSoundPanKind, trunc_to_s32(127.0 * static_cast<double>(side)));
}

void field_sound_play_if_idle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    if (call(rdram, ctx, sym::sound_is_playing, id) == 0) call(rdram, ctx, sym::sound_play_channel, id);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_play_positional_sound, 0x190),
    QV_FN(field_play_sound_by_distance, 0x8C),
    QV_FN(field_sound_volume_by_distance, 0x94),
    QV_FN(field_sound_pan_toward, 0xC8),
    QV_FN(field_sound_play_if_idle, 0x34))
// clang-format on

}  // namespace game::field
