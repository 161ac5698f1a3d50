// Mod support as the runtime sees it: the mod-loading context, the registry of
// functions exported to mods, and the backed-up file streams that the save
// storage and the mod configuration write through.
//
// Mods are not loaded yet: the context scans the "mods" folder and finds none,
// and the registries hold only what the runtime exports itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "dirura/context.h"

struct GameRegistration;

namespace dirura::mods {

// A mod that failed to open while the mods folder was scanned.
struct ModOpenError {
    std::filesystem::path path;
    int error = 0;
    std::string detail;
};

// A mod that failed to load into guest memory.
struct ModLoadError {
    std::string mod_id;
    int error = 0;
    std::string detail;
};

// A game mode that mods add to a game.
struct GameMode {
    std::string id;
    std::string name;
    bool visible = true;
    bool enabled_by_mod = false;   // first availability check
    bool enabled_by_user = false;  // second availability check
    // The mode counts as disabled when both checks are false.
    bool disabled() const { return !enabled_by_mod && !enabled_by_user; }
};

class ModContext {
public:
    // mod_context.cpp
    void record_mod_game_id(const std::string& mod_game_id);
    void set_latest_game_mode(const std::string& game_mode);
    const std::string& latest_game_mode() const { return latest_game_mode_; }
    const std::vector<std::string>& mod_game_ids() const { return mod_game_ids_; }

    // Where the list of enabled mods and the configuration folder live.
    void set_mods_list_file(const std::filesystem::path& path) { mods_list_file_ = path; }
    void set_config_folder(const std::filesystem::path& path) { config_folder_ = path; }

    // Opens every mod of the folder; returns those that failed.
    std::vector<ModOpenError> scan_mod_folder(const std::filesystem::path& mods_folder);
    // Finishes the scan: reads the list file and settles the enabled mods.
    void finish_scan();

    // Loads the enabled mods of the registration's mod game id into guest
    // memory from start_address up; writes the bytes their code took.
    std::vector<ModLoadError> load_enabled_mods(const GameRegistration& game, const std::string& game_mode,
                                                uint8_t* rdram, uint32_t start_address, uint32_t& code_size);
    bool has_manifest(const std::string& mod_id) const;
    std::string display_name(const std::string& mod_id) const;

    std::vector<GameMode> game_modes(const std::string& mod_game_id) const;

    // The patch-data block that the game start copies into guest memory.
    const std::vector<uint8_t>& patch_data() const { return patch_data_; }

private:
    std::vector<std::string> mod_game_ids_;
    std::string latest_game_mode_;
    std::filesystem::path mods_list_file_;
    std::filesystem::path config_folder_;
    std::vector<uint8_t> patch_data_;
};

// The process-wide context. Every call into it is made under mods_mutex();
// when the game mutex is also held, it is taken first.
ModContext& mod_context();
std::mutex& mods_mutex();

// The message text of an open or load error code.
std::string mod_error_text(int error);

// exports.cpp: functions exported to mods, by name. Plain exports have the
// dirurailed-function signature; the others also receive the calling mod.
using ModExportFn = void (*)(uint8_t* rdram, MipsContext* ctx, size_t mod_index);
void register_export(const std::string& name, dirura::GuestFn* fn);
void register_export_with_mod(const std::string& name, ModExportFn fn);
dirura::GuestFn* find_export(const std::string& name);
ModExportFn find_export_with_mod(const std::string& name);
// Registers the configuration, file and hook-return exports.
void register_mod_exports();
// Clears the state of the live dirurailer of mod code.
void reset_live_dirurailer();

// backup_streams.cpp: files written through path + ".temp" and kept with a
// ".bak" of the previous version.
std::ofstream open_output_with_backup(const std::filesystem::path& path);
// Moves the ".temp" file into place: the previous file becomes the ".bak",
// and the new one replaces it in one rename. False when a step failed; the
// previous file is then left as it was.
bool finalize_output_with_backup(const std::filesystem::path& path);
// The file, or its ".bak" when the file cannot be opened.
std::ifstream open_input_with_backup(const std::filesystem::path& path);

// path with a suffix appended to its last component.
std::filesystem::path with_suffix(const std::filesystem::path& path, const char* suffix);

}  // namespace dirura::mods
