// Kind slots: at most one display object for each of the shared screen
// objects named by a one-bit kind, kept in a 16-word table indexed by the
// kind's bit number and owned by one process; and the bit-number routine
// that finds a kind's slot.
#include "camera_mode.h"

namespace game::main::kind_slots {

using camera::gs;

namespace {

constexpr uint32_t kOwner = gs(0x250), kSlots = gs(0x258);
constexpr uint32_t kMirrorKind = 0x40;

struct Kind {
    uint16_t kind;
    uint32_t descriptor;
};

constexpr Kind kKinds[] = {
    {0x0004, sym::kind_0004_descriptor}, {0x0008, sym::kind_0008_descriptor}, {0x0010, sym::kind_0010_descriptor},
    {0x0020, sym::kind_0020_descriptor}, {0x0040, sym::kind_0040_descriptor}, {0x0080, sym::kind_0080_descriptor},
    {0x0100, sym::kind_0100_descriptor}, {0x0200, sym::kind_0200_descriptor}, {0x0400, sym::kind_0400_descriptor},
    {0x0800, sym::kind_0800_descriptor}, {0x2000, sym::kind_2000_descriptor}, {0x4000, sym::kind_4000_descriptor},
};

// The kind's object descriptor; 0 for a value that names no object (no bit,
// several bits, or a bit without an object), which then has no slot either.
uint32_t descriptor_of(uint32_t kind) {
    for (const Kind& k : kKinds) {
        if (k.kind == kind) return k.descriptor;
    }
    return 0;
}

uint32_t slot_of(uint8_t* rdram, MipsContext* ctx, uint32_t kind) {
    return kSlots + 4 * call(rdram, ctx, sym::lowest_set_bit, kind);
}

}  // namespace

// (kind) Creates the kind's object unless it has one; 1 when it had one.
void kind_slot_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t kind = g.a0() & 0xFFFF;
    const uint32_t owner = g.u32(kOwner);
    const uint32_t descriptor = descriptor_of(kind);
    if (descriptor == 0) {
        g.ret(0);
        return;
    }
    const uint32_t slot = slot_of(rdram, ctx, kind);
    if (g.u32(slot) != 0) {
        g.ret(1);
        return;
    }
    const uint32_t maker = kind == kMirrorKind ? sym::view_mirror_create : sym::object_create;
    g.w32(slot, call(rdram, ctx, maker, owner, descriptor));
    g.ret(0);
}

// (kind) Destroys the kind's object and empties its slot; 0 when there was
// one, -1 when the slot was empty.
void kind_slot_remove(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t kind = g.a0() & 0xFFFF;
    if (descriptor_of(kind) == 0) {
        g.ret(0xFFFFFFFF);
        return;
    }
    const uint32_t slot = slot_of(rdram, ctx, kind);
    const uint32_t object = g.u32(slot);
    if (object == 0) {
        g.ret(0xFFFFFFFF);
        return;
    }
    call(rdram, ctx, sym::object_destroy, object);
    g.w32(slot, 0);
    // Without its object the camera mirror stops copying.
    if (kind == kMirrorKind) call(rdram, ctx, sym::process_goto, g.u32(kOwner), 0);
    g.ret(0);
}

// (u16 value) The index 0..15 of the value's lowest set bit; 16 for 0.
void lowest_set_bit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t value = g.a0() & 0xFFFF;
    uint32_t index = 0;
    while (index < 16 && (value & (1u << index)) == 0) index++;
    g.ret(index);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(kind_slot_spawn, 0x25C),
    QV_FN(kind_slot_remove, 0x128),
    QV_FN(lowest_set_bit, 0x38))
// clang-format on

}  // namespace game::main::kind_slots
