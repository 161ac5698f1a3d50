// Controller pak and rumble pak: the note records, the directory display
// record, the game's pak status codes and the per-controller state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sym/boot.h"

namespace game::boot {

// A note's identity and size, in the layout of the OS's file-state record.
struct PakNoteState {
    /* 0x00 */ uint32_t size;  // bytes
    /* 0x04 */ uint32_t game_code;
    /* 0x08 */ uint16_t company_code;
    /* 0x0A */ uint8_t extension[4];  // byte 0 carries the note index
    /* 0x0E */ uint8_t name[16];      // pak character codes
    /* 0x1E */ uint8_t unused_1e[2];
};  // size 0x20
static_assert(offsetof(PakNoteState, game_code) == 0x04);
static_assert(offsetof(PakNoteState, company_code) == 0x08);
static_assert(offsetof(PakNoteState, extension) == 0x0A);
static_assert(offsetof(PakNoteState, name) == 0x0E);
static_assert(sizeof(PakNoteState) == 0x20);

inline constexpr uint32_t kPakNotes = 16;
inline constexpr uint32_t kPakNameChars = 16;
inline constexpr uint32_t kPakExtChars = 4;

// The note list of one controller pak, as the pak screens show it.
struct PakDirectory {
    /* 0x000 */ uint8_t states[kPakNotes][sizeof(PakNoteState)];
    /* 0x200 */ uint8_t status;       // 0 = read; otherwise the probe's PakStatus
    /* 0x201 */ uint8_t free_blocks;  // 256-byte blocks
    /* 0x202 */ uint8_t names[kPakNotes][2 * kPakNameChars + 1];
    /* 0x412 */ uint8_t extensions[kPakNotes][2 * kPakExtChars + 1];
    /* 0x4A2 */ uint8_t blocks[kPakNotes];
};  // size 0x4B2
static_assert(offsetof(PakDirectory, status) == 0x200);
static_assert(offsetof(PakDirectory, free_blocks) == 0x201);
static_assert(offsetof(PakDirectory, names) == 0x202);
static_assert(offsetof(PakDirectory, extensions) == 0x412);
static_assert(offsetof(PakDirectory, blocks) == 0x4A2);
static_assert(sizeof(PakDirectory) == 0x4B2);

// The game's pak status codes, shown by the save and load screens.
enum PakStatus : uint32_t {
    kPakOk = 0,
    kPakNoPak = 1,
    kPakNewPak = 2,
    kPakNoController = 3,
    kPakDevice = 4,
    kPakIdFatal = 5,
    kPakRumble = 7,
    kPakInconsistent = 8,
    kPakNoNote = 9,
    kPakFull = 10,
    kPakDirFull = 11,
    kPakExists = 12,
    kPakBadData = 13,
    kPakTransfer = 15,
};

// The OS's pak record of each controller (sym::pak_os_records), the game's
// note template (sym::pak_note_template, a PakNoteState), the character table
// (sym::pak_char_table, 160 x {u16, u16}) and, per controller, the rumble
// stop countdown (sym::rumble_countdown, s32) and the rumble pak's presence
// (sym::rumble_present, u32).
inline constexpr uint32_t kPakOsRecordSize = 104;
inline constexpr uint32_t kPakCharCount = 160;

inline constexpr uint32_t pak_os_record(uint32_t k) { return sym::pak_os_records + kPakOsRecordSize * k; }

// A note's extension byte 0 names the note index.
inline constexpr uint32_t kPakExtIndexBase = 0x10;
// The blank two-byte text code.
inline constexpr uint8_t kBlankText = 0xA1;
// Stop commands sent after a stop request.
inline constexpr uint32_t kRumbleStopRetraces = 3;

}  // namespace game::boot
