// Replacement packs made by the tests: archives written by hand (any method
// number, any names), and archives made by the zip tool from a folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/files.h"

namespace packtest {

inline uint32_t crc32(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct ZipEntry {
    std::string name;
    uint16_t method = 0;
    std::vector<uint8_t> body;  // as stored in the archive
    uint32_t uncompressedSize = 0;
    uint32_t crc = 0;
};

// An entry stored as it is (method 0).
inline ZipEntry storedEntry(const std::string& name, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    return {name, 0, bytes, static_cast<uint32_t>(bytes.size()), crc32(bytes)};
}

// A ZIP archive in the format of PKWARE's APPNOTE, without extra fields.
inline std::vector<uint8_t> makeZip(const std::vector<ZipEntry>& entries) {
    std::vector<uint8_t> out;
    auto u16 = [](std::vector<uint8_t>& v, uint32_t x) {
        v.push_back(x & 0xFF);
        v.push_back((x >> 8) & 0xFF);
    };
    auto u32 = [&](std::vector<uint8_t>& v, uint32_t x) {
        u16(v, x & 0xFFFF);
        u16(v, x >> 16);
    };
    // From the version needed to the extra field length: the same in the
    // local header and in the central directory.
    auto fields = [&](std::vector<uint8_t>& v, const ZipEntry& e) {
        u16(v, 20);
        u16(v, 0);
        u16(v, e.method);
        u16(v, 0);
        u16(v, 0x21);
        u32(v, e.crc);
        u32(v, static_cast<uint32_t>(e.body.size()));
        u32(v, e.uncompressedSize);
        u16(v, static_cast<uint32_t>(e.name.size()));
        u16(v, 0);
    };
    std::vector<uint8_t> central;
    for (const ZipEntry& e : entries) {
        const auto offset = static_cast<uint32_t>(out.size());
        u32(out, 0x04034B50);
        fields(out, e);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.body.begin(), e.body.end());

        u32(central, 0x02014B50);
        u16(central, 63);
        fields(central, e);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    const auto centralOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    u32(out, 0x06054B50);
    u16(out, 0);
    u16(out, 0);
    u16(out, static_cast<uint32_t>(entries.size()));
    u16(out, static_cast<uint32_t>(entries.size()));
    u32(out, static_cast<uint32_t>(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    return out;
}

// Archives `folder`'s contents with /usr/bin/zip into `archive`; false when
// the tool is missing or fails.
inline bool zipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                      const std::string& options = "-r -q") {
    if (!std::filesystem::exists("/usr/bin/zip")) return false;
    const std::string command =
        "cd '" + folder.string() + "' && /usr/bin/zip " + options + " '" + archive.string() + "' . >/dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace packtest
