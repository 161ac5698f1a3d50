// Replacing a file whole: the new contents go to "<path>.tmp", which is then
// renamed over the file, so that a failed write leaves the old file as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

struct FileReplaceResult {
    enum Stage { kDone, kOpen, kWrite, kRename };
    Stage stage = kDone;  // the step that failed (kDone: replaced)
    std::string error;    // what the system said about it
    bool ok() const { return stage == kDone; }
};

// Writes `bytes` to "<path>.tmp" and renames it over `path`. On any failure
// the temporary file is removed and `path` keeps its old contents.
FileReplaceResult replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qv
