// The door passage as the rest of the game asks about it: the passage bit,
// the door list, the passage door's slot, side and room values, a door's kind
// reset and the nearest door to a point; and the player's walk through a door.
#include <cmath>

#include "door.h"

namespace game::main {

namespace door_accessors {

using namespace door;

constexpr uint32_t kNoValue = 0xFFFF0000;
constexpr float kNearRadius = 30.0f;
constexpr double kFloorReach = 18.0;

// The walk record of action 2.
constexpr uint32_t kWalkAction = 2;
constexpr uint32_t kWalkFlags = 0x1100;
constexpr uint32_t kWalkAnimation = 0x0168003F;
constexpr uint32_t kWalkCount = 60;
constexpr uint32_t kLiveFlags = 0x2C;
constexpr uint32_t kLiveFall = 0x40;
constexpr uint32_t kLiveVelocityY = 0x44;

uint32_t bound(const Guest& g) { return g.u16(gs(kListBound)); }
uint32_t listed(const Guest& g, uint32_t slot) { return g.u32(gs(kList) + 4 * slot); }

}  // namespace door_accessors

// The passage bit: 1 while a door passage runs.
void state_flag_bc025(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    Guest g(rdram, ctx);
    g.ret(g.u8(gs(kPassage)) & 1);
}

// The door of a list slot, or 0 beyond the list's bound.
void game_state_list_get(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_accessors;
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0() & 0xFFFF;
    g.ret(slot < bound(g) ? listed(g, slot) : 0);
}

// The slot of the door being passed, or -1 while no passage runs.
void door_passage_index_get(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    Guest g(rdram, ctx);
    g.ret((g.u8(gs(kPassage)) & 1) != 0 ? g.u16(gs(kPassageIndex)) : 0xFFFFFFFF);
}

// The side (1 or 2) the passage started from; 0 without a passage, for a
// free slot or for any other side byte.
void door_passage_side_get(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    Guest g(rdram, ctx);
    if ((g.u8(gs(kPassage)) & 1) == 0) {
        g.ret(0);
        return;
    }
    const uint32_t slot = call(rdram, ctx, sym::door_passage_index_get);
    const uint32_t d = call(rdram, ctx, sym::game_state_list_get, slot & 0xFFFF);
    const uint32_t side = d != 0 ? g.u8(d + kSide) : 0;
    g.ret(side == 1 || side == 2 ? side : 0);
}

// The room value of a listed door for side 1 or 2; 0xFFFF0000 for a slot
// beyond the bound or another side, 0 for a free slot.
void door_room_value_get(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_accessors;
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0() & 0xFFFF, side = g.a1() & 0xFFFF;
    if (slot >= bound(g) || (side != 1 && side != 2)) {
        g.ret(kNoValue);
        return;
    }
    const uint32_t d = listed(g, slot);
    g.ret(d == 0 ? 0 : g.u16(d + (side == 1 ? kRoomSide1 : kRoomSide2)));
}

// Gives a door another kind and resets its hook state.
void door_set_kind(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0();
    g.w8(d + kKind, g.a1());
    g.w8(d + kState, 0);
    g.wf32(d + kTimer, 0.0f);
}

// The listed door nearest to (x, y, z) whose first leaf lies within 30.0 on
// the x/z plane and whose floor lies at most 18.0 below y: writes its home
// position, facing and slot to the result and answers 1, else 0.
void door_find_near(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_accessors;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14(), z = bits_f32(g.a2());
    const uint32_t result = g.a3();
    float best = g.F(sym::door_find_near_limit);
    uint32_t found = 0, found_slot = 0, found_door = 0;
    for (uint32_t slot = 0; slot < bound(g); slot++) {
        const uint32_t d = listed(g, slot);
        if (d == 0) continue;
        const uint32_t leaf = first_leaf(g, d);
        const float dx = std::fabs(g.f32(leaf + kLeafX) - x), dz = std::fabs(g.f32(leaf + kLeafZ) - z);
        const float dist = std::sqrt(dx * dx + dz * dz);
        if (!(kNearRadius >= dist && dist < best)) continue;
        const double floor = home(g, d, kSpawnY);
        if (!(floor <= y && y <= floor + kFloorReach)) continue;
        best = dist;
        found = 1;
        found_slot = slot;
        found_door = d;
    }
    if (found != 0) {
        g.wf32(result + 0x00, static_cast<float>(home(g, found_door, kSpawnX)));
        g.wf32(result + 0x04, static_cast<float>(home(g, found_door, kSpawnY)));
        g.wf32(result + 0x08, static_cast<float>(home(g, found_door, kSpawnZ)));
        g.w16(result + 0x0C, g.u16(g.u32(found_door + kSpawn) + kSpawnFacing));
        g.w16(result + 0x0E, found_slot);
    }
    g.ret(found);
}

// 1 when the word is the target of the player's action.
void player_action_param1_is(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t word = g.a0();
    g.ret(call(rdram, ctx, sym::common::player_action_param1_get) == word ? 1 : 0);
}

// Starts the player's walk to (x, z): 1 when the action was accepted.
void player_action_start_2_at(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_accessors;
    Guest g(rdram, ctx);
    const float x = g.f12(), z = g.f14();
    GuestFrame f(ctx, 32);
    for (uint32_t i = 0; i < 32; i += 4) g.w32(f.addr(i), 0);
    g.wf32(f.addr(0x00), x);
    g.wf32(f.addr(0x04), z);
    g.w32(f.addr(0x08), g.u32(sym::door_walk_speed));
    g.w16(f.addr(0x0C), kWalkFlags);
    g.w32(f.addr(0x10), kWalkAnimation);
    g.wf32(f.addr(0x14), 1.0f);
    g.w16(f.addr(0x18), 0);
    g.w16(f.addr(0x1A), kWalkCount);
    if (call(rdram, ctx, sym::common::player_action_start, kWalkAction, f.addr()) == 0) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::common::live_word54_put, 0);
    const uint32_t live = g.u32(gs(kLiveProcess));
    g.w32(live + kLiveFlags, g.u32(live + kLiveFlags) & ~kLiveFall);
    g.wf32(live + kLiveVelocityY, 0.0f);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(player_action_param1_is, 0x28),
    QV_FN(player_action_start_2_at, 0xA8),
    QV_FN(door_set_kind, 0x18),
    QV_FN(door_find_near, 0x258),
    QV_FN(state_flag_bc025, 0x28),
    QV_FN(game_state_list_get, 0x38),
    QV_FN(door_passage_index_get, 0x30),
    QV_FN(door_passage_side_get, 0x68),
    QV_FN(door_room_value_get, 0x70))
// clang-format on

}  // namespace game::main
