// The kind table, the pool of 20 kind-actor slots, and the start of a kind
// actor: a slot's model_animation record filled from the kind's row and the
// process prepared for the set-up handler.
#include "main/kinds/kind_actor.h"

namespace game::main {

namespace kind_start {
using namespace kind_actor;

inline uint32_t slot_record(uint32_t slot) { return sym::actor_slot_records + kRecordSize * slot; }

inline void set_bits(const Guest& g, uint32_t addr, uint32_t bits) { g.w32(addr, g.u32(addr) | bits); }

inline bool fighting_mode(uint32_t mode) { return mode == 5 || mode == 10 || mode == 11 || mode == 15; }
}  // namespace kind_start

// () Zero-fills the slot use bytes; the records stay as they are.
void actor_slots_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kind_actor::kSlots; i++) g.w8(sym::actor_slot_use + i, 0);
}

// () -> the lowest free slot, or 255 when all are used; nothing is marked.
void actor_slot_find_free(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < kind_actor::kSlots; i++) {
        if (g.u8(sym::actor_slot_use + i) == 0) return g.ret(i);
    }
    g.ret(kind_actor::kNotFound);
}

// (kind word) -> the index of the first row of its kind number (the low 12
// bits), or 255. The index counts in 8 bits.
void kind_table_find(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_actor;
    Guest g(rdram, ctx);
    const uint32_t key = g.a0() & 0xFFF;
    for (uint32_t i = 0; i < 256; i++) {
        const uint32_t kind = g.u16(sym::kind_table + kRowSize * i + kRowKind);
        if (kind == kKindEnd) break;
        if (kind == key) return g.ret(i);
    }
    g.ret(kNotFound);
}

// (process) Frees the actor's slot and zero-fills its record -> 0; a slot byte
// of 20 or more frees nothing -> 1. The process lives on.
void actor_slot_release(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_start;
    Guest g(rdram, ctx);
    const uint32_t slot = g.u8(g.a0() + kProcSlot);
    if (slot >= kSlots) return g.ret(1);
    g.w8(sym::actor_slot_use + slot, 0);
    const uint32_t record = slot_record(slot);
    for (uint32_t i = 0; i < kRecordSize; i += 4) g.w32(record + i, 0);
    g.ret(0);
}

// (owner, kind word, start flags, role, behaviour handler, display word) ->
// the actor's process, or 0 when no slot is free, the kind is unknown or no
// child process can be made. Placement modes 0 and 2 turn the owner itself
// into the actor; the others start a child of the owner.
void func_8013B268_1033A38(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_start;
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0();
    const uint32_t kind = g.a1() & 0xFFFF;
    const uint32_t flags = g.a2() & 0xFF;
    const uint32_t role = g.a3() & 0xFF;
    const uint32_t behaviour = g.arg(4);
    const uint32_t display = g.arg(5) & 0xFFFF;

    const uint32_t slot = call(rdram, ctx, sym::actor_slot_find_free) & 0xFF;
    const uint32_t row_index = call(rdram, ctx, sym::kind_table_find, kind) & 0xFF;
    if (slot == kNotFound || row_index == kNotFound) return g.ret(0);

    uint32_t actor = owner;
    const uint32_t mode = flags & 0xF;
    if (mode == 0 || mode == 2) {
        call(rdram, ctx, sym::process_goto, owner, sym::kind_actor_setup_handler);
    } else {
        const uint32_t desc = (flags & 0x80) ? sym::kind_actor_child_descriptor_alt : sym::kind_actor_child_descriptor;
        actor = call(rdram, ctx, sym::process_create_child, owner, desc);
        if (actor == 0) return g.ret(0);
    }

    g.w16(actor + kProcKind, kind & 0xFFF);
    g.w8(sym::actor_slot_use + slot, 1);
    const uint32_t row = sym::kind_table + kRowSize * row_index;
    const uint32_t record = slot_record(slot);
    g.w16(record + kRecKindWord, kind);
    g.w16(record + kRecPartCount, g.u8(row + kRowPartCount));
    g.w32(record + kRecPartWords, g.u32(row + kRowPartWords));
    g.w32(record + kRecOffsets, g.u32(row + kRowOffsets));
    g.w32(record + kRecValues, g.u32(row + kRowValues));
    g.w8(record + kRecRowByte, g.u16(row + kRowByte75));
    copy_state(g, record + kRecBodyState, sym::kind_body_state_default);
    g.w8(record + kRecFaceState, 0);
    g.w8(record + kRecByte9C, 0);
    g.w16(record + kRecFace9E, 1);
    g.w16(record + kRecFaceA0, 1);
    g.w8(record + kRecRole, role);
    g.w16(record + kRecSound, g.u16(row + kRowSound));

    g.w32(actor + kProcRecord, record);
    g.w8(actor + kProcSlot, slot);
    g.w8(actor + kProcReady, 0);
    g.w8(actor + kProcStartFlags, flags);

    if (role != 0) {
        const uint32_t game_mode = g.u16(kGameMode);
        if (fighting_mode(game_mode) || (game_mode == 4 && call(rdram, ctx, sym::battle_flag_get) != 0))
            set_bits(g, actor + kProcFlags, kSideFlags);
    }

    if (role == 0 || role == 2) {
        g.w32(kLivePtr, actor);
        g.w32(kLiveModel, record);
        g.w32(actor + kProcInput, kSideAInput);
        if (role == 0) {
            set_bits(g, actor + kProcFlags, kSideFlags);
        } else {
            set_bits(g, owner + kProcFlags, kSideFlags);
            set_bits(g, actor + kProcFlags2, kOtherFlags);
        }
    } else if (role == 1 || role == 3) {
        g.w32(kOpponentFighter, actor);
        g.w32(kOpponentModel, record);
        g.w32(actor + kProcInput, kSideBInput);
        set_bits(g, actor + kProcFlags2, kOtherFlags);
    } else {
        g.w32(actor + kProcInput, sym::pad_record);
        set_bits(g, actor + kProcFlags2, kOtherFlags);
    }

    g.w8(actor + kProcSizeA, 10);
    g.w8(actor + kProcSizeB, 18);
    g.w8(actor + kProcSizeC, 10);
    g.w32(actor + kProcBehaviour, behaviour != 0 ? behaviour : sym::kind_actor_enter_behaviour);
    g.w16(actor + kProcDisplayWord, display);
    g.ret(actor);
}

// (owner, kind word, start flags, role, behaviour handler) The start with the
// display word 0x1000.
void actor_start_by_kind(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0(), kind = g.a1(), flags = g.a2(), role = g.a3(), behaviour = g.arg(4);
    GuestCall c(rdram, ctx);
    c.a(0, owner).a(1, kind).a(2, flags).a(3, role).stack(4, behaviour).stack(5, 0x1000);
    c.call(sym::func_8013B268_1033A38);
    g.ret(c.v0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(actor_slots_clear, 0x28),
    QV_FN(actor_slot_find_free, 0x44),
    QV_FN(kind_table_find, 0x6C),
    QV_FN(actor_slot_release, 0x60),
    QV_FN(func_8013B268_1033A38, 0x308),
    QV_FN(actor_start_by_kind, 0x44))
// clang-format on

}  // namespace game::main
