// The direct command entry's technique list: four rows a page, each with the
// two arrows of its key combination, its name and, for a combination whose
// first key is pressed with Z or R, a modifier text. Two C buttons entered in
// turn pick the row that carries them; a combination that matches no enabled
// row is refused with the refused-input marker, a small process of its own
// that blocks key entry while it holds and fades. B withdraws the command of
// a fighter in rear mode and otherwise returns to the option wheel.
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "battle/direct_entry/direct_entry.h"
#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace technique_list_detail {

namespace cm = ::game::battle::command_menu;
namespace de = ::game::battle::direct_entry;
namespace sc = ::game::battle::direct_entry::screen;
namespace lt = ::game::battle::command_menu::list_table;
namespace rec = ::game::combatant;
namespace obj = ::game::boot::display_object;
namespace proc = ::game::boot::process_record;

inline constexpr uint32_t S = de::kScreen;

// The list panel: place, size, flags and alpha (black).
inline constexpr int32_t kPanelX = 58, kPanelY = 77;
inline constexpr uint32_t kPanelWidth = 204, kPanelHeight = 84, kPanelFlags = 2, kPanelAlpha = 102;

// The page marks: left and right of the panel.
inline constexpr int32_t kMarkLeftX = 46, kMarkRightX = 266, kMarkY = 112;
inline constexpr uint32_t kMarkLeftFlags = 0xE6, kMarkRightFlags = 0x66, kMarkSize = 8, kMarkFrame = 6;
inline constexpr uint32_t kMarkColour = 26, kMarkColour2 = 3;
inline constexpr uint32_t kMarkChannel = 5, kMarkStepLeft = 384, kMarkStepRight = 0;
inline constexpr uint32_t kMarkPulse[4] = {26, 1, 3, 26};

// Rows: arrows at x 225 and 242, labels at x 63 and modifier texts at x 209,
// rows 20 apart.
inline constexpr int32_t kArrowFirstX = 225, kArrowSecondX = 242, kArrowTop = 81;
inline constexpr uint32_t kArrowFlags = 6, kArrowSize = 16;
inline constexpr int32_t kLabelX = 63, kModifierX = 209, kTextTop = 80, kRowSpacing = 20;
inline constexpr uint32_t kDimLabelBright = 3, kModifierArgument = 4;
inline constexpr uint32_t kModifiedCode = 40;  // codes from 40 have their first key with Z or R
inline constexpr uint32_t kLabelSlots = 4, kAllSlots = 8, kModifierSlot = 4;
inline constexpr uint32_t kFull = de::kTextsFull;

// A move's row: its first word points at a record whose first word is the
// name text; byte +0x0A is its move index.
inline constexpr uint32_t kMoveRowIndex = 0x0A;

// The refused-input marker: layer, kind slot, pulse and hold.
inline constexpr uint32_t kMarkerLayer = 8, kMarkerKind = 4;
inline constexpr uint32_t kMarkerChannel = 4, kMarkerHoldStep = 1024, kMarkerFadeStep = 768;
inline constexpr uint32_t kMarkerPulse[4] = {1, 3, 3, 33};

// Gauge shown after a withdrawn command.
inline constexpr uint32_t kCancelGauge = 10;

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

uint32_t own(const Guest& g, uint32_t process) { return g.u32(process + cm::kRecord); }
uint32_t page(const Guest& g) { return g.u8(S + sc::level); }
uint32_t entry_count(const Guest& g) { return g.u8(S + sc::entries); }
uint32_t entry_row(const Guest& g, uint32_t index) {
    return g.u32(g.u32(S + sc::list) + lt::entries + lt::entry_size * index + lt::entry_move_row);
}
bool enabled(const Guest& g, uint32_t index) { return g.u8(S + sc::enabled + index) != 0; }
uint32_t code(const Guest& g, uint32_t index) { return g.u8(S + sc::codes + index); }
int32_t row_y(int32_t top, uint32_t r) { return top + kRowSpacing * static_cast<int32_t>(r); }

// The entries shown on the current page: rows 0.. while the entry exists.
uint32_t page_rows(const Guest& g) {
    const uint32_t first = de::kPageRows * page(g), n = entry_count(g);
    if (first >= n) return 0;
    return n - first < de::kPageRows ? n - first : de::kPageRows;
}

