// Guest addresses of the console OS entry points that only the boot segment's
// I/O routines call (the others are in os_calls.h). The runtime answers them.
#pragma once

#include <cstdint>

#include "boot/os/os_calls.h"

namespace game::boot::os {

// Parallel interface.
inline constexpr uint32_t kCartRomInit = 0x80032BE0;
inline constexpr uint32_t kStartPiDmaWithHandle = 0x800304F0;
inline constexpr uint32_t kPiLinkHandle = 0x80029580;
// Cache maintenance around a transfer (the runtime binds all three to its
// empty function): two before a read, one before any transfer.
inline constexpr uint32_t kCacheBeforeRead1 = 0x80028A90;
inline constexpr uint32_t kCacheBeforeRead2 = 0x800306C0;
inline constexpr uint32_t kCacheBeforeTransfer = 0x80030640;
inline constexpr uint32_t kPiRead = 0;
inline constexpr uint32_t kPiWrite = 1;

// Controllers.
inline constexpr uint32_t kInitControllers = 0x80027F20;
inline constexpr uint32_t kStartControllerRead = 0x800283B0;
inline constexpr uint32_t kReadControllers = 0x80028434;

// Rumble pak.
inline constexpr uint32_t kMotorAccess = 0x80027A90;
inline constexpr uint32_t kMotorInit = 0x80027D04;

// Controller pak file system.
inline constexpr uint32_t kPfsFreeBlocks = 0x80026450;
inline constexpr uint32_t kPfsReadWriteFile = 0x80029784;
inline constexpr uint32_t kPfsAllocateFile = 0x8002A350;
inline constexpr uint32_t kPfsIsPlug = 0x8002A7D0;
inline constexpr uint32_t kPfsFindFile = 0x8002EE40;
inline constexpr uint32_t kPfsRepairId = 0x800308D0;
inline constexpr uint32_t kPfsDeleteFile = 0x80031BC0;
inline constexpr uint32_t kGbpakInit = 0x80031FF0;
inline constexpr uint32_t kPfsNumFiles = 0x80032AB0;
inline constexpr uint32_t kPfsFileState = 0x80032DD0;
inline constexpr uint32_t kPfsInitPak = 0x80032FB0;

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
