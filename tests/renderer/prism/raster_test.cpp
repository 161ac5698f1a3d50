// Drawing: clears, dual-source blending, depth testing, specialisation
// constants, sampled textures and multisample resolves, checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "gpu_fixture.h"
#include "lumo/shaders/stored_programs.h"
#include "prism/descriptor_set_builder.h"
#include "prism_test/programs.h"

namespace prism_test {
namespace {

using namespace prism;
using Pixel = std::array<uint8_t, 4>;

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;

class RasterTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        color = device->createTexture(RenderTextureDesc::ColorTarget(kWidth, kHeight, RenderFormat::R8G8B8A8_UNORM));
        ASSERT_NE(color, nullptr);
    }

    void TearDown() override {
        framebuffer.reset();
        layout.reset();
        vertexShader.reset();
        pixelShader.reset();
        color.reset();
        GpuTest::TearDown();
    }

    void makeFramebuffer(RenderTexture* depth = nullptr) {
        RenderFramebufferDesc desc;
        desc.colorAttachments.push_back(color.get());
        desc.depthAttachment = depth;
        framebuffer = device->createFramebuffer(desc);
        ASSERT_NE(framebuffer, nullptr);
        EXPECT_EQ(framebuffer->getWidth(), kWidth);
        EXPECT_EQ(framebuffer->getHeight(), kHeight);
    }

    // Begins the list with the colour target cleared and bound.
    void beginWithClear(RenderColor clear) {
        list->begin();
        list->barriers(RenderBarrierStage::GRAPHICS,
                       RenderTextureBarrier{color.get(), RenderTextureLayout::COLOR_WRITE});
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, clear);
        list->setViewports(RenderViewport{0, 0, float(kWidth), float(kHeight), 0, 1});
        list->setScissors(RenderRect{0, 0, int32_t(kWidth), int32_t(kHeight)});
    }

    Pixel pixel(const std::vector<uint8_t>& texels, uint32_t x, uint32_t y) {
        const uint8_t* p = &texels[(y * kWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    void expectEverywhere(const std::vector<uint8_t>& texels, Pixel expected) {
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                ASSERT_EQ(pixel(texels, x, y), expected) << "at " << x << "," << y;
            }
        }
    }

    // The description of a pipeline of the shared full-screen vertex program
    // and a pixel program drawing into an R8G8B8A8 target; makes `layout` and
    // the shaders. False when one of them cannot be made.
    bool fullScreenPipelineDesc(const uint32_t* pixelWords, size_t pixelSize,
                                const RenderPipelineLayoutDesc& layoutDesc, RenderGraphicsPipelineDesc* desc) {
        layout = device->createPipelineLayout(layoutDesc);
        vertexShader = makeShader(Lumo::Shaders::fullScreenVSSPIRV, Lumo::Shaders::fullScreenVSSPIRVSize, "VSMain");
        pixelShader = makeShader(pixelWords, pixelSize, "PSMain");
        if (layout == nullptr || vertexShader == nullptr || pixelShader == nullptr) return false;
        desc->pipelineLayout = layout.get();
        desc->vertexShader = vertexShader.get();
        desc->pixelShader = pixelShader.get();
        desc->renderTargetFormats = {RenderFormat::R8G8B8A8_UNORM};
        return true;
    }

    std::unique_ptr<RenderPipeline> fullScreenPipeline(const uint32_t* pixelWords, size_t pixelSize,
                                                       uint32_t pushConstantBytes, RenderBlendDesc blend,
                                                       std::vector<RenderSpecConstant> specConstants = {}) {
        RenderPipelineLayoutDesc layoutDesc;
        if (pushConstantBytes > 0) {
            layoutDesc.pushConstantRanges.push_back({0, 0, pushConstantBytes, RenderShaderStageFlag::PIXEL});
        }
        RenderGraphicsPipelineDesc desc;
        if (!fullScreenPipelineDesc(pixelWords, pixelSize, layoutDesc, &desc)) return nullptr;
        desc.renderTargetBlends = {blend};
        desc.specConstants = std::move(specConstants);
        return device->createGraphicsPipeline(desc);
    }

    std::unique_ptr<RenderTexture> color;
    std::unique_ptr<RenderFramebuffer> framebuffer;
    std::unique_ptr<RenderPipelineLayout> layout;
    std::unique_ptr<RenderShader> vertexShader;
    std::unique_ptr<RenderShader> pixelShader;
};

