// The player's take-over handler, which picks the handler of the take-over
// state, and the scripted actions of state 2: the dispatcher and one handler
// per action. Every action ends by posting signal 4 and going back to the
// dispatcher, or gives way at once to an action started after it.
#include "player.h"

namespace game::common {

using namespace player;

namespace scripted_actions {

constexpr uint32_t kStatusFieldHit = 0x1000;
constexpr uint32_t kStandAnimation = 0x1680041;
constexpr float kArrivalDistance = 1.5f;
constexpr float kFaceFraction = 0.1f;
constexpr uint32_t kWalkBlend = 10, kFaceBlend = 25;
constexpr uint32_t kAllParts = 0xFFFFFF;

// Record offsets of the walking actions (2 and 6).
constexpr uint32_t kWalkX = 0x00, kWalkZ = 0x04, kWalkSpeed = 0x08, kWalkMode = 0x0C, kWalkId = 0x10, kWalkParam = 0x14,
                   kWalkYawOffset = 0x18, kWalkFrames = 0x1A, kWalkFinalAngle = 0x1C;
// Record offsets of the posing actions (3, 4 and 5).
constexpr uint32_t kPoseMode = 0x00, kPoseId = 0x04, kPoseParam = 0x08, kPoseBlend = 0x0C;

uint32_t rec(uint32_t offset) { return gs(kActionParams) + offset; }

void free_control(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    goto_handler(rdram, ctx, process, sym::field::func_801E5010_10AF0D0);
}

// The restart test that every action handler begins with.
bool restarted(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    const uint32_t flags = g.u16(gs(kActionFlags));
    if ((flags & 1) == 0) return false;
    g.w16(gs(kActionFlags), flags & ~1u);
    goto_handler(rdram, ctx, process, sym::common::func_801C2580_108D0D0);
    return true;
}

void finish(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    g.w16(gs(kActionId), 0);
    g.w16(gs(kActionSignal), 4);
    goto_handler(rdram, ctx, process, sym::common::func_801C2580_108D0D0);
}

void clear_flags(const Guest& g, uint32_t process, uint32_t bits) {
    g.w32(process + kObjectFlags, g.u32(process + kObjectFlags) & ~bits);
}

// One frame of the walk of actions 2 and 6; true once it has ended (arrived
// or out of frames), with the player stopped.
bool walk_frame(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list) {
    Guest g(rdram, ctx);
    const uint32_t model = process_model(g, process);
    walk_toward(rdram, ctx, process, g.u32(rec(kWalkX)), g.u32(rec(kWalkZ)), g.u32(rec(kWalkSpeed)),
                g.u16(rec(kWalkYawOffset)));
    const uint32_t request = sym::common::action_request;
    if (animate_to(rdram, ctx, sym::model_animate_while_active, list, process, request, kWalkBlend) != 0) {
        return false;
    }
    animate(rdram, ctx, list, process);
    bool expired = false;
    const uint32_t frames = g.u16(rec(kWalkFrames));
    if (frames != 0) {
        g.w16(rec(kWalkFrames), frames - 1);
        if (frames - 1 == 0) {
            expired = true;
            call(rdram, ctx, sym::common::live_word54_put, 0);
            g.w32(model + kModelX, g.u32(rec(kWalkX)));
            g.w32(model + kModelZ, g.u32(rec(kWalkZ)));
        }
    }
    const uint32_t far = call(rdram, ctx, sym::process_far_from_point, process, g.u32(rec(kWalkX)), g.u32(rec(kWalkZ)),
                              f32_bits(kArrivalDistance));
    if (far != 0 && !expired) return false;
    zero_velocity(g, process);
    return true;
}

// Plays the model's animation; the action finishes at its end.
void play_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (restarted(rdram, ctx, process)) return;
    if (animate(rdram, ctx, list, process) != 0) finish(rdram, ctx, process);
}

void walk_request(const Guest& g) {
    set_request(g, sym::common::action_request, g.u32(rec(kWalkId)), g.u16(rec(kWalkMode)), g.u32(rec(kWalkParam)));
}

void pose_request(const Guest& g) {
    set_request(g, sym::common::action_request, g.u32(rec(kPoseId)), g.u16(rec(kPoseMode)), g.u32(rec(kPoseParam)));
}

}  // namespace scripted_actions

// The take-over handler: picks the handler of player_control_state while the
// player is taken over, and gives the player back to free control otherwise.
void func_801C1970_108C4C0(uint8_t* rdram, MipsContext* ctx) {
    using namespace scripted_actions;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u16(gs(kControlRequest)) != 2) {
        g.w16(gs(kControlRequest), 0);
        free_control(rdram, ctx, process);
        return;
    }
    g.w16(gs(kStatusFlags), g.u16(gs(kStatusFlags)) & ~kStatusFieldHit);
    switch (g.u16(gs(kControlState))) {
        case 0:
        case 5: goto_handler(rdram, ctx, process, sym::fieldmod16::fieldmod16_takeover_handler); break;
        case 1:
        case 4:
        case 6: goto_handler(rdram, ctx, process, sym::common::func_801C1A34_108C584); break;
        case 2:
            g.w8(gs(kTakeoverWaitFlag), 0);
            goto_handler(rdram, ctx, process, sym::common::func_801C2580_108D0D0);
            break;
        case 3: goto_handler(rdram, ctx, process, sym::common::func_801C3070_108DBC0); break;
        default: break;
    }
}

