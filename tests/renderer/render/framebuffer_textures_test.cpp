// Framebuffer renderer: the texture snapshot of a workload, the draw tiles
// resolved from the texture cache and from framebuffer tile copies, and the
// texture array set the raster programs read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framebuffer_pair_fixture.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/texture_cache.h"

namespace {

using Lumo::FramebufferRenderer;
using Lumo::GPUTile;

class DrawTileResolution : public framebuffer_test::PairPreparation {
protected:
    void TearDown() override {
        cache.reset();
        framebuffers.reset();
        PairPreparation::TearDown();
    }

    // A cache texture of that size, with a GPU image when asked.
    Lumo::Texture* texture(uint32_t width, uint32_t height, bool withImage = false) {
        auto* t = new Lumo::Texture();
        t->width = width;
        t->height = height;
        if (withImage) {
            t->texture = device->createTexture(
                prism::RenderTextureDesc::Texture2D(width, height, 1, prism::RenderFormat::R8G8B8A8_UNORM));
        }
        return t;
    }

    Lumo::TileCopy& tileCopy(int32_t width, int32_t height) {
        Lumo::TileCopy* copy = framebuffers->findTileCopy(framebuffers->allocateTileCopyId(width, height));
        copy->texture = device->createTexture(
            prism::RenderTextureDesc::ColorTarget(copy->width, copy->height, prism::RenderFormat::R8G8B8A8_UNORM));
        return *copy;
    }

    static Lumo::DrawCallTile textureTile(uint64_t hash, bool fromFramebufferPartly = false) {
        Lumo::DrawCallTile t;
        t.used = 1;
        t.textureHash = hash;
        t.fromFramebufferPartly = fromFramebufferPartly;
        return t;
    }

    static Lumo::DrawCallTile framebufferTile(uint64_t id, uint16_t width, uint16_t height, bool tlut) {
        Lumo::DrawCallTile t;
        t.used = 1;
        t.framebufferTexture = 1;
        t.textureHash = id;
        t.framebufferWidth = width;
        t.framebufferHeight = height;
        t.framebufferTLUT = tlut;
        return t;
    }

