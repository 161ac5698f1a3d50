// The two-pak screen: two players each pick a saved game from the pak in
// their own controller and load its character. Side 0 is controller 1 with
// pak 1, side 1 controller 2 with pak 2; each side runs its own states in the
// same frame, with its own list, messages and two-answer questions, and the
// screen ends when both sides are ready. Without a second controller it shows
// a notice and leaves.
#include "game/kit.h"
#include "screens.h"
#include "sym/main.h"

namespace game::main::save_screens {

namespace two_pak {

// Side messages.
enum : uint32_t {
    kMsgBothReady = 0,
    kMsgQuestion = 1,
    kMsgFirstAnswer = 2,
    kMsgNoPak = 3,
    kMsgSecondAnswer = 4,
    kMsgControllerFailure = 5,
    kMsgSecondAnswerB = 6,
    kMsgTransferPak = 7,
    kMsgRumblePak = 8,
    kMsgDeviceError = 9,
    kMsgRepairQuestion = 10,
    kMsgRepairQuestionB = 11,
    kMsgNoNote = 12,
    kMsgSecondAnswerC = 13,
    kMsgNoSaves = 14,
    kMsgReadingList = 15,
    kMsgEmptySlot = 16,
    kMsgFileQuestion = 17,
    kMsgLoadFailed = 18,
    kMsgLoadDone = 19,
    kMsgSideReady = 20,
    kMsgOneController = 21,
};

constexpr uint32_t kReady = 254;
constexpr uint32_t kFinished = 255;
constexpr uint32_t kNoteNotFound = 9;
constexpr uint32_t kNoSavedGame = 253;
constexpr uint32_t kNewPak = 2;

// A side's bytes: its state, probe and choice bytes through the pointer
// pairs of the game's data, and its list.
struct Side {
    uint32_t s;
    uint32_t state, probe, choice;
    uint32_t cursor, row;
    uint32_t dir;
};

Side side_of(const Guest& g, uint32_t s) {
    const bool b = s == 1;
    return Side{s,
                g.u32(sym::two_pak_state_pointers + 4 * s),
                g.u32(sym::two_pak_probe_pointers + 4 * s),
                g.u32(sym::two_pak_choice_pointers + 4 * s),
                b ? sym::list_cursor_b : sym::list_cursor_a,
                b ? sym::list_row_b : sym::list_row_a,
                directory_of(g, s)};
}

struct Step {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    const Side& d;

