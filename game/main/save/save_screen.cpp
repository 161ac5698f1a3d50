// The save screen and the state every save screen shares: the screen bytes,
// the pak directories, the pak-number wrappers around the slot operations,
// the two-row list cursor and the area of the entry under it. The save screen
// reads pak 1's directory, lets the player pick a slot and saves the live game
// into it, one step per frame and each step after the running message.
#include "game/kit.h"
#include "screens.h"
#include "sym/main.h"

namespace game::main::save_screens {

namespace save_screen {

// game_state byte +0x00: set while the battle overlay saves; such a save
// records area 255.
constexpr uint32_t kClearedSave = 0x00;
constexpr uint32_t kLabelIndex = 0x08;
constexpr uint32_t kPlayTime = 0x0A;
constexpr uint32_t kDifficulty = 0x1D;
constexpr uint32_t kLevel = 0x48;  // u16 of player_attributes
constexpr uint32_t kAreaOfClearedSave = 255;

// Save screen phases.
enum : uint32_t { kRead = 0, kChoose = 1, kSave = 2, kLeave = 3 };

// A pak-number wrapper: calls `op` on the channel of pak 1 or 2 with one more
// argument; any other pak number answers 0 without touching a pak.
void on_pak_channel(uint8_t* rdram, MipsContext* ctx, uint32_t op) {
    Guest g(rdram, ctx);
    const uint32_t pak = g.a0() & 0xFF;
    const uint32_t arg = g.a1();
    if (pak != 1 && pak != 2) {
        g.ret(0);
        return;
    }
    g.ret(call(rdram, ctx, op, pak - 1, arg) & 0xFF);
}

// The list cursor of one side: bytes and scroll side.
struct ListBytes {
    uint32_t cursor, row, busy, side;
};
constexpr ListBytes kSideA{sym::list_cursor_a, sym::list_row_a, sym::list_busy_a, 0};
constexpr ListBytes kSideB{sym::list_cursor_b, sym::list_row_b, sym::list_busy_b, 1};

// Moves a list's cursor on the stick of controller a0 over a1 entries of the
// directory a2: within the view the highlight moves, at its edge the view
// scrolls one entry and the side's busy byte is raised.
void cursor_move(uint8_t* rdram, MipsContext* ctx, const ListBytes& l) {
    Guest g(rdram, ctx);
    const uint32_t controller = g.a0();
    const int32_t count = static_cast<int32_t>(g.a1() & 0xFF);
    const uint32_t dir = g.a2();
    uint32_t presses = stick(g, controller);
    if ((presses & kStickUp) && g.u8(l.cursor) > 0) {
        const uint32_t next = g.u8(l.cursor) - 1;
        if (g.u8(l.row) == 1) {
            g.w8(l.cursor, next);
            g.w8(l.row, 0);
        } else if (g.u8(l.row) == 0) {
            g.w8(l.cursor, next);
            call(rdram, ctx, sym::list_scroll_start, l.side, 1, dir + kEntrySize * next);
            g.w8(l.busy, 1);
            presses = stick(g, controller);
        }
    }
    if ((presses & kStickDown) && static_cast<int32_t>(g.u8(l.cursor)) < count - 1) {
        const uint32_t next = g.u8(l.cursor) + 1;
        if (g.u8(l.row) == 0) {
            g.w8(l.row, 1);
            g.w8(l.cursor, next);
        } else if (g.u8(l.row) == 1) {
            g.w8(l.cursor, next);
            call(rdram, ctx, sym::list_scroll_start, l.side, 0, dir + kEntrySize * next);
            g.w8(l.busy, 1);
        }
    }
}

// The area byte of the entry under a cursor, 0 when the entry is not in use.
void cursor_area(uint8_t* rdram, MipsContext* ctx, uint32_t dir, uint32_t cursor) {
    Guest g(rdram, ctx);
    const uint32_t e = dir + kEntrySize * g.u8(cursor);
    g.ret(g.u8(e) == 1 ? g.u8(e + 2) : 0);
}

}  // namespace save_screen

// Clears the head bytes +0..+2 of a directory (a0 = its head, four bytes
// before its entries) and, of each entry, all but the difficulty byte.
void save_directory_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t head = g.a0();
    for (uint32_t i = 0; i < 3; i++) g.w8(head + i, 0);
    for (uint32_t k = 0; k < 4; k++) {
        const uint32_t e = head + 4 + kEntrySize * k;
        for (uint32_t i = 0; i < 4; i++) g.w8(e + i, 0);
        g.w16(e + 4, 0);
        g.w8(e + 6, 0);
    }
}

// The area byte of pak 1's entry under the cursor (255: saved by the battle
// overlay), 0 when that entry holds no game.
void file_select_entry_area(uint8_t* rdram, MipsContext* ctx) {
    save_screen::cursor_area(rdram, ctx, sym::pak_directory_a, sym::list_cursor_a);
}

// Prepares the save screen: pak 1, cursor at the top, the opening message and
// the save frame with an empty list.
void save_screen_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::game_state + save_screen::kClearedSave, 0);
    g.w8(sym::screen_phase, 0);
    g.w8(sym::list_busy_a, 0);
    g.w8(sym::pak_select, 1);
    list_screen_reset(rdram, ctx, sym::save_open_text, sym::screen_frame_save);
}

