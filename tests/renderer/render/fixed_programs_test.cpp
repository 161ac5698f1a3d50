// Fixed programs of the shader library against CPU models of the same rules,
// on random inputs: framebuffer words from colour and depth images, texture
// memory decoding and vertex modifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "gpu_fixture.h"
#include "lumo/render/color_conversion.h"
#include "lumo/render/shader_library.h"
#include "lumo/render/workload.h"

namespace {

using namespace prism;

// --- CPU models -------------------------------------------------------------

uint32_t to8(float v) { return uint32_t(std::nearbyint(std::min(std::max(v, 0.0f), 1.0f) * 255.0f)); }
uint32_t swap16(uint32_t w) { return ((w & 0xFF) << 8) | ((w >> 8) & 0xFF); }
uint32_t swap32(uint32_t w) { return __builtin_bswap32(w); }

uint32_t teaMix(uint32_t seed, uint32_t index) {
    uint32_t s = 0, a = seed, b = index;
    for (int i = 0; i < 16; i++) {
        s += 0x9E3779B9u;
        a += ((b << 4) + 0xA341316Cu) ^ (b + s) ^ ((b >> 5) + 0xC8013EA4u);
        b += ((a << 4) + 0xAD90777Du) ^ (a + s) ^ ((a >> 5) + 0x7E95761Eu);
    }
    return a;
}

uint32_t ditherValue(uint32_t pattern, uint32_t x, uint32_t y, uint32_t seed) {
    static const uint32_t magic[16] = {0, 6, 1, 7, 4, 2, 5, 3, 3, 5, 2, 4, 7, 1, 6, 0};
    static const uint32_t bayer[16] = {0, 4, 1, 5, 4, 0, 5, 1, 3, 7, 2, 6, 7, 3, 6, 2};
    const uint32_t i = (y % 4) * 4 + (x % 4);
    switch (pattern) {
        case 0: return magic[i];
        case 1: return bayer[i];
        case 2: return seed & 7;
        default: return 0;
    }
}

uint32_t colorWord(const float c[4], uint32_t fmt, uint32_t siz, uint32_t x, uint32_t y, uint32_t index,
                   uint32_t pattern, uint32_t seed, bool hdr) {
    if (siz == 1) return (fmt == 2 || fmt == 4) ? to8((x & 1) == 0 ? c[0] : c[1]) : 0;
    if (siz == 2) {
        if (fmt != 0) return 0;
        const uint32_t d = ditherValue(pattern, x, y, teaMix(seed, index));
        const auto five = [&](float v) { return std::min(to8(v) + d, 255u) >> 3; };
        const uint32_t coverage = uint32_t(int32_t(std::nearbyint(c[3] * (hdr ? 65535.0f : 255.0f)))) & 7;
        return swap16(five(c[0]) << 11 | five(c[1]) << 6 | five(c[2]) << 1 | ((coverage >> 2) & 1));
    }
    if (siz == 3) return fmt == 0 ? swap32(to8(c[0]) << 24 | to8(c[1]) << 16 | to8(c[2]) << 8 | to8(c[3])) : 0;
    return 0;
}

uint32_t depthWord(float depth) {
    const uint32_t z = uint32_t(std::nearbyint(std::min(std::max(depth, 0.0f), 1.0f) * 262143.0f));
    uint32_t e = 0;
    while (e < 7 && ((z >> (17 - e)) & 1) != 0) e++;
    const uint32_t m = (z >> (6 - std::min(e, 6u))) & 0x7FF;
    return swap16(e << 13 | m << 2);
}

// The console's depth word (console byte order undone) as a depth.
float depthFromWord(uint32_t word) {
    const uint32_t e = (word >> 13) & 7, m = (word >> 2) & 0x7FF;
    const uint32_t z = (m << (6 - std::min(e, 6u))) - (0x40000u >> e) + 0x40000u;
    return float(z) * (1.0f / 262143.0f);
}

std::array<uint8_t, 4> bytesOf(const std::array<float, 4>& f) {
    return {uint8_t(to8(f[0])), uint8_t(to8(f[1])), uint8_t(to8(f[2])), uint8_t(to8(f[3]))};
}

// TMEM decoding of one texel as RGBA bytes.
std::array<uint8_t, 4> decodeTexel(const uint8_t* tmem, const Lumo::TextureDecodeCB& cb, uint32_t x, uint32_t y) {
    const bool rgba32 = cb.siz == 3 && cb.fmt == 0;
    const uint32_t shift = rgba32 ? 2 : cb.siz;
    const uint32_t o = y * cb.stride + ((x << shift) >> 1);
    const uint32_t mask = (rgba32 || cb.tlut != 0) ? 0x7FF : 0xFFF;
    const auto addr = [&](uint32_t ok) {
        uint32_t a = cb.address + ok;
        if ((y & 1) != 0) {
            const uint32_t rowStart = cb.stride != 0 ? ok - ok % cb.stride : 0;
            a = cb.address + rowStart + (((ok - rowStart) / 4) ^ 1) * 4 + (ok & 3);
        }
        return a & mask;
    };
    const auto byteAt = [&](uint32_t a) { return uint32_t(tmem[a & 0xFFF]); };
    const uint32_t b0 = byteAt(addr(o)), b1 = byteAt(addr(o + 1));
    const uint32_t b2 = rgba32 ? byteAt(addr(o) | 0x800) : byteAt(addr(o + 2));
    const uint32_t b3 = rgba32 ? byteAt(addr(o + 1) | 0x800) : byteAt(addr(o + 3));
    const bool even = (x & 1) == 0;
    const auto entry = [&](uint32_t e) -> std::array<uint8_t, 4> {
        const uint32_t w = byteAt(e) << 8 | byteAt(e + 1);
        if (cb.tlut == 0x8000) return bytesOf(Lumo::rgba5551ToFloat4(uint16_t(w)));
        if (cb.tlut == 0xC000) return {uint8_t(w >> 8), uint8_t(w >> 8), uint8_t(w >> 8), uint8_t(w)};
        return {0, 0, 0, 255};
    };
    const uint32_t nibble = even ? b0 >> 4 : b0 & 15;
    if (cb.tlut != 0 && cb.siz <= 1) {
        return cb.siz == 0 ? entry(0x800 + (cb.palette << 7) + (nibble << 3)) : entry(0x800 + (b0 << 3));
    }
    if (cb.fmt == 1) return {0, 0, 0, 255};
    const auto u8 = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return std::array<uint8_t, 4>{uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
    };
    switch (cb.siz) {
        case 3:
            if (cb.fmt == 0) return u8(b0, b1, b2, b3);
            return even ? u8(b2, b3, b2, b3) : u8(b0, b1, b0, b1);
        case 2:
            if (cb.fmt == 0) return bytesOf(Lumo::rgba5551ToFloat4(uint16_t(b0 << 8 | b1)));
            if (cb.fmt == 3) return u8(b0, b0, b0, b1);
            return u8(b0, b1, b0, b1);
        case 1:
            if (cb.fmt == 3) return u8((b0 >> 4) * 17, (b0 >> 4) * 17, (b0 >> 4) * 17, (b0 & 15) * 17);
            return u8(b0, b0, b0, b0);
        default:
            if (cb.fmt == 3) {
                const uint32_t i = nibble >> 1, v = (i << 5) | (i << 2) | (i >> 1);
                return u8(v, v, v, (nibble & 1) * 255);
            }
            if (cb.fmt == 2) {
                const uint32_t v = (cb.palette << 4) | nibble;
                return u8(v, v, v, v);
            }
            return u8(nibble * 17, nibble * 17, nibble * 17, nibble * 17);
    }
}

// --- GPU side ---------------------------------------------------------------

class FixedProgramsTest : public prism_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        library = std::make_unique<Lumo::ShaderLibrary>(device.get());
    }
    void TearDown() override {
        library.reset();
        GpuTest::TearDown();
    }

    // Random RGBA8 texels of a `w` x `h` image.
    std::vector<uint8_t> randomImage(uint32_t w, uint32_t h) {
        std::uniform_int_distribution<uint32_t> byte(0, 255);
        std::vector<uint8_t> image(size_t(w) * h * 4);
        for (uint8_t& b : image) b = uint8_t(byte(rng));
        return image;
    }

    // Runs the filter program `p` from the RGBA8 `input` into an `ow` x `oh`
    // image, through the filter set (or the texture-decode set with
    // `decodeSet`), and returns the output's texels.
    std::vector<uint8_t> runFilter(const Lumo::LibraryPipeline& p, bool decodeSet, const std::vector<uint8_t>& input,
                                   uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh, const void* constants) {
        auto texture =
            uploadTexture(RenderTextureDesc::Texture2D(iw, ih, 1, RenderFormat::R8G8B8A8_UNORM), input.data(), 4);
        auto output = device->createTexture(
            RenderTextureDesc::Texture2D(ow, oh, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::STORAGE));
        std::unique_ptr<Lumo::LibraryDescriptorSet> set;
        if (decodeSet) {
            auto decode = std::make_unique<Lumo::TextureDecodeDescriptorSet>(device.get());
            decode->set->setTexture(decode->TMEM, texture.get(), RenderTextureLayout::SHADER_READ);
            decode->set->setTexture(decode->RGBA32, output.get(), RenderTextureLayout::GENERAL);
            set = std::move(decode);
        } else {
            auto filter = std::make_unique<Lumo::FilterDescriptorSet>(*library, device.get());
            filter->set->setTexture(filter->gInput, texture.get(), RenderTextureLayout::SHADER_READ);
            filter->set->setTexture(filter->gOutput, output.get(), RenderTextureLayout::GENERAL);
            set = std::move(filter);
        }
        list->begin();
        list->barriers(RenderBarrierStage::COMPUTE, RenderTextureBarrier{output.get(), RenderTextureLayout::GENERAL});
        list->setPipeline(p.pipeline.get());
        list->setComputePipelineLayout(p.layout.get());
        list->setComputePushConstants(0, constants);
        list->setComputeDescriptorSet(set->set.get(), 0);
        list->dispatch((ow + 7) / 8, (oh + 7) / 8, 1);
        submitAndWait();
        return readTexture(output.get());
    }

    // Records and runs one dispatch of the compute pipeline `p` with set 0 and
    // its push constants, the buffers `writes` made ready for writing first.
    void runCompute(const Lumo::LibraryPipeline& p, RenderDescriptorSet* set, const void* constants, uint32_t groupsX,
                    std::initializer_list<RenderBuffer*> writes) {
        std::vector<RenderBufferBarrier> barriers;
        for (RenderBuffer* b : writes) barriers.push_back({b, RenderBufferAccess::WRITE});
        list->begin();
        list->barriers(RenderBarrierStage::COMPUTE, barriers);
        list->setPipeline(p.pipeline.get());
        list->setComputePipelineLayout(p.layout.get());
        list->setComputePushConstants(0, constants);
        list->setComputeDescriptorSet(set, 0);
        list->dispatch(groupsX, 1, 1);
        submitAndWait();
    }

    // Draws the graphics pipeline `p` once over a new `w` x `h` colour target
    // of `format` (cleared to `clear` first, if given) with set 0 and its push
    // constants (if any), and returns the target's texels.
    std::vector<uint8_t> drawOnce(const Lumo::LibraryPipeline& p, RenderDescriptorSet* set, const void* constants,
                                  RenderFormat format, uint32_t w, uint32_t h, const RenderColor* clear = nullptr) {
        auto output = device->createTexture(RenderTextureDesc::ColorTarget(w, h, format));
        RenderFramebufferDesc fb;
        fb.colorAttachments.push_back(output.get());
        auto framebuffer = device->createFramebuffer(fb);
        list->begin();
        list->barriers(RenderBarrierStage::GRAPHICS,
                       RenderTextureBarrier{output.get(), RenderTextureLayout::COLOR_WRITE});
        list->setFramebuffer(framebuffer.get());
        if (clear != nullptr) list->clearColor(0, *clear);
        list->setViewports(RenderViewport{0, 0, float(w), float(h), 0, 1});
        list->setScissors(RenderRect{0, 0, int32_t(w), int32_t(h)});
        list->setPipeline(p.pipeline.get());
        list->setGraphicsPipelineLayout(p.layout.get());
        list->setGraphicsDescriptorSet(set, 0);
        if (constants != nullptr) list->setGraphicsPushConstants(0, constants);
        list->drawInstanced(3, 1, 0, 0);
        submitAndWait();
        return readTexture(output.get());
    }

    // The texture copy `p` of the whole `w` x `h` `input` into a target of
    // `format`; the target's texels.
    std::vector<uint8_t> drawTextureCopy(const Lumo::LibraryPipeline& p, RenderTexture* input, RenderFormat format,
                                         uint32_t w, uint32_t h) {
        Lumo::TextureCopyDescriptorSet copy(device.get());
        copy.set->setTexture(copy.gInput, input, RenderTextureLayout::SHADER_READ);
        const Lumo::TextureCopyCB cb{{0, 0}, {float(w), float(h)}};
        return drawOnce(p, copy.set.get(), &cb, format, w, h);
    }

    // A sampled texture holding `bytes` (rows packed), left in SHADER_READ.
    std::unique_ptr<RenderTexture> uploadTexture(const RenderTextureDesc& desc, const void* bytes, uint32_t texelSize) {
        auto texture = device->createTexture(desc);
        const uint32_t rowTexels = (desc.width * texelSize + 255) / 256 * 256 / texelSize;
        auto staging =
            device->createBuffer(RenderBufferDesc::UploadBuffer(uint64_t(rowTexels) * texelSize * desc.height));
        auto* dst = static_cast<uint8_t*>(staging->map());
        for (uint32_t y = 0; y < desc.height; y++) {
            std::memcpy(dst + size_t(y) * rowTexels * texelSize,
                        static_cast<const uint8_t*>(bytes) + size_t(y) * desc.width * texelSize,
                        desc.width * texelSize);
        }
        staging->unmap();
        list->begin();
        list->barriers(RenderBarrierStage::COPY, RenderTextureBarrier{texture.get(), RenderTextureLayout::COPY_DEST});
        list->copyTextureRegion(RenderTextureCopyLocation::Subresource(texture.get()),
                                RenderTextureCopyLocation::PlacedFootprint(staging.get(), desc.format, desc.width,
                                                                           desc.height, 1, rowTexels));
        list->barriers(RenderBarrierStage::COMPUTE,
                       RenderTextureBarrier{texture.get(), RenderTextureLayout::SHADER_READ});
        submitAndWait();
        return texture;
    }

    std::unique_ptr<Lumo::ShaderLibrary> library;
    std::mt19937 rng{1234};
};

