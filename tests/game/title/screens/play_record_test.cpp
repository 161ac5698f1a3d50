// The play record screen: the blue panel, the play time shown, leaving on its
// own or through the question, the companion's screen and the save screen.
#include "panel_fixture.h"
#include "sym/companion.h"

namespace {

using screens_test::PanelTest;

class PlayRecordTest : public PanelTest {
protected:
    static constexpr uint32_t kSlots = 0x80340000;

    void SetUp() override {
        PanelTest::SetUp();
        fake_save_screen();
        start_ = &fake(sym::companion::host_process_spawn).returns(1);
        done_ = &fake(sym::companion::host_process_absent).returns(0);
        for (uint32_t i = 0; i < 9; i++) {
            put32(piece(i) + 0x30, kSlots + 0x50 * i);
            put8(piece(i) + 0x22, 1);
        }
        // The run's record block, with the byte on either side of it.
        for (uint32_t a = sym::player_attributes + 0x13B; a <= sym::player_attributes + 0x164; a++) put8(a, 0x5A);
        put8(sym::player_attributes + 0x153, 0);
        put32(sym::player_attributes + 0x160, 0);
        put32(kProcess + 0xAC, 0);
        put8(kProcess + 0x90, 0);
    }
    void show_panel() {
        for (uint32_t i = 0; i < 9; i++) put32(kObjects + 4 * i, piece(i));
    }
    std::vector<uint32_t> visible() const {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < 9; i++) v.push_back(get8(piece(i) + 0x22));
        return v;
    }
    // The format arguments of the last compose of a slot.
    std::vector<uint32_t> last_args(uint32_t slot, size_t n) const {
        for (auto it = compose_->calls().rbegin(); it != compose_->calls().rend(); ++it)
            if (it->a[0] == slot) return std::vector<uint32_t>(it->stack.begin(), it->stack.begin() + n);
        return {};
    }

    testkit::Fake *start_ = nullptr, *done_ = nullptr;
};

TEST_F(PlayRecordTest, SetUpBuildsTheBluePanel) {
    auto& flag = fake(sym::battle_flag_set);
    auto& kind = fake(sym::kind_slot_spawn);
    auto& list = fake(sym::process_list_objects).returns(9);
    put8(kProcess + 0x90, 1);
    put32(kProcess + 0xAC, 77);
    for (uint32_t i = 0; i < 9; i++) put32(piece(i) + 0x30, kSlots + 0x50 * i);
    start(sym::title::play_record_setup);
    frame();
    EXPECT_EQ(flag.call().a[0], 0u);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], sym::engine_child_descriptor_a);
    ASSERT_EQ(kind.count(), 2u);
    EXPECT_EQ(kind.call(0).a[0], 0x80u);
    EXPECT_EQ(kind.call(1).a[0], 0x100u);
    EXPECT_EQ(get8(kProcess + 0x90), 0u);
    EXPECT_EQ(get32(kProcess + 0xAC), 0u);
    expect_panel_pieces();
    EXPECT_EQ(palette_->count(), 0u);
    EXPECT_EQ(list.call().a[0], kProcess);
    for (uint32_t i = 0; i < 9; i++) {
        EXPECT_EQ(get16(piece(i) + 0x28), 0x100u);
        EXPECT_EQ(get_bytes(kSlots + 0x50 * i + 8, 8), (std::vector<uint8_t>{0, 0, 128, 255, 0, 0, 128, 255}));
    }
    EXPECT_EQ(window_->count(), 0u);
    EXPECT_EQ(handler(), sym::title::play_record_frame);
}

TEST_F(PlayRecordTest, PlayTimeDifficultyAndCount) {
    struct Case {
        uint32_t frames;
        uint8_t difficulty;
        uint32_t hours, minutes, seconds;
        uint32_t text;
        std::vector<uint32_t> difficulty_args;
    };
    const uint32_t h = 108000, m = 1800, s = 30;
    const Case cases[] = {
        {0, 0, 0, 0, 0, sym::title::play_record_normal_text, {2, 2, 0}},
        {3 * h + 59 * m + 59 * s + 29, 1, 3, 59, 59, sym::title::play_record_hard_text, {2, 4, 0}},
        {99 * h + 7 * m, 2, 99, 7, 0, sym::title::play_record_other_text, {2, 1, 0}},
        {100 * h + 12 * m + 34 * s, 2, 99, 12, 34, sym::title::play_record_other_text, {2, 1, 0}},
        {255 * h + 1 * m + 2 * s, 7, 99, 1, 2, sym::title::play_record_other_text, {2, 1, 0}},
    };
    put8(sym::player_attributes + 0x15E, 42);
    start(sym::title::play_record_frame);
    for (const Case& c : cases) {
        put32(sym::player_attributes + 0x160, c.frames);
        put8(sym::game_state + 0x1D, c.difficulty);
        put32(kProcess + 0xAC, 0);
        frame();
        EXPECT_EQ(last_args(1, 9), (std::vector<uint32_t>{2, 2, c.hours, 0, 2, c.minutes, 0, 2, c.seconds}))
            << c.frames;
        EXPECT_EQ(last_args(4, 3), c.difficulty_args);
        EXPECT_EQ(composes_of(4).back(), (std::array<uint32_t, 3>{80, 100, c.text}));
    }
    EXPECT_EQ(composes_of(0).back(), (std::array<uint32_t, 3>{80, 70, sym::title::play_record_heading}));
    EXPECT_EQ(last_args(0, 1), (std::vector<uint32_t>{2}));
    EXPECT_EQ(composes_of(1).back(), (std::array<uint32_t, 3>{80, 116, sym::title::play_record_time_text}));
    EXPECT_EQ(composes_of(2).back(), (std::array<uint32_t, 3>{80, 132, sym::title::play_record_count_text}));
    EXPECT_EQ(last_args(2, 3), (std::vector<uint32_t>{2, 2, 42}));
    // Without the record flag there is no question.
    EXPECT_TRUE(composes_of(3).empty());
}

