// Mod support as the runtime sees it: the mod-loading context, the registry of
// functions exported to mods, and the backed-up file streams that the save
// storage and the mod configuration write through.
//
// Mod code is not loaded into guest memory yet: the registries of exports
// hold only what the runtime exports itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "dirura/context.h"
#include "dirura/mods/context.h"

namespace dirura::mods {

// The process-wide context. Every call into it is made under mods_mutex();
// when the game mutex is also held, it is taken first.
ModContext& mod_context();
std::mutex& mods_mutex();

// The runtime's accessors for mod code and its unmet-dependency report: each
// takes mods_mutex() around the context's operation of the same name. A mod
// index is the calling mod's own (bound into its imports); only the config
// value is checked against the opened mods.
bool is_mod_enabled(const std::string& mod_id);
bool is_mod_auto_enabled(const std::string& mod_id);
dirura::config::ModConfigValue get_mod_config_value(uint64_t mod_index, const std::string& option_id);
std::string get_mod_display_name(uint64_t mod_index);
std::string get_mod_id(uint64_t mod_index);
std::filesystem::path get_mod_root_path(uint64_t mod_index);
VersionRecord get_mod_version(uint64_t mod_index);
ModImportInfo get_mod_import_info(uint64_t mod_index, uint64_t import_index);
DependencyStatus get_dependency_status(uint64_t mod_index, const std::string& dependency_id);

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
