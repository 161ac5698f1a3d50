// The controller-pak entries, answering as a controller with no pak inserted.
#include "dirura/pak.h"

namespace dirura::pak {

namespace pak_entries {
void answer(MipsContext* ctx, int32_t result) { ctx->r2 = result; }
}  // namespace pak_entries

void osPfsInitPak(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osPfsRepairId(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osPfsChecker(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osPfsFindFile(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osPfsAllocateFile(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osPfsFileState(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osPfsDeleteFile(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osPfsFreeBlocks(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osPfsReadWriteFile(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osPfsNumFiles(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osPfsIsPlug(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_NOPACK); }
void osGbpakInit(uint8_t*, MipsContext* ctx) { pak_entries::answer(ctx, PFS_ERR_DEVICE); }

}  // namespace dirura::pak
