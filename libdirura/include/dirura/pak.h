// The controller-pak entries of the game's operating-system library, in the
// dirurailed-function form the override table binds (arguments a0.., result v0).
//
// Until controller-pak files are served, these answer as a controller with no
// pak inserted (osGbpakInit: no transfer pak).
#pragma once

#include "dirura/context.h"

namespace dirura::pak {

// Results in the console's numbering.
inline constexpr int32_t PFS_ERR_NOPACK = 1;
inline constexpr int32_t PFS_ERR_DEVICE = 11;

void osPfsInitPak(uint8_t* rdram, MipsContext* ctx);
void osPfsRepairId(uint8_t* rdram, MipsContext* ctx);
void osPfsChecker(uint8_t* rdram, MipsContext* ctx);
void osPfsFindFile(uint8_t* rdram, MipsContext* ctx);
void osPfsAllocateFile(uint8_t* rdram, MipsContext* ctx);
void osPfsFileState(uint8_t* rdram, MipsContext* ctx);
void osPfsDeleteFile(uint8_t* rdram, MipsContext* ctx);
void osPfsFreeBlocks(uint8_t* rdram, MipsContext* ctx);
void osPfsReadWriteFile(uint8_t* rdram, MipsContext* ctx);
void osPfsNumFiles(uint8_t* rdram, MipsContext* ctx);
void osPfsIsPlug(uint8_t* rdram, MipsContext* ctx);
void osGbpakInit(uint8_t* rdram, MipsContext* ctx);

}  // namespace dirura::pak
