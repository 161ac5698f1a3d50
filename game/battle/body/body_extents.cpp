// Fighter body extents and wall probes: the whole-unit front and side extents
// of a fighter recalculated from its animation node, the probes of the floor
// plane's collision from the old to the new extent that push the fighter back
// off a wall, and the contact boxes turned with the fighter.
#include <cmath>

#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {
namespace body_extents_detail {

// Animation node inputs of the extents.
inline constexpr uint32_t kNodeReachG = 0x50, kNodeReachF = 0x60, kNodeWidthA = 0x68, kNodeWidthB = 0x6C;
inline constexpr uint32_t kNoSideBase = 3;
// The contact vector the collision probe leaves on contact.
inline constexpr uint32_t kContactUx = control::gs(0x35C), kContactUz = control::gs(0x364);
// Direction bits of battle_actor_extents_from_box.
inline constexpr uint32_t kMaskSidePlus = 2, kMaskSideMinus = 1, kMaskFrontPlus = 8, kMaskFrontMinus = 4;

// An extent as a byte: truncated toward zero, 255 below zero, else its low 8 bits.
inline uint32_t extent_byte(double x) {
    const int32_t v = trunc_to_s32(x);
    return v < 0 ? 255u : static_cast<uint32_t>(v) & 0xFF;
}
inline uint32_t neg(uint32_t v) { return static_cast<uint32_t>(-static_cast<int32_t>(v)) & 0xFFFF; }

bool probe(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t model, uint32_t from, uint32_t to) {
    return call(rdram, ctx, fn, model, from & 0xFFFF, to & 0xFFFF) != 0;
}
bool side(uint8_t* rdram, MipsContext* ctx, uint32_t m, uint32_t from, uint32_t to) {
    return probe(rdram, ctx, sym::battle::battle_probe_side, m, from, to);
}
bool front(uint8_t* rdram, MipsContext* ctx, uint32_t m, uint32_t from, uint32_t to) {
    return probe(rdram, ctx, sym::battle::battle_probe_front, m, from, to);
}

// The probe along direction (dx, dz) from a to b at 10 above the model; on
// contact the model moves by (a - b) along the direction, projected on the
// contact vector.
uint32_t probe_along(uint8_t* rdram, MipsContext* ctx, uint32_t m, uint32_t a, uint32_t b, bool along_side) {
    Guest g(rdram, ctx);
    const float h = static_cast<float>(g.f32(m + actor::kModelY) + 10.0);
    const uint32_t yaw = g.u16(m + actor::kModelYaw);
    const float s = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_sin).f0();
    const float c = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_cos).f0();
    const float dx = along_side ? c : s, dz = along_side ? -s : c;
    const float fa = static_cast<int16_t>(a), fb = static_cast<int16_t>(b);
    const float x = g.f32(m + actor::kModelX), z = g.f32(m + actor::kModelZ);
    GuestCall probe(rdram, ctx);
    probe.f12(x + fa * dx).f14(h).a(2, f32_bits(z + fa * dz)).a(3, f32_bits(x + fb * dx));
    probe.stack(4, f32_bits(h)).stack(5, f32_bits(z + fb * dz));
    if (probe.call(sym::collision_probe_excl1).v0() == 0) return 0;
    const float d = static_cast<int16_t>(a - b);
    GuestFrame v(ctx, 8);
    g.wf32(v.addr(), d * dx);
    g.wf32(v.addr(4), d * dz);
    call(rdram, ctx, sym::battle::battle_project_on_contact, v.addr(), v.addr(4));
    g.wf32(m + actor::kModelX, g.f32(m + actor::kModelX) + g.f32(v.addr()));
    g.wf32(m + actor::kModelZ, g.f32(m + actor::kModelZ) + g.f32(v.addr(4)));
    return 1;
}

}  // namespace body_extents_detail

// (a0 &x, a1 &z) -> (x, z) replaced by their projection's length along the
// contact vector, always pointing along it; (0, 0) for a zero vector.
void battle_project_on_contact(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_extents_detail;
    Guest g(rdram, ctx);
    const uint32_t px = g.a0(), pz = g.a1();
    const float ux = g.f32(kContactUx), uz = g.f32(kContactUz);
    float l = std::sqrt(ux * ux + uz * uz);
    if (!(l > 0.0f)) l = 1.0f;
    const float k = std::fabs(g.f32(px) * ux + g.f32(pz) * uz) / l;
    g.wf32(px, k * ux / l);
    g.wf32(pz, k * uz / l);
}

// (a0 model, a1 from, a2 to) -> v0 1 when the side probe touched a wall (the
// model pushed back), else 0.
void battle_probe_side(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(body_extents_detail::probe_along(rdram, ctx, g.a0(), g.a1(), g.a2(), true));
}

