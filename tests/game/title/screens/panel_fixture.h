// The title panel image's nine pieces: ui_sprite_create is faked to make an
// object and list the process's objects again, as the game's routine does.
#pragma once

#include "screen_fixture.h"

namespace screens_test {

class PanelTest : public ScreenTest {
protected:
    static constexpr uint32_t kPieces = 0x80330000;  // piece objects, 0x100 bytes apart

    void SetUp() override {
        ScreenTest::SetUp();
        sprite_ = &fake(sym::ui_sprite_create).records_stack(8).does([this](uint8_t*, MipsContext* c) {
            const uint32_t counter = static_cast<uint32_t>(c->r5);
            const uint32_t n = get8(counter);
            counts_.push_back(n);
            put8(counter, n + 1);
            put32(sym::process_object_list + 4 * made_, kPieces + 0x100 * made_);
            put32(kObjects + 4 * made_, kPieces + 0x100 * made_);
            made_++;
        });
        palette_ = &fake(sym::process_set_palette_colors);
    }

    uint32_t piece(uint32_t i) const { return kPieces + 0x100 * i; }

    // The nine ui_sprite_create calls of the panel: (process, x, y, width,
    // height, two words, alpha, image, entry), flags 0x66.
    void expect_panel_pieces() {
        ASSERT_EQ(sprite_->count(), 9u);
        for (uint32_t i = 0; i < 9; i++) {
            const auto& c = sprite_->call(i);
            EXPECT_EQ(c.a[0], kProcess);
            EXPECT_EQ(c.a[2], 0x66u);
            EXPECT_EQ(c.a[3], 24 + 32 * i);
            EXPECT_EQ(c.stack, (std::vector<uint32_t>{86, i == 8 ? 16u : 32u, 64, 0, 0, 0, 552, i})) << i;
        }
        // One counter for the whole picture, counting from 0.
        EXPECT_EQ(counts_, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        for (uint32_t i = 1; i < 9; i++) EXPECT_EQ(sprite_->call(i).a[1], sprite_->call(0).a[1]);
    }

    testkit::Fake *sprite_ = nullptr, *palette_ = nullptr;
    uint32_t made_ = 0;
    std::vector<uint32_t> counts_;
};

}  // namespace screens_test
