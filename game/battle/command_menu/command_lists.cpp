// The technique branch of the battle command menu: the category panel, the
// paged technique lists (five rows to a page), the sequence menu, the list of
// ready-made sequences and the categories of a sequence being built. At rest
// each handler steps the cursor first (a frame with stick up or down does
// nothing else), then goes back (stick left or B), forward (stick right or
// A) or takes a list row; a slide started now runs in the same frame, and
// when it ends the handler sets the cursor and installs the next one.
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"

namespace game::battle {

namespace command_lists_detail {

namespace cm = ::game::battle::command_menu;

// Text flags of menu_slide_step: bit 0 the panel leaving carries text rows,
// bit 1 the panel coming in does.
inline constexpr uint32_t kTextNone = 0, kTextOld = 1, kTextNew = 2, kTextBoth = 3;

// Mark modes of menu_marks_show.
inline constexpr uint32_t kMarksLeftHidden = 0xFFFFFFFFu, kMarksBoth = 0, kMarksPaged = 1;

// The category of the sequence menu, and the rows of its panels.
inline constexpr int32_t kSequenceCategory = 2;
inline constexpr int32_t kSequenceRepeatRow = 2;
inline constexpr uint32_t kReadySequences = 5;
inline constexpr int32_t kReadySequenceCursor = 2, kSequenceMenuListRow = 1;

// Arguments of the taken row's text.
inline constexpr uint32_t kTakenTextFirst = 8, kTakenTextSecond = 4;

// Rows of a list page.
inline constexpr int32_t kPageRows = 5;

struct Input {
    uint32_t dirs, pressed;
    bool back() const { return (dirs & cm::kDirLeft) != 0 || (pressed & cm::kButtonB) != 0; }
    bool forward() const { return (dirs & cm::kDirRight) != 0 || (pressed & cm::kButtonA) != 0; }
    bool right() const { return (dirs & cm::kDirRight) != 0; }
    bool a() const { return (pressed & cm::kButtonA) != 0; }
};

Input input(const Guest& g, uint32_t process) {
    const uint32_t pad = g.u32(process + cm::kPad);
    return {g.u16(pad + cm::kPadDirections), g.u16(pad + cm::kPadPressed)};
}

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

void preset(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t routine) {
    call(rdram, ctx, routine, process, list);
}

void marks_show(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t mode) {
    call(rdram, ctx, sym::battle::menu_marks_show, process, list, mode);
}

// One frame of the slide; true when it has ended.
bool slide_step(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t text_flags) {
    call(rdram, ctx, sym::battle::menu_slide_step, process, list, text_flags);
    return Guest(rdram, ctx).s8(process + cm::kSlide) == cm::kSlideRest;
}

int32_t cursor(const Guest& g, uint32_t process) { return g.s8(process + cm::kCursor); }
void set_cursor(const Guest& g, uint32_t process, int32_t v) { g.w8(process + cm::kCursor, static_cast<uint32_t>(v)); }

// The cursor on the middle row of the panel just built.
void cursor_to_middle(const Guest& g, uint32_t process) { set_cursor(g, process, g.s8(process + cm::kNewRows) / 2); }

// The pages of the list a preset has chosen: an empty list has one page.
void count_pages(const Guest& g, uint32_t process) {
    const int32_t entries = g.u8(process + cm::kListEntries);
    g.w8(process + cm::kPages, static_cast<uint32_t>((entries - 1) / kPageRows + 1));
}

uint32_t list_mode(const Guest& g) { return g.u8(sym::battle::battle_menu_choice_mode); }

// A panel of text rows built at once with menu_panel_build: no labels,
// bar-kind index 1.
void text_panel_build(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t layout) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, list).a(2, 0).a(3, 1).stack(4, layout);
    c.call(sym::battle::menu_panel_build);
}

// The next or previous page of the list: its row count, then its panel.
void page_build(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list) {
    Guest g(rdram, ctx);
    g.w8(process + cm::kNewRows, call(rdram, ctx, sym::battle::menu_page_row_count, process));
    text_panel_build(rdram, ctx, process, list, cm::kLayoutList);
}

