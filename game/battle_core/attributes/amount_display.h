// The number display that items and special techniques show an amount with
// (the amount_display process of hit_amount_descriptor, created under the
// user's fighter process), the timed-status mark they show a started timed
// status with, and the record fields both read and write.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::battle_core::amounts {

// amount_display work fields.
inline constexpr uint32_t kDisplayAmount = 0x94;  // u16
inline constexpr uint32_t kDisplaySide = 0x96;    // u8: 0 combatant_a, 1 combatant_b
inline constexpr uint32_t kDisplayKind = 0x97;    // u8
inline constexpr uint32_t kDisplayDelay = 0x98;   // u8: frames before it shows
inline constexpr uint32_t kKindDamage = 0, kKindFirstGauge = 1, kKindSecondGauge = 2;

// The timed-status mark: u8 +0x90 names the timed status (0 status 1, 1 status 2).
inline constexpr uint32_t kMarkStatus = 0x90;

// The guard state in which the receiver takes a reduced amount.
inline constexpr uint32_t kStateGuard = 13;

inline uint32_t side_of(uint32_t record) { return record == sym::combatant_a ? 0 : 1; }

// Creates a number display under the fighter process; 0 when the pool is empty.
inline uint32_t show_amount(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t amount, uint32_t record,
                            uint32_t kind) {
    Guest g(rdram, ctx);
    const uint32_t d = call(rdram, ctx, sym::process_create_child, process, sym::field::hit_amount_descriptor);
    if (d != 0) {
        g.w16(d + kDisplayAmount, amount);
        g.w8(d + kDisplaySide, side_of(record));
        g.w8(d + kDisplayKind, kind);
    }
    return d;
}

// Creates the timed-status mark of the status under the fighter process.
inline void show_timed_status_mark(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t status) {
    const uint32_t mark =
        call(rdram, ctx, sym::process_create_child, process, sym::battle_core::status_effect_child_descriptor);
    if (mark != 0) Guest(rdram, ctx).w8(mark + kMarkStatus, status);
}

}  // namespace game::battle_core::amounts
