// The notice screen: set-up, panel, the lines by difficulty and saved games,
// and the way out.
#include "panel_fixture.h"

namespace {

using screens_test::PanelTest;

class NoticeTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        summary_ = &fake(sym::area255_difficulty_flags).returns(0);
        put8(sym::game_state + 0x17E, 8);
    }
    // The composes of slots 1 and up as (slot, y, text); all centred with argument 4.
    std::vector<std::array<uint32_t, 3>> lines() const {
        std::vector<std::array<uint32_t, 3>> out;
        for (const auto& c : compose_->calls()) {
            EXPECT_EQ(c.a[1], 2000u);
            EXPECT_EQ(c.stack[0], 4u);
            if (c.a[0] != 0) out.push_back({c.a[0], c.a[2], c.a[3]});
        }
        return out;
    }

    testkit::Fake* summary_ = nullptr;
};

TEST_F(NoticeTest, SetUpAndPanelThenWaitForTheScene) {
    auto& flag = fake(sym::battle_flag_set);
    auto& kind = fake(sym::kind_slot_spawn);
    start(sym::title::notice_setup);
    frame();
    EXPECT_EQ(flag.call().a[0], 0u);
    EXPECT_EQ(kind.call().a[0], 0x100u);
    EXPECT_EQ(window_->call(0).a[1], sym::title::notice_cover_keys);
    EXPECT_EQ(window_values(window_->call(0)), cover(8, 255));
    EXPECT_EQ(handler(), sym::title::notice_panel_setup);
    frame();
    expect_panel_pieces();
    EXPECT_EQ(palette_->count(), 9u);
    for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(get16(piece(i) + 0x28), 0x100u);
    EXPECT_EQ(window_->call(1).a[1], sym::title::notice_panel_keys);
    EXPECT_EQ(window_values(window_->call(1)), cover(8, 255));
    EXPECT_EQ(handler(), sym::title::notice_show);

    put8(sym::game_state + 0x164, 1);
    frame();
    put8(sym::game_state + 0x164, 0);
    put8(sym::game_state + 0x17E, 9);
    frame();
    EXPECT_EQ(summary_->count(), 0u);
    EXPECT_EQ(compose_->count(), 0u);
    put8(sym::game_state + 0x17E, 8);
    frame();
    EXPECT_EQ(summary_->count(), 1u);
    EXPECT_EQ(handler(), sym::title::notice_wait);
    EXPECT_EQ(window_->call(2).a[1], sym::title::notice_window_keys);
    EXPECT_EQ(window_values(window_->call(2)), cover(8, 128));
}

TEST_F(NoticeTest, LinesByDifficultyAndSavedGames) {
    using L = std::vector<std::array<uint32_t, 3>>;
    struct Case {
        uint8_t difficulty;
        uint32_t flags;
        L lines;
    };
    const Case cases[] = {
        {0, 0xF, {{1, 130, sym::title::notice_normal_line1}, {2, 150, sym::title::notice_normal_line2}}},
        {1, 0x4 | 0x10, {{1, 130, sym::title::notice_hard_line1}, {2, 150, sym::title::notice_hard_line2}}},
        {1,
         0x2,
         {{1, 110, sym::title::notice_hard_cleared_line1},
          {2, 130, sym::title::notice_hard_cleared_line2},
          {3, 150, sym::title::notice_hard_cleared_line3},
          {4, 170, sym::title::notice_hard_cleared_line4}}},
        {2, 0x2, {{1, 130, sym::title::notice_ultimate_line1}, {2, 150, sym::title::notice_ultimate_line2}}},
        {2,
         0x4,
         {{1, 120, sym::title::notice_ultimate_cleared_line1},
          {2, 150, sym::title::notice_ultimate_cleared_line2},
          {3, 170, sym::title::notice_ultimate_cleared_line3}}},
        {3, 0xF, {}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        put8(sym::game_state + 0x1D, c.difficulty);
        summary_->returns(c.flags);
        start(sym::title::notice_show);
        frame();
        EXPECT_EQ(composes_of(0), (L{{2000, 80, sym::title::notice_heading}})) << int(c.difficulty);
        EXPECT_EQ(lines(), c.lines) << int(c.difficulty) << " " << c.flags;
        EXPECT_EQ(handler(), sym::title::notice_wait);
    }
}

TEST_F(NoticeTest, WaitRequestsOnEveryConfirmAndComposesNothingMore) {
    start(sym::title::notice_wait);
    for (uint16_t b : {0x4000, 0x0F3F}) {
        press(b);
        frame();
    }
    EXPECT_EQ(request_->count(), 0u);
    for (uint16_t b : {0x8000, 0x2000, 0x1000}) {
        press(b);
        frame();
    }
    ASSERT_EQ(request_->count(), 3u);
    const auto& r = request_->call(2);
    EXPECT_EQ((std::vector<uint32_t>{r.a[0], r.a[1], r.a[2], r.a[3], r.stack[0]}),
              (std::vector<uint32_t>{23, 115, 1, 1, 0}));
    EXPECT_EQ(handler(), sym::title::notice_wait);
    EXPECT_EQ(summary_->count(), 0u);
    EXPECT_EQ(compose_->count(), 0u);
}

}  // namespace
