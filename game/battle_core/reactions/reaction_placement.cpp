// The place a reacting fighter walks to and the walk itself: the offset of
// the place from the opponent (the reaction entry's offset, mirrored when the
// reaction plays mirrored, with a depth correction by the action state,
// turned into the opponent's frame); the world point of the place, which
// shoves the opponent half a unit away from a wall that the place would lie
// behind; the step animation for the direction and distance still to go; and
// the start and the frames of the walk, which snap the fighter onto the place
// once it is within 2.0 units.
#include <cmath>

#include "battle_core/reactions/reaction_fields.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace reaction_placement_detail {

namespace rec = records;
namespace cb = combatant;
namespace rx = reactions;

inline constexpr uint32_t kMovePlainDepth = 65;  // keeps the entry's depth in states 4 and 6
inline constexpr float kWallReachFactor = 4.0f;  // times the fighter's clearance
inline constexpr float kShove = 0.5f;            // how far one call moves the opponent
inline constexpr float kFarStep = 10.0f;         // beyond it the far step
inline constexpr float kArrival = 2.0f;          // below it the fighter stands on the place
inline constexpr uint32_t kFarRows = 8;
inline constexpr uint32_t kOctantRounding = 512, kOctantShift = 10, kOctants = 8;
inline constexpr uint32_t kJitterChoices = 5;
inline constexpr int32_t kJitterCentre = 2;
inline constexpr uint32_t kVec3Size = 12;

struct Vec3 {
    float x, y, z;
};
Vec3 read_vec3(const Guest& g, uint32_t a) { return {g.f32(a), g.f32(a + 4), g.f32(a + 8)}; }
void write_vec3(const Guest& g, uint32_t a, const Vec3& v) {
    g.wf32(a, v.x);
    g.wf32(a + 4, v.y);
    g.wf32(a + 8, v.z);
}

// The world point of the reaction place for the offset (x, z).
Vec3 target_point(uint8_t* rdram, MipsContext* ctx, uint32_t fighter, float x, float z) {
    GuestFrame t(ctx, kVec3Size);
    call(rdram, ctx, sym::battle_core::reaction_target_point, t.addr(), fighter, f32_bits(x), f32_bits(z));
    return read_vec3(Guest(rdram, ctx), t.addr());
}

// Chooses the step for (dx, dz) at distance d and starts it on parts 0-17.
void start_step(uint8_t* rdram, MipsContext* ctx, uint32_t fighter, uint32_t list, float dx, float dz, float d) {
    GuestCall c(rdram, ctx);
    c.a(0, fighter).a(1, list).a(2, f32_bits(dx)).a(3, f32_bits(dz)).stack(4, f32_bits(d));
    const uint32_t n = c.call(sym::battle_core::step_state_for_offset).v0() & 0xFF;
    GuestFrame request(ctx, rec::kRequestSize);
    call(rdram, ctx, sym::battle::battle_actor_request_state, request.addr(), fighter, n);
    const Guest g(rdram, ctx);
    const uint32_t r = request.addr();
    call(rdram, ctx, sym::model_set_parts_vec3_18, list, g.u32(r), g.u32(r + 4), g.u32(r + 8));
}

}  // namespace reaction_placement_detail

// (Vec3 out, fighter F, list) Writes the offset of F's reaction place from
// the opponent's position, in the world's axes.
void reaction_place_offset(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_placement_detail;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0(), fighter = g.a1();
    const uint32_t record = rec::own_record(g, fighter);
    const uint32_t opponent = rec::opponent_of(g, fighter);
    const uint32_t entry = call(rdram, ctx, sym::battle_core::reaction_entry_find, record);
    const uint32_t yaw = static_cast<uint32_t>(g.s16(rec::root_of(g, opponent) + rec::kRootYaw));
    GuestCall trig(rdram, ctx);
    const float s = trig.a(0, yaw).call(sym::angle_sin).f0();
    const float c = trig.a(0, yaw).call(sym::angle_cos).f0();
    float x = g.f32(entry + rx::kEntryOffsetX);
    if (call(rdram, ctx, sym::battle_core::reaction_side_mirrored, fighter, yaw) == 1) x = -x;
    float z = g.f32(entry + rx::kEntryOffsetZ);
    const uint32_t model = rec::model_of(g, opponent);
    const uint32_t state = g.u8(record + cb::kActionState);
    if (state == rx::kStateBehindA || state == rx::kStateFrontA) {
        const float a = static_cast<float>(static_cast<double>(g.f32(model + rec::kModelReach54)) -
                                           g.D(sym::battle_core::reaction_depth_4_6));
        if (g.u8(record + cb::kMoveIndex) != kMovePlainDepth) {
            if (state == rx::kStateFrontA) {
                z += a;
            } else {
                z -= a;
            }
        }
    } else if (state == rx::kStateBehindB) {
        const double reach = g.f32(model + rec::kModelReach60);
        z = static_cast<float>(z + (reach - g.D(sym::battle_core::reaction_depth_5)));
    } else {
        const double reach = g.f32(model + rec::kModelReach60);
        z = static_cast<float>(z - (reach - g.D(sym::battle_core::reaction_depth_other)));
    }
    write_vec3(g, out, {x * c + z * s, 0.0f, z * c - x * s});
}

