// The S2DEX object texture loads and background rectangles.
#include <gtest/gtest.h>

#include "dirura/memory.h"
#include "lumo/interpret/gbi_handlers.h"
#include "lumo/render/texture_cache.h"
#include "lumo_fixture.h"

namespace {

using namespace Lumo;

constexpr uint32_t list = 0x30000;
constexpr uint32_t recordAt = 0x40000;
constexpr uint32_t image = 0x100000;

// A 320 x 240 RGBA16 background filling the screen.
struct BackgroundRecord {
    uint16_t imageX = 0, imageW = 320 * 4;
    int16_t frameX = 0;
    uint16_t frameW = 320 * 4;
    uint16_t imageY = 0, imageH = 240 * 4;
    int16_t frameY = 0;
    uint16_t frameH = 240 * 4;
    uint32_t imagePtr = image;
    uint16_t imageLoad = 0;
    uint8_t imageFmt = 0, imageSiz = 2;
    uint16_t imagePal = 0, imageFlip = 0;
    uint16_t scaleW = 1024, scaleH = 1024;  // copy form: tmemW, tmemH
    int32_t imageYorig = 0;
};

class Backgrounds : public lumo_test::LumoTest {
protected:
    Backgrounds() { selectFamily(GBITypeS2DEX2); }

    void w16(uint32_t offset, uint16_t v) { dirura::mem_w16(rdram, 0x80000000u | offset, v); }
    void w32(uint32_t offset, uint32_t v) { dirura::mem_w32(rdram, 0x80000000u | offset, v); }
    void writeBackground(const BackgroundRecord& b) {
        w16(recordAt + 0, b.imageX);
        w16(recordAt + 2, b.imageW);
        w16(recordAt + 4, static_cast<uint16_t>(b.frameX));
        w16(recordAt + 6, b.frameW);
        w16(recordAt + 8, b.imageY);
        w16(recordAt + 10, b.imageH);
        w16(recordAt + 12, static_cast<uint16_t>(b.frameY));
        w16(recordAt + 14, b.frameH);
        w32(recordAt + 16, b.imagePtr);
        w16(recordAt + 20, b.imageLoad);
        w16(recordAt + 22, static_cast<uint16_t>((b.imageFmt << 8) | b.imageSiz));
        w16(recordAt + 24, b.imagePal);
        w16(recordAt + 26, b.imageFlip);
        w16(recordAt + 28, b.scaleW);
        w16(recordAt + 30, b.scaleH);
        w32(recordAt + 32, static_cast<uint32_t>(b.imageYorig));
    }
    // Runs one command and G_ENDDL.
    void runCommand(uint32_t w0, uint32_t w1) {
        put(list, w0, w1);
        put(list + 8, 0xDF000000, 0);
        run(list);
    }
    std::vector<DrawCall> calls() {
        state.flush();
        const FramebufferPair& pair = state.currentWorkload().currentFramebufferPair();
        std::vector<DrawCall> all;
        for (uint32_t p = 0; p < pair.projectionCount; p++) {
            all.insert(all.end(), pair.projections[p].drawCalls.begin(), pair.projections[p].drawCalls.end());
        }
        return all;
    }
    const std::vector<LoadOperation>& loads() { return state.currentWorkload().loadOperations; }
};

TEST_F(Backgrounds, CopyModeDrawsWholeStripsOnly) {
    BackgroundRecord b;
    b.scaleH = 32 * 4;  // tmemH: 32 lines a strip
    writeBackground(b);
    runCommand(0x0A000000, recordAt);
    ASSERT_EQ(loads().size(), 7u);  // 240 / 32: the last 16 lines are not drawn
    const auto drawn = calls();
    ASSERT_EQ(drawn.size(), 7u);
    for (uint32_t i = 0; i < 7; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loads()[i].type, LoadOperation::Tile);
        EXPECT_EQ(loads()[i].ult, i * 128);
        EXPECT_EQ(loads()[i].lrt, i * 128 + 124);
        EXPECT_EQ(loads()[i].texture.address, image);
        EXPECT_EQ(loads()[i].tile.line, 80);  // 320 texels of 16 bits
        EXPECT_EQ(drawn[i].rect.uly, int32_t(i * 128));
        EXPECT_EQ(drawn[i].rect.lry, int32_t(i * 128 + 124));
        EXPECT_EQ(drawn[i].rect.lrx, 1276);
        EXPECT_EQ(drawn[i].rectDsdx, 0x1000);
    }
    EXPECT_TRUE(state.currentWorkload().trackedCalls.empty());
}

