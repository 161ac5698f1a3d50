// Event-list steps and arrivals of the scene-script engine.
//
// Without a timeline a phase is driven by its event list: a fixed sequence of
// 32-byte steps for the running timeline and phase, each either timed (it ends
// when scene time reaches the step's time) or a barrier. A barrier names, per
// channel, the state at which each listed entry stops: when an entry's
// callback returns that state, its arrival is recorded and the state is not
// stored. Once every listed entry has arrived the barrier states are written
// all at once, the step index moves on and the arrivals are forgotten. The
// last step has the kind -1.
#include "game/kit.h"
#include "scene_script/channels/scene_channel.h"
#include "scene_script/timers/named_records.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_event_steps_detail {

namespace ss = ::sym::scene_script;

inline constexpr uint32_t kChannels = SceneChannel::kCount;
inline constexpr uint32_t kEntries = SceneChannel::kEntries;

// An event step: the address of its nine barrier lists (or 0), its kind, the
// number of barrier positions to count, its time (u64 microseconds) and the
// channel mask of the completeness test.
inline constexpr uint32_t kStepSize = 32;
inline constexpr uint32_t kStepBarriers = 0x00, kStepKind = 0x04, kStepArrivals = 0x08;
inline constexpr uint32_t kStepTime = 0x10, kStepMask = 0x18;
inline constexpr int32_t kKindEnd = -1;
inline constexpr int32_t kListEnd = -1;  // ends a channel's barrier list

// The arrival table: 32 records {channel, entry, mark}; a free record holds
// -1 in both name words.
inline constexpr uint32_t kArrivals = 32, kArrivalSize = 12;
inline constexpr uint32_t kArrivalChannel = 0x0, kArrivalEntry = 0x4, kArrivalMark = 0x8;
inline constexpr uint32_t kFree = named_records::kFreeName;

// The step array of (t, p), or 0.
inline uint32_t step_array(const Guest& g, uint32_t t, uint32_t p) {
    return g.u32(g.u32(ss::scene_event_list_table + 4 * t) + 4 * p);
}

inline uint32_t current_step(const Guest& g, uint32_t t, uint32_t p) {
    return step_array(g, t, p) + kStepSize * g.u32(ss::event_step_index);
}

inline constexpr named_records::Table kArrivalTable{ss::scene_arrival_table, kArrivals, kArrivalSize};

inline uint32_t arrival(uint32_t i) { return kArrivalTable.record(i); }

using named_records::in_use;

// The first record holding (c, e), or 0.
inline uint32_t find_arrival(const Guest& g, uint32_t c, uint32_t e) {
    return named_records::find(g, kArrivalTable, c, e);
}

inline void free_arrival(const Guest& g, uint32_t r) {
    named_records::free_name(g, r);
    g.w32(r + kArrivalMark, 0);
}

inline void set_mark(uint8_t* rdram, MipsContext* ctx, uint32_t mark) {
    Guest g(rdram, ctx);
    const uint32_t r = find_arrival(g, g.a0(), g.a1());
    if (r != 0) g.w32(r + kArrivalMark, mark);
}

}  // namespace scene_event_steps_detail

void scene_arrivals_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kArrivals; i++) free_arrival(g, arrival(i));
    g.w32(ss::arrival_count, 0);
}

// Records the arrival of (a0 channel, a1 entry) in the first free record;
// nothing when the table is full. It does not look for the pair first.
void scene_arrival_add(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kArrivals; i++) {
        const uint32_t r = arrival(i);
        if (g.u32(r + kArrivalChannel) != kFree) continue;
        g.w32(r + kArrivalChannel, g.a0());
        g.w32(r + kArrivalEntry, g.a1());
        g.w32(r + kArrivalMark, 0);
        g.w32(ss::arrival_count, g.u32(ss::arrival_count) + 1);
        return;
    }
}

void scene_arrival_remove(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    const uint32_t r = find_arrival(g, g.a0(), g.a1());
    if (r == 0) return;
    free_arrival(g, r);
    g.w32(ss::arrival_count, g.u32(ss::arrival_count) - 1);
}

void scene_arrival_mark(uint8_t* rdram, MipsContext* ctx) { scene_event_steps_detail::set_mark(rdram, ctx, 1); }

void scene_arrival_unmark(uint8_t* rdram, MipsContext* ctx) { scene_event_steps_detail::set_mark(rdram, ctx, 0); }

// 1 when every record in use is marked (also when none is in use).
void scene_arrivals_all_marked(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kArrivals; i++) {
        const uint32_t r = arrival(i);
        if (in_use(g, r) && g.u32(r + kArrivalMark) == 0) {
            g.ret(0);
            return;
        }
    }
    g.ret(1);
}

void scene_arrivals_any(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    g.ret64(g.u32(ss::arrival_count) != 0 ? uint64_t{1} << 32 : 0);
}

void scene_arrival_exists(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    g.ret(find_arrival(g, g.a0(), g.a1()) != 0 ? 1u : 0u);
}

void scene_arrival_count(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    g.ret(g.u32(ss::arrival_count));
}

void scene_event_steps_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    g.w32(ss::event_step_index, 0);
}

void scene_event_step_index(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    g.ret(g.u32(ss::event_step_index));
}

