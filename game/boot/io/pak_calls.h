// The controller-pak OS calls, with a note named by a PakNoteState in guest
// memory. Shared by the thin pak calls and the note operations.
#pragma once

#include "game/kit.h"
#include "os_entries.h"
#include "pad_record.h"
#include "pak_records.h"

namespace game::boot::pak_calls {

inline uint32_t init_pak(uint8_t* rdram, MipsContext* ctx, uint32_t k) {
    return call(rdram, ctx, sym::osPfsInitPak, sym::cont_queue, pak_os_record(k), k);
}

// Arguments 0 to 4 of a call that names a note: the controller's pak record,
// the note's company code, game code, name and extension.
inline GuestCall& note_identity(GuestCall& c, const Guest& g, uint32_t k, uint32_t state) {
    return c.a(0, pak_os_record(k))
        .a(1, g.u16(state + offsetof(PakNoteState, company_code)))
        .a(2, g.u32(state + offsetof(PakNoteState, game_code)))
        .a(3, state + offsetof(PakNoteState, name))
        .stack(4, state + offsetof(PakNoteState, extension));
}

inline uint32_t find_file(uint8_t* rdram, MipsContext* ctx, uint32_t k, uint32_t state, uint32_t file_no) {
    GuestCall c(rdram, ctx);
    return note_identity(c, Guest(rdram, ctx), k, state).stack(5, file_no).call(sym::osPfsFindFile).v0();
}

inline uint32_t allocate_file(uint8_t* rdram, MipsContext* ctx, uint32_t k, uint32_t state, uint32_t size,
                              uint32_t file_no) {
    GuestCall c(rdram, ctx);
    return note_identity(c, Guest(rdram, ctx), k, state)
        .stack(5, size)
        .stack(6, file_no)
        .call(sym::osPfsAllocateFile)
        .v0();
}

inline uint32_t delete_file(uint8_t* rdram, MipsContext* ctx, uint32_t k, uint32_t state) {
    GuestCall c(rdram, ctx);
    return note_identity(c, Guest(rdram, ctx), k, state).call(sym::osPfsDeleteFile).v0();
}

inline uint32_t file_state(uint8_t* rdram, MipsContext* ctx, uint32_t k, uint32_t file_no, uint32_t state) {
    return call(rdram, ctx, sym::osPfsFileState, pak_os_record(k), file_no, state);
}

inline uint32_t read_write_file(uint8_t* rdram, MipsContext* ctx, uint32_t k, uint32_t file_no, uint32_t flag,
                                uint32_t offset, uint32_t size, uint32_t buffer) {
    GuestCall c(rdram, ctx);
    c.a(0, pak_os_record(k)).a(1, file_no).a(2, flag).a(3, offset).stack(4, size).stack(5, buffer);
    c.call(sym::osPfsReadWriteFile);
    return c.v0();
}

}  // namespace game::boot::pak_calls
