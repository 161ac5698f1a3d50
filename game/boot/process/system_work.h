// The engine core's words in the boot segment's data and BSS that the process
// and display-object system keeps: pools, free lists, the two root sentinels
// and the run loop's state. `system_work` is the block addressed from
// 0x800892B0; each constant names the guest address, with its offset in the
// block where it has one.
#pragma once

#include <cstdint>

namespace game::boot::system_work {

inline constexpr uint32_t kBase = 0x800892B0;

// Boot data.
inline constexpr uint32_t kProcessReadyMarker = 0x80043394;  // word: kReadyMagic once the pools exist
inline constexpr uint32_t kProcessPoolCount = 0x80043398;    // u16: process records in the pool
inline constexpr uint32_t kReadyMagic = 0x43781902;

// Matrix buffers of the two frame buffers.
inline constexpr uint32_t kMatrixBuffer0 = 0x800792F0;      // word
inline constexpr uint32_t kMatrixBuffer1 = 0x80089338;      // word  /* +0x88 */
inline constexpr uint32_t kMatricesPerBuffer = 0x80089340;  // u16   /* +0x90 */

// Pools.
inline constexpr uint32_t kProcessFreeList = 0x8008935C;    // word  /* +0xAC */
inline constexpr uint32_t kObjectFreeList = 0x80089360;     // word  /* +0xB0 */
inline constexpr uint32_t kModelRecordCount = 0x80089364;   // u16   /* +0xB4 */
inline constexpr uint32_t kSlotRecordCount = 0x80089366;    // u16   /* +0xB6 */
inline constexpr uint32_t kModelRecordPool = 0x80089368;    // word  /* +0xB8 */
inline constexpr uint32_t kSlotRecordPool = 0x8008936C;     // word  /* +0xBC */
inline constexpr uint32_t kModelRecordUseMap = 0x80089370;  // word  /* +0xC0 */: one byte per record, 0 free
inline constexpr uint32_t kSlotRecordUseMap = 0x80089374;   // word  /* +0xC4 */

// Roots of the two trees.
inline constexpr uint32_t kRootProcessSentinel = 0x80089378;  // 180 bytes /* +0xC8 */
inline constexpr uint32_t kRootObjectSentinel = 0x8008942C;   // 52 bytes  /* +0x17C */

inline constexpr uint32_t kRunAbortFlag = 0x8008946C;  // byte  /* +0x1BC */
inline constexpr uint32_t kPauseWord = 0x8008D54C;     // word  /* +0x429C */: bit 0 = paused

// Run loop and walks.
inline constexpr uint32_t kRunSavedNext = 0x8008D5D0;        // word  /* +0x4320 */
inline constexpr uint32_t kRunCurrentProcess = 0x8008D5D4;   // word  /* +0x4324 */
inline constexpr uint32_t kProcessRunStack = 0x8008D5D8;     // 100 words /* +0x4328 */ (also the draw walks)
inline constexpr uint32_t kProcessSearchStack = 0x8008D768;  // 100 words /* +0x44B8 */
inline constexpr uint32_t kObjectSearchStack = 0x8008D8F8;   // 100 words /* +0x4648 */
inline constexpr uint32_t kProcessObjectList = 0x8008DA88;   // 100 words /* +0x47D8 */
inline constexpr uint32_t kWalkStackEntries = 100;
// The object list ends where the cartridge busy flag (0x8008DC18) begins.
inline constexpr uint32_t kProcessObjectListEntries = 100;

}  // namespace game::boot::system_work
