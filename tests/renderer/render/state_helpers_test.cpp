// Draw-attribute names and masks, texture-rectangle unit scale, the scene
// light from the game's lights, the free camera and printf into a string.
#include "lumo/render/state_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "lumo/render/workload.h"

namespace {

TEST(DrawAttributes, NamesAndMask) {
    const struct {
        uint32_t value;
        const char* name;
    } cases[] = {{0, "Zero"},       {1, "UID"},           {2, "Tris"},       {3, "Unknown"},         {4, "Unknown"},
                 {5, "Scissor"},    {6, "Unknown"},       {7, "Combine"},    {8, "Texture"},         {9, "OtherMode"},
                 {10, "Unknown"},   {11, "GeometryMode"}, {12, "PrimColor"}, {13, "EnvColor"},       {14, "FogColor"},
                 {15, "FillColor"}, {16, "BlendColor"},   {17, "Unknown"},   {18, "Lights"},         {19, "Unknown"},
                 {25, "Unknown"},   {26, "Extended"},     {27, "Unknown"},   {0xFFFFFFFF, "Unknown"}};
    for (const auto& c : cases) EXPECT_STREQ(Lumo::getDrawAttributeName(c.value), c.name) << c.value;

    Lumo::DrawAttributeMask mask(1u << 7 | 1u << 26);
    EXPECT_TRUE(mask.any());
    EXPECT_TRUE(mask.test(Lumo::DrawAttribute::Combine));
    EXPECT_TRUE(mask.test(Lumo::DrawAttribute::Extended));
    EXPECT_FALSE(mask.test(Lumo::DrawAttribute::OtherMode));
    mask.clear();
    EXPECT_FALSE(mask.any());
}

TEST(TexRectScale, OnlyPlusOrMinusOne) {
    const struct {
        uint16_t dsdx;
        uint16_t dtdy;
        bool unit;
    } cases[] = {{0x0400, 0x0400, true},  {0xFC00, 0x0400, true},  {0x0400, 0xFC00, true},
                 {0x0200, 0x0400, false}, {0x0400, 0x0200, false}, {0x0800, 0x0800, false}};
    for (const auto& c : cases) {
        Lumo::DrawCall call;
        call.rectDsdx = c.dsdx;
        call.rectDtdy = static_cast<int16_t>(c.dtdy);
        EXPECT_EQ(Lumo::isUnitTexRectScale(call), c.unit) << std::hex << c.dsdx << " " << c.dtdy;
    }
}

// A light-table entry: colour, point flag, copy, direction.
void putLight(uint8_t* table, uint32_t index, uint8_t r, uint8_t g, uint8_t b, int8_t x, int8_t y, int8_t z,
              uint8_t point = 0) {
    uint8_t* e = table + index * Lumo::lightEntryBytes;
    e[0] = r, e[1] = g, e[2] = b, e[3] = point;
    e[4] = r, e[5] = g, e[6] = b;
    e[8] = static_cast<uint8_t>(x), e[9] = static_cast<uint8_t>(y), e[10] = static_cast<uint8_t>(z);
}

TEST(SceneLight, LightsOfOneDirectionAccumulateAndTheHeaviestWins) {
    uint8_t table[5 * Lumo::lightEntryBytes] = {};
    putLight(table, 0, 255, 0, 0, 0, 127, 0);
    putLight(table, 1, 255, 0, 0, 0, 127, 0);         // same direction: same entry
    putLight(table, 2, 0, 0, 255, 0, 127, 1);         // one component differs: new entry
    putLight(table, 3, 255, 255, 255, 127, 0, 0, 1);  // a point light
    putLight(table, 4, 51, 102, 153, 0, 0, 0);        // the ambient light
    Lumo::LightAccumulator acc;
    for (uint32_t i = 0; i < 4; i++) Lumo::accumulateDirectionalLight(acc, table, i, true);
    Lumo::accumulateAmbientLight(acc, table, 4);
    ASSERT_EQ(acc.lights.size(), 2u) << "the point light is skipped with point lighting";
    EXPECT_EQ(acc.lights[0].weight, 2.0f);
    EXPECT_EQ(acc.lights[0].color[0], 2.0f);
    EXPECT_EQ(acc.lights[1].direction[2], 1.0f / 127.0f);
    EXPECT_EQ(acc.ambientCount, 1u);
    EXPECT_EQ(acc.ambientColor[1], 102.0f / 255.0f);

    const Lumo::SceneLight light = Lumo::estimateSceneLight(acc, 1.5f, 25000.0f);
    EXPECT_EQ(light.position[1], 25000.0f);
    EXPECT_EQ(light.direction[1], 1.0f);
    EXPECT_EQ(light.diffuseColor[0], 1.5f);
    EXPECT_EQ(light.specularColor[0], 0.75f);
    EXPECT_EQ(light.pointRadius, 250.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(light.attenuationRadius), 0x51BA43B7u);

    Lumo::LightAccumulator withPoints;
    Lumo::accumulateDirectionalLight(withPoints, table, 3, false);
    EXPECT_EQ(withPoints.lights.size(), 1u) << "without point lighting every light counts";
    acc.reset();
    EXPECT_TRUE(acc.lights.empty());
    EXPECT_EQ(acc.ambientCount, 0u);
}

TEST(SceneLight, DefaultAndBlackLights) {
    const Lumo::SceneLight none = Lumo::estimateSceneLight({}, 1.5f, 25000.0f);
    const float length = std::sqrt(0.5f * 0.5f + 1.0f);
    EXPECT_FLOAT_EQ(none.position[0], 0.5f / length * 25000.0f);
    EXPECT_FLOAT_EQ(none.position[1], 1.0f / length * 25000.0f);
    EXPECT_EQ(none.position[2], 0.0f);
    EXPECT_EQ(none.diffuseColor[0], 0.8f * 1.5f);
    EXPECT_EQ(none.diffuseColor[1], 0.7f * 1.5f);
    EXPECT_EQ(none.diffuseColor[2], 0.6f * 1.5f);
    EXPECT_EQ(none.constantOnes[0], 1.0f);
    EXPECT_EQ(none.constantTail[1], 1.0f);
    EXPECT_EQ(none.constantFlag, 1u);

    // A black light pointing nowhere gives a black light at the origin, not
    // one of undefined values.
    uint8_t table[Lumo::lightEntryBytes] = {};
    Lumo::LightAccumulator acc;
    Lumo::accumulateDirectionalLight(acc, table, 0, false);
    const Lumo::SceneLight black = Lumo::estimateSceneLight(acc, 1.5f, 25000.0f);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(black.diffuseColor[i], 0.0f);
        EXPECT_EQ(black.position[i], 0.0f);
    }
}

