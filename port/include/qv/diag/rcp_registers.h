// The console's hardware registers as the game expects them when its entry
// function starts.
#pragma once

#include <cstdint>

namespace qv {

// Writes the nine register words that the boot code leaves behind, through the
// uncached view of guest memory (guest 0xA4000010 at base + 0x24000010): the
// RSP status 1, the first video, audio, peripheral and serial interface
// registers 0, and the RDRAM interface mode 20.
void preset_rcp_registers(uint8_t* rdram);

}  // namespace qv