TEST_F(Backgrounds, CopyModeWithoutStripHeightDrawsNothing) {
    BackgroundRecord b;
    b.scaleH = 0;
    writeBackground(b);
    runCommand(0x0A000000, recordAt);
    EXPECT_TRUE(loads().empty());
    EXPECT_TRUE(calls().empty());
}

TEST_F(Backgrounds, OneCycleAtOneToOneDrawsStripsOfTheLinesTmemHolds) {
    writeBackground(BackgroundRecord());
    runCommand(0x09000000, recordAt);
    // A 320-texel line takes 81 TMEM words, so 6 lines fit; the frame ends a
    // pixel early (the last column and row of a 1:1 image are not covered).
    const auto drawn = calls();
    ASSERT_EQ(drawn.size(), 40u);
    for (size_t i = 0; i < drawn.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].rect.ulx, 0);
        EXPECT_EQ(drawn[i].rect.lrx, 1276);
        EXPECT_EQ(drawn[i].rect.uly, int32_t(i * 24));
        EXPECT_EQ(drawn[i].rect.lry, i + 1 < drawn.size() ? int32_t(i * 24 + 24) : 956);
        EXPECT_EQ(drawn[i].rectDsdx, 1024);
        EXPECT_EQ(drawn[i].rectDtdy, 1024);
    }
    ASSERT_EQ(loads().size(), 40u);
    EXPECT_EQ(loads()[0].texture.address, image);
    EXPECT_EQ(loads()[1].texture.address, image + 6 * 640);
    EXPECT_EQ(loads()[0].lrt, 6 * 4 - 1);
    EXPECT_EQ(state.rdp->tiles[0].line, 81);
    EXPECT_EQ(state.rdp->tiles[0].cms, 1);
    EXPECT_EQ(state.rdp->tiles[0].masks, 15);
}

TEST_F(Backgrounds, OneCycleOutsideTheScissorLoadsAndDrawsNothing) {
    state.rdp->setScissor(0, 0, 0, 400, 400);
    BackgroundRecord b;
    b.frameX = 800;
    b.frameW = 400;
    writeBackground(b);
    const TileDescriptor before = state.rdp->tiles[7];
    runCommand(0x09000000, recordAt);
    EXPECT_TRUE(loads().empty());
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(state.rdp->tiles[7].line, before.line);
}

TEST_F(Backgrounds, ReplacedBackgroundIsOneRectangleWithTheReplacementOnTileZero) {
    BackgroundRecord b;
    b.scaleH = 32 * 4;
    writeBackground(b);
    runCommand(0x0A000000, recordAt);
    uint64_t hash = 0;
    EXPECT_FALSE(state.rdp->hashTextureRegion(7, 0, 0, 1276, 956, 2, 0, 0, 0, hash));
    TextureCache cache;
    cache.textureMap.replacementMap.resolvedPathMaps.push_back({{hash, {}}});
    state.references.textureCache = &cache;
    state.flush();
    state.currentWorkload().reset(1);
    state.rdp->colorImageChanged = true;

    runCommand(0x0A000000, recordAt);
    ASSERT_EQ(loads().size(), 1u);
    EXPECT_EQ(loads()[0].lrt, 956);
    const auto drawn = calls();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rect.lry, 956);
    const auto& tracked = state.currentWorkload().trackedCalls;
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].operation, hash);
    EXPECT_EQ(tracked[0].callCount, 1u);
    EXPECT_EQ(state.rdp->tileReplacements[0], 0u);  // only around the rectangle
}

