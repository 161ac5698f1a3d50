// The battle pause screen's states: the hint screen (three lines chosen from
// the pausing side's record, with a footer), the phase screen (the text of
// the battle's message phase) and the close, which empties the lines, sends
// the battle back to the handler that paused it and ends the pause.
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace pause_screen_detail {

// Pause process work area.
inline constexpr uint32_t kSide = 0x90;           // u8: 0 side A paused, else side B
inline constexpr uint32_t kHintRow = 0x92;        // u8: random default row
inline constexpr uint32_t kHintAltRow = 0x93;     // u8: random alternative row
inline constexpr uint32_t kMode = 0x94;           // u8: 0 hint screen, else phase screen
inline constexpr uint32_t kReturnProcess = 0xA4;  // word: the battle process to resume

// Combatant record fields the hints test.
inline constexpr uint32_t kFlags = 0x30, kStatus = 0x38;
inline constexpr uint32_t kLastUse = 0x9E, kModifier = 0xA0;
inline constexpr uint32_t kFirstPart = 0x2BA;  // s16, five of them
inline constexpr uint32_t kFlagFree = 1u << 7, kFlagBusy = (1u << 19) | (1u << 20);
inline constexpr uint32_t kFlagClass = 0xFu << 25;
inline constexpr uint32_t kStatusTop = 1u << 31;

// Side A's input record (in the game-state block): newly pressed buttons.
inline constexpr uint32_t kSideAPressed = 0x9C + 0x04;
inline constexpr uint32_t kButtonB = 0x4000;

inline constexpr uint32_t kRowSize = 12;
inline constexpr uint32_t kAltRowFirst = 7, kClassRow = 10, kAFreeRow = 11, kBFreeRow = 12, kModifierRow = 13,
                          kLastUseRow = 14, kFirstPartRow = 15, kPhaseRowFirst = 19, kPhaseOneAlt = 22;
inline constexpr uint32_t kFormatStep = 8;  // three formats a case, 8 bytes apart

inline constexpr uint32_t kFirstSlot = 16, kFooterSlot = 19;
inline constexpr int32_t kLineX = 28, kLineY = 158, kLineStep = 14, kFooterX = 170, kFooterY = 200;
inline constexpr uint32_t kLineStyle = 4, kFooterStyle = 2;

inline bool pressed_b(const Guest& g) { return (g.u16(sym::game_state + kSideAPressed) & kButtonB) != 0; }

// Composes the three lines of a text row with three formats, then the footer.
inline void compose_screen(uint8_t* rdram, MipsContext* ctx, uint32_t row, uint32_t formats, uint32_t footer) {
    const Guest g(rdram, ctx);
    const uint32_t words = sym::battle_core::battle_pause_text_rows + kRowSize * row;
    for (uint32_t i = 0; i < 3; i++) {
        call(rdram, ctx, sym::text_slot_compose, kFirstSlot + i, kLineX, kLineY + kLineStep * static_cast<int32_t>(i),
             formats + kFormatStep * i, kLineStyle, g.u32(words + 4 * i));
    }
    call(rdram, ctx, sym::text_slot_compose, kFooterSlot, kFooterX, kFooterY, footer, kFooterStyle, 0);
}

// The hint case that holds first: its row and its index among the cases.
struct Hint {
    uint32_t row, formats;
};

inline Hint choose_hint(const Guest& g, uint32_t process) {
    const bool side_a = g.u8(process + kSide) == 0;
    const uint32_t own = side_a ? sym::combatant_a : sym::combatant_b;
    const auto free_now = [&](uint32_t record) {
        const uint32_t flags = g.u32(record + kFlags);
        return (flags & kFlagFree) != 0 && (flags & kFlagBusy) == 0;
    };
    const uint32_t base = sym::battle_core::pause_hint_formats;
    const auto at = [&](uint32_t k, uint32_t row) { return Hint{row, base + 3 * kFormatStep * k}; };
    if (side_a && free_now(sym::combatant_b)) return at(0, kBFreeRow);
    if (side_a && free_now(sym::combatant_a)) return at(1, kAFreeRow);
    if (g.u16(own + kLastUse) != 0) return at(2, kLastUseRow);
    for (uint32_t i = 0; i < 5; i++) {
        if (g.s16(own + kFirstPart + 2 * i) < 0) return at(3 + i, kFirstPartRow + i);
    }
    if (g.u16(own + kModifier) != 0) return at(8, kModifierRow);
    if ((g.u32(own + kStatus) & kStatusTop) != 0) return at(9, kAltRowFirst + g.u8(process + kHintAltRow));
    if ((g.u32(own + kFlags) & kFlagClass) != 0) return at(10, kClassRow);
    return at(11, g.u8(process + kHintRow));
}

}  // namespace pause_screen_detail

// The hint screen, composed again every frame; B closes the pause.
void dim_screen_menu_a(uint8_t* rdram, MipsContext* ctx) {
    namespace d = pause_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const d::Hint hint = d::choose_hint(g, process);
    d::compose_screen(rdram, ctx, hint.row, hint.formats,
                      sym::battle_core::pause_hint_formats + 3 * d::kFormatStep * 12);
    if (d::pressed_b(g)) call(rdram, ctx, sym::process_goto, process, sym::battle_core::battle_pause_close);
}

// The phase screen: the text of the battle's message phase; B closes the
// pause.
void dim_screen_menu_b(uint8_t* rdram, MipsContext* ctx) {
    namespace d = pause_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t phase = call(rdram, ctx, sym::battle::battle_message_phase) & 0xFF;
    if ((g.u32(sym::combatant_a + d::kStatus) & d::kStatusTop) != 0 && phase == 1) phase = d::kPhaseOneAlt;
    const uint32_t formats = sym::battle_core::pause_phase_formats;
    d::compose_screen(rdram, ctx, d::kPhaseRowFirst + phase, formats, formats + 3 * d::kFormatStep);
    if (d::pressed_b(g)) call(rdram, ctx, sym::process_goto, process, sym::battle_core::battle_pause_close);
}

// Empties the four lines, resumes the battle where it paused and ends the
// pause with its panel.
void battle_pause_close(uint8_t* rdram, MipsContext* ctx) {
    namespace d = pause_screen_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    static constexpr int32_t kY[4] = {158, 172, 172, 172};
    for (uint32_t i = 0; i < 4; i++) {
        call(rdram, ctx, sym::text_slot_compose, d::kFirstSlot + i, d::kLineX, kY[i],
             sym::battle_core::pause_clear_texts + 4 * i);
    }
    const uint32_t resume =
        g.u8(process + d::kMode) != 0 ? sym::battle::battle_control_link_wait : sym::battle::battle_control_frame;
    call(rdram, ctx, sym::process_goto, g.u32(process + d::kReturnProcess), resume);
    call(rdram, ctx, sym::pause_disable);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(dim_screen_menu_a, 0x83C),
    QV_FN(dim_screen_menu_b, 0x130),
    QV_FN(battle_pause_close, 0xC8))
// clang-format on

}  // namespace game::battle_core
