// The player's pose sequence: the current animation plays out, then the
// player blends into the held pose and keeps it until the model stands again,
// when free control takes the player back.
#include "player_steps.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kPoseAnimTwoStep = 0x3480010;
// From the 32nd frame of the first state on, a looping animation may end.
constexpr uint32_t kPoseReleaseAfter = 31;
constexpr uint32_t kPoseHeldFrames = 20, kPoseStandFrames = 10;
constexpr uint32_t kPoseHeldRequest = sym::field::special_sequence_rise_request;
constexpr uint32_t kPoseStandRequest = sym::field::field_offset_vector;

// The handler's step over the process and part list of a state handler.
PlayerStep pose_step(uint8_t* rdram, MipsContext* ctx) {
    PlayerStep s(rdram, ctx);
    s.anim = s.g.u32(s.process + free_control::kAnimation);
    return s;
}

void pose_goto(const PlayerStep& s, uint32_t handler) { call(s.rdram, s.ctx, sym::process_goto, s.process, handler); }

}  // namespace
}  // namespace player_steps

void player_pose_sequence_start(uint8_t* rdram, MipsContext* ctx) {
    const player_steps::PlayerStep s = player_steps::pose_step(rdram, ctx);
    s.work_clear(player_steps::kStepWorkStill);
    s.g.w16(sym::field::pose_sequence_counter, 0);
    call(rdram, ctx, sym::model_blend_reset, s.list, s.anim);
    s.g.w8(free_control::gs(free_control::kPlayerActive), 1);
    player_steps::pose_goto(s, sym::field::player_pose_sequence_first);
}

void player_pose_sequence_first(uint8_t* rdram, MipsContext* ctx) {
    const player_steps::PlayerStep s = player_steps::pose_step(rdram, ctx);
    const uint32_t ended = s.animate();
    const uint32_t count = s.g.u16(sym::field::pose_sequence_counter);
    s.g.w16(sym::field::pose_sequence_counter, count + 1);
    if (count >= player_steps::kPoseReleaseAfter) call(rdram, ctx, sym::model_flags_clear_0300, s.list, s.flags_addr());
    if (ended == 0) return;
    s.g.w16(sym::field::pose_sequence_counter, 0);
    s.blend(player_steps::kPoseHeldRequest, player_steps::kPoseHeldFrames);
    player_steps::pose_goto(s, sym::field::player_pose_sequence_second);
}

void player_pose_sequence_second(uint8_t* rdram, MipsContext* ctx) {
    const player_steps::PlayerStep s = player_steps::pose_step(rdram, ctx);
    s.animate();
    switch (s.id()) {
        case player_steps::kStepAnimStand:
            s.g.w16(free_control::gs(free_control::kStatusFlags), free_control::kStatusIdle);
            player_steps::pose_goto(s, sym::field::func_801E5010_10AF0D0);
            break;
        case player_steps::kPoseAnimTwoStep:
            if (s.animate() != 0) s.blend(player_steps::kPoseStandRequest, player_steps::kPoseStandFrames);
            break;
        default: s.blend(player_steps::kPoseHeldRequest, player_steps::kPoseHeldFrames); break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(player_pose_sequence_start, 0x64),
    QV_FN(player_pose_sequence_first, 0xC4),
    QV_FN(player_pose_sequence_second, 0xF8))
// clang-format on

}  // namespace game::field
