// The port's data folder: settings, saves, logs and the stored cartridge image.
#pragma once

#include <filesystem>

namespace qv {

// Worked out once: QV_DATA_DIR when set and non-empty (created if missing),
// else the executable's folder when a probe file can be written there, else
// the per-user application-data folder (or, without one, the executable's
// folder) joined with "QuorvaleDirura".
std::filesystem::path get_data_folder();

// Creates the folder, then writes and deletes the probe file
// ".qv_write_probe" in it; true when the probe could be written.
bool folder_is_writable(const std::filesystem::path& folder);

// Creates the "saves" folder of the data folder, with its parents. A failure
// is left to the save storage, which reports its own errors.
void create_saves_folder();

// Forgets the folder worked out earlier (tests only).
void reset_data_folder_for_tests();

}  // namespace qv
