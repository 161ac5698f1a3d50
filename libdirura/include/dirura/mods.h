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
