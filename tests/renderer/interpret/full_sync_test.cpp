// Full sync: the workload's hand-over through the ring, the per-call records
// and flags, the tile and blender checks with their messages, the default
// materials, the frame values taken from the video interface, and the reset
// of the per-frame state.
#include <gtest/gtest.h>

#include <bit>

#include "lumo/app/configurations.h"
#include "lumo/app/user_configuration.h"
#include "lumo/app/workload_queue.h"
#include "lumo_fixture.h"

namespace {

using namespace Lumo;

constexpr uint32_t colorImage = 0x100000;

class FullSync : public lumo_test::LumoTest {
protected:
    FullSync() {
        emulator.renderToRAM = false;
        state.references.workloadQueue = &queue;
        state.references.emulatorConfig = &emulator;
        state.references.userConfig = &user;
        rdp().setScissor(0, 0, 0, 320 * 4, 240 * 4);
        rdp().setColorImage(0, 2, 320, colorImage);
    }
    RDP& rdp() { return *state.rdp; }
    Workload& published() { return queue.workloads[queue.lastPublishedIndex()]; }
    std::vector<DrawCall> callsOf(const Workload& w) {
        std::vector<DrawCall> out;
        for (uint32_t p = 0; p < w.fbPairCount; p++) {
            const FramebufferPair& pair = w.fbPairs[p];
            for (uint32_t j = 0; j < pair.projectionCount; j++) {
                for (const DrawCall& c : pair.projections[j].drawCalls) out.push_back(c);
            }
        }
        return out;
    }
    void fill(int32_t right) { rdp().fillRect(0, 0, right * 4, 40); }

