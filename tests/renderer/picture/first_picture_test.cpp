// The first pictures: hand-written F3DEX2 lists interpreted, drawn on the GPU
// and written back into guest memory in the console's 16-bit format, compared
// pixel by pixel with what the console draws.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "picture_fixture.h"

namespace picture_test {
namespace {

constexpr uint16_t background = 0x1234 | 1;  // an arbitrary colour the lists never draw
constexpr uint16_t farDepth = 0xFFFC;

// Pixel-centre coverage of a triangle with the top-left rule (y down), as the
// GPU decides it; vertices in pixels.
bool covers(const double (&v)[3][2], uint32_t px, uint32_t py) {
    double a[2] = {v[0][0], v[0][1]}, b[2] = {v[1][0], v[1][1]}, c[2] = {v[2][0], v[2][1]};
    double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    if (area == 0) return false;
    if (area < 0) std::swap(b, c);
    const double p[2] = {px + 0.5, py + 0.5};
    const double* corners[3] = {a, b, c};
    for (int i = 0; i < 3; i++) {
        const double* s = corners[i];
        const double* e = corners[(i + 1) % 3];
        const double dx = e[0] - s[0], dy = e[1] - s[1];
        const double edge = dx * (p[1] - s[1]) - dy * (p[0] - s[0]);
        const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
        if (edge < 0 || (edge == 0 && !topLeft)) return false;
    }
    return true;
}

struct RectCase {
    const char* name;
    uint32_t cycleType;
    uint32_t ulx, uly, lrx, lry;        // quarter pixels
    uint32_t left, top, right, bottom;  // covered pixels, exclusive ends
};

TEST_F(PictureTest, RectanglesCoverTheirPixelsAndNothingElse) {
    const uint16_t red = rgba5551(31, 0, 0, 1);
    const RectCase cases[] = {
        // Fill mode includes the last column and row.
        {"fill", 3, 4 * 4, 2 * 4, 10 * 4, 6 * 4, 4, 2, 11, 7},
        {"fill, fractional corners", 3, 4 * 4 + 2, 2 * 4 + 3, 10 * 4 + 1, 6 * 4 + 2, 4, 2, 11, 7},
        {"one-cycle", 0, 4 * 4, 2 * 4, 10 * 4, 6 * 4, 4, 2, 10, 6},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        fillImage(colorAddress, background);
        ListWriter list(rdram, listAddress);
        beginList(list, false);
        list.otherModes(otherModeHigh(c.cycleType), 0);
        list.fillColor(uint32_t(red) << 16 | red);
        list.primColor(0xFF0000FF);
        list.combine(combinerPrimitive);
        list.fillRect(c.ulx, c.uly, c.lrx, c.lry);
        list.fullSync();
        list.end();
        runTask();
        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(pixel(colorAddress, x, y), inside ? red : background) << "at " << x << "," << y;
            }
        }
    }
    EXPECT_NE(miRegister & Lumo::State::interruptDP, 0u);
}

