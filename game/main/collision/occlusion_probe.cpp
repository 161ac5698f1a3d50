// The occlusion probe: whether the straight line between two world points is
// blocked by the mesh of any scenery carrier, asked for front faces, back
// faces or both. It answers yes or no and writes nothing outside its frame.
#include "segment_query.h"

namespace game::main::occlusion_probe {

using namespace collision;

namespace {

// Mode bits: test front faces from the start, front faces from the end.
constexpr uint32_t kFromStart = 0x01, kFromEnd = 0x10;

// The segment's two segment records: A from start to end, B reversed.
constexpr uint32_t kRecordA = 0, kRecordB = kSegmentQuerySize;

void fill_record(const Guest& g, uint32_t record, uint32_t mesh, const Vec3& s, const Vec3& e) {
    g.w32(record + kQueryCursor, mesh);
    write_vec3(g, record + kQueryStart, s);
    write_vec3(g, record + kQueryEnd, e);
}

}  // namespace

// (a0 = mode byte, a1..a3 = start x, y, z as float bits, stack +0x10..+0x18 =
// end x, y, z) v0 = 1 at the first carrier, in sibling order, whose mesh the
// segment crosses as the mode asks (0x01 front faces, 0x10 back faces, 0x11
// either); 0 otherwise, and always 0 for a mode with neither bit.
void collision_probe_c(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t mode = g.a0() & 0xFF & (kFromStart | kFromEnd);
    const Vec3 p0{bits_f32(g.a1()), bits_f32(g.a2()), bits_f32(g.a3())};
    const Vec3 p1{bits_f32(g.arg(4)), bits_f32(g.arg(5)), bits_f32(g.arg(6))};

    GuestFrame frame(ctx, 2 * kSegmentQuerySize);
    const uint32_t record_a = frame.addr(kRecordA), record_b = frame.addr(kRecordB);
    for (uint32_t c = first_carrier(g); c != 0; c = next_carrier(g, c)) {
        const Placement at = placement_of(g, c);
        Vec3 l0 = sub(p0, at.pos), l1 = sub(p1, at.pos);
        if (at.rotated()) {
            const Mat3 m = world_to_local_axes_by_row(fetch_sin_cos(rdram, ctx, -at.rx, -at.ry, -at.rz));
            const Vec3 t = frame_offset(m, at.pos);
            l0 = add(t, mul(m, p0));
            l1 = add(t, mul(m, p1));
        }
        const uint32_t mesh = g.u32(c + kMesh);
        fill_record(g, record_a, mesh, l0, l1);
        fill_record(g, record_b, mesh, l1, l0);

        uint32_t crossed = 0;
        if (mode == (kFromStart | kFromEnd)) {
            crossed = call(rdram, ctx, sym::collision_mesh_crossed_two_sided, record_a);
        } else if (mode == kFromStart) {
            crossed = call(rdram, ctx, sym::collision_mesh_crossed, record_a);
        } else if (mode == kFromEnd) {
            crossed = call(rdram, ctx, sym::collision_mesh_crossed, record_b);
        }
        if (crossed != 0) {
            g.ret(1);
            return;
        }
    }
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(collision_probe_c, 0x4F4))
// clang-format on

}  // namespace game::main::occlusion_probe
