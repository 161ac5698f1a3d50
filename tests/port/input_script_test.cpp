// Scripted presses, injected sticks, recording and replay, and the event
// pump's quit paths and hot keys.
#include <atomic>
#include <chrono>
#include <thread>

#include "hostos/events.h"
#include "hostos/vi.h"
#include "input_fixture.h"
#include "testkit/guest.h"

namespace {

using inputtest::InputTest;
namespace b = qv::button;

using ScriptTest = InputTest;

TEST_F(ScriptTest, ButtonLists) {
    struct Case {
        const char* text;
        uint16_t mask;
        bool logged;
    };
    const Case cases[] = {
        {"", 0, false},
        {"-", 0, false},
        {"a+start", b::A | b::START, false},
        {"0x9000", 0x9000, false},
        {"0X0001", 1, false},
        {"A", 0, true},
        {"none", 0, true},
        {"a+x+b", b::A | b::B, true},
    };
    for (const Case& c : cases) {
        uint16_t mask = 0;
        const std::string err = stderr_of([&] { mask = qv::parse_button_list(c.text); });
        EXPECT_EQ(mask, c.mask) << c.text;
        EXPECT_EQ(err.find("[INJ] boton desconocido: ") != std::string::npos, c.logged) << c.text;
    }
    EXPECT_EQ(qv::parse_button_list(nullptr), 0);
}

TEST_F(ScriptTest, PressScripts) {
    struct Step {
        double time;
        uint16_t mask;
        bool operator==(const Step& o) const { return time == o.time && mask == o.mask; }
    };
    const auto steps = [] {
        std::vector<Step> out;
        for (const auto& s : qv::load_press_script()) out.push_back({s.time, s.mask});
        return out;
    };
    setenv("QV_PRESS_SEQ", "2:a,1:b,,junk,1:cup", 1);
    EXPECT_EQ(steps(), (std::vector<Step>{{1, b::B}, {1, b::CUP}, {2, b::A}}));
    unsetenv("QV_PRESS_SEQ");
    setenv("QV_PRESS", "start", 1);
    setenv("QV_PRESS_AT", "3", 1);
    setenv("QV_PRESS_FOR", "0.2", 1);
    EXPECT_EQ(steps(), (std::vector<Step>{{3, b::START}, {3.2, 0}}));
    setenv("QV_PRESS_FOR", "", 1);  // the release at the same time comes last: never seen
    EXPECT_EQ(steps(), (std::vector<Step>{{3, b::START}, {3, 0}}));
    unsetenv("QV_PRESS_FOR");
    unsetenv("QV_PRESS_AT");
    EXPECT_EQ(steps(), (std::vector<Step>{{0, b::START}}));

    // On the road: held from the first read, with no pad and no key.
    EXPECT_EQ(read().buttons, b::START);
}

TEST_F(ScriptTest, TimedPressIsReleased) {
    setenv("QV_PRESS_SEQ", "0:a,0.15:-", 1);
    EXPECT_EQ(read().buttons, b::A);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(read().buttons, 0);
}

TEST_F(ScriptTest, InjectedSticks) {
    set_key(SDL_SCANCODE_D, true);
    setenv("QV_STICK", "0,1", 1);
    auto r = read();
    EXPECT_EQ(r.x, 0.0f) << "replaces the keyboard stick";
    EXPECT_EQ(r.y, 1.0f);
    EXPECT_EQ(r.buttons, b::DUP);
    setenv("QV_STICK", "bad", 1);
    EXPECT_EQ(read().x, 1.0f) << "a bad text is ignored";
    setenv("QV_STICK", "0,1", 1);
    setenv("QV_STICK_AT", "100", 1);
    EXPECT_EQ(read().y, 0.0f) << "not yet due";
    release_all_keys();
    struct Case {
        const char* text;
        uint16_t buttons;
    };
    for (const Case& c :
         {Case{"-1,0", b::CLEFT}, Case{"0.5,0.5", b::CRIGHT | b::CUP}, Case{"0,-0.7", b::CDOWN}, Case{"0.4", 0}}) {
        setenv("QV_CSTICK", c.text, 1);
        EXPECT_EQ(read().buttons, c.buttons) << c.text;
    }
}

TEST_F(ScriptTest, StartMaskWindow) {
    // The VI count stays 0 in tests: a window holding 0 masks START, one after it does not.
    setenv("QV_PRESS", "start+a", 1);
    setenv("QV_MASK_START", "0:0x258", 1);
    EXPECT_EQ(read().buttons, b::A);
    reset_all();
    setenv("QV_MASK_START", "1:600", 1);
    EXPECT_EQ(read().buttons, b::A | b::START);
    reset_all();
    setenv("QV_MASK_START", "600", 1);  // no ':': only VI 0
    EXPECT_EQ(read().buttons, b::A);
}

TEST_F(ScriptTest, ReplayReproducesARecordedRun) {
    SDL_Joystick* pad = attach_pad();
    const auto file = dir() / "run.txt";
    setenv("QV_RECORD", file.c_str(), 1);
    // A run of varied input: keys, pad buttons, the pad's stick.
    std::vector<std::function<void()>> frames = {
        [] {},
        [] { set_key(SDL_SCANCODE_J, true); },
        [&] { set_button(pad, SDL_CONTROLLER_BUTTON_X, true); },
        [&] { set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -12345); },
        [] { set_key(SDL_SCANCODE_J, false); },
        [&] { set_axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000); },
        [&] { set_button(pad, SDL_CONTROLLER_BUTTON_START, true); },
        [&] {
            set_button(pad, SDL_CONTROLLER_BUTTON_X, false);
            set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
        },
    };
    std::vector<Read> live;
    const std::string err = stderr_of([&] {
        for (auto& f : frames) {
            f();
            live.push_back(read());
        }
    });
    EXPECT_NE(err.find("[RECORD] grabando input en '" + file.string() + "'\n"), std::string::npos);
    const std::string recorded = testkit::read_text(file);
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), static_cast<long>(frames.size()));
    EXPECT_NE(recorded.find(" 0 8000 0.0000 0.0000\n"), std::string::npos) << recorded;

    // Replayed with no live input at all.
    reset_all();
    release_all_keys();
    for (auto b : {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_START}) set_button(pad, b, false);
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    setenv("QV_REPLAY", file.c_str(), 1);
    setenv("QV_REPLAYLOG", "", 1);
    std::vector<Read> replayed;
    const std::string replay_err = stderr_of([&] {
        for (size_t i = 0; i < frames.size() + 2; i++) replayed.push_back(read());
    });
    EXPECT_NE(replay_err.find("[REPLAY] 8 muestras de "), std::string::npos);
    EXPECT_NE(replay_err.find("[REPLAY] modo=poll sync=0 clock=0 muestras=8"), std::string::npos);
    for (size_t i = 0; i < replayed.size(); i++) {
        const Read& want = live[std::min(i, live.size() - 1)];  // the last sample repeats
        EXPECT_EQ(replayed[i].buttons, want.buttons) << "frame " << i;
        EXPECT_NEAR(replayed[i].x, want.x, 5e-5) << "frame " << i;
        EXPECT_NEAR(replayed[i].y, want.y, 5e-5) << "frame " << i;
    }
    const std::string log = testkit::read_text(dir() / "qv_replay.log");
    EXPECT_EQ(log.rfind("0 0 0000 0.0000 0.0000\n1 0 8000 0.0000 0.0000\n", 0), 0u) << log;
}