TEST(FreeCamera, MovesOnlyWithTheMiddleButton) {
    Lumo::InspectorCamera camera;
    camera.enabled = true;
    camera.nearZ = 0.0f;
    camera.farZ = 50.0f;  // speed 10
    const float window[2] = {100.0f, 100.0f};
    float previous[2] = {10.0f, 10.0f};
    const float current[2] = {60.0f, 35.0f};  // delta (0.5, 0.25)
    Lumo::InspectorCamera before = camera;

    Lumo::updateFreeCamera(previous, camera, current, window, {});
    EXPECT_EQ(std::memcmp(&camera, &before, sizeof(camera)), 0) << "no middle button: no motion";
    EXPECT_EQ(previous[0], 60.0f) << "but the position is taken";

    previous[0] = 10.0f, previous[1] = 10.0f;
    Lumo::FreeCameraInput input;
    input.middleButton = true;
    Lumo::updateFreeCamera(previous, camera, current, window, input);
    EXPECT_EQ(camera.view[3][0], 5.0f);
    EXPECT_EQ(camera.view[3][1], -2.5f);
    EXPECT_EQ(camera.invView[3][0], -5.0f);

    previous[0] = 10.0f, previous[1] = 10.0f;
    input.leftCtrl = true;
    Lumo::updateFreeCamera(previous, camera, current, window, input);
    EXPECT_EQ(camera.view[3][2], 7.5f);

    previous[0] = 10.0f, previous[1] = 10.0f;
    input.mouseCaptured = true;
    before = camera;
    Lumo::updateFreeCamera(previous, camera, current, window, input);
    EXPECT_EQ(std::memcmp(&camera, &before, sizeof(camera)), 0) << "the interface has the mouse";

    // A rotation keeps the orientation orthonormal and view * inverse = 1.
    previous[0] = 10.0f, previous[1] = 10.0f;
    input = {};
    input.middleButton = true;
    input.leftAlt = true;
    Lumo::updateFreeCamera(previous, camera, current, window, input);
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += camera.view[i][k] * camera.invView[k][j];
            EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-4f) << i << "," << j;
        }
    }
}

