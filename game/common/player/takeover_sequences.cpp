// The take-over sequences A and B: one step machine over two sets of words.
// A requester picks a step (1 stand, 2 walk to the target, 3 pose, 4 play
// once, 5 walk on and arrive, 6 arrive, 7 rest), the sequence runs it and
// reports in its status word, and the requester answers with command 1 (run
// the step now in the step word) or 2 (release the player).
#include "player.h"

namespace game::common {

using namespace player;

namespace takeover_sequences {

// game_state offsets.
constexpr uint32_t kTargetX = 0x198, kTargetZ = 0x1A0;
constexpr uint32_t kMotionMode = 0xF00, kMotionSpeed = 0xF04, kMotionParam = 0xF08, kMotionYawOffset = 0xF0C,
                   kMotionId = 0xF10, kFaceX = 0xF14, kFaceZ = 0xF18;
constexpr uint32_t kDefaultPointMask = 0xEFC;
constexpr uint32_t kStatusTakenOver = 0x40;

constexpr uint32_t kStandId = 0x1680041, kFastStandId = 0x1680042, kStandMode = 0x1100;
constexpr float kStandParam = 1.0f, kFastStandParam = 9.0f;
constexpr uint32_t kBlend = 10, kFastBlend = 15;
constexpr uint32_t kFaceTurnStep = 0x100;
constexpr float kArrivalDistance = 3.0f, kApproachSpeed = 1.0f;
constexpr uint32_t kArrivalPointMask = 1;
constexpr uint32_t kFastStandState = 4;
constexpr uint32_t kRestStep = 7;

constexpr uint32_t kCommandNext = 1, kCommandRelease = 2;
constexpr uint32_t kStatusDone = 1, kStatusRunning = 2;

// The words and handlers of one sequence.
struct Sequence {
    bool a;
    uint32_t step, command, status;
    uint32_t request;
    uint32_t dispatcher, stand, stand_wait, walk, walk_step, pose, pose_wait, play_once, play_once_wait, walk_on,
        walk_on_step, arrive, rest, rest_next, wait_release;
};

constexpr Sequence kA = {true,
                         0x192,
                         0x194,
                         0x196,
                         sym::common::takeover_request_a,
                         sym::common::func_801C1A34_108C584,
                         sym::common::takeover_a_stand,
                         sym::common::takeover_a_stand_wait,
                         sym::common::takeover_a_walk,
                         sym::common::takeover_a_walk_step,
                         sym::common::takeover_a_pose,
                         sym::common::takeover_a_pose_wait,
                         sym::common::takeover_a_play_once,
                         sym::common::takeover_a_play_once_wait,
                         sym::common::takeover_a_walk_on,
                         sym::common::takeover_a_walk_on_step,
                         sym::common::takeover_a_arrive,
                         sym::common::takeover_a_rest,
                         sym::common::takeover_a_rest_hold,
                         sym::common::takeover_a_wait_release};

constexpr Sequence kB = {false,
                         0x1D8,
                         0x1DA,
                         0x1DC,
                         sym::common::takeover_request_b,
                         sym::common::func_801C3070_108DBC0,
                         sym::common::takeover_b_stand,
                         sym::common::takeover_b_stand_wait,
                         sym::common::takeover_b_walk,
                         sym::common::takeover_b_walk_step,
                         sym::common::takeover_b_pose,
                         sym::common::takeover_b_pose_wait,
                         sym::common::takeover_b_play_once,
                         sym::common::takeover_b_play_once_wait,
                         sym::common::takeover_b_walk_on,
                         sym::common::takeover_b_walk_on_step,
                         sym::common::takeover_b_arrive,
                         sym::common::takeover_b_rest,
                         sym::common::takeover_b_rest_blend,
                         sym::common::takeover_b_wait_release};

// A frame of a sequence's handler: the process and its object list, saved
// before any call overwrites the argument registers.
struct Frame {
    uint8_t* rdram;
    MipsContext* ctx;
    const Sequence& seq;
    uint32_t process, list;

    Frame(uint8_t* r, MipsContext* c, const Sequence& s)
        : rdram(r), ctx(c), seq(s), process(Guest(r, c).a0()), list(Guest(r, c).a1()) {}

