// The hit banner's states after its set-up: the labels fade in, then hold
// (a chain) or the attacker's label blinks; the bars flash white and either
// fade out together or bar 1 is knocked off the screen along a parabola and
// fades. The watch handler ends the banner early when the fight leaves its
// normal flow. Every end clears the banner's text slots, reports the banner
// done to the battle-control process and destroys the process.
#include <cmath>
#include <initializer_list>

#include "battle_core/displays/hit_banner.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace hit_banner_states_detail {
using namespace hit_banner;

inline constexpr uint32_t kGameMode = sym::game_state + 0x2C;      // u16
inline constexpr uint32_t kFightBreak = sym::game_state + 0x1035;  // u8
inline constexpr uint32_t kPhaseOver = 11;
inline constexpr int32_t kClearX = 0, kClearY = 100;

int32_t counter(const Guest& g, uint32_t process) { return g.s16(process + kCounter); }
void set_counter(const Guest& g, uint32_t process, int32_t v) { g.w16(process + kCounter, static_cast<uint32_t>(v)); }

uint32_t label_text(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t which) {
    return call(rdram, ctx, sym::battle_core::hit_banner_label_text, process, which);
}

// Label k's text for its own side.
uint32_t own_text(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t k) {
    const uint32_t side = Guest(rdram, ctx).u8(process + kSide);
    return label_text(rdram, ctx, process, k == 0 ? side : side ^ 1);
}

// Draws label k at its bar (skipped when the bar is missing) into the given
// slot with the format and up to three arguments.
void draw_label(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t k, uint32_t slot,
                uint32_t format, std::initializer_list<uint32_t> more) {
    const Guest g(rdram, ctx);
    const uint32_t b = bar(g, process, list, k);
    if (b == 0) return;
    const uint32_t s = bar_slot(g, b);
    const int32_t x = static_cast<int16_t>(static_cast<uint16_t>(g.s16(s + kBarX) + 1128));
    const int32_t y = static_cast<int16_t>(
        static_cast<uint16_t>(g.s16(s + kBarY) - static_cast<int32_t>(g.u8(process + kYOffset + k)) + 3));
    GuestCall c(rdram, ctx);
    c.a(0, slot).a(1, static_cast<uint32_t>(x)).a(2, static_cast<uint32_t>(y)).a(3, format);
    unsigned i = 4;
    for (uint32_t v : more) c.a(i++, v);
    c.call(sym::text_slot_compose);
}

uint32_t label_slot(const Guest& g, uint32_t process, uint32_t k) { return g.u8(process + kSlot + k); }
uint32_t style(const Guest& g, uint32_t process, uint32_t k) { return g.u8(process + kStyle + k); }

void clear_slot(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t format) {
    call(rdram, ctx, sym::text_slot_compose, slot, kClearX, kClearY, format);
}

void finish(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    const Guest g(rdram, ctx);
    g.w8(g.u32(process + kParent) + kBannerDone, 1);
    call(rdram, ctx, sym::process_destroy, process);
}

void goto_state(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t state) {
    call(rdram, ctx, sym::process_goto, process, state);
}

void set_alpha(const Guest& g, uint32_t object, uint32_t alpha) {
    if (object != 0) g.w8(bar_slot(g, object) + kBarAlpha, alpha);
}

void grey(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t object, uint32_t level) {
    if (object != 0) call(rdram, ctx, sym::battle_core::hit_banner_bar_grey, process, object, level);
}

bool short_screen(const Guest& g) {
    const uint32_t mode = g.u16(kGameMode);
    return mode == 10 || mode == 11;
}

}  // namespace hit_banner_states_detail

void hit_banner_watch(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_states_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const bool end = g.u8(sym::battle_phase) == kPhaseOver || g.u8(kFightBreak) != 0 ||
                     call(rdram, ctx, sym::battle::gauge_display_allowed) == 0;
    if (!end) return;
    g.w8(g.u32(process + kParent) + kBannerDone, 1);
    clear_slot(rdram, ctx, kSlot0, sym::battle_core::hit_banner_watch_clear_0);
    clear_slot(rdram, ctx, kSlot1, sym::battle_core::hit_banner_watch_clear_1);
    call(rdram, ctx, sym::process_destroy, process);
}

