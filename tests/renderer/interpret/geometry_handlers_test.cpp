// The signal-processor commands of every family: each handler's fields decoded
// from hand-written command words, a table per family, and the walk through
// the list-control and extended-GBI control commands.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "geometry_fixture.h"

namespace {

using namespace Lumo;

class GeometryHandlers : public lumo_test::GeometryTest {};

// Vertex loads: count and destination slot of each encoding.
TEST_F(GeometryHandlers, VertexLoadsOfEachFamily) {
    const struct {
        uint32_t type;
        uint32_t w0;
        uint32_t count, slot;
    } cases[] = {
        {GBITypeF3D, 0x04F00000, 16, 0},                             // bits 20-23 = 15: sixteen vertices
        {GBITypeF3D, 0x04250000, 3, 5},                              // count 2 + 1 at slot 5
        {GBITypeF3DGE007, 0x04130000, 2, 3},                         // the F3D form
        {GBITypeF3DWaveRace, 0x04000000 | 10 << 16 | 4 << 9, 4, 2},  // index 10 / 5
        {GBITypeF3DEX, 0x04000000 | 7 << 17 | 3 << 10, 3, 7},
        {GBITypeF3DEX2, 0x01000000 | 4 << 12 | 10 << 1, 4, 6},  // end 10 - count 4
        {GBITypeF3DZEX2, 0x01000000 | 2 << 12 | 2 << 1, 2, 0},
        {GBITypeL3DEX2, 0x01000000 | 1 << 12 | 32 << 1, 1, 31},
        {GBITypeF3DEX2, 0x01000000 | 8 << 12 | 4 << 1, 0, 0},  // end below the count: rejected
    };
    for (const auto& c : cases) {
        selectFamily(c.type);
        putVertices(0x8000, 16);
        const uint32_t before = drawData().vertexCount();
        exec(c.w0, 0x8000);
        EXPECT_EQ(drawData().vertexCount() - before, c.count) << std::hex << c.w0;
        if (c.count == 0) continue;
        EXPECT_EQ(rsp().indices[c.slot], before) << std::hex << c.w0;
        EXPECT_EQ(rsp().indices[c.slot + c.count - 1], before + c.count - 1) << std::hex << c.w0;
    }
}

// Triangles and quadrangles: the slot triples each encoding names, in order.
TEST_F(GeometryHandlers, TrianglesOfEachFamily) {
    using Slots = std::vector<uint32_t>;
    const auto seven = [](uint32_t a, uint32_t b, uint32_t c) { return a << 17 | b << 9 | c << 1; };
    const struct {
        uint32_t type;
        uint32_t w0, w1;
        Slots slots;
    } cases[] = {
        {GBITypeF3D, 0xBF000000, 0x00000A14, {0, 1, 2}},
        {GBITypeF3D, 0xBF000000, 0x000B1D, {0, 1, 2}},  // 11 and 29 truncate to 1 and 2
        {GBITypeF3D, 0xB5000000, 0x000A141E, {0, 1, 2, 0, 2, 3}},
        {GBITypeF3DWaveRace, 0xBF000000, 0x00050A0F, {1, 2, 3}},
        {GBITypeF3DWaveRace, 0xB100050A | 0x0F << 16, 0x0014191E, {3, 1, 2, 4, 5, 6}},
        {GBITypeF3DWaveRace, 0xB5000000, 0x00050A0F, {0, 1, 2, 0, 2, 3}},
        {GBITypeF3DGE007, 0xB1000054, 0x00000321, {1, 2, 4, 3, 0, 5}},  // stops at the zero byte
        {GBITypeF3DPD, 0xB1004321, 0x87654321, {1, 2, 1, 3, 4, 2, 5, 6, 3, 7, 8, 4}},
        {GBITypeF3DEX, 0xBF000000, seven(3, 4, 5), {3, 4, 5}},
        {GBITypeF3DEX, 0xB1000000 | seven(1, 2, 3), seven(4, 5, 6), {1, 2, 3, 4, 5, 6}},
        {GBITypeF3DEX, 0xB5000000, 1u << 25 | 2 << 17 | 3 << 9 | 4 << 1, {1, 2, 3, 1, 3, 4}},
        {GBITypeF3DEX2, 0x05000000 | seven(3, 4, 5), 0, {3, 4, 5}},
        {GBITypeF3DEX2, 0x06000000 | seven(1, 2, 3), seven(7, 8, 9), {1, 2, 3, 7, 8, 9}},
        {GBITypeF3DEX2, 0x07000000 | seven(1, 2, 3), seven(1, 3, 4), {1, 2, 3, 1, 3, 4}},
        {GBITypeF3DZEX2, 0x05000000 | seven(9, 8, 7), 0, {9, 8, 7}},
        {GBITypeL3DEX2, 0x06000000 | seven(0, 1, 2), seven(2, 1, 0), {0, 1, 2, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        selectFamily(c.type);
        putVertices(0x8000, 16);
        rsp().setVertex(0x8000, 16, 0);
        const uint32_t base = rsp().indices[0];
        const size_t before = drawData().faceIndices.size();
        exec(c.w0, c.w1);
        Slots slots;
        for (size_t i = before; i < drawData().faceIndices.size(); i++)
            slots.push_back(drawData().faceIndices[i] - base);
        EXPECT_EQ(slots, c.slots) << gbiTypeName(c.type) << std::hex << " " << c.w0 << " " << c.w1;
    }
}

// Matrices, modes, texture state and the transfer commands: the RSP after one
// command of each form.
TEST_F(GeometryHandlers, StateCommandsOfEachFamily) {
    using Check = std::function<void(RSP&)>;
    const struct {
        const char* what;
        uint32_t type;
        uint32_t w0, w1;
        Check check;
    } cases[] = {
        {"F3D matrix push", GBITypeF3D, 0x01040000, 0x9000, [](RSP& r) { EXPECT_EQ(r.modelViewStackSize, 2); }},
        {"F3D matrix load", GBITypeF3D, 0x01020000, 0x9000,
         [](RSP& r) {
             EXPECT_EQ(r.modelViewStackSize, 1);
             EXPECT_EQ(r.modelViewTop()[3][0], 2.0f);
         }},
        {"F3D projection load", GBITypeF3D, 0x01030000, 0x9000,
         [](RSP& r) {
             EXPECT_EQ(r.viewProjTop()[3][0], 2.0f);
             EXPECT_TRUE(r.projectionMatrixChanged);
         }},
        {"F3DEX2 matrix: push bit inverted", GBITypeF3DEX2, 0xDA380000, 0x9000,
         [](RSP& r) { EXPECT_EQ(r.modelViewStackSize, 2); }},
        {"F3DEX2 matrix without push", GBITypeF3DEX2, 0xDA380003, 0x9000,
         [](RSP& r) {
             EXPECT_EQ(r.modelViewStackSize, 1);
             EXPECT_EQ(r.modelViewTop()[3][0], 2.0f);
         }},
        {"F3D pop of the model-view stack", GBITypeF3D, 0xBD000000, 0,
         [](RSP& r) { EXPECT_EQ(r.modelViewStackSize, 2); }},
        {"F3D pop of the projection: nothing", GBITypeF3D, 0xBD000000, 1,
         [](RSP& r) { EXPECT_EQ(r.modelViewStackSize, 3); }},
        {"F3DEX2 pop of two matrices", GBITypeF3DEX2, 0xD8380002, 128,
         [](RSP& r) { EXPECT_EQ(r.modelViewStackSize, 1); }},
        {"F3D set geometry mode", GBITypeF3D, 0xB7000000, 0x00010004,
         [](RSP& r) { EXPECT_EQ(r.geometryMode(), 0xFF0100FFu | 0x4); }},
        {"F3D clear geometry mode", GBITypeF3D, 0xB6000000, 0x000000F0,
         [](RSP& r) { EXPECT_EQ(r.geometryMode(), 0xFF00000Fu); }},
        {"F3DEX2 geometry mode: the 24-bit mask clears bits 24-31", GBITypeF3DEX2, 0xD9FFFF00, 0x1,
         [](RSP& r) { EXPECT_EQ(r.geometryMode(), 0x00000001u); }},
        {"F3D texture", GBITypeF3D, 0xBB000000 | 3 << 11 | 5 << 8 | 1, 0x80004000,
         [](RSP& r) {
             EXPECT_EQ(r.textureTile, 5);
             EXPECT_EQ(r.textureLevels, 4);
             EXPECT_EQ(r.textureOn, 1);
             EXPECT_EQ(r.textureScaleS, 0x8000);
             EXPECT_EQ(r.textureScaleT, 0x4000);
         }},
        {"F3DEX2 texture: on in bits 1-7", GBITypeF3DEX2, 0xD7000000 | 2 << 11 | 1 << 8 | 1 << 1, 0xFFFF0001,
         [](RSP& r) {
             EXPECT_EQ(r.textureTile, 1);
             EXPECT_EQ(r.textureLevels, 3);
             EXPECT_EQ(r.textureOn, 1);
             EXPECT_EQ(r.textureScaleS, 0xFFFF);
             EXPECT_EQ(r.textureScaleT, 1);
         }},
        {"F3D other mode L: length 2 at shift 3", GBITypeF3D, 0xB9000302, 0x8,
         [](RSP& r) { EXPECT_EQ(r.otherModeStack[0].L, 0xFFFFFFE7u | 0x8); }},
        {"F3D other mode H", GBITypeF3D, 0xBA001402, 1 << 20,
         [](RSP& r) { EXPECT_EQ(r.otherModeStack[0].H, 0xFFCFFFFFu | 1 << 20); }},
        {"F3DEX2 other mode L: length 1, shift 2", GBITypeF3DEX2, 0xE2001D00, 0,
         [](RSP& r) { EXPECT_EQ(r.otherModeStack[0].L, 0xFFFFFFFBu); }},
        {"F3D light count", GBITypeF3D, 0xBC000002, 0x80000060, [](RSP& r) { EXPECT_EQ(r.lightCount, 2u); }},
        {"F3D segment", GBITypeF3D, 0xBC001806, 0x123456, [](RSP& r) { EXPECT_EQ(r.segments[6], 0x123456u); }},
        {"F3D fog", GBITypeF3D, 0xBC000008, 0xFF000080,
         [](RSP& r) {
             EXPECT_EQ(r.fog.mul, -256.0f);
             EXPECT_EQ(r.fog.offset, 128.0f);
         }},
        {"F3D light colour of slot 2", GBITypeF3D, 0xBC00400A, 0xFF804000,
         [](RSP& r) {
             EXPECT_EQ(r.lights[2][0], 0xFF804000u);
             EXPECT_EQ(r.lights[2][1], 0xFF804000u);
         }},
        {"F3D clip ratio element 1", GBITypeF3D, 0xBC000C04, 0x0003,
         [](RSP& r) {
             EXPECT_EQ(r.clipRatios[1], 3);
             EXPECT_TRUE(r.viewportChanged);
         }},
        {"F3DEX2 segment at offset 0x18", GBITypeF3DEX2, 0xDB060018, 0x654321,
         [](RSP& r) { EXPECT_EQ(r.segments[6], 0x654321u); }},
        {"F3DEX2 light count", GBITypeF3DEX2, 0xDB020000, 48, [](RSP& r) { EXPECT_EQ(r.lightCount, 2u); }},
        {"F3DEX2 light colour of slot 2", GBITypeF3DEX2, 0xDB0A0030, 0x11223344,
         [](RSP& r) { EXPECT_EQ(r.lights[2][0], 0x11223344u); }},
        {"F3DEX2 clip ratio element 3", GBITypeF3DEX2, 0xDB04001C, 0xFFFE,
         [](RSP& r) { EXPECT_EQ(r.clipRatios[3], -2); }},
        {"F3DEX2 fog", GBITypeF3DEX2, 0xDB080000, 0x01000000,
         [](RSP& r) {
             EXPECT_EQ(r.fog.mul, 256.0f);
             EXPECT_EQ(r.fog.offset, 0.0f);
         }},
        {"F3DEX2 forced matrix word 0 asks for recalculation", GBITypeF3DEX2, 0xDB0C0000, 0,
         [](RSP& r) { EXPECT_TRUE(r.modelViewProjChanged); }},
        {"F3DEX2 matrix element of the combined matrix", GBITypeF3DEX2, 0xDB000000, 0x00020003,
         [](RSP& r) {
             EXPECT_EQ(r.modelViewProjMatrix[0][0], 2.0f);
             EXPECT_EQ(r.modelViewProjMatrix[0][1], 3.0f);
             EXPECT_TRUE(r.modelViewProjInserted);
         }},
        {"F3D viewport", GBITypeF3D, 0x03800010, 0xA000,
         [](RSP& r) {
             EXPECT_EQ(r.viewportStack[0].scale[0], 160.0f);
             EXPECT_TRUE(r.viewportChanged);
         }},
        {"F3D light 1", GBITypeF3D, 0x03880010, 0xA010, [](RSP& r) { EXPECT_EQ(r.lights[1][0], 0xFF000000u); }},
        {"F3D look-at Y", GBITypeF3D, 0x03820010, 0xA010,
         [](RSP& r) {
             EXPECT_EQ(r.lookAt.y, (float3{0.0f, 1.0f, 0.0f}));
         }},
        {"F3D look-at X", GBITypeF3D, 0x03840010, 0xA010,
         [](RSP& r) {
             EXPECT_EQ(r.lookAt.x, (float3{0.0f, 1.0f, 0.0f}));
         }},
        {"F3DEX2 viewport", GBITypeF3DEX2, 0xDC080008, 0xA000,
         [](RSP& r) { EXPECT_EQ(r.viewportStack[0].translate[1], 120.0f); }},
        {"F3DEX2 look-at X", GBITypeF3DEX2, 0xDC08000A, 0xA010,
         [](RSP& r) {
             EXPECT_EQ(r.lookAt.x, (float3{0.0f, 1.0f, 0.0f}));
         }},
        {"F3DEX2 look-at Y", GBITypeF3DEX2, 0xDC08030A, 0xA010,
         [](RSP& r) {
             EXPECT_EQ(r.lookAt.y, (float3{0.0f, 1.0f, 0.0f}));
         }},
        {"F3DEX2 light 1", GBITypeF3DEX2, 0xDC08090A, 0xA010, [](RSP& r) { EXPECT_EQ(r.lights[1][0], 0xFF000000u); }},
        {"F3DEX2 forced matrix", GBITypeF3DEX2, 0xDC30000E, 0x9000,
         [](RSP& r) {
             EXPECT_TRUE(r.modelViewProjInserted);
             EXPECT_EQ(r.modelViewProjMatrix[3][0], 2.0f);
         }},
        {"F3DEX2 combined matrix: off without the build flag", GBITypeF3DEX2, 0xD5000001, 0,
         [](RSP& r) { EXPECT_FALSE(r.modelViewProjMatrix == r.modelViewTop() * r.viewProjTop()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rsp().reset();
        selectFamily(c.type);
        putTranslation(0x9000, 2.0f);
        putViewport(0xA000, 640, 480, 511, 640, 480, 511);
        putLight(0xA010, 0xFF0000, {0, 127, 0});
        // Three model-view levels for the pops; all-set modes for the clears.
        const uint32_t byte = c.w0 >> 24;
        if (byte == 0xBD || byte == 0xD8) {
            rsp().matrix(0x9000, static_cast<uint8_t>(rsp().pushMask));
            rsp().matrix(0x9000, static_cast<uint8_t>(rsp().pushMask));
        }
        rsp().geometryModeStack[0] = 0xFF0000FF;
        rsp().otherModeStack[0] = {0xFFFFFFFF, 0xFFFFFFFF};
        rsp().modelViewProjMatrix = float4x4::identity();
        rsp().setCombinedMatrixDirty(false);
        exec(c.w0, c.w1);
        c.check(rsp());
    }
}

TEST_F(GeometryHandlers, CombinedMatrixCommandWithTheBuildFlag) {
    selectFamily(GBITypeF3DEX2);
    interpreter.currentDescriptor->flags[3] = 1;
    putTranslation(0x9000, 2.0f);
    rsp().matrix(0x9000, 0x2);        // model-view load
    rsp().matrix(0x9000, 0x2 | 0x4);  // projection load
    exec(0xD5000000, 0);              // bits 0-7 not 1: nothing
    EXPECT_EQ(rsp().modelViewProjMatrix, float4x4::zero());
    exec(0xD5000001, 0);
    EXPECT_EQ(rsp().modelViewProjMatrix[3][0], 4.0f);
    EXPECT_FALSE(rsp().modelViewProjChanged);
}

TEST_F(GeometryHandlers, ForcedMatrixTransferSkipsItsRestOnlyInTheF3DForm) {
    for (const auto& [type, w0, end, skipped] : {std::tuple{GBITypeF3D, 0x039E0040u, 0xB8000000u, true},
                                                 std::tuple{GBITypeF3DEX2, 0xDC38000Eu, 0xDF000000u, false}}) {
        selectFamily(type);
        putTranslation(0x9000, 1.0f);
        put(0x1000, w0, 0x9000);
        for (uint32_t i = 1; i <= 3; i++) put(0x1000 + 8 * i, 0xBC000006 | 1 << 10, i);  // segment 1 = i (F3D)
        for (uint32_t i = 1; i <= 3; i++)
            if (type == GBITypeF3DEX2) put(0x1000 + 8 * i, 0xDB060004, i);  // segment 1 = i (F3DEX2)
        put(0x1020, end, 0);
        rsp().setSegment(1, 0);
        run(0x1000);
        EXPECT_EQ(rsp().segments[1], skipped ? 0u : 3u) << gbiTypeName(type);
        EXPECT_TRUE(rsp().modelViewProjInserted);
    }
}

TEST_F(GeometryHandlers, HalfCommandsAndMicrocodeLoad) {
    selectFamily(GBITypeF3DEX2);
    exec(0xE1000000, 0x11);
    exec(0xF1000000, 0x22);
    EXPECT_EQ(state.rdpHalf1, 0x11u);
    EXPECT_EQ(state.rdpHalf2, 0x22u);
    // A load of the F3DEX microcode, text in word 1 and data in the first half.
    put(0x1000, 0xE1000000, lumo_test::dataAddress(GBITypeF3DEX));
    put(0x1008, 0xDD000000, lumo_test::textAddress(GBITypeF3DEX));
    put(0x1010, 0xB7000000, 0x4);  // G_SETGEOMETRYMODE in the new family
    put(0x1018, 0xB8000000, 0);
    run(0x1000);
    EXPECT_EQ(interpreter.currentDescriptor->type, GBITypeF3DEX);
    EXPECT_EQ(rsp().geometryMode() & 0x4, 0x4u);
    EXPECT_EQ(rsp().fog.mul, 256.0f);  // the family's load reset ran
}

TEST_F(GeometryHandlers, ExtendedGBIControl) {
    selectFamily(GBITypeF3DEX2);
    const uint32_t control = 0xE0525464;
    // Without the signature nothing happens.
    put(0x1000, 0xE0525465, 0x10000064);
    put(0x1008, 0xDF000000, 0);
    run(0x1000);
    EXPECT_EQ(interpreter.extendedCommandByte, 0);
    // Operation 0 writes 1 at the operand; operation 1 with byte 0 leaves the commands off.
    put(0x1000, control, 0x00002000);
    put(0x1008, control, 0x10000000);
    put(0x1010, 0xDF000000, 0);
    run(0x1000);
    EXPECT_EQ(dirura::mem_u32(rdram, 0x80002000u), 1u);
    EXPECT_EQ(interpreter.extendedCommandByte, 0);
    // Operation 1 with 0x64; then an aligned viewport (index 4) takes two
    // commands and the walk resumes after them.
    putViewport(0xA000, 640, 480, 511, 640, 480, 511);
    put(0x1000, control, 0x10000064);
    put(0x1008, 0x64000004, 0x800);
    put(0x1010, 0xDB060004, 0xA000);      // read only as the aligned viewport's second command
    put(0x1018, 0x64000032, 0xFFFC0004);  // draw offset (-4, 4) quarter pixels
    put(0x1020, control, 0x20000000);     // off
    put(0x1028, 0x64000032, 0x00080008);  // not an extended command any more
    put(0x1030, 0xDF000000, 0);
    rsp().setSegment(1, 0);
    run(0x1000);
    EXPECT_EQ(rsp().segments[1], 0u);
    EXPECT_EQ(rsp().viewportStack[0].scale[0], 160.0f);
    EXPECT_EQ(state.drawOffsetX, -1.0f);
    EXPECT_EQ(state.drawOffsetY, 1.0f);
    EXPECT_EQ(interpreter.extendedCommandByte, 0);
    // Operation 3 calls; the called list's end returns after the call, and
    // operation 4 branches without return.
    put(0x1000, control, 0x30003000);
    put(0x1008, 0xDB060004, 0x77);
    put(0x1010, control, 0x40003800);
    put(0x1018, 0xDB060004, 0x99);  // skipped by the branch
    put(0x3000, 0xDB060008, 0x55);  // segment 2
    put(0x3008, 0xDF000000, 0);
    put(0x3800, 0xDF000000, 0);
    run(0x1000);
    EXPECT_EQ(rsp().segments[2], 0x55u);
    EXPECT_EQ(rsp().segments[1], 0x77u);
}

// The extended commands that set rasteriser state: their fields, and the
// commands that follow them consumed.
TEST_F(GeometryHandlers, ExtendedRasteriserCommands) {
    selectFamily(GBITypeF3DEX2);
    state.setExtendedCommandByte(0x64);
    const uint32_t segment1 = 0xDB060004;  // G_MOVEWORD segment 1, F3DEX2
    uint32_t at = 0x1000;
    auto command = [&](uint32_t w0, uint32_t w1) {
        put(at, w0, w1);
        at += 8;
    };
    command(0x64000006, 0x400 | 0x200 << 12);  // rectangle alignment
    command(0xFFFC0008, 0x000CFFF0);           // offsets -4, 8, 12, -16
    command(0x64000008, 0x100 | 0x300 << 12);  // scissor alignment
    command(0x00010002, 0x00030004);
    command(0x00050006, 0xFFFF0008);                    // minima 5, 6; maxima 65535, 8
    command(0x64000017, 0);                             // push scissor
    command(0x64000005, 2 | 0x400 << 2 | 0x7FF << 14);  // aligned scissor, mode 2
    command(0x00000000, 0x05000300);
    command(0x6400000E, 1);  // extended flag bit 0
    command(0x6400000F, 3);  // bits 1-2
    command(0x64000010, 1);  // bit 3
    command(0x64000033, 7);  // rectangle flags: two bits
    command(0x6400001B, 0);  // push combine
    command(0x64000002, 0);  // aligned texture rectangle: two more commands
    command(segment1, 0x11);
    command(segment1, 0x22);
    command(segment1, 0x33);  // the first command after it
    command(0xDF000000, 0);
    run(0x1000);

    const RDP& rdp = *state.rdp;
    EXPECT_EQ(rdp.rectAlignment.originLeft, 0x400);
    EXPECT_EQ(rdp.rectAlignment.originRight, 0x200);
    EXPECT_EQ(rdp.rectAlignment.offsetLeft, -4);
    EXPECT_EQ(rdp.rectAlignment.offsetTop, 8);
    EXPECT_EQ(rdp.rectAlignment.offsetRight, 12);
    EXPECT_EQ(rdp.rectAlignment.offsetBottom, -16);
    EXPECT_EQ(rdp.rectAlignment.minX, INT_MIN);
    EXPECT_EQ(rdp.rectAlignment.maxY, INT_MAX);
    EXPECT_EQ(rdp.scissorAlignment.originLeft, 0x100);
    EXPECT_EQ(rdp.scissorAlignment.originRight, 0x300);
    EXPECT_EQ(rdp.scissorAlignment.offsetBottom, 4);
    EXPECT_EQ(rdp.scissorAlignment.minX, 5);
    EXPECT_EQ(rdp.scissorAlignment.minY, 6);
    EXPECT_EQ(rdp.scissorAlignment.maxX, 65535);
    EXPECT_EQ(rdp.scissorAlignment.maxY, 8);
    ASSERT_EQ(rdp.scissorDepth, 2);
    EXPECT_EQ(rdp.scissorMode[1], 2);
    EXPECT_EQ(rdp.scissorOriginLeft[1], 0x400);
    EXPECT_EQ(rdp.scissorOriginRight[1], 0x7FF);
    EXPECT_EQ(rdp.scissorOriginLeft[0], 2048);
    EXPECT_EQ(rdp.extendedFlags, 0xFu);
    EXPECT_EQ(rdp.rectFlags, 3);
    EXPECT_EQ(rdp.combineDepth, 2);
    EXPECT_EQ(rsp().segments[1], 0x33u);

    // The pops step back; at one level they do nothing.
    at = 0x1000;
    for (int i = 0; i < 3; i++) {
        command(0x64000018, 0);  // pop scissor
        command(0x6400001C, 0);  // pop combine
    }
    command(0xDF000000, 0);
    run(0x1000);
    EXPECT_EQ(rdp.scissorDepth, 1);
    EXPECT_EQ(rdp.combineDepth, 1);
}

}  // namespace
