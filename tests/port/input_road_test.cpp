// Controller 1 through the pad mapping: a virtual game pad's buttons and axes,
// the keyboard, the stick rules, hot-plugged pads, rumble and the device info.
#include "dirura/memory.h"
#include "input_fixture.h"
#include "qv/port_state.h"
#include "testkit/guest.h"

namespace {

using inputtest::InputTest;
namespace b = qv::button;

using RoadTest = InputTest;

TEST_F(RoadTest, PadButtonsGiveTheMappedConsoleButtons) {
    setenv("QV_PAD_CONTEXT", "g", 1);
    testkit::write_text(dir() / "config.ini", "[game]\na = z\nb = none\nstart = CUP\n");
    SDL_Joystick* pad = attach_pad();
    struct Case {
        SDL_GameControllerButton button;
        uint16_t expected;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, b::Z},              // remapped by the file
        {SDL_CONTROLLER_BUTTON_B, 0},                 // unbound by the file
        {SDL_CONTROLLER_BUTTON_X, b::Z},              // default
        {SDL_CONTROLLER_BUTTON_Y, b::CDOWN},          // default
        {SDL_CONTROLLER_BUTTON_BACK, b::B},           // default alias of B
        {SDL_CONTROLLER_BUTTON_START, b::CUP},        // remapped
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, b::L},   //
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, b::R},  //
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, b::DLEFT},  // also pushes the stick left
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},             // never mapped
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},         //
    };
    for (const Case& c : cases) {
        set_button(pad, c.button, true);
        const auto r = read();
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.buttons, c.expected) << SDL_GameControllerGetStringForButton(c.button);
        set_button(pad, c.button, false);
    }
    // The menu record keeps its defaults.
    setenv("QV_PAD_CONTEXT", "m", 1);
    set_button(pad, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(read().buttons, b::A);
}

TEST_F(RoadTest, PadAxesGiveTheStickAndCButtons) {
    SDL_Joystick* pad = attach_pad();
    struct Case {
        const char* what;
        SDL_GameControllerAxis axis;
        int16_t value;
        bool invert_y;
        float x, y;
        uint16_t buttons;
    };
    const Case cases[] = {
        {"left x full right", SDL_CONTROLLER_AXIS_LEFTX, 32767, false, 32767 / 32768.0f, 0, b::DRIGHT},
        {"left x half left", SDL_CONTROLLER_AXIS_LEFTX, -16384, false, -0.5f, 0, b::DLEFT},
        {"left x a quarter", SDL_CONTROLLER_AXIS_LEFTX, 8192, false, 0.25f, 0, 0},
        {"left y pushed up is positive", SDL_CONTROLLER_AXIS_LEFTY, -32768, false, 0, 1.0f, b::DUP},
        {"QV_INVERT_Y keeps SDL's sign", SDL_CONTROLLER_AXIS_LEFTY, -32768, true, 0, -1.0f, b::DDOWN},
        {"right stick left is C-LEFT", SDL_CONTROLLER_AXIS_RIGHTX, -32768, false, 0, 0, b::CLEFT},
        {"right stick right is C-RIGHT", SDL_CONTROLLER_AXIS_RIGHTX, 16384, false, 0, 0, b::CRIGHT},
        {"right stick up is C-UP", SDL_CONTROLLER_AXIS_RIGHTY, -32768, false, 0, 0, b::CUP},
        {"right stick down gives no C button", SDL_CONTROLLER_AXIS_RIGHTY, 32767, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.invert_y) setenv("QV_INVERT_Y", "1", 1);
        set_axis(pad, c.axis, c.value);
        const auto r = read();
        EXPECT_FLOAT_EQ(r.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(r.y, c.y) << c.what;
        EXPECT_EQ(r.buttons, c.buttons) << c.what;
        set_axis(pad, c.axis, 0);
        unsetenv("QV_INVERT_Y");
    }
    // An empty QV_INVERT_Y counts as unset.
    setenv("QV_INVERT_Y", "", 1);
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    EXPECT_FLOAT_EQ(read().y, 1.0f);
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    // The stick's sources: the right stick's X halves drive x instead of the left stick's.
    qv::axis_sources() = {1, 2, 7, 8};
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    set_axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    EXPECT_FLOAT_EQ(read().x, -1.0f);
}

TEST_F(RoadTest, KeyboardMouseLessKeysAndStickRules) {
    SDL_Joystick* pad = attach_pad();
    set_key(SDL_SCANCODE_J, true);
    set_key(SDL_SCANCODE_RETURN, true);
    EXPECT_EQ(read().buttons, b::A | b::START);
    release_all_keys();
    // Axis keys replace the pad's stick on both axes.
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    set_key(SDL_SCANCODE_W, true);
    auto r = read();
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 1.0f);
    release_all_keys();
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    // D-pad on the pad and the Up arrow add up to 2; the runtime limits it.
    set_button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    set_key(SDL_SCANCODE_UP, true);
    r = read();
    EXPECT_EQ(r.y, 2.0f);
    EXPECT_EQ(r.buttons, b::DUP);
    // Controllers 2 to 4 never answer.
    for (int i = 1; i < 4; i++) EXPECT_FALSE(read(i).ok);
}

TEST_F(RoadTest, StickRulesCanBeSwitchedOff) {
    setenv("QV_DPAD_TO_STICK", "0", 1);
    setenv("QV_STICK_TO_DPAD", "0", 1);
    set_key(SDL_SCANCODE_UP, true);
    set_key(SDL_SCANCODE_D, true);
    const auto r = read();
    EXPECT_EQ(r.buttons, b::DUP);  // the arrow's own binding only
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.y, 0.0f);
}

