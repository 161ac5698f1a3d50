// The game window on the shared virtual X server: its size, position and
// style from [video], and the geometry remembered when the program closes.
// Skipped without DISPLAY (CI runs the suite under xvfb-run).
#include <SDL.h>

#include <chrono>
#include <thread>

#include "hostos/runtime.h"
#include "settings_fixture.h"

namespace {

using settingstest::SettingsFixture;

class GameWindowTest : public SettingsFixture {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: window tests run under xvfb-run";
        SettingsFixture::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_DisplayMode mode;
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0) << SDL_GetError();
        desktop_w = mode.w;
        desktop_h = mode.h;
    }
    void TearDown() override {
        if (SDL_Window* w = qv::game_window()) SDL_DestroyWindow(w);
        qv::set_game_window(nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SettingsFixture::TearDown();
    }

    // The X server applies moves and resizes on its own time.
    static void settle(SDL_Window* window, int w, int h, int x, int y) {
        for (int i = 0; i < 200; i++) {
            SDL_PumpEvents();
            int cw = 0, ch = 0, cx = 0, cy = 0;
            SDL_GetWindowSize(window, &cw, &ch);
            SDL_GetWindowPosition(window, &cx, &cy);
            if (cw == w && ch == h && cx == x && cy == y) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    int desktop_w = 0, desktop_h = 0;
};

TEST_F(GameWindowTest, AWindowedWindowOfTheResolutionCentred) {
    write("[video]\nwm = windowed\nres = 640x480\n");
    SDL_Window* window = qv::open_game_window();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    EXPECT_EQ(qv::game_window(), window);
    const int x = (desktop_w - 640) / 2, y = (desktop_h - 480) / 2;
    settle(window, 640, 480, x, y);
    int w = 0, h = 0, px = 0, py = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowPosition(window, &px, &py);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(px, x);
    EXPECT_EQ(py, y);
    const uint32_t flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_FALSE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(window)), "Quorvale");
}

TEST_F(GameWindowTest, ABorderlessWindowCoversTheDesktop) {
    write("[video]\nwm = fullscreen\nres = 640x480\n");
    SDL_Window* window = qv::open_game_window();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    settle(window, desktop_w, desktop_h, 0, 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, desktop_w);
    EXPECT_EQ(h, desktop_h);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);
    // Closing in full-screen mode remembers nothing.
    qv::remember_window_geometry();
    EXPECT_EQ(text(), "[video]\nwm = fullscreen\nres = 640x480\n");
}

TEST_F(GameWindowTest, TheGeometryIsRememberedOnCloseAndReopened) {
    write("[video]\nwm = windowed\n");
    SDL_Window* window = qv::open_game_window();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SetWindowSize(window, 700, 500);
    SDL_SetWindowPosition(window, 100, 50);
    settle(window, 700, 500, 100, 50);
    qv::remember_window_geometry();
    const std::string saved = text();
    EXPECT_NE(saved.find("win_w = 700\nwin_h = 500\nwin_x = 100\nwin_y = 50\n"), std::string::npos) << saved;
    // Unchanged: nothing written.
    std::filesystem::remove(config());
    qv::remember_window_geometry();
    EXPECT_FALSE(std::filesystem::exists(config()));

    // The next start opens the window where it was.
    testkit::write_text(config(), saved);
    SDL_DestroyWindow(window);
    qv::set_game_window(nullptr);
    qv::reset_settings_for_tests();
    window = qv::open_game_window();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    settle(window, 700, 500, 100, 50);
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 500);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
}

TEST_F(GameWindowTest, TheMenuExitRemembersTheGeometryThenQuits) {
    write("[video]\nwm = windowed\nres = 640x480\n");
    SDL_Window* window = qv::open_game_window();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SetWindowPosition(window, 30, 20);
    settle(window, 640, 480, 30, 20);
    hostos::clear_exiting_for_tests();
    qv::quit_from_menu();
    EXPECT_TRUE(hostos::is_exiting());
    hostos::clear_exiting_for_tests();
    EXPECT_NE(text().find("win_w = 640\nwin_h = 480\nwin_x = 30\nwin_y = 20\n"), std::string::npos) << text();
}

}  // namespace
