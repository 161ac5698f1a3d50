// Scenery collision meshes: where the carriers of meshes hang, how a mesh is
// placed in the world, the 20-byte records of a mesh block and the geometric
// conventions every walker of a mesh shares.
//
// A carrier is a child of the layer-2 parent process that has a first display
// object, a mesh address in its work area and the carrier flag. Its mesh is a
// run of 20-byte big-endian records: an optional header (0xFD), then either a
// box list (0xFE first) whose boxes name triangle lists of the same block, or
// one flat triangle list; 0xFF ends every list.
#pragma once

#include "game/kit.h"
#include "sym/main.h"

namespace game::main::collision {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// The parent process whose children are the scenery carriers.
inline constexpr uint32_t kLayer2Parent = gs(0x50);

// Process fields of a carrier.
inline constexpr uint32_t kNextSibling = 0x00, kFirstChild = 0x08, kFirstObject = 0x24, kWorkFlags = 0x2C, kMesh = 0x74;
// Placement at the previous pass of the moving-mesh probe.
inline constexpr uint32_t kPrevPosition = 0x78, kPrevRotation = 0x84;
inline constexpr uint32_t kCarriesMesh = 0x800;

// Display object and model record fields.
inline constexpr uint32_t kObjectRecord = 0x2C, kObjectSlotRecord = 0x30;
inline constexpr uint32_t kModelPosition = 0x04, kModelRotation = 0x10;

// Mesh records.
inline constexpr uint32_t kRecordSize = 20;
inline constexpr uint8_t kTagHeader = 0xFD, kTagBoxList = 0xFE, kTagEnd = 0xFF;
// collision_box: the index of its triangle list (in records from the first
// box), then the minimum and maximum x, y, z.
inline constexpr uint32_t kBoxList = 0x04, kBoxMin = 0x08, kBoxMax = 0x0E;
// collision_triangle: the attribute byte and the vertices A, B, C.
inline constexpr uint32_t kTriAttribute = 0x00, kTriA = 0x02, kTriB = 0x08, kTriC = 0x0E;
// Attribute byte: surface kind in bits 0 to 5, surface class in bits 6 and 7.
inline constexpr uint32_t kSurfaceKindMask = 0x3F, kSurfaceClassShift = 6;

// The probes' shared result block.
inline constexpr uint32_t kResultKind = gs(0x35A), kResultClass = gs(0x35B);
inline constexpr uint32_t kResultNormal = gs(0x35C), kResultPush = gs(0x368), kResultResolved = gs(0x374),
                          kResultContact = gs(0x380), kResultCarrier = gs(0x38C);
inline constexpr uint32_t kResultBegin = kResultKind, kResultEnd = gs(0x390);

// The nearest-hit distance a search starts from (bits 0x4F000000).
inline constexpr float kFarDistance = 2147483648.0f;

struct Vec3 {
    float x, y, z;
};

inline Vec3 read_vec3(const Guest& g, uint32_t a) { return {g.f32(a), g.f32(a + 4), g.f32(a + 8)}; }
inline void write_vec3(const Guest& g, uint32_t a, const Vec3& v) {
    g.wf32(a, v.x);
    g.wf32(a + 4, v.y);
    g.wf32(a + 8, v.z);
}

// A child of the layer-2 parent carries a mesh when it has a first display
// object, a mesh address and the carrier flag (tested in that order).
inline bool is_carrier(const Guest& g, uint32_t process) {
    return g.u32(process + kFirstObject) != 0 && g.u32(process + kMesh) != 0 &&
           (g.u32(process + kWorkFlags) & kCarriesMesh) != 0;
}

// The carriers in sibling order: for (c = first_carrier(g); c; c = next_carrier(g, c)).
inline uint32_t carrier_from(const Guest& g, uint32_t child) {
    while (child != 0 && !is_carrier(g, child)) child = g.u32(child + kNextSibling);
    return child;
}
inline uint32_t first_carrier(const Guest& g) {
    const uint32_t parent = g.u32(kLayer2Parent);
    return parent == 0 ? 0 : carrier_from(g, g.u32(parent + kFirstChild));
}
inline uint32_t next_carrier(const Guest& g, uint32_t carrier) {
    return carrier_from(g, g.u32(carrier + kNextSibling));
}

// Where a carrier's mesh stands: the model record of its first display
// object (the alternative placement record when there is one).
struct Placement {
    Vec3 pos;
    int16_t rx, ry, rz;
    bool rotated() const { return rx != 0 || ry != 0 || rz != 0; }
};

inline Placement placement_of(const Guest& g, uint32_t carrier) {
    const uint32_t object = g.u32(carrier + kFirstObject);
    uint32_t record = g.u32(object + kObjectSlotRecord);
    if (record == 0) record = g.u32(object + kObjectRecord);
    return {read_vec3(g, record + kModelPosition), g.s16(record + kModelRotation), g.s16(record + kModelRotation + 2),
            g.s16(record + kModelRotation + 4)};
}

// A 3x3 matrix by rows.
struct Mat3 {
    float m[3][3];
};

inline Vec3 mul(const Mat3& a, const Vec3& v) {
    return {(a.m[0][0] * v.x + a.m[0][1] * v.y) + a.m[0][2] * v.z,
            (a.m[1][0] * v.x + a.m[1][1] * v.y) + a.m[1][2] * v.z,
            (a.m[2][0] * v.x + a.m[2][1] * v.y) + a.m[2][2] * v.z};
}

struct SinCos {
    float sx, cx, sy, cy, sz, cz;
};

// The sines and cosines of the three angles, fetched in the order sin x,
// cos x, sin y, cos y, sin z, cos z; each angle is taken as an s16.
inline SinCos fetch_sin_cos(uint8_t* rdram, MipsContext* ctx, int32_t rx, int32_t ry, int32_t rz) {
    auto fn = [&](uint32_t routine, int32_t angle) {
        GuestCall c(rdram, ctx);
        c.a(0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(angle)))).call(routine);
        return c.f0();
    };
    SinCos s{};
    s.sx = fn(sym::angle_sin, rx);
    s.cx = fn(sym::angle_cos, rx);
    s.sy = fn(sym::angle_sin, ry);
    s.cy = fn(sym::angle_cos, ry);
    s.sz = fn(sym::angle_sin, rz);
    s.cz = fn(sym::angle_cos, rz);
    return s;
}

