// Microcode families: the command table of each family (one handler per
// command byte), its reset operations and interface constants, and the set of
// twelve descriptors with the microcode match that selects one of them.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "lumo/app/gbi_database.h"

namespace Lumo {

class State;

// Host pointer into guest memory at the current 8-byte command: word 0 (the
// first four bytes in guest order) and word 1, each a host-order 32-bit word.
using DisplayListCursor = const uint32_t*;

// A command handler. It may advance the cursor over further commands of its
// own, point it at another list (target - 8), or clear it to end the list.
using GBIHandler = void (*)(State* state, DisplayListCursor* cursor);
// A reset operation of a family, run when a task or a display list selects it.
using GBIResetOperation = void (*)(State* state);

// Ids of the interface constants whose values differ between families.
enum GBIConstant : uint32_t {
    GBIConstantMtxModelView = 0,
    GBIConstantMtxProjection = 1,
    GBIConstantMtxMul = 2,
    GBIConstantMtxLoad = 3,
    GBIConstantMtxNoPush = 4,
    GBIConstantMtxPush = 5,
    GBIConstantTextureEnable = 6,
    GBIConstantShadingSmooth = 7,
    GBIConstantCullFront = 8,
    GBIConstantCullBack = 9,
    GBIConstantCullBoth = 10,
};

struct GBIDescriptor {
    uint32_t type = 0;  // 0 while unfilled
    GBIResetOperation taskReset = nullptr;
    GBIResetOperation loadReset = nullptr;
    std::array<GBIHandler, 256> commandHandlers{};  // empty slot: the command is skipped
    std::unordered_map<uint32_t, uint32_t> constantMap;
    std::array<uint8_t, 4> flags{};  // byte 1: no near clipping; byte 3: matrix operation of 0xD5
    uint8_t pointLighting = 0;
    // The command each installed slot serves, for diagnostics.
    std::array<const char*, 256> commandNames{};
};

// --- Command tables ---
// A row of a command table. A row whose handler is null is a command whose
// handler is not written yet: it is installed as the "unimplemented" handler,
// which reports the command once and skips it.
struct GBICommandRow {
    uint8_t byte;
    const char* name;
    GBIHandler handler;
};

// Fills an unfilled descriptor for family `type` (types 0 and 2 to 11): the
// rasteriser commands in list form, then the family's own rows, constants and
// resets. Type 0 holds the rasteriser commands only.
void fillDescriptor(GBIDescriptor& descriptor, uint32_t type);
// Fills the raw rasteriser table (type 1).
void fillRawDescriptor(GBIDescriptor& descriptor);

// The 52 extended commands (indices 0 to 51) and their names.
inline constexpr uint32_t extendedCommandCount = 52;
extern std::array<GBIHandler, extendedCommandCount> extendedCommandTable;
extern const std::array<const char*, extendedCommandCount> extendedCommandNames;
// Installs the fixed contents of the extended command table.
void fillExtendedCommandTable();

// --- Microcode match ---
// Identifies a microcode by digests of growing prefixes of its text and data
// segments (host image of guest memory at rdram + address) against a sorted
// database; the largest matching prefix of each segment wins and both must
// name the same build. Prints the failure messages and the name hints itself.
const GBIRecord* matchMicrocode(const GBIDatabase& database, const uint8_t* rdram, uint32_t textAddress,
                                uint32_t dataAddress);
// Prints what the data segment tells of the microcode's name and sizes.
void reportMicrocodeName(const uint8_t* rdram, uint32_t textAddress, uint32_t dataAddress);

// The twelve descriptors, indexed by GBIType.
class GBISet {
public:
    // Sorts the database's tables the first time it is used.
    explicit GBISet(GBIDatabase& database);

    // The descriptor of the microcode at (textAddress, dataAddress), already
    // masked with 0xFFFFF8; null when none matches. Fills the family's
    // descriptor on first use and copies the build's flags into it.
    GBIDescriptor* findForMicrocode(const uint8_t* rdram, uint32_t textAddress, uint32_t dataAddress);
    // Slot 1, the raw rasteriser table, filled on first use.
    GBIDescriptor* rdpDescriptor();

    GBIDescriptor& operator[](uint32_t type) { return descriptors[type]; }
    const GBIDatabase& database() const { return db; }

private:
    GBIDatabase& db;
    std::array<GBIDescriptor, GBITypeCount> descriptors;
};

}  // namespace Lumo
