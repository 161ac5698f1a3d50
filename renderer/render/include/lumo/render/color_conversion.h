// Conversions between the console's framebuffer encodings (depth words,
// RGBA5551 and RGBA8 colours) and the renderer's floating-point values.
#pragma once

#include <array>
#include <cstdint>

namespace Lumo {

// A depth-buffer word (3-bit exponent, 11-bit mantissa, 2 ignored bits) as a
// depth in 0..1.
float n64DepthToFloat(uint16_t value);
// Red, green, blue, alpha of a 16-bit RGBA5551 colour.
std::array<float, 4> rgba5551ToFloat4(uint16_t value);
// Red, green, blue, alpha of a 32-bit RGBA8 colour (red in the top byte).
std::array<float, 4> rgba8ToFloat4(uint32_t value);
// The reverse of rgba8ToFloat4: channels clamp to 0..1; a fraction above one
// half rounds up, an exact half rounds down.
uint32_t packFloat4ToRGBA8(const std::array<float, 4>& color);

}  // namespace Lumo
