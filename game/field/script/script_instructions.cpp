// The instructions of the field event-script language beside its flow and
// wait instructions: actors and their animations, camera shots and the
// tracking camera, sounds, event flags, spawns and calls, rumble, the status
// gauge and the game-state words.
#include "field_script.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::field::script {

namespace {

constexpr float kInstrFarAway = 4294967296.0f;
constexpr uint32_t kInstrBattleSound = 7;
constexpr uint32_t kInstrWord356 = sym::game_state + 0x356;
constexpr uint32_t kInstrWord194 = sym::game_state + 0x194;
constexpr uint32_t kInstrRumbleActive = sym::game_state + 0x112C;
constexpr uint32_t kInstrSystemWord = sym::system_work + 0xA4;
// process_record work: the actor's flags word; the spawned process's f32.
constexpr uint32_t kInstrActorFlags = 0x2C, kInstrSpawnValue = 0x90;
// model_animation: the change request that model_animate_while_active serves.
constexpr uint32_t kInstrAnimationChange = 0x78;

// Lengths in cells, by instruction number (index 0 unused).
constexpr uint8_t kInstrLengths[kInstructionCount + 1] = {
    0, 1, 1, 1, 1, 2, 3, 3, 2, 1, 3, 6, 5,  5, 4, 4,  // 0x00..0x0F
    2, 3, 1, 1, 2, 1, 1, 3, 2, 1, 2, 1, 2,  2, 2, 3,  // 0x10..0x1F
    2, 3, 3, 9, 8, 8, 6, 1, 1, 4, 9, 5, 6,  5, 4, 5,  // 0x20..0x2F
    1, 1, 2, 3, 6, 1, 1, 5, 2, 2, 1, 1, 19, 1,        // 0x30..0x3D
};

// A slot operand's actor, or 0 for an index past the last slot.
uint32_t instr_slot(const ScriptOp& op, uint32_t k) {
    const uint32_t i = op.low8(k);
    return i > kLastIndex ? 0 : actor_slot(i);
}

uint32_t instr_actor_model(const Guest& g, uint32_t slot) {
    return g.u32(g.u32(g.u32(slot + kSlotProcess) + kFirstObject) + kModelRecord);
}

// The arguments of camera_set_shot from the fifth on: the mode word, the
// sixth value, the eye, the tenth value, the look-at, the fourteenth and
// fifteenth values and the two last words.
struct InstrShot {
    uint32_t data, id, mode_a3 = 0, arg5 = 1;
    float arg6 = 5.0f, eye[3] = {}, arg10 = kInstrFarAway, look[3] = {}, arg14 = 0.0f, arg15 = 0.0f;
    uint32_t arg16 = 0, arg17 = 0;
};

void instr_camera(const ScriptOp& op, const InstrShot& s) {
    GuestCall c(op.rdram, op.ctx);
    c.a(0, s.data).a(1, s.id).a(2, op.process).a(3, s.mode_a3).stack(4, s.arg5).stackf(5, s.arg6);
    c.stackf(6, s.eye[0]).stackf(7, s.eye[1]).stackf(8, s.eye[2]).stackf(9, s.arg10);
    c.stackf(10, s.look[0]).stackf(11, s.look[1]).stackf(12, s.look[2]);
    c.stackf(13, s.arg14).stackf(14, s.arg15).stack(15, s.arg16).stack(16, s.arg17);
    c.call(sym::camera_set_shot);
}

void instr_real3(const ScriptOp& op, uint32_t k, float* out) {
    for (uint32_t i = 0; i < 3; i++) out[i] = op.real(k + i);
}

void instr_point3(const Guest& g, uint32_t index, float* out) {
    for (uint32_t i = 0; i < 3; i++) out[i] = static_cast<float>(g.s32(point(index) + 4 * i)) / 1000.0f;
}

void instr_camera3(const Guest& g, uint32_t offset, float* out) {
    const uint32_t record = camera_record(g);
    for (uint32_t i = 0; i < 3; i++) out[i] = g.f32(record + offset + 4 * i);
}

// The parameters the tracking shots pass, and the tracking pointers.
void instr_tracking_params(const Guest& g, InstrShot& s) {
    s.arg5 = 2;
    s.arg14 = g.f32(var(kVarC1));
    s.arg16 = static_cast<uint32_t>(static_cast<int32_t>(g.s16(var(kVarC2))));
    s.arg17 = g.u32(var(kVarC3));
}

void instr_track(const Guest& g, const uint32_t (&targets)[8]) {
    for (uint32_t i = 0; i < 8; i++) g.w32(var(kVarTrack + 4 * i), targets[i]);
    g.w8(var(kVarTracking), 1);
}

// The animation start of 0x0C to 0x0F: a start waits while the slot's last
// request is pending, a follow-up until the current animation has ended.
Done instr_animation(ScriptOp& op, uint32_t slot_operand, bool with_turn, bool follow_up) {
    Guest g = op.g();
    const uint32_t slot = instr_slot(op, slot_operand);
    if (slot == 0) return Done::fail;
    if (follow_up ? g.u8(slot + kSlotEnded) == 0 : g.u8(slot + kSlotState) == 1) return Done::wait;
    g.w8(slot + kSlotState, 1);
    g.w16(kAnimationMarker, follow_up ? 0 : 1);
    g.w16(g.u32(slot + kSlotAnimation) + kInstrAnimationChange, 1);
    g.w32(slot + kSlotSelector, op.w(1));
    g.wf32(slot + kSlotBlend, op.real(2));
    int32_t step = 0;
    if (with_turn) {
        // The total turn spread over the animation's frames; an animation of
        // no length turns by nothing.
        const int32_t frames = static_cast<int32_t>(call(op.rdram, op.ctx, sym::anim_last_frame, op.w(1)));
        const int32_t turn = static_cast<int32_t>(op.w(3));
        if (frames == -1) {
            step = static_cast<int32_t>(0u - static_cast<uint32_t>(turn));
        } else if (frames != 0) {
            step = turn / frames;
        }
    }
    g.w32(slot + kSlotYawStep, static_cast<uint32_t>(step));
    g.w8(slot + kSlotEnded, 0);
    return Done::yield;
}

Done instr_actors(ScriptOp& op, uint32_t nn) {
    Guest g = op.g();
    switch (nn) {
        case 0x06:
        case 0x07: {
            const uint32_t slot = instr_slot(op, 1);
            if (slot == 0) return Done::fail;
            const uint32_t flags = g.u32(slot + kSlotProcess) + kInstrActorFlags;
            g.w32(flags, nn == 0x06 ? (g.u32(flags) | op.w(2)) : (g.u32(flags) & ~op.w(2)));
            return Done::next;
        }
        case 0x08: {
            const uint32_t slot = instr_slot(op, 1);
            if (slot == 0) return Done::fail;
            call(op.rdram, op.ctx, sym::common::func_801C4A5C_108F5AC, g.u32(slot + kSlotProcess), 0);
            return Done::next;
        }
        case 0x0A:
        case 0x17: {
            const uint32_t slot = instr_slot(op, nn == 0x0A ? 1 : 2);
            if (slot == 0) return Done::fail;
            const uint32_t model = instr_actor_model(g, slot);
            g.w16(model + kModelYaw, g.u16(model + kModelYaw) + op.w(nn == 0x0A ? 2 : 1));
            return Done::next;
        }
        case 0x0B: {
            const uint32_t slot = instr_slot(op, 5);
            if (slot == 0) return Done::fail;
            const uint32_t model = instr_actor_model(g, slot);
            for (uint32_t i = 0; i < 3; i++) g.wf32(model + kModelPosition + 4 * i, op.real(1 + i));
            g.w16(model + kModelYaw, op.low16(4));
            return Done::next;
        }
        case 0x0C: return instr_animation(op, 4, true, false);
        case 0x0D: return instr_animation(op, 4, true, true);
        case 0x0E: return instr_animation(op, 3, false, false);
        case 0x0F: return instr_animation(op, 3, false, true);
        case 0x10: {
            const uint32_t slot = instr_slot(op, 1);
            if (slot == 0) return Done::fail;
            if (g.u8(slot + kSlotEnded) == 0) return Done::wait;
            g.w16(kAnimationMarker, 0);
            return Done::yield;
        }
        case 0x11: {
            const uint32_t slot = instr_slot(op, 1);
            if (slot == 0) return Done::fail;
            if (call(op.rdram, op.ctx, sym::encounter_start, g.u32(slot + kSlotProcess)) == 0) return Done::wait;
            call(op.rdram, op.ctx, sym::encounter_return_flags_set, op.low16(2));
            call(op.rdram, op.ctx, sym::sound_play, kInstrBattleSound);
            return Done::yield;
        }
        default: return Done::fail;
    }
}

Done instr_cameras(ScriptOp& op, uint32_t nn) {
    Guest g = op.g();
    InstrShot s;
    switch (nn) {
        case 0x23:
        case 0x24:
        case 0x25:
            s.data = nn == 0x23   ? sym::field::field_script_shot_fixed_a
                     : nn == 0x24 ? sym::field::field_script_shot_fixed_b
                                  : sym::field::field_script_shot_fixed_c;
            s.id = nn == 0x23 ? 733 : nn == 0x24 ? 703 : 717;
            instr_real3(op, 1, s.eye);
            instr_real3(op, 4, s.look);
            s.arg15 = op.real(7);
            if (nn == 0x23) s.arg17 = op.w(8);
            instr_camera(op, s);
            g.w8(var(kVarTracking), 0);
            return nn == 0x25 ? Done::next : Done::yield;
        case 0x28:
            s.data = sym::field::field_script_shot_hold;
            s.id = 687;
            s.arg5 = 2;
            s.arg6 = 0.0f;
            s.arg10 = 0.0f;
            instr_camera3(g, kCameraEye, s.eye);
            instr_camera3(g, kCameraLook, s.look);
            s.arg15 = g.f32(camera_record(g) + kCameraThird);
            s.arg17 = g.u32(var(kVarC3));
            instr_camera(op, s);
            return Done::yield;
        case 0x2A:
            s.data = sym::field::field_script_shot_track_own;
            s.id = 760;
            instr_tracking_params(g, s);
            s.arg6 = op.real(7);
            instr_real3(op, 1, s.eye);
            instr_real3(op, 4, s.look);
            s.arg15 = op.real(8);
            instr_camera(op, s);
            instr_track(g, {op.at(1), op.at(2), op.at(3), op.at(4), op.at(5), op.at(6), op.at(7), op.at(8)});
            return Done::yield;
        case 0x2B:
            s.data = sym::field::field_script_shot_look;
            s.id = 775;
            instr_camera3(g, kCameraEye, s.eye);
            instr_real3(op, 1, s.look);
            s.arg15 = op.real(4);
            instr_camera(op, s);
            g.w8(var(kVarTracking), 0);
            return Done::yield;
        case 0x2C:
            s.data = sym::field::field_script_shot_track_look;
            s.id = 799;
            instr_tracking_params(g, s);
            s.arg6 = op.real(4);
            instr_camera3(g, kCameraEye, s.eye);
            instr_real3(op, 1, s.look);
            s.arg15 = op.real(5);
            instr_camera(op, s);
            instr_track(g, {var(kVarEye), var(kVarEye + 4), var(kVarEye + 8), op.at(1), op.at(2), op.at(3), op.at(4),
                            op.at(5)});
            return Done::yield;
        case 0x2E:
        case 0x2F: {
            const uint32_t eye = op.w(1), look = op.w(2);
            if (eye > kLastIndex || look > kLastIndex) return Done::fail;
            instr_point3(g, eye, s.eye);
            instr_point3(g, look, s.look);
            if (nn == 0x2E) {
                s.data = sym::field::field_script_shot_points;
                s.id = 827;
                s.arg15 = op.real(3);
                instr_camera(op, s);
                g.w8(var(kVarTracking), 0);
                return Done::next;
            }
            s.data = sym::field::field_script_shot_track_points;
            s.id = 858;
            instr_tracking_params(g, s);
            s.arg6 = op.real(3);
            s.arg15 = op.real(4);
            instr_camera(op, s);
            instr_track(g, {point(eye), point(eye) + 4, point(eye) + 8, point(look), point(look) + 4, point(look) + 8,
                            op.at(3), op.at(4)});
            return Done::yield;
        }
        case 0x30:
            s.data = sym::field::field_script_shot_view;
            s.id = 869;
            s.mode_a3 = 2;
            s.arg6 = 10.0f;
            instr_camera3(g, kCameraEye, s.eye);
            instr_camera3(g, kCameraLook, s.look);
            s.arg15 = 35.0f;
            instr_camera(op, s);
            g.w8(var(kVarTracking), 0);
            return Done::yield;
        case 0x29:
            g.w32(var(kVarC3), op.w(1));
            g.wf32(var(kVarC1), op.real(2));
            g.w16(var(kVarC2), op.low16(3));
            return Done::next;
        case 0x2D: {
            const uint32_t index = op.w(4);
            if (index > kLastIndex) return Done::fail;
            for (uint32_t i = 0; i < 3; i++) g.w32(point(index) + 4 * i, op.w(1 + i));
            return Done::next;
        }
        default: return Done::fail;
    }
}

Done instr_sounds_and_flags(ScriptOp& op, uint32_t nn) {
    Guest g = op.g();
    uint8_t* rdram = op.rdram;
    MipsContext* ctx = op.ctx;
    switch (nn) {
        case 0x21:
        case 0x22: {
            const uint8_t frames = op.low8(2);
            g.w8(op.process + (nn == 0x21 ? kSetCountdown : kClearCountdown), frames);
            g.w16(op.process + kCountdownFlag, op.low16(1));
            if (frames == 0) call(rdram, ctx, nn == 0x21 ? sym::event_flag_set : sym::event_flag_clear, op.low16(1));
            return Done::next;
        }
        case 0x32: call(rdram, ctx, sym::sound_play_channel, op.low16(1)); return Done::next;
        case 0x33:
            if (op.w(2) == 0) {
                call(rdram, ctx, sym::sound_play, op.low16(1));
            } else {
                g.w16(var(kVarSoundId), op.low16(1));
                g.w16(var(kVarSoundCount), op.low16(2));
            }
            return Done::next;
        case 0x34: {
            const uint32_t index = op.w(3);
            if (index > kLastIndex) return Done::fail;
            float at[3];
            instr_point3(g, index, at);
            g.w16(var(kVarPointSoundId), op.low16(1));
            g.w16(var(kVarPointSoundCount), op.low16(2));
            for (uint32_t i = 0; i < 3; i++) g.wf32(var(kVarPointSoundAt + 4 * i), at[i]);
            g.wf32(var(kVarPointSoundFifth), op.real(4));
            g.wf32(var(kVarPointSoundSixth), op.real(5));
            return Done::next;
        }
        case 0x26: {
            GuestCall c(rdram, ctx);
            c.f12(op.real(1)).a(1, op.w(2)).a(2, op.w(3)).a(3, f32_bits(op.real(4))).stackf(4, op.real(5));
            c.call(sym::rumble_pattern_set);
            return Done::yield;
        }
        case 0x27: g.w32(kInstrRumbleActive, 0); return Done::yield;
        default: return Done::fail;
    }
}

Done instr_spawns_and_words(ScriptOp& op, uint32_t nn) {
    Guest g = op.g();
    uint8_t* rdram = op.rdram;
    MipsContext* ctx = op.ctx;
    switch (nn) {
        case 0x02:
        case 0x03: g.w16(kInstrWord356, nn == 0x02 ? 1 : 0); return Done::next;
        case 0x05: call(rdram, ctx, sym::message_window_open, op.w(1)); return Done::next;
        case 0x09: call(rdram, ctx, sym::field::field_spawn_shared_object); return Done::yield;
        case 0x14: return Done::next;
        case 0x18: g.w16(kInstrSystemWord, op.low16(1)); return Done::next;
        case 0x1B: g.w16(kInstrWord194, 2); return Done::next;
        case 0x1C: g.w32(op.w(1), op.w(2)); return Done::next;
        case 0x1D: g.wf32(op.w(1), op.real(2)); return Done::next;
        case 0x37: {
            // The descriptor is the whole cell of operand 2, passed by value.
            const uint32_t d = op.at(2);
            GuestCall c(rdram, ctx);
            c.a(0, op.w(1)).a(1, g.u32(d)).a(2, g.u32(d + 4)).a(3, g.u32(d + 8));
            c.stack(4, g.u32(d + 12)).stack(5, g.u32(d + 16)).stack(6, op.w(3));
            const uint32_t v = c.call(sym::process_spawn).v0();
            if (v != 0) g.wf32(v + kInstrSpawnValue, static_cast<float>(static_cast<int32_t>(op.w(4))));
            return Done::next;
        }
        case 0x38: {
            GuestCall c(rdram, ctx);
            c.call(op.w(1));
            return Done::next;
        }
        case 0x3A: call(rdram, ctx, sym::field::field_status_gauge_enable); return Done::next;
        case 0x3B: call(rdram, ctx, sym::field::field_status_gauge_disable); return Done::next;
        case 0x3C: {
            GuestCall c(rdram, ctx);
            c.f12(op.real(1)).f14(op.real(2)).a(2, f32_bits(op.real(3))).a(3, f32_bits(op.real(4)));
            for (uint32_t k = 5; k <= 7; k++) c.stackf(k - 1, op.real(k));
            for (uint32_t k = 8; k <= 15; k++) c.stack(k - 1, op.w(k));
            c.stackf(15, op.real(16)).stack(16, op.w(17)).stack(17, op.w(18));
            c.call(sym::spawn_positioned_process);
            return Done::next;
        }
        default: return Done::fail;
    }
}

}  // namespace

uint32_t instruction_length(uint32_t nn) { return nn <= kInstructionCount ? kInstrLengths[nn] : 1; }

Done run_instruction(ScriptOp& op, uint32_t nn) {
    switch (nn) {
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x0E:
        case 0x0F:
        case 0x10:
        case 0x11:
        case 0x17: return instr_actors(op, nn);
        case 0x23:
        case 0x24:
        case 0x25:
        case 0x28:
        case 0x29:
        case 0x2A:
        case 0x2B:
        case 0x2C:
        case 0x2D:
        case 0x2E:
        case 0x2F:
        case 0x30: return instr_cameras(op, nn);
        case 0x21:
        case 0x22:
        case 0x26:
        case 0x27:
        case 0x32:
        case 0x33:
        case 0x34: return instr_sounds_and_flags(op, nn);
        default: return instr_spawns_and_words(op, nn);
    }
}

}  // namespace game::field::script
