// The title's two load screens and its copy screen. The load screens list
// pak 1's saved games and load the chosen one; the copy screen copies a saved
// game from a slot of one pak to a slot of the same or the other pak. Beside
// them: the title's small message routines and the scan that tells at which
// difficulties pak 1 holds a save made by the battle overlay.
#include "game/kit.h"
#include "screens.h"
#include "sym/main.h"

namespace game::main::save_screens {

namespace load_copy {

// Load screen phases.
enum : uint32_t { kRead = 0, kLeft = 1, kChoose = 2, kAnswer = 3, kLoad = 4, kLoaded = 5 };

// Copy screen phases.
enum : uint32_t {
    kStart = 0,
    kAskRoute = 1,
    kSourcePak = 2,
    kTargetPak = 3,
    kLists = 4,
    kSourceSlot = 5,
    kTargetSlot = 6,
    kCopy = 7,
    kAgain = 8,
    kDone = 9,
};

// The copy screen's prompt window beside the list it asks about.
constexpr uint32_t kPromptWindow = 9;
constexpr uint32_t kPromptRight[13] = {166, 66, 122, 92, 0, 0, 0, 0, 128, 0, 0, 0, 0};
constexpr uint32_t kPromptLeft[13] = {32, 66, 122, 92, 0, 0, 0, 0, 128, 0, 0, 0, 0};
constexpr uint32_t kPromptNone[13] = {};

constexpr uint32_t kAreaOfClearedSave = 255;

// The entry under side 0's cursor in the directory of the chosen pak (1 or
// 2); 0 for any other pak number.
uint32_t chosen_entry(const Guest& g) {
    const uint32_t pak = g.u8(sym::pak_select);
    if (pak != 1 && pak != 2) return 0;
    const uint32_t dir = pak == 1 ? sym::pak_directory_a : sym::pak_directory_b;
    return dir + kEntrySize * g.u8(sym::list_cursor_a);
}

bool chosen_entry_in_use(const Guest& g) {
    const uint32_t e = chosen_entry(g);
    return e != 0 && g.u8(e) == 1;
}

// The reset that both load screens share, opening with message `text`.
void load_reset(uint8_t* rdram, MipsContext* ctx, uint32_t text) {
    Guest g(rdram, ctx);
    g.w8(sym::screen_phase, 0);
    g.w8(sym::list_busy_a, 0);
    g.w8(sym::pak_select, 1);
    list_screen_reset(rdram, ctx, text, sym::screen_frame_load);
}

// Reads pak 1's directory into side 0's list window.
void read_list(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t status = call(rdram, ctx, sym::pak_header_read, 1, sym::pak_directory_a) & 0xFF;
    list_window(rdram, ctx, 0, status, sym::pak_directory_a);
}

// One frame of a load screen; `read_phase` runs phase 0. Answers the frame's
// result: 0 running, 1 loaded (or accepted), 2 left.
uint32_t load_frame(uint8_t* rdram, MipsContext* ctx, void (*read_phase)(uint8_t*, MipsContext*)) {
    Guest g(rdram, ctx);
    if (frame_held(rdram, ctx, ScrollDim::all_rows)) return 0;
    switch (g.u8(sym::screen_phase)) {
        case kRead: read_phase(rdram, ctx); break;
        case kLeft: call(rdram, ctx, sym::pad_reset_auto_repeat, 0); return 2;
        case kChoose:
            if (confirmed(g, 0)) {
                if (call(rdram, ctx, sym::cursor_entry_empty) == 0) {
                    g.w8(sym::screen_phase, kAnswer);
                    say(rdram, ctx, sym::load_confirm_text);
                } else {
                    say(rdram, ctx, sym::load_empty_slot_text);
                }
            }
            list_choose(rdram, ctx, 0, 0, 4, sym::pak_directory_a);
            break;
        case kAnswer:
            if (message_choice(g) == 0) {
                g.w8(sym::screen_phase, kLoad);
            } else if (message_choice(g) == 2) {
                g.w8(sym::screen_phase, kLeft);
            }
            break;
        case kLoad:
            if ((call(rdram, ctx, sym::cursor_entry_load) & 0xFF) == 0) {
                g.w8(sym::screen_phase, kLoaded);
                say(rdram, ctx, sym::load_done_text);
            } else {
                g.w8(sym::screen_phase, kLeft);
                say(rdram, ctx, sym::load_failed_text);
            }
            break;
        case kLoaded: call(rdram, ctx, sym::pad_reset_auto_repeat, 0); return 1;
        default: break;
    }
    return 0;
}

// Load screen A reads the list once, after the opening message's answer 0.
void read_phase_a(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (message_choice(g) == 0) {
        read_list(rdram, ctx);
        g.w8(sym::screen_phase, kChoose);
    }
    if (message_choice(g) == 2) g.w8(sym::screen_phase, kLeft);
}

// Load screen B reads the list on every frame of phase 0 until an answer.
void read_phase_b(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    read_list(rdram, ctx);
    switch (message_choice(g)) {
        case 0: g.w8(sym::screen_phase, kChoose); break;
        case 1: g.w8(sym::screen_phase, kLoaded); break;
        case 2: g.w8(sym::screen_phase, kLeft); break;
        default: break;
    }
}

void prompt(uint8_t* rdram, MipsContext* ctx, uint32_t key, const uint32_t (&values)[13]) {
    window_set13(rdram, ctx, kPromptWindow, key, values);
}

void clear_lists(const Guest& g) {
    g.w8(sym::list_row_a, 0);
    g.w8(sym::list_cursor_a, 0);
    g.w8(sym::list_row_b, 0);
    g.w8(sym::list_cursor_b, 0);
}

// Copy phase 4: both chosen paks' lists and the line naming the copy's route.
void show_route(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    clear_lists(g);
    const uint32_t source = g.u8(sym::pak_select);
    const uint32_t target = g.u8(sym::copy_target_pak);
    list_window(rdram, ctx, 0, 0, directory_of(g, source));
    list_window(rdram, ctx, 1, 0, directory_of(g, target));
    say(rdram, ctx, sym::copy_choose_source_text);
    prompt(rdram, ctx, sym::copy_prompt_key_source, kPromptRight);
    if (source <= 1 && target <= 1) {
        GuestCall c(rdram, ctx);
        c.a(0, 11).a(1, 38).a(2, 48).a(3, sym::copy_route_formats + 0x3C * (2 * source + target));
        c.stack(4, 1).stack(5, 0).stack(6, 1).stack(7, 0);
        c.call(sym::text_slot_compose);
    }
    g.w8(sym::screen_phase, kSourceSlot);
}

// Copy phase 7: the copy, then the target's directory read back and its rows
// redrawn; any failure shows the failure message.
void copy_chosen(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (message_choice_b(g) != 0) {
        say(rdram, ctx, sym::copy_cancelled_text);
        return;
    }
    const uint32_t source = g.u8(sym::pak_select);
    const uint32_t target = g.u8(sym::copy_target_pak);
    GuestCall c(rdram, ctx);
    c.a(0, source + 1).a(1, target + 1).a(2, g.u8(sym::list_cursor_a)).a(3, g.u8(sym::list_cursor_b));
    uint32_t status = c.call(sym::slot_copy).v0() & 0xFF;
    if (status == 0) {
        status = call(rdram, ctx, sym::pak_header_read, target + 1, directory_of(g, target)) & 0xFF;
    }
    if (status == 0) {
        const uint32_t view = directory_of(g, target) + kEntrySize * (g.u8(sym::list_cursor_b) - g.u8(sym::list_row_b));
        call(rdram, ctx, sym::list_rows_draw, 1, 1, view);
        say(rdram, ctx, sym::copy_done_text);
    } else {
        say(rdram, ctx, sym::copy_failed_text);
    }
}

uint32_t copy_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (frame_held(rdram, ctx, ScrollDim::side_rows)) return 0;
    switch (g.u8(sym::screen_phase)) {
        case kStart:
            clear_lists(g);
            say(rdram, ctx, g.u16(pad(1)) != 0 ? sym::copy_two_pads_text : sym::copy_one_pad_text);
            g.w8(sym::screen_phase, kAskRoute);
            break;
        case kAskRoute:
            call(rdram, ctx, sym::pak_header_read, 1, sym::pak_directory_a);
            call(rdram, ctx, sym::pak_header_read, 2, sym::pak_directory_b);
            switch (message_choice(g)) {
                case 0:
                    say(rdram, ctx, sym::copy_leave_text);
                    g.w8(sym::screen_phase, kDone);
                    break;
                case 1:
                case 2: {
                    const uint32_t pak = message_choice(g) - 1;
                    g.w8(sym::pak_select, pak);
                    g.w8(sym::copy_target_pak, pak);
                    g.w8(sym::screen_phase, kLists);
                    break;
                }
                case 3:
                    list_window(rdram, ctx, 0, 0, sym::pak_directory_c);
                    list_window(rdram, ctx, 1, 0, sym::pak_directory_c);
                    say(rdram, ctx, sym::copy_choose_paks_text);
                    prompt(rdram, ctx, sym::copy_prompt_key_paks, kPromptRight);
                    g.w8(sym::screen_phase, kSourcePak);
                    break;
                default: break;
            }
            break;
        case kSourcePak:
            if (confirmed(g, 0)) {
                g.w8(sym::pak_select, g.u8(sym::list_cursor_a));
                say(rdram, ctx, sym::copy_choose_target_pak_text);
                prompt(rdram, ctx, sym::copy_prompt_key_target_pak, kPromptLeft);
                g.w8(sym::screen_phase, kTargetPak);
            }
            list_choose(rdram, ctx, 0, 0, 2, sym::pak_directory_c);
            break;
        case kTargetPak:
            if (confirmed(g, 0)) {
                g.w8(sym::copy_target_pak, g.u8(sym::list_cursor_b));
                g.w8(sym::screen_phase, kLists);
            }
            list_choose(rdram, ctx, 1, 0, 2, sym::pak_directory_c);
            break;
        case kLists: show_route(rdram, ctx); break;
        case kSourceSlot:
            if (confirmed(g, 0)) {
                say(rdram, ctx, sym::copy_choose_target_text);
                prompt(rdram, ctx, sym::copy_prompt_key_target, kPromptLeft);
                g.w8(sym::screen_phase, kTargetSlot);
            }
            list_choose(rdram, ctx, 0, 0, 4, directory_of(g, g.u8(sym::pak_select)));
            break;
        case kTargetSlot:
            if (confirmed(g, 0)) {
                say(rdram, ctx, sym::copy_confirm_text);
                prompt(rdram, ctx, sym::copy_prompt_key_confirm, kPromptNone);
                g.w8(sym::screen_phase, kCopy);
            }
            list_choose(rdram, ctx, 1, 0, 4, directory_of(g, g.u8(sym::copy_target_pak)));
            break;
        case kCopy:
            copy_chosen(rdram, ctx);
            g.w8(sym::screen_phase, kAgain);
            break;
        case kAgain: g.w8(sym::screen_phase, message_choice_b(g) == 0 ? kDone : kStart); break;
        case kDone: return 1;
        default: break;
    }
    return 0;
}

}  // namespace load_copy

