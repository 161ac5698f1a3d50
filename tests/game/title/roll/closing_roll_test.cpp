// The closing roll and the records page: the banner strips, every roll line
// run each frame up to the roll length, the banner's fade in and hold, the
// way out by scene change, and the records page behind the cover.
#include <gtest/gtest.h>

#include <array>

#include "../screens/screen_fixture.h"

namespace {

constexpr uint32_t kGs = sym::game_state;

class RollTest : public screens_test::ScreenTest {
protected:
    static constexpr uint32_t kStrip = 0x80320000, kSlot = 0x80321000;  // 0x100 apart each

    void SetUp() override {
        ScreenTest::SetUp();
        for (uint32_t e = 0; e < 5; e++) {
            put32(kObjects + 4 * e, kStrip + 0x100 * e);
            put32(kStrip + 0x100 * e + 0x30, kSlot + 0x100 * e);
        }
    }
    uint32_t alpha(uint32_t e) const { return get8(kSlot + 0x100 * e + 11); }
    void set_alpha(uint32_t a) {
        for (uint32_t e = 0; e < 5; e++) put8(kSlot + 0x100 * e + 11, a);
    }
    // Runs frames until the handler changes; answers how many ran.
    int frames_until_handler_changes(int limit = 1000) {
        const uint32_t h = handler();
        for (int n = 1; n <= limit; n++) {
            frame();
            if (handler() != h) return n;
        }
        return -1;
    }
};

TEST_F(RollTest, BannerCreateMakesFiveInvisibleStripsThenRuns) {
    auto& sprite = fake(sym::ui_sprite_create).records_stack(8);
    auto& palette = fake(sym::process_set_palette_colors);
    fake(sym::process_list_objects).returns(5);
    for (uint32_t e = 0; e < 5; e++) put32(sym::process_object_list + 4 * e, kStrip + 0x100 * e);
    set_alpha(0x77);
    putf(sym::title::title_text_roll_scroll, 9.0f);
    start(sym::title::roll_banner_create);
    frame();

    ASSERT_EQ(sprite.count(), 5u);
    ASSERT_EQ(palette.count(), 5u);
    for (uint32_t e = 0; e < 5; e++) {
        const auto& c = sprite.call(e);
        EXPECT_EQ((std::array<uint32_t, 3>{c.a[0], c.a[2], c.a[3]}),
                  (std::array<uint32_t, 3>{kProcess, 102, 16 + 64 * e}));
        EXPECT_EQ(c.stack, (std::vector<uint32_t>{196, 64, 32, 0, 0, 0, 552, 21 + e}));
        EXPECT_EQ(palette.call(e).a[1], 1u);
        EXPECT_EQ(palette.call(e).a[2], 0u);
        EXPECT_EQ(get16(kStrip + 0x100 * e + 0x28), 256u);
        EXPECT_EQ(alpha(e), 0u);
    }
    // Each strip is followed by its palette colours.
    std::vector<uint32_t> order;
    for (uint32_t v : call_log())
        if (v == sym::ui_sprite_create || v == sym::process_set_palette_colors) order.push_back(v);
    for (size_t i = 0; i < order.size(); i++)
        EXPECT_EQ(order[i], i % 2 ? sym::process_set_palette_colors : sym::ui_sprite_create);
    EXPECT_EQ(getf(sym::title::title_text_roll_scroll), 0.0f);
    EXPECT_EQ(handler(), sym::title::roll_run);
}

TEST_F(RollTest, RollRunsEveryLineEachFrameUntilItsLength) {
    auto& line = fake(sym::title::title_text_roll_line_update);
    for (uint32_t i = 0; i < 100; i++)
        put32(sym::title::roll_records + 44 * i, sym::title::title_text_roll_line_update);
    putf(sym::title::roll_length, 3.0f);
    putf(sym::title::title_text_roll_scroll, 0.0f);
    start(sym::title::roll_run);
    EXPECT_EQ(frames_until_handler_changes(), 3);
    EXPECT_EQ(handler(), sym::title::roll_banner_fade_in);
    ASSERT_EQ(line.count(), 300u);
    for (uint32_t f = 0; f < 3; f++) {
        for (uint32_t i = 0; i < 100; i++) {
            const auto& c = line.call(100 * f + i);
            ASSERT_EQ(c.a[0], sym::title::roll_records + 44 * i);
            ASSERT_EQ(dirura::bits_f32(c.a[1]), static_cast<float>(f));
        }
    }
    EXPECT_EQ(getf(sym::title::title_text_roll_scroll), 3.0f);
    EXPECT_EQ(get32(sym::title::roll_cursor), sym::title::roll_records + 44 * 100);
}

TEST_F(RollTest, BannerFadesInThenTakesTheWayTheGameStateChooses) {
    for (uint8_t leave : {0, 1}) {
        SCOPED_TRACE(int(leave));
        put8(kGs + 0x34D, leave);
        set_alpha(0);
        start(sym::title::roll_banner_fade_in);
        EXPECT_EQ(frames_until_handler_changes(), 43);
        for (uint32_t e = 0; e < 5; e++) EXPECT_EQ(alpha(e), 255u);
        EXPECT_EQ(get16(kProcess + 0x3C), 100u);
        EXPECT_EQ(handler(), leave ? sym::title::roll_leave : sym::title::records_page_show);
    }
}

TEST_F(RollTest, LeaveHoldsThenFadesUnderTheCoverIntoTheSceneChange) {
    set_alpha(255);
    put16(kProcess + 0x3C, 100);
    start(sym::title::roll_leave);
    for (int f = 0; f < 100; f++) {
        press(0xF000);  // the hold before the scene change cannot be shortened
        frame();
    }
    EXPECT_EQ(window_->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    EXPECT_EQ(frames_until_handler_changes(), 43);
    EXPECT_EQ(handler(), sym::title::func_801C9DEC_11C38BC);
    ASSERT_EQ(window_->count(), 43u);
    EXPECT_EQ(window_->call(0).a[0], 5u);
    EXPECT_EQ(window_->call(0).a[1], sym::title::roll_leave_window_keys);
    EXPECT_EQ(window_values(window_->call(0)), cover(4, 6));
    EXPECT_EQ(window_values(window_->call(41)), cover(4, 252));
    EXPECT_EQ(window_values(window_->call(42)), cover(4, 255));
    for (uint32_t e = 0; e < 5; e++) EXPECT_EQ(alpha(e), 0u);
    ASSERT_EQ(request_->count(), 1u);
    const auto& r = request_->call();
    EXPECT_EQ((std::vector<uint32_t>{r.a[0], r.a[1], r.a[2], r.a[3], r.stack[0]}),
              (std::vector<uint32_t>{32, 194, 1, 1, 0}));
}

TEST_F(RollTest, RecordsHoldEndsEarlyOnAButtonOfController0) {
    struct Case {
        uint16_t buttons;
        int hold_frames;
    };
    for (const Case& c :
         {Case{0x8000, 1}, Case{0x4000, 1}, Case{0x2000, 1}, Case{0x1000, 1}, Case{0x0800, 100}, Case{0, 100}}) {
        SCOPED_TRACE(c.buttons);
        set_alpha(255);
        put16(kProcess + 0x3C, 100);
        start(sym::title::records_page_show);
        const size_t windows = window_->count();
        int n = 0;
        press(c.buttons);
        while (get16(kProcess + 0x3C) != 0 && n < 200) frame(), n++;
        EXPECT_EQ(n, c.hold_frames);
        EXPECT_EQ(window_->count(), windows) << "nothing else in the hold's frames";
    }
    put16(sym::pad_record + 32 + 0x04, 0xF000);  // controller 1 does not count
    press(0);
    put16(kProcess + 0x3C, 5);
    frame();
    EXPECT_EQ(get16(kProcess + 0x3C), 4u);
}

TEST_F(RollTest, RecordsPageIsComposedBehindTheCover) {
    fake(sym::title::player_stat_total).returns(4321);
    fake(sym::title::player_attr_byte_86).returns(17);
    fake(sym::title::record_table_top_word).returns(0xABCD);
    fake(sym::title::player_stat_get).does([](uint8_t*, MipsContext* c) { c->r2 = 100 + c->r4; });
    put16(kGs + 0x0A, (12 << 6) | 34);
    set_alpha(255);
    put16(kProcess + 0x3C, 0);
    start(sym::title::records_page_show);
    EXPECT_EQ(frames_until_handler_changes(), 43);
    EXPECT_EQ(handler(), sym::title::records_cover_fade_out);
    EXPECT_EQ(get16(kProcess + 0x3C), 255u);
    EXPECT_EQ(window_->calls().back().a[1], sym::title::records_window_keys);
    EXPECT_EQ(window_values(window_->calls().back()), cover(4, 255));
    for (uint32_t e = 0; e < 5; e++) EXPECT_EQ(alpha(e), 0u);

    struct Line {
        uint32_t slot, x, y, text;
        std::vector<uint32_t> args;
    };
    std::vector<Line> expected = {
        {0, 32, 29, sym::title::records_text_stat_total, {1, 4321}},
        {2, 32, 57, sym::title::records_text_attr_86, {1, 17}},
        {3, 32, 71, sym::title::records_text_line_3, {1}},
        {4, 2000, 85, sym::title::records_text_top_record, {1, 0xABCD}},
        {5, 32, 99, sym::title::records_text_play_time, {1, 12, 34}},
    };
    for (uint32_t i = 0; i < 7; i++)
        expected.push_back({6 + i, 32, 113 + 14 * i, sym::title::records_text_stats + 28 * i, {1, 100 + i}});
    expected.push_back({15, 0, 0, sym::title::records_text_empty, {}});
    ASSERT_EQ(compose_->count(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE(i);
        const auto& c = compose_->call(i);
        const Line& l = expected[i];
        EXPECT_EQ((std::array<uint32_t, 4>{c.a[0], c.a[1], c.a[2], c.a[3]}),
                  (std::array<uint32_t, 4>{l.slot, l.x, l.y, l.text}));
        EXPECT_EQ(std::vector<uint32_t>(c.stack.begin(), c.stack.begin() + l.args.size()), l.args);
    }
}

}  // namespace
