// The button prompt and the timed text screen over the real scene transition
// request: the text each shows, the buttons that lead to scene 115 and those
// that do nothing, the hand-over after 6000 frames, the time-out to scene 114
// and the request that a pending one refuses.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kSceneIndex = gs(0x04), kGameFrames = gs(0x30);
constexpr uint32_t kFadeIn = gs(0x165), kFadeOut = gs(0x166), kKind = gs(0x17C), kPending = gs(0x17D);
constexpr uint32_t kLoadMode = gs(0x180);
constexpr uint32_t kPressed = sym::pad_record + 4, kHeld = sym::pad_record + 2;

// Buttons that leave the screens, and the others.
constexpr uint16_t kLeaveButtons[] = {0x8000, 0x4000, 0x2000, 0x1000};
constexpr uint16_t kOtherButtons[] = {0x0800, 0x0400, 0x0200, 0x0100, 0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x0001};

class PromptScreensTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        compose_ = &fake(sym::text_slot_compose).records_stack(1);
        replace_ = &fake(sym::process_replace);
        fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
    }

    void run_handler(uint32_t handler) { call(handler, {kProcess, sym::process_object_list}); }
    void press(uint16_t buttons) { put16(kPressed, buttons); }
    void clear_request() {
        put8(kPending, 0);
        put8(kKind, 0);
        put16(kSceneIndex, 0);
    }
    void expect_request(uint32_t kind, uint32_t scene, uint32_t fade) {
        EXPECT_EQ(get8(kPending), 1u);
        EXPECT_EQ(get8(kKind), kind);
        EXPECT_EQ(get16(kSceneIndex), scene);
        EXPECT_EQ(get8(kFadeIn), fade);
        EXPECT_EQ(get8(kFadeOut), fade);
        EXPECT_EQ(get8(kLoadMode), 0u);
    }
    uint16_t frames() const { return get16(kProcess + 0x3C); }

    testkit::Fake* compose_ = nullptr;
    testkit::Fake* replace_ = nullptr;
};

TEST_F(PromptScreensTest, PromptTextBlinksWithBitFourOfTheGameFrames) {
    const struct {
        uint16_t game_frames;
        uint32_t text;
    } cases[] = {{0x0010, sym::button_prompt_text_on},
                 {0x0020, sym::button_prompt_text_off},
                 {0x001F, sym::button_prompt_text_on},
                 {0xFFEF, sym::button_prompt_text_off}};
    for (const auto& c : cases) {
        put16(kGameFrames, c.game_frames);
        run_handler(sym::button_prompt_handler);
        const auto& last = compose_->calls().back();
        EXPECT_EQ(last.a[0], 0u);
        EXPECT_EQ(last.a[1], 140u);
        EXPECT_EQ(last.a[2], 80u);
        EXPECT_EQ(last.a[3], c.text) << std::hex << c.game_frames;
    }
}

TEST_F(PromptScreensTest, PromptLeavesForScene115OnlyOnANewPress) {
    for (uint16_t b : kOtherButtons) {
        press(b);
        run_handler(sym::button_prompt_handler);
        EXPECT_EQ(get8(kPending), 0u) << std::hex << b;
    }
    // Held but not newly pressed.
    press(0);
    put16(kHeld, 0xF000);
    run_handler(sym::button_prompt_handler);
    EXPECT_EQ(get8(kPending), 0u);
    for (uint16_t b : kLeaveButtons) {
        clear_request();
        press(b | 0x0F00);
        run_handler(sym::button_prompt_handler);
        expect_request(2, 115, 2);
    }
    EXPECT_EQ(replace_->count(), 0u);
}

// The counter reads 6001 on the frame of the hand-over (the 6002nd), and a
// press on that frame is still requested first.
TEST_F(PromptScreensTest, PromptHandsOverAfter6000Frames) {
    for (int i = 0; i < 6001; i++) run_handler(sym::button_prompt_handler);
    EXPECT_EQ(frames(), 6001u);
    EXPECT_EQ(replace_->count(), 0u);
    press(0x1000);
    run_handler(sym::button_prompt_handler);
    ASSERT_EQ(replace_->count(), 1u);
    EXPECT_EQ(replace_->call().a[0], kProcess);
    EXPECT_EQ(replace_->call().a[1], sym::scene_handoff_descriptor);
    EXPECT_EQ(frames(), 6001u);
    expect_request(2, 115, 2);
    const auto& log = call_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), sym::process_replace);
}

TEST_F(PromptScreensTest, TimedScreenShowsItsPageOnceThenWaits) {
    run_handler(sym::timed_screen_init);
    EXPECT_EQ(get32(kProcess + 0x1C), sym::timed_screen_show);
    EXPECT_EQ(compose_->count(), 0u);
    run_handler(sym::timed_screen_show);
    ASSERT_EQ(compose_->count(), 1u);
    const auto& c = compose_->call();
    EXPECT_EQ(c.a[0], 0u);
    EXPECT_EQ(c.a[1], 2000u);
    EXPECT_EQ(c.a[2], 80u);
    EXPECT_EQ(c.a[3], sym::timed_screen_text);
    EXPECT_EQ(c.stack.at(0), 10u);
    EXPECT_EQ(get32(kProcess + 0x1C), sym::timed_screen_wait);
    run_handler(sym::timed_screen_wait);
    EXPECT_EQ(compose_->count(), 1u);
}

TEST_F(PromptScreensTest, TimedScreenTimesOutToScene114) {
    for (uint16_t b : kOtherButtons) {
        press(b);
        run_handler(sym::timed_screen_wait);
    }
    press(0);
    while (frames() < 2001) {
        run_handler(sym::timed_screen_wait);
        ASSERT_EQ(get8(kPending), 0u) << frames();
        ASSERT_EQ(get16(kSceneIndex), 115u);
    }
    run_handler(sym::timed_screen_wait);
    expect_request(6, 114, 1);
    EXPECT_EQ(frames(), 2002u);
}

TEST_F(PromptScreensTest, TimedScreenPressLeavesAtOnceAndOutlivesTheTimeOut) {
    for (uint16_t b : kLeaveButtons) {
        clear_request();
        put16(kProcess + 0x3C, 0);
        press(b);
        run_handler(sym::timed_screen_wait);
        expect_request(5, 115, 1);
        EXPECT_EQ(frames(), 1u);
    }
    // The press stands; the time-out's request is refused, but the scene
    // index reads 114 at the end of every frame from then on.
    press(0);
    put16(kProcess + 0x3C, 1990);
    for (int i = 0; i < 11; i++) run_handler(sym::timed_screen_wait);
    EXPECT_EQ(get16(kSceneIndex), 115u);
    for (int i = 0; i < 3; i++) {
        run_handler(sym::timed_screen_wait);
        EXPECT_EQ(get16(kSceneIndex), 114u);
        EXPECT_EQ(get8(kKind), 5u);
        EXPECT_EQ(get8(kFadeIn), 1u);
    }
}

}  // namespace
