// Draw-call building: which state changes close the pending call, the load
// range a call takes, the tile records captured for it, the blender and
// combiner classification, and the lights and depth-test counts of a flush.
#include <gtest/gtest.h>

#include <functional>

#include "lumo/app/configurations.h"
#include "lumo/app/workload_queue.h"
#include "lumo_fixture.h"

namespace {

using namespace Lumo;

constexpr uint32_t colorImage = 0x100000;

class DrawCalls : public lumo_test::LumoTest {
protected:
    DrawCalls() {
        rdp().setColorImage(0, 2, 320, colorImage);
        rdp().setOtherMode(3u << 20, 0);  // fill
    }
    RDP& rdp() { return *state.rdp; }
    Workload& workload() { return state.currentWorkload(); }
    // One screen-space triangle: triangles of one state share a call (each
    // rectangle is a call of its own).
    void draw() {
        static constexpr float positions[12] = {0, 0, 0, 1, 40, 0, 0, 1, 0, 40, 0, 1};
        static constexpr float texcoords[6] = {};
        static constexpr float colors[12] = {};
        rdp().drawScreenTriangles(1, positions, texcoords, colors, 0, 0);
    }
    // The calls of the current pair after closing the pending one.
    std::vector<DrawCall> calls() {
        state.flush();
        std::vector<DrawCall> out;
        const FramebufferPair& pair = workload().currentFramebufferPair();
        for (uint32_t p = 0; p < pair.projectionCount; p++) {
            for (const DrawCall& c : pair.projections[p].drawCalls) out.push_back(c);
        }
        return out;
    }
    // A 16-bit load of 8 x 8 texels into TMEM word 0 from plain RDRAM.
    void load() {
        rdp().setTextureImage(0, 2, 8, 0x300000);
        rdp().setTile(7, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0);
        rdp().loadTile(7, 0, 0, 28, 28);
    }
};

TEST_F(DrawCalls, EachStateGroupClosesThePendingCall) {
    struct Case {
        const char* name;
        std::function<void(State&)> change;
        uint32_t flag;
    };
    const Case cases[] = {
        {"scissor", [](State& s) { s.rdp->setScissor(0, 0, 0, 400, 400); }, State::flagScissor},
        {"combiner", [](State& s) { s.rdp->setCombine(0x12345678); }, State::flagCombine},
        {"tile size", [](State& s) { s.rdp->setTileSize(0, 0, 0, 28, 28); }, State::flagTexture},
        {"other modes", [](State& s) { s.rdp->setOtherMode(3u << 20, 0x4000); }, State::flagOtherMode},
        {"geometry mode", [](State& s) { s.rsp->setGeometryMode(0x4); }, State::flagGeometryMode},
        {"primitive colour", [](State& s) { s.rdp->setPrimColor(1, 2, 0x10203040); }, State::flagPrimColor},
        {"environment colour", [](State& s) { s.rdp->setEnvColor(0x10203040); }, State::flagEnvColor},
        {"fog colour", [](State& s) { s.rdp->setFogColor(0x10203040); }, State::flagFogColor},
        {"fill colour", [](State& s) { s.rdp->setFillColor(0xF801F801); }, State::flagFillColor},
        {"blend colour", [](State& s) { s.rdp->setBlendColor(0x10203040); }, State::flagBlendColor},
        {"primitive depth", [](State& s) { s.rdp->setPrimDepth(0x100, 2); }, State::flagPrimDepth},
        {"convert", [](State& s) { s.rdp->setConvert(1, 2, 3, 4, 5, 6); }, State::flagConvert},
        {"key", [](State& s) { s.rdp->setKeyR(10, 20, 30); }, State::flagKey},
        {"extended flags", [](State& s) { s.rdp->setExtendedFlagBit0(1); }, State::flagExtendedFlags},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workload().reset(1);
        draw();
        c.change(state);
        draw();
        const std::vector<DrawCall> out = calls();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].changeFlagsAtFlush, 1u << c.flag);
        EXPECT_EQ(out[0].triangleCount, 1u);
        EXPECT_EQ(out[1].callIndex, out[0].callIndex + 1);
    }
}

