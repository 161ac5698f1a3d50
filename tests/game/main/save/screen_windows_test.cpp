// The screens' windows: the list window with its rows or status message, one
// row by kind, the clipping of a row window to the list's band, the scroll of
// a list, the highlight and the reset of all slots and windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screen_fixture.h"

namespace {

using save_screen_test::Entry;

constexpr uint32_t kUpperX = 40;

class ScreenWindowsTest : public save_screen_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // List layouts: side 0 rows in windows 1 and 2 at x 40, status slots
        // from 4, message centred on 90; side 1 windows 3 and 4 at 174.
        for (uint32_t table : {sym::list_layout, sym::list_layout_rows}) {
            put_bytes(table, {0, 1, 0, 2});
            put16(table + 4, kUpperX);
            put16(table + 6, 4);
            put16(table + 8, 90);
            put_bytes(table + 10, {0, 3, 0, 4});
            put16(table + 14, 174);
            put16(table + 16, 12);
            put16(table + 18, 224);
        }
        put_bytes(sym::row_highlight_windows, {1, 2, 3, 4});
        put_bytes(sym::rows_dim_windows, {1, 2, 3, 4});
        put_bytes(sym::row_label_first + 5, {2});
        put_bytes(sym::row_label_second + 5, {7});
    }

    // The compose calls on one text slot.
    std::vector<testkit::FakeCall> slot_calls(uint32_t slot) const {
        std::vector<testkit::FakeCall> v;
        for (const auto& c : compose->calls())
            if (c.a[0] == slot) v.push_back(c);
        return v;
    }
    std::vector<testkit::FakeCall> window_calls(uint32_t w) const {
        std::vector<testkit::FakeCall> v;
        for (const auto& c : window->calls())
            if (c.a[0] == w) v.push_back(c);
        return v;
    }
};

uint32_t s16w(int v) { return static_cast<uint32_t>(v); }

TEST_F(ScreenWindowsTest, ListWindowShowsRowsStatusMessageOrNothing) {
    auto& row = fake(sym::func_8014456C_103CD3C).records_stack(5);
    const uint32_t e = 0x80310000;
    put_entry(e, 0, Entry{1, 1, 3, 9, 0x0203, 5, 1});
    put_entry(e, 1, Entry{0, 0, 0, 0, 0, 0, 0});

    call(sym::func_8014307C_103B84C, {0, 0, e});  // two rows
    ASSERT_EQ(row.count(), 2u);
    EXPECT_EQ(row.call(0).a[0], 1u);
    EXPECT_EQ(row.call(0).a[1], kUpperX);
    EXPECT_EQ(row.call(0).a[2], 72u);
    EXPECT_EQ(row.call(0).a[3], 1u);
    EXPECT_EQ(row.call(0).stack, (std::vector<uint32_t>{3, 9, 0x0203, 5, 1}));
    EXPECT_EQ(row.call(1).a[0], 2u);
    EXPECT_EQ(row.call(1).a[2], 118u);
    EXPECT_EQ(row.call(1).a[3], 0u);
    // Slots 4-6 and 8-10 blanked, both row windows cleared first.
    for (uint32_t s : {4u, 5u, 6u}) EXPECT_EQ(slot_calls(s).at(0).a[3], sym::list_blank_texts);
    for (uint32_t s : {8u, 9u, 10u}) EXPECT_EQ(slot_calls(s).at(0).a[3], sym::list_blank_texts + 4);
    EXPECT_EQ(window_calls(1).at(0).a[1], sym::list_clear_keys);
    EXPECT_EQ(window_calls(2).at(0).a[1], sym::list_clear_keys + 0x10);

    struct Case {
        uint32_t status;
        int record;  // -1: no message
    };
    for (const Case& t : {Case{1, 0}, Case{5, 3}, Case{14, 6}, Case{253, 7}, Case{255, -1}, Case{2, -1}}) {
        SCOPED_TRACE(t.status);
        TearDown();
        SetUp();
        auto& rows = fake(sym::func_8014456C_103CD3C);
        call(sym::func_8014307C_103B84C, {1, t.status, e});
        EXPECT_EQ(rows.count(), 0u);
        if (t.record < 0) {
            EXPECT_EQ(compose->count(), 6u);
            EXPECT_EQ(window->count(), 2u);
            continue;
        }
        const uint32_t texts = sym::list_status_texts + 0x2C * t.record;
        const auto message = slot_calls(12).at(1);  // the message slot is the area's first
        EXPECT_EQ(message.a[1], 224u + 1000u);
        EXPECT_EQ(message.a[2], 106u);
        EXPECT_EQ(message.a[3], texts);
        EXPECT_EQ(message.stack.at(0), 4u);
        EXPECT_EQ(slot_calls(13).at(1).a[3], texts + 4);
        EXPECT_EQ(slot_calls(18).at(1).a[3], texts + 8);
        EXPECT_EQ(window_calls(3).at(1).a[1], texts + 0xC);
        EXPECT_EQ(window_calls(4).at(1).a[1], texts + 0x1C);
    }
}

