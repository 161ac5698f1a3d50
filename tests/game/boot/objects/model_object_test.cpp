// Model objects (types 6 and 12): set-up from the type data, the draw's
// command words, the material list rules and its inline copy, and sprite quads.
#include <gtest/gtest.h>

#include "objects_fixture.h"
#include "sym/main.h"

namespace {

using namespace game::boot;
using objects_test::Cmd;
using objects_test::Cmds;
using objects_test::kPipeSync;
using objects_test::ObjectsTest;
namespace mo = model_object;
namespace w = objects_work;

class ModelObjectTest : public ObjectsTest {
protected:
    // model_object_data at kData.
    void put_data(uint32_t flags, float sx, float sy, float sz) {
        putf(kData + 0x00, 1.0f);
        putf(kData + 0x04, 2.0f);
        putf(kData + 0x08, 3.0f);
        put16(kData + 0x0C, 0x0100);
        put16(kData + 0x0E, 0x0200);
        put16(kData + 0x10, 0x1300);
        put32(kData + 0x14, flags);
        put16(kData + 0x18, 7);
        put32(kData + 0x1C, 0x06001000);
        put16(kData + 0x20, 8);
        put32(kData + 0x24, 0x00020003);
        put32(kData + 0x28, 0x00040005);
        put32(kData + 0x2C, 0x3F800000);
        putf(kData + 0x30, sx);
        putf(kData + 0x34, sy);
        putf(kData + 0x38, sz);
        put8(kData + 0x3C, 4);
        put8(kData + 0x3D, 5);
    }
    // A type-6 model whose record draws only its segments and material slot
    // (no geometry), for the material and colour cases.
    uint32_t bare_model(uint32_t flags, uint32_t material) {
        const uint32_t o = object(0, 6);
        const uint32_t rec = record(o);
        put16(rec + mo::resource3, 3);
        put16(rec + mo::resource13, 13);
        put32(rec + mo::flags, flags);
        put32(rec + mo::material, material);
        return o;
    }
    static constexpr Cmd kSeg3{0xDB06000C, 0x00130000};
    static constexpr Cmd kSeg13{0xDB060034, 0x001D0000};
};

TEST_F(ModelObjectTest, InitFillsTheModelRecordAndKeepsTheKindMark) {
    const uint32_t o = object(0, 6);
    const uint32_t rec = record(o);
    for (uint32_t i = 0; i < 0xB8; i += 4) put32(rec + i, 0xAAAAAAAA);
    put8(o + 0x22, 0);
    put_data(0x00010013, 2.0f, 0.0f, 5.0f);  // kind 19: a material list, marked for fog
    args({o, kData});
    run_at(kDisplayObjectTypes[6].init);

    EXPECT_EQ(get8(o + 0x22), 1);
    EXPECT_EQ(get16(rec + 0x00), 7);
    EXPECT_EQ(getf(rec + 0x04), 1.0f);
    EXPECT_EQ(getf(rec + 0x0C), 3.0f);
    EXPECT_EQ(get16(rec + 0x14), 0x1300);
    EXPECT_EQ(get32(rec + 0x24), 0x00010413u);
    EXPECT_EQ(get32(rec + 0x28), 0x06001000u);
    EXPECT_EQ(get16(rec + 0x2C), 8);
    EXPECT_EQ(get32(rec + 0x30), sym::tinted_slot_display_list);
    EXPECT_EQ(get32(rec + 0x34), 0u);
    EXPECT_EQ(get8(rec + 0x3A), 0);
    for (uint32_t off : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(getf(rec + off), 2.0f) << off;
    for (uint32_t off : {0x40u, 0x44u, 0x50u, 0x54u, 0x70u}) EXPECT_EQ(get32(rec + off), 0u) << off;
    EXPECT_EQ(get16(rec + 0x58), 0);
    EXPECT_EQ(get_bytes(rec + 0x48, 4), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(get32(rec + 0x4C), 0xAAAAAAAAu);  // colour B as the pool left it
    EXPECT_EQ(get32(rec + 0x5C), 0x00020003u);
    EXPECT_EQ(get32(rec + 0x64), 0x3F800000u);
    EXPECT_EQ(get8(rec + 0x68), 4);
    EXPECT_EQ(get8(rec + 0x69), 5);
    EXPECT_EQ(get16(rec + 0x6C), 0);
    EXPECT_EQ(get16(rec + 0x74), 0);
    for (uint32_t off = 0x98; off < 0xB0; off += 4) EXPECT_EQ(get32(rec + off), 0u) << off;
    EXPECT_EQ(get32(rec + 0xB0), 0xAAAAAAAAu);
}

TEST_F(ModelObjectTest, ScaleRules) {
    struct Case {
        float sx, sy, sz;
        float x, y, z;
    };
    for (const Case& c : {Case{2.0f, 0.0f, 5.0f, 2.0f, 2.0f, 2.0f}, Case{0.0f, 0.0f, 7.0f, 1.0f, 1.0f, 1.0f},
                          Case{0.0f, 3.0f, 0.0f, 0.0f, 3.0f, 0.0f}, Case{-0.0f, -0.0f, 4.0f, 1.0f, 1.0f, 1.0f}}) {
        const uint32_t o = object(0, 6);
        put_data(0x00000000, c.sx, c.sy, c.sz);
        args({o, kData});
        run_at(sym::model_object_init);
        const uint32_t rec = record(o);
        EXPECT_EQ(getf(rec + 0x18), c.x) << c.sx << " " << c.sy << " " << c.sz;
        EXPECT_EQ(getf(rec + 0x1C), c.y);
        EXPECT_EQ(getf(rec + 0x20), c.z);
    }
}

TEST_F(ModelObjectTest, SlotInitWritesOnlyTheCommonFields) {
    const uint32_t o = object(0, 12);
    const uint32_t rec = record(o);
    put_data(0x00000001, 0.0f, 0.0f, 0.0f);  // kind 1: a material list without a mark
    const auto before = snapshot();
    args({o, kData});
    run_at(kDisplayObjectTypes[12].init);
    expect_only_changed(before, {{o + 0x22, o + 0x23}, {rec, rec + 0x50}});
    EXPECT_EQ(get32(rec + 0x24), 1u);
    EXPECT_EQ(get32(rec + 0x30), sym::material_table_kind1);
    EXPECT_EQ(getf(rec + 0x18), 1.0f);
    EXPECT_EQ(get8(rec + 0x4B), 255);
}

TEST_F(ModelObjectTest, DrawCommandWords) {
    const uint32_t o = object(0, 6);
    const uint32_t rec = record(o);
    put16(rec + mo::resource4, 5);
    put32(rec + mo::segment10, 0x0A000000);
    put32(rec + mo::segment9, 0x09000000);
    put16(rec + mo::resource3, 3);
    put16(rec + mo::resource13, 13);
    put32(rec + mo::material, 0x80200000);
    put32(rec + mo::flags, 0x0000A500);  // tile-1 size, lights, fog, primitive colour; matrix mode 0
    put_bytes(rec + mo::colour_a, {1, 2, 3, 4, 0x10, 0x20, 0x30, 50});
    put32(rec + mo::geometry, 0x80210000);
    put32(rec + mo::geometry2, 0x80210100);
    putf(rec + mo::scale, 1.0f);
    putf(rec + mo::scale + 4, 1.0f);
    putf(rec + mo::scale + 8, 1.0f);
    putf(rec + mo::position, 7.0f);

    const Cmds want = {
        {0xDB060010, 0x00150000},
        {0xDB060028, 0x0A000000},
        {0xDB060024, 0x09000000},
        kSeg3,
        kSeg13,
        {0xDE000000, 0x80200000},
        {0xDB080000, 0x01000000},
        {0xF8000000, 0x102030FF},
        {0xFA000000, 0x01020304},
        {0xDB020000, 48},
        {0xDC08060A, sym::game_state + 0x1170},
        {0xDC08090A, sym::game_state + 0x1180},
        {0xDC080C0A, sym::game_state + 0x1168},
        {0xF2001002, 0x01003004},
        {0xDA380003, kMatrices - 0x80000000},
        {0xDE000000, 0x80210000},
        {0xDE000000, 0x80210100},
    };
    EXPECT_EQ(draw(sym::func_800069A8_75A8, {o}), want);
    EXPECT_EQ(get32(o + 0x1C), kMatrices);
    EXPECT_EQ(get32(sym::last_material_dl), 0x80200000u);
    EXPECT_EQ(mtx_element(kMatrices, 3, 0), 7.0);
    EXPECT_EQ(mtx_element(kMatrices, 1, 1), 1.0);
}

TEST_F(ModelObjectTest, MaterialListCalledSkippedOrForced) {
    struct Case {
        uint32_t last, word;
        Cmd slot;
        uint32_t last_after;
    };
    for (const Case& c : {Case{0x80200000, 0x80200000, {kPipeSync, 0}, 0x80200000},
                          Case{0x80200000, 0xC0200000, {0xDE000000, 0x80200000}, 0x80200000},
                          Case{0x80100000, 0x80200000, {0xDE000000, 0x80200000}, 0x80200000},
                          Case{0x00001234, 0x40000000, {kPipeSync, 0}, 0x00001234}}) {
        put32(sym::gfx_dl_cursor, kDl);
        put32(sym::last_material_dl, c.last);
        const uint32_t o = bare_model(0, c.word);
        EXPECT_EQ(draw(sym::model_object_draw, {o}), (Cmds{kSeg3, kSeg13, c.slot})) << std::hex << c.word;
        EXPECT_EQ(get32(sym::last_material_dl), c.last_after);
    }
}

TEST_F(ModelObjectTest, ColourFieldOfTheFlags) {
    struct Case {
        uint32_t flags;
        uint8_t b3;
        Cmds cmds;
    };
    const Case cases[] = {
        {0x200, 9, {{0xFB000000, 0x10203009}}},
        {0x4000, 9, {{0xF2010020, 0x00030009}}},
        {0x600, 9, {}},
        {0x4200, 9, {}},
        {0x400, 0, {{0xDB080000, 0x00800080}, {0xF8000000, 0x010203FF}}},
        {0x400, 50, {{0xDB080000, 0x01000000}, {0xF8000000, 0x010203FF}}},
        {0x400, 99, {{0xDB080000, 0x3200CF00}, {0xF8000000, 0x010203FF}}},
        {0x400, 100, {{0xDB080000, 0x0500FC00}, {0xF8000000, 0x010203FF}}},
    };
    for (const Case& c : cases) {
        put32(sym::gfx_dl_cursor, kDl);
        const uint32_t o = bare_model(c.flags, 0);
        put_bytes(record(o) + mo::colour_b, {0x10, 0x20, 0x30, c.b3});
        if (c.flags == 0x400) put_bytes(record(o) + mo::colour_b, {0x01, 0x02, 0x03, c.b3});
        Cmds want = {kSeg3, kSeg13, {kPipeSync, 0}};
        want.insert(want.end(), c.cmds.begin(), c.cmds.end());
        EXPECT_EQ(draw(sym::model_object_draw, {o}), want) << std::hex << c.flags << " " << int{c.b3};
    }
    // A fog distance of 200 or more has no finite fog position; the pair is still appended.
    for (uint8_t d : {200, 255}) {
        put32(sym::gfx_dl_cursor, kDl);
        const uint32_t o = bare_model(0x400, 0);
        put8(record(o) + mo::colour_b + 3, d);
        EXPECT_EQ(draw(sym::model_object_draw, {o}).size(), 5u);
    }
}

TEST_F(ModelObjectTest, ReflectionSetsThePriorityAndScrollsBothTiles) {
    const uint32_t o = bare_model(0x1800, 0);
    put32(o + 0x24, 7);
    put32(objects_work::kReflectionLookatPtr, 0x80250000);
    put32(objects_work::kReflectionScrollPtr, 0x80250100);
    for (uint32_t i = 0; i < 4; i++) put32(0x80250100 + 4 * i, std::vector<uint32_t>{4, 8, 0xFFFFFFFC, 0x1000}[i]);
    const Cmds want = {kSeg3,
                       kSeg13,
                       {kPipeSync, 0},
                       {0xDC08000A, 0x80250000},
                       {0xDC08030A, 0x80250010},
                       {0xF2004008, 0x00080084},
                       {0xF2FFC000, 0x0107807C},
                       {0xDC08000A, 0x80250000},
                       {0xDC08030A, 0x80250010}};
    EXPECT_EQ(draw(sym::model_object_draw, {o}), want);
    EXPECT_EQ(get32(o + 0x24), 0x80000500u);
}

TEST_F(ModelObjectTest, NoGeometryStillTakesAMatrix) {
    const uint32_t o = bare_model(0x00000000, 0);
    EXPECT_EQ(draw(sym::model_object_draw, {o}), (Cmds{kSeg3, kSeg13, {kPipeSync, 0}}));
    EXPECT_EQ(get32(o + 0x1C), kMatrices);
    EXPECT_EQ(get32(game::boot::frame::kMatrixCursor), kMatrices + 64);
}

TEST_F(ModelObjectTest, SlotModelReadsNoModelOnlyFields) {
    const uint32_t o = object(0, 12);
    const uint32_t rec = record(o);
    put16(rec + mo::resource3, 3);
    put16(rec + mo::resource13, 13);
    put16(rec + mo::resource4, 5);           // beyond the slot record's common part
    put32(rec + mo::segment10, 0x0A000000);  // likewise
    EXPECT_EQ(draw(kDisplayObjectTypes[12].draw, {o}), (Cmds{kSeg3, kSeg13, {kPipeSync, 0}}));
}

TEST_F(ModelObjectTest, InlineMaterialCopyBranchesOverItsVertexBlock) {
    put32(sym::dl_end_pattern, 0xDF000000);
    put32(sym::dl_end_pattern + 4, 0);
    put32(sym::vertex_block_marker, 0xFE000000);
    const uint32_t src = 0x80200000;
    const std::vector<Cmd> list = {
        {0xFC111111, 0x22222222}, {0x01004008, src + 0x20},  // before the block: left as it is
        {0xFE000000, src + 0x30},                            // the block marker, with the block's end
        {0x01020304, src + 0x20}, {0x05060708, 0x090A0B0C}, {0x0D0E0F10, 0x11121314},  // vertex data
        {0x01004008, src + 0x20},  // after the block: reads the copy
        {0x01004008, src + 0x40},  // outside the block
        {0xDF000000, 0},
    };
    for (size_t i = 0; i < list.size(); i++) {
        put32(src + 8 * i, list[i].first);
        put32(src + 8 * i + 4, list[i].second);
    }
    const uint32_t o = bare_model(0, 0xA0200000);
    const uint32_t d = kDl + 16;
    const Cmds want = {kSeg3,
                       kSeg13,
                       {0xFC111111, 0x22222222},
                       {0x01004008, src + 0x20},
                       {0xDE010000, d + 0x30},
                       {0x01020304, src + 0x20},
                       {0x05060708, 0x090A0B0C},
                       {0x0D0E0F10, 0x11121314},
                       {0x01004008, d + 0x20},
                       {0x01004008, src + 0x40}};
    EXPECT_EQ(draw(sym::model_object_draw, {o}), want);
    EXPECT_EQ(get32(sym::last_material_dl), src + 0x40);

    // A list that starts with the end pattern copies nothing.
    put32(sym::gfx_dl_cursor, kDl);
    put32(0x80240000, 0xDF000000);
    put32(0x80240004, 0);
    put32(record(o) + mo::material, 0xA0240000);
    EXPECT_EQ(draw(sym::model_object_draw, {o}), (Cmds{kSeg3, kSeg13}));
    EXPECT_EQ(get32(sym::last_material_dl), 0x80240000u);

    // A list that never ends stops after a frame list's worth of commands.
    put32(sym::gfx_dl_cursor, kDl);
    put32(record(o) + mo::material, 0xA0280000);
    EXPECT_EQ(draw(sym::model_object_draw, {o}).size(), 2u + 0x2000);
    EXPECT_EQ(get32(sym::last_material_dl), 0x80280000u + 0x10000);
}

class SpriteQuadsTest : public ObjectsTest {
protected:
    static constexpr uint32_t kPool = 0x80600000;
    static constexpr uint32_t kList = 0x80120100;  // resource 2 + 0x100
    void SetUp() override {
        ObjectsTest::SetUp();
        put32(sym::sprite_vertex_cursor, kPool);
        put32(sym::sprite_vertex_pool + 8, kPool);  // pool 1: room for 64 quads
        put32(sym::sprite_vertex_pool + 12, kPool + 64 * 64);
    }
    uint32_t quads(uint32_t flags, uint16_t n, uint8_t depth) {
        const uint32_t o = object(0, 6);
        put16(record(o) + mo::resource3, 2);
        put32(record(o) + mo::geometry, 0x05000100);
        put32(record(o) + mo::flags, flags);
        put32(kList, n);
        put8(kList + 4, depth);
        return o;
    }
    void piece(uint32_t k, uint32_t tex, uint8_t flags, uint8_t w, uint8_t h, uint8_t pal, int16_t x, int16_t y) {
        const uint32_t p = kList + 12 + 12 * k;
        put32(p, tex);
        put_bytes(p + 4, {flags, w, h, pal});
        put16(p + 8, static_cast<uint16_t>(x));
        put16(p + 10, static_cast<uint16_t>(y));
    }
    // Vertex v of the pool: x, y, z, flag, s, t, rgba.
    std::vector<uint32_t> vertex(uint32_t v) const {
        const uint32_t a = kPool + 16 * v;
        return {get16(a), get16(a + 2), get16(a + 4), get16(a + 6), get16(a + 8), get16(a + 10), get32(a + 12)};
    }
};

const Cmds kTlutSegment4 = {{0xFD100000, 0x04000000}, {0xE8000000, 0},          {0xF5000100, 0x07000000},
                            {0xE6000000, 0},          {0xF0000000, 0x073FC000}, {kPipeSync, 0}};

TEST_F(SpriteQuadsTest, OnePieceCommandsAndVertices) {
    const uint32_t o = quads(0x80000000, 1, 0);
    piece(0, 0x05001000, 0, 16, 8, 0x13, 3, 4);
    Cmds want = kTlutSegment4;
    want.insert(want.end(), {{0xFD500000, 0x05001000},
                             {0xF5500000, 0x070DC370},
                             {0xE6000000, 0},
                             {0xF3000000, 0x0701F800},
                             {kPipeSync, 0},
                             {0xF5400200, 0x003DC370},
                             {0xF2000000, 0x0003C01C},
                             {0x01004008, kPool},
                             {0x06000206, 0x00060400}});
    EXPECT_EQ(draw(sym::sprite_quads_draw, {o}), want);
    EXPECT_EQ(vertex(0), (std::vector<uint32_t>{3, 0xFFF4, 0, 0, 0, 512, 0xFFFFFFFF}));
    EXPECT_EQ(vertex(1), (std::vector<uint32_t>{3, 0xFFFC, 0, 0, 0, 0, 0xFFFFFFFF}));
    EXPECT_EQ(vertex(2), (std::vector<uint32_t>{19, 0xFFF4, 0, 0, 1024, 512, 0xFFFFFFFF}));
    EXPECT_EQ(vertex(3), (std::vector<uint32_t>{19, 0xFFFC, 0, 0, 1024, 0, 0xFFFFFFFF}));
    EXPECT_EQ(get32(sym::sprite_vertex_cursor), kPool + 64);
}

TEST_F(SpriteQuadsTest, MirrorAndFlipFlags) {
    struct Case {
        uint32_t flags;
        uint8_t piece_flags;
        std::vector<uint32_t> v0, v3;  // x, y, s, t of the first and last vertex
    };
    const Case cases[] = {
        {0x40000000, 0, {0xFFED, 0xFFF4, 1024, 512}, {0xFFFD, 0xFFFC, 0, 0}},
        {0x40000000, 1, {0xFFED, 0xFFF4, 0, 512}, {0xFFFD, 0xFFFC, 1024, 0}},  // the mirrors cancel in s
        {0x20000000, 0, {3, 4, 0, 0}, {19, 12, 1024, 512}},
        {0x00000000, 3, {3, 0xFFF4, 1024, 0}, {19, 0xFFFC, 0, 512}},
    };
    for (const Case& c : cases) {
        put32(sym::sprite_vertex_cursor, kPool);
        const uint32_t o = quads(0x80000000 | c.flags, 1, 0);
        piece(0, 0x05001000, c.piece_flags, 16, 8, 0, 3, 4);
        draw(sym::sprite_quads_draw, {o});
        const auto v0 = vertex(0), v3 = vertex(3);
        EXPECT_EQ((std::vector<uint32_t>{v0[0], v0[1], v0[4], v0[5]}), c.v0)
            << std::hex << c.flags << int{c.piece_flags};
        EXPECT_EQ((std::vector<uint32_t>{v3[0], v3[1], v3[4], v3[5]}), c.v3)
            << std::hex << c.flags << int{c.piece_flags};
    }
}

TEST_F(SpriteQuadsTest, PiecesStackInDepthAndAdvanceThePool) {
    const uint32_t o = quads(0x80000000, 3, 1);
    piece(0, 0x05002000, 0, 32, 32, 0, 0, 0);
    piece(1, 0x05003000, 0, 0, 8, 0, 0, 0);  // no width: the load size clamps at 2047
    piece(2, 0x05004000, 0, 8, 8, 0, 0, 0);
    const Cmds got = draw(sym::sprite_quads_draw, {o});
    ASSERT_EQ(got.size(), 6u + 3 * 9);
    EXPECT_EQ(got[6 + 3], (Cmd{0xF3000000, 0x071FF200}));
    EXPECT_EQ(got[6 + 5].first, 0xF5480800u);
    EXPECT_EQ(got[6 + 9 + 3].second & 0x00FFF000, 2047u << 12);
    EXPECT_EQ(got[6 + 18 + 7], (Cmd{0x01004008, kPool + 128}));
    EXPECT_EQ(get32(sym::sprite_vertex_cursor), kPool + 192);
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(vertex(4 * k + 3)[2], k);

    put32(sym::gfx_dl_cursor, kDl);
    EXPECT_EQ(draw(sym::sprite_quads_draw, {quads(0x80000000, 0, 0)}), kTlutSegment4);
}

TEST_F(SpriteQuadsTest, PiecesBeyondThePoolOrWithoutOneAreLeftOut) {
    const uint32_t o = quads(0x80000000, 3, 0);
    for (uint32_t k = 0; k < 3; k++) piece(k, 0x05001000, 0, 16, 8, 0, 0, 0);
    // Room for two quads and 63 bytes: the third piece is not drawn.
    put32(sym::sprite_vertex_pool + 12, kPool + 2 * 64 + 63);
    auto before = snapshot();
    EXPECT_EQ(draw(sym::sprite_quads_draw, {o}).size(), 6u + 2 * 9);
    EXPECT_EQ(get32(sym::sprite_vertex_cursor), kPool + 128);
    expect_only_changed(before, {{kDl, kDl + 8 * (6 + 2 * 9)},
                                 {sym::gfx_dl_cursor, sym::gfx_dl_cursor + 4},
                                 {kPool, kPool + 128},
                                 {sym::sprite_vertex_cursor, sym::sprite_vertex_cursor + 4}});

    // No pool set up (the start words are 0): only the palette is loaded.
    for (uint32_t a : {sym::sprite_vertex_cursor, sym::sprite_vertex_pool + 8, sym::sprite_vertex_pool + 12})
        put32(a, 0);
    put32(sym::sprite_vertex_pool + 4, 0x1000);  // a failed allocation's end word
    put32(sym::gfx_dl_cursor, kDl);
    before = snapshot();
    EXPECT_EQ(draw(sym::sprite_quads_draw, {o}), kTlutSegment4);
    expect_only_changed(before, {{kDl, kDl + 8 * 6}, {sym::gfx_dl_cursor, sym::gfx_dl_cursor + 4}});
}

TEST_F(SpriteQuadsTest, ModelWithSpriteQuadsDrawsThemInPlaceOfGeometry) {
    const uint32_t o = quads(0x80000000, 1, 0);
    piece(0, 0x05001000, 0, 16, 8, 0, 0, 0);
    put32(record(o) + mo::geometry2, 0x80210100);
    const Cmds got = draw(sym::model_object_draw, {o});
    ASSERT_EQ(got.size(), 3u + 1 + 6 + 9);
    EXPECT_EQ(got[3], (Cmd{0xDA380003, kMatrices - 0x80000000}));
    EXPECT_EQ(got[4], kTlutSegment4[0]);
    EXPECT_EQ(got.back(), (Cmd{0x06000206, 0x00060400}));
}

TEST_F(SpriteQuadsTest, PoolsComeFromTheHeapOncePerFrameBuffer) {
    args({0x0001000A});  // only the low 16 bits count
    run_at(sym::sprite_vertex_pools_alloc);
    EXPECT_EQ(get32(sym::sprite_vertex_pool + 0), kHeap);
    EXPECT_EQ(get32(sym::sprite_vertex_pool + 4), kHeap + 640);
    EXPECT_EQ(get32(sym::sprite_vertex_pool + 8), kHeap + 640);
    EXPECT_EQ(get32(sym::sprite_vertex_pool + 12), kHeap + 1280);
}

}  // namespace
