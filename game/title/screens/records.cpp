// The records screen after its lines are composed: the cover (text window 5)
// fades away, the game waits for a button, the cover comes back, the save
// screen runs and a scene transition leaves the title. Also the accessors of
// the player's record fields that the records composer reads.
#include "screens.h"
#include "title/parking.h"

namespace game::title::screens::records {

namespace {

constexpr uint32_t kCoverWindow = 5;
constexpr uint32_t kCoverStyle = 4;
constexpr uint32_t kCoverStep = 6;
constexpr uint32_t kAnyButton = 0xF000;  // A, B, Z or START
constexpr uint32_t kWaitClearWord = sym::game_state + 0x0C;

// The save screen's way out of the title.
constexpr uint32_t kLeaveKind = 35, kLeaveScene = 196;

// Fields of the player block.
constexpr uint32_t kStats = sym::player_attributes + 0x8E;  // seven u16
constexpr uint32_t kStatCount = 7;
constexpr uint32_t kPairFirst = sym::player_attributes + 0x164;  // u16
constexpr uint32_t kPairSecond = sym::player_attributes + 0x9C;  // u16
constexpr uint32_t kAttrU16_66 = sym::player_attributes + 0x66;  // u16
constexpr uint32_t kAttrU16_82 = sym::player_attributes + 0x82;  // u16
constexpr uint32_t kAttrByte86 = sym::player_attributes + 0x86;  // u8
constexpr uint32_t kRecordCount = 85, kRecordSize = 6, kRecordCounter = 4;

}  // namespace

// (process, objects) The cover's alpha falls by 6 a frame down to 0; then the
// window is cleared and the screen waits for a button.
void records_cover_fade_out(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t v = g.u16(process + kProcessTimer);
    v = v < kCoverStep ? 0 : v - kCoverStep;
    g.w16(process + kProcessTimer, v);
    set_cover_window(rdram, ctx, kCoverWindow, sym::title::records_cover_keys, kCoverStyle, v);
    if (v == 0) {
        call(rdram, ctx, sym::text_window_set_params, kCoverWindow, sym::title::records_cover_clear_keys, 0, 0, 0, 0,
             0);
        go(rdram, ctx, process, sym::title::records_wait_button);
    }
}

// (process, objects) Waits for A, B, Z or START on controller 0.
void records_wait_button(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(kWaitClearWord, 0);
    if ((pad_presses(g) & kAnyButton) != 0) {
        g.w16(process + kProcessTimer, 0);
        go(rdram, ctx, process, sym::title::records_cover_fade_in);
    }
}

// (process, objects) The cover's alpha rises by 6 a frame; at full cover the
// child process of the save screen is made.
void records_cover_fade_in(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t v = g.u16(process + kProcessTimer) + kCoverStep;
    if (v < 256) {
        g.w16(process + kProcessTimer, v);
    } else {
        v = 255;
        g.w16(process + kProcessTimer, v);
        const uint32_t child = call(rdram, ctx, sym::process_create_child, process, sym::engine_child_descriptor_d);
        g.w32(sym::title::records_save_child, child);
        go(rdram, ctx, process, sym::title::records_save_prepare);
    }
    set_cover_window(rdram, ctx, kCoverWindow, sym::title::records_cover_keys_in, kCoverStyle, v);
}

// (process, objects) Opens the save screen.
void records_save_prepare(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::message_windows_reset);
    call(rdram, ctx, sym::save_screen_reset);
    g.w8(kSaveScreenByte, 1);
    go(rdram, ctx, process, sym::title::records_save_await);
}

// (process, objects) Runs the save screen; when it ends, leaves the title
// and parks the process (whether or not the transition was taken).
void records_save_await(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::save_screen_open) == 0) return;
    call(rdram, ctx, sym::message_windows_reset);
    request_transition(rdram, ctx, kLeaveKind, kLeaveScene);
    const uint32_t child = g.u32(sym::title::records_save_child);
    if (child != 0) {
        call(rdram, ctx, sym::process_destroy, child);
        g.w32(sym::title::records_save_child, 0);
    }
    go(rdram, ctx, process, sym::title::func_801CA520_11C3FF0);
}

// () -> the sum of the seven stats, low 16 bits.
void player_stat_total(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kStatCount; i++) sum += g.u16(kStats + 2 * i);
    g.ret(sum & 0xFFFF);
}

// () -> u16 +0x164 + u16 +0x9C of the player block, low 16 bits.
void player_record_pair_sum(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret((g.u16(kPairFirst) + g.u16(kPairSecond)) & 0xFFFF);
}

// (index) -> stat index (low 8 bits).
void player_stat_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(kStats + 2 * (g.a0() & 0xFF)));
}

// () -> the word of the record with the largest counter (the last one on a tie).
void record_table_top_word(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t best = 0, index = 0;
    for (uint32_t i = 0; i < kRecordCount; i++) {
        const uint32_t value = g.u8(sym::ability_table + kRecordSize * i + kRecordCounter);
        if (value >= best) {
            best = value;
            index = i;
        }
    }
    g.ret(g.u32(sym::move_name_table + 4 * index));
}

void player_attr_u16_66(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(kAttrU16_66));
}

void player_attr_u16_82(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(kAttrU16_82));
}

void player_attr_byte_86(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(kAttrByte86));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(records_cover_fade_out, 0xD4),
    QV_FN(records_wait_button, 0x40),
    QV_FN(records_cover_fade_in, 0xC4),
    QV_FN(records_save_prepare, 0x48),
    QV_FN(records_save_await, 0x7C),
    QV_SHARED(func_801CA520_11C3FF0, 0x10, parking_handler),
    QV_FN(player_stat_total, 0x44),
    QV_FN(player_record_pair_sum, 0x1C),
    QV_FN(player_stat_get, 0x1C),
    QV_FN(record_table_top_word, 0x6C),
    QV_FN(player_attr_u16_66, 0xC),
    QV_FN(player_attr_u16_82, 0xC),
    QV_FN(player_attr_byte_86, 0x10))
// clang-format on

}  // namespace game::title::screens::records