TEST_F(ScreenWindowsTest, RowLinesByKind) {
    struct Case {
        const char* name;
        uint32_t kind, area, difficulty;
        std::vector<uint32_t> formats;  // slots 4w, 4w + 1, 4w + 2; 0 = not composed
    };
    const Case cases[] = {
        {"saved game",
         1,
         3,
         1,
         {sym::row_saved_texts + 0x1C, sym::row_difficulty_formats + 0x20, sym::row_time_format}},
        {"battle save", 1, 255, 0, {sym::row_saved_texts, sym::row_difficulty_formats, sym::row_time_format}},
        {"difficulty above 2", 1, 3, 3, {sym::row_saved_texts + 0x1C, 0, sym::row_time_format}},
        {"empty slot", 0, 0, 0, {sym::row_empty_texts, sym::row_empty_texts + 4, sym::row_empty_texts + 0x1C}},
        {"pak row", 4, 0, 0, {sym::row_pak_b_texts, sym::row_pak_b_texts + 8, sym::row_pak_b_texts + 0x28}},
        {"unknown kind", 5, 0, 0, {0, 0, 0}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        TearDown();
        SetUp();
        game::GuestCall c(rdram(), ctx());
        c.a(0, 2).a(1, s16w(40)).a(2, s16w(-3)).a(3, t.kind);
        c.stack(4, t.area).stack(5, 12).stack(6, 0x0105).stack(7, 5).stack(8, t.difficulty);
        c.call(sym::func_8014456C_103CD3C);
        ASSERT_EQ(window->count(), 1u);
        EXPECT_EQ(window->call().a[1], sym::row_key);
        EXPECT_EQ(window->call().a[2], 40u);
        EXPECT_EQ(window->call().a[3], s16w(-3));
        for (uint32_t i = 0; i < 3; i++) {
            const auto calls = slot_calls(8 + i);
            if (t.formats[i] == 0) {
                EXPECT_TRUE(calls.empty()) << "slot " << 8 + i;
            } else {
                ASSERT_EQ(calls.size(), 1u) << "slot " << 8 + i;
                EXPECT_EQ(calls[0].a[3], t.formats[i]) << "slot " << 8 + i;
            }
        }
        if (t.kind == 1) {
            const auto area = slot_calls(8).at(0);
            EXPECT_EQ(area.a[1], 44u);
            EXPECT_EQ(area.a[2], s16w(-5));
            if (t.area != 255) {
                EXPECT_EQ(area.stack.at(1), 2u);
                EXPECT_EQ(area.stack.at(2), 7u);
            }
            const auto time = slot_calls(10).at(0);
            EXPECT_EQ(time.a[2], 19u);
            EXPECT_EQ(time.stack.at(1), 4u);  // 0x0105: 4 and 5
            EXPECT_EQ(time.stack.at(2), 5u);
            if (t.difficulty <= 2) {
                EXPECT_EQ(slot_calls(9).at(0).stack.at(1), 12u);
            }
        }
    }
}

TEST_F(ScreenWindowsTest, RowWindowIsClippedToTheBand) {
    struct Case {
        int y;
        uint32_t wy, h;
        uint32_t clips[3];
    };
    const Case cases[] = {
        {100, 100, 35, {0, 0, 0}},       // inside
        {56, 66, 25, {0xF4, 0, 0}},      // top cut: line 0 starts 12 above
        {140, 140, 18, {0, 5, 17}},      // bottom cut: the lines' overhang
        {20, 0, 0, {0xD0, 0xDC, 0xE8}},  // above the band
        {170, 0, 0, {23, 35, 47}},       // below the band
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.y);
        TearDown();
        SetUp();
        game::GuestCall c(rdram(), ctx());
        c.a(0, 5).a(1, 30).a(2, s16w(t.y)).a(3, 66).stack(4, 158);
        c.call(sym::row_window_place_clipped);
        ASSERT_EQ(window->count(), 1u);
        EXPECT_EQ(window->call().a[1], sym::row_place_key);
        EXPECT_EQ(window->call().a[3], t.wy);
        EXPECT_EQ(window->call().stack.at(0), t.h);
        ASSERT_EQ(slot_place->count(), 3u);
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(slot_place->call(i).a[0], 20 + i);
            EXPECT_EQ(slot_place->call(i).a[1], 34u);
            EXPECT_EQ(slot_place->call(i).a[2], s16w(t.y - 2 + 12 * static_cast<int>(i)));
            EXPECT_EQ(slot_place->call(i).a[3], t.clips[i]) << "line " << i;
        }
    }
}