// The key of the C buttons newly pressed, first match in the order C-up,
// C-right, C-down, C-left; kNoKey for none.
uint32_t pressed_key(uint32_t pressed) {
    if ((pressed & cm::kButtonCUp) != 0) return de::kKeyUp;
    if ((pressed & cm::kButtonCRight) != 0) return de::kKeyRight;
    if ((pressed & cm::kButtonCDown) != 0) return de::kKeyDown;
    if ((pressed & cm::kButtonCLeft) != 0) return de::kKeyLeft;
    return de::kNoKey;
}

void pulse(uint8_t* rdram, MipsContext* ctx, uint32_t object, uint32_t step, uint32_t channel,
           const uint32_t (&colours)[4]) {
    GuestCall c(rdram, ctx);
    c.a(0, object).a(1, step).a(2, channel).a(3, colours[0]);
    c.stack(4, colours[1]).stack(5, colours[2]).stack(6, colours[3]);
    c.call(sym::object_pulse_palette_colors);
}

// The alpha of a process's first object less 25 (0 without an object).
int32_t faded_alpha(const Guest& g, uint32_t process) {
    const uint32_t first = g.u32(process + proc::first_object);
    if (first == 0 || g.u32(first + obj::slot) == 0) return 0;
    return static_cast<int32_t>(g.u8(de::object_alpha_at(g, first))) - de::kFadeStep;
}

}  // namespace technique_list_detail

// -> 1 while a refused-input marker exists.
void battle_refused_mark_active(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::battle::battle_refused_mark_process) != 0 ? 1 : 0);
}

// -> 1 when a refused-input marker was spawned, 0 when one exists already or
// none could be made.
void battle_refused_mark_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    if (g.u32(sym::battle::battle_refused_mark_process) != 0) {
        g.ret(0);
        return;
    }
    const uint32_t marker =
        cm::spawn_from_descriptor(rdram, ctx, sym::battle::battle_refused_mark_descriptor, kMarkerLayer);
    g.w32(sym::battle::battle_refused_mark_process, marker);
    g.ret(marker != 0 ? 1 : 0);
}

// (process, entry index) The entry's move row becomes the own record's move
// row; -> the row's move index.
void battle_direct_list_take_entry(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t row = entry_row(g, g.a1() & 0xFF);
    g.w32(own(g, g.a0()) + rec::kMoveRow, row);
    g.ret(g.u8(row + kMoveRowIndex));
}

// (key code) -> the first entry carrying the code, 255 when none.
void battle_direct_list_find_code(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t wanted = g.a0() & 0xFF, n = entry_count(g);
    for (uint32_t i = 0; i < n && i < de::kListSlots; i++) {
        if (code(g, i) == wanted) {
            g.ret(i);
            return;
        }
    }
    g.ret(de::kNoKey);
}

// (entry index) -> 1 when the entry is enabled.
void battle_direct_list_entry_enabled(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    g.ret(enabled(g, g.a0() & 0xFF) ? 1 : 0);
}

// (process) The two key arrows of each row of the page; a disabled entry's
// arrows are hidden.
void battle_direct_list_arrows_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t rows = page_rows(g), base = de::kPageRows * page(g);
    uint32_t first = 0;
    for (uint32_t r = 0; r < rows; r++) {
        const uint32_t i = base + r, c = code(g, i);
        const uint32_t keys[2] = {(c / 10) % 4, c % 10};
        const int32_t xs[2] = {kArrowFirstX, kArrowSecondX};
        for (uint32_t k = 0; k < 2; k++) {
            const uint32_t o =
                de::create_sprite(rdram, ctx, process,
                                  {kArrowFlags, xs[k], row_y(kArrowTop, r), kArrowSize, kArrowSize, de::kImageArrow,
                                   g.u8(sym::battle::battle_direct_key_frames + keys[k])});
            if (first == 0) first = o;
            if (o != 0 && !enabled(g, i)) g.w8(o + obj::shown, 0);
        }
    }
    g.w32(S + sc::arrows, first);
}

// (brightness) Clears text slots 0-7 and composes the modifier text of each
// enabled row whose first key is pressed with Z or R.
void battle_direct_list_modifier_texts(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t bright = g.a0() & 0xFF;
    call(rdram, ctx, sym::text_slots_clear, kAllSlots);
    const uint32_t rows = page_rows(g), base = de::kPageRows * page(g);
    for (uint32_t r = 0; r < rows; r++) {
        const uint32_t i = base + r;
        if (code(g, i) < kModifiedCode || !enabled(g, i)) continue;
        GuestCall c(rdram, ctx);
        c.a(0, kModifierSlot + r).a(1, kModifierX).a(2, static_cast<uint32_t>(row_y(kTextTop, r)));
        c.a(3, sym::battle::battle_direct_modifier_format);
        c.stack(4, bright).stack(5, kModifierArgument).stack(6, sym::battle::battle_direct_modifier_text);
        c.call(sym::text_slot_compose);
    }
}

