// A message process over synthetic game data: the engine's tables, 28 line
// slots in test memory, pad records, and fakes for the text slot, glyph and
// frame routines that the engine calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "boot/message/engine.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "testkit/registered.h"

namespace message_rig {

namespace ms = game::boot::message_state;
namespace ml = game::boot::message_layout;
namespace mw = game::boot::message_window;
namespace mc = game::boot::message_choice;
namespace ln = game::boot::message_line;

inline constexpr uint32_t kProcess = 0x80700000;
inline constexpr uint32_t kProcessHandler = kProcess + 0x1C;
inline constexpr uint32_t kScript = 0x80710000;
inline constexpr uint32_t kVariables = 0x80720000;  // variable i: u16 at kVariables + 2 * i
inline constexpr uint32_t kSlots = 0x80730000;
inline constexpr uint32_t kSlotSize = 282;
inline constexpr uint32_t kAdvance = 12;        // every glyph's advance
inline constexpr uint32_t kGlyphBase = 0x5000;  // font_map_char answers the code plus this

// Line heights by font mode 0..5 in the three tables.
inline constexpr uint8_t kHeights[6] = {10, 11, 12, 13, 14, 15};

// Buttons and directions.
inline constexpr uint16_t kA = 0x8000, kB = 0x4000, kZ = 0x2000, kStart = 0x1000;
inline constexpr uint16_t kUp = 0x800, kDown = 0x400, kLeft = 0x200, kRight = 0x100;

// Script command words.
inline constexpr uint32_t text() { return 0; }
inline constexpr uint32_t jump() { return 1; }
inline constexpr uint32_t save_op(uint32_t op) { return 2 | (op << 16); }
inline constexpr uint32_t var_op(uint32_t op, uint32_t a, uint32_t k) { return 3 | (op << 4) | (a << 8) | (k << 16); }
inline constexpr uint32_t test_op(uint32_t op, uint32_t a, uint32_t k) { return 4 | (op << 4) | (a << 8) | (k << 16); }
inline constexpr uint32_t choices_begin() { return 5; }
inline constexpr uint32_t choices_end() { return 6; }
inline constexpr uint32_t yield(uint32_t mode) { return 7 | (mode << 8); }
inline constexpr uint32_t call_to() { return 8; }
inline constexpr uint32_t end() { return 9; }

class MessageRig : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        testkit::install_registered_functions(game::sections::boot);
        for (uint32_t i = 0; i < 32; i++) put32(sym::message_script_variables + 4 * i, kVariables + 2 * i);
        for (uint32_t i = 0; i < 4; i++) put32(sym::message_controller_table + 4 * i, pad(i));
        for (uint32_t i = 0; i < 6; i++) {
            put8(sym::message_line_heights + i, kHeights[i]);
            put8(sym::message_scroll_heights + i, kHeights[i]);
            put8(sym::message_step_heights + i, kHeights[i]);
        }
        put_bytes(sym::message_begun_glyph, {255, 0xB1, 0xB2, 0xB3, 0xB4, 0, 0xB6, 0xB7});
        put_bytes(sym::message_begun_attributes, {0xA0, 0xA1, 0, 0, 0xA4, 0xA5, 0, 0, 0, 0});
        put_bytes(sym::message_cleared_glyph, {255, 0xC1, 0xC2, 0xC3, 0xC4, 0, 0xC6, 0xC7});
        put_bytes(sym::message_cleared_attributes, {0xD0, 0xD1, 0, 0, 0xD4, 0xD5, 0, 0, 0, 0});
        put_bytes(sym::message_text_end_record, {255, 0x11, 0, 0, 0, 0, 0x16, 0});
        put_bytes(sym::message_char_end_record, {255, 0x22, 0, 0, 0, 0, 0x26, 0});
        put_bytes(sym::message_marker_end_record, {255, 0x33, 0, 0, 0, 0, 0x36, 0});
        put_bytes(sym::message_scroll_end_record, {255, 0x44, 0, 0, 0, 0, 0x46, 0});
        for (uint32_t i = 0; i < 26; i++) put8(sym::message_letter_offsets + i, 1 + i);

