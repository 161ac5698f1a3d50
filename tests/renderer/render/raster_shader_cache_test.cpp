// Raster shader cache: pipeline state from a draw's words, the ubershader's
// variants, specialised shaders drawing exactly the ubershader's pixels for a
// table of combiner and blender modes, and one build per distinct key.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "gpu_fixture.h"
#include "lumo/render/framebuffer_renderer.h"
#include "lumo/render/raster_shader_cache.h"
#include "raster_reference.h"

namespace {

using Lumo::RasterPipelineDesc;
using Lumo::RasterShaderCache;
using Lumo::RenderParams;

constexpr uint32_t cycleOne = 0u << 20;
constexpr uint32_t cycleTwo = 1u << 20;
constexpr uint32_t cycleCopy = 2u << 20;
constexpr uint32_t cycleFill = 3u << 20;
constexpr uint32_t zCompare = 1u << 4;
constexpr uint32_t zUpdate = 1u << 5;
constexpr uint32_t coverageWrap = 1u << 8;
constexpr uint32_t zModeDecal = 3u << 10;
constexpr uint32_t forceBlend = 1u << 14;
constexpr uint32_t alphaThreshold = 1u;

// Blender selectors of the first (one-cycle) or second cycle.
constexpr uint32_t blender1(uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
    return p << 30 | a << 26 | m << 22 | b << 18;
}
constexpr uint32_t blender2(uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
    return p << 28 | a << 24 | m << 20 | b << 16;
}

TEST(RasterPipelineState, FollowsTheDrawsWords) {
    const struct {
        const char* what;
        RenderParams rp;
        bool blend, cull, noClip, test, write, accumulate, high;
    } cases[] = {
        // clang-format off
        {"opaque", {0, 0, zCompare | zUpdate, cycleOne, 0}, false, false, false, true, true, false, false},
        {"decal depth has no test", {0, 0, zCompare | zModeDecal, cycleOne, 0}, false, false, false, false, false, false, false},
        {"alpha blend with force", {0, 0, blender1(0, 0, 1, 0) | forceBlend, cycleOne, 0}, true, false, false, false, false, false, false},
        {"memory weighted zero", {0, 0, blender1(0, 0, 1, 3) | forceBlend, cycleOne, 0}, false, false, false, false, false, false, false},
        {"without force only P memory", {0, 0, blender1(0, 0, 1, 0), cycleOne, 0}, false, false, false, false, false, false, false},
        {"P memory without force", {0, 0, blender1(1, 0, 0, 0), cycleOne, 0}, true, false, false, false, false, false, false},
        {"two-cycle second reads", {0, 0, blender2(0, 0, 1, 0) | forceBlend, cycleTwo, 0}, true, false, false, false, false, false, false},
        {"two-cycle first reads", {0, 0, blender1(0, 0, 1, 0), cycleTwo, 0}, true, false, false, false, false, false, false},
        {"flags", {0, 0, coverageWrap, cycleOne, (1u << 1) | (1u << 2) | (1u << 29)}, false, true, true, false, false, true, true},
        {"copy ignores depth, blend and cull", {0, 0, zCompare | zUpdate | coverageWrap | blender1(1, 0, 0, 0), cycleCopy, (1u << 2) | (1u << 1)}, false, false, true, false, false, true, false},
        {"fill never blends", {0, 0, blender1(1, 0, 0, 0) | forceBlend, cycleFill, 0}, false, false, false, false, false, false, false},
        // clang-format on
    };
    for (const auto& c : cases) {
        RasterPipelineDesc d;
        d.specConstants.push_back({1, 2});
        Lumo::setRasterPipelineState(c.rp, d);
        EXPECT_EQ(d.blendWithTarget, c.blend) << c.what;
        EXPECT_EQ(d.cullFront, c.cull) << c.what;
        EXPECT_EQ(d.noDepthClip, c.noClip) << c.what;
        EXPECT_EQ(d.depthTest, c.test) << c.what;
        EXPECT_EQ(d.depthWrite, c.write) << c.what;
        EXPECT_EQ(d.alphaAccumulate, c.accumulate) << c.what;
        EXPECT_EQ(d.highColor, c.high) << c.what;
        EXPECT_TRUE(d.specConstants.empty());
        // The ubershader variant agrees with the specialised depth state.
        const uint32_t variant = Lumo::ubershaderVariant(c.rp.omL, c.rp.omH);
        EXPECT_EQ(variant, (c.test ? 1u : 0u) + (c.write ? 2u : 0u) + (c.accumulate ? 4u : 0u)) << c.what;
    }
}

TEST(RasterPipelineState, ThreadCountsForTheMachine) {
    const struct {
        uint32_t hardware, compile, pipeline;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 2, 2}, {12, 6, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(RasterShaderCache::compileThreadsFor(c.hardware), c.compile) << c.hardware;
        EXPECT_EQ(RasterShaderCache::pipelineThreadsFor(c.hardware), c.pipeline) << c.hardware;
    }
}

TEST(RasterPipelineState, KeysDifferInEveryByte) {
    const RenderParams a{1, 2, 3, 4, 0}, b{1, 2, 3, 4, 1};
    EXPECT_NE(Lumo::renderParamsDigest(a), Lumo::renderParamsDigest(b));
    EXPECT_EQ(Lumo::renderParamsDigest(a), Lumo::renderParamsDigest(RenderParams{1, 2, 3, 4, 0}));
}

using Lumo::RasterParams;

constexpr uint32_t kSize = 32;

// Combiner words: one cycle's colour (a, b, c, d) and alpha (a, b, c, d)
// selectors, in the second cycle's fields (one-cycle mode) or the first's.
RenderParams combiner2(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t aa, uint32_t ab, uint32_t ac,
                       uint32_t ad) {
    RenderParams rp;
    rp.ccL = a << 5 | c;
    rp.ccH = b << 24 | d << 6 | aa << 21 | ab << 3 | ac << 18 | ad;
    return rp;
}
void addCombiner1(RenderParams& rp, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t aa, uint32_t ab,
                  uint32_t ac, uint32_t ad) {
    rp.ccL |= a << 20 | c << 15 | aa << 12 | ac << 9;
    rp.ccH |= b << 28 | d << 15 | ab << 12 | ad << 9;
}

namespace ref = raster_reference;

// TMEM filled with bytes from a fixed generator, so that every format and
// palette reads varied texels.
ref::Tmem randomTmem() {
    ref::Tmem tmem;
    uint32_t x = 0x12345678u;
    for (uint32_t a = 0; a < 4096; a++) {
        x = x * 1664525u + 1013904223u;
        tmem.setByte(a, x >> 24);
    }
    return tmem;
}

Lumo::RasterTile makeTile(uint32_t fmt, uint32_t siz, uint32_t line, uint32_t tmem) {
    Lumo::RasterTile t{};
    t.fmt = fmt;
    t.siz = siz;
    t.line = line;
    t.tmem = tmem;
    t.lrs = t.lrt = 31 << 2;
    return t;
}

constexpr uint32_t filterBilinear = 2u << 12;
constexpr uint32_t filterAverage = 3u << 12;
constexpr uint32_t tlutRGBA16 = 2u << 14;
constexpr uint32_t tlutIA16 = 3u << 14;

// What a test draw samples and how: two tile records, one TMEM image, and
// either the quad's triangles or a rectangle with its texture steps.
struct Scene {
    std::vector<Lumo::RasterTile> tiles = std::vector<Lumo::RasterTile>(2, Lumo::RasterTile{});
    std::vector<uint32_t> tmem = std::vector<uint32_t>(1024, 0);
    // How each tile reaches its texture (parallel to `tiles`); a tile without
    // an entry, or a raw one, reads `tmem` through its slot of gTMEM.
    std::vector<ref::TileTexture> textures;
    // The slot of gTextures each tile's image takes (parallel to `textures`;
    // by default 1 + the tile's index). A slot past the arrays holds nothing.
    std::vector<uint32_t> slots;
    bool rectangle = false;
    float texStart[2] = {0.0f, 0.0f};
    float texStep[2] = {1.0f, 1.0f};
    uint32_t kindBits = 0;
    uint32_t fillColor = 0;
    uint32_t noiseSeed = 7;  // the frame count
    uint32_t tileCount = 2;  // RenderIndices::rdpTileCount: the mip levels with LOD on
    float primLOD[2] = {0.0f, 0.0f};
    float keyCenter[3] = {0.0f, 0.0f, 0.0f};
    float keyScale[3] = {0.0f, 0.0f, 0.0f};
    int32_t convertK[6] = {0, 0, 0, 0, 0, 0};
    // The triangles' space (the quad spans it) and the draw's transform: its
    // scale and its offset besides the half pixel.
    float resolution = float(kSize);
    float screenScale[2] = {1.0f, 1.0f};
    float screenShift[2] = {0.0f, 0.0f};
};

// A chroma key in a scene's record: centres, scales and widths per channel.
void setKey(Scene& scene, const std::array<uint32_t, 3>& centre, const std::array<uint32_t, 3>& scale,
            const std::array<uint32_t, 3>& width) {
    for (int c = 0; c < 3; c++) {
        scene.keyCenter[c] = float(centre[c]) / 255.0f;
        scene.keyScale[c] = float(scale[c] | width[c] << 8);
    }
}

constexpr uint32_t chromaKeyOn = 1u << 8;
constexpr uint32_t lodOn = 1u << 16;

// Four mip levels of an 8 x 8 RGBA16 texture, each at its own TMEM place,
// level l shifting the coordinates right by l.
std::vector<Lumo::RasterTile> mipTiles() {
    std::vector<Lumo::RasterTile> tiles;
    for (uint32_t level = 0; level < 4; level++) {
        Lumo::RasterTile t = makeTile(0, 2, 2, 64 * level);
        t.masks = t.maskt = 3;
        t.shifts = t.shiftt = level;
        tiles.push_back(t);
    }
    return tiles;
}

// The per-call record of a test draw: fixed colours, the primitive depth
// and the scene's key and convert values.
Lumo::RDPParams sceneRDPParams(const Scene& scene) {
    Lumo::RDPParams r{};
    const float prim[4] = {0.8f, 0.3f, 0.6f, 0.7f}, env[4] = {0.2f, 0.9f, 0.4f, 0.35f};
    const float blend[4] = {0.1f, 0.6f, 0.9f, 0.5f}, fog[4] = {0.7f, 0.7f, 0.2f, 0.45f};
    std::memcpy(r.primColor, prim, sizeof(prim));
    std::memcpy(r.envColor, env, sizeof(env));
    std::memcpy(r.blendColor, blend, sizeof(blend));
    std::memcpy(r.fogColor, fog, sizeof(fog));
    r.primDepth[0] = 0.5f;
    std::memcpy(r.primLOD, scene.primLOD, sizeof(r.primLOD));
    std::memcpy(r.keyCenter, scene.keyCenter, sizeof(r.keyCenter));
    std::memcpy(r.keyScale, scene.keyScale, sizeof(r.keyScale));
    std::memcpy(r.convertK, scene.convertK, sizeof(r.convertK));
    return r;
}

// The renderer's per-draw record of a test draw.
Lumo::RasterDraw sceneDraw(const Scene& scene) {
    Lumo::RasterDraw d{};
    d.resolution[0] = d.resolution[1] = scene.resolution;
    d.kind = (scene.rectangle ? Lumo::RasterKind::Rectangle : 0u) | scene.kindBits;
    const float rect[4] = {0.0f, 0.0f, float(kSize), float(kSize)};
    std::memcpy(d.rect, rect, sizeof(rect));
    d.fillColor = scene.fillColor;
    std::memcpy(d.texStart, scene.texStart, sizeof(d.texStart));
    std::memcpy(d.texStep, scene.texStep, sizeof(d.texStep));
    d.pixelOffset[0] = 1.0f / float(kSize);
    d.pixelOffset[1] = -1.0f / float(kSize);
    return d;
}

class RasterShaderCacheTest : public prism_test::GpuTest {
protected:
    void TearDown() override {
        cache.reset();
        library.reset();
        GpuTest::TearDown();
    }

