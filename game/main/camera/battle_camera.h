// What the fight camera and the side battle camera share: the fighters and
// the battle fields they watch, the state record both keep (yaw, the two
// points of the frame and the last samples of the fighters' positions), the
// camera framing both fighters at the start, the distance that grows with the
// fighters' separation, and the debug dispatch of the battle handlers.
#pragma once

#include "view_points.h"

namespace game::main::camera::battle {

// The fighters and the battle.
inline constexpr uint32_t kLivePtr = gs(0xDC), kOpponentObject = gs(0xF0), kActorsPlaced = gs(0xF5);
inline constexpr uint32_t kOpponentEntry = gs(0x448);
// While set, the player's and the opponent's positions are sampled anew.
inline constexpr uint32_t kPlayerSide = gs(0x230), kOpponentSide = gs(0x231);
inline constexpr uint32_t kBattlePhase = gs(0x1031);
inline constexpr uint32_t kAlignedFlag = gs(0x299);
// A process whose first display object must exist for the follow handlers to
// work in a frame.
inline constexpr uint32_t kFrameGate = gs(0x40);
inline constexpr uint32_t kPhaseFrozen = 15;
inline constexpr uint32_t kAnimationRecord = 0x5C;

// The state record: the yaw, the two points used this frame, the last samples
// of both fighters and the eye after a follow frame.
inline constexpr uint32_t kYaw = 0x00, kP1 = 0x04, kP2 = 0x10, kPlayerSample = 0x1C, kOpponentSample = 0x28,
                          kEyeCopy = 0x34;

inline bool fighters_ready(const Guest& g) {
    return g.u32(kPlayerObject) != 0 && g.u32(kOpponentObject) != 0 && g.u8(kActorsPlaced) != 0;
}

// The address of the opponent's position x: the model record of the first
// display object of the process in the word the entry pointer names.
inline uint32_t opponent_position(const Guest& g) {
    const uint32_t process = g.u32(g.u32(kOpponentEntry));
    return g.u32(g.u32(process + kFirstObject) + kRecord) + kPosition;
}

// The samples of the fighters' positions while the side flags are set (the
// opponent's unless the caller keeps it), and the two points of this frame
// from them.
inline void sample_fighters(const Guest& g, uint32_t state, bool opponent_anew = true) {
    if (g.u8(kPlayerSide) != 0) copy3(g, state + kPlayerSample, player_position(g));
    copy3(g, state + kP1, state + kPlayerSample);
    if (opponent_anew && g.u8(kOpponentSide) != 0) copy3(g, state + kOpponentSample, opponent_position(g));
    copy3(g, state + kP2, state + kOpponentSample);
}

// The two points of the frame: the separation S, the direction A from the
// player to the opponent and their middle M (single-precision sums halved in
// double precision).
struct Pair {
    Vec3 p1, p2;
    float separation;
    uint32_t direction;
    double mx, my, mz;
};

inline Pair measure_pair(uint8_t* rdram, MipsContext* ctx, uint32_t state) {
    Guest g(rdram, ctx);
    Pair p{};
    p.p1 = load3(g, state + kP1);
    p.p2 = load3(g, state + kP2);
    const float dx = p.p2.x - p.p1.x, dz = p.p2.z - p.p1.z;
    p.separation = guest_sqrt(rdram, ctx, dz * dz + dx * dx);
    p.direction = guest_atan2(rdram, ctx, dz, dx);
    p.mx = static_cast<double>(p.p1.x + p.p2.x) * 0.5;
    p.my = static_cast<double>(p.p1.y + p.p2.y) * 0.5;
    p.mz = static_cast<double>(p.p1.z + p.p2.z) * 0.5;
    return p;
}

// The look-at point over the fighters' middle, raised by 8.0.
inline Vec3 middle_look(const Pair& pair) {
    return {static_cast<float>(pair.mx), static_cast<float>(pair.my + 8.0), static_cast<float>(pair.mz)};
}

// The look-at point of a follow frame: a quarter of the way from last
// frame's toward the fighters' middle, 8.0 above the middle's height.
inline Vec3 drifted_look(const Guest& g, uint32_t saved, const Pair& pair) {
    const Vec3 last = load3(g, saved);
    return {static_cast<float>(last.x + (pair.mx - last.x) * 0.25), static_cast<float>(pair.my + 8.0),
            static_cast<float>(last.z + (pair.mz - last.z) * 0.25)};
}

// The camera's distance from the look-at point: 55.0 while the fighters
// stand 20.0 apart or closer, then growing by `growth` of the factor for
// every further 20.0.
inline float fighters_distance(float separation, double growth, double factor) {
    if (separation <= 20.0f) return 55.0f;
    return static_cast<float>((1.0 + (separation - 20.0) / 20.0 * growth) * factor);
}

// The eye at distance D behind the look-at point along the yaw, at the
// height `height` above the fighters' middle.
inline Vec3 eye_behind(uint8_t* rdram, MipsContext* ctx, const Vec3& look, float distance, int32_t yaw, double my,
                       double height) {
    const float c = angle_fn(rdram, ctx, sym::angle_cos, yaw);
    const float s = angle_fn(rdram, ctx, sym::angle_sin, yaw);
    return {look.x - distance * c, static_cast<float>(height + my), look.z - distance * s};
}

// A wall between the look-at point and the eye pulls the eye to the contact
// point in x and z; its height stays.
inline void clip_eye(uint8_t* rdram, MipsContext* ctx, uint32_t probe, const Vec3& look, Vec3& eye) {
    GuestCall c(rdram, ctx);
    c.f12(look.x).f14(look.y).a(2, f32_bits(look.z)).a(3, f32_bits(eye.x)).stackf(4, eye.y).stackf(5, eye.z);
    c.call(probe);
    if (c.v0() == 0) return;
    Guest g(rdram, ctx);
    eye.x = g.f32(kProbeContact);
    eye.z = g.f32(kProbeContact + 8);
}

// The debug dispatch of the battle handlers while the debug switch is on.
inline void run_debug_dispatch(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.s32(sym::debug_switch_word) == 0) return;
    call(rdram, ctx, sym::func_80114728_100CEF8);
    if (g.s32(sym::debug_switch_word) == 0) return;
    call(rdram, ctx, sym::func_80114758_100CF28);
}

