// The event-script interpreter with which the family-B field modules stage
// their scenes: the set-up for a new script, the wait for its actors, and the
// per-frame call that animates the actors, refreshes the tracking camera,
// runs the delayed flags and sounds and then executes the script until an
// instruction waits for a later frame. Here too are the instructions that
// steer the flow of the script: end, halt, yield, the timed wait, the loop and
// the waits on conditions.
#include "dirura/log.h"
#include "field_script.h"
#include "sym/main.h"

namespace game::field {

using namespace script;

namespace {

constexpr uint32_t kScriptTrackShotId = 242;
constexpr uint32_t kScriptTrackMode = 2;
constexpr float kScriptFarAway = 4294967296.0f;
constexpr uint32_t kScriptAButtonOnly = 0x8000;
constexpr uint32_t kScriptNewButtons = sym::pad_record + 4;
// game_state: the player take-over words and the last model position.
constexpr uint32_t kScriptControlRequest = sym::game_state + 0x18E;
constexpr uint32_t kScriptControlState = sym::game_state + 0x190;
constexpr uint32_t kScriptControlWord = sym::game_state + 0x192;
constexpr uint32_t kScriptControlDone = sym::game_state + 0x196;
constexpr uint32_t kScriptAwaitedWord = sym::game_state + 0x358;
constexpr uint32_t kScriptLastModelPosition = sym::game_state + 0x438;
// model_animation: the change request that model_animate_while_active serves.
constexpr uint32_t kScriptFrameCounterIdle = 0xFFFF;

void script_error(uint32_t process, uint32_t at, const char* what) {
    log_printf("[script] field script of process %08X stopped at %08X: %s\n", process, at, what);
}

// The blend length as the frame count model_animate_while_active takes: the
// unsigned truncation, 0xFFFFFFFF for a negative result.
uint32_t script_blend_frames(float blend) {
    const double d = blend;
    if (!(d > -1.0)) return 0xFFFFFFFF;
    if (!(d < 4294967296.0)) return 0xFFFFFFFF;
    return static_cast<uint32_t>(static_cast<uint64_t>(d));
}

// Starts, blends and steps the animation of one actor slot.
void script_animate_slot(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t slot) {
    Guest g(rdram, ctx);
    const uint32_t p = g.u32(slot + kSlotProcess);
    if (p == 0) return;
    call(rdram, ctx, sym::process_list_objects, p);
    if (g.u8(slot + kSlotState) == 1) {
        const uint32_t selector = g.u32(slot + kSlotSelector);
        const uint32_t s0 = g.u32(selector), s1 = g.u32(selector + 4), s2 = g.u32(selector + 8);
        const float blend = g.f32(slot + kSlotBlend);
        if (blend == 0.0f) {
            g.wf32(kScriptLastModelPosition + 8, 0.0f);
            g.wf32(kScriptLastModelPosition + 4, 0.0f);
            g.wf32(kScriptLastModelPosition + 0, 0.0f);
            call(rdram, ctx, sym::model_set_parts_vec3_24, list, s0, s1, s2);
            g.w8(slot + kSlotState, 2);
        } else {
            GuestCall c(rdram, ctx);
            c.a(0, list).a(1, g.u32(slot + kSlotAnimation)).a(2, s0).a(3, s1);
            c.stack(4, s2).stack(5, script_blend_frames(blend));
            if (c.call(sym::model_animate_while_active).v0() == 0) g.w8(slot + kSlotState, 2);
        }
    }
    if (g.u8(slot + kSlotState) == 2) {
        const uint32_t r = call(rdram, ctx, sym::model_animate, list, g.u32(slot + kSlotAnimation));
        g.w8(slot + kSlotEnded, r & 0xFF);
        if ((r & 0xFF) == 0) {
            const uint32_t model = g.u32(g.u32(list) + kModelRecord);
            g.w16(model + kModelYaw, g.u16(model + kModelYaw) + g.u32(slot + kSlotYawStep));
        }
    }
}

// *Tn: the s32 the tracking pointer n points at, over 1000.
float script_tracked(const Guest& g, uint32_t n) {
    return static_cast<float>(g.s32(g.u32(var(kVarTrack + 4 * n)))) / 1000.0f;
}

void script_refresh_tracking(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, sym::field::field_script_shot_track).a(1, kScriptTrackShotId).a(2, process).a(3, 0);
    c.stack(4, kScriptTrackMode).stackf(5, script_tracked(g, 6));
    c.stackf(6, script_tracked(g, 0)).stackf(7, script_tracked(g, 1)).stackf(8, script_tracked(g, 2));
    c.stackf(9, kScriptFarAway);
    c.stackf(10, script_tracked(g, 3)).stackf(11, script_tracked(g, 4)).stackf(12, script_tracked(g, 5));
    c.stackf(13, g.f32(var(kVarC1))).stackf(14, script_tracked(g, 7));
    c.stack(15, static_cast<uint32_t>(static_cast<int32_t>(g.s16(var(kVarC2))))).stack(16, g.u32(var(kVarC3)));
    const uint32_t r = c.call(sym::camera_set_shot).v0();
    g.w8(var(kVarRefreshResult), r);
    if (r == 0) g.w8(var(kVarTracking), 0);
}

// A byte countdown of the process that acts on the countdown flag at 0.
void script_flag_countdown(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t field, uint32_t service) {
    Guest g(rdram, ctx);
    const uint8_t n = g.u8(process + field);
    if (n == 0) return;
    g.w8(process + field, n - 1);
    if (n == 1) call(rdram, ctx, service, g.u16(process + kCountdownFlag));
}

// Counts an s16 countdown down; true when it has just reached 0.
bool script_sound_countdown(const Guest& g, uint32_t address) {
    const int16_t n = g.s16(address);
    if (n == 0) return false;
    g.w16(address, static_cast<uint16_t>(n - 1));
    return n == 1;
}

void script_per_frame(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list) {
    Guest g(rdram, ctx);
    if (g.u32(process + kPrevious) != g.u32(process + kPointer)) {
        g.w8(var(kVarMoved), 1);
        g.w8(process + kStepCount, g.u8(process + kStepCount) + 1);
    } else {
        g.w8(var(kVarMoved), 0);
    }
    g.w32(process + kPrevious, g.u32(process + kPointer));

    const uint32_t camera = camera_record(g);
    for (uint32_t i = 0; i < 3; i++) {
        const float eye = g.f32(camera + kCameraEye + 4 * i);
        g.w32(var(kVarEye + 4 * i), static_cast<uint32_t>(trunc_to_s32(1000.0f * eye)));
    }

    for (uint32_t i = 0; i <= kLastIndex; i++) script_animate_slot(rdram, ctx, list, actor_slot(i));
    call(rdram, ctx, sym::process_list_objects, process);

    if (g.u8(var(kVarTracking)) != 0) script_refresh_tracking(rdram, ctx, process);
    script_flag_countdown(rdram, ctx, process, kSetCountdown, sym::event_flag_set);
    script_flag_countdown(rdram, ctx, process, kClearCountdown, sym::event_flag_clear);
    if (script_sound_countdown(g, var(kVarSoundCount))) call(rdram, ctx, sym::sound_play, g.u16(var(kVarSoundId)));
    if (script_sound_countdown(g, var(kVarPointSoundCount))) {
        GuestCall c(rdram, ctx);
        c.f12(g.f32(var(kVarPointSoundAt))).f14(g.f32(var(kVarPointSoundAt + 4)));
        c.a(2, g.u32(var(kVarPointSoundAt + 8))).a(3, g.u16(var(kVarPointSoundId)));
        c.stack(4, g.u32(var(kVarPointSoundFifth))).stack(5, g.u32(var(kVarPointSoundSixth)));
        c.call(sym::sound_play_at_point);
    }
}

Done script_when(bool condition) { return condition ? Done::next : Done::wait; }

// The player take-over for an actor, in two phases.
Done script_take_over_for_actor(ScriptOp& op) {
    Guest g = op.g();
    const uint32_t slot = op.low8(1);
    if (slot > kLastIndex) return Done::fail;
    switch (g.u8(op.process + kPhase)) {
        case 0: {
            const uint16_t state = g.u16(kScriptControlState);
            if (state == 1 || state == 6 || g.u16(kScriptControlRequest) == 0) {
                g.w16(kScriptControlRequest, 1);
                g.w16(kScriptControlState, 6);
                g.w16(kScriptControlWord, 7);
                g.w16(kScriptControlDone, 0);
                g.w8(op.process + kPhase, 1);
            }
            return Done::wait;
        }
        case 1:
            if (g.u16(kScriptControlDone) != 1) return Done::wait;
            g.w8(actor_slot(slot) + kSlotState, 2);
            g.w8(op.process + kPhase, 0);
            return Done::next;
        default: return Done::wait;
    }
}

// Phase 0 of the timed wait and the loop: the frame counter from op1.
Done script_counter_start(ScriptOp& op) {
    Guest g = op.g();
    g.w16(op.process + kFrameCounter, op.low16(1));
    g.w8(op.process + kPhase, 1);
    return Done::wait;
}

// Uses a frame of the counter while one remains; at 0 the counter goes idle
// and the phase back to 0.
bool script_counter_runs(const Guest& g, uint32_t p) {
    if (g.u16(p + kFrameCounter) != 0) {
        g.w16(p + kFrameCounter, g.u16(p + kFrameCounter) - 1);
        return true;
    }
    g.w16(p + kFrameCounter, kScriptFrameCounterIdle);
    g.w8(p + kPhase, 0);
    return false;
}

// The timed wait: with n frames the next instruction runs in the (n + 2)-th
// call. Any phase but its own two means it sits in a loop's body.
Done script_timed_wait(ScriptOp& op) {
    Guest g = op.g();
    switch (g.u8(op.process + kPhase)) {
        case 0: return script_counter_start(op);
        case 1: return script_counter_runs(g, op.process) ? Done::wait : Done::next;
        default: return Done::fail;
    }
}

// True when the cells [begin, end) hold only instructions a loop body may
// hold: none of the three that keep their progress in the phase byte.
bool script_body_sound(const Guest& g, uint32_t begin, uint32_t end) {
    for (uint32_t a = begin; a < end;) {
        const uint32_t n = g.u32(a) - (kOpcodeBase + 1);
        if (n >= kInstructionCount) return false;
        const uint32_t nn = n + 1;
        if (nn == 0x1A || nn == 0x1E || nn == 0x1F) return false;
        a += kCell * instruction_length(nn);
    }
    return true;
}

// The loop: repeats the op2 cells before it op1 more times, one pass a call.
Done script_loop(ScriptOp& op) {
    Guest g = op.g();
    const uint32_t p = op.process;
    switch (g.u8(p + kPhase)) {
        case 0: return script_counter_start(op);
        case 1: {
            op.jump_to = op.s - kCell * op.w(2);
            if (!script_body_sound(g, op.jump_to, op.s)) return Done::fail;
            g.w8(p + kPhase, 2);
            return Done::jump;
        }
        case 2:
            if (!script_counter_runs(g, p)) return Done::next;
            g.w8(p + kPhase, 1);
            return Done::wait;
        default: g.w8(p + kPhase, 0); return Done::next;
    }
}

// The flow and wait instructions; every other one is run_instruction's.
Done script_flow(ScriptOp& op, uint32_t nn) {
    uint8_t* rdram = op.rdram;
    MipsContext* ctx = op.ctx;
    Guest g = op.g();
    switch (nn) {
        case 0x01: return script_when(g.u16(kScriptNewButtons) == kScriptAButtonOnly);
        case 0x04: return script_when(g.u16(kScriptAwaitedWord) != 0);
        case 0x12:
        case 0x13: return call(rdram, ctx, sym::message_state_b_get) != 0 ? Done::yield : Done::wait;
        case 0x16: return Done::wait;
        case 0x19: return script_when(call(rdram, ctx, sym::player_control_take) != 0);
        case 0x1A: return script_take_over_for_actor(op);
        case 0x1E: return script_timed_wait(op);
        case 0x1F: return script_loop(op);
        case 0x20: return script_when(call(rdram, ctx, sym::event_flag_test, op.w(1)) != 0);
        case 0x31: return script_when(g.u8(var(kVarRefreshResult)) == 0);
        case 0x35: return script_when(g.s16(var(kVarSoundCount)) == 0 && g.s16(var(kVarPointSoundCount)) == 0);
        case 0x36: return script_when(g.s16(var(kVarPointSoundCount)) == 0);
        case 0x39: {
            GuestCall c(rdram, ctx);
            return script_when(c.call(op.w(1)).v0() != 0);
        }
        case 0x3D: return Done::yield;
        default: return run_instruction(op, nn);
    }
}

}  // namespace

