// The door hooks of the main segment: the camera wait, the gate's closed
// state, the open-walk-close machine of sliding and lifting leaves, and the
// four-leaf gate that opens and closes on the gate signal.
#include "door_hooks.h"

namespace game::main {

namespace door_hooks {

using namespace door;

constexpr float kFollowFrame = 5.0f;
constexpr float kGateLag = 6.0f;
constexpr uint32_t kEndAction = 1;

// Gate signal values.
constexpr uint32_t kGateClosed = 0, kGateOpenAsked = 1, kGateOpening = 2, kGateOpen = 3, kGateCloseAsked = 4;
constexpr uint32_t kGateClosing = 5;

enum GateState : uint32_t { kOpening = 1, kWalking = 2, kClosing = 3, kShut = 4 };

// The leaves' yaw and step at one frame.
struct Motion {
    double s;   // step
    double cs;  // cos of the first leaf's yaw
    double sn;  // sin of it
};

Motion motion(uint8_t* rdram, MipsContext* ctx, uint32_t door) {
    Guest g(rdram, ctx);
    const uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(first_leaf(g, door) + kLeafYaw)));
    const double s = g.f32(kind_row(g, door) + kRowStep);
    const double cs = cosine(rdram, ctx, yaw), sn = sine(rdram, ctx, yaw);
    return {s, cs, sn};
}

void add(const Guest& g, uint32_t a, double v) { g.wf32(a, static_cast<float>(g.f32(a) + v)); }

// One step sideways: out (+1) or in (-1).
void slide(const Guest& g, uint32_t leaf, const Motion& m, int dir) {
    add(g, leaf + kLeafX, dir * (m.s * m.cs));
    add(g, leaf + kLeafZ, -dir * (m.s * m.sn));
}

void home_xz(const Guest& g, uint32_t door, uint32_t leaf) {
    g.wf32(leaf + kLeafX, static_cast<float>(home(g, door, kSpawnX)));
    g.wf32(leaf + kLeafZ, static_cast<float>(home(g, door, kSpawnZ)));
}
void home_y(const Guest& g, uint32_t door, uint32_t leaf) {
    g.wf32(leaf + kLeafY, static_cast<float>(home(g, door, kSpawnY)));
}

// Moves the variant's leaves one step open (+1) or closed (-1).
void move_leaves(uint8_t* rdram, MipsContext* ctx, Leaves kind, uint32_t door, uint32_t leaves, int dir) {
    Guest g(rdram, ctx);
    const Motion m = motion(rdram, ctx, door);
    switch (kind) {
        case Leaves::kSlide: slide(g, first_leaf(g, door), m, dir); break;
        case Leaves::kLift: add(g, first_leaf(g, door) + kLeafY, dir * m.s); break;
        case Leaves::kSlidePair:
            slide(g, leaf_at(g, leaves, 0), m, dir);
            slide(g, leaf_at(g, leaves, 1), m, -dir);
            break;
        case Leaves::kLiftThree:
            add(g, leaf_at(g, leaves, 0) + kLeafY, dir * (m.s / 3.0));
            add(g, leaf_at(g, leaves, 1) + kLeafY, dir * ((m.s + m.s) / 3.0));
            add(g, leaf_at(g, leaves, 2) + kLeafY, dir * m.s);
            break;
    }
}

void leaves_home(const Guest& g, Leaves kind, uint32_t door, uint32_t leaves) {
    switch (kind) {
        case Leaves::kSlide: home_xz(g, door, first_leaf(g, door)); break;
        case Leaves::kLift: home_y(g, door, first_leaf(g, door)); break;
        case Leaves::kSlidePair:
            for (uint32_t i = 0; i < 2; i++) home_xz(g, door, leaf_at(g, leaves, i));
            break;
        case Leaves::kLiftThree:
            for (uint32_t i = 0; i < 3; i++) home_y(g, door, leaf_at(g, leaves, i));
            break;
    }
}

