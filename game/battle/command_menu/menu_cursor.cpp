// The command menu's cursor and highlight: the up and down steps of the
// cursor over the panel on screen (plain, or landing only on enabled rows),
// the recolouring of the vertical panel with its row texts, of the two-way
// panel, of the stick menu with blocked rows and of a ring of entries, and the
// two page marks, shown by the menu's mode and lit by its open choices.
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace menu_cursor_detail {

namespace cm = ::game::battle::command_menu;
namespace obj = ::game::boot::display_object;

// Colour pairs of the bars.
inline constexpr uint32_t kLitBar = 1, kLitBarSecond = 3;
inline constexpr uint32_t kPlainBar = 2, kPlainBarSecond = 4;
inline constexpr uint32_t kBlockedBar = 2, kBlockedBarSecond = 14;
inline constexpr uint32_t kCursorLabel = 1, kOtherLabel = 2;
inline constexpr uint32_t kCursorBar = 1, kCursorBarSecond = 7;

// The pulse of a full tier's cursor bar: step 0 on the acting side's channel.
inline constexpr uint32_t kTierPulseA = 1, kTierPulseB = 27, kTierPulseC = 7, kTierPulseD = 27;
// The pulse of a ring's cursor entry, and the colours of its other entries.
inline constexpr uint32_t kRingPulseStep = 0x200, kRingPulseChannel = 4;
inline constexpr uint32_t kRingPulseA = 11, kRingPulseB = 1, kRingPulseC = 4, kRingPulseD = 3;
inline constexpr uint32_t kRingOther = 13;

// The marks: lit or dim by the open choices.
inline constexpr uint32_t kMarkLit = 1, kMarkLitSecond = 3, kMarkDim = 15, kMarkDimSecond = 2;

// Arguments of the row texts' formats.
inline constexpr uint32_t kTextLitArg = 0xFF, kTextPlainArg = 0x82, kTextArg2 = 4;

int32_t cursor(const Guest& g, uint32_t process) { return g.s8(process + cm::kCursor); }
int32_t rows_on_screen(const Guest& g, uint32_t process) { return g.s8(process + cm::kRows); }
uint32_t directions(const Guest& g, uint32_t process) { return g.u16(g.u32(process + cm::kPad) + cm::kPadDirections); }

// Row i's bar and label of the panel on screen.
uint32_t bar(const Guest& g, int32_t i) { return g.u32(g.u32(sym::battle::menu_bars) + 4 * i); }
uint32_t label(const Guest& g, int32_t i) { return g.u32(g.u32(sym::battle::menu_labels) + 4 * i); }

// Whether row i may be chosen. A row outside the panel on screen (the cursor
// left at the row count when no row is enabled) counts as disabled.
bool row_enabled(const Guest& g, uint32_t process, int32_t i) {
    if (i < 0 || i >= rows_on_screen(g, process) || i >= static_cast<int32_t>(cm::kPanelRows)) return false;
    return g.u8(cm::row_address(static_cast<uint32_t>(i)) + cm::menu_row::enabled) != 0;
}

void colour(uint8_t* rdram, MipsContext* ctx, uint32_t object, uint32_t primary) {
    call(rdram, ctx, sym::object_set_palette_color, object, primary);
}
void colours(uint8_t* rdram, MipsContext* ctx, uint32_t object, uint32_t primary, uint32_t secondary) {
    call(rdram, ctx, sym::object_set_palette_colors, object, primary, secondary);
}
void pulse(uint8_t* rdram, MipsContext* ctx, uint32_t object, uint32_t step, uint32_t channel, uint32_t a, uint32_t b,
           uint32_t c, uint32_t d) {
    GuestCall call_(rdram, ctx);
    call_.a(0, object).a(1, step).a(2, channel).a(3, a).stack(4, b).stack(5, c).stack(6, d);
    call_.call(sym::object_pulse_palette_colors);
}

// Row i's text composed into text slot i, centred on the row's x.
void compose_row(uint8_t* rdram, MipsContext* ctx, int32_t i, uint32_t format, uint32_t arg) {
    Guest g(rdram, ctx);
    const uint32_t row = cm::row_address(static_cast<uint32_t>(i));
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(i))
        .a(1, static_cast<uint32_t>(static_cast<int16_t>(g.s16(row + cm::menu_row::x) + cm::kTextCentredX)))
        .a(2, static_cast<uint32_t>(static_cast<int32_t>(g.s16(row + cm::menu_row::y))))
        .a(3, format)
        .stack(4, arg)
        .stack(5, kTextArg2)
        .stack(6, g.u32(row + cm::menu_row::text));
    c.call(sym::text_slot_compose);
}