    WorkloadQueue queue;
    EmulatorConfiguration emulator;
    UserConfiguration user;
};

TEST_F(FullSync, HandsTheWorkloadOnAndStartsTheNext) {
    rdp().setOtherMode(3u << 20, 0);
    fill(10);
    const uint64_t generation = state.framebufferManager.currentGeneration();
    state.fullSync();
    EXPECT_EQ(queue.writeCursor, 1u);
    // The framebuffer manager ended its frame.
    EXPECT_EQ(state.framebufferManager.currentGeneration(), generation + 1);
    ASSERT_NE(state.framebufferManager.find(colorImage), nullptr);
    EXPECT_EQ(state.framebufferManager.find(colorImage)->maxHeight, 0u);
    const Workload& first = queue.workloads[0];
    EXPECT_EQ(first.workloadId, 1u);
    EXPECT_EQ(first.fbPairCount, 1u);
    EXPECT_EQ(first.fbPairs[0].endReason, 5u);
    // The next slot starts empty, numbered by the frame counter its textures
    // are stamped with.
    EXPECT_EQ(queue.workloads[1].fbPairCount, 0u);
    EXPECT_EQ(queue.workloads[1].serial, 1u);
    EXPECT_EQ(state.workloadId, 1u);

    fill(20);
    state.fullSync();
    EXPECT_EQ(queue.writeCursor, 2u);
    EXPECT_EQ(queue.workloads[1].workloadId, 2u);
    ASSERT_EQ(callsOf(queue.workloads[1]).size(), 1u);
    EXPECT_EQ(callsOf(queue.workloads[1])[0].callIndex, 0u);
    EXPECT_EQ(queue.workloads[2].serial, 2u);
    EXPECT_EQ(state.workloadId, 2u);
    // The handed-over slot keeps its records.
    EXPECT_EQ(callsOf(queue.workloads[0]).size(), 1u);
}

TEST_F(FullSync, ListsWithoutFullSyncShareTheNextWorkload) {
    rdp().setOtherMode(3u << 20, 0);
    runList({{0xF6000000 | (40u << 12) | 40u, 0}});  // G_FILLRECT
    EXPECT_EQ(queue.writeCursor, 0u);
    miRegister = 0;
    runList({{0xF6000000 | (80u << 12) | 40u, 0}, {0xE9000000, 0}});  // then G_RDPFULLSYNC
    EXPECT_EQ(queue.writeCursor, 1u);
    const std::vector<DrawCall> calls = callsOf(published());
    ASSERT_EQ(calls.size(), 2u);                      // a rectangle is a call of its own
    EXPECT_LT(calls[0].rect.lrx, calls[1].rect.lrx);  // the first list's, then the second's
    EXPECT_EQ(miRegister & State::interruptDP, State::interruptDP);

    // Nothing drawn: a workload without pairs is still handed on.
    runList({{0xE9000000, 0}});
    EXPECT_EQ(queue.writeCursor, 2u);
    EXPECT_EQ(published().fbPairCount, 0u);
}

TEST_F(FullSync, PerFrameOverridesTravelWithTheWorkloadThenReset) {
    state.setDrawOffset(8, -4);
    state.setDitherNoiseStrength(0.25f);
    state.setRefreshRateOverride(20);
    state.setRenderToRAMOverride(0);
    state.setExtendedAddressing(true);
    state.vertexCountActive = true;
    state.fullSync();
    EXPECT_EQ(published().drawOffsetX, 2.0f);
    EXPECT_EQ(published().drawOffsetY, -1.0f);
    EXPECT_EQ(published().ditherNoiseStrength, 0.25f);
    EXPECT_EQ(published().gameRate, 20u);
    EXPECT_EQ(state.drawOffsetX, 8092.0f);
    EXPECT_EQ(state.drawOffsetY, 8092.0f);
    EXPECT_EQ(state.ditherNoiseStrength, 1.0f);
    EXPECT_EQ(state.refreshRateOverride, 0xFFFF);
    EXPECT_EQ(state.renderToRAMOverride, 0xFF);
    EXPECT_FALSE(state.extendedAddressing);
    EXPECT_FALSE(state.vertexCountActive);
}

TEST_F(FullSync, RefreshRateAndOutputSizeComeFromTheVideoInterface) {
    VI vi;
    vi.status = 0x2;
    vi.width = 320;
    vi.hStart = (108u << 16) | 748;
    vi.vStart = (37u << 16) | 517;
    vi.xScale = 0x200;
    vi.yScale = 0x400;
    state.viHistory.push(vi, 0);
    for (int i = 0; i < 3; i++) state.viHistory.pushInterval(2);
    state.fullSync();
    EXPECT_EQ(published().gameRate, 30u);
    EXPECT_EQ(published().viOutputWidth, 320u);
    EXPECT_EQ(published().viOutputHeight, 244u);

    // A blank picture leaves the size alone.
    vi.status = 0;
    state.viHistory.push(vi, 0);
    state.viHistory.pushInterval(1);
    state.fullSync();
    EXPECT_EQ(published().gameRate, 0u);
    EXPECT_EQ(published().viOutputWidth, 0u);
    // A ring slot used again does not keep the size of its earlier frame.
    Workload reused;
    reused.viOutputWidth = 320;
    reused.viOutputHeight = 244;
    reused.reset(7);
    EXPECT_EQ(reused.viOutputWidth, 0u);
    EXPECT_EQ(reused.viOutputHeight, 0u);
}

TEST_F(FullSync, CallRecordsInPairProjectionAndCallOrder) {
    rdp().setOtherMode(3u << 20, 0);
    fill(10);
    rdp().setFillColor(0x12345678);
    fill(20);
    rdp().setColorImage(0, 2, 320, colorImage + 0x40000);
    rdp().setOtherMode(0, 0x30 | (3u << 10));  // one cycle, depth compare and update, decal
    rdp().setPrimColor(0, 0, 0xFF000000);
    rdp().fillRect(0, 0, 40, 40);  // drawn as a rectangle of one cycle
    state.fullSync();
    const Workload& w = published();
    const std::vector<DrawCall> calls = callsOf(w);
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_EQ(w.drawData.rdpParams.size(), 3u);
    ASSERT_EQ(w.drawData.renderParams.size(), 3u);
    ASSERT_EQ(w.drawData.materials.size(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].rectVertexStart, 6 * i);  // two triangles each
        EXPECT_EQ(calls[i].interpolationEnabled, 1u);
        EXPECT_EQ(w.drawData.renderParams[i].omH, calls[i].otherModeH);
        EXPECT_EQ(w.drawData.renderParams[i].flags, calls[i].renderParams.flags);
        EXPECT_EQ(w.drawData.renderParams[i].flags & 1, 1u);  // rectangles
    }
    EXPECT_EQ(w.drawData.rdpParams[2].primColor[0], 1.0f);

