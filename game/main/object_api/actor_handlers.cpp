// Ready-made process handlers for actors and moving objects: fixed sequences
// of the motion and model steps, with the release gate, the battle step and
// the player's carry beside them.
#include "main/object_api/actor.h"
#include "sym/battle.h"

namespace game::main {

namespace actor_handlers_detail {
using namespace actor_detail;
inline constexpr uint32_t kReleaseHandler = 0x8C;
inline constexpr uint32_t kGroupBits = 0x72;  // u16 of a process record
inline constexpr uint32_t kReleaseGated = 0x8000;
inline constexpr uint32_t kPointSwitch = sym::game_state + 0xF5;    // u8
inline constexpr uint32_t kHandlerRuns = sym::game_state + 0xFE;    // u16
inline constexpr uint32_t kReleaseMask = sym::game_state + 0x184;   // u16
inline constexpr uint32_t kMidPoint = sym::game_state + 0x238;      // floats x, y, z
inline constexpr uint32_t kProbePoint = sym::game_state + 0x374;    // floats x, y, z
inline constexpr uint32_t kCarryVector = sym::game_state + 0x390;   // floats x, y, z
inline constexpr uint32_t kDisplacement = sym::game_state + 0x438;  // floats x, y, z
inline constexpr uint32_t kFloorCode = sym::game_state + 0xEF6;     // u8
inline constexpr uint32_t kCarryFloor = 40;
inline constexpr uint32_t kMidPointPart = 6;
inline constexpr uint32_t kPointA = 0x98, kPointB = 0xA4;  // floats of a model record

inline uint32_t anim_of(const Guest& g, uint32_t process) { return g.u32(process + kAnim); }

// Battle phases in which a handler goes on after its battle step.
inline bool phase_runs_motion(uint32_t phase) { return phase == 5 || phase == 7 || phase == 10 || phase == 11; }

// Outside a battle, or in one of the battle phases that let the steps run.
inline bool may_go_on(uint8_t* rdram, MipsContext* ctx, bool with_phase_8) {
    if (!in_battle(rdram, ctx)) return true;
    const uint32_t phase = Guest(rdram, ctx).u8(kBattlePhase);
    return phase_runs_motion(phase) || (with_phase_8 && phase == 8);
}

inline void gravity_velocity_displacement(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t gravity) {
    call(rdram, ctx, gravity, process);
    call(rdram, ctx, sym::process_apply_velocity, process);
    call(rdram, ctx, sym::process_apply_displacement, process);
}

inline void body_collision(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    call(rdram, ctx, sym::func_8012B1E4_10239B4, process, 1);
    call(rdram, ctx, sym::process_collide_body, process);
}

}  // namespace actor_handlers_detail

// (process) Counts the handler run; sends a process whose release group is
// released this frame to its release handler, and otherwise enables both
// handlers again and clears the shared model displacement.
void process_release_check(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_handlers_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(kHandlerRuns, g.u16(kHandlerRuns) + 1);
    const uint32_t mask = g.u16(kReleaseMask);
    if ((g.u32(process + kMotionFlags) & kReleaseGated) != 0 && mask != 0 &&
        (mask & g.u16(process + kGroupBits)) != 0) {
        g.w32(process + kLastHandler, g.u32(process + kLastHandler) | kHandlerSkipped);
        g.w32(process + kMainHandler, g.u32(process + kReleaseHandler));
        return;
    }
    if (g.u32(process + kFirstObject) == 0) return;
    g.w32(process + kMainHandler, g.u32(process + kMainHandler) & ~kHandlerSkipped);
    g.w32(process + kLastHandler, g.u32(process + kLastHandler) & ~kHandlerSkipped);
    for (uint32_t k = 0; k < 12; k += 4) g.wf32(kDisplacement + k, 0.0f);
}

// (process) For the player's process on the carrying floor: the carry vector
// added to its placement record's position.
void player_carry_apply(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_handlers_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (process != g.u32(kLivePtr)) return;
    // The field core's accessor only returns this byte of game_state.
    if (g.u8(kFloorCode) != kCarryFloor) return;
    const uint32_t obj = g.u32(process + kFirstObject);
    const uint32_t model = g.u32(obj + kModelRecord);
    const uint32_t rec = model != 0 ? model : g.u32(obj + kSlotRecord);
    for (uint32_t k = 0; k < 12; k += 4)
        g.wf32(rec + kPosition + k, g.f32(rec + kPosition + k) + g.f32(kCarryVector + k));
}

// (process, list) The fighter's battle step and the contact step between the
// fighters, while a battle runs with both fighters ready.
void actor_battle_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_handlers_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (g.u8(anim_of(g, process) + kAnimMode) == 4) return;
    if (!in_battle(rdram, ctx)) return;
    const uint32_t phase = g.u8(kBattlePhase);
    if (phase < 1 || phase > 13) return;
    const uint32_t live = g.u32(kLivePtr);
    if (live == 0 || g.u32(kPlayerObject) == 0 || g.u8(live + kReadyByte) == 0) return;
    const uint32_t opponent = g.u32(kOpponentFighter);
    if (opponent == 0 || g.u32(kOpponentObject) == 0 || g.u8(opponent + kReadyByte) == 0) return;
    call(rdram, ctx, sym::battle::battle_fighters_separate, process, list);
    call(rdram, ctx, sym::common::battle_contact_step, process, list);
}

