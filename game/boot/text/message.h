// The message engine's records and its opener. A message is a script of
// command words in game data; opening one clears the message windows and
// their line slots, restores the window layout and hands the script to the
// message process, which runs it frame by frame.
#pragma once

#include <cstdint>
#include <iterator>

#include "boot/process/message.h"
#include "dirura/context.h"
#include "game/kit.h"

namespace game::boot {

// The interpreter's working words of message_state. The script pointer
// (kTextPtr) and the page-shown and advance flags (kStateA, kStateB) are
// declared with the state routines.
namespace message_state {
inline constexpr uint32_t kReturnPtr = sym::message_state + 0x04;  // u32 return pointer of a call, 0 = none
inline constexpr uint32_t kChoice = sym::message_state + 0x08;     // u8 selected choice
inline constexpr uint32_t kLineSlot = sym::message_state + 0x09;   // u8 current line slot
static_assert(kReturnPtr == kTextPtr + 4 && kStateA == kChoice + 2 && kStateB == kChoice + 3);
}  // namespace message_state

// Fields of message_layout: the message window's settings, u16 words that
// scripts also change as variables.
namespace message_layout {
inline constexpr uint32_t controller = 0x00; /* 0x00 */       // controller whose buttons answer
inline constexpr uint32_t window = 0x02; /* 0x02 */           // current window, 0..6
inline constexpr uint32_t save_word = 0x04; /* 0x04 */        // save argument and result
inline constexpr uint32_t save_word_2 = 0x06; /* 0x06 */      // second save word
inline constexpr uint32_t spare_a = 0x08; /* 0x08 */          // cleared at open only
inline constexpr uint32_t spare_b = 0x0A; /* 0x0A */          // cleared at open only
inline constexpr uint32_t no_skip = 0x0C; /* 0x0C */          // a button does not cut the reveal short
inline constexpr uint32_t frame_open_mode = 0x0E; /* 0x0E */  // 0 or 1
inline constexpr uint32_t frame_style = 0x10; /* 0x10 */      // 0..6
inline constexpr uint32_t frame_type = 0x12; /* 0x12 */       // 0 or 1
inline constexpr uint32_t frame_x = 0x14;                     /* 0x14 */
inline constexpr uint32_t frame_y = 0x16;                     /* 0x16 */
inline constexpr uint32_t frame_width = 0x18;                 /* 0x18 */
inline constexpr uint32_t frame_height = 0x1A;                /* 0x1A */
inline constexpr uint32_t lines = 0x1C; /* 0x1C */            // 1..4
inline constexpr uint32_t text_x = 0x1E; /* 0x1E */           // text left x
inline constexpr uint32_t text_y = 0x20; /* 0x20 */           // text top y
inline constexpr uint32_t line_gap = 0x22;                    /* 0x22 */
inline constexpr uint32_t scroll_step = 0x24;                 /* 0x24 */
inline constexpr uint32_t font_mode = 0x26;                   /* 0x26 */
inline constexpr uint32_t fade_step = 0x28; /* 0x28 */        // 0 = glyphs appear opaque
inline constexpr uint32_t char_delay = 0x2A; /* 0x2A */       // reveal delay of each glyph
inline constexpr uint32_t answer_flag = 0x2C; /* 0x2C */      // 1 = answered with B alone
inline constexpr uint32_t effect_value = 0x2E; /* 0x2E */     // effect of the 0xF2 code
inline constexpr uint32_t wait_counter = 0x30; /* 0x30 */     // frames the script still pauses
inline constexpr uint32_t choice_indent = 0x32; /* 0x32 */    // kept at open
inline constexpr uint32_t new_buttons = 0x3C; /* 0x3C */      // kept at open

// Words from +0x00 to frame_type are cleared at open; from frame_x the
// defaults below follow, one per word.
inline constexpr uint16_t kDefaults[] = {30, 171, 260, 50, 4, 32, 172, 0, 16, 4, 0, 1, 0, 2, 0};
static_assert(frame_x + 2 * std::size(kDefaults) == choice_indent);
}  // namespace message_layout

inline constexpr uint32_t kMessageWindowCount = 7;  // text windows 0..6
inline constexpr uint32_t kMessageLineSlots = 28;   // text slots 0..27, four per window

// game_state words the message engine clears; other game code reads them.
inline constexpr uint32_t kGameStateMessageWord = sym::game_state + 0x34E;  // u16, also cleared when a message ends
inline constexpr uint32_t kGameStateRevealWord =
    sym::game_state + 0x350;  // u16, also cleared when a reveal is cut short

void message_window_open(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