void hit_banner_fade_in(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_states_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t c = counter(g, process);
    call(rdram, ctx, sym::battle_core::hit_banner_label_style, process, g.u8(process + kSide));
    const uint32_t alpha = static_cast<uint32_t>(c * 255 / 4);
    const uint32_t formats[2] = {sym::battle_core::hit_banner_fade_in_format_0,
                                 sym::battle_core::hit_banner_fade_in_format_1};
    for (uint32_t k = 0; k < 2; k++)
        draw_label(rdram, ctx, process, list, k, label_slot(g, process, k), formats[k],
                   {alpha, style(g, process, k), own_text(rdram, ctx, process, k)});
    set_counter(g, process, c + 1);
    if (c + 1 <= 4) return;
    g.w16(process + kFlagCopy, g.u16(sym::combatant_a + kRecFlagWord));
    g.w16(process + kFlagCopy + 2, g.u16(sym::combatant_b + kRecFlagWord));
    if (g.u8(process + kTargetState) == kStateChain) {
        set_counter(g, process, 10);
        goto_state(rdram, ctx, process, sym::battle_core::hit_banner_hold);
    } else {
        set_counter(g, process, 32);
        goto_state(rdram, ctx, process, sym::battle_core::hit_banner_blink);
    }
}

void hit_banner_blink(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_states_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t old = counter(g, process);
    set_counter(g, process, old - 1);
    if (old < 0) {
        goto_state(rdram, ctx, process, sym::battle_core::hit_banner_flash);
        return;
    }
    const uint32_t alpha = static_cast<uint32_t>(std::abs(16 * old - 257));
    const uint32_t side = g.u8(process + kSide);
    if (side != 0 && g.u16(process + kFlagCopy) != 0)
        draw_label(rdram, ctx, process, list, 0, label_slot(g, process, 0), sym::battle_core::hit_banner_blink_format_0,
                   {alpha, style(g, process, 0), label_text(rdram, ctx, process, 1)});
    if (side == 0 && g.u16(process + kFlagCopy + 2) != 0)
        draw_label(rdram, ctx, process, list, 1, label_slot(g, process, 1), sym::battle_core::hit_banner_blink_format_1,
                   {alpha, style(g, process, 1), label_text(rdram, ctx, process, 1)});
}

void hit_banner_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_states_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t old = counter(g, process);
    set_counter(g, process, old - 1);
    if (old >= 0) return;
    const uint32_t target = g.u8(sym::battle_acting_side) != 0 ? sym::combatant_b : sym::combatant_a;
    const uint32_t length = g.u8(target + kRecChainEnd) == g.u8(process + kChainStep) ? 20 : 16;
    g.w8(process + kLength, length);
    set_counter(g, process, static_cast<int32_t>(length));
    goto_state(rdram, ctx, process, sym::battle_core::hit_banner_fade_out);
}

void hit_banner_flash(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_states_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t bar0 = bar(g, process, list, 0), bar1 = bar(g, process, list, 1);
    const bool decided = g.u8(process + kDecided) != 0;
    grey(rdram, ctx, process, bar0, 255);
    if (!decided) grey(rdram, ctx, process, bar1, 255);
    const int32_t old = counter(g, process);
    set_counter(g, process, old + 1);
    if (old <= 0) return;
    set_counter(g, process, 0);
    if (decided) {
        clear_slot(rdram, ctx, kSlot0, sym::battle_core::hit_banner_flash_clear);
        if (bar0 != 0) g.w8(bar0 + main::ui::kObjectVisible, 0);
        const uint32_t s = bar1 != 0 ? bar_slot(g, bar1) : 0;
        g.w16(process + kLength, s != 0 ? g.u16(s + kBarX) : 0);
        g.w16(process + kStartY, s != 0 ? g.u16(s + kBarY) : 0);
        goto_state(rdram, ctx, process, sym::battle_core::hit_banner_knock_off);
        return;
    }
    grey(rdram, ctx, process, bar0, 0);
    grey(rdram, ctx, process, bar1, 0);
    const bool side = g.u8(process + kSide) != 0;
    const uint32_t red = side ? bar0 : bar1, green = side ? bar1 : bar0;
    if (red != 0) {
        g.w8(bar_slot(g, red) + kBarColour, 255);
        g.w8(bar_slot(g, red) + kBarColour2, 255);
    }
    if (green != 0) {
        g.w8(bar_slot(g, green) + kBarColour + 1, 255);
        g.w8(bar_slot(g, green) + kBarColour2 + 1, 255);
    }
    set_counter(g, process, 8);
    g.w8(process + kLength, 8);
    goto_state(rdram, ctx, process, sym::battle_core::hit_banner_fade_out);
}

