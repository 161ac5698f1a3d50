// Linked actors: the table of 48 links from an actor id to the actor's process
// and hit shapes, and the 32 saved actor states that the save slot keeps. Ids
// of 0x8000 and above are persistent: their actors' states are captured into
// the records and respawned from them when their location starts again.
// Smaller ids are handed out per scene and never recorded.
#include "actor_link_table.h"
#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::main::actor_links {

namespace {

using namespace actor_link_table;

constexpr uint32_t kRecords = sym::actor_state_records;
constexpr uint32_t kRecordCount = 32;
constexpr uint32_t kRecordSize = 16;

// Saved state fields (flags and byte 1 as in the link).
constexpr uint32_t kRecX = 0x2;
constexpr uint32_t kRecAngle = 0x8;
constexpr uint32_t kRecId = 0xA;
constexpr uint32_t kRecShapeA = 0xC;
constexpr uint32_t kRecShapeB = 0xD;
constexpr uint32_t kRecLocation = 0xE;

// Bits of the actor's process flags.
constexpr uint32_t kHidden = 0x0004;
constexpr uint32_t kProcessFlag8 = 0x0008;

constexpr uint32_t kPersistent = 0x8000;
constexpr uint32_t kIdLimit = 33015;  // the first pass hands out 1 .. 33014
constexpr uint32_t kShapeALimit = 46;
constexpr uint32_t kMissing = 0xFF00;

uint32_t record(uint32_t i) { return kRecords + kRecordSize * i; }

// The entry that holds an id, through the lookup.
uint32_t find(uint8_t* rdram, MipsContext* ctx, uint32_t id) {
    return call(rdram, ctx, sym::actor_link_find, id & 0xFFFF);
}

// The float of a process truncated toward zero, its low 16 bits kept.
uint32_t trunc16(float v) { return static_cast<uint32_t>(trunc_to_s32(v)) & 0xFFFF; }

struct SpawnKind {
    uint32_t flags;
    uint32_t shape_b_limit;
    uint32_t spawner;
};
constexpr SpawnKind kSpawnA{kInUse, 4, sym::field::field_openable_spawn};
constexpr SpawnKind kSpawnB{kInUse | kKindB, 3, sym::field::field_openable_spawn_b};

// Takes a free entry for the actor and has the field core spawn it.
void spawn_linked(uint8_t* rdram, MipsContext* ctx, const SpawnKind& kind) {
    Guest g(rdram, ctx);
    const float x = g.f12();
    const float y = g.f14();
    const uint32_t z = g.a2();
    const uint32_t angle = g.a3();
    const uint32_t id = g.arg(4) & 0xFFFF;
    const uint32_t shape_a = g.arg(5) & 0xFF;
    const uint32_t shape_b = g.arg(6) & 0xFFFF;
    if (shape_a >= kShapeALimit || shape_b >= kind.shape_b_limit) {
        g.ret(0);
        return;
    }
    // A recorded actor comes back only through the respawn, which hides its
    // record meanwhile.
    if (id >= kPersistent && (find(rdram, ctx, id) != 0 || call(rdram, ctx, sym::actor_state_find, id) != 0)) {
        g.ret(0);
        return;
    }
    const uint32_t e = call(rdram, ctx, sym::actor_link_find_free);
    if (e == 0) {
        g.ret(0);
        return;
    }
    g.w8(e + kFlags, kind.flags);
    g.w8(e + kByte1, 0);
    g.w16(e + kId, id >= kPersistent ? id : call(rdram, ctx, sym::actor_link_new_id));
    g.w8(e + kShapeA, shape_a);
    g.w8(e + kShapeB, shape_b);

    GuestCall c(rdram, ctx);
    c.f12(x).f14(y).a(2, z).a(3, angle).stack(4, e).stack(5, shape_a).stack(6, shape_b).call(kind.spawner);
    const uint32_t process = c.v0();
    g.w32(e + kProcess, process);
    g.ret(process != 0 ? g.u16(e + kId) : 0);
}

// Enters a saved state directly.
void state_add(uint8_t* rdram, MipsContext* ctx, uint32_t kind_flags) {
    Guest g(rdram, ctx);
    const float x = g.f12();
    const float y = g.f14();
    const float z = bits_f32(g.a2());
    const uint32_t angle = g.a3() & 0xFFFF;
    const uint32_t id = g.arg(4) & 0xFFFF;
    const uint32_t shape_a = g.arg(5) & 0xFF;
    const uint32_t shape_b = g.arg(6) & 0xFF;
    const uint32_t location = g.arg(7) & 0xFFFF;
    const uint32_t flags = g.arg(8) & 0xFF;
    const uint32_t byte1 = g.arg(9) & 0xFF;
    if (id < kPersistent || call(rdram, ctx, sym::actor_state_find, id) != 0) {
        g.ret(0);
        return;
    }
    const uint32_t r = call(rdram, ctx, sym::actor_state_find_free);
    if (r == 0) {
        g.ret(0);
        return;
    }
    g.w8(r + kFlags, flags | kind_flags);
    g.w8(r + kByte1, byte1);
    g.w16(r + kRecX + 0, trunc16(x));
    g.w16(r + kRecX + 2, trunc16(y));
    g.w16(r + kRecX + 4, trunc16(z));
    g.w16(r + kRecAngle, angle);
    g.w16(r + kRecId, id);
    g.w16(r + kRecLocation, location);
    g.w8(r + kRecShapeA, shape_a);
    g.w8(r + kRecShapeB, shape_b);
    g.ret(1);
}

// Setters of one byte of the entry that holds an id: 1, or 0 when none does.
void set_entry_byte(uint8_t* rdram, MipsContext* ctx, uint32_t field) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t value = g.a1() & 0xFF;
    const uint32_t e = find(rdram, ctx, id);
    if (e != 0) g.w8(e + field, value);
    g.ret(e != 0 ? 1 : 0);
}

