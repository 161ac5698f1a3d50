// The new-game submenu and the difficulty screen: rows, wrap, the difficulty
// choice and its highlight, the notice wait and the fresh game's start.
#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace menu_test {
namespace {

namespace T = sym::title;

constexpr uint16_t kA = 0x8000, kB = 0x4000, kStart = 0x1000, kUp = 0x0800, kDown = 0x0400;
constexpr uint32_t kCentre = 2000;
constexpr uint32_t kNewGame = T::title_newgame_texts, kDiff = T::title_difficulty_texts;

class NewGameTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        child_ = &fake(sym::process_create_child).returns(0x80305000);
    }
    uint8_t row() const { return get8(T::title_submenu_cursor); }
    uint8_t difficulty() const { return get8(kGs + 0x1D); }
    // One frame with these presses, which are then released.
    void frame_with(uint16_t buttons, uint16_t directions = 0) {
        press(buttons);
        stick(directions);
        frame();
        press(0);
        stick(0);
    }
    // The three difficulty rows of a block of nine texts, highlight on `h`.
    static std::vector<Compose> rows(uint32_t block, uint32_t h) {
        std::vector<Compose> v;
        for (uint32_t r = 0; r < 3; r++) {
            v.push_back(text(1 + r, kCentre, 138 + 10 * r, block + 12 * (3 * h + r), {r == h ? 2u : 6u}));
        }
        return v;
    }

    testkit::Fake* child_ = nullptr;
};

TEST_F(NewGameTest, SubmenuOpensOnRowZero) {
    put8(T::title_submenu_cursor, 2);
    start(T::title_newgame_menu_open);
    frame();
    EXPECT_EQ(row(), 0);
    expect_composes({text(0, kCentre, 138, kNewGame), text(1, kCentre, 138, kNewGame + 0x10),
                     text(2, kCentre, 148, kNewGame + 0x1C), text(3, kCentre, 158, kNewGame + 0x28),
                     text(4, 0, 0, kNewGame + 0x34), text(5, 0, 0, kNewGame + 0x38), text(6, 0, 0, kNewGame + 0x3C)});
    EXPECT_EQ(handler(), T::title_newgame_menu);
}

TEST_F(NewGameTest, SubmenuRows) {
    struct Case {
        uint8_t from;
        uint16_t directions, buttons;
        uint8_t to;
        uint32_t handler;
        size_t children;
    };
    const Case cases[] = {
        {0, kUp, 0, 2, T::title_newgame_menu, 0},
        {2, kDown, 0, 0, T::title_newgame_menu, 0},
        {1, kUp | kDown, 0, 1, T::title_newgame_menu, 0},
        {0, 0, kA, 0, T::title_newgame_notice_open, 1},
        {1, 0, kStart, 1, T::title_difficulty_open, 0},
        {2, 0, kA, 2, T::title_menu_reopen, 0},
        {1, 0, kB, 1, T::title_menu_reopen, 0},
        {1, kDown, kA, 2, T::title_menu_reopen, 0},  // the cursor moves before Confirm acts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << int(c.from) << " buttons " << c.buttons);
        start(T::title_newgame_menu);
        put8(T::title_submenu_cursor, c.from);
        const size_t composes = compose_->count(), children = child_->count();
        frame_with(c.buttons, c.directions);
        EXPECT_EQ(row(), c.to);
        expect_composes({text(0, kCentre, 138 + 10 * c.to, kNewGame + 0x40)}, composes);
        EXPECT_EQ(handler(), c.handler);
        ASSERT_EQ(child_->count() - children, c.children);
        if (c.children) {
            EXPECT_EQ(child_->calls().back().a[0], kProcess);
            EXPECT_EQ(child_->calls().back().a[1], sym::engine_child_descriptor_d);
        }
    }
}

TEST_F(NewGameTest, DifficultyScreenOpensOnTheCurrentDifficulty) {
    struct Case {
        uint8_t difficulty;
        uint8_t row;  // 9: no row composed, the cursor kept
    };
    const Case cases[] = {{2, 0}, {1, 1}, {0, 2}, {7, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.difficulty));
        put8(kGs + 0x1D, c.difficulty);
        put8(T::title_submenu_cursor, 3);
        start(T::title_difficulty_open);
        const size_t composes = compose_->count();
        frame();
        std::vector<Compose> expected = c.row == 9 ? std::vector<Compose>{} : rows(kDiff, c.row);
        const uint32_t cursor = c.row == 9 ? 3 : c.row;
        EXPECT_EQ(row(), cursor);
        expected.push_back(text(0, kCentre, 138 + 10 * cursor, kDiff + 0x6C));
        expected.push_back(text(4, kCentre, 168, kDiff + 0x78));
        expected.push_back(text(5, 0, 0, kDiff + 0x84));
        expected.push_back(text(6, 0, 0, kDiff + 0x88));
        expect_composes(expected, composes);
        EXPECT_EQ(handler(), T::title_difficulty_menu);
    }
}

