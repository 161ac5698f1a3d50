// The play record screen: play time, difficulty and a count over the title
// panel tinted blue. It either leaves on its own, or asks whether to go on
// through the save screen or to visit the field companion's screen first; on
// leaving it clears the run's record block and requests a scene transition.
#include "screens.h"
#include "sym/companion.h"

namespace game::title::screens::play_record {

namespace {

// Process work area.
constexpr uint32_t kCursor = 0x90;  // u8: 0 first answer, 1 second answer
constexpr uint32_t kTimer = 0xAC;   // word: frames shown without the record flag

// The player block.
constexpr uint32_t kRunBlock = sym::player_attributes + 0x13C;  // 40 bytes
constexpr uint32_t kRunBlockSize = 40;
constexpr uint32_t kRecordFlag = sym::player_attributes + 0x153;  // u8
constexpr uint32_t kCount = sym::player_attributes + 0x15E;       // u8
constexpr uint32_t kPlayTime = sym::player_attributes + 0x160;    // u32, 30 frames a second

constexpr uint32_t kDirections = sym::game_state + 0xA8;  // u16
constexpr uint32_t kLeft = 0x0200, kRight = 0x0100;

constexpr uint32_t kFramesPerHour = 108000, kFramesPerMinute = 1800, kFramesPerSecond = 30;
constexpr uint32_t kHoursShownMax = 99;
constexpr uint32_t kTimerLimit = 300;

constexpr uint32_t kPanelWord28 = 0x100;
constexpr uint8_t kPanelTint[4] = {0, 0, 128, 255};
constexpr uint32_t kSaveWindow = 8, kSaveWindowStyle = 8;
constexpr uint32_t kLeaveKind = 14, kLeaveScene = 115;
constexpr uint32_t kTextSlots = 5;

void tint_panel(const Guest& g) {
    for (uint32_t i = 0; i < kPanelPieces; i++) {
        const uint32_t object = g.u32(sym::process_object_list + 4 * i);
        g.w16(object + kObjectWord28, kPanelWord28);
        const uint32_t slot = g.u32(object + kObjectSlot);
        for (uint32_t k = 0; k < 4; k++) {
            g.w8(slot + 8 + k, kPanelTint[k]);
            g.w8(slot + 12 + k, kPanelTint[k]);
        }
    }
}

void compose_record(uint8_t* rdram, MipsContext* ctx, const Guest& g) {
    uint32_t t = g.u32(kPlayTime);
    const uint32_t h = (t / kFramesPerHour) & 0xFF;
    if (h > 0) t -= h * kFramesPerHour;
    const uint32_t m = (t / kFramesPerMinute) & 0xFF;
    if (m > 0) t -= m * kFramesPerMinute;
    const uint32_t s = (t / kFramesPerSecond) & 0xFF;
    const uint32_t hours = h >= 100 ? kHoursShownMax : h;

    compose(rdram, ctx, 0, 80, 70, sym::title::play_record_heading, 2);
    switch (g.u8(kDifficulty)) {
        case 0: compose(rdram, ctx, 4, 80, 100, sym::title::play_record_normal_text, 2, 2, 0); break;
        case 1: compose(rdram, ctx, 4, 80, 100, sym::title::play_record_hard_text, 2, 4, 0); break;
        default: compose(rdram, ctx, 4, 80, 100, sym::title::play_record_other_text, 2, 1, 0); break;
    }
    compose(rdram, ctx, 1, 80, 116, sym::title::play_record_time_text, 2, 2, hours, 0, 2, m, 0, 2, s);
    compose(rdram, ctx, 2, 80, 132, sym::title::play_record_count_text, 2, 2, g.u8(kCount));
}

}  // namespace

// (process, objects) Set-up: the child process, the kind slots and the blue panel.
void play_record_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::battle_flag_set, 0);
    call(rdram, ctx, sym::process_create_child, process, sym::engine_child_descriptor_a);
    call(rdram, ctx, sym::kind_slot_spawn, 0x80);
    call(rdram, ctx, sym::kind_slot_spawn, 0x100);
    g.w8(process + kCursor, 0);
    g.w32(process + kTimer, 0);
    build_title_panel(rdram, ctx, process, false);
    call(rdram, ctx, sym::process_list_objects, process);
    tint_panel(g);
    go(rdram, ctx, process, sym::title::play_record_frame);
}