// One frame of the save screen: 1 once it has finished, else 0.
void save_screen_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_screen;
    Guest g(rdram, ctx);
    if (frame_held(rdram, ctx, ScrollDim::all_rows)) {
        g.ret(0);
        return;
    }
    switch (g.u8(sym::screen_phase)) {
        case kRead:
            if (message_choice(g) == 0) {
                const uint32_t status = call(rdram, ctx, sym::pak_header_read, 1, sym::pak_directory_a);
                list_window(rdram, ctx, 0, status & 0xFF, sym::pak_directory_a);
                g.w8(sym::screen_phase, kChoose);
            }
            if (message_choice(g) == 2) g.w8(sym::screen_phase, kLeave);
            break;
        case kChoose:
            if (confirmed(g, 0)) {
                say(rdram, ctx, sym::save_confirm_text);
                g.w8(sym::screen_phase, kSave);
            }
            list_choose(rdram, ctx, 0, 0, 4, sym::pak_directory_a);
            break;
        case kSave:
            if (message_choice(g) == 0) {
                const uint32_t status = call(rdram, ctx, sym::cursor_entry_save) & 0xFF;
                say(rdram, ctx, status == 0 ? sym::save_done_text : sym::save_failed_text);
            }
            g.w8(sym::screen_phase, kLeave);
            break;
        case kLeave:
            call(rdram, ctx, sym::rumble_init, 0);
            call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
            g.ret(1);
            return;
        default: break;
    }
    g.ret(0);
}

// The area byte of pak 1's entry under side 0's cursor, 0 when not in use.
void directory_a_cursor_area(uint8_t* rdram, MipsContext* ctx) {
    save_screen::cursor_area(rdram, ctx, sym::pak_directory_a, sym::list_cursor_a);
}

// The same on pak 2's directory under side 1's cursor.
void directory_b_cursor_area(uint8_t* rdram, MipsContext* ctx) {
    save_screen::cursor_area(rdram, ctx, sym::pak_directory_b, sym::list_cursor_b);
}

// The save screen's reset that keeps the cleared-save byte and the pak choice,
// opening with the first load screen's message.
void save_screen_reset_alt(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::screen_phase, 0);
    g.w8(sym::list_busy_a, 0);
    list_screen_reset(rdram, ctx, sym::load_a_open_text, sym::screen_frame_save);
}

void list_cursor_move_a(uint8_t* rdram, MipsContext* ctx) { save_screen::cursor_move(rdram, ctx, save_screen::kSideA); }

void list_cursor_move_b(uint8_t* rdram, MipsContext* ctx) { save_screen::cursor_move(rdram, ctx, save_screen::kSideB); }

// Saves the live game into the slot under side 0's cursor on the chosen pak,
// then lists it in the pak's directory and header and redraws the view; the
// status of the first failing step, 0 when all went through.
void cursor_entry_save(uint8_t* rdram, MipsContext* ctx) {
    using namespace save_screen;
    Guest g(rdram, ctx);
    const uint32_t pak = g.u8(sym::pak_select);
    if (pak != 1 && pak != 2) {
        g.ret(1);  // no pak of that number: nothing saved
        return;
    }
    const uint32_t dir = pak == 1 ? sym::pak_directory_a : sym::pak_directory_b;
    const uint32_t cursor = g.u8(sym::list_cursor_a);
    uint32_t status = call(rdram, ctx, sym::pak_slot_save, pak, cursor) & 0xFF;
    if (status == 0) {
        const uint32_t e = dir + kEntrySize * cursor;
        g.w8(e + 0, 1);
        g.w8(e + 1, 1);
        if (g.u8(sym::game_state + kClearedSave) == 0) {
            g.w8(e + 2, call(rdram, ctx, sym::current_area_code) >> 8);
        } else {
            g.w8(e + 2, kAreaOfClearedSave);
        }
        g.w8(e + 3, g.u16(sym::player_attributes + kLevel));
        g.w16(e + 4, g.u16(sym::game_state + kPlayTime));
        g.w8(e + 6, g.u16(sym::game_state + kLabelIndex));
        g.w8(e + 7, g.u8(sym::game_state + kDifficulty));
        status = call(rdram, ctx, sym::pak_header_write, pak, dir) & 0xFF;
    }
    if (status == 0) {
        const uint32_t view = dir + kEntrySize * (g.u8(sym::list_cursor_a) - g.u8(sym::list_row_a));
        list_window(rdram, ctx, 0, 0, view);
    }
    g.ret(status);
}

// The pak-number wrappers: pak 1 or 2 becomes channel 0 or 1.
void pak_save_file_create(uint8_t* rdram, MipsContext* ctx) {
    save_screen::on_pak_channel(rdram, ctx, sym::save_file_create);
}

void pak_header_read(uint8_t* rdram, MipsContext* ctx) {
    save_screen::on_pak_channel(rdram, ctx, sym::save_header_read);
}

void pak_header_write(uint8_t* rdram, MipsContext* ctx) {
    save_screen::on_pak_channel(rdram, ctx, sym::save_header_write);
}

void pak_slot_load(uint8_t* rdram, MipsContext* ctx) { save_screen::on_pak_channel(rdram, ctx, sym::slot_load); }

void pak_slot_save(uint8_t* rdram, MipsContext* ctx) { save_screen::on_pak_channel(rdram, ctx, sym::slot_save); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(save_directory_clear, 0x70),
    QV_FN(file_select_entry_area, 0x40),
    QV_FN(save_screen_reset, 0x98),
    QV_FN(save_screen_open, 0x1B4),
    QV_FN(directory_a_cursor_area, 0x38),
    QV_FN(directory_b_cursor_area, 0x38),
    QV_FN(save_screen_reset_alt, 0x84),
    QV_FN(list_cursor_move_a, 0x140),
    QV_FN(list_cursor_move_b, 0x140),
    QV_FN(cursor_entry_save, 0x248),
    QV_FN(pak_save_file_create, 0x5C),
    QV_FN(pak_header_read, 0x5C),
    QV_FN(pak_header_write, 0x5C),
    QV_FN(pak_slot_load, 0x64),
    QV_FN(pak_slot_save, 0x64))
// clang-format on

}  // namespace game::main::save_screens
