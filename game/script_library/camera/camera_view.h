// The scene camera as the scene library sees it: the camera's display object
// (game_state +0xE8) and the view record its word +0x2C points to. Every
// access reads both pointers again; the library keeps no copy of them.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/boot.h"

namespace game::script_library::camera_view {

inline constexpr uint32_t kCameraObject = sym::game_state + 0xE8;   // word
inline constexpr uint32_t kNearDistance = sym::game_state + 0x29C;  // float
inline constexpr uint32_t kFarDistance = sym::game_state + 0x2A0;   // float
inline constexpr uint32_t kViewRecord = 0x2C;                       // of the display object

// View record fields (floats).
inline constexpr uint32_t kFov = 0x1C;
inline constexpr uint32_t kEye = 0x30;     // x, y, z
inline constexpr uint32_t kTarget = 0x3C;  // x, y, z
inline constexpr uint32_t kThird = 0x48;   // x, y, z

inline uint32_t view(const Guest& g) { return g.u32(g.u32(kCameraObject) + kViewRecord); }

// Field `field` of the view record, read and written in place.
inline float get(const Guest& g, uint32_t field) { return g.f32(view(g) + field); }
inline void set(const Guest& g, uint32_t field, float v) { g.wf32(view(g) + field, v); }

}  // namespace game::script_library::camera_view
