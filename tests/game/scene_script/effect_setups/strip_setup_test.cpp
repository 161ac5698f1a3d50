// The strip object's set-up state: its slot record and the strip block of its
// index, with two vertex copies and two display-list copies from the
// templates, each list loading its own vertex copy.
#include <gtest/gtest.h>

#include <vector>

#include "effect_fixture.h"

namespace {

using namespace effect_test;
namespace ss = sym::scene_script;

constexpr uint32_t kBlockSize = 840, kBlocks = 4;

class StripSetupTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        putf(kProcess + 0x90, 3.0f);
        putf(kProcess + 0x94, -4.0f);
        putf(kProcess + 0x98, 5.5f);
        putf(kProcess + 0x9C, 90.0f);
        putf(ss::fx_strip_scale, 0.125f);
        for (uint32_t i = 0; i < 96; i++) put8(ss::fx_strip_vertex_template + i, static_cast<uint8_t>(0x40 + i));
        for (uint32_t i = 0; i < 320; i++) put8(ss::fx_strip_list_template + i, static_cast<uint8_t>(i * 7 + 1));
        // Stale contents of the blocks and the word after them.
        for (uint32_t i = 0; i < kBlocks * kBlockSize + 8; i += 4) put32(ss::fx_strip_blocks + i, 0xEEEEEEEE);
        put32(kSlot + 0x00, 0xAAAABBBB);
        put32(kSlot + 0x2C, 0xCCCCDDDD);
        put32(kSlot + 0x30, 0x12345678);
    }
};

TEST_F(StripSetupTest, FillsTheBlockOfItsIndexAndDrawsListCopyA) {
    for (uint32_t index = 0; index < kBlocks; index++) {
        TearDown();
        SetUp();
        SCOPED_TRACE(index);
        put16(kProcess + 0xA0, index);
        const uint32_t block = ss::fx_strip_blocks + kBlockSize * index;
        const auto before = snapshot();
        turn(ss::fx_strip_setup);

        ASSERT_EQ(create_->count(), 1u);
        EXPECT_EQ(create_->call().a[1], ss::fx_strip_object_descriptor);
        expect_texture(1122, 0);
        EXPECT_EQ(entry_->count(), 0u);
        for (uint32_t at : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(getf(kSlot + at), 0.125f);
        EXPECT_EQ(get32(kSlot + 0x30), 0u);
        EXPECT_EQ(get16(kSlot + 0x00), 0u);
        EXPECT_EQ(get16(kSlot + 0x2C), 0u);
        EXPECT_EQ(getf(kSlot + 0x04), 3.0f);
        EXPECT_EQ(getf(kSlot + 0x08), -4.0f);
        EXPECT_EQ(getf(kSlot + 0x0C), 5.5f);
        EXPECT_EQ(get16(kSlot + 0x12), 2048u);
        EXPECT_EQ(get32(kSlot + 0x28), block + 0xC8);

        EXPECT_EQ(get32(block), 0u);
        const auto vertices = get_bytes(ss::fx_strip_vertex_template, 96);
        EXPECT_EQ(get_bytes(block + 0x008, 96), vertices);
        EXPECT_EQ(get_bytes(block + 0x068, 96), vertices);
        // Both list copies are the template but for their second command.
        auto list = get_bytes(ss::fx_strip_list_template, 320);
        for (uint32_t copy : {0x0C8u, 0x208u}) {
            auto got = get_bytes(block + copy, 320);
            EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 8),
                      std::vector<uint8_t>(list.begin(), list.begin() + 8));
            EXPECT_EQ(std::vector<uint8_t>(got.begin() + 16, got.end()),
                      std::vector<uint8_t>(list.begin() + 16, list.end()));
        }
        EXPECT_EQ(get32(block + 0x0D0), 0x0100600Cu);
        EXPECT_EQ(get32(block + 0x0D4), block + 0x008);
        EXPECT_EQ(get32(block + 0x210), 0x0100600Cu);
        EXPECT_EQ(get32(block + 0x214), block + 0x068);
        // Only the block of its index; the slot's unused words stay.
        expect_only_changed(before, {{block, block + kBlockSize},
                                     {kSlot + 0x00, kSlot + 0x02},
                                     {kSlot + 0x04, kSlot + 0x10},
                                     {kSlot + 0x12, kSlot + 0x14},
                                     {kSlot + 0x18, kSlot + 0x2E},
                                     {kSlot + 0x30, kSlot + 0x34},
                                     {kSlot + 0x40, kSlot + 0x44},
                                     {kList, kList + 4}});
        expect_goto(ss::fx_strip_update);
    }
}

TEST_F(StripSetupTest, LastBlockEndsWhereTheFourBlocksEnd) {
    put16(kProcess + 0xA0, 3);
    turn(ss::fx_strip_setup);
    const uint32_t block = ss::fx_strip_blocks + 3 * kBlockSize;
    EXPECT_EQ(block, 0x801E0178u);
    EXPECT_EQ(get32(kSlot + 0x28), 0x801E0240u);
    EXPECT_EQ(get32(block + 0x214), block + 0x068);
    EXPECT_EQ(get32(block + 0x208 + 320 - 4), get32(ss::fx_strip_list_template + 320 - 4));
    // The word after the fourth block is not the strip's.
    EXPECT_EQ(get32(ss::fx_strip_blocks + kBlocks * kBlockSize), 0xEEEEEEEEu);
}

TEST_F(StripSetupTest, AnIndexBeyondTheFourBlocksIsRefused) {
    for (uint32_t index : {4u, 5u, 0xFFFFu}) {
        TearDown();
        SetUp();
        put16(kProcess + 0xA0, index);
        const auto before = snapshot();
        turn(ss::fx_strip_setup);
        SCOPED_TRACE(index);
        expect_only_changed(before, {});
        EXPECT_EQ(create_->count(), 0u);
        EXPECT_EQ(goto_->count(), 0u);
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
    }
}

TEST_F(StripSetupTest, NoDisplayObjectFreeEndsTheStrip) {
    put16(kProcess + 0xA0, 1);
    expect_end_when_pool_empty(ss::fx_strip_setup);
}

}  // namespace
