// The nearest-hit walk of one collision mesh: every triangle list the query's
// segment may reach is tested, the nearest front face met is kept in the
// query, and the stop and slide points turn its plane into a corrected
// position 0.25 units in front of the face. The box entry distance measures
// how far along the segment it first crosses a face of one box.
#include "segment_query.h"

namespace game::main::nearest_hit {

using namespace collision;

namespace {

struct Segment {
    Vec3 s, e;
};

Segment segment_of(const Guest& g, uint32_t query) {
    return {read_vec3(g, query + kQueryStart), read_vec3(g, query + kQueryEnd)};
}

float square_root(uint8_t* rdram, MipsContext* ctx, float v) {
    GuestCall c(rdram, ctx);
    c.f12(v).call(sym::math_sqrtf);
    return c.f0();
}

// The recorded plane of a query: its normal and constant.
struct Plane {
    Vec3 n;
    float d;
};

Plane plane_of(const Guest& g, uint32_t query) {
    return {read_vec3(g, query + kQueryNormal), g.f32(query + kQueryPlane)};
}

// The plane's value at p with the constant taken off: ((-n.x p.x - n.y p.y) - n.z p.z) - D.
float plane_gap(const Plane& pl, const Vec3& p) { return (((-pl.n.x) * p.x - pl.n.y * p.y) - pl.n.z * p.z) - pl.d; }

void write_point(const Guest& g, uint32_t x, uint32_t y, uint32_t z, const Vec3& v) {
    g.wf32(x, v.x);
    g.wf32(y, v.y);
    g.wf32(z, v.z);
}

}  // namespace

// (a0 = query with the mesh address and the segment) v0 = 1 when a triangle
// was recorded. The nearest distance starts far on every call, every leading
// header is skipped, and every box the segment's integer box touches has its
// list walked: a later list may hold a nearer face.
void collision_mesh_hit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t query = g.a0();
    g.wf32(query + kQueryDistance, kFarDistance);

    uint32_t cursor = g.u32(query + kQueryCursor);
    while (g.u8(cursor) == kTagHeader) {
        cursor += kRecordSize;
        g.w32(query + kQueryCursor, cursor);
    }
    if (g.u8(cursor) != kTagBoxList) {
        g.ret(call(rdram, ctx, sym::collision_triangle_list_hit, query) != 0 ? 1 : 0);
        return;
    }

    const Segment seg = segment_of(g, query);
    const QueryBox qb = query_box(seg.s, seg.e);
    uint32_t hit = 0;
    for (uint32_t box = cursor; g.u8(box) != kTagEnd; box += kRecordSize) {
        if (box_missed(g, box, qb)) continue;
        g.w32(query + kQueryCursor, box_triangles(g, cursor, box));
        if (call(rdram, ctx, sym::collision_triangle_list_hit, query) != 0) hit = 1;
    }
    g.ret(hit);
}

// (a0 = query whose cursor is a triangle list) v0 = 1 when a front face
// nearer than the query's distance at entry was recorded. A tie keeps the
// face recorded first.
void collision_triangle_list_hit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t query = g.a0();
    const Segment seg = segment_of(g, query);
    const Vec3 d = sub(seg.e, seg.s);
    const float length2 = (d.x * d.x + d.y * d.y) + d.z * d.z;

    uint32_t hit = 0;
    for (uint32_t tri = g.u32(query + kQueryCursor); g.u8(tri) != kTagEnd; tri += kRecordSize) {
        if (triangle_box_missed(g, tri, seg.s, seg.e)) continue;
        const uint8_t attribute = g.u8(tri + kTriAttribute);
        if (!filter_accepts(rdram, ctx, attribute)) continue;
        const FrontTest f = front_test(g, tri, seg.s, seg.e, OnLine::compare_side);
        if (!f.crossed) continue;
        const float t = f.h / f.nd;
        const float distance2 = (t * length2) * t;
        if (!(g.f32(query + kQueryDistance) > distance2)) continue;

        const Vec3 a = vertex_f(g, tri, 0);
        hit = 1;
        g.wf32(query + kQueryDistance, distance2);
        g.w8(query + kQueryAttribute, attribute);
        write_vec3(g, query + kQueryNormal, f.n);
        g.wf32(query + kQueryPlane, -((f.n.x * a.x + f.n.y * a.y) + f.n.z * a.z));
    }
    g.ret(hit);
}