TEST_F(RoadTest, ContextFollowsTheGameAndTheVariable) {
    testkit::write_text(dir() / "config.ini", "[game]\na = b\n[menu]\na = z\n");
    SDL_Joystick* pad = attach_pad();
    set_button(pad, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(read().buttons, b::Z) << "menu context before the game starts";
    setenv("QV_PAD_CONTEXT", "j", 1);
    EXPECT_EQ(read().buttons, b::B);
    setenv("QV_PAD_CONTEXT", "x", 1);  // automatic again
    EXPECT_EQ(read().buttons, b::Z);
}

TEST_F(RoadTest, GameContextLatchesAtSixteenResources) {
    constexpr uint32_t kResourceSlots = 0x8008DFC0;  // 256 slots of 8 bytes, u16 id first
    constexpr uint32_t kMenuWord = 0x802690D0;
    testkit::GuestMemory mem;
    qv::set_hook_rdram(mem.rdram());
    testkit::write_text(dir() / "config.ini", "[game]\na = b\n[menu]\na = z\n");
    SDL_Joystick* pad = attach_pad();
    set_button(pad, SDL_CONTROLLER_BUTTON_A, true);
    for (uint32_t i = 0; i < 15; i++) dirura::mem_w16(mem.rdram(), kResourceSlots + 8 * (3 * i + 1), 0x100 + i);
    EXPECT_EQ(read().buttons, b::Z) << "fifteen resources: still the menu";
    dirura::mem_w16(mem.rdram(), kResourceSlots + 8 * 255, 0xFFFE);
    EXPECT_EQ(read().buttons, b::B);
    for (uint32_t i = 0; i < 256; i++) dirura::mem_w16(mem.rdram(), kResourceSlots + 8 * i, 0);
    EXPECT_EQ(read().buttons, b::B) << "the latch stays set";
    dirura::mem_w32(mem.rdram(), kMenuWord, 1);
    EXPECT_EQ(read().buttons, b::Z);
    qv::set_hook_rdram(nullptr);
}

TEST_F(RoadTest, HotPluggedPadsAndRumble) {
    struct Rumbles {
        std::vector<std::pair<Uint16, Uint16>> calls;
    };
    static Rumbles rumbles[2];
    SDL_VirtualJoystickDesc desc[2];
    for (int i = 0; i < 2; i++) {
        rumbles[i].calls.clear();
        SDL_zero(desc[i]);
        desc[i].version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc[i].type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc[i].naxes = SDL_CONTROLLER_AXIS_MAX;
        desc[i].nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc[i].userdata = &rumbles[i];
        desc[i].Rumble = [](void* user, Uint16 low, Uint16 high) {
            static_cast<Rumbles*>(user)->calls.emplace_back(low, high);
            return 0;
        };
    }
    SDL_Joystick* first = attach_pad(&desc[0]);
    SDL_Joystick* second = attach_pad(&desc[1]);
    qv::poll_input();  // the device-added events open both pads
    ASSERT_EQ(qv::open_controller_count(), 2u);
    set_button(first, SDL_CONTROLLER_BUTTON_A, true);
    set_button(second, SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(read().buttons, b::A) << "the first pad stays the active one";
    qv::set_rumble(0, true);
    qv::set_rumble(0, false);
    for (auto& r : rumbles) {
        ASSERT_EQ(r.calls.size(), 2u);
        EXPECT_EQ(r.calls[0], std::make_pair(Uint16{0xFFFF}, Uint16{0xFFFF}));
        EXPECT_EQ(r.calls[1], std::make_pair(Uint16{0}, Uint16{0}));
    }
    // Announcing an open pad again adds nothing.
    qv::add_open_controller(SDL_GameControllerOpen(0));
    EXPECT_EQ(qv::open_controller_count(), 2u);
    // Unplugging the first makes the second active.
    SDL_JoystickClose(first);
    joysticks().erase(joysticks().begin());
    SDL_JoystickDetachVirtual(0);
    qv::poll_input();
    EXPECT_EQ(qv::open_controller_count(), 1u);
    EXPECT_EQ(read().buttons, b::B);
}

TEST_F(RoadTest, DeviceInfoFollowsVibrationAndLogsOnce) {
    const auto path = dir() / "pak.log";
    setenv("QV_PAKLOG", path.c_str(), 1);
    qv::set_input_services({qv::vibration_enabled, nullptr});
    testkit::write_text(dir() / "config.ini", "[input]\nvibration = no\n");
    EXPECT_EQ(qv::get_connected_device_info(0), hostos::kDeviceController);
    qv::input_set_vibration(true);  // the setting is read once, then changed by its setter
    EXPECT_EQ(qv::get_connected_device_info(0), (uint64_t{1} << 32) | hostos::kDeviceController);
    EXPECT_EQ(qv::get_connected_device_info(2), 0u);
    EXPECT_EQ(qv::get_connected_device_info(2), 0u);
    EXPECT_EQ(qv::get_connected_device_info(7), 0u);
    EXPECT_EQ(qv::get_connected_device_info(-1), 0u);
    EXPECT_EQ(testkit::read_text(path),
              "get_connected_device_info port=0 -> dev=1 pak=0\n"
              "get_connected_device_info port=2 -> dev=0 pak=0\n");
}

}  // namespace