TEST_F(FixedProgramsTest, FramebufferWordsMatchTheModel) {
    constexpr uint32_t w = 19, h = 11;  // not multiples of the group size
    std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
    std::vector<float> colors(w * h * 4);
    for (float& c : colors) c = unit(rng);
    // Exact halves and the edges of the 8-bit range are the cases that round.
    colors[0] = 0.5f / 255.0f;
    colors[1] = 254.5f / 255.0f;
    colors[2] = 1.0f;
    colors[3] = 4.0f / 255.0f;
    auto colorTexture =
        uploadTexture(RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R32G32B32A32_FLOAT), colors.data(), 16);
    std::vector<float> depths(w * h);
    for (float& d : depths) d = unit(rng);
    depths[0] = 1.0f;
    depths[1] = 0.0f;
    auto depthTexture = uploadTexture(RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R32_FLOAT), depths.data(), 4);

    const struct {
        uint32_t fmt, siz, pattern;
        bool hdr, depth;
    } cases[] = {
        {0, 2, 0, false, false}, {0, 2, 1, false, false}, {0, 2, 2, true, false},  {0, 2, 3, false, false},
        {0, 3, 0, false, false}, {2, 1, 0, false, false}, {4, 1, 0, false, false}, {3, 1, 0, false, false},
        {3, 2, 0, false, false}, {0, 0, 0, false, false}, {5, 2, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fmt " << c.fmt << " siz " << c.siz << " pattern " << c.pattern);
        const uint32_t bytes = c.siz == 3 ? 4 : c.siz == 2 ? 2 : 1;
        const RenderFormat format = bytes == 4   ? RenderFormat::R32_UINT
                                    : bytes == 2 ? RenderFormat::R16_UINT
                                                 : RenderFormat::R8_UINT;
        const std::vector<uint8_t> blank(w * h * bytes + 4, 0xA5);
        auto out =
            uploadBuffer(blank.data(), blank.size(), RenderBufferFlag::FORMAT | RenderBufferFlag::UNORDERED_ACCESS);
        auto view = out->createBufferFormattedView(format);
        Lumo::FbWriteBufferDescriptorSet bufferSet(device.get());
        Lumo::FbWriteTextureDescriptorSet textureSet(device.get());
        bufferSet.set->setBuffer(bufferSet.gOutput, out.get(), UINT64_MAX, nullptr, view.get());
        textureSet.set->setTexture(textureSet.gInput, c.depth ? depthTexture.get() : colorTexture.get(),
                                   RenderTextureLayout::SHADER_READ);
        const Lumo::FbCommonCB cb{{0, 0}, {w, h}, c.fmt, c.siz, c.pattern, 0x1234567u, c.hdr ? 1u : 0u};
        const Lumo::LibraryPipeline& p = c.depth ? library->fbWriteDepth : library->fbWriteColor;
        list->begin();
        list->barriers(RenderBarrierStage::COMPUTE, RenderBufferBarrier{out.get(), RenderBufferAccess::WRITE});
        list->setPipeline(p.pipeline.get());
        list->setComputePipelineLayout(p.layout.get());
        list->setComputePushConstants(0, &cb);
        list->setComputeDescriptorSet(bufferSet.set.get(), 0);
        list->setComputeDescriptorSet(textureSet.set.get(), 1);
        list->dispatch((w + 7) / 8, (h + 7) / 8, 1);
        submitAndWait();
        const std::vector<uint8_t> words = readBuffer(out.get(), blank.size());
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                const uint32_t index = y * w + x;
                const uint32_t expected = c.depth ? depthWord(depths[index])
                                                  : colorWord(&colors[index * 4], c.fmt, c.siz, x, y, index, c.pattern,
                                                              cb.ditherRandomSeed, c.hdr);
                uint32_t actual = 0;
                std::memcpy(&actual, &words[index * bytes], bytes);
                ASSERT_EQ(actual, expected) << "at " << x << "," << y;
            }
        }
        EXPECT_EQ(words[w * h * bytes], 0xA5) << "written past the image";
    }
    // Fixed points of the rules: white with Bayer dither keeps 31 per channel,
    // full depth is 0xFFFC and zero depth 0.
    const float white[4] = {1, 1, 1, 1};
    EXPECT_EQ(colorWord(white, 0, 2, 2, 2, 0, 1, 0, false), swap16(0xFFFF));
    EXPECT_EQ(depthWord(1.0f), swap16(0xFFFC));
    EXPECT_EQ(depthWord(0.0f), 0u);
}

TEST_F(FixedProgramsTest, TextureMemoryDecodesLikeTheModel) {
    std::uniform_int_distribution<uint32_t> byte(0, 255);
    std::vector<uint8_t> tmem(4096);
    for (uint8_t& b : tmem) b = uint8_t(byte(rng));
    tmem[0] = 0xFE;  // 4-bit IA texels 0xF and 0xE
    auto tmemTexture = uploadTexture(RenderTextureDesc::Texture1D(4096, 1, RenderFormat::R8_UINT), tmem.data(), 1);
    constexpr uint32_t w = 13, h = 6;
    const struct {
        uint32_t fmt, siz, address, stride, tlut, palette;
    } cases[] = {
        {0, 2, 0, 32, 0, 0},      {0, 3, 8, 32, 0, 0},      {3, 2, 16, 32, 0, 0},
        {4, 2, 0, 40, 0, 0},      {2, 3, 0, 64, 0, 0},      {3, 1, 4, 16, 0, 0},
        {4, 1, 0, 16, 0, 0},      {3, 0, 0, 8, 0, 0},       {2, 0, 0, 8, 0, 5},
        {4, 0, 24, 8, 0, 0},      {2, 1, 0, 16, 0x8000, 0}, {2, 0, 0, 8, 0xC000, 3},
        {2, 1, 0, 16, 0x4000, 0}, {1, 2, 0, 32, 0, 0},      {0, 2, 0xFF0, 32, 0, 0},
        {0, 2, 16, 0, 0, 0},  // every row the same bytes, odd rows swapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fmt " << c.fmt << " siz " << c.siz << " tlut " << c.tlut);
        auto image = device->createTexture(
            RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::STORAGE));
        Lumo::TextureDecodeDescriptorSet set(device.get());
        set.set->setTexture(set.TMEM, tmemTexture.get(), RenderTextureLayout::SHADER_READ);
        set.set->setTexture(set.RGBA32, image.get(), RenderTextureLayout::GENERAL);
        const Lumo::TextureDecodeCB cb{{w, h}, c.fmt, c.siz, c.address, c.stride, c.tlut, c.palette};
        list->begin();
        list->barriers(RenderBarrierStage::COMPUTE, RenderTextureBarrier{image.get(), RenderTextureLayout::GENERAL});
        list->setPipeline(library->textureDecode.pipeline.get());
        list->setComputePipelineLayout(library->textureDecode.layout.get());
        list->setComputePushConstants(0, &cb);
        list->setComputeDescriptorSet(set.set.get(), 0);
        list->dispatch((w + 7) / 8, (h + 7) / 8, 1);
        submitAndWait();
        const std::vector<uint8_t> texels = readTexture(image.get());
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                const auto expected = decodeTexel(tmem.data(), cb, x, y);
                const uint8_t* t = &texels[(y * w + x) * 4];
                ASSERT_EQ((std::array<uint8_t, 4>{t[0], t[1], t[2], t[3]}), expected) << "at " << x << "," << y;
            }
        }
    }
    // 4-bit IA: 0xF is opaque white, 0xE transparent white.
    const Lumo::TextureDecodeCB ia4{{2, 1}, 3, 0, 0, 8, 0, 0};
    EXPECT_EQ(decodeTexel(tmem.data(), ia4, 0, 0), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(decodeTexel(tmem.data(), ia4, 1, 0), (std::array<uint8_t, 4>{255, 255, 255, 0}));
}

TEST_F(FixedProgramsTest, VertexModificationsMoveTheScreenPositions) {
    constexpr uint32_t vertices = 100;  // more than one group of 64
    std::vector<float> positions(vertices * 4);
    for (uint32_t i = 0; i < positions.size(); i++) positions[i] = float(i);
    std::vector<float> expected = positions;
    std::vector<uint32_t> mods;
    std::uniform_int_distribution<uint32_t> any;
    for (uint32_t i = 0; i < vertices; i++) {
        // One modification per vertex, in a shuffled order.
        const uint32_t target = (i * 37) % vertices;
        const bool depth = (i % 3) == 0;
        const uint32_t w1 = any(rng);
        mods.push_back(target << 1 | (depth ? 1 : 0));
        mods.push_back(w1);
        if (depth) {
            expected[target * 4 + 2] = float(w1) / 65536.0f;
        } else {
            expected[target * 4 + 0] = float(int16_t(w1 >> 16)) * 0.25f;
            expected[target * 4 + 1] = float(int16_t(w1 & 0xFFFF)) * 0.25f;
        }
    }
    const uint32_t n = uint32_t(mods.size() / 2);
    auto modBuffer = uploadBuffer(mods.data(), mods.size() * 4, RenderBufferFlag::FORMAT);
    auto modView = modBuffer->createBufferFormattedView(RenderFormat::R32_UINT);
    auto screen = uploadBuffer(positions.data(), positions.size() * 4,
                               RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS);
    Lumo::RSPModifyDescriptorSet set(device.get());
    set.set->setBuffer(set.srcModifyPos, modBuffer.get(), UINT64_MAX, nullptr, modView.get());
    const RenderBufferStructuredView vec4View{16, 0};
    set.set->setBuffer(set.screenPos, screen.get(), UINT64_MAX, &vec4View);
    const Lumo::RSPModifyCB cb{n};
    list->begin();
    list->barriers(RenderBarrierStage::COMPUTE, RenderBufferBarrier{screen.get(), RenderBufferAccess::WRITE});
    list->setPipeline(library->rspModify.pipeline.get());
    list->setComputePipelineLayout(library->rspModify.layout.get());
    list->setComputePushConstants(0, &cb);
    list->setComputeDescriptorSet(set.set.get(), 0);
    list->dispatch((n + 63) / 64, 1, 1);
    submitAndWait();
    const std::vector<uint8_t> out = readBuffer(screen.get(), positions.size() * 4);
    std::vector<float> actual(positions.size());
    std::memcpy(actual.data(), out.data(), out.size());
    EXPECT_EQ(actual, expected);
}

TEST_F(FixedProgramsTest, FramebufferChangesDecodeOnlyWhatDiffers) {
    constexpr uint32_t w = 21, h = 9, offsetX = 3, offsetY = 2, iw = 32, ih = 16;
    const struct {
        uint32_t fmt, siz;
        bool compare;
        bool identical;
    } cases[] = {
        {0, 2, true, false}, {0, 2, true, true},   {0, 3, true, false},  {4, 1, true, false},
        {5, 2, true, false}, {0, 2, false, false}, {5, 2, false, false}, {3, 2, false, false},
    };
    std::uniform_int_distribution<uint32_t> any;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fmt " << c.fmt << " siz " << c.siz << " compare " << c.compare);
        const uint32_t bytes = c.siz == 3 ? 4 : c.siz == 2 ? 2 : 1;
        const RenderFormat format = bytes == 4   ? RenderFormat::R32_UINT
                                    : bytes == 2 ? RenderFormat::R16_UINT
                                                 : RenderFormat::R8_UINT;
        std::vector<uint32_t> fresh(w * h), current(w * h);
        for (uint32_t i = 0; i < w * h; i++) {
            fresh[i] = any(rng) & (bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1);
            current[i] = (c.identical || any(rng) % 3 != 0) ? fresh[i] : fresh[i] ^ 0x10;
        }
        std::vector<uint8_t> freshBytes(w * h * bytes), currentBytes(w * h * bytes);
        for (uint32_t i = 0; i < w * h; i++) {
            std::memcpy(&freshBytes[i * bytes], &fresh[i], bytes);
            std::memcpy(&currentBytes[i * bytes], &current[i], bytes);
        }
        auto freshBuffer = uploadBuffer(freshBytes.data(), freshBytes.size(), RenderBufferFlag::FORMAT);
        auto currentBuffer = uploadBuffer(currentBytes.data(), currentBytes.size(), RenderBufferFlag::FORMAT);
        auto freshView = freshBuffer->createBufferFormattedView(format);
        auto currentView = currentBuffer->createBufferFormattedView(format);
        const uint32_t countInit = 77;
        auto count = uploadBuffer(&countInit, 4, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS);
        auto color = device->createTexture(
            RenderTextureDesc::Texture2D(iw, ih, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::STORAGE));
        auto depth = device->createTexture(
            RenderTextureDesc::Texture2D(iw, ih, 1, RenderFormat::R32_FLOAT, RenderTextureFlag::STORAGE));
        auto changed = device->createTexture(
            RenderTextureDesc::Texture2D(iw, ih, 1, RenderFormat::R8_UINT, RenderTextureFlag::STORAGE));

        Lumo::FbChangesClearDescriptorSet clearSet(device.get());
        Lumo::FbChangesReadDescriptorSet readSet(device.get());
        Lumo::FbChangesWriteDescriptorSet writeSet(device.get());
        const RenderBufferStructuredView uintView{4, 0};
        clearSet.set->setBuffer(clearSet.gOutputCount, count.get(), UINT64_MAX, &uintView);
        readSet.set->setBuffer(readSet.gNewInput, freshBuffer.get(), UINT64_MAX, nullptr, freshView.get());
        readSet.set->setBuffer(readSet.gCurInput, currentBuffer.get(), UINT64_MAX, nullptr, currentView.get());
        readSet.set->setBuffer(readSet.gOutputCount, count.get(), UINT64_MAX, &uintView);
        writeSet.set->setTexture(writeSet.gOutputChangeColor, color.get(), RenderTextureLayout::GENERAL);
        writeSet.set->setTexture(writeSet.gOutputChangeDepth, depth.get(), RenderTextureLayout::GENERAL);
        writeSet.set->setTexture(writeSet.gOutputChangeBoolean, changed.get(), RenderTextureLayout::GENERAL);

        const Lumo::FbCommonCB cb{{offsetX, offsetY}, {w, h}, c.fmt, c.siz, 0, 0, 0};
        const Lumo::LibraryPipeline& upload = c.compare ? library->fbChangesUploadCompare : library->fbChangesUpload;
        const RenderTextureBarrier general[] = {{color.get(), RenderTextureLayout::GENERAL},
                                                {depth.get(), RenderTextureLayout::GENERAL},
                                                {changed.get(), RenderTextureLayout::GENERAL}};
        list->begin();
        list->barriers(RenderBarrierStage::COMPUTE, general);
        list->barriers(RenderBarrierStage::COMPUTE, RenderBufferBarrier{count.get(), RenderBufferAccess::WRITE});
        list->setPipeline(library->fbChangesClear.pipeline.get());
        list->setComputePipelineLayout(library->fbChangesClear.layout.get());
        list->setComputeDescriptorSet(clearSet.set.get(), 0);
        list->dispatch(1, 1, 1);
        list->barriers(RenderBarrierStage::COMPUTE, RenderBufferBarrier{count.get(), RenderBufferAccess::WRITE});
        list->setPipeline(upload.pipeline.get());
        list->setComputePipelineLayout(upload.layout.get());
        list->setComputePushConstants(0, &cb);
        list->setComputeDescriptorSet(readSet.set.get(), 0);
        list->setComputeDescriptorSet(writeSet.set.get(), 1);
        list->dispatch((w + 7) / 8, (h + 7) / 8, 1);
        submitAndWait();

        const std::vector<uint8_t> colors = readTexture(color.get());
        const std::vector<uint8_t> depths = readTexture(depth.get());
        const std::vector<uint8_t> flags = readTexture(changed.get());
        uint32_t changedCount = 0;
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                const uint32_t i = y * w + x;
                const uint32_t at = (y + offsetY) * iw + (x + offsetX);
                const bool differs = !c.compare || fresh[i] != current[i];
                ASSERT_EQ(flags[at], differs ? 1 : 0) << "at " << x << "," << y;
                if (!differs) continue;
                changedCount++;
                const uint32_t n = c.siz == 2 ? swap16(fresh[i]) : c.siz == 3 ? swap32(fresh[i]) : fresh[i];
                if (c.fmt == 5) {
                    const float expected = depthFromWord(n);
                    float actual;
                    std::memcpy(&actual, &depths[at * 4], 4);
                    ASSERT_EQ(actual, expected) << "at " << x << "," << y;
                } else {
                    std::array<float, 4> f{0, 0, 0, 0};
                    if (c.siz == 2 && c.fmt == 0) f = Lumo::rgba5551ToFloat4(uint16_t(n));
                    if (c.siz == 3 && c.fmt == 0) f = Lumo::rgba8ToFloat4(n);
                    if (c.siz == 1) f.fill(float(n) / 255.0f);
                    const uint8_t* t = &colors[at * 4];
                    ASSERT_EQ((std::array<uint8_t, 4>{t[0], t[1], t[2], t[3]}), bytesOf(f)) << "at " << x << "," << y;
                }
            }
        }
        uint32_t counted = 0;
        std::memcpy(&counted, readBuffer(count.get(), 4).data(), 4);
        EXPECT_EQ(counted, c.compare ? changedCount : 0u);
        if (c.identical) {
            EXPECT_EQ(changedCount, 0u);
        }
    }
}

