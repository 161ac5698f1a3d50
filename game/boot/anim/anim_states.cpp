// Part animation states: gathering the distinct states of a model's parts,
// posing each state once, stepping its tick and writing the results back.
#include "anim_math.h"
#include "anim_records.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace game::boot {

using namespace anim;

namespace anim_states_detail {

// Clears a state table and sets every entry of its part map to "none".
inline void clear_table_and_map(uint8_t* rdram, MipsContext* ctx, uint32_t table, uint32_t map) {
    Guest g(rdram, ctx);
    game::call(rdram, ctx, sym::memory_clear, table, kMaxParts * anim_state::size);
    for (uint32_t i = 0; i < kMaxParts; i++) g.w16(map + 2 * i, kNoState);
}

// The tables hold 48 parts; parts beyond them are left out rather than
// written past the tables into the neighbouring buffers.
inline uint16_t table_parts(uint32_t part_count) {
    return static_cast<uint16_t>((part_count & 0xFFFF) < kMaxParts ? (part_count & 0xFFFF) : kMaxParts);
}

inline uint32_t part_state(const Guest& g, uint32_t parts, uint32_t i) {
    return g.u32(g.u32(parts + 4 * i) + display_object::model) + model_record::anim_request;
}

// Maps part i to its state in the table, appending the state when it is new.
// `count` is the guest address of the table's u16 count.
inline void collect_part(uint8_t* rdram, MipsContext* ctx, uint32_t parts, uint32_t i, uint32_t table, uint32_t map,
                         uint32_t count) {
    Guest g(rdram, ctx);
    const uint32_t state = part_state(g, parts, i);
    const uint16_t k = static_cast<uint16_t>(game::call(rdram, ctx, sym::anim_state_find, state, g.u16(count), table));
    g.w16(map + 2 * i, k);
    if (k == g.u16(count)) game::call(rdram, ctx, sym::anim_state_append, count, state, table);
}

}  // namespace anim_states_detail

// a0 = key anim_state, a1 = count, a2 = table. Index of the first entry with
// the key's tick, id and flags; the count when there is none.
void anim_state_find(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t key = g.a0();
    const uint16_t count = static_cast<uint16_t>(g.a1());
    const uint32_t table = g.a2();
    uint16_t i = 0;
    for (; i < count; i++) {
        const uint32_t e = table + i * anim_state::size;
        if (g.u16(e + anim_state::tick) == g.u16(key + anim_state::tick) &&
            g.u32(e + anim_state::id) == g.u32(key + anim_state::id) &&
            g.u16(e + anim_state::flags) == g.u16(key + anim_state::flags)) {
            break;
        }
    }
    g.ret(i);
}

// a0 = address of the u16 count, a1 = source anim_state, a2 = table.
void anim_state_append(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t count_addr = g.a0();
    const uint32_t source = g.a1();
    const uint16_t count = g.u16(count_addr);
    const uint32_t dest = g.a2() + count * anim_state::size;
    for (uint32_t k = 0; k < anim_state::size; k += 4) g.w32(dest + k, g.u32(source + k));
    g.w16(count_addr, count + 1);
}

// a0 = parts, a1 = part count, a2 = table, a3 = map, stack 4 = part mask
// (bit 0 = part 1). Returns the number of distinct states.
void anim_states_collect_masked(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t parts = g.a0();
    const uint16_t part_count = static_cast<uint16_t>(g.a1());
    const uint32_t table = g.a2();
    const uint32_t map = g.a3();
    uint32_t mask = g.arg(4);  // 32 bits: never past part 32
    anim_states_detail::clear_table_and_map(rdram, ctx, table, map);
    if (part_count < 2 || mask == 0) {
        g.ret(0);
        return;
    }
    GuestFrame frame(ctx, 8);
    const uint32_t count = frame.addr();
    g.w16(count, 0);
    for (uint32_t i = 1; i < part_count && mask != 0; i++, mask >>= 1) {
        if (mask & 1) anim_states_detail::collect_part(rdram, ctx, parts, i, table, map, count);
    }
    g.ret(g.u16(count));
}

// a0 = parts, a1 = part count, a2 = table, a3 = map. Part 1 is always taken.
// Returns the number of distinct states.
void anim_states_collect(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t parts = g.a0();
    const uint16_t part_count = anim_states_detail::table_parts(g.a1());
    const uint32_t table = g.a2();
    const uint32_t map = g.a3();
    anim_states_detail::clear_table_and_map(rdram, ctx, table, map);
    GuestFrame frame(ctx, 8);
    const uint32_t count = frame.addr();
    g.w16(count, 0);
    g.w16(map + 2, 0);
    game::call(rdram, ctx, sym::anim_state_append, count, anim_states_detail::part_state(g, parts, 1), table);
    for (uint32_t i = 2; i < part_count; i++) {
        anim_states_detail::collect_part(rdram, ctx, parts, i, table, map, count);
    }
    g.ret(g.u16(count));
}

// a0 = parts, a1 = part count, a2 = table, a3 = map, stack 4-6 = anim_state by
// value. The table holds that state alone and every part maps to it.
void anim_states_single(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint16_t part_count = anim_states_detail::table_parts(g.a1());
    const uint32_t table = g.a2();
    const uint32_t map = g.a3();
    const uint32_t words[3] = {g.arg(4), g.arg(5), g.arg(6)};
    anim_states_detail::clear_table_and_map(rdram, ctx, table, map);
    GuestFrame frame(ctx, 16);
    const uint32_t count = frame.addr();
    const uint32_t state = frame.addr(4);
    for (uint32_t k = 0; k < 3; k++) g.w32(state + 4 * k, words[k]);
    g.w16(count, 0);
    game::call(rdram, ctx, sym::anim_state_append, count, state, table);
    for (uint32_t i = 1; i < part_count; i++) g.w16(map + 2 * i, 0);
    g.ret(1);
}

