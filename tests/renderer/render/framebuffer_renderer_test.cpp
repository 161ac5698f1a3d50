// Framebuffer renderer: the conversion of the console's quarter-pixel
// rectangles into render-target pixels (scale, aspect ratio, extended
// origins), the pair's aspect test, and the instructions a pair's draw calls
// become.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framebuffer_pair_fixture.h"
#include "lumo/render/color_conversion.h"
#include "lumo/render/raster_shader_cache.h"

namespace {

using framebuffer_test::cycleFill;
using framebuffer_test::PairPreparation;
using framebuffer_test::pixels;
using framebuffer_test::zCompare;
using framebuffer_test::zUpdate;
using Lumo::FixedRect;
using Lumo::FramebufferRenderer;
using Lumo::originNone;

TEST(FramebufferConversion, ScissorsBecomeRenderPixels) {
    const struct {
        const char* what;
        FixedRect rect;
        float sx, sy, ratio, ext;
        int32_t misalign;
        uint16_t left, right;
        prism::RenderRect out;
    } cases[] = {
        // clang-format off
        {"scale two", pixels(0, 0, 320, 240), 2, 2, 1, 0, 0, originNone, originNone, {0, 0, 640, 480}},
        {"empty", pixels(5, 5, 5, 9), 2, 2, 1, 0, 0, originNone, originNone, {0, 0, 0, 0}},
        {"quarter pixels round up", FixedRect(1, 5, 9, 13), 1, 1, 1, 0, 0, originNone, originNone, {1, 2, 3, 4}},
        {"ratio squeezes about the centre", pixels(0, 0, 320, 240), 1, 1, 0.75f, 0, 0, originNone, originNone, {40, 0, 280, 240}},
        {"rows round to nearest", pixels(0, 3, 10, 5), 1.5f, 1.5f, 1, 0, 0, originNone, originNone, {0, 5, 15, 8}},
        // Anchored to the right edge: 262.5 floors to 262, snaps up to 264, less 1.
        {"right-edge origin snaps up", pixels(10, 0, 20, 10), 3, 3, 0.75f, 1, 1, 1024, originNone, {263, 0, 165, 30}},
        // Anchored to the left edge: 22.5 floors to 22, snaps down to 21, less 1.
        {"left-edge origin snaps down", pixels(10, 0, 20, 10), 3, 3, 0.75f, 1, 1, 0, originNone, {20, 0, 165, 30}},
        // The snapping step never falls to zero.
        {"a scale below one half", pixels(10, 0, 20, 10), 0.4f, 0.4f, 1, 1, 0, 1024, originNone, {4, 0, 8, 4}},
        {"no extension keeps the centre", pixels(10, 0, 20, 10), 1, 1, 1, 0, 0, 0, 1024, {10, 0, 20, 10}},
        // clang-format on
    };
    for (const auto& c : cases) {
        const prism::RenderRect r =
            Lumo::convertScissorRect(c.rect, {c.sx, c.sy, 1, 1}, 320, c.ratio, c.ext, c.misalign, c.left, c.right);
        EXPECT_EQ(r.left, c.out.left) << c.what;
        EXPECT_EQ(r.top, c.out.top) << c.what;
        EXPECT_EQ(r.right, c.out.right) << c.what;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.what;
    }
}

TEST(FramebufferConversion, ViewportsKeepFractions) {
    const struct {
        const char* what;
        FixedRect rect;
        float sx, sy, ratio, ext, misalign;
        uint16_t left, right;
        prism::RenderViewport out;
    } cases[] = {
        // clang-format off
        {"scale two", pixels(0, 0, 320, 240), 2, 2, 1, 0, 0, originNone, originNone, {0, 0, 640, 480}},
        {"ratio about the centre", pixels(0, 0, 320, 240), 1, 1, 0.75f, 0, 0, originNone, originNone, {40, 0, 240, 240}},
        // 22 is 1 past a multiple of 1.5: the right-edge anchor moves it up by 0.5.
        {"right-edge origin", pixels(11, 0, 20, 10), 2, 1.5f, 1, 1, 0.25f, 1024, originNone, {22.25f, 0, 17.75f, 15}},
        {"left-edge origin", pixels(11, 0, 20, 10), 2, 1.5f, 1, 1, 0.25f, 0, originNone, {20.75f, 0, 19.25f, 15}},
        // clang-format on
    };
    for (const auto& c : cases) {
        const prism::RenderViewport v =
            Lumo::convertViewportRect(c.rect, {c.sx, c.sy, 1, 1}, 320, c.ratio, c.ext, c.misalign, c.left, c.right);
        EXPECT_FLOAT_EQ(v.x, c.out.x) << c.what;
        EXPECT_FLOAT_EQ(v.y, c.out.y) << c.what;
        EXPECT_FLOAT_EQ(v.width, c.out.width) << c.what;
        EXPECT_FLOAT_EQ(v.height, c.out.height) << c.what;
        EXPECT_EQ(v.minDepth, 0.0f) << c.what;
        EXPECT_EQ(v.maxDepth, 1.0f) << c.what;
    }
}

TEST(FramebufferConversion, OnlyScreenShapedPairsAreWidened) {
    const float native = 4.0f / 3.0f, wide = 16.0f / 9.0f;
    EXPECT_FLOAT_EQ(Lumo::pairInverseRatio(pixels(0, 0, 320, 240), native, wide), 0.75f);
    EXPECT_FLOAT_EQ(Lumo::pairInverseRatio(pixels(0, 0, 300, 240), native, wide), 0.75f);  // within 10 %
    EXPECT_FLOAT_EQ(Lumo::pairInverseRatio(pixels(0, 0, 320, 120), native, wide), 1.0f);
    EXPECT_FLOAT_EQ(Lumo::pairInverseRatio(pixels(0, 0, 64, 64), native, wide), 1.0f);
}

TEST_F(PairPreparation, FillsSpanningThePairAreNotWidened) {
    Lumo::RenderTarget color(0x100000, Lumo::renderTargetUsageColor, {}, false);
    color.resize(worker.get(), 640, 480);
    Lumo::RenderFramebufferStorage storage;
    storage.colorTarget = &color;
    params.storage = &storage;
    Lumo::Projection& p = projection(Lumo::projectionRectangle);
    Lumo::DrawCall call;
    call.otherModeH = cycleFill;
    call.scissor = pixels(0, 0, 320, 240);
    call.fillColor = 0xF801;  // red, opaque
    call.rect = pixels(0, 0, 320, 240);
    p.addDrawCall(call);
    call.rect = pixels(0, 0, 160, 240);
    p.addDrawCall(call);
    prepare();
    const auto& whole = renderer->instructions()[0];
    EXPECT_EQ(whole.kind, FramebufferRenderer::kindFill);
    EXPECT_EQ(whole.fill.rect[0], 0);
    EXPECT_EQ(whole.fill.rect[2], 640);
    EXPECT_FLOAT_EQ(whole.fill.clear[0], 1.0f);  // the colour, not a depth
    EXPECT_FLOAT_EQ(whole.fill.clear[1], 0.0f);
    EXPECT_FLOAT_EQ(whole.fill.clear[3], 1.0f);
    // The half fill is squeezed about the centre (ratio 0.5); without an
    // origin no misalignment is taken off.
    const auto& half = renderer->instructions()[1];
    EXPECT_EQ(half.fill.rect[0], 160);
    EXPECT_EQ(half.fill.rect[2], 320);
    ASSERT_EQ(renderer->pair(0).runEntries.size(), 1u);
    EXPECT_EQ(renderer->pair(0).runs[0].size(), 2u);
}

TEST_F(PairPreparation, ThreeDViewportsSqueezeUnlessTheySpanTheScreenWide) {
    const struct {
        const char* what;
        float scaleX;
        float height;  // of the viewport and the projection's scissor
        float screenScaleX;
        int32_t scissorRight;
    } cases[] = {
        {"wide, spanning: not widened", 2, 240, 1.0f, 640},
        // Squeezed by 2 / 3 and narrowed by 0.5 about the centre: 3 * 240.
        {"taller than wide", 3, 400, 2.0f / 3.0f, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workload.fbPairs[0].reset();
        workload.fbPairs[0].colorSiz = 2;
        workload.fbPairs[0].scissorArea = pixels(0, 0, 320, 240);
        workload.drawData.rspViewportVector.clear();
        workload.drawData.clipRatios.clear();
        workload.drawData.viewportOrigins.clear();
        params.resScale = {c.scaleX, 2, 1, 1};
        params.scaledWidth = static_cast<uint32_t>(320 * c.scaleX);
        const int h = static_cast<int>(c.height);
        Lumo::Projection& p = projection(Lumo::projectionPerspective, viewport(0, 0, 320, c.height));
        p.scissor = pixels(0, 0, 320, h);
        Lumo::DrawCall call;
        call.triangleCount = 2;
        call.faceIndicesStart = 12;
        call.scissor = pixels(0, 0, 320, h);
        p.addDrawCall(call);
        const auto& in = prepare();
        EXPECT_EQ(in.kind, FramebufferRenderer::kindTriangles);
        EXPECT_EQ(in.first, 12u);
        EXPECT_EQ(in.triangleCount, 2u);
        EXPECT_FLOAT_EQ(in.screenScale[0], c.screenScaleX);
        EXPECT_EQ(in.scissor.right, c.scissorRight);
    }
}

TEST_F(PairPreparation, RectanglesPlaceTheirQuadInClipSpace) {
    Lumo::Projection& p = projection(Lumo::projectionRectangle);
    Lumo::DrawCall call;
    call.triangleCount = 2;
    call.rectVertexStart = 6;
    call.rect = pixels(0, 0, 320, 240);  // spans the pair: not widened
    call.scissor = pixels(0, 0, 320, 240);
    p.addDrawCall(call);
    call.rect = pixels(160, 120, 320, 240);  // a quarter: narrowed by 0.5 about the centre
    p.addDrawCall(call);
    prepare();
    const auto& whole = renderer->instructions()[0];
    EXPECT_EQ(whole.kind, FramebufferRenderer::kindRectangle);
    EXPECT_EQ(whole.first, 6u);
    EXPECT_FLOAT_EQ(whole.screenScale[0], 1.0f);
    EXPECT_FLOAT_EQ(whole.screenScale[1], 1.0f);
    EXPECT_FLOAT_EQ(whole.screenOffset[0], 1.0f / 640);
    EXPECT_FLOAT_EQ(whole.screenOffset[1], -1.0f / 480);
    // x from 320 to 2 * (160 * 0.5 + 160) = 480; y from 240 to 480.
    const auto& quarter = renderer->instructions()[1];
    EXPECT_FLOAT_EQ(quarter.screenScale[0], 160.0f / 640);
    EXPECT_FLOAT_EQ(quarter.screenScale[1], 0.5f);
    EXPECT_FLOAT_EQ(quarter.screenOffset[0], (80.0f + 320 - 320) / 320 + 1.0f / 640);
    EXPECT_FLOAT_EQ(quarter.screenOffset[1], (240.0f - (120 + 240)) / 240 - 1.0f / 480);
}

// Every draw's record gives the vertex program the triangles' space, the
// viewport in console pixels (320 x 240 at scale 2, not the 640 x 480 render
// pixels), and the half render pixel that the transform's offset carries.
TEST_F(PairPreparation, DrawRecordsGiveTheViewportInConsolePixels) {
    const uint32_t screen = viewport(0, 0, 320, 240);
    Lumo::DrawCall call;
    call.triangleCount = 1;
    call.scissor = pixels(0, 0, 320, 240);
    call.rect = pixels(0, 0, 320, 240);
    for (uint32_t type : {Lumo::projectionPerspective, Lumo::projectionScreenTriangles, Lumo::projectionRectangle}) {
        projection(type, screen).addDrawCall(call);
    }
    prepare();
    const std::vector<Lumo::RasterDraw>& draws = renderer->rasterDraws();
    ASSERT_EQ(draws.size(), 3u);
    for (const Lumo::RasterDraw& d : draws) {
        EXPECT_FLOAT_EQ(d.resolution[0], 320.0f);
        EXPECT_FLOAT_EQ(d.resolution[1], 240.0f);
        EXPECT_FLOAT_EQ(d.pixelOffset[0], 1.0f / 640);
        EXPECT_FLOAT_EQ(d.pixelOffset[1], -1.0f / 480);
    }
    EXPECT_EQ(draws[0].kind, 0u);
    EXPECT_EQ(draws[1].kind, 0u);
    EXPECT_EQ(draws[2].kind, Lumo::RasterKind::Rectangle);
}

TEST_F(PairPreparation, VertexTestRunsGatherTheirDrawsIndices) {
    const uint32_t vp = viewport(0, 0, 320, 240);
    Lumo::Projection& p = projection(Lumo::projectionPerspective, vp);
    Lumo::DrawCall call;
    call.scissor = pixels(0, 0, 320, 240);
    call.vertexTestMode = 1;
    call.vertexTestIndex = 7;
    call.faceIndicesStart = 30;
    p.addDrawCall(call);
    call.vertexTestMode = 0;
    call.triangleCount = 2;
    call.faceIndicesStart = 33;
    p.addDrawCall(call);
    call.triangleCount = 1;
    call.faceIndicesStart = 39;
    p.addDrawCall(call);
    call.vertexTestMode = 2;
    p.addDrawCall(call);
    call.vertexTestMode = 0;
    call.faceIndicesStart = 42;
    p.addDrawCall(call);
    prepare();
    const auto& list = renderer->instructions();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].kind, FramebufferRenderer::kindVertexTest);
    EXPECT_EQ(list[0].vertexTest.vertexIndex, 7u);
    EXPECT_EQ(list[0].vertexTest.srcIndexStart, 33u);
    EXPECT_EQ(list[0].vertexTest.indexCount, 9u);
    EXPECT_EQ(list[1].first, list[0].vertexTest.dstIndexStart);
    EXPECT_EQ(list[2].first, list[0].vertexTest.dstIndexStart + 6);
    EXPECT_EQ(list[1].flags & FramebufferRenderer::flagVertexTestIndices, FramebufferRenderer::flagVertexTestIndices);
    EXPECT_EQ(list[3].kind, FramebufferRenderer::kindNone);
    EXPECT_EQ(list[4].flags, 0);
    EXPECT_EQ(list[4].first, 42u);
}

