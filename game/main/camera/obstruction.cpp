// Obstruction avoidance: when a wall lies between the eye and the player's
// head, the eye is first tilted up or down until the offset line beside the
// sight line on the wall's side is clear, then swung around the player away
// from a blocked side line, step by step, or, in wall mode, searched for a
// clear sight line in eighth turns, and finally set on a circle around the
// look-at point.
#include <cmath>

#include "camera_block.h"
#include "view_points.h"

namespace game::main::obstruction {

using namespace camera;

namespace {

constexpr uint32_t kLivePtr = gs(0xDC);
// The camera process's state byte: 2 while this routine steps the eye.
constexpr uint32_t kCameraState = gs(0x2AC);
constexpr uint32_t kStepping = 2;
// The height bias of the turned eye.
constexpr uint32_t kHeightBias = gs(0x320);
// The collision result: hit normal x, y, z and the contact point.
constexpr uint32_t kHitNormal = gs(0x35C);
constexpr uint32_t kAnimRecord = 0x5C, kAnimId = 0x1C;
constexpr uint32_t kWallAnimation = 0x01680053;
constexpr uint32_t kBothWays = 0x11, kFrontOnly = 1;
constexpr int32_t kQuarter = 0x800, kHalf = 0x1000, kTurn = 0x2000, kPitchLimit = 0x7FF;
constexpr int kMaxSteps = 51;
constexpr double kHeadHeight = 15.0, kTurnHeight = 25.0;
constexpr float kHeadSide = 3.0f, kEyeSide = 4.5f;

float cosine(uint8_t* rdram, MipsContext* ctx, int32_t angle) { return angle_fn(rdram, ctx, sym::angle_cos, angle); }
float sine(uint8_t* rdram, MipsContext* ctx, int32_t angle) { return angle_fn(rdram, ctx, sym::angle_sin, angle); }

int32_t wrap13(int32_t v) { return signed13(v); }
int32_t low16(int32_t v) { return static_cast<int16_t>(v); }
int32_t clamp_pitch(int32_t p) {
    if (p >= kQuarter) return kPitchLimit;
    if (p <= -kQuarter) return -kPitchLimit;
    return p;
}

// Whether the line from x to y is blocked (both ways, or only by faces that
// look toward x).
bool blocked(uint8_t* rdram, MipsContext* ctx, uint32_t mode, const Vec3& x, const Vec3& y) {
    GuestCall c(rdram, ctx);
    c.a(0, mode).a(1, f32_bits(x.x)).a(2, f32_bits(x.y)).a(3, f32_bits(x.z));
    c.stack(4, f32_bits(y.x)).stack(5, f32_bits(y.y)).stack(6, f32_bits(y.z)).call(sym::collision_probe_c_excl6);
    return c.v0() != 0;
}

// A probe for the contact point, true when one was reported.
bool probe(uint8_t* rdram, MipsContext* ctx, uint32_t fn, const Vec3& from, const Vec3& to) {
    GuestCall c(rdram, ctx);
    c.f12(from.x).f14(from.y).a(2, f32_bits(from.z)).a(3, f32_bits(to.x));
    c.stack(4, f32_bits(to.y)).stack(5, f32_bits(to.z)).call(fn);
    return c.v0() != 0;
}

float distance(uint8_t* rdram, MipsContext* ctx, const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return guest_sqrt(rdram, ctx, (dy * dy + dx * dx) + dz * dz);
}
float horizontal(uint8_t* rdram, MipsContext* ctx, const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return guest_sqrt(rdram, ctx, dx * dx + dz * dz);
}

// The height 15 above the player, in double precision.
double head_height(const Vec3& p) { return static_cast<double>(p.y) + kHeadHeight; }

// Everything the two passes share.
struct Scene {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t view;
    uint32_t player;  // the player's position
    float speed, drop;
    int32_t camera_heading;  // cH
    int32_t h;               // heading from the eye to the player
    float ch, sh;            // its cosine and sine
    bool wall = false;
    int32_t wall_heading = 0;

