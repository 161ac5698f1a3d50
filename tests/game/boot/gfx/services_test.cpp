// Tree and model services, and animation keys read from a synthetic cartridge.
#include <gtest/gtest.h>

#include "gfx_fixture.h"

namespace {

using namespace game::boot;
using game::call;
using game::GuestCall;
using gfx_test::GfxTest;

class ServicesTest : public GfxTest {};

TEST_F(ServicesTest, TreeCreateBuildsFromTheTableAndStopsAtAFailure) {
    uint32_t next = 0x80393000;
    std::vector<std::pair<uint32_t, uint32_t>> created;  // (parent, descriptor)
    int fail_at = -1;
    int made = 0;
    auto make = [&](uint32_t parent, uint32_t desc, MipsContext* c) {
        if (made++ == fail_at) {
            c->r2 = 0;
            return;
        }
        created.push_back({parent, desc});
        c->r2 = sext32(next);
        next += 0x40;
    };
    fake(sym::object_create).does([&](uint8_t*, MipsContext* c) { make(0, uint32_t(c->r5), c); });
    fake(sym::object_create_under).does([&](uint8_t*, MipsContext* c) { make(uint32_t(c->r5), uint32_t(c->r6), c); });
    const uint32_t table = 0x80394000;
    put16(table, 4);
    put32(table + 4, 0xD0);
    put16(table + 8, 0);
    put32(table + 12, 0xD1);
    put16(table + 16, 1);
    put32(table + 20, 0xD2);
    put16(table + 24, 0);
    put32(table + 28, 0xD3);
    args({0x80395000, table});
    run_at(sym::object_tree_create);
    EXPECT_EQ(v0(), 0u);
    ASSERT_EQ(created.size(), 4u);
    EXPECT_EQ(created[1], std::make_pair(0x80393000u, 0xD1u));  // under the root
    EXPECT_EQ(created[2], std::make_pair(0x80393040u, 0xD2u));  // under entry 1
    // A failure at the third object: the first two exist and the result is 1.
    created.clear();
    made = 0;
    fail_at = 2;
    args({0x80395000, table});
    run_at(sym::object_tree_create);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(created.size(), 2u);
    // n = 1: only the root.
    put16(table, 1);
    created.clear();
    made = 0;
    fail_at = -1;
    args({0x80395000, table});
    run_at(sym::object_tree_create);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(created.size(), 1u);
    // More entries than the array of created objects holds: the first 100
    // exist, nothing else is attempted, and the result says not all were made.
    for (uint32_t n : {100u, 101u, 150u}) {
        put16(table, n);
        for (uint32_t i = 1; i < n; i++) {
            put16(table + 8 * i, 0);
            put32(table + 8 * i + 4, 0xD0 + i);
        }
        created.clear();
        made = 0;
        args({0x80395000, table});
        run_at(sym::object_tree_create);
        EXPECT_EQ(v0(), n > 100 ? 1u : 0u) << n;
        EXPECT_EQ(created.size(), 100u) << n;
    }
}

TEST_F(ServicesTest, TreeModelFlagsOperations) {
    const uint32_t root = object(0, 6, 1, 1), c1 = object(1, 6, 1, 1), c2 = object(2, 6, 1, 1), gc = object(3, 6, 1, 1),
                   sibling = object(4, 6, 1, 1);
    link_siblings({root, sibling});
    add_child(root, c1);
    add_child(root, c2);
    add_child(c1, gc);
    auto flags = [&](uint32_t o) { return get16(get32(o + 0x2C) + 0x62); };
    for (uint32_t o : {root, c1, c2, gc, sibling}) put16(get32(o + 0x2C) + 0x62, 0x00F0);
    game::call(rdram(), ctx(), sym::object_tree_model_flags, root, 0x0005, 0, 0);  // op 0: set to exactly the bits
    for (uint32_t o : {root, c1, c2, gc}) EXPECT_EQ(flags(o), 0x0005u);
    EXPECT_EQ(flags(sibling), 0x00F0u);  // the root's own siblings are left alone
    game::call(rdram(), ctx(), sym::object_tree_model_flags, root, 0x0011, 3, 0);
    game::call(rdram(), ctx(), sym::object_tree_model_flags, root, 0x0011, 3, 0);  // XOR twice restores
    EXPECT_EQ(flags(gc), 0x0005u);
    game::call(rdram(), ctx(), sym::object_tree_model_flags, root, 0x0100, 1, 1);  // with siblings
    EXPECT_EQ(flags(sibling), 0x01F0u);
    game::call(rdram(), ctx(), sym::object_tree_model_flags, gc, 0xFFFF, 2, 0);
    EXPECT_EQ(flags(gc), 0u);
    EXPECT_EQ(flags(c1), 0x0105u);
}

TEST_F(ServicesTest, KindTables) {
    const uint32_t o = object(0, 6, 1, 1);
    const uint32_t model = get32(o + 0x2C);
    struct Case {
        uint32_t kind_word, result, after;
    } cases[] = {{1, sym::material_table_kind1, 1},
                 {16, 0, 16},
                 {14, sym::material_table_kind14 | 0x40000000u, 0x10E},
                 {0x10E, sym::material_table_kind14 | 0x40000000u, 0x10E},
                 {21, sym::material_table_kind21, 0x415},
                 {0, 0, 0},
                 {22, 0, 22}};
    for (const auto& c : cases) {
        put32(model + 0x24, c.kind_word);
        args({o});
        run_at(sym::func_8000C3B0_CFB0);
        EXPECT_EQ(v0(), c.result) << c.kind_word;
        EXPECT_EQ(get32(model + 0x24), c.after) << c.kind_word;
    }
    // Without a model record the slot record stands in.
    put32(o + 0x2C, 0);
    put32(o + 0x30, 0x80396000);
    put32(0x80396000 + 0x24, 2);
    args({o});
    run_at(sym::func_8000C3B0_CFB0);
    EXPECT_EQ(v0(), sym::material_table_kind2);
}

TEST_F(ServicesTest, FixedToFloatMatrix) {
    const uint32_t src = 0x80397000, dst = 0x80397100;
    for (uint32_t e = 0; e < 16; e++) {
        put16(src + 2 * e, (e % 5 == 0) ? 1 : 0);
        put16(src + 0x20 + 2 * e, 0);
    }
    put16(src + 2 * 1, 0xFFFF);  // element 1: -0.5
    put16(src + 0x20 + 2 * 1, 0x8000);
    args({src, dst});
    run_at(sym::mtxf_from_fixed);
    for (uint32_t e = 0; e < 16; e++) {
        const float want = e == 1 ? -0.5f : (e % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(getf(dst + 4 * e), want) << e;
    }
}

class AnimKeysTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A synthetic cartridge: the animation file's keys at 0x100000.
        for (uint32_t i = 0; i < 1024; i++) cart_[i] = static_cast<uint8_t>(i * 7);
        busy_seen_ = 0;
        fake(sym::rom_read).does([this](uint8_t* rdram, MipsContext* c) {
            if (dirura::mem_u8(rdram, sym::cart_busy_flag) == 1) busy_seen_++;
            const uint32_t off = uint32_t(c->r4) - 0x100000, dst = uint32_t(c->r5), n = uint32_t(c->r6);
            reads_.push_back({uint32_t(c->r4), n});
            dirura::copy_to_guest(rdram, dst, cart_ + off, n);
        });
        fake(sym::anim_file_rom_offset).does([](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            c->r3 = 0x100000;
        });
        fake(sym::anim_header_load).does([this](uint8_t* rdram, MipsContext*) {
            dirura::mem_w32(rdram, sym::anim_header_buffer, key_offset_);
            dirura::mem_w16(rdram, sym::anim_header_buffer + 8, 30);
            dirura::mem_w16(rdram, sym::anim_header_buffer + 0x0A, frames_);
            dirura::mem_w8(rdram, sym::anim_header_buffer + 0x0C, 10);  // parts per frame
            dirura::mem_w8(rdram, sym::anim_header_buffer + 0x0D, groups_);
        });
        fake(sym::anim_frame_position).does([this](uint8_t* rdram, MipsContext* c) {
            dirura::mem_wf32(rdram, uint32_t(c->r5), position_);
        });
    }
    uint8_t cart_[1024];
    int busy_seen_;
    std::vector<std::pair<uint32_t, uint32_t>> reads_;
    uint32_t key_offset_ = 0x10;
    uint16_t frames_ = 30;
    uint8_t groups_ = 2;
    float position_ = 3.7f;
};