TEST_F(DrawCalls, TheNextCallCarriesTheNewValues) {
    draw();
    rdp().setEnvColor(0xFF000080);
    rdp().setFillColor(0x12345678);
    rdp().setCombine(0x0000000100000002ull);
    rdp().setPrimColor(0x40, 3, 0x00FF0000);
    rdp().setKeyR(0x80, 0x20, 0xABC);
    draw();
    const std::vector<DrawCall> out = calls();
    ASSERT_EQ(out.size(), 2u);
    const DrawCall& c = out[1];
    // The key's scale and width travel together in the scale lane.
    EXPECT_EQ(c.rdpParams.keyCenter[0], 0x80 / 255.0f);
    EXPECT_EQ(c.rdpParams.keyScale[0], float(0x20 | 0xABC << 8));
    EXPECT_EQ(c.rdpParams.envColor[0], 1.0f);
    EXPECT_EQ(c.rdpParams.envColor[3], 128 / 255.0f);
    EXPECT_EQ(c.fillColor, 0x12345678u);
    EXPECT_EQ(c.combineWord0, 2u);
    EXPECT_EQ(c.combineWord1, 1u);
    EXPECT_EQ(c.rdpParams.primColor[1], 1.0f);
    EXPECT_EQ(out[0].fillColor, 0u);
    EXPECT_EQ(out[0].changeFlagsAtFlush, (1u << State::flagEnvColor) | (1u << State::flagFillColor) |
                                             (1u << State::flagCombine) | (1u << State::flagPrimColor) |
                                             (1u << State::flagKey));
}

TEST_F(DrawCalls, UnchangedValuesAndChangesWithoutGeometryKeepOneCall) {
    draw();
    rdp().setOtherMode(3u << 20, 0);  // the same modes: nothing marked
    rdp().setCombine(0);
    draw();
    EXPECT_EQ(calls().size(), 1u);

    // A change followed by no geometry makes no call.
    workload().reset(1);
    rdp().setEnvColor(0x01020304);
    state.flush();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(workload().drawCallCount, 0u);
}

TEST_F(DrawCalls, LoadRangeCoversTheLoadsBeforeTheCall) {
    // Two captures before the first draw extend one range.
    load();
    state.updateDrawCall();
    load();
    draw();
    // Loads after the draw belong to the next call.
    load();
    draw();
    draw();  // nothing changed: still the second call
    const std::vector<DrawCall> out = calls();
    ASSERT_EQ(workload().loadOperations.size(), 3u);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].loadIndex, 0u);
    EXPECT_EQ(out[0].loadCount, 2u);
    EXPECT_EQ(out[1].loadIndex, 2u);
    EXPECT_EQ(out[1].loadCount, 1u);
    EXPECT_EQ(out[1].triangleCount, 2u);
    // The template's range restarts after each call.
    EXPECT_EQ(state.drawCall.loadCount, 0u);
}

