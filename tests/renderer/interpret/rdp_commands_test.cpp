// Rasteriser commands: their decoding from display lists and raw lists, the
// setters and stacks of the rasteriser model, and fill and texture rectangles.
#include <gtest/gtest.h>

#include <climits>

#include "lumo_fixture.h"

namespace {

using namespace Lumo;

class RasteriserCommands : public lumo_test::LumoTest {
protected:
    RDP& rdp() { return *state.rdp; }
    void runRaw(const std::vector<uint32_t>& words) {
        interpreter.processRawCommands(0, words.data(), words.data() + words.size());
    }
    DrawCall lastCall() {
        state.flush();
        const FramebufferPair& pair = state.currentWorkload().currentFramebufferPair();
        return pair.projections[pair.projectionCount - 1].drawCalls.back();
    }
    void setCycle(uint32_t cycle) { rdp().setOtherMode(cycle << 20, 0); }
};

TEST_F(RasteriserCommands, TileAndImageFieldsAreCutFromTheWords) {
    runList({{0xFD100000 | 319, 0x00012340},  // G_SETTIMG: RGBA16, width 320
             {0xF5000000 | (2u << 21) | (1u << 19) | (9u << 9) | 0x1AB, 0x05000000 | (0xAu << 20) | (2u << 18) |
                                                                            (0xCu << 14) | (0x7u << 10) | (1u << 8) |
                                                                            (0x9u << 4) | 0x3u},  // G_SETTILE
             {0xF2000000 | (4u << 12) | 8u, 0x05000000 | (124u << 12) | 252u},                    // G_SETTILESIZE
             {0xEC000000 | 0xF, 0xF8000000 | (0x155u << 18) | (0x0AAu << 9) | 0x1FFu},            // G_SETCONVERT
             {0xEA000000 | (0x123u << 12) | 0x789u, 0x11223344},                                  // G_SETKEYGB
             {0xEB000000, (0x456u << 16) | 0x5566}});                                             // G_SETKEYR
    EXPECT_EQ(rdp().textureImage.width, 320);
    EXPECT_EQ(rdp().textureImage.siz, 2);
    EXPECT_EQ(rdp().textureImage.address, 0x12340u);
    const TileDescriptor& t = rdp().tiles[5];
    EXPECT_EQ(t.fmt, 2);
    EXPECT_EQ(t.siz, 1);
    EXPECT_EQ(t.line, 9);
    EXPECT_EQ(t.tmem, 0x1AB);
    EXPECT_EQ(t.palette, 0xA);
    EXPECT_EQ(t.cmt, 2);
    EXPECT_EQ(t.maskt, 0xC);
    EXPECT_EQ(t.shiftt, 7);
    EXPECT_EQ(t.cms, 1);
    EXPECT_EQ(t.masks, 9);
    EXPECT_EQ(t.shifts, 3);
    EXPECT_EQ(t.uls, 4);
    EXPECT_EQ(t.ult, 8);
    EXPECT_EQ(t.lrs, 124);
    EXPECT_EQ(t.lrt, 252);
    EXPECT_EQ(rdp().convert[0], 0);
    EXPECT_EQ(rdp().convert[2], 0x1FF);
    EXPECT_EQ(rdp().convert[3], 0x155);
    EXPECT_EQ(rdp().convert[4], 0x0AA);
    EXPECT_EQ(rdp().convert[5], 0x1FF);
    EXPECT_EQ(rdp().keyCenter[1], 0x11 / 255.0f);
    EXPECT_EQ(rdp().keyScale[1], 0x22 / 255.0f);
    EXPECT_EQ(rdp().keyCenter[2], 0x33 / 255.0f);
    EXPECT_EQ(rdp().keyScale[2], 0x44 / 255.0f);
    EXPECT_EQ(rdp().keyCenter[0], 0x55 / 255.0f);
    EXPECT_EQ(rdp().keyScale[0], 0x66 / 255.0f);
    EXPECT_EQ(rdp().keyWidth[0], 0x456u);
    EXPECT_EQ(rdp().keyWidth[1], 0x123u);
    EXPECT_EQ(rdp().keyWidth[2], 0x789u);
}

TEST_F(RasteriserCommands, TextureImageOfAFamilyResolvesItsSegment) {
    state.rsp->setSegment(2, 0x00100000);
    runList({{0xFD100000 | 15, 0x02000010}});
    EXPECT_EQ(rdp().textureImage.address, 0x100010u);
    EXPECT_EQ(rdp().textureImage.width, 16);
}

TEST_F(RasteriserCommands, ListTextureRectangleTakesTwoHalfCommandsRawTakesSixteenBytes) {
    // List form: the two half commands are consumed whatever their bytes.
    runList({{0xE4000000 | (40u << 12) | 40u, 0x02000000},
             {0xDF000000, (32u << 16) | 64u},  // would end the list if run
             {0xDF000000, (1024u << 16) | 512u},
             {0xF6000000 | (8u << 12) | 8u, 0}});  // a fill rectangle after it
    const FramebufferPair& pair = state.currentWorkload().currentFramebufferPair();
    state.flush();
    ASSERT_GE(pair.projectionCount, 1u);
    const auto& calls = pair.projections[0].drawCalls;
    ASSERT_EQ(calls.size(), 2u);  // the texture rectangle, then the fill rectangle
    EXPECT_EQ(calls[0].rect.lrx, 40);
    EXPECT_EQ(calls[0].rectDsdx, 1024);
    EXPECT_EQ(calls[0].rectDtdy, 512);
    EXPECT_EQ(calls[0].textureTile, 2);
    EXPECT_EQ(calls[1].rect.lrx, 8);
    const auto& tc = state.currentWorkload().drawData.rectTexcoords;
    EXPECT_EQ(tc[0], 1.0f);  // s = 32 in S10.5
    EXPECT_EQ(tc[1], 2.0f);

    // Raw form: 16 bytes, then the next command.
    state.currentWorkload().reset(1);
    runRaw(
        {0x25000000 | (40u << 12) | 40u, 0, (32u << 16) | 64u, (1024u << 16) | 1024u, 0x36000000 | (8u << 12) | 8u, 0});
    const FramebufferPair& raw = state.currentWorkload().currentFramebufferPair();
    state.flush();
    ASSERT_EQ(raw.projections[0].drawCalls.size(), 2u);
    EXPECT_EQ(raw.projections[0].drawCalls[1].rect.lrx, 8);
}

TEST_F(RasteriserCommands, FullSyncCompletesTheWorkloadThenRaisesTheInterrupt) {
    runList({{0xF6000000 | (8u << 12) | 8u, 0}, {0xE9000000, 0}});
    EXPECT_EQ(miRegister & State::interruptDP, State::interruptDP);
    EXPECT_EQ(interpreterChecks(), 1);
    EXPECT_EQ(state.currentWorkload().fbPairCount, 0u);  // the completed workload was handed on
}

TEST_F(RasteriserCommands, StacksKeepSixteenLevelsAndPopsAtTheBottomDoNothing) {
    rdp().setEnvColor(0xFF000000);
    for (int i = 0; i < 20; i++) rdp().pushEnvColor();
    EXPECT_EQ(rdp().envDepth, 16);
    rdp().setEnvColor(0x00FF0000);
    rdp().popEnvColor();
    EXPECT_EQ(rdp().envColor[rdp().envDepth - 1].r, 1.0f);
    for (int i = 0; i < 20; i++) rdp().popEnvColor();
    EXPECT_EQ(rdp().envDepth, 1);
    state.changeFlags = 0;
    rdp().popEnvColor();
    rdp().popScissor();
    EXPECT_EQ(state.changeFlags, 0u);

    rdp().setScissor(1, 4, 8, 12, 16);
    rdp().pushScissor();
    rdp().setScissor(0, 0, 0, 4, 4);
    rdp().popScissor();
    EXPECT_EQ(rdp().currentScissor().lrx, 12);
    EXPECT_EQ(rdp().scissorMode[0], 1);
    EXPECT_EQ(state.changeFlags, 1u << State::flagScissor);
}

TEST_F(RasteriserCommands, ExtendedFlagBitsAreReplacedIndividually) {
    rdp().setExtendedFlagBit0(1);
    rdp().setExtendedFlagBits1To2(3);
    rdp().setExtendedFlagBit3(1);
    EXPECT_EQ(rdp().extendedFlags, 0xFu);
    rdp().setExtendedFlagBits1To2(1);
    EXPECT_EQ(rdp().extendedFlags, 0xBu);
    rdp().setExtendedFlagBit0(0);
    EXPECT_EQ(rdp().extendedFlags, 0xAu);
}

TEST_F(RasteriserCommands, ScissorOriginsAndLimitsOfTheAlignment) {
    rdp().setColorImage(0, 2, 320, 0x100000);
    struct {
        uint16_t origin;
        int32_t minX, maxX;
        int32_t left, right;
    } cases[] = {
        {2048, INT_MIN, INT_MAX, 40, 80},                // no origin
        {1024, INT_MIN, INT_MAX, 40 + 1280, 80 + 1280},  // the right edge of a 320-wide image
        {512, INT_MIN, INT_MAX, 40 + 640, 80 + 640},
        {2048, 60, 50, 60, 50},  // a minimum above the maximum: the maximum wins above it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        ExtendedAlignment a;
        a.originLeft = a.originRight = c.origin;
        a.minX = c.minX;
        a.maxX = c.maxX;
        rdp().setScissorWithAlignment(0, 40, 0, 80, 40, a);
        EXPECT_EQ(rdp().currentScissor().ulx, c.left);
        EXPECT_EQ(rdp().currentScissor().lrx, c.right);
        EXPECT_EQ(rdp().scissorOriginLeft[0], c.origin);
    }
}

TEST_F(RasteriserCommands, ImageAddressRuleAndUnchangedValuesMarkNothing) {
    const uint32_t address = 0x81234560;  // bits 31 and 24 set
    rdp().setTextureImage(0, 2, 16, address);
    EXPECT_EQ(rdp().textureImage.address, 0x234560u);
    state.setExtendedAddressing(true);
    rdp().setTextureImage(0, 2, 16, address);
    EXPECT_EQ(rdp().textureImage.address, 0x01234560u);
    rdp().setTextureImage(0, 2, 16, 0x01234560);
    EXPECT_EQ(rdp().textureImage.address, 0x234560u);

    rdp().setCombine(0x1122334455667788ull);
    rdp().setOtherMode(0x100000, 0x20);
    state.changeFlags = 0;
    rdp().setCombine(0x1122334455667788ull);
    rdp().setOtherMode(0x100000, 0x20);
    EXPECT_EQ(state.changeFlags, 0u);
}

struct RectCase {
    const char* name;
    uint32_t cycle;
    int32_t ulx, uly, lrx, lry;
    FixedRect expected;
    int32_t width, height;
};

TEST_F(RasteriserCommands, FillRectangleEdgesByCycleType) {
    const RectCase cases[] = {
        {"fill cycle includes the last pixel", 3, 0, 0, 1276, 956, {0, 0, 1279, 959}, 320, 240},
        {"copy cycle drops the upper-left fraction", 2, 5, 6, 100, 100, {4, 4, 103, 103}, 25, 25},
        {"one cycle keeps the edges", 0, 0, 0, 1276, 956, {0, 0, 1276, 956}, 319, 239},
        {"two cycle keeps the fraction", 1, 5, 6, 100, 100, {5, 6, 100, 100}, 23, 23},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        state.currentWorkload().reset(1);
        setCycle(c.cycle);
        rdp().fillRect(c.ulx, c.uly, c.lrx, c.lry);
        const DrawCall call = lastCall();
        EXPECT_EQ(call.rect.ulx, c.expected.ulx);
        EXPECT_EQ(call.rect.uly, c.expected.uly);
        EXPECT_EQ(call.rect.lrx, c.expected.lrx);
        EXPECT_EQ(call.rect.lry, c.expected.lry);
        EXPECT_EQ(call.rect.width(true, true), c.width);
        EXPECT_EQ(call.rect.height(true, true), c.height);
    }
}

TEST_F(RasteriserCommands, InvertedFillRectangleDrawsNothingAndChangesNothing) {
    state.changeFlags = 0;
    rdp().fillRect(100, 0, 96, 40);
    rdp().fillRect(0, 40, 96, 36);
    EXPECT_EQ(state.changeFlags, 0u);
    EXPECT_TRUE(state.currentWorkload().drawData.rectPositions.empty());
    EXPECT_EQ(state.drawCall.triangleCount, 0u);
}

TEST_F(RasteriserCommands, CopyRectangleStepsOneTexelPerPixelAndIncludesItsEdges) {
    setCycle(2);
    rdp().texRect(2, 2, 124, 124, 1, 0, 0, 4096, 1024, false);
    const DrawCall call = lastCall();
    EXPECT_EQ(call.rect.ulx, 0);
    EXPECT_EQ(call.rect.lrx, 127);
    EXPECT_EQ(call.rectDsdx, 1024);
    EXPECT_EQ(call.textureOn, 1);
    EXPECT_EQ(call.textureTile, 1);
    EXPECT_EQ(call.textureLevels, 1);
    const auto& tc = state.currentWorkload().drawData.rectTexcoords;
    ASSERT_EQ(tc.size(), 12u);
    EXPECT_EQ(tc[6], 32.0f);  // lower-right s: 32 pixels of one texel
    EXPECT_EQ(tc[7], 32.0f);
}

TEST_F(RasteriserCommands, TextureCoordinatesOfFractionalTopsAndFlips) {
    // Top at half a pixel: t moves by one dtdy step.
    rdp().texRect(0, 2, 40, 42, 0, 0, 0, 1024, 1024, false);
    auto& tc = state.currentWorkload().drawData.rectTexcoords;
    EXPECT_EQ(tc[1], 1.0f);
    // Flipped, 10 pixels wide and 20 high: s runs down, t across.
    tc.clear();
    rdp().texRect(0, 0, 40, 80, 0, 0, 0, 1024, 2048, true);
    ASSERT_EQ(tc.size(), 12u);
    const float upperRight[2] = {tc[2], tc[3]};
    const float lowerLeft[2] = {tc[4], tc[5]};
    EXPECT_EQ(upperRight[0], 0.0f);
    EXPECT_EQ(upperRight[1], 20.0f);  // t end from the width: 10 pixels of 2 texels
    EXPECT_EQ(lowerLeft[0], 20.0f);   // s end from the height: 20 pixels of 1 texel
    EXPECT_EQ(lowerLeft[1], 0.0f);
}

TEST_F(RasteriserCommands, TextureRectangleSettingsChangeDoesNotRetagThePendingCall) {
    rdp().fillRect(0, 0, 40, 40);
    rdp().texRect(0, 0, 40, 40, 3, 0, 0, 1024, 1024, false);
    state.flush();
    const auto& calls = state.currentWorkload().currentFramebufferPair().projections[0].drawCalls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].textureOn, 0);
    EXPECT_EQ(calls[1].textureOn, 1);
    EXPECT_EQ(calls[1].textureTile, 3);
}

