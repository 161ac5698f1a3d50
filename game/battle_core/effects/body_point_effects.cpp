// The body-point effect processes: small effect owners placed at points of a
// fighter's body. The body-point process takes one of five kinds, each at its
// own model point of the fighter or its opponent (with a second point or a
// direction for some), and spawns the kind's sparks or flashes in its first
// frame. The point-32 process spawns one effect at attachment point 32 of a
// fighter. Both end through the effect owners' wait.
#include "battle_core/effects/effect_owner.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace body_point_detail {

using namespace effect_owner;

// Work area beyond the owner's common fields.
inline constexpr uint32_t kKind = 0x78;    // u8: 0 to 4
inline constexpr uint32_t kSecond = 0x7C;  // 3 x f32: second point or direction

inline constexpr uint32_t kKinds = 5;
// Model points: parts below 25, attachment points from 25.
inline constexpr uint32_t kPartUpper = 12, kPartLower = 9;
inline constexpr uint32_t kPointFront = 26, kPointBack = 27, kPointCentre = 32;
// Own second flag word: bit 28 picks the opponent's point.
inline constexpr uint32_t kFlags2Bit28 = 0x10000000u;

struct Vec {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline Vec read_vec(const Guest& g, uint32_t at) { return {g.f32(at), g.f32(at + 4), g.f32(at + 8)}; }
inline void write_vec(const Guest& g, uint32_t at, const Vec& v) {
    g.wf32(at, v.x);
    g.wf32(at + 4, v.y);
    g.wf32(at + 8, v.z);
}

// The world position of a point of a fighter's model, by its listed objects.
inline Vec model_point(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t model, uint32_t point) {
    const Guest g(rdram, ctx);
    GuestFrame out(ctx, 12);
    call(rdram, ctx, sym::model_get_point_position, out.addr(), list, model, point);
    return read_vec(g, out.addr());
}

inline Point point_of(const Vec& v) { return {f32_bits(v.x), f32_bits(v.y), f32_bits(v.z)}; }

inline uint32_t scale(const Guest& g, unsigned i) { return g.u32(sym::battle_core::body_point_effect_scales + 4 * i); }

}  // namespace body_point_detail

// (fighter, list, kind): places a body-point effect process of kinds 0 to 4
// under the fighter; kind 5 and above create nothing.
void func_803711E8_132BEB8(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_point_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t kind = g.a2() & 0xFF;
    if (kind >= kKinds) return;
    const uint32_t other = records::opponent_of(g, fighter);
    const uint32_t own_model = records::model_of(g, fighter);
    const uint32_t other_model = records::model_of(g, other);
    const bool bit28 = (g.u32(records::own_record(g, fighter) + combatant::kFlags2) & kFlags2Bit28) != 0;
    const uint32_t shared = sym::process_object_list;

    Vec position, second;
    switch (kind) {
        case 0:
            call(rdram, ctx, sym::process_list_objects, other);
            position = model_point(rdram, ctx, shared, other_model, bit28 ? kPointBack : kPointFront);
            break;
        case 1:
        case 2:
            position = model_point(rdram, ctx, list, own_model, kPartUpper);
            second = model_point(rdram, ctx, list, own_model, kPartLower);
            break;
        case 3: {
            call(rdram, ctx, sym::process_list_objects, other);
            const bool front = bit28;
            position = model_point(rdram, ctx, shared, other_model, front ? kPointFront : kPointBack);
            const uint32_t yaw = g.s16(g.u32(g.u32(shared) + records::kObjectModel) + records::kRootYaw);
            const float c = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_cos).f0();
            const float s = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_sin).f0();
            second = front ? Vec{c, 0.0f, s} : Vec{-c, 0.0f, -s};
            break;
        }
        default: {
            const Vec own = model_point(rdram, ctx, list, own_model, kPointCentre);
            call(rdram, ctx, sym::process_list_objects, other);
            second = model_point(rdram, ctx, shared, other_model, kPointCentre);
            position = {static_cast<float>((static_cast<double>(own.x) + second.x) / 2.0),
                        static_cast<float>((static_cast<double>(own.y) + second.y) / 2.0),
                        static_cast<float>((static_cast<double>(own.z) + second.z) / 2.0)};
            break;
        }
    }
    call(rdram, ctx, sym::process_list_objects, fighter);

    const uint32_t p =
        call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::body_point_effect_descriptor);
    if (p == 0) return;
    write_vec(g, p + kPosition, position);
    g.w8(p + kKind, kind);
    write_vec(g, p + kSecond, second);
}

