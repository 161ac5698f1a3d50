#include "lumo/app/gbi_database.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Lumo {

namespace {

constexpr uint64_t P = GBIUnknownDigest;

// One build with its own text and data rows (a build listed in a shared row
// below takes that row instead of its own).
struct Build {
    const char* name;
    uint32_t type;
    uint32_t textSize;
    uint64_t textDigest;
    uint32_t dataSize;
    uint64_t dataDigest;
};

// Builds in record order. Digests nobody has are P.
constexpr Build builds[] = {
    // Known builds without a command set.
    {"2.0D, 04-01-96 (F3D.NoN SDK Unknown)", GBITypeNone, 0x1428, P, 0x800, P},
    {"F3DTEX/A 1.23", GBITypeNone, 0x1430, P, 0x800, P},
    {"F3DFLX2.fifo 2.03F.ReJ", GBITypeNone, 0x1190, P, 0x3B0, P},
    {"F3DAM2.fifo 2.05", GBITypeNone, 0x1390, P, 0x430, P},
    {"F3DEX2.fifo 2.08 (Cruis'n Exotica)", GBITypeNone, 0x1390, P, 0x420, P},
    {"F3DEX2.NoN.fifo 2.05 (Acclaim)", GBITypeNone, 0x1390, P, 0x420, P},
    {"2.0H, 02-12-97 (S2D)", GBITypeNone, 0xEA0, P, 0xFC0, P},
    {"2.0H, 02-12-97 (S2D Variant)", GBITypeNone, 0xEA0, P, 0xFC0, P},
    {"2.0H, 02-12-97 (S2D.fifo)", GBITypeNone, 0xEA0, P, 0xFC0, P},
    {"2.0H, 02-12-97 (S2D.fifo Variant)", GBITypeNone, 0xEA0, P, 0xFC0, P},
    {"2.0D, 04-01-96 (L3D Blast Corps)", GBITypeNone, 0xFF0, P, 0x800, P},
    {"L3DEX 1.00", GBITypeNone, 0xFF0, P, 0x800, P},
    {"L3DEX 1.21", GBITypeNone, 0xFF0, P, 0x800, P},
    {"L3DEX 1.23", GBITypeNone, 0xFF0, P, 0x800, P},
    {"L3DEX 1.23 (Variant)", GBITypeNone, 0xFF0, P, 0x800, P},
    {"L3DEX2.fifo 2.05 (Acclaim)", GBITypeNone, 0x1190, P, 0x3F0, P},
    {"ZSortp 0.33", GBITypeNone, 0x10B0, 0xE8028E4BC6529E6Eull, 0x400, 0x8F5D64011662220Cull},
    // Fast3D.
    {"2.0D, 04-01-96 (F3D SDK 2.0E)", GBITypeF3D, 0x1408, 0x9C0926F5E466BE70ull, 0x800, 0xEEB10D73400213B3ull},
    {"2.0D, 04-01-96 (F3D SDK 2.0F)", GBITypeF3D, 0x1400, P, 0x800, P},
    {"2.0G, 09-30-96 (F3D SDK Unknown)", GBITypeF3D, 0x1400, P, 0x800, P},
    {"2.0H, 02-12-97 (F3D SDK Unknown)", GBITypeF3D, 0x1400, P, 0x800, P},
    {"2.0D, 04-01-96 (F3D.fifo SDK 2.0E)", GBITypeF3D, 0x13F8, P, 0x800, P},
    {"2.0D, 04-01-96 (F3D.fifo SDK 2.0F)", GBITypeF3D, 0x13F8, P, 0x800, P},
    {"2.0D, 04-01-96 (F3D.NoN SDK 2.0E)", GBITypeF3D, 0x1428, P, 0x800, P},
    {"2.0G, 09-30-96 (F3D.NoN SDK Unknown)", GBITypeF3D, 0x1420, P, 0x800, P},
    {"2.0D, 04-01-96 (F3D.NoN.fifo SDK 2.0E)", GBITypeF3D, 0x1418, P, 0x800, P},
    {"2.0D, 04-01-96 (F3D Blast Corps)", GBITypeF3D, 0x1408, P, 0x800, P},
    {"2.0G, 09-30-96 (F3D Freaky Boy Proto)", GBITypeF3D, 0x13F8, P, 0x800, P},
    {"2.0D, 04-01-96 (F3D.fifo SM64)", GBITypeF3D, 0x13F8, P, 0x800, P},
    {"2.0H, 02-12-97 (F3D.fifo SM64 SH/iQue)", GBITypeF3D, 0x13F8, P, 0x800, P},
    {"2.0D, 04-01-96 (F3D WG 3D Hockey)", GBITypeF3D, 0x1408, P, 0x800, P},
    {"SW Version: 2.0G, 09-30-96 (GE007)", GBITypeF3DGE007, 0x1420, P, 0x800, P},
    {"SW Version: Unknown (PD)", GBITypeF3DPD, 0x1418, P, 0x800, P},
    {"SW Version: 2.0D, 04-01-96 (Wave Race)", GBITypeF3DWaveRace, 0x1430, P, 0x800, P},
    // F3DEX, F3DLX, F3DLP.
    {"F3DEX 0.95", GBITypeF3DEX, 0x1230, P, 0x800, P},
    {"F3DLX 0.95", GBITypeF3DEX, 0x1230, P, 0x800, P},
    {"F3DEX 0.96", GBITypeF3DEX, 0x13A0, P, 0x800, P},
    {"F3DLP 0.96.Rej", GBITypeF3DEX, 0x1270, P, 0x800, P},
    {"F3DEX 1.00", GBITypeF3DEX, 0x13A0, P, 0x800, P},
    {"F3DEX 1.21", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DEX 1.21 (Variant)", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLX 1.21", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLX 1.21.Rej", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLP 1.21.Rej", GBITypeF3DEX, 0x14B0, P, 0x800, P},
    {"F3DLX 1.22", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DEX 1.23", GBITypeF3DEX, 0x1430, 0xAC03DE5B7B1E710Full, 0x800, 0x3828B4F75B0A0E6Aull},
    {"F3DEX 1.23 (Variant)", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLX 1.23", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLX 1.23 (Variant)", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLX 1.23.Rej", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLX 1.23.Rej (Variant)", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLP 1.23.Rej", GBITypeF3DEX, 0x14B0, P, 0x800, P},
    {"F3DEX.NoN 0.96", GBITypeF3DEX, 0x13C0, P, 0x800, P},
    {"F3DEX.NoN 1.00", GBITypeF3DEX, 0x13C0, P, 0x800, P},
    {"F3DLX.NoN 1.00", GBITypeF3DEX, 0x13C0, P, 0x800, P},
    {"F3DEX.NoN 1.21", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DEX.NoN 1.21 (Variant)", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLX.NoN 1.21", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DEX.NoN 1.22", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DEX.NoN 1.22 (Variant)", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DEX.NoN 1.23", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DEX.NoN 1.23 (Variant)", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLX.NoN 1.23", GBITypeF3DEX, 0x1430, P, 0x800, P},
    {"F3DLX.NoN 1.23 (Variant)", GBITypeF3DEX, 0x1430, P, 0x800, P},
    // F3DEX2, F3DLX2.
    {"F3DEX2.fifo 2.03", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DLX2.fifo 2.03.Rej", GBITypeF3DEX2, 0x1198, P, 0x410, P},
    {"F3DEX2.fifo 2.04", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.fifo 2.04H", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.fifo 2.05", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.fifo 2.05.Rej", GBITypeF3DEX2, 0x1188, P, 0x410, P},
    {"F3DLX2.fifo 2.05.Rej", GBITypeF3DEX2, 0x1188, P, 0x410, P},
    {"F3DEX2.fifo 2.06", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.fifo 2.06.Rej", GBITypeF3DEX2, 0x1188, P, 0x410, P},
    {"F3DLX2.fifo 2.06.Rej", GBITypeF3DEX2, 0x1188, P, 0x410, P},
    {"F3DEX2.fifo 2.07", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.fifo 2.08", GBITypeF3DEX2, 0x1390, 0xCF55FAE288BFE48Dull, 0x420, 0x3D4CAB9C82AD3772ull},
    {"F3DEX2.fifo 2.08.Rej", GBITypeF3DEX2, 0x1198, P, 0x410, P},
    {"F3DLX2.fifo 2.08.Rej", GBITypeF3DEX2, 0x1198, P, 0x410, P},
    {"F3DEX2.fifo 2.08 (POSLIGHT)", GBITypeF3DEX2, 0x1630, P, 0x420, P},
    {"F3DEX2.xbus 2.05", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.xbus 2.07", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DLX2.xbus 2.07.Rej", GBITypeF3DEX2, 0x1198, P, 0x410, P},
    {"F3DEX2.xbus 2.08", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DLX2.xbus 2.08.Rej", GBITypeF3DEX2, 0x1198, P, 0x410, P},
    {"F3DEX2.NoN.fifo 2.03", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.NoN.fifo 2.04", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.NoN.fifo 2.05", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.NoN.fifo 2.06", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.NoN.fifo 2.07", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.NoN.fifo 2.08", GBITypeF3DEX2, 0x1390, 0x4C12DAE0534D7135ull, 0x420, 0x3BE3FAD9073FEB78ull},
    {"F3DEX2.NoN.fifo 2.08H", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.NoN.xbus 2.06", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    {"F3DEX2.NoN.xbus 2.08", GBITypeF3DEX2, 0x1390, P, 0x420, P},
    // F3DZEX2.
    {"F3DZEX2.NoN.fifo 2.06H", GBITypeF3DZEX2, 0x1390, P, 0x420, P},
    {"F3DZEX2.NoN.fifo 2.08I", GBITypeF3DZEX2, 0x1630, P, 0x420, P},
    {"F3DZEX2.NoN.fifo 2.08J", GBITypeF3DZEX2, 0x1630, 0x7502444D3DDBD4BFull, 0x420, 0x6069A2803CB39E66ull},
    // S2DEX, S2DEX2.
    {"S2DEX 1.03", GBITypeS2DEX, 0x17E0, P, 0x3C0, P},
    {"S2DEX 1.05", GBITypeS2DEX, 0x17E0, P, 0x3C0, P},
    {"S2DEX 1.06", GBITypeS2DEX, 0x17E0, P, 0x3C0, P},
    {"S2DEX 1.07", GBITypeS2DEX, 0x17E0, P, 0x3C0, P},
    {"S2DEX2.fifo 2.04", GBITypeS2DEX2, 0x18C0, P, 0x390, P},
    {"S2DEX2.fifo 2.05", GBITypeS2DEX2, 0x18C0, P, 0x390, P},
    {"S2DEX2.fifo 2.05 [Safe]", GBITypeS2DEX2, 0x18C0, P, 0x390, P},
    {"S2DEX2.fifo 2.06", GBITypeS2DEX2, 0x18C0, P, 0x390, P},
    {"S2DEX2.fifo 2.07", GBITypeS2DEX2, 0x18C0, P, 0x390, P},
    {"S2DEX2.fifo 2.08", GBITypeS2DEX2, 0x18C0, 0x9300F34F3B438634ull, 0x390, 0x50EF0DFBD3A8CD0Full},
    {"S2DEX2.xbus 2.06", GBITypeS2DEX2, 0x18D0, P, 0x390, P},
    {"S2DEX2.xbus 2.08", GBITypeS2DEX2, 0x18D0, P, 0x390, P},
    // L3DEX2.
    {"L3DEX2.fifo 2.05", GBITypeL3DEX2, 0x1190, P, 0x3F0, P},
    {"L3DEX2.fifo 2.08", GBITypeL3DEX2, 0x1190, P, 0x3F0, P},
};

// Builds whose segments are identical for a prefix share one row: the row's
// size, then its builds in candidate order (null-terminated).
struct SharedRow {
    uint32_t size;
    const char* names[4];
};

constexpr SharedRow sharedTextRows[] = {
    {0x1400, {"2.0D, 04-01-96 (F3D SDK 2.0F)", "2.0G, 09-30-96 (F3D SDK Unknown)", "2.0H, 02-12-97 (F3D SDK Unknown)"}},
    {0x13F8,
     {"2.0H, 02-12-97 (F3D.fifo SM64 SH/iQue)", "2.0D, 04-01-96 (F3D.fifo SDK 2.0F)",
      "2.0G, 09-30-96 (F3D Freaky Boy Proto)"}},
    {0x13A0, {"F3DEX 0.96", "F3DEX 1.00"}},
    {0x1430, {"F3DEX 1.21", "F3DEX 1.23 (Variant)"}},
    {0x1430, {"F3DLX 1.21", "F3DLX 1.23 (Variant)"}},
    {0x13C0, {"F3DEX.NoN 0.96", "F3DEX.NoN 1.00"}},
    {0x1430, {"F3DEX.NoN 1.21", "F3DEX.NoN 1.22", "F3DEX.NoN 1.23 (Variant)"}},
    {0x1430, {"F3DLX.NoN 1.21", "F3DLX.NoN 1.23 (Variant)"}},
    {0x1188, {"F3DEX2.fifo 2.05.Rej", "F3DEX2.fifo 2.06.Rej"}},
    {0x1188, {"F3DLX2.fifo 2.05.Rej", "F3DLX2.fifo 2.06.Rej"}},
    {0x18C0, {"S2DEX2.fifo 2.05", "S2DEX2.fifo 2.06", "S2DEX2.fifo 2.07"}},
    {0xFF0, {"L3DEX 1.21", "L3DEX 1.23 (Variant)"}},
};

constexpr SharedRow sharedDataRows[] = {
    {0x800, {"2.0D, 04-01-96 (F3D.fifo SM64)", "2.0D, 04-01-96 (F3D.fifo SDK 2.0E)"}},
    {0x800, {"F3DEX 1.21", "F3DEX 1.21 (Variant)"}},
    {0x800, {"F3DEX.NoN 1.21", "F3DEX.NoN 1.21 (Variant)"}},
    {0xFC0, {"2.0H, 02-12-97 (S2D)", "2.0H, 02-12-97 (S2D Variant)"}},
    {0xFC0, {"2.0H, 02-12-97 (S2D.fifo)", "2.0H, 02-12-97 (S2D.fifo Variant)"}},
};

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The flags follow from the build's name.
GBIRecord makeRecord(const Build& b) {
    const std::string_view name = b.name;
    GBIRecord r{b.name, b.type, {}, 0};
    r.flags[GBIFlagLX] = startsWith(name, "F3DLX") || startsWith(name, "F3DLP") || startsWith(name, "F3DFLX2");
    r.flags[GBIFlagNoN] = contains(name, ".NoN");
    r.flags[GBIFlagRej] = contains(name, ".Rej") || contains(name, ".ReJ");
    r.flags[GBIFlagSpecial1Mvp] = name == "F3DEX2.fifo 2.04H" || name == "F3DEX2.NoN.fifo 2.08H";
    r.pointLighting =
        name == "F3DEX2.fifo 2.08 (POSLIGHT)" || name == "F3DZEX2.NoN.fifo 2.08I" || name == "F3DZEX2.NoN.fifo 2.08J";
    return r;
}

size_t buildIndex(const char* name) {
    for (size_t i = 0; i < std::size(builds); i++) {
        if (std::strcmp(builds[i].name, name) == 0) return i;
    }
    return SIZE_MAX;
}

// One row per build, in record order, except that the builds of a shared row
// are represented by that row (emitted where its first build would stand).
template <size_t N>
std::vector<GBIDatabaseEntry> buildRows(const std::vector<GBIRecord>& records, const SharedRow (&shared)[N],
                                        bool text) {
    std::vector<int> groupOf(std::size(builds), -1);
    for (size_t g = 0; g < N; g++) {
        for (const char* name : shared[g].names) {
            if (name != nullptr) groupOf[buildIndex(name)] = static_cast<int>(g);
        }
    }
    std::vector<bool> emitted(N, false);
    std::vector<GBIDatabaseEntry> rows;
    for (size_t i = 0; i < std::size(builds); i++) {
        const int g = groupOf[i];
        if (g < 0) {
            rows.push_back({text ? builds[i].textSize : builds[i].dataSize,
                            text ? builds[i].textDigest : builds[i].dataDigest,
                            {&records[i]}});
            continue;
        }
        if (emitted[g]) continue;
        emitted[g] = true;
        GBIDatabaseEntry row{shared[g].size, GBIUnknownDigest, {}};
        for (const char* name : shared[g].names) {
            if (name != nullptr) row.records.push_back(&records[buildIndex(name)]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

const char* gbiTypeName(uint32_t type) {
    static constexpr const char* names[GBITypeCount] = {"None",    "RDP",         "F3D",    "F3DGE007",
                                                        "F3DPD",   "F3DWaveRace", "F3DEX",  "F3DEX2",
                                                        "F3DZEX2", "S2DEX",       "S2DEX2", "L3DEX2"};
    return type < GBITypeCount ? names[type] : "unknown";
}

void GBIDatabase::sortOnce() {
    std::call_once(sortFlag, [this] {
        const auto bySize = [](const GBIDatabaseEntry& a, const GBIDatabaseEntry& b) { return a.size < b.size; };
        std::sort(textEntries.begin(), textEntries.end(), bySize);
        std::sort(dataEntries.begin(), dataEntries.end(), bySize);
        isSorted = true;
    });
}

const std::vector<GBIRecord>& gbiRecords() {
    static const std::vector<GBIRecord> records = [] {
        std::vector<GBIRecord> r;
        r.reserve(std::size(builds));
        for (const Build& b : builds) r.push_back(makeRecord(b));
        return r;
    }();
    return records;
}

GBIDatabase& builtinGbiDatabase() {
    static GBIDatabase database(buildRows(gbiRecords(), sharedTextRows, true),
                                buildRows(gbiRecords(), sharedDataRows, false));
    return database;
}

namespace {
// The database is built with the program's static initialisers, before the
// program's main work starts.
[[maybe_unused]] const bool builtAtStartUp = (builtinGbiDatabase(), true);
}  // namespace

}  // namespace Lumo
