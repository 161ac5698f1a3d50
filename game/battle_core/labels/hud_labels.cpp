// The HUD indicator labels of the one-on-one fight: the power banner of each
// side (pulsing while the side's power is below the move threshold, fading
// out at the threshold), the flash label that pulses for 65 frames, the side
// mark that fades while a timed status lasts, and the two services that hide
// or show both sides' gauges.
#include "battle_core/labels/label_image.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace hud_labels_detail {

using namespace labels;

inline constexpr uint32_t kMarkIndex = 0x90;   // u8 of the side mark: 0 timed status 1, else 2
inline constexpr uint32_t kMarkRecord = 0xA4;  // word of the side mark

inline constexpr int32_t kPowerThreshold = 30;
inline constexpr uint32_t kHudHidden = 0x10;  // bit of hud_flags
inline constexpr uint32_t kBannerHidePhase = 6, kMarkEndPhase = 10, kFrozenPhase = 15;
inline constexpr uint32_t kFadeFrames = 20, kFlashFrames = 65;
inline constexpr uint32_t kModeVersusA = 10, kModeVersusB = 11;

inline uint32_t side_record(const Guest& g, uint32_t self) {
    return g.u8(self + kSide) != 0 ? sym::combatant_b : sym::combatant_a;
}
inline bool versus_mode(const Guest& g) {
    const uint32_t mode = g.u16(combatant::kGameMode);
    return mode == kModeVersusA || mode == kModeVersusB;
}
inline float sine(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_sin).f0();
}
inline float cosine(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_cos).f0();
}
// The first colour's green and blue from the sine, the second colour's red
// from the cosine, at steps of `step` angle units per frame.
inline void pulse_colours(uint8_t* rdram, MipsContext* ctx, uint32_t slot, int32_t c, int32_t step) {
    const Guest g(rdram, ctx);
    const uint32_t v = pulse_byte(sine(rdram, ctx, static_cast<uint32_t>(c * step + 0x800)));
    g.w8(slot + kColour1 + kGreen, v);
    g.w8(slot + kColour1 + kBlue, v);
    g.w8(slot + kColour2 + kRed, pulse_byte(cosine(rdram, ctx, static_cast<uint32_t>(c * step + 0x1000))));
}
inline void set_hud_bit(const Guest& g, bool hidden) {
    for (const uint32_t rec : {sym::combatant_a, sym::combatant_b}) {
        const uint32_t at = rec + combatant::kHudFlags;
        g.w8(at, hidden ? (g.u8(at) | kHudHidden) : (g.u8(at) & ~kHudHidden));
    }
}

}  // namespace hud_labels_detail

void banner_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_labels_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const bool side_b = g.u8(self + kSide) != 0;
    const uint32_t rec = side_record(g, self);
    {
        const GuestFrame count(ctx, 8);
        g.w8(count.addr(), 0);
        call(rdram, ctx, sym::battle_core::banner_label_create, self, side_b ? 100 : 160, side_b ? 186 : 40,
             count.addr());
    }
    call(rdram, ctx, sym::process_list_objects, self);
    if (g.s16(rec + combatant::kPower) >= kPowerThreshold) g.w8(listed_slot(g, 0) + kColour1 + kAlpha, 0);
    g.w16(self + kFrames, 0);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::banner_update);
}

void banner_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_labels_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t object = listed_object(g, 0);
    if (g.u8(sym::battle_phase) >= kBannerHidePhase) {
        g.w8(object + kObjectShown, 0);
        return;
    }
    g.w8(object + kObjectShown, 1);
    const int32_t power = g.s16(side_record(g, self) + combatant::kPower);
    if (power < kPowerThreshold) {
        const uint32_t slot = g.u32(object + kObjectSlot);
        const int32_t c = g.s16(self + kFrames);
        pulse_colours(rdram, ctx, slot, c, 128);
        g.w8(slot + kColour1 + kAlpha, 255);
        g.w16(self + kFrames, static_cast<uint32_t>(c + 1));
    } else if (power == kPowerThreshold) {
        g.w16(self + kFrames, kFadeFrames);
        call(rdram, ctx, sym::process_goto, self, sym::battle_core::banner_fade);
    }
}

void banner_fade(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_labels_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    int32_t c = g.s16(self + kFrames);
    if (c == 0) {
        g.w16(self + kFrames, 0xFFFF);
        call(rdram, ctx, sym::process_goto, self, sym::battle_core::banner_update);
        return;
    }
    c--;
    g.w16(self + kFrames, static_cast<uint32_t>(c));
    g.w8(listed_slot(g, 0) + kColour1 + kAlpha, static_cast<uint32_t>(c * 255 / static_cast<int32_t>(kFadeFrames)));
}

