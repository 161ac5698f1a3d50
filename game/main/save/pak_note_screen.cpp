// The controller-pak screen: the notes on the pak in port 1 in sixteen lines
// with a cursor, two choices, and a word on a missing or faulty accessory.
// The first choice on a note posts the note message and reads the pak again
// after it; the second leaves the screen for the process that follows the
// boot chain.
#include <iterator>

#include "screens.h"

namespace game::main::pak_note_screen {

using namespace save_screens;

namespace {

constexpr uint32_t kController = 0;  // port 1
constexpr uint32_t kStickLeft = 0x0200, kStickRight = 0x0100;
constexpr uint32_t kNotes = 16;

// The note listing's fields.
constexpr uint32_t kStatus = 0x200, kFreePages = 0x201, kNames = 0x202, kExtensions = 0x412, kSizes = 0x4A2;
constexpr uint32_t kNameSize = 33, kExtensionSize = 9;
// Accessory status: the pak can be read; a new pak is probed once more.
constexpr uint32_t kPakReadable = 0, kNewPak = 2;

// Where the texts start: centred, or at the left edge of their own layout.
constexpr uint32_t kCentred = 2000;
constexpr uint32_t kTextAttr = 4, kCursorAttr = 0, kLineAttr = 6;
constexpr uint32_t kFirstLineSlot = 4;

uint32_t status(const Guest& g) { return g.u8(sym::pak_note_listing + kStatus); }

void set_redraw_and_rescan(const Guest& g) {
    g.w8(sym::pak_screen_redraw, 1);
    g.w8(sym::pak_screen_rescan, 1);
}

// The accessory status of port 1, probed once more for a new pak.
uint32_t probe_port(uint8_t* rdram, MipsContext* ctx) {
    uint32_t r = call(rdram, ctx, sym::func_80002BE0_37E0, kController);
    if (r == kNewPak) r = call(rdram, ctx, sym::func_80002BE0_37E0, kController);
    return r;
}

void compose(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t x, uint32_t y, uint32_t text, uint32_t attr) {
    GuestCall c(rdram, ctx);
    c.a(0, slot).a(1, x).a(2, y).a(3, text).stack(4, attr).call(sym::text_slot_compose);
}

// The sixteen note lines: number, name, the first two bytes of the
// extension and the size in pages, the cursor's line in its own text.
void note_lines(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 4 * kNotes);  // the extensions' three-byte strings
    const uint32_t cursor = g.u8(sym::pak_screen_cursor);
    for (uint32_t i = 0; i < kNotes; i++) {
        const uint32_t ext = frame.addr(4 * i);
        g.w8(ext, g.u8(sym::pak_note_listing + kExtensions + kExtensionSize * i));
        g.w8(ext + 1, g.u8(sym::pak_note_listing + kExtensions + kExtensionSize * i + 1));
        g.w8(ext + 2, 0);
        const bool at_cursor = i == cursor;
        GuestCall c(rdram, ctx);
        c.a(0, kFirstLineSlot + i).a(1, 0x28).a(2, 0x32 + 10 * i);
        c.a(3, at_cursor ? sym::pak_screen_cursor_line_text : sym::pak_screen_line_text);
        c.stack(4, at_cursor ? kCursorAttr : kLineAttr).stack(5, i + 1);
        c.stack(6, sym::pak_note_listing + kNames + kNameSize * i).stack(7, ext);
        c.stack(8, g.u8(sym::pak_note_listing + kSizes + i)).call(sym::text_slot_compose);
    }
}

// A status other than a readable pak: its notice in slot 3, the same text
// on every note line, and the cursor back on the first line.
struct Notice {
    uint32_t x, y, text, line, message;  // message 0: none
};

void notice(uint8_t* rdram, MipsContext* ctx, uint32_t process, const Notice& n) {
    Guest g(rdram, ctx);
    compose(rdram, ctx, 3, n.x, n.y, n.text, kTextAttr);
    for (uint32_t i = 0; i < kNotes; i++) compose(rdram, ctx, kFirstLineSlot + i, 0, 0, n.line, kTextAttr);
    g.w8(sym::pak_screen_cursor, 0);
    if (n.message != 0) {
        say(rdram, ctx, n.message);
        call(rdram, ctx, sym::process_goto, process, sym::pak_screen_wait_message);
    }
}

void draw(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    GuestCall w(rdram, ctx);
    w.a(0, 0).a(1, sym::pak_screen_window_keys).a(2, 0x24).a(3, 0x32);
    const uint32_t values[] = {0xF8, 0xA6, 1, 0, 0, 0, 0xA0, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint32_t i = 0; i < std::size(values); i++) w.stack(4 + i, values[i]);
    w.call(sym::text_window_set_params);

    compose(rdram, ctx, 1, kCentred, 0x15, sym::pak_screen_title_text, kTextAttr);
    GuestCall c(rdram, ctx);
    c.a(0, 2).a(1, 0x38).a(2, 0x23);
    c.a(3, g.u8(sym::pak_screen_choice) == 0 ? sym::pak_screen_choice_a_text : sym::pak_screen_choice_b_text);
    c.stack(4, kTextAttr).stack(5, 6).stack(6, 0).stack(7, g.u8(sym::pak_note_listing + kFreePages));
    c.call(sym::text_slot_compose);

    switch (status(g)) {
        case 0:
            compose(rdram, ctx, 3, 0, 0, sym::pak_screen_list_text, kTextAttr);
            note_lines(rdram, ctx);
            break;
        case 1:
            notice(rdram, ctx, process, {kCentred, 0x78, sym::pak_screen_no_pak_text, sym::pak_screen_no_pak_line, 0});
            break;
        case 3:
            notice(rdram, ctx, process,
                   {0, 0, sym::pak_screen_failure_text, sym::pak_screen_failure_line, sym::pak_failure_message});
            break;
        case 4:
        case 5:
            notice(rdram, ctx, process,
                   {0, 0, sym::pak_screen_error_text, sym::pak_screen_error_line, sym::pak_error_message});
            break;
        case 7:
            notice(rdram, ctx, process, {kCentred, 0x78, sym::pak_screen_rumble_text, sym::pak_screen_rumble_line, 0});
            break;
        case 15:
            notice(rdram, ctx, process,
                   {kCentred, 0x78, sym::pak_screen_transfer_text, sym::pak_screen_transfer_line, 0});
            break;
        default: break;
    }
}

// The confirm press: true when it ends the frame's input (a message posted,
// the screen left, or a confirm on a pak that cannot be read).
bool confirm(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    if (!confirmed(g, kController)) return false;
    if (g.u8(sym::pak_screen_rescan) != 0 || g.u8(sym::pak_screen_redraw) != 0) return false;
    if (g.u8(sym::pak_screen_choice) != 0) {
        call(rdram, ctx, sym::process_goto, process, sym::pak_screen_leave);
        return true;
    }
    if (status(g) != kPakReadable) return true;
    set_redraw_and_rescan(g);
    g.w16(sym::game_state + 0x352, 0);
    g.w16(sym::game_state + 0x354, g.u8(sym::pak_screen_cursor));
    say(rdram, ctx, sym::pak_note_message);
    call(rdram, ctx, sym::process_goto, process, sym::pak_screen_wait_message);
    return true;
}

// The stick: left and right toggle the choice, up and down move the cursor
// round the sixteen lines.
void stick_moves(const Guest& g) {
    const uint32_t dirs = stick(g, kController);
    auto step = [&](uint32_t bit, uint32_t var, uint32_t delta, uint32_t mask) {
        if ((dirs & bit) == 0) return;
        g.w8(var, (g.u8(var) + delta) & mask);
        g.w8(sym::pak_screen_redraw, 1);
    };
    step(kStickLeft, sym::pak_screen_choice, 1, 1);
    step(kStickRight, sym::pak_screen_choice, 0xFFFFFFFFu, 1);
    step(kStickUp, sym::pak_screen_cursor, 0xFFFFFFFFu, 0xF);
    step(kStickDown, sym::pak_screen_cursor, 1, 0xF);
}

}  // namespace

