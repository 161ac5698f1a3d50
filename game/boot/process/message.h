// The message state routines: small tests and setters of the message
// window's state that every module calls.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

namespace message_state {
inline constexpr uint32_t kTextPtr = 0x8008EE78;        // word: active message text, 0 = none
inline constexpr uint32_t kStateA = 0x8008EE82;         // u8
inline constexpr uint32_t kStateB = 0x8008EE83;         // u8
inline constexpr uint32_t kParameterWord = 0x80044118;  // word read by the message code
inline constexpr uint32_t kLayout = 0x8008EBD4;         // u16 layout halfwords up to 0x8008EBE6
inline constexpr uint32_t kPresets = 0x8004413C;        // four presets of nine u16
inline constexpr uint32_t kPresetCount = 4;
inline constexpr uint32_t kPresetSize = 18;
inline constexpr uint32_t kGameStateWordA = 0x801BBF42;  // u16, game_state +0x352
inline constexpr uint32_t kGameStateWordB = 0x801BBF44;  // u16, game_state +0x354

// Where each preset halfword goes (preset offset 2 * i to kPresetTargets[i]).
inline constexpr uint32_t kPresetTargets[9] = {0x8008EBD4, 0x8008EBD6, 0x8008EBD8, 0x8008EBDA, 0x8008EBDE,
                                               0x8008EBE0, 0x8008EBDC, 0x8008EBE2, 0x8008EBE6};
}  // namespace message_state

namespace message_fn {
inline constexpr uint32_t set_preset = 0x80017820;
inline constexpr uint32_t is_idle = 0x800178E8;
inline constexpr uint32_t state_a_get = 0x800178F8;
inline constexpr uint32_t state_a_get_alt = 0x80017904;
inline constexpr uint32_t state_b_get = 0x80017910;
inline constexpr uint32_t game_state_words_equal = 0x8001791C;
inline constexpr uint32_t set_if_idle_with_word = 0x80017948;
inline constexpr uint32_t window_open_with_word = 0x8001796C;
inline constexpr uint32_t set_if_idle = 0x80017990;
inline constexpr uint32_t window_open = 0x800179B0;  // the text code's message window
}  // namespace message_fn

void message_window_set_preset(uint8_t* rdram, MipsContext* ctx);
void message_is_idle(uint8_t* rdram, MipsContext* ctx);
void message_state_a_get(uint8_t* rdram, MipsContext* ctx);
void message_state_b_get(uint8_t* rdram, MipsContext* ctx);
void game_state_words_equal(uint8_t* rdram, MipsContext* ctx);
void message_set_if_idle_with_word(uint8_t* rdram, MipsContext* ctx);
void message_window_open_with_word(uint8_t* rdram, MipsContext* ctx);
void message_set_if_idle(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
