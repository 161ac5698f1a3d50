// Fighter body contact: the two fighters' bodies measured as ellipses on the
// ground plane from their contact boxes, and the separation that moves one of
// them back or pushes the other away when they overlap, each move tested
// against the scene's collision.
#include <cmath>

#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {
namespace body_contact_detail {

// Contact box: centre offset x, z (already turned by the yaw), half size x, z.
inline constexpr uint32_t kBoxCentreX = 0x0, kBoxCentreZ = 0x4, kBoxHalfX = 0x8, kBoxHalfZ = 0xC;
inline constexpr uint32_t kBoxSize = 16;
// Animation node: the previous position written by the actor motion code.
inline constexpr uint32_t kNodePrevX = 0xA4, kNodePrevZ = 0xAC;
// The other side's first display object when the fighter is side A's.
inline constexpr uint32_t kOpponentObject = control::gs(0xF0);
inline constexpr uint32_t kFighterKind285 = 285;

inline uint32_t bits(float v) { return f32_bits(v); }

struct Pos {
    float x, y, z;
};
inline Pos pos(const Guest& g, uint32_t m) {
    return {g.f32(m + actor::kModelX), g.f32(m + actor::kModelY), g.f32(m + actor::kModelZ)};
}

float sine(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0();
}
float cosine(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0();
}

// A probe of the segment from a to (b.x, a-or-b y, b.z): f12 x0, f14 y0, a2 z0, a3 x1, stack y1, z1.
uint32_t probe(uint8_t* rdram, MipsContext* ctx, uint32_t fn, const Pos& a, float x1, float y1, float z1) {
    GuestCall c(rdram, ctx);
    c.f12(a.x).f14(a.y).a(2, bits(a.z)).a(3, bits(x1)).stack(4, bits(y1)).stack(5, bits(z1));
    return c.call(fn).v0();
}

float weight(uint8_t* rdram, MipsContext* ctx, uint32_t code) {
    return GuestCall(rdram, ctx).a(0, code).call(sym::battle::battle_contact_weight).f0();
}

uint32_t test(uint8_t* rdram, MipsContext* ctx, uint32_t a, uint32_t b, uint32_t box_a, uint32_t box_b, float wa,
              float wb) {
    GuestCall c(rdram, ctx);
    c.a(0, a).a(1, b).a(2, box_a).a(3, box_b).stack(4, bits(wa)).stack(5, bits(wb));
    return c.call(sym::battle::battle_contact_test).v0();
}

}  // namespace body_contact_detail

// (a0 code) -> f0 the push weight of a contact code: 1.0 for 0 and 1, 0.5 for
// 2 and 3, the overlay's weight for 4 and 5, 0.0 for 6 and above.
void battle_contact_weight(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t code = g.a0() & 0xFF;
    float w = 0.0f;
    if (code <= 1)
        w = 1.0f;
    else if (code <= 3)
        w = 0.5f;
    else if (code <= 5)
        w = g.f32(sym::battle::battle_contact_weight_45);
    g.retf(w);
}

// (a0 process, a1 out box, P by value in a2, a3, sp+16, Q by value in sp+20..28)
// -> the contact box between corners P and Q, its centre turned by the yaw.
void battle_contact_box_from_corners(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_contact_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), out = g.a1();
    float px = bits_f32(g.a2()), pz = bits_f32(g.arg(4));
    float qx = bits_f32(g.arg(5));
    const float qz = bits_f32(g.arg(7));
    const uint32_t yaw = g.u16(actor::model_of(g, process) + actor::kModelYaw);
    const float s = sine(rdram, ctx, yaw), c = cosine(rdram, ctx, yaw);
    const uint32_t own = combatant::record_of(g, process);
    const uint32_t special_bits =
        (g.u32(own + combatant::kFlags) & combatant::kFlagSpecialStanceMask) >> combatant::kFlagSpecialStanceShift;
    if (g.u16(process + actor::kFighterKind) == kFighterKind285 && g.u8(own + combatant::kSpecialStance) == 2 &&
        special_bits == 2) {
        const double sx = g.f64(sym::battle::battle_contact_scale_285_x);
        pz = static_cast<float>(pz * g.f64(sym::battle::battle_contact_scale_285_z));
        px = static_cast<float>(px * sx);
        qx = static_cast<float>(qx * sx);
    }
    g.wf32(out + kBoxHalfX, (px - qx) / 2.0f);
    g.wf32(out + kBoxHalfZ, (pz - qz) / 2.0f);
    const float mx = static_cast<float>((static_cast<double>(qx) + px) * 0.5);
    const float mz = static_cast<float>((static_cast<double>(pz) + qz) * 0.5);
    g.wf32(out + kBoxCentreX, mx * c + mz * s);
    g.wf32(out + kBoxCentreZ, -mx * s + mz * c);
}