    void next(uint32_t state) const { g.w8(d.state, state); }
    void say(uint32_t m) const { call(rdram, ctx, sym::pak_side_message, d.s, m); }
    void ask(uint32_t m, uint32_t row) const {
        say(m);
        call(rdram, ctx, sym::pak_side_choice_mark, d.s, row);
        g.w8(d.choice, 0);
    }
    bool confirm() const { return confirmed(g, d.s); }
};

// The answers of a two-answer question: (message, next state) each; the
// message numbers above 255 stand for the answers that do more than speak.
struct Answer {
    uint32_t msg, next;
};
struct Question {
    uint32_t state, base;
    Answer first, second;
};
constexpr uint32_t kAskRepair = 256;
constexpr uint32_t kAskAgain = 257;
constexpr uint32_t kRepair = 258;
constexpr uint32_t kChooseFile = 259;

constexpr Question kQuestions[] = {
    {11, 1, {kMsgFirstAnswer, 12}, {kMsgSecondAnswer, 13}},     {21, 1, {kMsgFirstAnswer, 22}, {kMsgSecondAnswerB, 23}},
    {31, 2, {kMsgSecondAnswerB, 32}, {kAskRepair, 33}},         {33, 2, {kAskAgain, 34}, {kRepair, 0}},
    {34, 1, {kMsgFirstAnswer, 35}, {kMsgSecondAnswerB, 36}},    {41, 1, {kMsgFirstAnswer, 42}, {kMsgSecondAnswer, 43}},
    {102, 1, {kMsgFirstAnswer, 103}, {kMsgSecondAnswerC, 104}}, {202, 1, {kChooseFile, 204}, {kMsgReadingList, 200}},
    {206, 1, {kMsgFirstAnswer, 207}, {kMsgSecondAnswerC, 208}},
};

void answer(const Step& st, const Answer& a) {
    switch (a.msg) {
        case kAskRepair: st.ask(kMsgRepairQuestionB, 2); break;
        case kAskAgain: st.ask(kMsgQuestion, 1); break;
        case kRepair: call(st.rdram, st.ctx, sym::func_80002D00_3900, st.d.s); break;
        case kChooseFile:
            if (st.g.u8(st.d.dir + kEntrySize * st.g.u8(st.d.cursor)) == 0) {
                st.say(kMsgEmptySlot);
                st.next(203);
                return;
            }
            break;
        default: st.say(a.msg); break;
    }
    st.next(a.next);
}

// A question's frame: the stick moves the marker between the two answers and
// a confirm takes the marked one.
void question(const Step& st, const Question& q) {
    const Guest& g = st.g;
    if (stick(g, st.d.s) & (kStickUp | kStickDown)) {
        const uint32_t choice = (g.u8(st.d.choice) + 1) & 1;
        g.w8(st.d.choice, choice);
        call(st.rdram, st.ctx, sym::pak_side_choice_mark, st.d.s, choice + q.base);
    }
    if (!st.confirm()) return;
    call(st.rdram, st.ctx, sym::pak_side_choice_clear, st.d.s);
    answer(st, g.u8(st.d.choice) == 0 ? q.first : q.second);
}

// Probes the side's accessory (twice when a new pak was inserted) and goes on
// by what answered.
void probe(const Step& st) {
    const Guest& g = st.g;
    uint32_t status = call(st.rdram, st.ctx, sym::func_80002BE0_37E0, st.d.s) & 0xFF;
    g.w8(st.d.probe, status);
    if (status == kNewPak) {
        status = call(st.rdram, st.ctx, sym::func_80002BE0_37E0, st.d.s) & 0xFF;
        g.w8(st.d.probe, status);
    }
    switch (status) {
        case 0: st.next(100); break;
        case 1:
            st.say(kMsgNoPak);
            st.next(10);
            break;
        case 3:
            st.say(kMsgControllerFailure);
            st.next(20);
            break;
        case 4:
        case 5:
            st.say(kMsgDeviceError);
            st.next(30);
            break;
        case 7:
            st.say(kMsgRumblePak);
            st.next(40);
            break;
        case 15:
            st.say(kMsgTransferPak);
            st.next(40);
            break;
        default: break;
    }
    list_window(st.rdram, st.ctx, st.d.s, kListClear, st.d.dir);
}

// Looks for the game's note and for a saved game in it.
void find_note(const Step& st) {
    GuestFrame f(st.ctx, 8);
    const uint32_t r = call(st.rdram, st.ctx, sym::func_80002DBC_39BC, st.d.s, 0, f.addr()) & 0xFF;
    if (r == kNoteNotFound) {
        st.say(kMsgNoNote);
        st.next(101);
    } else if ((call(st.rdram, st.ctx, sym::save_file_has_saves, st.d.s + 1) & 0xFF) == kNoSavedGame) {
        st.say(kMsgNoSaves);
        st.next(101);
    } else {
        st.say(kMsgReadingList);
        st.next(200);
    }
}

void read_list(const Step& st) {
    const Guest& g = st.g;
    g.w8(st.d.row, 0);
    g.w8(st.d.cursor, 0);
    const uint32_t status = call(st.rdram, st.ctx, sym::pak_header_read, st.d.s + 1, st.d.dir) & 0xFF;
    list_window(st.rdram, st.ctx, st.d.s, status, st.d.dir);
    st.next(201);
}

void choose_file(const Step& st) {
    list_choose(st.rdram, st.ctx, st.d.s, st.d.s, 4, st.d.dir);
    if (st.confirm()) {
        st.ask(kMsgFileQuestion, 1);
        st.next(202);
    }
}

void load_file(const Step& st) {
    const uint32_t s = st.d.s;
    const uint32_t status = call(st.rdram, st.ctx, sym::slot_load_attributes, s, st.g.u8(st.d.cursor), s) & 0xFF;
    if (status == 0) {
        st.say(kMsgLoadDone);
        st.next(207);
    } else {
        st.say(kMsgLoadFailed);
        st.next(205);
    }
}

// One side's step. Answers the frame's result when the step ends the frame
// (the one-controller notice leaving), else -1.
int side_step(uint8_t* rdram, MipsContext* ctx, uint32_t s) {
    Guest g(rdram, ctx);
    const Side d = side_of(g, s);
    const Step st{rdram, ctx, g, d};
    const uint32_t state = g.u8(d.state);
    for (const Question& q : kQuestions) {
        if (q.state == state) {
            question(st, q);
            return -1;
        }
    }
    switch (state) {
        case 0: probe(st); break;
        case 1:
            if (confirmed(g, 0)) g.w8(sym::screen_phase, 2);
            break;
        case 2:
            call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
            call(rdram, ctx, sym::pad_reset_auto_repeat, 1);
            g.w8(sym::screen_phase, 3);
            break;
        case 3:
            save_screens::say(rdram, ctx, sym::two_pak_close_text);
            g.w8(sym::screen_phase, 4);
            break;
        case 4: return 2;
        case 10:
        case 20:
        case 40:
        case 101:
        case 205:
            if (st.confirm()) {
                st.ask(kMsgQuestion, 1);
                st.next(state + 1);
            }
            break;
        case 30:
            if (st.confirm()) {
                st.ask(kMsgRepairQuestion, 2);
                st.next(31);
            }
            break;
        case 12:
        case 22:
        case 35:
        case 42:
        case 103:
        case 207:
            if (st.confirm()) {
                st.say(kMsgSideReady);
                st.next(kReady);
            }
            break;
        case 13:
        case 23:
        case 32:
        case 36:
        case 43:
        case 104:
        case 208:
            if (st.confirm()) st.next(0);
            break;
        case 100: find_note(st); break;
        case 200: read_list(st); break;
        case 201: choose_file(st); break;
        case 203:
            if (st.confirm()) {
                st.say(kMsgReadingList);
                st.next(200);
            }
            break;
        case 204: load_file(st); break;
        default: break;
    }
    return -1;
}

uint32_t frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (frame_held(rdram, ctx, ScrollDim::side_rows)) return 0;
    if (g.u16(pad(1)) == 0 && g.u8(sym::screen_phase_b) == 0) {
        call(rdram, ctx, sym::pak_side_message, 0, kMsgOneController);
        g.w8(sym::screen_phase, 1);
        g.w8(sym::screen_phase_b, 5);
    }
    for (uint32_t s = 0; s < 2; s++) {
        if (g.u8(sym::list_busy_a) == 1 || g.u8(sym::list_busy_b) == 1) return 0;
        const int r = side_step(rdram, ctx, s);
        if (r >= 0) return static_cast<uint32_t>(r);
    }
    if (g.u8(sym::screen_phase_b) == kFinished && g.u8(sym::screen_phase) == kFinished) {
        call(rdram, ctx, sym::pad_reset_auto_repeat, 0);
        call(rdram, ctx, sym::pad_reset_auto_repeat, 1);
        return 1;
    }
    if (g.u8(sym::screen_phase_b) == kReady && g.u8(sym::screen_phase) == kReady) {
        call(rdram, ctx, sym::pak_side_message, 0, kMsgBothReady);
        g.w8(sym::screen_phase, kFinished);
        call(rdram, ctx, sym::pak_side_message, 1, kMsgBothReady);
        g.w8(sym::screen_phase_b, kFinished);
        save_screens::say(rdram, ctx, sym::two_pak_close_text);
    }
    return 0;
}

}  // namespace two_pak