// (a0 model, a1 from, a2 to) -> v0 1 when the front probe touched a wall.
void battle_probe_front(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(body_extents_detail::probe_along(rdram, ctx, g.a0(), g.a1(), g.a2(), false));
}

// (a0 fighter) -> v0 the base extent: 3 without a side byte, else the wider of
// the node's two widths with its offset.
void battle_actor_extent_base(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_extents_detail;
    Guest g(rdram, ctx);
    const uint32_t node = g.u32(g.a0() + actor::kNode);
    if (g.u8(node + actor::kNodeSide) == 0) return g.ret(kNoSideBase);
    const float a = g.f32(node + kNodeWidthA), b = g.f32(node + kNodeWidthB);
    if (b > a) return g.ret(extent_byte(b + g.f64(sym::battle::battle_extent_base_b)));
    g.ret(extent_byte(a + g.f64(sym::battle::battle_extent_base_a)));
}

// (a0 fighter) -> v0 the side extent: 3 without a side byte.
void battle_actor_extent_side(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_extents_detail;
    Guest g(rdram, ctx);
    const uint32_t node = g.u32(g.a0() + actor::kNode);
    if (g.u8(node + actor::kNodeSide) == 0) return g.ret(kNoSideBase);
    g.ret(extent_byte(g.f32(node + kNodeWidthA) + g.f64(sym::battle::battle_extent_side_offset)));
}

// (a0 fighter, a1 fraction) -> v0 the extent blended from the base toward the
// node's reach by the fraction, clamped to 0..1.
void battle_actor_extent_blend(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_extents_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const float t = bits_f32(g.a1());
    const uint32_t node = g.u32(p + actor::kNode);
    const float f = g.f32(node + kNodeReachF), gg = g.f32(node + kNodeReachG) - f;
    const uint32_t v = f > gg ? extent_byte(f + g.f64(sym::battle::battle_extent_blend_f))
                              : extent_byte(gg + g.f64(sym::battle::battle_extent_blend_g));
    const uint32_t n = call(rdram, ctx, sym::battle::battle_actor_extent_base, p);
    const float tt = !(t > 0.0f) ? 0.0f : (t >= 1.0f ? 1.0f : t);
    const int32_t diff = static_cast<int32_t>(v) - static_cast<int32_t>(n);
    g.ret(extent_byte(static_cast<float>(n) + static_cast<float>(diff) * tt));
}

// (a0 fighter, a1 fraction) -> v0 2 when the new front extent touched a wall
// ahead, 1 behind, else 0.
void battle_actor_update_extents_front(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_extents_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), m = actor::model_of(g, p);
    const uint32_t old = g.u8(p + actor::kFrontExtent);
    g.w8(p + actor::kFrontExtent, call(rdram, ctx, sym::battle::battle_actor_extent_blend, p, g.a1()));
    g.w8(p + actor::kSideExtent, call(rdram, ctx, sym::battle::battle_actor_extent_side, p));
    const uint32_t now = g.u8(p + actor::kFrontExtent);
    if (front(rdram, ctx, m, old, now)) return g.ret(2);
    g.ret(front(rdram, ctx, m, neg(old), neg(now)) ? 1 : 0);
}

// (a0 fighter, a1 fraction) -> v0 1 when the new side extent touched a wall on
// the plus side, 2 on the minus side, else 0.
void battle_actor_update_extents_side(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_extents_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), m = actor::model_of(g, p);
    const uint32_t old = g.u8(p + actor::kSideExtent);
    g.w8(p + actor::kSideExtent, call(rdram, ctx, sym::battle::battle_actor_extent_blend, p, g.a1()));
    g.w8(p + actor::kFrontExtent, call(rdram, ctx, sym::battle::battle_actor_extent_side, p));
    const uint32_t now = g.u8(p + actor::kSideExtent);
    if (side(rdram, ctx, m, old, now)) return g.ret(1);
    g.ret(side(rdram, ctx, m, neg(old), neg(now)) ? 2 : 0);
}

// (a0 fighter) -> exchanges the side and front extents and probes the change,
// sides first: v0 1 on a plus-side contact, 2 on a minus-side one, else 0.
void battle_actor_swap_extents(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_extents_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), m = actor::model_of(g, p);
    const uint32_t s0 = g.u8(p + actor::kSideExtent), f0 = g.u8(p + actor::kFrontExtent);
    g.w8(p + actor::kSideExtent, f0);
    g.w8(p + actor::kFrontExtent, s0);
    const uint32_t s1 = f0, f1 = s0;
    if (side(rdram, ctx, m, s0, s1)) return g.ret(1);
    if (side(rdram, ctx, m, neg(s0), neg(s1))) return g.ret(2);
    if (front(rdram, ctx, m, f0, f1)) return g.ret(1);
    g.ret(front(rdram, ctx, m, neg(f0), neg(f1)) ? 2 : 0);
}

