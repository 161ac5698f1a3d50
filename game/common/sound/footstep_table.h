// The footstep id table: a row of 16 bytes for each scene footstep class,
// holding one id for each ground material in its first column and another
// column 8 bytes on.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common::sound {

constexpr uint32_t kFootstepTableRow = 16;
constexpr uint32_t kFootstepTableSecondColumn = 8;
// game_state: the scene number and the ground material the last probe found.
constexpr uint32_t kFootstepTableScene = 0x04;
constexpr uint32_t kFootstepTableMaterial = 0x35B;

// The footstep id of this scene's class and the ground material the last
// probe found, in the column `column` bytes into the row.
inline uint32_t footstep_table_id(const Guest& g, uint32_t column = 0) {
    const uint32_t scene_class = g.u8(sym::common::scene_footstep_class + g.u16(sym::game_state + kFootstepTableScene));
    const uint32_t material = g.u8(sym::game_state + kFootstepTableMaterial);
    return g.u16(sym::common::footstep_id_table + kFootstepTableRow * scene_class + 2 * material + column);
}

}  // namespace game::common::sound