// A row taken: sound 260, the frame counter cleared and the row's text
// composed in its own text slot, centred on the row.
void row_taken(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t format) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::sound_play, cm::kSoundRowTaken);
    g.w16(process + cm::kFrames, 0);
    const int32_t row = cursor(g, process);
    const uint32_t rec = sym::battle::menu_rows_prev + cm::menu_row::size * static_cast<uint32_t>(row);
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(row));
    c.a(1, static_cast<uint32_t>(
               static_cast<int32_t>(static_cast<int16_t>(g.s16(rec + cm::menu_row::x) + cm::kTextCentredX))));
    c.a(2, static_cast<uint32_t>(static_cast<int32_t>(g.s16(rec + cm::menu_row::y))));
    c.a(3, format);
    c.stack(4, kTakenTextFirst).stack(5, kTakenTextSecond).stack(6, g.u32(rec + cm::menu_row::text));
    c.call(sym::text_slot_compose);
}

}  // namespace command_lists_detail

// (process, list) The technique categories: back to the first pair; forward
// to the list of the category (the own record's flag or the other record's
// state choose which lists are offered) or, on the third row, to the
// sequence menu.
void battle_command_category_select(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_lists_detail;
    namespace s = sym::battle;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();

    if (g.s8(p + cm::kSlide) == cm::kSlideRest && call(rdram, ctx, s::menu_cursor_step, p) == 0) {
        const Input in = input(g, p);
        if (in.back()) {
            cm::panel_slide_start(rdram, ctx, p, cm::kSlideBack);
            preset(rdram, ctx, p, list, s::menu_preset_top_pair);
        } else if (in.forward()) {
            cm::panel_slide_start(rdram, ctx, p, cm::kSlideForward);
            g.w8(p + cm::kPage, 1);
            g.w8(s::battle_menu_choice_mode, cm::kListModeLists);
            const int32_t row = cursor(g, p);
            if (call(rdram, ctx, s::menu_own_flag38_test, p) == 1) {
                preset(rdram, ctx, p, list, s::menu_preset_list_c);
            } else if (call(rdram, ctx, s::menu_other_state_test, p) == 1) {
                if (row == 0) preset(rdram, ctx, p, list, s::menu_preset_list_b);
                if (row == 1) preset(rdram, ctx, p, list, s::menu_preset_list_c);
            } else if (row == 0) {
                preset(rdram, ctx, p, list, s::menu_preset_list_a);
            } else if (row == 1) {
                preset(rdram, ctx, p, list, s::menu_preset_list_b);
            } else if (row == kSequenceCategory) {
                g.w8(s::battle_menu_choice_mode, cm::kListModeSequenceFirst);
                preset(rdram, ctx, p, list, s::menu_preset_two_rows_no_text);
            }
            count_pages(g, p);
        }
        marks_show(rdram, ctx, p, list, kMarksBoth);
    }

    const int32_t slide = g.s8(p + cm::kSlide);
    if (slide == cm::kSlideBack) {
        if (slide_step(rdram, ctx, p, list, kTextNone)) go(rdram, ctx, p, s::battle_command_top_select);
    } else if (slide == cm::kSlideForward) {
        const bool sequences = cursor(g, p) == kSequenceCategory;
        if (slide_step(rdram, ctx, p, list, sequences ? kTextNone : kTextNew)) {
            if (cursor(g, p) == kSequenceCategory) {
                g.w8(p + cm::kCategoryCursor, kSequenceCategory);
                go(rdram, ctx, p, s::battle_command_sequence_menu_select);
                set_cursor(g, p, 0);
            } else {
                g.w8(p + cm::kCategoryCursor, static_cast<uint32_t>(cursor(g, p)));
                go(rdram, ctx, p, s::battle_command_list_select);
                cursor_to_middle(g, p);
            }
        }
    }
}