// Getters of one byte: the byte, or 0xFF00 when no entry holds the id.
void get_entry_byte(uint8_t* rdram, MipsContext* ctx, uint32_t field) {
    Guest g(rdram, ctx);
    const uint32_t e = find(rdram, ctx, g.a0());
    g.ret(e != 0 ? g.u8(e + field) : kMissing);
}

// Whether the entry of an id has all the given flags: 1 or 0.
void entry_has_flags(uint8_t* rdram, MipsContext* ctx, uint32_t flags) {
    Guest g(rdram, ctx);
    const uint32_t e = find(rdram, ctx, g.a0());
    g.ret(e != 0 && (g.u8(e + kFlags) & flags) == flags ? 1 : 0);
}

// The process of a kind-B entry of an id, or 0.
uint32_t kind_b_process(uint8_t* rdram, MipsContext* ctx, uint32_t id) {
    Guest g(rdram, ctx);
    const uint32_t e = find(rdram, ctx, id);
    if (e == 0 || (g.u8(e + kFlags) & kKindB) == 0) return 0;
    return g.u32(e + kProcess);
}

// A field-core step on a kind-B actor's process: its answer, or 0.
void kind_b_step(uint8_t* rdram, MipsContext* ctx, uint32_t step) {
    Guest g(rdram, ctx);
    const uint32_t process = kind_b_process(rdram, ctx, g.a0());
    g.ret(process != 0 ? call(rdram, ctx, step, process) : 0);
}

}  // namespace

// Empties all 32 saved actor states.
void actor_records_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kRecordCount * kRecordSize; i += 4) g.w32(kRecords + i, 0);
}

// Empties the link table and restarts the dynamic ids at 1.
void actor_links_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(sym::actor_link_next_id, 1);
    g.w16(sym::actor_link_ids_wrapped, 0);
    for (uint32_t i = 0; i < kLinkCount; i++) {
        for (uint32_t b = 0; b <= kShapeB; b++) g.w8(link(i) + b, 0);
    }
}

void actor_spawn_linked(uint8_t* rdram, MipsContext* ctx) { spawn_linked(rdram, ctx, kSpawnA); }

void actor_spawn_linked_b(uint8_t* rdram, MipsContext* ctx) { spawn_linked(rdram, ctx, kSpawnB); }

