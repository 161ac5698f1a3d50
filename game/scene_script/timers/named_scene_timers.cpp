// Named scene timers: up to 32 wall-clock timers, each named by a class word
// and a key word, for the area overlays, the scene library and the engine's
// timed objects. They run on the OS clock, not on the scene clock, so they
// keep running while the scene's pause prompt holds the scene clock.
#include "boot/os/os_calls.h"
#include "game/kit.h"
#include "scene_script/timers/named_records.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace named_scene_timers_detail {

using named_records::kFreeName;
using named_records::named;

constexpr uint32_t kRecords = 32, kRecordSize = 16;
constexpr uint32_t kClass = 0x00, kKey = 0x04;
constexpr uint32_t kStart = 0x08;  // u64 OS count, high word first
constexpr named_records::Table kTable{sym::scene_script::scene_timer_table, kRecords, kRecordSize};

constexpr uint32_t record(uint32_t i) { return kTable.record(i); }

uint32_t find(const Guest& g, uint32_t cls, uint32_t key) { return named_records::find(g, kTable, cls, key); }

void clear(const Guest& g, uint32_t rec) {
    named_records::free_name(g, rec);
    g.w64(rec + kStart, 0);
}

// Microseconds since the record's start: (now - start) * 64 / 3000, unsigned
// and wrapping, through the runtime's 64-bit helpers.
uint64_t elapsed_us(uint8_t* rdram, MipsContext* ctx, uint32_t rec) {
    Guest g(rdram, ctx);
    const uint64_t start = g.u64(rec + kStart);
    const uint64_t counts = boot::os::get_time(rdram, ctx) - start;
    return boot::os::counts_to_microseconds(rdram, ctx, counts);
}

}  // namespace named_scene_timers_detail

// Frees every record and zeroes the count.
void scene_timers_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace named_scene_timers_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kRecords; i++) clear(g, record(i));
    g.w32(sym::scene_script::scene_timer_count, 0);
}

// a0 class, a1 key: restarts the timer when its record lies among the first
// count records, else starts it in the first free record. With every record
// in use the start is ignored.
void scene_timer_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace named_scene_timers_detail;
    Guest g(rdram, ctx);
    const uint32_t cls = g.a0(), key = g.a1();
    const int32_t used = g.s32(sym::scene_script::scene_timer_count);
    for (int32_t i = 0; i < used; i++) {
        const uint32_t rec = record(static_cast<uint32_t>(i));
        if (named(g, rec, cls, key)) {
            g.w64(rec + kStart, boot::os::get_time(rdram, ctx));
            return;
        }
    }
    for (uint32_t i = 0; i < kRecords; i++) {
        const uint32_t rec = record(i);
        if (!named(g, rec, kFreeName, kFreeName)) continue;
        g.w32(rec + kClass, cls);
        g.w32(rec + kKey, key);
        g.w64(rec + kStart, boot::os::get_time(rdram, ctx));
        g.w32(sym::scene_script::scene_timer_count, g.u32(sym::scene_script::scene_timer_count) + 1);
        return;
    }
}

// a0 class, a1 key, a2 duration (float bits): -> 1 when the timer has run at
// least the duration scaled by the engine's time constant, in microseconds.
// A name without a record answers 0.
void scene_timer_elapsed_at_least(uint8_t* rdram, MipsContext* ctx) {
    using namespace named_scene_timers_detail;
    Guest g(rdram, ctx);
    const uint32_t rec = find(g, g.a0(), g.a1());
    const float duration = bits_f32(g.a2());
    if (rec == 0) {
        g.ret(0);
        return;
    }
    const uint64_t elapsed = elapsed_us(rdram, ctx, rec);
    const double scaled = g.D(sym::scene_script::scene_timer_unit) * static_cast<double>(duration);
    const uint64_t threshold = GuestCall(rdram, ctx).d12(scaled).call(sym::d_to_u64).v64();
    g.ret(elapsed >= threshold ? 1 : 0);
}

// a0 class, a1 key: frees the timer's record and lowers the count; a name
// without a record changes nothing.
void scene_timer_stop(uint8_t* rdram, MipsContext* ctx) {
    using namespace named_scene_timers_detail;
    Guest g(rdram, ctx);
    const uint32_t rec = find(g, g.a0(), g.a1());
    if (rec == 0) return;
    clear(g, rec);
    g.w32(sym::scene_script::scene_timer_count, g.u32(sym::scene_script::scene_timer_count) - 1);
}

// a0 class, a1 key: v0:v1 = microseconds since the timer's start; 0 for a
// name without a record.
void scene_timer_elapsed_us(uint8_t* rdram, MipsContext* ctx) {
    using namespace named_scene_timers_detail;
    Guest g(rdram, ctx);
    const uint32_t rec = find(g, g.a0(), g.a1());
    g.ret64(rec == 0 ? 0 : elapsed_us(rdram, ctx, rec));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_timers_init, 0x88),
    QV_FN(scene_timer_start, 0xE0),
    QV_FN(scene_timer_elapsed_at_least, 0xCC),
    QV_FN(scene_timer_stop, 0x68),
    QV_FN(scene_timer_elapsed_us, 0x90))
// clang-format on

}  // namespace game::scene_script
