// The last result screens: the list of moves learned in the fight, five
// names to a page, each shown after a short wait or earlier on A or Z; the
// end wait; in the item game mode the battle item roll and the screen naming
// a won item. The last screen to run reports the results over to the
// battle-control process.
#include "battle_core/results/results_screen.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::battle_core {

namespace moves_screen_detail {

// Screen-process work area.
inline constexpr uint32_t kParent = 0x0C;      // word: the battle-control process
inline constexpr uint32_t kRewardItem = 0xA1;  // u8
inline constexpr uint32_t kRow = 0xA9;         // u8: list entry shown last
inline constexpr uint32_t kTimer = 0xB0;       // s16
// The battle-control process: set when the last result screen is over.
inline constexpr uint32_t kResultsDone = 0xB3;

// The fight's gain record: the learned moves and their number.
inline constexpr uint32_t kMoveList = sym::battle::battle_hit_scratch;
inline constexpr uint32_t kMoveCount = sym::battle::battle_hit_scratch + 0x20;
inline constexpr uint32_t kMoveRowSize = 28;

// Controller 0: held and newly pressed buttons; A or Z.
inline constexpr uint32_t kPadHeld = 0x02, kPadPressed = 0x04;
inline constexpr uint32_t kConfirm = 0x8000 | 0x2000;

inline constexpr uint32_t kGameMode = sym::game_state + 0x2C;  // u16
inline constexpr uint32_t kItemGameMode = 5;

inline constexpr uint32_t kRowsPerPage = 5, kTextStyle = 4, kBarImage = 23;
inline constexpr uint32_t kFirstBar = 2;  // band and header come first
inline constexpr int32_t kRowFrames = 10, kPageFrames = 50, kEndFrames = 200;
inline constexpr int32_t kItemFrames = 60, kItemEndFrames = 5;

inline constexpr uint32_t kItemResource = 0xC1;
inline constexpr uint32_t kItemWindowImages = 203, kItemWindowAlpha = 255;
inline constexpr uint32_t kWindowPieces = 3;
struct WindowPiece {
    uint32_t flags, x, width;
};
inline constexpr WindowPiece kWindow[kWindowPieces] = {{0x66, 80, 16}, {0x76, 96, 128}, {0x66, 224, 16}};
inline constexpr uint32_t kWindowY = 166, kWindowHeight = 32;
// A listed object's slot record: first and second colour.
inline constexpr uint32_t kFirstColour = 0x08, kSecondColour = 0x0C;

inline void next(uint8_t* rdram, MipsContext* ctx, uint32_t process, int32_t frames, uint32_t handler) {
    const Guest g(rdram, ctx);
    g.w16(process + kTimer, static_cast<uint32_t>(frames));
    call(rdram, ctx, sym::process_goto, process, handler);
}

// Destroys listed object i of the process when it exists: an object that
// could not be created is skipped.
inline void destroy_listed(uint8_t* rdram, MipsContext* ctx, uint32_t listed, uint32_t i) {
    const Guest g(rdram, ctx);
    if (i < listed) call(rdram, ctx, sym::object_destroy, g.u32(sym::process_object_list + 4 * i));
}

// Counts the timer down; true on the frame after it was already negative.
inline bool count_down(const Guest& g, uint32_t process) {
    const int32_t t = g.s16(process + kTimer);
    g.w16(process + kTimer, static_cast<uint32_t>(t - 1));
    return t < 0;
}

}  // namespace moves_screen_detail

// The wait before the first row.
void battle_moves_delay(uint8_t* rdram, MipsContext* ctx) {
    namespace d = moves_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const int32_t t = g.s16(self + d::kTimer) - 1;
    g.w16(self + d::kTimer, static_cast<uint32_t>(t));
    if (static_cast<int16_t>(t) < 0) call(rdram, ctx, sym::process_goto, self, sym::battle_core::result_moves_list);
}

// Shows list entry screen_row: its bar and the move's name.
void battle_moves_show_row(uint8_t* rdram, MipsContext* ctx) {
    namespace d = moves_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t k = g.u8(self + d::kRow);
    const uint32_t r = k % d::kRowsPerPage;
    {
        const GuestFrame f(ctx, 8);
        g.w8(f.addr(), 0);
        results::results_image(rdram, ctx, self, 40, static_cast<int32_t>(90 + 20 * r), {160, 160, 160}, d::kBarImage,
                               f.addr());
    }
    const uint32_t move = g.u8(d::kMoveList + k);
    const uint32_t name = g.u32(g.u32(sym::battle_move_table + d::kMoveRowSize * move));
    call(rdram, ctx, sym::text_slot_compose, r, 92, 93 + 20 * r, sym::battle_core::moves_row_format, d::kTextStyle,
         name);
    d::next(rdram, ctx, self, r == d::kRowsPerPage - 1 ? d::kPageFrames : d::kRowFrames,
            sym::battle_core::battle_moves_next_row);
}

// Waits, then shows the next row (clearing the page first when it is full)
// or goes to the end wait.
void battle_moves_next_row(uint8_t* rdram, MipsContext* ctx) {
    namespace d = moves_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t k = g.u8(self + d::kRow);
    const int32_t t = g.s16(self + d::kTimer);
    if (t == 0) {
        g.w16(self + d::kTimer, static_cast<uint32_t>(-1));
    } else {
        g.w16(self + d::kTimer, static_cast<uint32_t>(t - 1));
        const bool held = (g.u16(sym::pad_record + d::kPadHeld) & d::kConfirm) != 0;
        const bool pressed = (g.u16(sym::pad_record + d::kPadPressed) & d::kConfirm) != 0;
        if (!((held && (k & 3) != 0) || (pressed && (k & 3) == 0))) return;
    }
    const uint32_t n = k + 1;
    g.w8(self + d::kRow, n);
    if (n >= g.u8(d::kMoveCount)) {
        d::next(rdram, ctx, self, d::kEndFrames, sym::battle_core::result_moves_none);
        return;
    }
    if (n % d::kRowsPerPage == 0) {
        const uint32_t listed = call(rdram, ctx, sym::process_list_objects, self);
        for (int32_t s = d::kRowsPerPage - 1; s >= 0; s--) {
            call(rdram, ctx, sym::text_slot_compose, s, 0, 0, sym::battle_core::moves_page_clear_text);
            d::destroy_listed(rdram, ctx, listed, d::kFirstBar + static_cast<uint32_t>(s));
        }
    }
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::result_moves_list);
}

