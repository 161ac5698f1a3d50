// The opening of the battle command menu and its first choice: the two
// cursor marks and the horizontal pair (window branch on the left, technique
// branch on the right, B withdraws the menu), and the window branch: a panel
// of two rows whose confirmed row runs a window screen of the main segment as
// a child process under the dimmed screen, after which the menu comes back
// once the battle's files are loaded again, or the command the window
// produced ends the menu.
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace command_open_detail {

namespace cm = ::game::battle::command_menu;
namespace rec = ::game::combatant;

// The two cursor marks: sprites of the menu image, 32 x 32.
inline constexpr uint32_t kMarkSubImage = 21, kMarkSize = 32, kMarkY = 114, kAlpha = 255;
inline constexpr uint32_t kMark0Flags = 0xE6, kMark0X = 133, kMark0Further = 32;
inline constexpr uint32_t kMark1Flags = 0x66, kMark1X = 156;
inline constexpr uint32_t kMarkCount = 2;

// The horizontal pair: bars and labels 140 apart around the centre.
inline constexpr int32_t kPairHalf = 70, kPairSpacing = 140;
inline constexpr uint32_t kLabelLeft = 4, kLabelRight = 3;

// The pulse of the right choice's bar when the attack gauge is full.
inline constexpr uint32_t kPulseFirstFrom = 1, kPulseFirstTo = 27, kPulseSecondFrom = 7, kPulseSecondTo = 27;

// The gauge value a withdrawn menu leaves in the own record's u16 +0x44.
inline constexpr uint32_t kWithdrawnGauge = 0x44;
inline constexpr uint32_t kWithdrawnFlagged = 10, kWithdrawnPlain = 20;

// The window screen: routine-table entries run before it, and the cursor
// values handed to it.
inline constexpr uint32_t kWindowRoutineFirst = 6, kWindowRoutineSecond = 0;
inline constexpr uint32_t kWindowRows = 3;
inline constexpr uint32_t kChildWindowRow = 0x91;  // u8 of the window screen's process
inline constexpr uint32_t kChildRecord = 0x98, kChildOtherRecord = 0x9C;

// Command status byte +0x31 of the own record: the stage code cleared, the
// command-given bit set.
inline constexpr uint32_t kStatusByte = rec::kFlags + 1;
inline constexpr uint32_t kStatusKeep = 0xF8, kStatusGiven = 0x80;

// game_state byte +0x1A: the direct command entry flag.
inline constexpr uint32_t kDirectEntryFlag = sym::game_state + 0x1A;

inline constexpr uint32_t kNoTextRows = 0;

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// A cursor mark: ui_sprite_create with a local zero byte.
void mark_create(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t flags, uint32_t x, uint32_t further) {
    Guest g(rdram, ctx);
    GuestFrame local(ctx, 8);
    g.w8(local.addr(), 0);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, local.addr()).a(2, flags).a(3, x);
    c.stack(4, kMarkY).stack(5, kMarkSize).stack(6, kMarkSize).stack(7, further).stack(8, 0).stack(9, kAlpha);
    c.stack(10, cm::kMenuImage).stack(11, kMarkSubImage);
    c.call(sym::ui_sprite_create);
}

// Hides (0) or shows (1) both cursor marks.
void marks_visible(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t shown) {
    call(rdram, ctx, sym::object_list_set_visible, list, 0, kMarkCount, shown);
}

void slide_step(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t text_flags) {
    call(rdram, ctx, sym::battle::menu_slide_step, process, list, text_flags);
}

bool no_child(const Guest& g, uint32_t process) { return g.u32(process + cm::kFirstChild) == 0; }

}  // namespace command_open_detail

