// The main segment's routines that the common overlay holds copies of: the
// handler that ends its process, the heading to the player and the segment clip.
#include "game/kit.h"
#include "main/scene/shared_bodies.h"
#include "sym/common.h"

namespace game::common {

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_SHARED(func_801C4848_108F398, 0x48, ::game::main::heading::process_angle_to_player),
    QV_SHARED(func_801C7FEC_1092B3C, 0x74, ::game::main::point_motion::collision_clip_segment),
    QV_SHARED(func_801CD208_1097D58, 0x20, ::game::main::layer_spawn::process_destroy_handler))
// clang-format on

}  // namespace game::common