void field_script_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), script = g.a1();
    g.w32(process + kPointer, script);
    g.w8(process + kPhase, 0);
    g.w16(process + kFrameCounter, 0);

    g.w8(var(kVarTracking), 0);
    g.w8(var(kVarRefreshResult), 0);
    g.wf32(var(kVarC1), 0.0f);
    g.w16(var(kVarC2), 0);
    g.w32(var(kVarC3), 0);
    for (uint32_t i = 0; i < 7; i++) g.w32(var(kVarTrack + 4 * i), 0);
    g.w16(var(kVarSoundCount), 0);
    g.w16(var(kVarPointSoundCount), 0);
    g.w16(var(kVarSoundId), 0);
    g.w16(var(kVarPointSoundId), 0);
    for (uint32_t i = 0; i < 3; i++) g.wf32(var(kVarPointSoundAt + 4 * i), 0.0f);
    g.wf32(var(kVarPointSoundSixth), 0.0f);
    g.wf32(var(kVarPointSoundFifth), 0.0f);

    g.w32(process + kPrevious, 0);
    g.w8(process + kStepCount, 0);
    g.w16(kAnimationMarker, 0);
    for (uint32_t i = 0; i <= kLastIndex; i++) {
        g.w8(actor_slot(i) + kSlotState, 0);
        g.w32(actor_slot(i) + kSlotProcess, 0);
        g.w32(actor_slot(i) + kSlotAnimation, 0);
    }
    g.ret(1);
}

