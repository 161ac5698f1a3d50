// Shared pieces of the menu driver's tests: the menu fixture (scratch data
// folder, English text, a fresh menu) with stand-ins of the game's title
// handlers and input getters loaded as code sections, the driver's services
// recorded, and a steady clock the test moves by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../menu/menu_fixture.h"
#include "dirura/lookup.h"
#include "game/kit.h"
#include "qv/menu_driver.h"
#include "qv/overlay.h"
#include "qv/overlay/state.h"
#include "sym/boot.h"
#include "sym/title.h"

namespace driver_test {

namespace ti = sym::title;

// Controller 0's words the driver and the game read.
inline constexpr uint32_t kHeld = sym::pad_record + 0x02;
inline constexpr uint32_t kPressed = sym::pad_record + 0x04;
inline constexpr uint32_t kStickHeld = sym::pad_record + 0x0A;
inline constexpr uint32_t kProcess = 0x80230000;  // the title process
inline constexpr uint32_t kObjects = sym::process_object_list;

// What the stand-ins and the services saw.
struct Seen {
    std::vector<uint32_t> pad;    // title_pad_pressed answers inside the game's handler
    std::vector<uint32_t> stick;  // title_stick_pressed answers there
    int delayed_open = 0;
    int battle_menu = 0;
    int series_menu = 0;
    std::vector<std::pair<uint32_t, uint32_t>> gotos;  // the game's process_goto body
    uint16_t pressed = 0;                              // what get_pressed_buttons answers
    std::vector<int> cues;
    int latches = 0;
    std::vector<bool> save_screen;
    bool capture_active = false;
    int capture_polls = 0;
    std::vector<std::string> captures;
    double now = 100.0;
};
inline Seen g_seen;

// A game handler: reads both title getters through the lookup, as the game does.
inline void read_getters(uint8_t* rdram, MipsContext* ctx) {
    MipsContext copy = *ctx;
    game::GuestCall c(rdram, &copy);
    c.call(ti::title_pad_pressed);
    g_seen.pad.push_back(c.v0() & 0xFFFF);
    c.call(ti::title_stick_pressed);
    g_seen.stick.push_back(c.v0() & 0xFFFF);
}
inline void game_pad_pressed(uint8_t* rdram, MipsContext* ctx) { ctx->r2 = dirura::mem_u16(rdram, kPressed); }
inline void game_stick_pressed(uint8_t* rdram, MipsContext* ctx) {
    ctx->r2 = dirura::mem_u16(rdram, sym::pad_record + 0x0C);
}
inline void game_delayed_open(uint8_t*, MipsContext*) { g_seen.delayed_open++; }
inline void game_title_menu(uint8_t* rdram, MipsContext* ctx) { read_getters(rdram, ctx); }
inline void game_battle_menu(uint8_t* rdram, MipsContext* ctx) {
    g_seen.battle_menu++;
    read_getters(rdram, ctx);
}
inline void game_series_menu(uint8_t* rdram, MipsContext* ctx) {
    g_seen.series_menu++;
    read_getters(rdram, ctx);
}
inline void game_process_goto(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t process = static_cast<uint32_t>(ctx->r4), target = static_cast<uint32_t>(ctx->r5);
    dirura::mem_w32(rdram, process + 0x1C, target);
    g_seen.gotos.emplace_back(process, target);
}

inline constexpr uint32_t kBootRam = 0x80000400;
inline constexpr uint32_t kTitleRam = 0x801BF1A0;
inline SectionFunction g_boot_funcs[] = {
    {game_process_goto, sym::process_goto - kBootRam, 0x40},
};
inline SectionFunction g_title_funcs[] = {
    {game_pad_pressed, ti::title_pad_pressed - kTitleRam, 0xC},
    {game_stick_pressed, ti::title_stick_pressed - kTitleRam, 0xC},
    {game_delayed_open, ti::title_menu_delayed_open - kTitleRam, 0x40},
    {game_title_menu, ti::func_801C1DB8_11BB888 - kTitleRam, 0x40},
    {game_battle_menu, ti::title_battle_menu - kTitleRam, 0x40},
    {game_series_menu, ti::title_series_menu - kTitleRam, 0x40},
};
inline CodeSection g_sections[] = {
    {0x1000, kBootRam, 0x10000, g_boot_funcs, 1, nullptr, 0, 0},
    {0x20000, kTitleRam, 0xE000, g_title_funcs, 6, nullptr, 0, 1},
};

class DriverTest : public menu_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        register_overlays(g_sections, 2, 2, nullptr, 0);
        init_overlays();
        load_overlay(0, sext32(kBootRam));
        load_overlay(1, sext32(kTitleRam));
        g_seen = Seen{};
        qv::reset_menu_driver_for_tests();
        qv::overlay_reset_for_tests();
        qv::set_menu_clock_for_tests([] { return g_seen.now; });
        qv::MenuDriverServices& s = services_;
        s = {};
        s.get_pressed_buttons = [] {
            const uint16_t p = g_seen.pressed;
            g_seen.pressed = 0;
            return p;
        };
        s.update_button_latch = [] { g_seen.latches++; };
        s.play_menu_sound = [](int cue) { g_seen.cues.push_back(cue); };
        s.set_port_save_screen_active = [](bool on) { g_seen.save_screen.push_back(on); };
        s.binding_capture_active = [] { return g_seen.capture_active; };
        s.poll_binding_capture = [] { g_seen.capture_polls++; };
        s.begin_binding_capture = [](const std::string& action) { g_seen.captures.push_back(action); };
        qv::set_menu_driver_services(s);
        // The game's getters and process_goto answer through the port's hooks.
        register_function_override(ti::title_pad_pressed, qv::hook_title_pad_pressed);
        register_function_override(ti::title_stick_pressed, qv::hook_title_stick_pressed);
        register_function_override(sym::process_goto, qv::hook_process_goto);
        args({kProcess, kObjects});
    }
    void TearDown() override {
        qv::set_menu_driver_services({});
        qv::reset_menu_driver_for_tests();
        qv::overlay_reset_for_tests();
        MenuTest::TearDown();
    }

    // One frame of a hooked handler with these held and newly pressed buttons
    // (the port reads `port` through get_pressed_buttons, the game `game` from
    // the pad record).
    void frame(dirura::GuestFn* hook, uint16_t held = 0, uint16_t port = 0, uint16_t game = 0) {
        put16(kHeld, held);
        put16(kStickHeld, 0);
        put16(kPressed, game);
        g_seen.pressed = port;
        args({kProcess, kObjects});
        run(hook);
    }
    qv::MenuDriverServices services_;

    static int cursor() { return qv::current_menu_screen()->cursor; }
    static int screen_id() { return qv::current_menu_screen()->id; }
};

}  // namespace driver_test
