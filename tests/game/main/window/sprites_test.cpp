// 2D panels and sprites: the parameter block each builder hands to the 2D
// object, the counter byte, the fixed tile sizes and the failed creation.
#include <gtest/gtest.h>

#include <iterator>
#include <tuple>

#include "ui_fixture.h"

namespace {

using window_test::UiTest;

constexpr uint32_t kCounter = 0x80330000;
constexpr uint32_t kImageRecord = 0x80331000, kHeader = 0x80331100, kFrames = 0x80331200;

class SpritesTest : public UiTest {
protected:
    uint32_t b16(size_t i, uint32_t off) const { return (blocks_.at(i)[off] << 8) | blocks_.at(i)[off + 1]; }
    uint32_t b32(size_t i, uint32_t off) const { return (b16(i, off) << 16) | b16(i, off + 2); }
    uint32_t b8(size_t i, uint32_t off) const { return blocks_.at(i)[off]; }

    // (x, y, width, height, flags, R, G, B, A, border width, border RGBA)
    uint32_t panel(uint32_t fn, uint32_t flags, std::vector<uint32_t> extra = {}) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, kCounter).a(2, 0xFFF6).a(3, 20);
        c.stack(4, 30).stack(5, 40).stack(6, flags).stack(7, 1).stack(8, 2).stack(9, 3).stack(10, 4);
        for (size_t i = 0; i < extra.size(); i++) c.stack(11 + static_cast<unsigned>(i), extra[i]);
        return c.call(fn).v0();
    }
    uint32_t sprite(uint32_t image, uint32_t frame, uint32_t width = 16, uint32_t height = 24) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, kCounter).a(2, 0x21).a(3, 100);
        c.stack(4, 50).stack(5, width).stack(6, height).stack(7, 9).stack(8, 11).stack(9, 0x80);
        return c.stack(10, image).stack(11, frame).call(sym::ui_sprite_create).v0();
    }
    void put_image(uint32_t image, uint32_t resource, uint32_t frames) {
        put32(sym::ui_image_table + 4 * image, kImageRecord);
        put32(kImageRecord, kHeader);
        put32(kImageRecord + 4, kFrames);
        put16(kHeader, static_cast<uint16_t>(resource));
        for (uint32_t i = 0; i < frames; i++) put32(kFrames + 4 * i, 0x1000 * (i + 1));
    }
};

TEST_F(SpritesTest, PanelsFillTheBlockAndCountTheObject) {
    put8(kCounter, 5);
    EXPECT_EQ(panel(sym::ui_panel_create, 0xFFFF), 0u);
    EXPECT_EQ(get8(kCounter), 6u);
    ASSERT_EQ(blocks_.size(), 1u);
    EXPECT_EQ(b16(0, 0x00), 0xFFF6u);
    EXPECT_EQ(b16(0, 0x02), 20u);
    EXPECT_EQ(b16(0, 0x04), 30u);
    EXPECT_EQ(b16(0, 0x06), 40u);
    EXPECT_EQ(b32(0, 0x08), 0x01020304u);
    EXPECT_EQ(b16(0, 0x10), 2u);  // only bit 1 of the flags
    EXPECT_EQ(b16(0, 0x12), 0u);  // no border

    EXPECT_EQ(panel(sym::ui_panel_create_bordered, 0x3003, {3, 0xA0, 0xB0, 0xC0, 0xD0}), 0u);
    EXPECT_EQ(get8(kCounter), 7u);
    EXPECT_EQ(b16(1, 0x10), 0x3003u);
    EXPECT_EQ(b16(1, 0x12), 3u);
    EXPECT_EQ(b32(1, 0x14), 0xA0B0C0D0u);
    EXPECT_EQ(b32(1, 0x08), 0x01020304u);
    // Both went through the shared 2D descriptor.
    for (size_t i = 0; i < 2; i++) EXPECT_EQ(create_->call(i).a[1], sym::ui_object_descriptor);
}

TEST_F(SpritesTest, FailedCreationKeepsTheCounterAndReportsOne) {
    free_objects_ = 0;
    put8(kCounter, 0xFF);
    EXPECT_EQ(panel(sym::ui_panel_create, 0), 1u);
    EXPECT_EQ(panel(sym::ui_panel_create_bordered, 0, {1, 1, 1, 1, 1}), 1u);
    put_image(7, 1, 1);
    EXPECT_EQ(sprite(7, 0), 1u);
    EXPECT_EQ(get8(kCounter), 0xFFu);
    // The sprite still refreshes the object list.
    EXPECT_EQ(list_->count(), 1u);
    // The counter byte wraps on success.
    free_objects_ = 1;
    EXPECT_EQ(panel(sym::ui_panel_create, 0), 0u);
    EXPECT_EQ(get8(kCounter), 0u);
}