// The difficulties (bits 0-2) at which pak 1 holds a save made by the battle
// overlay (area 255); 0 when the pak's directory cannot be read.
void area255_difficulty_flags(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t flags = 0;
    if ((call(rdram, ctx, sym::pak_header_read, 1, sym::pak_directory_c) & 0xFF) == 0) {
        for (uint32_t k = 0; k < 4; k++) {
            const uint32_t e = sym::pak_directory_c + kEntrySize * k;
            const uint32_t difficulty = g.u8(e + 7);
            if (g.u8(e) == 1 && g.u8(e + 2) == load_copy::kAreaOfClearedSave && difficulty <= 2) {
                flags |= 1u << difficulty;
            }
        }
    }
    g.ret(flags);
}

void save_message_open(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::message_window_open, sym::save_message_text);
}

// 1 when no message is active, else 0.
void save_message_done(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(message_active(rdram, ctx) ? 0 : 1);
}

void load_screen_a_reset(uint8_t* rdram, MipsContext* ctx) { load_copy::load_reset(rdram, ctx, sym::load_a_open_text); }

// One frame of load screen A: 0 running, 1 loaded, 2 left.
void func_8013E850_1037020(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t r = load_copy::load_frame(rdram, ctx, load_copy::read_phase_a);
    Guest(rdram, ctx).ret(r);
}

