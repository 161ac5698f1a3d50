// Render to RAM from hand-made lists: the combiner's inputs and arithmetic,
// Gouraud shading, the scissor and 32-bit colour images, each checked pixel
// by pixel in guest memory after full sync.
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "picture_fixture.h"

namespace picture_test {
namespace {

constexpr uint16_t background = 0x1234 | 1;

// Both cycles of the combiner set to (a - b) * c + d for colour and alpha.
struct CombinerMode {
    uint32_t a, b, c, d;      // colour inputs
    uint32_t aa, ab, ac, ad;  // alpha inputs
    void write(ListWriter& list) const {
        const uint32_t w0 = 0xFC000000u | a << 20 | c << 15 | aa << 12 | ac << 9 | a << 5 | c;
        const uint32_t w1 =
            b << 28 | b << 24 | aa << 21 | ac << 18 | d << 15 | ab << 12 | ad << 9 | d << 6 | ab << 3 | ad;
        list.command(w0, w1);
    }
};

// Combiner input numbers.
constexpr uint32_t inPrim = 3, inShade = 4, inEnv = 5, inOne = 6;
constexpr uint32_t inZeroA = 15, inZeroC = 31, inZeroD = 7, inEnvAlpha = 12, inPrimAlpha = 10;

struct Color {
    double r, g, b;
};

Color unit(uint32_t rgba) {
    return {double(rgba >> 24) / 255.0, double((rgba >> 16) & 0xFF) / 255.0, double((rgba >> 8) & 0xFF) / 255.0};
}

// The 16-bit word of a colour as the write-back forms it: 8-bit rounding,
// then the top five bits; alpha 1.
uint16_t expectedWord(const Color& c) {
    const auto channel = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)) >> 3; };
    return rgba5551(channel(c.r), channel(c.g), channel(c.b), 1);
}

class RenderToRAM : public PictureTest {
protected:
    // Two triangles over the whole image in `shade`, drawn after `setup`;
    // their texture coordinates are four times the pixel coordinates.
    void drawFullImage(uint32_t shade, uint32_t geometryMode, const std::function<void(ListWriter&)>& setup) {
        const auto v = [&](int16_t x, int16_t y) {
            Vertex r{x, y, 0, uint8_t(shade >> 24), uint8_t(shade >> 16), uint8_t(shade >> 8), uint8_t(shade)};
            r.s = int16_t(x * 4);
            r.t = int16_t(y * 4);
            return r;
        };
        const uint32_t address = writeVertices(0, {v(0, 0), v(32, 0), v(0, 32), v(32, 32)});
        fillImage(colorAddress, background);
        ListWriter list(rdram, listAddress);
        beginList(list, false);
        list.otherModes(otherModeHigh(0), 0);
        list.geometryMode(0, geometryMode);
        setup(list);
        list.vertices(address, 4, 0);
        list.triangle(0, 1, 2);
        list.triangle(2, 1, 3);
        list.fullSync();
        list.end();
        runTask();
    }
};

