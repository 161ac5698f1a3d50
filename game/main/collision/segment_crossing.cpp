// Whether a segment crosses a collision mesh at all: the same walk of the
// header and the box list as the nearest-hit walk, stopping at the first
// triangle crossed and recording nothing. The one-sided tests count front
// faces entered from start to end; the two-sided tests count faces met from
// behind as well.
#include "segment_query.h"

namespace game::main::segment_crossing {

using namespace collision;

namespace {

// The mesh walk of both crossing tests: one header skipped (a second one is
// read as the first triangle), then a flat triangle list or the boxes the
// segment's integer box touches, until the first list that answers yes.
uint32_t mesh_crossed(uint8_t* rdram, MipsContext* ctx, uint32_t query, uint32_t list_test) {
    Guest g(rdram, ctx);
    uint32_t cursor = g.u32(query + kQueryCursor);
    if (g.u8(cursor) == kTagHeader) {
        cursor += kRecordSize;
        g.w32(query + kQueryCursor, cursor);
    }
    if (g.u8(cursor) != kTagBoxList) return call(rdram, ctx, list_test, query) != 0 ? 1 : 0;

    const QueryBox qb = query_box(read_vec3(g, query + kQueryStart), read_vec3(g, query + kQueryEnd));
    for (uint32_t box = cursor; g.u8(box) != kTagEnd; box += kRecordSize) {
        if (box_missed(g, box, qb)) continue;
        g.w32(query + kQueryCursor, box_triangles(g, cursor, box));
        if (call(rdram, ctx, list_test, query) != 0) return 1;
    }
    return 0;
}

enum class Sides { front, both };

// The list test of both crossing tests: per triangle the vertex box, the
// filter, then the front test from start to end and, two-sided, from end to
// start when the segment runs along the normal.
uint32_t list_crossed(uint8_t* rdram, MipsContext* ctx, uint32_t query, Sides sides) {
    Guest g(rdram, ctx);
    const Vec3 s = read_vec3(g, query + kQueryStart), e = read_vec3(g, query + kQueryEnd);
    for (uint32_t tri = g.u32(query + kQueryCursor); g.u8(tri) != kTagEnd; tri += kRecordSize) {
        if (triangle_box_missed(g, tri, s, e)) continue;
        if (!filter_accepts(rdram, ctx, g.u8(tri + kTriAttribute))) continue;
        const FrontTest forward = front_test(g, tri, s, e, OnLine::passes);
        if (forward.crossed) return 1;
        if (sides == Sides::both && forward.nd > 0.0f && front_test(g, tri, e, s, OnLine::passes).crossed) return 1;
    }
    return 0;
}

}  // namespace

// (a0 = query: mesh cursor, start, end) v0 = 1 when the segment enters an
// accepted front face of the mesh. Moves the cursor past one header and to
// the list of each box visited.
void collision_mesh_crossed(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(mesh_crossed(rdram, ctx, g.a0(), sym::collision_triangle_list_crossed));
}

// (a0 = query) As collision_mesh_crossed, counting faces met from either side.
void collision_mesh_crossed_two_sided(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(mesh_crossed(rdram, ctx, g.a0(), sym::collision_triangle_list_crossed_two_sided));
}

// (a0 = query whose cursor is a triangle list) v0 = 1 at the first accepted
// front face the segment enters. Writes nothing.
void collision_triangle_list_crossed(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(list_crossed(rdram, ctx, g.a0(), Sides::front));
}

// (a0 = query whose cursor is a triangle list) v0 = 1 at the first accepted
// face the segment passes through from either side. Writes nothing.
void collision_triangle_list_crossed_two_sided(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(list_crossed(rdram, ctx, g.a0(), Sides::both));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(collision_mesh_crossed, 0x2A0),
    QV_FN(collision_mesh_crossed_two_sided, 0x2A0),
    QV_FN(collision_triangle_list_crossed, 0xA4C),
    QV_FN(collision_triangle_list_crossed_two_sided, 0xA4C))
// clang-format on

}  // namespace game::main::segment_crossing
