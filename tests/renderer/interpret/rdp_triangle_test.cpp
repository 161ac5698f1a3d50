// Raw rasteriser triangles: corners and attributes rebuilt from hand-encoded
// edge and gradient coefficients.
#include <gtest/gtest.h>

#include "lumo_fixture.h"

namespace {

using namespace Lumo;

// A command with YH 10.5, YM 15, YL 20 and the major edge x = 0.5 y + 5:
// V0 = (10.25, 10.5), V1 = (15, 20), V2 = (XL 30, 15); the top of the major
// edge is y = 10, so the corners lie 0.5, 10 and 5 lines below it and V2 is
// 17.5 pixels right of the edge.
std::vector<uint32_t> triangle(uint32_t id, uint32_t tile = 3, uint32_t levels = 2) {
    std::vector<uint32_t> w(8, 0);
    w[0] = (id << 24) | (levels << 19) | (tile << 16) | 80;  // YL
    w[1] = (60u << 16) | 42u;                                // YM, YH
    w[2] = 30u << 16;                                        // XL
    w[4] = 10u << 16;                                        // XH
    w[5] = 0x8000;                                           // DxHDy 0.5
    return w;
}

// Appends a 64-byte shade or texture block: attribute i gets value, Dx and De
// as whole numbers plus a half in the value's fraction.
void appendBlock(std::vector<uint32_t>& w, const int16_t (&value)[4], const int16_t (&dx)[4], const int16_t (&de)[4]) {
    uint32_t b[16] = {};
    const auto pack = [](int16_t hi, int16_t lo) { return (uint32_t(uint16_t(hi)) << 16) | uint16_t(lo); };
    b[0] = pack(value[0], value[1]);
    b[1] = pack(value[2], value[3]);
    b[2] = pack(dx[0], dx[1]);
    b[3] = pack(dx[2], dx[3]);
    b[4] = pack(int16_t(0x8000), 0);  // the first attribute's fraction: + 0.5
    b[8] = pack(de[0], de[1]);
    b[9] = pack(de[2], de[3]);
    w.insert(w.end(), b, b + 16);
}

class RawTriangles : public lumo_test::LumoTest {
protected:
    const DrawData& data() { return state.currentWorkload().drawData; }
    void expectCorners() {
        const auto& p = data().rectPositions;
        ASSERT_EQ(p.size(), 12u);
        const float expected[3][2] = {{10.25f, 10.5f}, {15.0f, 20.0f}, {30.0f, 15.0f}};
        for (int v = 0; v < 3; v++) {
            EXPECT_EQ(p[v * 4], expected[v][0]) << v;
            EXPECT_EQ(p[v * 4 + 1], expected[v][1]) << v;
        }
    }
};

TEST_F(RawTriangles, EdgesOnlyGiveBlankCorners) {
    const auto w = triangle(0x08);
    EXPECT_EQ(state.rdp->drawRawTriangle(w.data()), w.data() + 8);
    expectCorners();
    const auto& p = data().rectPositions;
    for (int v = 0; v < 3; v++) {
        EXPECT_EQ(p[v * 4 + 2], 0.0f);
        EXPECT_EQ(p[v * 4 + 3], 1.0f);
    }
    for (float c : data().rectColors) EXPECT_EQ(c, 0.0f);
    for (float t : data().rectTexcoords) EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(state.drawCall.triangleCount, 1u);
    EXPECT_EQ(state.drawCall.textureTile, 3);
    EXPECT_EQ(state.drawCall.textureLevels, 3);
    EXPECT_TRUE(state.currentWorkload().currentFramebufferPair().lastProjectionIs(0, projectionScreenTriangles));
}

TEST_F(RawTriangles, ShadeAndTextureBlocksFollowTheEdges) {
    auto w = triangle(0x0E);
    appendBlock(w, {100, 50, 0, 255}, {1, 0, 0, 0}, {2, 0, 0, 0});  // R = 100.5 + 2 per line + 1 per pixel
    appendBlock(w, {32, 64, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});     // S 32.5, T 64 (no perspective)
    EXPECT_EQ(state.rdp->drawRawTriangle(w.data()), w.data() + 40);
    expectCorners();
    const auto& c = data().rectColors;
    EXPECT_EQ(c[0], 101.5f * (1.0f / 255.0f));  // 100.5 + 2 * 0.5
    EXPECT_EQ(c[4], 120.5f * (1.0f / 255.0f));  // 100.5 + 2 * 10
    EXPECT_EQ(c[8], 128.0f * (1.0f / 255.0f));  // 100.5 + 2 * 5 + 17.5
    EXPECT_EQ(c[1], 50.0f * (1.0f / 255.0f));
    EXPECT_EQ(c[3], 255.0f * (1.0f / 255.0f));
    const auto& t = data().rectTexcoords;
    EXPECT_EQ(t[0], 32.5f * 1024.0f / 16384.0f);
    EXPECT_EQ(t[1], 64.0f * 1024.0f / 16384.0f);
    EXPECT_EQ(data().rectPositions[3], 1.0f);
}

TEST_F(RawTriangles, DepthBlockFollowsTheShadeBlockWithoutTexture) {
    auto w = triangle(0x0D);
    appendBlock(w, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    const uint32_t depth[4] = {0x40000000u, 0, 0x01000000u, 0};  // z 0.5, 2^-7 per line
    w.insert(w.end(), depth, depth + 4);
    EXPECT_EQ(state.rdp->drawRawTriangle(w.data()), w.data() + 28);
    const auto& p = data().rectPositions;
    EXPECT_EQ(p[2], 0.5f + 0.5f / 128.0f);
    EXPECT_EQ(p[6], 0.5f + 10.0f / 128.0f);
    EXPECT_EQ(p[10], 0.5f + 5.0f / 128.0f);
}

TEST_F(RawTriangles, PerspectiveDividesByW) {
    state.rdp->setOtherMode(1u << 19, 0);
    auto w = triangle(0x0A);
    appendBlock(w, {3, 5, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});  // S 3.5, T 5, W 1
    state.rdp->drawRawTriangle(w.data());
    const auto& p = data().rectPositions;
    EXPECT_EQ(p[3], 65536000.0f);
    EXPECT_EQ(data().rectTexcoords[0], 3.5f * 1024.0f);
    EXPECT_EQ(data().rectTexcoords[1], 5.0f * 1024.0f);
}

TEST_F(RawTriangles, RawListStepsOverEachTriangleByItsLength) {
    auto w = triangle(0x0C);
    appendBlock(w, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    const auto second = triangle(0x08);
    w.insert(w.end(), second.begin(), second.end());
    interpreter.processRawCommands(0, w.data(), w.data() + w.size());
    EXPECT_EQ(data().rectPositions.size(), 24u);
    EXPECT_EQ(state.drawCall.triangleCount, 2u);
}

}  // namespace
