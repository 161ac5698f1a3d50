// Puppets: scripted kind actors that the field modules spawn and steer. A
// puppet becomes ready once the kind actor's model is set up; the commands
// place, turn and colour it part by part and give it an animation to play in
// one of three modes, which its per-frame handler drives. A released puppet
// stays 30 frames and then destroys itself.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::main {

namespace puppet {

// Process record.
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kWork = 0x2C;        // u32
constexpr uint32_t kEndCounter = 0x3C;  // u16
constexpr uint32_t kVelocity = 0x40;    // f32 x, y, z
constexpr uint32_t kAnimation = 0x5C;   // model_animation record
constexpr uint32_t kResourceSlot = 0x72;
constexpr uint32_t kRelease = 0x8C;
constexpr uint32_t kFlags = 0x90;  // u8
constexpr uint32_t kMode = 0x91;   // u8
constexpr uint32_t kKind = 0x92;   // u16
constexpr uint32_t kParam = 0x94;  // u16
constexpr uint32_t kState = 0x98;  // part_anim_state: three words

constexpr uint32_t kNotReady = 1, kStatePending = 2;
constexpr uint32_t kPuppetWork = 0x20, kReleaseStored = 0x8000;
constexpr uint32_t kPartCount = 0x0C;  // u16 of the model_animation record

// Model record of a part.
constexpr uint32_t kModelRecord = 0x2C;
constexpr uint32_t kPos = 0x04;
constexpr uint32_t kYaw = 0x12;
constexpr uint32_t kModelWord = 0x24;
constexpr uint32_t kPartWord = 0x30;
constexpr uint32_t kPartByte = 0x4B;
constexpr uint32_t kPuppetModel = 0x100;

constexpr uint32_t kLayer = 1;
constexpr uint32_t kStartFlags = 0, kRole = 3;
constexpr uint32_t kAllParts = 0xFFFFFF;
constexpr uint32_t kLingerFrames = 30;
constexpr uint32_t kAngleMask = 0x1FFF;
constexpr uint32_t kNone = 0xFFFF;

constexpr uint32_t kParentWord = sym::game_state + 0x3C;

uint32_t root(const Guest& g, uint32_t process) { return g.u32(g.u32(process + kFirstObject) + kModelRecord); }

bool ready(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    return call(rdram, ctx, sym::puppet_is_ready, process) != 0;
}

uint32_t part_count(const Guest& g, uint32_t process) { return g.u16(g.u32(process + kAnimation) + kPartCount); }

void set_mode(const Guest& g, uint32_t process, uint32_t mode) { g.w8(process + kMode, mode); }

void copy_words(const Guest& g, uint32_t to, uint32_t from, uint32_t words) {
    for (uint32_t i = 0; i < 4 * words; i += 4) g.w32(to + i, g.u32(from + i));
}

// Reaches a part of a ready puppet through the shared object array and gives
// the array back to the running process: the part's model record, or 0 when
// the puppet is not ready or has no such part.
template <typename Body>
bool with_part(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t index, Body body) {
    const Guest g(rdram, ctx);
    if (!ready(rdram, ctx, process) || index >= part_count(g, process)) return false;
    call(rdram, ctx, sym::process_list_objects, process);
    body(g.u32(g.u32(sym::process_object_list + 4 * index) + kModelRecord));
    call(rdram, ctx, sym::process_list_objects, g.u32(sym::run_current_process));
    return true;
}

// The three play commands: the mode, the state to play and, for modes 2 and
// 3, the parameter.
void play(uint8_t* rdram, MipsContext* ctx, uint32_t mode) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), state = g.a1(), param = g.a2();
    if (!ready(rdram, ctx, process)) {
        g.ret(0);
        return;
    }
    set_mode(g, process, mode);
    if (mode == 1) g.w8(process + kFlags, g.u8(process + kFlags) | kStatePending);
    copy_words(g, process + kState, state, 3);
    if (mode != 1) g.w16(process + kParam, param);
    g.ret(1);
}