TEST_F(PairPreparation, DrawsTakeTheSpecialisedPipelineUnlessUbershadersOnly) {
    Lumo::RasterShaderCache cache(1, 1);
    cache.setupUbershader(device.get(), prism::RenderShaderFormat::SPIRV, *library, {});
    cache.getUbershader()->waitForPipelineCreation();
    params.rasterShaderCache = &cache;
    Lumo::Projection& p = projection(Lumo::projectionRectangle);
    Lumo::DrawCall call;
    call.rect = pixels(0, 0, 320, 240);
    call.scissor = pixels(0, 0, 320, 240);
    call.otherModeL = call.renderParams.omL = zCompare | zUpdate;
    call.renderParams.flags = Lumo::RenderFlag::SmoothShading;
    p.addDrawCall(call);
    call.renderParams.ccL = 1;  // never submitted
    p.addDrawCall(call);
    cache.submit(workload.fbPairs[0].projections[0].drawCalls[0].renderParams);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (cache.shaderCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const Lumo::SpecializedRasterShader* specialised =
        cache.findShader(workload.fbPairs[0].projections[0].drawCalls[0].renderParams);
    ASSERT_NE(specialised, nullptr);
    const prism::RenderPipeline* ubershader = cache.getUbershader()->getPipeline(true, true, false);
    prepare();
    EXPECT_EQ(renderer->instructions()[0].pipeline, specialised->pipeline.get());
    EXPECT_EQ(renderer->instructions()[1].pipeline, ubershader);
    params.ubershadersOnly = true;
    EXPECT_EQ(prepare().pipeline, ubershader);
}

// The raster programs' tile records of a workload: each used tile's
// descriptor with the clamp box its call captured (a call with its texture
// off keeps to the upper-left texel), zeros for an unused tile and two zero
// records after the last, for calls reading a second tile they lack.
TEST_F(PairPreparation, TexturedDrawsUploadTheWorkloadsTileRecords) {
    Lumo::RasterShaderCache cache(1, 1);
    cache.setupUbershader(device.get(), prism::RenderShaderFormat::SPIRV, *library, {});
    cache.getUbershader()->waitForPipelineCreation();
    params.rasterShaderCache = &cache;
    Lumo::Projection& p = projection(Lumo::projectionRectangle);
    Lumo::DrawCall call;
    call.rect = pixels(0, 0, 320, 240);
    call.scissor = pixels(0, 0, 320, 240);
    call.tileCount = 3;
    p.addDrawCall(call);
    Lumo::TileDescriptor d;
    d.fmt = 2;
    d.siz = 1;
    d.line = 4;
    d.tmem = 256;
    d.masks = 5;
    d.uls = 8;
    d.ult = 12;
    d.lrs = 124;
    d.lrt = 60;
    workload.drawCallTiles.resize(3);
    workload.rdpTiles.resize(3);
    for (uint32_t i : {0u, 2u}) {
        workload.drawCallTiles[i].used = 1;
        workload.drawCallTiles[i].tile = d;
        workload.rdpTiles[i].cms = d.cms;
        workload.rdpTiles[i].cmt = d.cmt | 2u;  // no mask in t: clamped
        workload.rdpTiles[i].uls = d.uls;
        workload.rdpTiles[i].ult = d.ult;
        workload.rdpTiles[i].lrs = d.lrs;
        workload.rdpTiles[i].lrt = d.lrt;
    }
    // The third tile's call had its texture off.
    workload.rdpTiles[2].lrs = d.uls;
    workload.rdpTiles[2].lrt = d.ult;
    workload.rdpTiles[2].cms = workload.rdpTiles[2].cmt = 2;
    prepare();
    renderer->submitDrawCallUploads(worker.get());
    renderer->waitForUploaders();

    const std::vector<Lumo::RasterTile>& tiles = renderer->rasterTiles();
    ASSERT_EQ(tiles.size(), 5u);
    const auto field = [](const Lumo::RasterTile& t) {
        return std::vector<uint32_t>{t.fmt, t.siz, t.line, t.tmem, t.masks, t.uls, t.ult, t.lrs, t.lrt, t.cms, t.cmt};
    };
    EXPECT_EQ(field(tiles[0]), (std::vector<uint32_t>{2, 1, 4, 256, 5, 8, 12, 124, 60, 0, 2}));
    EXPECT_EQ(field(tiles[1]), std::vector<uint32_t>(11, 0));
    EXPECT_EQ(field(tiles[2]), (std::vector<uint32_t>{2, 1, 4, 256, 5, 8, 12, 8, 12, 2, 2}));
    EXPECT_EQ(field(tiles[3]), std::vector<uint32_t>(11, 0));
    EXPECT_EQ(field(tiles[4]), std::vector<uint32_t>(11, 0));

    // A generated frame samples its tiles where the matching moved them, to
    // the nearest quarter texel; the next frame of the workload's own goes
    // back to the recorded coordinates.
    std::vector<Lumo::RDPTile> moved = workload.rdpTiles;
    moved[0].uls = 20.4f;
    moved[0].ult = 12.6f;
    moved[0].lrs = 136.0f;
    moved[0].lrt = 72.49f;
    renderer->setInterpolatedTiles(&moved);
    renderer->submitDrawCallUploads(worker.get());
    renderer->waitForUploaders();
    EXPECT_EQ(field(tiles[0]), (std::vector<uint32_t>{2, 1, 4, 256, 5, 20, 13, 136, 72, 0, 2}));
    EXPECT_EQ(field(tiles[2]), (std::vector<uint32_t>{2, 1, 4, 256, 5, 8, 12, 8, 12, 2, 2}));
    renderer->setInterpolatedTiles(nullptr);
    renderer->submitDrawCallUploads(worker.get());
    renderer->waitForUploaders();
    EXPECT_EQ(field(tiles[0]), (std::vector<uint32_t>{2, 1, 4, 256, 5, 8, 12, 124, 60, 0, 2}));
}

TEST_F(PairPreparation, TheCallLimitAndNullScissorsDropCalls) {
    // A projection whose draws have neither rectangle nor scissor covers nothing.
    Lumo::Projection& skipped = projection(Lumo::projectionPerspective, viewport(0, 0, 320, 240));
    skipped.scissor = FixedRect();
    Lumo::DrawCall call;
    skipped.addDrawCall(call);
    call.scissor = pixels(0, 0, 320, 240);
    Lumo::Projection& p = projection(Lumo::projectionRectangle);
    for (int i = 0; i < 3; i++) p.addDrawCall(call);
    params.callLimit = 2;
    prepare();
    EXPECT_EQ(renderer->instructions().size(), 2u);
    ASSERT_EQ(renderer->renderIndices().size(), 2u);
    // Instance indices count the skipped projection's call.
    EXPECT_EQ(renderer->renderIndices()[0].instanceIndex, 1u);
    EXPECT_EQ(renderer->renderIndices()[1].instanceIndex, 2u);
}

// A command list that writes down the state changes and draws a pass records.
class TraceList : public prism::RenderCommandList {
public:
    bool begin() override { return true; }
    bool end() override { return true; }
    void barriers(prism::RenderBarrierStages, std::span<const prism::RenderBufferBarrier> buffers,
                  std::span<const prism::RenderTextureBarrier> textures) override {
        for (const auto& b : buffers) {
            trace.push_back((b.accessBits & prism::RenderBufferAccess::WRITE) != 0 ? "indices written"
                                                                                   : "indices read");
        }
        for (const auto& b : textures) {
            if (b.texture == depth && b.layout == prism::RenderTextureLayout::DEPTH_READ) trace.push_back("depth read");
            if (b.texture == depth && b.layout == prism::RenderTextureLayout::DEPTH_WRITE)
                trace.push_back("depth write");
        }
    }
    void setPipeline(const prism::RenderPipeline* p) override {
        const auto named = pipelines.find(p);
        trace.push_back("pipeline " + (named != pipelines.end() ? named->second : std::string("?")));
    }
    void setComputePipelineLayout(const prism::RenderPipelineLayout*) override {}
    void setComputePushConstants(uint32_t, const void*, uint32_t, uint32_t) override {}
    void setComputeDescriptorSet(prism::RenderDescriptorSet*, uint32_t) override {}
    void setGraphicsPipelineLayout(const prism::RenderPipelineLayout*) override {}
    void setGraphicsPushConstants(uint32_t, const void* data, uint32_t, uint32_t size) override {
        if (!traceSets || size != sizeof(Lumo::RasterParams)) return;
        Lumo::RasterParams p;
        std::memcpy(&p, data, sizeof(p));
        trace.push_back("push " + std::to_string(p.renderIndex));
    }
    void setGraphicsDescriptorSet(prism::RenderDescriptorSet* set, uint32_t index) override {
        if (!traceSets) return;
        auto name = sets.find(set);
        trace.push_back("set " + std::to_string(index) + " " + (name != sets.end() ? name->second : "?"));
    }
    void setVertexBuffers(uint32_t slot, std::span<const prism::RenderVertexBufferView> views,
                          std::span<const prism::RenderInputSlot>) override {
        if (!traceStreams) return;
        std::string names;
        for (const auto& v : views) {
            const auto named = streams.find(v.buffer.ref);
            names += " " + (named != streams.end() ? named->second : std::string("?"));
        }
        trace.push_back("streams from " + std::to_string(slot) + ":" + names);
    }
    void setIndexBuffer(const prism::RenderIndexBufferView* view) override {
        trace.push_back(view->buffer.ref == faceIndices ? "face indices" : "tested indices");
    }
    void setViewports(std::span<const prism::RenderViewport>) override {}
    void setScissors(std::span<const prism::RenderRect>) override { trace.push_back("scissor"); }
    void setFramebuffer(const prism::RenderFramebuffer* f) override {
        trace.push_back(f == framebuffers[0]   ? "framebuffer 0"
                        : f == framebuffers[1] ? "framebuffer 1"
                                               : "framebuffer ?");
    }
    void clearColor(uint32_t, prism::RenderColor, std::span<const prism::RenderRect>) override {
        trace.push_back("clear colour");
    }
    void clearDepth(bool, float, std::span<const prism::RenderRect> rects) override {
        trace.push_back(rects.empty() ? "clear depth" : "clear depth part");
    }
    void drawInstanced(uint32_t count, uint32_t, uint32_t first, uint32_t) override {
        trace.push_back(traceStreams ? "draw " + std::to_string(count) + " from " + std::to_string(first) : "draw");
    }
    void drawIndexedInstanced(uint32_t count, uint32_t, uint32_t first, int32_t, uint32_t) override {
        trace.push_back(traceStreams ? "draw indexed " + std::to_string(count) + " from " + std::to_string(first)
                                     : "draw");
    }
    void dispatch(uint32_t x, uint32_t y, uint32_t z) override {
        trace.push_back("dispatch " + std::to_string(x * y * z));
    }
    void copyBufferRegion(prism::RenderBufferReference, prism::RenderBufferReference, uint64_t) override {}
    void copyBuffer(const prism::RenderBuffer*, const prism::RenderBuffer*) override {}
    void copyTextureRegion(const prism::RenderTextureCopyLocation&, const prism::RenderTextureCopyLocation&, uint32_t,
                           uint32_t, uint32_t, const prism::RenderBox*) override {}
    void copyTexture(const prism::RenderTexture*, const prism::RenderTexture*) override {}
    void resolveTexture(const prism::RenderTexture*, const prism::RenderTexture*) override {}
    void resolveTextureRegion(const prism::RenderTexture*, uint32_t, uint32_t, const prism::RenderTexture*,
                              const prism::RenderRect*) override {}
    void discardTexture(const prism::RenderTexture*) override {}
    void resetQueryPool(const prism::RenderQueryPool*, uint32_t, uint32_t) override {}
    void writeTimestamp(const prism::RenderQueryPool*, uint32_t) override {}

    std::vector<std::string> trace;
    const prism::RenderTexture* depth = nullptr;
    const prism::RenderFramebuffer* framebuffers[2] = {};
    std::map<const prism::RenderPipeline*, std::string> pipelines;
    const prism::RenderBuffer* faceIndices = nullptr;
    // Descriptor sets and push records are traced only when asked, and so
    // are the vertex streams and the draws' ranges.
    bool traceSets = false;
    std::map<const prism::RenderDescriptorSet*, std::string> sets;
    bool traceStreams = false;
    std::map<const prism::RenderBuffer*, std::string> streams;
};

// A pair's colour and depth targets with both framebuffers, and a recording
// of the pass that follows.
class PassRecording : public PairPreparation {
protected:
    void SetUp() override {
        PairPreparation::SetUp();
        if (HasFatalFailure()) return;
        color.resize(worker.get(), 640, 480);
        depth.resize(worker.get(), 640, 480);
        storage.colorTarget = &color;
        storage.depthTarget = &depth;
        prism::RenderFramebufferDesc desc;
        desc.colorAttachments.push_back(color.texture.get());
        desc.depthAttachment = depth.texture.get();
        storage.framebuffer = device->createFramebuffer(desc);
        desc.depthAttachmentReadOnly = true;
        storage.readOnlyDepthFramebuffer = device->createFramebuffer(desc);
        params.storage = &storage;
        // The vertex streams: the transformed vertices and the rectangle streams.
        constexpr uint32_t streamFlags = prism::RenderBufferFlag::STORAGE | prism::RenderBufferFlag::VERTEX;
        for (Lumo::BufferPair* b : triangleStreams()) {
            b->gpuBuffer = device->createBuffer(prism::RenderBufferDesc::DefaultBuffer(256, streamFlags));
        }
        for (Lumo::BufferPair* b : rectangleStreams()) {
            b->gpuBuffer = device->createBuffer(prism::RenderBufferDesc::DefaultBuffer(256, streamFlags));
        }
    }

    std::array<Lumo::BufferPair*, 3> triangleStreams() {
        return {&workload.outputBuffers[Lumo::OutputBufferPositions],
                &workload.outputBuffers[Lumo::OutputBufferTexcoords],
                &workload.outputBuffers[Lumo::OutputBufferColors]};
    }
    std::array<Lumo::BufferPair*, 3> rectangleStreams() {
        return {&workload.drawBuffers[Lumo::DrawBufferRectPositions],
                &workload.drawBuffers[Lumo::DrawBufferRectTexcoords],
                &workload.drawBuffers[Lumo::DrawBufferRectColors]};
    }

    void TearDown() override {
        storage.framebuffer.reset();
        storage.readOnlyDepthFramebuffer.reset();
        color.releaseTextures();
        depth.releaseTextures();
        PairPreparation::TearDown();
    }

    // The recording of pair 0's pass; pipelines of the shader cache are named too.
    std::vector<std::string> record(Lumo::RasterShaderCache* cache = nullptr, bool traceSets = false,
                                    bool traceStreams = false) {
        auto* trace = new TraceList;
        trace->traceSets = traceSets;
        trace->traceStreams = traceStreams;
        const char* names[3] = {"position", "texcoord", "colour"};
        for (uint32_t i = 0; i < 3; i++) {
            trace->streams[triangleStreams()[i]->gpuBuffer.get()] = std::string("vertex ") + names[i];
            trace->streams[rectangleStreams()[i]->gpuBuffer.get()] = std::string("rectangle ") + names[i];
        }
        trace->sets[renderer->pair(0).setA->set.get()] = "pair A";
        trace->sets[renderer->pair(0).setB->set.get()] = "pair B";
        worker->commandList.reset(trace);
        trace->depth = depth.texture.get();
        trace->framebuffers[0] = storage.framebuffer.get();
        trace->framebuffers[1] = storage.readOnlyDepthFramebuffer.get();
        trace->pipelines[library->rasterPipeline(false, false)] = "plain";
        trace->pipelines[library->rasterPipeline(true, true)] = "depth";
        trace->pipelines[library->rspVertexTestZ.pipeline.get()] = "vertex test";
        if (cache != nullptr) {
            Lumo::RasterUbershader& u = *cache->getUbershader();
            trace->pipelines[u.getPipeline(false, false, false)] = "ubershader";
            trace->pipelines[u.noiseAddPipeline.get()] = "noise added";
            trace->pipelines[u.noiseSubPipeline.get()] = "noise taken";
            trace->pipelines[u.noiseSubAltPipeline.get()] = "noise taken alone";
        }
        trace->faceIndices = workload.drawBuffers[Lumo::DrawBufferFaceIndices].gpuBuffer.get();
        renderer->recordRenderPass(worker.get(), 0);
        return trace->trace;
    }

    Lumo::RenderTarget color{0x100000, Lumo::renderTargetUsageColor, {}, false};
    Lumo::RenderTarget depth{0x200000, Lumo::renderTargetUsageDepth, {}, false};
    Lumo::RenderFramebufferStorage storage;
};

TEST_F(PassRecording, DecalDrawsReadDepthAndOnlyChangedStateIsBound) {
    constexpr uint32_t decal = zCompare | 0xC00;
    Lumo::Projection& p = projection(Lumo::projectionRectangle);
    Lumo::DrawCall call;
    call.triangleCount = 2;
    call.rect = pixels(0, 0, 320, 240);
    call.scissor = pixels(0, 0, 320, 240);
    for (uint32_t mode : {zCompare | zUpdate, decal, decal, zCompare | zUpdate}) {
        call.otherModeL = mode;
        call.renderParams.omL = mode;
        p.addDrawCall(call);
    }
    prepare();
    color.resolveNeeded = depth.resolveNeeded = false;
    const std::vector<std::string> expected = {
        "depth write", "framebuffer 0", "scissor",        "pipeline depth", "draw",  // depth written
        "depth read",  "framebuffer 1", "pipeline plain", "draw",                    // decal: depth read-only
        "draw",                                                                      // nothing changed
        "depth write", "framebuffer 0", "pipeline depth", "draw",                    // written again
    };
    EXPECT_EQ(record(), expected);
    EXPECT_TRUE(color.resolveNeeded);
    EXPECT_TRUE(depth.resolveNeeded);
}

// Draws bind the raster layout's sets once the workload's records are bound:
// the frame set at 0, the texture arrays at 1 and 2, and at 3 the pair's set
// of the depth mode (A, the depth target readable, while a decal draw reads
// it; B while depth is written). Each draw pushes its instruction index, and
// its RasterDraw record stands at that index.
TEST_F(PassRecording, DrawsBindTheRasterSetsAndPushTheirInstruction) {
    constexpr uint32_t decal = zCompare | 0xC00;
    Lumo::Projection& p = projection(Lumo::projectionRectangle);
    Lumo::DrawCall call;
    call.rect = pixels(0, 0, 320, 240);
    call.scissor = pixels(0, 0, 320, 240);
    call.otherModeH = cycleFill;  // instruction 0: a fill
    p.addDrawCall(call);
    call.otherModeH = 0;
    call.triangleCount = 2;
    call.fillColor = 0x1234;
    for (uint32_t mode : {zCompare | zUpdate, decal}) {
        call.otherModeL = mode;
        call.renderParams.omL = mode;
        p.addDrawCall(call);
    }
    prepare();
    renderer->submitDrawCallUploads(worker.get());
    renderer->waitForUploaders();
    const std::vector<std::string> expected = {
        "depth write",  "framebuffer 0",  "set 0 ?",      "set 1 ?",
        "set 2 ?",      "set 3 pair B",                            // the pair state
        "clear colour",                                            // instruction 0
        "scissor",      "pipeline depth", "push 1",       "draw",  // depth written
        "depth read",   "framebuffer 1",  "set 3 pair A", "pipeline plain",
        "push 2",       "draw",  // decal
    };
    EXPECT_EQ(record(nullptr, true), expected);
    const std::vector<Lumo::RasterDraw>& draws = renderer->rasterDraws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].kind, 0u);  // the fill draws nothing
    for (uint32_t i : {1u, 2u}) {
        EXPECT_EQ(draws[i].kind, Lumo::RasterKind::Rectangle);
        EXPECT_EQ(draws[i].fillColor, 0x1234u);
        EXPECT_FLOAT_EQ(draws[i].rect[2] - draws[i].rect[0], 640.0f);
    }
    EXPECT_EQ(renderer->renderIndices()[2].instanceIndex, 2u);
}

