// The battle HUD's frame once its windows have slid in: the pending losses of
// both records applied and clamped, the shown values that follow them, the
// regeneration of stamina and power during the fight, and the status windows
// redrawn from the records (hit-point ring or numbers, stamina bar with its
// loss panel, power bars per hundred, power pips with their flash and sound).
// While a result screen covers the fight the windows are hidden.
#include <cmath>

#include "battle/hud/battle_hud.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace gauges_detail {

namespace rec = ::game::combatant;
using namespace ::game::battle::hud;

inline constexpr uint32_t kSoundHundred = 958;
inline constexpr int32_t kHundred = 100;
inline constexpr uint32_t kPips = 4;
inline constexpr uint32_t kHundredMarks = 5;
inline constexpr uint32_t kFlashFrames = 40;
inline constexpr int32_t kMirrorX = 256;     // side B's bars end here
inline constexpr int32_t kStaminaBarX = 64;  // side A's bar after the slide-in
inline constexpr float kStaminaFullWidth = 80.0f;
inline constexpr float kStaminaSpriteWidth = 32.0f;
inline constexpr float kHundredWidth = 119.0f;  // pixels of one hundred of power
inline constexpr float kRingWhole = 8192.0f;
inline constexpr uint32_t kProcessFirstObject = 0x24;  // word of a process: its first display object

// Palette entries.
inline constexpr uint32_t kPaletteRed = 3, kPaletteStaminaDim = 14, kPaletteStamina = 20, kPalettePanel = 21,
                          kPaletteFullA = 23, kPalettePower = 24, kPaletteKeep = 34;
inline constexpr uint32_t kStaminaPulseStep = 256, kPowerPulseStep = 512;
inline constexpr int32_t kLowPowerWidth = 30;

// The per-side u8 tables of the overlay's BSS.
inline constexpr uint32_t kPipLitStride = 4;
inline constexpr uint32_t kHundredStride = 5;

inline int16_t s16_of(int32_t v) { return static_cast<int16_t>(v); }

// The visibility value of a side: 1 for side A, the side-B flag (asked at each use) for side B.
inline uint32_t visible_value(uint8_t* rdram, MipsContext* ctx, uint32_t side) {
    return side == 0 ? 1u : call(rdram, ctx, sym::battle::battle_hud_side_b_visible) & 0xFF;
}

inline bool versus(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::is_game_mode_10_or_11) != 0; }

inline void set_palette(uint8_t* rdram, MipsContext* ctx, uint32_t obj, uint32_t index) {
    call(rdram, ctx, sym::object_set_palette_color, obj, index);
}

inline void pulse(uint8_t* rdram, MipsContext* ctx, uint32_t obj, uint32_t step, uint32_t channel, uint32_t a1,
                  uint32_t b1, uint32_t a2, uint32_t b2) {
    GuestCall c(rdram, ctx);
    c.a(0, obj)
        .a(1, step)
        .a(2, channel)
        .a(3, a1)
        .stack(4, b1)
        .stack(5, a2)
        .stack(6, b2)
        .call(sym::object_pulse_palette_colors);
}

// value - loss, kept in 0 .. max; the loss is cleared.
inline void apply_loss(const Guest& g, uint32_t record, uint32_t value, uint32_t loss, uint32_t max) {
    int32_t v = s16_of(g.s16(record + value) - g.s16(record + loss));
    if (v < 0) {
        v = 0;
    } else if (v > g.s16(record + max)) {
        v = g.s16(record + max);
    }
    g.w16(record + value, static_cast<uint32_t>(v));
    g.w16(record + loss, 0);
}

// trunc(value / max * full) in single precision; an empty gauge when the maximum is 0.
inline int16_t gauge_width(int32_t value, int32_t max, float full) {
    if (max == 0) return 0;
    return s16_of(trunc_to_s32(static_cast<float>(value) / static_cast<float>(max) * full));
}