// Main handler of the body-point process: the kind's effects in its first
// frame, then the owners' wait.
void func_803714B4_132C184(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_point_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t kind = g.u8(self + kKind);
    if (kind >= kKinds) {
        g.w16(self + kEnded, kEndAtOnce);
        call(rdram, ctx, sym::process_goto, self, sym::battle_core::effect_owner_wait);
        return;
    }
    const Point p = position(g, self);
    const Point q = point_of(read_vec(g, self + kSecond));
    switch (kind) {
        case 0:
            spawn_at(rdram, ctx, self, p,
                     {0, {0xFF, 0xA0, 0x00, 0xFF, 0xFF, 0x40, 0x00, 0x00}, 0x0A, 10, scale(g, 0), 0});
            break;
        case 1: {
            const Colours green = {0x00, 0xE0, 0x40, 0x40, 0x00, 0x00, 0x00, 0x40};
            spawn_at(rdram, ctx, self, p, {25, green, 0x03, 10, scale(g, 1), 1});
            spawn_at(rdram, ctx, self, q, {25, green, 0x03, 10, scale(g, 2), 1});
            break;
        }
        case 2: {
            const Colours teal = {0x00, 0xA0, 0x80, 0xFF, 0x00, 0x00, 0x00, 0x00};
            spawn_at(rdram, ctx, self, p, {17, teal, 0x0A, 10, scale(g, 3), 1});
            spawn_at(rdram, ctx, self, q, {17, teal, 0x0A, 10, scale(g, 4), 1});
            break;
        }
        case 3: break;
        default:
            spawn_at(rdram, ctx, self, p,
                     {0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA0, 0x00, 0x00}, 0x05, 20, scale(g, 5), 0});
            spawn_at(rdram, ctx, self, p,
                     {0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x50, 0x00, 0x00}, 0x06, 20, scale(g, 6), 0});
            spawn_at(rdram, ctx, self, p,
                     {0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}, 0x07, 20, scale(g, 7), 0});
            break;
    }
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::effect_owner_wait);
}

// (fighter, list, kind): the point-32 effect process under the fighter, at
// attachment point 32 of its model.
void point32_effect_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_point_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t kind = g.a2() & 0xFF;
    const Vec at = model_point(rdram, ctx, list, records::model_of(g, fighter), kPointCentre);
    const uint32_t p =
        call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::point32_effect_descriptor);
    if (p == 0) return;
    write_vec(g, p + kPosition, at);
    g.w8(p + kKind, kind);
}

// Main handler of the point-32 process: one effect in its first frame.
void point32_effect_burst(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_point_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    spawn_at(rdram, ctx, self, position(g, self),
             {51,
              {0xFF, 0xFF, 0x00, 0xFF, 0x1E, 0x90, 0x00, 0x80},
              0x01,
              20,
              g.u32(sym::battle_core::point32_effect_scale),
              2});
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::effect_owner_wait);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_803711E8_132BEB8, 0x2CC),
    QV_FN(func_803714B4_132C184, 0x47C),
    QV_SHARED(battle_core_faceoff_contact_child, 0x64, point32_effect_spawn),
    QV_FN(point32_effect_burst, 0xAC))
// clang-format on

}  // namespace game::battle_core