TEST_F(AnimKeysTest, PartKeyOfTwoGroupsReadsTwelveBytes) {
    // Scale entries 0x0100 and 0x0080 for the part's key.
    const uint32_t index = 2 + 10 * 3;  // part 2 of frame 3
    const uint32_t at = 0x10 + 6 * 2 * index;
    cart_[at + 6] = 0x01;
    cart_[at + 7] = 0x00;
    cart_[at + 8] = 0x00;
    cart_[at + 9] = 0x80;
    cart_[at + 10] = 0xFF;
    cart_[at + 11] = 0x00;
    const uint32_t out = 0x80398000;
    GuestCall c(rdram(), ctx());
    c.a(0, 0x00020003).a(1, 0).a(2, 0).a(3, 2).stack(4, out).call(sym::anim_fetch_part_key);
    ASSERT_EQ(reads_.size(), 1u);
    EXPECT_EQ(reads_[0], std::make_pair(0x100000u + at, 12u));
    EXPECT_EQ(at - 0x10, 384u);
    EXPECT_EQ(get_bytes(out, 6), std::vector<uint8_t>(cart_ + at, cart_ + at + 6));
    EXPECT_EQ(getf(out + 8), 1.0f);
    EXPECT_EQ(getf(out + 12), 0.5f);
    EXPECT_EQ(getf(out + 16), -1.0f);
    EXPECT_EQ(busy_seen_, 1);
    EXPECT_EQ(get8(sym::cart_busy_flag), 0u);
}

