// The microcode database: every known build of the console's graphics
// microcode, and two lookup tables that name the builds by the digest of the
// first bytes of their text (code) and data segments.
//
// Segments are hashed as they lie in the renderer's RDRAM image: every aligned
// 32-bit word in host byte order (the console's four bytes reversed on a
// little-endian host). Digests are XXH3-64 with seed 0.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace Lumo {

// Microcode families; each is also the index of the family's command table.
enum GBIType : uint32_t {
    GBITypeNone = 0,  // known build without a command set: rasteriser commands only
    GBITypeRDP = 1,   // raw rasteriser commands; no build has it
    GBITypeF3D = 2,
    GBITypeF3DGE007 = 3,     // F3D with a four-triangle command
    GBITypeF3DPD = 4,        // F3D with four triangles and colour-indexed vertices
    GBITypeF3DWaveRace = 5,  // F3D with half-scaled vertex indices
    GBITypeF3DEX = 6,
    GBITypeF3DEX2 = 7,
    GBITypeF3DZEX2 = 8,
    GBITypeS2DEX = 9,
    GBITypeS2DEX2 = 10,
    GBITypeL3DEX2 = 11,
};
inline constexpr uint32_t GBITypeCount = 12;

// Display name of a family ("F3DEX2", ...).
const char* gbiTypeName(uint32_t type);

// Indices of the four flag bytes of a build.
enum GBIFlag : uint32_t {
    GBIFlagLX = 0,           // LX/LP line (names starting "F3DLX", "F3DLP", "F3DFLX2"); informative
    GBIFlagNoN = 1,          // no near-plane clipping (".NoN")
    GBIFlagRej = 2,          // rejects off-screen triangles (".Rej"/".ReJ"); informative
    GBIFlagSpecial1Mvp = 3,  // command 0xD5 with parameter 1 recalculates the combined matrix
};

// One known microcode build.
struct GBIRecord {
    const char* name;
    uint32_t type;
    std::array<uint8_t, 4> flags;
    uint8_t pointLighting;
};

// One row of a lookup table: the builds whose segment starts with exactly the
// `size` bytes whose digest is `digest`.
struct GBIDatabaseEntry {
    uint32_t size;
    uint64_t digest;
    std::vector<const GBIRecord*> records;
};

// A digest with every bit set marks a row being added whose digest is not
// known yet; the match prints the digest it computed for such a row, so that
// it can be pasted in.
inline constexpr uint64_t GBIPlaceholderDigest = 0xFFFFFFFFFFFFFFFFull;
// The digest of the built-in rows of builds whose digest nobody has: such a
// row never matches and prints nothing.
inline constexpr uint64_t GBIUnknownDigest = 0;

// The two lookup tables. The match walks them in ascending size, so they are
// sorted once (sortOnce) before the first match.
struct GBIDatabase {
    GBIDatabase() = default;
    GBIDatabase(std::vector<GBIDatabaseEntry> text, std::vector<GBIDatabaseEntry> data)
        : textEntries(std::move(text)), dataEntries(std::move(data)) {}
    GBIDatabase(const GBIDatabase&) = delete;
    GBIDatabase& operator=(const GBIDatabase&) = delete;

    std::vector<GBIDatabaseEntry> textEntries;
    std::vector<GBIDatabaseEntry> dataEntries;

    // Sorts both tables by size, ascending; later calls do nothing.
    void sortOnce();
    bool sorted() const { return isSorted; }

private:
    std::once_flag sortFlag;
    bool isSorted = false;
};

// Whether `text` holds `part` anywhere (the tests on build names, here and in
// microcode detection).
inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The 110 known builds, in record order.
const std::vector<GBIRecord>& gbiRecords();
// The built-in database (94 text rows, 105 data rows), built at start-up.
GBIDatabase& builtinGbiDatabase();

}  // namespace Lumo
