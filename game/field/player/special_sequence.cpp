// The player's short scripted sequence: the player is held still on the
// ground while a camera shot circles it, and each animation's end chains to
// the next, the last handing the player back to normal play.
#include "player_steps.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kSequenceAnimStart = 0x1900018, kSequenceAnimCircle = 0x1900074;
constexpr uint32_t kSequenceAnimRise = 0x1900075, kSequenceAnimPose = 0x3480010;

// Frames of the camera shot, and the last frame counted before the circle
// waits for its animation's end.
constexpr uint32_t kSequenceShotFrames = 120, kSequenceLastCount = 150;
constexpr uint32_t kSequenceShotId = 0x908;
constexpr uint32_t kSequenceStateDone = 12;
constexpr float kSequenceCircleRate = 5.0f, kSequenceCircleFastRate = 10.0f;
// game_state +0x384: the height of the last collision contact.
constexpr uint32_t kSequenceContactY = 0x384;

uint32_t sequence_timer(const Guest& g) { return g.u16(sym::field::player_start_posture_word); }

// The camera shot circling the player, at frame n of its 120.
void sequence_camera(const PlayerStep& s, uint32_t n) {
    const Guest& g = s.g;
    const uint32_t model = s.model();
    const double x = g.f32(model + free_control::kModelX), y = g.f32(model + free_control::kModelY);
    const double z = g.f32(model + free_control::kModelZ);
    const auto k = static_cast<int16_t>(trunc_to_s32(static_cast<double>(static_cast<int32_t>(n) - 120) /
                                                     g.D(sym::field::special_sequence_turn_divisor)));
    const auto angle = static_cast<int16_t>(s.yaw() + static_cast<int16_t>(k + 0x400));
    const uint32_t angle_word = static_cast<uint32_t>(static_cast<int32_t>(angle));
    const double sin = free_control::angle_trig(s.rdram, s.ctx, sym::angle_sin, angle_word);
    const double cos = free_control::angle_trig(s.rdram, s.ctx, sym::angle_cos, angle_word);
    const auto look_y = static_cast<float>(y + 4.0 +
                                           static_cast<double>(static_cast<int32_t>(kSequenceShotFrames - n)) *
                                               g.D(sym::field::special_sequence_look_rise));
    GuestCall c(s.rdram, s.ctx);
    c.a(0, sym::field::special_sequence_shot).a(1, kSequenceShotId).a(2, s.process).a(3, 0);
    c.stack(4, 1).stackf(5, 10.0f);
    c.stackf(6, static_cast<float>(x + 30.0 * sin)).stackf(7, static_cast<float>(y + 25.0));
    c.stackf(8, static_cast<float>(z + 30.0 * cos)).stackf(9, 10.0f);
    c.stackf(10, static_cast<float>(x)).stackf(11, look_y).stackf(12, static_cast<float>(z));
    c.stackf(13, 0.0f).stackf(14, 35.0f).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    c.call(sym::camera_set_shot);
}

// The circle: on the ground, the camera shot, then the wait for its end.
void sequence_circle(const PlayerStep& s) {
    const Guest& g = s.g;
    g.wf32(s.process + free_control::kVelY, 0.0f);
    s.work_clear(kStepWorkGround);
    const uint32_t model = s.model();
    const float x = g.f32(model + free_control::kModelX), y = g.f32(model + free_control::kModelY);
    const float z = g.f32(model + free_control::kModelZ);
    GuestCall probe(s.rdram, s.ctx);
    probe.f12(x).f14(static_cast<float>(static_cast<double>(y) + 2.0)).a(2, f32_bits(z)).a(3, f32_bits(x));
    probe.stackf(4, static_cast<float>(static_cast<double>(y) - 10.0)).stackf(5, z);
    if (probe.call(sym::collision_probe_any).v0() != 0) {
        g.wf32(model + free_control::kModelY,
               static_cast<float>(static_cast<double>(g.f32(gs(kSequenceContactY))) + 1.0));
    }
    if (static_cast<double>(kSequenceCircleRate) > static_cast<double>(s.rate())) {
        s.set_rate(kSequenceCircleFastRate);
        s.apply();
    }
    const uint32_t n = sequence_timer(g);
    if (n > kSequenceLastCount) {
        call(s.rdram, s.ctx, sym::model_flags_clear_0001, s.list, s.flags_addr());
        if (s.result != 0 && s.blend(sym::field::special_sequence_end_request, 10) != 0) {
            s.apply();
            call(s.rdram, s.ctx, sym::common::camera_mode_set, kSequenceStateDone);
        }
        return;
    }
    if (n < kSequenceShotFrames) sequence_camera(s, n);
    g.w16(sym::field::player_start_posture_word, n + 1);
}

}  // namespace
}  // namespace player_steps

// One frame of the scripted sequence, by its animation.
void player_special_sequence_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const Guest& g = s.g;
    g.wf32(s.process + free_control::kVelZ, 0.0f);
    g.wf32(s.process + free_control::kVelX, 0.0f);
    s.work_set(kStepWorkStill | kStepWorkHop);
    switch (s.id()) {
        case kSequenceAnimStart:
            if (s.result == 0) return;
            s.set(kSequenceAnimCircle, 0, 0, kSequenceCircleRate);
            s.apply();
            return;
        case kSequenceAnimCircle: sequence_circle(s); return;
        case kSequenceAnimRise:
            if (s.result == 0) return;
            g.wf32(s.process + free_control::kVelY, 0.0f);
            s.work_set(kStepWorkGround);
            if (s.blend(sym::field::special_sequence_rise_request, 30) != 0) {
                s.live_word(g.u16(gs(free_control::kRestingWord54 + 2)));
            }
            return;
        case kSequenceAnimPose:
            if (s.result == 0) return;
            g.w16(gs(free_control::kStatusFlags), free_control::kStatusIdle);
            s.blend(sym::field::field_offset_vector, 10);
            return;
        default: return;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(player_special_sequence_step, 0x51C))
// clang-format on

}  // namespace game::field
