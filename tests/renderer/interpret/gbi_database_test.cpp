// The built-in microcode database: its records, the row groupings of the two
// lookup tables, the flags that follow from the build names, and the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "lumo/app/gbi_database.h"

namespace {

using namespace Lumo;

const GBIRecord* recordNamed(const std::string& name) {
    for (const GBIRecord& r : gbiRecords()) {
        if (name == r.name) return &r;
    }
    return nullptr;
}

const GBIDatabaseEntry* rowOf(const std::vector<GBIDatabaseEntry>& table, const GBIRecord* r) {
    for (const auto& e : table) {
        if (std::find(e.records.begin(), e.records.end(), r) != e.records.end()) return &e;
    }
    return nullptr;
}

TEST(MicrocodeDatabase, RecordsAndRowsPerFamily) {
    const GBIDatabase& db = builtinGbiDatabase();
    ASSERT_EQ(gbiRecords().size(), 110u);
    EXPECT_EQ(db.textEntries.size(), 94u);
    EXPECT_EQ(db.dataEntries.size(), 105u);

    std::map<uint32_t, int> variants, textRows, dataRows;
    for (const auto& r : gbiRecords()) variants[r.type]++;
    for (const auto& e : db.textEntries) textRows[e.records.front()->type]++;
    for (const auto& e : db.dataEntries) dataRows[e.records.front()->type]++;
    const struct {
        uint32_t type;
        int variants, text, data;
    } expected[] = {
        {GBITypeNone, 17, 16, 15},  {GBITypeRDP, 0, 0, 0},       {GBITypeF3D, 14, 10, 13},
        {GBITypeF3DGE007, 1, 1, 1}, {GBITypeF3DPD, 1, 1, 1},     {GBITypeF3DWaveRace, 1, 1, 1},
        {GBITypeF3DEX, 30, 23, 28}, {GBITypeF3DEX2, 29, 27, 29}, {GBITypeF3DZEX2, 3, 3, 3},
        {GBITypeS2DEX, 4, 4, 4},    {GBITypeS2DEX2, 8, 6, 8},    {GBITypeL3DEX2, 2, 2, 2},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(variants[e.type], e.variants) << gbiTypeName(e.type);
        EXPECT_EQ(textRows[e.type], e.text) << gbiTypeName(e.type);
        EXPECT_EQ(dataRows[e.type], e.data) << gbiTypeName(e.type);
    }
}

TEST(MicrocodeDatabase, EveryBuildHasOneRowOfEachTableAndRowsAgree) {
    const GBIDatabase& db = builtinGbiDatabase();
    for (const auto* table : {&db.textEntries, &db.dataEntries}) {
        std::map<const GBIRecord*, int> seen;
        for (const auto& e : *table) {
            ASSERT_FALSE(e.records.empty());
            EXPECT_LE(e.records.size(), 3u);
            for (const GBIRecord* r : e.records) {
                seen[r]++;
                EXPECT_EQ(r->type, e.records.front()->type) << r->name;  // one family per row
            }
        }
        EXPECT_EQ(seen.size(), 110u);
        for (const auto& [r, n] : seen) EXPECT_EQ(n, 1) << r->name;
    }
    // Any text row and data row share at most one build, so a match is never
    // ambiguous.
    for (const auto& t : db.textEntries) {
        for (const auto& d : db.dataEntries) {
            int shared = 0;
            for (const GBIRecord* r : t.records) shared += std::count(d.records.begin(), d.records.end(), r);
            EXPECT_LE(shared, 1);
        }
    }
    std::set<uint32_t> dataSizes;
    uint32_t largestText = 0;
    for (const auto& e : db.dataEntries) dataSizes.insert(e.size);
    for (const auto& e : db.textEntries) largestText = std::max(largestText, e.size);
    EXPECT_EQ(dataSizes, (std::set<uint32_t>{0x390, 0x3B0, 0x3C0, 0x3F0, 0x400, 0x410, 0x420, 0x430, 0x800, 0xFC0}));
    EXPECT_EQ(largestText, 0x18D0u);
}

TEST(MicrocodeDatabase, SharedRowsListTheirBuildsInOrder) {
    const GBIDatabase& db = builtinGbiDatabase();
    const GBIDatabaseEntry* text = rowOf(db.textEntries, recordNamed("F3DEX.NoN 1.22"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->size, 0x1430u);
    ASSERT_EQ(text->records.size(), 3u);
    EXPECT_STREQ(text->records[0]->name, "F3DEX.NoN 1.21");
    EXPECT_STREQ(text->records[2]->name, "F3DEX.NoN 1.23 (Variant)");
    const GBIDatabaseEntry* data = rowOf(db.dataEntries, recordNamed("2.0D, 04-01-96 (F3D.fifo SDK 2.0E)"));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->records.size(), 2u);
    EXPECT_STREQ(data->records[0]->name, "2.0D, 04-01-96 (F3D.fifo SM64)");
}

TEST(MicrocodeDatabase, FlagsFollowFromTheBuildNames) {
    const struct {
        const char* name;
        std::array<uint8_t, 4> flags;  // LX, NoN, Rej, special-1 matrix
        uint8_t pointLighting;
    } cases[] = {
        {"F3DEX2.fifo 2.08", {0, 0, 0, 0}, 0},       {"F3DLX2.fifo 2.05.Rej", {1, 0, 1, 0}, 0},
        {"F3DFLX2.fifo 2.03F.ReJ", {1, 0, 1, 0}, 0}, {"F3DLP 0.96.Rej", {1, 0, 1, 0}, 0},
        {"F3DEX.NoN 1.23", {0, 1, 0, 0}, 0},         {"F3DEX2.fifo 2.04H", {0, 0, 0, 1}, 0},
        {"F3DEX2.NoN.fifo 2.08H", {0, 1, 0, 1}, 0},  {"F3DZEX2.NoN.fifo 2.06H", {0, 1, 0, 0}, 0},
        {"F3DZEX2.NoN.fifo 2.08J", {0, 1, 0, 0}, 1}, {"F3DEX2.fifo 2.08 (POSLIGHT)", {0, 0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        const GBIRecord* r = recordNamed(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->flags, c.flags) << c.name;
        EXPECT_EQ(r->pointLighting, c.pointLighting) << c.name;
    }
}

TEST(MicrocodeDatabase, KnownDigests) {
    const GBIDatabase& db = builtinGbiDatabase();
    const struct {
        const char* name;
        uint32_t type, textSize;
        uint64_t textDigest;
        uint32_t dataSize;
        uint64_t dataDigest;
    } cases[] = {
        {"2.0D, 04-01-96 (F3D SDK 2.0E)", GBITypeF3D, 0x1408, 0x9C0926F5E466BE70ull, 0x800, 0xEEB10D73400213B3ull},
        {"F3DEX 1.23", GBITypeF3DEX, 0x1430, 0xAC03DE5B7B1E710Full, 0x800, 0x3828B4F75B0A0E6Aull},
        {"F3DEX2.fifo 2.08", GBITypeF3DEX2, 0x1390, 0xCF55FAE288BFE48Dull, 0x420, 0x3D4CAB9C82AD3772ull},
        {"F3DEX2.NoN.fifo 2.08", GBITypeF3DEX2, 0x1390, 0x4C12DAE0534D7135ull, 0x420, 0x3BE3FAD9073FEB78ull},
        {"F3DZEX2.NoN.fifo 2.08J", GBITypeF3DZEX2, 0x1630, 0x7502444D3DDBD4BFull, 0x420, 0x6069A2803CB39E66ull},
        {"S2DEX2.fifo 2.08", GBITypeS2DEX2, 0x18C0, 0x9300F34F3B438634ull, 0x390, 0x50EF0DFBD3A8CD0Full},
        {"ZSortp 0.33", GBITypeNone, 0x10B0, 0xE8028E4BC6529E6Eull, 0x400, 0x8F5D64011662220Cull},
    };
    for (const auto& c : cases) {
        const GBIRecord* r = recordNamed(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->type, c.type);
        const GBIDatabaseEntry* text = rowOf(db.textEntries, r);
        const GBIDatabaseEntry* data = rowOf(db.dataEntries, r);
        ASSERT_TRUE(text && data);
        EXPECT_EQ(text->size, c.textSize) << c.name;
        EXPECT_EQ(text->digest, c.textDigest) << c.name;
        EXPECT_EQ(data->size, c.dataSize) << c.name;
        EXPECT_EQ(data->digest, c.dataDigest) << c.name;
    }
}

TEST(MicrocodeDatabase, SortsOnceBySize) {
    GBIDatabase db({{0x30, 3, {}}, {0x10, 1, {}}, {0x20, 2, {}}}, {{0x8, 9, {}}, {0x4, 8, {}}});
    EXPECT_FALSE(db.sorted());
    db.sortOnce();
    EXPECT_TRUE(db.sorted());
    EXPECT_EQ(db.textEntries[0].digest, 1u);
    EXPECT_EQ(db.textEntries[2].digest, 3u);
    EXPECT_EQ(db.dataEntries[0].digest, 8u);
    // Later calls leave the tables alone.
    db.textEntries.push_back({0x1, 0, {}});
    db.sortOnce();
    EXPECT_EQ(db.textEntries.back().size, 0x1u);
}

}  // namespace