// (process, list) A page of a technique list: back to the previous page (or
// from page 1 to the categories it came from), stick right to the next page,
// A takes the row under the cursor.
void battle_command_list_select(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_lists_detail;
    namespace s = sym::battle;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();

    if (g.s8(p + cm::kSlide) == cm::kSlideRest && call(rdram, ctx, s::menu_cursor_step_enabled, p) == 0) {
        const Input in = input(g, p);
        const int32_t page = g.s8(p + cm::kPage);
        if (in.back()) {
            cm::panel_slide_start(rdram, ctx, p, cm::kSlideBack);
            g.w8(p + cm::kPage, static_cast<uint32_t>(page - 1));
            if (g.s8(p + cm::kPage) == 0) {
                preset(rdram, ctx, p, list,
                       list_mode(g) == cm::kListModeLists ? s::menu_preset_by_state : s::menu_preset_extra_row);
            } else {
                page_build(rdram, ctx, p, list);
            }
        } else if (in.right() && page != g.s8(p + cm::kPages)) {
            cm::panel_slide_start(rdram, ctx, p, cm::kSlideForward);
            g.w8(p + cm::kPage, static_cast<uint32_t>(page + 1));
            page_build(rdram, ctx, p, list);
        } else if (in.a() && cursor(g, p) < g.s8(p + cm::kRows)) {
            row_taken(rdram, ctx, p, s::battle_list_row_taken_format);
            go(rdram, ctx, p,
               list_mode(g) == cm::kListModeLists ? s::battle_command_technique_take : s::battle_command_sequence_pick);
            return;
        }
        marks_show(rdram, ctx, p, list, kMarksPaged);
    }

    const int32_t slide = g.s8(p + cm::kSlide);
    if (slide == cm::kSlideBack) {
        const bool page_change = g.s8(p + cm::kPage) != 0;
        if (slide_step(rdram, ctx, p, list, page_change ? kTextBoth : kTextOld)) {
            if (page_change) {
                cursor_to_middle(g, p);
            } else {
                set_cursor(g, p, g.s8(p + cm::kCategoryCursor));
                go(rdram, ctx, p,
                   list_mode(g) != cm::kListModeLists ? s::battle_command_sequence_category_select
                                                      : s::battle_command_category_select);
            }
        }
    } else if (slide == cm::kSlideForward) {
        if (slide_step(rdram, ctx, p, list, kTextBoth)) cursor_to_middle(g, p);
    }
}

// (process, list) The sequence menu: back to the categories (with their third
// row under the cursor); row 0 starts building a sequence, row 1 shows the
// ready-made sequences.
void battle_command_sequence_menu_select(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_lists_detail;
    namespace s = sym::battle;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();

    if (g.s8(p + cm::kSlide) == cm::kSlideRest && call(rdram, ctx, s::menu_cursor_step, p) == 0) {
        g.w8(s::battle_menu_forced_phase, 0);
        const Input in = input(g, p);
        if (in.back()) {
            cm::panel_slide_start(rdram, ctx, p, cm::kSlideBack);
            preset(rdram, ctx, p, list, s::menu_preset_by_state);
        } else if (in.forward()) {
            cm::panel_slide_start(rdram, ctx, p, cm::kSlideForward);
            g.w8(p + cm::kPage, 0);
            const int32_t row = cursor(g, p);
            if (row == 0) {
                g.w8(s::battle_choice_three_lines, 0);
                g.w8(s::battle_menu_forced_phase, 1);
                preset(rdram, ctx, p, list, s::menu_preset_extra_row);
            } else if (row == kSequenceMenuListRow) {
                g.w8(p + cm::kNewRows, kReadySequences);
                text_panel_build(rdram, ctx, p, list, cm::kLayoutSequence);
            }
        }
        marks_show(rdram, ctx, p, list, kMarksBoth);
    }

    const int32_t slide = g.s8(p + cm::kSlide);
    if (slide == cm::kSlideBack) {
        const bool ended = slide_step(rdram, ctx, p, list, kTextNone);
        set_cursor(g, p, kSequenceCategory);
        g.w8(s::battle_menu_choice_mode, cm::kListModeLists);
        if (ended) go(rdram, ctx, p, s::battle_command_category_select);
    } else if (slide == cm::kSlideForward) {
        const int32_t row = cursor(g, p);
        if (slide_step(rdram, ctx, p, list, row != 0 ? kTextNew : kTextNone)) {
            if (row == 0) {
                set_cursor(g, p, 0);
                go(rdram, ctx, p, s::battle_command_sequence_category_select);
            } else if (row == kSequenceMenuListRow) {
                g.w8(p + cm::kPages, 1);
                g.w8(p + cm::kPage, 1);
                set_cursor(g, p, kReadySequenceCursor);
                go(rdram, ctx, p, s::battle_command_sequence_list_select);
            }
        }
    }
}