void scene_event_step_advance(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    g.w32(ss::event_step_index, g.u32(ss::event_step_index) + 1);
}

// The accessors of the current step below take a0 = timeline, a1 = phase.
void scene_event_list_present(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    g.ret(step_array(g, g.a0(), g.a1()) != 0 ? 1u : 0u);
}

void scene_event_step_kind(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    g.ret(g.u32(current_step(g, g.a0(), g.a1()) + kStepKind));
}

void scene_event_step_time(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    g.ret64(g.u64(current_step(g, g.a0(), g.a1()) + kStepTime));
}

void scene_event_step_mask(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    g.ret(g.u32(current_step(g, g.a0(), g.a1()) + kStepMask));
}

// a0 result word, a1 timeline, a2 phase, a3 channel, stack: entry, new state.
// 1 (and the step's kind in the result word) when the new state is the
// entry's barrier state in the current step. An entry at or beyond the end of
// its channel's list, or outside the channels' entries, has none.
void scene_event_step_match(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    const uint32_t c = g.a3();
    const uint32_t e = g.arg(4);
    const int32_t state = static_cast<int32_t>(g.arg(5));
    g.ret(0);
    const uint32_t steps = step_array(g, g.a1(), g.a2());
    if (steps == 0 || c >= kChannels || e >= kEntries) return;
    const uint32_t step = steps + kStepSize * g.u32(ss::event_step_index);
    const uint32_t lists = g.u32(step + kStepBarriers);
    if (lists == 0) return;
    const uint32_t list = g.u32(lists + 4 * c);
    if (list == 0) return;
    for (uint32_t i = 0; i <= e; i++) {
        if (g.s32(list + 4 * i) == kListEnd) return;
    }
    if (g.s32(list + 4 * e) != state) return;
    g.w32(g.a0(), g.u32(step + kStepKind));
    g.ret(1);
}

// 1 when every barrier position over the channels of the step's mask has
// arrived and their number equals the step's arrival count.
void scene_event_step_complete(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    const uint32_t steps = step_array(g, g.a0(), g.a1());
    const uint32_t step = steps + kStepSize * g.u32(ss::event_step_index);
    if (steps == 0 || g.u32(step + kStepBarriers) == 0) {
        g.ret(0);
        return;
    }
    const uint32_t lists = g.u32(step + kStepBarriers);
    const uint32_t mask = g.u32(step + kStepMask);
    int32_t counted = 0;
    for (uint32_t c = 0; c < kChannels; c++) {
        const uint32_t list = g.u32(lists + 4 * c);
        if (list == 0 || ((mask >> c) & 1) == 0) continue;
        for (uint32_t e = 0; g.s32(list + 4 * e) != kListEnd; e++) {
            counted++;
            if (call(rdram, ctx, ss::scene_arrival_exists, c, e) == 0) {
                g.ret(0);
                return;
            }
        }
    }
    g.ret(counted == g.s32(step + kStepArrivals) ? 1u : 0u);
}

// a0 timeline, a1 phase, a2 the nine channel pointers: stores every barrier
// state of the current step as the state word of its entry (channels outside
// the step's mask too). Values past a channel's 20 entries are not stored.
void scene_event_step_apply(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_event_steps_detail;
    Guest g(rdram, ctx);
    const uint32_t steps = step_array(g, g.a0(), g.a1());
    if (steps == 0) return;
    const uint32_t step = steps + kStepSize * g.u32(ss::event_step_index);
    const uint32_t lists = g.u32(step + kStepBarriers);
    if (g.s32(step + kStepKind) == kKindEnd || lists == 0) return;
    const uint32_t channels = g.a2();
    for (uint32_t c = 0; c < kChannels; c++) {
        const uint32_t list = g.u32(lists + 4 * c);
        if (list == 0) continue;
        const uint32_t record = g.u32(channels + 4 * c);
        for (uint32_t e = 0; e < kEntries && g.s32(list + 4 * e) != kListEnd; e++) {
            g.w32(record + SceneChannel::entry(e) + SceneChannelEntry::kState, g.u32(list + 4 * e));
        }
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_arrivals_init, 0x5C),
    QV_FN(scene_arrival_add, 0x74),
    QV_FN(scene_arrival_remove, 0x7C),
    QV_FN(scene_arrival_mark, 0x44),
    QV_FN(scene_arrival_unmark, 0x44),
    QV_FN(scene_arrivals_all_marked, 0x68),
    QV_FN(scene_arrivals_any, 0x24),
    QV_FN(scene_arrival_exists, 0xA8),
    QV_FN(scene_arrival_count, 0x38),
    QV_FN(scene_event_steps_init, 0xC),
    QV_FN(scene_event_step_index, 0xC),
    QV_FN(scene_event_step_advance, 0x18),
    QV_FN(scene_event_list_present, 0x24),
    QV_FN(scene_event_step_kind, 0x34),
    QV_FN(scene_event_step_time, 0x38),
    QV_FN(scene_event_step_mask, 0x34),
    QV_FN(scene_event_step_match, 0xC8),
    QV_FN(scene_event_step_complete, 0x1B0),
    QV_FN(scene_event_step_apply, 0xE4))
// clang-format on

}  // namespace game::scene_script
