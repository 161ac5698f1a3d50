// The overlay's state as the draw hook steps it, on a hand-driven clock: the
// shared list and its fade, the image requests and load, the image fade, the
// flash, the blackout and the hold deadline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qv/overlay.h"
#include "qv/overlay/state.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace qv {
namespace {

uint64_t g_now = 0;
uint64_t fake_clock() { return g_now; }

class OverlayStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 1000;
        overlay_set_clock_for_tests(&fake_clock);
        overlay_reset_for_tests();
        dir =
            std::filesystem::temp_directory_path() / ("qv_overlay_state_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        overlay_reset_for_tests();
        overlay_set_clock_for_tests(nullptr);
        std::filesystem::remove_all(dir);
    }

    // A w x h PNG of one colour.
    std::string png(const std::string& name, int w, int h) {
        const std::string path = (dir / name).string();
        std::vector<uint8_t> rgba(size_t(w) * h * 4, 0x80);
        EXPECT_NE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4), 0);
        return path;
    }

    // Runs a pending load with a texture maker that counts its calls.
    void run_load(bool make_succeeds = true) {
        overlay_run_pending_image_load([&](int w, int h, const uint8_t*) {
            ++made;
            made_w = w;
            made_h = h;
            return make_succeeds;
        });
    }

    std::filesystem::path dir;
    int made = 0;
    int made_w = 0;
    int made_h = 0;
};

OverlayDrawList sample_list() {
    OverlayDrawList l;
    l.active = true;
    l.rects.push_back({10, 20, 30, 40, 0xFF0000FFu});
    l.texts.push_back({5, 6, 1, 1, 0xFFFFFFFFu, "Hola", 1});
    l.ttf_texts.push_back({7, 8, 0.5f, 0, 0, 0, 0x80FFFFFFu, "ttf"});
    return l;
}

TEST_F(OverlayStateTest, PublishReplacesTheSharedListWholeAndEmptiesTheCaller) {
    OverlayDrawList first = sample_list();
    first.publish();
    EXPECT_FALSE(first.active);
    EXPECT_TRUE(first.rects.empty() && first.texts.empty() && first.ttf_texts.empty());

    OverlayDrawList second;
    second.active = true;
    second.rects.push_back({1, 2, 3, 4, 0xFF00FF00u});
    second.publish();
    const OverlayDrawList shared = overlay_copy_shared_list();
    ASSERT_TRUE(shared.active);
    ASSERT_EQ(shared.rects.size(), 1u);
    EXPECT_EQ(shared.rects[0].colour, 0xFF00FF00u);
    EXPECT_TRUE(shared.texts.empty());

    OverlayDrawList{}.publish();
    EXPECT_FALSE(overlay_copy_shared_list().active);
}