// (a0 = query holding a recorded hit; a1, a2, a3 = where x, y, z go) The point
// where the segment's line meets the recorded plane, moved 0.25 units back
// toward the start.
void collision_hit_stop_point(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t query = g.a0(), out_x = g.a1(), out_y = g.a2(), out_z = g.a3();
    const Segment seg = segment_of(g, query);
    const Plane pl = plane_of(g, query);
    const Vec3 d = sub(seg.e, seg.s);

    const float q = 4.0f * square_root(rdram, ctx, (d.x * d.x + d.y * d.y) + d.z * d.z);
    const float nd = (pl.n.x * d.x + pl.n.y * d.y) + pl.n.z * d.z;
    const float t = plane_gap(pl, seg.s) / nd;
    write_point(g, out_x, out_y, out_z,
                {(seg.s.x + t * d.x) - d.x / q, (seg.s.y + t * d.y) - d.y / q, (seg.s.z + t * d.z) - d.z / q});
}

// (arguments as collision_hit_stop_point) The segment's end dropped along the
// normal onto the recorded plane, then moved 0.25 units to its front side.
void collision_hit_slide_point(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t query = g.a0(), out_x = g.a1(), out_y = g.a2(), out_z = g.a3();
    const Vec3 e = read_vec3(g, query + kQueryEnd);
    const Plane pl = plane_of(g, query);
    const Vec3& n = pl.n;

    const float n2 = (n.x * n.x + n.y * n.y) + n.z * n.z;
    const float s = plane_gap(pl, e) / n2;
    const float q = 4.0f * square_root(rdram, ctx, n2);
    write_point(g, out_x, out_y, out_z,
                {(s * n.x + e.x) + n.x / q, (s * n.y + e.y) + n.y / q, (s * n.z + e.z) + n.z / q});
}

// (a0 = query whose cursor is one collision_box) f0 = 0.0 when the start lies
// in the box (bounds included), else the squared distance along the segment
// to the nearest face it crosses, entering or leaving, or -1.0 when it
// crosses none. Writes nothing.
void collision_box_entry_distance(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t query = g.a0();
    const uint32_t box = g.u32(query + kQueryCursor);
    const Segment seg = segment_of(g, query);
    const float s[3] = {seg.s.x, seg.s.y, seg.s.z};
    const float e[3] = {seg.e.x, seg.e.y, seg.e.z};
    float lo[3], hi[3], d[3];
    for (uint32_t j = 0; j < 3; j++) {
        lo[j] = static_cast<float>(g.s16(box + kBoxMin + 2 * j));
        hi[j] = static_cast<float>(g.s16(box + kBoxMax + 2 * j));
        d[j] = e[j] - s[j];
    }
    const float length2 = (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2];

    if (s[0] >= lo[0] && hi[0] >= s[0] && s[1] >= lo[1] && hi[1] >= s[1] && s[2] >= lo[2] && hi[2] >= s[2]) {
        g.retf(0.0f);
        return;
    }

    static constexpr int kOthers[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    float best = kFarDistance;
    for (int a = 0; a < 3; a++) {
        // The planes n p_a + c = 0 of the box's two faces across axis a, each
        // seen from both sides.
        const float candidates[4][2] = {{1.0f, -lo[a]}, {-1.0f, lo[a]}, {1.0f, -hi[a]}, {-1.0f, hi[a]}};
        for (const auto& cand : candidates) {
            const float n = cand[0], c = cand[1];
            const float nd = n * d[a];
            if (!(nd < 0.0f)) continue;
            const float x0 = -(c / n);
            if (!((s[a] <= x0 && x0 <= e[a]) || (e[a] <= x0 && x0 <= s[a]))) continue;
            const float h = (-n) * s[a] - c;
            bool inside = true;
            for (int b : kOthers[a]) {
                const float w = d[b] * h;
                if (!((lo[b] - s[b]) * nd >= w && w >= (hi[b] - s[b]) * nd)) {
                    inside = false;
                    break;
                }
            }
            if (!inside) continue;
            const float t = h / nd;
            const float distance2 = (t * length2) * t;
            if (best > distance2) best = distance2;
        }
    }
    g.retf(best == kFarDistance ? -1.0f : best);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(collision_box_entry_distance, 0x658),
    QV_FN(collision_mesh_hit, 0x2A0),
    QV_FN(collision_hit_stop_point, 0x15C),
    QV_FN(collision_hit_slide_point, 0x108),
    QV_FN(collision_triangle_list_hit, 0xAE0))
// clang-format on

}  // namespace game::main::nearest_hit
