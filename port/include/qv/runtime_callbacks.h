// The port's answers to the runtime besides sound and the window (the RSP
// microcode per task type and the host names of game threads), and the small
// services of the program's start: the cartridge-image candidates and the
// version text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace qv {

// ---- runtime_hooks.cpp ----

// The microcode that get_rsp_microcode hands out for audio tasks: the audio
// microcode, timed under QV_DIAG. Every 60 tasks one line of the mean and the
// longest time goes to qv_rsp.log in the working directory, created once per
// run; the counters restart whether or not the line could be written.
int run_audio_task_timed(uint8_t* rdram, uint32_t ucode_addr);
// Clears the timing counters and forgets qv_rsp.log (tests only).
void reset_audio_task_timing_for_tests();

// ---- rom_candidates.cpp ----

// The cartridge images to try, in order: the ".z64" regular files of
// <program folder>/rom, then those of the program folder itself, each
// folder's list sorted by path. Worked out anew on every call.
std::vector<std::filesystem::path> list_rom_candidates();
// The first entry of list_rom_candidates (not validated), or an empty path.
std::filesystem::path first_rom_candidate();

// ---- version.cpp ----

// The port's version text, "0.7.3".
const char* version_string();

}  // namespace qv