// Colours of whole steps of 1/255 convert exactly.
constexpr RenderColor kBackground{51 / 255.0f, 102 / 255.0f, 204 / 255.0f, 1.0f};
constexpr Pixel kBackgroundPixel{51, 102, 204, 255};

TEST_F(RasterTest, ClearReadsBackTheExactColourAndRectanglesStayInside) {
    makeFramebuffer();
    beginWithClear(kBackground);
    const RenderRect rect{8, 4, 20, 10};
    list->clearColor(0, RenderColor{1.0f, 0.0f, 85 / 255.0f, 0.0f}, {&rect, 1});
    submitAndWait();

    const std::vector<uint8_t> texels = readTexture(color.get());
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool inside = x >= 8 && x < 20 && y >= 4 && y < 10;
            const Pixel expected = inside ? Pixel{255, 0, 85, 0} : kBackgroundPixel;
            ASSERT_EQ(pixel(texels, x, y), expected) << "at " << x << "," << y;
        }
    }
}

// colour = src0 * src1.a + dst * (1 - src1.a): the first output's own alpha
// (1) plays no part, so plain alpha blending would give src0 unchanged.
TEST_F(RasterTest, DualSourceBlendWeighsWithTheSecondOutput) {
    ASSERT_TRUE(device->getCapabilities().dualSourceBlending);
    makeFramebuffer();
    RenderBlendDesc blend;
    blend.blendEnabled = true;
    blend.srcBlend = RenderBlend::SRC1_ALPHA;
    blend.dstBlend = RenderBlend::INV_SRC1_ALPHA;
    blend.srcBlendAlpha = RenderBlend::ONE;
    blend.dstBlendAlpha = RenderBlend::ZERO;
    auto pipeline = fullScreenPipeline(programs::dualSourcePSSPIRV, programs::dualSourcePSSPIRVSize, 20, blend);
    ASSERT_NE(pipeline, nullptr);

    struct {
        float color[4];
        float weight;
    } constants = {{1.0f, 0.0f, 102 / 255.0f, 1.0f}, 0.5f};
    beginWithClear(kBackground);
    list->setGraphicsPipelineLayout(layout.get());
    list->setPipeline(pipeline.get());
    list->setGraphicsPushConstants(0, &constants);
    list->drawInstanced(3, 1, 0, 0);
    submitAndWait();

    // 0.5*255 + 0.5*51 = 153, 0.5*0 + 0.5*102 = 51, 0.5*102 + 0.5*204 = 153.
    expectEverywhere(readTexture(color.get()), Pixel{153, 51, 153, 255});
}

