// The item grid with its counts, the preview models and info texts of the
// selected item, the cursor frame and its pulse, the page markers and the
// page turn.
#include "menu_window_fixture.h"

namespace menu_test {
namespace {

class ItemGridTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        plain_table();
    }

    // The grid's objects made since `first_made`, in creation order.
    std::vector<uint32_t> made_since(uint32_t first_made) const {
        std::vector<uint32_t> out;
        for (uint32_t n = first_made; n < made_; n++) out.push_back(kObjects + kObjectStride * n);
        return out;
    }

    void build_grid() {
        args({kWindow, kList});
        run_at(sym::item_grid_build);
    }
};

TEST_F(ItemGridTest, GridHasThreeObjectsPerCellAndHidesEmptyOrUsedUpCells) {
    const uint32_t frame_object = make(kWindow, 13, 0);  // an object made before the grid
    put8(kWindow + 0x91, 1);
    put32(kWindow + 0x98, kOwnerB);  // the counts of side 1
    entry(1, 0, 1, 5, 3);            // count 7
    entry(1, 6, 1, 6, 4);            // count 42, column 2 row 1
    entry(1, 19, 1, 8, 5);           // count 0
    counts_[{1, 5}] = 7;
    counts_[{1, 6}] = 42;
    counts_[{0, 6}] = 99;  // the other side's count is not shown
    counts_[{1, 0}] = 9;   // an empty cell stays hidden whatever its count
    const uint32_t first = made_;
    build_grid();
    EXPECT_EQ(v0(), 1u);
    const std::vector<uint32_t> grid = made_since(first);
    ASSERT_EQ(grid.size(), 60u);
    EXPECT_EQ(get32(sym::item_grid_first), grid[0]);
    EXPECT_EQ(chain(kWindow).front(), frame_object);
    EXPECT_EQ(get8(kWindow + 0x90), 19u);

    for (uint32_t cell = 0; cell < 20; cell++) {
        SCOPED_TRACE(cell);
        const uint32_t icon = grid[3 * cell], ones = grid[3 * cell + 1], tens = grid[3 * cell + 2];
        const uint32_t column = cell % 4, row = cell / 4;
        const uint32_t slot = get32(icon + 0x30);
        EXPECT_EQ(getf(slot + 4), static_cast<float>(32 * column + 42));
        EXPECT_EQ(getf(slot + 8), static_cast<float>(32 * row + 59));
        EXPECT_EQ(get16(slot + 18), 2730u);  // page 1's icon angle
        ASSERT_NE(sprite_of(ones), nullptr);
        ASSERT_NE(sprite_of(tens), nullptr);
        EXPECT_EQ(sprite_of(ones)->x, static_cast<int32_t>(32 * column + 50));
        EXPECT_EQ(sprite_of(tens)->x, static_cast<int32_t>(32 * column + 46));
        EXPECT_EQ(sprite_of(ones)->y, static_cast<int32_t>(32 * row + 65));
        EXPECT_EQ(sprite_of(ones)->image, 540u);
        EXPECT_EQ(sprite_of(ones)->frame, 6u);
        EXPECT_EQ(sprite_of(ones)->width, 5);
        EXPECT_EQ(sprite_of(ones)->height, 7);
        const bool shown = cell == 0 || cell == 6;
        EXPECT_EQ(visible(icon), shown);
        EXPECT_EQ(visible(ones), shown);
        EXPECT_EQ(visible(tens), cell == 6);
    }
    EXPECT_EQ(sprite_of(grid[1])->s, 35u);          // "7"
    EXPECT_EQ(sprite_of(grid[3 * 6 + 1])->s, 10u);  // "2"
    EXPECT_EQ(sprite_of(grid[3 * 6 + 2])->s, 20u);  // "4"
}

TEST_F(ItemGridTest, GridStopsWhenItsWindowIsDestroyedForWantOfObjects) {
    put32(sym::item_grid_first, 0x80399000);
    free_objects_ = 3 * 5;  // the sixth icon finds no object
    build_grid();
    EXPECT_EQ(v0(), 0u);
    ASSERT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(process_destroy_->call().a[0], kWindow);
    EXPECT_EQ(made_, 15u);
    EXPECT_EQ(get32(sym::item_grid_first), 0x80399000u);
}