TEST_F(ScreenWindowsTest, ScrollMovesThreeRowsForFiveFramesAndHidesTheSpare) {
    auto& row = fake(sym::func_8014456C_103CD3C);
    auto& place = fake(sym::row_window_place_clipped).records_stack(1);
    // Side 1 scrolling up: start positions (10, 20), (10, 60), (10, 100);
    // step positions (11, 21), (11, 61), (11, 101).
    const uint32_t start = sym::list_scroll_positions + 0x30 + 0x18;
    for (uint32_t i = 0; i < 3; i++) {
        put16(start + 4 * i, 10);
        put16(start + 4 * i + 2, 20 + 40 * i);
        put16(start + 0xC + 4 * i, 11);
        put16(start + 0xC + 4 * i + 2, 21 + 40 * i);
    }
    const uint32_t e = 0x80310008;
    call(sym::list_scroll_start, {1, 1, e});
    EXPECT_EQ(get8(sym::list_scroll_variant), 3u);
    ASSERT_EQ(row.count(), 3u);
    const uint32_t windows[] = {3, 4, 5};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(row.call(i).a[0], windows[i]);
        EXPECT_EQ(row.call(i).a[2], 20 + 40 * i);
    }
    ASSERT_EQ(place.count(), 1u);
    EXPECT_EQ(place.call().a[0], 3u);

    std::vector<uint32_t> results;
    for (int f = 0; f < 5; f++) results.push_back(call(sym::list_scroll_step));
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 0, 0, 1}));
    EXPECT_EQ(get16(sym::list_scroll_offset), 46u);
    ASSERT_EQ(place.count(), 16u);
    // The last frame: windows 3, 4 and 5 moved 46 down, the band 66..158.
    for (uint32_t i = 0; i < 3; i++) {
        const auto& c = place.call(13 + i);
        EXPECT_EQ(c.a[0], windows[i]);
        EXPECT_EQ(c.a[1], 11u);
        EXPECT_EQ(c.a[2], 21 + 40 * i + 46);
        EXPECT_EQ(c.a[3], 66u);
        EXPECT_EQ(c.stack.at(0), 158u);
    }
    // Window 5 is hidden at the end: zero values and its four slots blank.
    EXPECT_EQ(window_calls(5).back().a[1], sym::row_hide_key);
    EXPECT_EQ(slot_calls(23).back().a[3], sym::row_hide_blanks + 12);
    // A variant outside the four does nothing and reports no end.
    put8(sym::list_scroll_variant, 4);
    EXPECT_EQ(call(sym::list_scroll_step), 0u);
}