TEST_F(Backgrounds, OneCycleImagesThatCannotBeLoadedDrawNothing) {
    struct {
        const char* name;
        uint16_t imageW, imageH, frameW;
    } cases[] = {{"no width", 0, 960, 1280},
                 {"no height", 1280, 0, 1280},
                 {"a frame line wider than texture memory", 4000 * 4, 960, 4000 * 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundRecord b;
        b.imageW = c.imageW;
        b.imageH = c.imageH;
        b.frameW = c.frameW;
        writeBackground(b);
        runCommand(0x09000000, recordAt);
        EXPECT_TRUE(loads().empty());
        EXPECT_TRUE(calls().empty());
    }
}

TEST_F(Backgrounds, TextureRectangleNeedsTheFamilysHalfCommandAfterIt) {
    for (uint32_t next : {0xB4000000u, 0xE1000000u}) {
        SCOPED_TRACE(next);
        put(list, 0xE4000000 | (40u << 12) | 40u, 0);
        put(list + 8, next, 0);
        put(list + 16, 0xF1000000, 1024u << 16 | 1024u);
        put(list + 24, 0xDF000000, 0);
        run(list);
    }
    // Only the S2DEX2 form (0xE1) drew; the other was skipped command by command.
    EXPECT_EQ(state.drawCall.triangleCount, 2u);
}

class ObjectLoads : public Backgrounds {
protected:
    // A uObjTxtr block load of 32 16-bit texels at TMEM word 0x40.
    void writeTexture(uint32_t sid, uint32_t flag, uint32_t mask) {
        w32(recordAt + 0, 0x1033);
        w32(recordAt + 4, image);
        w16(recordAt + 8, 0x40);
        w16(recordAt + 10, 31);
        w16(recordAt + 12, 0x200);
        w16(recordAt + 14, static_cast<uint16_t>(sid));
        w32(recordAt + 16, flag);
        w32(recordAt + 20, mask);
        w32(recordAt + 24, 0xFFFFFFFF);  // beyond the record
    }
};

TEST_F(ObjectLoads, StatusWordGuardsTheLoad) {
    writeTexture(4, 0x1234, 0xFFFF);
    runCommand(0x05000000 | 23, recordAt);
    ASSERT_EQ(loads().size(), 1u);
    const LoadOperation& op = loads()[0];
    EXPECT_EQ(op.type, LoadOperation::Block);
    EXPECT_EQ(op.tileIndex, 7);
    EXPECT_EQ(op.tile.tmem, 0x40);
    EXPECT_EQ(op.tile.siz, 2);
    EXPECT_EQ(op.lrs, 124);
    EXPECT_EQ(op.lrt, 0x200);
    EXPECT_EQ(op.texture.width, 32);
    EXPECT_EQ(state.rsp->objStatus[1], 0x1234u);
    EXPECT_EQ(state.rsp->objLoadState, 0x81);

    // Loaded already: nothing happens.
    state.rsp->objLoadState = 0x80;
    runCommand(0x05000000 | 23, recordAt);
    EXPECT_EQ(loads().size(), 1u);
    EXPECT_EQ(state.rsp->objLoadState, 0x80);
}

TEST_F(ObjectLoads, CommandCopiesItsCountOfRecordBytes) {
    writeTexture(0, 1, 1);
    runCommand(0x05000000 | 0xFF, recordAt);  // 256 & 0xFF: nothing copied
    EXPECT_TRUE(loads().empty());
    for (uint8_t b : state.rsp->objLoadBuffer) ASSERT_EQ(b, 0);
    runCommand(0x05000000 | 23, recordAt);
    EXPECT_EQ(loads().size(), 1u);
    for (uint32_t i = 24; i < 32; i++) EXPECT_EQ(state.rsp->objLoadBuffer[i], 0) << i;
}

TEST_F(ObjectLoads, ResetsOfBothFamilies) {
    state.rsp->objRenderMode = 8;
    state.rsp->objStatus = {1, 2, 3, 4};
    state.rsp->objLoadBuffer[5] = 9;
    GBIHandlers::resetS2DEX(&state);
    EXPECT_EQ(state.rsp->objRenderMode, 0u);
    EXPECT_EQ(state.rsp->objStatus[2], 3u);
    GBIHandlers::resetS2DEX2(&state);
    EXPECT_EQ(state.rsp->objStatus[2], 0u);
    EXPECT_EQ(state.rsp->objLoadBuffer[5], 0);
    EXPECT_EQ(state.rsp->objLoadState, 0x80);
}

}  // namespace