// a0 = state index u, a1 = parts, a2 = part count, a3 = part-state map;
// stack 4 = state table, 5 = pose table, 6 = u16 out (length word), 7 = u16
// out (last tick). Poses the parts of state u; returns the usable part count.
void anim_state_pose(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint16_t u = static_cast<uint16_t>(g.a0());
    const uint32_t parts = g.a1();
    const uint32_t part_count = g.a2();
    const uint32_t map = g.a3();
    const uint32_t table = g.arg(4);
    const uint32_t pose_table = g.arg(5);
    const uint32_t length_out = g.arg(6);
    const uint32_t last_out = g.arg(7);

    const uint32_t entry = table + u * anim_state::size;
    const uint32_t id = g.u32(entry + anim_state::id);
    const uint32_t tick_flags = g.u32(entry + anim_state::tick);
    const uint32_t time_scale = g.u32(entry + anim_state::time_scale);

    GuestFrame frame(ctx, 8);
    const uint32_t position_addr = frame.addr(0);
    const uint32_t fraction_addr = frame.addr(4);
    GuestCall c(rdram, ctx);
    c.a(0, entry).a(1, position_addr).a(2, fraction_addr).a(3, length_out).stack(4, last_out);
    c.call(sym::anim_frame_position);
    const float last_key = c.f0();
    const float position = g.f32(position_addr);
    if (position == last_key) g.w16(entry + anim_state::tick, g.u16(last_out));

    c.a(0, id).a(1, tick_flags).a(2, time_scale).a(3, g.u32(fraction_addr));
    c.stack(4, pose_table).stack(5, to_u32(position)).stack(6, part_count).stack(7, parts).stack(8, map).stack(9, u);
    c.call(sym::anim_pose_read);
    g.ret(c.v0() & 0xFFFF);
}

// a0 = state index u, a1 = parts, a2 = part count. Poses state u of
// anim_state_table, advances its tick by its flags and writes pose, state and
// ended flag into every part with geometry mapped to it. Returns the ended flag.
void anim_state_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint16_t u = static_cast<uint16_t>(g.a0());
    const uint32_t parts = g.a1();
    const uint16_t part_count = static_cast<uint16_t>(g.a2());
    const uint32_t e = sym::anim_state_table + u * anim_state::size;
    const uint16_t flags = g.u16(e + anim_state::flags);
    uint32_t ended = 0;

    GuestFrame frame(ctx, 8);
    const uint32_t length_addr = frame.addr(0);
    const uint32_t last_addr = frame.addr(2);
    GuestCall c(rdram, ctx);
    c.a(0, u).a(1, parts).a(2, part_count).a(3, sym::part_state_map);
    c.stack(4, sym::anim_state_table).stack(5, sym::part_pose_table).stack(6, length_addr).stack(7, last_addr);
    c.call(sym::anim_state_pose);
    const uint16_t r = static_cast<uint16_t>(c.v0());
    const bool loops = (g.u16(length_addr) & anim_header::loop) != 0;
    const uint16_t last = g.u16(last_addr);

    uint16_t tick = g.u16(e + anim_state::tick);
    bool wrapped = false;
    if (flags & anim_state::hold) {
        if (tick >= last) tick = loops ? static_cast<uint16_t>(last - 1) : last;
    } else if (flags & anim_state::backwards) {
        if (tick != 0) {
            tick--;
        } else if ((flags & (anim_state::repeat | anim_state::repeat_mirror)) == 0) {
            ended = 1;
        } else {
            tick = loops ? static_cast<uint16_t>(last - 1) : last;
            wrapped = true;
        }
    } else {
        if (tick < last) {
            tick++;
        } else if ((flags & (anim_state::repeat | anim_state::repeat_mirror)) == 0) {
            tick = last;
            ended = 1;
        } else {
            tick = loops ? 1 : 0;
            wrapped = true;
        }
    }
    g.w16(e + anim_state::tick, tick);
    if (wrapped && (flags & anim_state::repeat_mirror)) {
        g.w16(e + anim_state::flags, g.u16(e + anim_state::flags) ^ anim_state::mirrored);
    }

    for (uint32_t i = 1; i < r; i++) {
        if (g.u16(sym::part_state_map + 2 * i) != u) continue;
        const uint32_t rec = g.u32(g.u32(parts + 4 * i) + display_object::model);
        if (g.u32(rec + model_record::model_entry) == 0) continue;
        const uint32_t pose = sym::part_pose_table + (i - 1) * part_pose::size;
        for (uint32_t k = 0; k < 3; k++) {
            g.w16(rec + model_record::angle_x + 2 * k, g.u16(pose + part_pose::rot_x + 2 * k));
            g.w32(rec + model_record::scale_x + 4 * k, g.u32(pose + part_pose::scale_x + 4 * k));
        }
        for (uint32_t k = 0; k < anim_state::size; k += 4) g.w32(rec + model_record::anim_request + k, g.u32(e + k));
        g.w8(rec + model_record::anim_ended, ended);
    }
    g.ret(ended);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(anim_state_find, 0x70),
    QV_FN(anim_state_append, 0x3C),
    QV_FN(anim_states_collect_masked, 0x13C),
    QV_FN(anim_states_collect, 0x138),
    QV_FN(anim_states_single, 0xE8),
    QV_FN(anim_state_pose, 0x170),
    QV_FN(anim_state_step, 0x27C))
// clang-format on

}  // namespace game::boot
