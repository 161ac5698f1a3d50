// Files that hold the user's state are never overwritten in place. A writer
// fills "<file>.temp", then the previous file is kept as "<file>.bak" and the
// temporary file takes the file's place by a rename; a reader that cannot open
// the file (or, for JSON, cannot parse it) falls back to the ".bak".
//
// Write sequence: open_temporary_for_writing; give up when the stream is not
// good (nothing on disk changed); write everything; close; commit_replaced_file.
//
// Used by mods.json, the mods' configuration files and the runtime's save
// files. Each file has one writer at a time, so nothing here locks.
#pragma once

#include <filesystem>
#include <fstream>
#include <ios>
#include <string_view>

namespace dirura::mods {

// The path with the UTF-8 suffix appended to its text, with no separator
// ("mods.json" + ".temp" is "mods.json.temp").
std::filesystem::path with_path_suffix(const std::filesystem::path& path, std::string_view suffix);

// Opens "<path>.temp" for output with the mode plus the output flag (an
// existing temporary file is truncated). The caller tests the stream.
void open_temporary_for_writing(std::ofstream& stream, const std::filesystem::path& path, std::ios::openmode mode);

// Puts the temporary file in the file's place. When the file exists it is
// first copied to "<path>.bak" (through a temporary of its own, so a ".bak" is
// never half written); then "<path>.temp" is renamed over the file. False
// when the temporary file is missing or a step failed: when the backup step
// failed the file and the temporary file are untouched; when the rename
// failed the ".bak" holds the previous content and the temporary file the new.
bool commit_replaced_file(const std::filesystem::path& path);

// Opens the file for input with the mode; when that stream is not good, opens
// "<path>.bak" instead. Neither may have opened: the caller tests it.
void open_for_reading_with_fallback(std::ifstream& stream, const std::filesystem::path& path, std::ios::openmode mode);

// Opens "<path>.bak" for input: for readers that opened the file but could not
// parse it.
void open_backup_for_reading(std::ifstream& stream, const std::filesystem::path& path, std::ios::openmode mode);

// The same protocol under the names the save storage uses (binary mode).
std::ofstream open_output_with_backup(const std::filesystem::path& path);
bool finalize_output_with_backup(const std::filesystem::path& path);
std::ifstream open_input_with_backup(const std::filesystem::path& path);
std::filesystem::path with_suffix(const std::filesystem::path& path, const char* suffix);

}  // namespace dirura::mods