// One triangle over the background, corners (3, 2), (28, 9), (10, 27), with
// the vertex colours given, drawn with the shade combiner in `geometryMode`;
// every pixel is then checked: the triangle's are `inside`. With `movedThird`
// the third vertex is moved on the screen to that pixel after its load (the
// modify-vertex command, in quarter pixels) and is drawn there.
// `before` adds commands ahead of the vertex load.
void drawAndCheckTriangle(PictureTest& t, const std::vector<std::array<uint8_t, 3>>& colors, uint32_t geometryMode,
                          uint16_t inside, const std::array<uint32_t, 2>* movedThird = nullptr,
                          const std::function<void(ListWriter&)>& before = {}) {
    double corners[3][2] = {{3, 2}, {28, 9}, {10, 27}};
    std::vector<Vertex> vertices;
    for (int i = 0; i < 3; i++) {
        vertices.push_back(
            {int16_t(corners[i][0]), int16_t(corners[i][1]), 0, colors[i][0], colors[i][1], colors[i][2], 0xFF});
    }
    t.fillImage(colorAddress, background);
    const uint32_t address = t.writeVertices(0, vertices);
    ListWriter list(t.rdram, listAddress);
    t.beginList(list, false);
    list.otherModes(otherModeHigh(0), 0);
    list.combine(combinerShade);
    list.geometryMode(0, geometryMode);
    if (before) before(list);
    list.vertices(address, 3, 0);
    if (movedThird != nullptr) {
        list.command(0x02180000u | 2 * 2, ((*movedThird)[0] * 4) << 16 | ((*movedThird)[1] * 4));
        corners[2][0] = (*movedThird)[0];
        corners[2][1] = (*movedThird)[1];
    }
    list.triangle(0, 1, 2);
    list.fullSync();
    list.end();
    t.runTask();

    uint32_t drawn = 0;
    for (uint32_t y = 0; y < imageHeight; y++) {
        for (uint32_t x = 0; x < imageWidth; x++) {
            const bool in = covers(corners, x, y);
            drawn += in ? 1 : 0;
            ASSERT_EQ(t.pixel(colorAddress, x, y), in ? inside : background) << "at " << x << "," << y;
        }
    }
    EXPECT_GT(drawn, 200u);
}

TEST_F(PictureTest, TriangleMatchesTheReferenceEdgesIncluded) {
    const std::array<uint8_t, 3> colour = {0xF8, 0x80, 0x40};
    drawAndCheckTriangle(*this, {colour, colour, colour}, 0x200004,  // shade, smooth
                         rgba5551(0xF8 >> 3, 0x80 >> 3, 0x40 >> 3, 1));
}

// Without smooth shading the whole triangle takes its first corner's colour.
TEST_F(PictureTest, FlatShadingTakesTheFirstCornersColour) {
    drawAndCheckTriangle(*this, {{0x08, 0xF8, 0x10}, {0xF8, 0x00, 0x00}, {0x00, 0x00, 0xF8}}, 0x4,  // shade only
                         rgba5551(0x08 >> 3, 0xF8 >> 3, 0x10 >> 3, 1));
}

TEST_F(PictureTest, AModifiedVertexDrawsWhereItWasMoved) {
    const std::array<uint8_t, 3> green = {0, 0xF8, 0};
    const std::array<uint32_t, 2> moved = {20, 27};
    drawAndCheckTriangle(*this, {green, green, green}, 0x200004, rgba5551(0, 31, 0, 1), &moved);
}