// Two overlapping quads at two depths: the nearer one wins the overlap
// whichever is drawn first; each keeps the part only it covers.
struct DepthCase {
    const char* name;
    bool leftFirst;
    bool leftNearer;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class DepthTest : public RasterTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthTest, NearerTriangleWinsWhateverTheOrder) {
    const DepthCase& c = GetParam();
    auto depth = device->createTexture(RenderTextureDesc::DepthTarget(kWidth, kHeight, RenderFormat::D32_FLOAT));
    ASSERT_NE(depth, nullptr);
    makeFramebuffer(depth.get());

    const float leftZ = c.leftNearer ? 0.25f : 0.75f;
    const float rightZ = c.leftNearer ? 0.75f : 0.25f;
    // Left quad x in [-1, 0.5] (red), right quad x in [-0.5, 1] (green).
    const float positions[8][4] = {{-1, 1, leftZ, 1},  {0.5f, 1, leftZ, 1},   {0.5f, -1, leftZ, 1},
                                   {-1, -1, leftZ, 1}, {-0.5f, 1, rightZ, 1}, {1, 1, rightZ, 1},
                                   {1, -1, rightZ, 1}, {-0.5f, -1, rightZ, 1}};
    const float colors[8][4] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1},
                                {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
    const uint32_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    auto positionBuffer = uploadBuffer(positions, sizeof(positions), RenderBufferFlag::VERTEX);
    auto colorBuffer = uploadBuffer(colors, sizeof(colors), RenderBufferFlag::VERTEX);
    auto indexBuffer = uploadBuffer(indices, sizeof(indices), RenderBufferFlag::INDEX);

    auto pipelineLayout = device->createPipelineLayout({});
    auto vs = makeShader(programs::vertexColorVSSPIRV, programs::vertexColorVSSPIRVSize, "VSMain");
    auto ps = makeShader(programs::vertexColorPSSPIRV, programs::vertexColorPSSPIRVSize, "PSMain");
    ASSERT_NE(pipelineLayout, nullptr);
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = pipelineLayout.get();
    desc.vertexShader = vs.get();
    desc.pixelShader = ps.get();
    desc.renderTargetFormats = {RenderFormat::R8G8B8A8_UNORM};
    desc.depthTargetFormat = RenderFormat::D32_FLOAT;
    desc.depthEnabled = true;
    desc.depthWriteEnabled = true;
    desc.depthFunction = RenderComparisonFunction::LESS;
    desc.inputSlots = {{0, 16}, {1, 16}};
    desc.inputElements = {{"POSITION", 0, 0, RenderFormat::R32G32B32A32_FLOAT, 0, 0},
                          {"COLOR", 0, 1, RenderFormat::R32G32B32A32_FLOAT, 1, 0}};
    auto pipeline = device->createGraphicsPipeline(desc);
    ASSERT_NE(pipeline, nullptr);

    list->begin();
    const RenderTextureBarrier targets[] = {{color.get(), RenderTextureLayout::COLOR_WRITE},
                                            {depth.get(), RenderTextureLayout::DEPTH_WRITE}};
    list->barriers(RenderBarrierStage::GRAPHICS, targets);
    list->setFramebuffer(framebuffer.get());
    list->clearColor(0, RenderColor{0, 0, 0, 1});
    list->clearDepth(true, 1.0f);
    list->setViewports(RenderViewport{0, 0, float(kWidth), float(kHeight), 0, 1});
    list->setScissors(RenderRect{0, 0, int32_t(kWidth), int32_t(kHeight)});
    list->setGraphicsPipelineLayout(pipelineLayout.get());
    list->setPipeline(pipeline.get());
    const RenderVertexBufferView streams[] = {{positionBuffer->at(0), sizeof(positions)},
                                              {colorBuffer->at(0), sizeof(colors)}};
    list->setVertexBuffers(0, streams, desc.inputSlots);
    const RenderIndexBufferView indexView{indexBuffer->at(0), sizeof(indices), RenderFormat::R32_UINT};
    list->setIndexBuffer(&indexView);
    list->drawIndexedInstanced(6, 1, c.leftFirst ? 0 : 6, 0, 0);
    list->drawIndexedInstanced(6, 1, c.leftFirst ? 6 : 0, 0, 0);
    submitAndWait();

    const std::vector<uint8_t> texels = readTexture(color.get());
    const Pixel red{255, 0, 0, 255};
    const Pixel green{0, 255, 0, 255};
    for (uint32_t y = 0; y < kHeight; y += 7) {
        EXPECT_EQ(pixel(texels, 4, y), red);                                  // left quad only
        EXPECT_EQ(pixel(texels, kWidth - 4, y), green);                       // right quad only
        EXPECT_EQ(pixel(texels, kWidth / 2, y), c.leftNearer ? red : green);  // both
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, DepthTest,
                         ::testing::Values(DepthCase{"LeftFirstLeftNearer", true, true},
                                           DepthCase{"RightFirstLeftNearer", false, true},
                                           DepthCase{"LeftFirstRightNearer", true, false},
                                           DepthCase{"RightFirstRightNearer", false, false}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// The pipeline's specialisation constants reach the program.
TEST_F(RasterTest, SpecialisationConstantsSelectTheOutput) {
    makeFramebuffer();
    const struct {
        uint32_t flags;
        Pixel expected;
    } cases[] = {{1, {255, 0, 0, 255}}, {2, {0, 255, 0, 255}}, {3, {255, 255, 0, 255}}};
    for (const auto& c : cases) {
        auto pipeline = fullScreenPipeline(programs::specialisedPSSPIRV, programs::specialisedPSSPIRVSize, 0,
                                           RenderBlendDesc::Copy(), {{0, c.flags}});
        ASSERT_NE(pipeline, nullptr);
        beginWithClear(kBackground);
        list->setGraphicsPipelineLayout(layout.get());
        list->setPipeline(pipeline.get());
        list->drawInstanced(3, 1, 0, 0);
        submitAndWait();
        EXPECT_EQ(pixel(readTexture(color.get()), 10, 10), c.expected) << "flags " << c.flags;
    }
}

// A texture uploaded on a copy queue from a placed footprint (as the overlay
// and the texture cache upload theirs), then sampled on the direct queue,
// which waits for the copy through a semaphore, through a sampler written
// into the set (clamp) and an immutable one (wrap).
TEST_F(RasterTest, TextureFromCopyQueueIsSampledThroughBoundAndImmutableSamplers) {
    const uint8_t texels[2][2][4] = {{{255, 0, 0, 255}, {0, 255, 0, 255}}, {{0, 0, 255, 255}, {255, 255, 255, 0}}};
    auto texture = device->createTexture(RenderTextureDesc::Texture2D(2, 2, 1, RenderFormat::R8G8B8A8_UNORM));
    auto staging = device->createBuffer(RenderBufferDesc::UploadBuffer(2 * 256));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(staging, nullptr);
    auto* bytes = static_cast<uint8_t*>(staging->map());
    std::memcpy(bytes, texels[0], 8);
    std::memcpy(bytes + 256, texels[1], 8);
    staging->unmap();
    auto copyQueue = device->createCommandQueue(RenderCommandListType::COPY);
    auto copyList = copyQueue->createCommandList(RenderCommandListType::COPY);
    auto copyFence = device->createCommandFence();
    copyList->begin();
    copyList->barriers(RenderBarrierStage::COPY, RenderTextureBarrier{texture.get(), RenderTextureLayout::COPY_DEST});
    copyList->copyTextureRegion(
        RenderTextureCopyLocation::Subresource(texture.get()),
        RenderTextureCopyLocation::PlacedFootprint(staging.get(), RenderFormat::R8G8B8A8_UNORM, 2, 2, 1, 64));
    copyList->barriers(RenderBarrierStage::NONE, RenderTextureBarrier{texture.get(), RenderTextureLayout::SHADER_READ});
    copyList->end();
    // The draw waits on the GPU for the copy, through a semaphore.
    auto copied = device->createCommandSemaphore();
    RenderCommandSemaphore* copiedSemaphores[] = {copied.get()};
    const RenderCommandList* copyLists[] = {copyList.get()};
    copyQueue->executeCommandLists(copyLists, {}, copiedSemaphores, copyFence.get());

    RenderSamplerDesc clamp;
    clamp.minFilter = clamp.magFilter = RenderFilter::NEAREST;
    clamp.mipmapMode = RenderMipmapMode::NEAREST;
    clamp.addressU = clamp.addressV = clamp.addressW = RenderTextureAddressMode::CLAMP;
    RenderSamplerDesc wrap = clamp;
    wrap.addressU = wrap.addressV = wrap.addressW = RenderTextureAddressMode::WRAP;
    auto boundSampler = device->createSampler(clamp);
    auto immutableSampler = device->createSampler(wrap);
    ASSERT_NE(boundSampler, nullptr);
    ASSERT_NE(immutableSampler, nullptr);
    RenderDescriptorSetBuilder builder;
    const uint32_t textureIndex = builder.addTexture(0);
    const uint32_t samplerIndex = builder.addSampler(1);
    builder.addImmutableSampler(2, immutableSampler.get());
    auto set = builder.create(device.get());
    ASSERT_NE(set, nullptr);
    set->setTexture(textureIndex, texture.get(), RenderTextureLayout::SHADER_READ);
    set->setSampler(samplerIndex, boundSampler.get());

    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.descriptorSetDescs.push_back(builder.desc());
    RenderGraphicsPipelineDesc desc;
    ASSERT_TRUE(fullScreenPipelineDesc(programs::texturedPSSPIRV, programs::texturedPSSPIRVSize, layoutDesc, &desc));
    auto pipeline = device->createGraphicsPipeline(desc);
    ASSERT_NE(pipeline, nullptr);

    makeFramebuffer();
    beginWithClear(kBackground);
    list->setGraphicsPipelineLayout(layout.get());
    list->setPipeline(pipeline.get());
    list->setGraphicsDescriptorSet(set.get(), 0);
    list->drawInstanced(3, 1, 0, 0);
    list->end();
    const RenderCommandList* drawLists[] = {list.get()};
    queue->executeCommandLists(drawLists, copiedSemaphores, {}, fence.get());
    queue->waitForCommandFence(fence.get());
    copyQueue->waitForCommandFence(copyFence.get());

    // Texel columns change every 16 pixels and rows every 12; past the
    // texture's edge the left half clamps to the last row, the right half wraps.
    const std::vector<uint8_t> out = readTexture(color.get());
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t column = (x / 16) % 2;
            const uint32_t row = (x < kWidth / 2) ? std::min(y / 12, 1u) : (y / 12) % 2;
            const uint8_t* t = texels[row][column];
            ASSERT_EQ(pixel(out, x, y), (Pixel{t[0], t[1], t[2], t[3]})) << "at " << x << "," << y;
        }
    }
}

// Render targets at 4x: a draw into a multisampled colour target with a
// multisampled depth target, then a whole resolve and a region resolve into
// single-sample textures, read back exactly.
TEST_F(RasterTest, MultisampledDrawResolvesExactly) {
    RenderMultisampling ms;
    ms.sampleCount = 4;
    ASSERT_NE(device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & RenderSampleCount::COUNT_4, 0u);
    ASSERT_NE(device->getSampleCountsSupported(RenderFormat::D32_FLOAT) & RenderSampleCount::COUNT_4, 0u);
    auto msColor =
        device->createTexture(RenderTextureDesc::ColorTarget(kWidth, kHeight, RenderFormat::R8G8B8A8_UNORM, ms));
    auto msDepth = device->createTexture(RenderTextureDesc::DepthTarget(kWidth, kHeight, RenderFormat::D32_FLOAT, ms));
    auto region = device->createTexture(RenderTextureDesc::ColorTarget(kWidth, kHeight, RenderFormat::R8G8B8A8_UNORM));
    ASSERT_NE(msColor, nullptr);
    ASSERT_NE(msDepth, nullptr);
    ASSERT_NE(region, nullptr);
    RenderFramebufferDesc fbDesc;
    fbDesc.colorAttachments.push_back(msColor.get());
    fbDesc.depthAttachment = msDepth.get();
    auto msFramebuffer = device->createFramebuffer(fbDesc);
    ASSERT_NE(msFramebuffer, nullptr);

    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges.push_back({0, 0, 16, RenderShaderStageFlag::PIXEL});
    RenderGraphicsPipelineDesc desc;
    ASSERT_TRUE(
        fullScreenPipelineDesc(programs::solidColorPSSPIRV, programs::solidColorPSSPIRVSize, layoutDesc, &desc));
    desc.depthTargetFormat = RenderFormat::D32_FLOAT;
    desc.depthEnabled = true;
    desc.depthWriteEnabled = true;
    desc.depthFunction = RenderComparisonFunction::LESS_EQUAL;
    desc.multisampling = ms;
    auto pipeline = device->createGraphicsPipeline(desc);
    ASSERT_NE(pipeline, nullptr);

    const float drawn[4] = {1.0f, 204 / 255.0f, 0.0f, 1.0f};
    list->begin();
    const RenderTextureBarrier toTargets[] = {{msColor.get(), RenderTextureLayout::COLOR_WRITE},
                                              {msDepth.get(), RenderTextureLayout::DEPTH_WRITE}};
    list->barriers(RenderBarrierStage::GRAPHICS, toTargets);
    list->setFramebuffer(msFramebuffer.get());
    list->clearColor(0, kBackground);
    list->clearDepth(true, 1.0f);
    list->setViewports(RenderViewport{0, 0, float(kWidth), float(kHeight), 0, 1});
    list->setScissors(RenderRect{0, 0, 16, int32_t(kHeight)});
    list->setGraphicsPipelineLayout(layout.get());
    list->setPipeline(pipeline.get());
    list->setGraphicsPushConstants(0, drawn);
    list->drawInstanced(3, 1, 0, 0);
    list->setFramebuffer(nullptr);
    const RenderTextureBarrier toResolve[] = {{msColor.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                              {color.get(), RenderTextureLayout::RESOLVE_DEST},
                                              {region.get(), RenderTextureLayout::RESOLVE_DEST}};
    list->barriers(RenderBarrierStage::COPY, toResolve);
    list->resolveTexture(color.get(), msColor.get());
    const RenderRect rect{8, 0, 24, 8};
    list->resolveTextureRegion(region.get(), 0, 0, msColor.get(), &rect);
    submitAndWait();

    const Pixel drawnPixel{255, 204, 0, 255};
    const std::vector<uint8_t> whole = readTexture(color.get());
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            ASSERT_EQ(pixel(whole, x, y), x < 16 ? drawnPixel : kBackgroundPixel) << "at " << x << "," << y;
        }
    }
    const std::vector<uint8_t> part = readTexture(region.get());
    for (uint32_t x = 0; x < 16; ++x) {
        ASSERT_EQ(pixel(part, x, 0), x < 8 ? drawnPixel : kBackgroundPixel) << "at " << x;
    }
}

}  // namespace
}  // namespace prism_test