        slot_get_ = &fake(sym::text_slot_get).does([](uint8_t*, MipsContext* c) {
            const uint32_t s = static_cast<uint32_t>(c->r4);
            c->r2 = s < 28 ? sext32(kSlots + kSlotSize * s) : 0;
        });
        map_ = &fake(sym::font_map_char).does([](uint8_t*, MipsContext* c) {
            c->r2 = sext32((static_cast<uint32_t>(c->r5) & 0xFFFF) + kGlyphBase);
        });
        advance_ = &fake(sym::func_8001BD20_1C920).returns(kAdvance);
        blit_ = &fake(sym::glyph_blit);
        frame_ = &fake(sym::text_window_set_params).records_stack(11);
        fake(sym::text_slot_compose);
        put32(kProcessHandler, sym::func_80017BB8_187B8);
        // Every line slot starts empty, as the text slot code leaves it.
        for (uint32_t s = 0; s < 28; s++) put8(glyph(s, 0), ln::kGlyphEnd);
    }

    static uint32_t pad(uint32_t i) { return sym::pad_record + 32 * i; }
    static uint32_t slot(uint32_t s) { return kSlots + kSlotSize * s; }
    static uint32_t glyph(uint32_t s, uint32_t i) { return slot(s) + ln::glyphs + ln::kGlyphSize * i; }
    static uint32_t attr(uint32_t s, uint32_t field) { return slot(s) + ln::attributes + field; }
    static uint32_t layout(uint32_t field) { return sym::message_layout + field; }
    static uint32_t window(uint32_t w) { return sym::message_window + mw::kSize * w; }
    static uint32_t choice(uint32_t i) { return sym::message_choice + mc::kSize * i; }
    static uint32_t variable(uint32_t i) { return kVariables + 2 * i; }

    // Opens a message with a script written at kScript; the process starts
    // at the script step.
    void open(const std::vector<uint32_t>& words) {
        uint32_t at = kScript;
        for (const uint32_t w : words) {
            put32(at, w);
            at += 4;
        }
        call(sym::message_window_open, {kScript});
        put32(kProcessHandler, sym::func_80017BB8_187B8);
    }

    // One frame of the message process: its current handler runs once.
    uint32_t step() {
        args({kProcess, 0});
        run_at(get32(kProcessHandler));
        return get32(kProcessHandler);
    }

    // The newly pressed buttons and directions of one controller this frame.
    void press(uint32_t controller, uint16_t buttons, uint16_t directions = 0) {
        for (uint32_t i = 0; i < 4; i++) {
            put16(pad(i) + 4, 0);
            put16(pad(i) + 12, 0);
        }
        put16(pad(controller) + 4, buttons);
        put16(pad(controller) + 12, directions);
    }
    void release() { press(0, 0); }

    // Opens a message whose script first sets up window 0 with a frame that
    // opens at once, then runs the given words; the set-up takes three frames.
    void open_window(const std::vector<uint32_t>& words) {
        std::vector<uint32_t> all = {text(), 0xFC00FF00};
        all.insert(all.end(), words.begin(), words.end());
        open(all);
        put16(layout(ml::frame_type), 1);
        EXPECT_EQ(step(), sym::func_80019898_1A498);
        EXPECT_EQ(step(), sym::message_state_frame_opening);
        EXPECT_EQ(step(), sym::func_80017BB8_187B8);
    }

    uint32_t script_offset() const { return get32(ms::kTextPtr) - kScript; }

    testkit::Fake* slot_get_ = nullptr;
    testkit::Fake* map_ = nullptr;
    testkit::Fake* advance_ = nullptr;
    testkit::Fake* blit_ = nullptr;
    testkit::Fake* frame_ = nullptr;
};

}  // namespace message_rig
