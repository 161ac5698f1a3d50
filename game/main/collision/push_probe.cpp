// The moving-mesh push probe: a point is kept out of the scenery meshes that
// moved since the previous call. For each nearby mesh that moved, the point
// is carried along with the mesh's motion, and when a front face swept
// through it on the way the point is put 0.25 units in front of that face.
// Each carrier remembers the placement this probe saw last.
#include "segment_query.h"

namespace game::main::push_probe {

using namespace collision;

namespace {

// A point further than this from a mesh's previous origin, on any axis, is
// left alone by that mesh.
constexpr float kNearWindow = 50.0f;

constexpr uint32_t kQuery1 = 0, kQuery2 = kQuerySize, kPointOut = 2 * kQuerySize;

// Mesh-local to world axes, rows (cy cz, cz (sx sy) - cx sz, sx sz + cz (cx sy)),
// (cy sz, sz (sx sy) + cx cz, sz (cx sy) - sx cz), (-sy, sx cy, cx cy).
Mat3 to_world_axes(uint8_t* rdram, MipsContext* ctx, int16_t rx, int16_t ry, int16_t rz) {
    return local_to_world_axes(fetch_sin_cos(rdram, ctx, rx, ry, rz));
}

Mat3 to_local_axes(uint8_t* rdram, MipsContext* ctx, int16_t rx, int16_t ry, int16_t rz) {
    return world_to_local_axes_by_row(fetch_sin_cos(rdram, ctx, -rx, -ry, -rz));
}

// A rotated vector moved by o, each component formed as (row times v) + o.
Vec3 place(const Mat3& m, const Vec3& v, const Vec3& o) { return add(mul(m, v), o); }

void fill_query(const Guest& g, uint32_t query, uint32_t mesh, const Vec3& s, const Vec3& e) {
    g.w32(query + kQueryCursor, mesh);
    write_vec3(g, query + kQueryStart, s);
    write_vec3(g, query + kQueryEnd, e);
}

Vec3 hit_point(uint8_t* rdram, MipsContext* ctx, uint32_t routine, uint32_t query, uint32_t out) {
    call(rdram, ctx, routine, query, out, out + 4, out + 8);
    return read_vec3(Guest(rdram, ctx), out);
}

void write_surface(const Guest& g, uint32_t query) {
    const uint8_t attribute = g.u8(query + kQueryAttribute);
    g.w8(kResultKind, attribute & kSurfaceKindMask);
    g.w8(kResultClass, attribute >> kSurfaceClassShift);
}

float magnitude(float v) { return v > 0.0f ? v : -v; }

}  // namespace

// (P.x in f12, P.y in f14, P.z as float bits in a2) v0 = 1 when some mesh
// swept through the point since the previous call. The result block then
// describes the last such carrier in sibling order, with the resolved
// position in front of the face; otherwise it is left all zero.
void collision_probe_b(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Vec3 p{g.f12(), g.f14(), bits_f32(g.a2())};

    for (uint32_t a = kResultBegin; a < kResultEnd; a++) g.w8(a, 0);

    GuestFrame frame(ctx, 2 * kQuerySize + 12);
    const uint32_t q1 = frame.addr(kQuery1), q2 = frame.addr(kQuery2), out = frame.addr(kPointOut);
    uint32_t answer = 0;

    for (uint32_t c = first_carrier(g); c != 0; c = next_carrier(g, c)) {
        const Placement now = placement_of(g, c);
        const Vec3& o = now.pos;
        const Vec3 op = read_vec3(g, c + kPrevPosition);
        const int16_t rpx = g.s16(c + kPrevRotation), rpy = g.s16(c + kPrevRotation + 2),
                      rpz = g.s16(c + kPrevRotation + 4);

        const bool near = magnitude(p.x - op.x) < kNearWindow && magnitude(p.y - op.y) < kNearWindow &&
                          magnitude(p.z - op.z) < kNearWindow;
        const float moved =
            near ? ((((((op.x - o.x) + (op.y - o.y)) + (op.z - o.z)) + static_cast<float>(rpx - now.rx)) +
                     static_cast<float>(rpy - now.ry)) +
                    static_cast<float>(rpz - now.rz))
                 : 0.0f;
        if (near && moved != 0.0f) {
            // Where the point stood in the mesh's previous frame, carried
            // along to the world as the mesh stands now.
            const Vec3 before = mul(to_local_axes(rdram, ctx, rpx, rpy, rpz), sub(p, op));
            const Vec3 carried = place(to_world_axes(rdram, ctx, now.rx, now.ry, now.rz), before, o);
            const Mat3 m = to_local_axes(rdram, ctx, now.rx, now.ry, now.rz);
            const Vec3 offset = frame_offset(m, o);
            const Vec3 wl = add(mul(m, carried), offset), pl = add(mul(m, p), offset);

            const uint32_t mesh = g.u32(c + kMesh);
            fill_query(g, q1, mesh, wl, pl);
            if (call(rdram, ctx, sym::collision_mesh_hit, q1) != 0) {
                answer = 1;
                write_surface(g, q1);
                Vec3 normal = read_vec3(g, q1 + kQueryNormal);
                Vec3 resolved = hit_point(rdram, ctx, sym::collision_hit_slide_point, q1, out);

                // The way to the slid point runs into another face: stop at
                // the first face met instead, and report the second one.
                fill_query(g, q2, mesh, wl, resolved);
                if (call(rdram, ctx, sym::collision_mesh_hit, q2) != 0) {
                    write_surface(g, q2);
                    normal = read_vec3(g, q2 + kQueryNormal);
                    resolved = hit_point(rdram, ctx, sym::collision_hit_stop_point, q1, out);
                }

                const Mat3 r = to_world_axes(rdram, ctx, now.rx, now.ry, now.rz);
                const Vec3 world = place(r, resolved, o);
                write_vec3(g, kResultResolved, world);
                write_vec3(g, kResultPush, sub(world, p));
                write_vec3(g, kResultContact,
                           place(r, hit_point(rdram, ctx, sym::collision_hit_stop_point, q1, out), o));
                write_vec3(g, kResultNormal, mul(r, normal));
                g.w32(kResultCarrier, c);
            }
        }

        write_vec3(g, c + kPrevPosition, o);
        g.w16(c + kPrevRotation, static_cast<uint16_t>(now.rx));
        g.w16(c + kPrevRotation + 2, static_cast<uint16_t>(now.ry));
        g.w16(c + kPrevRotation + 4, static_cast<uint16_t>(now.rz));
    }
    g.ret(answer);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(collision_probe_b, 0xC4C))
// clang-format on

}  // namespace game::main::push_probe