// Draws the full-screen triangle of `p` into `color` (and `depth`) with the
// texture-copy set holding `input`.
void drawFullScreen(prism_test::GpuTest&, RenderDevice* device, RenderCommandList* list, const Lumo::LibraryPipeline& p,
                    RenderTexture* input, RenderTexture* color, RenderTexture* depth, const void* constants, uint32_t w,
                    uint32_t h, std::vector<std::unique_ptr<RenderFramebuffer>>& keep,
                    std::vector<std::unique_ptr<Lumo::TextureCopyDescriptorSet>>& sets) {
    RenderFramebufferDesc fb;
    fb.colorAttachments.push_back(color);
    fb.depthAttachment = depth;
    keep.push_back(device->createFramebuffer(fb));
    sets.push_back(std::make_unique<Lumo::TextureCopyDescriptorSet>(device));
    sets.back()->set->setTexture(sets.back()->gInput, input, RenderTextureLayout::SHADER_READ);
    std::vector<RenderTextureBarrier> barriers = {{input, RenderTextureLayout::SHADER_READ},
                                                  {color, RenderTextureLayout::COLOR_WRITE}};
    if (depth != nullptr) barriers.push_back({depth, RenderTextureLayout::DEPTH_WRITE});
    list->barriers(RenderBarrierStage::GRAPHICS, barriers);
    list->setFramebuffer(keep.back().get());
    list->setViewports(RenderViewport{0, 0, float(w), float(h), 0, 1});
    list->setScissors(RenderRect{0, 0, int32_t(w), int32_t(h)});
    list->setPipeline(p.pipeline.get());
    list->setGraphicsPipelineLayout(p.layout.get());
    list->setGraphicsDescriptorSet(sets.back()->set.get(), 0);
    list->setGraphicsPushConstants(0, constants);
    list->drawInstanced(3, 1, 0, 0);
}

TEST_F(FixedProgramsTest, ColourAndDepthCopiesGoThroughTheConsoleWords) {
    constexpr uint32_t w = 24, h = 10;
    std::uniform_real_distribution<float> unit(-0.05f, 1.05f);
    std::vector<float> colors(w * h * 4);
    for (float& c : colors) c = unit(rng);
    auto input =
        uploadTexture(RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R32G32B32A32_FLOAT), colors.data(), 16);
    auto scratch = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM));
    auto depth = device->createTexture(RenderTextureDesc::DepthTarget(w, h, RenderFormat::D32_FLOAT));
    auto output = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM));
    std::vector<std::unique_ptr<RenderFramebuffer>> framebuffers;
    std::vector<std::unique_ptr<Lumo::TextureCopyDescriptorSet>> sets;
    for (const bool hdr : {false, true}) {
        SCOPED_TRACE(hdr ? "high colour coverage" : "8-bit coverage");
        const Lumo::RenderTargetCopyCB cb{hdr ? 1u : 0u};
        list->begin();
        drawFullScreen(*this, device.get(), list.get(), library->rtCopyColorToDepth, input.get(), scratch.get(),
                       depth.get(), &cb, w, h, framebuffers, sets);
        drawFullScreen(*this, device.get(), list.get(), library->rtCopyDepthToColor, depth.get(), output.get(), nullptr,
                       &cb, w, h, framebuffers, sets);
        submitAndWait();
        const std::vector<uint8_t> texels = readTexture(output.get());
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                const float* c = &colors[(y * w + x) * 4];
                // Colour to its 16-bit word (no dither), read as a depth word.
                const uint32_t word = swap16(colorWord(c, 0, 2, x, y, 0, 3, 0, hdr));
                const float d = depthFromWord(word);
                // That depth back to its depth word, read as a colour.
                const auto f = Lumo::rgba5551ToFloat4(uint16_t(swap16(depthWord(d))));
                const uint8_t* t = &texels[(y * w + x) * 4];
                ASSERT_EQ((std::array<uint8_t, 4>{t[0], t[1], t[2], t[3]}), bytesOf(f)) << "at " << x << "," << y;
            }
        }
    }
}

TEST_F(FixedProgramsTest, TextureCopyScrollsAndScales) {
    constexpr uint32_t sw = 8, sh = 8, w = 16, h = 12;
    std::vector<uint8_t> source(sw * sh * 4);
    for (uint32_t i = 0; i < source.size(); i++) source[i] = uint8_t(i * 7 + 3);
    auto input = uploadTexture(RenderTextureDesc::Texture2D(sw, sh, 1, RenderFormat::R8G8B8A8_UNORM), source.data(), 4);
    auto output = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM));
    std::vector<std::unique_ptr<RenderFramebuffer>> framebuffers;
    std::vector<std::unique_ptr<Lumo::TextureCopyDescriptorSet>> sets;
    // Half the source over the target, from texel (1, 2).
    const Lumo::TextureCopyCB cb{{1.0f, 2.0f}, {float(sw) / 2, float(sh) / 2}};
    list->begin();
    drawFullScreen(*this, device.get(), list.get(), library->textureCopy, input.get(), output.get(), nullptr, &cb, w, h,
                   framebuffers, sets);
    submitAndWait();
    const std::vector<uint8_t> texels = readTexture(output.get());
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            const float u = (float(x) + 0.5f) / w, v = (float(y) + 0.5f) / h;
            const uint32_t tx = uint32_t(u * cb.uvScale[0] + cb.uvScroll[0]);
            const uint32_t ty = uint32_t(v * cb.uvScale[1] + cb.uvScroll[1]);
            ASSERT_EQ(std::memcmp(&texels[(y * w + x) * 4], &source[(ty * sw + tx) * 4], 4), 0)
                << "at " << x << "," << y;
        }
    }
}

std::array<uint8_t, 4> reinterpretModel(const float* c, const uint8_t* tlut, const Lumo::FbReinterpretCB& cb,
                                        uint32_t x, uint32_t sx, uint32_t y) {
    const float inv255 = 1.0f / 255.0f;
    const auto bytes = [](float r, float g, float b, float a) { return bytesOf({r, g, b, a}); };
    if (cb.srcFmt == 0 && cb.srcSiz == 2 && cb.dstSiz == 1 && cb.tlutFormat > 0) {
        const uint32_t qx = sx + cb.ditherOffset[0], qy = y + cb.ditherOffset[1];
        const uint32_t index = qy * cb.resolution[0] + qx;
        // colorWord gives the swapped word; the index bytes are of the plain word.
        const uint32_t word =
            swap16(colorWord(c, 0, 2, qx, qy, index, cb.ditherPattern, cb.ditherRandomSeed, cb.usesHDR != 0));
        const uint32_t i = (x & 1) == 0 ? word >> 8 : word & 0xFF;
        const uint32_t entry = uint32_t(tlut[(0x800 + 8 * i) & 0xFFF]) << 8 | tlut[(0x801 + 8 * i) & 0xFFF];
        if (cb.tlutFormat - 1 == 0x8000) {
            return bytesOf(Lumo::rgba5551ToFloat4(uint16_t(entry)));
        }
        if (cb.tlutFormat - 1 == 0xC000) {
            const float v = float(entry >> 8) * inv255;
            return bytes(v, v, v, float(entry & 0xFF) * inv255);
        }
        return bytes(0, 0, 0, 1);
    }
    if (cb.srcSiz == 1 && cb.dstSiz == 1 && (cb.dstFmt == 2 || cb.dstFmt == 4 || cb.dstFmt == 3)) {
        const uint32_t v = to8((sx & 1) == 0 ? c[0] : c[1]);
        if (cb.dstFmt == 3) {
            const float i = float((v >> 4) * 17) * inv255;
            return bytes(i, i, i, float((v & 15) * 17) * inv255);
        }
        const float f = float(v) * inv255;
        return bytes(f, f, f, f);
    }
    if (cb.srcFmt == 0 && cb.srcSiz == 2 && cb.dstFmt == 3 && cb.dstSiz == 2) {
        uint32_t k[4];
        for (int j = 0; j < 4; j++) k[j] = uint32_t(std::nearbyint(std::min(std::max(c[j] * 1023.0f, 0.0f), 1023.0f)));
        const uint32_t w = k[0] << 22 | k[1] << 12 | k[2] << 2 | (k[3] > 0 ? 3 : 0);
        const float inv65535 = 1.0f / 65535.0f;
        const float i = float(w >> 16) * inv65535;
        return bytes(i, i, i, float(w & 0xFFFF) * inv65535);
    }
    return bytes(c[0], c[1], c[2], c[3]);
}

TEST_F(FixedProgramsTest, ReinterpretationReadsColourAsOtherData) {
    constexpr uint32_t sw = 12, w = 24, h = 7;
    std::uniform_real_distribution<float> unit(-0.05f, 1.05f);
    std::vector<float> colors(sw * h * 4);
    for (float& c : colors) c = unit(rng);
    // Opaque white read as 16-bit IA gives opaque white.
    for (int j = 0; j < 4; j++) colors[j] = 1.0f;
    auto input =
        uploadTexture(RenderTextureDesc::Texture2D(sw, h, 1, RenderFormat::R32G32B32A32_FLOAT), colors.data(), 16);
    std::uniform_int_distribution<uint32_t> byte(0, 255);
    std::vector<uint8_t> tlut(4096);
    for (uint8_t& b : tlut) b = uint8_t(byte(rng));
    auto tlutTexture = uploadTexture(RenderTextureDesc::Texture1D(4096, 1, RenderFormat::R8_UINT), tlut.data(), 1);
    const struct {
        uint32_t srcSiz, srcFmt, dstSiz, dstFmt, tlutFormat, pattern;
        float scale;
    } cases[] = {
        {2, 0, 1, 2, 0x8000 + 1, 0, 0.5f}, {2, 0, 1, 2, 0xC000 + 1, 1, 0.5f}, {2, 0, 1, 2, 0x4000 + 1, 2, 0.5f},
        {1, 0, 1, 4, 0, 0, 0.5f},          {1, 0, 1, 2, 0, 0, 0.5f},          {1, 0, 1, 3, 0, 0, 0.5f},
        {2, 0, 2, 3, 0, 0, 0.5f},          {3, 0, 2, 0, 0, 0, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "siz " << c.srcSiz << " to " << c.dstSiz << " fmt " << c.dstFmt << " tlut "
                                        << c.tlutFormat);
        auto output = device->createTexture(
            RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::STORAGE));
        Lumo::FbReinterpretDescriptorSet set(device.get());
        set.set->setTexture(set.gInputColor, input.get(), RenderTextureLayout::SHADER_READ);
        set.set->setTexture(set.gInputTLUT, tlutTexture.get(), RenderTextureLayout::SHADER_READ);
        set.set->setTexture(set.gOutput, output.get(), RenderTextureLayout::GENERAL);
        const Lumo::FbReinterpretCB cb{{w, h},       c.scale,   c.srcSiz, c.srcFmt, c.dstSiz, c.dstFmt,
                                       c.tlutFormat, c.pattern, 0xBEEF,   {1, 2},   0};
        list->begin();
        list->barriers(RenderBarrierStage::COMPUTE, RenderTextureBarrier{output.get(), RenderTextureLayout::GENERAL});
        list->setPipeline(library->fbReinterpret.pipeline.get());
        list->setComputePipelineLayout(library->fbReinterpret.layout.get());
        list->setComputePushConstants(0, &cb);
        list->setComputeDescriptorSet(set.set.get(), 0);
        list->dispatch((w + 7) / 8, (h + 7) / 8, 1);
        submitAndWait();
        const std::vector<uint8_t> texels = readTexture(output.get());
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                const uint32_t sx = uint32_t(std::floor(float(x) * c.scale));
                const auto expected = reinterpretModel(&colors[(y * sw + sx) * 4], tlut.data(), cb, x, sx, y);
                const uint8_t* t = &texels[(y * w + x) * 4];
                ASSERT_EQ((std::array<uint8_t, 4>{t[0], t[1], t[2], t[3]}), expected) << "at " << x << "," << y;
            }
        }
        if (c.dstFmt == 3 && c.dstSiz == 2) {
            EXPECT_EQ((std::array<uint8_t, 4>{texels[0], texels[1], texels[2], texels[3]}),
                      (std::array<uint8_t, 4>{255, 255, 255, 255}));
        }
        if (c.dstFmt == 3 && c.dstSiz == 1) {
            // 0x5A read as 8-bit IA: intensity 0x55, alpha 0xAA.
            const float v[4] = {0x5A / 255.0f, 0, 0, 0};
            EXPECT_EQ(reinterpretModel(v, tlut.data(), cb, 0, 0, 0), (std::array<uint8_t, 4>{0x55, 0x55, 0x55, 0xAA}));
        }
    }
}

