// The versus set-up screen's player panels: each player's card turns open,
// shows its four lines (fighter, handicap, ready, leave) with a cursor read
// from his own controller, and is shut by the controlling process once both
// players are ready. Leave on either panel ends the screen for both.
#include "title/versus/versus_block.h"

namespace game::title::versus::panels {

namespace {

// Cursor lines.
constexpr uint32_t kFighterLine = 1, kHandicapLine = 2, kReadyLine = 3, kLeaveLine = 4;

constexpr int32_t kHandicapTop = 10, kHandicapBottom = -10;
constexpr int32_t kTurnStep = 341, kOpenTurn = 4096, kShutPast = -4096;
constexpr uint32_t kCentredOn = 1000;
constexpr uint32_t kHeadingY = 130, kHandicapY = 171;
constexpr uint32_t kHandicapChosen = 255, kHandicapPlain = 120;
constexpr uint32_t kLeaveScene = 190, kLeaveKind = 28;
constexpr uint32_t kMarkHidden = 6;  // entry of the model table; the next one shows the mark

// Slot record alpha of the line objects.
constexpr uint32_t kLineAlpha = 0x4B;

uint32_t player_of(const Guest& g, uint32_t process) { return g.u8(process + kPlayer); }
uint32_t cursor_of(const Guest& g, uint32_t p) { return g.u8(sym::title::two_player_cursor_row + p); }
uint32_t ready_of(const Guest& g, uint32_t p) { return g.u32(sym::title::versus_ready_words + 4 * p); }

uint32_t panel_slot(const Guest& g, uint32_t p) {
    return slot_record(g, g.u32(sym::title::two_player_root_objects + 4 * p));
}

// x of the panel's texts: the integer part of its position, centred on it.
uint32_t text_x(const Guest& g, uint32_t p) {
    return static_cast<uint32_t>(trunc_to_s32(g.F(sym::title::versus_panel_positions + 12 * p)) + kCentredOn);
}

bool taken(uint8_t* rdram, MipsContext* ctx, uint32_t p) {
    return call(rdram, ctx, sym::title::versus_same_fighter_taken, p) == 1;
}

// Both colours of an object: (r, g, b) of each with its fourth byte.
struct Colour {
    uint32_t r, g, b, fourth;
};
void colours(uint8_t* rdram, MipsContext* ctx, uint32_t object, Colour first, Colour second) {
    set_rgb(rdram, ctx, sym::object_set_rgb, object, first.r, first.g, first.b, first.fourth);
    set_rgb(rdram, ctx, sym::object_set_rgb2, object, second.r, second.g, second.b, second.fourth);
}

// A colour row of the overlay's data: three bytes per line.
Colour row(const Guest& g, uint32_t table, uint32_t line, uint32_t fourth) {
    const uint32_t a = table + 3 * line;
    return {g.u8(a), g.u8(a + 1), g.u8(a + 2), fourth};
}

}  // namespace

// () 1 once a player has chosen to leave the screen.
void versus_leave_chosen(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::title::versus_leave_word) != 0 ? 1 : 0);
}

// (p) 1 when the other player is ready with the same fighter as player p.
void versus_same_fighter_taken(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0() & 1, q = 1 - p;
    const uint32_t ids = sym::title::two_player_kind;
    g.ret(ready_of(g, q) == 1 && g.u16(ids + 2 * q) == g.u16(ids + 2 * p) ? 1 : 0);
}

// (process, on) Shows or hides the panel's ready mark.
void versus_ready_mark(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), on = g.a1();
    const uint32_t p = player_of(g, process);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, kPictures).a(2, kMarkHidden + on).a(3, g.u8(sym::title::two_player_picture_index + p));
    c.a(4, 0).call(sym::object_bind_word44);
}

// (process) Colours the four marker objects: two for line 1, two for line 2,
// bright on the cursor's line.
void versus_line_colours(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = player_of(g, g.a0());
    const uint32_t cursor = cursor_of(g, p);
    uint32_t object = g.u32(sym::title::two_player_arrow_objects + 4 * p);
    for (uint32_t k = 0; k < 4; k++) {
        const uint32_t line = k < 2 ? 1 : 2;
        if (line == cursor) {
            set_rgb(rdram, ctx, sym::object_set_rgb, object, 255, 207, 207, 255);
            call(rdram, ctx, sym::object_set_rgb2, object, 255, 32, 32);
        } else {
            set_rgb(rdram, ctx, sym::object_set_rgb, object, 96, 48, 48, 255);
            call(rdram, ctx, sym::object_set_rgb2, object, 64, 0, 0);
        }
        object = g.u32(object + kNextObject);
    }
}