// The start's samples: the fighters' positions when they are ready, else
// the area's entry point and the point ahead of it.
inline void sample_at_start(uint8_t* rdram, MipsContext* ctx, uint32_t state) {
    Guest g(rdram, ctx);
    if (fighters_ready(g)) {
        copy3(g, state + kPlayerSample, player_position(g));
        copy3(g, state + kOpponentSample, opponent_position(g));
        return;
    }
    GuestFrame frame(ctx, 8);
    const uint32_t facing = frame.addr(0);
    const uint32_t player = state + kPlayerSample, opponent = state + kOpponentSample;
    call(rdram, ctx, sym::start_point_get, player, player + 4, player + 8, facing);
    call(rdram, ctx, sym::start_point_behind_get, opponent, opponent + 4, opponent + 8, facing);
}

// The camera framing both samples at once: look-at between them, yaw turned
// off their line, eye at the distance for their separation (the yaw stored
// in the state record).
inline void frame_samples(uint8_t* rdram, MipsContext* ctx, uint32_t state) {
    Guest g(rdram, ctx);
    const Vec3 p = load3(g, state + kPlayerSample), o = load3(g, state + kOpponentSample);
    const uint32_t view = view_record(g);
    GuestCall c(rdram, ctx);
    c.f12(p.x).f14(p.y).a(2, f32_bits(p.z)).a(3, f32_bits(o.x)).stackf(4, o.y).stackf(5, o.z);
    for (uint32_t i = 0; i < 3; i++) c.stack(6 + i, view + kEye + 4 * i);
    for (uint32_t i = 0; i < 3; i++) c.stack(9 + i, view + kLookAt + 4 * i);
    c.stack(12, state + kYaw);
    c.call(sym::two_point_view_place);
}

// A shot pending in a follow handler: taken at once and the frame goes on,
// by transition back to the alignment handler (the frame ends), or dropped.
// True when the frame ends here.
inline bool take_battle_shot(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t align) {
    Guest g(rdram, ctx);
    if (g.u8(kShotPending) == 0) return false;
    switch (g.u8(kShotKind)) {
        case kShotAtOnce:
            call(rdram, ctx, sym::camera_apply_slot, 1);
            call(rdram, ctx, sym::camera_shot_release);
            return false;
        case kShotByTransition: call(rdram, ctx, sym::process_goto, process, align); return true;
        default:
            g.w8(kShotPending, 0);
            g.w8(kShotKind, 0);
            return false;
    }
}

// The frames the follow handler skips while the gate process has no display
// object; true when the frame ends here.
inline bool gate_closed(const Guest& g, uint32_t idle_counter) {
    if (g.u32(g.u32(kFrameGate) + kFirstObject) == 0) {
        g.w32(idle_counter, g.u32(idle_counter) + 1);
        return true;
    }
    g.w32(idle_counter, 0);
    return false;
}