// Sets three floats of a ready puppet from the argument words 1 to 3, or adds
// them.
void set_floats(uint8_t* rdram, MipsContext* ctx, bool root_position, bool add) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t v[3] = {g.a1(), g.a2(), g.a3()};
    if (!ready(rdram, ctx, process)) {
        g.ret(0);
        return;
    }
    const uint32_t to = root_position ? root(g, process) + kPos : process + kVelocity;
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t a = to + 4 * i;
        g.wf32(a, add ? g.f32(a) + bits_f32(v[i]) : bits_f32(v[i]));
    }
    g.ret(1);
}

void get_floats(uint8_t* rdram, MipsContext* ctx, bool root_position) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), out = g.a1();
    if (!ready(rdram, ctx, process)) {
        g.ret(0);
        return;
    }
    copy_words(g, out, root_position ? root(g, process) + kPos : process + kVelocity, 3);
    g.ret(1);
}

// Animates toward the state to play: non-zero at the animation's end.
uint32_t animate_to(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t objects) {
    const Guest g(rdram, ctx);
    return GuestCall(rdram, ctx)
        .a(0, objects)
        .a(1, g.u32(process + kAnimation))
        .a(2, g.u32(process + kState))
        .a(3, g.u32(process + kState + 4))
        .stack(4, g.u32(process + kState + 8))
        .stack(5, g.u16(process + kParam))
        .call(sym::model_animate_ex)
        .v0();
}

// A mode function's result: 1 to stay in the mode, or 0 with the puppet idle
// once the animation has ended.
void stay_unless_ended(const Guest& g, uint32_t process, uint32_t ended) {
    if (ended != 0) set_mode(g, process, 0);
    g.ret(ended != 0 ? 0 : 1);
}

}  // namespace puppet

// First handler: makes the puppet process itself the kind actor of its kind.
void puppet_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::process_set_pausable, process);
    GuestCall(rdram, ctx)
        .a(0, process)
        .a(1, g.u16(process + kKind))
        .a(2, kStartFlags)
        .a(3, kRole)
        .stack(4, sym::puppet_init)
        .call(sym::actor_start_by_kind);
}

// Entered once the model is set up: the puppet is ready and idle at the origin.
void puppet_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t r = root(g, process);
    for (uint32_t i = 0; i < 3; i++) g.wf32(r + kPos + 4 * i, 0.0f);
    g.w8(process + kFlags, 0);
    set_mode(g, process, 0);
    for (uint32_t i = 0; i < 3; i++) g.wf32(process + kVelocity + 4 * i, 0.0f);
    for (uint32_t i = 0; i < part_count(g, process); i++) {
        const uint32_t model = g.u32(g.u32(objects + 4 * i) + kModelRecord);
        g.w32(model + kModelWord, g.u32(model + kModelWord) | kPuppetModel);
    }
    call(rdram, ctx, sym::process_goto, process, sym::puppet_update);
}

// Main handler: runs the current mode's function; a function that reports its
// mode over leaves the puppet idle.
void puppet_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t mode_function = g.u32(sym::puppet_mode_table + 4 * g.u8(process + kMode));
    if (mode_function == 0) return;
    if (call(rdram, ctx, mode_function, process, objects) == 0) set_mode(g, process, 0);
}

// After the release: 30 more frames, destroyed in the 31st.
void puppet_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t k = g.u16(process + kEndCounter);
    g.w16(process + kEndCounter, k + 1);
    if (k >= kLingerFrames) call(rdram, ctx, sym::process_destroy, process);
}

// Mode 1: sets a pending state on every part, then plays the animation to its
// end.
void puppet_mode_animate(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if ((g.u8(process + kFlags) & kStatePending) != 0) {
        GuestCall(rdram, ctx)
            .a(0, objects)
            .a(1, g.u32(process + kState))
            .a(2, g.u32(process + kState + 4))
            .a(3, g.u32(process + kState + 8))
            .stack(4, kAllParts)
            .call(sym::model_set_parts_vec3);
        g.w8(process + kFlags, g.u8(process + kFlags) & ~kStatePending);
    }
    stay_unless_ended(g, process, call(rdram, ctx, sym::model_animate, objects, g.u32(process + kAnimation)));
}