TEST_F(AnimKeysTest, OneGroupGivesUnitScalesAndOffsetsWrapAt24Bits) {
    groups_ = 1;
    key_offset_ = 0xFFFFF0;
    position_ = 0.0f;
    const uint32_t out = 0x80398000;
    GuestCall c(rdram(), ctx());
    c.a(0, 0x00020003).a(1, 0).a(2, 0).a(3, 6).stack(4, out).call(sym::anim_fetch_part_key);
    ASSERT_EQ(reads_.size(), 1u);
    EXPECT_EQ(reads_[0], std::make_pair(0x100000u + ((0xFFFFF0u + 36u) & 0xFFFFFFu), 6u));
    EXPECT_EQ(getf(out + 8), 1.0f);
    EXPECT_EQ(getf(out + 16), 1.0f);
}

TEST_F(AnimKeysTest, LastFrameIndex) {
    struct Case {
        uint16_t frames;
        float factor;
        uint32_t last;
    } cases[] = {{30, 1.0f, 29},    {30, 0.5f, 14},     {30, 1.5f, 44},
                 {0, 1.0f, 0xFFFF}, {30, 0.0f, 0xFFFF}, {0x801E, 1.0f, 29}};
    for (const auto& c : cases) {
        frames_ = c.frames;
        const uint32_t req = 0x80399000;
        put32(req, 0x00020003);
        putf(req + 8, c.factor);
        args({req});
        run_at(sym::anim_last_frame);
        EXPECT_EQ(v0(), c.last) << c.frames << " " << c.factor;
    }
}

TEST_F(AnimKeysTest, RomReadClearsTheBusyByteEvenWhenItWasClear) {
    put8(sym::cart_busy_flag, 0);
    game::call(rdram(), ctx(), sym::anim_rom_read, 0x100000, 0x80398000, 4);
    EXPECT_EQ(busy_seen_, 1);
    EXPECT_EQ(get8(sym::cart_busy_flag), 0u);
}

}  // namespace