// (process, list) Pose, attachment points and the actor's midpoint, then the
// kind's part step and the model effects.
void actor_point_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_handlers_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    call(rdram, ctx, sym::process_release_check, process);
    if ((g.u16(kPlayerStatusFlags) & kPlayerMotionSuspended) == 0) {
        call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, process, 0);
    }
    for (uint32_t k = 0; k < 12; k += 4) g.wf32(kMidPoint + k, 0.0f);
    if (g.u8(kPointSwitch) == 0) return;
    const uint32_t anim = anim_of(g, process);
    call(rdram, ctx, sym::actor_attachment_points_update, list, anim);
    const uint32_t mode = g.u8(anim + kAnimMode);
    if (g.u8(listed(g, list, 0) + kObjectShown) != 0 && (mode == 0 || mode == 2)) {
        const uint32_t rec = listed_model(g, list, kMidPointPart);
        for (uint32_t k = 0; k < 12; k += 4) {
            const float sum = g.f32(rec + kPointA + k) + g.f32(rec + kPointB + k);
            g.wf32(kMidPoint + k, static_cast<float>(static_cast<double>(sum) * 0.5));
        }
    }
    call(rdram, ctx, sym::kind_face_anim_update, process);
    call(rdram, ctx, sym::common::func_801DE7EC_10A933C, process, anim);
}

// (process, list) The player's motion: sequences, battle step, motion
// request, gravity, velocity, displacement, carry, the collision probe at the
// player's position, pose and body steps, and the fade.
void player_motion_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_handlers_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (g.u32(process + kFirstObject) == 0) return;
    call(rdram, ctx, sym::model_sequence_step_all, process);
    if ((g.u16(kPlayerStatusFlags) & kPlayerMotionSuspended) != 0) return;
    call(rdram, ctx, sym::actor_battle_step, process, list);
    call(rdram, ctx, sym::func_8012DA90_1026260, process);
    gravity_velocity_displacement(rdram, ctx, process, sym::process_apply_gravity_scene);
    call(rdram, ctx, sym::player_carry_apply, process);
    const uint32_t player = g.u32(g.u32(kPlayerObject) + kModelRecord);
    GuestCall probe(rdram, ctx);
    probe.f12(g.f32(player + kPosition)).f14(g.f32(player + kPosition + 4)).a(2, g.u32(player + kPosition + 8));
    if (probe.call(sym::collision_probe_b_any).v0() != 0) {
        for (uint32_t k = 0; k < 12; k += 4) g.w32(player + kPosition + k, g.u32(kProbePoint + k));
    }
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, process, 1);
    call(rdram, ctx, sym::common::body_collision_step, process);
    if (!in_battle(rdram, ctx) || phase_runs_motion(g.u8(kBattlePhase))) {
        call(rdram, ctx, sym::actor_fade_step, process, list);
    }
}

// (process, list) Release check and the stored position.
void actor_resume_handler(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::process_release_check, process);
    call(rdram, ctx, sym::process_store_position, process);
}

// (process, list) Attachment points; outside the quiet battle phases the
// stored position, release check, the kind's part step and model effects.
void actor_first_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_handlers_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (g.u32(process + kFirstObject) == 0) return;
    const uint32_t anim = anim_of(g, process);
    call(rdram, ctx, sym::actor_attachment_points_update, list, anim);
    if (!may_go_on(rdram, ctx, true)) return;
    call(rdram, ctx, sym::process_store_position, process);
    call(rdram, ctx, sym::process_release_check, process);
    call(rdram, ctx, sym::kind_face_anim_update, process);
    call(rdram, ctx, sym::common::func_801DE7EC_10A933C, process, anim);
}

// (process, list) Sequences, gravity, velocity, displacement and body
// collision of a moving object.
void object_motion_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_handlers_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u32(process + kFirstObject) == 0) return;
    call(rdram, ctx, sym::model_sequence_step_all, process);
    gravity_velocity_displacement(rdram, ctx, process, sym::process_apply_gravity);
    body_collision(rdram, ctx, process);
}

// (process, list) Battle step; outside the quiet battle phases the motion,
// body collision, sequences and the fade.
void actor_last_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_handlers_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (g.u32(process + kFirstObject) == 0) return;
    call(rdram, ctx, sym::actor_battle_step, process, list);
    if (!may_go_on(rdram, ctx, false)) return;
    gravity_velocity_displacement(rdram, ctx, process, sym::process_apply_gravity);
    body_collision(rdram, ctx, process);
    call(rdram, ctx, sym::model_sequence_step_all, process);
    call(rdram, ctx, sym::actor_fade_step, process, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(player_carry_apply, 0xE0),
    QV_FN(actor_point_handler, 0x148),
    QV_FN(actor_battle_step, 0xC0),
    QV_FN(player_motion_handler, 0x130),
    QV_FN(actor_resume_handler, 0x2C),
    QV_FN(actor_first_handler, 0xA4),
    QV_FN(object_motion_handler, 0x68),
    QV_FN(actor_last_handler, 0xB8),
    QV_FN(process_release_check, 0xA8))
// clang-format on

}  // namespace game::main