    void makeCache(uint32_t compileThreads, uint32_t pipelineThreads) {
        if (library == nullptr) library = std::make_unique<Lumo::ShaderLibrary>(device.get());
        cache = std::make_unique<RasterShaderCache>(compileThreads, pipelineThreads);
        cache->setupUbershader(device.get(), prism::RenderShaderFormat::SPIRV, *library, {});
        cache->getUbershader()->waitForPipelineCreation();
    }

    // Waits (bounded) for the specialised shader of `rp`.
    const Lumo::SpecializedRasterShader* waitForShader(const RenderParams& rp) {
        for (int i = 0; i < 6000; i++) {
            if (const auto* s = cache->findShader(rp)) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }

    // Draws a screen-covering quad with varied vertex colours and texture
    // coordinates (or the scene's rectangle) over a cleared target with
    // `pipeline` and returns the target's texels.
    std::vector<uint8_t> draw(const prism::RenderPipeline* pipeline, const RenderParams& rp,
                              const Scene& scene = Scene()) {
        auto color = device->createTexture(
            prism::RenderTextureDesc::ColorTarget(kSize, kSize, prism::RenderFormat::R8G8B8A8_UNORM));
        auto depth =
            device->createTexture(prism::RenderTextureDesc::DepthTarget(kSize, kSize, prism::RenderFormat::D32_FLOAT));
        prism::RenderFramebufferDesc fbDesc;
        fbDesc.colorAttachments.push_back(color.get());
        fbDesc.depthAttachment = depth.get();
        auto framebuffer = device->createFramebuffer(fbDesc);

        // Triangles in target pixels, or a rectangle's unit-square corners
        // (y up) placed over the whole target by the transform.
        const float s = float(kSize);
        const float r = scene.resolution;
        const float positions[6][4] = {{0, 0, 0.5f, 1}, {r, 0, 0.5f, 1},  {0, r, 0.25f, 1},
                                       {r, 0, 0.5f, 1}, {r, r, 0.75f, 1}, {0, r, 0.25f, 1}};
        const float corners[6][4] = {{-1, 1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 0, 1},
                                     {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 0, 1}};
        const float colors[6][4] = {{1.0f, 0.2f, 0.1f, 0.9f}, {0.1f, 0.8f, 0.3f, 0.25f}, {0.3f, 0.4f, 1.0f, 0.6f},
                                    {0.5f, 0.5f, 0.0f, 0.1f}, {0.9f, 0.9f, 0.9f, 1.0f},  {0.0f, 0.1f, 0.7f, 0.4f}};
        const float t = 0.75f * s;
        const float texcoords[6][2] = {{-2, -3}, {t, 1}, {1, t}, {t, 1}, {t + 3, t - 2}, {1, t}};
        // The frame set as the framebuffer renderer fills it, for one draw:
        // instruction 0, call 0, its tiles from record 0.
        constexpr uint32_t storage = prism::RenderBufferFlag::STORAGE;
        constexpr uint32_t vertex = prism::RenderBufferFlag::VERTEX;
        const Lumo::FramebufferRenderer::FrameParams frame{scene.noiseSeed, 0, 1.0f};
        const Lumo::RDPParams rdp = sceneRDPParams(scene);
        const Lumo::FramebufferRenderer::RenderIndices indices{0, 0, 0, scene.tileCount, 0};
        const Lumo::RasterDraw drawRecord = sceneDraw(scene);
        TileTextures textures(*this, scene);
        std::unique_ptr<prism::RenderBuffer> buffers[] = {
            uploadBuffer(scene.rectangle ? corners : positions, sizeof(positions), vertex),
            uploadBuffer(colors, sizeof(colors), vertex),
            uploadBuffer(texcoords, sizeof(texcoords), vertex),
            uploadBuffer(scene.tiles.data(), scene.tiles.size() * sizeof(Lumo::RasterTile), storage),
            uploadBuffer(textures.gpuTiles.data(), textures.gpuTiles.size() * sizeof(Lumo::GPUTile), storage),
            uploadBuffer(&frame, sizeof(frame), prism::RenderBufferFlag::CONSTANT),
            uploadBuffer(&rdp, sizeof(rdp), storage),
            uploadBuffer(&indices, sizeof(indices), storage),
            uploadBuffer(&rp, sizeof(rp), storage),
            uploadBuffer(&drawRecord, sizeof(drawRecord), storage)};
        Lumo::FrameDescriptorSet frameSet(*library, false, device.get());
        const auto bind = [&](uint32_t binding, const prism::RenderBuffer* buffer, uint32_t stride) {
            const prism::RenderBufferStructuredView view{stride, 0};
            frameSet.set->setBuffer(frameSet.bindingIndex[binding], buffer, UINT64_MAX, &view);
        };
        namespace B = Lumo::RasterBinding;
        bind(B::Tiles, buffers[3].get(), sizeof(Lumo::RasterTile));
        bind(4, buffers[4].get(), sizeof(Lumo::GPUTile));
        frameSet.set->setBuffer(frameSet.FrParams, buffers[5].get(), sizeof(frame));
        bind(2, buffers[6].get(), sizeof(rdp));
        bind(5, buffers[7].get(), sizeof(indices));
        bind(6, buffers[8].get(), sizeof(rp));
        bind(B::Draws, buffers[9].get(), sizeof(drawRecord));
        Lumo::RasterUbershader* uber = cache->getUbershader();
        // The transform of a draw over the whole target: scale 1, the offset
        // half a pixel.
        const RasterParams params{
            0,
            {},
            {scene.screenScale[0], scene.screenScale[1]},
            {drawRecord.pixelOffset[0] + scene.screenShift[0], drawRecord.pixelOffset[1] + scene.screenShift[1]}};
        const prism::RenderVertexBufferView streams[] = {{buffers[0].get(), sizeof(positions)},
                                                         {buffers[2].get(), sizeof(texcoords)},
                                                         {buffers[1].get(), sizeof(colors)}};

        list->begin();
        textures.recordUploads(*list);
        const prism::RenderTextureBarrier targets[] = {{color.get(), prism::RenderTextureLayout::COLOR_WRITE},
                                                       {depth.get(), prism::RenderTextureLayout::DEPTH_WRITE}};
        list->barriers(prism::RenderBarrierStage::GRAPHICS, targets);
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, prism::RenderColor{0.2f, 0.4f, 0.6f, 0.8f});
        list->clearDepth(true, 0.6f);
        list->setViewports(prism::RenderViewport{0, 0, s, s, 0, 1});
        list->setScissors(prism::RenderRect{0, 0, int32_t(kSize), int32_t(kSize)});
        list->setPipeline(pipeline);
        list->setGraphicsPipelineLayout(uber->pipelineLayout.get());
        list->setGraphicsDescriptorSet(frameSet.set.get(), 0);
        list->setGraphicsDescriptorSet(textures.images.set.get(), 1);
        list->setGraphicsDescriptorSet(textures.tmem.set.get(), 2);
        list->setGraphicsPushConstants(0, &params);
        list->setVertexBuffers(0, streams);
        list->drawInstanced(6, 1, 0, 0);
        submitAndWait();
        std::vector<uint8_t> texels = readTexture(color.get());
        return texels;
    }

