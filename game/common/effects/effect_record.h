// The effect record: the work-area fields of an effect's process.
#pragma once

#include <cstdint>

namespace game::common::effect {

constexpr uint32_t kParent = 0x0C;
constexpr uint32_t kAnimFlags = 0x2C;
constexpr uint32_t kAnimState = 0x30;
constexpr uint32_t kEndedChildren = 0x4C;
constexpr uint32_t kSpawnedChildren = 0x4E;
constexpr uint32_t kScale = 0x60;  // x, y, z
constexpr uint32_t kPos = 0x6C;    // x, y, z
constexpr uint32_t kColor1Start = 0x78;
constexpr uint32_t kColor1End = 0x7C;
constexpr uint32_t kColor2Start = 0x80;
constexpr uint32_t kColor2End = 0x84;
constexpr uint32_t kParam = 0x88;
constexpr uint32_t kStartHandler = 0x8C;
constexpr uint32_t kDuration = 0x90;
constexpr uint32_t kElapsed = 0x92;
constexpr uint32_t kObjectCount = 0x94;
constexpr uint32_t kEffectType = 0x95;
constexpr uint32_t kDrawFlags = 0x96;
constexpr uint32_t kObjectKind = 0x97;

}  // namespace game::common::effect
