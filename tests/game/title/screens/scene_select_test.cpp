// The scene select list: its set-up, the panel, the wait for the scene, the
// cursor and scroll, and the choice that runs an entry.
#include "panel_fixture.h"

namespace {

using screens_test::PanelTest;

class SceneSelectTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        for (uint32_t i = 0; i < 11; i++) {
            const uint32_t e = sym::title::scene_select_entries + 48 * i;
            put32(e + 0, sym::title::title_list_row_draw);
            put32(e + 4, sym::title::title_list_row_start);
            put8(e + 0x2C, static_cast<uint8_t>(10 - i));
            const uint32_t row = sym::title::scene_select_transitions + 8 * i;
            put_bytes(row, {static_cast<uint8_t>(20 + i), 0, 0x01, static_cast<uint8_t>(i), 2, 3, 4, 0});
        }
        draw_ = &fake(sym::title::title_list_row_draw);
        auto_repeat_ = &fake(sym::pad_reset_auto_repeat);
        start(sym::title::scene_select_frame);
    }

    void at(uint8_t cursor, uint8_t row, uint8_t top) {
        put8(sym::title::scene_select_cursor, cursor);
        put8(sym::title::scene_select_row, row);
        put8(sym::title::scene_select_top, top);
        put16(sym::title::scene_select_scroll, static_cast<uint16_t>(-13 * top));
    }
    std::array<uint32_t, 3> where() const {
        return {get8(sym::title::scene_select_cursor), get8(sym::title::scene_select_row),
                get8(sym::title::scene_select_top)};
    }
    int16_t scroll() const { return static_cast<int16_t>(get16(sym::title::scene_select_scroll)); }

    testkit::Fake *draw_ = nullptr, *auto_repeat_ = nullptr;
};

TEST_F(SceneSelectTest, SetUpPanelAndWaitForTheScene) {
    auto& flag = fake(sym::battle_flag_set);
    auto& kind = fake(sym::kind_slot_spawn);
    auto& repeat = fake(sym::pad_set_auto_repeat);
    put8(sym::title::scene_select_cursor, 4);
    put16(sym::title::scene_select_scroll, 0xFFF3);
    start(sym::title::title_list_init);
    frame();
    EXPECT_EQ(flag.call().a[0], 0u);
    EXPECT_EQ(kind.call().a[0], 0x100u);
    EXPECT_EQ((std::vector<uint32_t>{repeat.call().a[0], repeat.call().a[1], repeat.call().a[2], repeat.call().a[3]}),
              (std::vector<uint32_t>{0x0C000C0C, 10, 2, 0}));
    EXPECT_EQ(get8(sym::title::scene_select_cursor), 0u);
    EXPECT_EQ(scroll(), 0);
    ASSERT_EQ(window_->count(), 1u);
    EXPECT_EQ(window_->call().a[1], sym::title::scene_select_cover_keys);
    EXPECT_EQ(window_values(window_->call()), cover(8, 255));
    EXPECT_EQ(handler(), sym::title::scene_select_panel_setup);

    frame();
    expect_panel_pieces();
    // Each piece takes palette entry 13 right after it is made.
    ASSERT_EQ(palette_->count(), 9u);
    std::vector<uint32_t> order;
    for (uint32_t v : call_log())
        if (v == sym::ui_sprite_create || v == sym::process_set_palette_colors) order.push_back(v);
    for (size_t i = 0; i < order.size(); i++)
        EXPECT_EQ(order[i], i % 2 == 0 ? sym::ui_sprite_create : sym::process_set_palette_colors);
    EXPECT_EQ(palette_->call(8).a[1], 13u);
    EXPECT_EQ(palette_->call(8).a[2], 13u);
    for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(get16(piece(i) + 0x28), 0x100u);
    EXPECT_EQ(window_->call(1).a[1], sym::title::scene_select_panel_keys);
    EXPECT_EQ(window_values(window_->call(1)), cover(8, 255));
    EXPECT_EQ(handler(), sym::title::scene_select_await_scene);

    // Waits for no fade and the steady scene manager.
    put8(sym::game_state + 0x164, 1);
    put8(sym::game_state + 0x17E, 8);
    frame();
    put8(sym::game_state + 0x164, 0);
    put8(sym::game_state + 0x17E, 9);
    frame();
    EXPECT_EQ(handler(), sym::title::scene_select_await_scene);
    put8(sym::game_state + 0x17E, 8);
    frame();
    EXPECT_EQ(handler(), sym::title::scene_select_frame);
}