TEST_F(NewGameTest, DifficultySelection) {
    put8(kGs + 0x1D, 0);
    start(T::title_difficulty_open);
    frame();
    EXPECT_EQ(row(), 2);

    // Up twice and choose: the hardest setting, highlighted, screen kept.
    frame_with(0, kUp);
    frame_with(0, kUp);
    EXPECT_EQ(row(), 0);
    size_t composes = compose_->count();
    frame_with(kA);
    EXPECT_EQ(difficulty(), 2);
    std::vector<Compose> expected{text(0, kCentre, 138, kDiff + 0x8C)};
    for (const Compose& c : rows(kDiff + 0x98, 0)) expected.push_back(c);
    expect_composes(expected, composes);
    EXPECT_EQ(handler(), T::title_difficulty_menu);

    struct Case {
        uint16_t directions;
        uint8_t row, difficulty;
    };
    const Case cases[] = {{kDown, 1, 1}, {kDown, 2, 0}, {kUp, 1, 1}};
    for (const Case& c : cases) {
        frame_with(0, c.directions);
        composes = compose_->count();
        frame_with(kStart);
        EXPECT_EQ(row(), c.row);
        EXPECT_EQ(difficulty(), c.difficulty);
        expect_composes(rows(kDiff + 0x98, c.row), composes + 1);
        EXPECT_EQ(handler(), T::title_difficulty_menu);
    }

    // The back row, reached by wrapping up from row 0, returns to the submenu,
    // which opens on row 0 again; the choice stays.
    put8(T::title_submenu_cursor, 0);
    frame_with(0, kUp);
    EXPECT_EQ(row(), 3);
    frame_with(kA);
    EXPECT_EQ(handler(), T::title_newgame_menu_open);
    EXPECT_EQ(difficulty(), 1);
    frame();
    EXPECT_EQ(row(), 0);

    // Back leaves as well; down from the back row wraps to row 0.
    start(T::title_difficulty_menu);
    put8(T::title_submenu_cursor, 3);
    frame_with(kB, kDown);
    EXPECT_EQ(row(), 0);
    EXPECT_EQ(handler(), T::title_newgame_menu_open);
    EXPECT_EQ(difficulty(), 1);
}

TEST_F(NewGameTest, NoticeThenAFreshGameStarts) {
    auto& open = fake(sym::save_message_open);
    uint32_t done = 0;
    fake(sym::save_message_done).does([&](uint8_t*, MipsContext* c) { c->r2 = done; });
    const uint32_t resets[] = {sym::event_flags_b_clear_all, sym::event_flags_c_clear_all, sym::event_flags_clear_all,
                               sym::actor_records_clear,     sym::state_byte_16_put,       T::title_settings_reset,
                               sym::player_template_load,    sym::pad_reset_auto_repeat};
    for (uint32_t f : resets) fake(f);
    start(T::title_newgame_notice_open);
    frame();
    EXPECT_EQ(open.count(), 1u);
    EXPECT_EQ(handler(), T::title_newgame_notice_wait);
    for (int f = 0; f < 5; f++) frame();
    EXPECT_EQ(handler(), T::title_newgame_notice_wait);
    done = 1;
    frame();
    EXPECT_EQ(handler(), T::title_newgame_start);

    const uint16_t words[] = {0x02, 0x04, 0x0A, 0x0C, 0x3A2, 0xEF2};
    for (uint16_t w : words) put16(kGs + w, 0x5555);
    put8(kGs + 0x1D, 2);
    const size_t log = call_log().size();
    frame();
    EXPECT_EQ(get16(kGs + 0x02), 1);
    EXPECT_EQ(get16(kGs + 0x04), 260);
    for (uint16_t w : {0x0A, 0x0C, 0x3A2, 0xEF2}) EXPECT_EQ(get16(kGs + w), 0) << w;
    EXPECT_EQ(difficulty(), 2);
    EXPECT_EQ(requests(), (std::vector<std::array<uint32_t, 5>>{{21, 260, 0, 1, 0}}));
    const std::vector<uint32_t> calls(call_log().begin() + log, call_log().end());
    EXPECT_EQ(calls,
              (std::vector<uint32_t>{sym::pad_reset_auto_repeat, sym::sound_play, sym::func_8012FE50_1028620,
                                     sym::event_flags_b_clear_all, sym::event_flags_c_clear_all,
                                     sym::event_flags_clear_all, sym::actor_records_clear, sym::state_byte_16_put,
                                     T::title_settings_reset, sym::player_template_load, sym::process_goto}));
    EXPECT_EQ(sound_->call().a[0], 8u);
    EXPECT_EQ(handler(), T::func_801C3CD0_11BD7A0);
}

TEST_F(NewGameTest, MainMenuRowZeroClearsTheChosenDifficulty) {
    fake(T::title_demo_start);
    put8(kGs + 0x1D, 0);
    put8(T::title_menu_cursor, 0);
    // Main menu -> new game -> difficulty -> the middle row -> back.
    start(T::func_801C1DB8_11BB888);
    timer(500);
    frame_with(kA);
    frame();
    frame_with(0, kDown);
    frame_with(kA);
    EXPECT_EQ(handler(), T::title_difficulty_open);
    frame();
    frame_with(0, kUp);
    frame_with(kA);
    EXPECT_EQ(difficulty(), 1);
    frame_with(kB);
    frame();
    EXPECT_EQ(handler(), T::title_newgame_menu);
    frame_with(kB);
    EXPECT_EQ(handler(), T::title_menu_reopen);
    frame();
    EXPECT_EQ(difficulty(), 1);
    // Row 0 again: back to difficulty 0.
    frame_with(kA);
    EXPECT_EQ(handler(), T::title_newgame_menu_open);
    EXPECT_EQ(difficulty(), 0);
}

}  // namespace
}  // namespace menu_test