TEST_F(SpritesTest, SpriteIsWhiteTexturedAndTheNewestListEntry) {
    make(kProcess, 13);
    put_image(540, 0x1234, 8);
    EXPECT_EQ(sprite(540, 5), 0u);
    EXPECT_EQ(get8(kCounter), 1u);
    EXPECT_EQ(b16(1, 0x00), 100u);
    EXPECT_EQ(b16(1, 0x02), 50u);
    EXPECT_EQ(b16(1, 0x04), 16u);
    EXPECT_EQ(b16(1, 0x30), 16u);
    EXPECT_EQ(b16(1, 0x06), 24u);
    EXPECT_EQ(b16(1, 0x32), 24u);
    EXPECT_EQ(b32(1, 0x08), 0xFFFFFF80u);
    EXPECT_EQ(b16(1, 0x10), 0x25u);
    EXPECT_EQ(b16(1, 0x12), 0u);
    EXPECT_EQ(b16(1, 0x18), 0x1234u);
    EXPECT_EQ(b32(1, 0x1C), 0x6000u);  // frame 5's pointer
    EXPECT_EQ(b16(1, 0x28), 16u);
    EXPECT_EQ(b16(1, 0x2A), 24u);
    EXPECT_EQ(b16(1, 0x2C), 11u);  // t
    EXPECT_EQ(b16(1, 0x2E), 9u);   // s
    ASSERT_EQ(list_->count(), 1u);
    EXPECT_EQ(get32(kList + 4), kObjects + kObjectStride);
}

TEST_F(SpritesTest, FixedTileSizesFollowImageAndFrame) {
    struct Case {
        uint32_t image, frame, width, height;
    };
    const Case cases[] = {{521, 0, 32, 32},  {521, 1, 16, 24}, {521, 2, 32, 32}, {521, 3, 88, 8},   {540, 0, 32, 32},
                          {540, 6, 56, 7},   {541, 8, 80, 8},  {541, 9, 88, 12}, {541, 26, 32, 64}, {542, 7, 256, 8},
                          {544, 2, 128, 16}, {544, 3, 16, 24}, {522, 3, 16, 24}};
    for (size_t i = 0; i < std::size(cases); i++) {
        put_image(cases[i].image, 1, 32);
        sprite(cases[i].image, cases[i].frame);
        EXPECT_EQ(b16(i, 0x28), cases[i].width) << cases[i].image << " " << cases[i].frame;
        EXPECT_EQ(b16(i, 0x2A), cases[i].height) << cases[i].image << " " << cases[i].frame;
        EXPECT_EQ(b16(i, 0x04), 16u);
    }
}

TEST_F(SpritesTest, DualSpriteTakesBothImagesFromTheModelTable) {
    const uint32_t rec1 = 0x80332000, rec2 = 0x80332100;
    for (auto [id, rec, res] : {std::tuple{3u, rec1, 0x11u}, std::tuple{9u, rec2, 0x22u}}) {
        put32(sym::model_table + 4 * (id - 1), rec);
        put32(rec, rec + 0x10);
        put32(rec + 4, rec + 0x20);
        put16(rec + 0x10, static_cast<uint16_t>(res));
        for (uint32_t i = 0; i < 4; i++) put32(rec + 0x20 + 4 * i, res * 0x100 + i);
    }
    make(kProcess, 13);
    auto dual = [&] {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, 0x1000).a(2, 5).a(3, 6).stack(4, 7).stack(5, 8).stack(6, 64).stack(7, 32);
        c.stack(8, 1).stack(9, 2).stack(10, 0xC0).stack(11, 3).stack(12, 2).stack(13, 9).stack(14, 3);
        return c.call(sym::ui_sprite_create_dual).v0();
    };
    EXPECT_EQ(dual(), 2u);
    ASSERT_EQ(blocks_.size(), 2u);
    EXPECT_EQ(b16(1, 0x00), 5u);
    EXPECT_EQ(b16(1, 0x02), 6u);
    EXPECT_EQ(b16(1, 0x30), 7u);
    EXPECT_EQ(b16(1, 0x32), 8u);
    EXPECT_EQ(b32(1, 0x08), 0xFFFFFFC0u);
    EXPECT_EQ(b16(1, 0x10), 0x1004u);
    EXPECT_EQ(b16(1, 0x18), 0x11u);
    EXPECT_EQ(b32(1, 0x1C), 0x1102u);
    EXPECT_EQ(b16(1, 0x20), 0x22u);
    EXPECT_EQ(b32(1, 0x24), 0x2203u);
    EXPECT_EQ(b16(1, 0x28), 64u);
    EXPECT_EQ(b16(1, 0x2A), 32u);
    EXPECT_EQ(b16(1, 0x2E), 1u);
    EXPECT_EQ(b16(1, 0x2C), 2u);
    // A failed creation is not reported: the result is the object count.
    free_objects_ = 0;
    EXPECT_EQ(dual(), 2u);
}

}  // namespace
