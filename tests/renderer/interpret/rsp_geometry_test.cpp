// The signal processor's geometry: viewports and projection records, the
// vertex streams of every vertex format, lights, fog and texture generation,
// culling, the depth-conditional branches, vertex modification, transform
// groups, extra matrices and parallel vertex buffers.
#include <gtest/gtest.h>

#include <vector>

#include "geometry_fixture.h"

namespace {

using namespace Lumo;

class RspGeometry : public lumo_test::GeometryTest {
protected:
    RspGeometry() { setUpScreen(); }

    const float* screen(uint32_t slot) { return &drawData().screenPositions[4 * rsp().indices[slot]]; }
    FramebufferPair& pair() { return state.currentWorkload().currentFramebufferPair(); }
};

TEST_F(RspGeometry, ViewportRecordAndRectangle) {
    const RSPViewport& v = rsp().viewportStack[0];
    EXPECT_EQ(v.scale[0], 160.0f);
    EXPECT_EQ(v.scale[1], 120.0f);
    EXPECT_EQ(v.scale[2], 511.0f / 1024.0f);
    EXPECT_EQ(v.translate[0], 160.0f);
    EXPECT_EQ(v.translate[1], 120.0f);
    EXPECT_EQ(v.translate[2], 511.0f / 1024.0f);
    // Quarter pixels, widened by the clip ratios around the centre.
    rsp().setClipRatio(1);
    const FixedRect plain = RSP::computeViewportRect(v, rsp().clipRatios);
    EXPECT_EQ(plain, FixedRect(0, 0, 1280, 960));
    rsp().setClipRatio(2);
    EXPECT_EQ(RSP::computeViewportRect(v, rsp().clipRatios), FixedRect(-640, -480, 1920, 1440));
    // Mixed-sign ratios still give an ordered rectangle.
    EXPECT_EQ(RSP::computeViewportRect(v, {-1, -1, 1, 1}), FixedRect(0, 0, 1280, 960));

    // Origins anchor the x translation to the 320-pixel colour image.
    for (const auto& [origin, x] : {std::pair{0, 160.0f}, {512, 320.0f}, {1024, 480.0f}, {0x800, 160.0f}}) {
        rsp().setViewportAlign(static_cast<uint16_t>(origin), 0, 0);
        rsp().setViewport(0x9F80);
        EXPECT_EQ(rsp().viewportStack[0].translate[0], x) << origin;
        EXPECT_EQ(rsp().viewportOrigins[0], origin);
    }
    rsp().setViewportAlign(0x800, 8, -8);  // offsets in quarter pixels
    rsp().setViewport(0x9F80);
    EXPECT_EQ(rsp().viewportStack[0].translate[0], 162.0f);
    EXPECT_EQ(rsp().viewportStack[0].translate[1], 118.0f);
}

TEST_F(RspGeometry, ViewportStackAndProjectionRecords) {
    putVertices(0x8000, 4);
    rsp().setVertex(0x8000, 4, 0);
    const size_t records = drawData().viewTransforms.size();
    rsp().setVertex(0x8000, 4, 0);
    EXPECT_EQ(drawData().viewTransforms.size(), records);  // unchanged: reused
    rsp().setClipRatioElement(0, 3);
    rsp().setVertex(0x8000, 4, 0);
    ASSERT_EQ(drawData().viewTransforms.size(), records + 1);  // the clip ratio counts as a viewport change
    EXPECT_EQ(drawData().clipRatios[4 * records], 3);

    // Push copies the level; a pop back restores it and opens a new record.
    rsp().pushViewport();
    putViewport(0x9FA0, 320, 240, 511, 320, 240, 511);
    rsp().setViewport(0x9FA0);
    EXPECT_EQ(rsp().viewportStackSize, 2);
    EXPECT_EQ(rsp().viewportStack[1].scale[0], 80.0f);
    rsp().popViewport();
    EXPECT_EQ(rsp().viewportStack[0].scale[0], 160.0f);
    EXPECT_TRUE(rsp().viewportChanged);
    rsp().popViewport();  // at one level: nothing
    EXPECT_EQ(rsp().viewportStackSize, 1);
    for (int i = 0; i < 20; i++) rsp().pushViewport();
    EXPECT_EQ(rsp().viewportStackSize, RSP::stackLimit);
}

TEST_F(RspGeometry, VertexStreamsAfterLoad) {
    putVertex(0x8000, 1, 1, 0, 32, -64, 0x11223344);
    putVertex(0x8010, -1, 0, 0, -32768, 32767, 0xAABBCCDD);
    rsp().setTexture(0, 0, 1, 0x8000, 0xFFFF);
    const uint32_t base = drawData().vertexCount();
    rsp().setVertex(0x8000, 2, 10);
    DrawData& d = drawData();
    ASSERT_EQ(d.vertexCount(), base + 2);
    EXPECT_EQ(rsp().indices[10], base);
    EXPECT_EQ(rsp().indices[11], base + 1);
    EXPECT_EQ(std::vector<float>(d.positions.end() - 6, d.positions.end()), (std::vector<float>{1, 1, 0, -1, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(d.colors.end() - 8, d.colors.end()),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD}));
    // s10.5 times the 0.16 scale: 32 * 0x8000 -> 0.5; the extremes fit the product.
    EXPECT_EQ(d.texcoords[2 * base], 0.5f);
    EXPECT_EQ(d.texcoords[2 * base + 1], static_cast<float>(-64 * 0xFFFF) / 2097152.0f);
    EXPECT_EQ(d.texcoords[2 * base + 2], static_cast<float>(-32768 * 0x8000) / 2097152.0f);
    EXPECT_EQ(d.texcoords[2 * base + 3], static_cast<float>(32767 * 0xFFFF) / 2097152.0f);
    // Identity matrices: w = 1, and the viewport maps (1, 1) to the upper right.
    EXPECT_EQ(std::vector<float>(d.transformedPositions.end() - 8, d.transformedPositions.end() - 4),
              (std::vector<float>{1, 1, 0, 1}));
    EXPECT_EQ(screen(10)[0], 320.0f);
    EXPECT_EQ(screen(10)[1], 0.0f);
    EXPECT_EQ(screen(10)[2], 511.0f / 1024.0f);
    EXPECT_EQ(screen(11)[0], 0.0f);
    EXPECT_EQ(screen(11)[1], 120.0f);
    for (uint32_t n = base; n < base + 2; n++) {
        EXPECT_EQ(d.velocities[3 * n], 0.0f);
        EXPECT_EQ(d.lightCounts[n], 0);
        EXPECT_EQ(d.fogIndices[n], 0);
        EXPECT_EQ(d.lookAtIndices[n], 0);
    }
    EXPECT_EQ(d.velocities.size(), 3 * d.vertexCount());
    EXPECT_EQ(d.texcoordVelocities.size(), 2 * d.vertexCount());

    // Out-of-range loads change nothing; 6 at 250 is the last that fits.
    rsp().setVertex(0x8000, 16, 250);
    EXPECT_EQ(d.vertexCount(), base + 2);
    rsp().setVertex(0x8000, 6, 250);
    EXPECT_EQ(d.vertexCount(), base + 8);
}

TEST_F(RspGeometry, OtherVertexFormats) {
    // Colour-indexed: 12-byte records whose colour comes from the table.
    selectFamily(GBITypeF3DPD);
    setUpScreen();
    w32(0x7000, 0x01020304);
    w32(0x7004, 0xA0B0C0D0);
    for (uint32_t i = 0; i < 2; i++) {
        w16(0x8000 + 12 * i, 5 + i);
        w16(0x8002 + 12 * i, 6);
        w16(0x8004 + 12 * i, 7);
        w8(0x8007 + 12 * i, 4 * i);
        w16(0x8008 + 12 * i, 32);
        w16(0x800A + 12 * i, 64);
    }
    exec(0x07000000, 0x7000);                          // G_SETVTXCOLORBASE
    exec(0x04000000 | 1 << 20 | 3 << 16, 0x8004 - 4);  // two vertices at slot 3
    DrawData& d = drawData();
    const uint32_t n = rsp().indices[3];
    EXPECT_EQ(d.positions[3 * n], 5.0f);
    EXPECT_EQ(d.positions[3 * n + 3], 6.0f);
    EXPECT_EQ(d.positions[3 * n + 5], 7.0f);
    EXPECT_EQ(std::vector<uint8_t>(d.colors.begin() + 4 * n, d.colors.begin() + 4 * n + 8),
              (std::vector<uint8_t>{1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0}));

    // 24-byte vertices: the velocity is position minus previous position.
    selectFamily(GBITypeF3DEX2);
    putVertex(0x8100, 10, 20, 30, 0, 0, 0);
    w16(0x8110, 7);
    w16(0x8112, 20);
    w16(0x8114, 40);
    putVertex(0x8118, 1, 1, 1, 0, 0, 0);
    w16(0x8128, 1);
    w16(0x812A, 1);
    w16(0x812C, 1);
    rsp().loadExtendedVertices(0x8100, 2, 0);
    const uint32_t m = rsp().indices[0];
    EXPECT_EQ(std::vector<float>(d.velocities.begin() + 3 * m, d.velocities.begin() + 3 * m + 6),
              (std::vector<float>{3, 0, -10, 0, 0, 0}));
    EXPECT_EQ(d.positions[3 * (m + 1)], 1.0f);
    EXPECT_EQ(d.velocities.size(), 3 * d.vertexCount());
    EXPECT_EQ(d.texcoordVelocities.size(), 2 * d.vertexCount());
}

TEST_F(RspGeometry, LightsOfZeroOneAndSevenLights) {
    rsp().setGeometryMode(RSP::geometryLighting);
    putVertices(0x8000, 2);
    for (uint32_t i = 0; i < 8; i++) putLight(0xA000 + 16 * i, 0x100000 * (i + 1), {static_cast<int>(i), -1, 127});
    for (uint32_t count : {0u, 1u, 7u}) {
        SCOPED_TRACE(count);
        for (uint32_t i = 0; i <= count; i++) exec(0xDC08000A | (3 * (i + 2)) << 8, 0xA000 + 16 * i);
        exec(0xDB020000, 24 * count);
        const size_t before = drawData().rspLightVector.size();
        rsp().setVertex(0x8000, 2, 0);
        DrawData& d = drawData();
        ASSERT_EQ(d.rspLightVector.size(), before + count + 1);
        const uint32_t n = rsp().indices[0];
        EXPECT_EQ(d.lightIndices[n], before);
        EXPECT_EQ(d.lightCounts[n], count + 1);
        for (uint32_t i = 0; i <= count; i++) {
            const RSPLight& l = d.rspLightVector[before + i];
            EXPECT_EQ(l.col[0], static_cast<float>(0x10 * (i + 1)) / 255.0f);
            EXPECT_EQ(l.colc[0], l.col[0]);
            EXPECT_EQ(l.posDir[0], static_cast<float>(i));
            EXPECT_EQ(l.posDir[1], -1.0f);
            EXPECT_EQ(l.posDir[2], 127.0f);
            EXPECT_EQ(l.kc, 0u);
        }
        // Unchanged lights are not appended again.
        rsp().setVertex(0x8000, 2, 0);
        EXPECT_EQ(d.rspLightVector.size(), before + count + 1);
    }
    // Without lighting the vertices are unlit whatever was loaded.
    rsp().clearGeometryMode(RSP::geometryLighting);
    rsp().setVertex(0x8000, 1, 0);
    EXPECT_EQ(drawData().lightCounts[rsp().indices[0]], 0);
    EXPECT_EQ(drawData().lightIndices[rsp().indices[0]], 0);
}

TEST_F(RspGeometry, PointLightsAndLightColours) {
    DrawData& d = drawData();
    putVertices(0x8000, 1);
    putPointLight(0xA000, 0xFF8040, 3, 5, 7, {-100, 200, 300});
    rsp().setLight(0, 0xA000);
    putLight(0xA010, 0x202020, {0, 127, 0});
    rsp().setLight(1, 0xA010);
    rsp().setLightCount(1);
    const struct {
        uint8_t descriptorFlag;
        uint32_t mode;
        bool point;
    } cases[] = {
        {1, RSP::geometryLighting | RSP::geometryPointLighting, true},
        {0, RSP::geometryLighting | RSP::geometryPointLighting, false},  // the microcode has none
        {1, RSP::geometryLighting, false},                               // not switched on
    };
    for (const auto& c : cases) {
        interpreter.currentDescriptor->pointLighting = c.descriptorFlag;
        rsp().modifyGeometryMode(0, c.mode);
        rsp().setLightCount(1);
        const size_t before = d.rspLightVector.size();
        rsp().setVertex(0x8000, 1, 0);
        ASSERT_EQ(d.rspLightVector.size(), before + 2);
        const RSPLight& l = d.rspLightVector[before];
        EXPECT_EQ(l.col[0], 1.0f);
        EXPECT_EQ(l.col[1], 128.0f / 255.0f);
        EXPECT_EQ(l.col[2], 64.0f / 255.0f);
        if (c.point) {
            EXPECT_EQ(l.posDir[0], -100.0f);
            EXPECT_EQ(l.posDir[1], 200.0f);
            EXPECT_EQ(l.posDir[2], 300.0f);
            EXPECT_EQ(l.kc, 3u);
            EXPECT_EQ(l.kl, 5u);
            EXPECT_EQ(l.kq, 7u);
        } else {
            // The direction bytes of a point record: the high and low bytes of x, then of y.
            EXPECT_EQ(l.posDir[0], -1.0f);
            EXPECT_EQ(l.posDir[1], -100.0f);
            EXPECT_EQ(l.kc, 0u);
        }
        // A light whose constant attenuation byte is 0 stays directional.
        EXPECT_EQ(d.rspLightVector[before + 1].posDir[1], 127.0f);
        EXPECT_EQ(d.rspLightVector[before + 1].kc, 0u);
    }
    // The light colour word fills both colour copies; its low byte lands in kc.
    interpreter.currentDescriptor->pointLighting = 1;
    rsp().setLightColor(0, 0xFF804000);
    const size_t before = d.rspLightVector.size();
    rsp().setVertex(0x8000, 1, 0);
    const RSPLight& l = d.rspLightVector[before];
    EXPECT_EQ(l.col[1], 128.0f / 255.0f);
    EXPECT_EQ(l.colc[2], 64.0f / 255.0f);
    EXPECT_EQ(l.kc, 0u);
    // Slots past the eighth are ignored.
    rsp().setLight(8, 0xA000);
    rsp().setLightColor(9, 1);
}

TEST_F(RspGeometry, FogRecords) {
    DrawData& d = drawData();
    putVertices(0x8000, 1);
    rsp().setGeometryMode(RSP::geometryFog);
    rsp().setFog(256, -128);
    const size_t before = d.rspFogVector.size();
    rsp().setVertex(0x8000, 1, 0);
    ASSERT_EQ(d.rspFogVector.size(), before + 1);
    EXPECT_EQ(d.rspFogVector.back().mul, 256.0f);
    EXPECT_EQ(d.rspFogVector.back().offset, -128.0f);
    EXPECT_EQ(d.fogIndices[rsp().indices[0]], before + 1);  // record index + 1: 0 means no fog
    rsp().setVertex(0x8000, 1, 0);
    EXPECT_EQ(d.rspFogVector.size(), before + 1);
    // A change while fog is off is appended at the next fogged load only.
    rsp().clearGeometryMode(RSP::geometryFog);
    rsp().setFog(-32768, 32767);
    rsp().setVertex(0x8000, 1, 0);
    EXPECT_EQ(d.fogIndices[rsp().indices[0]], 0);
    EXPECT_EQ(d.rspFogVector.size(), before + 1);
    rsp().setGeometryMode(RSP::geometryFog);
    rsp().setVertex(0x8000, 1, 0);
    EXPECT_EQ(d.fogIndices[rsp().indices[0]], before + 2);
    EXPECT_EQ(d.rspFogVector.back().mul, -32768.0f);
}

TEST_F(RspGeometry, TextureGenerationAndLookAt) {
    DrawData& d = drawData();
    putVertices(0x8000, 1);
    putLight(0xA000, 0, {0, 0, 0});
    putLight(0xA010, 0, {3, 0, -4});
    rsp().setLookAt(0, 0xA000);  // a zero direction stays zero
    rsp().setLookAt(1, 0xA010);
    EXPECT_EQ(rsp().lookAt.x, (float3{0, 0, 0}));
    EXPECT_EQ(rsp().lookAt.y, (float3{0.6f, 0.0f, -0.8f}));
    rsp().setTexture(0, 0, 1, 0x7C0, 0x800);
    rsp().setGeometryMode(RSP::geometryTextureGeneration | 0x80000);  // linear
    const size_t before = d.rspLookAtVector.size();
    rsp().setVertex(0x8000, 1, 0);
    ASSERT_EQ(d.rspLookAtVector.size(), before + 1);
    EXPECT_EQ(d.rspLookAtVector.back().y[2], -0.8f);
    const uint32_t n = rsp().indices[0];
    EXPECT_EQ(d.lookAtIndices[n], 1u | 2u | before << 2);
    EXPECT_EQ(d.texcoords[2 * n], 1984.0f);  // the raw scales
    EXPECT_EQ(d.texcoords[2 * n + 1], 2048.0f);
}

TEST_F(RspGeometry, CullingAndScreenAreas) {
    // (0,0), (1,0), (0,1) lie counter-clockwise in the model, clockwise on
    // the screen (y points down), which the face test keeps.
    putVertex(0x8000, 0, 0, 0, 0, 0, 0);
    putVertex(0x8010, 1, 0, 0, 0, 0, 0);
    putVertex(0x8020, 0, 1, 0, 0, 0, 0);
    const struct {
        uint32_t mode;
        uint32_t a, b, c;
        size_t faces;
        bool drawn;
    } cases[] = {
        {0, 0, 2, 1, 3, true},                                   // no culling
        {0x400, 0, 1, 2, 3, true},                               // cull back: kept
        {0x400, 0, 2, 1, 3, false},                              // cull back: recorded, no area
        {0x200, 0, 2, 1, 3, true},                               // cull front: the order is exchanged
        {0x200, 0, 1, 2, 3, false}, {0x600, 0, 1, 2, 0, false},  // both: nothing at all
    };
    uint32_t image = colorImage;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.b);
        // A colour image of its own: each case draws into a fresh pair.
        image += 0x40000;
        state.rdp->setColorImage(0, 2, 320, image);
        rsp().setVertex(0x8000, 3, 0);
        rsp().modifyGeometryMode(0, c.mode);
        const size_t faces = drawData().faceIndices.size();
        const uint32_t count = state.drawCall.triangleCount;
        rsp().drawIndexedTriangle(c.a, c.b, c.c);
        EXPECT_EQ(drawData().faceIndices.size() - faces, c.faces);
        EXPECT_EQ(state.drawCall.triangleCount, c.faces != 0 ? 1u : count);
        EXPECT_EQ(!pair().drawnArea.isNull(), c.drawn);
        if (c.drawn) EXPECT_EQ(pair().drawnArea, FixedRect(640, 0, 1280, 480));
    }
}

