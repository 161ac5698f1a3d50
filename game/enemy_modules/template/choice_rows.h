// The rows of the choice state that several modules share: whether the choice
// made for the own record's status is still missing.
#pragma once

#include <cstdint>

#include "enemy_modules/template/record_reads.h"

namespace game::enemy_modules {

// Reason bits of the choice process: chosen for the status, chosen with its bit 28.
inline constexpr uint32_t kReasonStatus = 0x0002, kReasonStatusHalf = 0x0004;

// With the status word's bit 31 set, the fighter chooses again unless the
// choice for it is noted: bit 0x02 without the status's bit 28, 0x04 with it.
inline bool status_unanswered(const Guest& g, uint32_t own, uint32_t flags) {
    const bool half = (status(g, own) & kStatus28) != 0;
    return (!half && (flags & kReasonStatus) == 0) || (half && (flags & kReasonStatusHalf) == 0);
}

}  // namespace game::enemy_modules
