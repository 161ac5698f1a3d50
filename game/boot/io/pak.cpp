// Controller-pak note operations: each turns the OS's result into the game's
// own pak status, which the save and load screens show. Every note routine
// probes the accessory first and stops at a status other than 0.
#include "io.h"
#include "pak_calls.h"

namespace game::boot {

namespace pak_detail {

// How each routine maps the OS's results; every result not listed gives 0.
enum class Column { probe, find, create, read };

uint32_t translate(uint32_t r, Column col) {
    switch (r) {
        case os::kPfsNoPak: return kPakNoPak;
        case os::kPfsNewPak: return kPakNewPak;
        case os::kPfsContFail: return kPakNoController;
        default: break;
    }
    if (col == Column::probe) {
        if (r == os::kPfsIdFatal) return kPakIdFatal;
        if (r == os::kPfsDevice) return kPakDevice;
        return kPakOk;
    }
    if (r == os::kPfsInconsistent) return kPakInconsistent;
    if (r == os::kPfsInvalid) return kPakNoNote;
    if (col == Column::create) {
        if (r == os::kPfsDataFull) return kPakFull;
        if (r == os::kPfsDirFull) return kPakDirFull;
        if (r == os::kPfsExists) return kPakExists;
    }
    if (col == Column::read && r == os::kPfsBadData) return kPakBadData;
    return kPakOk;
}

uint32_t probe(uint8_t* rdram, MipsContext* ctx, uint32_t k) { return call(rdram, ctx, sym::func_80002BE0_37E0, k); }

// A copy of the game's note template naming note n, on the caller's frame.
void name_note(const Guest& g, uint32_t state, uint32_t n) {
    for (uint32_t i = 0; i < sizeof(PakNoteState); i += 4) g.w32(state + i, g.u32(sym::pak_note_template + i));
    g.w8(state + offsetof(PakNoteState, extension), kPakExtIndexBase + n);
}

// Locals of the note routines: a note state and a word for the OS's answer
// (file number or free bytes).
struct NoteLocals {
    uint32_t state;
    uint32_t word;
};
inline constexpr uint32_t kLocalState = 0x00;
inline constexpr uint32_t kLocalWord = 0x20;
inline constexpr uint32_t kLocalSize = 0x28;

// The arguments after the controller, read before any call.
struct NoteArgs {
    uint32_t a1, a2, a3, a4;
};

// Probes controller a0 (low byte) and, when the pak answers, runs the
// operation with the routine's other arguments and locals; v0 = the status.
template <typename Operation>
void note_operation(uint8_t* rdram, MipsContext* ctx, Operation op) {
    Guest g(rdram, ctx);
    const uint32_t k = g.a0() & 0xFF;
    const NoteArgs args{g.a1(), g.a2(), g.a3(), g.arg(4)};
    uint32_t status = probe(rdram, ctx, k);
    if (status == kPakOk) {
        GuestFrame f(ctx, kLocalSize);
        status = op(g, k, args, NoteLocals{f.addr(kLocalState), f.addr(kLocalWord)});
    }
    g.ret(status);
}

// (controller, note index, offset (u16), size (u16), buffer)
void read_write(uint8_t* rdram, MipsContext* ctx, uint32_t flag, Column col) {
    note_operation(rdram, ctx, [&](const Guest& g, uint32_t k, const NoteArgs& a, const NoteLocals& l) {
        const uint32_t status = call(rdram, ctx, sym::func_80002DBC_39BC, k, a.a1, l.word);
        if (status != kPakOk) return status;
        return translate(
            pak_calls::read_write_file(rdram, ctx, k, g.u8(l.word), flag, a.a2 & 0xFFFF, a.a3 & 0xFFFF, a.a4), col);
    });
}

}  // namespace pak_detail

// Probe (controller) -> 0 for a usable controller pak, 7 for a rumble pak, 15
// for a transfer pak, else the translated result of the pak's initialisation.
void func_80002BE0_37E0(uint8_t* rdram, MipsContext* ctx) {
    using namespace pak_detail;
    Guest g(rdram, ctx);
    const uint32_t k = g.a0() & 0xFF;
    const uint32_t rec = pak_os_record(k);
    uint32_t status = kPakOk;
    if (pak_calls::init_pak(rdram, ctx, k) == os::kPfsNewPak) status = kPakNewPak;
    if (call(rdram, ctx, sym::osMotorInit, sym::cont_queue, rec, k) == os::kPfsOk) status = kPakRumble;
    if (call(rdram, ctx, sym::osGbpakInit, sym::cont_queue, rec, k) == os::kPfsOk) {
        g.ret(kPakTransfer);
        return;
    }
    if (status == kPakOk) status = translate(pak_calls::init_pak(rdram, ctx, k), Column::probe);
    g.ret(status);
}

// Init and repair (controller): a damaged identity area is repaired.
void func_80002D00_3900(uint8_t* rdram, MipsContext* ctx) {
    using namespace pak_detail;
    Guest g(rdram, ctx);
    const uint32_t k = g.a0();
    uint32_t r = pak_calls::init_pak(rdram, ctx, k);
    if (r == os::kPfsIdFatal) r = call(rdram, ctx, sym::osPfsRepairId, pak_os_record(k));
    g.ret(translate(r, Column::probe));
}

// Find (controller, note index, address of a u8 for the file number).
void func_80002DBC_39BC(uint8_t* rdram, MipsContext* ctx) {
    using namespace pak_detail;
    note_operation(rdram, ctx, [&](const Guest& g, uint32_t k, const NoteArgs& a, const NoteLocals& l) {
        name_note(g, l.state, a.a1);
        const uint32_t r = pak_calls::find_file(rdram, ctx, k, l.state, l.word);
        if (r == os::kPfsOk) g.w8(a.a2, g.u32(l.word));
        return translate(r, Column::find);
    });
}

// Create (controller, note index, size in bytes); the file number stays local.
void func_80002EF0_3AF0(uint8_t* rdram, MipsContext* ctx) {
    using namespace pak_detail;
    note_operation(rdram, ctx, [&](const Guest& g, uint32_t k, const NoteArgs& a, const NoteLocals& l) {
        name_note(g, l.state, a.a1);
        g.w32(l.state + offsetof(PakNoteState, size), a.a2);
        return translate(pak_calls::allocate_file(rdram, ctx, k, l.state, a.a2, l.word), Column::create);
    });
}

// Delete (controller, file number): whatever note has that number goes, under
// its own identity.
void func_8000303C_3C3C(uint8_t* rdram, MipsContext* ctx) {
    using namespace pak_detail;
    note_operation(rdram, ctx, [&](const Guest&, uint32_t k, const NoteArgs& a, const NoteLocals& l) {
        uint32_t r = pak_calls::file_state(rdram, ctx, k, a.a1, l.state);
        if (r == os::kPfsOk) r = pak_calls::delete_file(rdram, ctx, k, l.state);
        return translate(r, Column::find);
    });
}

// Free blocks (controller, address of a u8 for the free 256-byte blocks); the
// output is 0 unless the pak answers.
void func_80003118_3D18(uint8_t* rdram, MipsContext* ctx) {
    using namespace pak_detail;
    const Guest caller(rdram, ctx);
    caller.w8(caller.a1(), 0);
    note_operation(rdram, ctx, [&](const Guest& g, uint32_t k, const NoteArgs& a, const NoteLocals& l) {
        const uint32_t r = call(rdram, ctx, sym::osPfsFreeBlocks, pak_os_record(k), l.word);
        if (r == os::kPfsOk) g.w8(a.a1, static_cast<uint32_t>(g.s32(l.word) / 256));
        return translate(r, Column::find);
    });
}

// Read and write (controller, note index, offset, size, buffer).
void func_800031EC_3DEC(uint8_t* rdram, MipsContext* ctx) {
    pak_detail::read_write(rdram, ctx, 0, pak_detail::Column::read);
}
void func_800032E0_3EE0(uint8_t* rdram, MipsContext* ctx) {
    pak_detail::read_write(rdram, ctx, 1, pak_detail::Column::find);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(func_80002BE0_37E0, 0x120),
    QV_FN(func_80002D00_3900, 0xBC),
    QV_FN(func_80002DBC_39BC, 0x134),
    QV_FN(func_80002EF0_3AF0, 0x14C),
    QV_FN(func_8000303C_3C3C, 0xDC),
    QV_FN(func_80003118_3D18, 0xD4),
    QV_FN(func_800031EC_3DEC, 0xF4),
    QV_FN(func_800032E0_3EE0, 0xEC))
// clang-format on

}  // namespace game::boot