TEST_F(FixedProgramsTest, VertexTestCollapsesFacesBehindTheBackground) {
    constexpr uint32_t bw = 8, bh = 4;
    std::vector<float> background(bw * bh);
    for (uint32_t i = 0; i < background.size(); i++) background[i] = 0.1f * float(i % 9);
    auto depth = uploadTexture(RenderTextureDesc::Texture2D(bw, bh, 1, RenderFormat::R32_FLOAT), background.data(), 4);
    // Screen positions in N64 pixels; the render target is twice as large.
    const float positions[4][4] = {
        {1.5f, 0.5f, 0.9f, 1}, {2.2f, 1.7f, 0.05f, 1}, {3.9f, 0.2f, 0.3f, 1}, {0.1f, 1.9f, 0.0f, 1}};
    auto screen = uploadBuffer(positions, sizeof(positions), RenderBufferFlag::STORAGE);
    std::vector<uint32_t> src(12);
    for (uint32_t i = 0; i < src.size(); i++) src[i] = 100 + i;
    auto srcBuffer = uploadBuffer(src.data(), src.size() * 4, RenderBufferFlag::STORAGE);
    const RenderBufferStructuredView vec4View{16, 0}, uintView{4, 0};
    for (uint32_t v = 0; v < 4; v++) {
        SCOPED_TRACE(testing::Message() << "vertex " << v);
        const std::vector<uint32_t> blank(16, 0xEEEE);
        auto dst = uploadBuffer(blank.data(), blank.size() * 4,
                                RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS);
        Lumo::RSPVertexTestZDescriptorSet set(device.get());
        Lumo::FramebufferDescriptorSet fb(device.get());
        set.set->setBuffer(set.screenPos, screen.get(), UINT64_MAX, &vec4View);
        set.set->setBuffer(set.srcFaceIndices, srcBuffer.get(), UINT64_MAX, &uintView);
        set.set->setBuffer(set.dstFaceIndices, dst.get(), UINT64_MAX, &uintView);
        fb.set->setTexture(fb.gBackgroundDepth, depth.get(), RenderTextureLayout::SHADER_READ);
        const Lumo::RSPVertexTestZCB cb{{2.0f, 2.0f}, v, 3, 5, 6};
        list->begin();
        list->barriers(RenderBarrierStage::COMPUTE, RenderBufferBarrier{dst.get(), RenderBufferAccess::WRITE});
        list->setPipeline(library->rspVertexTestZ.pipeline.get());
        list->setComputePipelineLayout(library->rspVertexTestZ.layout.get());
        list->setComputePushConstants(0, &cb);
        list->setComputeDescriptorSet(set.set.get(), 0);
        list->setComputeDescriptorSet(fb.set.get(), 1);
        list->dispatch(1, 1, 1);
        submitAndWait();
        std::vector<uint32_t> out(16);
        std::memcpy(out.data(), readBuffer(dst.get(), 64).data(), 64);
        const uint32_t px = uint32_t(positions[v][0] * 2.0f), py = uint32_t(positions[v][1] * 2.0f);
        const bool hidden = background[py * bw + px] <= positions[v][2];
        for (uint32_t i = 0; i < 16; i++) {
            const bool inRange = i >= 5 && i < 11;
            const uint32_t expected = !inRange ? 0xEEEE : hidden ? v : src[3 + i - 5];
            EXPECT_EQ(out[i], expected) << "index " << i;
        }
    }
}

using Vec4 = std::array<float, 4>;

// A row vector times a 4x4 matrix stored row by row.
Vec4 rowTimes(const Vec4& v, const float* m) {
    Vec4 r{};
    for (int c = 0; c < 4; c++) {
        double sum = 0;
        for (int k = 0; k < 4; k++) sum += double(v[k]) * double(m[k * 4 + c]);
        r[c] = float(sum);
    }
    return r;
}

TEST_F(FixedProgramsTest, WorldPositionsNormalsAndVelocities) {
    constexpr uint32_t count = 70, start = 5, total = start + count, matrices = 3;
    std::uniform_real_distribution<float> unit(-2.0f, 2.0f);
    std::uniform_int_distribution<int32_t> normal(-127, 127);
    std::vector<float> pos(total * 3), vel(total * 3), mats(matrices * 16), invT(matrices * 16), prev(matrices * 16);
    std::vector<int32_t> norm(total * 4);
    std::vector<uint32_t> index(total);
    for (float& f : pos) f = unit(rng) * 50.0f;
    for (float& f : vel) f = unit(rng);
    for (float* m : {mats.data(), invT.data(), prev.data()}) {
        for (uint32_t i = 0; i < matrices * 16; i++) m[i] = unit(rng);
    }
    for (int32_t& n : norm) n = normal(rng);
    for (uint32_t v = 0; v < total; v++) index[v] = v % matrices;
    norm[(start + 1) * 4 + 0] = norm[(start + 1) * 4 + 1] = norm[(start + 1) * 4 + 2] = 0;  // no normal

    auto posBuffer = uploadBuffer(pos.data(), pos.size() * 4, RenderBufferFlag::FORMAT);
    auto velBuffer = uploadBuffer(vel.data(), vel.size() * 4, RenderBufferFlag::FORMAT);
    auto normBuffer = uploadBuffer(norm.data(), norm.size() * 4, RenderBufferFlag::FORMAT);
    auto indexBuffer = uploadBuffer(index.data(), index.size() * 4, RenderBufferFlag::FORMAT);
    auto posView = posBuffer->createBufferFormattedView(RenderFormat::R32_FLOAT);
    auto velView = velBuffer->createBufferFormattedView(RenderFormat::R32_FLOAT);
    auto normView = normBuffer->createBufferFormattedView(RenderFormat::R32_SINT);
    auto indexView = indexBuffer->createBufferFormattedView(RenderFormat::R32_UINT);
    auto matBuffer = uploadBuffer(mats.data(), mats.size() * 4, RenderBufferFlag::STORAGE);
    auto invTBuffer = uploadBuffer(invT.data(), invT.size() * 4, RenderBufferFlag::STORAGE);
    auto prevBuffer = uploadBuffer(prev.data(), prev.size() * 4, RenderBufferFlag::STORAGE);
    const std::vector<float> zeros(total * 4, -7.0f);
    const uint32_t rw = RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS;
    auto dstPos = uploadBuffer(zeros.data(), zeros.size() * 4, rw);
    auto dstNorm = uploadBuffer(zeros.data(), zeros.size() * 4, rw);
    auto dstVel = uploadBuffer(zeros.data(), zeros.size() * 4, rw);

    Lumo::RSPWorldDescriptorSet set(device.get());
    const RenderBufferStructuredView matView{64, 0}, vec4View{16, 0};
    set.set->setBuffer(set.srcPos, posBuffer.get(), UINT64_MAX, nullptr, posView.get());
    set.set->setBuffer(set.srcVel, velBuffer.get(), UINT64_MAX, nullptr, velView.get());
    set.set->setBuffer(set.srcNorm, normBuffer.get(), UINT64_MAX, nullptr, normView.get());
    set.set->setBuffer(set.srcIndices, indexBuffer.get(), UINT64_MAX, nullptr, indexView.get());
    set.set->setBuffer(set.worldMats, matBuffer.get(), UINT64_MAX, &matView);
    set.set->setBuffer(set.invTWorldMats, invTBuffer.get(), UINT64_MAX, &matView);
    set.set->setBuffer(set.prevWorldMats, prevBuffer.get(), UINT64_MAX, &matView);
    set.set->setBuffer(set.dstPos, dstPos.get(), UINT64_MAX, &vec4View);
    set.set->setBuffer(set.dstNorm, dstNorm.get(), UINT64_MAX, &vec4View);
    set.set->setBuffer(set.dstVel, dstVel.get(), UINT64_MAX, &vec4View);
    const Lumo::RSPWorldCB cb{start, count, 0.25f, 0.75f};
    runCompute(library->rspWorld, set.set.get(), &cb, (count + 63) / 64, {dstPos.get(), dstNorm.get(), dstVel.get()});
    const auto read = [&](RenderBuffer* b) {
        std::vector<float> out(total * 4);
        std::memcpy(out.data(), readBuffer(b, out.size() * 4).data(), out.size() * 4);
        return out;
    };
    const std::vector<float> gotPos = read(dstPos.get()), gotNorm = read(dstNorm.get()), gotVel = read(dstVel.get());
    const auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b)); };
    for (uint32_t v = 0; v < total; v++) {
        SCOPED_TRACE(testing::Message() << "vertex " << v);
        if (v < start) {
            for (int k = 0; k < 4; k++) EXPECT_EQ(gotPos[v * 4 + k], -7.0f) << "outside the range";
            continue;
        }
        const float* m = &mats[index[v] * 16];
        const Vec4 cur{pos[v * 3] - vel[v * 3] * 0.25f, pos[v * 3 + 1] - vel[v * 3 + 1] * 0.25f,
                       pos[v * 3 + 2] - vel[v * 3 + 2] * 0.25f, 1.0f};
        const Vec4 old{pos[v * 3] - vel[v * 3] * 0.75f, pos[v * 3 + 1] - vel[v * 3 + 1] * 0.75f,
                       pos[v * 3 + 2] - vel[v * 3 + 2] * 0.75f, 1.0f};
        const Vec4 world = rowTimes(cur, m), before = rowTimes(old, &prev[index[v] * 16]);
        Vec4 n{0, 0, 0, 1};
        if (norm[v * 4] != 0 || norm[v * 4 + 1] != 0 || norm[v * 4 + 2] != 0) {
            const Vec4 t = rowTimes({float(norm[v * 4]), float(norm[v * 4 + 1]), float(norm[v * 4 + 2]), 0.0f},
                                    &invT[index[v] * 16]);
            const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
            n = {t[0] / len, t[1] / len, t[2] / len, 1.0f};
        }
        for (int k = 0; k < 4; k++) {
            EXPECT_PRED2(near, gotPos[v * 4 + k], world[k]) << "position " << k;
            EXPECT_PRED2(near, gotNorm[v * 4 + k], n[k]) << "normal " << k;
            EXPECT_PRED2(near, gotVel[v * 4 + k], world[k] - before[k]) << "velocity " << k;
        }
    }
}

TEST_F(FixedProgramsTest, LuminanceHistogramAndItsAverage) {
    constexpr uint32_t w = 27, h = 13;  // groups only partly inside the image
    std::uniform_real_distribution<float> unit(0.0f, 3.0f);
    std::vector<float> hdr(w * h * 4);
    for (float& f : hdr) f = unit(rng);
    for (uint32_t i = 0; i < 12; i++) hdr[i * 4] = hdr[i * 4 + 1] = hdr[i * 4 + 2] = 0.0f;  // bin 0
    auto image = uploadTexture(RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R32G32B32A32_FLOAT), hdr.data(), 16);
    const std::vector<uint32_t> junk(64, 12345);
    auto histogram = uploadBuffer(junk.data(), 256, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS);
    auto output = device->createTexture(
        RenderTextureDesc::Texture2D(1, 1, 1, RenderFormat::R32_FLOAT, RenderTextureFlag::STORAGE));

    Lumo::HistogramClearDescriptorSet clearSet(device.get());
    Lumo::LuminanceHistogramDescriptorSet countSet(device.get());
    Lumo::HistogramSetDescriptorSet setSet(device.get());
    Lumo::HistogramAverageDescriptorSet averageSet(device.get());
    clearSet.set->setBuffer(clearSet.LuminanceHistogram, histogram.get());
    countSet.set->setTexture(countSet.HDRTexture, image.get(), RenderTextureLayout::SHADER_READ);
    countSet.set->setBuffer(countSet.LuminanceHistogram, histogram.get());
    setSet.set->setTexture(setSet.LuminanceOutput, output.get(), RenderTextureLayout::GENERAL);
    averageSet.set->setBuffer(averageSet.LuminanceHistogram, histogram.get());
    averageSet.set->setTexture(averageSet.LuminanceOutput, output.get(), RenderTextureLayout::GENERAL);

    const Lumo::LuminanceHistogramCB countCb{w, h, 0.25f, 1.0f / 2.5f};
    const Lumo::HistogramSetCB setCb{0.75f};
    const Lumo::HistogramAverageCB averageCb{w * h, 0.25f, 2.5f, 0.5f, 1.5f};
    const auto barrier = [&] {
        list->barriers(RenderBarrierStage::COMPUTE, RenderBufferBarrier{histogram.get(), RenderBufferAccess::WRITE});
    };
    const auto run = [&](const Lumo::LibraryPipeline& p, Lumo::LibraryDescriptorSet& set, const void* cb, uint32_t gx,
                         uint32_t gy) {
        list->setPipeline(p.pipeline.get());
        list->setComputePipelineLayout(p.layout.get());
        if (cb != nullptr) list->setComputePushConstants(0, cb);
        list->setComputeDescriptorSet(set.set.get(), 0);
        list->dispatch(gx, gy, 1);
    };
    list->begin();
    list->barriers(RenderBarrierStage::COMPUTE, RenderTextureBarrier{output.get(), RenderTextureLayout::GENERAL});
    barrier();
    run(library->histogramClear, clearSet, nullptr, 1, 1);
    barrier();
    run(library->luminanceHistogram, countSet, &countCb, (w + 7) / 8, (h + 7) / 8);
    barrier();
    run(library->histogramSet, setSet, &setCb, 1, 1);
    list->barriers(RenderBarrierStage::COMPUTE, RenderTextureBarrier{output.get(), RenderTextureLayout::GENERAL});
    run(library->histogramAverage, averageSet, &averageCb, 1, 1);
    submitAndWait();

    std::vector<uint32_t> expected(64, 0);
    for (uint32_t i = 0; i < w * h; i++) {
        const float l = hdr[i * 4] * 0.2127f + hdr[i * 4 + 1] * 0.7152f + hdr[i * 4 + 2] * 0.0722f;
        uint32_t bin = 0;
        if (l >= 1e-6f) {
            bin = 1 + uint32_t(std::min(std::max((l - 0.25f) * (1.0f / 2.5f), 0.0f), 1.0f) * 62.0f);
        }
        expected[bin]++;
    }
    std::vector<uint32_t> bins(64);
    std::memcpy(bins.data(), readBuffer(histogram.get(), 256).data(), 256);
    EXPECT_EQ(bins, expected);
    EXPECT_EQ(bins[0], 12u);

    uint64_t weighted = 0;
    for (uint32_t i = 0; i < 64; i++) weighted += uint64_t(expected[i]) * i;
    const float mean = float(weighted) / float(w * h - expected[0]) - 1.0f;
    const float average = mean / 62.0f * 2.5f + 0.25f;
    const float next = 0.75f + (average - 0.75f) * (1.0f - std::exp(-0.5f * 1.5f));
    float stored = 0;
    std::memcpy(&stored, readTexture(output.get()).data(), 4);
    EXPECT_NEAR(stored, next, 1e-5f);
}

