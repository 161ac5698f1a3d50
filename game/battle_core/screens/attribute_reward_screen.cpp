// The battle attribute reward screen's rows: the six attributes one row at a
// time, a raised one with its old value and a pulsing label, then the end
// wait and the hand-over to the learned-moves screen; and the single stat
// line in this screen's layout.
#include "battle_core/results/results_screen.h"
#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace attribute_reward_detail {

namespace res = results;

// Reward process work area.
inline constexpr uint32_t kOldValues = 0x90;   // u16 per attribute, before the reward
inline constexpr uint32_t kRewardMask = 0xA0;  // u8: bit i = attribute i rose
inline constexpr uint32_t kRows = 6;
inline constexpr int32_t kRowFrames = 10, kEndFrames = 200, kFlashFrames = 2;
// The panel and the two title sprites come before the row labels.
inline constexpr uint32_t kFirstLabelObject = 3;
inline constexpr uint32_t kFirstLabelImage = 6;
inline constexpr int32_t kLabelX = 46, kTextX = 117, kTop = 100, kRowStep = 14;

// The battle-control process: set when the last result screen is over.
inline constexpr uint32_t kResultsDone = 0xB3;

// Controller 0's newly pressed buttons: A or Z.
inline constexpr uint32_t kPadPressed = 0x04;
inline constexpr uint32_t kConfirm = 0x8000 | 0x2000;

inline bool confirm_pressed(const Guest& g) { return (g.u16(sym::pad_record + kPadPressed) & kConfirm) != 0; }

}  // namespace attribute_reward_detail

// Composes text slot v + 1 with one stat line at row v (a1): the format's
// extra arguments are 1, a2 and a0.
void battle_stat_line_compose(uint8_t* rdram, MipsContext* ctx) {
    namespace d = attribute_reward_detail;
    const Guest g(rdram, ctx);
    const uint32_t a = g.a0() & 0xFF, v = g.a1() & 0xFF, c = g.a2() & 0xFF;
    call(rdram, ctx, sym::text_slot_compose, v + 1, d::kTextX, d::kTop + d::kRowStep * static_cast<int32_t>(v),
         sym::battle_core::battle_stat_line_format, 1, c, a);
}

// The delay before the first row.
void reward_window_delay(uint8_t* rdram, MipsContext* ctx) {
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t t = g.s16(process + res::kFrames) - 1;
    g.w16(process + res::kFrames, static_cast<uint32_t>(t));
    if (t < 0) call(rdram, ctx, sym::process_goto, process, sym::battle_core::reward_row_show);
}

// Draws the current row: a raised attribute in light grey with its old and
// new values and a pulsing label, any other in grey with its level and value.
void reward_row_show(uint8_t* rdram, MipsContext* ctx) {
    namespace d = attribute_reward_detail;
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t i = g.u8(process + res::kRowCursor);
    const int32_t y = d::kTop + d::kRowStep * static_cast<int32_t>(i);
    const uint32_t level = call(rdram, ctx, sym::battle_core::player_attribute_level, i) & 0xFF;
    const uint32_t value = call(rdram, ctx, sym::battle_core::player_attribute_value, i) & 0xFFFF;
    const bool raised = ((g.u8(process + d::kRewardMask) >> i) & 1) != 0;
    {
        const GuestFrame f(ctx, 8);
        g.w8(f.addr(), 0);
        const res::Rgb colour = raised ? res::Rgb{192, 192, 192} : res::Rgb{96, 96, 96};
        res::results_image(rdram, ctx, process, d::kLabelX, y, colour, i + d::kFirstLabelImage, f.addr());
    }
    if (raised) {
        GuestCall c(rdram, ctx);
        c.a(0, i).a(1, d::kTextX).a(2, static_cast<uint32_t>(y)).a(3, sym::battle_core::battle_reward_raised_format);
        c.stack(4, 1).stack(5, 2).stack(6, level).stack(7, 0).stack(8, 0);
        c.stack(9, g.u16(process + d::kOldValues + 2 * i)).stack(10, 1).stack(11, 2).stack(12, value);
        c.call(sym::text_slot_compose);
        // With no free process the row simply does not pulse.
        const uint32_t flash =
            call(rdram, ctx, sym::process_create_child, process, sym::battle_core::battle_reward_flash_descriptor);
        if (flash != 0) {
            g.w16(flash + res::kFrames, d::kFlashFrames);
            g.w8(flash + res::kRowCursor, i + d::kFirstLabelObject);
        }
    } else {
        GuestCall c(rdram, ctx);
        c.a(0, i).a(1, d::kTextX).a(2, static_cast<uint32_t>(y)).a(3, sym::battle_core::battle_reward_plain_format);
        c.stack(4, 1).stack(5, 0).stack(6, level).stack(7, 0).stack(8, value);
        c.call(sym::text_slot_compose);
    }
    g.w16(process + res::kFrames, d::kRowFrames);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::reward_row_wait);
}

// Waits 11 frames (or A or Z) before the next row; after the sixth, waits up
// to 200 frames at the end.
void reward_row_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace d = attribute_reward_detail;
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t t = g.s16(process + res::kFrames) - 1;
    g.w16(process + res::kFrames, static_cast<uint32_t>(t));
    if (t >= 0 && !d::confirm_pressed(g)) return;
    const uint32_t row = (g.u8(process + res::kRowCursor) + 1) & 0xFF;
    g.w8(process + res::kRowCursor, row);
    if (row < d::kRows) {
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::reward_row_show);
        return;
    }
    g.w16(process + res::kFrames, d::kEndFrames);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::reward_window_close);
}

// The end wait (to 0, or A or Z): empties the row texts and starts the
// learned-moves screen under the battle-control process. When no process is
// free for it the results are reported over at once, so the battle does not
// wait for ever.
void reward_window_close(uint8_t* rdram, MipsContext* ctx) {
    namespace d = attribute_reward_detail;
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t t = g.s16(process + res::kFrames);
    if (t == 0) {
        g.w16(process + res::kFrames, 0xFFFF);
    } else {
        g.w16(process + res::kFrames, static_cast<uint32_t>(t - 1));
        if (!d::confirm_pressed(g)) return;
    }
    for (uint32_t i = 0; i < d::kRows; i++) {
        call(rdram, ctx, sym::text_slot_compose, i, 0, 0, sym::battle_core::battle_reward_clear_text);
    }
    const uint32_t parent = g.u32(process + res::kProcParent);
    if (call(rdram, ctx, sym::process_create_child, parent, sym::battle_core::battle_moves_descriptor) == 0) {
        g.w8(parent + d::kResultsDone, 1);
    }
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(battle_stat_line_compose, 0x70),
    QV_FN(reward_window_delay, 0x40),
    QV_FN(reward_row_show, 0x21C),
    QV_FN(reward_row_wait, 0x90),
    QV_FN(reward_window_close, 0xA8))
// clang-format on

}  // namespace game::battle_core
