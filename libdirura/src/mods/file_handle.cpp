// A mod's files, read from its folder or from its zip archive.
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>

#include "dirura/mods/files.h"

namespace dirura::mods {

namespace fs = std::filesystem;

bool is_plain_mod_file_name(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find_first_of(std::string_view("\\:\0", 3)) != std::string::npos) return false;
    size_t start = 0;
    while (true) {
        const size_t end = name.find('/', start);
        const std::string_view part = std::string_view(name).substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Folder mods.

fs::path LooseModFileHandle::resolve(const std::string& name) const {
    if (!is_plain_mod_file_name(name)) return {};
    std::error_code ec;
    const fs::path path = root_ / name;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status)) return {};
    // A link inside the folder may point anywhere: the file it reaches must
    // still lie inside the mod's folder.
    const fs::path real_root = fs::canonical(root_, ec);
    if (ec) return {};
    const fs::path real_path = fs::canonical(path, ec);
    if (ec) return {};
    const fs::path relative = real_path.lexically_relative(real_root);
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".") return {};
    return real_path;
}

std::vector<uint8_t> LooseModFileHandle::read_file(const std::string& name, bool& exists) {
    exists = false;
    const fs::path path = resolve(name);
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return {};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return {};
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    exists = true;
    return bytes;
}

bool LooseModFileHandle::file_exists(const std::string& name) { return !resolve(name).empty(); }

// Archive mods.

ZipModFileHandle::~ZipModFileHandle() {
    // Discarding the reader frees its source, which closes the archive file.
    if (archive_ != nullptr) zip_discard(archive_);
}

ModOpeningError ZipModFileHandle::open(const fs::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return ModOpeningError::ErrorReadingModFiles;
    // The smallest archive is its 22-byte end record; libzip would take an
    // empty file for an empty archive.
    if (std::fseek(file, 0, SEEK_END) != 0 || std::ftell(file) < 22 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return ModOpeningError::InvalidZipFile;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
    if (source == nullptr) {
        std::fclose(file);
        zip_error_fini(&error);
        return ModOpeningError::InvalidZipFile;
    }
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (archive_ == nullptr) {
        zip_source_free(source);  // closes the file
        return ModOpeningError::InvalidZipFile;
    }
    return ModOpeningError::Good;
}

int64_t ZipModFileHandle::locate(const std::string& name) {
    if (archive_ == nullptr || !is_plain_mod_file_name(name)) return -1;
    // The whole stored name, byte for byte: the files asked for lie at the root.
    return zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
}

std::vector<uint8_t> ZipModFileHandle::read_file(const std::string& name, bool& exists) {
    exists = false;
    const int64_t index = locate(name);
    if (index < 0) return {};
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        return {};
    }
    // The declared size decides the buffer; an entry past the cap is refused
    // before anything is allocated or inflated.
    if (stat.size > max_entry_size_) return {};
    zip_file_t* entry = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (entry == nullptr) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(stat.size));
    size_t filled = 0;
    bool good = true;
    while (filled < bytes.size()) {
        const zip_int64_t n = zip_fread(entry, bytes.data() + filled, bytes.size() - filled);
        if (n <= 0) {
            good = false;  // shorter than declared, or damaged
            break;
        }
        filled += static_cast<size_t>(n);
    }
    if (good) {
        // The data must end where its header says: one more byte means the
        // entry inflates past its declared size. Reaching the end also has
        // the reader check the CRC-32.
        uint8_t extra = 0;
        good = zip_fread(entry, &extra, 1) == 0;
    }
    zip_fclose(entry);
    if (!good) return {};
    exists = true;
    return bytes;
}

bool ZipModFileHandle::file_exists(const std::string& name) { return locate(name) >= 0; }

ModOpeningError open_mod_file_handle(const fs::path& path, std::unique_ptr<ModFileHandle>& out) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::none || status.type() == fs::file_type::not_found) {
        return ModOpeningError::ModDoesNotExist;
    }
    if (ec) return ModOpeningError::ErrorReadingModFiles;
    if (fs::is_regular_file(status)) {
        auto zip = std::make_unique<ZipModFileHandle>();
        if (ModOpeningError result = zip->open(path); result != ModOpeningError::Good) return result;
        out = std::move(zip);
        return ModOpeningError::Good;
    }
    if (fs::is_directory(status)) {
        out = std::make_unique<LooseModFileHandle>(path);
        return ModOpeningError::Good;
    }
    return ModOpeningError::NotAFileOrFolder;
}

}  // namespace dirura::mods