// (process) The dark panel behind the list.
void battle_direct_list_panel_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    GuestFrame local(ctx, 8);
    g.w8(local.addr(), 0);
    GuestCall c(rdram, ctx);
    c.a(0, g.a0()).a(1, local.addr()).a(2, kPanelX).a(3, kPanelY);
    c.stack(4, kPanelWidth).stack(5, kPanelHeight).stack(6, kPanelFlags);
    c.stack(7, 0).stack(8, 0).stack(9, 0).stack(10, kPanelAlpha);
    c.call(sym::ui_panel_create);
}

// (process) The two page marks, left and right of the panel.
void battle_direct_list_page_marks_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t first = de::create_sprite(
        rdram, ctx, process, {kMarkLeftFlags, kMarkLeftX, kMarkY, kMarkSize, kMarkSize, de::kImageMark, kMarkFrame});
    call(rdram, ctx, sym::process_set_palette_colors, process, kMarkColour, kMarkColour2);
    de::create_sprite(rdram, ctx, process,
                      {kMarkRightFlags, kMarkRightX, kMarkY, kMarkSize, kMarkSize, de::kImageMark, kMarkFrame});
    call(rdram, ctx, sym::process_set_palette_colors, process, kMarkColour, kMarkColour2);
    g.w32(S + sc::page_mark, first);
}

// Pulses both page marks; the left one shows while an earlier page exists,
// the right one while a later page exists.
void battle_direct_list_page_marks_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t left = g.u32(S + sc::page_mark);
    if (left == 0) return;
    const uint32_t right = g.u32(left + obj::process_next);
    pulse(rdram, ctx, left, kMarkStepLeft, kMarkChannel, kMarkPulse);
    if (right != 0) pulse(rdram, ctx, right, kMarkStepRight, kMarkChannel, kMarkPulse);
    g.w8(left + obj::shown, page(g) > 0 ? 1 : 0);
    if (right != 0) g.w8(right + obj::shown, page(g) < g.u8(S + sc::last_page) ? 1 : 0);
}

// (process) -> 1 when the second key completes a combination of an enabled
// entry. A first key pressed with Z or R counts 4 more; a combination that
// matches nothing enabled clears both keys and spawns the refused marker, and
// no key is read while a marker exists.
void battle_direct_list_read_keys(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    g.ret(0);
    if (g.u32(sym::battle::battle_refused_mark_process) != 0) return;
    const uint32_t pad = g.u32(g.a0() + cm::kPad);
    const uint32_t key = pressed_key(g.u16(pad + cm::kPadPressed));
    if (g.u8(S + sc::first_key) == de::kNoKey) {
        if (key == de::kNoKey) return;
        const bool modified = (g.u16(pad + de::kPadHeld) & (de::kButtonZ | de::kButtonR)) != 0;
        g.w8(S + sc::first_key, modified ? key + de::kKeyModified : key);
        return;
    }
    if (g.u8(S + sc::second_key) != de::kNoKey || key == de::kNoKey) return;
    g.w8(S + sc::second_key, key);
    const uint32_t c = (10 * g.u8(S + sc::first_key) + key) & 0xFF;
    const uint32_t index = call(rdram, ctx, sym::battle::battle_direct_list_find_code, c);
    if (index != de::kNoKey && call(rdram, ctx, sym::battle::battle_direct_list_entry_enabled, index) != 0) {
        g.ret(1);
        return;
    }
    g.w8(S + sc::first_key, de::kNoKey);
    g.w8(S + sc::second_key, de::kNoKey);
    call(rdram, ctx, sym::battle::battle_refused_mark_spawn);
    g.ret(0);
}

// The labels of the page's four rows: entry names, the empty label past the
// end.
void battle_direct_list_load_labels(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::text_slots_clear, kLabelSlots);
    for (uint32_t r = 0; r < de::kPageRows; r++) g.w32(S + sc::texts + 4 * r, sym::battle::battle_direct_label_empty);
    const uint32_t rows = page_rows(g), base = de::kPageRows * page(g);
    for (uint32_t r = 0; r < rows; r++) g.w32(S + sc::texts + 4 * r, g.u32(g.u32(entry_row(g, base + r))));
}

