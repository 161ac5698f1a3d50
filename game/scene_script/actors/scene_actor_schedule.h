// Pieces some scene actor modules add to the common core: a timed schedule
// that rebinds one image word of the character's model when each entry of a
// table falls due on the scene clock (after the last entry a new pass
// begins), and a prop object hung under part 12 of the character.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::scene_script::scene_actor_schedule {

// One image binding: model_bind_word40 or model_bind_word44 (fn) of entry
// `entry` of model-table id `id`; fn 0 binds nothing.
struct Bind {
    uint32_t fn = 0, id = 0, entry = 0;
};

struct Schedule {
    uint32_t process_word;
    uint32_t timed_word;
    uint32_t start;  // unsigned 64-bit scene time, high word first
    uint32_t index;
    uint32_t table;  // entries of 8 bytes: float due time, s32 mode
    uint32_t count;
    uint32_t unit;              // double: the elapsed microseconds are divided by it
    Bind modes[3];              // modes 0, 1 and 2; any other mode binds nothing
    Bind off;                   // bound on the process word when the schedule is switched off
    uint32_t last_started = 0;  // 0: the module keeps no such word
    uint32_t last_started_value = 0;
};

// A schedule whose modes 0, 1 and 2 bind entries rest, rest + 1 and rest + 2
// of model-table id `id` through `fn`, and whose switch-off binds `rest`.
constexpr Schedule consecutive_modes(uint32_t process_word, uint32_t timed_word, uint32_t start, uint32_t index,
                                     uint32_t table, uint32_t count, uint32_t unit, uint32_t fn, uint32_t id,
                                     uint32_t rest) {
    return {process_word,  timed_word, start, index,
            table,         count,      unit,  {{fn, id, rest}, {fn, id, rest + 1}, {fn, id, rest + 2}},
            {fn, id, rest}};
}

// set_timed (a0 on or off): on restarts the pass at entry 0 now (and writes
// the last-started word); off binds the rest image at once.
void set_timed(uint8_t* rdram, MipsContext* ctx, const Schedule& s);
// timed_step (a0 process): takes at most one due entry this frame.
void timed_step(uint8_t* rdram, MipsContext* ctx, const Schedule& s);

struct Prop {
    uint32_t self, main_handler;
    uint32_t descriptor, prop_word, option_a, option_b;
    uint32_t table_id, entry;
    float factor;
};

// The prop handler (a0 process, a1 object list): waits for the model, then
// creates the prop object under part 12 when option a is set (or clears the
// prop word and option b) and goes to the main handler.
void prop_handler(uint8_t* rdram, MipsContext* ctx, const Prop& p);
// The main handler's prop byte: while option a is set, the prop's visibility
// byte follows the low byte of option b.
void prop_byte(uint8_t* rdram, MipsContext* ctx, const Prop& p);

}  // namespace game::scene_script::scene_actor_schedule
