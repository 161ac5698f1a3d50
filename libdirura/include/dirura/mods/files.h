// A mod's file access: a loose folder or a zip archive (".nrm"), behind one
// interface. Names are relative to the root of the mod ("mod.json",
// "thumb.dds", "mod_syms.bin"); a name that is not a plain relative path
// (empty, absolute, with "." or ".." parts, backslashes, drive colons or NUL
// bytes) is never looked up, and a folder file must stay inside the mod's
// folder once links are resolved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dirura/mods/errors.h"

typedef struct zip zip_t;

namespace dirura::mods {

class ModFileHandle {
public:
    virtual ~ModFileHandle() = default;
    // The whole content of the named file; exists false and no bytes when the
    // file is not there or could not be read. Never raises.
    virtual std::vector<uint8_t> read_file(const std::string& name, bool& exists) = 0;
    // Whether the mod holds that file.
    virtual bool file_exists(const std::string& name) = 0;
};

// True for a name that names something inside a mod's root: non-empty,
// relative, parts separated by "/" with none of them empty, "." or "..", and
// no backslash, colon or NUL byte.
bool is_plain_mod_file_name(const std::string& name);

class LooseModFileHandle final : public ModFileHandle {
public:
    explicit LooseModFileHandle(std::filesystem::path root) : root_(std::move(root)) {}
    std::vector<uint8_t> read_file(const std::string& name, bool& exists) override;
    bool file_exists(const std::string& name) override;
    const std::filesystem::path& root() const { return root_; }

private:
    // The regular file the name designates inside the root, or empty.
    std::filesystem::path resolve(const std::string& name) const;
    std::filesystem::path root_;
};

class ZipModFileHandle final : public ModFileHandle {
public:
    // Largest entry read_file extracts, declared or real (a zip bomb stops
    // here). Mod binaries and cartridge patches are far smaller.
    static constexpr uint64_t kDefaultMaxEntrySize = uint64_t{256} << 20;

    explicit ZipModFileHandle(uint64_t max_entry_size = kDefaultMaxEntrySize) : max_entry_size_(max_entry_size) {}
    ~ZipModFileHandle() override;
    ZipModFileHandle(const ZipModFileHandle&) = delete;
    ZipModFileHandle& operator=(const ZipModFileHandle&) = delete;

    // Opens the archive for binary reading and reads its central directory.
    // ErrorReadingModFiles when the file does not open, InvalidZipFile when
    // it is not a zip archive (shorter than 22 bytes, no end record, a bad
    // central directory).
    ModOpeningError open(const std::filesystem::path& path);

    std::vector<uint8_t> read_file(const std::string& name, bool& exists) override;
    bool file_exists(const std::string& name) override;

private:
    // The entry whose whole stored name equals the name, case-sensitively; -1 when none.
    int64_t locate(const std::string& name);
    zip_t* archive_ = nullptr;
    uint64_t max_entry_size_;
};

// Opens the folder or archive at the path into a file handle: ModDoesNotExist,
// NotAFileOrFolder, ErrorReadingModFiles or InvalidZipFile when it cannot.
ModOpeningError open_mod_file_handle(const std::filesystem::path& path, std::unique_ptr<ModFileHandle>& out);

}  // namespace dirura::mods
