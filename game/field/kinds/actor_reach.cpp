// The player's reach: picks the linked actor the player can start an
// interaction with, records its id and turns the player to face it.
#include <cmath>
#include "kinds.h"

#include "sym/boot.h"

namespace game::field {

namespace actor_reach {

constexpr uint32_t kReachSelected = sym::game_state + 0x244;
constexpr uint32_t kReachPlayerObject = sym::game_state + 0xE0;
constexpr uint32_t kReachObjectModel = 0x2C;
constexpr uint32_t kReachModelPos = 0x04, kReachModelYaw = 0x12;
constexpr float kReachNear = 5.0f, kReachFar = 8.0f;
constexpr uint32_t kReachItemLimit = 99, kReachFarCode = 2, kReachMaxHeight = 3;
constexpr uint32_t kReachFacingLimit = 0x400, kReachFacingBase = 0x1800;
// The actor_get_position buffer: x, y, z floats, then the angle.
constexpr uint32_t kReachBufferSize = 16;

struct Reach {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t model;  // the player's model record
    float px, py, pz;
};

uint32_t reach_call(const Reach& r, uint32_t fn, uint32_t id) {
    return GuestCall(r.rdram, r.ctx).a(0, id).call(fn).v0();
}

uint32_t reach_find(const Reach& r, float radius) {
    return GuestCall(r.rdram, r.ctx)
        .f12(r.px)
        .f14(r.py)
        .a(2, f32_bits(r.pz))
        .a(3, f32_bits(radius))
        .call(sym::actor_link_nearest_hit)
        .v0();
}

// Reads the actor's position; the height check: the difference truncated
// below 3. On success q is the yaw that faces the actor.
bool reach_place(const Reach& r, uint32_t id, uint32_t& q) {
    Guest g(r.rdram, r.ctx);
    GuestFrame buffer(r.ctx, kReachBufferSize);
    GuestCall(r.rdram, r.ctx).a(0, id).a(1, buffer.addr()).call(sym::actor_get_position);
    const float ax = g.f32(buffer.addr()), ay = g.f32(buffer.addr() + 4), az = g.f32(buffer.addr() + 8);
    const int32_t height = trunc_to_s32(std::fabs(r.py - ay));
    if (height >= static_cast<int32_t>(kReachMaxHeight)) return false;
    const uint32_t angle = GuestCall(r.rdram, r.ctx).f12(r.pz - az).f14(r.px - ax).call(sym::angle_atan2).v0();
    q = static_cast<uint16_t>(kReachFacingBase - angle) & kinds::kAngleMask;
    // The player's yaw reduced to 13 bits.
    g.w16(r.model + kReachModelYaw, g.u16(r.model + kReachModelYaw) & kinds::kAngleMask);
    return true;
}

// The facing check: the player's yaw within an eighth of a turn of q.
bool reach_facing(const Reach& r, uint32_t q) {
    Guest g(r.rdram, r.ctx);
    const uint32_t d = static_cast<uint16_t>(g.u16(r.model + kReachModelYaw) - q) & kinds::kAngleMask;
    const int32_t signed_d = d >= 0x1000 ? static_cast<int32_t>(d) - 0x2000 : static_cast<int32_t>(d);
    return signed_d <= static_cast<int32_t>(kReachFacingLimit) && signed_d >= -static_cast<int32_t>(kReachFacingLimit);
}

void reach_turn(const Reach& r, uint32_t q) { Guest(r.rdram, r.ctx).w16(r.model + kReachModelYaw, q); }

uint32_t reach_select(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    Reach r{rdram, ctx, g.u32(g.u32(kReachPlayerObject) + kReachObjectModel), 0, 0, 0};
    r.px = g.f32(r.model + kReachModelPos);
    r.py = g.f32(r.model + kReachModelPos + 4);
    r.pz = g.f32(r.model + kReachModelPos + 8);
    uint32_t q = 0;

    uint32_t id = reach_find(r, kReachNear);
    if (id != 0) {
        g.w16(kReachSelected, id);
        const uint32_t code = reach_call(r, sym::actor_link_get_shape, id);
        if ((code & 0xFF) == 0) return 0;
        if (!reach_place(r, id, q)) return 0;
        if (reach_call(r, sym::actor_link_is_b, id) == 0) {
            if (reach_call(r, sym::item_get_count, code & 0xFF) >= kReachItemLimit) return 0;
            reach_turn(r, q);
            return 1;
        }
        if (reach_call(r, sym::actor_link_b_flag4, id) != 0) return 0;
        if (!reach_facing(r, q)) return 0;
        reach_turn(r, q);
        return (reach_call(r, sym::actor_link_b_get_shape, id) & 0xFF) == kReachFarCode ? 2 : 1;
    }

    id = reach_find(r, kReachFar);
    if (id == 0) return 0;
    g.w16(kReachSelected, id);
    if ((reach_call(r, sym::actor_link_get_shape, id) & 0xFF) == 0) return 0;
    if (reach_call(r, sym::actor_link_is_b, id) != 1) return 0;
    if ((reach_call(r, sym::actor_link_b_get_shape, id) & 0xFF) != kReachFarCode) return 0;
    if (reach_call(r, sym::actor_link_b_flag4, id) != 0) return 0;
    if (!reach_place(r, id, q)) return 0;
    if (!reach_facing(r, q)) return 0;
    reach_turn(r, q);
    return 2;
}

}  // namespace actor_reach

void field_nearby_actor_test(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).ret(actor_reach::reach_select(rdram, ctx));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_nearby_actor_test, 0x330))
// clang-format on

}  // namespace game::field
