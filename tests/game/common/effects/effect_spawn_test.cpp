// Effect types, the spawning entry points and the end of an effect.
#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace effect_test {
namespace {

using SpawnTest = EffectTest;

TEST_F(SpawnTest, TypeFindTakesTheFirstRowOfTheLowByte) {
    const uint32_t t = sym::common::effect_type_table;
    struct Case {
        uint32_t type, want;
    };
    const Case cases[] = {
        {5, t}, {0x105, t}, {0x22, t + 8}, {255, 0}, {0, 0}, {1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(call(sym::common::effect_type_find, {c.type}), c.want);
    }
}

TEST_F(SpawnTest, SpawnFillsTheRecordAndCountsTheChild) {
    put16(kOwner + 0x4C, 3);
    put16(kOwner + 0x4E, 4);
    const uint32_t e = kFirstEffect;
    put32(e + 0x2C, 0xFFFFFFFF);  // stale words the spawn clears
    put32(e + 0x30, 0xFFFFFFFF);
    put32(e + 0x4C, 0xFFFFFFFF);
    put16(e + 0x92, 77);

    ASSERT_EQ(spawn_with(sym::common::effect_spawn, full_args(0x122)), e);
    EXPECT_EQ(get32(sym::common::effect_process_descriptor + 0x0C), kInitB);
    EXPECT_EQ(get32(e + 0x1C), kInitB);
    EXPECT_EQ(get32(e + 0x0C), kOwner);
    EXPECT_EQ(get16(kOwner + 0x4E), 5);
    EXPECT_EQ(get16(kOwner + 0x4C), 3);
    EXPECT_EQ(get32(e + 0x2C), 0u);
    EXPECT_EQ(get32(e + 0x30), 0u);
    EXPECT_EQ(get32(e + 0x4C), 0u);
    EXPECT_EQ(getf(e + 0x60), 0.5f);
    EXPECT_EQ(getf(e + 0x64), 0.75f);
    EXPECT_EQ(getf(e + 0x68), 2.0f);
    EXPECT_EQ(getf(e + 0x6C), 1.5f);
    EXPECT_EQ(getf(e + 0x70), -2.0f);
    EXPECT_EQ(getf(e + 0x74), 3.25f);
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(get8(e + 0x78 + i), 0x11 * i) << i;
    EXPECT_EQ(getf(e + 0x88), 9.5f);
    EXPECT_EQ(get32(e + 0x8C), kInitB);
    EXPECT_EQ(get16(e + 0x90), 0x14);
    EXPECT_EQ(get16(e + 0x92), 0);
    EXPECT_EQ(get8(e + 0x94), 0x40);
    EXPECT_EQ(get8(e + 0x95), 0x22);
    EXPECT_EQ(get8(e + 0x96), 0x0B);
    EXPECT_EQ(get8(e + 0x97), 7);
}

TEST_F(SpawnTest, TwoSpawnsCountTwoAndEndingCountsEach) {
    auto& destroy = fake(sym::process_destroy);
    const uint32_t a = spawn_with(sym::common::effect_spawn, full_args(5));
    const uint32_t b = spawn_with(sym::common::effect_spawn, full_args(5));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(get16(kOwner + 0x4E), 2);
    EXPECT_EQ(get16(kOwner + 0x4C), 0);
    EXPECT_EQ(get8(a + 0x97), 3);

    call(sym::common::effect_end, {a});
    EXPECT_EQ(get16(kOwner + 0x4C), 1);
    call(sym::common::effect_end, {b});
    EXPECT_EQ(get16(kOwner + 0x4C), 2);
    EXPECT_EQ(get16(kOwner + 0x4E), 2);
    ASSERT_EQ(destroy.count(), 2u);
    EXPECT_EQ(destroy.call(0).a[0], a);
    EXPECT_EQ(destroy.call(1).a[0], b);
}

TEST_F(SpawnTest, NoRecordOrNoTypeSpawnsNothing) {
    pool_left_ = 0;
    auto before = snapshot();
    EXPECT_EQ(spawn_with(sym::common::effect_spawn, full_args(5)), 0u);
    // Only the descriptor's scratch word may change.
    expect_only_changed(
        before, {{sym::common::effect_process_descriptor + 0x0C, sym::common::effect_process_descriptor + 0x10}});
    EXPECT_EQ(get16(kOwner + 0x4E), 0);

    pool_left_ = 8;
    auto& create = fake(sym::process_create_child);
    before = snapshot();
    EXPECT_EQ(spawn_with(sym::common::effect_spawn, full_args(0x44)), 0u);  // not in the table
    EXPECT_EQ(spawn_with(sym::common::effect_spawn, full_args(255)), 0u);   // the end key
    expect_only_changed(before, {});
    EXPECT_EQ(create.count(), 0u);
}

// The shorthand forms: each passes owner, type and position as given, param
// 0.0 and its one scale for x, y and z.
TEST_F(SpawnTest, ShorthandFormsFillTheColours) {
    struct Case {
        uint32_t vram;
        std::vector<uint32_t> stack;  // from sp + 0x14
        uint8_t colors[16];
        uint8_t count;
        uint16_t duration;
        float scale;
        uint8_t flags;
    };
    const Case cases[] = {
        {sym::common::effect_spawn_at,
         {0x101, 2, 3, 4, 5, 6, 7, 0x208, 12, 0x10030, f32_bits(1.25f), 0x102},
         {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0},
         12,
         0x30,
         1.25f,
         2},
        {sym::common::effect_spawn_at_ext,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, f32_bits(3.0f), 4},
         {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8},
         9,
         10,
         3.0f,
         4},
        {sym::common::effect_spawn_at_ext2,
         {1, 2, 3, 0x40, 0x80, 4, 5, 6, 0xC0, 0xFF, 33, 44, f32_bits(0.5f), 0x1F},
         {1, 2, 3, 0x40, 1, 2, 3, 0x80, 4, 5, 6, 0xC0, 4, 5, 6, 0xFF},
         33,
         44,
         0.5f,
         0x1F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vram);
        const uint32_t e = kFirstEffect + kEffectStride * created_;
        put32(e + 0x88, 0xFFFFFFFF);
        std::vector<uint32_t> w = {kOwner, 0x22, f32_bits(4.0f), f32_bits(5.0f), f32_bits(6.0f)};
        w.insert(w.end(), c.stack.begin(), c.stack.end());
        ASSERT_EQ(spawn_with(c.vram, w), e);
        EXPECT_EQ(get_bytes(e + 0x78, 16), std::vector<uint8_t>(c.colors, c.colors + 16));
        EXPECT_EQ(get8(e + 0x94), c.count);
        EXPECT_EQ(get16(e + 0x90), c.duration);
        EXPECT_EQ(getf(e + 0x60), c.scale);
        EXPECT_EQ(getf(e + 0x64), c.scale);
        EXPECT_EQ(getf(e + 0x68), c.scale);
        EXPECT_EQ(get32(e + 0x88), f32_bits(0.0f));
        EXPECT_EQ(get8(e + 0x96), c.flags);
        EXPECT_EQ(get8(e + 0x95), 0x22);
        EXPECT_EQ(getf(e + 0x6C), 4.0f);
        EXPECT_EQ(getf(e + 0x70), 5.0f);
        EXPECT_EQ(getf(e + 0x74), 6.0f);
    }
    EXPECT_EQ(get16(kOwner + 0x4E), 3);
}

TEST_F(SpawnTest, RestartGoesBackToTheStartHandler) {
    auto& go = fake(sym::process_goto);
    put32(kFirstEffect + 0x8C, kInitA);
    call(sym::common::effect_restart, {kFirstEffect});
    ASSERT_EQ(go.count(), 1u);
    EXPECT_EQ(go.call().a[0], kFirstEffect);
    EXPECT_EQ(go.call().a[1], kInitA);
}

}  // namespace
}  // namespace effect_test