// The end wait; then, in the item game mode, the item roll and the item
// screen; otherwise the results are over. When no process is free for the
// item screen the results are reported over at once, so the battle does not
// wait for ever.
void battle_moves_end(uint8_t* rdram, MipsContext* ctx) {
    namespace d = moves_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const int32_t t = g.s16(self + d::kTimer);
    if (t == 0) {
        g.w16(self + d::kTimer, static_cast<uint32_t>(-1));
    } else {
        g.w16(self + d::kTimer, static_cast<uint32_t>(t - 1));
        if ((g.u16(sym::pad_record + d::kPadPressed) & d::kConfirm) == 0) return;
    }
    for (uint32_t s = 0; s < d::kRowsPerPage; s++) {
        call(rdram, ctx, sym::text_slot_compose, s, 0, 0, sym::battle_core::moves_end_clear_text);
    }
    const uint32_t parent = g.u32(self + d::kParent);
    bool done = true;
    if (g.u16(d::kGameMode) == d::kItemGameMode) {
        GuestCall roll(rdram, ctx);
        roll.f12(0.0f).f14(0.0f).a(2, 0).a(3, 0).stack(4, 0);
        const uint32_t item = roll.call(sym::battle::battle_award_item).v0() & 0xFF;
        if (item != 0) {
            const uint32_t child =
                call(rdram, ctx, sym::process_create_child, parent, sym::battle_core::battle_item_reward_descriptor);
            if (child != 0) {
                g.w8(child + d::kRewardItem, item);
                done = false;
            }
        }
    }
    if (done) g.w8(parent + d::kResultsDone, 1);
    call(rdram, ctx, sym::process_destroy, self);
}

// The won item's name in a small window.
void battle_item_reward_show(uint8_t* rdram, MipsContext* ctx) {
    namespace d = moves_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t name = call(rdram, ctx, sym::item_get_name, g.u8(self + d::kRewardItem));
    call(rdram, ctx, sym::text_slot_compose, 0, 0x486, 176, sym::battle_core::item_reward_format, d::kTextStyle, 0,
         name);
    {
        const GuestFrame f(ctx, 8);
        g.w8(f.addr(), 0);
        for (uint32_t i = 0; i < d::kWindowPieces; i++) {
            const d::WindowPiece& p = d::kWindow[i];
            GuestCall c(rdram, ctx);
            c.a(0, self).a(1, f.addr()).a(2, p.flags).a(3, p.x);
            c.stack(4, d::kWindowY).stack(5, p.width).stack(6, d::kWindowHeight).stack(7, 0).stack(8, 0);
            c.stack(9, d::kItemWindowAlpha).stack(10, d::kItemWindowImages).stack(11, i);
            c.call(sym::field::open_message_window);
        }
    }
    const uint32_t listed = call(rdram, ctx, sym::process_list_objects, self);
    for (uint32_t i = 0; i < d::kWindowPieces && i < listed; i++) {
        const uint32_t slot = g.u32(g.u32(sym::process_object_list + 4 * i) + results::kObjectSlot);
        for (uint32_t c = 0; c < 3; c++) {
            g.w8(slot + d::kFirstColour + c, 192);
            g.w8(slot + d::kSecondColour + c, 0);
        }
    }
    d::next(rdram, ctx, self, d::kItemFrames, sym::battle_core::battle_item_reward_close);
}

// Shows the window for its time, then removes the text and the window.
void battle_item_reward_close(uint8_t* rdram, MipsContext* ctx) {
    namespace d = moves_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (!d::count_down(g, self)) return;
    call(rdram, ctx, sym::text_slot_compose, 0, 0, 0, sym::battle_core::item_reward_clear_text);
    const uint32_t listed = call(rdram, ctx, sym::process_list_objects, self);
    for (int32_t i = d::kWindowPieces - 1; i >= 0; i--) d::destroy_listed(rdram, ctx, listed, static_cast<uint32_t>(i));
    d::next(rdram, ctx, self, d::kItemEndFrames, sym::battle_core::battle_item_reward_end);
}

// After a short pause the results are over.
void battle_item_reward_end(uint8_t* rdram, MipsContext* ctx) {
    namespace d = moves_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (!d::count_down(g, self)) return;
    g.w8(g.u32(self + d::kParent) + d::kResultsDone, 1);
    call(rdram, ctx, sym::resource_release, d::kItemResource);
    call(rdram, ctx, sym::process_destroy, self);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(result_moves_delay, 0x40, battle_moves_delay),
    QV_SHARED(result_moves_list, 0x12C, battle_moves_show_row),
    QV_FN(battle_moves_next_row, 0x16C),
    QV_SHARED(result_moves_none, 0x104, battle_moves_end),
    QV_SHARED(item_message_start, 0x254, battle_item_reward_show),
    QV_FN(battle_item_reward_close, 0x84),
    QV_FN(battle_item_reward_end, 0x54))
// clang-format on

}  // namespace game::battle_core
