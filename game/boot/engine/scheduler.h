// The RCP task scheduler record (sym::rcp_scheduler) and the task record.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::boot::sched {

// rcp_scheduler, 0x8C8 bytes.
inline constexpr uint32_t kMsgRetrace = 0x000;    /* 0x000 u16: 1 */
inline constexpr uint32_t kMsgReset = 0x002;      /* 0x002 u16: 3 */
inline constexpr uint32_t kMsgFault = 0x004;      /* 0x004 u16: 4 */
inline constexpr uint32_t kSpTaskQueue = 0x008;   /* 0x008 queue + 8 messages at 0x020 */
inline constexpr uint32_t kGfxTaskQueue = 0x040;  /* 0x040 queue + 8 messages at 0x058 */
inline constexpr uint32_t kSwapQueue = 0x078;     /* 0x078 */
inline constexpr uint32_t kIntQueue = 0x0B0;      /* 0x0B0: 666 retrace, 669 reset, 670 fault */
inline constexpr uint32_t kSpDoneQueue = 0x0E8;   /* 0x0E8: 667 */
inline constexpr uint32_t kDpDoneQueue = 0x120;   /* 0x120: 668 */
inline constexpr uint32_t kGfxWaitQueue = 0x158;  /* 0x158 */
inline constexpr uint32_t kSwapWaitQueue = 0x190; /* 0x190 */
inline constexpr uint32_t kQueueMessages = 0x18;  // a queue's 8-slot array follows its 24-byte record
inline constexpr uint32_t kThread19 = 0x1C8;      /* scheduler_thread */
inline constexpr uint32_t kThread18 = 0x378;      /* sched_sp_task_thread */
inline constexpr uint32_t kThread17 = 0x528;      /* sched_gfx_task_thread */
inline constexpr uint32_t kThread16 = 0x6D8;      /* sched_swap_thread */
inline constexpr uint32_t kClients = 0x888;       /* 0x888 head of the client list */
inline constexpr uint32_t kRunningGfx = 0x88C;    /* 0x88C graphics task on the SP */
inline constexpr uint32_t kRunningSp = 0x890;     /* 0x890 pre-empting task on the SP */
inline constexpr uint32_t kWaitingGfx = 0x894;    /* 0x894 graphics task waiting for it */
inline constexpr uint32_t kFbIndex = 0x898;       /* 0x898 framebuffer index 0..2 */
inline constexpr uint32_t kPendingSwaps = 0x89C;  /* 0x89C s32 */
inline constexpr uint32_t kBlanked = 0x8A0;       /* 0x8A0 1 until the first task ends */
inline constexpr uint32_t kFirstSwap = 0x8A4;     /* 0x8A4 1 until the first swap */
inline constexpr uint32_t kUnused = 0x8A8;        /* 0x8A8..0x8C7 */
inline constexpr uint32_t kSize = 0x8C8;

// sched_task, 88 bytes.
inline constexpr uint32_t kTaskNext = 0x00;
inline constexpr uint32_t kTaskState = 0x04;
inline constexpr uint32_t kTaskFlags = 0x08;  // 0x40: a frame swapped in when it ends
inline constexpr uint32_t kTaskFramebuffer = 0x0C;
inline constexpr uint32_t kTaskOsTask = 0x10;  // 64-byte OSTask
inline constexpr uint32_t kTaskDoneQueue = 0x50;
inline constexpr uint32_t kTaskDoneMessage = 0x54;
inline constexpr uint32_t kTaskSize = 0x58;
inline constexpr uint32_t kFrameTaskFlag = 0x40;

// Double-buffering flag set by game code (u16 in the engine's work block).
inline constexpr uint32_t kDoubleBuffering = sym::system_work + 0xA6;
// VI mode records of sym::vi_mode_table: 80 bytes each.
inline constexpr uint32_t kViModeSize = 80;

inline constexpr uint32_t kMsgRetraceInt = 666;
inline constexpr uint32_t kMsgSpDone = 667;
inline constexpr uint32_t kMsgDpDone = 668;
inline constexpr uint32_t kMsgResetInt = 669;
inline constexpr uint32_t kMsgFaultInt = 670;

}  // namespace game::boot::sched
