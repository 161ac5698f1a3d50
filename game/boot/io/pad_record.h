// Controllers: the four pad records and the OS's controller records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sym/boot.h"

namespace game::boot {

// One controller's input state, as the whole game reads it.
struct PadRecord {
    /* 0x00 */ uint16_t connected;  // 1 when the controller answered at start-up
    /* 0x02 */ uint16_t held;       // buttons held
    /* 0x04 */ uint16_t pressed;    // newly pressed, plus auto-repeats
    /* 0x06 */ int16_t stick_x;
    /* 0x08 */ int16_t stick_y;
    /* 0x0A */ uint16_t dirs_held;        // stick folded into the D-pad bits
    /* 0x0C */ uint16_t dirs_pressed;     // newly entered, plus auto-repeats
    /* 0x0E */ uint16_t repeat_counter;   // frames
    /* 0x10 */ uint32_t repeat_mask;      // low half buttons, high half stick directions
    /* 0x14 */ uint32_t repeat_previous;  // masked inputs held in the previous frame
    /* 0x18 */ uint16_t repeat_delay;     // frames before the first repeat
    /* 0x1A */ uint16_t repeat_interval;  // frames between later repeats
    /* 0x1C */ uint8_t repeating;         // 1 once the first repeat has fired
    /* 0x1D */ uint8_t unused_1d[3];
};  // size 0x20
static_assert(offsetof(PadRecord, held) == 0x02);
static_assert(offsetof(PadRecord, pressed) == 0x04);
static_assert(offsetof(PadRecord, stick_x) == 0x06);
static_assert(offsetof(PadRecord, stick_y) == 0x08);
static_assert(offsetof(PadRecord, dirs_held) == 0x0A);
static_assert(offsetof(PadRecord, dirs_pressed) == 0x0C);
static_assert(offsetof(PadRecord, repeat_counter) == 0x0E);
static_assert(offsetof(PadRecord, repeat_mask) == 0x10);
static_assert(offsetof(PadRecord, repeat_previous) == 0x14);
static_assert(offsetof(PadRecord, repeat_delay) == 0x18);
static_assert(offsetof(PadRecord, repeat_interval) == 0x1A);
static_assert(offsetof(PadRecord, repeating) == 0x1C);
static_assert(sizeof(PadRecord) == 0x20);

// The OS's controller status, filled at start-up.
struct ContStatus {
    /* 0x00 */ uint16_t type;
    /* 0x02 */ uint8_t status;
    /* 0x03 */ uint8_t error;
};  // size 0x04
static_assert(sizeof(ContStatus) == 0x04);

// The OS's controller data, filled by each read.
struct ContPad {
    /* 0x00 */ uint16_t buttons;
    /* 0x02 */ int8_t stick_x;
    /* 0x03 */ int8_t stick_y;
    /* 0x04 */ uint8_t error;
    /* 0x05 */ uint8_t unused_05;
};  // size 0x06
static_assert(offsetof(ContPad, stick_x) == 0x02);
static_assert(offsetof(ContPad, error) == 0x04);
static_assert(sizeof(ContPad) == 0x06);

inline constexpr uint32_t kNumControllers = 4;

// The four records (sym::pad_record), read from the OS's controller data
// (sym::cont_pads, sym::cont_status) through the controller queue
// (sym::cont_queue), which the pak calls share.
inline constexpr uint32_t pad_record(uint32_t k) { return sym::pad_record + sizeof(PadRecord) * k; }
// The game's mode word.
inline constexpr uint32_t kGameMode = sym::game_state + 0x2C;  // u16

// Console button bits.
inline constexpr uint16_t kButtonDUp = 0x0800;
inline constexpr uint16_t kButtonDDown = 0x0400;
inline constexpr uint16_t kButtonDLeft = 0x0200;
inline constexpr uint16_t kButtonDRight = 0x0100;
// Error bit of a controller status: the controller did not answer.
inline constexpr uint8_t kContNoResponse = 0x08;

// The stick leaves its dead zone beyond this value on either side.
inline constexpr int kStickThreshold = 40;

inline constexpr uint16_t kRepeatDelayDefault = 10;
inline constexpr uint16_t kRepeatIntervalDefault = 2;

}  // namespace game::boot