TEST_F(DrawCalls, TileRecordsOfACapture) {
    struct Case {
        const char* name;
        TileDescriptor tile;
        uint32_t tlut;
        uint16_t sampleWidth;
        uint16_t sampleHeight;
        bool exceeds;
        uint32_t nativeSampler;
    };
    const auto tile = [](uint8_t fmt, uint8_t siz, uint16_t line, uint8_t cms, uint8_t masks, uint16_t lrs, uint8_t cmt,
                         uint8_t maskt, uint16_t lrt) {
        TileDescriptor d;
        d.fmt = fmt;
        d.siz = siz;
        d.line = line;
        d.cms = cms;
        d.masks = masks;
        d.lrs = lrs;
        d.cmt = cmt;
        d.maskt = maskt;
        d.lrt = lrt;
        return d;
    };
    const Case cases[] = {
        {"clamp box matching the mask in s, wrap in t", tile(0, 2, 8, 2, 5, 124, 0, 5, 124), 0, 32, 32, false, 7},
        {"clamp box one texel wider", tile(0, 2, 8, 2, 5, 128, 0, 5, 124), 0, 32, 32, false, 0},
        {"mirror in s, clamp by no mask in t", tile(0, 2, 8, 1, 4, 60, 0, 0, 28), 0, 16, 8, false, 6},
        {"wrap in both", tile(0, 2, 8, 0, 4, 0, 0, 4, 0), 0, 16, 16, false, 1},
        {"no mask and no box: one texel", tile(0, 2, 8, 0, 0, 0, 0, 0, 0), 0, 1, 1, false, 9},
        {"rgba32 32 x 33 needs 2112 bytes", tile(0, 3, 8, 0, 5, 0, 2, 0, 128), 0, 32, 33, true, 3},
        {"16-bit 32 x 33 needs the same", tile(0, 2, 8, 0, 5, 0, 2, 0, 128), 0, 32, 33, false, 3},
        {"a palette halves TMEM", tile(2, 2, 8, 0, 5, 0, 2, 0, 128), 0x8000, 32, 33, true, 3},
    };
    EmulatorConfiguration emulator;
    state.references.emulatorConfig = &emulator;
    state.drawCall.textureOn = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workload().reset(1);
        rdp().tiles[0] = c.tile;
        rdp().setOtherMode(c.tlut, 0);  // one cycle
        rdp().setCombine(1u << 5);      // texel 0
        state.markChanged(State::flagTexture);
        state.updateDrawCall();
        ASSERT_EQ(workload().drawCallTiles.size(), 1u);
        ASSERT_EQ(workload().rdpTiles.size(), 1u);
        const DrawCallTile& t = workload().drawCallTiles[0];
        EXPECT_EQ(t.sampleWidth, c.sampleWidth);
        EXPECT_EQ(t.sampleHeight, c.sampleHeight);
        EXPECT_EQ(t.exceedsTMEM != 0, c.exceeds);
        EXPECT_EQ(t.framebufferTexture, 0);
        EXPECT_EQ(workload().rdpTiles[0].nativeSampler, c.nativeSampler);
        rdp().setOtherMode(0, 0);
        rdp().setCombine(0);
    }
}

TEST_F(DrawCalls, GpuTileRecordFollowsTheTextureSwitch) {
    TileDescriptor d;
    d.fmt = 2;
    d.siz = 1;
    d.line = 3;
    d.tmem = 0x100;
    d.palette = 5;
    d.masks = 4;
    d.maskt = 0;
    d.shifts = 2;
    d.shiftt = 12;
    d.cms = 1;
    d.cmt = 0;
    d.uls = 8;
    d.ult = 12;
    d.lrs = 68;
    d.lrt = 72;
    rdp().tiles[0] = d;
    rdp().setOtherMode(0, 0);
    rdp().setCombine(1u << 5);
    for (const uint8_t on : {1, 0}) {
        SCOPED_TRACE(on);
        workload().reset(1);
        state.drawCall.textureOn = on;
        state.markChanged(State::flagTexture);
        state.updateDrawCall();
        ASSERT_EQ(workload().rdpTiles.size(), 1u);
        const RDPTile& g = workload().rdpTiles[0];
        EXPECT_EQ(g.fmt, 2u);
        EXPECT_EQ(g.siz, 1u);
        EXPECT_EQ(g.stride, 24u);
        EXPECT_EQ(g.address, 0x800u);
        EXPECT_EQ(g.palette, 5u);
        EXPECT_EQ(g.masks, 16u);
        EXPECT_EQ(g.maskt, 0u);
        EXPECT_EQ(g.shifts, 0.25f);
        EXPECT_EQ(g.shiftt, 16.0f);
        EXPECT_EQ(g.uls, 8.0f);
        EXPECT_EQ(g.ult, 12.0f);
        EXPECT_EQ(g.lrs, on ? 68.0f : 8.0f);
        EXPECT_EQ(g.lrt, on ? 72.0f : 12.0f);
        EXPECT_EQ(g.cms, on ? 1u : 3u);
        EXPECT_EQ(g.cmt, 2u);  // no mask clamps
    }
    // A tile without a line is captured unused, its GPU record zero.
    rdp().tiles[0].line = 0;
    workload().reset(1);
    state.markChanged(State::flagTexture);
    state.updateDrawCall();
    EXPECT_EQ(workload().drawCallTiles[0].used, 0);
    EXPECT_EQ(workload().rdpTiles[0].stride, 0u);
    EXPECT_EQ(workload().rdpTiles[0].cms, 0u);
}