TEST(ProjectionRecords, DrawCallsGrowTheRectangleAndResetEmptiesAll) {
    Lumo::Projection p;
    p.type = Lumo::projectionOrthographic;
    EXPECT_TRUE(p.is3D());
    Lumo::DrawCall call;
    call.rect = Lumo::FixedRect(4, 8, 40, 80);
    p.addDrawCall(call);
    call.rect = Lumo::FixedRect();  // a draw without a rectangle leaves it
    p.addDrawCall(call);
    call.rect = Lumo::FixedRect(0, 20, 10, 100);
    p.addDrawCall(call);
    EXPECT_EQ(p.drawCalls.size(), 3u);
    EXPECT_EQ(p.rect, Lumo::FixedRect(0, 8, 40, 100));
    p.addSceneLight(Lumo::estimateSceneLight({}, 1.5f, 25000.0f));
    p.lightAccumulator.ambientCount = 2;

    p.reset();
    EXPECT_EQ(p.type, 0u);
    EXPECT_FALSE(p.is3D());
    EXPECT_TRUE(p.drawCalls.empty());
    EXPECT_TRUE(p.sceneLights.empty());
    EXPECT_TRUE(p.rect.isNull());
    EXPECT_EQ(p.lightAccumulator.ambientCount, 0u);
    for (uint32_t type : {Lumo::projectionPerspective, Lumo::projectionRectangle, Lumo::projectionScreenTriangles}) {
        p.type = type;
        EXPECT_EQ(p.is3D(), type == Lumo::projectionPerspective) << type;
    }
}

// What a pair learns from its calls, and what a reused pair forgets.
TEST(FramebufferPairRecords, CallsMarkDepthFillAndDitherThenResetForgetsThem) {
    struct Call {
        uint32_t projection;
        uint32_t otherModeL;
        uint32_t otherModeH;
    };
    const struct {
        const char* what;
        std::vector<Call> calls;
        bool depthTest, depthWrite, fillOnly;
        std::array<uint32_t, 4> dither;
    } cases[] = {
        {"fill rectangles only", {{3, 0, 3u << 20}, {3, 0, (3u << 20) | (2u << 6)}}, false, false, true, {1, 0, 1, 0}},
        {"a copy rectangle ends fill only", {{3, 0, 3u << 20}, {3, 0, 2u << 20}}, false, false, false, {2, 0, 0, 0}},
        {"fill cycle type in a 3D projection", {{1, 0, 3u << 20}}, false, false, false, {1, 0, 0, 0}},
        {"depth compare, then update", {{1, 0x10, 3u << 6}, {1, 0x20, 1u << 6}}, true, true, false, {0, 1, 0, 1}},
    };
    Lumo::Workload w;
    w.reset(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts in a pair the previous one left empty again.
        w.addFramebufferPair(0x100000, 0, 2, 320, 0x200000);
        Lumo::FramebufferPair& pair = w.currentFramebufferPair();
        EXPECT_TRUE(pair.fillOnly);
        for (const Call& call : c.calls) {
            if (!pair.lastProjectionIs(0, call.projection)) pair.addProjection(0, call.projection);
            Lumo::DrawCall d;
            d.otherModeL = call.otherModeL;
            d.otherModeH = call.otherModeH;
            pair.addDrawCall(d);
        }
        EXPECT_EQ(pair.drawCallCount, c.calls.size());
        EXPECT_EQ(pair.depthTest, c.depthTest);
        EXPECT_EQ(pair.depthWrite, c.depthWrite);
        EXPECT_EQ(pair.fillOnly, c.fillOnly);
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(pair.ditherCallCounts[i], c.dither[i]) << i;
        EXPECT_FALSE(pair.isEmpty());
        pair.drawnArea = Lumo::FixedRect(0, 0, 40, 40);
        pair.endReason = 5;

        pair.reset();
        EXPECT_TRUE(pair.isEmpty());
        EXPECT_EQ(pair.projectionCount, 0u);
        EXPECT_FALSE(pair.lastProjectionIs(0, c.calls[0].projection));
        EXPECT_FALSE(pair.depthTest || pair.depthWrite || pair.samplesFramebuffer);
        EXPECT_TRUE(pair.fillOnly);
        EXPECT_EQ(
            pair.ditherCallCounts[0] + pair.ditherCallCounts[1] + pair.ditherCallCounts[2] + pair.ditherCallCounts[3],
            0u);
        EXPECT_TRUE(pair.drawnArea.isNull());
        EXPECT_EQ(pair.endReason, 0u);
    }
    EXPECT_EQ(w.fbPairCount, 1u);  // the emptied pair was taken over each time

    // A pair holding only framebuffer operations is not empty: the next
    // images get a pair of their own.
    w.currentFramebufferPair().operations.push_back({});
    EXPECT_TRUE(w.addFramebufferPair(0x140000, 0, 2, 320, 0x200000));
    EXPECT_EQ(w.fbPairCount, 2u);
    EXPECT_EQ(w.currentFramebufferPairIndex(), 1u);
    EXPECT_FALSE(w.addFramebufferPair(0x180000, 0, 2, 160, 0));
    EXPECT_EQ(w.fbPairs[1].colorAddress, 0x180000u);
    EXPECT_EQ(w.fbPairs[1].colorWidth, 160);
}

