// The rasteriser, modelled at a high level. This holds what the walk over raw
// rasteriser commands needs: their lengths and the carry-over of a command
// that a range cut in two.
#pragma once

#include <array>
#include <cstdint>

namespace Lumo {

class State;
struct GBIDescriptor;

class RDP {
public:
    explicit RDP(State* state);

    void reset();

    // Length in 8-byte units of the raw command with this 6-bit index.
    static uint32_t commandLength(uint32_t index) { return commandLengths[index & 0x3F]; }

    State* state;
    GBIDescriptor* rawDescriptor = nullptr;  // the interpreter's raw table, taken on first use
    std::array<uint8_t, 256> carryBuffer{};
    uint32_t carryFill = 0;     // bytes held
    uint32_t carryMissing = 0;  // bytes still needed to complete the held command

private:
    static const std::array<uint8_t, 64> commandLengths;
};

}  // namespace Lumo