    Guest g() const { return Guest(rdram, ctx); }
    uint32_t command() const { return g().u16(gs(seq.command)); }
    void status(uint32_t v) const { g().w16(gs(seq.status), v); }
    void go(uint32_t handler) const { goto_handler(rdram, ctx, process, handler); }
    // Sequence A's stand while the player is in control state 4.
    bool fast_stand() const { return seq.a && g().u16(gs(kControlState)) == kFastStandState; }
    bool rest_step() const { return seq.a && g().u16(gs(seq.step)) == kRestStep; }
    uint32_t blend_to(uint32_t request, uint32_t frames) const {
        return animate_to(rdram, ctx, sym::model_animate_while_active, list, process, request, frames);
    }
    uint32_t play() const { return animate(rdram, ctx, list, process); }
    void change_pending() const { mark_change_pending(g(), process); }
};

void free_control(const Frame& f) { f.go(sym::field::func_801E5010_10AF0D0); }

void release(const Frame& f) {
    const Guest g = f.g();
    g.w16(gs(kControlRequest), 3);
    g.w16(gs(kControlState), 0);
    g.w16(gs(kStatusFlags), g.u16(gs(kStatusFlags)) & ~kStatusTakenOver);
    const uint32_t live = g.u32(gs(kLivePtr));
    g.w32(live + kObjectFlags, g.u32(live + kObjectFlags) | kFlagFree);
    g.w32(f.process + kPointMask, g.u32(gs(kDefaultPointMask)));
    free_control(f);
}

// Shown, not moved, and standing still.
void hold_still(const Frame& f) {
    const Guest g = f.g();
    g.w32(f.process + kObjectFlags, (g.u32(f.process + kObjectFlags) & ~kFlagMoved) | kFlagDrawn);
    zero_velocity(g, f.process);
}

void stand_request(const Frame& f, bool fast) {
    if (fast) {
        set_request(f.g(), f.seq.request, kFastStandId, kStandMode, f32_bits(kFastStandParam));
    } else {
        set_request(f.g(), f.seq.request, kStandId, kStandMode, f32_bits(kStandParam));
    }
}

void motion_request(const Frame& f) {
    const Guest g = f.g();
    set_request(g, f.seq.request, g.u32(gs(kMotionId)), g.u16(gs(kMotionMode)), g.u32(gs(kMotionParam)));
}

// The entry of the steps that play the motion block's animation.
void motion_entry(const Frame& f, uint32_t next) {
    motion_request(f);
    f.change_pending();
    f.go(next);
}

// Turns toward the target along the yaw offset and sets the walking velocity.
void walk_toward_target(const Frame& f) {
    const Guest g = f.g();
    walk_toward(f.rdram, f.ctx, f.process, g.u32(gs(kTargetX)), g.u32(gs(kTargetZ)), g.u32(gs(kMotionSpeed)),
                g.u16(gs(kMotionYawOffset)));
}

bool at_target(const Frame& f) {
    const Guest g = f.g();
    return call(f.rdram, f.ctx, sym::process_far_from_point, f.process, g.u32(gs(kTargetX)), g.u32(gs(kTargetZ)),
                f32_bits(kArrivalDistance)) == 0;
}

void blend_and_play(const Frame& f) {
    if (f.blend_to(f.seq.request, kBlend) == 0) f.play();
}

void dispatch(const Frame& f) {
    hold_still(f);
    f.g().w16(gs(f.seq.command), 0);
    f.status(kStatusRunning);
    const uint32_t entries[] = {f.seq.stand,   f.seq.walk,   f.seq.pose, f.seq.play_once,
                                f.seq.walk_on, f.seq.arrive, f.seq.rest};
    const uint32_t step = f.g().u16(gs(f.seq.step));
    if (step >= 1 && step <= 7) f.go(entries[step - 1]);
}

void stand(const Frame& f) {
    if (f.rest_step()) {
        free_control(f);
        return;
    }
    hold_still(f);
    stand_request(f, f.fast_stand());
    f.change_pending();
    f.go(f.seq.stand_wait);
}

// The stand's wait, and the pose's (which knows neither the fast stand nor
// the rest step): once blended, done; then the command.
void settle_wait(const Frame& f, bool stand) {
    const bool fast = stand && f.fast_stand();
    if (f.blend_to(f.seq.request, fast ? kFastBlend : kBlend) != 0) return;
    f.play();
    f.status(kStatusDone);
    const uint32_t command = f.command();
    if (command == kCommandNext) {
        f.go(f.seq.dispatcher);
        return;
    }
    if (stand && f.rest_step()) {
        free_control(f);
        return;
    }
    if (command == kCommandRelease) release(f);
}

void stand_wait(const Frame& f) { settle_wait(f, true); }

void pose_wait(const Frame& f) { settle_wait(f, false); }

void walk(const Frame& f) { motion_entry(f, f.seq.walk_step); }

void pose(const Frame& f) { motion_entry(f, f.seq.pose_wait); }

void play_once(const Frame& f) { motion_entry(f, f.seq.play_once_wait); }

void walk_on(const Frame& f) { motion_entry(f, f.seq.walk_on_step); }

void walk_step(const Frame& f) {
    walk_toward_target(f);
    if (at_target(f)) {
        f.go(f.seq.stand);
        return;
    }
    if (f.command() == kCommandNext) {
        f.change_pending();
        f.go(f.seq.stand);
        return;
    }
    blend_and_play(f);
}

void play_once_wait(const Frame& f) {
    if (f.blend_to(f.seq.request, kBlend) != 0) return;
    if (f.play() != 0) f.go(f.seq.stand);
}

void walk_on_step(const Frame& f) {
    walk_toward_target(f);
    const uint32_t command = f.command();
    if (command == kCommandRelease) {
        release(f);
        return;
    }
    if (command == kCommandNext) {
        f.change_pending();
        f.go(f.seq.stand);
        return;
    }
    if (at_target(f)) {
        f.change_pending();
        f.go(f.seq.arrive);
        return;
    }
    blend_and_play(f);
}

void arrive(const Frame& f) {
    const Guest g = f.g();
    g.w32(f.process + kPointMask, kArrivalPointMask);
    const uint32_t player_model = g.u32(g.u32(gs(kPlayerObjectPtr)) + kObjectModel);
    GuestCall c(f.rdram, f.ctx);
    c.a(0, f.process).a(1, g.u32(gs(kTargetX))).a(2, g.u32(player_model + kModelY)).a(3, g.u32(gs(kTargetZ)));
    c.stackf(4, kApproachSpeed).call(sym::process_move_toward_point);
    if (f.blend_to(sym::companion::arrival_request, kBlend) != 0) return;
    f.play();
    const uint32_t turning =
        call(f.rdram, f.ctx, sym::process_turn_toward, f.process, g.u32(gs(kFaceX)), g.u32(gs(kFaceZ)), kFaceTurnStep);
    if (turning != 0) return;
    f.change_pending();
    if (f.seq.a) f.status(kStatusDone);
    f.go(f.seq.stand);
}

void rest(const Frame& f) {
    hold_still(f);
    stand_request(f, false);
    f.change_pending();
    if (f.seq.a) f.play();
    f.go(f.seq.rest_next);
}

// Sequence A's second rest frame: the stand is set but not blended.
void rest_hold(const Frame& f) {
    f.play();
    f.status(kStatusDone);
    f.go(f.seq.wait_release);
}

// Sequence B's rest: the stand blended in.
void rest_blend(const Frame& f) {
    if (f.blend_to(f.seq.request, kBlend) != 0) return;
    f.play();
    f.status(kStatusDone);
    f.go(f.seq.wait_release);
}

void wait_release(const Frame& f) {
    if (f.command() == kCommandRelease) release(f);
}

}  // namespace takeover_sequences

// Each handler runs its step of sequence A or B on the player's process.
#define QV_TAKEOVER_HANDLER(name, seq, body)                                                      \
    void name(uint8_t* rdram, MipsContext* ctx) {                                                 \
        takeover_sequences::body(takeover_sequences::Frame(rdram, ctx, takeover_sequences::seq)); \
    }

QV_TAKEOVER_HANDLER(func_801C1A34_108C584, kA, dispatch)
QV_TAKEOVER_HANDLER(takeover_a_stand, kA, stand)
QV_TAKEOVER_HANDLER(takeover_a_stand_wait, kA, stand_wait)
QV_TAKEOVER_HANDLER(takeover_a_rest, kA, rest)
QV_TAKEOVER_HANDLER(takeover_a_rest_hold, kA, rest_hold)
QV_TAKEOVER_HANDLER(takeover_a_wait_release, kA, wait_release)
QV_TAKEOVER_HANDLER(takeover_a_pose, kA, pose)
QV_TAKEOVER_HANDLER(takeover_a_pose_wait, kA, pose_wait)
QV_TAKEOVER_HANDLER(takeover_a_play_once, kA, play_once)
QV_TAKEOVER_HANDLER(takeover_a_play_once_wait, kA, play_once_wait)
QV_TAKEOVER_HANDLER(takeover_a_walk, kA, walk)
QV_TAKEOVER_HANDLER(takeover_a_walk_step, kA, walk_step)
QV_TAKEOVER_HANDLER(takeover_a_walk_on, kA, walk_on)
QV_TAKEOVER_HANDLER(takeover_a_walk_on_step, kA, walk_on_step)
QV_TAKEOVER_HANDLER(takeover_a_arrive, kA, arrive)
QV_TAKEOVER_HANDLER(func_801C3070_108DBC0, kB, dispatch)
QV_TAKEOVER_HANDLER(takeover_b_stand, kB, stand)
QV_TAKEOVER_HANDLER(takeover_b_stand_wait, kB, stand_wait)
QV_TAKEOVER_HANDLER(takeover_b_rest, kB, rest)
QV_TAKEOVER_HANDLER(takeover_b_rest_blend, kB, rest_blend)
QV_TAKEOVER_HANDLER(takeover_b_wait_release, kB, wait_release)
QV_TAKEOVER_HANDLER(takeover_b_pose, kB, pose)
QV_TAKEOVER_HANDLER(takeover_b_pose_wait, kB, pose_wait)
QV_TAKEOVER_HANDLER(takeover_b_play_once, kB, play_once)
QV_TAKEOVER_HANDLER(takeover_b_play_once_wait, kB, play_once_wait)
QV_TAKEOVER_HANDLER(takeover_b_walk, kB, walk)
QV_TAKEOVER_HANDLER(takeover_b_walk_step, kB, walk_step)
QV_TAKEOVER_HANDLER(takeover_b_walk_on, kB, walk_on)
QV_TAKEOVER_HANDLER(takeover_b_walk_on_step, kB, walk_on_step)
QV_TAKEOVER_HANDLER(takeover_b_arrive, kB, arrive)

#undef QV_TAKEOVER_HANDLER

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(func_801C1A34_108C584, 0x104),
    QV_FN(takeover_a_stand, 0xE4),
    QV_FN(takeover_a_stand_wait, 0x174),
    QV_FN(takeover_a_rest, 0x9C),
    QV_FN(takeover_a_rest_hold, 0x48),
    QV_FN(takeover_a_wait_release, 0x6C),
    QV_FN(takeover_a_pose, 0x60),
    QV_FN(takeover_a_pose_wait, 0xF0),
    QV_FN(takeover_a_play_once, 0x60),
    QV_FN(takeover_a_play_once_wait, 0x80),
    QV_FN(takeover_a_walk, 0x60),
    QV_FN(takeover_a_walk_step, 0x130),
    QV_FN(takeover_a_walk_on, 0x60),
    QV_FN(takeover_a_walk_on_step, 0x194),
    QV_FN(takeover_a_arrive, 0xEC),
    QV_FN(func_801C3070_108DBC0, 0x104),
    QV_FN(takeover_b_stand, 0x88),
    QV_FN(takeover_b_stand_wait, 0xF0),
    QV_FN(takeover_b_rest, 0x88),
    QV_FN(takeover_b_rest_blend, 0x88),
    QV_FN(takeover_b_wait_release, 0x6C),
    QV_FN(takeover_b_pose, 0x60),
    QV_FN(takeover_b_pose_wait, 0xF0),
    QV_FN(takeover_b_play_once, 0x60),
    QV_FN(takeover_b_play_once_wait, 0x80),
    QV_FN(takeover_b_walk, 0x60),
    QV_FN(takeover_b_walk_step, 0x130),
    QV_FN(takeover_b_walk_on, 0x60),
    QV_FN(takeover_b_walk_on_step, 0x194),
    QV_FN(takeover_b_arrive, 0xF4))
// clang-format on

}  // namespace game::common