// Mode 2: animates toward the state until the animation ends.
void puppet_mode_animate_to(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    stay_unless_ended(g, process, animate_to(rdram, ctx, process, objects));
}

// Mode 3: animates toward the state, then plays it in mode 1.
void puppet_mode_animate_to_then_play(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (animate_to(rdram, ctx, process, objects) != 0) {
        set_mode(g, process, 1);
        g.w8(process + kFlags, g.u8(process + kFlags) | kStatePending);
    }
    g.ret(1);
}

// (kind) -> the new puppet, not ready until its model is set up, or 0.
void puppet_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t kind = g.a0() & 0xFFFF;
    const uint32_t d = sym::puppet_descriptor;
    const uint32_t process = GuestCall(rdram, ctx)
                                 .a(0, g.u32(kParentWord))
                                 .a(1, g.u32(d))
                                 .a(2, g.u32(d + 4))
                                 .a(3, g.u32(d + 8))
                                 .stack(4, g.u32(d + 12))
                                 .stack(5, g.u32(d + 16))
                                 .stack(6, kLayer)
                                 .call(sym::process_spawn)
                                 .v0();
    if (process == 0) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::process_set_flag1, process);
    g.w8(process + kFlags, kNotReady);
    set_mode(g, process, 0);
    g.w32(process + kWork, g.u32(process + kWork) | kPuppetWork);
    for (uint32_t i = 0; i < 3; i++) g.wf32(process + kVelocity + 4 * i, 0.0f);
    g.w16(process + kKind, kind);
    g.ret(process);
}

// Accepted for any puppet, ready or not.
void puppet_release(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (process == 0 || call(rdram, ctx, sym::process_flag1_test, process) == 0) {
        g.ret(0);
        return;
    }
    g.w16(process + kEndCounter, 0);
    call(rdram, ctx, sym::process_goto, process, sym::puppet_end);
    g.ret(1);
}

void puppet_play_anim(uint8_t* rdram, MipsContext* ctx) { puppet::play(rdram, ctx, 1); }

void puppet_play_anim_mode2(uint8_t* rdram, MipsContext* ctx) { puppet::play(rdram, ctx, 2); }

void puppet_play_anim_mode3(uint8_t* rdram, MipsContext* ctx) { puppet::play(rdram, ctx, 3); }

void puppet_stop(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!ready(rdram, ctx, process)) {
        g.ret(0);
        return;
    }
    set_mode(g, process, 0);
    g.ret(1);
}

void puppet_set_position(uint8_t* rdram, MipsContext* ctx) { puppet::set_floats(rdram, ctx, true, false); }

void puppet_get_position(uint8_t* rdram, MipsContext* ctx) { puppet::get_floats(rdram, ctx, true); }

void puppet_move_by(uint8_t* rdram, MipsContext* ctx) { puppet::set_floats(rdram, ctx, true, true); }

// Stores the yaw as given, not masked.
void puppet_set_yaw(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), yaw = g.a1();
    if (!ready(rdram, ctx, process)) {
        g.ret(0);
        return;
    }
    g.w16(root(g, process) + kYaw, yaw);
    g.ret(1);
}

void puppet_get_yaw(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.ret(ready(rdram, ctx, process) ? g.u16(root(g, process) + kYaw) : kNone);
}

void puppet_turn_by(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t delta = static_cast<int16_t>(g.a1() & 0xFFFF);
    if (!ready(rdram, ctx, process)) {
        g.ret(0);
        return;
    }
    const uint32_t r = root(g, process);
    g.w16(r + kYaw, static_cast<uint32_t>(g.s16(r + kYaw) + delta) & kAngleMask);
    g.ret(1);
}