// (process, list) Opens the command menu: the facing flag of the fighter of
// the acting side, the open choices of the pair, the two cursor marks and the
// pair's bars and labels, dimmed where a choice is closed.
void battle_command_menu_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_open_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();
    call(rdram, ctx, sym::battle::menu_rows_enable_all, p, list);
    const uint32_t fighter =
        g.u32(g.u8(sym::battle_acting_side) == 0 ? control::kLivePtr : control::kOpponentFighterPtr);
    g.w8(p + cm::kFacing, call(rdram, ctx, sym::battle::battle_actor_faces_axis_strict, fighter));
    g.w8(p + cm::kOpenChoices, call(rdram, ctx, sym::battle::menu_pair_open_mask, p, list));

    mark_create(rdram, ctx, p, kMark0Flags, kMark0X, kMark0Further);
    mark_create(rdram, ctx, p, kMark1Flags, kMark1X, 0);
    call(rdram, ctx, sym::battle::menu_marks_light, p, list);

    g.w8(p + cm::kRows, 2);
    const uint32_t n = call(rdram, ctx, sym::process_list_objects, p);
    for (int32_t i = 0; i < 2; i++) {
        GuestCall c(rdram, ctx);
        c.a(0, p).a(1, list).a(2, cm::kBarNarrow).a(3, s16_word(kPairSpacing * i - kPairHalf));
        c.stack(4, 0).stack(5, cm::kColourPairBar).stack(6, cm::kColourPairBarSecond);
        c.call(sym::battle::menu_bar_create);
    }
    call(rdram, ctx, sym::battle::menu_pair_bars_dim, p, g.u32(list + 4 * n));
    g.w32(sym::battle::menu_bars, list + 4 * n);

    const uint32_t m = call(rdram, ctx, sym::process_list_objects, p);
    const struct {
        uint32_t label;
        int32_t x;
    } labels[] = {{kLabelLeft, -kPairHalf}, {kLabelRight, kPairHalf}};
    for (const auto& l : labels) {
        GuestCall c(rdram, ctx);
        c.a(0, p).a(1, list).a(2, l.label).a(3, s16_word(l.x));
        c.stack(4, 0).stack(5, cm::kColourPairLabel);
        c.call(sym::battle::menu_label_create);
    }
    call(rdram, ctx, sym::battle::menu_pair_labels_dim, p, g.u32(list + 4 * m));
    g.w32(sym::battle::menu_labels, list + 4 * m);

    g.w8(p + cm::kSlide, cm::kSlideRest);
    go(rdram, ctx, p, sym::battle::battle_command_top_select);
}

// (process, list) The first pair: left opens the window branch, right or A
// the technique categories (each only while its choice is open), B withdraws
// the menu; a slide started now runs in the same frame.
void battle_command_top_select(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_open_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();
    const uint32_t pad = g.u32(p + cm::kPad);
    const uint32_t dirs = g.u16(pad + cm::kPadDirections), pressed = g.u16(pad + cm::kPadPressed);
    const uint32_t open = g.u8(p + cm::kOpenChoices);

    if (g.s8(p + cm::kSlide) == cm::kSlideRest) {
        if ((dirs & cm::kDirLeft) != 0 && (open & cm::kOpenLeft) != 0) {
            cm::panel_slide_start(rdram, ctx, p, cm::kSlideBack);
            g.w8(p + cm::kPage, 0xFF);
            call(rdram, ctx, sym::battle::menu_preset_two_rows, p, list);
        } else if (((dirs & cm::kDirRight) != 0 || (pressed & cm::kButtonA) != 0) && (open & cm::kOpenRight) != 0) {
            cm::panel_slide_start(rdram, ctx, p, cm::kSlideForward);
            call(rdram, ctx, sym::battle::menu_preset_by_state, p, list);
        } else if ((pressed & cm::kButtonB) != 0) {
            const uint32_t own = g.u32(p + cm::kRecord);
            const bool flagged = (g.u32(own + rec::kFlags2) & rec::kFlagBit31) != 0;
            g.w16(own + kWithdrawnGauge, flagged ? kWithdrawnFlagged : kWithdrawnPlain);
            go(rdram, ctx, p, sym::battle::battle_command_menu_fade_out);
        } else if (call(rdram, ctx, sym::battle::menu_tier_full_test, p) == 1) {
            const uint32_t second_bar = g.u32(g.u32(sym::battle::menu_bars) + 4);
            GuestCall c(rdram, ctx);
            c.a(0, second_bar).a(1, 0).a(2, g.u8(sym::battle_acting_side)).a(3, kPulseFirstFrom);
            c.stack(4, kPulseFirstTo).stack(5, kPulseSecondFrom).stack(6, kPulseSecondTo);
            c.call(sym::object_pulse_palette_colors);
        }
        call(rdram, ctx, sym::battle::menu_marks_light, p, list);
        marks_visible(rdram, ctx, list, 1);
    }

    const int32_t slide = g.s8(p + cm::kSlide);
    if (slide != cm::kSlideBack && slide != cm::kSlideForward) return;
    marks_visible(rdram, ctx, list, 0);
    slide_step(rdram, ctx, p, list, kNoTextRows);
    if (g.s8(p + cm::kSlide) != cm::kSlideRest) return;
    if (slide == cm::kSlideBack) {
        g.w8(p + cm::kCursor, 0);
        g.w8(p + cm::kWindowResult, 0);
        go(rdram, ctx, p, sym::battle::battle_command_window_menu_select);
    } else {
        // The middle row of the category panel.
        g.w8(p + cm::kCursor, static_cast<uint32_t>((g.s8(p + cm::kNewRows) - 1) / 2));
        go(rdram, ctx, p, sym::battle::battle_command_category_select);
    }
}

