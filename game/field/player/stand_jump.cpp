// The jump from standing (or from walking into a wall): the take-off in
// place, then the flight steered by the stick along the facing, with its
// descent count, ledge grab and soft or hard landing.
#include "ledge_grab.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kStandJumpAnimTakeOff = 0x168004F, kStandJumpAnimAir = 0x1680050;
constexpr uint32_t kStandJumpAnimSoftLanding = 0x1680051, kStandJumpAnimHardLanding = 0x1680052;
constexpr uint32_t kStandJumpStatusAir = 0x0008;
constexpr uint32_t kStandJumpHardLanding = 20;
constexpr uint32_t kStandJumpRestingHalf = 0xEFE;
constexpr uint32_t kStandJumpPose = 0x3F;

void stand_jump_air(const PlayerStep& s, float push) {
    const Guest& g = s.g;
    // The stick's push moves the model itself.
    const uint32_t model = s.model();
    const float sin = s.sin();
    g.wf32(model + free_control::kModelX,
           static_cast<float>(static_cast<double>(g.f32(model + free_control::kModelX)) +
                              static_cast<double>(push * sin) * g.D(sym::field::stand_jump_steer_x)));
    const float cos = s.cos();
    g.wf32(model + free_control::kModelZ,
           static_cast<float>(static_cast<double>(g.f32(model + free_control::kModelZ)) +
                              static_cast<double>(push * cos) * g.D(sym::field::stand_jump_steer_z)));

    if (s.vy() < 0.0f) call(s.rdram, s.ctx, sym::model_flags_clear_0001, s.list, s.flags_addr());

    if (s.on_ground()) {
        if (g.u8(gs(free_control::kFloorType)) == kStepFloorSlide) {
            landing_on_slide(s);
            return;
        }
        uint32_t landing = kStandJumpAnimSoftLanding;
        float rate = 1.0f;
        if (g.u16(sym::field::jump_fall_frames) >= kStandJumpHardLanding) {
            s.rumble(3, 6);
            landing = kStandJumpAnimHardLanding;
            rate = 3.0f;
        }
        s.set(landing, 1, 0, rate);
        s.apply();
        g.wf32(s.process + free_control::kVelX, 0.0f);
        g.wf32(s.process + free_control::kVelZ, 0.0f);
        g.wf32(s.process + free_control::kVelY, 0.0f);
        s.live_word(g.u16(gs(kStandJumpRestingHalf)));
        s.animate();
        return;
    }
    if (s.vy() < 0.0f) g.w16(sym::field::jump_fall_frames, g.u16(sym::field::jump_fall_frames) + 1);
    if ((s.status() & kStandJumpStatusAir) == 0) return;
    ledge_grab_check(s, kLedgeStandJump);
}

}  // namespace
}  // namespace player_steps

void field_player_stand_jump(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const Guest& g = s.g;
    const uint32_t pad = g.arg(4);

    // The stick's strength outside the dead zone, times how far it points
    // along the facing (backward counts nothing).
    float stick_x = 0, stick_y = 0;
    stick_units(g, pad, stick_x, stick_y);
    float strength = stick_x * stick_x + stick_y * stick_y;
    if (static_cast<double>(strength) < 1.0) strength = 0.0f;
    const uint32_t stick = GuestCall(rdram, ctx).f12(stick_x).f14(stick_y).call(sym::angle_atan2).v0();
    const uint32_t turn = static_cast<uint32_t>(static_cast<int16_t>(jump_heading(g) + stick - s.yaw())) & 0x1FFF;
    float along = free_control::angle_trig(rdram, ctx, sym::angle_cos, turn);
    if (along < 0.0f) along = 0.0f;

    switch (s.id()) {
        case kStandJumpAnimTakeOff:
            s.stop();
            if (s.result == 0) return;
            s.set(kStandJumpAnimAir, 0, 1, 1.0f);
            s.apply();
            s.work_clear(kStepWorkStill);
            g.w8(s.process + kStandJumpPose, 3);
            s.live_word_air();
            break;
        case kStandJumpAnimAir: stand_jump_air(s, along * strength); break;
        default:
            s.set(kStandJumpAnimTakeOff, 0, 0, 1.0f);
            s.apply();
            g.wf32(s.process + free_control::kVelX, 0.0f);
            s.work_set(kStepWorkStill);
            g.wf32(s.process + free_control::kVelZ, 0.0f);
            s.status_set(kStandJumpStatusAir);
            break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_player_stand_jump, 0xA04))
// clang-format on

}  // namespace game::field