// (Vec3 out, fighter F, x, z: the offset as float bits) Writes the world
// point of F's reaction place. A place behind a wall (probed straight along
// the offset, then to either side of it) shoves the opponent half a unit
// away from that wall; the opponent's side flag tells whether it moved.
void reaction_target_point(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_placement_detail;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0(), fighter = g.a1();
    const float x = bits_f32(g.a2()), z = bits_f32(g.a3());
    const float r = std::sqrt(x * x + z * z);
    if (r == 0.0f) {
        const uint32_t root = rec::root_of(g, fighter);
        write_vec3(g, out, {g.f32(root + rec::kRootX), g.f32(root + rec::kRootY), g.f32(root + rec::kRootZ)});
        return;
    }
    const uint32_t opponent = rec::opponent_of(g, fighter);
    const uint32_t root = rec::root_of(g, opponent);
    Vec3 p{g.f32(root + rec::kRootX), g.f32(root + rec::kRootY), g.f32(root + rec::kRootZ)};
    const float e = kWallReachFactor * g.f32(rec::model_of(g, fighter) + rec::kModelClearance);
    const float ux = x / r, uz = z / r;
    call(rdram, ctx, sym::battle::battle_side_flag_store, fighter, 1);
    uint32_t pushed = 1;
    if (rx::probe(rdram, ctx, p.x, p.y, p.z, p.x + x + ux * e, p.y, p.z + z + uz * e)) {
        p.x -= kShove * ux;
        p.z -= kShove * uz;
    } else if (rx::probe(rdram, ctx, p.x, p.y, p.z, p.x + x + uz * e, p.y, p.z + z - ux * e)) {
        p.x -= kShove * uz;
        p.z += kShove * ux;
    } else if (rx::probe(rdram, ctx, p.x, p.y, p.z, p.x + x - uz * e, p.y, p.z + z + ux * e)) {
        p.x += kShove * uz;
        p.z -= kShove * ux;
    } else {
        pushed = 0;
    }
    g.wf32(root + rec::kRootX, p.x);
    g.wf32(root + rec::kRootZ, p.z);
    call(rdram, ctx, sym::battle::battle_side_flag_store, opponent, pushed);
    write_vec3(g, out, {p.x + x, p.y, p.z + z});
}

// (fighter F, list, dx, dz: float bits; stack: distance as float) -> the
// kind-list state index of the step toward (dx, dz): by the octant of the
// direction against F's facing (mirrored for a mirrored stance), from the far
// rows with step mode 2 beyond 10.0 units.
void step_state_for_offset(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_placement_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const float dx = bits_f32(g.a2()), dz = bits_f32(g.a3());
    const float d = bits_f32(g.arg(4));
    const uint32_t record = rec::own_record(g, fighter);
    GuestCall c(rdram, ctx);
    const uint32_t a = c.f12(dx).f14(dz).call(sym::angle_atan2).v0();
    const uint32_t yaw = static_cast<uint32_t>(g.s16(rec::root_of(g, fighter) + rec::kRootYaw));
    const int32_t relative = static_cast<int16_t>(a - yaw);
    uint32_t t = ((static_cast<uint32_t>(relative) + kOctantRounding) & rec::kAngleMask) >> kOctantShift;
    if (cb::stance(g, record) == rx::kStanceMirrored) t = (kOctants - t) & (kOctants - 1);
    if (d > kFarStep) {
        rx::set_step_mode(g, record, rx::kStepFar);
        t += kFarRows;
    }
    g.ret(g.u8(sym::battle::battle_move_roles + t));
}

// (fighter F, list, x, z: the offset as float bits) Starts the first step
// toward F's reaction place.
void fighter_step_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_placement_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const Vec3 t = target_point(rdram, ctx, fighter, bits_f32(g.a2()), bits_f32(g.a3()));
    const uint32_t root = rec::root_of(g, fighter);
    const float dx = t.x - g.f32(root + rec::kRootX), dz = t.z - g.f32(root + rec::kRootZ);
    start_step(rdram, ctx, fighter, list, dx, dz, std::sqrt(dx * dx + dz * dz));
}

// (fighter F, list, x, z: the offset as float bits) -> 1 once F stands on its
// reaction place. One frame of the walk: the step animation is played, the
// next step starts when it ends, and F is nudged sideways at random before it
// is tested for arrival.
void fighter_step_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_placement_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const uint32_t record = rec::own_record(g, fighter);
    const Vec3 t = target_point(rdram, ctx, fighter, bits_f32(g.a2()), bits_f32(g.a3()));
    rx::set_step_mode(g, record, rx::kStepping);
    const uint32_t ended = call(rdram, ctx, sym::model_animate, list, rec::model_of(g, fighter));
    const uint32_t root = rec::root_of(g, fighter);
    float fx = g.f32(root + rec::kRootX);
    const float dx = t.x - fx, dz = t.z - g.f32(root + rec::kRootZ);
    float d = std::sqrt(dx * dx + dz * dz);
    if (ended != 0) start_step(rdram, ctx, fighter, list, dx, dz, d);
    if (d >= kArrival) {
        const int32_t r = static_cast<int32_t>(call(rdram, ctx, sym::random_below, kJitterChoices)) - kJitterCentre;
        const float side = static_cast<float>(r) * dx / d;
        fx = static_cast<float>(fx + side * g.D(sym::battle_core::reaction_step_jitter));
        g.wf32(root + rec::kRootX, fx);
        const float ex = t.x - fx;
        d = std::sqrt(ex * ex + dz * dz);
    }
    if (d < kArrival) {
        g.wf32(root + rec::kRootX, t.x);
        g.wf32(root + rec::kRootZ, t.z);
        g.ret(1);
        return;
    }
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(reaction_place_offset, 0x1E0),
    QV_FN(reaction_target_point, 0x378),
    QV_FN(step_state_for_offset, 0x100),
    QV_FN(fighter_step_start, 0xD4),
    QV_FN(fighter_step_update, 0x1F4))
// clang-format on

}  // namespace game::battle_core