    std::unique_ptr<Lumo::Texture> replacement = std::make_unique<Lumo::Texture>();
    std::unique_ptr<Lumo::TextureCache> cache = std::make_unique<Lumo::TextureCache>();
    std::unique_ptr<Lumo::FramebufferManager> framebuffers = std::make_unique<Lumo::FramebufferManager>();
};

TEST_F(DrawTileResolution, TilesTakeTheirTextureOrFramebufferCopy) {
    Lumo::TextureMap& map = cache->textureMap;
    map.add(0xA, 0, texture(32, 16));
    map.add(0xB, 0, texture(8, 8));
    map.add(0xC, 0, texture(4, 4));
    // Slot 2 is free: the first framebuffer copy takes it, the next one the
    // slot past the cache's last.
    delete map.textures[2];
    map.textures[2] = nullptr;
    map.hashMap.erase(0xC);
    map.freeSpaces = {2};
    replacement->width = 16;
    replacement->height = 32;
    replacement->mipmaps = 3;
    map.replace(0xB, replacement.get(), true, false);

    Lumo::TileCopy& paletted = tileCopy(64, 32);
    paletted.ulScaleS = 0;
    paletted.texelShift[0] = 1;
    paletted.texelShift[1] = 2;
    paletted.texelMask[0] = 3;
    paletted.texelMask[1] = 4;
    Lumo::TileCopy& direct = tileCopy(128, 64);
    direct.ulScaleS = 1;

    std::vector<Lumo::DrawCallTile> tiles = {textureTile(0xA, true),
                                             textureTile(0xB),
                                             Lumo::DrawCallTile{},
                                             framebufferTile(paletted.id, 32, 16, true),
                                             framebufferTile(direct.id, 64, 64, false),
                                             framebufferTile(99, 32, 32, false)};
    GPUTile untouched;
    untouched.textureIndex = 77;
    untouched.flags = 0x40;
    std::vector<GPUTile> gpuTiles(tiles.size(), untouched);

    renderer->takeTextureSnapshot(*cache);
    renderer->resolveDrawTiles(tiles.data(), tiles.size(), gpuTiles.data(), *framebuffers, *cache, 5);

    struct Expected {
        uint32_t index;
        float tcScale[2], ulScale[2], dimensions[3];
        int32_t shift[2], mask[2];
        uint32_t flags;
    };
    constexpr uint32_t raw = FramebufferRenderer::tileRawTMEM;
    constexpr uint32_t fromTexture = FramebufferRenderer::tileFromTexture;
    constexpr uint32_t copy = FramebufferRenderer::tileFromTexture | FramebufferRenderer::tileFramebuffer;
    const Expected expected[] = {
        // clang-format off
        // TMEM partly from a framebuffer and no replacement: read TMEM as it is.
        {0, {1, 1}, {1, 1}, {32, 16, 1}, {0, 0}, {-1, -1}, raw},
        // The replacement's scale, size and mip count.
        {1, {2, 4}, {2, 4}, {16, 32, 3}, {0, 0}, {-1, -1},
         fromTexture | FramebufferRenderer::tileMipmaps | FramebufferRenderer::tileShiftHalf},
        {77, {0, 0}, {0, 0}, {0, 0, 0}, {0, 0}, {0, 0}, 0x40},  // unused
        // A paletted copy: its texels go through the palette.
        {2, {2, 2}, {1, 1}, {64, 32, 1}, {1, 2}, {3, 4}, copy},
        {3, {2, 1}, {2, 1}, {128, 64, 1}, {0, 0}, {-1, -1}, copy | FramebufferRenderer::tileFramebufferDirect},
        {77, {0, 0}, {0, 0}, {0, 0, 0}, {0, 0}, {0, 0}, 0x40},  // no copy
        // clang-format on
    };
    for (size_t i = 0; i < gpuTiles.size(); i++) {
        const GPUTile& g = gpuTiles[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(g.textureIndex, e.index);
        EXPECT_EQ(g.flags, e.flags);
        for (int axis = 0; axis < 2; axis++) {
            EXPECT_FLOAT_EQ(g.tcScale[axis], e.tcScale[axis]);
            EXPECT_FLOAT_EQ(g.ulScale[axis], e.ulScale[axis]);
            EXPECT_EQ(g.texelShift[axis], e.shift[axis]);
            EXPECT_EQ(g.texelMask[axis], e.mask[axis]);
        }
        for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(g.textureDimensions[k], e.dimensions[k]);
    }
    // The copies are this workload's extra textures at their slots; the next
    // snapshot forgets them.
    const auto& extra = renderer->extraTextures();
    ASSERT_EQ(extra.size(), 2u);
    EXPECT_EQ(extra[0].texture, paletted.texture.get());
    EXPECT_EQ(extra[0].slot, 2u);
    EXPECT_EQ(extra[1].texture, direct.texture.get());
    EXPECT_EQ(extra[1].slot, 3u);
    // The cache saw the uses at the workload's stamp.
    EXPECT_EQ(map.accessList.front().lastUse, 5u);
    renderer->takeTextureSnapshot(*cache);
    EXPECT_TRUE(renderer->extraTextures().empty());
}

TEST_F(DrawTileResolution, TheSnapshotCopiesTheCacheAtTheWorkloadsStart) {
    Lumo::TextureMap& map = cache->textureMap;
    map.add(0xA, 0, texture(8, 8));
    map.add(0xB, 0, texture(8, 8));
    map.replacementsEnabled = false;
    renderer->takeTextureSnapshot(*cache);
    map.add(0xC, 0, texture(8, 8));  // after the snapshot
    const FramebufferRenderer::TextureSnapshot& s = renderer->textureSnapshot();
    EXPECT_EQ(s.textureCount, 2u);
    EXPECT_EQ(s.textures, std::vector<Lumo::Texture*>(map.textures.begin(), map.textures.begin() + 2));
    EXPECT_EQ(s.versions, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(s.cacheVersion, 2);
    EXPECT_FALSE(s.replacementsEnabled);
}

// The texture array set holds half again the cache's textures, within the
// array the device allows (a device without descriptor indexing has a small
// one); writing the cache's images and the copies leaves validation clean.
TEST_F(DrawTileResolution, TheTextureArrayGrowsWithTheCacheWithinTheDeviceBound) {
    Lumo::TextureMap& map = cache->textureMap;
    const uint32_t bound = library->textureArrayUpperBound;
    const struct {
        uint32_t textures;
        uint32_t capacity;
    } steps[] = {{3, std::min(6u, bound)}, {4, std::min(6u, bound)}, {20, std::min(31u, bound)}};
    uint64_t hash = 1;
    for (const auto& step : steps) {
        while (map.slotCount() < step.textures) map.add(hash++, 0, texture(4, 4, true));
        Lumo::TileCopy& copy = tileCopy(32, 32);
        std::vector<Lumo::DrawCallTile> tiles = {framebufferTile(copy.id, 32, 32, false)};
        std::vector<GPUTile> gpuTiles(1);
        renderer->takeTextureSnapshot(*cache);
        renderer->resolveDrawTiles(tiles.data(), 1, gpuTiles.data(), *framebuffers, *cache, 1);
        renderer->submitDrawCallUploads(worker.get());
        renderer->waitForUploaders();
        ASSERT_NE(renderer->textureArray(), nullptr);
        EXPECT_EQ(renderer->textureArray()->textureCount, step.capacity) << step.textures;
        EXPECT_EQ(gpuTiles[0].textureIndex, step.textures);
    }
}

// Each slot holds its texture's image in the first array and its TMEM bytes
// in the second. A slot whose texture was evicted (eviction keeps the slot's
// version) or that a framebuffer copy took for one workload holds the
// placeholders again at the next workload, before that texture can be freed.
TEST_F(DrawTileResolution, SlotsHoldTheirTexturesUntilTheyGo) {
    Lumo::TextureMap& map = cache->textureMap;
    Lumo::Texture* a = texture(4, 4, true);
    a->tmem = device->createTexture(prism::RenderTextureDesc::Texture1D(4096, 1, prism::RenderFormat::R8_UINT));
    Lumo::Texture* b = texture(4, 4, true);  // no TMEM bytes of its own
    map.add(0xA, 0, a);
    map.add(0xB, 0, b);
    Lumo::TileCopy& copy = tileCopy(32, 32);
    std::vector<Lumo::DrawCallTile> tiles = {framebufferTile(copy.id, 32, 32, false)};
    std::vector<GPUTile> gpuTiles(1);
    const auto runWorkload = [&] {
        renderer->takeTextureSnapshot(*cache);
        renderer->resolveDrawTiles(tiles.data(), tiles.size(), gpuTiles.data(), *framebuffers, *cache, 20);
        renderer->submitDrawCallUploads(worker.get());
        renderer->waitForUploaders();
    };
    runWorkload();
    EXPECT_EQ(renderer->textureInSlot(0), a->texture.get());
    EXPECT_EQ(renderer->tmemInSlot(0), a->tmem.get());
    EXPECT_EQ(renderer->textureInSlot(1), b->texture.get());
    EXPECT_EQ(renderer->tmemInSlot(1), nullptr);
    EXPECT_EQ(renderer->textureInSlot(2), copy.texture.get());

    // A goes unused past its age; the next workload samples no copy.
    Lumo::TextureUse use;
    ASSERT_TRUE(map.use(0xB, 20, use));
    std::vector<uint64_t> evicted;
    ASSERT_TRUE(map.evict(20, evicted));
    ASSERT_EQ(evicted, std::vector<uint64_t>{0xA});
    tiles.clear();
    runWorkload();
    EXPECT_EQ(renderer->textureInSlot(0), nullptr);
    EXPECT_EQ(renderer->tmemInSlot(0), nullptr);
    EXPECT_EQ(renderer->textureInSlot(1), b->texture.get());
    EXPECT_EQ(renderer->textureInSlot(2), nullptr);
}

}  // namespace

// A texture whose cache slot lies past the arrays the device allows keeps its
// slot in its record (its draws sample transparent black there) and is told
// of once, however many workloads draw it; the arrays hold every slot below.
TEST_F(DrawTileResolution, ASlotPastTheArraysIsToldOfOnce) {
    Lumo::TextureMap& map = cache->textureMap;
    const uint32_t bound = library->textureArrayUpperBound;
    if (device->getCapabilities().descriptorIndexing) GTEST_SKIP() << "the arrays are boundless";
    std::vector<Lumo::Texture*> textures;
    for (uint32_t i = 0; i <= bound; i++) {
        textures.push_back(texture(4, 4, true));
        map.add(0x100 + i, 0, textures.back());
    }
    std::vector<Lumo::DrawCallTile> tiles = {textureTile(0x100 + bound), textureTile(0x100 + bound - 1)};
    std::vector<GPUTile> gpuTiles(tiles.size());
    std::string told;
    for (uint64_t workload = 1; workload <= 2; workload++) {
        testing::internal::CaptureStderr();
        renderer->takeTextureSnapshot(*cache);
        renderer->resolveDrawTiles(tiles.data(), tiles.size(), gpuTiles.data(), *framebuffers, *cache, workload);
        renderer->submitDrawCallUploads(worker.get());
        renderer->waitForUploaders();
        told += testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(gpuTiles[0].textureIndex, bound);
    EXPECT_EQ(gpuTiles[1].textureIndex, bound - 1);
    EXPECT_EQ(renderer->textureInSlot(bound - 1), textures[bound - 1]->texture.get());
    EXPECT_EQ(renderer->textureInSlot(bound), nullptr);
    EXPECT_EQ(told,
              "Framebuffer renderer: texture slot " + std::to_string(bound) + " lies past the " +
                  std::to_string(bound) +
                  " slots of the device's texture arrays; draws sampling it read transparent black (reported once)\n");
}

// Tile copies past the cache's last texture take slots the arrays must hold:
// with no cached texture, three copies need three slots, not the one the
// cache's count alone would give (a device with descriptor indexing binds
// only the slots the set was made with).
TEST_F(DrawTileResolution, TheArraysHoldTheSlotsOfEveryTileCopy) {
    std::vector<Lumo::DrawCallTile> tiles;
    for (int i = 0; i < 3; i++) tiles.push_back(framebufferTile(tileCopy(32, 32).id, 32, 32, false));
    std::vector<GPUTile> gpuTiles(tiles.size());
    renderer->takeTextureSnapshot(*cache);
    renderer->resolveDrawTiles(tiles.data(), tiles.size(), gpuTiles.data(), *framebuffers, *cache, 1);
    renderer->submitDrawCallUploads(worker.get());
    renderer->waitForUploaders();
    EXPECT_EQ(gpuTiles[2].textureIndex, 2u);
    ASSERT_NE(renderer->textureArray(), nullptr);
    EXPECT_GE(renderer->textureArray()->textureCount, 3u);
    EXPECT_NE(renderer->textureInSlot(2), nullptr);
}