// Triangles draw the transformed vertices through the face indices, from
// their first index; rectangles and screen triangles draw the rectangle
// streams from their first vertex, three vertices a triangle. The streams are
// bound again only when the kind of draw changes.
TEST_F(PassRecording, DrawsReadTheVertexStreamsOfTheirKind) {
    workload.drawBuffers[Lumo::DrawBufferFaceIndices].gpuBuffer = device->createBuffer(
        prism::RenderBufferDesc::DefaultBuffer(256, prism::RenderBufferFlag::STORAGE | prism::RenderBufferFlag::INDEX));
    workload.drawData.faceIndices.resize(24);
    Lumo::DrawCall call;
    call.scissor = pixels(0, 0, 320, 240);
    call.rect = pixels(10, 10, 50, 30);
    const uint32_t screen = viewport(0, 0, 320, 240);
    const struct {
        uint32_t type, triangles, first;
    } draws[] = {{Lumo::projectionPerspective, 2, 6},
                 {Lumo::projectionPerspective, 1, 12},
                 {Lumo::projectionRectangle, 2, 6},
                 {Lumo::projectionScreenTriangles, 1, 12},
                 {Lumo::projectionOrthographic, 1, 3}};
    for (const auto& d : draws) {
        Lumo::Projection& p = projection(d.type, screen);
        call.triangleCount = d.triangles;
        call.faceIndicesStart = d.first;
        call.rectVertexStart = d.first;
        p.addDrawCall(call);
    }
    prepare();
    std::vector<std::string> got;
    for (const std::string& line : record(nullptr, false, true)) {
        if (line.rfind("streams", 0) == 0 || line.rfind("draw", 0) == 0 || line == "face indices") got.push_back(line);
    }
    const std::string vertices = "streams from 0: vertex position vertex texcoord vertex colour";
    const std::string rectangles = "streams from 0: rectangle position rectangle texcoord rectangle colour";
    const std::vector<std::string> expected = {
        vertices,   "face indices",   "draw indexed 6 from 6", "draw indexed 3 from 12",  // triangles
        rectangles, "draw 6 from 6",                                                      // a rectangle
        rectangles, "draw 3 from 12",                                                     // a screen triangle
        vertices,   "face indices",   "draw indexed 3 from 3",                            // triangles again
    };
    EXPECT_EQ(got, expected);
}