void hit_banner_knock_off(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_states_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t t = counter(g, process);
    const bool short_mode = short_screen(g);
    const int32_t end = short_mode ? 30 : 32, last_moving = short_mode ? 16 : 17;
    const float gravity =
        g.f32(short_mode ? sym::battle_core::hit_banner_gravity_short : sym::battle_core::hit_banner_gravity);
    const float drift = g.f32(sym::battle_core::hit_banner_drift);
    if (t > end) {
        set_counter(g, process, 8);
        goto_state(rdram, ctx, process, sym::battle_core::hit_banner_knock_off_fade);
        return;
    }
    if (t <= last_moving) {
        const uint32_t bar1 = bar(g, process, list, 1);
        if (bar1 != 0) {
            const float ft = static_cast<float>(t);
            const int32_t x0 = g.s16(process + kLength), y0 = g.s16(process + kStartY);
            const float x = drift * ft * ft / 2.0f + static_cast<float>(x0 - 14 * t);
            const float y = gravity * ft * ft / 2.0f + static_cast<float>(y0);
            const uint32_t s = bar_slot(g, bar1);
            g.w16(s + kBarX, static_cast<uint32_t>(trunc_to_s32(x)));
            g.w16(s + kBarY, static_cast<uint32_t>(trunc_to_s32(y)));
            draw_label(rdram, ctx, process, list, 1, kSlot1, sym::battle_core::hit_banner_knock_off_format,
                       {style(g, process, 1), own_text(rdram, ctx, process, 1)});
        }
    }
    set_counter(g, process, t + 1);
}

void hit_banner_knock_off_fade(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_states_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t c = counter(g, process) - 1;
    set_counter(g, process, c);
    if (c < 0) {
        clear_slot(rdram, ctx, kSlot1, sym::battle_core::hit_banner_knock_off_clear);
        finish(rdram, ctx, process);
        return;
    }
    const uint32_t alpha = static_cast<uint32_t>(c * 255 / 8);
    draw_label(rdram, ctx, process, list, 1, kSlot1, sym::battle_core::hit_banner_knock_off_fade_format,
               {alpha, style(g, process, 1), own_text(rdram, ctx, process, 1)});
    set_alpha(g, bar(g, process, list, 1), alpha);
}

void hit_banner_fade_out(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_states_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t t = counter(g, process);
    const int32_t length = g.u8(process + kLength);
    const uint32_t alpha = length != 0 ? static_cast<uint32_t>(t * 255 / length) : 0;
    for (uint32_t k = 0; k < 2; k++) set_alpha(g, bar(g, process, list, k), alpha);
    const uint32_t formats[2] = {sym::battle_core::hit_banner_fade_out_format_0,
                                 sym::battle_core::hit_banner_fade_out_format_1};
    for (uint32_t k = 0; k < 2; k++)
        draw_label(rdram, ctx, process, list, k, label_slot(g, process, k), formats[k],
                   {alpha, style(g, process, k), own_text(rdram, ctx, process, k)});
    set_counter(g, process, t - 1);
    if (t - 1 >= 0) return;
    clear_slot(rdram, ctx, label_slot(g, process, 0), sym::battle_core::hit_banner_fade_out_clear_0);
    clear_slot(rdram, ctx, label_slot(g, process, 1), sym::battle_core::hit_banner_fade_out_clear_1);
    finish(rdram, ctx, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(hit_banner_watch, 0x98),
    QV_FN(hit_banner_fade_in, 0x1A4),
    QV_FN(hit_banner_blink, 0x184),
    QV_FN(hit_banner_hold, 0x88),
    QV_FN(hit_banner_flash, 0x1B8),
    QV_FN(hit_banner_knock_off, 0x1C0),
    QV_FN(hit_banner_knock_off_fade, 0x120),
    QV_FN(hit_banner_fade_out, 0x274))
// clang-format on

}  // namespace game::battle_core
