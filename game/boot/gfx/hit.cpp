// Hit spheres of battle: collecting the candidate models of each display group,
// sampling swept spheres into centres, the contact test, and the per-frame
// battle hit pass that drives them. Also the small vector routines that live
// beside them.
#include <cmath>
#include <cstring>

#include "boot/gfx/gfx.h"

namespace game::boot {

namespace hit_detail {

namespace obj = display_object;
namespace mr = model_record;

// hit_sample_record, 132 bytes.
inline constexpr uint32_t kRecObject = 0x00;
inline constexpr uint32_t kRecCentres = 0x04;  // 10 x (x, y, z)
inline constexpr uint32_t kRecLength = 0x7C;
inline constexpr uint32_t kRecCount = 0x80;  // s8
inline constexpr uint32_t kRecSize = 132;
inline constexpr uint32_t kMaxCentres = 10;

inline constexpr uint32_t kListStride = 7920;  // 60 records
inline constexpr uint32_t kListCapacity = 60;
// The three u8 counts follow the three lists.
inline constexpr uint32_t kCounts = sym::hit_lists + 3 * kListStride;

// The two sides' combatant_records in the game state, and their fields.
inline constexpr uint32_t kCombatantA = sym::game_state + 0x44C;
inline constexpr uint32_t kCombatantB = sym::game_state + 0x7E8;
inline constexpr uint32_t kActive = 0x2DE;
inline constexpr uint32_t kPartCount = 0x2DF;
inline constexpr uint32_t kPartsHit = 0x2E0;
inline constexpr uint32_t kContactState = 0x2E8;
inline constexpr uint32_t kReach = 0x2EC;

uint32_t record(uint32_t list, uint32_t index) { return sym::hit_lists + list * kListStride + index * kRecSize; }

float distance(float x0, float y0, float z0, float x1, float y1, float z1) {
    const float dx = x0 - x1, dy = y0 - y1, dz = z0 - z1;
    return std::sqrt(dz * dz + (dy * dy + dx * dx));
}

uint32_t model_of(const Guest& g, uint32_t rec) { return g.u32(g.u32(rec + kRecObject) + obj::model); }

void set_single_centre(const Guest& g, uint32_t rec, float x, float y, float z) {
    g.wf32(rec + kRecCentres + 0, x);
    g.wf32(rec + kRecCentres + 4, y);
    g.wf32(rec + kRecCentres + 8, z);
    g.w8(rec + kRecCount, 1);
}

}  // namespace hit_detail

void vec3_distance(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    // Six f32 arguments: the first two in f12 and f14, the rest in a2, a3 and on the stack.
    const float x0 = g.f12(), y0 = g.f14(), z0 = bits_f32(g.a2()), x1 = bits_f32(g.a3());
    const float y1 = g.f32(g.sp() + 16), z1 = g.f32(g.sp() + 20);
    g.retf(hit_detail::distance(x0, y0, z0, x1, y1, z1));
}

// Rotates the pair of components (i, j) of a vector in place: i' = c i - s j,
// j' = s i + c j, by a 13-bit angle.
template <uint32_t I, uint32_t J>
void vec3_rotate(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.a0();
    const uint32_t a = g.a1();
    GuestCall c(rdram, ctx);
    const float cs = c.a(0, a).call(sym::angle_cos).f0();
    const float sn = c.a(0, a).call(sym::angle_sin).f0();
    const float p = g.f32(v + 4 * I), q = g.f32(v + 4 * J);
    g.wf32(v + 4 * I, cs * p - sn * q);
    g.wf32(v + 4 * J, sn * p + cs * q);
}

void hit_collect_models(uint8_t* rdram, MipsContext* ctx) {
    namespace d = hit_detail;
    namespace obj = display_object;
    Guest g(rdram, ctx);
    const uint32_t m = g.a0() & 0xFFFF;
    const uint32_t first = g.a1();
    gfx::walk_tree(g, first, [&](uint32_t o) {
        if ((g.u16(o + obj::group_mask) & m) == 0) return;
        if (call(rdram, ctx, sym::object_is_shown, o) == 0) return;
        if (g.u16(o + obj::type) != 6) return;
        const uint16_t flags = g.u16(g.u32(o + obj::model) + model_record::hit_flags);
        if ((flags & model_record::hit_kind_mask) == 0) return;
        const uint32_t list = (flags & model_record::hit_side_a) ? 0 : (flags & model_record::hit_side_b) ? 1 : 2;
        const uint32_t count = g.u8(d::kCounts + list);
        // Each list has room for 60 records; later candidates of a full list are left out.
        if (count >= d::kListCapacity) return;
        g.w32(d::record(list, count) + d::kRecObject, o);
        g.w8(d::kCounts + list, count + 1);
    });
}

void hit_sample_segment(uint8_t* rdram, MipsContext* ctx) {
    namespace d = hit_detail;
    Guest g(rdram, ctx);
    const uint32_t e = g.a0();
    const float px = bits_f32(g.a1()), py = bits_f32(g.a2()), pz = bits_f32(g.a3());
    const uint32_t m = d::model_of(g, e);
    const float qx = g.f32(m + model_record::sweep_end), qy = g.f32(m + model_record::sweep_end + 4),
                qz = g.f32(m + model_record::sweep_end + 8);
    const float dx = qx - px, dy = qy - py, dz = qz - pz;
    GuestCall distance(rdram, ctx);
    distance.f12(dx).f14(dy).a(2, f32_bits(dz)).a(3, f32_bits(0.0f)).stackf(4, 0.0f).stackf(5, 0.0f);
    const float length = distance.call(sym::vec3_distance).f0();
    g.wf32(e + d::kRecLength, length);

    const float r = length / g.f32(m + model_record::hit_radius);
    // A zero radius makes the quotient infinite or undefined (a negative one,
    // negative): the count still stays within 1 to 10.
    int32_t n = 1;
    const double half_up = static_cast<double>(r) + 0.5;
    if (std::isnan(half_up) || half_up < 2.0) {
        n = 1;
    } else if (half_up >= 11.0) {
        n = 10;
    } else {
        n = static_cast<int32_t>(half_up) - 1;
    }
    g.w8(e + d::kRecCount, static_cast<uint32_t>(n));
    const float parts = static_cast<float>(n + 1);
    const float sx = dx / parts, sy = dy / parts, sz = dz / parts;
    for (int32_t k = 1; k <= n; k++) {
        const float fk = static_cast<float>(k);
        const uint32_t c = e + d::kRecCentres + 12 * static_cast<uint32_t>(k - 1);
        g.wf32(c + 0, fk * sx + px);
        g.wf32(c + 4, fk * sy + py);
        g.wf32(c + 8, fk * sz + pz);
    }
}

void hit_sample_link(uint8_t* rdram, MipsContext* ctx) {
    namespace d = hit_detail;
    Guest g(rdram, ctx);
    const uint32_t e = g.a0(), e2 = g.a1();
    const uint32_t m2 = d::model_of(g, e2);
    GuestCall c(rdram, ctx);
    c.a(0, e)
        .a(1, g.u32(m2 + model_record::sweep_end))
        .a(2, g.u32(m2 + model_record::sweep_end + 4))
        .a(3, g.u32(m2 + model_record::sweep_end + 8))
        .call(sym::hit_sample_segment);
}

void hit_sample_sweep(uint8_t* rdram, MipsContext* ctx) {
    namespace d = hit_detail;
    Guest g(rdram, ctx);
    const uint32_t e = g.a0();
    const uint32_t m = d::model_of(g, e);
    GuestCall c(rdram, ctx);
    c.a(0, e)
        .a(1, g.u32(m + model_record::sweep_start))
        .a(2, g.u32(m + model_record::sweep_start + 4))
        .a(3, g.u32(m + model_record::sweep_start + 8))
        .call(sym::hit_sample_segment);
}

void hit_test_pair(uint8_t* rdram, MipsContext* ctx) {
    namespace d = hit_detail;
    Guest g(rdram, ctx);
    const uint32_t a = g.a0(), b = g.a1(), side = g.a2();
    const uint32_t ma = d::model_of(g, a), mb = d::model_of(g, b);
    const float threshold =
        g.f32(side + d::kReach) * g.f32(ma + model_record::hit_radius) + g.f32(mb + model_record::hit_radius);
    const int32_t count_a = static_cast<int8_t>(g.u8(a + d::kRecCount));
    const int32_t count_b = static_cast<int8_t>(g.u8(b + d::kRecCount));
    bool contact = false;
    for (int32_t i = 0; i < count_a && i < 10 && !contact; i++) {
        const uint32_t ca = a + d::kRecCentres + 12 * static_cast<uint32_t>(i);
        for (int32_t j = 0; j < count_b && j < 10; j++) {
            const uint32_t cb = b + d::kRecCentres + 12 * static_cast<uint32_t>(j);
            GuestCall c(rdram, ctx);
            c.f12(g.f32(ca))
                .f14(g.f32(ca + 4))
                .a(2, g.u32(ca + 8))
                .a(3, g.u32(cb))
                .stack(4, g.u32(cb + 4))
                .stack(5, g.u32(cb + 8));
            c.call(sym::vec3_distance);
            if (threshold > c.f0()) {
                contact = true;
                break;
            }
        }
    }
    if (!contact) {
        if (g.u8(side + d::kContactState) == 1) {
            g.w8(side + d::kContactState, 2);
            g.w8(side + d::kActive, 0);
        }
        return;
    }
    if (g.u8(side + d::kContactState) == 0) {
        g.w8(side + d::kContactState, 1);
        g.w8(side + d::kPartCount, 0);
    }
    const uint32_t word = g.u16(ma + model_record::contact_word);
    const uint32_t next = word == 0 ? 0x0201 : ((word + 1) & 0xFFFF);
    g.w16(ma + model_record::contact_word, next);
    const uint32_t k = next & 0xFF;
    // Slot 0 would be the contact word itself (after 255 contacts of one frame).
    if (k >= 9 || k == 0) return;
    g.w32(ma + model_record::contact_word + 4 * k, g.u32(b + d::kRecObject));
    const uint32_t parts = g.u8(side + d::kPartCount);
    if (g.u8(side + d::kContactState) == 1 && parts < 8) {
        g.w8(side + d::kPartsHit + parts, g.u8(mb + model_record::part_number) + 1);
        g.w8(side + d::kPartCount, parts + 1);
    }
}

void func_80006AF0_76F0(uint8_t* rdram, MipsContext* ctx) {
    namespace d = hit_detail;
    namespace mr = model_record;
    Guest g(rdram, ctx);
    if (g.u8(d::kCombatantA + d::kActive) == 0 && g.u8(d::kCombatantB + d::kActive) == 0) return;
    for (uint32_t l = 0; l < 3; l++) g.w8(d::kCounts + l, 0);
    for (uint32_t m = 0x8000; m != 0; m >>= 1) {
        call(rdram, ctx, sym::hit_collect_models, m, gfx::find_group_view(rdram, ctx, m));
    }

    for (uint32_t l = 0; l < 3; l++) {
        for (uint32_t i = 0; i < g.u8(d::kCounts + l); i++) {
            const uint32_t e = d::record(l, i);
            const uint32_t model = d::model_of(g, e);
            const uint16_t flags = g.u16(model + mr::hit_flags);
            const uint32_t kind = flags & mr::hit_kind_mask;
            if ((flags & (mr::hit_can_be_hit | mr::hit_attacks)) != 0 && kind >= 0x10 && kind <= 0xA0) {
                if (kind == 0x10) {
                    d::set_single_centre(g, e, g.f32(model + mr::pos_x), g.f32(model + mr::pos_y),
                                         g.f32(model + mr::pos_z));
                } else if (kind == 0x20) {
                    // The last record of a list links to itself: its segment
                    // is then its own sweep end, never a stale record.
                    const uint32_t link = i + 1 < g.u8(d::kCounts + l) ? d::record(l, i + 1) : e;
                    call(rdram, ctx, sym::hit_sample_link, e, link);
                } else if (kind == 0x30) {
                    d::set_single_centre(g, e, g.f32(model + mr::sweep_end), g.f32(model + mr::sweep_end + 4),
                                         g.f32(model + mr::sweep_end + 8));
                } else if (kind == 0xA0) {
                    call(rdram, ctx, sym::hit_sample_sweep, e);
                } else {
                    const auto mid = [&](uint32_t off) {
                        return (g.f32(model + mr::sweep_end + off) + g.f32(model + mr::sweep_start + off)) * 0.5f;
                    };
                    d::set_single_centre(g, e, mid(0), mid(4), mid(8));
                }
            } else if ((flags & (mr::hit_can_be_hit | mr::hit_attacks)) != 0) {
                // Kinds 0xB0 and up are never sampled: their records would test
                // with centres left from an earlier use, so they test with none.
                g.w8(e + d::kRecCount, 0);
            }
            g.w16(model + mr::contact_word, 0);
        }
    }

    const uint32_t sides[2] = {d::kCombatantA, d::kCombatantB};
    for (uint32_t s = 0; s < 2; s++) {
        if (g.u8(sides[s] + d::kActive) == 0) continue;
        for (uint32_t i = 0; i < g.u8(d::kCounts + s); i++) {
            const uint32_t a = d::record(s, i);
            if ((g.u16(d::model_of(g, a) + mr::hit_flags) & mr::hit_attacks) == 0) continue;
            for (uint32_t k = 0; k < 3; k++) {
                if (k == s) continue;
                for (uint32_t j = 0; j < g.u8(d::kCounts + k); j++) {
                    const uint32_t t = d::record(k, j);
                    if ((g.u16(d::model_of(g, t) + mr::hit_flags) & mr::hit_can_be_hit) == 0) continue;
                    call(rdram, ctx, sym::hit_test_pair, a, t, sides[s]);
                }
            }
        }
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(func_80006AF0_76F0, 0x49C),
    QV_FN(hit_collect_models, 0x188),
    QV_FN(hit_sample_segment, 0x214),
    QV_FN(hit_sample_link, 0x44),
    QV_FN(hit_sample_sweep, 0x40),
    QV_FN(hit_test_pair, 0x208),
    QV_FN(vec3_distance, 0x64),
    QV_SHARED(vec3_rotate_x, 0x98, vec3_rotate<1, 2>),
    QV_SHARED(vec3_rotate_z, 0xA0, vec3_rotate<0, 1>))
// clang-format on

}  // namespace game::boot