TEST_F(RspGeometry, DepthConditionalBranches) {
    // Vertex 4 lies at screen depth 511/1024, whose scaled value is 511.
    const struct {
        uint32_t type;
        uint32_t command;
        uint32_t value;
        bool force;
        bool taken;
    } cases[] = {
        {GBITypeF3DEX2, 0x04000000 | 4 << 1, 0, false, false},
        {GBITypeF3DEX2, 0x04000000 | 4 << 1, 511u << 16, false, false},
        {GBITypeF3DEX2, 0x04000000 | 4 << 1, 512u << 16, false, true},
        {GBITypeF3DEX2, 0x04000000 | 4 << 1, 0, true, true},
        {GBITypeF3DEX2, 0x04000000 | 300 << 1, 0xFFFFFFFF, false, false},  // past the slots
        {GBITypeF3DEX, 0xB0000000 | 4 << 1, 512u << 16, false, true},
        {GBITypeF3DZEX2, 0x04000000 | 4 << 1, 1, false, false},  // against w = 1
        {GBITypeF3DZEX2, 0x04000000 | 4 << 1, 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << gbiTypeName(c.type) << " " << c.value);
        selectFamily(c.type);
        setUpScreen();
        putVertices(0x8000, 1);
        rsp().setVertex(0x8000, 1, 4);
        rsp().setForceBranch(c.force ? 1 : 0);
        const bool ex2 = c.type != GBITypeF3DEX;
        const uint32_t half = ex2 ? 0xE1000000 : 0xB4000000, segment = ex2 ? 0xDB060004 : 0xBC000406;
        put(0x1000, half, 0x3000);
        put(0x1008, c.command, c.value);
        put(0x1010, segment, 0x11);
        put(0x1018, endCommand(), 0);
        put(0x3000, segment, 0x33);
        put(0x3008, endCommand(), 0);
        run(0x1000);
        EXPECT_EQ(rsp().segments[1], c.taken ? 0x33u : 0x11u);
    }
}

