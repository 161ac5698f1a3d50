// The open-walk-close machine that the sliding and lifting door hooks share.
#pragma once

#include "door.h"

namespace game::main::door {

// Which leaves move and how: the first leaf sideways or up, leaf-array
// entries 0 and 1 apart, or entries 0 to 2 up by thirds of the step.
enum class Leaves { kSlide, kLift, kSlidePair, kLiftThree };

// How the walk phase ends: with the player's action, or with action signal 4.
enum class WalkEnd { kActionEnded, kSignal };

// One frame of the hook state machine: 1 opening, 2 walking (the camera
// follows on the sixth frame when `follow`), 3 closing. Returns 1 while busy,
// 0 when done.
uint32_t open_walk_close(uint8_t* rdram, MipsContext* ctx, uint32_t door, uint32_t leaves, Leaves kind, bool follow,
                         WalkEnd end);

}  // namespace game::main::door
