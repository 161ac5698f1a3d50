// The title overlay's closing sequence: a roll of text lines scrolls up for a
// fixed number of frames, then a banner of five picture strips fades in at the
// bottom. The game state chooses the way out: the banner fades into a scene
// change, or it fades while the cover comes in and the records page with the
// player's totals is composed.
#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"
#include "title/parking.h"
#include "title/screens/screens.h"

namespace game::title::roll {

namespace {

using screens::kObjectSlot;
using screens::kProcessTimer;

constexpr uint32_t kStrips = 5;
constexpr uint32_t kStripAlpha = 11;  // byte of the slot record
constexpr uint32_t kStripWord28 = 0x28;
constexpr uint32_t kRollLines = 100, kRollRecordSize = 44;
constexpr uint32_t kHold = 100;
constexpr uint32_t kAlphaStep = 6;
constexpr uint32_t kCoverWindow = 5, kCoverStyle = 4;
constexpr uint32_t kRecordsHold = 255;
constexpr uint32_t kLeaveChoice = sym::game_state + 0x34D;  // u8: non-zero leaves by scene change
constexpr uint32_t kPlayTime = sym::game_state + 0x0A;      // u16
constexpr uint32_t kRecordsButtons = 0xF000;                // A, B, Z or START
constexpr uint32_t kLeaveKind = 32, kLeaveScene = 194;

// The banner strips, entries 0-4 of the handler's object array.
uint32_t strip_slot(const Guest& g, uint32_t objects, uint32_t e) {
    return g.u32(g.u32(objects + 4 * e) + kObjectSlot);
}

void set_strips_alpha(const Guest& g, uint32_t objects, uint32_t alpha) {
    for (uint32_t e = 0; e < kStrips; e++) g.w8(strip_slot(g, objects, e) + kStripAlpha, alpha);
}

// One frame of the banner's fade out under the cover window: the new strip
// alpha, 0 once the old one was below the step; answers whether it ended.
bool fade_banner_out(const Guest& g, uint32_t objects, uint32_t& alpha) {
    const uint32_t old = g.u8(strip_slot(g, objects, 0) + kStripAlpha);
    alpha = old < kAlphaStep ? 0 : old - kAlphaStep;
    return old < kAlphaStep;
}

// The cover grows opaque as the banner fades.
void cover_and_strips(uint8_t* rdram, MipsContext* ctx, uint32_t objects, uint32_t keys, uint32_t alpha) {
    set_cover_window(rdram, ctx, kCoverWindow, keys, kCoverStyle, 255 - alpha);
    set_strips_alpha(Guest(rdram, ctx), objects, alpha);
}

void compose_records_page(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t total = call(rdram, ctx, sym::title::player_stat_total);
    compose(rdram, ctx, 0, 32, 29, sym::title::records_text_stat_total, 1, total);
    const uint32_t attr = call(rdram, ctx, sym::title::player_attr_byte_86);
    compose(rdram, ctx, 2, 32, 57, sym::title::records_text_attr_86, 1, attr);
    compose(rdram, ctx, 3, 32, 71, sym::title::records_text_line_3, 1);
    const uint32_t top = call(rdram, ctx, sym::title::record_table_top_word);
    compose(rdram, ctx, 4, 2000, 85, sym::title::records_text_top_record, 1, top);
    const uint32_t v = g.u16(kPlayTime);
    compose(rdram, ctx, 5, 32, 99, sym::title::records_text_play_time, 1, v >> 6, v & 0x3F);
    for (uint32_t i = 0; i < 7; i++) {
        const uint32_t stat = call(rdram, ctx, sym::title::player_stat_get, i);
        compose(rdram, ctx, 6 + i, 32, 113 + 14 * i, sym::title::records_text_stats + 28 * i, 1, stat);
    }
    compose(rdram, ctx, 15, 0, 0, sym::title::records_text_empty);
}

}  // namespace

// (process, object list) One frame: the five banner strips, 64 x 32 side by
// side from x 16, invisible; then the roll starts.
void roll_banner_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::process_list_objects, process);
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    for (uint32_t e = 0; e < kStrips; e++) {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, counter).a(2, 102).a(3, 16 + 64 * e);
        c.stack(4, 196).stack(5, 64).stack(6, 32).stack(7, 0).stack(8, 0).stack(9, 0).stack(10, 552).stack(11, 21 + e);
        c.call(sym::ui_sprite_create);
        call(rdram, ctx, sym::process_set_palette_colors, process, 1, 0);
    }
    const uint32_t n = call(rdram, ctx, sym::process_list_objects, process);
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t object = g.u32(sym::process_object_list + 4 * i);
        g.w16(object + kStripWord28, 256);
        g.w8(g.u32(object + kObjectSlot) + kStripAlpha, 0);
    }
    g.wf32(sym::title::title_text_roll_scroll, 0.0f);
    go(rdram, ctx, process, sym::title::roll_run);
}