TEST_F(FixedProgramsTest, ChangedPixelsAreDrawnAndTheRestKept) {
    constexpr uint32_t w = 20, h = 12;
    std::uniform_int_distribution<uint32_t> byte(0, 255);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<uint8_t> colors(w * h * 4), changed(w * h);
    std::vector<float> depths(w * h);
    for (uint8_t& c : colors) c = uint8_t(byte(rng));
    for (uint8_t& b : changed) b = uint8_t(byte(rng) % 3 == 0 ? 0 : 1);
    for (float& d : depths) d = unit(rng);
    auto color = uploadTexture(RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R8G8B8A8_UNORM), colors.data(), 4);
    auto depth = uploadTexture(RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R32_FLOAT), depths.data(), 4);
    auto flags = uploadTexture(RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R8_UINT), changed.data(), 1);
    auto target = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM));
    auto targetDepth = device->createTexture(RenderTextureDesc::DepthTarget(w, h, RenderFormat::D32_FLOAT));
    auto depthAsColor = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM));

    Lumo::FbChangesDrawDescriptorSet set(device.get());
    set.set->setTexture(set.gColor, color.get(), RenderTextureLayout::SHADER_READ);
    set.set->setTexture(set.gDepth, depth.get(), RenderTextureLayout::SHADER_READ);
    set.set->setTexture(set.gBoolean, flags.get(), RenderTextureLayout::SHADER_READ);
    const Lumo::FbChangesDrawCommonCB cb{{w, h}};
    RenderFramebufferDesc fbDesc;
    fbDesc.colorAttachments.push_back(target.get());
    fbDesc.depthAttachment = targetDepth.get();
    auto framebuffer = device->createFramebuffer(fbDesc);
    std::vector<std::unique_ptr<RenderFramebuffer>> framebuffers;
    std::vector<std::unique_ptr<Lumo::TextureCopyDescriptorSet>> sets;

    list->begin();
    const RenderTextureBarrier targets[] = {{target.get(), RenderTextureLayout::COLOR_WRITE},
                                            {targetDepth.get(), RenderTextureLayout::DEPTH_WRITE}};
    list->barriers(RenderBarrierStage::GRAPHICS, targets);
    list->setFramebuffer(framebuffer.get());
    list->clearColor(0, RenderColor{0.2f, 0.4f, 0.6f, 0.8f});
    list->clearDepth(true, 1.0f);
    list->setViewports(RenderViewport{0, 0, float(w), float(h), 0, 1});
    list->setScissors(RenderRect{0, 0, int32_t(w), int32_t(h)});
    // The depth pass first: its colour output (zero) is then covered by the
    // colour pass, which draws into the colour target alone.
    RenderFramebufferDesc colorOnly;
    colorOnly.colorAttachments.push_back(target.get());
    auto colorFramebuffer = device->createFramebuffer(colorOnly);
    for (const Lumo::LibraryPipeline* p : {&library->fbChangesDrawDepth, &library->fbChangesDrawColor}) {
        if (p == &library->fbChangesDrawColor) list->setFramebuffer(colorFramebuffer.get());
        list->setPipeline(p->pipeline.get());
        list->setGraphicsPipelineLayout(p->layout.get());
        list->setGraphicsDescriptorSet(set.set.get(), 0);
        list->setGraphicsPushConstants(0, &cb);
        list->drawInstanced(3, 1, 0, 0);
    }
    const Lumo::RenderTargetCopyCB copyCb{0};
    drawFullScreen(*this, device.get(), list.get(), library->rtCopyDepthToColor, targetDepth.get(), depthAsColor.get(),
                   nullptr, &copyCb, w, h, framebuffers, sets);
    submitAndWait();
    const std::vector<uint8_t> drawn = readTexture(target.get());
    const std::vector<uint8_t> drawnDepth = readTexture(depthAsColor.get());
    const std::array<uint8_t, 4> clear{51, 102, 153, 204};
    for (uint32_t i = 0; i < w * h; i++) {
        SCOPED_TRACE(testing::Message() << "pixel " << i);
        const uint8_t* t = &drawn[i * 4];
        const std::array<uint8_t, 4> got{t[0], t[1], t[2], t[3]};
        const std::array<uint8_t, 4> want =
            changed[i] != 0
                ? std::array<uint8_t, 4>{colors[i * 4], colors[i * 4 + 1], colors[i * 4 + 2], colors[i * 4 + 3]}
                : clear;
        ASSERT_EQ(got, want);
        const float d = changed[i] != 0 ? depths[i] : 1.0f;
        const uint8_t* dt = &drawnDepth[i * 4];
        ASSERT_EQ((std::array<uint8_t, 4>{dt[0], dt[1], dt[2], dt[3]}),
                  bytesOf(Lumo::rgba5551ToFloat4(uint16_t(swap16(depthWord(d))))));
    }
}

TEST_F(FixedProgramsTest, ResolveAveragesTheSamplesOfItsCount) {
    const struct {
        uint32_t samples;
        bool built;
    } cases[] = {{1, false}, {4, true}, {16, false}, {2, true}, {8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " samples");
        library->textureResolve = {};
        prism::RenderMultisampling ms;
        ms.sampleCount = c.samples;
        library->setupMultisamplingPipelines(ms);
        EXPECT_EQ(library->textureResolve.pipeline != nullptr, c.built);
        EXPECT_NE(library->fbChangesDrawColor.pipeline, nullptr);
        if (c.samples != 4) continue;  // the count every device can render to
        constexpr uint32_t w = 8, h = 8;
        auto msTarget = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM, ms));
        auto resolved = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM));
        RenderFramebufferDesc fbDesc;
        fbDesc.colorAttachments.push_back(msTarget.get());
        auto framebuffer = device->createFramebuffer(fbDesc);
        std::vector<std::unique_ptr<RenderFramebuffer>> framebuffers;
        std::vector<std::unique_ptr<Lumo::TextureCopyDescriptorSet>> sets;
        list->begin();
        list->barriers(RenderBarrierStage::GRAPHICS,
                       RenderTextureBarrier{msTarget.get(), RenderTextureLayout::COLOR_WRITE});
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, RenderColor{0.2f, 0.4f, 0.6f, 1.0f});
        const Lumo::TextureCopyCB cb{{0, 0}, {float(w), float(h)}};
        drawFullScreen(*this, device.get(), list.get(), library->textureResolve, msTarget.get(), resolved.get(),
                       nullptr, &cb, w, h, framebuffers, sets);
        submitAndWait();
        const std::vector<uint8_t> texels = readTexture(resolved.get());
        for (uint32_t i = 0; i < w * h; i++) {
            ASSERT_EQ((std::array<uint8_t, 4>{texels[i * 4], texels[i * 4 + 1], texels[i * 4 + 2], texels[i * 4 + 3]}),
                      (std::array<uint8_t, 4>{51, 102, 153, 255}))
                << "pixel " << i;
        }
    }
}

TEST_F(FixedProgramsTest, BoxFilterAveragesTheClampedBlock) {
    // Blocks of 3 x 3 never average to an exact half, whose rounding to 8 bits
    // is the device's own.
    constexpr int32_t iw = 17, ih = 10, scale = 3, ow = 6, oh = 4;
    const std::vector<uint8_t> input = randomImage(iw, ih);
    const Lumo::BoxFilterCB cb{{iw, ih}, {scale, scale}, {1, -1}};
    const std::vector<uint8_t> texels = runFilter(library->boxFilter, true, input, iw, ih, ow, oh, &cb);
    for (int32_t y = 0; y < oh; y++) {
        for (int32_t x = 0; x < ow; x++) {
            for (int32_t ch = 0; ch < 4; ch++) {
                uint32_t sum = 0;
                for (int32_t j = 0; j < scale; j++) {
                    for (int32_t i = 0; i < scale; i++) {
                        const int32_t qx = std::clamp(x * scale + i + 1, 0, iw - 1);
                        const int32_t qy = std::clamp(y * scale + j - 1, 0, ih - 1);
                        sum += input[(qy * iw + qx) * 4 + ch];
                    }
                }
                const uint32_t expected = (sum * 2 + 9) / 18;  // nearest of sum / 9
                ASSERT_EQ(texels[(y * ow + x) * 4 + ch], expected) << "at " << x << "," << y << " channel " << ch;
            }
        }
    }
}

}  // namespace

// An 8-bit unorm result of the value `v` (in 0..255): the nearest step,
// except within a hair of a half step, where the device's own rounding decides.
void expectRoundedByte(uint8_t actual, float v, uint32_t x, uint32_t y, uint32_t ch) {
    if (std::fabs(v - std::floor(v) - 0.5f) < 1e-3f) {
        EXPECT_NEAR(float(actual), v, 0.51f) << "at " << x << "," << y << " channel " << ch;
    } else {
        EXPECT_EQ(actual, uint8_t(std::lround(v))) << "at " << x << "," << y << " channel " << ch;
    }
}

TEST_F(FixedProgramsTest, GaussianFilterWeighsItsTapsByPosition) {
    constexpr uint32_t w = 13, h = 9;
    const std::vector<uint8_t> input = randomImage(w, h);
    const Lumo::TextureCB cb{{w, h}, {1.0f / float(w), 1.0f / float(h)}};
    const std::vector<uint8_t> texels = runFilter(library->gaussianFilter, false, input, w, h, w, h, &cb);

    // The taps: the pixel, its right and lower neighbours (clamped to the
    // image) and the diagonal one, weighted by the table of positions.
    auto weights = [&](uint32_t x, uint32_t y) -> std::array<float, 4> {
        if (x > 0 && x < w - 1 && y > 0 && y < h - 1) return {0.519827f, 0.201164f, 0.201164f, 0.077847f};
        if (x == 0 && y == 0) return {0.3757904f, 0.237227f, 0.237227f, 0.1497556f};
        if (x == w - 1 && y == 0) return {0.6130174f, 0.0f, 0.3869826f, 0.0f};
        if (x == 0 && y == h - 1) return {0.6130174f, 0.3869826f, 0.0f, 0.0f};
        if (x == w - 1 && y == h - 1) return {1.0f, 0.0f, 0.0f, 0.0f};
        if (x == 0) return {0.4419792f, 0.2790104f, 0.1710382f, 0.1079722f};
        if (x == w - 1) return {0.7209896f, 0.0f, 0.2790104f, 0.0f};
        if (y == 0) return {0.4419792f, 0.1710382f, 0.2790104f, 0.1079722f};
        return {0.7209896f, 0.2790104f, 0.0f, 0.0f};
    };
    auto at = [&](uint32_t x, uint32_t y, uint32_t ch) {
        return float(input[(std::min(y, h - 1) * w + std::min(x, w - 1)) * 4 + ch]) / 255.0f;
    };
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            const std::array<float, 4> wt = weights(x, y);
            for (uint32_t ch = 0; ch < 4; ch++) {
                const float v = (wt[0] * at(x, y, ch) + wt[1] * at(x + 1, y, ch) + wt[2] * at(x, y + 1, ch) +
                                 wt[3] * at(x + 1, y + 1, ch)) *
                                255.0f;
                expectRoundedByte(texels[(y * w + x) * 4 + ch], v, x, y, ch);
            }
        }
    }
}

TEST_F(FixedProgramsTest, BicubicScalingMixesFourNearestSamples) {
    // The input is twice the output, so each sample lands well inside a texel.
    constexpr uint32_t ow = 7, oh = 5, iw = 2 * ow, ih = 2 * oh;
    const std::vector<uint8_t> input = randomImage(iw, ih);
    const Lumo::BicubicCB cb{{0, 0}, {ow, oh}};  // the input size is not read
    const std::vector<uint8_t> texels = runFilter(library->bicubicScaling, false, input, iw, ih, ow, oh, &cb);

    // Output pixel x samples input texels 2x - 1 (clamped to 0) and 2x + 2
    // (clamped to the last), the first weighing 0.9166667.
    auto at = [&](int32_t x, int32_t y, uint32_t ch) {
        x = std::clamp(x, 0, int32_t(iw) - 1);
        y = std::clamp(y, 0, int32_t(ih) - 1);
        return float(input[(uint32_t(y) * iw + uint32_t(x)) * 4 + ch]) / 255.0f;
    };
    const float wt = 0.9166667f;
    for (uint32_t y = 0; y < oh; y++) {
        for (uint32_t x = 0; x < ow; x++) {
            const int32_t x0 = 2 * int32_t(x) - 1, x1 = 2 * int32_t(x) + 2;
            const int32_t y0 = 2 * int32_t(y) - 1, y1 = 2 * int32_t(y) + 2;
            for (uint32_t ch = 0; ch < 4; ch++) {
                const float top = wt * at(x0, y0, ch) + (1.0f - wt) * at(x1, y0, ch);
                const float bottom = wt * at(x0, y1, ch) + (1.0f - wt) * at(x1, y1, ch);
                expectRoundedByte(texels[(y * ow + x) * 4 + ch], (wt * top + (1.0f - wt) * bottom) * 255.0f, x, y, ch);
            }
        }
    }
}

TEST_F(FixedProgramsTest, SmoothNormalsSumTheFacesOfNearVerticesOfOneColour) {
    // Vertices on a jittered grid, a unit and a half apart, so that only
    // copies placed beside a vertex lie within one unit of it; two colours
    // split the copies, and the index range starts past a skipped triangle.
    constexpr uint32_t grid = 4, copies = 6, vertices = grid * grid + copies, start = 3;
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    std::vector<float> pos(vertices * 4, 1.0f);
    std::vector<uint32_t> col(vertices, 0xFF0000FFu);
    for (uint32_t v = 0; v < grid * grid; v++) {
        pos[v * 4] = float(v % grid) * 1.5f + jitter(rng);
        pos[v * 4 + 1] = float(v / grid) * 1.5f + jitter(rng);
        pos[v * 4 + 2] = float(v % 3) * 0.4f + jitter(rng);
    }
    for (uint32_t c = 0; c < copies; c++) {
        const uint32_t v = grid * grid + c, of = c * 2 + 1;
        for (uint32_t k = 0; k < 3; k++) pos[v * 4 + k] = pos[of * 4 + k] + jitter(rng);
        if (c % 2 == 1) col[v] = 0x00FF00FFu;
    }
    std::vector<uint32_t> indices(start, 0);
    for (uint32_t y = 0; y + 1 < grid; y++) {
        for (uint32_t x = 0; x + 1 < grid; x++) {
            const uint32_t a = y * grid + x, b = a + 1, c = a + grid, d = c + 1;
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    }
    for (uint32_t c = 0; c < copies; c++) {
        const uint32_t v = grid * grid + c, of = c * 2 + 1;
        indices.insert(indices.end(), {v, of + grid, of + 1});
    }
    const uint32_t count = uint32_t(indices.size()) - start;

    auto posBuffer = uploadBuffer(pos.data(), pos.size() * 4, RenderBufferFlag::STORAGE);
    auto colBuffer = uploadBuffer(col.data(), col.size() * 4, RenderBufferFlag::STORAGE);
    auto indexBuffer = uploadBuffer(indices.data(), indices.size() * 4, RenderBufferFlag::STORAGE);
    const std::vector<float> untouched(vertices * 4, -7.0f);
    auto dst = uploadBuffer(untouched.data(), untouched.size() * 4,
                            RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS);
    Lumo::RSPSmoothNormalDescriptorSet set(device.get());
    const RenderBufferStructuredView vec4View{16, 0}, wordView{4, 0};
    set.set->setBuffer(set.srcWorldPos, posBuffer.get(), UINT64_MAX, &vec4View);
    set.set->setBuffer(set.srcCol, colBuffer.get(), UINT64_MAX, &wordView);
    set.set->setBuffer(set.srcFaceIndices, indexBuffer.get(), UINT64_MAX, &wordView);
    set.set->setBuffer(set.dstWorldNorm, dst.get(), UINT64_MAX, &vec4View);
    const Lumo::RSPSmoothNormalCB cb{start, count};
    list->begin();
    list->barriers(RenderBarrierStage::COMPUTE, RenderBufferBarrier{dst.get(), RenderBufferAccess::WRITE});
    list->setPipeline(library->rspSmoothNormal.pipeline.get());
    list->setComputePipelineLayout(library->rspSmoothNormal.layout.get());
    list->setComputePushConstants(0, &cb);
    list->setComputeDescriptorSet(set.set.get(), 0);
    list->dispatch(1, 1, 1);
    submitAndWait();
    std::vector<float> got(vertices * 4);
    std::memcpy(got.data(), readBuffer(dst.get(), got.size() * 4).data(), got.size() * 4);

    using V3 = std::array<double, 3>;
    auto p = [&](uint32_t v) { return V3{pos[v * 4], pos[v * 4 + 1], pos[v * 4 + 2]}; };
    auto unit = [](V3 v) {
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return V3{v[0] / len, v[1] / len, v[2] / len};
    };
    std::vector<bool> used(vertices, false);
    for (uint32_t i = start; i < indices.size(); i++) used[indices[i]] = true;
    for (uint32_t a = 0; a < vertices; a++) {
        SCOPED_TRACE(testing::Message() << "vertex " << a);
        if (!used[a]) {
            EXPECT_EQ(got[a * 4], -7.0f) << "no triangle names it";
            continue;
        }
        V3 sum{0, 0, 0};
        for (uint32_t t = 0; 3 * t < count; t++) {
            const uint32_t* tri = &indices[start + 3 * t];
            const V3 p0 = p(tri[0]), p1 = p(tri[1]), p2 = p(tri[2]);
            const V3 e1{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]}, e2{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            const V3 face =
                unit({e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]});
            for (uint32_t k = 0; k < 3; k++) {
                const V3 d{p(tri[k])[0] - p(a)[0], p(tri[k])[1] - p(a)[1], p(tri[k])[2] - p(a)[2]};
                if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= 1.0 && col[tri[k]] == col[a]) {
                    for (int c = 0; c < 3; c++) sum[c] += face[c];
                }
            }
        }
        const V3 n = unit(sum);
        for (int c = 0; c < 3; c++) EXPECT_NEAR(got[a * 4 + c], n[c], 1e-5) << "component " << c;
        EXPECT_EQ(got[a * 4 + 3], 1.0f);
    }
}