    // The ubershader's pixels and the specialised shader's for one record.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> drawBoth(const RenderParams& rp,
                                                                   const Scene& scene = Scene()) {
        cache->submit(rp);
        const Lumo::SpecializedRasterShader* special = waitForShader(rp);
        if (special == nullptr || special->pipeline == nullptr) {
            ADD_FAILURE() << "no specialised shader";
            return {};
        }
        const uint32_t variant = Lumo::ubershaderVariant(rp.omL, rp.omH);
        const auto* uber = cache->getUbershader()->getPipeline(variant & 1, variant & 2, variant & 4);
        return {draw(uber, rp, scene), draw(special->pipeline.get(), rp, scene)};
    }

    // A rectangle showing texel 0 of `tile` read from `image` (a scaled
    // one), point sampled and filtered, shows the model's texels.
    void expectImageSampled(const ref::TileTexture& image, const Lumo::RasterTile& tile);

    // A scene's textures in the two arrays as the framebuffer renderer binds
    // them: the TMEM image at slot 0 of gTMEM, each tile with an image of its
    // own at slot 1 + its index of gTextures, and the placeholders (a
    // transparent black texel, zero bytes) everywhere else; and the tiles'
    // GPUTile records naming them.
    struct TileTextures {
        TileTextures(RasterShaderCacheTest& test, const Scene& scene)
            : device(test.device.get()),
              slots(test.library->textureArrayUpperBound),
              images(device, slots, slots),
              tmem(device, slots, slots) {
            std::vector<uint8_t> bytes(4096);
            for (uint32_t a = 0; a < 4096; a++) bytes[a] = uint8_t(scene.tmem[a / 4] >> (a % 4 * 8));
            const prism::RenderTexture* tmemImage = add(bytes, 4096, 0, prism::RenderFormat::R8_UINT);
            const prism::RenderTexture* placeholder = add({0, 0, 0, 0}, 1, 1, prism::RenderFormat::R8G8B8A8_UNORM);
            const prism::RenderTexture* noBytes =
                add(std::vector<uint8_t>(4096, 0), 4096, 0, prism::RenderFormat::R8_UINT);
            for (uint32_t slot = 0; slot < slots; slot++) {
                set(images, slot, placeholder);
                set(tmem, slot, slot == 0 ? tmemImage : noBytes);
            }
            gpuTiles.resize(scene.tiles.size());
            for (size_t i = 0; i < gpuTiles.size(); i++) {
                Lumo::GPUTile& g = gpuTiles[i];
                g.flags = Lumo::FramebufferRenderer::tileRawTMEM;
                if (i >= scene.textures.size() || scene.textures[i].kind == ref::TileTexture::Kind::RawTMEM) continue;
                const ref::TileTexture& t = scene.textures[i];
                // A texture the cache lacks: slot 1, another tile's, and no dimensions.
                uint32_t slot = 1;
                if (t.width != 0) {
                    const auto bytesOf = [](const std::vector<ref::Texel>& image) {
                        std::vector<uint8_t> texels;
                        for (const ref::Texel& c : image) texels.insert(texels.end(), c.begin(), c.end());
                        return texels;
                    };
                    std::vector<std::vector<uint8_t>> lowerLevels;
                    for (const auto& level : t.lowerLevels) lowerLevels.push_back(bytesOf(level));
                    slot = i < scene.slots.size() ? scene.slots[i] : uint32_t(i) + 1;
                    const prism::RenderTexture* image =
                        add(bytesOf(t.image), t.width, t.height, prism::RenderFormat::R8G8B8A8_UNORM, lowerLevels);
                    if (slot < slots) set(images, slot, image);
                }
                g.textureIndex = slot;
                g.textureDimensions[0] = float(t.width);
                g.textureDimensions[1] = float(t.height);
                g.textureDimensions[2] = float(1 + t.lowerLevels.size());
                using FR = Lumo::FramebufferRenderer;
                const bool scaled = t.kind == ref::TileTexture::Kind::Scaled;
                g.flags = (scaled ? FR::tileFromTexture : 0u) | (t.framebuffer ? FR::tileFramebuffer : 0u) |
                          (t.lowerLevels.empty() ? 0u : FR::tileMipmaps) | (t.shiftHalf ? FR::tileShiftHalf : 0u);
                g.tcScale[0] = t.tcScale[0];
                g.tcScale[1] = t.tcScale[1];
                for (int axis = 0; axis < 2; axis++) {
                    g.texelShift[axis] = t.texelShift[axis];
                    g.texelMask[axis] = t.texelMask[axis];
                }
            }
        }

        // A texture of `bytes` (height 0: one-dimensional), uploaded by
        // recordUploads; `lowerLevels`: the bytes of its mip levels past the
        // first, each half the last.
        const prism::RenderTexture* add(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height,
                                        prism::RenderFormat format,
                                        const std::vector<std::vector<uint8_t>>& lowerLevels = {}) {
            const uint32_t levels = 1 + uint32_t(lowerLevels.size());
            textures.push_back(device->createTexture(
                height == 0 ? prism::RenderTextureDesc::Texture1D(width, 1, format)
                            : prism::RenderTextureDesc::Texture2D(width, height, levels, format)));
            for (uint32_t level = 0; level < levels; level++) {
                const std::vector<uint8_t>& data = level == 0 ? bytes : lowerLevels[level - 1];
                auto upload = device->createBuffer(prism::RenderBufferDesc::UploadBuffer(data.size()));
                std::memcpy(upload->map(), data.data(), data.size());
                upload->unmap();
                uploads.push_back({textures.back().get(), std::move(upload), level, std::max(width >> level, 1u),
                                   std::max(height >> level, 1u)});
            }
            return textures.back().get();
        }
        void set(Lumo::TextureArrayDescriptorSet& array, uint32_t slot, const prism::RenderTexture* texture) {
            array.set->setTexture(array.gTextures + slot, texture, prism::RenderTextureLayout::SHADER_READ);
        }
        void recordUploads(prism::RenderCommandList& list) {
            for (const auto& t : textures) {
                list.barriers(prism::RenderBarrierStage::COPY,
                              prism::RenderTextureBarrier{t.get(), prism::RenderTextureLayout::COPY_DEST});
            }
            for (const Upload& u : uploads) {
                const prism::RenderFormat format = u.texture->getDesc().format;
                list.copyTextureRegion(prism::RenderTextureCopyLocation::Subresource(u.texture, u.level),
                                       prism::RenderTextureCopyLocation::PlacedFootprint(
                                           u.buffer.get(), format, u.width, u.height, 1, u.width));
            }
            for (const auto& t : textures) {
                list.barriers(prism::RenderBarrierStage::GRAPHICS,
                              prism::RenderTextureBarrier{t.get(), prism::RenderTextureLayout::SHADER_READ});
            }
        }

        struct Upload {
            const prism::RenderTexture* texture;
            std::unique_ptr<prism::RenderBuffer> buffer;
            uint32_t level, width, height;
        };
        prism::RenderDevice* device;
        uint32_t slots;  // of each array: as many as the device allows
        std::vector<std::unique_ptr<prism::RenderTexture>> textures;
        std::vector<Upload> uploads;
        Lumo::TextureArrayDescriptorSet images;
        Lumo::TextureArrayDescriptorSet tmem;
        std::vector<Lumo::GPUTile> gpuTiles;
    };

    std::unique_ptr<Lumo::ShaderLibrary> library;
    std::unique_ptr<RasterShaderCache> cache;
};

TEST_F(RasterShaderCacheTest, UbershaderBuildsEveryVariantWithAnyThreadCount) {
    for (uint32_t threads : {1u, 3u, 12u}) {
        makeCache(1, threads);
        for (uint32_t k = 0; k < Lumo::RasterUbershader::variantCount; k++) {
            EXPECT_NE(cache->getUbershader()->getPipeline(k & 1, k & 2, k & 4), nullptr) << threads << " " << k;
        }
        cache->getUbershader()->waitForPipelineCreation();  // a second call does nothing
        cache.reset();
    }
}

