// SDL on its dummy video driver with a virtual game pad, a scratch working
// folder, and every input module reset between tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dirura/pak.h"
#include "dirura/runtime.h"
#include "hostos/runtime.h"
#include "qv/host_io.h"
#include "qv/input.h"
#include "qv/settings.h"
#include "testkit/files.h"

namespace inputtest {

inline const char* const kInputVariables[] = {
    "QV_PAD_CONFIG",  "QV_PAD_CONTEXT", "QV_PADLOG",       "QV_INVERT_Y",    "QV_DPAD_TO_STICK", "QV_STICK_TO_DPAD",
    "QV_INLOG",       "QV_PAKLOG",      "QV_PRESS",        "QV_PRESS_AT",    "QV_PRESS_FOR",     "QV_PRESS_SEQ",
    "QV_STICK",       "QV_STICK_AT",    "QV_CSTICK",       "QV_MASK_START",  "QV_RECORD",        "QV_REPLAY",
    "QV_REPLAY_MODE", "QV_REPLAY_SYNC", "QV_REPLAY_CLOCK", "QV_REPLAY_PACE", "QV_REPLAYLOG",     "QV_DIAG",
    "QV_FRAMELOG",    "QV_AUTOQUIT",    "QV_DATA_DIR"};

class InputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0)
            << SDL_GetError();
    }

    void SetUp() override {
        for (const char* v : kInputVariables) unsetenv(v);
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        reset_all();
    }

    void TearDown() override {
        reset_all();
        for (auto it = pads_.rbegin(); it != pads_.rend(); ++it) SDL_JoystickDetachVirtual(*it);
        release_all_keys();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        std::filesystem::current_path(old_cwd_);
        hostos::clear_exiting_for_tests();
    }

    static void reset_all() {
        for (SDL_Joystick* j : joysticks()) SDL_JoystickClose(j);
        joysticks().clear();
        qv::reset_input_for_tests();
        dirura::pak::reset_pak_for_tests();
        qv::reset_pad_mapping_for_tests();
        qv::reset_input_script_for_tests();
        qv::reset_input_replay_for_tests();
        qv::reset_binding_capture_for_tests();
        qv::reset_input_events_for_tests();
        qv::reset_settings_for_tests();
    }

    // A virtual game pad with the standard layout; returns its joystick handle.
    SDL_Joystick* attach_pad(SDL_VirtualJoystickDesc* desc = nullptr) {
        SDL_VirtualJoystickDesc plain;
        SDL_zero(plain);
        if (!desc) {
            plain.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            plain.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            plain.naxes = SDL_CONTROLLER_AXIS_MAX;
            plain.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc = &plain;
        }
        const int index = SDL_JoystickAttachVirtualEx(desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        pads_.push_back(index);
        SDL_Joystick* j = SDL_JoystickOpen(index);
        joysticks().push_back(j);
        return j;
    }

    static void set_button(SDL_Joystick* j, SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(j, b, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    static void set_axis(SDL_Joystick* j, SDL_GameControllerAxis a, int16_t value) {
        SDL_JoystickSetVirtualAxis(j, a, value);
        SDL_JoystickUpdate();
    }

    // SDL's keyboard state array, written directly (the dummy driver has no keyboard).
    static void set_key(SDL_Scancode sc, bool down) {
        int n = 0;
        const_cast<Uint8*>(SDL_GetKeyboardState(&n))[sc] = down ? 1 : 0;
    }
    static void release_all_keys() {
        int n = 0;
        Uint8* keys = const_cast<Uint8*>(SDL_GetKeyboardState(&n));
        for (int i = 0; i < n; i++) keys[i] = 0;
    }

    struct Read {
        bool ok;
        uint16_t buttons;
        float x, y;
    };
    static Read read(int controller = 0) {
        Read r{};
        r.ok = qv::get_input(controller, &r.buttons, &r.x, &r.y);
        return r;
    }

    // Runs the callable with stderr captured; returns what it printed.
    template <typename F>
    static std::string stderr_of(F&& f) {
        testing::internal::CaptureStderr();
        f();
        return testing::internal::GetCapturedStderr();
    }

    std::filesystem::path dir() const { return folder_.path(); }

    static std::vector<SDL_Joystick*>& joysticks() {
        static std::vector<SDL_Joystick*> list;
        return list;
    }

private:
    testkit::TempFolder folder_;
    std::filesystem::path old_cwd_;
    std::vector<int> pads_;
};

}  // namespace inputtest
