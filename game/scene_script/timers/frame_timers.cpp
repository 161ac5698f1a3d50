// Frame timers: up to 32 timers named by a class word and a key word that
// count the engine's scene frames (the frame counter the engine raises once
// per frame and resets whenever it restarts the scene clock).
#include "game/kit.h"
#include "scene_script/timers/named_records.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace frame_timers_detail {

using named_records::kFreeName;
using named_records::named;

constexpr uint32_t kRecords = 32, kRecordSize = 12;
constexpr uint32_t kClass = 0x00, kKey = 0x04, kStartFrame = 0x08;
constexpr named_records::Table kTable{sym::scene_script::scene_frame_timer_table, kRecords, kRecordSize};

constexpr uint32_t record(uint32_t i) { return kTable.record(i); }

uint32_t find(const Guest& g, uint32_t cls, uint32_t key) { return named_records::find(g, kTable, cls, key); }

void clear(const Guest& g, uint32_t rec) {
    named_records::free_name(g, rec);
    g.w32(rec + kStartFrame, 0);
}

// Frames since the record's start, as a wrapping 32-bit difference.
uint32_t elapsed(const Guest& g, uint32_t rec) {
    return g.u32(sym::scene_script::frame_count) - g.u32(rec + kStartFrame);
}

}  // namespace frame_timers_detail

// Frees every record and zeroes the count.
void scene_frame_timers_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace frame_timers_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kRecords; i++) clear(g, record(i));
    g.w32(sym::scene_script::scene_frame_timer_count, 0);
}

// a0 class, a1 key: starts a timer in the first free record, at the current
// frame. A running timer of the same name is not looked for: it keeps its
// record. With every record in use the start is ignored.
void scene_frame_timer_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace frame_timers_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kRecords; i++) {
        const uint32_t rec = record(i);
        if (!named(g, rec, kFreeName, kFreeName)) continue;
        g.w32(rec + kClass, g.a0());
        g.w32(rec + kKey, g.a1());
        g.w32(sym::scene_script::scene_frame_timer_count, g.u32(sym::scene_script::scene_frame_timer_count) + 1);
        g.w32(rec + kStartFrame, g.u32(sym::scene_script::frame_count));
        return;
    }
}

// a0 class, a1 key, a2 frames: -> 1 when the timer has run at least a2 frames
// (unsigned); 0 for a name without a record.
void scene_frame_timer_reached(uint8_t* rdram, MipsContext* ctx) {
    using namespace frame_timers_detail;
    Guest g(rdram, ctx);
    const uint32_t rec = find(g, g.a0(), g.a1());
    g.ret(rec != 0 && elapsed(g, rec) >= g.a2() ? 1 : 0);
}

// a0 class, a1 key: frees the timer's record and lowers the count; a name
// without a record changes nothing.
void scene_frame_timer_stop(uint8_t* rdram, MipsContext* ctx) {
    using namespace frame_timers_detail;
    Guest g(rdram, ctx);
    const uint32_t rec = find(g, g.a0(), g.a1());
    if (rec == 0) return;
    clear(g, rec);
    g.w32(sym::scene_script::scene_frame_timer_count, g.u32(sym::scene_script::scene_frame_timer_count) - 1);
}

// a0 class, a1 key: v0 = frames since the timer's start; 0 for a name
// without a record.
void scene_frame_timer_elapsed(uint8_t* rdram, MipsContext* ctx) {
    using namespace frame_timers_detail;
    Guest g(rdram, ctx);
    const uint32_t rec = find(g, g.a0(), g.a1());
    g.ret(rec == 0 ? 0 : elapsed(g, rec));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_frame_timers_init, 0x58),
    QV_FN(scene_frame_timer_start, 0x88),
    QV_FN(scene_frame_timer_reached, 0x50),
    QV_FN(scene_frame_timer_stop, 0x5C),
    QV_FN(scene_frame_timer_elapsed, 0x48))
// clang-format on

}  // namespace game::scene_script