TEST_F(DrawCalls, TheFirstCallOfTheNextWorkloadTakesTileRecordsOfItsOwn) {
    WorkloadQueue queue;
    EmulatorConfiguration emulator;
    emulator.renderToRAM = false;
    state.references.workloadQueue = &queue;
    state.references.emulatorConfig = &emulator;
    rdp().setTile(0, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    rdp().setOtherMode(0, 0);   // one cycle
    rdp().setCombine(1u << 5);  // texel 0
    draw();
    draw();
    state.fullSync();
    ASSERT_EQ(queue.workloads[0].drawCallTiles.size(), 1u);

    // The same state in the next frame: nothing but the new pair changed.
    draw();
    const std::vector<DrawCall> out = calls();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].changeFlagsAtFlush & ~(1u << State::flagFramebufferPair), 0u);
    ASSERT_EQ(out[0].tileCount, 1u);
    ASSERT_LE(out[0].tileIndex + out[0].tileCount, workload().drawCallTiles.size());
    EXPECT_EQ(workload().drawCallTiles[out[0].tileIndex].used, 1);
    EXPECT_EQ(workload().rdpTiles[out[0].tileIndex].stride, 64u);
}

TEST_F(DrawCalls, TilesReadingFramebufferCopiesInTmem) {
    // 32 x 32 texels of a tracked 320-wide framebuffer loaded into TMEM word 0.
    constexpr uint32_t tracked = 0x400000;
    Framebuffer& fb = state.framebufferManager.get(tracked, 2, 320, 240);
    fb.writeStamp = state.framebufferManager.nextWriteTimestamp();
    EmulatorConfiguration emulator;
    state.references.emulatorConfig = &emulator;
    rdp().setTextureImage(0, 2, 320, tracked);
    rdp().setTile(7, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    rdp().loadTile(7, 0, 0, 124, 124);
    ASSERT_EQ(state.framebufferManager.getTMEMRegions().size(), 1u);
    const uint64_t copyId = state.framebufferManager.getTMEMRegions().front().tileCopyId;
    ASSERT_NE(copyId, 0u);

    rdp().setTile(0, 0, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0);  // clamped by no mask
    rdp().setTileSize(0, 0, 0, 124, 124);
    rdp().tileReplacements[0] = 0x77;
    rdp().setOtherMode(0, 0);
    rdp().setCombine(1u << 5);
    state.drawCall.textureOn = 1;
    for (const bool copies : {true, false}) {
        SCOPED_TRACE(copies ? "copied with the GPU" : "taken from RDRAM");
        workload().reset(1);
        emulator.copyWithGPU = copies;
        state.markChanged(State::flagTexture);
        state.updateDrawCall();
        ASSERT_EQ(workload().drawCallTiles.size(), 1u);
        const DrawCallTile& t = workload().drawCallTiles[0];
        EXPECT_EQ(t.fromFramebufferPartly, 1);  // the load reached the image
        EXPECT_EQ(t.framebufferTexture, copies ? 1 : 0);
        EXPECT_EQ(t.textureHash, copies ? copyId : 0x77u);
        EXPECT_EQ(t.framebufferWidth, copies ? 32 : 0);
        EXPECT_EQ(t.framebufferHeight, copies ? 32 : 0);
        EXPECT_EQ(workload().rdpTiles[0].nativeSampler, copies ? 0u : 9u);
        // Without a copy the pair reads the framebuffer's memory itself.
        EXPECT_EQ(workload().currentFramebufferPair().samplesFramebuffer, !copies);
    }
}

TEST_F(DrawCalls, ClosedCallsSumTheLightsOfTheirProjection) {
    // Two lights of one direction (red, then green) and a grey ambient light.
    const uint32_t table = 0x40000;
    const uint32_t words[3][4] = {{0xFF000000, 0xFF000000, 0x7F000000, 0},
                                  {0x00FF0000, 0x00FF0000, 0x7F000000, 0},
                                  {0x80808000, 0x80808000, 0, 0}};
    for (uint32_t i = 0; i < 3; i++) {
        for (uint32_t k = 0; k < 4; k++) dirura::mem_w32(rdram, 0x80000000u | (table + 16 * i + 4 * k), words[i][k]);
        state.rsp->setLight(i, table + 16 * i);
    }
    state.rsp->setLightCount(2);
    state.markChanged(State::flagLights);
    draw();
    rdp().setEnvColor(0x01010101);  // a second call in the same projection
    draw();
    state.flush();
    const FramebufferPair& pair = workload().currentFramebufferPair();
    ASSERT_EQ(pair.projectionCount, 1u);
    const LightAccumulator& lights = pair.projections[0].lightAccumulator;
    ASSERT_EQ(lights.lights.size(), 1u);
    EXPECT_EQ(lights.lights[0].direction[0], 1.0f);
    EXPECT_EQ(lights.lights[0].weight, 4.0f);  // each light weighs 1, twice
    EXPECT_EQ(lights.lights[0].color[0], 2.0f);
    EXPECT_EQ(lights.lights[0].color[1], 2.0f);
    EXPECT_EQ(lights.ambientCount, 2u);
    EXPECT_EQ(lights.ambientColor[0], 2 * (128 / 255.0f));
}

TEST_F(DrawCalls, TrianglesBetweenTheDepthTestMarkersAreCounted) {
    const auto mode = [this](uint8_t m) {
        state.rsp->vertexTestZMode = m;
        state.markChanged(State::flagVertexTest);
    };
    mode(1);
    draw();  // the begin marker
    mode(0);
    draw();
    draw();
    mode(2);
    draw();  // the end marker
    mode(0);
    draw();  // after the end: not counted
    state.flush();
    EXPECT_EQ(workload().vertexTestIndexCount, 6u);
    EXPECT_FALSE(state.vertexCountActive);
}

TEST(BlenderAnalysis, StandardAndFastPaths) {
    // Fields: P, A, M, B of cycle 0, then of cycle 1.
    const auto modeL = [](uint32_t p0, uint32_t a0, uint32_t m0, uint32_t b0, uint32_t p1, uint32_t a1, uint32_t m1,
                          uint32_t b1, bool forceBlend) {
        return (p0 << 30) | (a0 << 26) | (m0 << 22) | (b0 << 18) | (p1 << 28) | (a1 << 24) | (m1 << 20) | (b1 << 16) |
               (forceBlend ? 0x4000u : 0);
    };
    const auto mode = [](uint32_t L, uint32_t cycleType) { return uint64_t(L) | (uint64_t(cycleType << 20) << 32); };
    struct Case {
        const char* name;
        uint64_t otherMode;
        bool standard;
        uint32_t fastMode;
    };
    const Case cases[] = {
        {"alpha blend over memory, two cycles", mode(modeL(0, 0, 1, 0, 0, 0, 1, 0, true), 1), false, 1},
        {"the same in one cycle is standard", mode(modeL(0, 0, 1, 0, 0, 0, 1, 0, true), 0), true, 0},
        {"without force blend one cycle of two counts", mode(modeL(0, 0, 1, 0, 0, 0, 1, 0, false), 1), true, 0},
        {"memory colour with B = 2 in cycle 0", mode(modeL(0, 0, 1, 2, 0, 0, 0, 0, false), 1), false, 0},
        {"second cycle over memory, first passes", mode(modeL(0, 0, 0, 0, 0, 0, 1, 0, true), 1), true, 0},
        {"fog colour over memory then memory", mode(modeL(2, 0, 1, 0, 0, 0, 1, 0, true), 1), false, 2},
        {"A = 3 blends nothing", mode(modeL(1, 3, 1, 2, 1, 3, 1, 2, true), 1), true, 0},
        {"copy cycle examines nothing", mode(modeL(1, 0, 1, 2, 1, 0, 1, 2, true), 2), true, 0},
        {"fog colour in both cycles", mode(modeL(3, 0, 0, 0, 3, 0, 0, 0, true), 1), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BlenderAnalysis a = analyzeBlender(c.otherMode);
        EXPECT_EQ(a.standard, c.standard);
        EXPECT_EQ(a.fastMode, c.fastMode);
    }
}

TEST(CombinerInputs, RawValuesMapToTheUnifiedEnumerations) {
    EXPECT_EQ(decodeColorInputA(5), C_ENVIRONMENT);
    EXPECT_EQ(decodeColorInputA(6), C_ONE);
    EXPECT_EQ(decodeColorInputA(7), C_NOISE);
    EXPECT_EQ(decodeColorInputA(15), C_ZERO);
    EXPECT_EQ(decodeColorInputB(6), C_KEY_CENTER);
    EXPECT_EQ(decodeColorInputB(7), C_K4);
    EXPECT_EQ(decodeColorInputB(8), C_ZERO);
    EXPECT_EQ(decodeColorInputC(6), C_KEY_SCALE);
    EXPECT_EQ(decodeColorInputC(8), C_TEXEL0_ALPHA);
    EXPECT_EQ(decodeColorInputC(14), C_PRIM_LOD_FRAC);
    EXPECT_EQ(decodeColorInputC(15), C_K5);
    EXPECT_EQ(decodeColorInputC(31), C_ZERO);
    EXPECT_EQ(decodeColorInputD(6), C_ONE);
    EXPECT_EQ(decodeColorInputD(7), C_ZERO);
    EXPECT_EQ(decodeAlphaInput(6), A_ONE);
    EXPECT_EQ(decodeAlphaInput(7), A_ZERO);
    EXPECT_EQ(decodeAlphaInputC(0), A_LOD_FRACTION);
    EXPECT_EQ(decodeAlphaInputC(3), A_PRIMITIVE);
    EXPECT_EQ(decodeAlphaInputC(6), A_PRIM_LOD_FRAC);
    EXPECT_EQ(decodeAlphaInputC(7), A_ZERO);

    // The slots' places in the two words, both cycles.
    const uint32_t w0 = (6u << 20) | (15u << 15) | (7u << 5) | 1u;
    const uint32_t w1 = (6u << 28) | (7u << 24) | (6u << 15) | (3u << 6);
    const uint64_t combine = w0 | (uint64_t(w1) << 32);
    EXPECT_EQ(decodeColorInput(combine, 0, false), C_ONE);
    EXPECT_EQ(decodeColorInput(combine, 1, false), C_KEY_CENTER);
    EXPECT_EQ(decodeColorInput(combine, 2, false), C_K5);
    EXPECT_EQ(decodeColorInput(combine, 3, false), C_ONE);
    EXPECT_EQ(decodeColorInput(combine, 0, true), C_NOISE);
    EXPECT_EQ(decodeColorInput(combine, 1, true), C_K4);
    EXPECT_EQ(decodeColorInput(combine, 2, true), C_TEXEL0);
    EXPECT_EQ(decodeColorInput(combine, 3, true), C_PRIMITIVE);
}

}  // namespace