// (brightness) Composes the four row labels, a disabled entry's dark.
void battle_direct_list_draw_labels(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t bright = g.a0() & 0xFF, base = de::kPageRows * page(g);
    for (uint32_t r = 0; r < de::kPageRows; r++) {
        const bool on = enabled(g, base + r);
        GuestCall c(rdram, ctx);
        c.a(0, r).a(1, kLabelX).a(2, static_cast<uint32_t>(row_y(kTextTop, r)));
        c.a(3, on ? sym::battle::battle_direct_label_format : sym::battle::battle_direct_label_dim_format);
        c.stack(4, on ? bright : kDimLabelBright).stack(5, 0).stack(6, g.u32(S + sc::texts + 4 * r));
        c.call(sym::text_slot_compose);
    }
}

// (process, list) Builds the list screen on its first page: the entries'
// flags and key codes, the panel, the page marks, the labels and arrows.
void battle_direct_list_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    g.w8(S + sc::first_key, de::kNoKey);
    g.w8(S + sc::second_key, de::kNoKey);
    g.w32(S + sc::list, list);
    g.w8(S + sc::level, 0);
    const uint32_t n = g.u8(list + lt::count);
    g.w8(S + sc::entries, n);
    g.w8(S + sc::last_page, static_cast<uint32_t>((static_cast<int32_t>(n) - 1) / static_cast<int32_t>(de::kPageRows)));
    for (uint32_t i = 0; i < n && i < de::kListSlots; i++) {
        g.w8(S + sc::enabled + i, g.u8(list + lt::entries + lt::entry_size * i + lt::entry_enabled));
        const uint32_t move = call(rdram, ctx, sym::battle::battle_direct_list_take_entry, process, i);
        g.w8(S + sc::codes + i, call(rdram, ctx, sym::battle_addon::func_8024402C_110DD8C, move));
    }
    call(rdram, ctx, sym::battle::battle_direct_list_panel_create, process);
    call(rdram, ctx, sym::battle::battle_direct_list_page_marks_create, process);
    call(rdram, ctx, sym::battle::battle_direct_list_page_marks_update);
    call(rdram, ctx, sym::battle::battle_direct_list_load_labels);
    call(rdram, ctx, sym::battle::battle_direct_list_arrows_create, process);
}

// (process) The fade-out after B for a fighter in rear mode: objects above
// the faded alpha take it, the texts follow; at the end the command is
// withdrawn.
void battle_direct_list_cancel(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t a = faded_alpha(g, process);
    if (a > 0) {
        call(rdram, ctx, sym::battle::battle_direct_list_modifier_texts, static_cast<uint32_t>(a));
        call(rdram, ctx, sym::battle::battle_direct_list_draw_labels, static_cast<uint32_t>(a));
        for (uint32_t o = g.u32(process + proc::first_object); o != 0; o = g.u32(o + obj::process_next)) {
            if (g.u32(o + obj::slot) == 0) continue;
            const uint32_t at = de::object_alpha_at(g, o);
            if (static_cast<int32_t>(g.u8(at)) > a) g.w8(at, static_cast<uint32_t>(a));
        }
        return;
    }
    call(rdram, ctx, sym::text_slots_clear, kAllSlots);
    g.w16(own(g, process) + rec::kPendingPowerLoss, kCancelGauge);
    go(rdram, ctx, process, sym::battle::battle_command_end_cancelled);
}