    // Materials: the defaults, and the depth modes' changes.
    const auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
    const std::array<uint32_t, 26>& plain = w.drawData.materials[0];
    EXPECT_EQ(plain[0], 0u);  // light group
    EXPECT_EQ(plain[3], f(1.0f));
    EXPECT_EQ(plain[9], f(0.5f));
    EXPECT_EQ(plain[12], f(5.0f));
    EXPECT_EQ(plain[15], 0u);
    EXPECT_EQ(plain[18], f(1.0f));  // no depth: values 18 to 20 are 1, 21 is 0
    EXPECT_EQ(plain[20], f(1.0f));
    EXPECT_EQ(plain[21], 0u);
    const std::array<uint32_t, 26>& decal = w.drawData.materials[2];
    EXPECT_EQ(decal[15], f(0.02f));
    EXPECT_EQ(decal[16], f(0.02f));
    EXPECT_EQ(decal[18], 0u);
    EXPECT_EQ(decal[21], 0xFFFFFFFFu);
}

TEST_F(FullSync, TileAndBlenderMessagesInDeveloperMode) {
    // Tile 0 clamps in s with its left edge past the right; it is read by a
    // one-cycle combiner (texel 0) under a blender of no fast path.
    TileDescriptor d;
    d.siz = 2;
    d.line = 4;
    d.cms = 2;
    d.masks = 0;
    d.maskt = 4;
    d.uls = 40;
    d.lrs = 20;
    rdp().tiles[0] = d;
    state.drawCall.textureOn = 1;
    rdp().setCombine(1u << 5);
    const uint32_t blender = (1u << 22) | (2u << 18);  // memory colour, B = 2
    rdp().setOtherMode(0, blender | 0x4000);
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        user.developerMode = developer;
        state.markChanged(State::flagTexture);
        rdp().fillRect(0, 0, 40, 40);
        state.fullSync();
        const Workload& w = published();
        if (!developer) {
            EXPECT_TRUE(w.messages.empty());
            continue;
        }
        ASSERT_EQ(w.messages.size(), 2u);
        EXPECT_EQ(w.messages[0].kind, 1u);
        EXPECT_EQ(w.messages[0].indices[0], 0u);
        EXPECT_EQ(w.messages[0].text,
                  "Texture tile #0: The tile uses horizontal clamp, but the left coordinate is a higher value than the "
                  "right coordinate. Only one column of pixels can be used.");
        EXPECT_EQ(w.messages[1].kind, 2u);
        EXPECT_EQ(w.messages[1].indices[0], 0u);
        EXPECT_EQ(w.messages[1].indices[2], 0u);
        EXPECT_EQ(w.messages[1].text,
                  "Unable to provide a fast rendering path for blender with non-standard behavior. The render mode "
                  "might not be intentional.");
    }
}