// (process) Colours the panel's ten line objects by the cursor, the ready
// state and a fighter taken by the other player, and the conflict object.
void versus_panel_colours(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = player_of(g, g.a0());
    const uint32_t cursor = cursor_of(g, p);
    const bool ready = ready_of(g, p) != 0;
    const bool is_taken = taken(rdram, ctx, p);
    const uint32_t rows = sym::title::versus_line_rows, rows2 = sym::title::versus_line_rows_second;
    const Colour black{0, 0, 0, 255}, grey{80, 80, 80, 255};

    uint32_t object = g.u32(sym::title::two_player_row_objects + 4 * p);
    colours(rdram, ctx, object, {32, 160, 0, 112}, {32, 160, 0, 255});
    object = g.u32(object + kNextObject);
    colours(rdram, ctx, object, {64, 160, 0, 255}, {64, 160, 0, 255});
    for (uint32_t line = kFighterLine; line <= kLeaveLine; line++) {
        const uint32_t a = g.u32(object + kNextObject);
        const uint32_t b = g.u32(a + kNextObject);
        object = b;
        const bool on_line = cursor == line;
        if (line == kReadyLine && on_line && ready) {
            colours(rdram, ctx, a, row(g, rows, 5, 112), row(g, rows, 5, 255));
            g.w8(a + kVisible, 1);
            colours(rdram, ctx, b, row(g, rows, 5, 255), black);
        } else if (line == kReadyLine && is_taken) {
            colours(rdram, ctx, a, {56, 56, 56, 192}, {56, 56, 56, 255});
            g.w8(a + kVisible, on_line ? 1 : 0);
            colours(rdram, ctx, b, grey, black);
        } else if (on_line) {
            colours(rdram, ctx, a, row(g, rows, line, 112), row(g, rows, line, 255));
            g.w8(a + kVisible, 1);
            colours(rdram, ctx, b, row(g, rows, line, 255), row(g, rows2, line, 255));
        } else {
            colours(rdram, ctx, a, row(g, rows, line, 112), row(g, rows, line, 255));
            g.w8(a + kVisible, 0);
            colours(rdram, ctx, b, grey, black);
        }
    }

    const uint32_t conflict = g.u32(sym::title::two_player_picture_objects + 4 * p);
    if (!is_taken) {
        colours(rdram, ctx, conflict, {255, 255, 255, 255}, {176, 176, 176, 255});
    } else if (cursor == kReadyLine) {
        colours(rdram, ctx, conflict, {0, 0, 0, 128}, black);
    } else {
        colours(rdram, ctx, conflict, grey, {64, 64, 64, 255});
    }
}

// (p) The alpha of the panel's lines and markers from its turn: hidden while
// the card shows its back, full when it faces the screen.
void versus_panel_alpha(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0() & 1;
    const int32_t angle = static_cast<int32_t>(((g.u16(panel_slot(g, p) + kTurn) & 0x1FFF) ^ 0x1000)) - 0x1000;
    uint32_t alpha = 0;
    if (angle >= 2048 || angle <= -2048) {
        GuestCall c(rdram, ctx);
        const float cosine = c.a(0, static_cast<uint32_t>(angle)).call(sym::angle_cos).f0();
        alpha = static_cast<uint32_t>(cvt_w(-cosine * 255.0f)) & 0xFF;
    }
    uint32_t object = g.u32(sym::title::two_player_row_objects + 4 * p);
    for (uint32_t k = 0; k < 5; k++, object = g.u32(object + kNextObject)) {
        g.w8(slot_record(g, object) + kLineAlpha, alpha);
    }
    object = g.u32(sym::title::two_player_arrow_objects + 4 * p);
    for (uint32_t k = 0; k < 4; k++, object = g.u32(object + kNextObject)) {
        g.w8(slot_record(g, object) + kLineAlpha, alpha);
    }
}

// (process, objects) Turns the panel open, then shows its heading and goes to
// the editing state.
void versus_panel_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t p = player_of(g, process);
    const uint32_t slot = panel_slot(g, p);
    const int32_t angle = g.s16(slot + kTurn) - kTurnStep;
    g.w16(slot + kTurn, static_cast<uint32_t>(angle));
    if (angle < kShutPast) {
        g.w16(slot + kTurn, kOpenTurn);
        const uint32_t number = call(rdram, ctx, sym::attribute_record_level_get, p);
        GuestCall c(rdram, ctx);
        c.a(0, p).a(1, text_x(g, p)).a(2, kHeadingY).a(3, sym::title::versus_panel_heading_text).a(4, number);
        c.call(sym::text_slot_compose);
        go(rdram, ctx, process, sym::title::versus_panel_edit);
    }
    call(rdram, ctx, sym::title::versus_panel_alpha, p);
}

