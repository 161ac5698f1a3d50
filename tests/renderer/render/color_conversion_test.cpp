#include "lumo/render/color_conversion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace {

using Float4 = std::array<float, 4>;

TEST(ColorConversion, DepthWordsSpanZeroToOne) {
    const struct {
        uint16_t word;
        float depth;
    } cases[] = {
        {0x0000, 0.0f},
        {0xFFFF, 1.0f},                   // exponent 7, mantissa 0x7FF: 0x3FFFF
        {0x0004, 64.0f / 262143.0f},      // exponent 0, mantissa 1
        {0x0007, 64.0f / 262143.0f},      // the two low bits are ignored
        {0x2000, 131072.0f / 262143.0f},  // exponent 1 starts at 0x20000
        {0xE000, 260096.0f / 262143.0f},  // exponent 7 starts at 0x3F800
        {0xC000, 258048.0f / 262143.0f},  // exponent 6, shift 0
        {0xDFFC, (258048.0f + 2047.0f) / 262143.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(Lumo::n64DepthToFloat(c.word), c.depth) << std::hex << c.word;
    // Depth never decreases as the word grows.
    float previous = 0.0f;
    for (uint32_t w = 0; w < 0x10000; w += 4) {
        const float d = Lumo::n64DepthToFloat(static_cast<uint16_t>(w));
        ASSERT_GE(d, previous) << std::hex << w;
        previous = d;
    }
}

TEST(ColorConversion, DecodesRGBA5551AndRGBA8) {
    EXPECT_EQ(Lumo::rgba5551ToFloat4(0xFFFF), (Float4{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Lumo::rgba5551ToFloat4(0xF800), (Float4{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Lumo::rgba5551ToFloat4(0x07C0), (Float4{0.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Lumo::rgba5551ToFloat4(0x003F), (Float4{0.0f, 0.0f, 1.0f, 1.0f}));
    // 5 bits widen by repeating their top bits: 0b10000 -> 0b10000100.
    EXPECT_EQ(Lumo::rgba5551ToFloat4(0x8000)[0], 132.0f / 255.0f);
    EXPECT_EQ(Lumo::rgba8ToFloat4(0xFF000080), (Float4{1.0f, 0.0f, 0.0f, 128.0f / 255.0f}));
    EXPECT_EQ(Lumo::rgba8ToFloat4(0x12345678), (Float4{0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 0x78 / 255.0f}));
}

TEST(ColorConversion, PackingRoundsHalvesDownAndClamps) {
    const struct {
        float value;
        uint32_t channel;
    } cases[] = {{0.5f, 127}, {0.502f, 128}, {-0.5f, 0}, {1.5f, 255}, {0.0f, 0}, {1.0f, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(Lumo::packFloat4ToRGBA8({c.value, 0.0f, 0.0f, 0.0f}), c.channel << 24) << c.value;
        EXPECT_EQ(Lumo::packFloat4ToRGBA8({0.0f, 0.0f, 0.0f, c.value}), c.channel) << c.value;
    }
    // A channel that is not a number packs as 0, not as whatever the
    // conversion of NaN to an integer gives.
    EXPECT_EQ(Lumo::packFloat4ToRGBA8({std::nanf(""), 1.0f, 0.0f, 0.0f}), 0x00FF0000u);
    // Every RGBA8 word comes back from its floats.
    for (uint32_t v = 0; v < 256; v++) {
        const uint32_t word = v << 24 | (255 - v) << 16 | (v * 7 & 0xFF) << 8 | (v ^ 0x5A);
        ASSERT_EQ(Lumo::packFloat4ToRGBA8(Lumo::rgba8ToFloat4(word)), word) << std::hex << word;
    }
}

}  // namespace
