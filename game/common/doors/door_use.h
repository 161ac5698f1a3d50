// What the door entries, toggles and lifts share besides the motion steps:
// taking the player's use of a door and handing a door over to another row.
#pragma once

#include "door_motion.h"

namespace game::common::door_use {

using namespace door_motion;

// True when the door is the process the player last used; the use is then
// taken (forgotten), so that the next use is a new one.
inline bool take_use(uint8_t* rdram, MipsContext* ctx, uint32_t door) {
    if (call(rdram, ctx, sym::player_action_param1_is, door) == 0) return false;
    call(rdram, ctx, sym::common::player_action_param1_put, 0);
    return true;
}

// Gives the door another row (phase 0, progress 0.0), clears its flags and
// parks the address of the new row's first model entry.
inline void move_to_row(uint8_t* rdram, MipsContext* ctx, uint32_t door, uint32_t row) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::door_set_kind, door, row);
    g.w8(door + kFlags, 0);
    const uint32_t entry = g.u16(kind_row(g, door) + kRowMesh);
    g.w32(door + kParkedMesh, call(rdram, ctx, sym::model_table_entry_address, g.u16(door + kModelId), entry));
}

}  // namespace game::common::door_use