TEST_F(RasterShaderCacheTest, SpecialisedShadersDrawTheUbershadersPixels) {
    makeCache(2, 2);
    struct Mode {
        const char* what;
        RenderParams rp;
        Scene scene;
        bool memoryKept = false;  // the draw leaves the cleared target as it is
    };
    std::vector<Mode> modes;
    auto add = [&](const char* what, RenderParams rp, uint32_t omL, uint32_t omH, uint32_t flags,
                   const Scene& scene = Scene()) {
        rp.omL = omL;
        rp.omH = omH;
        rp.flags = flags;
        modes.push_back({what, rp, scene, false});
    };
    // Triangles sampling a wrapped RGBA16 tile and a mirrored CI4 one.
    Scene textured;
    textured.tmem = randomTmem().words;
    textured.tiles[0] = makeTile(0, 2, 4, 3);
    textured.tiles[0].masks = textured.tiles[0].maskt = 3;
    textured.tiles[1] = makeTile(2, 0, 2, 4);
    textured.tiles[1].masks = textured.tiles[1].maskt = 2;
    textured.tiles[1].cms = textured.tiles[1].cmt = 1;
    textured.tiles[1].palette = 3;
    const uint32_t smooth = 1u << 3;
    const RenderParams shade = combiner2(15, 15, 31, 4, 7, 7, 7, 4);
    const RenderParams prim = combiner2(15, 15, 31, 3, 7, 7, 7, 3);
    const RenderParams lerp = combiner2(3, 5, 4, 5, 3, 7, 4, 7);       // (prim - env) * shade + env
    const RenderParams scaled = combiner2(4, 15, 12, 3, 6, 4, 10, 5);  // shade * env alpha + prim
    RenderParams twoCycle = combiner2(0, 5, 11, 5, 0, 7, 4, 7);        // (combined - env) * shade alpha + env
    addCombiner1(twoCycle, 3, 15, 4, 7, 3, 7, 4, 7);                   // prim * shade
    add("shade, flat", shade, 0, cycleOne, 0);
    add("shade, smooth", shade, 0, cycleOne, smooth);
    add("primitive", prim, 0, cycleOne, smooth);
    add("lerp", lerp, 0, cycleOne, smooth);
    add("scaled", scaled, 0, cycleOne, 0);
    add("two cycles", twoCycle, 0, cycleTwo, smooth);
    add("alpha blend", lerp, blender1(0, 0, 1, 0) | forceBlend, cycleOne, smooth);
    add("fog over memory", shade, blender1(3, 2, 1, 0) | forceBlend, cycleOne, smooth);
    add("memory over pixel", lerp, blender1(1, 0, 0, 0), cycleOne, smooth);
    add("two-cycle blend", twoCycle, blender2(0, 0, 1, 0) | forceBlend, cycleTwo, smooth);
    add("blend colour, no memory", shade, blender1(2, 1, 0, 0) | forceBlend, cycleOne, 0);
    add("depth tested and written", lerp, zCompare | zUpdate, cycleOne, smooth);
    add("alpha accumulates", shade, coverageWrap | blender1(0, 0, 1, 0) | forceBlend, cycleOne, smooth);
    add("copy mode", prim, zCompare | zUpdate, cycleCopy, smooth);
    add("alpha compare", shade, alphaThreshold, cycleOne, smooth);
    add("alpha compare, blended", lerp, alphaThreshold | blender1(0, 0, 1, 0) | forceBlend, cycleOne, smooth);
    const RenderParams texel0 = combiner2(1, 15, 4, 7, 1, 7, 4, 7);  // texel 0 times shade
    RenderParams texels = combiner2(0, 15, 4, 7, 0, 7, 4, 7);        // combined times shade
    addCombiner1(texels, 1, 2, 10, 2, 1, 2, 3, 2);                   // texels mixed by primitive alpha
    const RenderParams noise = combiner2(7, 15, 11, 4, 7, 7, 7, 4);  // noise times shade alpha plus shade
    add("texel 0, point", texel0, 0, cycleOne, smooth, textured);
    add("texel 0, bilinear", texel0, 0, cycleOne | filterBilinear, smooth, textured);
    add("texel 0, average", texel0, 0, cycleOne | filterAverage, 0, textured);
    add("both texels, palette", texels, 0, cycleTwo | filterBilinear | tlutRGBA16, smooth, textured);
    add("copy mode texels", texel0, alphaThreshold, cycleCopy, smooth, textured);
    add("noise", noise, 0, cycleOne, smooth, textured);
    add("dithered alpha compare", texel0, 3, cycleOne, smooth, textured);
    add("fog, then over memory", texels, blender1(3, 2, 0, 0) | blender2(0, 0, 1, 0) | forceBlend,
        cycleTwo | filterBilinear, smooth, textured);
    Scene keyed = textured;
    setKey(keyed, {30, 140, 220}, {4, 4, 4}, {600, 640, 560});
    keyed.convertK[4] = 0x1F0;
    keyed.convertK[5] = 0x0C0;
    add("chroma key", texel0, 0, cycleOne | chromaKeyOn, smooth, keyed);
    add("key and convert inputs", combiner2(1, 6, 6, 7, 1, 7, 7, 1), 0, cycleOne, smooth, keyed);
    add("K4 and K5 inputs", combiner2(1, 7, 15, 4, 1, 7, 7, 1), 0, cycleOne, smooth, keyed);
    Scene mips = textured;
    mips.tiles = mipTiles();
    mips.tileCount = 4;
    RenderParams lodLerp = combiner2(0, 15, 14, 1, 0, 7, 6, 1);  // combined * primitive LOD fraction + texel 0
    addCombiner1(lodLerp, 2, 1, 13, 1, 2, 1, 0, 1);              // texel 1 over texel 0 by the LOD fraction
    // Memory weighed 1 (its own alpha counts as 1, or one) is left as it is.
    add("memory by its own alpha", lerp, blender1(0, 0, 1, 1) | forceBlend, cycleOne, smooth);
    modes.back().memoryKept = true;
    add("the pixel by memory's alpha", lerp, blender1(1, 2, 0, 1) | forceBlend, cycleOne, smooth);
    add("memory added", lerp, blender1(0, 2, 1, 2) | forceBlend, cycleOne, smooth);
    modes.back().memoryKept = true;
    add("two cycles, both read memory", twoCycle, blender1(0, 0, 1, 0) | blender2(0, 2, 1, 0) | forceBlend, cycleTwo,
        smooth);
    add("mip levels by the footprint", lodLerp, 0, cycleTwo | lodOn | filterBilinear, smooth, mips);

    for (const Mode& m : modes) {
        cache->submit(m.rp);
    }
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.what);
        const Lumo::SpecializedRasterShader* special = waitForShader(m.rp);
        ASSERT_NE(special, nullptr);
        ASSERT_NE(special->pipeline, nullptr);
        const uint32_t variant = Lumo::ubershaderVariant(m.rp.omL, m.rp.omH);
        const auto* uber = cache->getUbershader()->getPipeline(variant & 1, variant & 2, variant & 4);
        const std::vector<uint8_t> expected = draw(uber, m.rp, m.scene);
        const std::vector<uint8_t> actual = draw(special->pipeline.get(), m.rp, m.scene);
        ASSERT_EQ(actual.size(), expected.size());
        size_t differing = 0;
        for (size_t i = 0; i < actual.size(); i++) differing += actual[i] != expected[i];
        EXPECT_EQ(differing, 0u);
        // The draw did something: the cleared colour is not left everywhere.
        size_t drawn = 0;
        for (size_t i = 0; i < actual.size(); i += 4) drawn += actual[i] != 51 || actual[i + 1] != 102;
        if (m.memoryKept) {
            EXPECT_EQ(drawn, 0u);
        } else {
            EXPECT_GT(drawn, 0u);
        }
    }
    EXPECT_EQ(cache->shaderCount(), modes.size());
}

TEST_F(RasterShaderCacheTest, EachKeyIsBuiltOnceUntilCleared) {
    makeCache(3, 1);
    const RenderParams a = combiner2(15, 15, 31, 4, 7, 7, 7, 4);
    RenderParams b = a;
    b.flags ^= 1;  // a flag the pipeline state ignores still makes a new key
    cache->submit(a);
    cache->submit(a);
    cache->submit(b);
    ASSERT_NE(waitForShader(a), nullptr);
    ASSERT_NE(waitForShader(b), nullptr);
    cache->discardQueue();
    EXPECT_EQ(cache->shaderCount(), 2u);
    EXPECT_NE(cache->findShader(a), cache->findShader(b));

    cache->submit(a);  // already built: not queued again
    cache->discardQueue();
    EXPECT_EQ(cache->shaderCount(), 2u);

    cache->clearShaders();
    EXPECT_EQ(cache->shaderCount(), 0u);
    EXPECT_EQ(cache->findShader(a), nullptr);
    cache->submit(a);
    EXPECT_NE(waitForShader(a), nullptr);
    EXPECT_EQ(cache->shaderCount(), 1u);
}

TEST_F(RasterShaderCacheTest, EndsWithRecordsStillQueued) {
    library = std::make_unique<Lumo::ShaderLibrary>(device.get());
    cache = std::make_unique<RasterShaderCache>(1, 1);
    cache->setupUbershader(device.get(), prism::RenderShaderFormat::SPIRV, *library, {});
    for (uint32_t i = 0; i < 64; i++) {
        RenderParams rp = combiner2(i & 15, 15, 31, 4, 7, 7, 7, 4);
        rp.flags = i << 8;
        cache->submit(rp);
    }
    cache.reset();  // stops after the current build, drops the rest
}

}  // namespace