// (a0 process, a1 out box) -> the body box of corners P3 and P4 of the node.
void battle_contact_box(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), node = g.u32(process + actor::kNode);
    const uint32_t p = node + actor::kNodeBox2, q = p + 12;
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, g.a1()).a(2, g.u32(p)).a(3, g.u32(p + 4)).stack(4, g.u32(p + 8));
    c.stack(5, g.u32(q)).stack(6, g.u32(q + 4)).stack(7, g.u32(q + 8));
    c.call(sym::battle::battle_contact_box_from_corners);
}

// (a0 box, a1 angle) -> f0 the radius of the box's ellipse along the angle:
// |half z| along 0, |half x| at a quarter turn, 0.0 for a degenerate box.
void battle_contact_ellipse_radius(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_contact_detail;
    Guest g(rdram, ctx);
    const uint32_t box = g.a0(), angle = g.a1();
    const float hx = g.f32(box + kBoxHalfX), hz = g.f32(box + kBoxHalfZ);
    const float x = hx * hx, z = hz * hz;
    const float c = cosine(rdram, ctx, angle), s = sine(rdram, ctx, angle);
    const float d = x * (c * c) + z * (s * s);
    g.retf(d > 0.0f ? std::sqrt(x * z / d) : 0.0f);
}

// (a0 model A, a1 model B, a2 box A, a3 box B, stack weights A, B) -> 1 when the
// weighted radii along the line between the centres reach across it.
void battle_contact_test(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_contact_detail;
    Guest g(rdram, ctx);
    const uint32_t ma = g.a0(), mb = g.a1(), box_a = g.a2(), box_b = g.a3();
    const float wa = bits_f32(g.arg(4)), wb = bits_f32(g.arg(5));
    const float ax = g.f32(box_a + kBoxCentreX) + g.f32(ma + actor::kModelX);
    const float az = g.f32(box_a + kBoxCentreZ) + g.f32(ma + actor::kModelZ);
    const float bx = g.f32(box_b + kBoxCentreX) + g.f32(mb + actor::kModelX);
    const float bz = g.f32(box_b + kBoxCentreZ) + g.f32(mb + actor::kModelZ);
    const float dx = bx - ax, dz = bz - az;
    const float dist = std::sqrt(dx * dx + dz * dz);
    const uint32_t ang = GuestCall(rdram, ctx).f12(dx).f14(dz).call(sym::angle_atan2).v0();
    auto radius = [&](uint32_t box, uint32_t a) {
        return GuestCall(rdram, ctx)
            .a(0, box)
            .a(1, static_cast<uint32_t>(static_cast<int16_t>(a)))
            .call(sym::battle::battle_contact_ellipse_radius)
            .f0();
    };
    const float ra = radius(box_a, ang - g.u16(ma + actor::kModelYaw));
    const float rb = radius(box_b, ang - g.u16(mb + actor::kModelYaw) + 0x1000);
    g.ret(ra * wa + rb * wb >= dist ? 1 : 0);
}