TEST_F(RspGeometry, VertexDepthTestAndTextureChangesSplitDrawCalls) {
    putVertices(0x8000, 4);
    rsp().setVertex(0x8000, 4, 0);
    rsp().drawIndexedTriangle(0, 1, 2);
    state.flush();
    std::vector<DrawCall>& calls = pair().lastProjection().drawCalls;
    const size_t before = calls.size();
    rsp().drawIndexedTriangle(0, 1, 2);
    rsp().vertexTestZ(3);
    rsp().drawIndexedTriangle(0, 1, 2);
    rsp().drawIndexedTriangle(1, 2, 3);
    rsp().endVertexTestZ();
    rsp().setTexture(0, 1, 0, 0, 0);  // only the level count differs
    rsp().drawIndexedTriangle(0, 1, 2);
    state.flush();
    ASSERT_EQ(calls.size(), before + 5);
    const uint32_t test = rsp().indices[3];
    const struct {
        uint8_t mode;
        uint32_t triangles;
    } expected[] = {{0, 1}, {1, 1}, {0, 2}, {2, 1}, {0, 1}};
    for (size_t i = 0; i < 5; i++) {
        const DrawCall& call = calls[before + i];
        EXPECT_EQ(call.vertexTestMode, expected[i].mode) << i;
        EXPECT_EQ(call.triangleCount, expected[i].triangles) << i;
        if (call.vertexTestMode != 0) EXPECT_EQ(call.vertexTestIndex, test) << i;
    }
    EXPECT_EQ(calls[before + 4].textureLevels, 2);
    // The degenerate triangles name the tested vertex three times.
    const std::vector<uint32_t>& faces = drawData().faceIndices;
    EXPECT_EQ(std::vector<uint32_t>(faces.end() - 6, faces.end() - 3), (std::vector<uint32_t>{test, test, test}));
}

