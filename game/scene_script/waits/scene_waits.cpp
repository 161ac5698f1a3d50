// Tools with which the area overlays' callbacks coordinate the entries of the
// scene channels: the wait list (a list of channel, entry and state conditions
// that is polled until every listed entry has reached its state), two direct
// tests of one entry's state word, and nine scene signals that one callback
// raises and another takes.
#include "game/kit.h"
#include "scene_script/timers/named_records.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_waits_detail {

namespace ss = sym::scene_script;

inline constexpr uint32_t kWaitSlots = 32;
inline constexpr uint32_t kSlotSize = 16;
inline constexpr uint32_t kSlotChannel = 0x00;
inline constexpr uint32_t kSlotEntry = 0x04;
inline constexpr uint32_t kSlotState = 0x08;
inline constexpr uint32_t kSlotDone = 0x0C;
inline constexpr uint32_t kFree = named_records::kFreeName;
inline constexpr uint32_t kConditionSize = 12;

inline constexpr uint32_t kEntries = 20;
inline constexpr uint32_t kEntryStates = 0x0C;  // state word of entry 0 in a channel record
inline constexpr uint32_t kEntrySize = 24;

inline constexpr uint32_t kSignals = 9;

constexpr named_records::Table kWaitTable{ss::scene_wait_table, kWaitSlots, kSlotSize};

uint32_t slot(uint32_t i) { return kWaitTable.record(i); }

bool in_use(const Guest& g, uint32_t i) { return named_records::in_use(g, slot(i)); }

// The state word of entry e of channel c, or false for a channel or an entry
// that does not exist (nothing is read then).
bool entry_state(uint8_t* rdram, MipsContext* ctx, uint32_t channel, uint32_t entry, int32_t* state) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 4);
    g.w32(frame.addr(), 0);
    if (call(rdram, ctx, ss::scene_channel_lookup, channel, frame.addr()) == 0) return false;
    if (entry >= kEntries) return false;
    *state = g.s32(g.u32(frame.addr()) + kEntryStates + kEntrySize * entry);
    return true;
}

void set_done(uint8_t* rdram, MipsContext* ctx, uint32_t done) {
    Guest g(rdram, ctx);
    const uint32_t rec = named_records::find(g, kWaitTable, g.a0(), g.a1());
    if (rec != 0) g.w32(rec + kSlotDone, done);
}

uint32_t signal(uint32_t i) { return ss::scene_signal_flags + 4 * i; }

}  // namespace scene_waits_detail

// Channel-state tests. A channel outside 0 to 8 or an entry outside 0 to 19
// answers 0.

// (channel, entry, state) 1 when the entry's state is the state or the one after.
void scene_channel_state_reached(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t channel = g.a0(), entry = g.a1();
    const uint32_t awaited = g.a2();
    int32_t s = 0;
    if (!scene_waits_detail::entry_state(rdram, ctx, channel, entry, &s)) {
        g.ret(0);
        return;
    }
    const uint32_t state = static_cast<uint32_t>(s);
    g.ret(state == awaited || state == awaited + 1 ? 1 : 0);
}

// (channel, entry, state) 1 when the entry's state is at most the state, signed.
void scene_channel_state_at_most(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t channel = g.a0(), entry = g.a1();
    const int32_t limit = static_cast<int32_t>(g.a2());
    int32_t s = 0;
    if (!scene_waits_detail::entry_state(rdram, ctx, channel, entry, &s)) {
        g.ret(0);
        return;
    }
    g.ret(s <= limit ? 1 : 0);
}

// The wait list.

void scene_wait_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_waits_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < d::kWaitSlots; i++) {
        named_records::free_name(g, d::slot(i));
        g.w32(d::slot(i) + d::kSlotState, d::kFree);
        g.w32(d::slot(i) + d::kSlotDone, 0);
    }
    g.w32(sym::scene_script::wait_count, 0);
}

void scene_wait_clear(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::scene_script::scene_wait_init);
    Guest(rdram, ctx).ret(1);
}

// (n, conditions) Slots 0 to n-1 take the n conditions {channel, entry,
// state}, not done. Later slots keep what they held. A list longer than the
// table keeps its first 32 conditions.
void scene_wait_set(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_waits_detail;
    Guest g(rdram, ctx);
    int32_t n = static_cast<int32_t>(g.a0());
    const uint32_t list = g.a1();
    if (n > static_cast<int32_t>(d::kWaitSlots)) n = d::kWaitSlots;
    for (int32_t i = 0; i < n; i++) {
        const uint32_t from = list + d::kConditionSize * i;
        g.w32(d::slot(i) + d::kSlotChannel, g.u32(from + 0));
        g.w32(d::slot(i) + d::kSlotEntry, g.u32(from + 4));
        g.w32(d::slot(i) + d::kSlotState, g.u32(from + 8));
        g.w32(d::slot(i) + d::kSlotDone, 0);
    }
    g.w32(sym::scene_script::wait_count, static_cast<uint32_t>(n));
    g.ret(1);
}

