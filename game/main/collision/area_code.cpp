// The area code: the scenery carrier whose mesh begins with a header is the
// area's main mesh, and the current location number, split into tens and
// units, names the area and its part. The area-mesh probe counts only hits on
// that main mesh.
#include "collision_mesh.h"

namespace game::main::area_code {

using namespace collision;

namespace {

constexpr uint32_t kSceneNumber = gs(0x04);  // u16
// Scenes from this number on have no area code.
constexpr uint32_t kFirstSceneWithoutArea = 100;

}  // namespace

// v0 = 0 without an area, else ((location / 10) + 1) << 8 | ((location mod 10)
// + 1). The last carrier with a header mesh is kept in area_mesh_process.
void current_area_code(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::area_mesh_process, 0);
    uint32_t code = 0;
    for (uint32_t c = first_carrier(g); c != 0; c = next_carrier(g, c)) {
        if (g.u8(g.u32(c + kMesh)) != kTagHeader) continue;
        g.w32(sym::area_mesh_process, c);
        const uint32_t tens = (call(rdram, ctx, sym::location_number_get) & 0xFFFF) / 10;
        const int32_t units = static_cast<int32_t>(call(rdram, ctx, sym::location_number_get)) % 10;
        code = g.u16(kSceneNumber) < kFirstSceneWithoutArea
                   ? (static_cast<uint32_t>(units) + 0x101 + (tens << 8)) & 0xFFFF
                   : 0;
    }
    g.ret(code);
}

// (S and E as for collision_probe) v0 = 1 when the probe's nearest hit lies
// on the area's main mesh, else 0; the result block is the probe's either way.
void collision_probe_area_mesh(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float sx = g.f12(), sy = g.f14();
    const uint32_t sz = g.a2(), ex = g.a3(), ey = g.arg(4), ez = g.arg(5);
    call(rdram, ctx, sym::current_area_code);
    g.w32(sym::collision_filter_ptr, sym::collision_filter_any);
    GuestCall c(rdram, ctx);
    c.f12(sx).f14(sy).a(2, sz).a(3, ex).stack(4, ey).stack(5, ez).call(sym::collision_probe);
    const uint32_t hit = c.v0();
    g.ret(g.u32(sym::area_mesh_process) == g.u32(kResultCarrier) ? hit : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(current_area_code, 0x13C),
    QV_FN(collision_probe_area_mesh, 0x80))
// clang-format on

}  // namespace game::main::area_code
