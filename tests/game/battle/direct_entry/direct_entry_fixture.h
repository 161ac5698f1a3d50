// A battle command process for the direct command entry: its work area and
// pad, the screen record, a pool of 2D display objects that the sprite and
// panel fakes append to the process's chain (the chain fake destroys from an
// object to the end), the game data the screens read (option texts, offsets,
// formats, arrow frames, a technique list with named move rows), and fakes of
// every routine outside the direct entry. The add-on's move and key-code maps
// run for real.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "battle/command_menu/command_menu.h"
#include "battle/direct_entry/direct_entry.h"
#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace direct_test {

namespace cm = game::battle::command_menu;
namespace de = game::battle::direct_entry;
namespace sc = game::battle::direct_entry::screen;
namespace obj = game::boot::display_object;
namespace proc = game::boot::process_record;
namespace rec = game::combatant;
namespace s = sym::battle;

inline constexpr uint32_t kProc = 0x80300000;
inline constexpr uint32_t kObjList = 0x80301000;
inline constexpr uint32_t kPad = 0x80305000;
inline constexpr uint32_t kObjects = 0x80320000;   // 0x100 apart, slot record at +0x80
inline constexpr uint32_t kTexts = 0x80330000;     // option texts, 0x10 apart
inline constexpr uint32_t kMoveRows = 0x80334000;  // name records of the list's moves
inline constexpr uint32_t kOwn = sym::combatant_a, kOther = sym::combatant_b;
inline constexpr uint32_t kScreen = sym::battle::battle_direct_command_screen;

// A sprite or panel the fakes made.
struct Made {
    uint32_t object;
    int32_t x, y;
    uint32_t width, height, flags, image, frame, alpha;
};

class DirectEntryTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        fakes_.clear();
        made_.clear();
        next_object_ = 0;
        load_registered_functions();
        for (uint32_t f : {sym::process_goto, sym::sound_play, sym::text_slots_clear, sym::object_chain_set_visible,
                           sym::object_set_palette_colors, sym::process_set_palette_colors, sym::window_close_then,
                           sym::kind_slot_remove, sym::process_destroy, sym::chain_begin,
                           sym::battle_core::combatant_set_state_from_move, s::battle_actor_faces_axis_strict,
                           s::menu_files_ready_set, s::menu_files_progress_reset, s::menu_dim_open, s::menu_tier_at_200,
                           s::menu_other_state_test, s::menu_own_flag38_test, s::menu_pair_open_mask}) {
            fk(f);
        }
        fk(sym::text_slot_compose).records_stack(3);
        fk(sym::object_pulse_palette_colors).records_stack(3);
        fk(sym::process_spawn).records_stack(3).returns(0x80340000);
        // Parts intact while their condition is not negative; sequences usable by a bit mask.
        fk(s::combatant_part_intact).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int16_t>(get16(static_cast<uint32_t>(c->r4) + 0x2B8 + 2 * (c->r5 & 0xFF))) >= 0;
        });
        fk(sym::chain_can_start).does([this](uint8_t*, MipsContext* c) {
            c->r2 = (usable_sequences_ >> (c->r5 & 0xFF)) & 1;
        });
        fk(sym::ui_sprite_create).records_stack(8).does([this](uint8_t*, MipsContext* c) {
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            append(static_cast<uint32_t>(c->r4),
                   {0, static_cast<int32_t>(c->r7), static_cast<int32_t>(get32(sp + 16)), get32(sp + 20),
                    get32(sp + 24), static_cast<uint32_t>(c->r6), get32(sp + 40), get32(sp + 44), get32(sp + 36)});
        });
        fk(sym::ui_panel_create).records_stack(7).does([this](uint8_t*, MipsContext* c) {
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            append(static_cast<uint32_t>(c->r4),
                   {0, static_cast<int32_t>(c->r6), static_cast<int32_t>(c->r7), get32(sp + 16), get32(sp + 20),
                    get32(sp + 24), 0, 0, get32(sp + 40)});
        });
        fk(sym::object_destroy_chain).does([this](uint8_t*, MipsContext* c) {
            const uint32_t from = static_cast<uint32_t>(c->r4);
            if (from == 0) return;
            const uint32_t prev = get32(from + obj::process_prev);
            if (prev == 0) {
                put32(kProc + proc::first_object, 0);
            } else {
                put32(prev + obj::process_next, 0);
            }
        });

        put32(kProc + cm::kPad, kPad);
        put32(kProc + cm::kRecord, kOwn);
        put32(kProc + cm::kOtherRecord, kOther);
        put32(sym::battle::battle_menu_active, kProc);

        // Game data: option texts ("level L option i" non-empty), the text
        // offsets, the transition's start and the arrow frames.
        for (uint32_t l = 0; l < 5; l++) {
            for (uint32_t i = 0; i < 4; i++) {
                const uint32_t text = kTexts + 0x100 * l + 0x10 * i;
                put8(text, 'A');
                put32(s::battle_direct_option_texts + 16 * l + 4 * i, text);
            }
        }
        for (uint32_t t :
             {s::battle_direct_text_tier_low, s::battle_direct_text_tier_high, s::battle_direct_text_marked_first,
              s::battle_direct_text_marked_second, s::battle_direct_text_marked_third, s::battle_direct_text_blank,
              s::battle_direct_text_window, s::battle_direct_text_window_closed,
              s::battle_direct_text_sequence_extra}) {
            put8(t, 'B');
        }
        const int8_t xs[4] = {0, 30, 0, -30}, ys[4] = {-20, 0, 20, 0};
        for (uint32_t i = 0; i < 4; i++) {
            put8(s::battle_direct_option_x + i, static_cast<uint8_t>(xs[i]));
            put8(s::battle_direct_option_y + i, static_cast<uint8_t>(ys[i]));
            put8(s::battle_direct_key_frames + i, static_cast<uint8_t>(10 + i));
        }
        put16(s::battle_direct_fade_level, 240);
    }

    testkit::Fake& fk(uint32_t vram) {
        auto it = fakes_.find(vram);
        if (it != fakes_.end()) return *it->second;
        testkit::Fake& f = fake(vram);
        fakes_[vram] = &f;
        return f;
    }
    size_t count(uint32_t vram) { return fk(vram).count(); }

    // Appends a new object with a slot record to the process's chain.
    void append(uint32_t process, Made m) {
        const uint32_t o = kObjects + 0x100 * next_object_++;
        m.object = o;
        put32(o + obj::slot, o + 0x80);
        put16(o + obj::type, 13);
        put8(o + obj::shown, 1);
        put8(o + 0x80 + de::kSlotAlpha, static_cast<uint8_t>(m.alpha));
        put32(o + obj::process_next, 0);
        uint32_t last = 0;
        for (uint32_t p = get32(process + proc::first_object); p != 0; p = get32(p + obj::process_next)) last = p;
        put32(o + obj::process_prev, last);
        if (last == 0) {
            put32(process + proc::first_object, o);
        } else {
            put32(last + obj::process_next, o);
        }
        made_.push_back(m);
    }
    // The process's objects in chain order.
    std::vector<uint32_t> chain() const {
        std::vector<uint32_t> v;
        for (uint32_t o = get32(kProc + proc::first_object); o != 0; o = get32(o + obj::process_next)) v.push_back(o);
        return v;
    }
    uint8_t alpha(uint32_t object) const { return get8(get32(object + obj::slot) + de::kSlotAlpha); }

    // The buttons newly pressed and held, and the stick directions entered.
    void press(uint32_t buttons, uint32_t held = 0, uint32_t dirs = 0) {
        put16(kPad + cm::kPadPressed, static_cast<uint16_t>(buttons));
        put16(kPad + de::kPadHeld, static_cast<uint16_t>(held));
        put16(kPad + cm::kPadDirections, static_cast<uint16_t>(dirs));
    }
    void frame(uint32_t handler) { call(handler, {kProc, kObjList}); }
    // The handler the last process_goto installed, or 0.
    uint32_t went() {
        auto& g = fk(sym::process_goto);
        return g.count() == 0 ? 0 : g.call(g.count() - 1).a[1];
    }
    // Runs the handler that process_goto installed last until it changes or
    // `limit` frames have run; answers the frames run.
    int run_until_change(int limit) {
        const uint32_t h = went();
        int n = 0;
        while (n < limit && went() == h) {
            frame(h);
            n++;
        }
        return n;
    }
    uint8_t screen8(uint32_t offset) const { return get8(kScreen + offset); }
    void set_screen8(uint32_t offset, uint32_t v) { put8(kScreen + offset, static_cast<uint8_t>(v)); }
    void fresh() {
        TearDown();
        SetUp();
    }

    // A technique list of `moves` (entry i enabled unless listed in
    // `disabled`); the move rows' names are records in kMoveRows.
    uint32_t list_of(uint32_t list, const std::vector<uint32_t>& moves, const std::vector<uint32_t>& disabled = {}) {
        put8(list + cm::list_table::count, static_cast<uint8_t>(moves.size()));
        for (uint32_t i = 0; i < moves.size(); i++) {
            const uint32_t entry = list + cm::list_table::entries + cm::list_table::entry_size * i;
            bool on = true;
            for (uint32_t d : disabled) on = on && d != i;
            put8(entry + cm::list_table::entry_enabled, on ? 1 : 0);
            const uint32_t row = sym::battle_move_table + 28 * moves[i];
            put32(entry + cm::list_table::entry_move_row, row);
            put8(row + 0x0A, static_cast<uint8_t>(moves[i]));
            put32(row, kMoveRows + 0x10 * moves[i]);
            put32(kMoveRows + 0x10 * moves[i], name_of(moves[i]));
        }
        return list;
    }
    static uint32_t name_of(uint32_t move) { return 0x80338000 + 0x10 * move; }

    std::map<uint32_t, testkit::Fake*> fakes_;
    std::vector<Made> made_;
    uint32_t next_object_ = 0;
    uint32_t usable_sequences_ = 0x1F;
};

}  // namespace direct_test