// Composes side message a1 (four lines) into the text slots of side a0.
void pak_side_message(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t side = g.a0() & 1;
    const uint32_t id = g.a1() & 0xFF;
    const uint32_t layout = sym::pak_side_layout + 12 * side;
    for (uint32_t k = 0; k < 4; k++) {
        const uint32_t t = layout + 3 * k;
        GuestCall c(rdram, ctx);
        c.a(0, g.u8(t)).a(1, g.u8(t + 1)).a(2, g.u8(t + 2)).a(3, sym::pak_side_line_formats + 8 * k);
        c.stack(4, 4).stack(5, g.u32(sym::pak_side_message_lines + 16 * id + 4 * k));
        c.call(sym::text_slot_compose);
    }
}

// The choice marker of side a0 at answer row a1.
void pak_side_choice_mark(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const bool first = g.a0() == 0;
    const int16_t y = static_cast<int16_t>(167 + 13 * g.a1());
    GuestCall c(rdram, ctx);
    c.a(0, first ? 15 : 19).a(1, first ? 34 : 168).a(2, static_cast<uint32_t>(static_cast<int32_t>(y)));
    c.a(3, first ? sym::pak_side_mark_format_a : sym::pak_side_mark_format_b).stack(4, 4);
    c.call(sym::text_slot_compose);
}

void pak_side_choice_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const bool first = g.a0() == 0;
    call(rdram, ctx, sym::text_slot_compose, first ? 15 : 19, 0, 0,
         first ? sym::pak_side_mark_clear_a : sym::pak_side_mark_clear_b);
}

// Prepares the two-pak screen: both sides and lists at their start, both
// controllers' auto-repeat, the opening message and the frame.
void two_pak_screen_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t b : {sym::screen_phase_b, sym::list_busy_b, sym::list_row_b, sym::list_cursor_b, sym::screen_phase,
                       sym::list_busy_a, sym::list_row_a, sym::list_cursor_a}) {
        g.w8(b, 0);
    }
    auto_repeat_set(rdram, ctx, 0);
    auto_repeat_set(rdram, ctx, 1);
    call(rdram, ctx, sym::message_window_open, sym::two_pak_open_text);
    call(rdram, ctx, sym::screen_frame_two_pak);
}

// One frame: 0 running, 1 both sides finished, 2 no second controller.
void func_8013EFF0_10377C0(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t r = two_pak::frame(rdram, ctx);
    Guest(rdram, ctx).ret(r);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(pak_side_message, 0x168),
    QV_FN(pak_side_choice_mark, 0xB0),
    QV_FN(pak_side_choice_clear, 0x5C),
    QV_FN(two_pak_screen_reset, 0x9C),
    QV_FN(func_8013EFF0_10377C0, 0x1284))
// clang-format on

}  // namespace game::main::save_screens
