// Steps that several scene actor modules add to the common core: the timed
// schedule that rebinds the first display object's image from a model-table
// id at due times, the extra display object under one part of the character
// and its visibility, the fade step of the start member, and giving one
// listed part a model-table entry.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::scene_script::scene_actor_steps {

// A timed schedule: its on/off word, the scene time its pass began (high word
// first), the next entry's number, the table of {float due time, s32 mode},
// the number of entries in a pass, the double that divides the elapsed
// microseconds, and the model-table id whose entries 0 to 2 the modes bind
// through model_bind_word40.
struct Schedule {
    uint32_t timed_word, start, index, table;
    int32_t entries;
    uint32_t unit;
    uint32_t table_id;
};

// The on/off member: a0 non-zero starts a pass from entry 0 now; a0 = 0
// stops the schedule and puts entry 0 back on the process of `process_word`.
void set_timed(uint8_t* rdram, MipsContext* ctx, uint32_t process_word, const Schedule& s);

// One frame of a running schedule for `process`: takes at most one entry,
// when its due time (counted from the start of the pass) has come.
void timed_step(uint8_t* rdram, MipsContext* ctx, uint32_t process, const Schedule& s);

// The extra display object: created under listed part `part` of the
// character from `descriptor` when option word a is set; its model record
// gets entry 0 of model-table id `table_id` at scale 5.0.
struct Extra {
    uint32_t descriptor, object_word, option_a, option_b;
    uint32_t part;
    uint32_t table_id;
};

// The extra handler: waits for the model (goes to `self`), then creates the
// extra object (with option word a clear: clears the object word and option
// word b) and goes to `next`.
void extra_handler(uint8_t* rdram, MipsContext* ctx, const Extra& e, uint32_t process, uint32_t objects, uint32_t self,
                   uint32_t next);

// The main handler's step: the extra object's visibility byte follows the low
// byte of option word b while option word a is set.
void extra_visibility(uint8_t* rdram, MipsContext* ctx, const Extra& e);

// The fade step (process listed at the object array): the start-busy word
// stays 1 until the parts fade reports its end, then becomes 0.
void fade_step(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t busy_word);

// Gives part `part` of the listed objects entry `entry` of model-table id
// `table_id` (model record word +0x28) with the header's two resource ids
// (u16 +0x00 and +0x2C).
void give_part_entry(uint8_t* rdram, MipsContext* ctx, uint32_t part, uint32_t table_id, uint32_t entry);

}  // namespace game::scene_script::scene_actor_steps