// Pixels of an amount of power below one hundred, rounded to the nearest (ties to even).
inline int16_t power_width(int32_t amount) {
    return s16_of(static_cast<int32_t>(std::nearbyint(static_cast<float>(amount) / 100.0f * kHundredWidth)));
}

}  // namespace gauges_detail

// (side) -> 1 while the side's power is low, else 0.
void battle_hud_power_low(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::battle::battle_hud_power_low_flags + (g.a0() & 0xFF)) != 0 ? 1 : 0);
}

// (object list, record, side) The stamina bar and its loss panel: the panel
// shows what the last loss took (a new loss replaces the earlier one), the
// bar's colours pulse by phase, and side B's pair is mirrored around x 256.
void battle_hud_stamina_bar_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace gauges_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), r = g.a1(), side = g.a2() & 0xFF;
    const uint32_t panel = object_at(g, list, side == 0 ? kStaminaPanelA : kStaminaPanelB);
    const uint32_t bar = object_at(g, list, side == 0 ? kStaminaBarA : kStaminaBarB);

    const int32_t c = g.s16(r + rec::kStamina), h = g.s16(r + rec::kShownStamina);
    if (c < h && g.s16(r + rec::kPendingStaminaLoss) > 0) g.w16(r + rec::kShownStamina, static_cast<uint32_t>(c));

    const bool fighting = g.u8(sym::battle_phase) == control::kPhaseFighting;
    if (c < h) {
        if (!fighting) {
            pulse(rdram, ctx, bar, kStaminaPulseStep, side + 2, kPaletteStamina, kPaletteStaminaDim, kPaletteStamina,
                  kPaletteStaminaDim);
        } else {
            call(rdram, ctx, sym::object_set_palette_colors, bar, kPaletteStamina, kPaletteStamina);
        }
    } else {
        set_palette(rdram, ctx, bar, kPaletteStamina);
        pulse(rdram, ctx, bar, kStaminaPulseStep, side + 2, kPaletteKeep, kPaletteKeep, kPaletteStamina, kPaletteRed);
    }

    const uint32_t v = visible_value(rdram, ctx, side);
    set_visible(g, panel, v);
    set_visible(g, bar, v);

    const int32_t max = g.s16(r + rec::kStaminaMax);
    const int32_t wc = gauge_width(g.s16(r + rec::kStamina), max, kStaminaFullWidth);
    const uint32_t bar_slot = slot_of(g, bar), panel_slot = slot_of(g, panel);
    g.wf32(bar_slot + kFlatScaleX, static_cast<float>(wc) / kStaminaSpriteWidth);
    const int32_t wh = gauge_width(g.s16(r + rec::kShownStamina), max, kStaminaFullWidth);
    const int32_t panel_width = s16_of(wh - wc);
    g.w16(panel_slot + kFlatWidth, static_cast<uint32_t>(panel_width));
    g.w16(panel_slot + kFlatX, static_cast<uint32_t>(wc + kStaminaBarX));

    set_palette(rdram, ctx, panel, kPalettePanel);

    if (side != 0) {
        const int32_t bar_x = s16_of(kMirrorX - wc);
        g.w16(bar_slot + kFlatX, static_cast<uint32_t>(bar_x));
        g.w16(panel_slot + kFlatX, static_cast<uint32_t>(bar_x - panel_width));
    }
}

// (object) Colour 1 of the object becomes a random colour.
void battle_hud_random_color(uint8_t* rdram, MipsContext* ctx) {
    using namespace gauges_detail;
    Guest g(rdram, ctx);
    const uint32_t slot = slot_of(g, g.a0());
    for (uint32_t i = 0; i < 3; i++) g.w8(slot + kFlatColor + i, call(rdram, ctx, sym::random_below, 255));
}