TEST_F(RenderToRAM, CombinerTable) {
    const uint32_t prim = 0xF88444FF, env = 0x0C142480, shade = 0x44C484FF;
    const Color p = unit(prim), e = unit(env), s = unit(shade);
    const double envAlpha = double(env & 0xFF) / 255.0;
    const struct {
        const char* name;
        CombinerMode mode;
        Color result;
    } cases[] = {
        {"primitive", {inZeroA, inZeroA, inZeroC, inPrim, inZeroD, inZeroD, inZeroD, inOne}, p},
        {"environment", {inZeroA, inZeroA, inZeroC, inEnv, inZeroD, inZeroD, inZeroD, inOne}, e},
        {"shade", {inZeroA, inZeroA, inZeroC, inShade, inZeroD, inZeroD, inZeroD, inOne}, s},
        {"modulate primitive by shade",
         {inPrim, inZeroA, inShade, inZeroD, inZeroD, inZeroD, inZeroD, inOne},
         {p.r * s.r, p.g * s.g, p.b * s.b}},
        {"blend primitive into environment by its alpha",
         {inPrim, inEnv, inEnvAlpha, inEnv, inZeroD, inZeroD, inZeroD, inOne},
         {(p.r - e.r) * envAlpha + e.r, (p.g - e.g) * envAlpha + e.g, (p.b - e.b) * envAlpha + e.b}},
        {"difference of shade and environment",
         {inShade, inEnv, inPrimAlpha, inZeroD, inZeroD, inZeroD, inZeroD, inOne},
         {s.r - e.r, s.g - e.g, s.b - e.b}},
        {"sum clamps at one",
         {inOne, inZeroA, inPrim, inShade, inZeroD, inZeroD, inZeroD, inOne},
         {p.r + s.r, p.g + s.g, p.b + s.b}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawFullImage(shade, 0x4, [&](ListWriter& list) {
            list.primColor(prim);
            list.command(0xFB000000u, env);
            c.mode.write(list);
        });
        const uint16_t expected = expectedWord(c.result);
        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) {
                ASSERT_EQ(pixel(colorAddress, x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

// The chroma key from the key commands to the written words: a primitive
// colour at the key's centre is keyed out (the image keeps its background)
// while every channel's window is wide enough; a window of width 0 in any
// one channel, red from G_SETKEYR, green or blue from the two fields of
// G_SETKEYGB, lets it through.
TEST_F(RenderToRAM, ChromaKeyDropsTheKeyColourWithinItsWindows) {
    const uint32_t prim = 0xF88444FF;
    const struct {
        const char* name;
        uint32_t widthR, widthG, widthB;
        bool keyed;
    } cases[] = {
        {"every window wide enough", 0x100, 0x100, 0x100, true},
        {"no red window", 0, 0x100, 0x100, false},
        {"no green window", 0x100, 0, 0x100, false},
        {"no blue window", 0x100, 0x100, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawFullImage(0, 0, [&](ListWriter& list) {
            list.otherModes(otherModeHigh(0) | 0x100, 0);  // G_CK_KEY
            list.primColor(prim);
            CombinerMode{inZeroA, inZeroA, inZeroC, inPrim, inZeroD, inZeroD, inZeroD, inOne}.write(list);
            list.command(0xEB000000u, c.widthR << 16 | 0xF8u << 8 | 0xFF);  // G_SETKEYR
            list.command(0xEA000000u | c.widthG << 12 | c.widthB,
                         0x84u << 24 | 0xFFu << 16 | 0x44u << 8 | 0xFF);  // G_SETKEYGB
        });
        const uint16_t expected = c.keyed ? background : expectedWord(unit(prim));
        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) {
                ASSERT_EQ(pixel(colorAddress, x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

// Colours interpolate linearly between the corners at pixel centres; the
// five-bit result may differ by one step where a value sits on a boundary.
TEST_F(RenderToRAM, SmoothShadingInterpolatesTheCornerColours) {
    const double corners[3][2] = {{0, 0}, {32, 0}, {0, 32}};
    const uint8_t colours[3][3] = {{0xF8, 0x00, 0x00}, {0x00, 0xF8, 0x00}, {0x00, 0x00, 0xF8}};
    std::vector<Vertex> vertices;
    for (int i = 0; i < 3; i++) {
        vertices.push_back(
            {int16_t(corners[i][0]), int16_t(corners[i][1]), 0, colours[i][0], colours[i][1], colours[i][2], 0xFF});
    }
    fillImage(colorAddress, background);
    const uint32_t address = writeVertices(0, vertices);
    ListWriter list(rdram, listAddress);
    beginList(list, false);
    list.otherModes(otherModeHigh(0), 0);
    list.combine(combinerShade);
    list.geometryMode(0, 0x200004);
    list.vertices(address, 3, 0);
    list.triangle(0, 1, 2);
    list.fullSync();
    list.end();
    runTask();

    uint32_t checked = 0;
    for (uint32_t y = 0; y < imageHeight; y++) {
        for (uint32_t x = 0; x + y < imageHeight - 1; x++) {
            // Barycentric weights of the pixel centre.
            const double u = (x + 0.5) / 32.0, v = (y + 0.5) / 32.0, w = 1.0 - u - v;
            const uint16_t got = pixel(colorAddress, x, y);
            const int channels[3] = {got >> 11, (got >> 6) & 31, (got >> 1) & 31};
            for (int k = 0; k < 3; k++) {
                const double value = (w * colours[0][k] + u * colours[1][k] + v * colours[2][k]) / 255.0;
                const int expected = int(std::lround(value * 255.0)) >> 3;
                ASSERT_LE(std::abs(channels[k] - expected), 1) << "channel " << k << " at " << x << "," << y;
            }
            checked++;
        }
    }
    EXPECT_GT(checked, 400u);
    // The far corners hold their own colours.
    EXPECT_EQ(pixel(colorAddress, 30, 0) >> 6 & 31, 29);
    EXPECT_EQ(pixel(colorAddress, 0, 30) >> 1 & 31, 29);
}

// A list that ends without a full sync leaves its draws in the workload; the
// next list's full sync draws both, each triangle from its own vertices.
TEST_F(RenderToRAM, TwoListsBeforeOneFullSyncDrawAsOneWorkload) {
    const uint16_t red = rgba5551(31, 0, 0, 1), green = rgba5551(0, 31, 0, 1);
    const auto drawHalf = [&](int16_t left, uint32_t slotBase, uint8_t r, uint8_t g, bool fullSync) {
        const auto v = [&](int16_t x, int16_t y) { return Vertex{x, y, 0, r, g, 0, 0xFF}; };
        const int16_t right = int16_t(left + 16);
        const uint32_t address = writeVertices(slotBase, {v(left, 0), v(right, 0), v(left, 32), v(right, 32)});
        ListWriter list(rdram, listAddress);
        beginList(list, false);
        list.otherModes(otherModeHigh(0), 0);
        list.combine(combinerShade);
        list.geometryMode(0, 0x4);
        list.vertices(address, 4, 0);
        list.triangle(0, 1, 2);
        list.triangle(2, 1, 3);
        if (fullSync) list.fullSync();
        list.end();
        runTask();
    };
    fillImage(colorAddress, background);
    drawHalf(0, 0, 0xF8, 0, false);
    EXPECT_EQ(pixel(colorAddress, 8, 16), background) << "nothing is drawn before the full sync";
    drawHalf(16, 4, 0, 0xF8, true);
    for (uint32_t y = 2; y < 30; y++) {
        for (uint32_t x = 2; x < 30; x++) {
            if (x >= 14 && x <= 17) continue;  // the shared edge
            ASSERT_EQ(pixel(colorAddress, x, y), x < 16 ? red : green) << "at " << x << "," << y;
        }
    }
}

// The scissor's lower right edge is exclusive; fill and one-cycle draws are
// both cut to it.
TEST_F(RenderToRAM, ScissorCutsEveryDraw) {
    const uint16_t red = rgba5551(31, 0, 0, 1);
    const struct {
        const char* name;
        uint32_t cycleType;
        uint32_t left, top, right, bottom;  // scissor, pixels
    } cases[] = {
        {"fill", 3, 8, 4, 20, 16},
        {"one-cycle", 0, 3, 10, 29, 31},
        {"whole image", 3, 0, 0, 32, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fillImage(colorAddress, background);
        ListWriter list(rdram, listAddress);
        beginList(list, false);
        list.scissor(c.left * 4, c.top * 4, c.right * 4, c.bottom * 4);
        list.otherModes(otherModeHigh(c.cycleType), 0);
        list.fillColor(uint32_t(red) << 16 | red);
        list.primColor(0xFF0000FF);
        list.combine(combinerPrimitive);
        list.fillRect(0, 0, 31 * 4, 31 * 4);
        list.fullSync();
        list.end();
        runTask();
        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom &&
                                    (c.cycleType == 3 || (x < 31 && y < 31));
                ASSERT_EQ(pixel(colorAddress, x, y), inside ? red : background) << "at " << x << "," << y;
            }
        }
    }
}

// A 32-bit colour image gets its RGBA8888 words; the rows below the drawn
// area keep what the CPU wrote.
TEST_F(RenderToRAM, ThirtyTwoBitImageGetsItsWords) {
    const uint32_t colour = 0x20C0F0FF;
    const uint32_t untouched = 0x01020304;
    for (uint32_t i = 0; i < imageWidth * imageHeight; i++) {
        dirura::mem_w32(rdram, 0x80000000u | (colorAddress + 4 * i), untouched);
    }
    ListWriter list(rdram, listAddress);
    list.segment(0, 0);
    list.colorImage(colorAddress, 3, imageWidth);
    list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
    list.otherModes(otherModeHigh(3), 0);
    list.fillColor(colour);
    list.fillRect(2 * 4, 3 * 4, 9 * 4, 5 * 4);
    list.fullSync();
    list.end();
    runTask();
    for (uint32_t y = 0; y < imageHeight; y++) {
        for (uint32_t x = 0; x < imageWidth; x++) {
            const bool inside = x >= 2 && x <= 9 && y >= 3 && y <= 5;
            const uint32_t got = dirura::mem_u32(rdram, 0x80000000u | (colorAddress + 4 * (y * imageWidth + x)));
            ASSERT_EQ(got, inside ? colour : untouched) << "at " << x << "," << y;
        }
    }
}

// Pairs drawn one after another into two images, back into the first: the
// first image keeps both of its pairs' pixels whether the pairs run in one
// batch or, without GPU copies, in one batch each. A pair that draws nothing
// writes nothing back.
TEST_F(RenderToRAM, PairsIntoTheSameImageKeepEachOthersPixels) {
    constexpr uint32_t otherAddress = depthAddress;
    constexpr uint32_t untouchedAddress = depthAddress + 0x10000;
    const uint16_t red = rgba5551(31, 0, 0, 1), green = rgba5551(0, 31, 0, 1), blue = rgba5551(0, 0, 31, 1);
    for (bool copyWithGPU : {true, false}) {
        SCOPED_TRACE(copyWithGPU ? "one batch" : "a batch per pair");
        rig.emulator.copyWithGPU = copyWithGPU;
        fillImage(colorAddress, background);
        fillImage(otherAddress, background);
        fillImage(untouchedAddress, background);
        ListWriter list(rdram, listAddress);
        list.segment(0, 0);
        list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
        list.otherModes(otherModeHigh(3), 0);
        list.colorImage(colorAddress, 2, imageWidth);
        list.fillColor(uint32_t(red) << 16 | red);
        list.fillRect(0, 0, 3 * 4, 3 * 4);
        list.colorImage(untouchedAddress, 2, imageWidth);  // nothing drawn
        list.colorImage(otherAddress, 2, imageWidth);
        list.fillColor(uint32_t(green) << 16 | green);
        list.fillRect(5 * 4, 5 * 4, 20 * 4, 20 * 4);
        list.colorImage(colorAddress, 2, imageWidth);
        list.fillColor(uint32_t(blue) << 16 | blue);
        list.fillRect(10 * 4, 10 * 4, 12 * 4, 12 * 4);
        list.fullSync();
        list.end();
        runTask();
        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) {
                const bool first = x <= 3 && y <= 3;
                const bool last = x >= 10 && x <= 12 && y >= 10 && y <= 12;
                const bool other = x >= 5 && x <= 20 && y >= 5 && y <= 20;
                ASSERT_EQ(pixel(colorAddress, x, y), first ? red : last ? blue : background) << "at " << x << "," << y;
                ASSERT_EQ(pixel(otherAddress, x, y), other ? green : background) << "at " << x << "," << y;
                ASSERT_EQ(pixel(untouchedAddress, x, y), background) << "at " << x << "," << y;
            }
        }
    }
}

// Between two lists the CPU changes an image the GPU drew. A few changed
// pixels go up into the workload at the start of the next list and the next
// pair writes them into the target, so its read-back keeps them; an image
// the CPU rewrote wholesale is dropped and taken again from RDRAM.
TEST_F(RenderToRAM, CpuChangesBetweenListsReachTheNextPair) {
    const uint16_t red = rgba5551(31, 0, 0, 1), green = rgba5551(0, 31, 0, 1), blue = rgba5551(0, 0, 31, 1);
    struct Rect {
        uint32_t left, top, right, bottom;  // inclusive pixels
        bool holds(uint32_t x, uint32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    };
    const auto draw = [&](uint16_t color, Rect r) {
        ListWriter list(rdram, listAddress);
        list.segment(0, 0);
        list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
        list.otherModes(otherModeHigh(3), 0);
        list.colorImage(colorAddress, 2, imageWidth);
        list.fillColor(uint32_t(color) << 16 | color);
        list.fillRect(r.left * 4, r.top * 4, r.right * 4, r.bottom * 4);
        list.fullSync();
        list.end();
        runTask();
    };
    fillImage(colorAddress, background);
    draw(red, {0, 0, imageWidth - 1, imageHeight - 1});
    ASSERT_EQ(pixel(colorAddress, 31, 31), red);

    // A smaller square leaves the record one frame of five rows high.
    const Rect square{0, 0, 4, 4};
    draw(green, square);

    // Three pixels, one below the rows of that frame.
    const uint32_t changed[3][2] = {{20, 2}, {30, 4}, {2, 20}};
    const auto isChanged = [&](uint32_t x, uint32_t y) {
        bool found = false;
        for (const auto& c : changed) found |= c[0] == x && c[1] == y;
        return found;
    };
    for (const auto& c : changed) {
        dirura::mem_w16(rdram, 0x80000000u | (colorAddress + 2 * (c[1] * imageWidth + c[0])), blue);
    }
    state->prepareDisplayList();
    ASSERT_EQ(state->pendingOperations.size(), 1u);
    EXPECT_EQ(state->pendingOperations[0].type, Lumo::FramebufferOperation::typeWriteChanges);
    EXPECT_EQ(state->pendingOperations[0].address, colorAddress);
    ASSERT_NE(state->framebufferManager.find(colorAddress), nullptr);
    // A bar over the lower rows writes them back from the target, which
    // took the change there.
    const Rect bar{10, 18, 12, 22};
    draw(green, bar);
    EXPECT_TRUE(state->pendingOperations.empty()) << "the pair took the operation";
    for (uint32_t y = 0; y < imageHeight; y++) {
        for (uint32_t x = 0; x < imageWidth; x++) {
            const uint16_t expected = square.holds(x, y) || bar.holds(x, y) ? green : isChanged(x, y) ? blue : red;
            ASSERT_EQ(pixel(colorAddress, x, y), expected) << "at " << x << "," << y;
        }
    }

    // Rewritten: no operation, the record goes and the next pair starts
    // from the image in RDRAM.
    fillImage(colorAddress, background);
    state->prepareDisplayList();
    EXPECT_TRUE(state->pendingOperations.empty());
    EXPECT_EQ(state->framebufferManager.find(colorAddress), nullptr);
    draw(green, square);
    for (uint32_t y = 0; y < imageHeight; y++) {
        for (uint32_t x = 0; x < imageWidth; x++) {
            ASSERT_EQ(pixel(colorAddress, x, y), square.holds(x, y) ? green : background) << "at " << x << "," << y;
        }
    }
    EXPECT_TRUE(log->take().empty());
}

// A later frame draws further down an image than the frames before: its
// render target grows and takes the whole image from RDRAM again, so the
// rows the earlier frame drew and wrote back are still there.
TEST_F(RenderToRAM, AGrownTargetKeepsTheRowsEarlierFramesDrew) {
    const uint16_t red = rgba5551(31, 0, 0, 1), green = rgba5551(0, 31, 0, 1), blue = rgba5551(0, 0, 31, 1);
    fillImage(colorAddress, background);
    const auto frame = [&](const std::vector<std::pair<uint16_t, std::array<uint32_t, 4>>>& fills) {
        ListWriter list(rdram, listAddress);
        list.segment(0, 0);
        list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
        list.otherModes(otherModeHigh(3), 0);
        list.colorImage(colorAddress, 2, imageWidth);
        for (const auto& [color, r] : fills) {
            list.fillColor(uint32_t(color) << 16 | color);
            list.fillRect(r[0] * 4, r[1] * 4, r[2] * 4, r[3] * 4);
        }
        list.fullSync();
        list.end();
        runTask();
    };
    frame({{red, {0, 0, 3, 3}}});
    Lumo::RenderTarget* target = state->renderTargetManager.find(
        Lumo::RenderTargetKey(colorAddress, imageWidth, 2, Lumo::renderTargetUsageColor));
    ASSERT_NE(target, nullptr);
    const uint32_t firstHeight = target->height;
    frame({{green, {10, 0, 12, 1}}, {blue, {10, 25, 12, 27}}});
    EXPECT_GT(target->height, firstHeight);
    for (uint32_t y = 0; y < imageHeight; y++) {
        for (uint32_t x = 0; x < imageWidth; x++) {
            uint16_t expected = background;
            if (x <= 3 && y <= 3) expected = red;
            if (x >= 10 && x <= 12 && y <= 1) expected = green;
            if (x >= 10 && x <= 12 && y >= 25 && y <= 27) expected = blue;
            ASSERT_EQ(pixel(colorAddress, x, y), expected) << "at " << x << "," << y;
        }
    }
}

// An image drawn as a depth image and then used as a colour image starts
// from the depth words the GPU drew, converted into the colour target, not
// from what the colour target held before: the next list's read-back of the
// rows it touches gives the depth words back around its own pixels.
TEST_F(RenderToRAM, AColourImageStartsFromTheDepthDrawnIntoIt) {
    constexpr uint16_t farDepth = 0xFFFC;
    const uint16_t red = rgba5551(31, 0, 0, 1);
    fillImage(colorAddress, background);
    fillImage(depthAddress, 0);
    const uint32_t nearTriangle = writeVertices(
        0, {{0, 0, -500, 0, 0xFF, 0, 0xFF}, {32, 0, -500, 0, 0xFF, 0, 0xFF}, {0, 32, -500, 0, 0xFF, 0, 0xFF}});
    ListWriter list(rdram, listAddress);
    list.segment(0, 0);
    list.colorImage(depthAddress, 2, imageWidth);
    list.otherModes(otherModeHigh(3), 0);
    list.fillColor(uint32_t(farDepth) << 16 | farDepth);
    list.fillRect(0, 0, (imageWidth - 1) * 4, (imageHeight - 1) * 4);
    beginList(list, true);
    list.otherModes(otherModeHigh(0), 0x30);
    list.combine(combinerShade);
    list.geometryMode(0, 0x200005);  // depth, shade, smooth
    list.vertices(nearTriangle, 3, 0);
    list.triangle(0, 1, 2);
    list.fullSync();
    list.end();
    runTask();
    std::vector<uint16_t> depthWords(imageWidth * imageHeight);
    for (uint32_t i = 0; i < depthWords.size(); i++)
        depthWords[i] = pixel(depthAddress, i % imageWidth, i / imageWidth);
    ASSERT_LT(depthWords[0], farDepth);  // the triangle reaches the first rows
    ASSERT_EQ(depthWords[imageWidth - 1], farDepth);

    ListWriter second(rdram, listAddress);
    second.segment(0, 0);
    second.scissor(0, 0, imageWidth * 4, imageHeight * 4);
    second.colorImage(depthAddress, 2, imageWidth);
    second.otherModes(otherModeHigh(3), 0);
    second.fillColor(uint32_t(red) << 16 | red);
    second.fillRect(0, 0, 1 * 4, 1 * 4);
    second.fullSync();
    second.end();
    runTask();
    for (uint32_t y = 0; y < imageHeight; y++) {
        for (uint32_t x = 0; x < imageWidth; x++) {
            const uint16_t expected = x <= 1 && y <= 1 ? red : depthWords[y * imageWidth + x];
            ASSERT_EQ(pixel(depthAddress, x, y), expected) << "at " << x << "," << y;
        }
    }
}

// A rasteriser triangle given by its edges (a screen-space triangle, no
// vertex transform) covers the pixel centres inside it: here the upper-left
// half of the image, corners (0, 0), (0, 32) and (32, 0).
TEST_F(RenderToRAM, ScreenSpaceTriangleCoversItsPixels) {
    const uint16_t red = rgba5551(31, 0, 0, 1);
    fillImage(colorAddress, background);
    ListWriter setup(rdram, listAddress);
    beginList(setup, false);
    setup.scissor(0, 0, imageWidth * 4, imageHeight * 4);
    setup.otherModes(otherModeHigh(0), 0);
    setup.primColor(0xFF0000FF);
    setup.combine(combinerPrimitive);
    setup.end();
    runTask();
    // G_TRI_FILL: YL 32, YM = YH = 0 (quarter pixels); XL 32, XH 0 (s15.16), a vertical major edge.
    const uint32_t triangle[8] = {0x08000000u | 32 * 4, 0, 32u << 16, 0, 0, 0, 0, 0};
    state->rdp->drawRawTriangle(triangle);
    ListWriter sync(rdram, listAddress);
    sync.fullSync();
    sync.end();
    runTask();
    for (uint32_t y = 0; y < imageHeight; y++) {
        for (uint32_t x = 0; x < imageWidth; x++) {
            if (x + y == 31) continue;  // centres on the long edge
            ASSERT_EQ(pixel(colorAddress, x, y), x + y < 31 ? red : background) << "at " << x << "," << y;
        }
    }
}

// Texel 0 in colour and alpha, both cycles.
constexpr CombinerMode combinerTexel0{15, 15, 31, 1, 7, 7, 7, 1};

// A 4x4 RGBA16 texture in RDRAM, loaded into TMEM at word `tmemWord` and
// described by tile 0 (clamped to its 4x4 texels).
class TexturedRenderToRAM : public RenderToRAM {
protected:
    static constexpr uint32_t textureAddress = dataAddress + 0x400;

    // Four 2x2 squares of the given colours at (8, 8) to (11, 11) of the
    // image at `address`, filled.
    static void fillQuarters(ListWriter& list, uint32_t address, const uint16_t (&quarter)[2][2]) {
        list.otherModes(otherModeHigh(3), 0);
        list.colorImage(address, 2, imageWidth);
        for (uint32_t qy = 0; qy < 2; qy++) {
            for (uint32_t qx = 0; qx < 2; qx++) {
                list.fillColor(uint32_t(quarter[qy][qx]) << 16 | quarter[qy][qx]);
                const uint32_t x = 8 + 2 * qx, y = 8 + 2 * qy;
                list.fillRect(x * 4, y * 4, (x + 1) * 4, (y + 1) * 4);
            }
        }
    }
    // Into the colour image: the source's pixels (8, 8) to (11, 11) loaded
    // as they are and read as the CI8 texels (16, 8) to (23, 11) through the
    // 256 RGBA16 entries at `paletteAddress` (TMEM's upper half), drawn at
    // (4, 4) to (11, 7).
    static void drawAsPaletteIndices(ListWriter& list, uint32_t sourceAddress, uint32_t paletteAddress) {
        list.colorImage(colorAddress, 2, imageWidth);
        list.otherModes(otherModeHigh(0) | 2u << 14, 0);  // palette of RGBA16 entries
        combinerTexel0.write(list);
        list.command(0xFD100000u, paletteAddress);
        list.command(0xF5000100u, 7u << 24);
        list.command(0xF0000000u, 7u << 24 | 255u << 14);
        list.command(0xFD100000u | (imageWidth - 1), sourceAddress);
        list.command(0xF5100200u, 7u << 24);
        list.command(0xF4000000u | (8 * 4) << 12 | (8 * 4), 7u << 24 | (11 * 4) << 12 | (11 * 4));
        list.command(0xF5480200u, 0);
        list.command(0xF2000000u | (16 * 4) << 12 | (8 * 4), (23 * 4) << 12 | (11 * 4));
        textureRectangle(list, false, 4, 4, 12, 8, 16 << 5, 8 << 5, 0x400, 0x400);
    }
    // The workload the state handed over last.
    const Lumo::Workload& lastWorkload() {
        const Lumo::Workload* last = &rig.queue->workloads[0];
        for (const Lumo::Workload& w : rig.queue->workloads) {
            if (w.workloadId > last->workloadId) last = &w;
        }
        return *last;
    }

    // Writes the texels at `address`; `seed` varies the colours.
    void writeTexture(uint32_t address, uint32_t seed) {
        for (uint32_t y = 0; y < 4; y++) {
            for (uint32_t x = 0; x < 4; x++) {
                texels[y][x] = rgba5551((3 + 8 * x + seed) & 31, (2 + 9 * y + seed) & 31, (31 - 7 * x) & 31, 1);
                dirura::mem_w16(rdram, 0x80000000u | (address + 2 * (4 * y + x)), texels[y][x]);
            }
        }
    }

    static void loadTexture(ListWriter& list, uint32_t address, uint32_t tmemWord) {
        list.command(0xFD100000u | 3, address);                         // texture image: RGBA, 16-bit, 4 wide
        list.command(0xF5100000u | 1u << 9 | tmemWord, 7u << 24);       // load tile 7: one word per row
        list.command(0xF4000000u, 7u << 24 | (3 * 4) << 12 | (3 * 4));  // load 4x4 texels
        list.command(0xF5100000u | 1u << 9 | tmemWord, 0);              // tile 0, the same layout
        list.command(0xF2000000u, (3 * 4) << 12 | (3 * 4));             // tile 0's size
    }

    // A texture rectangle (flipped: G_TEXRECTFLIP) at whole pixels, its
    // lower right edge as the command takes it; s, t at the upper left and
    // the steps in s10.5 / s5.10.
    static void textureRectangle(ListWriter& list, bool flip, uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry,
                                 int16_t s, int16_t t, int16_t dsdx, int16_t dtdy) {
        list.command((flip ? 0xE5000000u : 0xE4000000u) | (lrx * 4) << 12 | (lry * 4), (ulx * 4) << 12 | (uly * 4));
        list.command(0xE1000000u, uint32_t(uint16_t(s)) << 16 | uint16_t(t));
        list.command(0xF1000000u, uint32_t(uint16_t(dsdx)) << 16 | uint16_t(dtdy));
    }

    // A texel's four channels in 8 bits, as the texture unit widens them.
    std::array<int, 4> texel8(int x, int y) const {
        const uint16_t w = texels[std::clamp(y, 0, 3)][std::clamp(x, 0, 3)];
        const auto widen = [](int c) { return c << 3 | c >> 2; };
        return {widen(w >> 11), widen((w >> 6) & 31), widen((w >> 1) & 31), (w & 1) * 255};
    }

    // The 16-bit pixel of the texel sample at s, t (s10.5) of the clamped
    // 4x4 tile: the nearest texel, or the three-point bilinear filter.
    uint16_t sample(int32_t s, int32_t t, bool bilinear) const {
        const auto axis = [](int32_t c, int& i, int& frac) {
            i = c >> 5;
            frac = c & 31;
            if (c < 0) i = frac = 0;
            if (i >= 3) i = 3, frac = 0;
        };
        int si, sf, ti, tf;
        axis(s, si, sf);
        axis(t, ti, tf);
        std::array<int, 4> c = texel8(si, ti);
        if (bilinear) {
            const std::array<int, 4> c00 = c, c10 = texel8(si + 1, ti), c01 = texel8(si, ti + 1),
                                     c11 = texel8(si + 1, ti + 1);
            for (int k = 0; k < 4; k++) {
                c[k] = sf + tf < 32
                           ? c00[k] + ((sf * (c10[k] - c00[k]) + tf * (c01[k] - c00[k]) + 16) >> 5)
                           : c11[k] + (((32 - sf) * (c01[k] - c11[k]) + (32 - tf) * (c10[k] - c11[k]) + 16) >> 5);
            }
        }
        return rgba5551(uint32_t(c[0]) >> 3, uint32_t(c[1]) >> 3, uint32_t(c[2]) >> 3, c[3] >= 128 ? 1 : 0);
    }

    // Rectangles at x 0 and 8 (with `third`, at 16 too, after no new load)
    // draw a texture each, one texel a pixel, both loaded at texture memory
    // word 0. Leaves the first texture in `texels`; returns the second.
    std::array<std::array<uint16_t, 4>, 4> drawTwoTextures(bool third) {
        constexpr uint32_t secondAddress = textureAddress + 0x100;
        writeTexture(secondAddress, 5);
        std::array<std::array<uint16_t, 4>, 4> second;
        for (uint32_t y = 0; y < 4; y++) std::copy(texels[y], texels[y] + 4, second[y].begin());
        writeTexture(textureAddress, 0);
        fillImage(colorAddress, background);
        ListWriter list(rdram, listAddress);
        beginList(list, false);
        list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
        list.otherModes(otherModeHigh(0), 0);
        combinerTexel0.write(list);
        loadTexture(list, textureAddress, 0);
        textureRectangle(list, false, 0, 0, 4, 4, 0, 0, 0x400, 0x400);
        loadTexture(list, secondAddress, 0);
        textureRectangle(list, false, 8, 0, 12, 4, 0, 0, 0x400, 0x400);
        if (third) textureRectangle(list, false, 16, 0, 20, 4, 0, 0, 0x400, 0x400);
        list.fullSync();
        list.end();
        runTask();
        return second;
    }

    uint16_t texels[4][4] = {};
};

// A copy-mode texture rectangle puts the texels down unchanged, four to a
// step of dsdx 4.0, lower right corner included.
TEST_F(TexturedRenderToRAM, CopyModeTextureRectangleCopiesTheTexels) {
    writeTexture(textureAddress, 0);
    fillImage(colorAddress, background);
    ListWriter list(rdram, listAddress);
    beginList(list, false);
    list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
    list.otherModes(otherModeHigh(2), 0);
    loadTexture(list, textureAddress, 0);
    textureRectangle(list, false, 4, 4, 7, 7, 0, 0, 0x1000, 0x400);  // dsdx 4.0, dtdy 1.0
    list.fullSync();
    list.end();
    runTask();
    for (uint32_t y = 0; y < imageHeight; y++) {
        for (uint32_t x = 0; x < imageWidth; x++) {
            const bool inside = x >= 4 && x < 8 && y >= 4 && y < 8;
            const uint16_t expected = inside ? texels[y - 4][x - 4] : background;
            ASSERT_EQ(pixel(colorAddress, x, y), expected) << "at " << x << "," << y;
        }
    }
}

// One-cycle texture rectangles through the combiner's texel 0: the texel
// coordinate of a pixel steps from its left and top edges, sampled at the
// nearest texel or bilinearly (fractions of one half between texels, the
// tile's clamp at its edge); a flipped rectangle steps s down the rows and
// t along them, mirroring the texture about its diagonal.
TEST_F(TexturedRenderToRAM, OneCycleTextureRectangleSamplesItsTile) {
    const struct {
        const char* name;
        bool bilinear;
        bool flip;
        int16_t s, t, dsdx, dtdy;
    } cases[] = {
        {"point, one texel a pixel", false, false, 0, 0, 0x400, 0x400},
        {"point, half a texel a pixel", false, false, 0, 0, 0x200, 0x200},
        {"point, stepping backwards", false, false, 3 * 32, 0, -0x200, 0x400},
        {"bilinear, half a texel a pixel", true, false, 0, 0, 0x200, 0x200},
        {"bilinear, offset a quarter texel", true, false, 8, 24, 0x200, 0x100},
        {"point, flipped", false, true, 0, 0, 0x400, 0x200},
        {"bilinear, flipped", true, true, 0, 0, 0x200, 0x400},
    };
    constexpr uint32_t left = 4, top = 6, right = 12, bottom = 14;  // lower right exclusive
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeTexture(textureAddress, 0);
        fillImage(colorAddress, background);
        ListWriter list(rdram, listAddress);
        beginList(list, false);
        list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
        list.otherModes(otherModeHigh(0) | (c.bilinear ? 2u << 12 : 0u), 0);
        combinerTexel0.write(list);
        loadTexture(list, textureAddress, 0);
        textureRectangle(list, c.flip, left, top, right, bottom, c.s, c.t, c.dsdx, c.dtdy);
        list.fullSync();
        list.end();
        runTask();
        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) {
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                uint16_t expected = background;
                if (inside) {
                    // s5.10 steps times whole pixels, in s10.5.
                    const int32_t dx = int32_t(x - left), dy = int32_t(y - top);
                    const int32_t s = c.s + ((c.flip ? dy : dx) * c.dsdx >> 5);
                    const int32_t t = c.t + ((c.flip ? dx : dy) * c.dtdy >> 5);
                    expected = sample(s, t, c.bilinear);
                }
                ASSERT_EQ(pixel(colorAddress, x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

// Two rectangles whose textures go through the same texture memory each
// draw the texels loaded for them.
TEST_F(TexturedRenderToRAM, EachDrawSamplesTheTextureMemoryOfItsLoads) {
    const auto second = drawTwoTextures(false);
    for (uint32_t y = 0; y < 4; y++) {
        for (uint32_t x = 0; x < 4; x++) {
            ASSERT_EQ(pixel(colorAddress, x, y), texels[y][x]) << "first at " << x << "," << y;
            ASSERT_EQ(pixel(colorAddress, x + 8, y), second[y][x]) << "second at " << x << "," << y;
        }
    }
}

// Without render to RAM the loads are replayed at full sync for the workload
// thread: each textured call's tile names the cached texture of its loads,
// a call after no new load the texture before it.
TEST_F(TexturedRenderToRAM, TheWorkloadRoadGivesEachCallTheTextureOfItsLoads) {
    rig.emulator.renderToRAM = false;
    drawTwoTextures(true);
    rig.queue->waitUntilIdle();

    const Lumo::Workload* published = nullptr;
    for (const Lumo::Workload& w : rig.queue->workloads) {
        if (w.fbPairCount > 0 && !w.drawCallTiles.empty()) published = &w;
    }
    ASSERT_NE(published, nullptr);
    std::vector<uint64_t> keys;
    for (uint32_t j = 0; j < published->fbPairs[0].projectionCount; j++) {
        for (const Lumo::DrawCall& call : published->fbPairs[0].projections[j].drawCalls) {
            if (call.tileCount > 0) keys.push_back(published->drawCallTiles[call.tileIndex].textureHash);
        }
    }
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(keys[1], keys[2]);
    std::lock_guard<std::mutex> lock(rig.textureCache->textureMapMutex);
    for (uint64_t key : keys) EXPECT_EQ(rig.textureCache->textureMap.hashMap.count(key), 1u);
}

// A textured triangle pair over the image, its texture coordinates spreading
// the 4x4 texels over 8x8 pixels each, samples the nearest texel at every
// pixel centre.
TEST_F(TexturedRenderToRAM, TexturedTrianglesSampleAtPixelCentres) {
    writeTexture(textureAddress, 0);
    drawFullImage(0xFFFFFFFF, 0x4, [&](ListWriter& list) {
        list.command(0xD7000002u, 0xFFFFFFFFu);  // texture on, tile 0, scale 1
        combinerTexel0.write(list);
        loadTexture(list, textureAddress, 0);
    });
    for (uint32_t y = 0; y < imageHeight; y++) {
        for (uint32_t x = 0; x < imageWidth; x++) {
            ASSERT_EQ(pixel(colorAddress, x, y), texels[y / 8][x / 8]) << "at " << x << "," << y;
        }
    }
}

// A pair that samples the image an earlier pair of the same list drew sees
// its finished pixels: through a copy of the render target on the GPU, or,
// without GPU copies, from RDRAM after the earlier batch was written back.
TEST_F(TexturedRenderToRAM, ALaterPairSamplesTheImageAnEarlierPairDrew) {
    constexpr uint32_t sourceAddress = depthAddress + 0x10000;
    const uint16_t quarter[2][2] = {{rgba5551(31, 0, 0, 1), rgba5551(0, 31, 0, 1)},
                                    {rgba5551(0, 0, 31, 1), rgba5551(31, 31, 0, 1)}};
    for (bool copyWithGPU : {true, false}) {
        SCOPED_TRACE(copyWithGPU ? "copy on the GPU" : "a batch per pair");
        rig.emulator.copyWithGPU = copyWithGPU;
        fillImage(colorAddress, background);
        fillImage(sourceAddress, background);
        ListWriter list(rdram, listAddress);
        list.segment(0, 0);
        list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
        fillQuarters(list, sourceAddress, quarter);
        // Those 4x4 pixels loaded as a texture and copied to (4, 4).
        list.colorImage(colorAddress, 2, imageWidth);
        list.otherModes(otherModeHigh(2), 0);
        list.command(0xFD100000u | (imageWidth - 1), sourceAddress);
        list.command(0xF5100000u | 1u << 9, 7u << 24);
        list.command(0xF4000000u | (8 * 4) << 12 | (8 * 4), 7u << 24 | (11 * 4) << 12 | (11 * 4));
        list.command(0xF5100000u | 1u << 9, 0);
        list.command(0xF2000000u | (8 * 4) << 12 | (8 * 4), (11 * 4) << 12 | (11 * 4));
        textureRectangle(list, false, 4, 4, 7, 7, 8 << 5, 8 << 5, 0x1000, 0x400);
        list.fullSync();
        list.end();
        runTask();
        rig.queue->waitUntilIdle();
        // The route taken: a tile sampling the copy, or one sampling TMEM.
        ASSERT_FALSE(lastWorkload().drawCallTiles.empty());
        EXPECT_EQ(lastWorkload().drawCallTiles[0].framebufferTexture, copyWithGPU ? 1 : 0);
        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) {
                const bool drawn = x >= 8 && x < 12 && y >= 8 && y < 12;
                const bool copied = x >= 4 && x < 8 && y >= 4 && y < 8;
                ASSERT_EQ(pixel(sourceAddress, x, y), drawn ? quarter[(y - 8) / 2][(x - 8) / 2] : background)
                    << "source at " << x << "," << y;
                ASSERT_EQ(pixel(colorAddress, x, y), copied ? quarter[(y - 4) / 2][(x - 4) / 2] : background)
                    << "copy at " << x << "," << y;
            }
        }
    }
}

// A later pair reads the 16-bit image an earlier pair drew as 8-bit palette
// indices (the high byte of each pixel, then the low one) through a palette
// of RGBA16 entries: the GPU converts its copy of the image through the
// palette as the draw's TLUT mode reads it; without GPU copies the indices
// come from RDRAM. Both give each texel its palette entry.
TEST_F(TexturedRenderToRAM, ALaterPairReadsAnEarlierImageThroughAPalette) {
    constexpr uint32_t sourceAddress = depthAddress + 0x10000;
    constexpr uint32_t paletteAddress = textureAddress + 0x800;
    // Channels of 0 to 3 or 31 keep their five bits through any dither.
    const uint16_t quarter[2][2] = {{rgba5551(1, 2, 3, 1), rgba5551(31, 0, 1, 0)},
                                    {rgba5551(0, 31, 2, 1), rgba5551(3, 1, 31, 1)}};
    const auto entry = [](uint32_t i) { return rgba5551(i & 31, i >> 3, (i * 7) & 31, 1); };
    for (uint32_t i = 0; i < 256; i++) dirura::mem_w16(rdram, 0x80000000u | (paletteAddress + 2 * i), entry(i));
    for (bool copyWithGPU : {true, false}) {
        SCOPED_TRACE(copyWithGPU ? "copy on the GPU" : "a batch per pair");
        rig.emulator.copyWithGPU = copyWithGPU;
        fillImage(colorAddress, background);
        fillImage(sourceAddress, background);
        ListWriter list(rdram, listAddress);
        list.segment(0, 0);
        list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
        fillQuarters(list, sourceAddress, quarter);
        drawAsPaletteIndices(list, sourceAddress, paletteAddress);
        list.fullSync();
        list.end();
        runTask();
        rig.queue->waitUntilIdle();
        ASSERT_FALSE(lastWorkload().drawCallTiles.empty());
        EXPECT_EQ(lastWorkload().drawCallTiles[0].framebufferTexture, copyWithGPU ? 1 : 0);
        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) {
                uint16_t expected = background;
                if (x >= 4 && x < 12 && y >= 4 && y < 8) {
                    const uint32_t i = x - 4, j = y - 4;
                    const uint16_t word = quarter[j / 2][i / 4];
                    expected = entry(i % 2 == 0 ? word >> 8 : word & 0xFF);
                }
                ASSERT_EQ(pixel(colorAddress, x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

// A dithered image read as palette indices: the conversion on the GPU
// dithers its words as the write-back to RDRAM does, so both routes give the
// same picture.
TEST_F(TexturedRenderToRAM, APaletteReadOfADitheredImageMatchesItsWordsInRDRAM) {
    constexpr uint32_t sourceAddress = depthAddress + 0x10000;
    constexpr uint32_t paletteAddress = textureAddress + 0x800;
    const auto entry = [](uint32_t i) { return rgba5551(i & 31, i >> 3, (i * 7) & 31, 1); };
    for (uint32_t i = 0; i < 256; i++) dirura::mem_w16(rdram, 0x80000000u | (paletteAddress + 2 * i), entry(i));
    std::vector<uint16_t> pictures[2];
    std::vector<uint16_t> sourceWords;
    for (bool copyWithGPU : {false, true}) {
        SCOPED_TRACE(copyWithGPU ? "copy on the GPU" : "a batch per pair");
        rig.emulator.copyWithGPU = copyWithGPU;
        fillImage(colorAddress, background);
        fillImage(sourceAddress, background);
        ListWriter list(rdram, listAddress);
        list.segment(0, 0);
        list.scissor(0, 0, imageWidth * 4, imageHeight * 4);
        // One-cycle, magic-square dither: a colour between two five-bit steps.
        list.otherModes(otherModeHigh(0) & ~(3u << 6), 0);
        list.colorImage(sourceAddress, 2, imageWidth);
        list.primColor(0x4A8AC6FF);
        CombinerMode{inZeroA, inZeroA, inZeroC, inPrim, inZeroD, inZeroD, inZeroD, inOne}.write(list);
        list.fillRect(8 * 4, 8 * 4, 12 * 4, 12 * 4);
        drawAsPaletteIndices(list, sourceAddress, paletteAddress);
        list.fullSync();
        list.end();
        runTask();
        rig.queue->waitUntilIdle();
        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) pictures[copyWithGPU].push_back(pixel(colorAddress, x, y));
        }
        if (!copyWithGPU) {
            for (uint32_t y = 8; y < 12; y++) {
                for (uint32_t x = 8; x < 12; x++) sourceWords.push_back(pixel(sourceAddress, x, y));
            }
        }
    }
    ASSERT_NE(*std::min_element(sourceWords.begin(), sourceWords.end()),
              *std::max_element(sourceWords.begin(), sourceWords.end()))
        << "the source's words are dithered";
    for (uint32_t i = 0; i < pictures[0].size(); i++) {
        ASSERT_EQ(pictures[1][i], pictures[0][i]) << "at " << i % imageWidth << "," << i / imageWidth;
    }
}

}  // namespace
}  // namespace picture_test
