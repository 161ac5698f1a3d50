// The dimmed screen's first frame, which freezes the fight under a dark panel
// before its menus run; the alpha fade of a screen object with its optional
// per-frame callback, and one such callback; and the waits of the screen
// sequences on a file load and on a fixed number of frames.
#include "battle_core/results/results_screen.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace screen_waits_detail {

// Dimmed-screen process work area.
inline constexpr uint32_t kDimSide = 0x90;     // u8: 0 combatant_a, else combatant_b
inline constexpr uint32_t kDimCleared = 0x91;  // u8
inline constexpr uint32_t kDimPickA = 0x92;    // u8
inline constexpr uint32_t kDimPickB = 0x93;    // u8
inline constexpr uint32_t kDimMenu = 0x94;     // u8: selects the menu
inline constexpr uint32_t kRecordPick = 0x04;  // s16 of the record: above 100 widens the first pick
inline constexpr uint32_t kDimSlotKind = 128;
inline constexpr uint32_t kControllers = 4;

// Fade process work area.
inline constexpr uint32_t kFadeFlags = 0x30;  // word: bit 0x20 ends the fade
inline constexpr uint32_t kFadeEnd = 0x20;
inline constexpr uint32_t kFadeStep = 0x92;    // s16: alpha step per frame
inline constexpr uint32_t kDriftValue = 0x44;  // f32
inline constexpr uint32_t kDriftRate = 0x94;   // f32
// The first object's slot record: red and alpha.
inline constexpr uint32_t kSlotRed = 72, kSlotAlpha = 75;
inline constexpr uint32_t kDriftRedStep = 5;

inline constexpr uint32_t kMessageFile = 193;
inline constexpr int32_t kMenuDelay = 101;

}  // namespace screen_waits_detail

// Freezes every pausable process, dims the whole screen, draws the menu's
// random picks and stops all rumble before the menu the process asks for.
void dim_screen_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_waits_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t record = g.u8(process + d::kDimSide) != 0 ? sym::combatant_b : sym::combatant_a;
    call(rdram, ctx, sym::pause_enable);
    call(rdram, ctx, sym::kind_slot_spawn, d::kDimSlotKind);
    {
        const GuestFrame f(ctx, 8);
        g.w8(f.addr(), 0);
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, f.addr()).a(2, 0).a(3, 0);
        c.stack(4, 320).stack(5, 256).stack(6, 32).stack(7, 32).stack(8, 32).stack(9, 128);
        for (unsigned i = 10; i < 15; i++) c.stack(i, 0);
        c.call(sym::battle_core::dim_panel_create);
    }
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t range = g.s16(record + d::kRecordPick) <= 100 ? 6 : 7;
    g.w8(process + d::kDimPickA, call(rdram, ctx, sym::battle::random_below_u16, range));
    g.w8(process + d::kDimPickB, call(rdram, ctx, sym::battle::random_below_u16, 3));
    g.w8(process + d::kDimCleared, 0);
    for (uint32_t pad = 0; pad < d::kControllers; pad++) call(rdram, ctx, sym::rumble_request_stop, pad);
    const uint32_t next =
        g.u8(process + d::kDimMenu) != 0 ? sym::battle_core::dim_screen_menu_b : sym::battle_core::dim_screen_menu_a;
    call(rdram, ctx, sym::process_goto, process, next);
}

// One step of the first object's alpha, clamped to 0-255; the fade's
// callback, when one is set; the end when the flag asks for it or the alpha
// reaches 0.
void fade_object_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_waits_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t slot = g.u32(g.u32(list) + results::kObjectSlot);
    int32_t alpha = static_cast<int32_t>(g.u8(slot + d::kSlotAlpha)) + g.s16(process + d::kFadeStep);
    if (alpha < 0) alpha = 0;
    if (alpha > 255) alpha = 255;
    g.w8(slot + d::kSlotAlpha, static_cast<uint32_t>(alpha));
    const uint32_t callback = g.u32(sym::battle_core::fade_callback);
    if (callback != 0) call(rdram, ctx, callback, process, list);
    if ((g.u32(process + d::kFadeFlags) & d::kFadeEnd) != 0 || alpha == 0) {
        call(rdram, ctx, sym::process_destroy, process);
    }
}

// A fade callback: the drift value grows by its rate and the first object's
// red falls by 5, not below 0.
void fade_object_drift(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_waits_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    g.wf32(process + d::kDriftValue, g.f32(process + d::kDriftValue) + g.f32(process + d::kDriftRate));
    const uint32_t slot = g.u32(g.u32(list) + results::kObjectSlot);
    const uint32_t red = g.u8(slot + d::kSlotRed);
    g.w8(slot + d::kSlotRed, red < d::kDriftRedStep ? 0 : red - d::kDriftRedStep);
}

// Waits for the message file, then starts the item message.
void message_file_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_waits_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::resource_load_gated, process, d::kMessageFile, 0) != 0) {
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::item_message_start);
    }
}

// Counts 101 frames, then starts the delayed menu with the counter reset.
void menu_delay_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_waits_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t frames = g.s16(process + results::kFrames) + 1;
    g.w16(process + results::kFrames, static_cast<uint32_t>(frames));
    if (static_cast<int16_t>(frames) >= d::kMenuDelay) {
        g.w16(process + results::kFrames, 0);
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::delayed_menu_start);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fade_object_update, 0x90),
    QV_FN(fade_object_drift, 0x44),
    QV_FN(dim_screen_start, 0x14C),
    QV_FN(message_file_wait, 0x40),
    QV_FN(menu_delay_wait, 0x48))
// clang-format on

}  // namespace game::battle_core
