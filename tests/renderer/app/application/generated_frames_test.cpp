// Frames generated between game frames, on lavapipe with the validation
// layer: three game frames draw one triangle that moves right by 4 pixels
// per frame, through its model matrix, through its own vertex positions (a
// matrix group that interpolates vertices) or through the camera (a
// translation multiplied onto the projection). The workload passes
// render the last one at the weights of a 30 to 60 frames-per-second run,
// and the picture read back from the render target shows the triangle
// halfway between the last two game frames, then at the newest place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lumo/app/workload_queue.h"
#include "picture_fixture.h"

namespace picture_test {
namespace {

// What moves the triangle between game frames.
enum class Motion { model, vertices, camera };

class GeneratedFrameTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        if (HasFatalFailure()) return;
        // The rig's workload thread stays idle: this test renders the slots
        // itself, so the frames are drawn in a known order.
        rig.queue->stop();
        rig.emulator.renderToRAM = false;
        shared.framebufferManager = &state->framebufferManager;
        shared.renderTargetManager = &state->renderTargetManager;
        shared.sampleCount = state->renderTargetManager.multisampling.sampleCount;
        shared.emulatorConfig.renderToRAM = false;
        worker = std::make_unique<Lumo::RenderWorker>(device.get(), "Workload Graphics",
                                                      prism::RenderCommandListType::DIRECT);
        deltaUploader = std::make_unique<Lumo::BufferUploader>(device.get());
        Lumo::WorkloadQueue& queue = *rig.queue;
        queue.ext.device = device.get();
        queue.ext.worker = worker.get();
        queue.ext.uploaderB = deltaUploader.get();
        queue.ext.sharedResources = &shared;
        queue.ext.rasterShaderCache = rig.shaderCache.get();
        queue.ext.shaderLibrary = rig.library.get();
        queue.ext.textureCache = rig.textureCache.get();
        queue.ext.rdram = rdram;
        queue.createGPUObjects();
    }

    void TearDown() override {
        if (rig.queue != nullptr) rig.queue.reset();
        deltaUploader.reset();
        worker.reset();
        PictureTest::TearDown();
    }

    // One game frame: the triangle moved right by `x` pixels through the
    // model-view matrix, through the vertex positions under a matrix group
    // whose vertices are interpolated, or through the camera.
    // `textured`: a red triangle whose green comes from a 4x4 texture.
    void drawGameFrame(int16_t x, Motion motion, bool textured = false) {
        const bool throughVertices = motion == Motion::vertices;
        const bool throughCamera = motion == Motion::camera;
        const double mx = motion == Motion::model ? x : 0;
        const double camera[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {throughCamera ? x : 0.0, 0, 0, 1}};
        writeMatrix(rdram, dataAddress + 0xC0, camera);
        const int16_t vx = throughVertices ? x : 0;
        const double model[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {mx, 0, 0, 1}};
        writeMatrix(rdram, dataAddress + 0x40, model);
        fillImage(colorAddress, 0x0001);  // opaque black
        const uint8_t red = textured ? 0xF8 : 0;
        const uint8_t green = textured ? 0 : 0xF8;
        const uint32_t address = writeVertices(0, {{int16_t(1 + vx), 2, 0, red, green, 0, 0xFF},
                                                   {int16_t(9 + vx), 2, 0, red, green, 0, 0xFF, 4 << 5, 0},
                                                   {int16_t(1 + vx), 20, 0, red, green, 0, 0xFF, 0, 4 << 5}});
        ListWriter list(rdram, listAddress);
        if (throughVertices) {
            // Matrix group 0x51, pushed before the model-view load: position,
            // rotation, scale, skew and perspective by default (2), vertices
            // interpolated (1), tiles by default, matched in order.
            constexpr uint8_t extendedByte = 0x64;
            state->setExtendedCommandByte(extendedByte);
            const uint32_t fields =
                1 | 1 << 2 | 2 << 3 | 2 << 5 | 2 << 7 | 2 << 9 | 2 << 11 | 1 << 13 | 2 << 15 | 1 << 17 | 2 << 24;
            list.command(uint32_t(extendedByte) << 24 | 12, 0x51);
            list.command(fields, 0);
        }
        beginList(list, false);
        // The camera's translation multiplied onto the projection.
        constexpr uint32_t projectionMultiply = 0xDA380000u | (4u ^ 1u);
        if (throughCamera) list.command(projectionMultiply, dataAddress + 0xC0);
        // The image is cleared first, so each picture shows one triangle.
        list.otherModes(otherModeHigh(3), 0);
        list.fillColor(0x00010001);
        list.fillRect(0, 0, (imageWidth - 1) * 4, (imageHeight - 1) * 4);
        list.otherModes(otherModeHigh(0), 0);
        if (textured) {
            constexpr uint32_t textureAddress = dataAddress + 0x400;
            for (uint32_t i = 0; i < 16; i++) {
                dirura::mem_w16(rdram, 0x80000000u | (textureAddress + 2 * i), rgba5551(0, 31, 0, 1));
            }
            list.command(0xD7000002u, 0xFFFFFFFFu);                         // texture on, tile 0, scale 1
            list.command(0xFCFFFFFFu, 0xFFFCF279u);                         // texel 0, both cycles
            list.command(0xFD100000u | 3, textureAddress);                  // RGBA, 16-bit, 4 wide
            list.command(0xF5100000u | 1u << 9, 7u << 24);                  // load tile 7: one word per row
            list.command(0xF4000000u, 7u << 24 | (3 * 4) << 12 | (3 * 4));  // load 4x4 texels
            list.command(0xF5100000u | 1u << 9, 0);                         // tile 0, the same layout
            list.command(0xF2000000u, (3 * 4) << 12 | (3 * 4));             // tile 0's size
        } else {
            list.combine(combinerShade);
        }
        list.geometryMode(0, 0x200004);
        list.vertices(address, 3, 0);
        list.triangle(0, 1, 2);
        list.fullSync();
        list.end();
        runTask();
    }

