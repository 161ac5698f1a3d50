// The status icon strip of each side: six icons, one per body-part status
// word of the side's combatant record. Every frame the strip is hidden while
// the side's icons are switched off or the battle HUD is down, and otherwise
// coloured: unlit icons steady purple, blue or white by the side's two
// modifiers, lit icons pulsing from red. Once nothing is left to show, the
// fight has moved on (phase 10 and above, the pause phase apart) or side B is
// finished, the strip fades out over nine frames; it then either goes back
// to waiting for something to show or ends with its process.
#include <cmath>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace status_icons_detail {

// Status icon process work area.
inline constexpr uint32_t kParent = 0x0C;     // word: the battle-control process
inline constexpr uint32_t kRecord = 0x94;     // word: the side's combatant record
inline constexpr uint32_t kFadeCount = 0xB0;  // s16
inline constexpr uint32_t kSideBits = 0x9B;   // u8 of the parent: 1 side A up, 2 side B up

// Combatant record fields.
inline constexpr uint32_t kPartStatus = combatant::kBodyPartStates;  // 6 x s16, negative: lit
inline constexpr uint32_t kModifierA = 0x9E;                         // u16
inline constexpr uint32_t kModifierB = 0xA0;                         // u16
inline constexpr uint32_t kModifierBits = 0xA6;                      // u8, bit 0x20
inline constexpr uint32_t kModifierBit = 0x20;
inline constexpr uint32_t kHiddenByte = 0x2D0;  // u8, bit 0x10
inline constexpr uint32_t kHiddenBit = 0x10;
inline constexpr uint32_t kFlagWord = 0x30;

inline constexpr uint32_t kPhase = sym::game_state + 0x1031;  // u8 battle phase
inline constexpr uint32_t kFrameCount = sym::game_state + 0x30;
inline constexpr uint32_t kPhaseEnding = 10, kPhasePause = 15;

// Display object fields.
inline constexpr uint32_t kShown = 0x22;  // u8
inline constexpr uint32_t kSlot = 0x30;   // word: the slot record
inline constexpr uint32_t kRed = 0x08, kGreen = 0x09, kBlue = 0x0A, kAlpha = 0x0B;

inline constexpr uint32_t kIcons = 6;
inline constexpr int32_t kFadeFrames = 8;

uint32_t icon(const Guest& g, uint32_t list, uint32_t i) { return g.u32(list + 4 * i); }

bool lit(const Guest& g, uint32_t rec, uint32_t i) {
    return static_cast<int16_t>(g.u16(rec + kPartStatus + 2 * i)) < 0;
}

bool modifier_b(const Guest& g, uint32_t rec) {
    return g.u16(rec + kModifierB) != 0 || (g.u8(rec + kModifierBits) & kModifierBit) != 0;
}

bool something_to_show(const Guest& g, uint32_t rec) {
    for (uint32_t i = 0; i < kIcons; i++)
        if (lit(g, rec, i)) return true;
    if (g.u16(rec + kModifierA) != 0 || modifier_b(g, rec)) return true;
    return ((g.u32(rec + kFlagWord) >> 19) & 3) != 0;
}

bool side_b_finished(const Guest& g, uint32_t rec) {
    return rec == sym::combatant_b && ((g.u32(rec + kFlagWord) >> 29) & 3) == 3;
}

bool fight_over(const Guest& g) {
    const uint32_t phase = g.u8(kPhase);
    return phase >= kPhaseEnding && phase != kPhasePause;
}

void start_fade(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest(rdram, ctx).w16(process + kFadeCount, kFadeFrames);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::status_icons_fade_out);
}

// A byte of 255 less a pulse value, through the float subtraction.
uint32_t less_pulse(float v) { return static_cast<uint32_t>(trunc_to_s32(255.0f - v)) & 0xFF; }

}  // namespace status_icons_detail

void status_icons_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_icons_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    const uint32_t rec = g.u32(process + kRecord);

    const bool hidden =
        (g.u8(rec + kHiddenByte) & kHiddenBit) != 0 || call(rdram, ctx, sym::battle::gauge_display_allowed) == 0;
    for (uint32_t i = 0; i < kIcons; i++) g.w8(icon(g, list, i) + kShown, hidden ? 0 : 1);
    if (hidden) return;

    if (!something_to_show(g, rec) || fight_over(g) || side_b_finished(g, rec)) {
        start_fade(rdram, ctx, process);
        return;
    }

    const int32_t angle = static_cast<int16_t>(static_cast<uint16_t>(g.u16(kFrameCount) * 128u));
    const float s = GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(angle)).call(sym::angle_sin).f0();
    const float p = std::fabs(255.0f * s);
    const float q = std::fabs(128.0f * s);
    const uint32_t p_byte = static_cast<uint32_t>(trunc_to_s32(p)) & 0xFF;
    const bool mod_a = g.u16(rec + kModifierA) != 0;
    const bool mod_b = modifier_b(g, rec);

    for (uint32_t i = 0; i < kIcons; i++) {
        uint32_t r, gr, b;
        if (!lit(g, rec, i)) {
            if (mod_a) {
                r = 128, gr = 0, b = 255;
            } else if (mod_b) {
                r = 0, gr = 0, b = 255;
            } else {
                r = 255, gr = 255, b = 255;
            }
        } else if (mod_a) {
            r = less_pulse(q), gr = 0, b = p_byte;
        } else if (mod_b) {
            r = less_pulse(p), gr = 0, b = p_byte;
        } else {
            r = 255, gr = p_byte, b = p_byte;
        }
        const uint32_t slot = g.u32(icon(g, list, i) + kSlot);
        g.w8(slot + kRed, r);
        g.w8(slot + kGreen, gr);
        g.w8(slot + kBlue, b);
    }
}

void status_icons_fade_out(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_icons_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    const uint32_t rec = g.u32(process + kRecord);
    const int32_t c = static_cast<int16_t>(g.u16(process + kFadeCount));

    if (c >= 0) {
        for (uint32_t i = 0; i < kIcons; i++)
            g.w8(g.u32(icon(g, list, i) + kSlot) + kAlpha, static_cast<uint32_t>(c * 255 / kFadeFrames));
        g.w16(process + kFadeCount, static_cast<uint32_t>(c - 1));
        return;
    }

    const uint32_t side = rec == sym::combatant_a ? 1 : 2;
    const uint32_t parent = g.u32(process + kParent);
    if (!fight_over(g) && !side_b_finished(g, rec)) {
        for (uint32_t i = kIcons; i-- > 0;) call(rdram, ctx, sym::object_destroy, icon(g, list, i));
        g.w8(parent + kSideBits, g.u8(parent + kSideBits) ^ side);
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::body_figure_start);
        return;
    }
    g.w8(parent + kSideBits, g.u8(parent + kSideBits) ^ side);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(body_figure_update, 0x910, status_icons_update),
    QV_FN(status_icons_fade_out, 0x190))
// clang-format on

}  // namespace game::battle_core
