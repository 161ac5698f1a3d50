// Small steps that several scene actor modules add to the common core: the
// fade step of their start member, giving one listed part a model-table
// entry, and the walk over the character's drawn parts with its colour set-up.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/main.h"

namespace game::scene_script::scene_actor_steps {

// The fade step (process listed at the object array): the start-busy word
// stays 1 until the parts fade reports its end, then becomes 0.
void fade_step(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t busy_word);

// Gives part `part` of the listed objects entry `entry` of model-table id
// `table_id` (model record word +0x28) with the header's two resource ids
// (u16 +0x00 and +0x2C).
void give_part_entry(uint8_t* rdram, MipsContext* ctx, uint32_t part, uint32_t table_id, uint32_t entry);

// Calls f(model record) for the listed parts 1 to n - 1 of the process's
// character whose part-table word is not negative (part 0 and the parts the
// model leaves out are skipped). The object list must have been filled for
// the process.
template <typename F>
void for_each_drawn_part(const Guest& g, uint32_t process, F f) {
    constexpr uint32_t kAnimation = 0x5C, kPartTable = 0x04, kPartCount = 0x0C, kObjectModel = 0x2C;
    const uint32_t anim = g.u32(process + kAnimation);
    const uint32_t table = g.u32(anim + kPartTable), n = g.u16(anim + kPartCount);
    for (uint32_t i = 1; i < n; i++) {
        if (g.s32(table + 4 * i) < 0) continue;
        f(g.u32(g.u32(sym::process_object_list + 4 * i) + kObjectModel));
    }
}

// Gives the drawn parts the colour set-up: flags |= 0x100, the set-up display
// list (0x40000000 OR list_kind21 for parts of kind 21, else OR list_other),
// colour bytes = colour, alpha byte = alpha. The object list must have been
// filled for the process.
void paint_parts(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint8_t colour, uint8_t alpha,
                 uint32_t list_kind21, uint32_t list_other);

}  // namespace game::scene_script::scene_actor_steps