// (process, objects) The panel's cursor, handicap, ready and leave, each
// frame, from the player's own controller.
void versus_panel_edit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t p = player_of(g, process);
    const uint32_t buttons = pad_presses(g, p), stick = pad_directions(g, p);
    const uint32_t ready_word = sym::title::versus_ready_words + 4 * p;
    uint32_t cursor = cursor_of(g, p);
    bool changed = true;
    if (g.u32(ready_word) == 0) {
        if ((stick & kStickUp) && cursor >= 2) {
            cursor--;
        } else if ((stick & kStickDown) && cursor < kReadyLine) {
            cursor++;
        } else if ((buttons & kA) && cursor < kReadyLine) {
            cursor++;
        } else if ((stick & kStickRight) && cursor == kReadyLine) {
            cursor = kLeaveLine;
        } else if ((stick & kStickLeft) && cursor == kLeaveLine) {
            cursor = kReadyLine;
        } else if ((buttons & kA) && cursor == kReadyLine) {
            const uint32_t t = call(rdram, ctx, sym::title::versus_same_fighter_taken, p);
            if (t == 0) {
                call(rdram, ctx, sym::title::versus_ready_mark, process, 1);
                g.w32(ready_word, 1);
                g.w8(sym::title::versus_last_ready, p);
            } else if (t == 1) {
                changed = false;
            }
        } else {
            changed = false;
        }
        g.w8(sym::title::two_player_cursor_row + p, cursor);
    }

    const uint32_t handicap_byte = sym::title::versus_handicaps + p;
    int32_t handicap = g.s8(handicap_byte);
    if (cursor == kHandicapLine) {
        if ((stick & kStickRight) && handicap < kHandicapTop) handicap++;
        if ((stick & kStickLeft) && handicap > kHandicapBottom) handicap--;
        g.w8(handicap_byte, static_cast<uint32_t>(handicap));
    }
    GuestCall c(rdram, ctx);
    c.a(0, p + 4).a(1, text_x(g, p)).a(2, kHandicapY);
    c.a(3, handicap > 0 ? sym::title::versus_handicap_plus_text : sym::title::versus_handicap_text);
    c.a(4, cursor == kHandicapLine ? kHandicapChosen : kHandicapPlain).a(5, static_cast<uint32_t>(handicap));
    c.call(sym::text_slot_compose);
    call(rdram, ctx, sym::title::versus_panel_colours, process);

    if (changed) {
        call(rdram, ctx, sym::title::versus_line_colours, process);
        if (g.u32(ready_word) != 0) {
            call(rdram, ctx, sym::sound_play, kSoundConfirm);
            go(rdram, ctx, process, sym::title::versus_panel_ready);
        } else {
            call(rdram, ctx, sym::sound_play, kSoundStep);
        }
    } else if (cursor == kLeaveLine && (buttons & kA)) {
        g.w32(sym::title::versus_leave_word, 1);
        call(rdram, ctx, sym::sound_play, kSoundConfirm);
        g.w16(process + kDelay, kLeaveDelay);
        call(rdram, ctx, sym::sound_play, kSoundLeave);
        go(rdram, ctx, process, sym::title::versus_leave);
    }
}

// (process, objects) Ready: B takes it back until both players are ready.
void versus_panel_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t p = player_of(g, process);
    if ((pad_presses(g, p) & kB) == 0 || call(rdram, ctx, sym::title::versus_both_ready) != 0) return;
    g.w32(sym::title::versus_ready_words + 4 * p, 0);
    call(rdram, ctx, sym::title::versus_ready_mark, process, 0);
    call(rdram, ctx, sym::title::versus_panel_colours, process);
    go(rdram, ctx, process, sym::title::versus_panel_edit);
}

// (process, objects) After the delay, leaves the screen for the set-up scene.
void versus_leave(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (!delay_done(g, g.a0())) return;
    scene_change(rdram, ctx, kLeaveKind, kLeaveScene);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(versus_leave_chosen, 0x24),
    QV_FN(versus_same_fighter_taken, 0x64),
    QV_FN(versus_ready_mark, 0x48),
    QV_FN(versus_line_colours, 0x158),
    QV_FN(versus_panel_colours, 0x4C8),
    QV_FN(versus_panel_alpha, 0x190),
    QV_FN(versus_panel_open, 0xF8),
    QV_FN(versus_panel_edit, 0x3E0),
    QV_FN(versus_panel_ready, 0x8C),
    QV_FN(versus_leave, 0x58))
// clang-format on

}  // namespace game::title::versus::panels
