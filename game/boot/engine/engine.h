// Guest addresses of the engine core's boot-time data and threads.
#pragma once

#include <cstdint>

namespace game::boot::engine {

// Uninitialised data of the boot segment, zeroed by boot_entry.
inline constexpr uint32_t kBssStart = 0x8004DBD0;
inline constexpr uint32_t kBssSize = 0x80DC0;  // up to 0x800CE98F
inline constexpr uint32_t kBootStackTop = 0x80057BD0;

// Thread records and stacks.
inline constexpr uint32_t kIdleThread = 0x80057BD0;
inline constexpr uint32_t kIdleStackTop = 0x80059D80;
inline constexpr uint32_t kMainThread = 0x80059D80;
inline constexpr uint32_t kMainStackTop = 0x8005BF30;

// Message queues.
inline constexpr uint32_t kPiManagerQueue = 0x8005BF30;
inline constexpr uint32_t kPiManagerMessages = 0x8005BF48;
inline constexpr uint32_t kCartDmaQueue = 0x8005C268;
inline constexpr uint32_t kCartDmaMessages = 0x8005C280;
inline constexpr uint32_t kMainClientQueue = 0x8005C288;
inline constexpr uint32_t kMainClientMessages = 0x8005C2A0;

inline constexpr uint32_t kScheduler = 0x8005C4B0;
inline constexpr uint32_t kGfxTaskQueuePtr = 0x8005CD78;

// Boot flags (u16).
inline constexpr uint32_t kMemoryExpandedAtBoot = 0x80037754;
inline constexpr uint32_t kMemoryIsExpanded = 0x80037758;
inline constexpr uint32_t kResetPending = 0x80037748;
inline constexpr uint32_t kResetCompanion = 0x8003774C;
inline constexpr uint32_t kLowResSwitchState = 0x80037730;  // u32

// Entry points.
inline constexpr uint32_t kBootEntry = 0x80000400;
inline constexpr uint32_t kSchedulerInit = 0x80000460;
inline constexpr uint32_t kSchedGetSpTaskQueue = 0x800006F4;
inline constexpr uint32_t kSchedGetGfxTaskQueue = 0x800006FC;
inline constexpr uint32_t kSchedGetFramebufferIndex = 0x80000704;
inline constexpr uint32_t kSchedStopTaskThreads = 0x8000070C;
inline constexpr uint32_t kSchedulerThread = 0x80000774;
inline constexpr uint32_t kSchedAddClient = 0x80000934;
inline constexpr uint32_t kSchedRemoveClient = 0x80000984;
inline constexpr uint32_t kSchedBroadcast = 0x80000A0C;
inline constexpr uint32_t kSchedSpTaskThread = 0x80000A5C;
inline constexpr uint32_t kSchedGfxTaskThread = 0x80000BF0;
inline constexpr uint32_t kSchedSwapThread = 0x80000DC8;
inline constexpr uint32_t kSchedGetPendingSwaps = 0x80000EC8;
inline constexpr uint32_t kSchedSubmitGfxTask = 0x80000ED0;
inline constexpr uint32_t kSchedPendingSwapsAddTwo = 0x80000F78;
inline constexpr uint32_t kFaultReport = 0x80000F9C;
inline constexpr uint32_t kFaultDecodeFlags = 0x80001010;
inline constexpr uint32_t kMemoryIsExpandedFn = 0x80001060;
inline constexpr uint32_t kMemoryExpandedAtBootFn = 0x8000106C;
inline constexpr uint32_t kGameBoot = 0x80001078;
inline constexpr uint32_t kIdleThreadEntry = 0x80001124;
inline constexpr uint32_t kMainThreadEntry = 0x800011B0;
inline constexpr uint32_t kMainLoop = 0x80001454;
inline constexpr uint32_t kGfxBeginFrame = 0x80001B30;
inline constexpr uint32_t kEmptyRoutine = 0x80001BB0;
inline constexpr uint32_t kGfxTasksInit = 0x80001BC0;
inline constexpr uint32_t kGfxEndAndSubmitFrame = 0x80001D5C;

// Routines of other areas called here.
inline constexpr uint32_t kCartHandlesInit = 0x80001E70;
inline constexpr uint32_t kPadInit = 0x800020B0;
inline constexpr uint32_t kPadRead = 0x800021B4;
inline constexpr uint32_t kRumbleUpdate = 0x8000290C;
inline constexpr uint32_t kRumbleRequestStop = 0x80002BAC;
inline constexpr uint32_t kLoadListProcess = 0x8000433C;
inline constexpr uint32_t kFileLoad = 0x8000469C;
inline constexpr uint32_t kProcessSystemInit = 0x80005444;
inline constexpr uint32_t kProcessCreateRoot = 0x80005624;
inline constexpr uint32_t kProcessRunAll = 0x80005270;
inline constexpr uint32_t kFrameGraphics = 0x80006790;
inline constexpr uint32_t kBattleHitPass = 0x80006AF0;
inline constexpr uint32_t kGfxInitWork = 0x80007B70;
inline constexpr uint32_t kResourceTableClear = 0x80016DF0;
inline constexpr uint32_t kFadeStart = 0x8001E978;
inline constexpr uint32_t kFadeReset = 0x8001EAA4;
inline constexpr uint32_t kHeapInit = 0x8001F204;
inline constexpr uint32_t kSceneLoadGateUpdate = 0x80126744;
inline constexpr uint32_t kBattleFlagGet = 0x80126944;
inline constexpr uint32_t kSceneTransition = 0x8012FE50;  // func_8012FE50_1028620
inline constexpr uint32_t kGetFrameTimeTarget = 0x80133AA0;
inline constexpr uint32_t kSetFrameTimeTarget = 0x80133AAC;

}  // namespace game::boot::engine