TEST_F(FixedProgramsTest, ComposeLightsTheDiffuseColourInGammaSpace) {
    // Single-texel images, so that the linear sampler returns the texel
    // itself; each case is one draw.
    constexpr uint32_t images = 6;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float alphas[] = {0.0f, 5e-7f, 2e-6f, 1.0f, unit(rng), unit(rng), unit(rng)};
    for (const float alpha : alphas) {
        SCOPED_TRACE(testing::Message() << "diffuse alpha " << alpha);
        float data[images][4];
        for (auto& texel : data) {
            for (float& f : texel) f = unit(rng);
        }
        data[0][3] = alpha;
        Lumo::ComposeDescriptorSet set(*library, device.get());
        std::vector<std::unique_ptr<RenderTexture>> textures;
        const uint32_t bindings[images] = {set.gDiffuse,    set.gDirectLight, set.gIndirectLight,
                                           set.gReflection, set.gRefraction,  set.gTransparent};
        std::vector<RenderTextureBarrier> barriers;
        for (uint32_t i = 0; i < images; i++) {
            textures.push_back(
                uploadTexture(RenderTextureDesc::Texture2D(1, 1, 1, RenderFormat::R32G32B32A32_FLOAT), data[i], 16));
            set.set->setTexture(bindings[i], textures.back().get(), RenderTextureLayout::SHADER_READ);
            barriers.push_back({textures.back().get(), RenderTextureLayout::SHADER_READ});
        }
        set.set->setTexture(set.gUnused, textures[0].get(), RenderTextureLayout::SHADER_READ);
        auto output = device->createTexture(RenderTextureDesc::ColorTarget(1, 1, RenderFormat::R32G32B32A32_FLOAT));
        barriers.push_back({output.get(), RenderTextureLayout::COLOR_WRITE});
        RenderFramebufferDesc fb;
        fb.colorAttachments.push_back(output.get());
        auto framebuffer = device->createFramebuffer(fb);
        list->begin();
        list->barriers(RenderBarrierStage::GRAPHICS, barriers);
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, RenderColor{0.25f, 0.5f, 0.75f, 0.5f});
        list->setViewports(RenderViewport{0, 0, 1.0f, 1.0f, 0, 1});
        list->setScissors(RenderRect{0, 0, 1, 1});
        list->setPipeline(library->compose.pipeline.get());
        list->setGraphicsPipelineLayout(library->compose.layout.get());
        list->setGraphicsDescriptorSet(set.set.get(), 0);
        list->drawInstanced(3, 1, 0, 0);
        submitAndWait();
        float got[4];
        std::memcpy(got, readTexture(output.get()).data(), sizeof(got));

        // The output's alpha is 1, so the blend over the cleared colour keeps it.
        for (uint32_t c = 0; c < 3; c++) {
            const double flat = std::pow(double(data[0][c]), 1.0 / 2.2);
            double v = flat;
            if (alpha > 1e-6f) {
                const double light = double(data[1][c]) + double(data[2][c]);
                v = flat + (std::pow(double(data[0][c]) * light, 1.0 / 2.2) - flat) * double(alpha);
                for (uint32_t k = 3; k < images; k++) v += double(data[k][c]);
            }
            EXPECT_NEAR(got[c], v, 1e-4 * std::max(1.0, v)) << "channel " << c;
        }
        EXPECT_EQ(got[3], 1.0f);
    }
}

TEST_F(FixedProgramsTest, PostProcessBlursAlongTheFlowAndMapsTones) {
    // A colour that rises linearly across the row, so that the linear sampler
    // returns the ramp at any position inside it, and a flow of two pixels to
    // the right everywhere.
    constexpr uint32_t w = 16;
    std::vector<float> ramp(w * 4);
    for (uint32_t x = 0; x < w; x++) {
        const float u = (float(x) + 0.5f) / float(w);
        const float texel[4] = {u, 0.3f, 1.0f - u, 1.0f};
        std::memcpy(&ramp[x * 4], texel, sizeof(texel));
    }
    struct Case {
        const char* what;
        float flow, strength;
        uint32_t samples;
    };
    const Case cases[] = {
        {"no blur", 2.0f, 0.0f, 4},
        {"no samples", 2.0f, 1.0f, 0},
        {"no flow", 0.0f, 1.0f, 4},
        {"blurred", 2.0f, 1.0f, 4},
        {"blurred, half strength", 2.0f, 0.5f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> flowData(w * 4, 0.0f);
        for (uint32_t x = 0; x < w; x++) flowData[x * 4] = c.flow;
        const float luma[4] = {2.0f, 0, 0, 0};
        auto input =
            uploadTexture(RenderTextureDesc::Texture2D(w, 1, 1, RenderFormat::R32G32B32A32_FLOAT), ramp.data(), 16);
        auto flowTexture =
            uploadTexture(RenderTextureDesc::Texture2D(w, 1, 1, RenderFormat::R32G32B32A32_FLOAT), flowData.data(), 16);
        auto lumaTexture =
            uploadTexture(RenderTextureDesc::Texture2D(1, 1, 1, RenderFormat::R32G32B32A32_FLOAT), luma, 16);
        Lumo::RaytracingParams params{};
        params.resolution[0] = float(w);
        params.resolution[1] = 1.0f;
        params.motionBlurStrength = c.strength;
        params.motionBlurSamples = c.samples;
        params.tonemapExposure = 1.5f;
        params.tonemapBlack = 0.05f;
        params.tonemapWhite = 0.9f;
        auto constants = uploadBuffer(&params, sizeof(params), RenderBufferFlag::CONSTANT);
        Lumo::PostProcessDescriptorSet set(*library, device.get());
        set.set->setBuffer(set.RtParams, constants.get());
        set.set->setTexture(set.gInput, input.get(), RenderTextureLayout::SHADER_READ);
        set.set->setTexture(set.gFlow, flowTexture.get(), RenderTextureLayout::SHADER_READ);
        set.set->setTexture(set.gLumaAvg, lumaTexture.get(), RenderTextureLayout::SHADER_READ);
        const RenderColor transparent{0.0f, 0.0f, 0.0f, 0.0f};
        const std::vector<uint8_t> texels =
            drawOnce(library->postProcess, set.set.get(), nullptr, library->targetColorFormat(), w, 1, &transparent);

        // The blurred samples lie at u - f s / 2 + f s i / n: their mean on the
        // ramp is the ramp at the mean position. Pixels whose samples would
        // reach the clamped ends are left out.
        const bool blurs = c.strength > 0.0f && c.samples > 0 && c.flow != 0.0f;
        for (uint32_t x = 2; x + 2 < w; x++) {
            const double f = double(c.flow) / double(w), u = (double(x) + 0.5) / double(w);
            double mean = u;
            if (blurs) {
                const double n = double(c.samples), s = double(c.strength);
                mean = u - f * s * 0.5 + f * s * (n - 1.0) / 2.0 / n;
            }
            const double color[3] = {mean, 0.3, 1.0 - mean};
            for (uint32_t ch = 0; ch < 3; ch++) {
                const double rgb = color[ch] * 1.5 / 2.0;
                const double v = std::clamp((rgb - 0.05) / (0.9 - 0.05), 0.0, 1.0) * 255.0;
                EXPECT_NEAR(double(texels[x * 4 + ch]), v, 0.6) << "at " << x << " channel " << ch;
            }
            EXPECT_EQ(texels[x * 4 + 3], 255);
        }
    }
}

// The video-interface output of a random picture whose video area is the
// top-left part of a larger texture, at integer scales where each program's
// samples land on known texels: the nearest sampler at a scale of 2 takes
// the texel under each quarter position, the linear one at a scale of 1 the
// texel at its centre, and the pixel-sharpened program at scales of 2 and 3
// snaps the linear sampler to texel centres. The linear sampler filters
// anisotropically, which may reach into the neighbours even at texel
// centres, so the picture is made of 4 x 4 blocks of one colour and the
// linear programs are checked inside the blocks.
TEST_F(FixedProgramsTest, VideoInterfaceShowsTheVideoAreaWithGamma) {
    constexpr uint32_t tw = 20, th = 16, vw = 16, vh = 12, block = 4;
    const std::vector<uint8_t> blocks = randomImage(tw / block, th / block);
    std::vector<uint8_t> picture(tw * th * 4);
    for (uint32_t i = 0; i < tw * th; i++) {
        std::memcpy(&picture[i * 4], &blocks[((i / tw / block) * (tw / block) + i % tw / block) * 4], 4);
    }
    auto input =
        uploadTexture(RenderTextureDesc::Texture2D(tw, th, 1, RenderFormat::R8G8B8A8_UNORM), picture.data(), 4);
    struct Case {
        const char* what;
        const Lumo::LibraryPipeline Lumo::ShaderLibrary::*pipeline;
        bool linear;
        uint32_t scale;
        float gamma;
    };
    const Case cases[] = {
        {"nearest", &Lumo::ShaderLibrary::videoInterfaceNearest, false, 2, 1.0f},
        {"nearest with gamma", &Lumo::ShaderLibrary::videoInterfaceNearest, false, 2, 2.2f},
        {"linear", &Lumo::ShaderLibrary::videoInterfaceLinear, true, 1, 0.8f},
        {"pixel", &Lumo::ShaderLibrary::videoInterfacePixel, true, 2, 1.5f},
        {"pixel at 3", &Lumo::ShaderLibrary::videoInterfacePixel, true, 3, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t w = vw * c.scale, h = vh * c.scale;
        const Lumo::LibraryPipeline& p = (*library).*c.pipeline;
        Lumo::VideoInterfaceDescriptorSet set(
            c.linear ? library->linearSamplers.borderBorder.get() : library->nearestSamplers.borderBorder.get(),
            device.get());
        set.set->setTexture(set.gInput, input.get(), RenderTextureLayout::SHADER_READ);
        const Lumo::VideoInterfaceCB cb{{float(vw), float(vh)}, {float(tw), float(th)}, c.gamma};
        const std::vector<uint8_t> texels = drawOnce(p, set.set.get(), &cb, RenderFormat::B8G8R8A8_UNORM, w, h);
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                const uint32_t tx = x / c.scale, ty = y / c.scale;
                const auto inner = [](uint32_t t) { return t % block == 1 || t % block == 2; };
                if (c.linear && !(inner(tx) && inner(ty))) continue;
                const uint8_t* source = &picture[(ty * tw + tx) * 4];
                const uint8_t* got = &texels[(y * w + x) * 4];  // blue, green, red, alpha
                for (uint32_t ch = 0; ch < 3; ch++) {
                    const float v = std::pow(float(source[ch]) / 255.0f, c.gamma) * 255.0f;
                    expectRoundedByte(got[2 - ch], v, x, y, ch);
                }
                ASSERT_EQ(got[3], 255) << "at " << x << "," << y;
            }
        }
    }
}