TEST_F(ItemGridTest, PreviewModelsAndInfoTextsOfTheSelectedItem) {
    entry(0, 5, 1, 14, 6, 2, 3);
    entry(0, 6, 2, 15, 6, 2, 3);  // usable in battles only
    counts_[{0, 14}] = 3;
    counts_[{0, 15}] = 3;
    put16(kWindow + 0xA0, 0x0456);
    select(0, 5);
    call(sym::item_preview_build, {kWindow});
    EXPECT_EQ(v0(), 1u);
    const uint32_t part1 = get32(sym::item_preview_models), part2 = get32(sym::item_preview_models + 4);
    ASSERT_NE(part1, 0u);
    ASSERT_NE(part2, 0u);
    for (uint32_t part : {part1, part2}) {
        const uint32_t slot = get32(part + 0x30);
        EXPECT_EQ(getf(slot + 4), 225.0f);
        EXPECT_EQ(getf(slot + 8), 88.0f);
        EXPECT_EQ(get16(slot + 18), 0x0456u);
        EXPECT_TRUE(visible(part));
    }
    EXPECT_EQ(get32(get32(part1 + 0x30) + 40), 0x06000602u);
    EXPECT_EQ(get32(get32(part2 + 0x30) + 40), 0x06000603u);

    call(sym::item_info_texts, {kWindow});
    ASSERT_EQ(texts_.size(), 4u);
    EXPECT_EQ(texts_[0].slot, 3u);
    EXPECT_EQ(texts_[0].x, 162);
    EXPECT_EQ(texts_[0].format, sym::item_name_format);
    EXPECT_EQ(texts_[0].arg1, kNames + 14);
    EXPECT_EQ(texts_[1].slot, 4u);
    EXPECT_EQ(texts_[1].format, sym::item_count_label_format);
    EXPECT_EQ(texts_[2].slot, 5u);
    EXPECT_EQ(texts_[2].arg0, 1u);
    EXPECT_EQ(texts_[2].arg1, 3u);
    EXPECT_EQ(texts_[3].slot, 6u);
    EXPECT_EQ(texts_[3].x, 235);
    EXPECT_EQ(texts_[3].format, sym::item_usable_format);

    texts_.clear();
    select(0, 6);
    call(sym::item_info_texts, {kWindow});
    ASSERT_EQ(texts_.size(), 4u);
    EXPECT_EQ(texts_[3].x, 207);
    EXPECT_EQ(texts_[3].format, sym::item_unusable_format);
    EXPECT_EQ(texts_[3].arg1, 1u);

    // A used-up item: hidden models and a blank info box.
    texts_.clear();
    counts_[{0, 15}] = 0;
    call(sym::item_preview_build, {kWindow});
    EXPECT_FALSE(visible(get32(sym::item_preview_models)));
    EXPECT_FALSE(visible(get32(sym::item_preview_models + 4)));
    call(sym::item_info_texts, {kWindow});
    EXPECT_TRUE(texts_.empty());
    EXPECT_EQ(clear_from_->call().a[0], 3u);
}

TEST_F(ItemGridTest, CursorPlacementWrapAndPulse) {
    const uint32_t cursor = make(kWindow, 13, 0);
    put32(sym::item_cursor_object, cursor);
    const uint32_t slot = get32(cursor + 0x30);
    call(sym::item_cursor_place, {3, 4});
    EXPECT_EQ(get16(slot), 123u);
    EXPECT_EQ(get16(slot + 2), 172u);

    struct Wrap {
        int8_t column, row, column_after, row_after;
    };
    for (const Wrap& w : {Wrap{-1, 2, 3, 2}, Wrap{4, 2, 0, 2}, Wrap{1, -1, 1, 4}, Wrap{1, 5, 1, 0}, Wrap{3, 4, 3, 4}}) {
        put8(kWindow + 0x95, static_cast<uint8_t>(w.column));
        put8(kWindow + 0x96, static_cast<uint8_t>(w.row));
        call(sym::item_cursor_wrap, {kWindow});
        EXPECT_EQ(static_cast<int8_t>(get8(kWindow + 0x95)), w.column_after);
        EXPECT_EQ(static_cast<int8_t>(get8(kWindow + 0x96)), w.row_after);
    }

    std::vector<uint32_t> alphas;
    for (int i = 0; i < 17; i++) {
        call(sym::item_cursor_pulse);
        alphas.push_back(get8(slot + 11));
    }
    EXPECT_EQ(alphas[0], 127u);   // phase 0
    EXPECT_EQ(alphas[4], 255u);   // phase 0x800
    EXPECT_EQ(alphas[12], 0u);    // phase 0x1800
    EXPECT_EQ(alphas[16], 127u);  // one pulse every 16 steps
    EXPECT_EQ(get16(sym::item_cursor_phase), 17u * 512u);
}

TEST_F(ItemGridTest, PageTurnRebuildsTheGridAndWraps) {
    const uint32_t marker0 = make(kWindow, 13, 0), marker1 = make(kWindow, 13, 0), marker2 = make(kWindow, 13, 0);
    put32(sym::item_page_marker_first, marker0);
    build_grid();
    struct Case {
        uint8_t pages, page;
        uint16_t pressed;
        uint32_t turned;
        uint8_t page_after;
    };
    const Case cases[] = {
        {3, 2, 0x0010, 1, 0}, {2, 1, 0x0010, 1, 0}, {3, 0, 0x2010, 1, 1},  // R and Z together turn one page
        {3, 1, 0x2000, 1, 2}, {3, 1, 0x8000, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pages) << " pages, page " << int(c.page) << " " << c.pressed);
        put8(kWindow + 0x93, c.pages);
        put8(kWindow + 0x91, c.page);
        press(c.pressed);
        const size_t sounds_before = sound_->count();
        const uint32_t old_first = get32(sym::item_grid_first);
        args({kWindow, kList});
        run_at(sym::item_page_switch);
        EXPECT_EQ(v0(), c.turned);
        EXPECT_EQ(get8(kWindow + 0x91), c.page_after);
        EXPECT_EQ(chain(kWindow).size(), 63u);
        if (c.turned) {
            EXPECT_TRUE(destroyed_.count(old_first));
            EXPECT_NE(get32(sym::item_grid_first), old_first);
            EXPECT_EQ(sound_->count() - sounds_before, 1u);
            EXPECT_EQ(sound_->calls().back().a[0], 768u);
        } else {
            EXPECT_EQ(get32(sym::item_grid_first), old_first);
        }
        EXPECT_EQ(visible(marker0), c.page_after == 0);
        EXPECT_EQ(visible(marker1), c.page_after == 1);
        EXPECT_EQ(visible(marker2), c.pages > 2 && c.page_after == 2);
    }
}

TEST_F(ItemGridTest, PageMarkersWithoutObjectsChangeNothing) {
    const uint32_t marker = make(kWindow, 13, 0);
    put8(kWindow + 0x91, 1);
    call(sym::page_markers_show, {kWindow, marker, 0});
    EXPECT_TRUE(visible(marker));
    call(sym::page_markers_show, {kWindow, marker, 1});
    EXPECT_FALSE(visible(marker));
}

}  // namespace
}  // namespace menu_test