TEST_F(ScreenWindowsTest, ScrollDownFillsTheSpareWithTheEntryTwoAbove) {
    auto& row = fake(sym::func_8014456C_103CD3C);
    auto& place = fake(sym::row_window_place_clipped).records_stack(1);
    const uint32_t e = 0x80310018;
    put_entry(e - 16, 0, Entry{1, 1, 9, 0, 0, 0, 0});
    call(sym::list_scroll_start, {0, 0, e});
    ASSERT_EQ(row.count(), 3u);
    EXPECT_EQ(row.call(0).a[0], 5u);
    EXPECT_EQ(row.call(0).stack.at(0), 9u);  // area of entry e - 16
    EXPECT_EQ(row.call(1).a[0], 1u);
    EXPECT_EQ(row.call(2).a[0], 2u);
    EXPECT_EQ(place.call().a[0], 2u);
    put16(sym::list_scroll_positions + 0xC + 2, 100);
    call(sym::list_scroll_step);
    EXPECT_EQ(place.call(1).a[0], 5u);
    EXPECT_EQ(place.call(1).a[2], 86u);  // 100 - 14: rows move up
}

TEST_F(ScreenWindowsTest, HighlightLightsTheCursorRow) {
    call(sym::list_row_highlight, {1, 1});
    ASSERT_EQ(window->count(), 2u);
    EXPECT_EQ(window->call(0).a[0], 3u);
    EXPECT_EQ(window->call(0).a[1], sym::row_highlight_keys + 0xC);
    EXPECT_EQ(window->call(0).a[2], 128u);
    EXPECT_EQ(window->call(1).a[0], 4u);
    EXPECT_EQ(window->call(1).a[1], sym::row_highlight_keys + 0x18);
    EXPECT_EQ(window->call(1).a[2], 0u);
    EXPECT_EQ(window->call(1).a[3], 255u);
    EXPECT_EQ(window->call(1).stack.at(0), 0u);
    EXPECT_EQ(window->call(1).stack.at(1), 255u);

    call(sym::row_window_highlight4, {1, 0});  // window 3 lit
    for (uint32_t i = 0; i < 4; i++) {
        const auto& c = window->call(2 + i);
        EXPECT_EQ(c.a[0], i + 1);
        EXPECT_EQ(c.a[1], sym::row_highlight4_keys + 12 * (8 + i));
        EXPECT_EQ(c.a[2], i == 2 ? 0u : 128u);
    }
}

TEST_F(ScreenWindowsTest, ResetBlanksAllSlotsAndTheFirstEightWindows) {
    call(sym::message_windows_reset);
    ASSERT_EQ(compose->count(), 28u);
    ASSERT_EQ(window->count(), 8u);
    for (uint32_t i = 0; i < 28; i++) EXPECT_EQ(compose->call(i).a[0], i);
    EXPECT_EQ(compose->call(27).a[3], sym::blank_text);
    EXPECT_EQ(window->call(7).a[0], 7u);
    EXPECT_EQ(window->call(7).a[1], sym::window_clear_key);
    EXPECT_EQ(window->call(7).stack, std::vector<uint32_t>(11, 0));
}

TEST_F(ScreenWindowsTest, TwoPakFrameHasFourWindows) {
    auto& reset = fake(sym::message_windows_reset);
    call(sym::screen_frame_two_pak);
    EXPECT_EQ(reset.count(), 1u);
    ASSERT_EQ(compose->count(), 2u);
    EXPECT_EQ(compose->call(0).a[1], 2000u);
    EXPECT_EQ(compose->call(0).a[3], sym::two_pak_frame_title);
    EXPECT_EQ(compose->call(1).a[3], sym::two_pak_frame_subtitle);
    ASSERT_EQ(window->count(), 4u);
    const uint32_t windows[] = {6, 7, 0, 8};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(window->call(i).a[0], windows[i]);
        EXPECT_EQ(window->call(i).a[1], sym::two_pak_frame_keys + 0x28 * i);
    }
    EXPECT_EQ(window->call(3).a[2], 166u);
    EXPECT_EQ(window->call(3).a[3], 166u);
    EXPECT_EQ(window->call(3).stack.at(0), 122u);
    EXPECT_EQ(window->call(3).stack.at(10), 192u);
}

}  // namespace