void field_script_actors_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    // process_record work: the actor's model_animation and its ready byte.
    constexpr uint32_t kActorAnimation = 0x5C, kActorReady = 0x63;
    for (uint32_t i = 0; i <= kLastIndex; i++) {
        const uint32_t p = g.u32(actor_slot(i) + kSlotProcess);
        if (p == 0) continue;
        if (g.u8(p + kActorReady) == 0) {
            g.ret(0);
            return;
        }
        g.w32(actor_slot(i) + kSlotAnimation, g.u32(p + kActorAnimation));
    }
    g.ret(1);
}

void func_802039B0_10CDA70(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    script_per_frame(rdram, ctx, process, list);

    ScriptOp op{rdram, ctx, process, g.u32(process + kPointer)};
    for (;;) {
        const uint32_t w = g.u32(op.s);
        if (w == kEndWord) break;
        const uint32_t n = w - (kOpcodeBase + 1);
        if (n >= kInstructionCount) {
            script_error(process, op.s, "not an instruction");
            break;
        }
        const uint32_t nn = n + 1;
        switch (script_flow(op, nn)) {
            case Done::next:
                op.s += kCell * instruction_length(nn);
                g.w32(process + kPointer, op.s);
                continue;
            case Done::yield:
                op.s += kCell * instruction_length(nn);
                g.w32(process + kPointer, op.s);
                g.ret(0);
                return;
            case Done::wait: g.ret(0); return;
            case Done::jump: op.s = op.jump_to; continue;
            case Done::end: break;
            case Done::fail: script_error(process, op.s, "an operand or a loop body it cannot run"); break;
        }
        break;
    }
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_script_init, 0x11C),
    QV_FN(field_script_actors_ready, 0x64),
    QV_FN(func_802039B0_10CDA70, 0x1D6C))
// clang-format on

}  // namespace game::field
