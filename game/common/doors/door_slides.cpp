// The door slide routines: per-frame routines of the door family that slide a
// door open, walk the player through with scripted player actions and close
// it again. Each is a state machine on the door's phase (first active phase
// 1) and answers 1 in v0 to keep running, 0 when done; a phase it does not
// know leaves everything alone and keeps running.
#include "door_motion.h"

namespace game::common {

namespace door_slides {

using namespace door_motion;

// A player action's parameter record, built on the stack: only its flags,
// animation, speed and blend are written.
constexpr uint32_t kActionRecordSize = 32;
struct ActionRecord {
    uint32_t flags, animation, blend;
};
constexpr ActionRecord kWalkBack{0x1000, 0x04100045, 10};
constexpr ActionRecord kExitPose{0x1100, 0x0168003E, 10};
constexpr ActionRecord kStepThrough{0x1000, 0x01680041, 10};

constexpr uint32_t kPoseAction = 3, kExitAction = 5, kFreeAction = 1;
constexpr uint32_t kSignalEnded = 4;

// The walk back: the pause before the player turns, its end, the flag that
// lets the door close, and what the door becomes.
constexpr float kWalkBackTurnFrame = 12.0f, kWalkBackFrames = 20.0f;
constexpr uint32_t kWalkBackFlag = 11;
constexpr uint32_t kClosedRow = 14, kClosedSide1Value = 8;

// The double slide's scene transition, whose scene index game_state holds at +0x04.
constexpr uint32_t kSceneIndex = 0x04;
constexpr float kExitRequestFrame = 15.0f;
constexpr uint32_t kExitScene = 261, kExitKind = 16, kExitFadeIn = 6, kExitFadeOut = 1;

// The step-through's wait before the camera follows the player again.
constexpr float kStepThroughWait = 90.0f;
constexpr float kPlayerLookHeight = 15.0f;

uint32_t start_action(uint8_t* rdram, MipsContext* ctx, uint32_t action, const ActionRecord& r) {
    GuestFrame frame(ctx, kActionRecordSize);
    Guest g(rdram, ctx);
    g.w16(frame.addr(0x00), r.flags);
    g.w32(frame.addr(0x04), r.animation);
    g.wf32(frame.addr(0x08), 1.0f);
    g.w16(frame.addr(0x0C), r.blend);
    return call(rdram, ctx, sym::common::player_action_start, action, frame.addr());
}

// The camera shot of the step-through's end: from the door's camera point to
// just above the player.
void follow_player_shot(uint8_t* rdram, MipsContext* ctx, uint32_t door, uint32_t shot, uint32_t id) {
    Guest g(rdram, ctx);
    const uint32_t player = g.u32(g.u32(gs(kPlayerObject)) + kRecord);
    ShotPoints points{0.0f, {}, 0.0f, {}};
    for (uint32_t i = 0; i < 3; i++) points.eye[i] = g.f32(gs(kCameraPoint) + 4 * i);
    points.at[0] = g.f32(player + kModelX);
    points.at[1] = g.f32(player + kModelY) + kPlayerLookHeight;
    points.at[2] = g.f32(player + kModelZ);
    camera_shot(rdram, ctx, shot, id, door, 2, 1, points);
}

// The step-through pair: slide open, walk the player to the point in front of
// the door, pose, slide back, wait and hand the camera back to the player.
void step_through(uint8_t* rdram, MipsContext* ctx, uint32_t shot, uint32_t id) {
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    uint32_t result = 1;
    switch (phase(g, door)) {
        case 1:
            if (slide_step(rdram, ctx, door)) {
                GuestCall c(rdram, ctx);
                c.f12(g.f32(gs(kWalkTarget))).f14(g.f32(gs(kWalkTarget + 8)));
                if (c.call(sym::player_action_start_2_at).v0() != 0) enter_phase(g, door, 2);
            }
            break;
        case 2:
            if (call(rdram, ctx, sym::common::player_action_signal_take) == kSignalEnded) {
                start_action(rdram, ctx, kPoseAction, kStepThrough);
                enter_phase(g, door, 3);
            }
            break;
        case 3:
            if (return_step(rdram, ctx, door)) {
                spawn_reset(g, door);
                enter_phase(g, door, 4);
            }
            break;
        case 4: {
            const float p = g.f32(door + kTimer);
            g.wf32(door + kTimer, p + 1.0f);
            if (kStepThroughWait <= p) {
                follow_player_shot(rdram, ctx, door, shot, id);
                call(rdram, ctx, sym::common::player_action_start, kFreeAction, 0);
                result = 0;
            }
            break;
        }
        default: break;
    }
    g.ret(result);
}

}  // namespace door_slides

// Slides the door open, lets the player turn back on the thirteenth frame
// after, waits for flag 11, slides it shut and makes it a closed door (row 14).
void door_slide_walk_back(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_slides;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    uint32_t result = 1;
    switch (phase(g, door)) {
        case 1:
            if (slide_step(rdram, ctx, door)) enter_phase(g, door, 2);
            break;
        case 2: {
            const float p = g.f32(door + kTimer);
            if (p < kWalkBackFrames) {
                g.wf32(door + kTimer, p + 1.0f);
                if (p == kWalkBackTurnFrame) start_action(rdram, ctx, kPoseAction, kWalkBack);
            } else if (call(rdram, ctx, sym::event_flag_test, kWalkBackFlag) != 0) {
                enter_phase(g, door, 3);
            }
            break;
        }
        case 3:
            if (return_step(rdram, ctx, door)) {
                call(rdram, ctx, sym::door_set_kind, door, kClosedRow);
                g.w16(door + kRoomSide1, kClosedSide1Value);
                call(rdram, ctx, sym::common::player_action_signal_take);
                result = 0;
            }
            break;
        default: break;
    }
    g.ret(result);
}

// Slides the two leaves of a double door apart, poses the player and, on the
// sixteenth frame after, asks for the transition to scene 261. It keeps
// running: the transition ends it.
void door_double_slide_exit(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_slides;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0(), leaves = g.a1();
    switch (phase(g, door)) {
        case 1: {
            const uint32_t left = g.u32(g.u32(leaves) + kLeafRecord);
            const uint32_t right = g.u32(g.u32(leaves + 4) + kLeafRecord);
            shift(rdram, ctx, door, left, 1.0);
            shift(rdram, ctx, door, right, -1.0);
            if (advance(g, door)) {
                start_action(rdram, ctx, kExitAction, kExitPose);
                enter_phase(g, door, 2);
            }
            break;
        }
        case 2: {
            const float p = g.f32(door + kTimer);
            g.wf32(door + kTimer, p + 1.0f);
            if (p == kExitRequestFrame) {
                g.w16(gs(kSceneIndex), kExitScene);
                GuestCall c(rdram, ctx);
                c.a(0, kExitKind).a(1, kExitScene).a(2, kExitFadeIn).a(3, kExitFadeOut).stack(4, 0);
                c.call(sym::func_8012FE50_1028620);
            }
            break;
        }
        default: break;
    }
    g.ret(1);
}

void door_slide_step_through_a(uint8_t* rdram, MipsContext* ctx) {
    door_slides::step_through(rdram, ctx, sym::common::door_step_through_shot_a, 1206);
}

void door_slide_step_through_b(uint8_t* rdram, MipsContext* ctx) {
    door_slides::step_through(rdram, ctx, sym::common::door_step_through_shot_b, 1290);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(door_slide_walk_back, 0x338),
    QV_FN(door_double_slide_exit, 0x2A4),
    QV_FN(door_slide_step_through_a, 0x444),
    QV_FN(door_slide_step_through_b, 0x444))
// clang-format on

}  // namespace game::common