    // The first column the triangle covers on row 4 of the rendered image,
    // or -1.
    int leftEdge() {
        Lumo::RenderTarget* target = state->renderTargetManager.find(
            Lumo::RenderTargetKey(colorAddress, imageWidth, 2, Lumo::renderTargetUsageColor));
        EXPECT_NE(target, nullptr);
        if (target == nullptr || target->isNull()) return -1;
        const std::vector<uint8_t> pixels = readTexture(target->texture.get());
        const uint32_t width = target->width;
        for (uint32_t x = 0; x < imageWidth; x++) {
            if (pixels[4 * (4 * width + x) + 1] > 0x80) return static_cast<int>(x);
        }
        return -1;
    }

    // Three game frames moving the triangle 4 pixels right each; the last
    // one rendered at the weights of a 30 to 60 run shows it 2 pixels on,
    // then at its newest place.
    void expectHalfway(Motion motion, bool textured);

    int renderAt(uint32_t slot, const Lumo::FrameRender& matched, float previousWeight, float currentWeight) {
        Lumo::FrameRender frame = matched;
        frame.previousWeight = previousWeight;
        frame.currentWeight = currentWeight;
        rig.queue->renderWorkload(slot, frame);
        return leftEdge();
    }

    Lumo::SharedFrameResources shared;
    std::unique_ptr<Lumo::RenderWorker> worker;
    std::unique_ptr<Lumo::BufferUploader> deltaUploader;
};

class GeneratedFrameMotionTest : public GeneratedFrameTest, public testing::WithParamInterface<Motion> {};

TEST_P(GeneratedFrameMotionTest, AMatchedTriangleIsDrawnHalfwayBetweenTwoGameFrames) {
    expectHalfway(GetParam(), false);
}

// The same with the triangle's colour sampled from its texture.
TEST_F(GeneratedFrameTest, ATexturedTriangleIsDrawnHalfwayBetweenTwoGameFrames) { expectHalfway(Motion::model, true); }

void GeneratedFrameTest::expectHalfway(Motion motion, bool textured) {
    Lumo::WorkloadQueue& queue = *rig.queue;
    // The first move only teaches the matcher the motion (a move after a
    // frame without one snaps); the second one, alike, is interpolated.
    int edges[3] = {};
    for (uint32_t slot = 0; slot < 3; slot++) {
        drawGameFrame(int16_t(4 * slot), motion, textured);
        queue.selectTransformFrame(slot);
        Lumo::FrameRender matched;
        matched.currentFrame = &queue.transformFrames[queue.currentFrameIndex];
        matched.previousFrame = &queue.transformFrames[queue.previousFrameIndex];
        queue.matchTransformFrame(matched);
        if (slot < 2) {
            edges[slot] = renderAt(slot, matched, 0.0f, 1.0f);
            queue.complete();  // as the workload thread does: the state may go on
            continue;
        }
        const int halfway = renderAt(slot, matched, 0.0f, 0.5f);
        const int newest = renderAt(slot, matched, 0.5f, 1.0f);
        ASSERT_GE(edges[1], 0) << edges[0] << " " << halfway << " " << newest;
        EXPECT_EQ(edges[1] - edges[0], 4);
        EXPECT_EQ(halfway - edges[1], 2);
        EXPECT_EQ(newest - edges[1], 4);
    }
}