TEST_F(ScriptTest, ReplayFileForms) {
    const auto file = dir() / "replay.txt";
    // Four-field lines (t, buttons, x, y) have no VI numbers; junk lines are skipped.
    testkit::write_text(file, "0.0 8000 0.25 0\njunk\n1.0 C000 0 -1\n");
    setenv("QV_REPLAY", file.c_str(), 1);
    setenv("QV_REPLAY_MODE", "vi", 1);
    std::string err = stderr_of([] {
        const auto r = read();
        EXPECT_EQ(r.buttons, b::A);
        EXPECT_EQ(r.x, 0.25f);
        EXPECT_EQ(read().buttons, b::A) << "the sample at t=1.0 is due at VI 60";
    });
    EXPECT_NE(err.find("[REPLAY] 2 muestras de "), std::string::npos);
    EXPECT_NE(err.find("modo=vi sync=0 clock=0 muestras=2 primer_vis=0 primer_t=0.0000 VI_actual=0"),
              std::string::npos);

    reset_all();
    setenv("QV_REPLAY", (dir() / "missing.txt").c_str(), 1);
    set_key(SDL_SCANCODE_J, true);
    err = stderr_of([] { EXPECT_EQ(read().buttons, b::A) << "live input stays"; });
    EXPECT_NE(err.find("[REPLAY] 0 muestras de "), std::string::npos);
}