// (process, list) The ready-made sequences (one page of five): back to the
// sequence menu with its second row under the cursor; A takes a sequence.
void battle_command_sequence_list_select(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_lists_detail;
    namespace s = sym::battle;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();

    if (g.s8(p + cm::kSlide) == cm::kSlideRest && call(rdram, ctx, s::menu_cursor_step_enabled, p) == 0) {
        const Input in = input(g, p);
        if (in.back()) {
            cm::panel_slide_start(rdram, ctx, p, cm::kSlideBack);
            preset(rdram, ctx, p, list, s::menu_preset_two_rows_no_text);
        } else if (in.a() && cursor(g, p) < g.s8(p + cm::kRows)) {
            row_taken(rdram, ctx, p, s::battle_sequence_row_taken_format);
            go(rdram, ctx, p, s::battle_command_sequence_take);
        }
        marks_show(rdram, ctx, p, list, kMarksPaged);
    }

    if (g.s8(p + cm::kSlide) == cm::kSlideBack) {
        const bool ended = slide_step(rdram, ctx, p, list, kTextOld);
        set_cursor(g, p, kSequenceMenuListRow);
        if (ended) go(rdram, ctx, p, s::battle_command_sequence_menu_select);
    }
}

// (process, list) The categories while a sequence is built: back to the
// sequence menu (not once the sequence is under way), rows 0 and 1 to their
// lists, A on row 2 repeats the sequence.
void battle_command_sequence_category_select(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_lists_detail;
    namespace s = sym::battle;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();

    if (g.s8(p + cm::kSlide) == cm::kSlideRest && call(rdram, ctx, s::menu_cursor_step, p) == 0) {
        const Input in = input(g, p);
        const int32_t row = cursor(g, p);
        const bool under_way = list_mode(g) == cm::kListModeSequence;
        if (in.back()) {
            if (!under_way) {
                cm::panel_slide_start(rdram, ctx, p, cm::kSlideBack);
                preset(rdram, ctx, p, list, s::menu_preset_two_rows_no_text);
            }
        } else if (in.forward() && row < kSequenceRepeatRow) {
            cm::panel_slide_start(rdram, ctx, p, cm::kSlideForward);
            g.w8(p + cm::kPage, 1);
            preset(rdram, ctx, p, list, row == 0 ? s::menu_preset_list_a : s::menu_preset_list_b);
            count_pages(g, p);
        } else if (in.a() && row == kSequenceRepeatRow) {
            go(rdram, ctx, p, s::battle_command_sequence_repeat);
            return;
        }
        marks_show(rdram, ctx, p, list, under_way ? kMarksLeftHidden : kMarksBoth);
    }

    const int32_t slide = g.s8(p + cm::kSlide);
    if (slide == cm::kSlideBack) {
        const bool ended = slide_step(rdram, ctx, p, list, kTextNone);
        set_cursor(g, p, 0);
        if (ended) go(rdram, ctx, p, s::battle_command_sequence_menu_select);
    } else if (slide == cm::kSlideForward) {
        if (slide_step(rdram, ctx, p, list, kTextNew)) {
            g.w8(p + cm::kCategoryCursor, static_cast<uint32_t>(cursor(g, p)));
            go(rdram, ctx, p, s::battle_command_list_select);
            cursor_to_middle(g, p);
        }
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_command_category_select, 0x2A0),
    QV_FN(battle_command_list_select, 0x34C),
    QV_FN(battle_command_sequence_menu_select, 0x224),
    QV_FN(battle_command_sequence_list_select, 0x168),
    QV_FN(battle_command_sequence_category_select, 0x230))
// clang-format on

}  // namespace game::battle
