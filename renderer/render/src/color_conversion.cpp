#include "lumo/render/color_conversion.h"

#include <algorithm>
#include <bit>

namespace Lumo {

float n64DepthToFloat(uint16_t value) {
    const uint32_t e = (value >> 13) & 7;
    const uint32_t m = (value >> 2) & 0x7FF;
    const uint32_t z = (m << (6 - std::min<uint32_t>(e, 6))) - (0x40000u >> e) + 0x40000u;
    return static_cast<float>(z) / 262143.0f;
}

std::array<float, 4> rgba5551ToFloat4(uint16_t value) {
    const auto widen = [](uint32_t c) { return static_cast<float>((c << 3) | (c >> 2)) / 255.0f; };
    return {widen((value >> 11) & 0x1F), widen((value >> 6) & 0x1F), widen((value >> 1) & 0x1F),
            (value & 1) != 0 ? 1.0f : 0.0f};
}

std::array<float, 4> rgba8ToFloat4(uint32_t value) {
    return {static_cast<float>(value >> 24) / 255.0f, static_cast<float>((value >> 16) & 0xFF) / 255.0f,
            static_cast<float>((value >> 8) & 0xFF) / 255.0f, static_cast<float>(value & 0xFF) / 255.0f};
}

uint32_t packFloat4ToRGBA8(const std::array<float, 4>& color) {
    // The single-precision value just below 2: a fraction above one half
    // rounds up, an exact half stays down.
    const float belowTwo = std::bit_cast<float>(0x3FFFFFFFu);
    uint32_t word = 0;
    for (int i = 0; i < 4; i++) {
        const float v = std::min(std::max(0.0f, 255.0f * color[i]), 255.0f);
        const uint32_t whole = static_cast<uint32_t>(v);
        const uint32_t channel = whole + static_cast<uint32_t>((v - static_cast<float>(whole)) * belowTwo);
        word |= channel << (24 - 8 * i);
    }
    return word;
}

}  // namespace Lumo
