// The application window on a virtual X server: which windows hand their
// events to the listener, the event filter's chaining, window moves and the
// switch to borderless full screen and back. Skipped without DISPLAY.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "lumo/app/application_window.h"

namespace {

struct Listener : Lumo::ApplicationWindow::Listener {
    bool wants = true;
    int events = 0;
    bool wantsWindowMessages() override { return wants; }
    bool handleSdlEvent(SDL_Event* event) override {
        events++;
        return event->type == SDL_KEYDOWN;  // consumes key presses only
    }
    bool handleWindowMessage(uint32_t, uintptr_t, intptr_t) override { return false; }
};

int dropUserEvents(void*, SDL_Event* event) { return event->type == SDL_USEREVENT ? 0 : 1; }

class ApplicationWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: window tests run under xvfb-run";
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        host = SDL_CreateWindow("host", 100, 100, 320, 240, SDL_WINDOW_RESIZABLE);
        ASSERT_NE(host, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (host != nullptr) SDL_DestroyWindow(host);
        SDL_SetEventFilter(nullptr, nullptr);
        SDL_Quit();
    }

    // True when the pushed event got past the filters.
    static bool passes(uint32_t type) {
        SDL_Event event{};
        event.type = type;
        const bool added = SDL_PushEvent(&event) == 1;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        return added;
    }

    SDL_Window* host = nullptr;
};

TEST_F(ApplicationWindowTest, AnAdoptedWindowIsTakenOnlyWhenTheListenerWantsEventsAtSetUp) {
    Listener listener;
    listener.wants = false;
    {
        Lumo::ApplicationWindow window;
        window.setup(host, &listener, 0);
        EXPECT_EQ(window.sdlWindow, nullptr);
        listener.wants = true;  // developer mode switched on later
        window.setupSdlEventFilter();
        SDL_EventFilter filter = nullptr;
        void* data = nullptr;
        EXPECT_EQ(SDL_GetEventFilter(&filter, &data), SDL_FALSE);
    }
    Lumo::ApplicationWindow window;
    window.setup(host, &listener, 0);
    EXPECT_EQ(window.sdlWindow, host);
}

TEST_F(ApplicationWindowTest, TheFilterDropsConsumedEventsAndChainsToThePreviousFilter) {
    SDL_SetEventFilter(dropUserEvents, nullptr);
    Listener listener;
    {
        Lumo::ApplicationWindow window;
        window.setup(host, &listener, 0);
        window.setupSdlEventFilter();
        window.setupSdlEventFilter();         // acts once
        EXPECT_FALSE(passes(SDL_KEYDOWN));    // consumed
        EXPECT_FALSE(passes(SDL_USEREVENT));  // the previous filter's decision
        EXPECT_TRUE(passes(SDL_KEYUP));
        EXPECT_EQ(listener.events, 3);
    }
    // Gone with the window: the previous filter is back.
    SDL_EventFilter filter = nullptr;
    void* data = nullptr;
    ASSERT_EQ(SDL_GetEventFilter(&filter, &data), SDL_TRUE);
    EXPECT_EQ(filter, &dropUserEvents);
    EXPECT_TRUE(passes(SDL_KEYDOWN));
}

TEST_F(ApplicationWindowTest, MovesAndFullScreen) {
    Listener listener;
    Lumo::ApplicationWindow window;
    window.setup(host, &listener, 0);
    EXPECT_TRUE(window.detectWindowMoved());  // the first test reports a move
    EXPECT_FALSE(window.detectWindowMoved());
    SDL_SetWindowPosition(host, 150, 120);
    EXPECT_TRUE(window.detectWindowMoved());

    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(host, &x, &y);
    SDL_GetWindowSize(host, &w, &h);
    window.setFullScreen(true);
    EXPECT_TRUE(window.fullScreen);
    EXPECT_NE(SDL_GetWindowFlags(host) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    const Lumo::ApplicationWindow::Rect saved = window.savedWindowedRect;
    EXPECT_EQ(saved.left, x);
    EXPECT_EQ(saved.top, y);
    EXPECT_EQ(saved.right - saved.left, w);
    EXPECT_EQ(saved.bottom - saved.top, h);
    window.savedWindowedRect.right = saved.right + 1;
    window.setFullScreen(true);  // already on: nothing happens
    EXPECT_EQ(window.savedWindowedRect.right, saved.right + 1);
    window.savedWindowedRect = saved;

    window.setFullScreen(false);
    EXPECT_FALSE(window.fullScreen);
    EXPECT_EQ(SDL_GetWindowFlags(host) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    int w2 = 0, h2 = 0;
    SDL_GetWindowSize(host, &w2, &h2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
}

}  // namespace