TEST_F(OverlayStateTest, ListFadeScalesTextAlphasOnlyAndClearsTheSharedListAtItsEnd) {
    sample_list().publish();
    overlay_fade_out_list(1000);
    g_now += 500;
    OverlayDrawList copy = overlay_copy_shared_list();
    overlay_step_list_fade(copy);
    // b = 255 - 500 * 255 / 1000 = 128.
    EXPECT_EQ(copy.texts[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(copy.ttf_texts[0].colour, (0x80u * 128 / 255) << 24 | 0xFFFFFFu);
    EXPECT_EQ(copy.rects[0].colour, 0xFF0000FFu);
    EXPECT_TRUE(overlay_copy_shared_list().active) << "the shared list keeps its colours";

    g_now += 500;
    copy = overlay_copy_shared_list();
    overlay_step_list_fade(copy);
    EXPECT_FALSE(copy.active);
    EXPECT_TRUE(copy.rects.empty());
    EXPECT_FALSE(overlay_copy_shared_list().active) << "cleared even though nobody published";
    EXPECT_EQ(overlay_request_view().list_fade_ms, 0);

    // A list published after the fade ended is drawn as it is.
    sample_list().publish();
    copy = overlay_copy_shared_list();
    overlay_step_list_fade(copy);
    EXPECT_EQ(copy.texts[0].colour, 0xFFFFFFFFu);

    overlay_fade_out_list(0);
    overlay_fade_out_list(-5);
    EXPECT_EQ(overlay_request_view().list_fade_ms, 0);
}

TEST_F(OverlayStateTest, ImageFadeDarkensThenHidesAndRestoresTheBrightness) {
    const std::string path = png("logo.png", 4, 2);
    overlay_show_image(path, true);
    run_load();
    ASSERT_TRUE(overlay_image_view().visible);

    overlay_fade_out_image(350);
    g_now += 175;
    overlay_step_image_fade();
    EXPECT_EQ(overlay_image_view().brightness, 128);  // 255 - 175 * 255 / 350
    EXPECT_TRUE(overlay_image_view().visible);
    g_now += 175;
    overlay_step_image_fade();
    EXPECT_FALSE(overlay_image_view().visible);
    EXPECT_EQ(overlay_image_view().brightness, 255);
    EXPECT_TRUE(overlay_image_view().loaded) << "hiding keeps the texture";

    // A fade starts from the brightness in force.
    overlay_show_image(path, true);
    overlay_set_image_alpha(255, 100);
    overlay_fade_out_image(100);
    g_now += 50;
    overlay_step_image_fade();
    EXPECT_EQ(overlay_image_view().brightness, 50);

    // Showing stops the fade where it is; ms <= 0 hides at once.
    overlay_show_image(path, true);
    g_now += 500;
    overlay_step_image_fade();
    EXPECT_TRUE(overlay_image_view().visible);
    EXPECT_EQ(overlay_image_view().brightness, 50);
    overlay_fade_out_image(0);
    EXPECT_FALSE(overlay_image_view().visible);
    EXPECT_EQ(made, 1);
}

TEST_F(OverlayStateTest, ImageAlphaAndBrightnessAreClamped) {
    const struct {
        int alpha, brightness, want_alpha, want_brightness;
    } cases[] = {{300, -5, 255, 0}, {-1, 256, 0, 255}, {17, 200, 17, 200}};
    for (const auto& c : cases) {
        overlay_set_image_alpha(c.alpha, c.brightness);
        EXPECT_EQ(overlay_image_view().alpha, c.want_alpha) << c.alpha;
        EXPECT_EQ(overlay_image_view().brightness, c.want_brightness) << c.brightness;
    }
}

TEST_F(OverlayStateTest, FlashFadesOverItsDurationOfAtLeastOneMillisecond) {
    EXPECT_EQ(overlay_flash_alpha(), 0);
    overlay_flash(0);
    EXPECT_EQ(overlay_request_view().flash_ms, 1);
    EXPECT_EQ(overlay_flash_alpha(), 255);
    g_now += 1;
    EXPECT_EQ(overlay_flash_alpha(), 0);

    overlay_flash(200);
    g_now += 100;
    EXPECT_EQ(overlay_flash_alpha(), 255 - 100 * 255 / 200);
    g_now += 100;
    EXPECT_EQ(overlay_flash_alpha(), 0);
}

TEST_F(OverlayStateTest, BlackoutKeepsItsFirstStartAndEndsAfterThirtySeconds) {
    EXPECT_FALSE(overlay_blackout_live());
    overlay_set_blackout(true);
    const uint64_t start = g_now;
    g_now += 10000;
    overlay_set_blackout(true);
    EXPECT_EQ(overlay_request_view().blackout_start, start);
    g_now = start + 29999;
    EXPECT_TRUE(overlay_blackout_live());
    g_now = start + 30000;
    EXPECT_FALSE(overlay_blackout_live());
    EXPECT_TRUE(overlay_request_view().blackout_on) << "the flag stays on";

    overlay_set_blackout(false);
    overlay_set_blackout(true);
    EXPECT_TRUE(overlay_blackout_live()) << "turning it on again starts it again";
}

TEST_F(OverlayStateTest, HoldDeadlineCountsDownToZero) {
    EXPECT_EQ(overlay_hold_remaining_ms(), 0u);
    overlay_hold_for(500);
    EXPECT_EQ(overlay_hold_remaining_ms(), 500u);
    g_now += 200;
    EXPECT_EQ(overlay_hold_remaining_ms(), 300u);
    g_now += 400;
    EXPECT_EQ(overlay_hold_remaining_ms(), 0u);
}

TEST_F(OverlayStateTest, PreloadThenShowUsesTheLoadedImageWithoutReadingAgain) {
    const std::string path = png("a.png", 6, 3);
    overlay_preload_image(path, false);
    EXPECT_TRUE(overlay_request_view().load_pending);
    EXPECT_FALSE(overlay_request_view().show_when_loaded);

    ::testing::internal::CaptureStderr();
    run_load();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[overlay] imagen cargada (preload): 6x3 (" + path + ")"), std::string::npos) << log;
    EXPECT_EQ(made, 1);
    EXPECT_EQ(made_w, 6);
    EXPECT_EQ(made_h, 3);
    OverlayImageView v = overlay_image_view();
    EXPECT_TRUE(v.loaded);
    EXPECT_FALSE(v.visible);
    EXPECT_FALSE(overlay_request_view().loading);

    // The same path again: shown at once with the new background flag.
    overlay_show_image(path, true);
    EXPECT_FALSE(overlay_request_view().load_pending);
    v = overlay_image_view();
    EXPECT_TRUE(v.visible);
    EXPECT_TRUE(v.black_background);
    run_load();
    EXPECT_EQ(made, 1);
}

TEST_F(OverlayStateTest, ShowLoadsAndShowsWithTheSizeAndLogLine) {
    const std::string path = png("b.png", 2, 5);
    overlay_show_image(path, true);
    EXPECT_FALSE(overlay_image_view().visible) << "nothing is shown before the load";
    ::testing::internal::CaptureStderr();
    run_load();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[overlay] imagen cargada: 2x5 (" + path + ")"), std::string::npos) << log;
    const OverlayImageView v = overlay_image_view();
    EXPECT_TRUE(v.visible);
    EXPECT_TRUE(v.black_background);
    EXPECT_EQ(v.width, 2);
    EXPECT_EQ(v.height, 5);
    EXPECT_EQ(overlay_request_view().loaded_path, path);
}

TEST_F(OverlayStateTest, PreloadOfAPendingPathChangesOnlyTheBackgroundFlag) {
    const std::string path = png("c.png", 1, 1);
    overlay_show_image(path, false);
    overlay_preload_image(path, true);
    const OverlayRequestView r = overlay_request_view();
    EXPECT_TRUE(r.load_pending);
    EXPECT_TRUE(r.show_when_loaded) << "the pending show is kept";
    EXPECT_TRUE(r.requested_black_background);
    run_load();
    EXPECT_TRUE(overlay_image_view().visible);
    EXPECT_TRUE(overlay_image_view().black_background);

    // Another path replaces the request.
    const std::string other = png("d.png", 1, 1);
    overlay_preload_image(other, false);
    EXPECT_EQ(overlay_request_view().requested_path, other);
    EXPECT_FALSE(overlay_request_view().show_when_loaded);
}

TEST_F(OverlayStateTest, FailedLoadsLeaveTheShownImageAsItWas) {
    const std::string good = png("good.png", 3, 3);
    overlay_show_image(good, false);
    run_load();
    ASSERT_EQ(made, 1);

    const std::string missing = (dir / "missing.png").string();
    overlay_show_image(missing, false);
    ::testing::internal::CaptureStderr();
    run_load();
    run_load();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string line = "[overlay] no se pudo abrir la imagen: " + missing + "\n";
    EXPECT_EQ(log, line) << "logged once per request";

    const std::string empty = (dir / "empty.png").string();
    std::ofstream(empty).close();
    const std::string garbage = (dir / "garbage.png").string();
    std::ofstream(garbage) << "not a picture at all";
    for (const std::string& path : {empty, garbage}) {
        overlay_show_image(path, false);
        ::testing::internal::CaptureStderr();
        run_load();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << path;
        EXPECT_FALSE(overlay_request_view().loading);
    }
    // A texture that cannot be made counts as a failed load too.
    overlay_show_image(png("e.png", 2, 2), false);
    run_load(false);

    EXPECT_EQ(made, 2);
    const OverlayImageView v = overlay_image_view();
    EXPECT_TRUE(v.loaded);
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.width, 3);
    EXPECT_EQ(overlay_request_view().loaded_path, good);
}

TEST_F(OverlayStateTest, EnabledUnlessTheSwitchStartsWithZero) {
    const struct {
        const char* value;
        bool enabled;
    } cases[] = {{nullptr, true}, {"", true}, {"1", true}, {"yes", true}, {"0", false}, {"0x", false}};
    for (const auto& c : cases) {
        if (c.value != nullptr) {
            ::setenv("QV_OVERLAY", c.value, 1);
        } else {
            ::unsetenv("QV_OVERLAY");
        }
        overlay_read_enabled_switch();
        EXPECT_EQ(overlay_enabled(), c.enabled) << (c.value ? c.value : "(unset)");
    }
    ::unsetenv("QV_OVERLAY");
}

}  // namespace
}  // namespace qv