// (a0 fighter, a1 object list) -> v0 the mask of the directions in which the
// extents from the first contact box touched a wall (side plus 2, minus 1,
// front plus 8, minus 4); 0 and nothing changed outside a battle or before the
// fighter's model is set up.
void battle_actor_extents_from_box(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_extents_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();
    if (call(rdram, ctx, sym::battle_flag_get) != 1) return g.ret(0);
    const uint32_t node = g.u32(p + actor::kNode);
    if (node == 0 || g.u8(p + actor::kReady) == 0 || g.u32(p + actor::kFirstObject) == 0 || g.u32(list) == 0)
        return g.ret(0);
    // A node without parts has no last object: nothing is read before the list.
    const uint32_t n = g.u16(node + actor::kNodePartCount);
    if (n == 0 || g.u32(list + 4 * (n - 1)) == 0) return g.ret(0);

    GuestFrame frame(ctx, 16);
    const uint32_t box = frame.addr();
    const uint32_t p1 = node + actor::kNodeBox1, p2 = p1 + 12;
    GuestCall c(rdram, ctx);
    c.a(0, p).a(1, box).a(2, g.u32(p1)).a(3, g.u32(p1 + 4)).stack(4, g.u32(p1 + 8));
    c.stack(5, g.u32(p2)).stack(6, g.u32(p2 + 4)).stack(7, g.u32(p2 + 8));
    c.call(sym::battle::battle_contact_box_from_corners);

    const uint32_t m = g.u32(g.u32(list) + actor::kObjectModel);
    uint32_t mask = 0;
    uint32_t old = g.u8(p + actor::kSideExtent);
    g.w8(p + actor::kSideExtent, extent_byte(g.f32(box + 8) + g.f64(sym::battle::battle_extent_box_side)));
    uint32_t now = g.u8(p + actor::kSideExtent);
    if (side(rdram, ctx, m, old, now)) mask |= kMaskSidePlus;
    if (side(rdram, ctx, m, neg(old), neg(now))) mask |= kMaskSideMinus;
    old = g.u8(p + actor::kFrontExtent);
    g.w8(p + actor::kFrontExtent, extent_byte(g.f32(box + 12) + g.f64(sym::battle::battle_extent_box_front)));
    now = g.u8(p + actor::kFrontExtent);
    if (front(rdram, ctx, m, old, now)) mask |= kMaskFrontPlus;
    if (front(rdram, ctx, m, neg(old), neg(now))) mask |= kMaskFrontMinus;
    g.ret(mask);
}

// (a0 fighter, a1 angle) -> the corner points turned by a half, quarter or
// three-quarter turn (x and z only), with the extents swapped for a quarter
// turn either way.
void battle_actor_rotate_boxes(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), node = g.u32(p + actor::kNode);
    const uint32_t angle = g.a1() & 0x1FFF;
    const uint32_t corner[4] = {node + actor::kNodeBox1, node + actor::kNodeBox1 + 12, node + actor::kNodeBox2,
                                node + actor::kNodeBox2 + 12};
    float x[4], z[4];
    for (int i = 0; i < 4; i++) x[i] = g.f32(corner[i]), z[i] = g.f32(corner[i] + 8);
    auto put = [&](int i, float nx, float nz) {
        g.wf32(corner[i], nx);
        g.wf32(corner[i] + 8, nz);
    };
    if (angle == 0x1000) {
        put(2, -x[3], -z[3]);
        put(3, -x[2], -z[2]);
    } else if (angle == 0x800) {
        for (int i = 0; i < 4; i++) put(i, z[i], x[i]);
        call(rdram, ctx, sym::battle::battle_actor_swap_extents, p);
    } else if (angle == 0x1800) {
        put(0, -z[1], -x[1]);
        put(1, -z[0], -x[0]);
        put(2, -z[3], -x[3]);
        put(3, -z[2], -x[2]);
        call(rdram, ctx, sym::battle::battle_actor_swap_extents, p);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_actor_rotate_boxes, 0x15C),
    QV_FN(battle_project_on_contact, 0xD0),
    QV_FN(battle_probe_side, 0x13C),
    QV_FN(battle_probe_front, 0x138),
    QV_FN(battle_actor_extent_base, 0x188),
    QV_FN(battle_actor_extent_side, 0xC4),
    QV_FN(battle_actor_extent_blend, 0x2A4),
    QV_FN(battle_actor_update_extents_front, 0xB8),
    QV_FN(battle_actor_update_extents_side, 0xB8),
    QV_FN(battle_actor_swap_extents, 0x104),
    QV_FN(battle_actor_extents_from_box, 0x130))
// clang-format on

}  // namespace game::battle