// (process, object list) Each frame every roll line's routine runs with the
// roll counter; at the roll length the banner fades in.
void roll_run(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(sym::title::roll_cursor, sym::title::roll_records);
    for (uint32_t i = 0; i < kRollLines; i++) {
        const uint32_t r = g.u32(sym::title::roll_cursor);
        call(rdram, ctx, g.u32(r), r, f32_bits(g.f32(sym::title::title_text_roll_scroll)));
        g.w32(sym::title::roll_cursor, r + kRollRecordSize);
    }
    const float counter = g.f32(sym::title::title_text_roll_scroll) + 1.0f;
    g.wf32(sym::title::title_text_roll_scroll, counter);
    if (counter >= g.F(sym::title::roll_length)) go(rdram, ctx, process, sym::title::roll_banner_fade_in);
}

// (process, object list) The banner's alpha rises by 6 a frame; once opaque
// it holds for 100 frames, then leaves by the way the game state chooses.
void roll_banner_fade_in(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    uint32_t a = g.u8(strip_slot(g, objects, 0) + kStripAlpha) + kAlphaStep;
    if (a >= 256) {
        a = 255;
        g.w16(process + kProcessTimer, kHold);
        go(rdram, ctx, process, g.u8(kLeaveChoice) != 0 ? sym::title::roll_leave : sym::title::records_page_show);
    }
    set_strips_alpha(g, objects, a);
}

// (process, object list) The banner holds for its 100 frames, then fades out
// as the cover comes in, and the scene changes.
void roll_leave(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t hold = g.u16(process + kProcessTimer);
    if (hold != 0) {
        g.w16(process + kProcessTimer, hold - 1);
        return;
    }
    uint32_t a;
    if (fade_banner_out(g, objects, a)) {
        screens::request_transition(rdram, ctx, kLeaveKind, kLeaveScene);
        go(rdram, ctx, process, sym::title::func_801C9DEC_11C38BC);
    }
    cover_and_strips(rdram, ctx, objects, sym::title::roll_leave_window_keys, a);
}

// (process, object list) The banner holds until its time is up or controller
// 0 presses A, B, Z or START; then it fades out as the cover comes in, and the
// records page is composed behind the cover.
void records_page_show(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t hold = g.u16(process + kProcessTimer);
    if (hold != 0) {
        g.w16(process + kProcessTimer, (pad_presses(g) & kRecordsButtons) != 0 ? 0 : hold - 1);
        return;
    }
    uint32_t a;
    if (fade_banner_out(g, objects, a)) {
        compose_records_page(rdram, ctx);
        g.w16(process + kProcessTimer, kRecordsHold);
        go(rdram, ctx, process, sym::title::records_cover_fade_out);
    }
    cover_and_strips(rdram, ctx, objects, sym::title::records_window_keys, a);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(roll_banner_create, 0x190),
    QV_FN(roll_run, 0xC8),
    QV_FN(roll_banner_fade_in, 0xE0),
    QV_SHARED(func_801C9DEC_11C38BC, 0xC, ::game::title::parking_handler),
    QV_FN(roll_leave, 0x12C),
    QV_FN(records_page_show, 0x360))
// clang-format on

}  // namespace game::title::roll