// Slots that name no vertex of the workload's draw data (nothing loaded yet,
// or the draw data started anew at a full sync) draw and change nothing.
TEST_F(RspGeometry, SlotsWithoutVerticesInThisWorkload) {
    DrawData& d = drawData();
    ASSERT_EQ(d.vertexCount(), 0u);
    const uint32_t count = state.drawCall.triangleCount;
    rsp().drawIndexedTriangle(0, 1, 2);
    rsp().endVertexTestZ();
    rsp().modifyVertex(1, 0x10, 0xFFFFFFFF);
    DisplayListCursor cursor = at(0x1000);
    rsp().branchZ(0x3000, 0, 0xFFFFFFFF, cursor);
    EXPECT_EQ(cursor, at(0x1000));
    EXPECT_TRUE(d.faceIndices.empty());
    EXPECT_EQ(d.vertexCount(), 0u);
    EXPECT_EQ(state.drawCall.triangleCount, count);

    putVertices(0x8000, 3);
    rsp().setVertex(0x8000, 3, 0);
    rsp().drawIndexedTriangle(0, 1, 2);
    EXPECT_EQ(d.faceIndices.size(), 3u);
    state.flush();
    state.currentWorkload().reset(2);
    rsp().drawIndexedTriangle(0, 1, 2);
    EXPECT_TRUE(drawData().faceIndices.empty());
}

