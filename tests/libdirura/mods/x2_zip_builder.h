// Zip archives for mod tests, written with libzip.
#pragma once

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace modtest {

struct ZipEntry {
    std::string name;
    std::vector<uint8_t> bytes;
    bool deflate = true;
};

inline std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Writes the archive at path; every entry is stored or deflated.
inline void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("zip_open failed");
    for (const ZipEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
        if (index < 0) throw std::runtime_error("zip_file_add failed: " + entry.name);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

// Rewrites the uncompressed size that the local and central headers of every
// entry declare, as a forged archive would.
inline void forge_uncompressed_sizes(std::vector<uint8_t>& archive, uint32_t size) {
    auto u32_at = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, archive.data() + at, 4);
        return v;
    };
    for (size_t at = 0; at + 46 <= archive.size(); ++at) {
        if (u32_at(at) == 0x04034b50) std::memcpy(archive.data() + at + 22, &size, 4);
        if (u32_at(at) == 0x02014b50) std::memcpy(archive.data() + at + 24, &size, 4);
    }
}

}  // namespace modtest
