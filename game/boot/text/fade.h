// Screen fades: a full-screen coloured rectangle whose opacity ramps up, holds
// and ramps down, run by a process of its own. The request and the running
// state live in the fade fields of game_state.
#pragma once

#include <cstdint>

#include "dirura/context.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::boot {

// The fade fields of game_state.
namespace fade_state {
inline constexpr uint32_t ramp = sym::game_state + 0x154; /* 0x154 */  // u16: ramp length in frames
inline constexpr uint32_t hold = sym::game_state + 0x156; /* 0x156 */  // u16: hold length, 0 = until ended from outside
inline constexpr uint32_t step = sym::game_state + 0x158; /* 0x158 */  // u16: step counter
inline constexpr uint32_t red = sym::game_state + 0x15A; /* 0x15A */   // u8
inline constexpr uint32_t green = sym::game_state + 0x15B; /* 0x15B */  // u8
inline constexpr uint32_t blue = sym::game_state + 0x15C; /* 0x15C */   // u8
inline constexpr uint32_t mode = sym::game_state + 0x15D;
    /* 0x15D */  // u8: bit 7 running, bits 4-6 stage, bits 0-3 mode
inline constexpr uint32_t kind = sym::game_state + 0x15E; /* 0x15E */     // u8: 0 selects kind 4, else kind 0x80
inline constexpr uint32_t process = sym::game_state + 0x160; /* 0x160 */  // u32: the running fade process, 0 = none
inline constexpr uint32_t busy = sym::game_state + 0x164; /* 0x164 */     // u8: 1 from fade_start until the end

inline constexpr uint8_t kRunning = 0x80;
inline constexpr uint8_t kRampingDown = 0xA0;  // running, ramp-down stage
inline constexpr uint8_t kModeMask = 0x0F;

// Modes (bits 0-3 of the mode byte); any other value ramps up, holds and ramps down.
inline constexpr uint8_t kModeShowAtOnce = 0;
inline constexpr uint8_t kModeFreeze = 1;
inline constexpr uint8_t kModeCoveredAtStart = 2;

// The kinds of the fade's display group.
inline constexpr uint16_t kKindDefault = 4;
inline constexpr uint16_t kKindAlternate = 0x80;
}  // namespace fade_state

// The fade rectangle's type record (20 bytes, built on the set-up's stack).
namespace fade_rect {
inline constexpr uint32_t x = 0x00; /* 0x00 */          // s16
inline constexpr uint32_t y = 0x02; /* 0x02 */          // s16
inline constexpr uint32_t width = 0x04; /* 0x04 */      // s16
inline constexpr uint32_t height = 0x06; /* 0x06 */     // s16
inline constexpr uint32_t red = 0x08; /* 0x08 */        // u8
inline constexpr uint32_t green = 0x09; /* 0x09 */      // u8
inline constexpr uint32_t blue = 0x0A; /* 0x0A */       // u8
inline constexpr uint32_t alpha = 0x0B; /* 0x0B */      // u8
inline constexpr uint32_t blend = 0x10; /* 0x10 */      // u16
inline constexpr uint32_t unused_12 = 0x12; /* 0x12 */  // u16, 0
inline constexpr uint32_t size = 0x14;

inline constexpr uint16_t kBlendTranslucent = 0x1002;
inline constexpr uint16_t kBlendOpaque = 0;
}  // namespace fade_rect

// The frame hold word's value that keeps the last picture on screen.
namespace fade_data {
inline constexpr uint16_t kDrawSkipFreeze = 2;
}  // namespace fade_data

void fade_setup(uint8_t* rdram, MipsContext* ctx);
void fade_ramp_up(uint8_t* rdram, MipsContext* ctx);
void fade_hold(uint8_t* rdram, MipsContext* ctx);
void fade_freeze_end(uint8_t* rdram, MipsContext* ctx);
void fade_ramp_down(uint8_t* rdram, MipsContext* ctx);
void fade_start(uint8_t* rdram, MipsContext* ctx);
// One body for both mode probes (fade_mode_probe_a and fade_mode_probe_b).
void fade_mode_probe(uint8_t* rdram, MipsContext* ctx);
void fade_reset(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
