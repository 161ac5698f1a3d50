// The clearance of a proposed eye along its look-at line: the eye is pulled in
// front of the first wall between the look-at point and itself, then kept
// clear of the floor and ceiling, of what lies behind it and of the walls to
// both sides of the line.
#include "view_points.h"

namespace game::main::clearance {

using namespace camera;

namespace {

constexpr float kUpLength = 5.0f, kSideLength = 5.0f;
// The down probe uses the direction unscaled.
constexpr double kDownLength = 1.0;
constexpr double kSideGap = 3.0;  // nearest a side correction leaves the eye's point to the look-at side's
constexpr int32_t kQuarter = 0x800, kHalf = 0x1000;

// The eye, three floats reached through their own pointers.
struct PointRefs {
    uint32_t x, y, z;
    Vec3 load(const Guest& g) const { return {g.f32(x), g.f32(y), g.f32(z)}; }
    void store(const Guest& g, const Vec3& v) const {
        g.wf32(x, v.x);
        g.wf32(y, v.y);
        g.wf32(z, v.z);
    }
};

float cosine(uint8_t* rdram, MipsContext* ctx, int32_t angle) { return angle_fn(rdram, ctx, sym::angle_cos, angle); }
float sine(uint8_t* rdram, MipsContext* ctx, int32_t angle) { return angle_fn(rdram, ctx, sym::angle_sin, angle); }

// A probe of the scenery from `from` to `to`; true on contact, whose point
// is then left in the probe result.
bool probe(uint8_t* rdram, MipsContext* ctx, const Vec3& from, const Vec3& to) {
    GuestCall c(rdram, ctx);
    c.f12(from.x).f14(from.y).a(2, f32_bits(from.z)).a(3, f32_bits(to.x));
    c.stack(4, f32_bits(to.y)).stack(5, f32_bits(to.z)).call(sym::collision_probe_excl2);
    return c.v0() != 0;
}

Vec3 contact(const Guest& g) { return load3(g, kProbeContact); }

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

float length(uint8_t* rdram, MipsContext* ctx, const Vec3& v) {
    return guest_sqrt(rdram, ctx, (v.x * v.x + v.y * v.y) + v.z * v.z);
}

// An offset kept in double precision, added to a base point and rounded once.
struct Offset {
    double x, y, z;
    bool keep_y;  // the base y is used unchanged
    Vec3 from(const Vec3& base) const {
        return {static_cast<float>(static_cast<double>(base.x) + x),
                keep_y ? base.y : static_cast<float>(static_cast<double>(base.y) + y),
                static_cast<float>(static_cast<double>(base.z) + z)};
    }
};

// The offset of length l at pitch q and heading h.
Offset vertical_offset(uint8_t* rdram, MipsContext* ctx, int32_t q, int32_t h, double l) {
    const double cq = cosine(rdram, ctx, q), sq = sine(rdram, ctx, q);
    const double ch = cosine(rdram, ctx, h), sh = sine(rdram, ctx, h);
    return {(l * cq) * ch, l * sq, (l * cq) * sh, false};
}

// A correction found by one of the probes.
struct Correction {
    bool found = false;
    Vec3 d{0.0f, 0.0f, 0.0f};
};

// The side at heading h: a probe out from the eye, one out from the look-at
// point (which shortens both to the free length beside the look-at point),
// and one across from the look-at side to the eye side.
Correction side(uint8_t* rdram, MipsContext* ctx, const Vec3& a, const Vec3& b, int32_t h) {
    Guest g(rdram, ctx);
    const float ch = cosine(rdram, ctx, h), sh = sine(rdram, ctx, h);
    const Offset out{static_cast<double>(kSideLength) * ch, 0.0, static_cast<double>(kSideLength) * sh, true};
    Vec3 p = out.from(a);
    if (!probe(rdram, ctx, a, p)) return {};
    Vec3 q = out.from(b);
    if (probe(rdram, ctx, b, q)) {
        const float r = length(rdram, ctx, sub(contact(g), b));
        p = {r * ch + a.x, a.y, r * sh + a.z};
        q = {r * ch + b.x, b.y, r * sh + b.z};
    }
    if (!probe(rdram, ctx, q, p)) return {};
    Correction side{true, sub(contact(g), p)};
    const float m = length(rdram, ctx, side.d);
    const float big_d = length(rdram, ctx, sub(p, q));
    if (static_cast<double>(big_d - m) < kSideGap) {
        // Eye and look-at points in one place leave no line to step back
        // along: the side gives no correction.
        if (big_d == 0.0f) return {};
        const float k = static_cast<float>(static_cast<double>(big_d) - kSideGap);
        side.d = {((q.x - p.x) * k) / big_d, ((q.y - p.y) * k) / big_d, ((q.z - p.z) * k) / big_d};
    }
    return side;
}

}  // namespace

// (yaw, pitch, &eye x, &eye y, &eye z, &look-at x, &look-at y, &look-at z)
// Corrects the eye in place; the pitch is not used.
void camera_keep_clear_c(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t yaw = static_cast<int16_t>(g.a0());
    const PointRefs eye{g.a2(), g.a3(), g.arg(4)};
    const PointRefs at{g.arg(5), g.arg(6), g.arg(7)};

    // The first wall between the look-at point and the eye.
    if (probe(rdram, ctx, at.load(g), eye.load(g))) eye.store(g, contact(g));

    // Up, from the eye and then from beside the look-at point.
    Correction up, down;
    const Offset up_off = vertical_offset(rdram, ctx, kQuarter, yaw, kUpLength);
    const Vec3 pu = up_off.from(eye.load(g));
    if (probe(rdram, ctx, eye.load(g), pu)) {
        up = {true, sub(contact(g), pu)};
        if (probe(rdram, ctx, up_off.from(at.load(g)), pu)) up.d = sub(contact(g), pu);
    }
    const Vec3 pd = vertical_offset(rdram, ctx, -kQuarter, yaw, kDownLength).from(eye.load(g));
    if (probe(rdram, ctx, eye.load(g), pd)) down = {true, sub(contact(g), pd)};
    if (down.found) {
        eye.store(g, add(eye.load(g), down.d));
    } else if (up.found) {
        eye.store(g, add(eye.load(g), up.d));
    }

    // Behind, by the three lengths of the game's data.
    Correction back;
    const int32_t behind = (yaw + kHalf) & 0x1FFF;
    const double c0 = cosine(rdram, ctx, 0), s0 = sine(rdram, ctx, 0);
    const double cb = cosine(rdram, ctx, behind), sb = sine(rdram, ctx, behind);
    const Offset back_off{(g.D(sym::keep_clear_back_x) * c0) * cb, g.D(sym::keep_clear_back_y) * s0,
                          (g.D(sym::keep_clear_back_z) * c0) * sb, false};
    const Vec3 pb = back_off.from(eye.load(g));
    if (probe(rdram, ctx, eye.load(g), pb)) back = {true, sub(contact(g), pb)};

    // Both sides, and the one correction that applies.
    const Correction side1 = side(rdram, ctx, eye.load(g), at.load(g), (yaw - kQuarter) & 0x1FFF);
    const Correction side2 = side(rdram, ctx, eye.load(g), at.load(g), (yaw + kQuarter) & 0x1FFF);
    for (const Correction* c : {&side1, &side2, static_cast<const Correction*>(&back)}) {
        if (c->found) {
            eye.store(g, add(eye.load(g), c->d));
            break;
        }
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_keep_clear_c, 0x8C0))
// clang-format on

}  // namespace game::main::clearance
