// The controller pak of controller 1, emulated as a list of up to 16 files in
// host memory, kept on disk as one image file ("QVPK") beside the cartridge
// save file.
//
// The game reaches the list only through the replacements of its operating
// system's pak calls (the osPfs* entries below, bound by guest address in the
// override table); the port's save editor rewrites the image file and then
// calls reload_controller_pak. Every entry point takes the pak's lock, so the
// game's calls and a reload from another thread never meet halfway.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "dirura/context.h"
#include "dirura/log.h"

namespace dirura::pak {

// Results of the pak calls, in the console's numbering.
inline constexpr int32_t PFS_OK = 0;
inline constexpr int32_t PFS_ERR_NEW_PACK = 2;
// The pak did not take the change: its image could not be written. Nothing
// changed, in memory or on disk.
inline constexpr int32_t PFS_ERR_CONTRFAIL = 4;
inline constexpr int32_t PFS_ERR_INVALID = 5;  // invalid argument or no such file
inline constexpr int32_t PFS_ERR_NO_ROOM = 9;  // no space or no free entry
inline constexpr int32_t PFS_ERR_DEVICE = 11;  // no Game Boy pak

// Size of the pak and the bytes counted as its own overhead.
inline constexpr uint32_t kPakBytes = 0x40000;
inline constexpr uint32_t kPakOverhead = 512;
inline constexpr size_t kMaxPakFiles = 16;
// The game's 104-byte pak record of controller 0 (one per controller follows).
inline constexpr uint32_t kPakRecords = 0x8005CE70;
inline constexpr uint32_t kPakRecordSize = 104;

// One file of the pak.
struct PakFileEntry {
    uint8_t in_use = 0;
    uint16_t company_code = 0;
    uint32_t game_code = 0;
    // The first four bytes of the name and the four of the extension, as the
    // 32-bit word of guest memory at their address.
    uint32_t name_word = 0;
    uint32_t ext_word = 0;
    uint32_t size = 0;
    std::vector<uint8_t> data;  // exactly `size` bytes, as guest memory holds them

    bool operator==(const PakFileEntry&) const = default;
};

// The image file: the save file path with ".pak" appended; "qv_paktest.tmp"
// while the self test runs; "saves/mempak.bin" before the save file path exists.
std::filesystem::path get_pak_path();

// Reads the image into the list. A missing file gives an empty, unformatted
// pak. A damaged one (bad magic, shorter than its records, or longer) gives
// the same, and is copied aside before the first save that would replace it.
void pak_load();
// Writes the list to the image through a temporary file and a rename, so the
// file on disk is the old image or the new one, never a mix. False when the
// image could not be written (the file on disk is then unchanged).
bool pak_save();
// Reads the image again (after the save editor replaced it).
void reload_controller_pak();

// The first file in use with this identity (name and extension read from
// guest memory as for name_word and ext_word), or -1.
int find_pak_file(const uint8_t* rdram, uint16_t company_code, uint32_t game_code, uint32_t name_ptr, uint32_t ext_ptr);

// Loads the pak when it is not loaded yet, and runs the self test once when
// QV_PAKTEST is "1".
void ensure_pak_loaded();
// Runs the pak calls against a scratch memory and a scratch image; the real
// list, its flags and its image are left as they were.
void run_pak_self_test();
// Writes the pak's state and the game's four pak records to the pak log.
void pak_state_dump(const uint8_t* rdram);

// The pak log: QV_PAKLOG (read on the first call) unset, empty or "0" writes
// nothing, "1" writes "qv_pak.log", any other value names the file. Each call
// writes one line.
void pak_log(const char* format, ...) QV_PRINTF_LIKE(1, 2);

// The calls of the game's operating system, in the dirurailed-function form
// (arguments a0..a3 and the stack words from sp + 16, status in v0).
void osPfsIsPlug(uint8_t* rdram, MipsContext* ctx);
void osPfsInitPak(uint8_t* rdram, MipsContext* ctx);
void osPfsChecker(uint8_t* rdram, MipsContext* ctx);
void osPfsRepairId(uint8_t* rdram, MipsContext* ctx);
void osPfsNumFiles(uint8_t* rdram, MipsContext* ctx);
void osPfsFreeBlocks(uint8_t* rdram, MipsContext* ctx);
void osPfsFindFile(uint8_t* rdram, MipsContext* ctx);
void osPfsAllocateFile(uint8_t* rdram, MipsContext* ctx);
void osPfsDeleteFile(uint8_t* rdram, MipsContext* ctx);
void osPfsFileState(uint8_t* rdram, MipsContext* ctx);
void osPfsReadWriteFile(uint8_t* rdram, MipsContext* ctx);
void osGbpakInit(uint8_t* rdram, MipsContext* ctx);

// What the pak holds now (tests and diagnostics).
struct PakView {
    bool loaded = false;
    bool formatted = false;
    std::vector<PakFileEntry> files;
};
PakView pak_view();

// Forgets the list, its flags, the self test's flags and the pak log (tests only).
void reset_pak_for_tests();

}  // namespace dirura::pak
