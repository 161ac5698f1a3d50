// What the boot segment's I/O routines pass to and get from the console OS
// entry points they call (sym::osPfsInitPak, sym::cart_rom_init, ...), which
// the runtime answers.
#pragma once

#include <cstdint>

#include "boot/os/os_calls.h"

namespace game::boot::os {

// Directions of a PI transfer.
inline constexpr uint32_t kPiRead = 0;
inline constexpr uint32_t kPiWrite = 1;

// Results of the controller and controller-pak calls.
enum PfsResult : uint32_t {
    kPfsOk = 0,
    kPfsNoPak = 1,
    kPfsNewPak = 2,
    kPfsInconsistent = 3,
    kPfsContFail = 4,
    kPfsInvalid = 5,
    kPfsBadData = 6,
    kPfsDataFull = 7,
    kPfsDirFull = 8,
    kPfsExists = 9,
    kPfsIdFatal = 10,
    kPfsDevice = 11,
};

}  // namespace game::boot::os
