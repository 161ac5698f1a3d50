// The bit pattern of a float, and back, unchanged: the console hands floats
// over this way in integer registers, stack words and display-list words.
// Header only, with no runtime behind it, so every layer can use it (the game
// code through its kit, the renderer directly).
#pragma once

#include <cstdint>
#include <cstring>

namespace dirura {

inline uint32_t f32_bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

inline float bits_f32(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

}  // namespace dirura
