// The two-point strip: a strip of six vertices whose display object follows
// an anchor process's model at a fixed offset, while vertices 1 and 5 are
// moved every frame to two points that routines named by the area script
// supply. Each update writes the vertices of the half of the strip block
// whose display list it binds for the frame, so the list drawn in the frame
// before keeps its vertices.
#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace two_point_strip_detail {

// Work area: the offset from the anchor (y also the height of the moving
// vertices), the rotation about y in degrees, the block index and the four
// routines.
constexpr uint32_t kOffsetX = 0x90, kOffsetY = 0x94, kOffsetZ = 0x98, kRotY = 0x9C;
constexpr uint32_t kIndex = 0xA0;  // u16
constexpr uint32_t kAnchor = 0xA4, kFurther = 0xA8, kPointA = 0xAC, kPointB = 0xB0;

// The strip block: the half the previous update wrote, then two vertex sets
// and two display lists.
constexpr uint32_t kBlockSize = 840, kToggle = 0;
constexpr uint32_t kVerticesFirst = 8, kVerticesSecond = 104;
constexpr uint32_t kListFirst = 200, kListSecond = 520;
constexpr uint32_t kVertexSize = 16, kVertexA = 1, kVertexB = 5;

// process_record: the first display object; display_object: its model record.
constexpr uint32_t kFirstObject = 0x24, kModel = 0x2C;
constexpr uint32_t kModelX = 0x04, kModelY = 0x08, kModelZ = 0x0C;

struct Point {
    float x, z;
};

// The point whose three floats the routine at `routine` returns the address of.
Point point_of(uint8_t* rdram, MipsContext* ctx, uint32_t routine) {
    Guest g(rdram, ctx);
    const uint32_t at = call(rdram, ctx, routine);
    return {g.f32(at), g.f32(at + 8)};
}

// A moving vertex: its offset from the object in tenths of a world unit.
void put_vertex(const Guest& g, uint32_t vertex, Point p, float x0, float z0, float height) {
    g.w16(vertex + 0, static_cast<uint32_t>(trunc_to_s32((p.x - x0) * 10.0f)));
    g.w16(vertex + 2, static_cast<uint32_t>(trunc_to_s32(height)));
    g.w16(vertex + 4, static_cast<uint32_t>(trunc_to_s32((p.z - z0) * 10.0f)));
}

}  // namespace two_point_strip_detail

// a0 block index (u16), a1 anchor routine, a2 a further routine, a3 end-point
// routine A; stack words: end-point routine B, offset x, y, z and the
// rotation about y in degrees (floats).
void scene_fx_strip_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = two_point_strip_detail;
    Guest g(rdram, ctx);
    const uint32_t index = g.a0(), anchor = g.a1(), further = g.a2(), point_a = g.a3();
    const uint32_t process = effect_spawn::spawn(rdram, ctx, sym::scene_script::scene_fx_strip_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.w16(process + d::kIndex, index);
    g.w32(process + d::kAnchor, anchor);
    g.w32(process + d::kFurther, further);
    g.w32(process + d::kPointA, point_a);
    g.w32(process + d::kPointB, g.arg(4));
    g.w32(process + d::kOffsetX, g.arg(5));
    g.w32(process + d::kOffsetY, g.arg(6));
    g.w32(process + d::kOffsetZ, g.arg(7));
    g.w32(process + d::kRotY, g.arg(8));
    g.ret(1);
}

void fx_strip_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = two_point_strip_detail;
    namespace s = fx_slot;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = s::first_listed_slot(g, g.a1());
    const uint32_t block = sym::scene_script::fx_strip_blocks + d::kBlockSize * g.u16(process + d::kIndex);
    const bool first_was_written = g.u32(block + d::kToggle) == 0;
    g.w32(block + d::kToggle, first_was_written ? 1 : 0);
    const uint32_t vertices = block + (first_was_written ? d::kVerticesSecond : d::kVerticesFirst);
    g.w32(slot + s::kDisplayList, block + (first_was_written ? d::kListSecond : d::kListFirst));

    const uint32_t anchor = call(rdram, ctx, g.u32(process + d::kAnchor));
    const d::Point a = d::point_of(rdram, ctx, g.u32(process + d::kPointA));
    const d::Point b = d::point_of(rdram, ctx, g.u32(process + d::kPointB));

    // Against the object's position before this frame's move.
    const float x0 = g.f32(slot + s::kPosX), z0 = g.f32(slot + s::kPosZ);
    const float height = g.f32(process + d::kOffsetY);
    d::put_vertex(g, vertices + d::kVertexSize * d::kVertexA, a, x0, z0, height);
    d::put_vertex(g, vertices + d::kVertexSize * d::kVertexB, b, x0, z0, height);

    const uint32_t model = g.u32(g.u32(anchor + d::kFirstObject) + d::kModel);
    g.wf32(slot + s::kPosX, g.f32(model + d::kModelX) + g.f32(process + d::kOffsetX));
    g.wf32(slot + s::kPosY, g.f32(model + d::kModelY) + g.f32(process + d::kOffsetY));
    g.wf32(slot + s::kPosZ, g.f32(model + d::kModelZ) + g.f32(process + d::kOffsetZ));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_strip_spawn, 0x98),
    QV_FN(fx_strip_update, 0x240))
// clang-format on

}  // namespace game::scene_script
