#include "qv/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace qv {

FileReplaceResult replace_file(const std::filesystem::path& path, std::string_view bytes) {
    FileReplaceResult result;
    std::filesystem::path temp = path;
    temp += ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr) {
        result.stage = FileReplaceResult::kOpen;
        result.error = std::strerror(errno);
        return result;
    }
    errno = 0;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = std::fflush(out) == 0 && ok;
    const int write_errno = errno;
    ok = std::fclose(out) == 0 && ok;
    std::error_code ec;
    if (!ok) {
        // A short copy never replaces the file.
        std::filesystem::remove(temp, ec);
        result.stage = FileReplaceResult::kWrite;
        result.error = std::strerror(write_errno != 0 ? write_errno : EIO);
        return result;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        result.stage = FileReplaceResult::kRename;
        result.error = ec.message();
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
    }
    return result;
}

}  // namespace qv
