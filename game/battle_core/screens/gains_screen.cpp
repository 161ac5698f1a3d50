// The battle gains screen's steps: one gain child per attribute gain the
// battle earned, the first kind's gains before the second's, 32 frames apart;
// then the end wait and the hand-over to the attribute reward screen.
#include "battle_core/results/results_screen.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace gains_screen_detail {

namespace res = results;

// The battle's gain record: the two kinds' counts per attribute and totals.
inline constexpr uint32_t kFirstCounts = sym::battle::battle_hit_scratch + 0x14;
inline constexpr uint32_t kSecondCounts = sym::battle::battle_hit_scratch + 0x1A;
inline constexpr uint32_t kFirstTotal = sym::battle::battle_hit_scratch + 0x21;
inline constexpr uint32_t kSecondTotal = sym::battle::battle_hit_scratch + 0x22;

// Gains process work area.
inline constexpr uint32_t kCursor = 0x9C;  // u8: attribute the next search starts from
inline constexpr uint32_t kAttributes = 6;
inline constexpr int32_t kGainFrames = 31, kEndFrames = 200;

// The battle-control process: set when the last result screen is over.
inline constexpr uint32_t kResultsDone = 0xB3;

// Controller 0's newly pressed buttons: A or Z.
inline constexpr uint32_t kPadPressed = 0x04;
inline constexpr uint32_t kConfirm = 0x8000 | 0x2000;

// Starts one gain child showing the next pending gain. With no free process
// the gain is still consumed but not shown.
inline void start_gain(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t descriptor, uint32_t counts) {
    const Guest g(rdram, ctx);
    const uint32_t child = call(rdram, ctx, sym::process_create_child, process, descriptor);
    const uint32_t attribute =
        call(rdram, ctx, sym::battle_core::battle_gains_next_attribute, process, counts + g.u8(process + kCursor));
    if (child == 0) return;
    g.w8(child + res::kRowCursor, attribute);
    g.w16(child + res::kFrames, 0);
}

// Counts the timer down; true when the step is due.
inline bool step_due(const Guest& g, uint32_t process) {
    const int32_t t = g.s16(process + res::kFrames) - 1;
    g.w16(process + res::kFrames, static_cast<uint32_t>(t));
    return t < 0;
}

}  // namespace gains_screen_detail

// Finds the next pending gain from the cursor on and consumes it: answers its
// attribute, or 6 when no count is left.
void battle_gains_next_attribute(uint8_t* rdram, MipsContext* ctx) {
    namespace d = gains_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t count = g.a1();
    uint32_t cursor = g.u8(process + d::kCursor);
    while (cursor < d::kAttributes) {
        const uint32_t n = g.u8(count);
        if (n != 0) {
            g.w8(count, n - 1);
            g.ret(cursor);
            return;
        }
        cursor++;
        count++;
        g.w8(process + d::kCursor, cursor);
    }
    g.ret(d::kAttributes);
}

// Shows the gains of the first kind, then moves on to the second kind's or to
// the end wait.
void result_action_rows_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = gains_screen_detail;
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!d::step_due(g, process)) return;
    d::start_gain(rdram, ctx, process, sym::battle_core::battle_gain_first_descriptor, d::kFirstCounts);
    const uint32_t shown = (g.u8(process + res::kRowCursor) + 1) & 0xFF;
    g.w8(process + res::kRowCursor, shown);
    if (shown >= g.u8(d::kFirstTotal)) {
        g.w8(process + res::kRowCursor, 0);
        g.w8(process + d::kCursor, 0);
        call(rdram, ctx, sym::process_goto, process,
             g.u8(d::kSecondTotal) != 0 ? sym::battle_core::result_defence_rows_spawn
                                        : sym::battle_core::result_table_confirm_wait);
    }
    g.w16(process + res::kFrames, d::kGainFrames);
}

// Shows the gains of the second kind, then waits up to 200 frames.
void result_defence_rows_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = gains_screen_detail;
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!d::step_due(g, process)) return;
    d::start_gain(rdram, ctx, process, sym::battle_core::battle_gain_second_descriptor, d::kSecondCounts);
    const uint32_t shown = (g.u8(process + res::kRowCursor) + 1) & 0xFF;
    g.w8(process + res::kRowCursor, shown);
    if (shown < g.u8(d::kSecondTotal)) {
        g.w16(process + res::kFrames, d::kGainFrames);
        return;
    }
    g.w16(process + res::kFrames, d::kEndFrames);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::result_table_confirm_wait);
}

// The end wait (to 0, or A or Z), then the attribute reward screen under the
// battle-control process. When no process is free for it the results are
// reported over at once, so the battle does not wait for ever.
void result_table_confirm_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace d = gains_screen_detail;
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t t = g.s16(process + res::kFrames);
    if (t == 0) {
        g.w16(process + res::kFrames, 0xFFFF);
    } else {
        g.w16(process + res::kFrames, static_cast<uint32_t>(t - 1));
        if ((g.u16(sym::pad_record + d::kPadPressed) & d::kConfirm) == 0) return;
    }
    const uint32_t parent = g.u32(process + res::kProcParent);
    if (call(rdram, ctx, sym::process_create_child, parent, sym::battle_core::battle_reward_descriptor) == 0) {
        g.w8(parent + d::kResultsDone, 1);
    }
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(battle_gains_next_attribute, 0x58),
    QV_FN(result_action_rows_spawn, 0xE4),
    QV_FN(result_defence_rows_spawn, 0xB4),
    QV_FN(result_table_confirm_wait, 0x6C))
// clang-format on

}  // namespace game::battle_core