// What tells the two battle cameras apart.
struct BattleCamera {
    uint32_t state, saved_look;
    uint32_t align, update;  // the alignment and follow handlers
    int32_t line_offset;     // the wanted yaw is the fighters' direction less this
    double growth;           // of the distance for every 20.0 beyond 20.0
    uint32_t align_factor, align_eye_height, align_probe;
    bool align_debug;  // the alignment runs the debug dispatch
    // Run when the alignment arrives, with last frame's eye still on the
    // camera; may be null.
    void (*on_aligned)(uint8_t*, MipsContext*, const Pair&, const Vec3& look);
};

// The end of a start: the look-at remembered, the shot finished, the aligned
// flag cleared, the view parameters on the camera, and the alignment before
// the battle starts, else the follow handler.
inline void start_hand_over_by_phase(uint8_t* rdram, MipsContext* ctx, uint32_t process, const BattleCamera& m) {
    Guest g(rdram, ctx);
    copy3(g, m.saved_look, view_record(g) + kLookAt);
    call(rdram, ctx, sym::camera_shot_release);
    g.w8(kAlignedFlag, 0);
    copy_view_params(g);
    call(rdram, ctx, sym::process_goto, process, g.u8(kBattlePhase) != 0 ? m.update : m.align);
}

// One alignment frame: the look-at over the fighters' middle, then, while the
// battle has not started, the yaw turned by at most 0x30 toward the
// fighters' line less the mode's offset; once within 0x30 it takes that yaw,
// raises the aligned flag and hands over to the follow handler. The eye
// stands behind the look-at along the yaw, in front of any wall.
inline void align_frame(uint8_t* rdram, MipsContext* ctx, uint32_t process, const BattleCamera& m) {
    constexpr int32_t kStep = 0x30;
    constexpr uint32_t kLastAlignPhase = 3;
    Guest g(rdram, ctx);
    if (!fighters_ready(g)) return;
    sample_fighters(g, m.state);
    const Pair pair = measure_pair(rdram, ctx, m.state);
    const uint32_t view = view_record(g);
    const Vec3 look = middle_look(pair);
    store3(g, view + kLookAt, look);
    store3(g, m.saved_look, look);
    if (m.align_debug) run_debug_dispatch(rdram, ctx);
    if (g.u8(kBattlePhase) > kLastAlignPhase) {
        call(rdram, ctx, sym::process_goto, process, m.update);
        return;
    }

    const int32_t wanted = static_cast<int32_t>((pair.direction - m.line_offset) & 0x1FFF);
    const int32_t yaw0 = g.s16(m.state + kYaw);
    const int32_t gap = signed13(wanted - yaw0);
    int32_t yaw;
    if (gap <= kStep && gap >= -kStep) {
        yaw = wanted;
        g.w8(kAlignedFlag, 1);
        if (m.on_aligned != nullptr) m.on_aligned(rdram, ctx, pair, look);
        call(rdram, ctx, sym::process_goto, process, m.update);
    } else {
        // Kept as an s16 without reduction; the next gap is taken modulo a
        // turn again.
        yaw = gap > 0 ? yaw0 + kStep : yaw0 - kStep;
    }
    const float distance = fighters_distance(pair.separation, m.growth, g.D(m.align_factor));
    Vec3 eye = eye_behind(rdram, ctx, look, distance, yaw, pair.my, g.D(m.align_eye_height));
    clip_eye(rdram, ctx, m.align_probe, look, eye);
    store3(g, view + kEye, eye);
    g.w16(m.state + kYaw, static_cast<uint32_t>(yaw));
}

// The head of a follow frame: nothing in the frozen phase; the view
// parameters; a pending shot; nothing while the fighters are not ready.
// False when the frame ends here.
inline bool follow_frame_begins(uint8_t* rdram, MipsContext* ctx, uint32_t process, const BattleCamera& m) {
    Guest g(rdram, ctx);
    if (g.u8(kBattlePhase) == kPhaseFrozen) return false;
    copy_view_params(g);
    if (take_battle_shot(rdram, ctx, process, m.align)) return false;
    return fighters_ready(g);
}

// The middle of a follow frame: the fighters sampled (the opponent unless
// kept) and measured, the debug dispatch, and the look-at drifted toward
// their middle and put onto the camera.
struct FollowFrame {
    Pair pair;
    Vec3 look;
};

inline FollowFrame follow_look(uint8_t* rdram, MipsContext* ctx, const BattleCamera& m, bool opponent_anew) {
    Guest g(rdram, ctx);
    sample_fighters(g, m.state, opponent_anew);
    FollowFrame f;
    f.pair = measure_pair(rdram, ctx, m.state);
    run_debug_dispatch(rdram, ctx);
    f.look = drifted_look(g, m.saved_look, f.pair);
    store3(g, view_record(g) + kLookAt, f.look);
    return f;
}

}  // namespace game::main::camera::battle