TEST_F(PassRecording, APairWithoutColourOnlyClearsItsDepth) {
    storage.colorTarget = nullptr;
    prism::RenderFramebufferDesc desc;
    desc.depthAttachment = depth.texture.get();
    storage.framebuffer = device->createFramebuffer(desc);
    desc.depthAttachmentReadOnly = true;
    storage.readOnlyDepthFramebuffer = device->createFramebuffer(desc);
    Lumo::Projection& p = projection(Lumo::projectionRectangle);
    Lumo::DrawCall call;
    call.scissor = pixels(0, 0, 320, 240);
    call.otherModeH = cycleFill;
    call.fillColor = 0xFFFC;
    for (auto rect : {pixels(0, 0, 320, 240), pixels(0, 0, 160, 240)}) {
        call.rect = rect;
        p.addDrawCall(call);
    }
    call.otherModeH = 0;
    call.triangleCount = 2;
    p.addDrawCall(call);
    prepare();
    EXPECT_FLOAT_EQ(renderer->instructions()[0].fill.clear[0], Lumo::n64DepthToFloat(0xFFFC));
    const std::vector<std::string> expected = {"depth write", "framebuffer 0", "clear depth", "clear depth part"};
    EXPECT_EQ(record(), expected);
}

TEST_F(PassRecording, NoisyRectanglesAreDrawnAgainWithTheNoise) {
    Lumo::RasterShaderCache cache(1, 1);
    cache.setupUbershader(device.get(), prism::RenderShaderFormat::SPIRV, *library, {});
    cache.getUbershader()->waitForPipelineCreation();
    params.rasterShaderCache = &cache;
    params.ditherNoise = true;
    Lumo::Projection& p = projection(Lumo::projectionRectangle);
    Lumo::DrawCall call;
    call.triangleCount = 2;
    call.rect = pixels(0, 0, 320, 240);
    call.scissor = pixels(0, 0, 320, 240);
    for (uint32_t dither : {2u, 2u, 3u}) {  // noise, noise, none
        call.otherModeH = dither << 6;
        call.renderParams.omH = call.otherModeH;
        p.addDrawCall(call);
    }
    for (bool negative : {false, true}) {
        SCOPED_TRACE(negative ? "negative only" : "both");
        params.negativeDitherNoise = negative;
        prepare();
        const std::vector<std::string> noise =
            negative ? std::vector<std::string>{"pipeline noise taken alone", "draw"}
                     : std::vector<std::string>{"pipeline noise added", "draw", "pipeline noise taken", "draw"};
        std::vector<std::string> expected = {"depth write", "framebuffer 0", "scissor", "pipeline ubershader", "draw"};
        expected.insert(expected.end(), noise.begin(), noise.end());
        expected.insert(expected.end(), {"pipeline ubershader", "draw"});  // bound again after the noise
        expected.insert(expected.end(), noise.begin(), noise.end());
        expected.insert(expected.end(), {"pipeline ubershader", "draw"});
        EXPECT_EQ(record(&cache), expected);
    }
}