// (process, object list, record) The hundreds of the shown power: a sound when
// one is reached, the red pips lit above each hundred, and the flash of the
// pip lit last.
void battle_hud_power_pips_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace gauges_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), r = g.a2();
    const uint32_t side = side_of(r);
    const int32_t shown = g.s16(r + rec::kShownPower);

    const uint32_t reached = sym::battle::battle_hud_hundred_reached + kHundredStride * side;
    for (uint32_t i = 0; i < kHundredMarks; i++) {
        if (shown < kHundred * static_cast<int32_t>(i) + kHundred) {
            g.w8(reached + i, 0);
        } else if (g.u8(reached + i) == 0) {
            if (side == 0 || static_cast<uint32_t>(g.u16(control::kGameMode) - control::kModeVersus) < 2) {
                call(rdram, ctx, sym::sound_play, kSoundHundred);
            }
            g.w8(reached + i, 1);
        }
    }

    const uint32_t lit = sym::battle::battle_hud_pip_lit + kPipLitStride * side;
    const uint32_t timer = process + (side == 0 ? kFlashTimerA : kFlashTimerB);
    const uint32_t running = process + kFlashRunningA + side, flashing = process + kFlashPipA + side;
    const uint32_t red = kRedPipsA + side;
    for (uint32_t i = 0; i < kPips; i++) {
        const uint32_t pip = object_at(g, list, red, i);
        if (kHundred * static_cast<int32_t>(i) + kHundred < shown) {
            if (g.u8(lit + i) == 0) {
                g.w16(timer, 0);
                g.w8(running, 1);
                g.w8(flashing, i);
            }
            g.w8(lit + i, 1);
            if (shown < g.s16(r + rec::kPowerMax)) set_visible(g, pip, visible_value(rdram, ctx, side));
        } else {
            g.w8(lit + i, 0);
            set_visible(g, pip, 0);
        }
    }

    if (g.u8(running) == 1) {
        const uint32_t pip = object_at(g, list, red, g.u8(flashing));
        if (g.u16(timer) < kFlashFrames) {
            call(rdram, ctx, sym::battle::battle_hud_random_color, pip);
        } else {
            set_palette(rdram, ctx, pip, kPaletteRed);
            g.w8(running, 0);
        }
    }
}

// (record, power bar 1, power bar 2, side) The power within its current
// hundred (bar 1) and what is still shown beyond it (bar 2), 119 pixels a
// hundred; a low power is red and raises the side's low-power flag.
void battle_hud_power_bars_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace gauges_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0(), b1 = g.a1(), b2 = g.a2(), side = g.a3() & 0xFF;
    const int32_t shown = g.s16(r + rec::kShownPower), power = g.s16(r + rec::kPower);
    const int32_t k = shown != 0 ? (shown - 1) / kHundred : 0;
    int32_t rest = s16_of(power - kHundred * k);
    if (rest < 0) rest = 0;
    const int32_t upto = s16_of(shown - kHundred * k);

    const uint32_t s1 = slot_of(g, b1), s2 = slot_of(g, b2);
    const int32_t w1 = power_width(rest);
    g.w16(s1 + kFlatWidth, static_cast<uint32_t>(w1));
    const int32_t w = power_width(upto);
    g.w16(s2 + kFlatX, static_cast<uint32_t>(g.s16(s1 + kFlatX) + g.s16(s1 + kFlatWidth)));
    g.w16(s2 + kFlatWidth, static_cast<uint32_t>(w - g.s16(s1 + kFlatWidth)));

    const uint32_t low = sym::battle::battle_hud_power_low_flags + side;
    if (power < kHundred && rest < kLowPowerWidth) {
        set_palette(rdram, ctx, b1, kPaletteRed);
        g.w8(low, 1);
    } else if (rest == kHundred) {
        pulse(rdram, ctx, b1, kPowerPulseStep, side, kPaletteFullA, kPalettePower, kPaletteKeep, kPaletteKeep);
    } else {
        set_palette(rdram, ctx, b1, kPalettePower);
        g.w8(low, 0);
    }
}