// The threshold alpha compare against a model of the rule: a pixel is written
// only when its combined alpha, in 8-bit steps, is at least the blend colour's
// (0.5 in `draw`), in the ubershader and the specialised shader alike.
TEST_F(RasterShaderCacheTest, AlphaCompareKeepsPixelsAtOrAboveTheBlendAlpha) {
    makeCache(1, 1);
    const uint32_t smooth = 1u << 3;
    struct Case {
        const char* what;
        RenderParams rp;
        int expect;  // 1: every pixel drawn, 0: none, -1: by each pixel's alpha
    };
    Case cases[] = {
        {"shade alpha", combiner2(15, 15, 31, 4, 7, 7, 7, 4), -1},
        {"primitive alpha 0.7", combiner2(15, 15, 31, 4, 7, 7, 7, 3), 1},
        {"environment alpha 0.35", combiner2(15, 15, 31, 4, 7, 7, 7, 5), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.rp.omL = alphaThreshold;
        c.rp.omH = cycleOne;
        c.rp.flags = smooth;
        cache->submit(c.rp);
        const Lumo::SpecializedRasterShader* special = waitForShader(c.rp);
        ASSERT_NE(special, nullptr);
        const uint32_t variant = Lumo::ubershaderVariant(c.rp.omL, c.rp.omH);
        const prism::RenderPipeline* pipelines[] = {
            cache->getUbershader()->getPipeline(variant & 1, variant & 2, variant & 4), special->pipeline.get()};
        for (const prism::RenderPipeline* pipeline : pipelines) {
            const std::vector<uint8_t> texels = draw(pipeline, c.rp);
            size_t drawn = 0, kept = 0;
            for (size_t i = 0; i < texels.size(); i += 4) {
                const bool cleared =
                    texels[i] == 51 && texels[i + 1] == 102 && texels[i + 2] == 153 && texels[i + 3] == 204;
                if (cleared) {
                    kept++;
                } else {
                    drawn++;
                    EXPECT_GE(texels[i + 3], 128) << "pixel " << i / 4;
                }
            }
            if (c.expect == 1) {
                EXPECT_EQ(kept, 0u);
            } else if (c.expect == 0) {
                EXPECT_EQ(drawn, 0u);
            } else {
                EXPECT_GT(drawn, 0u);
                EXPECT_GT(kept, 0u);
            }
        }
    }
}

namespace {

// The pixels of a draw as RGBA8 texels, by render pixel.
ref::Texel pixelAt(const std::vector<uint8_t>& texels, uint32_t x, uint32_t y) {
    const size_t i = (size_t(y) * kSize + x) * 4;
    return {texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
}

// Counts the pixels that differ from `expected` by more than `tolerance` in
// a channel, and describes the first.
size_t countMismatches(const std::vector<uint8_t>& texels,
                       const std::function<ref::Texel(uint32_t, uint32_t)>& expected, int32_t tolerance,
                       std::string& first) {
    size_t bad = 0;
    for (uint32_t y = 0; y < kSize; y++) {
        for (uint32_t x = 0; x < kSize; x++) {
            const ref::Texel got = pixelAt(texels, x, y), want = expected(x, y);
            bool same = true;
            for (int c = 0; c < 4; c++) same = same && std::abs(got[c] - want[c]) <= tolerance;
            if (!same && bad++ == 0) {
                first = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": got " + std::to_string(got[0]) +
                        " " + std::to_string(got[1]) + " " + std::to_string(got[2]) + " " + std::to_string(got[3]) +
                        ", want " + std::to_string(want[0]) + " " + std::to_string(want[1]) + " " +
                        std::to_string(want[2]) + " " + std::to_string(want[3]);
            }
        }
    }
    return bad;
}

}  // namespace

// The coordinate (S10.5) of a rectangle's pixel x from its start and step.
int32_t rectangleCoordinate(float start, float step, uint32_t x) {
    return int32_t(std::floor((start + float(x) * step) * 32.0f));
}

// Expects every pixel of the ubershader's and of the specialised shader's
// draw (drawBoth) to be exactly `expected`'s.
void expectPixels(const std::pair<std::vector<uint8_t>, std::vector<uint8_t>>& drawn,
                  const std::function<ref::Texel(uint32_t, uint32_t)>& expected) {
    ASSERT_FALSE(drawn.first.empty());
    std::string first;
    EXPECT_EQ(countMismatches(drawn.first, expected, 0, first), 0u) << "ubershader " << first;
    EXPECT_EQ(countMismatches(drawn.second, expected, 0, first), 0u) << "specialised " << first;
}

// The texels a tile's coordinates reach on one axis once clamped or masked:
// the decoded image the texture cache makes of such a tile.
uint32_t tileExtent(uint32_t mask, uint32_t ul, uint32_t lr) {
    return mask != 0 ? 1u << std::min(mask, 10u) : (((lr >> 2) - (ul >> 2)) & 0x3FF) + 1;
}

// A rectangle whose colour and alpha are texel 0 (or texel 1 in two-cycle
// mode) shows exactly the model's texel at every pixel, in the ubershader and
// the specialised shader, for the tile rules: formats, palettes, shifts,
// clamps, wrap and mirror masks and the three filters, whether the tile reads
// its raw TMEM bytes or the texture cache's decoded image of them. Texture
// steps are binary fractions, so the model's coordinates are the program's.
TEST_F(RasterShaderCacheTest, TextureSamplingFollowsTheTileRules) {
    makeCache(2, 2);
    const ref::Tmem tmem = randomTmem();
    struct Case {
        const char* what;
        Lumo::RasterTile tile;
        uint32_t omH;  // filter and palette bits
        float start[2], step[2];
        bool texel1 = false;
    };
    auto tile = [](uint32_t fmt, uint32_t siz, uint32_t line, uint32_t tmemWord,
                   std::function<void(Lumo::RasterTile&)> edit = nullptr) {
        Lumo::RasterTile t = makeTile(fmt, siz, line, tmemWord);
        if (edit) edit(t);
        return t;
    };
    const std::vector<Case> tileCases = {
        {"RGBA16 point, no mask clamps", tile(0, 2, 4, 3), 0, {-3, -2}, {1, 1}},
        {"RGBA16 wraps at a mask of 8", tile(0, 2, 4, 3, [](auto& t) { t.masks = t.maskt = 3; }), 0, {0, 0}, {1, 1}},
        {"RGBA16 mirrors at negative coordinates",
         tile(0, 2, 4, 3, [](auto& t) { t.masks = t.maskt = 2, t.cms = t.cmt = 1; }),
         0,
         {-5.5f, -3.25f},
         {0.75f, 1.5f}},
        {"clamp inside the tile's corners",
         tile(0, 2, 4, 3, [](auto& t) { t.uls = 2 << 2, t.lrs = 9 << 2, t.ult = 1 << 2, t.lrt = 6 << 2; }),
         0,
         {-4, -4},
         {1, 1}},
        {"clamp, then a mask",
         tile(0, 2, 4, 3, [](auto& t) { t.cms = t.cmt = 2, t.masks = t.maskt = 2, t.lrs = t.lrt = 10 << 2; }),
         0,
         {-2, -2},
         {1, 1}},
        {"shift right by one and left by one",
         tile(0, 2, 4, 3, [](auto& t) { t.shifts = 1, t.shiftt = 15, t.masks = t.maskt = 4; }),
         0,
         {0, 0},
         {1, 0.5f}},
        {"I4", tile(4, 0, 2, 8, [](auto& t) { t.masks = t.maskt = 5; }), 0, {0, 0}, {1, 1}},
        {"IA4", tile(3, 0, 2, 8, [](auto& t) { t.masks = t.maskt = 5; }), 0, {0, 0}, {1, 1}},
        {"I8", tile(4, 1, 4, 9, [](auto& t) { t.masks = t.maskt = 5; }), 0, {0, 0}, {1, 1}},
        {"IA8", tile(3, 1, 4, 9, [](auto& t) { t.masks = t.maskt = 5; }), 0, {0, 0}, {1, 1}},
        {"IA16", tile(3, 2, 8, 0, [](auto& t) { t.masks = t.maskt = 5; }), 0, {0, 0}, {1, 1}},
        {"RGBA32 halves in both TMEM halves",
         tile(0, 3, 8, 16, [](auto& t) { t.masks = t.maskt = 5; }),
         0,
         {0, 0},
         {1, 1}},
        {"CI4 through an RGBA16 palette",
         tile(2, 0, 2, 4, [](auto& t) { t.palette = 5, t.masks = t.maskt = 5; }),
         tlutRGBA16,
         {0, 0},
         {1, 1}},
        {"CI8 through an IA16 palette",
         tile(2, 1, 4, 40, [](auto& t) { t.masks = t.maskt = 5; }),
         tlutIA16,
         {0, 0},
         {1, 1}},
        {"CI4 without a palette", tile(2, 0, 2, 4, [](auto& t) { t.palette = 9; }), 0, {0, 0}, {1, 1}},
        {"YUV is black", tile(1, 2, 4, 0), 0, {0, 0}, {1, 1}},
        {"three-point bilinear",
         tile(0, 2, 4, 3, [](auto& t) { t.masks = t.maskt = 3; }),
         filterBilinear,
         {-1.09375f, 0.40625f},
         {0.28125f, 0.34375f}},
        {"bilinear against a clamped edge",
         tile(3, 1, 4, 9, [](auto& t) { t.lrs = t.lrt = 5 << 2; }),
         filterBilinear,
         {-1.5f, -0.75f},
         {0.375f, 0.3125f}},
        {"average at texel middles, bilinear elsewhere",
         tile(0, 2, 4, 3, [](auto& t) { t.masks = t.maskt = 3; }),
         filterAverage,
         {0.5f, 0.5f},
         {0.5f, 1}},
        {"texel 1 in two-cycle mode",
         tile(3, 2, 8, 0, [](auto& t) { t.masks = t.maskt = 4; }),
         0,
         {1, 2},
         {1, 1},
         true},
    };
    std::vector<std::pair<Case, bool>> cases;
    for (const Case& c : tileCases) {
        cases.push_back({c, false});
        cases.push_back({c, true});
    }
    for (const auto& [c, decoded] : cases) {
        SCOPED_TRACE(std::string(c.what) + (decoded ? ", decoded image" : ", raw TMEM"));
        Scene scene;
        scene.tmem = tmem.words;
        scene.rectangle = true;
        std::memcpy(scene.texStart, c.start, sizeof(c.start));
        std::memcpy(scene.texStep, c.step, sizeof(c.step));
        RenderParams rp = combiner2(15, 15, 31, 1, 7, 7, 7, 1);
        rp.omH = c.omH;
        Lumo::RasterTile sampled = c.tile;
        if (c.texel1) {
            // Texel 0 from a tile that would show if it were used.
            rp = combiner2(15, 15, 31, 2, 7, 7, 7, 2);
            addCombiner1(rp, 15, 15, 31, 1, 7, 7, 7, 1);
            rp.omH |= cycleTwo;
            scene.tiles[0] = makeTile(0, 2, 4, 100);
            scene.tiles[1] = c.tile;
        } else {
            scene.tiles[0] = c.tile;
        }
        const uint32_t filter = (c.omH >> 12) & 3, tlut = (c.omH >> 14) & 3;
        ref::TileTexture texture;
        texture.tmem = &tmem;
        if (decoded) {
            for (const Lumo::RasterTile& t : scene.tiles) {
                scene.textures.push_back(ref::decodedTexture(tmem, t, tlut, tileExtent(t.masks, t.uls, t.lrs),
                                                             tileExtent(t.maskt, t.ult, t.lrt)));
            }
            texture = scene.textures[c.texel1 ? 1 : 0];
        }
        expectPixels(drawBoth(rp, scene), [&](uint32_t x, uint32_t y) {
            return ref::sample(texture, sampled, rectangleCoordinate(c.start[0], c.step[0], x),
                               rectangleCoordinate(c.start[1], c.step[1], y), filter, tlut);
        });
    }
}

void RasterShaderCacheTest::expectImageSampled(const ref::TileTexture& image, const Lumo::RasterTile& tile) {
    for (const uint32_t omH : {0u, filterBilinear}) {
        SCOPED_TRACE(omH == 0 ? "point" : "bilinear");
        Scene scene;
        scene.rectangle = true;
        scene.texStart[0] = -1.25f;
        scene.texStart[1] = 0.5f;
        scene.texStep[0] = 0.375f;
        scene.texStep[1] = 0.3125f;
        scene.tiles[0] = tile;
        scene.textures = {image};
        RenderParams rp = combiner2(15, 15, 31, 1, 7, 7, 7, 1);
        rp.omH = omH;
        expectPixels(drawBoth(rp, scene), [&](uint32_t x, uint32_t y) {
            return ref::sample(image, tile, rectangleCoordinate(scene.texStart[0], scene.texStep[0], x),
                               rectangleCoordinate(scene.texStart[1], scene.texStep[1], y), (omH >> 12) & 3, 0);
        });
    }
}

// A replacement or a framebuffer tile copy, an image of another size than the
// tile, is sampled at each texel's middle scaled by the tile's tcScale, then
// filtered as the tile's own texels would be.
TEST_F(RasterShaderCacheTest, ScaledImagesAreSampledAtTexelMiddles) {
    makeCache(1, 1);
    const ref::Tmem tmem = randomTmem();
    ref::TileTexture image;
    image.kind = ref::TileTexture::Kind::Scaled;
    image.width = 16;
    image.height = 12;
    image.tcScale[0] = 2.0f;
    image.tcScale[1] = 1.5f;
    for (uint32_t i = 0; i < image.width * image.height; i++) {
        image.image.push_back({int32_t(tmem.byte(4 * i)), int32_t(tmem.byte(4 * i + 1)), int32_t(tmem.byte(4 * i + 2)),
                               int32_t(tmem.byte(4 * i + 3))});
    }
    Lumo::RasterTile tile = makeTile(0, 2, 4, 3);
    tile.masks = tile.maskt = 3;
    expectImageSampled(image, tile);
}

// Texels of an image of that size from a fixed generator.
std::vector<ref::Texel> randomImage(uint32_t width, uint32_t height, uint32_t seed) {
    std::vector<ref::Texel> image;
    uint32_t x = seed;
    for (uint32_t i = 0; i < width * height; i++) {
        ref::Texel t;
        for (int32_t& c : t) {
            x = x * 1664525u + 1013904223u;
            c = int32_t(x >> 24);
        }
        image.push_back(t);
    }
    return image;
}

// How a replacement and a framebuffer tile copy are read besides their
// scale: a replacement with a half-texel shift under each tile texel's
// corner, one with mip levels in the level nearest the tile's texel size (at
// most its last), a copy through its texel mask and shift; point sampled and
// filtered, against the model.
TEST_F(RasterShaderCacheTest, ReplacementsAndTileCopiesFollowTheirRecords) {
    makeCache(1, 1);
    struct Case {
        const char* what;
        uint32_t width, height;
        float tcScale[2];
        bool framebuffer = false, shiftHalf = false;
        uint32_t lowerLevels = 0;
        int32_t texelShift[2] = {0, 0};
        int32_t texelMask[2] = {-1, -1};
    };
    const Case cases[] = {
        {"replacement shifted by half a texel", 16, 12, {2.0f, 1.5f}, false, true},
        {"four times the size in level 2 of 3", 32, 32, {4.0f, 4.0f}, false, false, 2},
        {"two and a half times the size in level 1", 20, 20, {2.5f, 2.5f}, false, false, 3},
        {"the smaller scale picks the level", 64, 16, {8.0f, 2.0f}, false, false, 3},
        {"eight times the size in the last of 2 levels", 64, 64, {8.0f, 8.0f}, false, false, 1},
        {"under twice the size in level 0", 12, 12, {1.5f, 1.5f}, false, false, 2},
        {"levels and the half-texel shift", 32, 32, {4.0f, 4.0f}, false, true, 2},
        {"tile copy: every second texel from the first", 8, 8, {1.0f, 1.0f}, true, false, 0, {1, 0}, {-2, -1}},
        {"tile copy: every fourth texel, a half-texel flag unread",
         16,
         8,
         {2.0f, 1.0f},
         true,
         true,
         0,
         {3, 0},
         {-4, -1}},
    };
    Lumo::RasterTile tile = makeTile(0, 2, 4, 3);
    tile.masks = tile.maskt = 3;
    for (const Case& c : cases) {
        ref::TileTexture image;
        image.kind = ref::TileTexture::Kind::Scaled;
        image.width = c.width;
        image.height = c.height;
        image.tcScale[0] = c.tcScale[0];
        image.tcScale[1] = c.tcScale[1];
        image.framebuffer = c.framebuffer;
        image.shiftHalf = c.shiftHalf;
        std::copy_n(c.texelShift, 2, image.texelShift);
        std::copy_n(c.texelMask, 2, image.texelMask);
        image.image = randomImage(c.width, c.height, 11);
        for (uint32_t level = 1; level <= c.lowerLevels; level++) {
            image.lowerLevels.push_back(
                randomImage(std::max(c.width >> level, 1u), std::max(c.height >> level, 1u), 11 + level));
        }
        SCOPED_TRACE(c.what);
        expectImageSampled(image, tile);
    }
}

// A tile whose texture the cache did not have (its record names slot 0 of
// the cache and no dimensions) samples transparent black, not the image of
// the slot it names.
TEST_F(RasterShaderCacheTest, ATileWithoutItsTextureSamplesTransparentBlack) {
    makeCache(1, 1);
    const ref::Tmem tmem = randomTmem();
    Scene scene;
    scene.rectangle = true;
    scene.tiles[0] = makeTile(0, 2, 4, 3);
    scene.tiles[1] = makeTile(0, 2, 4, 40);
    scene.textures = {ref::decodedTexture(tmem, scene.tiles[0], 0, 32, 32), ref::TileTexture{}};
    scene.textures[1].kind = ref::TileTexture::Kind::Decoded;  // with no image
    RenderParams rp = combiner2(15, 15, 31, 0, 7, 7, 7, 0);    // the combined texel 1
    addCombiner1(rp, 15, 15, 31, 2, 7, 7, 7, 2);
    rp.omH = cycleTwo;
    expectPixels(drawBoth(rp, scene), [](uint32_t, uint32_t) { return ref::Texel{0, 0, 0, 0}; });
}

// The texture arrays hold as many slots as the device allows past the other
// bindings of the raster programs (lavapipe: more than 16 without descriptor
// indexing): a texture in slot 16 and in the last slot is sampled as it is,
// and a slot past the arrays samples transparent black, not another slot's
// image.
TEST_F(RasterShaderCacheTest, EverySlotOfTheArraysIsSampled) {
    makeCache(1, 1);
    const uint32_t bound = library->textureArrayUpperBound;
    if (!device->getCapabilities().descriptorIndexing) {
        EXPECT_GT(bound, 17u);
        EXPECT_EQ(cache->textureSlots(), bound);
    }
    const ref::Tmem tmem = randomTmem();
    const Lumo::RasterTile tile = makeTile(0, 2, 4, 3);
    for (const uint32_t slot : {16u, bound - 1, bound}) {
        SCOPED_TRACE(slot);
        Scene scene;
        scene.rectangle = true;
        scene.tiles[0] = tile;
        scene.textures = {ref::decodedTexture(tmem, tile, 0, 32, 32)};
        scene.slots = {slot};
        RenderParams rp = combiner2(15, 15, 31, 1, 7, 7, 7, 1);
        rp.omH = cycleOne;
        expectPixels(drawBoth(rp, scene), [&](uint32_t x, uint32_t y) {
            if (slot >= bound) return ref::Texel{0, 0, 0, 0};
            return ref::sample(scene.textures[0], tile, rectangleCoordinate(0, 1, x), rectangleCoordinate(0, 1, y), 0,
                               0);
        });
    }
}

// Rectangles through the combiner, the blender, copy and fill mode, the noise
// input and the dithered alpha compare, against the CPU model (colours within
// one 8-bit step where the programs compute in floating point).
TEST_F(RasterShaderCacheTest, DrawModesMatchTheReference) {
    makeCache(2, 2);
    const ref::Tmem tmem = randomTmem();
    Scene scene;
    scene.tmem = tmem.words;
    scene.rectangle = true;
    scene.tiles[0] = makeTile(0, 2, 4, 3);
    scene.tiles[0].masks = scene.tiles[0].maskt = 3;
    scene.tiles[1] = makeTile(3, 2, 8, 0);
    scene.tiles[1].masks = scene.tiles[1].maskt = 4;
    // A key window around grey with a soft edge 64 steps wide, and the
    // convert values K4 = -16 and K5 = 192 (as set: 9 bits).
    const std::array<uint32_t, 3> keyCentre{30, 140, 220}, keyScale{4, 4, 4}, keyWidth{600, 640, 560};
    setKey(scene, keyCentre, keyScale, keyWidth);
    scene.convertK[4] = 0x1F0;
    scene.convertK[5] = 0x0C0;
    const ref::Color prim{0.8f, 0.3f, 0.6f, 0.7f}, env{0.2f, 0.9f, 0.4f, 0.35f};
    const ref::Color blend = ref::toColor({26, 153, 230, 128}), fog = ref::toColor({179, 179, 51, 115});
    const ref::Color clear{0.2f, 0.4f, 0.6f, 0.8f};
    const ref::Texel cleared{51, 102, 153, 204};
    auto inputs = [&](uint32_t x, uint32_t y) {
        ref::CombinerInputs in{};
        in.texel0 = ref::toColor(ref::sample(tmem, scene.tiles[0], int32_t(x) * 32, int32_t(y) * 32, 0, 0));
        in.texel1 = ref::toColor(ref::sample(tmem, scene.tiles[1], int32_t(x) * 32, int32_t(y) * 32, 0, 0));
        in.prim = prim;
        in.env = env;
        in.noise = float(ref::pixelNoise(x, y, scene.noiseSeed) >> 24) / 255.0f;
        for (int c = 0; c < 3; c++) {
            in.keyCenter[c] = float(keyCentre[c]) / 255.0f;
            in.keyScale[c] = float(keyScale[c]) / 255.0f;
        }
        in.k4 = scene.convertK[4];
        in.k5 = scene.convertK[5];
        return in;
    };
    auto mix = [](const ref::Color& a, const ref::Color& b, float w) {
        return ref::Color{a[0] * w + b[0] * (1 - w), a[1] * w + b[1] * (1 - w), a[2] * w + b[2] * (1 - w), b[3]};
    };
    struct Case {
        const char* what;
        RenderParams rp;
        Scene scene;
        int32_t tolerance;
        std::function<ref::Texel(uint32_t, uint32_t)> expected;
    };
    std::vector<Case> cases;
    {
        const uint32_t sel[8] = {1, 15, 3, 7, 1, 7, 3, 7};  // texel 0 times primitive
        RenderParams rp = combiner2(1, 15, 3, 7, 1, 7, 3, 7);
        cases.push_back({"texel 0 times primitive", rp, scene, 1,
                         [&, sel](uint32_t x, uint32_t y) { return ref::toTexel(ref::combine(sel, inputs(x, y))); }});
    }
    {
        const uint32_t first[8] = {1, 2, 10, 2, 1, 2, 3, 2};   // texels mixed by primitive alpha
        const uint32_t second[8] = {0, 15, 5, 7, 0, 7, 5, 7};  // times environment
        RenderParams rp = combiner2(0, 15, 5, 7, 0, 7, 5, 7);
        addCombiner1(rp, 1, 2, 10, 2, 1, 2, 3, 2);
        rp.omH = cycleTwo;
        cases.push_back({"two cycles over both texels", rp, scene, 1, [&, first, second](uint32_t x, uint32_t y) {
                             ref::CombinerInputs in = inputs(x, y);
                             in.combined = ref::combine(first, in);
                             return ref::toTexel(ref::combine(second, in));
                         }});
    }
    {
        const uint32_t sel[8] = {3, 6, 6, 5, 3, 7, 7, 3};  // (primitive - key centre) * key scale + environment
        cases.push_back({"key centre and scale as inputs", combiner2(3, 6, 6, 5, 3, 7, 7, 3), scene, 1,
                         [&, sel](uint32_t x, uint32_t y) { return ref::toTexel(ref::combine(sel, inputs(x, y))); }});
    }
    {
        const uint32_t sel[8] = {1, 7, 15, 3, 1, 7, 7, 1};  // (texel 0 - K4) * K5 + primitive
        cases.push_back({"K4 and K5 as inputs", combiner2(1, 7, 15, 3, 1, 7, 7, 1), scene, 1,
                         [&, sel](uint32_t x, uint32_t y) { return ref::toTexel(ref::combine(sel, inputs(x, y))); }});
    }
    {
        RenderParams rp = combiner2(15, 15, 31, 1, 7, 7, 7, 1);  // texel 0
        rp.omH = cycleOne | chromaKeyOn;
        // The window keys some texels wholly, some partly, and leaves some.
        size_t keyed = 0, soft = 0, kept = 0;
        for (uint32_t y = 0; y < kSize; y++) {
            for (uint32_t x = 0; x < kSize; x++) {
                const float key =
                    ref::chromaKey(ref::sample(tmem, scene.tiles[0], int32_t(x) * 32, int32_t(y) * 32, 0, 0), keyCentre,
                                   keyScale, keyWidth);
                (key >= 1.0f ? keyed : key > 0.0f ? soft : kept)++;
            }
        }
        EXPECT_GT(keyed, 0u);
        EXPECT_GT(soft, 0u);
        EXPECT_GT(kept, 0u);
        cases.push_back({"chroma key", rp, scene, 1, [&](uint32_t x, uint32_t y) {
                             const ref::Texel t =
                                 ref::sample(tmem, scene.tiles[0], int32_t(x) * 32, int32_t(y) * 32, 0, 0);
                             const float key = ref::chromaKey(t, keyCentre, keyScale, keyWidth);
                             if (key >= 1.0f) return cleared;
                             ref::Color c = ref::toColor(t);
                             c[3] *= 1.0f - key;
                             return ref::toTexel(c);
                         }});
    }
    {
        // Texel 1 over texel 0 by the LOD fraction, then as it is.
        const uint32_t lerp[8] = {2, 1, 13, 1, 2, 1, 0, 1};
        RenderParams rp = combiner2(15, 15, 31, 0, 7, 7, 7, 0);
        addCombiner1(rp, 2, 1, 13, 1, 2, 1, 0, 1);
        rp.omH = cycleTwo | lodOn;
        Scene mips = scene;
        mips.tiles = mipTiles();
        mips.tileCount = 4;
        const struct {
            const char* what;
            float step[2];
        } footprints[] = {{"LOD: magnified, level 0", {0.5f, 0.25f}},
                          {"LOD: level 1 a quarter on", {2.5f, 1.0f}},
                          {"LOD: level 2 exactly", {1.0f, 4.0f}},
                          {"LOD: level 2 three quarters on", {3.0f, 7.0f}},
                          {"LOD: past the last level", {16.0f, 3.0f}}};
        for (const auto& f : footprints) {
            std::memcpy(mips.texStep, f.step, sizeof(f.step));
            const std::vector<Lumo::RasterTile> tiles = mips.tiles;
            const float sx = f.step[0], sy = f.step[1];
            cases.push_back({f.what, rp, mips, 1, [&, tiles, sx, sy, lerp](uint32_t x, uint32_t y) {
                                 const ref::MipLevel m = ref::mipLevel(std::max(sx, sy), 4);
                                 const int32_t s = int32_t(std::floor(float(x) * sx * 32.0f));
                                 const int32_t t = int32_t(std::floor(float(y) * sy * 32.0f));
                                 ref::CombinerInputs in = inputs(x, y);
                                 in.texel0 = ref::toColor(ref::sample(tmem, tiles[m.level], s, t, 0, 0));
                                 in.texel1 =
                                     ref::toColor(ref::sample(tmem, tiles[std::min(m.level + 1, 3u)], s, t, 0, 0));
                                 in.lodFrac = m.frac;
                                 return ref::toTexel(ref::combine(lerp, in));
                             }});
        }
    }
    {
        const uint32_t sel[8] = {6, 15, 14, 7, 6, 7, 6, 7};  // the primitive LOD fraction
        Scene lod = scene;
        lod.primLOD[0] = 0x60 / 256.0f;  // as the rasteriser state holds it
        cases.push_back(
            {"primitive LOD fraction", combiner2(6, 15, 14, 7, 6, 7, 6, 7), lod, 0, [&, sel](uint32_t x, uint32_t y) {
                 ref::CombinerInputs in = inputs(x, y);
                 in.primLODFrac = 0x60 / 255.0f;
                 return ref::toTexel(ref::combine(sel, in));
             }});
    }
    {
        RenderParams rp = combiner2(7, 15, 7, 7, 7, 7, 7, 0);  // noise times combined alpha
        addCombiner1(rp, 15, 15, 31, 7, 7, 7, 7, 6);           // alpha one
        rp.omH = cycleTwo;
        cases.push_back({"noise", rp, scene, 0, [&](uint32_t x, uint32_t y) {
                             const float n = inputs(x, y).noise;
                             return ref::toTexel({n, n, n, 1.0f});
                         }});
    }
    {
        RenderParams rp = combiner2(15, 15, 31, 3, 7, 7, 7, 3);
        addCombiner1(rp, 15, 15, 31, 3, 7, 7, 7, 3);
        rp.omL = blender1(3, 1, 0, 0) | blender2(0, 0, 0, 0);  // fog by fog alpha, then the pixel
        rp.omH = cycleTwo;
        cases.push_back({"fog in the first blender cycle", rp, scene, 1,
                         [&](uint32_t, uint32_t) { return ref::toTexel(mix(fog, prim, fog[3])); }});
    }
    {
        RenderParams rp = combiner2(15, 15, 31, 3, 7, 7, 7, 3);
        rp.omL = blender1(2, 1, 0, 0) | forceBlend;
        cases.push_back({"forced blend of the blend colour, no memory", rp, scene, 1,
                         [&](uint32_t, uint32_t) { return ref::toTexel(mix(blend, prim, fog[3])); }});
    }
    {
        RenderParams rp = combiner2(15, 15, 31, 3, 7, 7, 7, 3);
        rp.omL = blender1(0, 0, 1, 0) | forceBlend;
        cases.push_back({"pixel over memory by its alpha", rp, scene, 1, [&](uint32_t, uint32_t) {
                             // The target's alpha is the pixel's.
                             ref::Color c = mix(prim, clear, prim[3]);
                             c[3] = prim[3];
                             return ref::toTexel(c);
                         }});
    }
    {
        // The blender's other weights and two cycles reading memory, over
        // the cleared target, with the primitive colour as the pixel.
        RenderParams one = combiner2(15, 15, 31, 3, 7, 7, 7, 3);
        RenderParams two = one;
        addCombiner1(two, 15, 15, 31, 3, 7, 7, 7, 3);
        const struct {
            const char* what;
            RenderParams rp;
            uint32_t omL, omH;
        } blends[] = {
            {"memory by its own alpha", one, blender1(0, 0, 1, 1) | forceBlend, cycleOne},
            {"memory by fog alpha, the blend colour by memory's alpha", one, blender1(1, 1, 2, 1) | forceBlend,
             cycleOne},
            {"memory added", one, blender1(0, 0, 1, 2) | forceBlend, cycleOne},
            {"the first of two cycles reads memory", two, blender1(0, 0, 1, 0) | blender2(0, 1, 3, 0) | forceBlend,
             cycleTwo},
            {"both cycles read memory", two, blender1(0, 0, 1, 0) | blender2(0, 1, 1, 0) | forceBlend, cycleTwo},
            {"pixel over memory, alpha accumulates", one, blender1(0, 0, 1, 0) | forceBlend | coverageWrap, cycleOne},
        };
        for (const auto& b : blends) {
            RenderParams rp = b.rp;
            rp.omL = b.omL;
            rp.omH = b.omH;
            cases.push_back({b.what, rp, scene, 1, [&, rp](uint32_t, uint32_t) {
                                 ref::BlendInputs in;
                                 in.combined = prim;
                                 in.memory = clear;
                                 in.blend = blend;
                                 in.fog = fog;
                                 return ref::toTexel(ref::blendPixel(rp.omL, rp.omH, in));
                             }});
        }
    }
    {
        RenderParams rp = combiner2(15, 15, 31, 3, 7, 7, 7, 3);
        rp.omL = alphaThreshold;
        rp.omH = cycleCopy | filterBilinear;
        cases.push_back({"copy writes texel 0 where its alpha is set", rp, scene, 0, [&](uint32_t x, uint32_t y) {
                             const ref::Texel t =
                                 ref::sample(tmem, scene.tiles[0], int32_t(x) * 32, int32_t(y) * 32, 0, 0);
                             return t[3] == 0 ? cleared : t;
                         }});
    }
    {
        RenderParams rp;
        rp.omH = cycleFill;
        Scene fill = scene;
        fill.fillColor = 0xF80107C1u;
        cases.push_back({"fill, 16-bit pixels", rp, fill, 0,
                         [](uint32_t x, uint32_t) { return ref::fill(0xF80107C1u, false, x); }});
        fill.fillColor = 0x11223344u;
        fill.kindBits = Lumo::RasterKind::Framebuffer32;
        cases.push_back(
            {"fill, 32-bit pixels", rp, fill, 0, [](uint32_t x, uint32_t) { return ref::fill(0x11223344u, true, x); }});
    }
    {
        RenderParams rp = combiner2(15, 15, 31, 5, 7, 7, 7, 5);
        rp.omL = 3;  // dithered alpha compare
        cases.push_back({"dithered alpha compare", rp, scene, 1, [&](uint32_t x, uint32_t y) {
                             const uint32_t threshold = (ref::pixelNoise(x, y, scene.noiseSeed) >> 8) & 0xFF;
                             return 89 >= threshold ? ref::toTexel(env) : cleared;
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [uber, special] = drawBoth(c.rp, c.scene);
        ASSERT_FALSE(uber.empty());
        std::string first;
        EXPECT_EQ(countMismatches(uber, c.expected, c.tolerance, first), 0u) << "ubershader " << first;
        EXPECT_EQ(countMismatches(special, c.expected, c.tolerance, first), 0u) << "specialised " << first;
    }
}

// The vertex program places a draw by its transform: triangle positions are
// console pixels over the viewport whatever its size in render pixels, and
// rectangles are unit-square corners; then screenScale and screenOffset (less
// the half pixel it carries) in clip space, y up. Pixels are covered by their
// centres, in the ubershader and the specialised shader alike.
TEST_F(RasterShaderCacheTest, TheTransformPlacesTheDraw) {
    makeCache(1, 1);
    RenderParams rp = combiner2(15, 15, 31, 3, 7, 7, 7, 3);  // the primitive colour
    rp.flags = 1u << 3;
    const struct {
        const char* what;
        bool rectangle;
        float resolution, scale[2], shift[2];
        uint32_t left, top, right, bottom;  // the covered pixels, ends exclusive
    } cases[] = {
        {"console pixels at twice the scale", false, kSize / 2.0f, {1, 1}, {0, 0}, 0, 0, kSize, kSize},
        {"scaled to the lower right quarter", false, float(kSize), {0.5f, 0.5f}, {0.5f, -0.5f}, 16, 16, 32, 32},
        {"a rectangle in the upper left", true, float(kSize), {0.5f, 0.25f}, {-0.5f, 0.75f}, 0, 0, 16, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.rectangle = c.rectangle;
        scene.resolution = c.resolution;
        std::memcpy(scene.screenScale, c.scale, sizeof(c.scale));
        std::memcpy(scene.screenShift, c.shift, sizeof(c.shift));
        const auto [uber, special] = drawBoth(rp, scene);
        ASSERT_FALSE(uber.empty());
        auto expected = [&](uint32_t x, uint32_t y) {
            const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
            return inside ? ref::toTexel({0.8f, 0.3f, 0.6f, 0.7f}) : ref::Texel{51, 102, 153, 204};
        };
        // (The colour within one 8-bit step: 0.3 lies halfway between two.)
        std::string first;
        EXPECT_EQ(countMismatches(uber, expected, 1, first), 0u) << "ubershader " << first;
        EXPECT_EQ(countMismatches(special, expected, 1, first), 0u) << "specialised " << first;
    }
}

// The post-blend noise adds up to seven 8-bit steps to the colour in memory,
// or takes them away, and keeps its alpha; the subtracting program has a
// stream of its own and the alternative one the adding program's.
TEST_F(RasterShaderCacheTest, NoisePipelinesAddAndSubtractTheDitherNoise) {
    makeCache(1, 1);
    Scene scene;
    scene.rectangle = true;
    const Lumo::RasterUbershader* uber = cache->getUbershader();
    const struct {
        const char* what;
        const prism::RenderPipeline* pipeline;
        int32_t sign;
        uint32_t seedXor;
    } cases[] = {{"add", uber->noiseAddPipeline.get(), 1, 0},
                 {"subtract", uber->noiseSubPipeline.get(), -1, 0x5BD1E995u},
                 {"subtract alone", uber->noiseSubAltPipeline.get(), -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.pipeline, nullptr);
        const std::vector<uint8_t> texels = draw(c.pipeline, RenderParams{}, scene);
        size_t changed = 0;
        auto expected = [&](uint32_t x, uint32_t y) {
            const int32_t n = int32_t((ref::pixelNoise(x, y, scene.noiseSeed ^ c.seedXor) >> 24) & 7) * c.sign;
            changed += n != 0;
            return ref::Texel{51 + n, 102 + n, 153 + n, 204};
        };
        std::string first;
        EXPECT_EQ(countMismatches(texels, expected, 0, first), 0u) << first;
        EXPECT_GT(changed, kSize * kSize / 2);
    }
}
