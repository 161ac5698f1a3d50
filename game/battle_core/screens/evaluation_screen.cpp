// The battle evaluation screen's states after its first line: both sides'
// hit counters, the player's percentage and grade, each shown after a short
// wait or at once on A or Z, then the final wait and the hand-over to the
// gains screen.
#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace evaluation_screen_detail {

// Evaluation process work area.
inline constexpr uint32_t kParent = 0x0C;  // word
inline constexpr uint32_t kTimer = 0xB0;   // s16
// The battle-control process: set when the last result screen is over.
inline constexpr uint32_t kResultsDone = 0xB3;

// Combatant record counters.
inline constexpr uint32_t kHitsTaken = 0x2FC, kHitsDividend = 0x2FD, kHitRatio = 0x2FE, kGrade = 0x2FF;

// Controller 0's newly pressed buttons: A or Z.
inline constexpr uint32_t kPadPressed = 0x04;
inline constexpr uint32_t kConfirm = 0x8000 | 0x2000;

inline constexpr int32_t kLineFrames = 20, kEndFrames = 64;
inline constexpr uint32_t kTextStyle = 4;
inline constexpr uint32_t kFormatStep = 8;
inline constexpr uint32_t kFirstSlot = 2, kSlots = 5;

// Counts the screen timer down; true once it was already negative or A or
// Z is newly pressed.
inline bool screen_wait(const Guest& g, uint32_t process) {
    const int32_t t = g.s16(process + kTimer);
    g.w16(process + kTimer, static_cast<uint32_t>(t - 1));
    return t < 0 || (g.u16(sym::pad_record + kPadPressed) & kConfirm) != 0;
}

inline void icon(uint8_t* rdram, MipsContext* ctx, uint32_t process, int32_t x, int32_t y, uint32_t r, uint32_t gr,
                 uint32_t b, uint32_t image) {
    const Guest g(rdram, ctx);
    const GuestFrame count(ctx, 8);
    g.w8(count.addr(), 0);
    call(rdram, ctx, sym::battle_core::action_message_image_create, process, x, y, r, gr, b, image, count.addr());
}

inline void next(uint8_t* rdram, MipsContext* ctx, uint32_t process, int32_t frames, uint32_t handler) {
    const Guest g(rdram, ctx);
    g.w16(process + kTimer, static_cast<uint32_t>(frames));
    call(rdram, ctx, sym::process_goto, process, handler);
}

// trunc(dividend / divisor x 100) in single precision; a failed conversion
// (a zero divisor) gives -1; the low eight bits are kept.
inline uint32_t hit_ratio(uint32_t dividend, uint32_t divisor) {
    const float v = static_cast<float>(dividend) / static_cast<float>(divisor) * 100.0f;
    int32_t r = trunc_to_s32(v);
    if (r == 0x7FFFFFFF || r < 0) r = -1;
    return static_cast<uint32_t>(r) & 0xFF;
}

}  // namespace evaluation_screen_detail

// Second line: both sides' hit counters.
void action_message_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = evaluation_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (!d::screen_wait(g, self)) return;
    d::icon(rdram, ctx, self, 46, 116, 80, 80, 255, 1);
    d::icon(rdram, ctx, self, 110, 116, 192, 192, 0, 4);
    d::icon(rdram, ctx, self, 170, 116, 192, 0, 0, 5);
    const uint32_t formats = sym::battle_core::evaluation_formats;
    call(rdram, ctx, sym::text_slot_compose, 3, 140, 118, formats, d::kTextStyle,
         g.u8(sym::combatant_a + d::kHitsTaken));
    call(rdram, ctx, sym::text_slot_compose, 4, 208, 118, formats + d::kFormatStep, d::kTextStyle,
         g.u8(sym::combatant_b + d::kHitsTaken));
    d::next(rdram, ctx, self, d::kLineFrames, sym::battle_core::battle_evaluation_show_ratio);
}

// Third line: the player's percentage, kept in the record.
void battle_evaluation_show_ratio(uint8_t* rdram, MipsContext* ctx) {
    namespace d = evaluation_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (!d::screen_wait(g, self)) return;
    d::icon(rdram, ctx, self, 46, 136, 80, 80, 255, 2);
    const uint32_t a = sym::combatant_a;
    const uint32_t ratio = d::hit_ratio(g.u8(a + d::kHitsDividend), g.u8(a + d::kHitsTaken));
    g.w8(a + d::kHitRatio, ratio);
    call(rdram, ctx, sym::text_slot_compose, 5, 116, 139, sym::battle_core::evaluation_formats + 2 * d::kFormatStep,
         d::kTextStyle, ratio);
    d::next(rdram, ctx, self, d::kLineFrames, sym::battle_core::battle_evaluation_show_grade);
}

// Fourth line: the grade glyph in the grade's colour.
void battle_evaluation_show_grade(uint8_t* rdram, MipsContext* ctx) {
    namespace d = evaluation_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (!d::screen_wait(g, self)) return;
    d::icon(rdram, ctx, self, 46, 156, 80, 80, 255, 3);
    const uint32_t grade = g.u8(sym::combatant_a + d::kGrade);
    {
        const GuestFrame count(ctx, 8);
        g.w8(count.addr(), 0);
        call(rdram, ctx, sym::battle_core::battle_grade_sprite_create, self, 124, 158,
             g.u8(sym::battle_core::battle_grade_red + grade), g.u8(sym::battle_core::battle_grade_green + grade),
             g.u8(sym::battle_core::battle_grade_blue + grade), grade, count.addr());
    }
    d::next(rdram, ctx, self, d::kEndFrames, sym::battle_core::battle_evaluation_wait);
}

// The final wait.
void battle_evaluation_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace d = evaluation_screen_detail;
    const Guest g(rdram, ctx);
    if (!d::screen_wait(g, g.a0())) return;
    call(rdram, ctx, sym::process_goto, g.a0(), sym::battle_core::battle_evaluation_end);
}

// Empties the lines, starts the gains screen under the battle-control
// process and ends. When no process is free for the gains screen the
// results are reported over at once, so the battle does not wait for ever.
void battle_evaluation_end(uint8_t* rdram, MipsContext* ctx) {
    namespace d = evaluation_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    for (uint32_t i = 0; i < d::kSlots; i++) {
        call(rdram, ctx, sym::text_slot_compose, d::kFirstSlot + i, 0, 0,
             sym::battle_core::evaluation_clear_texts + 4 * i);
    }
    const uint32_t parent = g.u32(self + d::kParent);
    if (call(rdram, ctx, sym::process_create_child, parent, sym::battle_core::battle_gains_descriptor) == 0) {
        g.w8(parent + d::kResultsDone, 1);
    }
    call(rdram, ctx, sym::process_destroy, self);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(action_message_update, 0x178),
    QV_FN(battle_evaluation_show_ratio, 0x1AC),
    QV_FN(battle_evaluation_show_grade, 0x134),
    QV_FN(battle_evaluation_wait, 0x54),
    QV_FN(battle_evaluation_end, 0xB4))
// clang-format on

}  // namespace game::battle_core
