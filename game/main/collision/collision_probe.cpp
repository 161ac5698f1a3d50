// The collision probe: a mover's segment from S to E tested against the mesh
// of every scenery carrier in the mesh's own frame, the nearest front face
// kept, E slid along that face, and the way to the slid position checked
// once more against every mesh. Everything is left in the result block of the
// game state.
#include "segment_query.h"

namespace game::main::collision_probe {

using namespace collision;

namespace {

// A point the hit routines write (three floats), after the query.
constexpr uint32_t kPointOut = kQuerySize;

// Fills the query for a carrier's mesh with the segment taken into its frame.
void fill_query(uint8_t* rdram, MipsContext* ctx, uint32_t query, uint32_t carrier, const Vec3& s, const Vec3& e) {
    Guest g(rdram, ctx);
    const ToLocal local = to_local(rdram, ctx, placement_of(g, carrier));
    g.w32(query + kQueryCursor, g.u32(carrier + kMesh));
    write_vec3(g, query + kQueryStart, local(s));
    write_vec3(g, query + kQueryEnd, local(e));
}

// One of the hit routines' corrected points, in mesh units.
Vec3 hit_point(uint8_t* rdram, MipsContext* ctx, uint32_t routine, uint32_t query) {
    const uint32_t out = query + kPointOut;
    call(rdram, ctx, routine, query, out, out + 4, out + 8);
    return read_vec3(Guest(rdram, ctx), out);
}

}  // namespace

// (S.x in f12, S.y in f14, S.z and E.x as float bits in a2 and a3, E.y and
// E.z on the stack) v0 = 1 when the segment meets an accepted front face of
// any carrier's mesh, else 0 with the result block all zero.
void collision_probe(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Vec3 s{g.f12(), g.f14(), bits_f32(g.a2())};
    const Vec3 e{bits_f32(g.a3()), bits_f32(g.arg(4)), bits_f32(g.arg(5))};

    for (uint32_t a = kResultBegin; a < kResultEnd; a++) g.w8(a, 0);

    GuestFrame frame(ctx, kQuerySize + 12);
    const uint32_t query = frame.addr();
    float best = kFarDistance;
    bool hit = false;
    uint32_t attribute = 0;
    Vec3 normal{0, 0, 0}, contact{0, 0, 0};

    for (uint32_t c = first_carrier(g); c != 0; c = next_carrier(g, c)) {
        fill_query(rdram, ctx, query, c, s, e);
        if (call(rdram, ctx, sym::collision_mesh_hit, query) == 0) continue;
        hit = true;
        const float distance = g.f32(query + kQueryDistance);
        if (!(distance < best)) continue;
        best = distance;
        const Vec3 slide = hit_point(rdram, ctx, sym::collision_hit_slide_point, query);
        const ToWorld world = to_world(rdram, ctx, placement_of(g, c));
        write_vec3(g, kResultResolved, world.point(slide));
        contact = world.point(hit_point(rdram, ctx, sym::collision_hit_stop_point, query));
        attribute = g.u8(query + kQueryAttribute);
        normal = world.direction(read_vec3(g, query + kQueryNormal));
        g.w32(kResultCarrier, c);
    }
    if (!hit) {
        g.ret(0);
        return;
    }

    // The way from S to the slid position must be clear as well; a face in
    // the way stops the mover at the contact point instead.
    for (uint32_t c = first_carrier(g); c != 0; c = next_carrier(g, c)) {
        fill_query(rdram, ctx, query, c, s, read_vec3(g, kResultResolved));
        if (call(rdram, ctx, sym::collision_mesh_hit, query) != 0) write_vec3(g, kResultResolved, contact);
    }

    const Vec3 resolved = read_vec3(g, kResultResolved);
    write_vec3(g, kResultPush, {resolved.x - e.x, resolved.y - e.y, resolved.z - e.z});
    write_vec3(g, kResultNormal, normal);
    g.w8(kResultKind, attribute & kSurfaceKindMask);
    g.w8(kResultClass, attribute >> kSurfaceClassShift);
    write_vec3(g, kResultContact, contact);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(collision_probe, 0xCF8))
// clang-format on

}  // namespace game::main::collision_probe
