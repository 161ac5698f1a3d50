// What the grab handlers share: the layout of a grab_table row, the key under
// which a record's grab is looked up, the grip-point vector, and a frame count
// scaled by an animation speed as the grab's frame tests take it.
#pragma once

#include <cstdint>

#include "battle/rules/real_convert.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"

namespace game::battle_core::grabs {

// grab_table rows (32 bytes).
inline constexpr uint32_t kEntryKey = 0x00;           // u8: move index; kVariantKey for move 64's variant
inline constexpr uint32_t kEntryBodyPoint = 0x01;     // u8: body point code 0-7 of the gripping part
inline constexpr uint32_t kEntryToggleStance = 0x02;  // u8: non-zero toggles stance bit 21 at the end
inline constexpr uint32_t kEntryGripFrame = 0x04;     // u16, unscaled
inline constexpr uint32_t kEntryReleaseFrame = 0x06;  // u16, unscaled
inline constexpr uint32_t kEntryContinue = 0x08;      // u16: 0 restarts the sequence, else continues from it
inline constexpr uint32_t kEntrySequence = 0x10;      // word: first entry of the grabber's animation sequence

// Grab moves.
inline constexpr uint32_t kMoveFallback = 62, kMoveVariant = 64;
inline constexpr uint32_t kVariantKey = 0xC0;
// Body point codes below this one form left/right pairs (0-1, 2-3).
inline constexpr uint32_t kPairedCodes = 4;

inline constexpr uint32_t kVec3Size = 12;

// The key of a record's grab: move 64 looks up its variant while the
// reaction exchange flag is set.
inline uint32_t entry_key(const Guest& g, uint32_t record) {
    const uint32_t move = g.u8(record + combatant::kMoveIndex);
    return move == kMoveVariant && g.u8(sym::battle_core::reaction_exchange_flag) != 0 ? kVariantKey : move;
}

// n frames at the speed: n x speed in single precision, truncated toward zero
// (a negative product gives 0xFFFF), through frame_index_u16.
inline uint32_t scaled_frame(uint8_t* rdram, MipsContext* ctx, uint32_t n, float speed) {
    const float product = static_cast<float>(n) * speed;
    return call(rdram, ctx, sym::frame_count_scale, battle::real_to_u16(product)) & 0xFFFFu;
}

}  // namespace game::battle_core::grabs