// First state: the three helper processes, the screen's variables and the
// auto-repeat of up and down, for one frame.
void pak_screen_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t descriptor :
         {sym::engine_child_descriptor_e, sym::engine_child_descriptor_c, sym::engine_child_descriptor_d}) {
        call(rdram, ctx, sym::process_create_child, process, descriptor);
    }
    set_redraw_and_rescan(g);
    g.w8(sym::pak_screen_cursor, 0);
    g.w8(sym::pak_screen_choice, 0);
    g.w8(sym::pak_screen_frame, 0);
    auto_repeat_set(rdram, ctx, kController);
    call(rdram, ctx, sym::process_goto, process, sym::func_80107B60_1000330);
}

// The screen, every frame: confirm, the stick, a look at the port every 16
// frames, the rescan and the redraw.
void func_80107B60_1000330(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!confirm(rdram, ctx, process)) {
        stick_moves(g);
        if ((g.u8(sym::pak_screen_frame) & 0xF) == 0 && probe_port(rdram, ctx) != kPakReadable) {
            set_redraw_and_rescan(g);
        }
        if (g.u8(sym::pak_screen_rescan) != 0) {
            probe_port(rdram, ctx);
            g.w8(sym::pak_screen_rescan, 0);
            call(rdram, ctx, sym::pak_directory_read, kController, sym::pak_note_listing);
        }
        if (g.u8(sym::pak_screen_redraw) != 0) {
            g.w8(sym::pak_screen_redraw, 0);
            draw(rdram, ctx, process);
        }
    }
    g.w8(sym::pak_screen_frame, g.u8(sym::pak_screen_frame) + 1);
}

// Waits for the message to close, then reads the pak again.
void pak_screen_wait_message(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::message_is_idle) == 0) return;
    set_redraw_and_rescan(g);
    call(rdram, ctx, sym::process_goto, process, sym::func_80107B60_1000330);
}

// Leaves the screen: the default auto-repeat, and the boot chain's next
// process in place of this one.
void pak_screen_leave(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::pad_reset_auto_repeat, kController);
    call(rdram, ctx, sym::process_replace, process, sym::scene_handoff_descriptor);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(pak_screen_start, 0xA0),
    QV_FN(func_80107B60_1000330, 0x698),
    QV_FN(pak_screen_wait_message, 0x4C),
    QV_FN(pak_screen_leave, 0x3C))
// clang-format on

}  // namespace game::main::pak_note_screen