TEST_F(PassRecording, AVertexTestFiltersTheIndicesItsRunDraws) {
    workload.drawBuffers[Lumo::DrawBufferFaceIndices].gpuBuffer = device->createBuffer(
        prism::RenderBufferDesc::DefaultBuffer(256, prism::RenderBufferFlag::STORAGE | prism::RenderBufferFlag::INDEX));
    workload.drawData.faceIndices.resize(12);
    Lumo::Projection& p = projection(Lumo::projectionPerspective, viewport(0, 0, 320, 240));
    Lumo::DrawCall call;
    call.scissor = pixels(0, 0, 320, 240);
    call.triangleCount = 1;
    for (uint8_t mode : {1, 0, 2, 0}) {
        call.vertexTestMode = mode;
        p.addDrawCall(call);
    }
    prepare();
    renderer->submitDrawCallUploads(worker.get());
    renderer->waitForUploaders();
    const std::vector<std::string> expected = {
        "depth write",    "framebuffer 0",  // the pass begins
        "depth read",     "framebuffer 1", "indices written", "pipeline vertex test",
        "dispatch 1",     "indices read",                              // the test
        "tested indices", "scissor",       "pipeline plain",  "draw",  // inside the run
        "face indices",   "draw",                                      // after it
    };
    EXPECT_EQ(record(), expected);
}

}  // namespace