// Only a blender that is neither standard nor served by a fast path is
// reported.
TEST_F(FullSync, BlenderMessageOnlyWithoutAFastPath) {
    user.developerMode = true;
    constexpr uint32_t oneCycle = 0;
    constexpr uint32_t twoCycles = 1u << 20;
    constexpr uint32_t forceBlend = 0x4000;
    const uint32_t memoryBothCycles = (1u << 22) | (1u << 20);  // P 0, A 0, M memory, B 0 in both cycles
    const struct {
        const char* what;
        uint32_t otherModeH, otherModeL;
        bool reported;
    } cases[] = {
        {"the usual blend in one cycle is standard", oneCycle, memoryBothCycles | forceBlend, false},
        {"blending twice with memory: fast mode 1", twoCycles, memoryBothCycles | forceBlend, false},
        {"the same with pixel alpha as A: fast mode 2", twoCycles, memoryBothCycles | (1u << 26) | forceBlend, false},
        {"memory colour with B = 2", oneCycle, (1u << 22) | (2u << 18) | forceBlend, true},
        {"memory as P of the second cycle", twoCycles, (1u << 28) | (1u << 22) | forceBlend, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rdp().setOtherMode(c.otherModeH, c.otherModeL);
        fill(10);
        state.fullSync();
        const Workload& w = published();
        ASSERT_EQ(callsOf(w).size(), 1u);
        EXPECT_EQ(w.messages.size(), c.reported ? 1u : 0u);
        for (const WorkloadMessage& m : w.messages) EXPECT_EQ(m.kind, 2u);
        queue.complete();  // the workload thread is done with the oldest slot: the ring never fills
    }
}

TEST_F(FullSync, AFramebufferTextureFallsBackWhenCoordinatesPassTheCopy) {
    Workload& w = state.currentWorkload();
    w.drawCallTiles.resize(2);
    for (DrawCallTile& t : w.drawCallTiles) {
        t.used = 1;
        t.tile.siz = 2;
        t.tile.line = 8;
        t.tile.cms = t.tile.cmt = 2;
        t.tile.lrs = t.tile.lrt = 31 * 4;
        t.framebufferTexture = 1;
        t.framebufferWidth = 32;
        t.framebufferHeight = 32;
        t.exceedsTMEM = 1;
        t.minS = t.minT = 0;
        t.maxT = 31;
    }
    w.drawCallTiles[0].maxS = 31;  // inside the copy
    w.drawCallTiles[1].maxS = 40;  // reaches texel 40, past the copy
    w.drawCallTiles[1].tile.lrs = 40 * 4;
    state.fullSync();
    const Workload& out = published();
    EXPECT_EQ(out.drawCallTiles[0].framebufferTexture, 1);
    EXPECT_EQ(out.drawCallTiles[0].exceedsTMEM, 0);
    EXPECT_EQ(out.drawCallTiles[1].framebufferTexture, 0);
    EXPECT_EQ(out.drawCallTiles[1].exceedsTMEM, 1);
    EXPECT_EQ(out.gpuTiles.size(), 2u);
}

TEST(RenderParamsFlags, BitsOfTheCallAndTheSettings) {
    Workload w;
    w.reset(0);
    RDPTile clampWrap;
    clampWrap.cms = 2;
    clampWrap.cmt = 1;
    clampWrap.nativeSampler = 8;
    RDPTile wrap;
    wrap.nativeSampler = 1;
    w.rdpTiles = {clampWrap, wrap, clampWrap, clampWrap};
    w.drawCallTiles.resize(4);
    w.drawCallTiles[3].exceedsTMEM = 1;

    DrawCall triangles;
    triangles.geometryMode = 0x600;
    triangles.cullBothMask = 0x600;
    triangles.shadingSmoothMask = 0x200000;
    DrawCall rect;
    rect.rectDsdx = 0x400;
    rect.rectDtdy = 0x400;

    struct Case {
        const char* name;
        DrawCall call;
        uint32_t projection;
        RenderFlagSettings settings;
        uint32_t mask;
        uint32_t expected;
    };
    RenderFlagSettings defaults;
    RenderFlagSettings threePoint = defaults;
    threePoint.threePointFiltering = true;
    RenderFlagSettings all2D = defaults;
    all2D.upscale2D = 2;
    RenderFlagSettings hdr = defaults;
    hdr.highColor = true;
    hdr.msaaLevel = 3;

    DrawCall oneTile = rect;
    oneTile.tileCount = 1;
    oneTile.combineWord0 = 1u << 5;  // texel 0 in one cycle
    DrawCall twoTiles = rect;
    twoTiles.tileCount = 2;
    twoTiles.otherModeH = 1u << 20;
    twoTiles.combineWord0 = 2u << 20;  // texel 1 in the first cycle
    DrawCall lodSame = twoTiles;
    lodSame.otherModeH |= 0x10000;
    lodSame.tileIndex = 2;
    DrawCall lodDiffer = lodSame;
    lodDiffer.tileIndex = 0;
    DrawCall exceeding = oneTile;
    exceeding.tileIndex = 3;
    DrawCall forcedBilinear = rect;
    forcedBilinear.extendedFlags = 2u << 1;
    DrawCall scaled = rect;
    scaled.rectDsdx = 0x200;
    DrawCall extendedUpscale = rect;
    extendedUpscale.extendedFlags = 1;
    DrawCall lodScaled = rect;
    lodScaled.otherModeH = 0x10000;
    lodScaled.extendedFlags = 8;
    DrawCall fastBlend = rect;
    fastBlend.otherModeH = 1u << 20;
    fastBlend.otherModeL = (1u << 22) | (1u << 20) | 0x4000;

    const Case cases[] = {
        {"rectangle: near clipping off, smooth, bilinear, unit scale", rect, projectionRectangle, defaults, 0x0800001F,
         0x1A | 1},
        {"perspective triangles: culling, flat", triangles, projectionPerspective, defaults, 0x0800001F,
         0x08000000 | 0x4 | 0x10},
        {"screen triangles are upscaled", rect, projectionScreenTriangles, defaults, 0x08000001, 0x08000000},
        {"three-point filtering clears bit 4", rect, projectionRectangle, threePoint, 0x10, 0},
        {"unless bilinear is forced", forcedBilinear, projectionRectangle, threePoint, 0x10, 0x10},
        {"one tile twice", oneTile, projectionRectangle, defaults, 0x07FFFF80,
         (0x6u << 9) | (0x6u << 13) | (1u << 17) | (8u << 19) | (8u << 23)},
        {"two tiles", twoTiles, projectionRectangle, defaults, 0x07FFFF80,
         (0x6u << 9) | (1u << 18) | (8u << 19) | (1u << 23)},
        {"LOD with equal tiles repeats the first (one of them past TMEM)", lodSame, projectionRectangle, defaults,
         0x07F9FF80, (0x6u << 9) | (0x6u << 13) | (8u << 19) | (8u << 23) | 0x100},
        {"LOD with differing tiles", lodDiffer, projectionRectangle, defaults, 0x07F9FF80, 0x80},
        {"a tile past TMEM", exceeding, projectionRectangle, defaults, 0x100, 0x100},
        {"scaled rectangles are upscaled", scaled, projectionRectangle, defaults, 0x08000000, 0x08000000},
        {"all 2D upscaled", rect, projectionRectangle, all2D, 0x08000000, 0x08000000},
        {"extended upscale", extendedUpscale, projectionRectangle, defaults, 0x08000000, 0x08000000},
        {"LOD scaled by the extended flag", lodScaled, projectionRectangle, defaults, 0x10000000, 0x10000000},
        {"high colour and 8 samples", rect, projectionRectangle, hdr, 0xE0000000, 0xE0000000},
        {"blender fast path", fastBlend, projectionRectangle, defaults, 0x60, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renderParamsFlags(c.call, c.projection, w, c.settings) & c.mask, c.expected);
    }
}

}  // namespace