// The two-way and stick panels: the cursor row lit, the others plain (or
// blocked, where `blocked` says so).
template <typename Blocked>
void highlight_rows(uint8_t* rdram, MipsContext* ctx, uint32_t process, Blocked blocked) {
    Guest g(rdram, ctx);
    const int32_t count = rows_on_screen(g, process);
    for (int32_t i = 0; i < count; i++) {
        if (i == cursor(g, process)) {
            colour(rdram, ctx, label(g, i), kCursorLabel);
            call(rdram, ctx, sym::battle::menu_colours_lit, bar(g, i));
        } else {
            colour(rdram, ctx, label(g, i), kOtherLabel);
            call(rdram, ctx, blocked(i) ? sym::battle::menu_colours_blocked : sym::battle::menu_colours_plain,
                 bar(g, i));
        }
    }
}

}  // namespace menu_cursor_detail

// Recolours the first (rows of the newest panel) objects as a ring of entries:
// the cursor's entry pulses, one pulse in 16 calls; the others are plain.
void menu_ring_highlight(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t count = g.s8(process + cm::kNewRows);
    for (int32_t i = 0; i < count; i++) {
        const uint32_t entry = g.u32(list + 4 * i);
        if (i == cursor(g, process)) {
            pulse(rdram, ctx, entry, kRingPulseStep, kRingPulseChannel, kRingPulseA, kRingPulseB, kRingPulseC,
                  kRingPulseD);
        } else {
            colours(rdram, ctx, entry, kRingOther, kRingOther);
        }
    }
}

// Shows or hides the two page marks (the process's first two objects): both
// hidden while a slide runs; mode -1 only the second, 0 both, 1 the first and
// the second unless the last page shows; other modes leave them. Both marks
// are then lit.
void menu_marks_show(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t mode = static_cast<int8_t>(g.a2());
    const uint32_t mark0 = g.u32(list), mark1 = g.u32(list + 4);
    if (g.s8(process + cm::kSlide) != 0) {
        g.w8(mark0 + obj::shown, 0);
        g.w8(mark1 + obj::shown, 0);
    } else if (mode == -1) {
        g.w8(mark0 + obj::shown, 0);
        g.w8(mark1 + obj::shown, 1);
    } else if (mode == 0) {
        g.w8(mark0 + obj::shown, 1);
        g.w8(mark1 + obj::shown, 1);
    } else if (mode == 1) {
        g.w8(mark0 + obj::shown, 1);
        g.w8(mark1 + obj::shown, g.s8(process + cm::kPage) == g.s8(process + cm::kPages) ? 0 : 1);
    }
    colours(rdram, ctx, mark0, kMarkLit, kMarkLitSecond);
    colours(rdram, ctx, mark1, kMarkLit, kMarkLitSecond);
}

// Lights the second mark by the right choice and the first by the left.
void menu_marks_light(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t open = g.u8(process + cm::kOpenChoices);
    const bool right = (open & cm::kOpenRight) != 0, left = (open & cm::kOpenLeft) != 0;
    colours(rdram, ctx, g.u32(list + 4), right ? kMarkLit : kMarkDim, right ? kMarkLitSecond : kMarkDimSecond);
    colours(rdram, ctx, g.u32(list), left ? kMarkLit : kMarkDim, left ? kMarkLitSecond : kMarkDimSecond);
}

// Recolours the vertical panel on screen: the cursor row lit (its bar pulsing
// while the tier is full), the other enabled rows plain, disabled rows dimmed
// with their labels and texts left; with a page above 0 the rows' texts are
// composed into text slots 0 and up.
void menu_highlight_refresh(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t count = rows_on_screen(g, process);
    for (int32_t i = 0; i < count; i++) {
        const bool texts = g.s8(process + cm::kPage) > 0;
        if (i == cursor(g, process)) {
            colour(rdram, ctx, label(g, i), kCursorLabel);
            colours(rdram, ctx, bar(g, i), kCursorBar, kCursorBarSecond);
            if (call(rdram, ctx, sym::battle::menu_tier_full_test, process) != 0) {
                pulse(rdram, ctx, bar(g, i), 0, g.u8(sym::battle_acting_side), kTierPulseA, kTierPulseB, kTierPulseC,
                      kTierPulseD);
            }
            if (texts) compose_row(rdram, ctx, i, sym::battle::menu_row_lit_format, kTextLitArg);
        } else if (row_enabled(g, process, i)) {
            colour(rdram, ctx, label(g, i), cm::kColourLabel);
            colours(rdram, ctx, bar(g, i), cm::kColourBar, cm::kColourBarSecond);
            if (texts) compose_row(rdram, ctx, i, sym::battle::menu_row_plain_format, kTextPlainArg);
        } else {
            colours(rdram, ctx, bar(g, i), cm::kColourDisabledBar, cm::kColourDisabledBarSecond);
        }
    }
}