// (process, object list, record) One side's frame: the pending losses applied
// and clamped, the shown power following, regeneration while the fight runs,
// then the stamina bar, power bars, pips and hit points drawn.
void battle_hud_side_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace gauges_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), r = g.a2();
    const uint32_t side = side_of(r);
    const uint32_t bar1 = object_at(g, list, side == 0 ? kPowerBar1A : kPowerBar1B);
    const uint32_t bar2 = object_at(g, list, side == 0 ? kPowerBar2A : kPowerBar2B);
    const uint32_t ring = object_at(g, list, side == 0 ? kRingA : kRingB);

    apply_loss(g, r, rec::kHp, rec::kPendingHpLoss, rec::kHpMax);
    call(rdram, ctx, sym::battle::battle_hud_stamina_bar_update, list, r, side);
    apply_loss(g, r, rec::kStamina, rec::kPendingStaminaLoss, rec::kStaminaMax);
    apply_loss(g, r, rec::kPower, rec::kPendingPowerLoss, rec::kPowerMax);
    if (g.s16(r + rec::kPower) < g.s16(r + rec::kShownPower)) {
        g.w16(r + rec::kShownPower, static_cast<uint32_t>(g.s16(r + rec::kShownPower) - 4));
    } else {
        g.w16(r + rec::kShownPower, g.u16(r + rec::kPower));
    }

    if (g.u8(sym::battle_phase) == control::kPhaseFighting) {
        const int16_t stamina = s16_of(g.s16(r + rec::kStamina) + g.u16(r + rec::kStaminaGained));
        g.w16(r + rec::kStamina, static_cast<uint32_t>(stamina));
        if (stamina > g.s16(r + rec::kStaminaMax)) {
            g.w16(r + rec::kStamina, g.u16(r + rec::kStaminaMax));
            g.w16(r + rec::kShownStamina, g.u16(r + rec::kStaminaMax));
        }
        if (g.s16(r + rec::kPower) >= g.s16(r + rec::kShownPower)) {
            const int16_t power = s16_of(g.s16(r + rec::kPower) + g.u16(r + rec::kPowerGained));
            g.w16(r + rec::kPower, static_cast<uint32_t>(power));
            if (power > g.s16(r + rec::kPowerMax)) g.w16(r + rec::kPower, g.u16(r + rec::kPowerMax));
        }
    }

    if (g.s16(r + rec::kPower) == g.s16(r + rec::kPowerMax)) {
        set_visible(g, bar1, visible_value(rdram, ctx, side));
        set_visible(g, bar2, 0);
    } else {
        set_visible(g, bar1, visible_value(rdram, ctx, side));
        set_visible(g, bar2, visible_value(rdram, ctx, side));
    }

    call(rdram, ctx, sym::battle::battle_hud_power_bars_update, r, bar1, bar2, side);
    call(rdram, ctx, sym::battle::battle_hud_power_pips_update, process, list, r);

    if (versus(rdram, ctx)) {
        GuestCall c(rdram, ctx);
        const float shown = c.a(0, r).a(1, side).call(sym::value_smooth_step).f0();
        // A maximum of 0 shows an empty ring rather than a quotient that is not finite.
        const int32_t max = g.s16(r + rec::kHpMax);
        const int32_t fill = max == 0 ? 0 : s16_of(trunc_to_s32(shown / static_cast<float>(max) * kRingWhole));
        call(rdram, ctx, sym::gauge_fill_set, static_cast<uint32_t>(fill), side);
        call(rdram, ctx, sym::gauge_color_by_level, static_cast<uint32_t>(fill), ring);
    } else if (side == 0) {
        call(rdram, ctx, sym::ui_digits_set, list, index_at(g, kHpDigitsA), g.u16(r + rec::kShownHp));
        call(rdram, ctx, sym::ui_digits_set, list, index_at(g, kHpMaxDigitsA), g.u16(r + rec::kHpMax));
    }
}