// Each mode of the raytracing visualisation over random images, drawn with
// alpha blending over a cleared target: a mode that gives alpha 0 keeps the
// cleared colour.
TEST_F(FixedProgramsTest, VisualizationShowsTheChosenImage) {
    constexpr uint32_t w = 64, h = 32;  // two motion-vector cells
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> flow(-14.0f, 14.0f);
    std::uniform_int_distribution<int32_t> ids(-3, 100000);
    // The frame set's bindings: 66, and the acceleration structure at 26 as
    // the 67th when raytracing is on; binding 0 stays empty.
    for (const bool raytracing : {false, true}) {
        const Lumo::FrameDescriptorSet description(*library, raytracing);
        const std::vector<RenderDescriptorRange>& ranges = description.builder.desc().descriptorRanges;
        ASSERT_EQ(ranges.size(), raytracing ? 67u : 66u);
        EXPECT_EQ(description.bindingIndex[0], Lumo::FrameDescriptorSet::noBinding);
        EXPECT_EQ(description.bindingIndex[26] != Lumo::FrameDescriptorSet::noBinding, raytracing);
        EXPECT_EQ(ranges[25].type, raytracing ? RenderDescriptorRangeType::ACCELERATION_STRUCTURE
                                              : RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER);
        EXPECT_EQ(ranges.back().binding, 67u);
    }
    Lumo::FrameDescriptorSet frame(*library, device->getCapabilities().raytracing, device.get());
    const uint32_t floatImages[] = {frame.gShadingPosition,
                                    frame.gShadingNormal,
                                    frame.gShadingSpecular,
                                    frame.gDiffuse,
                                    frame.gDirectLightAccum,
                                    frame.gIndirectLightAccum,
                                    frame.gReflection,
                                    frame.gRefraction,
                                    frame.gTransparent,
                                    frame.gFlow,
                                    frame.gReactiveMask,
                                    frame.gLockMask,
                                    frame.gDepth,
                                    frame.gFilteredDirectLight,
                                    frame.gFilteredIndirectLight};
    std::map<uint32_t, std::vector<float>> data;
    std::vector<std::unique_ptr<RenderTexture>> textures;
    std::vector<RenderTextureBarrier> barriers;
    const auto bind = [&](uint32_t index, RenderFormat format, const void* bytes, uint32_t texelSize) {
        textures.push_back(
            uploadTexture(RenderTextureDesc::Texture2D(w, h, 1, format, RenderTextureFlag::STORAGE), bytes, texelSize));
        frame.set->setTexture(index, textures.back().get(), RenderTextureLayout::GENERAL);
        barriers.push_back({textures.back().get(), RenderTextureLayout::GENERAL});
    };
    for (const uint32_t index : floatImages) {
        std::vector<float>& image = data[index];
        image.resize(w * h * 4);
        for (float& f : image) f = index == frame.gFlow ? flow(rng) : unit(rng);
        if (index == frame.gShadingNormal) {
            for (float& f : image) f = f * 2.0f - 1.0f;
        }
        if (index == frame.gFlow) {
            // One cell's flow is zero, so that its line is a dot at the centre.
            image[(16 * w + 48) * 4] = image[(16 * w + 48) * 4 + 1] = 0.0f;
        }
        bind(index, RenderFormat::R32G32B32A32_FLOAT, image.data(), 16);
    }
    std::vector<int32_t> instance(w * h);
    for (int32_t& id : instance) id = ids(rng);
    bind(frame.gInstanceId, RenderFormat::R32_SINT, instance.data(), 4);

    Lumo::RaytracingParams params{};
    params.resolution[0] = float(w);
    params.resolution[1] = float(h);
    auto output = device->createTexture(RenderTextureDesc::ColorTarget(w, h, library->targetColorFormat()));
    barriers.push_back({output.get(), RenderTextureLayout::COLOR_WRITE});
    RenderFramebufferDesc fb;
    fb.colorAttachments.push_back(output.get());
    auto framebuffer = device->createFramebuffer(fb);
    const uint8_t cleared[4] = {51, 102, 153, 204};

    const auto pixel = [&](uint32_t index, uint32_t x, uint32_t y) { return &data[index][(y * w + x) * 4]; };
    for (const int32_t mode : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 17, -1}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        params.visualizationMode = mode;
        auto constants = uploadBuffer(&params, sizeof(params), RenderBufferFlag::CONSTANT);
        frame.set->setBuffer(frame.RtParams, constants.get());
        list->begin();
        list->barriers(RenderBarrierStage::GRAPHICS, barriers);
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, RenderColor{0.2f, 0.4f, 0.6f, 0.8f});
        list->setViewports(RenderViewport{0, 0, float(w), float(h), 0, 1});
        list->setScissors(RenderRect{0, 0, int32_t(w), int32_t(h)});
        list->setPipeline(library->visualization.pipeline.get());
        list->setGraphicsPipelineLayout(library->visualization.layout.get());
        list->setGraphicsDescriptorSet(frame.set.get(), 0);
        list->drawInstanced(3, 1, 0, 0);
        submitAndWait();
        const std::vector<uint8_t> texels = readTexture(output.get());
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                const uint8_t* got = &texels[(y * w + x) * 4];
                // The model's colour in 0..1, or null where the cleared
                // colour shows through.
                std::array<float, 4> v{0.5f, 0.5f, 0.5f, 1.0f};
                bool keeps = false;
                const auto rgb = [&](uint32_t index) {
                    const float* f = pixel(index, x, y);
                    v = {f[0], f[1], f[2], 1.0f};
                };
                const auto gamma = [&](uint32_t index) {
                    rgb(index);
                    for (uint32_t ch = 0; ch < 3; ch++) v[ch] = std::pow(v[ch], 0.4545455f);
                };
                switch (mode) {
                    case 1: rgb(frame.gShadingPosition); break;
                    case 2:
                        rgb(frame.gShadingNormal);
                        for (uint32_t ch = 0; ch < 3; ch++) v[ch] = (v[ch] + 1.0f) * 0.5f;
                        break;
                    case 3: rgb(frame.gShadingSpecular); break;
                    case 4: gamma(frame.gDiffuse); break;
                    case 5: {
                        const int32_t id = instance[y * w + x];
                        keeps = id < 0;
                        uint32_t r = teaMix(uint32_t(id), 0);
                        for (uint32_t ch = 0; ch < 3; ch++) {
                            r = 1664525u * r + 1013904223u;
                            v[ch] = float(r & 0xFFFFFF) / 16777216.0f;
                        }
                        break;
                    }
                    case 6: gamma(frame.gDirectLightAccum); break;
                    case 7: gamma(frame.gFilteredDirectLight); break;
                    case 8: gamma(frame.gIndirectLightAccum); break;
                    case 9: gamma(frame.gFilteredIndirectLight); break;
                    case 10: rgb(frame.gReflection); break;
                    case 11: rgb(frame.gRefraction); break;
                    case 12: rgb(frame.gTransparent); break;
                    case 13: {
                        const double px = x + 0.5, py = y + 0.5, cx = (x / 32) * 32 + 16, cy = (y / 32) * 32 + 16;
                        const float* f = pixel(frame.gFlow, uint32_t(cx), uint32_t(cy));
                        const double dx = f[0], dy = f[1], len2 = dx * dx + dy * dy;
                        const double t =
                            len2 > 0 ? std::clamp(((px - cx) * dx + (py - cy) * dy) / len2, 0.0, 1.0) : 0.0;
                        const double d = std::hypot(px - cx - dx * t, py - cy - dy * t);
                        if (std::fabs(d - 1.0) < 1e-3) continue;  // on the line's edge
                        keeps = d >= 1.0;
                        v = {1.0f, 1.0f, 1.0f, 1.0f};
                        break;
                    }
                    case 14:
                    case 15:
                    case 16: {
                        const float g = pixel(mode == 14   ? frame.gReactiveMask
                                              : mode == 15 ? frame.gLockMask
                                                           : frame.gDepth,
                                              x, y)[0];
                        v = {g, g, g, 1.0f};
                        break;
                    }
                    default: break;
                }
                if (keeps) {
                    ASSERT_EQ((std::array<uint8_t, 4>{got[0], got[1], got[2], got[3]}),
                              (std::array<uint8_t, 4>{cleared[0], cleared[1], cleared[2], cleared[3]}))
                        << "at " << x << "," << y;
                    continue;
                }
                for (uint32_t ch = 0; ch < 4; ch++) expectRoundedByte(got[ch], v[ch] * 255.0f, x, y, ch);
            }
            if (HasFailure()) return;
        }
    }
}

// A matrix times a column vector (w = 0): a row vector times the transpose.
std::array<double, 3> transposeTimes(const float* m, const double* d) {
    std::array<double, 3> r{};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) r[i] += double(m[i * 4 + j]) * d[j];
    }
    return r;
}

double dot3(const double* a, const std::array<double, 3>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The whole vertex pipeline against a model of its rules: clip positions of
// vertices moved back along their velocity, fog or vertex alpha, moved or
// generated texture coordinates, unlit, ambient-only and lit colours with
// directional and point lights (attenuation above 1 wrapping), a lit sum
// saturating at 1 and a clip w of 0.
TEST_F(FixedProgramsTest, VertexPipelineTransformsLightsAndFogs) {
    constexpr uint32_t start = 3, count = 70, total = start + count, worlds = 3;
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int32_t> normal(-127, 127);
    std::uniform_int_distribution<uint32_t> byte(0, 255);
    const auto pick = [&](uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); };

    // World matrices are affine; projections keep w near 1, except the third,
    // whose w column is zero.
    std::vector<float> world(worlds * 16), viewProj(3 * 16);
    for (uint32_t m = 0; m < worlds; m++) {
        for (uint32_t i = 0; i < 16; i++) world[m * 16 + i] = (i % 4 == 3) ? (i == 15 ? 1.0f : 0.0f) : unit(rng) * 2.0f;
    }
    for (uint32_t m = 0; m < 3; m++) {
        for (uint32_t i = 0; i < 16; i++) {
            float& e = viewProj[m * 16 + i];
            e = i % 4 == 3 ? (m == 2 ? 0.0f : (i == 15 ? 1.0f : unit(rng) * 0.002f)) : unit(rng);
        }
    }
    const float viewports[3][6] = {{160, 120, 511, 160, 120, 511}, {80, -60, 100, 90, 70, 200}, {1, 1, 1, 0, 0, 0}};
    const float fogs[2][2] = {{1.0f, 128.0f}, {-2.5f, 300.0f}};
    const float lookAts[2][6] = {{1, 0, 0, 0, 1, 0}, {0.6f, 0.0f, 0.8f, 0.3f, -2.0f, 0.5f}};
    std::vector<Lumo::RSPLight> lights = {
        {{0.3f, -0.8f, 0.5f}, {0.6f, 0.5f, 0.4f}, {}, 0, 0, 0},  // directional
        {{-2.0f, 1.0f, 3.0f}, {0.7f, 0.8f, 0.9f}, {}, 0, 0, 0},  // directional, not unit length
        {{10, -20, 30}, {0.2f, 0.3f, 0.25f}, {}, 16, 0, 0},      // point, attenuation 1 / 1.5
        {{-15, 25, 5}, {0.2f, 0.1f, 0.3f}, {}, 1, 0, 0},         // point, 1 / 0.5625 wraps
        {{40, 40, -40}, {0.4f, 0.45f, 0.5f}, {}, 9, 700, 90},    // point, distance attenuated
        {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.05f}, {}, 0, 0, 0},  // ambient
        {{0, 0, 0}, {0.9f, 0.95f, 0.9f}, {}, 0, 0, 0},           // ambient, saturating
    };
    // Light ranges (first, count): unlit, ambient only, directional, point
    // lights, and everything (saturating).
    const uint32_t ranges[][2] = {{0, 0}, {5, 1}, {0, 3}, {2, 4}, {3, 4}, {0, 7}};
    const uint32_t lookAtIndices[] = {0, 1, 3, 5, 7};

    std::vector<float> pos(total * 3), vel(total * 3), tc(total * 2), tcVel(total * 2);
    std::vector<uint32_t> col(total * 4), vpIndex(total), worldIndex(total), fogIndex(total), lightIndex(total),
        lightCount(total), lookAt(total);
    std::vector<int32_t> norm(total * 4);
    for (uint32_t v = 0; v < total; v++) {
        for (uint32_t i = 0; i < 3; i++) {
            pos[v * 3 + i] = unit(rng) * 50.0f;
            vel[v * 3 + i] = unit(rng) * 2.0f;
        }
        for (uint32_t i = 0; i < 2; i++) {
            tc[v * 2 + i] = unit(rng) * 30000.0f;
            tcVel[v * 2 + i] = unit(rng) * 40.0f;
        }
        for (uint32_t i = 0; i < 4; i++) {
            col[v * 4 + i] = byte(rng);
            norm[v * 4 + i] = normal(rng);
        }
        vpIndex[v] = pick(2);
        worldIndex[v] = pick(worlds);
        fogIndex[v] = pick(3);
        // The first six vertices take each range once.
        const uint32_t* range = (v >= start && v < start + 6) ? ranges[v - start] : ranges[pick(6)];
        lightIndex[v] = range[0];
        lightCount[v] = range[1];
        lookAt[v] = lookAtIndices[pick(5)];
    }
    const uint32_t flat = start + 7;  // clip w of 0, no fog
    vpIndex[flat] = 2;
    fogIndex[flat] = 0;

    const uint32_t formatted = RenderBufferFlag::FORMAT;
    std::vector<std::unique_ptr<RenderBuffer>> buffers;
    std::vector<std::unique_ptr<RenderBufferFormattedView>> views;
    Lumo::RSPProcessDescriptorSet set(device.get());
    const auto bindFormatted = [&](uint32_t index, const void* data, size_t words, RenderFormat format) {
        buffers.push_back(uploadBuffer(data, words * 4, formatted));
        views.push_back(buffers.back()->createBufferFormattedView(format));
        set.set->setBuffer(index, buffers.back().get(), UINT64_MAX, nullptr, views.back().get());
    };
    bindFormatted(set.srcPos, pos.data(), pos.size(), RenderFormat::R32_FLOAT);
    bindFormatted(set.srcVel, vel.data(), vel.size(), RenderFormat::R32_FLOAT);
    bindFormatted(set.srcTc, tc.data(), tc.size(), RenderFormat::R32_FLOAT);
    bindFormatted(set.srcTcVel, tcVel.data(), tcVel.size(), RenderFormat::R32_FLOAT);
    bindFormatted(set.srcCol, col.data(), col.size(), RenderFormat::R32_UINT);
    bindFormatted(set.srcNorm, norm.data(), norm.size(), RenderFormat::R32_SINT);
    bindFormatted(set.srcViewProjIndices, vpIndex.data(), total, RenderFormat::R32_UINT);
    bindFormatted(set.srcWorldIndices, worldIndex.data(), total, RenderFormat::R32_UINT);
    bindFormatted(set.srcFogIndices, fogIndex.data(), total, RenderFormat::R32_UINT);
    bindFormatted(set.srcLightIndices, lightIndex.data(), total, RenderFormat::R32_UINT);
    bindFormatted(set.srcLightCounts, lightCount.data(), total, RenderFormat::R32_UINT);
    bindFormatted(set.srcLookAtIndices, lookAt.data(), total, RenderFormat::R32_UINT);
    const auto bindStructured = [&](uint32_t index, const void* data, size_t bytes, uint32_t stride) {
        buffers.push_back(uploadBuffer(data, bytes, RenderBufferFlag::STORAGE));
        const RenderBufferStructuredView view{stride, 0};
        set.set->setBuffer(index, buffers.back().get(), UINT64_MAX, &view);
    };
    bindStructured(set.rspViewportVector, viewports, sizeof(viewports), 24);
    bindStructured(set.rspFogVector, fogs, sizeof(fogs), 8);
    bindStructured(set.rspLightVector, lights.data(), lights.size() * sizeof(Lumo::RSPLight), 48);
    bindStructured(set.rspLookAtVector, lookAts, sizeof(lookAts), 24);
    bindStructured(set.viewProjTransforms, viewProj.data(), viewProj.size() * 4, 64);
    bindStructured(set.worldTransforms, world.data(), world.size() * 4, 64);
    const std::vector<float> sentinel(total * 4, -7.0f);
    const uint32_t rw = RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS;
    auto dstPos = uploadBuffer(sentinel.data(), total * 16, rw);
    auto dstTc = uploadBuffer(sentinel.data(), total * 8, rw);
    auto dstCol = uploadBuffer(sentinel.data(), total * 16, rw);
    const RenderBufferStructuredView vec4View{16, 0}, vec2View{8, 0};
    set.set->setBuffer(set.dstPos, dstPos.get(), UINT64_MAX, &vec4View);
    set.set->setBuffer(set.dstTc, dstTc.get(), UINT64_MAX, &vec2View);
    set.set->setBuffer(set.dstCol, dstCol.get(), UINT64_MAX, &vec4View);

    const Lumo::RSPProcessCB cb{start, count, 0.25f, 0.75f};
    runCompute(library->rspProcess, set.set.get(), &cb, (count + 63) / 64, {dstPos.get(), dstTc.get(), dstCol.get()});
    const auto read = [&](RenderBuffer* b, size_t floatsPerVertex) {
        std::vector<float> out(total * floatsPerVertex);
        std::memcpy(out.data(), readBuffer(b, out.size() * 4).data(), out.size() * 4);
        return out;
    };
    const std::vector<float> gotPos = read(dstPos.get(), 4), gotTc = read(dstTc.get(), 2),
                             gotCol = read(dstCol.get(), 4);

    const auto near = [](float a, double b) { return std::fabs(double(a) - b) <= 2e-4 * std::max(1.0, std::fabs(b)); };
    uint32_t wrapped = 0, saturated = 0;
    for (uint32_t v = 0; v < total; v++) {
        SCOPED_TRACE(testing::Message() << "vertex " << v);
        if (v < start) {
            EXPECT_EQ(gotPos[v * 4], -7.0f) << "outside the range";
            continue;
        }
        const float* w = &world[worldIndex[v] * 16];
        const Vec4 moved{pos[v * 3] - vel[v * 3] * 0.25f, pos[v * 3 + 1] - vel[v * 3 + 1] * 0.25f,
                         pos[v * 3 + 2] - vel[v * 3 + 2] * 0.25f, 1.0f};
        Vec4 c = rowTimes(rowTimes(moved, w), &viewProj[vpIndex[v] * 16]);
        const double n[3] = {norm[v * 4] / 127.0, norm[v * 4 + 1] / 127.0, norm[v * 4 + 2] / 127.0};

        double alpha = col[v * 4 + 3] / 255.0;
        if (fogIndex[v] > 0) {
            const float* fog = fogs[fogIndex[v] - 1];
            alpha = std::clamp((std::max(double(c[2]), 0.0) / c[3] * fog[0] + fog[1]) / 255.0, 0.0, 1.0);
        }

        const auto direction = [&](const float* d) {
            const double dd[3] = {d[0], d[1], d[2]};
            std::array<double, 3> r = transposeTimes(w, dd);
            const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            if (len > 0) {
                for (double& e : r) e /= len;
            }
            return r;
        };
        double t[2] = {tc[v * 2], tc[v * 2 + 1]};
        if ((lookAt[v] & 1) == 0) {
            for (int i = 0; i < 2; i++) t[i] -= double(tcVel[v * 2 + i]) * 0.25;
        } else {
            const float* l = lookAts[lookAt[v] >> 2];
            const double s[2] = {std::clamp(dot3(n, direction(l)), -1.0, 1.0),
                                 std::clamp(dot3(n, direction(l + 3)), -1.0, 1.0)};
            for (int i = 0; i < 2; i++) {
                const double g = (lookAt[v] & 2) != 0 ? std::acos(-s[i]) * 325.9493103 : (s[i] + 1.0) * 512.0;
                t[i] = t[i] / 65536.0 * g;
            }
        }

        double rgb[3];
        const uint32_t l0 = lightIndex[v], lc = lightCount[v];
        if (lc == 0) {
            for (int i = 0; i < 3; i++) rgb[i] = col[v * 4 + i] / 255.0;
        } else {
            for (int i = 0; i < 3; i++) rgb[i] = lights[l0 + lc - 1].col[i];
            const Vec4 q = rowTimes({pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2], 1.0f}, w);
            for (uint32_t i = l0; i + 1 < l0 + lc; i++) {
                const Lumo::RSPLight& light = lights[i];
                double scale;
                if (light.kc == 0) {
                    scale = std::max(dot3(n, direction(light.posDir)), 0.0);
                } else {
                    double e[3] = {light.posDir[0] - double(q[0]), light.posDir[1] - double(q[1]),
                                   light.posDir[2] - double(q[2])};
                    const double dist = std::sqrt(e[0] * e[0] + e[1] * e[1] + 2 * e[2] * e[2]);
                    if (dist > 0) {
                        for (double& x : e) x /= dist;
                    }
                    const double lambert = std::clamp(4.0 * dot3(n, transposeTimes(w, e)), 0.0, 1.0);
                    double att =
                        1.0 / (0.5 + light.kc / 16.0 + light.kl / 32768.0 * dist + light.kq / 524288.0 * dist * dist);
                    const double wrap = 1.0000009536743164;
                    if (att >= wrap && lambert > 0) wrapped++;
                    att -= wrap * std::floor(att / wrap);
                    scale = lambert * att;
                }
                for (int k = 0; k < 3; k++) rgb[k] += light.col[k] * scale;
            }
            for (double& x : rgb) {
                if (x > 1.0) saturated++;
                x = std::min(x, 1.0);
            }
        }

        if (c[3] == 0.0f) c[3] = 1e-6f;
        const float* vp = viewports[vpIndex[v]];
        const double screen[4] = {double(c[0]) / c[3] * vp[0] + vp[3], double(c[1]) / -c[3] * vp[1] + vp[4],
                                  double(c[2]) / c[3] * vp[2] + vp[5], c[3]};
        for (int k = 0; k < 4; k++) EXPECT_PRED2(near, gotPos[v * 4 + k], screen[k]) << "position " << k;
        for (int k = 0; k < 2; k++) EXPECT_PRED2(near, gotTc[v * 2 + k], t[k]) << "texture coordinate " << k;
        for (int k = 0; k < 3; k++) EXPECT_PRED2(near, gotCol[v * 4 + k], rgb[k]) << "colour " << k;
        EXPECT_PRED2(near, gotCol[v * 4 + 3], alpha) << "alpha";
    }
    // A single light is the ambient one; wrapped attenuations and saturated
    // sums were among the cases.
    EXPECT_EQ(gotCol[(start + 1) * 4], lights[5].col[0]);
    EXPECT_GT(wrapped, 0u);
    EXPECT_GT(saturated, 0u);
}

