// The timed image schedule of scene actor modules 06, 07, 10 and 11: while it
// runs, one image word of the actor's model record is rebound to the image of
// each table entry when the entry falls due on the scene clock; after the
// 15th entry a new pass begins.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script::scene_actor_timed_schedule {

// The words of one module's schedule and the binding it makes: mode m (0 to
// 2) binds model-table entry `rest_entry + m` of `table_id` through
// `bind_routine`; switching the schedule off binds `rest_entry`.
struct Schedule {
    uint32_t timed_word;
    uint32_t table;      // 15 entries {float due time, s32 mode}
    uint32_t time_unit;  // double dividing the elapsed microseconds
    uint32_t start;      // u64 scene time of the pass, high word first
    uint32_t index;      // s32 number of the next entry
    uint32_t bind_routine;
    uint32_t table_id;
    uint32_t rest_entry;
};

namespace scene_actor_timed_schedule_detail {
inline constexpr uint32_t kEntries = 15, kEntrySize = 8, kEntryMode = 4, kBindModes = 3;

inline uint64_t scene_now(uint8_t* rdram, MipsContext* ctx) {
    return GuestCall(rdram, ctx).call(sym::scene_script::scene_clock_elapsed_us).v64();
}
}  // namespace scene_actor_timed_schedule_detail

// set_timed (a0 on/off): on restarts the pass at entry 0 now; off puts the
// rest image back on the module's process at once.
inline void set_timed(uint8_t* rdram, MipsContext* ctx, const Schedule& s, uint32_t process_word) {
    using namespace scene_actor_timed_schedule_detail;
    const Guest g(rdram, ctx);
    const uint32_t on = g.a0();
    g.w32(s.timed_word, on);
    if (on != 0) {
        g.w64(s.start, scene_now(rdram, ctx));
        g.w32(s.index, 0);
        return;
    }
    call(rdram, ctx, s.bind_routine, g.u32(process_word), s.table_id, s.rest_entry);
}

// One frame: takes at most one entry, the next one, once its due time (from
// the start of the pass) has come.
inline void timed_step(uint8_t* rdram, MipsContext* ctx, const Schedule& s, uint32_t process) {
    using namespace scene_actor_timed_schedule_detail;
    const Guest g(rdram, ctx);
    const uint64_t elapsed = scene_now(rdram, ctx) - g.u64(s.start);
    const double t = GuestCall(rdram, ctx).a64(0, elapsed).call(sym::u64_to_double).d0() / g.f64(s.time_unit);
    const uint32_t index = g.u32(s.index);
    const uint32_t entry = s.table + kEntrySize * index;
    if (t < static_cast<double>(g.f32(entry))) return;
    const uint32_t mode = g.u32(entry + kEntryMode);
    if (mode < kBindModes) call(rdram, ctx, s.bind_routine, process, s.table_id, s.rest_entry + mode);
    const uint32_t next = index + 1;
    if (next >= kEntries) g.w64(s.start, scene_now(rdram, ctx));
    g.w32(s.index, next % kEntries);
}

}  // namespace game::scene_script::scene_actor_timed_schedule