// (process, object list) Both sides' frames; side B's power bars are then
// right-aligned at x 256.
void battle_hud_gauges_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace gauges_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t b1 = object_at(g, list, kPowerBar1B), b2 = object_at(g, list, kPowerBar2B);
    call(rdram, ctx, sym::battle::battle_hud_side_update, process, list, sym::combatant_a);
    call(rdram, ctx, sym::battle::battle_hud_side_update, process, list, sym::combatant_b);
    const uint32_t s1 = slot_of(g, b1), s2 = slot_of(g, b2);
    const int32_t x1 = s16_of(kMirrorX - g.s16(s1 + kFlatWidth));
    g.w16(s1 + kFlatX, static_cast<uint32_t>(x1));
    g.w16(s2 + kFlatX, static_cast<uint32_t>(x1 - g.s16(s2 + kFlatWidth)));
}

// (object list, record) The red pips above each hundred of the current power
// and the dark pips above each hundred of the maximum.
void battle_hud_refresh_pips(uint8_t* rdram, MipsContext* ctx) {
    using namespace gauges_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), r = g.a1();
    const uint32_t side = side_of(r);
    const int32_t power = g.s16(r + rec::kPower), max = g.s16(r + rec::kPowerMax);
    for (uint32_t i = 0; i < kPips; i++) {
        const uint32_t v = kHundred * static_cast<int32_t>(i) + kHundred < power ? visible_value(rdram, ctx, side) : 0;
        set_visible(g, object_at(g, list, kRedPipsA + side, i), v);
    }
    for (uint32_t i = 0; i < kPips; i++) {
        const uint32_t v = kHundred * static_cast<int32_t>(i) + kHundred < max ? visible_value(rdram, ctx, side) : 0;
        set_visible(g, object_at(g, list, kDarkPipsA + side, i), v);
    }
}

// (process, object list) The HUD's frame: the flash timers count, the gauges
// update, and the windows are shown (pips refreshed) when the battle allows
// it or hidden while a result screen is up.
void battle_hud_frame(uint8_t* rdram, MipsContext* ctx) {
    using namespace gauges_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    g.w16(process + kFlashTimerA, g.u16(process + kFlashTimerA) + 1);
    g.w16(process + kFlashTimerB, g.u16(process + kFlashTimerB) + 1);
    call(rdram, ctx, sym::battle::battle_hud_gauges_update, process, list);

    if (call(rdram, ctx, sym::battle::gauge_display_allowed) == 0) {
        call(rdram, ctx, sym::object_chain_set_visible, g.u32(process + kProcessFirstObject), 0);
        call(rdram, ctx, sym::battle::battle_hud_set_shown, 0);
        return;
    }
    if (call(rdram, ctx, sym::battle::battle_hud_get_shown) != 0) return;

    call(rdram, ctx, sym::battle::battle_hud_refresh_pips, list, sym::combatant_a);
    call(rdram, ctx, sym::battle::battle_hud_refresh_pips, list, sym::combatant_b);
    for (uint32_t i = 0; i < 3; i++) {
        set_visible(g, object_at(g, list, kTilesA, i), 1);
        set_visible(g, object_at(g, list, kTilesB, i), visible_value(rdram, ctx, 1));
        set_visible(g, object_at(g, list, kRingBackB, i), visible_value(rdram, ctx, 1));
        if (versus(rdram, ctx)) set_visible(g, object_at(g, list, kRingBackA, i), 1);
    }
    call(rdram, ctx, sym::battle::battle_hud_set_shown, 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_hud_power_low, 0x30),
    QV_FN(battle_hud_stamina_bar_update, 0x2CC),
    QV_FN(battle_hud_random_color, 0x50),
    QV_FN(battle_hud_power_pips_update, 0x2E0),
    QV_FN(battle_hud_power_bars_update, 0x2C4),
    QV_FN(battle_hud_side_update, 0x3D8),
    QV_FN(battle_hud_gauges_update, 0xA0),
    QV_FN(battle_hud_refresh_pips, 0x164),
    QV_FN(battle_hud_frame, 0x164))
// clang-format on

}  // namespace game::battle