// World to mesh-local axes: Rx(-rx) Ry(-ry) Rz(-rz), from the sines and
// cosines of the negated angles.
inline Mat3 world_to_local_axes(const SinCos& s) {
    return {{{s.cy * s.cz, -s.cy * s.sz, s.sy},
             {(s.sx * s.sy) * s.cz + s.cx * s.sz, s.cx * s.cz - (s.sx * s.sy) * s.sz, -s.cy * s.sx},
             {s.sx * s.sz - (s.cx * s.sy) * s.cz, (s.cx * s.sy) * s.sz + s.sx * s.cz, s.cx * s.cy}}};
}

// Mesh-local to world axes: Rz(rz) Ry(ry) Rx(rx), from the sines and cosines
// of the angles themselves.
inline Mat3 local_to_world_axes(const SinCos& s) {
    return {{{s.cy * s.cz, (s.sx * s.sy) * s.cz - s.cx * s.sz, (s.cx * s.sy) * s.cz + s.sx * s.sz},
             {s.cy * s.sz, (s.sx * s.sy) * s.sz + s.cx * s.cz, (s.cx * s.sy) * s.sz - s.sx * s.cz},
             {-s.sy, s.cy * s.sx, s.cy * s.cx}}};
}

// The frame that takes world points into a mesh's own coordinates. Without
// rotation it only moves the origin, and no sine or cosine is evaluated.
struct ToLocal {
    Placement at;
    Mat3 m;
    Vec3 t;  // -(m pos), added after the rotation

    Vec3 operator()(const Vec3& p) const {
        if (!at.rotated()) return {p.x - at.pos.x, p.y - at.pos.y, p.z - at.pos.z};
        const Vec3 r = mul(m, p);
        return {r.x + t.x, r.y + t.y, r.z + t.z};
    }
};

inline ToLocal to_local(uint8_t* rdram, MipsContext* ctx, const Placement& at) {
    ToLocal f{at, {}, {}};
    if (!at.rotated()) return f;
    f.m = world_to_local_axes(fetch_sin_cos(rdram, ctx, -at.rx, -at.ry, -at.rz));
    const Vec3& p = at.pos;
    const auto row = [&](int i) { return ((-p.x) * f.m.m[i][0] - f.m.m[i][1] * p.y) - f.m.m[i][2] * p.z; };
    f.t = {row(0), row(1), row(2)};
    return f;
}

// The frame that takes mesh-local points and directions back to the world.
struct ToWorld {
    Placement at;
    Mat3 m;

    Vec3 point(const Vec3& p) const {
        if (!at.rotated()) return {p.x + at.pos.x, p.y + at.pos.y, p.z + at.pos.z};
        const Vec3 r = mul(m, p);
        return {r.x + at.pos.x, r.y + at.pos.y, r.z + at.pos.z};
    }
    Vec3 direction(const Vec3& d) const { return at.rotated() ? mul(m, d) : d; }
};

