// The title's button codes: sequences completed, broken and repeated, the
// enable bytes from the saved games, and the reward.
#include "screen_fixture.h"

namespace {

using screens_test::ScreenTest;

// Code 0: up up down down A; code 1: L R L R START; code 2: up up Z B A.
constexpr uint16_t kCodes[3][5] = {{0x0800, 0x0800, 0x0400, 0x0400, 0x8000},
                                   {0x0020, 0x0010, 0x0020, 0x0010, 0x1000},
                                   {0x0800, 0x0800, 0x2000, 0x4000, 0x8000}};

class ButtonCodesTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (uint32_t n = 0; n < 3; n++)
            for (uint32_t k = 0; k < 5; k++) put16(sym::title::button_code_table + 10 * n + 2 * k, kCodes[n][k]);
        sound_ = &fake(sym::sound_play);
        destroy_ = &fake(sym::process_destroy);
        summary_ = &fake(sym::area255_difficulty_flags).returns(0);
        enable(1, 1);
        start(sym::title::button_code_watch);
    }
    void enable(uint8_t first, uint8_t others) {
        put8(sym::title::button_code_enable, first);
        put8(sym::title::code_unlock_b, others);
    }
    // One frame per press, each followed by a frame without a new press.
    void presses(std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) {
            press(w);
            frame();
            press(0);
            if (destroy_->count() == 0) frame();
        }
    }
    std::array<uint32_t, 3> progress() const {
        return {get8(sym::title::button_code_progress), get8(sym::title::button_code_progress + 1),
                get8(sym::title::button_code_progress + 2)};
    }
    uint32_t code_number() const { return get8(sym::game_state + 0xF7); }

    testkit::Fake *sound_ = nullptr, *summary_ = nullptr;
};

TEST_F(ButtonCodesTest, EachCompleteCodeIsStoredSoundedAndEndsTheWatch) {
    const uint32_t sounds[3] = {0x506, 0x509, 0x340};
    for (uint32_t n = 0; n < 3; n++) {
        TearDown();
        SetUp();
        presses({kCodes[n][0], kCodes[n][1], kCodes[n][2], kCodes[n][3], kCodes[n][4]});
        EXPECT_EQ(code_number(), n + 1) << n;
        ASSERT_EQ(sound_->count(), 1u) << n;
        EXPECT_EQ(sound_->call().a[0], sounds[n]);
        ASSERT_EQ(compose_->count(), 1u);
        const auto& c = compose_->call();
        EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0], c.stack[1], c.stack[2]}),
                  (std::vector<uint32_t>{15, 239, 98, sym::title::button_code_marker_text, 0, n, 0}));
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
    }
}

TEST_F(ButtonCodesTest, AnotherButtonBreaksTheCodeAndIsNotTakenAsItsStart) {
    presses({0x0020, 0x0010, 0x0020});
    EXPECT_EQ(progress()[1], 3u);
    // A wrong press restarts at 0, even though it is the code's own first press.
    presses({0x0020});
    EXPECT_EQ(progress()[1], 0u);
    presses({0x0020, 0x0010, 0x0020, 0x0010});
    EXPECT_EQ(progress()[1], 4u);
    // Two buttons in one frame match no single press.
    presses({0x1000 | 0x0020});
    EXPECT_EQ(progress()[1], 0u);
    EXPECT_EQ(sound_->count(), 0u);
    presses({0x0020, 0x0010, 0x0020, 0x0010, 0x1000});
    EXPECT_EQ(code_number(), 2u);
}

TEST_F(ButtonCodesTest, OnePressAdvancesSeveralCodes) {
    presses({0x0800, 0x0800});
    EXPECT_EQ(progress(), (std::array<uint32_t, 3>{2, 0, 2}));
    presses({0x2000});
    EXPECT_EQ(progress(), (std::array<uint32_t, 3>{0, 0, 3}));
}

TEST_F(ButtonCodesTest, ForbiddenCodeIsForgottenAndTheOthersKeepTheirProgress) {
    enable(0, 1);
    // Code 2 gets two presses in, code 0 then completes while not allowed.
    presses({0x0800, 0x0800, 0x0400, 0x0400});
    EXPECT_EQ(progress(), (std::array<uint32_t, 3>{4, 0, 0}));
    presses({0x8000});
    EXPECT_EQ(code_number(), 0u);
    EXPECT_EQ(progress()[0], 0u);
    EXPECT_EQ(sound_->count(), 0u);
    EXPECT_EQ(destroy_->count(), 0u);
    // The watch goes on, and an allowed code still completes.
    presses({0x0800, 0x0800, 0x2000});
    EXPECT_EQ(progress()[2], 3u);
    presses({0x4000, 0x8000});
    EXPECT_EQ(code_number(), 3u);
    EXPECT_EQ(sound_->call().a[0], 0x340u);
}

TEST_F(ButtonCodesTest, CompletedCodeKeepsAnsweringUntilAnotherButton) {
    presses({0x0800, 0x0800, 0x0400, 0x0400, 0x8000});
    EXPECT_EQ(progress()[0], 5u);
    // With no new press the step keeps reporting the code; another button
    // starts it over.
    press(0);
    EXPECT_EQ(call(sym::title::button_code_step, {0x100}), 1u);
    put8(sym::game_state + 0xF7, 0);
    press(0x0800);
    put8(sym::title::button_code_progress + 2, 1);
    EXPECT_EQ(call(sym::title::button_code_step, {0}), 0u);
    EXPECT_EQ(progress()[0], 0u);
    EXPECT_EQ(code_number(), 0u);
}

TEST_F(ButtonCodesTest, SetUpReadsTheSavedGames) {
    struct Case {
        uint32_t flags;
        uint8_t first, others;
        bool watches;
    };
    const Case cases[] = {{0x2, 1, 0, true}, {0x4, 0, 1, true}, {0x6, 1, 1, true}, {0x1, 0, 0, false}};
    for (const Case& c : cases) {
        put_bytes(sym::title::button_code_progress, {3, 4, 2});
        put8(sym::game_state + 0xF7, 2);
        enable(7, 7);
        summary_->returns(c.flags);
        const size_t destroyed = destroy_->count();
        start(sym::title::code_entry_init);
        frame();
        EXPECT_EQ(progress(), (std::array<uint32_t, 3>{0, 0, 0}));
        EXPECT_EQ(code_number(), 0u);
        EXPECT_EQ(get8(sym::title::button_code_enable), c.first) << c.flags;
        EXPECT_EQ(get8(sym::title::code_unlock_b), c.others) << c.flags;
        EXPECT_EQ(handler(), c.watches ? sym::title::button_code_watch : sym::title::code_entry_init);
        EXPECT_EQ(destroy_->count(), destroyed + (c.watches ? 0 : 1));
    }
    // No saved game: the enable bytes are left alone and the process ends.
    enable(1, 1);
    summary_->returns(0);
    start(sym::title::code_entry_init);
    frame();
    EXPECT_EQ(get8(sym::title::button_code_enable), 1u);
    EXPECT_EQ(handler(), sym::title::code_entry_init);
    EXPECT_EQ(destroy_->calls().back().a[0], kProcess);
}

}  // namespace
