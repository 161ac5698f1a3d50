// Points of the eye-clearing routines' tests: a float triple compared exactly
// and printed, and the game-state address shorthand.
#pragma once

#include <cstdint>
#include <ostream>

#include "sym/boot.h"

namespace eye_points {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

struct V3 {
    float x, y, z;
    bool operator==(const V3& o) const { return x == o.x && y == o.y && z == o.z; }
};
inline std::ostream& operator<<(std::ostream& os, const V3& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace eye_points