inline ToWorld to_world(uint8_t* rdram, MipsContext* ctx, const Placement& at) {
    ToWorld f{at, {}};
    if (at.rotated()) f.m = local_to_world_axes(fetch_sin_cos(rdram, ctx, at.rx, at.ry, at.rz));
    return f;
}

// A triangle's vertex i (0 = A, 1 = B, 2 = C), axis j (0 = x, 1 = y, 2 = z).
inline int16_t vertex(const Guest& g, uint32_t tri, int i, int j) {
    return g.s16(tri + kTriA + 6 * static_cast<uint32_t>(i) + 2 * static_cast<uint32_t>(j));
}

// The face normal (B - A) x (C - A), formed in 32-bit integers whose products
// and differences keep their low 32 bits, then converted to float. Its length
// is twice the triangle's area; it is not normalised.
inline Vec3 triangle_normal(const Guest& g, uint32_t tri) {
    uint32_t e1[3], e2[3];
    for (int j = 0; j < 3; j++) {
        const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(vertex(g, tri, 0, j)));
        e1[j] = static_cast<uint32_t>(static_cast<int32_t>(vertex(g, tri, 1, j))) - a;
        e2[j] = static_cast<uint32_t>(static_cast<int32_t>(vertex(g, tri, 2, j))) - a;
    }
    const auto f = [](uint32_t v) { return static_cast<float>(static_cast<int32_t>(v)); };
    return {f(e1[1] * e2[2] - e1[2] * e2[1]), f(e1[2] * e2[0] - e1[0] * e2[2]), f(e1[0] * e2[1] - e1[1] * e2[0])};
}

// The integer box of a query segment, per axis the smaller and the larger of
// its two ends, truncated toward zero as the console does (a value beyond the
// 32-bit range gives its defined result) and wrapped to 16 bits.
struct QueryBox {
    int16_t min[3], max[3];
};

inline int16_t box_bound(float v) { return static_cast<int16_t>(static_cast<uint32_t>(trunc_to_s32(v)) & 0xFFFF); }

inline QueryBox query_box(const Vec3& s, const Vec3& e) {
    const float sv[3] = {s.x, s.y, s.z}, ev[3] = {e.x, e.y, e.z};
    QueryBox q{};
    for (int j = 0; j < 3; j++) {
        const bool start_low = sv[j] < ev[j];
        q.min[j] = box_bound(start_low ? sv[j] : ev[j]);
        q.max[j] = box_bound(start_low ? ev[j] : sv[j]);
    }
    return q;
}

// Whether a collision_box misses the query box: the first of query max <
// box min, box max < query min, per axis x, y, z. Equal values overlap.
inline bool box_missed(const Guest& g, uint32_t box, const QueryBox& q) {
    for (uint32_t j = 0; j < 3; j++) {
        if (q.max[j] < g.s16(box + kBoxMin + 2 * j)) return true;
        if (g.s16(box + kBoxMax + 2 * j) < q.min[j]) return true;
    }
    return false;
}

// The address of a box's triangle list, counted in records from the first box.
inline uint32_t box_triangles(const Guest& g, uint32_t first_box, uint32_t box) {
    return first_box + static_cast<uint32_t>(static_cast<int32_t>(g.s16(box + kBoxList)) * 20);
}

// Whether a triangle's vertex box misses the segment's float box: per axis
// x, y, z, triangle min > segment max or segment min > triangle max.
inline bool triangle_box_missed(const Guest& g, uint32_t tri, const Vec3& s, const Vec3& e) {
    const float sv[3] = {s.x, s.y, s.z}, ev[3] = {e.x, e.y, e.z};
    for (int j = 0; j < 3; j++) {
        int16_t lo = vertex(g, tri, 0, j), hi = lo;
        for (int i = 1; i < 3; i++) {
            const int16_t v = vertex(g, tri, i, j);
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
        const float seg_min = sv[j] < ev[j] ? sv[j] : ev[j];
        const float seg_max = sv[j] < ev[j] ? ev[j] : sv[j];
        if (static_cast<float>(lo) > seg_max) return true;
        if (seg_min > static_cast<float>(hi)) return true;
    }
    return false;
}

// The triangle filter in force, asked with the triangle's attribute byte.
inline bool filter_accepts(uint8_t* rdram, MipsContext* ctx, uint32_t attribute) {
    Guest g(rdram, ctx);
    return call(rdram, ctx, g.u32(sym::collision_filter_ptr), attribute & 0xFF) != 0;
}

}  // namespace game::main::collision