namespace {

using namespace Lumo;

class EarlyPresent : public lumo_test::LumoTest {
protected:
    // A pair drawing one fill rectangle into a 16-bit image, 320 wide.
    void addPair(uint32_t address, uint32_t otherModeL = 0, uint32_t cycleType = 3) {
        w.addFramebufferPair(address, 0, 2, 320, 0x300000);
        FramebufferPair& pair = w.currentFramebufferPair();
        pair.addProjection(0, projectionRectangle);
        DrawCall call;
        call.otherModeL = otherModeL;
        call.otherModeH = cycleType << 20;
        pair.addDrawCall(call);
    }
    // The history entry showing the 16-bit image at `address`.
    void show(uint32_t address) {
        VI vi;
        vi.status = 0x2;
        vi.width = 320;
        vi.origin = address + 640;
        vi.hStart = (108u << 16) | 748;
        vi.vStart = (37u << 16) | 517;
        vi.xScale = 0x200;
        vi.yScale = 0x400;
        state.viHistory.push(vi, 0);
    }
    Workload w;
};

TEST_F(EarlyPresent, TheImageOnScreenThatAPairDrew) {
    w.reset(0);
    EXPECT_EQ(state.findEarlyPresent(w), -1);  // no pairs
    show(0x100000);                            // entry 1
    show(0x200000);                            // entry 2
    addPair(0x200000);
    addPair(0x400000);
    EXPECT_EQ(state.findEarlyPresent(w), 2);
    addPair(0x100000);
    EXPECT_EQ(state.findEarlyPresent(w), 1);  // the last pair first

    // A fade of the blend colour over memory does not count, and hides the
    // earlier pairs of its image.
    const uint32_t fade = (3u << 26) | (2u << 22) | (1u << 18);
    addPair(0x100000, fade | 0x4000, 0);
    addPair(0x200000, fade, 1);  // two cycles without force blend: cycle 0 examined
    EXPECT_EQ(state.findEarlyPresent(w), -1);
    addPair(0x100000, fade, 0);  // one cycle without force blend: nothing examined
    EXPECT_EQ(state.findEarlyPresent(w), 1);
}

TEST_F(EarlyPresent, WidthAndPixelSizeMustMatch) {
    w.reset(0);
    show(0x100000);
    w.addFramebufferPair(0x100000, 0, 3, 320, 0);  // 32-bit
    FramebufferPair& pair = w.currentFramebufferPair();
    pair.addProjection(0, projectionRectangle);
    pair.addDrawCall(DrawCall());
    EXPECT_EQ(state.findEarlyPresent(w), -1);
    pair.colorSiz = 2;
    pair.colorWidth = 640;
    EXPECT_EQ(state.findEarlyPresent(w), -1);
    pair.colorWidth = 320;
    EXPECT_EQ(state.findEarlyPresent(w), 1);
}

}  // namespace