// (process, objects) Shows the record; without the record flag leaves after
// 301 frames or on B, with it asks the question and takes the answer on A.
void play_record_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    compose_record(rdram, ctx, g);

    if (g.u8(kRecordFlag) == 0) {
        const uint32_t timer = g.u32(process + kTimer);
        g.w32(process + kTimer, timer + 1);
        if (timer > kTimerLimit || (pad_presses(g) & kButtonB) != 0)
            go(rdram, ctx, process, sym::title::play_record_leave);
        return;
    }

    uint32_t cursor = g.u8(process + kCursor);
    if (cursor == 0) {
        compose(rdram, ctx, 3, 104, 200, sym::title::play_record_question, 1, 0, 0, 3);
    } else {
        compose(rdram, ctx, 3, 104, 200, sym::title::play_record_question, 0, 3, 1, 0);
    }
    const uint32_t directions = g.u16(kDirections);
    if ((directions & kLeft) != 0) {
        cursor = 0;
    } else if ((directions & kRight) != 0) {
        cursor = 1;
    }
    g.w8(process + kCursor, cursor);
    if ((pad_presses(g) & kButtonA) == 0) return;
    if (cursor == 0) {
        go(rdram, ctx, process, sym::title::play_record_leave);
    } else if (cursor == 1) {
        for (uint32_t i = 0; i < kTextSlots; i++)
            compose(rdram, ctx, i, 0, 0, sym::title::play_record_empty_texts + 4 * i);
        set_panel_visible(rdram, ctx, objects, 0);
        call(rdram, ctx, sym::companion::host_process_spawn);
        go(rdram, ctx, process, sym::title::play_record_await_companion);
    }
}

// (process, objects) Waits for the companion's screen, then shows the record again.
void play_record_await_companion(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (call(rdram, ctx, sym::companion::host_process_absent) == 0) return;
    set_panel_visible(rdram, ctx, objects, 1);
    go(rdram, ctx, process, sym::title::play_record_frame);
}

// (process, objects) Without the record flag ends at once, else opens the save screen.
void play_record_leave(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(kRecordFlag) == 0) {
        go(rdram, ctx, process, sym::title::play_record_finish);
        return;
    }
    call(rdram, ctx, sym::process_create_child, process, sym::engine_child_descriptor_d);
    go(rdram, ctx, process, sym::title::play_record_save_prepare);
}

// (process, objects) Prepares the save screen behind a half-transparent window 8.
void play_record_save_prepare(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::message_windows_reset);
    call(rdram, ctx, sym::save_screen_reset);
    set_cover_window(rdram, ctx, kSaveWindow, sym::title::play_record_window_keys, kSaveWindowStyle, 128);
    g.w8(kSaveScreenByte, 1);
    go(rdram, ctx, process, sym::title::play_record_save_await);
}

// (process, objects) Runs the save screen; when it ends, hides the panel.
void play_record_save_await(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (call(rdram, ctx, sym::save_screen_open) == 0) return;
    call(rdram, ctx, sym::message_windows_reset);
    set_panel_visible(rdram, ctx, objects, 0);
    go(rdram, ctx, process, sym::title::play_record_finish);
}

// (process, objects) Clears the run's record block, leaves and ends the screen.
void play_record_finish(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t i = 0; i < kRunBlockSize; i++) g.w8(kRunBlock + i, 0);
    request_transition(rdram, ctx, kLeaveKind, kLeaveScene);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(play_record_setup, 0x1E8),
    QV_FN(play_record_frame, 0x400),
    QV_FN(play_record_await_companion, 0x64),
    QV_FN(play_record_leave, 0x5C),
    QV_FN(play_record_save_prepare, 0xA0),
    QV_FN(play_record_save_await, 0x6C),
    QV_FN(play_record_finish, 0x6C))
// clang-format on

}  // namespace game::title::screens::play_record