// The colour and depth copies between four-sample targets go sample by
// sample: a target cleared to one colour with a second colour drawn over it
// from half a pixel in, so that the samples of the first row and column
// differ, goes colour -> depth -> colour and is resolved. Each pixel is the
// average of its samples' round trips; a copy reading one sample for all
// would give the edge pixels a single sample's value.
TEST_F(FixedProgramsTest, MultisampledCopiesConvertEachSample) {
    constexpr RenderSampleCounts four = RenderSampleCount::COUNT_4;
    if ((device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & four) == 0 ||
        (device->getSampleCountsSupported(RenderFormat::D32_FLOAT) & four) == 0) {
        GTEST_SKIP() << "no 4x targets";
    }
    RenderMultisampling ms;
    ms.sampleCount = 4;
    library->setupMultisamplingPipelines(ms);
    ASSERT_NE(library->rtCopyColorToDepthMS.pipeline, nullptr);
    ASSERT_NE(library->rtCopyDepthToColorMS.pipeline, nullptr);
    constexpr uint32_t w = 6, h = 5;
    const float first[4] = {0.2f, 0.4f, 0.6f, 1.0f}, second[4] = {0.9f, 0.1f, 0.55f, 0.0f};
    const uint8_t secondBytes[4] = {uint8_t(to8(second[0])), uint8_t(to8(second[1])), uint8_t(to8(second[2])),
                                    uint8_t(to8(second[3]))};
    auto secondTexture =
        uploadTexture(RenderTextureDesc::Texture2D(1, 1, 1, RenderFormat::R8G8B8A8_UNORM), secondBytes, 4);
    const uint8_t one = 1;
    auto everywhere = uploadTexture(RenderTextureDesc::Texture2D(1, 1, 1, RenderFormat::R8_UINT), &one, 1);
    auto input = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM, ms));
    auto scratch = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM, ms));
    auto depth = device->createTexture(RenderTextureDesc::DepthTarget(w, h, RenderFormat::D32_FLOAT, ms));
    auto output = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM, ms));
    auto resolved = device->createTexture(RenderTextureDesc::ColorTarget(w, h, RenderFormat::R8G8B8A8_UNORM));

    Lumo::FbChangesDrawDescriptorSet draw(device.get());
    draw.set->setTexture(draw.gColor, secondTexture.get(), RenderTextureLayout::SHADER_READ);
    draw.set->setTexture(draw.gDepth, secondTexture.get(), RenderTextureLayout::SHADER_READ);
    draw.set->setTexture(draw.gBoolean, everywhere.get(), RenderTextureLayout::SHADER_READ);
    RenderFramebufferDesc fbDesc;
    fbDesc.colorAttachments.push_back(input.get());
    auto inputFramebuffer = device->createFramebuffer(fbDesc);
    const Lumo::FbChangesDrawCommonCB drawCb{{1, 1}};
    std::vector<std::unique_ptr<RenderFramebuffer>> framebuffers;
    std::vector<std::unique_ptr<Lumo::TextureCopyDescriptorSet>> sets;
    const Lumo::RenderTargetCopyCB copyCb{0};
    const Lumo::TextureCopyCB resolveCb{{0, 0}, {float(w), float(h)}};
    list->begin();
    list->barriers(RenderBarrierStage::GRAPHICS, RenderTextureBarrier{input.get(), RenderTextureLayout::COLOR_WRITE});
    list->setFramebuffer(inputFramebuffer.get());
    list->clearColor(0, RenderColor{first[0], first[1], first[2], first[3]});
    list->setViewports(RenderViewport{0.5f, 0.5f, float(w), float(h), 0, 1});
    list->setScissors(RenderRect{0, 0, int32_t(w), int32_t(h)});
    list->setPipeline(library->fbChangesDrawColor.pipeline.get());
    list->setGraphicsPipelineLayout(library->fbChangesDrawColor.layout.get());
    list->setGraphicsDescriptorSet(draw.set.get(), 0);
    list->setGraphicsPushConstants(0, &drawCb);
    list->drawInstanced(3, 1, 0, 0);
    drawFullScreen(*this, device.get(), list.get(), library->rtCopyColorToDepthMS, input.get(), scratch.get(),
                   depth.get(), &copyCb, w, h, framebuffers, sets);
    drawFullScreen(*this, device.get(), list.get(), library->rtCopyDepthToColorMS, depth.get(), output.get(), nullptr,
                   &copyCb, w, h, framebuffers, sets);
    drawFullScreen(*this, device.get(), list.get(), library->textureResolve, output.get(), resolved.get(), nullptr,
                   &resolveCb, w, h, framebuffers, sets);
    submitAndWait();
    const std::vector<uint8_t> texels = readTexture(resolved.get());

    // A colour's round trip: its 16-bit word read as depth, that depth's
    // word read as a colour, in 8-bit channels.
    const auto roundTrip = [](const float* c) {
        const float d = depthFromWord(swap16(colorWord(c, 0, 2, 0, 0, 0, 3, 0, false)));
        return bytesOf(Lumo::rgba5551ToFloat4(uint16_t(swap16(depthWord(d)))));
    };
    const float firstStored[4] = {to8(first[0]) / 255.0f, to8(first[1]) / 255.0f, to8(first[2]) / 255.0f,
                                  to8(first[3]) / 255.0f};
    const float secondStored[4] = {secondBytes[0] / 255.0f, secondBytes[1] / 255.0f, secondBytes[2] / 255.0f,
                                   secondBytes[3] / 255.0f};
    const auto a = roundTrip(firstStored), b = roundTrip(secondStored);
    ASSERT_NE(a, b);
    // The standard four sample positions.
    const float positions[4][2] = {{0.375f, 0.125f}, {0.875f, 0.375f}, {0.125f, 0.625f}, {0.625f, 0.875f}};
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            uint32_t covered = 0;
            for (const auto& p : positions) covered += (x + p[0] > 0.5f && y + p[1] > 0.5f) ? 1 : 0;
            for (uint32_t ch = 0; ch < 4; ch++) {
                const float mean = (float(covered) * b[ch] + float(4 - covered) * a[ch]) / 4.0f;
                expectRoundedByte(texels[(y * w + x) * 4 + ch], mean, x, y, ch);
            }
        }
    }
}

// With high colour the common half built again draws into 16-bit channels,
// while the video-interface output keeps the presentation format.
TEST_F(FixedProgramsTest, HighColourRebuildsTheTargetsInSixteenBitChannels) {
    library->highColor = true;
    library->setupCommonPipelines();
    library->setupMultisamplingPipelines({});
    ASSERT_EQ(library->targetColorFormat(), RenderFormat::R16G16B16A16_UNORM);
    constexpr uint32_t w = 6, h = 4;
    const std::vector<uint8_t> image = randomImage(w, h);
    auto input = uploadTexture(RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R8G8B8A8_UNORM), image.data(), 4);
    const std::vector<uint8_t> wide =
        drawTextureCopy(library->textureCopy, input.get(), library->targetColorFormat(), w, h);
    ASSERT_EQ(wide.size(), image.size() * 2);
    for (size_t i = 0; i < image.size(); i++) {
        ASSERT_EQ(uint32_t(wide[i * 2] | wide[i * 2 + 1] << 8), image[i] * 257u) << "channel " << i;
    }
    Lumo::VideoInterfaceDescriptorSet video(library->nearestSamplers.borderBorder.get(), device.get());
    video.set->setTexture(video.gInput, input.get(), RenderTextureLayout::SHADER_READ);
    const Lumo::VideoInterfaceCB videoCb{{float(w), float(h)}, {float(w), float(h)}, 1.0f};
    const std::vector<uint8_t> shown =
        drawOnce(library->videoInterfaceNearest, video.set.get(), &videoCb, RenderFormat::B8G8R8A8_UNORM, w, h);
    for (size_t i = 0; i < size_t(w) * h; i++) {
        const uint8_t expected[4] = {image[i * 4 + 2], image[i * 4 + 1], image[i * 4], 255};
        ASSERT_EQ(std::memcmp(&shown[i * 4], expected, 4), 0) << "pixel " << i;
    }
}

// A library made from its flags alone builds its two halves when the set-up
// hands it the interface and the device: the same programs, drawn the same.
TEST_F(FixedProgramsTest, TheTwoHalvesBuildFromTheInterfacesShaderFormat) {
    Lumo::ShaderLibrary fromFlags(false, true);
    EXPECT_TRUE(fromFlags.hardwareResolve);
    EXPECT_EQ(fromFlags.textureCopy.pipeline, nullptr);
    fromFlags.setupCommonPipelines(renderInterface.get(), device.get());
    prism::RenderMultisampling one;
    fromFlags.setupMultisamplingPipelines(renderInterface.get(), device.get(), one);
    EXPECT_EQ(fromFlags.shaderFormat, RenderShaderFormat::SPIRV);
    for (const Lumo::LibraryPipeline* p :
         {&fromFlags.textureCopy, &fromFlags.rspProcess, &fromFlags.videoInterfacePixel, &fromFlags.visualization,
          &fromFlags.rtCopyColorToDepth, &fromFlags.rspVertexTestZMS}) {
        EXPECT_NE(p->pipeline, nullptr);
        EXPECT_NE(p->layout, nullptr);
    }
    EXPECT_EQ(fromFlags.textureResolve.pipeline, nullptr);  // one sample: not built
    constexpr uint32_t w = 5, h = 3;
    const std::vector<uint8_t> image = randomImage(w, h);
    auto input = uploadTexture(RenderTextureDesc::Texture2D(w, h, 1, RenderFormat::R8G8B8A8_UNORM), image.data(), 4);
    EXPECT_EQ(drawTextureCopy(fromFlags.textureCopy, input.get(), RenderFormat::R8G8B8A8_UNORM, w, h), image);
}