// The three colour pairs of a bar (a0 = the object).
void menu_colours_lit(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    colours(rdram, ctx, Guest(rdram, ctx).a0(), kLitBar, kLitBarSecond);
}
void menu_colours_plain(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    colours(rdram, ctx, Guest(rdram, ctx).a0(), kPlainBar, kPlainBarSecond);
}
void menu_colours_blocked(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    colours(rdram, ctx, Guest(rdram, ctx).a0(), kBlockedBar, kBlockedBarSecond);
}

// Recolours a two-way panel: the cursor row lit, the other plain.
void menu_pair_highlight(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    highlight_rows(rdram, ctx, Guest(rdram, ctx).a0(), [](int32_t) { return false; });
}

// Recolours the stick menu: the cursor row lit, the others plain or, where the
// reaction prompt marked them, blocked.
void menu_stick_highlight(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    Guest g(rdram, ctx);
    highlight_rows(rdram, ctx, g.a0(),
                   [&g](int32_t i) { return g.u8(sym::battle::menu_row_blocked + static_cast<uint32_t>(i)) != 0; });
}

// One plain step of the cursor: up (which wins over down) or down within the
// panel on screen, with the cursor sound when it moves; the panel is
// recoloured. v0 = 1 when up or down was entered, even at the panel's ends.
void menu_cursor_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t dirs = directions(g, process);
    const int32_t at = cursor(g, process);
    uint32_t moved = 0;
    int32_t delta = 0;
    if ((dirs & cm::kDirUp) != 0) {
        moved = 1;
        if (at > 0) delta = -1;
    } else if ((dirs & cm::kDirDown) != 0) {
        moved = 1;
        if (at < rows_on_screen(g, process) - 1) delta = 1;
    }
    if (delta != 0) call(rdram, ctx, sym::sound_play, cm::kSoundPanelMove);
    g.w8(process + cm::kCursor, static_cast<uint32_t>(at + delta));
    call(rdram, ctx, sym::battle::menu_highlight_refresh, process);
    g.ret(moved);
}

// Puts the cursor on the nearest enabled row at or above the start row (a1);
// without one the cursor stays.
void menu_cursor_seek_up(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (int32_t i = static_cast<int8_t>(g.a1()); i >= 0; i--) {
        if (row_enabled(g, process, i)) {
            g.w8(process + cm::kCursor, static_cast<uint32_t>(i));
            return;
        }
    }
}

// Puts the cursor on the nearest enabled row at or below the start row (a1),
// up to the last row on screen; without one the cursor stays.
void menu_cursor_seek_down(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t count = rows_on_screen(g, process);
    for (int32_t i = static_cast<int8_t>(g.a1()); i < count; i++) {
        if (row_enabled(g, process, i)) {
            g.w8(process + cm::kCursor, static_cast<uint32_t>(i));
            return;
        }
    }
}

// One step of the cursor that lands only on enabled rows. A cursor on a
// disabled row first moves, silently, to the first enabled row (or to the row
// count when there is none); the cursor sound plays when the step moved it.
// v0 as menu_cursor_step.
void menu_cursor_step_enabled(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_cursor_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t count = rows_on_screen(g, process);
    if (!row_enabled(g, process, cursor(g, process))) {
        int32_t first = 0;
        while (first < count && !row_enabled(g, process, first)) first++;
        g.w8(process + cm::kCursor, static_cast<uint32_t>(first));
    }
    const int32_t before = cursor(g, process);
    const uint32_t dirs = directions(g, process);
    uint32_t moved = 0;
    if ((dirs & cm::kDirUp) != 0) {
        moved = 1;
        if (before > 0) call(rdram, ctx, sym::battle::menu_cursor_seek_up, process, static_cast<uint32_t>(before - 1));
    } else if ((dirs & cm::kDirDown) != 0) {
        moved = 1;
        if (before < count - 1) {
            call(rdram, ctx, sym::battle::menu_cursor_seek_down, process, static_cast<uint32_t>(before + 1));
        }
    }
    if (cursor(g, process) != before) call(rdram, ctx, sym::sound_play, cm::kSoundPanelMove);
    call(rdram, ctx, sym::battle::menu_highlight_refresh, process);
    g.ret(moved);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(menu_ring_highlight, 0xB8),
    QV_FN(menu_marks_show, 0x104),
    QV_FN(menu_marks_light, 0xA0),
    QV_FN(menu_highlight_refresh, 0x234),
    QV_FN(menu_colours_lit, 0x24),
    QV_FN(menu_colours_plain, 0x24),
    QV_FN(menu_colours_blocked, 0x24),
    QV_FN(menu_pair_highlight, 0xDC),
    QV_FN(menu_stick_highlight, 0x12C),
    QV_FN(menu_cursor_step, 0xB8),
    QV_FN(menu_cursor_seek_up, 0x54),
    QV_FN(menu_cursor_seek_down, 0x60),
    QV_FN(menu_cursor_step_enabled, 0x144))
// clang-format on

}  // namespace game::battle