// (process, list) The window branch's two rows: right or B slides back to the
// pair; A hides the menu, dims the screen and, after the main segment's five
// frames and its two routines, starts the window screen.
void battle_command_window_menu_select(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_open_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();
    const uint32_t pad = g.u32(p + cm::kPad);
    const uint32_t dirs = g.u16(pad + cm::kPadDirections), pressed = g.u16(pad + cm::kPadPressed);

    if (g.s8(p + cm::kSlide) == cm::kSlideRest && no_child(g, p)) {
        call(rdram, ctx, sym::object_chain_set_visible, g.u32(p + cm::kFirstObject), 1);
        if (call(rdram, ctx, sym::battle::menu_cursor_step, p) == 0) {
            if ((dirs & cm::kDirRight) != 0 || (pressed & cm::kButtonB) != 0) {
                cm::panel_slide_start(rdram, ctx, p, cm::kSlideForward);
                g.w8(p + cm::kPage, 0);
                call(rdram, ctx, sym::battle::menu_preset_top_pair, p, list);
            } else if ((pressed & cm::kButtonA) != 0) {
                cm::panel_slide_start(rdram, ctx, p, cm::kSlideBack);
                const uint32_t cursor = g.u8(p + cm::kCursor);
                if (cursor < kWindowRows) g.w8(p + cm::kWindowRow, cursor);
            }
        }
        call(rdram, ctx, sym::battle::menu_marks_show, p, list, 0xFFFFFFFFu);
    }

    const int32_t slide = g.s8(p + cm::kSlide);
    if (slide == cm::kSlideForward) {
        slide_step(rdram, ctx, p, list, kNoTextRows);
        if (g.s8(p + cm::kSlide) == cm::kSlideRest) go(rdram, ctx, p, sym::battle::battle_command_top_select);
    } else if (slide == cm::kSlideBack && no_child(g, p)) {
        call(rdram, ctx, sym::object_chain_set_visible, g.u32(p + cm::kFirstObject), 0);
        call(rdram, ctx, sym::battle::menu_files_ready_set, 0);
        call(rdram, ctx, sym::battle::menu_files_progress_reset);
        call(rdram, ctx, sym::battle::menu_dim_open);
        call(rdram, ctx, sym::window_close_then, p, sym::battle::battle_command_window_start, kWindowRoutineFirst,
             kWindowRoutineSecond);
    }
}

// (process) Starts the window screen as a child process with the confirmed
// row and both records. Without a free process the screen does not run and
// the wait below brings the menu back.
void battle_command_window_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_open_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t child = call(rdram, ctx, sym::process_create_child, p, sym::window_screen_descriptor);
    if (child != 0) {
        g.w8(child + kChildWindowRow, g.u8(p + cm::kWindowRow));
        g.w32(child + kChildRecord, g.u32(p + cm::kRecord));
        g.w32(child + kChildOtherRecord, g.u32(p + cm::kOtherRecord));
    }
    go(rdram, ctx, p, sym::battle::battle_command_window_wait);
}

// (process) While the window screen runs: a command it produced is given to
// the own record; a screen that ended without one brings the menu (or the
// direct entry's wheel) back once the battle's files are loaded again.
void battle_command_window_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_open_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    if (g.u8(p + cm::kWindowResult) != 0) {
        const uint32_t own = g.u32(p + cm::kRecord);
        g.w32(p + cm::kListTable, sym::battle_core::battle_menu_choice_data);
        call(rdram, ctx, sym::battle_core::combatant_set_reaction_state, own);
        g.w8(own + kStatusByte, (g.u8(own + kStatusByte) & kStatusKeep) | kStatusGiven);
        go(rdram, ctx, p, sym::battle::battle_command_window_close);
        return;
    }
    if (no_child(g, p) && call(rdram, ctx, sym::battle::menu_files_load_step, p) == 1) {
        call(rdram, ctx, sym::battle::menu_files_ready_set, 1);
        g.w8(p + cm::kSlide, cm::kSlideRest);
        go(rdram, ctx, p,
           g.u8(kDirectEntryFlag) != 0 ? sym::battle::battle_direct_wheel_frame
                                       : sym::battle::battle_command_window_menu_select);
    }
}

// (process) After a window command: ends the menu once the window routines
// are idle, the battle's files are loaded again and the screen's process has
// gone.
void battle_command_window_close(uint8_t* rdram, MipsContext* ctx) {
    using namespace command_open_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    if (call(rdram, ctx, sym::item_window_not_ready) == 1 &&
        call(rdram, ctx, sym::battle::menu_files_load_step, p) == 1) {
        call(rdram, ctx, sym::battle::menu_files_ready_set, 1);
        if (no_child(g, p)) go(rdram, ctx, p, sym::battle::battle_command_end);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_command_menu_open, 0x24C),
    QV_FN(battle_command_top_select, 0x23C),
    QV_FN(battle_command_window_menu_select, 0x1A4),
    QV_FN(battle_command_window_start, 0x64),
    QV_FN(battle_command_window_wait, 0xD4),
    QV_FN(battle_command_window_close, 0x64))
// clang-format on

}  // namespace game::battle
