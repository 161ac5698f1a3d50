// Conversions of framebuffer copies for tiles that read them in another
// format or through a palette: shared per frame by equal inputs, sampling
// parameters from the rectangle's step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "lumo/interpret/reinterpretation.h"

namespace {

class Reinterpretation : public ::testing::Test {
protected:
    Reinterpretation() {
        for (uint32_t i = 0; i < 4096; i++) tmem[i] = static_cast<uint8_t>(i * 7);
        context.tracker = &tracker;
        context.source.tmem = tmem.data();
        context.framebuffers = &manager;
        context.textures = &textures;
    }
    // An 8-bit colour-indexed tile reading copy 5 of a 16-bit framebuffer.
    static Lumo::DrawCallTile paletteTile() {
        Lumo::DrawCallTile t;
        t.used = 1;
        t.framebufferTexture = 1;
        t.framebufferTLUT = 1;
        t.tlutMode = 0x8000;
        t.textureHash = 5;
        t.framebufferFormats[0] = 2;
        t.framebufferFormats[1] = 0;
        t.framebufferWidth = 32;
        t.framebufferHeight = 16;
        t.tile.siz = 1;
        t.tile.fmt = 2;
        return t;
    }

    std::array<uint8_t, 4096> tmem{};
    Lumo::TextureLoadTracker tracker;
    Lumo::FramebufferManager manager;
    Lumo::ReinterpretedTextures textures;
    Lumo::ReinterpretContext context;
    Lumo::FramebufferPair pair;
    Lumo::DrawCall call;
};

TEST_F(Reinterpretation, EqualInputsShareOneConversionPerFrame) {
    Lumo::DrawCallTile a = paletteTile(), b = paletteTile();
    Lumo::resolveFramebufferTexture(a, call, pair, context);
    Lumo::resolveFramebufferTexture(b, call, pair, context);
    ASSERT_EQ(pair.operations.size(), 1u);
    EXPECT_EQ(a.textureHash, b.textureHash);
    EXPECT_NE(a.textureHash, 5u);
    const Lumo::FramebufferOperation& op = pair.operations[0];
    EXPECT_EQ(op.type, Lumo::FramebufferOperation::typeReinterpret);
    EXPECT_EQ(op.sourceId, 5u);
    EXPECT_EQ(op.destinationId, a.textureHash);
    EXPECT_EQ(op.destinationSiz, 1u);
    EXPECT_EQ(op.tlutHash, Lumo::registerPalette(context, a.tile));
    EXPECT_EQ(op.tlutMode, 0x8000u);  // the palette's entries are RGBA16
    EXPECT_EQ(tracker.registeredHashes.count(op.tlutHash), 1u);

    // Another palette in TMEM is another conversion.
    tmem[2048] ^= 0xFF;
    Lumo::DrawCallTile c = paletteTile();
    Lumo::resolveFramebufferTexture(c, call, pair, context);
    EXPECT_EQ(pair.operations.size(), 2u);
    EXPECT_NE(c.textureHash, a.textureHash);

    // The next frame converts again.
    manager.resetFrame();
    tmem[2048] ^= 0xFF;
    Lumo::DrawCallTile d = paletteTile();
    Lumo::resolveFramebufferTexture(d, call, pair, context);
    EXPECT_EQ(pair.operations.size(), 3u);

    // A copy read as it is needs no conversion.
    Lumo::DrawCallTile plain = paletteTile();
    plain.framebufferTLUT = 0;
    Lumo::resolveFramebufferTexture(plain, call, pair, context);
    EXPECT_EQ(plain.textureHash, 5u);
    EXPECT_EQ(pair.operations.size(), 3u);
}

// One copy read in different ways is one conversion per way, each with the
// format and palette mode it is read in: sharing would hand a tile pixels
// converted for another.
TEST_F(Reinterpretation, EachWayOfReadingACopyIsItsOwnConversion) {
    const struct {
        const char* name;
        uint8_t siz, fmt;
        uint32_t tlutMode;
    } ways[] = {
        {"CI8 through RGBA16 entries", 1, 2, 0x8000},
        {"CI8 through IA16 entries", 1, 2, 0xC000},
        {"I8", 1, 4, 0},
        {"IA8", 1, 3, 0},
        {"IA16", 2, 3, 0},
    };
    std::vector<uint64_t> textures;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        Lumo::DrawCallTile t = paletteTile();
        t.tile.siz = w.siz;
        t.tile.fmt = w.fmt;
        t.tlutMode = w.tlutMode;
        Lumo::resolveFramebufferTexture(t, call, pair, context);
        ASSERT_EQ(pair.operations.size(), textures.size() + 1);
        const Lumo::FramebufferOperation& op = pair.operations.back();
        EXPECT_EQ(op.destinationSiz, w.siz);
        EXPECT_EQ(op.destinationFmt, w.fmt);
        EXPECT_EQ(op.tlutMode, w.tlutMode);
        EXPECT_EQ(op.tlutHash != 0, w.tlutMode != 0);
        EXPECT_EQ(std::count(textures.begin(), textures.end(), t.textureHash), 0);
        textures.push_back(t.textureHash);
    }
}

// A 4-bit tile's palette is its own 256 bytes of the upper half.
TEST_F(Reinterpretation, FourBitTilesHashTheirOwnPalette) {
    Lumo::TileDescriptor tile;
    tile.siz = 0;
    tile.palette = 3;
    const uint64_t before = Lumo::registerPalette(context, tile);
    tmem[2048 + 2 * 128] ^= 1;  // palette 2
    EXPECT_EQ(Lumo::registerPalette(context, tile), before);
    tmem[2048 + 3 * 128] ^= 1;
    EXPECT_NE(Lumo::registerPalette(context, tile), before);
}

// Rectangles stepping a power of two of whole texels per pixel read every
// k-th texel of the copy from the tile's left edge.
TEST_F(Reinterpretation, SamplingParametersFollowTheRectangleStep) {
    const struct {
        const char* name;
        uint16_t dsdx;
        uint16_t uls;
        bool fix;
        uint32_t offset, step, fixFlag;
    } cases[] = {
        {"one texel per pixel", 0x400, 20, true, 0, 0xFFFFFFFF, 0},
        {"four texels, left edge 5", 0x1000, 20, true, 1, uint32_t(-4), 1},
        {"four texels, no fix", 0x1000, 20, false, 1, uint32_t(-4), 0},
        {"fractional step", 0x1200, 20, true, 0, 0xFFFFFFFF, 0},
        {"three texels", 0xC00, 20, true, 0, 0xFFFFFFFF, 0},
        {"fractional left edge", 0x1000, 21, true, 0, 0xFFFFFFFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lumo::FramebufferPair fresh;
        Lumo::ReinterpretedTextures none;
        context.textures = &none;
        context.fixULS = c.fix;
        call.rectDsdx = c.dsdx;
        Lumo::DrawCallTile t = paletteTile();
        t.tile.uls = c.uls;
        Lumo::resolveFramebufferTexture(t, call, fresh, context);
        ASSERT_EQ(fresh.operations.size(), 1u);
        EXPECT_EQ(fresh.operations[0].texelShift[0], c.offset);
        EXPECT_EQ(fresh.operations[0].texelMask[0], c.step);
        EXPECT_EQ(fresh.operations[0].texelShift[1], c.fixFlag);
    }
}

}  // namespace