// (process) A frame of the list: paging by the stick, the marks and texts,
// then the keys; B withdraws (rear mode) or goes back to the wheel.
void battle_direct_list_frame(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t pad = g.u32(process + cm::kPad);
    call(rdram, ctx, sym::battle::battle_direct_panel_pulse);

    const uint32_t dirs = g.u16(pad + cm::kPadDirections);
    const uint32_t before = page(g);
    if ((dirs & cm::kDirLeft) != 0 && page(g) > 0) g.w8(S + sc::level, page(g) - 1);
    if ((dirs & cm::kDirRight) != 0 && page(g) < g.u8(S + sc::last_page)) g.w8(S + sc::level, page(g) + 1);
    if (page(g) != before) {
        call(rdram, ctx, sym::sound_play, de::kSoundPage);
        call(rdram, ctx, sym::object_destroy_chain, g.u32(S + sc::arrows));
        call(rdram, ctx, sym::battle::battle_direct_list_load_labels);
        call(rdram, ctx, sym::battle::battle_direct_list_arrows_create, process);
    }
    call(rdram, ctx, sym::battle::battle_direct_list_page_marks_update);
    call(rdram, ctx, sym::battle::battle_direct_list_modifier_texts, kFull);
    call(rdram, ctx, sym::battle::battle_direct_list_draw_labels, kFull);

    if (call(rdram, ctx, sym::battle::battle_direct_list_read_keys, process) != 0) {
        call(rdram, ctx, sym::sound_play, de::kSoundTaken);
        go(rdram, ctx, process, sym::battle::battle_direct_list_execute);
        return;
    }
    if ((g.u16(pad + cm::kPadPressed) & cm::kButtonB) == 0) return;
    if ((g.u32(own(g, process) + rec::kFlags2) & rec::kFlagBit31) != 0) {
        go(rdram, ctx, process, sym::battle::battle_direct_list_cancel);
        return;
    }
    // Back to the wheel: everything after the wheel's panel goes (on a screen
    // without a panel, every object of the process: the list's own).
    call(rdram, ctx, sym::text_slots_clear, kAllSlots);
    const uint32_t panel = g.u32(S + sc::panel);
    call(rdram, ctx, sym::object_destroy_chain,
         panel != 0 ? g.u32(panel + obj::process_next) : g.u32(process + proc::first_object));
    de::wheel_top_show(rdram, ctx, process);
}

// (process) The entry of the entered combination becomes the command.
void battle_direct_list_execute(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), record = own(g, process);
    const uint32_t c = (10 * g.u8(S + sc::first_key) + g.u8(S + sc::second_key)) & 0xFF;
    const uint32_t index = call(rdram, ctx, sym::battle::battle_direct_list_find_code, c);
    const uint32_t move = call(rdram, ctx, sym::battle::battle_direct_list_take_entry, process, index);
    g.w8(record + rec::kMoveIndex, move);
    call(rdram, ctx, sym::battle_core::combatant_set_state_from_move, record);
    go(rdram, ctx, process, sym::battle::battle_command_close);
}

// (process) The refused marker holds, pulsing, until its countdown runs out
// (16 frames from 15).
void battle_refused_mark_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t sprite = g.u32(process + proc::first_object);
    if (sprite != 0) pulse(rdram, ctx, sprite, kMarkerHoldStep, kMarkerChannel, kMarkerPulse);
    const uint32_t left = g.u16(process + cm::kCountdown);
    if (left == 0) {
        go(rdram, ctx, process, sym::battle::battle_refused_mark_fade);
        return;
    }
    g.w16(process + cm::kCountdown, left - 1);
}

// (process) The refused marker fades by 25 a frame; at the end it frees its
// kind slot and destroys itself, and keys are read again.
void battle_refused_mark_fade(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_list_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t sprite = g.u32(process + proc::first_object);
    if (sprite != 0) pulse(rdram, ctx, sprite, kMarkerFadeStep, kMarkerChannel, kMarkerPulse);
    const int32_t a = faded_alpha(g, process);
    if (a > 0) {
        g.w8(de::object_alpha_at(g, sprite), static_cast<uint32_t>(a));
        return;
    }
    g.w32(sym::battle::battle_refused_mark_process, 0);
    call(rdram, ctx, sym::kind_slot_remove, kMarkerKind);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_refused_mark_active, 0x24),
    QV_FN(battle_refused_mark_spawn, 0x88),
    QV_FN(battle_direct_list_take_entry, 0x2C),
    QV_FN(battle_direct_list_find_code, 0x60),
    QV_FN(battle_direct_list_entry_enabled, 0x30),
    QV_FN(battle_direct_list_arrows_create, 0x248),
    QV_FN(battle_direct_list_modifier_texts, 0x168),
    QV_FN(battle_direct_list_panel_create, 0x54),
    QV_FN(battle_direct_list_page_marks_create, 0x100),
    QV_FN(battle_direct_list_page_marks_update, 0xE0),
    QV_FN(battle_direct_list_read_keys, 0x19C),
    QV_FN(battle_direct_list_load_labels, 0xE4),
    QV_FN(battle_direct_list_draw_labels, 0x130),
    QV_FN(battle_direct_list_open, 0xFC),
    QV_FN(battle_direct_list_cancel, 0xE4),
    QV_FN(battle_direct_list_frame, 0x194),
    QV_FN(battle_direct_list_execute, 0x78),
    QV_FN(battle_refused_mark_hold, 0x70),
    QV_FN(battle_refused_mark_fade, 0x80))
// clang-format on

}  // namespace game::battle