TEST_F(PlayRecordTest, WithoutTheFlagLeavesAfterItsTimeOrOnBAndClearsTheRun) {
    start(sym::title::play_record_frame);
    press(0x8000);  // A does nothing here
    int frames = 0;
    while (handler() == sym::title::play_record_frame && frames < 400) {
        frame();
        frames++;
    }
    EXPECT_EQ(frames, 302);
    EXPECT_EQ(get32(kProcess + 0xAC), 302u);
    frame();  // leave
    EXPECT_EQ(handler(), sym::title::play_record_finish);
    EXPECT_EQ(child_->count(), 0u);
    frame();  // finish
    for (uint32_t a = sym::player_attributes + 0x13C; a <= sym::player_attributes + 0x163; a++) EXPECT_EQ(get8(a), 0u);
    EXPECT_EQ(get8(sym::player_attributes + 0x13B), 0x5Au);
    EXPECT_EQ(get8(sym::player_attributes + 0x164), 0x5Au);
    ASSERT_EQ(request_->count(), 1u);
    const auto& r = request_->call();
    EXPECT_EQ((std::vector<uint32_t>{r.a[0], r.a[1], r.a[2], r.a[3], r.stack[0]}),
              (std::vector<uint32_t>{14, 115, 1, 1, 0}));
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(save_open_->count(), 0u);

    put32(kProcess + 0xAC, 5);
    start(sym::title::play_record_frame);
    press(0x4000);
    frame();
    EXPECT_EQ(handler(), sym::title::play_record_leave);
}

TEST_F(PlayRecordTest, QuestionCursorAndTheCompanionsScreen) {
    show_panel();
    put8(sym::player_attributes + 0x153, 1);
    start(sym::title::play_record_frame);
    press(0x4000);  // B does nothing here
    frame();
    EXPECT_EQ(handler(), sym::title::play_record_frame);
    EXPECT_EQ(composes_of(3).back(), (std::array<uint32_t, 3>{104, 200, sym::title::play_record_question}));
    EXPECT_EQ(last_args(3, 4), (std::vector<uint32_t>{1, 0, 0, 3}));

    // Right moves the cursor; the question shows it in the next frame.
    press(0);
    put16(sym::game_state + 0xA8, 0x0100);
    frame();
    EXPECT_EQ(get8(kProcess + 0x90), 1u);
    EXPECT_EQ(last_args(3, 4), (std::vector<uint32_t>{1, 0, 0, 3}));
    // Both directions: left wins.
    put16(sym::game_state + 0xA8, 0x0300);
    frame();
    EXPECT_EQ(get8(kProcess + 0x90), 0u);
    EXPECT_EQ(last_args(3, 4), (std::vector<uint32_t>{0, 3, 1, 0}));
    put16(sym::game_state + 0xA8, 0x0100);
    frame();

    // A on the second answer: texts cleared, panel hidden, companion started.
    put16(sym::game_state + 0xA8, 0);
    press(0x8000);
    const size_t before = compose_->count();
    frame();
    ASSERT_EQ(compose_->count(), before + 4 + 1 + 5);
    for (uint32_t i = 0; i < 5; i++) {
        const auto& c = compose_->call(before + 5 + i);
        EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3]}),
                  (std::vector<uint32_t>{i, 0, 0, sym::title::play_record_empty_texts + 4 * i}));
    }
    EXPECT_EQ(visible(), std::vector<uint32_t>(9, 0));
    EXPECT_EQ(start_->count(), 1u);
    EXPECT_EQ(handler(), sym::title::play_record_await_companion);

    press(0);
    frame();
    frame();
    EXPECT_EQ(handler(), sym::title::play_record_await_companion);
    done_->returns(1);
    frame();
    EXPECT_EQ(visible(), std::vector<uint32_t>(9, 1));
    EXPECT_EQ(handler(), sym::title::play_record_frame);
    EXPECT_EQ(get8(kProcess + 0x90), 1u);

    // Back on the first answer: the save screen, then the end.
    put16(sym::game_state + 0xA8, 0x0200);
    press(0x8000);
    frame();
    EXPECT_EQ(handler(), sym::title::play_record_leave);
    frame();
    EXPECT_EQ(child_->call().a[1], sym::engine_child_descriptor_d);
    EXPECT_EQ(handler(), sym::title::play_record_save_prepare);
    frame();
    EXPECT_EQ(reset_->count(), 1u);
    EXPECT_EQ(save_reset_->count(), 1u);
    EXPECT_EQ(window_->call().a[0], 8u);
    EXPECT_EQ(window_->call().a[1], sym::title::play_record_window_keys);
    EXPECT_EQ(window_values(window_->call()), cover(8, 128));
    EXPECT_EQ(get8(sym::game_state), 1u);
    frame();
    frame();
    EXPECT_EQ(handler(), sym::title::play_record_save_await);
    EXPECT_EQ(visible(), std::vector<uint32_t>(9, 1));
    save_open_->returns(1);
    frame();
    EXPECT_EQ(reset_->count(), 2u);
    EXPECT_EQ(visible(), std::vector<uint32_t>(9, 0));
    EXPECT_EQ(handler(), sym::title::play_record_finish);
    frame();
    EXPECT_EQ(get8(sym::player_attributes + 0x153), 0u);
    EXPECT_EQ(request_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

}  // namespace