TEST_F(ScriptTest, VIPacedReplayWaitsForEachSamplesVI) {
    // Samples recorded at VIs 10, 12 and 15; the run's VI clock starts at 1.
    const auto file = dir() / "paced.txt";
    testkit::write_text(file, "0.0 10 8000 0 0\n0.1 12 4000 0 0\n0.2 15 C000 0 0\n");
    setenv("QV_REPLAY", file.c_str(), 1);
    setenv("QV_REPLAY_PACE", "vi", 1);
    const testkit::GuestMemory memory;
    uint8_t* const rdram = memory.rdram();
    hostos::reset_vi_for_tests();
    constexpr uint64_t kViNs = 16666667;
    hostos::vi_pass(rdram, 0);  // VI 1
    std::atomic<bool> done{false};
    std::thread vi_clock([&] {
        for (uint64_t vi = 1; !done.load(); vi++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            hostos::vi_pass(rdram, vi * kViNs);
        }
    });
    std::vector<std::pair<uint16_t, uint64_t>> seen;
    const std::string err = stderr_of([&] {
        for (int i = 0; i < 3; i++) {
            const uint16_t buttons = read().buttons;
            seen.emplace_back(buttons, hostos::get_vi_count());
        }
    });
    done.store(true);
    vi_clock.join();
    hostos::reset_vi_for_tests();
    hostos::reset_events_for_tests();
    ASSERT_EQ(seen.size(), 3u);
    // The first sample fixes the offset (VI 1 plays VI 10); each later one is
    // handed out no sooner than its own VI distance from the first.
    EXPECT_NE(err.find("[PACE] primer ciclo: cur_vi=1 vis0=10 off=-9"), std::string::npos) << err;
    EXPECT_EQ(seen[0].first, b::A);
    EXPECT_EQ(seen[1].first, b::B);
    EXPECT_EQ(seen[2].first, b::A | b::B);
    EXPECT_GE(seen[1].second, 3u);
    EXPECT_GE(seen[2].second, 6u);
}

TEST_F(ScriptTest, UnwritableRecordingIsReportedOnce) {
    const std::string path = (dir() / "no" / "such" / "run.txt").string();
    setenv("QV_RECORD", path.c_str(), 1);
    const std::string err = stderr_of([] {
        read();
        read();
    });
    const std::string line = "[RECORD] ERROR: no se pudo abrir '" + path + "' (ruta invalida o sin permiso)\n";
    EXPECT_NE(err.find(line), std::string::npos);
    EXPECT_EQ(err.find(line), err.rfind(line));
}

// ---- The event pump ----

struct Calls {
    std::vector<std::string> log;
    bool debug = false, calibration = false, menu = false;
};
Calls g_calls;

