// The field sound command and the field sound process. Code outside the
// field records one sound command in the game-state block; commands 1, 3 and
// 4 play at once, and the sound process calls the routine of the recorded
// command once a frame: the delayed plays count down their delay, and the
// ambient sound follows the camera with its level and pan.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace sound_command {

// The command block inside the game-state block.
constexpr uint32_t kCommand = sym::game_state + 0x21C, kParameter = sym::game_state + 0x220;
constexpr uint32_t kCleared = sym::game_state + 0x224, kDelay = sym::game_state + 0x226;
constexpr uint32_t kSoundId = sym::game_state + 0x228;
constexpr uint32_t kCommandCount = 6;

// The camera: its record, the eye and the look-at point (x at +0, z at +8).
constexpr uint32_t kCameraPtr = sym::game_state + 0xE8;
constexpr uint32_t kCameraRecord = 0x2C, kCameraEye = 0x30, kCameraLook = 0x3C;

// The ambient sound and its source on the z axis.
constexpr uint32_t kAmbientSound = 505, kAmbientAngleOffset = 624, kAngleMask = 0x1FFF;
constexpr float kAmbientSourceZ = -328.0f;
constexpr uint32_t kControlLevel = 1, kControlPan = 2;

// The play call of the sound driver that plays a sound id as it is.
constexpr uint32_t kPlay = sym::func_80020744_21344;

// One frame of a delayed play: the delay counts down and the sound plays with
// the command cleared when it reaches 0. A delay of 0 wraps first.
void delayed_play(uint8_t* rdram, MipsContext* ctx, uint32_t play) {
    Guest g(rdram, ctx);
    const uint32_t left = (g.u16(kDelay) - 1) & 0xFFFF;
    g.w16(kDelay, left);
    if (left != 0) return;
    call(rdram, ctx, play, g.u16(kSoundId));
    g.w16(kCleared, 0);
    g.w16(kCommand, 0);
}

uint32_t ambient_atan2(uint8_t* rdram, MipsContext* ctx, float x, float z) {
    return GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0();
}

float angle_fn(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(fn).f0();
}

void control(uint8_t* rdram, MipsContext* ctx, uint32_t kind, int32_t value) {
    call(rdram, ctx, sym::sound_control_post, kAmbientSound, kind, static_cast<uint32_t>(static_cast<int16_t>(value)));
}

}  // namespace sound_command

void field_sound_process_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(sound_command::kCommand, 0);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_sound_process_update);
}

void field_sound_process_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t routine = g.u32(sym::field::field_sound_command_routines + 4 * g.u16(sound_command::kCommand));
    if (routine != 0) call(rdram, ctx, routine, process, list);
}

void field_sound_delayed_play(uint8_t* rdram, MipsContext* ctx) {
    sound_command::delayed_play(rdram, ctx, sound_command::kPlay);
}

void field_ambient_sound_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace sound_command;
    Guest g(rdram, ctx);
    const uint32_t rec = g.u32(g.u32(kCameraPtr) + kCameraRecord);
    const float eye_x = g.f32(rec + kCameraEye), eye_z = g.f32(rec + kCameraEye + 8);
    const float look_x = g.f32(rec + kCameraLook), look_z = g.f32(rec + kCameraLook + 8);

    const uint32_t a =
        (ambient_atan2(rdram, ctx, eye_x - g.F(sym::field::field_ambient_source_x), eye_z - kAmbientSourceZ) +
         kAmbientAngleOffset) &
        kAngleMask;
    const float dx = g.F(sym::field::field_ambient_distance_x) - eye_x, dz = kAmbientSourceZ - eye_z;
    const float d = GuestCall(rdram, ctx).f12(dx * dx + dz * dz).call(sym::math_sqrtf).f0();
    const float side = d * angle_fn(rdram, ctx, sym::angle_sin, a);
    control(rdram, ctx, kControlLevel, trunc_to_s32(static_cast<double>(side) / 268.0 * -64.0));

    const uint32_t h = (ambient_atan2(rdram, ctx, look_x - eye_x, look_z - eye_z) + kAmbientAngleOffset) & kAngleMask;
    const float facing = angle_fn(rdram, ctx, sym::angle_cos, h);
    control(rdram, ctx, kControlPan, trunc_to_s32(127.0 * static_cast<double>(facing)));
}

void field_sound_delayed_play_channel(uint8_t* rdram, MipsContext* ctx) {
    sound_command::delayed_play(rdram, ctx, sym::sound_play_channel);
}

void field_sound_command_reset(uint8_t* rdram, MipsContext* ctx) {
    using namespace sound_command;
    Guest g(rdram, ctx);
    g.w16(kCommand, 0);
    g.w32(kParameter, 0);
    g.w16(kCleared, 0);
    g.w16(kDelay, 0);
    g.w16(kSoundId, 0);
}

void field_sound_command(uint8_t* rdram, MipsContext* ctx) {
    using namespace sound_command;
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF, command = g.a1() & 0xFFFF, parameter = g.a2();
    if (command >= kCommandCount) {
        g.ret(0);
        return;
    }
    g.w16(kSoundId, id);
    g.w16(kCommand, command);
    g.w32(kParameter, parameter);
    g.w16(kCleared, 0);
    g.w16(kDelay, 0);
    switch (command) {
        case 0:
            g.w16(kSoundId, 0);
            g.w16(kCommand, 0);
            break;
        case 1:
            call(rdram, ctx, kPlay, id);
            g.w16(kCommand, 0);
            break;
        case 2:
        case 5: g.w16(kDelay, parameter & 0xFFFF); break;
        case 3: call(rdram, ctx, kPlay, id); break;
        case 4:
            call(rdram, ctx, sym::sound_play_channel, id);
            g.w16(kCommand, 0);
            break;
    }
    g.ret(1);
}

void field_sound_command_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(sound_command::kCommand));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_sound_process_start, 0x30),
    QV_FN(field_sound_process_update, 0x44),
    QV_FN(field_sound_delayed_play, 0x54),
    QV_FN(field_ambient_sound_update, 0x154),
    QV_FN(field_sound_delayed_play_channel, 0x54),
    QV_FN(field_sound_command_reset, 0x20),
    QV_FN(field_sound_command, 0x104),
    QV_FN(field_sound_command_get, 0xC))
// clang-format on

}  // namespace game::field