// The world-space vertices of a generated frame: the triangle moved by its
// model matrix stands between the two game frames' places, and its velocity
// is the move since the matrix at the other weight.
TEST_F(GeneratedFrameTest, WorldVerticesOfAGeneratedFrameStandBetweenTheGameFrames) {
    Lumo::WorkloadQueue& queue = *rig.queue;
    Lumo::FrameRender matched;
    for (uint32_t slot = 0; slot < 3; slot++) {
        drawGameFrame(int16_t(4 * slot), Motion::model);
        queue.selectTransformFrame(slot);
        matched.currentFrame = &queue.transformFrames[queue.currentFrameIndex];
        matched.previousFrame = &queue.transformFrames[queue.previousFrameIndex];
        queue.matchTransformFrame(matched);
        if (slot < 2) {
            renderAt(slot, matched, 0.0f, 1.0f);
            queue.complete();
        }
    }
    ASSERT_GE(renderAt(2, matched, 0.25f, 0.5f), 0);
    Lumo::Workload& w = queue.workloads[2];
    const auto read = [&](Lumo::OutputBuffer b) {
        EXPECT_EQ(w.outputUsed[b], 3u * 16);
        std::vector<float> out(12);
        const std::vector<uint8_t> bytes = readBuffer(w.outputBuffers[b].gpuBuffer.get(), 48);
        std::memcpy(out.data(), bytes.data(), 48);
        return out;
    };
    const std::vector<float> position = read(Lumo::OutputBufferWorldPositions);
    const std::vector<float> normal = read(Lumo::OutputBufferWorldNormals);
    const std::vector<float> velocity = read(Lumo::OutputBufferWorldVelocities);
    // At weight 0.5 the model stands 2 of its 4 pixels on, at 0.25 one.
    const float x[3] = {1, 9, 1}, y[3] = {2, 2, 20};
    for (uint32_t v = 0; v < 3; v++) {
        SCOPED_TRACE(testing::Message() << "vertex " << v);
        EXPECT_FLOAT_EQ(position[4 * v], x[v] + 6.0f);
        EXPECT_FLOAT_EQ(position[4 * v + 1], y[v]);
        EXPECT_FLOAT_EQ(position[4 * v + 3], 1.0f);
        EXPECT_FLOAT_EQ(velocity[4 * v], 1.0f);
        EXPECT_FLOAT_EQ(velocity[4 * v + 1], 0.0f);
        EXPECT_FLOAT_EQ(normal[4 * v + 3], 1.0f);
    }
}

// Texture generation between game frames: a lit triangle facing the camera
// (normal +z) with texture generation on, texture scale one half in s and t.
// Its s coordinate is (dot(normal, look-at x) + 1) x 256 and its t
// coordinate (dot(normal, look-at y) + 1) x 256.
class GeneratedLookAtTest : public GeneratedFrameTest {
protected:
    // One look-at direction record (a light's layout, the direction in
    // bytes 8 to 10).
    void writeDirection(uint32_t address, int8_t x, int8_t y, int8_t z) {
        for (uint32_t i = 0; i < 16; i++) dirura::mem_w8(rdram, 0x80000000u | (address + i), 0);
        const int8_t direction[3] = {x, y, z};
        for (uint32_t c = 0; c < 3; c++) {
            dirura::mem_w8(rdram, 0x80000000u | (address + 8 + c), static_cast<uint8_t>(direction[c]));
        }
    }
    // The look-at x direction of the next vertices, then y along +y.
    void lookAt(ListWriter& list, uint32_t address, int8_t x, int8_t z) {
        writeDirection(address, x, 0, z);
        writeDirection(address + 16, 0, 127, 0);
        constexpr uint32_t moveLookAtX = 0xDC08000Au;
        constexpr uint32_t moveLookAtY = 0xDC08030Au;
        list.command(moveLookAtX, address);
        list.command(moveLookAtY, address + 16);
    }