// (n, n states in the following argument words) The awaited state of slot i
// becomes the i-th state; v0 = whether slot n-1's entry is at most its new
// state. Nothing changes for n <= 0 (v0 = 0); beyond 32 the first 32 slots
// take theirs.
void scene_wait_retarget(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_waits_detail;
    Guest g(rdram, ctx);
    int32_t n = static_cast<int32_t>(g.a0());
    if (n <= 0) {
        g.ret(0);
        return;
    }
    if (n > static_cast<int32_t>(d::kWaitSlots)) n = d::kWaitSlots;
    for (int32_t i = 0; i < n; i++) g.w32(d::slot(i) + d::kSlotState, g.arg(1 + i));
    const uint32_t last = d::slot(n - 1);
    g.ret(call(rdram, ctx, sym::scene_script::scene_channel_state_at_most, g.u32(last + d::kSlotChannel),
               g.u32(last + d::kSlotEntry), g.u32(last + d::kSlotState)));
}

// (channel, entry) Marks the first slot holding the pair done.
void scene_wait_mark(uint8_t* rdram, MipsContext* ctx) { scene_waits_detail::set_done(rdram, ctx, 1); }

void scene_wait_unmark(uint8_t* rdram, MipsContext* ctx) { scene_waits_detail::set_done(rdram, ctx, 0); }

// 1 when every slot in use is marked done (also when none is in use).
void scene_wait_all_marked(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_waits_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < d::kWaitSlots; i++) {
        if (d::in_use(g, i) && g.u32(d::slot(i) + d::kSlotDone) == 0) {
            g.ret(0);
            return;
        }
    }
    g.ret(1);
}

// 0 for an empty list; else 1 when every slot in use (all 32, not only the
// last list's) has its entry at the awaited state or the one after.
void scene_wait_all_done(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_waits_detail;
    Guest g(rdram, ctx);
    if (g.u32(sym::scene_script::wait_count) == 0) {
        g.ret(0);
        return;
    }
    uint32_t result = 1;
    for (uint32_t i = 0; i < d::kWaitSlots; i++) {
        if (!d::in_use(g, i)) continue;
        result &= call(rdram, ctx, sym::scene_script::scene_channel_state_reached, g.u32(d::slot(i) + d::kSlotChannel),
                       g.u32(d::slot(i) + d::kSlotEntry), g.u32(d::slot(i) + d::kSlotState));
    }
    g.ret(result);
}

void scene_wait_any(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::wait_count) != 0 ? 1 : 0);
    ctx->r3 = 0;
}

// (channel, entry) 1 when a slot holds the pair.
void scene_wait_contains(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_waits_detail;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < d::kWaitSlots; i++) {
        if (g.u32(d::slot(i) + d::kSlotChannel) == g.a0() && g.u32(d::slot(i) + d::kSlotEntry) == g.a1()) {
            g.ret(1);
            return;
        }
    }
    g.ret(0);
}

void scene_wait_count(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::wait_count));
}

// Scene signals. An index outside 0 to 8 names no flag: setting or clearing
// it does nothing and taking it answers 0.

void scene_signals_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < scene_waits_detail::kSignals; i++) g.w32(scene_waits_detail::signal(i), 0);
}

void scene_signal_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.a0() < scene_waits_detail::kSignals) g.w32(scene_waits_detail::signal(g.a0()), 1);
}

void scene_signal_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.a0() < scene_waits_detail::kSignals) g.w32(scene_waits_detail::signal(g.a0()), 0);
}

// (index) v0 = the flag; a set flag is cleared.
void scene_signal_take(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.a0() >= scene_waits_detail::kSignals) {
        g.ret(0);
        return;
    }
    const uint32_t flag = scene_waits_detail::signal(g.a0());
    const uint32_t v = g.u32(flag);
    if (v != 0) g.w32(flag, 0);
    g.ret(v);
}

// (mask of flags 0 to 8) 1 when every selected flag is set, and then they are
// all cleared; else 0 and nothing changes.
void scene_signals_take_all(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_waits_detail;
    Guest g(rdram, ctx);
    const uint32_t mask = g.a0();
    uint32_t all = 1;
    for (uint32_t i = 0; i < d::kSignals; i++) {
        if (mask & (1u << i)) all &= g.u32(d::signal(i));
    }
    if (all != 0) {
        for (uint32_t i = 0; i < d::kSignals; i++) {
            if (mask & (1u << i)) g.w32(d::signal(i), 0);
        }
    }
    g.ret(all);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_signals_init, 0x38),
    QV_FN(scene_signal_set, 0x18),
    QV_FN(scene_signal_clear, 0x14),
    QV_FN(scene_signal_take, 0x28),
    QV_FN(scene_signals_take_all, 0xD4),
    QV_FN(scene_wait_init, 0x6C),
    QV_FN(scene_wait_set, 0xA8),
    QV_FN(scene_wait_clear, 0x24),
    QV_FN(scene_wait_retarget, 0x94),
    QV_FN(scene_wait_mark, 0x44),
    QV_FN(scene_wait_unmark, 0x44),
    QV_FN(scene_wait_all_marked, 0x68),
    QV_FN(scene_wait_all_done, 0x9C),
    QV_FN(scene_wait_any, 0x24),
    QV_FN(scene_wait_contains, 0xA8),
    QV_FN(scene_wait_count, 0xC),
    QV_FN(scene_channel_state_reached, 0x60),
    QV_FN(scene_channel_state_at_most, 0x70))
// clang-format on

}  // namespace game::scene_script
