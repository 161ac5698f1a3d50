// Small steps that several scene actor modules add to the common core: the
// fade step of their start member and giving one listed part a model-table
// entry.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::scene_script::scene_actor_steps {

// The fade step (process listed at the object array): the start-busy word
// stays 1 until the parts fade reports its end, then becomes 0.
void fade_step(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t busy_word);

// Gives part `part` of the listed objects entry `entry` of model-table id
// `table_id` (model record word +0x28) with the header's two resource ids
// (u16 +0x00 and +0x2C).
void give_part_entry(uint8_t* rdram, MipsContext* ctx, uint32_t part, uint32_t table_id, uint32_t entry);

}  // namespace game::scene_script::scene_actor_steps