// Frees the entry of an id, releases its process and forgets its saved state.
void actor_link_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    const uint32_t passed = g.a1() & 0xFFFF;
    const uint32_t e = find(rdram, ctx, id);
    if (e == 0) {
        g.ret(0);
        return;
    }
    g.w8(e + kFlags, 0);
    const uint32_t process = g.u32(e + kProcess);
    if (process != 0) call(rdram, ctx, sym::field::field_openable_replace, process, passed);
    if (id >= kPersistent) {
        const uint32_t r = call(rdram, ctx, sym::actor_state_find, id);
        if (r != 0) g.w8(r + kFlags, 0);
    }
    g.ret(1);
}

void actor_state_add(uint8_t* rdram, MipsContext* ctx) { state_add(rdram, ctx, kInUse); }

void actor_state_add_b(uint8_t* rdram, MipsContext* ctx) { state_add(rdram, ctx, kInUse | kKindB); }

void actor_link_set_byte1(uint8_t* rdram, MipsContext* ctx) { set_entry_byte(rdram, ctx, kByte1); }

void actor_link_get_byte1(uint8_t* rdram, MipsContext* ctx) { get_entry_byte(rdram, ctx, kByte1); }

void actor_link_set_flags(uint8_t* rdram, MipsContext* ctx) { set_entry_byte(rdram, ctx, kFlags); }

void actor_link_get_flags(uint8_t* rdram, MipsContext* ctx) { get_entry_byte(rdram, ctx, kFlags); }

void actor_link_mark_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t e = find(rdram, ctx, g.a0());
    if (e != 0) g.w8(e + kFlags, g.u8(e + kFlags) | kMarked);
    g.ret(e != 0 ? 1 : 0);
}

void actor_link_set_shape(uint8_t* rdram, MipsContext* ctx) { set_entry_byte(rdram, ctx, kShapeA); }

void actor_link_get_shape(uint8_t* rdram, MipsContext* ctx) { get_entry_byte(rdram, ctx, kShapeA); }

// Places the actor of an id: 1, or 0 when it has no entry or no process.
void actor_set_position(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t x = g.a1();
    const uint32_t y = g.a2();
    const uint32_t z = g.a3();
    const uint32_t angle = g.arg(4) & 0xFFFF;
    const uint32_t e = find(rdram, ctx, id);
    const uint32_t process = e != 0 ? g.u32(e + kProcess) : 0;
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.w32(process + kPosX + 0, x);
    g.w32(process + kPosX + 4, y);
    g.w32(process + kPosX + 8, z);
    g.w16(process + kAngle, angle);
    g.ret(1);
}

// Copies the position and angle of the actor of an id into a 14-byte block.
void actor_get_position(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t block = g.a1();
    const uint32_t e = find(rdram, ctx, id);
    const uint32_t process = e != 0 ? g.u32(e + kProcess) : 0;
    if (process == 0) {
        g.ret(0);
        return;
    }
    for (uint32_t i = 0; i < 12; i += 4) g.w32(block + i, g.u32(process + kPosX + i));
    g.w16(block + 12, g.u16(process + kAngle));
    g.ret(1);
}

// The next dynamic id. The first pass counts 1 .. 33014 without looking at the
// table; after that the counter skips the ids of entries in use, and 0 means
// that every try collided.
void actor_link_new_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u16(sym::actor_link_ids_wrapped) == 0) {
        const uint32_t n = g.u16(sym::actor_link_next_id);
        if (n < kIdLimit) {
            g.w16(sym::actor_link_next_id, n + 1);
            g.ret(n);
            return;
        }
        g.w16(sym::actor_link_ids_wrapped, 1);
        g.w16(sym::actor_link_next_id, 1);
    }
    for (uint32_t tries = 0; tries < kIdLimit - 1; tries++) {
        const uint32_t c = g.u16(sym::actor_link_next_id);
        bool taken = false;
        for (uint32_t i = 0; i < kLinkCount && !taken; i++) {
            taken = (g.u8(link(i) + kFlags) & kInUse) != 0 && g.u16(link(i) + kId) == c;
        }
        g.w16(sym::actor_link_next_id, c + 1);
        if (!taken) {
            g.ret(c);
            return;
        }
    }
    g.ret(0);
}

void actor_state_find_free(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kRecordCount; i++) {
        if ((g.u8(record(i) + kFlags) & kInUse) == 0) {
            g.ret(record(i));
            return;
        }
    }
    g.ret(0);
}

