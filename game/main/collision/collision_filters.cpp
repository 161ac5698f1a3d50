// The triangle filters of the collision probes and the entry points game
// code probes through: each entry point puts its filter in force and calls
// its probe with its own arguments unchanged.
#include "collision_mesh.h"

namespace game::main::collision_filters {

using namespace collision;

// (attribute byte) v0 = 1: every triangle takes part.
void collision_filter_any(uint8_t* rdram, MipsContext* ctx) { Guest(rdram, ctx).ret(1); }

// (attribute byte) v0 = 0 when its surface kind is one of the list's bytes
// (the list ends at 0xFF), else 1. The class bits never take part.
template <uint32_t List>
void collision_filter_excluding(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t key = (g.a0() & 0xFF) & kSurfaceKindMask;
    for (uint32_t a = List; g.u8(a) != kTagEnd; a++) {
        if (g.u8(a) == key) {
            g.ret(0);
            return;
        }
    }
    g.ret(1);
}

// (S.x, S.y, S.z, E.x, E.y, E.z as for collision_probe) The segment probe
// with a filter; f12, f14, a2 and a3 stay as received, E.y and E.z go on in
// the same stack positions, and v0 is the probe's answer.
template <uint32_t Filter>
void collision_probe_filtered(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t ey = g.arg(4), ez = g.arg(5);
    g.w32(sym::collision_filter_ptr, Filter);
    GuestCall c(rdram, ctx);
    c.stack(4, ey).stack(5, ez).call(sym::collision_probe);
}

// (mode, start x, y, z, end x, y, z as float bits) The occlusion probe with
// the sixth list's filter; only the mode's low byte is passed on.
void collision_probe_c_excl6(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t mode = g.a0() & 0xFF, ey = g.arg(4), ez = g.arg(5), e6 = g.arg(6);
    g.w32(sym::collision_filter_ptr, sym::collision_filter_excl6);
    GuestCall c(rdram, ctx);
    c.a(0, mode).stack(4, ey).stack(5, ez).stack(6, e6).call(sym::collision_probe_c);
}

// (point x in f12, y in f14, z as float bits in a2) The moving-mesh probe
// with every triangle taking part.
void collision_probe_b_any(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).w32(sym::collision_filter_ptr, sym::collision_filter_any);
    call(rdram, ctx, sym::collision_probe_b);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_SHARED(collision_probe_any, 0x44, collision_probe_filtered<sym::collision_filter_any>),
    QV_SHARED(collision_probe_excl1, 0x44, collision_probe_filtered<sym::collision_filter_excl1>),
    QV_SHARED(collision_probe_excl2, 0x44, collision_probe_filtered<sym::collision_filter_excl2>),
    QV_SHARED(collision_probe_excl3, 0x44, collision_probe_filtered<sym::collision_filter_excl3>),
    QV_SHARED(collision_probe_excl4, 0x44, collision_probe_filtered<sym::collision_filter_excl4>),
    QV_SHARED(collision_probe_excl5, 0x44, collision_probe_filtered<sym::collision_filter_excl5>),
    QV_FN(collision_probe_c_excl6, 0x60),
    QV_FN(collision_probe_b_any, 0x30),
    QV_FN(collision_filter_any, 0xC),
    QV_SHARED(collision_filter_excl1, 0x54, collision_filter_excluding<sym::collision_exclusion_list1>),
    QV_SHARED(collision_filter_excl2, 0x54, collision_filter_excluding<sym::collision_exclusion_list2>),
    QV_SHARED(collision_filter_excl3, 0x54, collision_filter_excluding<sym::collision_exclusion_list3>),
    QV_SHARED(collision_filter_excl4, 0x54, collision_filter_excluding<sym::collision_exclusion_list4>),
    QV_SHARED(collision_filter_excl5, 0x54, collision_filter_excluding<sym::collision_exclusion_list5>),
    QV_SHARED(collision_filter_excl6, 0x54, collision_filter_excluding<sym::collision_exclusion_list6>))
// clang-format on

}  // namespace game::main::collision_filters