TEST_F(RspGeometry, VertexModification) {
    DrawData& d = drawData();
    putVertices(0x8000, 8);
    rsp().setVertex(0x8000, 8, 0);
    const uint32_t count = d.vertexCount();
    const uint32_t slot6 = rsp().indices[6];
    // Unused slot: changed in place.
    exec(0x02100000 | 6 << 1, 0xDEADBEEF);
    EXPECT_EQ(d.vertexCount(), count);
    EXPECT_EQ(d.colors[4 * slot6], 0xDE);
    // Used by a triangle: the first change copies the vertex, the second does not.
    rsp().drawIndexedTriangle(5, 6, 7);
    exec(0x02100000 | 6 << 1, 0x01020304);
    exec(0x02140000 | 6 << 1, 0x0040FFE0);
    ASSERT_EQ(d.vertexCount(), count + 1);
    const uint32_t copy = rsp().indices[6];
    EXPECT_EQ(copy, count);
    EXPECT_EQ(d.colors[4 * slot6], 0xDE);  // the earlier triangle keeps its colour
    EXPECT_EQ(std::vector<uint8_t>(d.colors.begin() + 4 * copy, d.colors.begin() + 4 * copy + 4),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(d.texcoords[2 * copy], 2.0f);
    EXPECT_EQ(d.texcoords[2 * copy + 1], -1.0f);
    EXPECT_EQ(d.positions[3 * copy], d.positions[3 * slot6]);
    EXPECT_EQ(d.worldIndices[copy], d.worldIndices[slot6]);
    rsp().drawIndexedTriangle(5, 6, 7);
    EXPECT_EQ(d.faceIndices.end()[-2], copy);
    // Screen position and depth overrides.
    exec(0x02180000 | 6 << 1, 0x00400020);
    exec(0x021C0000 | 6 << 1, 0x00008000);
    const uint32_t moved = rsp().indices[6];
    EXPECT_EQ(moved, count + 1);  // used again by the second triangle
    EXPECT_EQ(d.screenPositions[4 * moved], 16.0f);
    EXPECT_EQ(d.screenPositions[4 * moved + 1], 8.0f);
    EXPECT_EQ(d.screenPositions[4 * moved + 2], 0.5f);
    EXPECT_EQ(d.modifyPositions, (std::vector<uint32_t>{2 * moved, 0x00400020, 2 * moved + 1, 0x00008000}));
    // An unknown attribute of a used slot still copies the vertex.
    rsp().drawIndexedTriangle(6, 6, 6);
    exec(0x02080000 | 6 << 1, 0);
    EXPECT_EQ(d.vertexCount(), count + 3);
    for (const auto& stream : {d.positions.size() / 3, d.velocities.size() / 3, d.colors.size() / 4,
                               d.texcoords.size() / 2, d.screenPositions.size() / 4, d.lookAtIndices.size()})
        EXPECT_EQ(stream, count + 3);

    // The F3D form through the move-word: slot = offset / 40, attribute = offset % 40.
    selectFamily(GBITypeF3D);
    setUpScreen();
    rsp().setVertex(0x8000, 8, 0);
    exec(0xBC000000 | (2 * 40 + 0x10) << 8 | 12, 0x0A0B0C0D);
    EXPECT_EQ(d.colors[4 * rsp().indices[2] + 3], 0x0D);
    EXPECT_EQ(d.lightCounts[rsp().indices[2]], 0);
}

TEST_F(RspGeometry, TransformGroups) {
    TransformGroup fields;
    fields.pos = 3;
    for (int i = 0; i < 300; i++) rsp().setTransformGroup(1000 + i, true, false, fields, false);
    EXPECT_EQ(rsp().modelViewGroupStackSize, 256u);
    EXPECT_EQ(rsp().modelViewGroupStack[255].id, 1299u);
    rsp().popTransformGroups(254, false);
    EXPECT_EQ(rsp().modelViewGroupStackSize, 2u);
    rsp().modelViewGroupChanged = false;
    rsp().popTransformGroups(3, false);
    EXPECT_EQ(rsp().modelViewGroupStackSize, 1u);
    EXPECT_TRUE(rsp().modelViewGroupChanged);

    // Through the extended commands: a group with its fields, a matrix from
    // 0x9000 under it, then edits of the appended record.
    state.setExtendedCommandByte(0x64);
    putTranslation(0x9000, 1.0f);
    putVertices(0x8000, 1);
    const uint32_t groupWord =
        1 | 1 << 2 | 3 << 3 | 1 << 5 | 2 << 7 | 3 << 11 | 1 << 15 | 2 << 17 | 1 << 19 | 3 << 20 | 2 << 22 | 1 << 24;
    put(0x1000, 0x6400000C, 0x1234);  // matrix group 0x1234
    put(0x1008, groupWord, 0);
    put(0x1010, 0xDA380002, 0x9000);  // model-view load
    put(0x1018, 0x01001002, 0x8000);  // one vertex
    put(0x1020, 0xDF000000, 0);
    run(0x1000);
    DrawData& d = drawData();
    const uint32_t g = d.worldTransformGroupIndices.back();
    TransformGroup& record = d.transformGroups[g];
    EXPECT_EQ(record.id, 0x1234u);
    EXPECT_EQ(record.optionFlag, 1);
    EXPECT_EQ(record.pos, 3);
    EXPECT_EQ(record.rot, 1);
    EXPECT_EQ(record.sca, 2);
    EXPECT_EQ(record.skew, 0);
    EXPECT_EQ(record.persp, 3);
    EXPECT_EQ(record.tile, 1);
    EXPECT_EQ(record.order, 2);
    EXPECT_EQ(record.edit, 1);
    EXPECT_EQ(record.aspect, 3);
    EXPECT_EQ(record.tc, 2);
    EXPECT_EQ(record.lookAt, 1);
    EXPECT_EQ(rsp().modelViewGroupStackSize, 2u);

    // Edit: the fields change (edit cleared), then further edits are ignored;
    // an address nothing was loaded from changes nothing.
    put(0x1000, 0x64000013, 0x9000);
    put(0x1008, 1 << 3, 0);  // POS 1, EDIT 0
    put(0x1010, 0x64000013, 0x9000);
    put(0x1018, 2 << 3 | 1 << 19, 0);
    put(0x1020, 0x64000013, 0x9100);
    put(0x1028, 2 << 3 | 1 << 19, 0);
    put(0x1030, 0x6400000D, 0x101);  // pop one projection group: none to pop
    put(0x1038, 0xDF000000, 0);
    run(0x1000);
    EXPECT_EQ(record.id, 0x1234u);
    EXPECT_EQ(record.pos, 1);
    EXPECT_EQ(record.edit, 0);
    EXPECT_EQ(record.rot, 0);
    EXPECT_EQ(rsp().projectionGroupStackSize, 1u);
    EXPECT_EQ(rsp().modelViewGroupStackSize, 2u);

    // A projection group reaches the draw data with the next projection record.
    rsp().setTransformGroup(77, true, true, fields, false);
    rsp().projectionMatrixChanged = true;
    rsp().setVertex(0x8000, 1, 0);
    EXPECT_EQ(d.transformGroups[d.projectionGroupIndices.back()].id, 77u);
    // Every full sync returns the stacks to their defaults.
    rsp().resetExtended();
    EXPECT_EQ(rsp().modelViewGroupStackSize, 1u);
    EXPECT_EQ(rsp().modelViewGroupStack[0].id, 0xFFFFFFFFu);
}

TEST_F(RspGeometry, ExtraMatricesMoveWorldSpace) {
    DrawData& d = drawData();
    putVertices(0x8000, 1);
    putFloatMatrix(0x9100, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    rsp().loadExtraMatrixA(0x9100);
    EXPECT_EQ(rsp().extraDirMatrix[1][1], 2.0f);
    rsp().setVertex(0x8000, 1, 0);
    EXPECT_EQ(d.worldTransforms.back().m[0][0], 2.0f);  // world times A
    EXPECT_EQ(d.worldTransforms.back().m[3][3], 1.0f);
    EXPECT_EQ(d.viewTransforms.back().m[0][0], 0.5f);  // inverse of A times the view
    EXPECT_EQ(d.viewProjTransforms.back().m[1][1], 0.5f);
    EXPECT_EQ(d.projTransforms.back().m[1][1], 1.0f);  // B is still the identity
    // Directions of lights are turned by the first rows of A x B.
    rsp().setGeometryMode(RSP::geometryLighting);
    putLight(0xA000, 0xFFFFFF, {1, 2, 3});
    rsp().setLight(0, 0xA000);
    rsp().setVertex(0x8000, 1, 0);
    EXPECT_EQ(d.rspLightVector.back().posDir[2], 6.0f);
}

TEST_F(RspGeometry, ParallelVertexBuffers) {
    DrawData& d = drawData();
    putVertices(0x8000, 4);
    // Slot 0 replaces positions from the second record of the array on.
    for (uint32_t i = 0; i < 4; i++) {
        wf(0xB000 + 12 * i, -1.0f);
        wf(0xB004 + 12 * i, static_cast<float>(i));
        wf(0xB008 + 12 * i, 0.0f);
    }
    rsp().setParallelVertexBuffer(1, 0, 0xB000, 0x8000);
    rsp().setParallelVertexBuffer(1, 1, 0xC000, 0x8000);  // zero buffer: zero velocities
    rsp().setParallelVertexBuffer(1, 2, 0xB000, 0x8000);  // no third slot
    rsp().setVertex(0x8010, 2, 0);
    const uint32_t n = rsp().indices[0];
    EXPECT_EQ(d.positions[3 * n], -1.0f);
    EXPECT_EQ(d.positions[3 * n + 1], 1.0f);
    EXPECT_EQ(d.positions[3 * n + 4], 2.0f);
    EXPECT_EQ(screen(0)[0], 0.0f);  // the replaced x of -1
    EXPECT_EQ(screen(0)[1], 0.0f);  // and y of 1
    EXPECT_EQ(d.velocities[3 * n], 0.0f);
    // Slot 1 of a 24-byte load overrides the records' own velocities; disabled, they stay.
    wf(0xC000, 5.0f);
    putVertex(0x8100, 10, 0, 0, 0, 0, 0);
    w16(0x8110, 4);
    rsp().setParallelVertexBuffer(1, 1, 0xC000, 0x8100);
    rsp().loadExtendedVertices(0x8100, 1, 0);
    EXPECT_EQ(d.velocities[3 * rsp().indices[0]], 5.0f);
    rsp().setParallelVertexBuffer(0, 1, 0xC000, 0x8100);
    rsp().setParallelVertexBuffer(0, 0, 0xB000, 0x8000);
    rsp().loadExtendedVertices(0x8100, 1, 0);
    EXPECT_EQ(d.velocities[3 * rsp().indices[0]], 6.0f);
    EXPECT_EQ(d.positions[3 * rsp().indices[0]], 10.0f);
    // A load before the array the buffer parallels keeps its own positions.
    rsp().setParallelVertexBuffer(1, 0, 0xB000, 0x8200);
    rsp().setVertex(0x8000, 2, 0);
    EXPECT_EQ(d.positions[3 * rsp().indices[1]], 1.0f);
}

TEST_F(RspGeometry, ModeStacksAndNearClipping) {
    rsp().modifyGeometryMode(0, 0x1234);
    rsp().pushGeometryMode();
    rsp().setGeometryMode(0x8);
    state.changeFlags = 0;
    rsp().popGeometryMode();
    EXPECT_EQ(rsp().geometryMode(), 0x1234u);
    EXPECT_NE(state.changeFlags & 1u << State::flagGeometryMode, 0u);
    state.changeFlags = 0;
    rsp().popGeometryMode();  // at one level: nothing, not marked
    EXPECT_EQ(state.changeFlags, 0u);

    rsp().setOtherMode(0x11, 0x22);
    rsp().pushOtherMode();
    rsp().setOtherModeH(2, 20, 1 << 20);
    EXPECT_EQ(state.rdp->otherMode.H, 0x11u | 1 << 20);
    rsp().popOtherMode();
    EXPECT_EQ(state.rdp->otherMode.H, 0x11u);  // the restored pair reaches the rasteriser
    EXPECT_EQ(state.rdp->otherMode.L, 0x22u);

    rsp().pushProjectionMatrix();
    EXPECT_EQ(rsp().projectionMatrixStackSize, 2);

    // Switching near clipping completes the pending call only on a change.
    const uint8_t initial = rsp().noNearClipping;
    rsp().setNoNearClipping(initial);
    rsp().setNoNearClipping(initial ^ 1);
    EXPECT_EQ(rsp().noNearClipping, initial ^ 1);
}

}  // namespace