void flash_label_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace labels;
    const Guest g(rdram, ctx);
    const LabelImage l{static_cast<int16_t>(g.a1()),
                       static_cast<int16_t>(g.a2()),
                       40,
                       8,
                       {255, 255, 255, 255},
                       true,
                       {255, 0, 0, 255},
                       102,
                       17};
    g.ret(create_label_image(rdram, ctx, g.a0(), g.a3(), l));
}

void flash_label_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_labels_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const bool side_b = g.u8(self + kSide) != 0;
    if (side_b && !versus_mode(g)) {
        call(rdram, ctx, sym::process_destroy, self);
        return;
    }
    {
        const GuestFrame count(ctx, 8);
        g.w8(count.addr(), 0);
        call(rdram, ctx, sym::battle_core::flash_label_create, self, side_b ? 139 : 146, side_b ? 201 : 32,
             count.addr());
    }
    call(rdram, ctx, sym::process_list_objects, self);
    g.w16(self + kFrames, 0);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::flash_label_update);
}

void flash_label_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_labels_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    int32_t c = g.s16(self + kFrames);
    if (c >= static_cast<int32_t>(kFlashFrames)) {
        g.w16(self + kFrames, static_cast<uint32_t>(c + 1));
        call(rdram, ctx, sym::process_destroy, self);
        return;
    }
    c++;
    g.w16(self + kFrames, static_cast<uint32_t>(c));
    pulse_colours(rdram, ctx, listed_slot(g, 0), c, 256);
}

void side_mark_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace labels;
    const Guest g(rdram, ctx);
    // Only the alpha is the mark's own; the colour is left white.
    const LabelImage l{
        static_cast<int16_t>(g.a2()), static_cast<int16_t>(g.a3()), 32, 16, {255, 255, 255, 128}, false, {}, 4,
        7 + (g.a1() & 0xFF)};
    g.ret(create_label_image(rdram, ctx, g.a0(), g.arg(4), l));
}

void side_mark_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_labels_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    uint32_t rec = sym::combatant_a, x = 214, y = 56;
    if (g.u8(sym::battle_acting_side) == 0) {
        rec = sym::combatant_b;
        x = versus_mode(g) ? 70 : 260;
        y = versus_mode(g) ? 160 : 180;
    }
    g.w32(self + kMarkRecord, rec);
    {
        const GuestFrame count(ctx, 8);
        g.w8(count.addr(), 0);
        call(rdram, ctx, sym::battle_core::side_mark_create, self, g.u8(self + kMarkIndex), x, y, count.addr());
    }
    call(rdram, ctx, sym::process_list_objects, self);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::side_mark_hold);
}

void side_mark_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_labels_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t rec = g.u32(self + kMarkRecord);
    const uint32_t watched = rec + (g.u8(self + kMarkIndex) == 0 ? combatant::kTimedStatus1 : combatant::kTimedStatus2);
    if (g.u16(watched) == 0) {
        call(rdram, ctx, sym::process_destroy, self);
        return;
    }
    const uint32_t alpha = listed_slot(g, 0) + kColour1 + kAlpha;
    if (g.u8(alpha) == 0) {
        call(rdram, ctx, sym::process_destroy, self);
        return;
    }
    g.w8(alpha, g.u8(alpha) - 1);
    const uint32_t phase = g.u8(sym::battle_phase);
    if ((phase < kMarkEndPhase || phase == kFrozenPhase) && call(rdram, ctx, sym::battle::gauge_display_allowed) != 0)
        return;
    call(rdram, ctx, sym::process_destroy, self);
}

void battle_hud_hide_both(uint8_t* rdram, MipsContext* ctx) { hud_labels_detail::set_hud_bit(Guest(rdram, ctx), true); }

void battle_hud_show_both(uint8_t* rdram, MipsContext* ctx) {
    hud_labels_detail::set_hud_bit(Guest(rdram, ctx), false);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(banner_start, 0xB4),
    QV_FN(banner_update, 0x2F4),
    QV_FN(banner_fade, 0x70),
    QV_FN(flash_label_create, 0xE0),
    QV_FN(flash_label_start, 0xAC),
    QV_FN(flash_label_update, 0x278),
    QV_FN(side_mark_create, 0xCC),
    QV_FN(side_mark_start, 0xB8),
    QV_FN(side_mark_hold, 0xA4),
    QV_SHARED(battle_records_mark_set, 0x24, battle_hud_hide_both),
    QV_SHARED(battle_records_mark_clear, 0x24, battle_hud_show_both))
// clang-format on

}  // namespace game::battle_core