    Vec3 p() const { return load3(Guest(rdram, ctx), player); }
    Vec3 e() const { return load3(Guest(rdram, ctx), view + kEye); }
    Vec3 t() const { return load3(Guest(rdram, ctx), view + kLookAt); }
    Vec3 head() const {
        const Vec3 pp = p();
        return {pp.x, static_cast<float>(head_height(pp)), pp.z};
    }
};

// The head-side and eye-side offset points of the vertical pass at pitch q,
// from the player at p and the eye at e.
struct Offsets {
    Vec3 a, b;
};
Offsets vertical_offsets(const Scene& s, int32_t q, const Vec3& e) {
    const float cq = cosine(s.rdram, s.ctx, q), sq = sine(s.rdram, s.ctx, q);
    const Vec3 p = s.p();
    const Vec3 a{p.x + (kHeadSide * cq) * s.ch,
                 static_cast<float>(static_cast<double>(kHeadSide * sq) + head_height(p)),
                 p.z + (kHeadSide * cq) * s.sh};
    const Vec3 b{e.x + (kEyeSide * cq) * s.ch, e.y + kEyeSide * sq, e.z + (kEyeSide * cq) * s.sh};
    return {a, b};
}

// Tilts the eye up or down around the player's head while the offset line
// on the side of the wall stays blocked; sets wall mode instead when the
// player plays its wall animation with the lower line blocked.
void vertical_pass(Scene& s) {
    Guest g(s.rdram, s.ctx);
    const Vec3 e = s.e(), p = s.p(), t = s.t();
    const float dy = static_cast<float>(head_height(p) - static_cast<double>(e.y));
    const float dx = p.x - e.x, dz = p.z - e.z;
    const float dh = guest_sqrt(s.rdram, s.ctx, dx * dx + dz * dz);
    const float d3 = guest_sqrt(s.rdram, s.ctx, (dy * dy + dx * dx) + dz * dz);
    s.h = static_cast<int32_t>(guest_atan2(s.rdram, s.ctx, dz, dx) & 0x1FFF);
    s.ch = cosine(s.rdram, s.ctx, s.h);
    s.sh = sine(s.rdram, s.ctx, s.h);
    int32_t pitch = wrap13(static_cast<int32_t>(guest_atan2(s.rdram, s.ctx, dy, dh)));
    const float dt = distance(s.rdram, s.ctx, e, t);

    const Offsets up = vertical_offsets(s, wrap13(pitch + kQuarter), e);
    const bool upper_hit = blocked(s.rdram, s.ctx, kBothWays, up.b, up.a);
    const bool upper_eye = upper_hit && blocked(s.rdram, s.ctx, kFrontOnly, e, up.b);
    const Offsets down = vertical_offsets(s, wrap13(pitch - kQuarter), e);
    const bool lower_hit = blocked(s.rdram, s.ctx, kBothWays, down.b, down.a);
    const bool lower_eye = lower_hit && blocked(s.rdram, s.ctx, kFrontOnly, e, down.b);

    if (lower_hit && g.u32(g.u32(g.u32(kLivePtr) + kAnimRecord) + kAnimId) == kWallAnimation) {
        for (uint32_t off : {8u, 4u, 0u}) g.wf32(kHitNormal + off, 0.0f);
        probe(s.rdram, s.ctx, sym::collision_probe_any, down.a, down.b);
        const uint32_t normal = guest_atan2(s.rdram, s.ctx, g.f32(kHitNormal + 8), g.f32(kHitNormal));
        s.wall = true;
        s.wall_heading = static_cast<int32_t>((normal + kHalf) & 0x1FFF);
        return;
    }
    float direction;
    if (upper_hit && !upper_eye && !lower_hit) {
        direction = 1.0f;
    } else if (lower_hit && !lower_eye && !upper_hit) {
        direction = -1.0f;
    } else {
        return;
    }

    const int32_t step = low16(trunc_to_s32(std::fabs(s.drop) * 16.0f + 1.0f));
    const float delta = static_cast<float>(step) * direction;
    Vec3 candidate{};
    int steps = 0;
    bool still_blocked = true;
    while (still_blocked && steps < kMaxSteps) {
        pitch = clamp_pitch(wrap13(low16(trunc_to_s32(static_cast<float>(pitch) + delta))));
        const float cp = cosine(s.rdram, s.ctx, pitch), sp = sine(s.rdram, s.ctx, pitch);
        const Vec3 pp = s.p();
        candidate = {pp.x - (cp * d3) * s.ch, static_cast<float>(head_height(pp) - static_cast<double>(d3 * sp)),
                     pp.z - (cp * d3) * s.sh};
        // The line that set the direction, at the new pitch from the candidate.
        const int32_t q = wrap13(direction > 0.0f ? pitch + kQuarter : pitch - kQuarter);
        const float cq = cosine(s.rdram, s.ctx, q), sq = sine(s.rdram, s.ctx, q);
        const Vec3 p2 = s.p();
        const Vec3 a{p2.x + (kHeadSide * cq) * s.ch,
                     static_cast<float>(static_cast<double>(p2.y + kHeadSide * sq) + kHeadHeight),
                     p2.z + (kHeadSide * cq) * s.sh};
        const Vec3 b{candidate.x + (kEyeSide * cq) * s.ch, candidate.y + kEyeSide * sq,
                     candidate.z + (kEyeSide * cq) * s.sh};
        still_blocked = blocked(s.rdram, s.ctx, kBothWays, b, a);
        steps++;
        g.w8(kCameraState, kStepping);
    }

    // Back to the look distance, at the pitch from the last candidate to the
    // look-at point.
    const float ht = horizontal(s.rdram, s.ctx, candidate, t);
    const int32_t p2 = clamp_pitch(wrap13(static_cast<int32_t>(guest_atan2(s.rdram, s.ctx, t.y - candidate.y, ht))));
    const float cp = cosine(s.rdram, s.ctx, p2), sp = sine(s.rdram, s.ctx, p2);
    store3(g, s.view + kEye, {t.x - (cp * dt) * s.ch, t.y - dt * sp, t.z - (cp * dt) * s.sh});
}

// One side line of the horizontal pass: blocked, how much of it is free,
// and whether the head's way to its head-side point is blocked too.
struct Side {
    bool hit = false, head = false;
    float free1 = 0.0f, free2 = 0.0f, length = 0.0f;
};

Side side_line(Scene& s, int32_t q, const Vec3& e) {
    Guest g(s.rdram, s.ctx);
    const float cq = cosine(s.rdram, s.ctx, q), sq = sine(s.rdram, s.ctx, q);
    const Vec3 p = s.p();
    const Vec3 head_side{p.x + kHeadSide * cq, static_cast<float>(head_height(p)), p.z + kHeadSide * sq};
    const Vec3 eye_side{e.x + kEyeSide * cq, e.y, e.z + kEyeSide * sq};
    Side side;
    side.length = distance(s.rdram, s.ctx, eye_side, head_side);
    const bool hit1 = probe(s.rdram, s.ctx, sym::collision_probe_excl3, eye_side, head_side);
    side.free1 = hit1 ? distance(s.rdram, s.ctx, eye_side, load3(g, kProbeContact)) : side.length;
    const bool hit2 = probe(s.rdram, s.ctx, sym::collision_probe_excl3, head_side, eye_side);
    side.free2 = hit2 ? distance(s.rdram, s.ctx, eye_side, load3(g, kProbeContact)) : side.length;
    side.hit = hit1 || hit2;
    side.head = side.hit && blocked(s.rdram, s.ctx, kFrontOnly, s.head(), head_side);
    return side;
}

// The step factor of a blocked side: its share of free length through the
// clearance curve.
float step_factor(Scene& s, const Side& side) {
    const float x =
        static_cast<float>((static_cast<double>(side.free1 + side.free2) * 0.5) / static_cast<double>(side.length));
    GuestFrame frame(s.ctx, 8);
    GuestCall c(s.rdram, s.ctx);
    c.f12(x).a(1, frame.addr(0)).call(sym::camera_clearance_curve);
    return Guest(s.rdram, s.ctx).f32(frame.addr(0));
}

// Swings the eye around the player away from a blocked side line, or
// searches for a clear sight line in wall mode, and places the eye on its
// circle around the look-at point.
void horizontal_pass(Scene& s) {
    Guest g(s.rdram, s.ctx);
    const Vec3 e = s.e(), t = s.t();
    float dh = horizontal(s.rdram, s.ctx, e, s.p());
    const float dth = horizontal(s.rdram, s.ctx, e, t);
    const bool direct = blocked(s.rdram, s.ctx, kBothWays, e, s.head());
    const Side left = side_line(s, (s.h - kQuarter) & 0x1FFF, e);
    const Side right = side_line(s, (s.h + kQuarter) & 0x1FFF, e);

    bool turn = true, wall = false;
    float direction = -1.0f;
    int32_t h = s.h;
    if (s.wall) {
        wall = true;
        h = s.wall_heading;
    } else if (left.hit && right.hit) {
        wall = true;
        h = 0x400;
    } else if (left.hit && (!left.head || direct)) {
    } else if (right.hit && (!right.head || direct)) {
        direction = 1.0f;
    } else {
        turn = false;
    }

    float f = 1.0f;
    if (left.hit) {
        f = step_factor(s, left);
    } else if (right.hit) {
        f = step_factor(s, right);
    }
    const Vec3 p0 = s.p();
    const float y =
        static_cast<float>((((static_cast<double>(g.f32(kHeightBias)) + (static_cast<double>(p0.y) + kTurnHeight)) -
                             static_cast<double>(e.y)) *
                            0.125) +
                           static_cast<double>(e.y));

    auto candidate_at = [&](int32_t heading) {
        const Vec3 p = s.p();
        return Vec3{p.x - dh * cosine(s.rdram, s.ctx, heading), y, p.z - dh * sine(s.rdram, s.ctx, heading)};
    };
    Vec3 candidate = e;
    int32_t step;
    bool still_blocked = true;
    if (!wall) {
        const float m = s.speed > std::fabs(s.drop) ? s.speed : std::fabs(s.drop);
        step = low16(trunc_to_s32((16.0f * f) * m + 1.0f));
    } else {
        g.w8(kCameraState, kStepping);
        h = low16(h);
        step = 0x400;
        candidate = candidate_at(h);
        still_blocked = blocked(s.rdram, s.ctx, kBothWays, candidate, s.head());
    }
    g.w16(sym::camera_heading_search_offset, 0);

    int steps = 0;
    if (turn && still_blocked) {
        const float delta = static_cast<float>(step) * direction;
        while (still_blocked && steps < kMaxSteps) {
            int32_t o = low16(trunc_to_s32(static_cast<float>(g.s16(sym::camera_heading_search_offset)) + delta));
            g.w16(sym::camera_heading_search_offset, static_cast<uint32_t>(o));
            if (std::abs(o) > kTurn) {
                o = low16(trunc_to_s32(static_cast<float>(o) - 8192.0f * direction));
                g.w16(sym::camera_heading_search_offset, static_cast<uint32_t>(o));
                const double widened = g.D(sym::K_search_widen) * static_cast<double>(dh);
                if (widened > 20.0) dh = static_cast<float>(widened);
            }
            h = low16(trunc_to_s32(static_cast<float>(h) + delta)) & 0x1FFF;
            candidate = candidate_at(h);
            if (wall || ((left.head || right.head) && direct)) {
                still_blocked = blocked(s.rdram, s.ctx, kBothWays, candidate, s.head());
            } else if ((left.hit && !left.head) || (right.hit && !right.head)) {
                const int32_t q = (left.hit && !left.head ? h - kQuarter : h + kQuarter) & 0x1FFF;
                const float cq = cosine(s.rdram, s.ctx, q), sq = sine(s.rdram, s.ctx, q);
                const Vec3 p = s.p();
                const Vec3 eye_side{candidate.x + kEyeSide * cq, y, candidate.z + kEyeSide * sq};
                const Vec3 head_side{p.x + kHeadSide * cq, static_cast<float>(head_height(p)), p.z + kHeadSide * sq};
                still_blocked = blocked(s.rdram, s.ctx, kFrontOnly, eye_side, head_side);
            }
            steps++;
            g.w8(kCameraState, kStepping);
        }
    }

    // Final placement on the circle around the look-at point.
    const int32_t ht = static_cast<int32_t>(guest_atan2(s.rdram, s.ctx, t.z - candidate.z, t.x - candidate.x) & 0x1FFF);
    const int32_t hf =
        wall ? ht
             : low16(trunc_to_s32(static_cast<double>(s.camera_heading) +
                                  static_cast<double>(wrap13(ht - s.camera_heading)) * g.D(sym::K_turn_share)));
    if (wall || steps > 0) {
        store3(g, s.view + kEye, {t.x - dth * cosine(s.rdram, s.ctx, hf), y, t.z - dth * sine(s.rdram, s.ctx, hf)});
    }
}

}  // namespace

// (x) -> *a1: the step factor for a side line whose free share is x: from
// 0.5 at 0.75 up to 1.0 at 1.0, and falling below 0.75 as the game's
// constant sets it.
void camera_clearance_curve(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const double x = g.f12();
    const uint32_t out = g.a1();
    double y;
    if (x > 0.75) {
        const double u = 4.0 * (x - 0.75);
        y = (static_cast<double>(guest_sqrt(rdram, ctx, static_cast<float>(u))) + 1.0) * 0.5;
    } else {
        const double u = (-x + 0.75) * g.D(sym::K_clearance_curve);
        y = -(0.5 * (static_cast<double>(guest_sqrt(rdram, ctx, static_cast<float>(u))) - 1.0));
    }
    g.wf32(out, static_cast<float>(y));
}

// (f12 = the player's horizontal move since the saved position, f14 = the
// saved height minus the present one). Without a player or a camera there
// is nothing to keep in sight, and nothing is done.
void camera_avoid_obstruction(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float speed = g.f12(), drop = g.f14();
    if (g.u32(kLivePtr) == 0 || g.u32(kPlayerObject) == 0 || g.u32(kCameraObject) == 0) return;
    Scene s{rdram, ctx, 0, player_position(g), speed, drop, 0, 0, 0.0f, 0.0f};
    s.camera_heading = view_yaw_pitch(rdram, ctx).yaw;
    s.view = view_record(g);
    vertical_pass(s);
    horizontal_pass(s);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_clearance_curve, 0xE0),
    QV_FN(camera_avoid_obstruction, 0x2050))
// clang-format on

}  // namespace game::main::obstruction
