// The hit banner: after a resolved hit two bars, one per combatant, each
// carrying the name of the technique its side used. Bar 0 and label 0 belong
// to combatant_a's side, bar 1 and label 1 to combatant_b's.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "main/window/ui_object.h"

namespace game::battle_core::hit_banner {

// Process work area.
inline constexpr uint32_t kParent = 0x0C;    // word: the battle-control process
inline constexpr uint32_t kComposed = 0x2C;  // 34-byte composed label text
inline constexpr uint32_t kComposedSize = 34;
inline constexpr uint32_t kSide = 0x90;           // u8: 0 target combatant_a, else combatant_b
inline constexpr uint32_t kAttackerState = 0x91;  // u8
inline constexpr uint32_t kAttackerMove = 0x92;   // u8
inline constexpr uint32_t kTargetState = 0x93;    // u8
inline constexpr uint32_t kTargetMove = 0x94;     // u8 (an item id in states 11 and 12)
inline constexpr uint32_t kTargetFlag = 0x95;     // u8
inline constexpr uint32_t kDecided = 0x96;        // u8: non-zero, knock-off ending
inline constexpr uint32_t kChainStep = 0x97;      // u8
inline constexpr uint32_t kStyle = 0x98;          // u8 per label
inline constexpr uint32_t kYOffset = 0x9A;        // u8 per label
inline constexpr uint32_t kFlagCopy = 0xA0;       // u16 per side
inline constexpr uint32_t kLength = 0xA4;         // u8 fade length, or s16 knock-off start x
inline constexpr uint32_t kStartY = 0xA6;         // s16
inline constexpr uint32_t kBarsMade = 0xA8;       // u8: bit k set when bar k was made
inline constexpr uint32_t kSlot = 0xA9;           // u8 per label: text slot
inline constexpr uint32_t kObjectCount = 0xAB;    // u8
inline constexpr uint32_t kAttackerExtra = 0xAC;  // u8
inline constexpr uint32_t kOwnerByte = 0xAD;      // u8
inline constexpr uint32_t kCounter = 0xB0;        // s16

// Battle-control process.
inline constexpr uint32_t kParentOwner = 0x98;  // u8
inline constexpr uint32_t kBannerDone = 0xAE;   // u8

// Combatant record.
inline constexpr uint32_t kRecState = 0x2D8, kRecMove = 0x2D9, kRecExtra = 0x2DB, kRecFlag = 0x2DD;
inline constexpr uint32_t kRecChainClass = 0x375, kRecChainEnd = 0x376;
inline constexpr uint32_t kRecFlagWord = 0x9A;  // u16

// Action states.
inline constexpr uint32_t kStateChain = 10, kStateFirstText = 11, kStateLastText = 20;

// Bar slot record.
inline constexpr uint32_t kBarX = main::ui::sprite::kX, kBarY = main::ui::sprite::kY;
inline constexpr uint32_t kBarColour = main::ui::sprite::kColor, kBarColour2 = main::ui::sprite::kColor2;
inline constexpr uint32_t kBarAlpha = kBarColour + 3;

// Text slots used outside a chain.
inline constexpr uint32_t kSlot0 = 13, kSlot1 = 14;

// Bar k's display object in the object list, or 0 when it was not made.
inline uint32_t bar(const Guest& g, uint32_t process, uint32_t list, uint32_t k) {
    const uint32_t made = g.u8(process + kBarsMade);
    if ((made & (1u << k)) == 0) return 0;
    const uint32_t index = (k == 1 && (made & 1) != 0) ? 1 : 0;
    return g.u32(list + 4 * index);
}

inline uint32_t bar_slot(const Guest& g, uint32_t object) { return g.u32(object + main::ui::kObjectSlot); }

}  // namespace game::battle_core::hit_banner