void actor_link_find_free(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kLinkCount; i++) {
        if ((g.u8(link(i) + kFlags) & kInUse) == 0) {
            g.ret(link(i));
            return;
        }
    }
    g.ret(0);
}

// The saved state of a persistent id, or 0.
void actor_state_find(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    if (id >= kPersistent) {
        for (uint32_t i = 0; i < kRecordCount; i++) {
            if ((g.u8(record(i) + kFlags) & kInUse) != 0 && g.u16(record(i) + kRecId) == id) {
                g.ret(record(i));
                return;
            }
        }
    }
    g.ret(0);
}

// The first in-use entry of an id whose actor is not hidden. An entry left
// without a process (its spawn made none) has nothing to hide it and is found.
void actor_link_find(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    for (uint32_t i = 0; i < kLinkCount; i++) {
        const uint32_t e = link(i);
        if ((g.u8(e + kFlags) & kInUse) == 0 || g.u16(e + kId) != id) continue;
        const uint32_t process = g.u32(e + kProcess);
        if (process != 0 && (g.u16(process + kActorFlags) & kHidden) != 0) continue;
        g.ret(e);
        return;
    }
    g.ret(0);
}

// Records the state of every linked actor with a persistent id, replacing its
// earlier record. An entry without a process has no state to take: its record
// stays as it was.
void actor_states_capture(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t location = call(rdram, ctx, sym::location_number_get) & 0xFFFF;
    for (uint32_t i = 0; i < kLinkCount; i++) {
        const uint32_t e = link(i);
        const uint32_t id = g.u16(e + kId);
        const uint32_t process = g.u32(e + kProcess);
        if ((g.u8(e + kFlags) & kInUse) == 0 || id < kPersistent || process == 0) continue;
        const uint32_t old = call(rdram, ctx, sym::actor_state_find, id);
        if (old != 0) g.w8(old + kFlags, 0);
        const uint32_t r = call(rdram, ctx, sym::actor_state_find_free);
        if (r == 0) continue;
        g.w8(r + kFlags, g.u8(e + kFlags));
        g.w8(r + kByte1, g.u8(e + kByte1));
        for (uint32_t k = 0; k < 3; k++) g.w16(r + kRecX + 2 * k, trunc16(g.f32(process + kPosX + 4 * k)));
        g.w16(r + kRecAngle, g.u16(process + kAngle));
        g.w16(r + kRecLocation, location);
        g.w16(r + kRecId, id);
        g.w8(r + kRecShapeA, g.u8(e + kShapeA));
        g.w8(r + kRecShapeB, g.u8(e + kShapeB));
    }
}

// Spawns the actors recorded for the current location, each with its recorded
// flags and byte.
void actor_states_respawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t location = call(rdram, ctx, sym::location_number_get) & 0xFFFF;
    for (uint32_t i = 0; i < kRecordCount; i++) {
        const uint32_t r = record(i);
        const uint32_t kept = g.u8(r + kFlags);
        const uint32_t id = g.u16(r + kRecId);
        if ((kept & kInUse) == 0 || g.u16(r + kRecLocation) != location || id == 0) continue;
        g.w8(r + kFlags, 0);
        GuestCall c(rdram, ctx);
        c.f12(static_cast<float>(g.s16(r + kRecX + 0)))
            .f14(static_cast<float>(g.s16(r + kRecX + 2)))
            .a(2, f32_bits(static_cast<float>(g.s16(r + kRecX + 4))))
            .a(3, static_cast<uint32_t>(static_cast<int32_t>(g.s16(r + kRecAngle))))
            .stack(4, id)
            .stack(5, g.u8(r + kRecShapeA))
            .stack(6, g.u8(r + kRecShapeB))
            .call((kept & kKindB) != 0 ? sym::actor_spawn_linked_b : sym::actor_spawn_linked);
        const uint32_t spawned = c.v0() & 0xFFFF;
        g.w8(r + kFlags, kept);
        if (spawned != 0) {
            call(rdram, ctx, sym::actor_link_set_flags, spawned, kept);
            call(rdram, ctx, sym::actor_link_set_byte1, spawned, g.u8(r + kByte1));
        }
    }
}

