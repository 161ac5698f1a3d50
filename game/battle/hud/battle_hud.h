// The battle HUD process: the list indices of its objects kept in
// battle_hud_state, its work area, the display-object fields it reads and
// writes, and the overlay tables it owns.
#pragma once

#include <cstdint>

#include "battle/control/battle_control.h"
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/main.h"

namespace game::battle::hud {

// battle_hud_state, the window routines' table of eased values, which the
// battle HUD owns during a battle: the shown hit points of the rings, then the
// list index of the first object of each group.
inline constexpr uint32_t kState = sym::smooth_value_table;
inline constexpr uint32_t kRingShownA = 0x00;     // float
inline constexpr uint32_t kRingShownB = 0x04;     // float
inline constexpr uint32_t kTilesA = 0x08;         // three window tiles
inline constexpr uint32_t kPowerBar1A = 0x09;     // current power
inline constexpr uint32_t kPowerBar2A = 0x0A;     // power being lost
inline constexpr uint32_t kStaminaBarA = 0x0C;    // the bar sprite
inline constexpr uint32_t kStaminaPanelA = 0x0D;  // the loss panel, just before the bar
inline constexpr uint32_t kHpDigitsA = 0x0E;      // units digit of four (ordinary battles)
inline constexpr uint32_t kHpMaxDigitsA = 0x0F;   // units digit of four (ordinary battles)
inline constexpr uint32_t kRingBackA = 0x12;      // game modes 10 and 11
inline constexpr uint32_t kRingA = 0x13;          // game modes 10 and 11
inline constexpr uint32_t kRingCoverA = 0x14;     // game modes 10 and 11
inline constexpr uint32_t kTilesB = 0x15;
inline constexpr uint32_t kPowerBar1B = 0x16;
inline constexpr uint32_t kPowerBar2B = 0x17;
inline constexpr uint32_t kStaminaBarB = 0x19;
inline constexpr uint32_t kStaminaPanelB = 0x1A;
inline constexpr uint32_t kRingBackB = 0x1F;
inline constexpr uint32_t kRingB = 0x20;
inline constexpr uint32_t kRingCoverB = 0x21;
inline constexpr uint32_t kRedPipsA = 0x22;  // four; side B's at +1
inline constexpr uint32_t kRedPipsB = 0x23;
inline constexpr uint32_t kDarkPipsA = 0x24;  // four; side B's at +1
inline constexpr uint32_t kDarkPipsB = 0x25;
inline constexpr uint32_t kSideACount = 0x26;   // = list index of side B's first object
inline constexpr uint32_t kTotal = 0x27;        // objects of the process
inline constexpr uint32_t kPulsePhases = 0x28;  // u16 x 4: channels 0..3 of object_pulse_colors

// Work area of the HUD process (offsets from the process).
inline constexpr uint32_t kWaitFrames = 0x3C;           // u16
inline constexpr uint32_t kReady = control::kHudReady;  // u8: 1 once the windows have slid in
inline constexpr uint32_t kSlideFrames = 0x94;          // u16; then side A's pip-flash timer
inline constexpr uint32_t kFlashTimerA = 0x94;          // u16
inline constexpr uint32_t kFlashTimerB = 0x96;          // u16
inline constexpr uint32_t kFlashRunningA = 0x98;        // u8; side B's at +1
inline constexpr uint32_t kFlashPipA = 0x9A;            // u8 0..3; side B's at +1

// Display objects and their slot records.
namespace object = ::game::boot::display_object;
inline constexpr uint32_t kTypeRing = 12;
inline constexpr uint32_t kTypeFlat = 13;
inline constexpr uint32_t kFlatX = 0x00;       // s16
inline constexpr uint32_t kFlatY = 0x02;       // s16
inline constexpr uint32_t kFlatWidth = 0x04;   // s16
inline constexpr uint32_t kFlatColor = 0x08;   // RGBA
inline constexpr uint32_t kFlatColor2 = 0x0C;  // RGBA
inline constexpr uint32_t kFlatScaleX = 0x34;  // float
inline constexpr uint32_t kRingX = 0x04;       // float

// Pixels between an object's place before the slide and its place after it.
inline constexpr int32_t kSlideDistance = 300;

// window_busy of the game state, cleared by every frame of the slide.
inline constexpr uint32_t kWindowBusy = control::gs(0x1035);

// Side A is combatant_a; any other record is side B.
inline uint32_t side_of(uint32_t record) { return record == sym::combatant_a ? 0 : 1; }

// The list index kept at battle_hud_state +k.
inline uint32_t index_at(const Guest& g, uint32_t k) { return g.u8(kState + k); }
// The display object at list index i of the object list.
inline uint32_t listed(const Guest& g, uint32_t list, uint32_t i) { return g.u32(list + 4 * i); }
// The object at the list index kept at +k, and the one i entries further.
inline uint32_t object_at(const Guest& g, uint32_t list, uint32_t k, uint32_t i = 0) {
    return listed(g, list, index_at(g, k) + i);
}
inline uint32_t slot_of(const Guest& g, uint32_t obj) { return g.u32(obj + object::slot); }
inline void set_visible(const Guest& g, uint32_t obj, uint32_t v) { g.w8(obj + object::shown, v); }

}  // namespace game::battle::hud