// Combiner words with one slot set: colour A of cycle 0 (w0 bits 20-23) or of
// cycle 1 (w0 bits 5-8), colour C of cycle 1 (w0 bits 0-4), alpha D of cycle 1
// (w1 bits 0-2).
uint64_t combineWith(uint32_t w0, uint32_t w1 = 0) { return w0 | (uint64_t(w1) << 32); }

TEST_F(RasteriserCommands, DrawCallTilesFollowTheTexelsTheCombinerReads) {
    struct {
        const char* name;
        uint32_t otherModeH;
        uint64_t combine;
        uint32_t tileCount;
    } cases[] = {
        {"one cycle, texel 0 in colour A", 0, combineWith(1u << 5), 1},
        {"one cycle, only texel 1 still counts as texel 0", 0, combineWith(2u << 5), 1},
        {"one cycle, texel 1 alpha in colour C", 0, combineWith(9u), 1},
        {"one cycle, texel 0 in alpha D", 0, combineWith(0, 1u), 1},
        {"one cycle, the first cycle's slots are not read", 0, combineWith(1u << 20), 0},
        {"two cycle, texel 1 in the first cycle", 1u << 20, combineWith(2u << 20), 2},
        {"two cycle, texel 0 in the second cycle names texel 1", 1u << 20, combineWith(1u << 5), 2},
        {"two cycle, texel 1 in the second cycle names texel 0", 1u << 20, combineWith(2u << 5), 1},
        {"two cycle, no texel", 1u << 20, combineWith(3u << 5), 0},
        {"copy cycle samples one tile", 2u << 20, combineWith(0), 1},
        {"fill cycle samples none", 3u << 20, combineWith(1u << 5), 0},
        {"texture LOD takes the levels", 1u << 16, combineWith(0), 3},
    };
    rdp().setTile(2, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0);
    rdp().setTile(3, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.currentWorkload().reset(1);
        state.drawCall.textureTile = 2;
        state.drawCall.textureLevels = 3;
        rdp().setOtherMode(c.otherModeH, 0);
        rdp().setCombine(c.combine);
        state.markChanged(State::flagTexture);
        state.updateDrawCall();
        const auto& tiles = state.currentWorkload().drawCallTiles;
        EXPECT_EQ(state.drawCall.tileCount, c.tileCount);
        ASSERT_EQ(tiles.size(), c.tileCount);
        if (c.tileCount == 0) continue;
        EXPECT_EQ(state.drawCall.tileIndex, 0u);
        // Tile 2: 16 bits, a line of 4 words holds 16 texels.
        EXPECT_EQ(tiles[0].used, 1);
        EXPECT_EQ(tiles[0].lineTexels, 16);
        EXPECT_EQ(tiles[0].tlutMode, c.otherModeH & 0xC000);
        EXPECT_GT(tiles[0].minS, tiles[0].maxS);  // no coordinates yet
        if (c.tileCount < 2) continue;
        // Tile 3: 32-bit RGBA, a line of 2 words holds 8 texels, split
        // over both halves of TMEM.
        EXPECT_EQ(tiles[1].used, 1);
        EXPECT_EQ(tiles[1].lineTexels, 8);
        // Tile 4 has no line: its record stays unused.
        if (c.tileCount > 2) EXPECT_EQ(tiles[2].used, 0);
    }
}