qv::HotKeyActions recording_actions() {
    qv::HotKeyActions a;
    a.debug_levels_enabled = [] { return g_calls.debug; };
    a.overlay_calibration_active = [] { return g_calls.calibration; };
    a.step_point = [](int dir, int stride) {
        g_calls.log.push_back("step " + std::to_string(dir) + " " + std::to_string(stride));
    };
    a.reset_point = [] { g_calls.log.push_back("reset"); };
    a.calibrate_overlay = [](float dx, float dy, float dsx, float dsy) {
        char text[64];
        std::snprintf(text, sizeof text, "calib %g %g %g %g", dx, dy, dsx, dsy);
        g_calls.log.push_back(text);
    };
    a.toggle_native_menu = [] { g_calls.menu = !g_calls.menu; };
    a.native_menu_visible = [] { return g_calls.menu; };
    a.cycle_aspect = [] { g_calls.log.push_back("aspect"); };
    a.adjust_map_crop = [](int step) { g_calls.log.push_back("crop " + std::to_string(step)); };
    a.remember_window_geometry = [] { g_calls.log.push_back("geometry"); };
    return a;
}

void press(SDL_Keycode key, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

using PumpTest = InputTest;

TEST_F(PumpTest, F11AndTheWindowsCloseEndTheRun) {
    g_calls = {};
    qv::set_hot_key_actions(recording_actions());
    press(SDLK_F11);
    const std::string err = stderr_of([] { qv::poll_input(); });
    EXPECT_EQ(err, "[QV] F11 -> hostos::quit()\n");
    EXPECT_TRUE(hostos::is_exiting());
    EXPECT_EQ(g_calls.log, std::vector<std::string>{"geometry"});

    hostos::clear_exiting_for_tests();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    qv::poll_input();
    EXPECT_TRUE(hostos::is_exiting());
}

TEST_F(PumpTest, AutoQuit) {
    setenv("QV_AUTOQUIT", "", 1);
    EXPECT_NE(stderr_of([] { qv::poll_input(); }).find("[QV] QV_AUTOQUIT= -> hostos::quit()\n"), std::string::npos);
    EXPECT_TRUE(hostos::is_exiting());
    hostos::clear_exiting_for_tests();
    reset_all();
    setenv("QV_AUTOQUIT", "10", 1);
    qv::poll_input();
    EXPECT_FALSE(hostos::is_exiting());
}

TEST_F(PumpTest, HotKeys) {
    struct Case {
        bool debug, calibration;
        SDL_Keycode key;
        Uint16 mod;
        std::vector<std::string> calls;
        std::string err;
    };
    const Case cases[] = {
        {false, false, SDLK_F5, 0, {}, ""},
        {true, false, SDLK_F5, 0, {"step -1 1"}, "[QV] F5 -> punto anterior\n"},
        {true, true, SDLK_F6, KMOD_LCTRL, {"step 1 1"}, "[QV] F6 -> punto siguiente\n"},
        {false, true, SDLK_LEFT, KMOD_LCTRL, {"calib -1 0 0 0"}, ""},
        {true, true, SDLK_HOME, KMOD_RCTRL, {"calib 0 0 -0.01 0"}, ""},
        {true, false, SDLK_HOME, 0, {"reset"}, "[QV] Inicio -> punto 0\n"},
        {true, false, SDLK_PAGEDOWN, KMOD_LCTRL, {"step 1 10"}, "[QV] AvPag -> +10\n"},
        {false, true, SDLK_F8, KMOD_LCTRL, {}, ""},
        {false, false, SDLK_F8, KMOD_LCTRL, {}, "[QV] F8 -> menu nativo VISIBLE\n"},
        {false, false, SDLK_F2, 0, {"aspect"}, ""},
        {false, false, SDLK_KP_MINUS, 0, {"crop -1"}, ""},
        {false, false, SDLK_EQUALS, 0, {"crop 1"}, ""},
        {false, false, SDLK_F1, 0, {}, ""},
    };
    for (const Case& c : cases) {
        g_calls = {};
        g_calls.debug = c.debug;
        g_calls.calibration = c.calibration;
        qv::set_hot_key_actions(recording_actions());
        press(c.key, c.mod);
        const std::string err = stderr_of([] { qv::poll_input(); });
        EXPECT_EQ(g_calls.log, c.calls) << SDL_GetKeyName(c.key);
        EXPECT_EQ(err, c.err) << SDL_GetKeyName(c.key);
    }
    EXPECT_FALSE(hostos::is_exiting());
}

}  // namespace