void puppet_set_velocity(uint8_t* rdram, MipsContext* ctx) { puppet::set_floats(rdram, ctx, false, false); }

void puppet_get_velocity(uint8_t* rdram, MipsContext* ctx) { puppet::get_floats(rdram, ctx, false); }

void puppet_set_part_byte(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = g.a1() & 0xFF, value = g.a2() & 0xFF;
    const bool done =
        puppet::with_part(rdram, ctx, process, index, [&](uint32_t model) { g.w8(model + puppet::kPartByte, value); });
    g.ret(done ? 1 : 0);
}

void puppet_get_part_byte(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = g.a1() & 0xFF;
    uint32_t value = puppet::kNone;
    puppet::with_part(rdram, ctx, process, index, [&](uint32_t model) { value = g.u8(model + puppet::kPartByte); });
    g.ret(value);
}

void puppet_get_part_count(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.ret(ready(rdram, ctx, process) ? part_count(g, process) : kNone);
}

void puppet_set_part_word(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = g.a1() & 0xFF, word = g.a2();
    const bool done =
        puppet::with_part(rdram, ctx, process, index, [&](uint32_t model) { g.w32(model + puppet::kPartWord, word); });
    g.ret(done ? 1 : 0);
}

// 1 while a ready puppet plays an animation, and for a puppet not ready yet.
void puppet_is_moving(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.ret(!ready(rdram, ctx, process) || g.u8(process + kMode) != 0 ? 1 : 0);
}

void puppet_is_ready(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const bool is_ready = process != 0 && call(rdram, ctx, sym::process_flag1_test, process) != 0 &&
                          (g.u8(process + kFlags) & kNotReady) == 0;
    g.ret(is_ready ? 1 : 0);
}

// (process, owner) Releases the process with the owner's resource slot.
void process_attach_object(uint8_t* rdram, MipsContext* ctx) {
    using namespace puppet;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), owner = g.a1();
    if (call(rdram, ctx, sym::process_flag1_test, process) == 0) {
        g.ret(0);
        return;
    }
    g.w32(process + kWork, g.u32(process + kWork) | kReleaseStored);
    g.w32(process + kRelease, sym::process_release_deferred);
    g.w16(process + kResourceSlot, g.u16(owner + kResourceSlot));
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(puppet_start, 0x44),
    QV_FN(puppet_init, 0xAC),
    QV_FN(puppet_update, 0x48),
    QV_FN(puppet_end, 0x3C),
    QV_FN(puppet_mode_animate, 0x98),
    QV_FN(puppet_mode_animate_to, 0x6C),
    QV_FN(puppet_mode_animate_to_then_play, 0x74),
    QV_FN(puppet_spawn, 0xB8),
    QV_FN(puppet_release, 0x48),
    QV_FN(puppet_play_anim, 0x68),
    QV_FN(puppet_play_anim_mode2, 0x68),
    QV_FN(puppet_play_anim_mode3, 0x68),
    QV_FN(puppet_stop, 0x38),
    QV_FN(puppet_set_position, 0x70),
    QV_FN(puppet_get_position, 0x6C),
    QV_FN(puppet_move_by, 0x88),
    QV_FN(puppet_set_yaw, 0x48),
    QV_FN(puppet_get_yaw, 0x38),
    QV_FN(puppet_turn_by, 0x54),
    QV_FN(puppet_set_velocity, 0x58),
    QV_FN(puppet_get_velocity, 0x54),
    QV_FN(puppet_set_part_byte, 0x90),
    QV_FN(puppet_get_part_byte, 0x8C),
    QV_FN(puppet_get_part_count, 0x34),
    QV_FN(puppet_set_part_word, 0x90),
    QV_FN(puppet_is_moving, 0x3C),
    QV_FN(puppet_is_ready, 0x40),
    QV_FN(process_attach_object, 0x50))
// clang-format on

}  // namespace game::main
