// The boot logo screen: the port's logo images over the game's screen, which
// edition is shown, the extras button sequence (complete, broken, held,
// repeated and timed out) with its cues and the hold on the game's first
// logo, START on the studio logo, and the end of the logo phase.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "screens_fixture.h"

namespace {

using screens_test::g_cues;
using screens_test::ScreensTest;
namespace lg = sym::logo;

constexpr uint32_t kPadPressed = sym::pad_record + 0x04;
constexpr uint32_t kStickPressed = sym::pad_record + 0x0C;

class LogoScreenTest : public ScreensTest {
protected:
    // The game's logo state words as the hook reads them.
    void logo_words(uint32_t second_visible, uint8_t first_alpha, uint8_t second_alpha) {
        put32(lg::logo_b_shown, second_visible);
        put8(lg::logo_a_alpha, first_alpha);
        put8(lg::logo_b_alpha, second_alpha);
    }
    void frame() { run(qv::hook_logo_screen); }
    // One press: a frame with the bits set (A/B as buttons, directions on
    // the stick), then a frame with nothing pressed.
    void press(uint16_t mask) {
        const bool button = (mask & 0xF000) != 0;
        put16(button ? kPadPressed : kStickPressed, mask);
        frame();
        put16(kPadPressed, 0);
        put16(kStickPressed, 0);
        frame();
    }
    // The publisher logo fully faded in and its first frame run.
    void publisher_up() {
        logo_words(0, 255, 0);
        frame();
        ASSERT_TRUE(qv::logo_sequence_state().faded_in);
    }
    // The game's first logo is held: hold phase, counter 0, fully visible.
    bool first_logo_held() const {
        return get32(lg::logo_a_phase) == 1 && get32(lg::logo_a_counter) == 0 && get8(lg::logo_a_alpha) == 255 &&
               get8(lg::logo_b_alpha) == 0;
    }
};

TEST_F(LogoScreenTest, TheCompleteSequenceUnlocksExtrasAndHoldsTheFirstLogoUntilThen) {
    publisher_up();
    EXPECT_EQ(qv::logo_sequence_state().current, "torvex-1998.png");
    for (size_t i = 0; i + 1 < qv::kExtrasButtonSequence.size(); i++) {
        SCOPED_TRACE(i);
        put32(lg::logo_a_phase, 2);  // the game moves on between frames
        put32(lg::logo_a_counter, 77);
        press(qv::kExtrasButtonSequence[i]);
        EXPECT_EQ(qv::logo_sequence_state().step, static_cast<int>(i + 1));
        EXPECT_TRUE(qv::logo_sequence_state().paused);
        EXPECT_TRUE(first_logo_held());
        EXPECT_FALSE(qv::extras_unlocked());
        // While held, the image is shown at full alpha and brightness.
        EXPECT_EQ(qv::overlay_image_view().alpha, 255);
        EXPECT_EQ(qv::overlay_image_view().brightness, 255);
    }
    press(qv::kExtrasButtonSequence.back());
    EXPECT_TRUE(qv::extras_unlocked());
    EXPECT_EQ(cue_count(3), 9);
    EXPECT_EQ(cue_count(5), 1);
    EXPECT_EQ(cue_count(4), 0);
    EXPECT_EQ(qv::overlay_request_view().flash_ms, 400);
    EXPECT_EQ(qv::logo_sequence_state().step, 0);
    EXPECT_FALSE(qv::logo_sequence_state().paused);
    // The screen runs on, and the newer editions are used for the rest of the run.
    put32(lg::logo_a_phase, 2);
    frame();
    EXPECT_EQ(get32(lg::logo_a_phase), 2u);
    EXPECT_EQ(qv::logo_sequence_state().current, "torvex-2023.png");
    EXPECT_EQ(qv::publisher_logo_name(), "torvex-2023.png");
    EXPECT_EQ(qv::studio_logo_name(), "pelk-2000.png");
    // The game's own body ran every frame.
    EXPECT_EQ(calls_of(lg::logo_screen_frame).size(), 2 * qv::kExtrasButtonSequence.size() + 2);
}

TEST_F(LogoScreenTest, BrokenRepeatedHeldAndTimedOutSequences) {
    const auto& seq = qv::kExtrasButtonSequence;
    struct Case {
        const char* what;
        std::vector<uint16_t> presses;
        int step;
        std::vector<int> cues;
        bool twice = false;  // the presses were entered once before
    };
    const Case cases[] = {
        {"a wrong press at step 5 drops to 0", {seq[0], seq[1], seq[2], seq[3], seq[4], 0x8000}, 0, {3, 3, 3, 3, 3, 4}},
        {"a wrong B restarts at step 1", {seq[0], seq[1], seq[2], seq[3], seq[4], 0x4000}, 1, {3, 3, 3, 3, 3, 4}},
        {"presses before the first mask are ignored", {0x8000, 0x0800, seq[0]}, 1, {3}},
        {"the sequence entered again", {seq.begin(), seq.end()}, 0, {3, 3, 3, 3, 3, 3, 3, 3, 3, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        publisher_up();
        if (c.twice) {
            for (uint16_t m : c.presses) press(m);
            g_cues.clear();
        }
        for (uint16_t m : c.presses) press(m);
        EXPECT_EQ(qv::logo_sequence_state().step, c.step);
        EXPECT_EQ(g_cues, c.cues);
        EXPECT_EQ(qv::extras_unlocked(), c.twice);
    }

    // A held button counts once: only bits newly set since the previous frame.
    reset_all();
    publisher_up();
    put16(kPadPressed, seq[0]);
    for (int i = 0; i < 5; i++) frame();
    EXPECT_EQ(qv::logo_sequence_state().step, 1);
    EXPECT_EQ(g_cues, std::vector<int>{3});
    put16(kPadPressed, 0);

    // 120 frames without a press drop the sequence and release the hold.
    reset_all();
    publisher_up();
    press(seq[0]);  // its release frame is the first of the 120
    for (int i = 0; i < 118; i++) frame();
    EXPECT_EQ(qv::logo_sequence_state().step, 1);
    EXPECT_TRUE(first_logo_held());
    put32(lg::logo_a_phase, 2);
    frame();
    EXPECT_EQ(qv::logo_sequence_state().step, 0);
    EXPECT_FALSE(qv::logo_sequence_state().paused);
    EXPECT_EQ(get32(lg::logo_a_phase), 2u);
}

TEST_F(LogoScreenTest, NothingCountsBeforeThePublisherLogoIsFullyFadedIn) {
    logo_words(0, 100, 0);
    put16(kPadPressed, qv::kExtrasButtonSequence[0]);
    frame();
    EXPECT_EQ(qv::logo_sequence_state().step, 0);
    EXPECT_TRUE(g_cues.empty());
    // The image is covered by black as far as the game's logo has faded in.
    EXPECT_EQ(qv::overlay_image_view().alpha, 255);
    EXPECT_EQ(qv::overlay_image_view().brightness, 100);
    // Once at full alpha, a press that is still set is new to the port.
    logo_words(0, 255, 0);
    frame();
    EXPECT_EQ(qv::logo_sequence_state().step, 1);
}

// With another file loaded over the title overlay, its code at the getter's
// address is not run: the presses come from controller 0's record.
TEST_F(LogoScreenTest, PressesAreReadWhileTheTitleOverlayIsNotLoaded) {
    load_overlay(game::sections::file_9.number, sext32(game::sections::file_9.ram));
    publisher_up();
    press(qv::kExtrasButtonSequence[0]);
    press(qv::kExtrasButtonSequence[1]);
    EXPECT_EQ(qv::logo_sequence_state().step, 2);
    EXPECT_EQ(g_cues, (std::vector<int>{3, 3}));
}

TEST_F(LogoScreenTest, StudioLogoStartEndsItAndItsFadeOutFadesTheImage) {
    publisher_up();
    logo_words(1, 0, 120);
    frame();
    EXPECT_EQ(qv::logo_sequence_state().current, "pelk-1995.png");
    EXPECT_EQ(qv::overlay_image_view().alpha, 120);
    EXPECT_NE(get32(lg::logo_b_phase), 3u);
    put16(kPadPressed, 0x1000);
    frame();
    EXPECT_EQ(get32(lg::logo_b_phase), 3u);
    // Falling alpha starts the overlay's own fade; from then on it drives the image.
    logo_words(1, 0, 90);
    frame();
    EXPECT_TRUE(qv::logo_sequence_state().out);
    EXPECT_EQ(qv::overlay_request_view().image_fade_ms, 350);
    // Another handler ends the logo phase; the fade already runs.
    qv::overlay_set_blackout(true);
    qv::logo_screen_goto(0x80123456u);
    EXPECT_FALSE(qv::logo_sequence_state().active);
    EXPECT_FALSE(qv::overlay_request_view().blackout_on);
}

TEST_F(LogoScreenTest, GotoBeginsAndEndsTheLogoPhase) {
    qv::overlay_set_blackout(true);
    qv::logo_screen_goto(lg::logo_screen_frame);
    qv::LogoSequenceView v = qv::logo_sequence_state();
    EXPECT_TRUE(v.active);
    EXPECT_EQ(v.current, "torvex-1998.png");
    EXPECT_FALSE(qv::overlay_request_view().blackout_on);
    EXPECT_EQ(qv::overlay_image_view().brightness, 0);
    EXPECT_EQ(qv::overlay_request_view().requested_path, qv::logo_image_path("torvex-1998.png"));
    // Leaving before the studio logo faded: the image fades out over 350 ms.
    qv::logo_screen_goto(0x80123456u);
    v = qv::logo_sequence_state();
    EXPECT_FALSE(v.active);
    EXPECT_TRUE(v.current.empty());
    EXPECT_EQ(qv::overlay_request_view().image_fade_ms, 350);
    // An idle phase is left alone by other handlers.
    qv::overlay_fade_out_image(0);
    qv::logo_screen_goto(0x80123456u);
    EXPECT_EQ(qv::overlay_request_view().image_fade_ms, 0);
}

TEST_F(LogoScreenTest, EditionsComeFromTheSettingAndTheImagesFromTheDataFolder) {
    EXPECT_FALSE(qv::newer_logos_wanted());
    EXPECT_FALSE(qv::logo_has_dark_background(qv::publisher_logo_name()));
    write_config("[extras]\noriginal_logos = no\n");
    reset();
    EXPECT_TRUE(qv::newer_logos_wanted());
    EXPECT_EQ(qv::publisher_logo_name(), "torvex-2023.png");
    EXPECT_EQ(qv::studio_logo_name(), "pelk-2000.png");
    EXPECT_TRUE(qv::logo_has_dark_background("torvex-2023.png"));
    EXPECT_TRUE(qv::logo_has_dark_background("pelk-2000.png"));
    EXPECT_FALSE(qv::logo_has_dark_background("pelk-1995.png"));

    // A 4 x 2 PNG in data folder/assets/logos is what the pre-selection loads.
    const auto dir = folder_.path() / "assets" / "logos";
    std::filesystem::create_directories(dir);
    std::vector<uint8_t> rgba(4 * 2 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 3] = 255;
    ASSERT_NE(stbi_write_png((dir / "torvex-2023.png").c_str(), 4, 2, 4, rgba.data(), 16), 0);
    EXPECT_EQ(qv::logo_image_path("torvex-2023.png"), (dir / "torvex-2023.png").string());

    qv::preselect_logo_image();
    EXPECT_TRUE(qv::overlay_request_view().requested_black_background);
    std::vector<uint8_t> got;
    int w = 0, h = 0;
    qv::overlay_run_pending_image_load([&](int width, int height, const uint8_t* pixels) {
        w = width, h = height;
        got.assign(pixels, pixels + width * height * 4);
        return true;
    });
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(got, rgba);
    // Preloaded, not shown.
    EXPECT_TRUE(qv::overlay_image_view().loaded);
    EXPECT_FALSE(qv::overlay_image_view().visible);
}

}  // namespace