TEST_F(RasteriserCommands, TextureRectanglesWidenTheirTilesBoundsByTheVisiblePart) {
    struct {
        const char* name;
        bool scissor;
        int32_t s;  // S10.5
        int32_t minS, minT, maxS, maxT;
    } cases[] = {
        {"no scissor: the whole rectangle", false, 0, 0, 0, 10, 10},
        {"a fractional start truncates and its end rounds up", false, 40, 1, 0, 12, 10},
        {"a scissor of 5 by 4 pixels: the visible corner", true, 0, 0, 0, 5, 4},
    };
    rdp().setTile(1, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    rdp().setCombine(combineWith(1u << 5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.flush();
        state.currentWorkload().reset(1);
        state.markChanged(State::flagTexture);
        rdp().setScissor(0, 0, 0, c.scissor ? 20 : 4000, c.scissor ? 16 : 4000);
        rdp().texRect(0, 0, 40, 40, 1, c.s, 0, 1024, 1024, false);
        const auto& tiles = state.currentWorkload().drawCallTiles;
        ASSERT_EQ(state.drawCall.tileCount, 1u);
        const DrawCallTile& t = tiles[state.drawCall.tileIndex];
        EXPECT_EQ(t.minS, c.minS);
        EXPECT_EQ(t.minT, c.minT);
        EXPECT_EQ(t.maxS, c.maxS);
        EXPECT_EQ(t.maxT, c.maxT);
    }
    // Wholly outside the scissor: geometry, but no coordinates.
    state.flush();
    state.currentWorkload().reset(1);
    state.markChanged(State::flagTexture);
    rdp().setScissor(0, 100, 100, 200, 200);
    rdp().texRect(0, 0, 40, 40, 1, 0, 0, 1024, 1024, false);
    const DrawCallTile& t = state.currentWorkload().drawCallTiles[state.drawCall.tileIndex];
    EXPECT_GT(t.minS, t.maxS);
    EXPECT_EQ(state.drawCall.triangleCount, 2u);
}

}  // namespace
