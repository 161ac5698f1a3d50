// The engine core's boot-time layout: the uninitialised data of the boot
// segment and the stacks of the boot code and the first threads. The records,
// queues and flags themselves are guest symbols (sym::idle_thread_record,
// sym::main_client_queue, sym::reset_pending, ...).
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::boot::engine {

// Uninitialised data of the boot segment, zeroed by boot_entry: it starts
// where the segment's code and data end.
inline constexpr uint32_t kBssStart = sections::boot.ram + sections::boot.size;
inline constexpr uint32_t kBssSize = 0x80DC0;  // up to 0x800CE98F

// Each stack ends where the next record begins.
inline constexpr uint32_t kBootStackTop = sym::idle_thread_record;
inline constexpr uint32_t kIdleStackTop = sym::main_thread_record;
inline constexpr uint32_t kMainStackTop = sym::pi_manager_queue;

}  // namespace game::boot::engine