// A slot used for a frame and begun again holds nothing of that frame, and
// index 0 of every indexed list is its default record.
TEST(WorkloadRecords, BegunAgainOnlyTheDefaultRecordsRemain) {
    Lumo::Workload w;
    w.reset(0);
    Lumo::DrawData& d = w.drawData;
    Lumo::DrawMatrix moved = Lumo::DrawMatrix::identity();
    moved.m[3][0] = 5.0f;
    for (auto* list : {&d.worldTransforms, &d.viewTransforms, &d.projTransforms, &d.viewProjTransforms}) {
        (*list)[0] = moved;
        list->push_back(moved);
    }
    d.rspViewportVector.push_back({});
    d.transformGroups[0].id = 7;
    d.transformGroups.push_back({});
    d.clipRatios.insert(d.clipRatios.end(), {2, 2, -2, -2});
    d.positions = {1, 2, 3};
    d.faceIndices = {0, 1, 2};
    d.rectPositions = {0, 0, 0, 1};
    d.renderParams.resize(2);
    d.materials.resize(2);
    w.fbPairCount = 3;
    w.fbPairs.resize(3);
    w.messages.push_back({1, "tile", {0, 0, 0}});
    w.drawCallTiles.resize(2);
    w.listCounts[Lumo::DrawBufferPositions] = {3, 3};
    w.outputUsed[Lumo::OutputBufferColors] = 64;

    w.reset(9);
    EXPECT_EQ(w.serial, 9u);
    EXPECT_EQ(w.fbPairCount, 0u);
    EXPECT_EQ(w.fbPairs.size(), 1u);
    EXPECT_TRUE(w.messages.empty());
    EXPECT_TRUE(w.drawCallTiles.empty());
    EXPECT_EQ(w.listCounts[Lumo::DrawBufferPositions].previous, 0u);
    EXPECT_EQ(w.listCounts[Lumo::DrawBufferPositions].current, 0u);
    EXPECT_EQ(w.outputUsed[Lumo::OutputBufferColors], 0u);
    EXPECT_TRUE(d.positions.empty() && d.faceIndices.empty() && d.rectPositions.empty());
    EXPECT_TRUE(d.renderParams.empty() && d.materials.empty());
    const Lumo::DrawMatrix identity = Lumo::DrawMatrix::identity();
    for (auto* list : {&d.worldTransforms, &d.viewTransforms, &d.projTransforms, &d.viewProjTransforms}) {
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(std::memcmp(&(*list)[0], &identity, sizeof(Lumo::DrawMatrix)), 0);
    }
    ASSERT_EQ(d.rspViewportVector.size(), 1u);
    EXPECT_EQ(d.rspViewportVector[0].scale[2], 1.0f);
    EXPECT_EQ(d.rspViewportVector[0].translate[0], 0.0f);
    ASSERT_EQ(d.transformGroups.size(), 1u);
    EXPECT_EQ(d.transformGroups[0].id, 0xFFFFFFFFu);
    EXPECT_EQ(d.clipRatios, (std::vector<int16_t>{1, 1, -1, -1}));
    EXPECT_EQ(d.viewportOrigins, (std::vector<uint16_t>{0}));
}

TEST(StringPrintf, FormatsAnyLength) {
    EXPECT_EQ(Lumo::stringPrintf("%s", ""), "");
    EXPECT_EQ(Lumo::stringPrintf("tile %d at 0x%08X", 3, 0x80123456u), "tile 3 at 0x80123456");
    const std::string longer(1000, 'x');
    EXPECT_EQ(Lumo::stringPrintf("%s!", longer.c_str()), longer + "!");
}

}  // namespace
