// The query a mesh walk works on, and the front-face test of one triangle
// that the nearest-hit and the crossing walks share.
//
// A collision_query holds the mesh cursor and the segment in the mesh's own
// units; the nearest-hit walk adds the attribute, squared distance, normal and
// plane constant of the nearest hit it recorded. The crossing walks read and
// write only its first 0x1C bytes.
#pragma once

#include "collision_mesh.h"

namespace game::main::collision {

// collision_query (0x34 bytes).
inline constexpr uint32_t kQueryCursor = 0x00, kQueryStart = 0x04, kQueryEnd = 0x10, kQueryAttribute = 0x1C,
                          kQueryDistance = 0x20, kQueryNormal = 0x24, kQueryPlane = 0x30;
inline constexpr uint32_t kQuerySize = 0x34;
// The part of a query the crossing walks use: the cursor and the segment.
inline constexpr uint32_t kSegmentQuerySize = 0x1C;

inline Vec3 vertex_f(const Guest& g, uint32_t tri, int i) {
    return {static_cast<float>(vertex(g, tri, i, 0)), static_cast<float>(vertex(g, tri, i, 1)),
            static_cast<float>(vertex(g, tri, i, 2))};
}

// The outcome of the front test: whether the directed segment enters the
// triangle's front face between its ends, with the values the walks go on
// with (the normal, n.d, and the crossing parameter times n.d).
struct FrontTest {
    bool crossed;
    Vec3 n;
    float nd, h;
};

// How an edge judges a crossing point whose opposite vertex lies on the edge
// line (s = 0): the nearest-hit walk still compares the point's side (so an
// undefined side fails), the crossing walks let it pass outright.
enum class OnLine { compare_side, passes };

// Front test of a triangle for the directed segment P to Q. The segment must
// run against the face normal (n.d < 0, strictly), reach the plane between its
// ends, and meet it inside the triangle or on its edges. No division is made:
// the plane parameter and the crossing point stay multiplied by n.d.
inline FrontTest front_test(const Guest& g, uint32_t tri, const Vec3& p, const Vec3& q, OnLine on_line) {
    FrontTest r{false, triangle_normal(g, tri), 0.0f, 0.0f};
    const Vec3& n = r.n;
    const float d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
    r.nd = (n.x * d[0] + n.y * d[1]) + n.z * d[2];
    const float nd = r.nd;
    if (!(nd < 0.0f)) return r;

    const Vec3 a = vertex_f(g, tri, 0);
    const float h = (((-n.x) * p.x - n.y * p.y) - n.z * p.z) + ((n.x * a.x + n.y * a.y) + n.z * a.z);
    r.h = h;
    // The crossing parameter h / nd lies in [0, 1] on every axis that moves.
    for (int j = 0; j < 3; j++) {
        const float pj = d[j] * h, qj = d[j] * nd;
        if (!((pj >= 0.0f && qj >= pj) || (pj <= 0.0f && pj >= qj))) return r;
    }
    // The crossing point scaled by nd.
    const Vec3 hp{nd * p.x + h * d[0], nd * p.y + h * d[1], nd * p.z + h * d[2]};

    // Each edge U to W against the opposite vertex V: the crossing point lies
    // on V's side of the edge line, or on the line.
    static constexpr int kEdges[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    for (const auto& e : kEdges) {
        float f[3];
        for (int j = 0; j < 3; j++) {
            const uint32_t w = static_cast<uint32_t>(static_cast<int32_t>(vertex(g, tri, e[1], j)));
            const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(vertex(g, tri, e[0], j)));
            f[j] = static_cast<float>(static_cast<int32_t>(w - u));
        }
        const float mx = f[1] * n.z - f[2] * n.y, my = f[2] * n.x - f[0] * n.z, mz = f[0] * n.y - f[1] * n.x;
        const Vec3 u = vertex_f(g, tri, e[0]), v = vertex_f(g, tri, e[2]);
        const float k = -((mx * u.x + my * u.y) + mz * u.z);
        const float s = ((mx * v.x + my * v.y) + mz * v.z) + k;
        const float t = nd * k + ((mx * hp.x + my * hp.y) + mz * hp.z);
        const bool passes = on_line == OnLine::passes ? (s > 0.0f && t <= 0.0f) || (s < 0.0f && t >= 0.0f) || s == 0.0f
                                                      : (s <= 0.0f && t >= 0.0f) || (s >= 0.0f && t <= 0.0f);
        if (!passes) return r;
    }
    r.crossed = true;
    return r;
}

// World to mesh-local axes as the moving-mesh and occlusion probes form them,
// Rx(-rx) Ry(-ry) Rz(-rz) from the sines and cosines of the negated angles,
// with their products associated as those probes associate them.
inline Mat3 world_to_local_axes_by_row(const SinCos& s) {
    return {{{s.cy * s.cz, (-s.sz) * s.cy, s.sy},
             {s.sx * (s.sy * s.cz) + s.cx * s.sz, s.cx * s.cz - s.sx * (s.sy * s.sz), s.sx * (-s.cy)},
             {s.sx * s.sz - s.cx * (s.sy * s.cz), s.cx * (s.sy * s.sz) + s.sx * s.cz, s.cx * s.cy}}};
}

// The offset that follows the rotation M into a frame placed at o:
// ((-m_i0) o.x - m_i1 o.y) - m_i2 o.z per row.
inline Vec3 frame_offset(const Mat3& m, const Vec3& o) {
    const auto row = [&](int i) { return ((-m.m[i][0]) * o.x - m.m[i][1] * o.y) - m.m[i][2] * o.z; };
    return {row(0), row(1), row(2)};
}

inline Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace game::main::collision
