// Walks display lists in guest memory and hands every 8-byte command to the
// handler that its command byte selects in the current microcode family's
// table; also walks ranges of raw rasteriser commands.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "lumo/interpret/gbi.h"

namespace Lumo {

class State;

class DisplayListInterpreter {
public:
    // Microcodes are matched against `database` (the built-in one by default).
    explicit DisplayListInterpreter(GBIDatabase& database = builtinGbiDatabase());

    void setState(State* s) { state = s; }

    // Selects the descriptor of the microcode at (textAddress, dataAddress).
    // A graphics task passes fromTask = true; a microcode load inside a
    // display list passes false. Detection runs only when the pair changes.
    void selectMicrocode(uint32_t textAddress, uint32_t dataAddress, bool fromTask);
    // Runs the display list at guest offset `address`, whose first command is
    // at host pointer `list`.
    void processDisplayList(uint32_t address, DisplayListCursor list);
    // Runs the raw rasteriser commands in [begin, end); a command cut by the
    // end is completed by the next call. A null end processes nothing.
    void processRawCommands(uint32_t address, const uint32_t* begin, const uint32_t* end);

    // Reports a command whose handler is not written yet, once per family and
    // index; `type` is GBITypeCount for an extended command, and the index
    // resetIndex stands for a family's reset operation.
    static constexpr uint32_t resetIndex = 256;
    void reportUnimplemented(uint32_t type, uint32_t index, const char* name);
    uint64_t unimplementedCount() const { return unimplementedCalls; }

    State* state = nullptr;
    GBISet descriptors;
    GBIDescriptor* currentDescriptor = nullptr;
    uint8_t extendedCommandByte = 0;  // 0: extended commands off
    GBIHandler extendedHandler;
    uint32_t cachedTextAddress = 0;
    uint32_t cachedDataAddress = 0;

private:
    std::array<std::bitset<257>, GBITypeCount + 1> reported;
    uint64_t unimplementedCalls = 0;
};

// The interpreter's extended dispatcher: runs extended command (bits 0 to 23
// of word 0) when it is below 52.
void dispatchExtendedCommand(State* state, DisplayListCursor* cursor);

}  // namespace Lumo