// With lighting on, the colour bytes are the normal: the shade is the
// ambient colour plus the directional light's colour times the cosine between
// the normal and the light's direction, never below the ambient.
TEST_F(PictureTest, LitTriangleDrawsItsLightsShade) {
    constexpr uint32_t lightAddress = dataAddress + 0x400;
    const uint8_t lightColor[3] = {200, 120, 40};
    const uint8_t ambient[3] = {40, 40, 40};
    const int8_t direction[3] = {0, 90, 90};
    const auto lightWord = [](const uint8_t(&c)[3]) { return uint32_t(c[0]) << 24 | c[1] << 16 | c[2] << 8; };
    dirura::mem_w32(rdram, 0x80000000u | lightAddress, lightWord(lightColor));
    dirura::mem_w32(rdram, 0x80000000u | (lightAddress + 4), lightWord(lightColor));
    dirura::mem_w32(rdram, 0x80000000u | (lightAddress + 8),
                    uint32_t(uint8_t(direction[0])) << 24 | uint32_t(uint8_t(direction[1])) << 16 |
                        uint32_t(uint8_t(direction[2])) << 8);
    dirura::mem_w32(rdram, 0x80000000u | (lightAddress + 16), lightWord(ambient));
    dirura::mem_w32(rdram, 0x80000000u | (lightAddress + 20), lightWord(ambient));
    const auto lights = [&](ListWriter& list) {
        list.command(0xDB020000u, 24);                                            // one light
        list.command(0xDC000000u | 1u << 19 | 6u << 8 | 10u, lightAddress);       // light 0
        list.command(0xDC000000u | 1u << 19 | 9u << 8 | 10u, lightAddress + 16);  // ambient
    };

    const struct {
        const char* name;
        int8_t normal[3];
    } cases[] = {{"towards the light", {0, 0, 127}}, {"away from it", {0, -127, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double length = std::sqrt(double(direction[1]) * direction[1] + double(direction[2]) * direction[2]);
        double cosine = 0.0;
        for (int i = 0; i < 3; i++) cosine += c.normal[i] / 127.0 * direction[i] / length;
        uint32_t channel[3];
        for (int i = 0; i < 3; i++) {
            const double shade = std::min(1.0, (ambient[i] + lightColor[i] * std::max(cosine, 0.0)) / 255.0);
            channel[i] = static_cast<uint32_t>(std::lround(shade * 255.0)) >> 3;
        }
        const std::array<uint8_t, 3> normal = {uint8_t(c.normal[0]), uint8_t(c.normal[1]), uint8_t(c.normal[2])};
        drawAndCheckTriangle(*this, {normal, normal, normal}, 0x220004,  // lighting, shade, smooth
                             rgba5551(channel[0], channel[1], channel[2], 1), nullptr, lights);
    }
}

TEST_F(PictureTest, NearerTriangleWinsInEitherOrder) {
    const double near[3][2] = {{2, 4}, {22, 6}, {8, 28}};
    const double far[3][2] = {{30, 3}, {26, 30}, {9, 12}};
    const uint16_t nearColor = rgba5551(0, 31, 0, 1);
    const uint16_t farColor = rgba5551(0, 0, 31, 1);
    const auto vertex = [](const double(&p)[2], int16_t z, uint8_t g, uint8_t b) {
        return Vertex{int16_t(p[0]), int16_t(p[1]), z, 0, g, b, 0xFF};
    };
    const std::vector<Vertex> nearVertices = {vertex(near[0], -500, 0xFF, 0), vertex(near[1], -500, 0xFF, 0),
                                              vertex(near[2], -500, 0xFF, 0)};
    const std::vector<Vertex> farVertices = {vertex(far[0], 500, 0, 0xFF), vertex(far[1], 500, 0, 0xFF),
                                             vertex(far[2], 500, 0, 0xFF)};
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        fillImage(colorAddress, background);
        fillImage(depthAddress, 0);
        const uint32_t first = writeVertices(0, nearFirst ? nearVertices : farVertices);
        const uint32_t second = writeVertices(3, nearFirst ? farVertices : nearVertices);
        ListWriter list(rdram, listAddress);
        // Clear the depth image as a colour image, as games do.
        list.segment(0, 0);
        list.colorImage(depthAddress, 2, imageWidth);
        list.otherModes(otherModeHigh(3), 0);
        list.fillColor(uint32_t(farDepth) << 16 | farDepth);
        list.fillRect(0, 0, (imageWidth - 1) * 4, (imageHeight - 1) * 4);
        beginList(list, true);
        list.otherModes(otherModeHigh(0), 0x30);
        list.combine(combinerShade);
        list.geometryMode(0, 0x200005);  // depth, shade, smooth
        list.vertices(first, 3, 0);
        list.triangle(0, 1, 2);
        list.vertices(second, 3, 0);
        list.triangle(0, 1, 2);
        list.fullSync();
        list.end();
        runTask();

        for (uint32_t y = 0; y < imageHeight; y++) {
            for (uint32_t x = 0; x < imageWidth; x++) {
                const bool inNear = covers(near, x, y);
                const bool inFar = covers(far, x, y);
                const uint16_t expected = inNear ? nearColor : inFar ? farColor : background;
                ASSERT_EQ(pixel(colorAddress, x, y), expected) << "at " << x << "," << y;
                if (!inNear && !inFar) {
                    ASSERT_EQ(pixel(depthAddress, x, y), farDepth) << "depth at " << x << "," << y;
                }
                if (inNear) {
                    ASSERT_LT(pixel(depthAddress, x, y), farDepth) << "depth at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace picture_test
