// Fixture of the save screens' tests: the screens' own routines run as
// registered; the text system, the messages, the pads, the slot operations on
// the pak and (unless a test runs them) the list window's drawing are fakes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace save_screen_test {

constexpr uint32_t kA = 0x8000;
constexpr uint32_t kStart = 0x1000;
constexpr uint32_t kUp = 0x0800;
constexpr uint32_t kDown = 0x0400;
constexpr uint32_t kProbeBytes = 0x80300000;
constexpr uint32_t kChoiceBytes = 0x80300010;

// One directory entry as the screens keep it.
struct Entry {
    uint8_t kind, one, area, level;
    uint16_t time;
    uint8_t label, difficulty;
};

class ScreenTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        idle = &fake(sym::message_is_idle).returns(1);
        say = &fake(sym::message_set_if_idle);
        open = &fake(sym::message_window_open);
        repeat = &fake(sym::pad_set_auto_repeat);
        repeat_reset = &fake(sym::pad_reset_auto_repeat);
        rumble = &fake(sym::rumble_init);
        compose = &fake(sym::text_slot_compose).records_stack(6);
        window = &fake(sym::text_window_set_params).records_stack(11);
        slot_place = &fake(sym::text_slot_place);
        header_read = &fake(sym::save_header_read);
        header_write = &fake(sym::save_header_write);
        slot_save = &fake(sym::slot_save);
        slot_load = &fake(sym::slot_load);
        slot_copy = &fake(sym::slot_copy);
        load_attributes = &fake(sym::slot_load_attributes);
        area_code = &fake(sym::current_area_code).returns(0x0405);
        put32(sym::pak_directory_pointers, sym::pak_directory_a);
        put32(sym::pak_directory_pointers + 4, sym::pak_directory_b);
        put32(sym::two_pak_state_pointers, sym::screen_phase);
        put32(sym::two_pak_state_pointers + 4, sym::screen_phase_b);
        put32(sym::two_pak_probe_pointers, kProbeBytes);
        put32(sym::two_pak_probe_pointers + 4, kProbeBytes + 1);
        put32(sym::two_pak_choice_pointers, kChoiceBytes);
        put32(sym::two_pak_choice_pointers + 4, kChoiceBytes + 1);
    }

    // Fakes the list window's routines, for tests of the screens' flows.
    void fake_windows() {
        list_window = &fake(sym::func_8014307C_103B84C);
        rows_draw = &fake(sym::list_rows_draw);
        highlight = &fake(sym::list_row_highlight);
        rows_dim = &fake(sym::list_rows_dim);
        dim_all = &fake(sym::row_windows_dim_all);
        scroll_start = &fake(sym::list_scroll_start);
        scroll_step = &fake(sym::list_scroll_step).returns(1);
        for (uint32_t f : {sym::screen_frame_load, sym::screen_frame_save, sym::screen_frame_copy,
                           sym::screen_frame_two_pak, sym::message_windows_reset})
            fake(f);
    }

    void put_entry(uint32_t dir, uint32_t k, const Entry& e) {
        const uint32_t a = dir + 8 * k;
        put_bytes(a, {e.kind, e.one, e.area, e.level});
        put16(a + 4, e.time);
        put_bytes(a + 6, {e.label, e.difficulty});
    }

    // Buttons pressed (and stick directions set) on a controller for the
    // next frame only.
    void press(uint32_t controller, uint16_t buttons, uint16_t stick = 0) {
        put16(sym::pad_record + 32 * controller + 4, buttons);
        put16(sym::pad_record + 32 * controller + 12, stick);
    }
    void set_choice(uint16_t v) { put16(sym::game_state + 0x352, v); }
    void set_choice_b(uint16_t v) { put16(sym::game_state + 0x354, v); }

    // Runs one frame of a screen routine and clears the pads afterwards.
    uint32_t frame(uint32_t routine) {
        const uint32_t r = call(routine);
        for (uint32_t c = 0; c < 2; c++) press(c, 0, 0);
        return r;
    }

    // The texts of message_set_if_idle, in order.
    std::vector<uint32_t> said() const {
        std::vector<uint32_t> v;
        for (const auto& c : say->calls()) v.push_back(c.a[0]);
        return v;
    }

    testkit::Fake *idle, *say, *open, *repeat, *repeat_reset, *rumble, *compose, *window, *slot_place;
    testkit::Fake *header_read, *header_write, *slot_save, *slot_load, *slot_copy, *load_attributes, *area_code;
    testkit::Fake *list_window = nullptr, *rows_draw = nullptr, *highlight = nullptr, *rows_dim = nullptr;
    testkit::Fake *dim_all = nullptr, *scroll_start = nullptr, *scroll_step = nullptr;
};

}  // namespace save_screen_test