// Frees every entry with a dynamic id, without releasing its process.
void actor_links_release_dynamic(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kLinkCount; i++) {
        const uint32_t e = link(i);
        const uint32_t id = g.u16(e + kId);
        if ((g.u8(e + kFlags) & kInUse) != 0 && id >= 1 && id < kPersistent) g.w8(e + kFlags, 0);
    }
}

// Releases every entry marked for release.
void actor_links_release_marked(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kLinkCount; i++) {
        const uint32_t e = link(i);
        if ((g.u8(e + kFlags) & (kInUse | kMarked)) == (kInUse | kMarked)) {
            call(rdram, ctx, sym::actor_link_release, g.u16(e + kId), 0);
        }
    }
}

void actor_link_is_b(uint8_t* rdram, MipsContext* ctx) { entry_has_flags(rdram, ctx, kKindB); }

void actor_link_b_flag4(uint8_t* rdram, MipsContext* ctx) { entry_has_flags(rdram, ctx, kKindB | kActivated); }

void actor_link_b_flag8(uint8_t* rdram, MipsContext* ctx) { entry_has_flags(rdram, ctx, kKindB | kSecondStep); }

void actor_link_b_activate(uint8_t* rdram, MipsContext* ctx) {
    kind_b_step(rdram, ctx, sym::field::field_openable_start_open);
}

void actor_link_b_advance(uint8_t* rdram, MipsContext* ctx) {
    kind_b_step(rdram, ctx, sym::field::field_openable_start_close);
}

void actor_link_b_get_shape(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t e = find(rdram, ctx, id);
    const bool shown = e != 0 && (g.u8(e + kFlags) & kKindB) != 0 && g.u32(e + kProcess) != 0;
    g.ret(shown ? g.u8(e + kShapeB) : kMissing);
}

void actor_link_b_set_process_flag8(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = kind_b_process(rdram, ctx, g.a0());
    if (process != 0) g.w16(process + kActorFlags, g.u16(process + kActorFlags) | kProcessFlag8);
    g.ret(0);
}

// The saved actor states as the save slot stores them.
void slot_block_address(uint8_t* rdram, MipsContext* ctx) { Guest(rdram, ctx).ret(kRecords); }

void slot_block_size(uint8_t* rdram, MipsContext* ctx) { Guest(rdram, ctx).ret(kRecordCount * kRecordSize); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(actor_records_clear, 0xC0),
    QV_FN(actor_links_reset, 0x94),
    QV_FN(actor_spawn_linked, 0x140),
    QV_FN(actor_spawn_linked_b, 0x140),
    QV_FN(actor_link_release, 0x88),
    QV_FN(actor_state_add, 0xE8),
    QV_FN(actor_state_add_b, 0xE8),
    QV_FN(actor_link_set_byte1, 0x40),
    QV_FN(actor_link_get_byte1, 0x30),
    QV_FN(actor_link_set_flags, 0x40),
    QV_FN(actor_link_get_flags, 0x30),
    QV_FN(actor_link_mark_release, 0x44),
    QV_FN(actor_link_set_shape, 0x40),
    QV_FN(actor_link_get_shape, 0x30),
    QV_FN(actor_set_position, 0x80),
    QV_FN(actor_get_position, 0x78),
    QV_FN(actor_link_new_id, 0xD0),
    QV_FN(actor_state_find_free, 0x88),
    QV_FN(actor_link_find_free, 0x88),
    QV_FN(actor_state_find, 0xD4),
    QV_FN(actor_link_find, 0x110),
    QV_FN(actor_states_capture, 0x120),
    QV_FN(actor_states_respawn, 0x154),
    QV_FN(actor_links_release_dynamic, 0xC8),
    QV_FN(actor_links_release_marked, 0x60),
    QV_FN(actor_link_is_b, 0x40),
    QV_FN(actor_link_b_flag4, 0x48),
    QV_FN(actor_link_b_flag8, 0x48),
    QV_FN(actor_link_b_activate, 0x5C),
    QV_FN(actor_link_b_advance, 0x5C),
    QV_FN(actor_link_b_get_shape, 0x4C),
    QV_FN(actor_link_b_set_process_flag8, 0x58),
    QV_FN(slot_block_address, 0xC),
    QV_FN(slot_block_size, 0xC))
// clang-format on

}  // namespace game::main::actor_links
