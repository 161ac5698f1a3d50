// Main-segment routines whose bodies the overlays also hold, compiled again at
// addresses of their own: the overlays register these bodies at those
// addresses.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::main {
void empty_function(uint8_t* rdram, MipsContext* ctx);
}  // namespace game::main

namespace game::main::camera_director {
// An idle handler: it keeps its two arguments in their home slots.
void camera_mode_none(uint8_t* rdram, MipsContext* ctx);
}  // namespace game::main::camera_director

namespace game::main::layer_spawn {
void process_destroy_handler(uint8_t* rdram, MipsContext* ctx);
}  // namespace game::main::layer_spawn

namespace game::main::heading {
void process_angle_to_player(uint8_t* rdram, MipsContext* ctx);
}  // namespace game::main::heading

namespace game::main::point_motion {
void collision_clip_segment(uint8_t* rdram, MipsContext* ctx);
}  // namespace game::main::point_motion