void load_screen_b_reset(uint8_t* rdram, MipsContext* ctx) { load_copy::load_reset(rdram, ctx, sym::load_b_open_text); }

// One frame of load screen B: 0 running, 1 loaded or accepted, 2 left.
void func_801403F8_1038BC8(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t r = load_copy::load_frame(rdram, ctx, load_copy::read_phase_b);
    Guest(rdram, ctx).ret(r);
}

// Prepares the copy screen: the two pak rows to choose from, both lists
// empty, the opening message and the copy frame.
void copy_screen_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::screen_phase, 0);
    g.w8(sym::list_busy_a, 0);
    g.w8(sym::screen_phase_b, 0);
    g.w8(sym::list_busy_b, 0);
    g.w8(sym::pak_directory_c, 3);
    g.w8(sym::pak_directory_c + kEntrySize, 4);
    call(rdram, ctx, sym::message_window_open, sym::copy_open_text);
    list_window(rdram, ctx, 0, kListClear, sym::pak_directory_c);
    list_window(rdram, ctx, 1, kListClear, sym::pak_directory_c);
    call(rdram, ctx, sym::screen_frame_copy);
    auto_repeat_set(rdram, ctx, 0);
}

// One frame of the copy screen: 1 once it has finished, else 0.
void func_801406A4_1038E74(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t r = load_copy::copy_frame(rdram, ctx);
    Guest(rdram, ctx).ret(r);
}

// 0 when the entry under the cursor on the chosen pak holds a saved game.
void cursor_entry_empty(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(load_copy::chosen_entry_in_use(g) ? 0 : 1);
}

// Loads the saved game under the cursor on the chosen pak: the load's status,
// or 1 when that entry holds no game.
void cursor_entry_load(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (!load_copy::chosen_entry_in_use(g)) {
        g.ret(1);
        return;
    }
    const uint32_t status =
        call(rdram, ctx, sym::pak_slot_load, g.u8(sym::pak_select), g.u8(sym::list_cursor_a)) & 0xFF;
    g.ret(status);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(area255_difficulty_flags, 0xE0),
    QV_FN(save_message_open, 0x24),
    QV_FN(save_message_done, 0x2C),
    QV_FN(load_screen_a_reset, 0x90),
    QV_FN(func_8013E850_1037020, 0x204),
    QV_FN(load_screen_b_reset, 0x90),
    QV_FN(func_801403F8_1038BC8, 0x208),
    QV_FN(copy_screen_reset, 0xA4),
    QV_FN(func_801406A4_1038E74, 0x7E4),
    QV_FN(cursor_entry_empty, 0x74),
    QV_FN(cursor_entry_load, 0x98))
// clang-format on

}  // namespace game::main::save_screens