// The scripted-action dispatcher: idles at action 0 and sets up the action
// that player_action_start stored.
void func_801C2580_108D0D0(uint8_t* rdram, MipsContext* ctx) {
    using namespace scripted_actions;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    const uint32_t id = g.u16(gs(kActionId));
    switch (id) {
        case 0: return;
        case 1:
            g.w16(gs(kControlRequest), 0);
            g.w16(gs(kActionId), 0);
            g.w16(gs(kControlState), 0);
            g.w32(sym::common::action_request + kRequestParam, g.u32(gs(kSavedAnimParam)));
            call(rdram, ctx, sym::common::live_word54_restore);
            g.w32(process + kObjectFlags, g.u32(process + kObjectFlags) | kFlagFree);
            g.w16(gs(kActionSignal), 0);
            free_control(rdram, ctx, process);
            return;
        case 2:
        case 6:
            clear_flags(g, process, kFlagIdle);
            walk_request(g);
            mark_change_pending(g, process);
            goto_handler(rdram, ctx, process,
                         id == 2 ? sym::common::action_walk_to_point : sym::common::action_walk_and_face);
            return;
        case 3:
        case 5:
            pose_request(g);
            mark_change_pending(g, process);
            goto_handler(rdram, ctx, process,
                         id == 3 ? sym::common::action_blend_pose : sym::common::action_blend_then_play);
            return;
        case 4:
            clear_flags(g, process, kFlagIdle);
            pose_request(g);
            mark_change_pending(g, process);
            set_all_parts(rdram, ctx, list, sym::common::action_request);
            goto_handler(rdram, ctx, process, sym::common::action_play_parts);
            return;
        default:
            g.w16(gs(kControlRequest), 0);
            g.w16(gs(kActionId), 0);
            free_control(rdram, ctx, process);
            return;
    }
}

// Action 2: walks to the record's point, ending on arrival or when its frames
// run out.
void action_walk_to_point(uint8_t* rdram, MipsContext* ctx) {
    using namespace scripted_actions;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (restarted(rdram, ctx, process)) return;
    if (walk_frame(rdram, ctx, process, list)) finish(rdram, ctx, process);
}

// Action 3: blends into the requested animation.
void action_blend_pose(uint8_t* rdram, MipsContext* ctx) {
    using namespace scripted_actions;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (restarted(rdram, ctx, process)) return;
    const uint32_t blend = g.u16(rec(kPoseBlend));
    if (animate_to(rdram, ctx, sym::model_animate_ex, list, process, sym::common::action_request, blend) != 0) {
        finish(rdram, ctx, process);
    }
}

// Action 4: plays the animation set on every part to its end.
void action_play_parts(uint8_t* rdram, MipsContext* ctx) { scripted_actions::play_frame(rdram, ctx); }

// Action 5: blends into the requested animation, then sets it on every part.
void action_blend_then_play(uint8_t* rdram, MipsContext* ctx) {
    using namespace scripted_actions;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (restarted(rdram, ctx, process)) return;
    const uint32_t blend = g.u16(rec(kPoseBlend));
    if (animate_to(rdram, ctx, sym::model_animate_ex, list, process, sym::common::action_request, blend) == 0) return;
    set_all_parts(rdram, ctx, list, sym::common::action_request);
    goto_handler(rdram, ctx, process, sym::common::action_play_to_end);
}

// Action 5, second phase: plays the animation to its end.
void action_play_to_end(uint8_t* rdram, MipsContext* ctx) { scripted_actions::play_frame(rdram, ctx); }

// Action 6: the walk of action 2, then the final pose.
void action_walk_and_face(uint8_t* rdram, MipsContext* ctx) {
    using namespace scripted_actions;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (restarted(rdram, ctx, process)) return;
    if (!walk_frame(rdram, ctx, process, list)) return;
    g.w32(sym::common::action_request + kRequestId, kStandAnimation);
    g.w16(sym::common::action_request + kRequestMode, 0);
    goto_handler(rdram, ctx, process, sym::common::action_face_angle);
}

// Action 6, second phase: the player turns a tenth of the way to the final
// angle every frame while blending into the final pose; the blend ends it.
void action_face_angle(uint8_t* rdram, MipsContext* ctx) {
    using namespace scripted_actions;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (restarted(rdram, ctx, process)) return;
    const uint32_t model = g.u32(g.u32(gs(kPlayerObjectPtr)) + kObjectModel);
    const uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(model + kModelYaw)));
    const uint32_t target = static_cast<uint32_t>(static_cast<int32_t>(g.s16(rec(kWalkFinalAngle))));
    g.w16(model + kModelYaw, call(rdram, ctx, sym::field::angle_lerp_shortest, yaw, target, f32_bits(kFaceFraction)));
    if (animate_to(rdram, ctx, sym::model_animate_ex, list, process, sym::common::action_request, kFaceBlend) != 0) {
        finish(rdram, ctx, process);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(func_801C1970_108C4C0, 0xC4),
    QV_FN(func_801C2580_108D0D0, 0x2A0),
    QV_FN(action_walk_to_point, 0x19C),
    QV_FN(action_blend_pose, 0xB8),
    QV_FN(action_play_parts, 0x8C),
    QV_FN(action_blend_then_play, 0xDC),
    QV_FN(action_play_to_end, 0xA4),
    QV_FN(action_walk_and_face, 0x1A0),
    QV_FN(action_face_angle, 0xEC))
// clang-format on

}  // namespace game::common
