// A battle command process at rest for the menu handlers: its work area, the
// pad it reads, an object array, and fakes of every routine the handlers call.
// The slide routine ends the slide after a set number of frames; the object
// count grows with every bar, label and sprite made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "battle/command_menu/command_menu.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace command_test {

namespace cm = game::battle::command_menu;

inline constexpr uint32_t kProc = 0x80300000;
inline constexpr uint32_t kList = 0x80304000;
inline constexpr uint32_t kPad = 0x80305000;
inline constexpr uint32_t kOwn = sym::combatant_a, kOther = sym::combatant_b;

class CommandHandlerTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        fakes_.clear();
        objects_ = 2;
        slide_frames_ = 1;
        load_registered_functions();
        namespace s = sym::battle;
        for (uint32_t f : {sym::process_goto,
                           sym::sound_play,
                           sym::object_chain_set_visible,
                           sym::object_list_set_visible,
                           sym::object_pulse_palette_colors,
                           sym::window_close_then,
                           sym::process_create_child,
                           sym::item_window_not_ready,
                           sym::battle_core::combatant_set_reaction_state,
                           s::battle_actor_faces_axis_strict,
                           s::menu_rows_enable_all,
                           s::menu_pair_open_mask,
                           s::menu_tier_full_test,
                           s::menu_pair_bars_dim,
                           s::menu_pair_labels_dim,
                           s::menu_marks_light,
                           s::menu_marks_show,
                           s::menu_cursor_step,
                           s::menu_cursor_step_enabled,
                           s::menu_files_progress_reset,
                           s::menu_files_load_step,
                           s::menu_files_ready_set,
                           s::menu_dim_open,
                           s::menu_preset_top_pair,
                           s::menu_preset_two_rows,
                           s::menu_preset_by_state,
                           s::menu_preset_extra_row,
                           s::menu_preset_list_a,
                           s::menu_preset_list_b,
                           s::menu_preset_list_c,
                           s::menu_preset_two_rows_no_text,
                           s::menu_page_row_count,
                           s::menu_own_flag38_test,
                           s::menu_other_state_test}) {
            fk(f);
        }
        fk(sym::object_pulse_palette_colors).records_stack(3);
        fk(sym::text_slot_compose).records_stack(3);
        fk(s::menu_panel_build).records_stack(1);
        fk(sym::ui_sprite_create).records_stack(8).does([this](uint8_t*, MipsContext*) { objects_++; });
        fk(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) { c->r2 = objects_; });
        for (uint32_t f : {s::menu_bar_create, s::menu_label_create}) {
            fk(f).records_stack(3).does([this](uint8_t*, MipsContext*) { objects_++; });
        }
        fk(s::menu_slide_step).does([this](uint8_t*, MipsContext*) {
            if (--slide_frames_ <= 0) put8(kProc + cm::kSlide, 0);
        });
        put32(kProc + cm::kPad, kPad);
        put32(kProc + cm::kRecord, kOwn);
        put32(kProc + cm::kOtherRecord, kOther);
    }

    testkit::Fake& fk(uint32_t vram) {
        auto it = fakes_.find(vram);
        if (it != fakes_.end()) return *it->second;
        testkit::Fake& f = fake(vram);
        fakes_[vram] = &f;
        return f;
    }
    size_t count(uint32_t vram) { return fk(vram).count(); }

    // The stick directions entered and the buttons pressed this frame.
    void press(uint32_t dirs, uint32_t buttons = 0) {
        put16(kPad + cm::kPadDirections, static_cast<uint16_t>(dirs));
        put16(kPad + cm::kPadPressed, static_cast<uint16_t>(buttons));
    }
    // Runs one frame of a handler.
    void frame(uint32_t handler) { call(handler, {kProc, kList}); }
    // The handler the last process_goto installed, or 0.
    uint32_t went() {
        auto& g = fk(sym::process_goto);
        return g.count() == 0 ? 0 : g.call(g.count() - 1).a[1];
    }
    void fresh() {
        TearDown();
        SetUp();
    }
    int8_t s8(uint32_t offset) const { return static_cast<int8_t>(get8(kProc + offset)); }
    void set8(uint32_t offset, int32_t v) { put8(kProc + offset, static_cast<uint8_t>(v)); }
    // The text flags of the last slide frame, and the mark mode last shown.
    uint32_t text_flags() { return fk(sym::battle::menu_slide_step).calls().back().a[2]; }
    int32_t mark_mode() { return static_cast<int32_t>(fk(sym::battle::menu_marks_show).calls().back().a[2]); }

    std::map<uint32_t, testkit::Fake*> fakes_;
    uint32_t objects_ = 2;
    int slide_frames_ = 1;  // calls of the slide routine until the slide ends
};

}  // namespace command_test
