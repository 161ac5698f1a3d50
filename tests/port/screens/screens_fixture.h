// Shared by the screens tests: the menu fixture's scratch data folder and pak
// image, plus stand-ins for the game's own bodies of the functions the
// screens fall through to or call on copies (each records its call), the
// pressed-button and sound-cue services, and a fresh overlay, menu driver and
// screens state around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../code_loads_fixture.h"
#include "../menu/menu_fixture.h"
#include "dirura/memory.h"
#include "qv/hook_set.h"
#include "qv/menu_driver.h"
#include "qv/overlay.h"
#include "qv/overlay/state.h"
#include "qv/screens.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/logo.h"
#include "sym/main.h"
#include "sym/title.h"

namespace screens_test {

// One call of a stand-in body: its guest address, a0..a3, the word at
// sp + 16 and controller 0's newly pressed word at the time of the call.
struct BodyCall {
    uint32_t fn;
    uint32_t a[4];
    uint32_t stack16;
    uint16_t pad_pressed;
};
inline std::vector<BodyCall> g_calls;
inline uint16_t g_pressed = 0;
inline std::vector<int> g_cues;
inline int g_latches = 0;

template <uint32_t Fn>
void record_body(uint8_t* rdram, MipsContext* ctx) {
    BodyCall c{Fn, {}, 0, dirura::mem_u16(rdram, sym::pad_record + 0x04)};
    for (int i = 0; i < 4; i++) c.a[i] = static_cast<uint32_t>(ctx->gprs()[4 + i]);
    c.stack16 = dirura::mem_u32(rdram, static_cast<uint32_t>(ctx->r29) + 16);
    g_calls.push_back(c);
}
// The title's input getters answer controller 0's newly pressed buttons and
// stick directions, as the game's do.
inline void pad_pressed_body(uint8_t* rdram, MipsContext* ctx) {
    ctx->r2 = dirura::mem_u16(rdram, sym::pad_record + 0x04);
}
inline void stick_pressed_body(uint8_t* rdram, MipsContext* ctx) {
    ctx->r2 = dirura::mem_u16(rdram, sym::pad_record + 0x0C);
}

// clang-format off
inline constexpr game::FunctionDecl kBoot[] = {
    {sym::pad_reset_auto_repeat, 4, &record_body<sym::pad_reset_auto_repeat>, "pad_reset_auto_repeat"},
    {sym::rumble_init, 4, &record_body<sym::rumble_init>, "rumble_init"},
    {sym::process_goto, 4, &record_body<sym::process_goto>, "process_goto"},
    {sym::message_window_open, 4, &record_body<sym::message_window_open>, "message_window_open"},
    {sym::text_window_set_params, 4, &record_body<sym::text_window_set_params>, "text_window_set_params"},
    {sym::text_slot_compose, 4, &record_body<sym::text_slot_compose>, "text_slot_compose"},
};
inline constexpr game::FunctionDecl kMain[] = {
    {sym::func_8012FE50_1028620, 4, &record_body<sym::func_8012FE50_1028620>, "scene_transition"},
    {sym::message_windows_reset, 4, &record_body<sym::message_windows_reset>, "message_windows_reset"},
    {sym::slot_load, 4, &record_body<sym::slot_load>, "slot_load"},
    {sym::screen_frame_load, 4, &record_body<sym::screen_frame_load>, "screen_frame_load"},
    {sym::screen_frame_save, 4, &record_body<sym::screen_frame_save>, "screen_frame_save"},
};
inline constexpr game::FunctionDecl kTitle[] = {
    {sym::title::title_veil_spawn, 4, &record_body<sym::title::title_veil_spawn>, "title_veil_spawn"},
    {sym::title::title_pad_pressed, 4, &pad_pressed_body, "title_pad_pressed"},
    {sym::title::title_stick_pressed, 4, &stick_pressed_body, "title_stick_pressed"},
    {sym::title::title_file_select, 4, &record_body<sym::title::title_file_select>, "title_file_select"},
};
// Another file loaded over the title overlay's range, with a function where
// the title's pad getter lies.
inline void other_file_body(uint8_t*, MipsContext* ctx) { ctx->r2 = 0xFFFF; }
inline constexpr game::FunctionDecl kOverTitle[] = {
    {sym::title::title_pad_pressed, 4, &other_file_body, "other_file_body"},
};
inline constexpr game::FunctionDecl kLogo[] = {
    {sym::logo::logo_screen_frame, 4, &record_body<sym::logo::logo_screen_frame>, "logo_screen_frame"},
};
inline constexpr game::FunctionDecl kCompanion[] = {
    {sym::companion::save_capsule_save_setup, 4, &record_body<sym::companion::save_capsule_save_setup>, "setup"},
    {sym::companion::save_capsule_save_screen, 4, &record_body<sym::companion::save_capsule_save_screen>, "screen"},
};
// clang-format on

inline constexpr const char* kSwitches[] = {"QV_NATIVE",     "QV_OVERLAY",     "QV_MENU_TRACE",     "QV_LOAD_TRACE",
                                            "QV_SAVE_TRACE", "QV_MENU_SCREEN", "QV_SAVE_TIME_TRACE"};

class ScreensTest : public menu_test::MenuTest {
protected:
    static constexpr uint32_t kProcess = 0x80200000;

    void SetUp() override {
        MenuTest::SetUp();
        for (const char* name : kSwitches) unsetenv(name);
        reset_all();
        code_loads_test::install_sections(table_, {{&game::sections::boot, kBoot},
                                                   {&game::sections::file_8, kMain},
                                                   {&game::sections::file_24, kTitle},
                                                   {&game::sections::file_9, kOverTitle},
                                                   {&game::sections::file_55, kLogo},
                                                   {&game::sections::file_56, kCompanion}});
        // The logo file lies inside the companion file's range: loaded last, it
        // answers for its own addresses.
        for (const game::SectionInfo* s :
             {&game::sections::file_8, &game::sections::file_24, &game::sections::file_56, &game::sections::file_55}) {
            load_overlay(s->number, sext32(s->ram));
        }
        ctx()->r4 = kProcess;
    }
    void TearDown() override {
        reset_all();
        for (const char* name : kSwitches) unsetenv(name);
        MenuTest::TearDown();
    }
    void reset_all() {
        reset();
        qv::reset_screens_for_tests();
        qv::reset_menu_driver_for_tests();
        qv::overlay_reset_for_tests();
        qv::overlay_read_enabled_switch();
        qv::ScreensServices services;
        services.get_pressed_buttons = [] {
            const uint16_t p = g_pressed;
            g_pressed = 0;
            return p;
        };
        services.update_button_latch = [] { g_latches++; };
        services.play_menu_sound = [](int cue) { g_cues.push_back(cue); };
        qv::set_screens_services(services);
        g_calls.clear();
        g_cues.clear();
        g_pressed = 0;
        g_latches = 0;
    }

    // Calls of one stand-in body so far.
    static std::vector<BodyCall> calls_of(uint32_t fn) {
        std::vector<BodyCall> out;
        for (const BodyCall& c : g_calls)
            if (c.fn == fn) out.push_back(c);
        return out;
    }
    static int cue_count(int cue) {
        int n = 0;
        for (int c : g_cues) n += c == cue;
        return n;
    }

    game::SectionTable table_;
};

}  // namespace screens_test
