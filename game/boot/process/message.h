// The message state routines: small tests and setters of the message
// window's state that every module calls.
#pragma once

#include <cstdint>

#include "dirura/context.h"
#include "sym/boot.h"

namespace game::boot {

// Fields of the message code's records that these routines read and write.
namespace message_state {
inline constexpr uint32_t kTextPtr = sym::message_state + 0x00;  // word: active message text, 0 = none
inline constexpr uint32_t kStateA = sym::message_state + 0x0A;   // u8
inline constexpr uint32_t kStateB = sym::message_state + 0x0B;   // u8
inline constexpr uint32_t kLayout = sym::message_layout + 0x14;  // u16 layout halfwords up to message_layout +0x26
inline constexpr uint32_t kPresetCount = 4;                      // message_window_presets: four presets of nine u16
inline constexpr uint32_t kPresetSize = 18;
inline constexpr uint32_t kGameStateWordA = sym::game_state + 0x352;  // u16
inline constexpr uint32_t kGameStateWordB = sym::game_state + 0x354;  // u16

// Where each preset halfword goes (preset offset 2 * i to kPresetTargets[i]).
inline constexpr uint32_t kPresetTargets[9] = {kLayout + 0x0, kLayout + 0x2, kLayout + 0x4,
                                               kLayout + 0x6, kLayout + 0xA, kLayout + 0xC,
                                               kLayout + 0x8, kLayout + 0xE, kLayout + 0x12};
}  // namespace message_state

void message_window_set_preset(uint8_t* rdram, MipsContext* ctx);
void message_is_idle(uint8_t* rdram, MipsContext* ctx);
void message_state_a_get(uint8_t* rdram, MipsContext* ctx);
void message_state_b_get(uint8_t* rdram, MipsContext* ctx);
void game_state_words_equal(uint8_t* rdram, MipsContext* ctx);
void message_set_if_idle_with_word(uint8_t* rdram, MipsContext* ctx);
void message_window_open_with_word(uint8_t* rdram, MipsContext* ctx);
void message_set_if_idle(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