TEST_F(SceneSelectTest, CursorMovesWithTheStick) {
    struct Case {
        std::array<uint8_t, 3> from;
        uint16_t stick;
        std::array<uint32_t, 3> to;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0x0800, {0, 0, 0}},    // up on entry 0
        {{10, 4, 6}, 0x0400, {10, 4, 6}},  // down on entry 10
        {{3, 3, 0}, 0x0400, {4, 4, 0}},    // down within the rows
        {{4, 4, 0}, 0x0400, {5, 4, 1}},    // down past row 4 scrolls
        {{5, 0, 5}, 0x0800, {4, 0, 4}},    // up past row 0 scrolls
        {{5, 2, 3}, 0x0800, {4, 1, 3}},    // up within the rows
        {{5, 2, 3}, 0x0C00, {5, 2, 3}},    // up, then down
        {{0, 0, 0}, 0x0C00, {1, 1, 0}},    // up refused, then down
        {{5, 2, 3}, 0x0300, {5, 2, 3}},    // left and right do nothing
    };
    for (const Case& c : cases) {
        at(c.from[0], c.from[1], c.from[2]);
        stick(c.stick);
        frame();
        EXPECT_EQ(where(), c.to) << int(c.from[0]) << " " << c.stick;
        EXPECT_EQ(handler(), sym::title::scene_select_frame);
    }
}

TEST_F(SceneSelectTest, HeadingWindowAndEntryDraws) {
    at(7, 2, 5);
    frame();
    ASSERT_EQ(compose_->count(), 1u);
    EXPECT_EQ(composes_of(0), (std::vector<std::array<uint32_t, 3>>{{2000, 80, sym::title::scene_select_heading}}));
    EXPECT_EQ(compose_->call().stack[0], 4u);
    EXPECT_EQ(window_->call().a[0], 0u);
    EXPECT_EQ(window_->call().a[1], sym::title::scene_select_window_keys);
    EXPECT_EQ(window_values(window_->call()), cover(8, 128));
    ASSERT_EQ(draw_->count(), 11u);
    for (uint32_t i = 0; i < 11; i++) {
        const auto& d = draw_->call(i);
        EXPECT_EQ(d.a[0], sym::title::scene_select_entries + 48 * i);
        EXPECT_EQ(d.a[1], static_cast<uint32_t>(-65));
        EXPECT_EQ(d.a[2], i == 7 ? 2u : 6u);
    }
}

TEST_F(SceneSelectTest, ScrollTakesSevenFramesAndIgnoresInput) {
    at(4, 4, 0);
    stick(0x0400);
    frame();
    EXPECT_EQ(where(), (std::array<uint32_t, 3>{5, 4, 1}));
    EXPECT_EQ(scroll(), 0);
    // Held stick and a confirm press are ignored while the list moves.
    press(0x8000);
    std::vector<int> seen;
    for (int i = 0; i < 7; i++) {
        frame();
        seen.push_back(scroll());
        EXPECT_EQ(draw_->calls().back().a[1], static_cast<uint32_t>(seen.back()));
    }
    EXPECT_EQ(seen, (std::vector<int>{-2, -4, -6, -8, -10, -12, -13}));
    EXPECT_EQ(where(), (std::array<uint32_t, 3>{5, 4, 1}));
    EXPECT_EQ(handler(), sym::title::scene_select_frame);
    // Upward scroll back to rest.
    press(0);
    stick(0x0800);
    put8(sym::title::scene_select_row, 0);
    frame();
    EXPECT_EQ(where(), (std::array<uint32_t, 3>{4, 0, 0}));
    stick(0);
    for (int i = 0; i < 7; i++) frame();
    EXPECT_EQ(scroll(), 0);
}

TEST_F(SceneSelectTest, ChoiceRunsTheEntryAndParks) {
    for (uint8_t chosen : {0, 6}) {
        at(chosen, chosen > 4 ? 4 : chosen, chosen > 4 ? chosen - 4 : 0);
        put8(sym::game_state + 0x34D, 0x55);
        start(sym::title::scene_select_frame);
        press(0x1000);
        const size_t draws = draw_->count(), requests = request_->count();
        frame();
        // The frame that sees the press draws nothing.
        EXPECT_EQ(draw_->count(), draws);
        EXPECT_EQ(handler(), sym::title::scene_select_choose);
        frame();
        EXPECT_EQ(get8(sym::game_state + 0x34D), chosen != 0 ? 1u : 0u);
        // The entry's row is 10 - its index.
        ASSERT_EQ(request_->count(), requests + 1);
        const auto& r = request_->calls().back();
        const uint32_t row = 10u - chosen;
        EXPECT_EQ((std::vector<uint32_t>{r.a[0], r.a[1], r.a[2], r.a[3], r.stack[0]}),
                  (std::vector<uint32_t>{20 + row, 0x100u + row, 2, 3, 4}));
        EXPECT_EQ(auto_repeat_->calls().back().a[0], 0u);
        EXPECT_EQ(handler(), sym::title::func_801CACE4_11C47B4);
        frame();  // parked
        EXPECT_EQ(request_->count(), requests + 1);
    }
}

}  // namespace
