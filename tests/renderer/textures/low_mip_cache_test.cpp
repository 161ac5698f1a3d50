#include "lumo/textures/low_mip_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lumo::LowMipCacheEntry;
using Lumo::parseLowMipCache;

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One entry: header, tables, path, then each level at the next multiple of
// 512 bytes, filled with its level number.
void appendEntry(std::vector<uint8_t>& out, const std::string& path, const std::vector<uint32_t>& sizes,
                 const char* magic = "LOMC", uint32_t version = 3) {
    out.insert(out.end(), magic, magic + 4);
    put32(out, version);
    put32(out, 16);
    put32(out, 8);
    put32(out, 71);
    put32(out, static_cast<uint32_t>(sizes.size()));
    put32(out, static_cast<uint32_t>(path.size()));
    for (uint32_t size : sizes) put32(out, size);
    for (uint32_t size : sizes) put32(out, size / 2);
    out.insert(out.end(), path.begin(), path.end());
    for (size_t i = 0; i < sizes.size(); i++) {
        out.resize((out.size() + 511) / 512 * 512, 0);
        out.insert(out.end(), sizes[i], static_cast<uint8_t>(i + 1));
    }
}

TEST(LowMipCache, EntriesAndTheirLevels) {
    std::vector<uint8_t> file;
    appendEntry(file, "textures\\ui\\a.dds", {64, 16});
    appendEntry(file, "b.png", {8});
    std::vector<LowMipCacheEntry> entries;
    ASSERT_TRUE(parseLowMipCache(file.data(), file.size(), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].relativePath, "textures/ui/a.dds");
    EXPECT_EQ(entries[0].width, 16u);
    EXPECT_EQ(entries[0].height, 8u);
    EXPECT_EQ(entries[0].dxgiFormat, 71u);
    ASSERT_EQ(entries[0].levels.size(), 2u);
    EXPECT_EQ(entries[0].levels[0].offset, 512u);
    EXPECT_EQ(entries[0].levels[1].offset, 1024u);
    EXPECT_EQ(entries[0].levels[1].size, 16u);
    EXPECT_EQ(entries[0].levels[1].rowPitch, 8u);
    EXPECT_EQ(file[entries[0].levels[1].offset], 2);
    // The next header follows the last level at once.
    EXPECT_EQ(entries[1].levels[0].offset, 1536u);
    EXPECT_EQ(file[entries[1].levels[0].offset], 1);

    EXPECT_TRUE(parseLowMipCache(file.data(), 0, entries));
    EXPECT_TRUE(entries.empty());
}

TEST(LowMipCache, DamagedFilesKeepNothing) {
    std::vector<uint8_t> good;
    appendEntry(good, "a.dds", {64});
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    cases.push_back({"second magic", good});
    appendEntry(cases.back().file, "b.dds", {64}, "LOMX");
    cases.push_back({"version 4", good});
    appendEntry(cases.back().file, "b.dds", {64}, "LOMC", 4);
    cases.push_back({"level past the end", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"header past the end", good});
    cases.back().file.insert(cases.back().file.end(), {'L', 'O', 'M', 'C', 3, 0});
    std::vector<uint8_t> huge;
    appendEntry(huge, "c.dds", {});
    huge[20] = 0xFF;  // a mip count whose tables cannot fit
    huge[21] = 0xFF;
    huge[22] = 0xFF;
    huge[23] = 0xFF;
    cases.push_back({"mip count", huge});
    std::vector<uint8_t> path;
    appendEntry(path, "c.dds", {});
    path[24] = 0xF0;  // a path longer than the file
    cases.push_back({"path length", path});
    for (const Case& c : cases) {
        std::vector<LowMipCacheEntry> entries(1);
        EXPECT_FALSE(parseLowMipCache(c.file.data(), c.file.size(), entries)) << c.name;
        EXPECT_TRUE(entries.empty()) << c.name;
    }
}

}  // namespace