// Adds the step to the timer; true once it reaches the travel plus the lag.
bool advance(const Guest& g, uint32_t door, float lag) {
    const uint32_t row = kind_row(g, door);
    const float t = static_cast<float>(g.f32(door + kTimer) + static_cast<double>(g.f32(row + kRowStep)));
    g.wf32(door + kTimer, t);
    return t >= static_cast<float>(g.u16(row + kRowTravel)) + lag;
}

void set_state(const Guest& g, uint32_t door, uint32_t state) {
    g.w8(door + kState, state);
    g.wf32(door + kTimer, 0.0f);
}

// Whether the walk phase is over, by the variant's test.
bool walk_over(uint8_t* rdram, MipsContext* ctx, WalkEnd end) {
    if (end == WalkEnd::kSignal) return (call(rdram, ctx, sym::common::player_action_signal_take) & 0xFFFF) == 4;
    return call(rdram, ctx, sym::common::player_action_current) == 0;
}

void play_door_sound(uint8_t* rdram, MipsContext* ctx, uint32_t door) {
    Guest g(rdram, ctx);
    const uint32_t sound = g.u16(kind_row(g, door) + kRowSound);
    if (sound != 0) call(rdram, ctx, sym::sound_play, sound);
}

// Moves the gate's four leaves one step: the first pair always, the second
// pair when asked.
void gate_step(uint8_t* rdram, MipsContext* ctx, uint32_t door, uint32_t leaves, int dir, bool second_pair) {
    Guest g(rdram, ctx);
    const Motion m = motion(rdram, ctx, door);
    slide(g, leaf_at(g, leaves, 0), m, dir);
    slide(g, leaf_at(g, leaves, 1), m, -dir);
    if (!second_pair) return;
    slide(g, leaf_at(g, leaves, 2), m, dir);
    slide(g, leaf_at(g, leaves, 3), m, -dir);
}

}  // namespace door_hooks

namespace door {

uint32_t open_walk_close(uint8_t* rdram, MipsContext* ctx, uint32_t d, uint32_t leaves, Leaves kind, bool follow,
                         WalkEnd end) {
    using namespace door_hooks;
    Guest g(rdram, ctx);
    switch (g.u8(d + kState)) {
        case kOpening:
            move_leaves(rdram, ctx, kind, d, leaves, 1);
            if (advance(g, d, 0.0f)) {
                GuestCall c(rdram, ctx);
                c.f12(g.f32(gs(kWalkTarget + 0))).f14(g.f32(gs(kWalkTarget + 8))).call(sym::player_action_start_2_at);
                if (c.v0() != 0) set_state(g, d, kWalking);
            }
            return 1;
        case kWalking:
            if (follow) {
                if (g.f32(d + kTimer) == kFollowFrame) call(rdram, ctx, sym::door_camera_follow, d);
                g.wf32(d + kTimer, g.f32(d + kTimer) + 1.0f);
            }
            if (!walk_over(rdram, ctx, end)) return 1;
            call(rdram, ctx, sym::common::player_action_start, kEndAction, 0);
            if ((g.u8(d + kFlags) & kCloseAfterWalk) != 0) {
                set_state(g, d, kClosing);
                return 1;
            }
            leaves_home(g, kind, d, leaves);
            return 0;
        case kClosing:
            move_leaves(rdram, ctx, kind, d, leaves, -1);
            if (!advance(g, d, 0.0f)) return 1;
            leaves_home(g, kind, d, leaves);
            return 0;
        default: return 1;
    }
}

}  // namespace door

// Places the door camera on the first call after the timer was reset, then
// waits for it and starts the opening.
void door_cb_camera_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0(), leaves = g.a1();
    const int32_t i = trunc_to_s32(g.f32(d + kTimer));
    g.wf32(d + kTimer, g.f32(d + kTimer) + 1.0f);
    if (i == 0) {
        call(rdram, ctx, sym::door_camera_place, d, leaves);
        g.ret(1);
        return;
    }
    if (g.u32(sym::door_camera_busy) != 0) {
        g.ret(1);
        return;
    }
    door_hooks::set_state(g, d, door_hooks::kOpening);
    g.ret(0);
}