// (a0 fighter process, a1 object list) -> keeps the fighters apart: when their
// bodies overlap the yielding fighter steps back to its previous position, a
// pusher moves the other fighter by its own step; when they still overlap
// the one moved is eased away along the line between them.
void battle_fighters_separate(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_contact_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t own = combatant::record_of(g, process), other = combatant::other_record(own);
    const uint32_t other_process = actor::other_fighter(g, process);
    const uint32_t om = g.u32(g.u32(list) + actor::kObjectModel);
    const uint32_t other_object =
        process == g.u32(combatant::kLivePtr) ? g.u32(kOpponentObject) : g.u32(control::kPlayerObjectPtr);
    const uint32_t xm = g.u32(other_object + actor::kObjectModel);
    const uint32_t node = g.u32(process + actor::kNode);
    const float sx = g.f32(node + kNodePrevX), sz = g.f32(node + kNodePrevZ);
    const uint32_t own_code = g.u8(own + combatant::kBodyContactCode);
    const uint32_t other_code = g.u8(other + combatant::kBodyContactCode);
    if (own_code == 6) return;
    const float wo = weight(rdram, ctx, own_code), wx = weight(rdram, ctx, other_code);
    if (wx == 0.0f) return;
    const bool pusher = own_code == 1 || own_code == 3 || own_code == 5;

    GuestFrame frame(ctx, 2 * kBoxSize);
    const uint32_t own_box = frame.addr(), other_box = frame.addr(kBoxSize);
    call(rdram, ctx, sym::battle::battle_contact_box, process, own_box);
    if (own_code == 4 || own_code == 5) g.wf32(own_box + kBoxHalfZ, g.f32(own_box + kBoxHalfZ) * 0.5f);
    call(rdram, ctx, sym::battle::battle_contact_box, other_process, other_box);
    if (other_code == 4 || other_code == 5)
        g.wf32(other_box + kBoxHalfZ,
               static_cast<float>(g.f32(other_box + kBoxHalfZ) * g.f64(sym::battle::battle_contact_half_z_45)));
    if (test(rdram, ctx, om, xm, own_box, other_box, wo, wx) == 0) return;

    auto side_flag = [&](uint32_t p) { call(rdram, ctx, sym::battle::battle_side_flag_store, p, 1); };
    auto step_back = [&] {
        g.wf32(om + actor::kModelX, sx);
        g.wf32(om + actor::kModelZ, sz);
        side_flag(process);
    };
    const float dx = g.f32(om + actor::kModelX) - sx, dz = g.f32(om + actor::kModelZ) - sz;
    if (!pusher) {
        step_back();
    } else {
        const Pos x = pos(g, xm);
        if (probe(rdram, ctx, sym::collision_probe_any, x, x.x + dx, x.y, x.z + dz) != 0) {
            g.wf32(xm + actor::kModelX, x.x + dx);
            g.wf32(xm + actor::kModelZ, x.z + dz);
            side_flag(other_process);
        } else {
            step_back();
        }
    }

    if (test(rdram, ctx, om, xm, own_box, other_box, wo, wx) == 0) return;
    const Pos o = pos(g, om), x = pos(g, xm);
    if (!pusher) {
        const float nx = static_cast<float>(x.x + (o.x - x.x) * g.f64(sym::battle::battle_contact_push_own_x));
        const float nz = static_cast<float>(x.z + (o.z - x.z) * g.f64(sym::battle::battle_contact_push_own_z));
        if (probe(rdram, ctx, sym::collision_probe_excl1, o, nx, o.y, nz) == 0) {
            g.wf32(om + actor::kModelX, nx);
            g.wf32(om + actor::kModelZ, nz);
            side_flag(process);
        }
    } else {
        const float nx = static_cast<float>(o.x + (x.x - o.x) * g.f64(sym::battle::battle_contact_push_other_x));
        const float nz = static_cast<float>(o.z + (x.z - o.z) * g.f64(sym::battle::battle_contact_push_other_z));
        if (probe(rdram, ctx, sym::collision_probe_excl1, x, nx, x.y, nz) == 0) {
            g.wf32(xm + actor::kModelX, nx);
            g.wf32(xm + actor::kModelZ, nz);
            side_flag(other_process);
        }
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_contact_weight, 0x74),
    QV_FN(battle_contact_box_from_corners, 0x18C),
    QV_FN(battle_contact_box, 0x54),
    QV_FN(battle_contact_ellipse_radius, 0xC4),
    QV_FN(battle_contact_test, 0x104),
    QV_FN(battle_fighters_separate, 0x3FC))
// clang-format on

}  // namespace game::battle