    // A game frame whose triangle's look-at x is (x, 0, z); `extraZ` adds a
    // second draw of two triangles with look-at x (0, 0, extraZ) after it.
    void drawLookAtFrame(int8_t x, int8_t z, int8_t extraZ = 0) {
        const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        writeMatrix(rdram, dataAddress + 0x40, identity);
        fillImage(colorAddress, 0x0001);
        const uint32_t first =
            writeVertices(0, {{1, 2, 0, 0, 0, 127, 0xFF}, {9, 2, 0, 0, 0, 127, 0xFF}, {1, 20, 0, 0, 0, 127, 0xFF}});
        const uint32_t second = writeVertices(4, {{20, 2, 0, 0, 0, 127, 0xFF},
                                                  {28, 2, 0, 0, 0, 127, 0xFF},
                                                  {20, 20, 0, 0, 0, 127, 0xFF},
                                                  {28, 20, 0, 0, 0, 127, 0xFF}});
        ListWriter list(rdram, listAddress);
        beginList(list, false);
        list.otherModes(otherModeHigh(0), 0);
        list.combine(combinerShade);
        constexpr uint32_t textureOffHalfScale = 0x80008000u;
        list.command(0xD7000000u, textureOffHalfScale);
        constexpr uint32_t lightingAndTextureGeneration = 0x60000;
        list.geometryMode(0, 0x200004 | lightingAndTextureGeneration);
        lookAt(list, lookAtAddress, x, z);
        list.vertices(first, 3, 0);
        list.triangle(0, 1, 2);
        if (extraZ != 0) {
            // Another combiner: a draw call of its own.
            constexpr uint32_t combinerPrimitive[2] = {0xFCFFFFFF, 0xFFFDF6FB};
            list.combine(combinerPrimitive);
            lookAt(list, lookAtAddress + 32, 0, extraZ);
            list.vertices(second, 4, 0);
            list.triangle(0, 1, 2);
            list.triangle(1, 3, 2);
        }
        list.fullSync();
        list.end();
        runTask();
    }

    // The generated texture coordinates of the slot's first `count`
    // vertices as the vertex transform wrote them.
    std::vector<float> texcoords(uint32_t slot, uint32_t count) {
        Lumo::Workload& w = rig.queue->workloads[slot];
        std::vector<float> out(2 * count);
        const std::vector<uint8_t> bytes =
            readBuffer(w.outputBuffers[Lumo::OutputBufferTexcoords].gpuBuffer.get(), out.size() * 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    static constexpr uint32_t lookAtAddress = dataAddress + 0x500;
};

TEST_F(GeneratedLookAtTest, AGeneratedFrameGeneratesCoordinatesFromTheInterpolatedLookAt) {
    Lumo::WorkloadQueue& queue = *rig.queue;
    Lumo::FrameRender matched;
    // Game frame 0 looks along +z, game frame 1 along +x; game frame 1 also
    // draws a second look-at pair that frame 0 had no draw for.
    for (uint32_t slot = 0; slot < 2; slot++) {
        if (slot == 0) {
            drawLookAtFrame(0, 127);
        } else {
            drawLookAtFrame(127, 0, 127);
        }
        queue.selectTransformFrame(slot);
        matched.currentFrame = &queue.transformFrames[queue.currentFrameIndex];
        matched.previousFrame = &queue.transformFrames[queue.previousFrameIndex];
        queue.matchTransformFrame(matched);
        if (slot == 0) {
            renderAt(slot, matched, 0.0f, 1.0f);
            queue.complete();
        }
    }
    ASSERT_TRUE(matched.vectorsChanged);
    ASSERT_EQ(queue.workloads[1].drawData.rspLookAtVector.size(), 2u);

    // Halfway the first pair's x direction is (0.5, 0, 0.5), normalised
    // (0.7071, 0, 0.7071): s = (0.7071 + 1) x 256. The unpaired second pair
    // keeps its current direction +z: s = 512. Both t = 256.
    const float halfway = (std::sqrt(0.5f) + 1.0f) * 256.0f;
    const struct { float previousWeight, currentWeight, s; } frames[] = {{0.0f, 0.5f, halfway}, {0.5f, 1.0f, 256.0f}};
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "weight " << f.currentWeight);
        renderAt(1, matched, f.previousWeight, f.currentWeight);
        const std::vector<float> tc = texcoords(1, 7);
        for (uint32_t v = 0; v < 7; v++) {
            SCOPED_TRACE(testing::Message() << "vertex " << v);
            EXPECT_NEAR(tc[2 * v], v < 3 ? f.s : 512.0f, 0.01f);
            EXPECT_NEAR(tc[2 * v + 1], 256.0f, 0.01f);
        }
    }
    // A frame of the workload's own, without the matching's records, reads
    // the recorded look-at pairs.
    Lumo::FrameRender own = matched;
    own.vectorsChanged = false;
    renderAt(1, own, 0.0f, 0.5f);
    EXPECT_NEAR(texcoords(1, 1)[0], 256.0f, 0.01f);
}

std::string motionName(const testing::TestParamInfo<Motion>& info) {
    switch (info.param) {
        case Motion::model: return "ThroughModelMatrix";
        case Motion::vertices: return "ThroughVertices";
        default: return "ThroughCamera";
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, GeneratedFrameMotionTest,
                         testing::Values(Motion::model, Motion::vertices, Motion::camera), motionName);

}  // namespace
}  // namespace picture_test