// The gate's start: closed, waiting for the signal to open. Finished at once.
void door_cb_gate_closed(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    Guest g(rdram, ctx);
    g.w8(g.a0() + kState, door_hooks::kShut);
    g.ret(0);
}

void door_cb_slide(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(door::open_walk_close(rdram, ctx, g.a0(), g.a1(), door::Leaves::kSlide, true, door::WalkEnd::kActionEnded));
}

void door_cb_lift(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(door::open_walk_close(rdram, ctx, g.a0(), g.a1(), door::Leaves::kLift, true, door::WalkEnd::kActionEnded));
}

void door_cb_slide_pair(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(
        door::open_walk_close(rdram, ctx, g.a0(), g.a1(), door::Leaves::kSlidePair, true, door::WalkEnd::kActionEnded));
}

void door_cb_lift_three(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(
        door::open_walk_close(rdram, ctx, g.a0(), g.a1(), door::Leaves::kLiftThree, true, door::WalkEnd::kActionEnded));
}

// The four-leaf gate: opens when the signal asks, reports it open, closes
// when the signal asks and reports it closed. The second pair lags 6.0 behind
// the first when opening and stops 6.0 early when closing.
void door_cb_gate_four(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    using namespace door_hooks;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0(), leaves = g.a1();
    const uint32_t signal = gs(kGateSignal);
    switch (g.u8(d + kState)) {
        case kOpening: {
            const float t = g.f32(d + kTimer);
            gate_step(rdram, ctx, d, leaves, 1, t >= kGateLag);
            if (advance(g, d, kGateLag)) {
                g.w8(signal, kGateOpen);
                set_state(g, d, kWalking);
            }
            break;
        }
        case kWalking:
            if (g.u8(signal) == kGateCloseAsked) {
                g.w8(signal, kGateClosing);
                set_state(g, d, kClosing);
                g.w32(d + kMesh, g.u32(d + kParkedMesh));
                play_door_sound(rdram, ctx, d);
            }
            break;
        case kClosing: {
            const float t = g.f32(d + kTimer);
            const float travel = static_cast<float>(g.u16(kind_row(g, d) + kRowTravel));
            gate_step(rdram, ctx, d, leaves, -1, t < travel);
            if (advance(g, d, kGateLag)) {
                g.w8(signal, kGateClosed);
                set_state(g, d, kShut);
                for (uint32_t i = 0; i < 4; i++) home_xz(g, d, leaf_at(g, leaves, i));
                g.ret(0);
                return;
            }
            break;
        }
        case kShut:
            if (g.u8(signal) == kGateOpenAsked) {
                g.w8(signal, kGateOpening);
                set_state(g, d, kOpening);
                g.w32(d + kParkedMesh, g.u32(d + kMesh));
                g.w32(d + kMesh, 0);
                play_door_sound(rdram, ctx, d);
            }
            break;
        default: break;
    }
    g.ret(1);
}

void door_cb_slide_plain(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(door::open_walk_close(rdram, ctx, g.a0(), g.a1(), door::Leaves::kSlide, false, door::WalkEnd::kActionEnded));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(door_cb_camera_wait, 0x7C),
    QV_FN(door_cb_gate_closed, 0x10),
    QV_FN(door_cb_slide, 0x3DC),
    QV_FN(door_cb_lift, 0x2BC),
    QV_FN(door_cb_slide_pair, 0x5DC),
    QV_FN(door_cb_lift_three, 0x474),
    QV_FN(door_cb_gate_four, 0x908),
    QV_FN(door_cb_slide_plain, 0x3A0))
// clang-format on

}  // namespace game::main
