// The status gauge: the small window near the upper left of the field screen
// with the player's gauge as a circular bar filled by angle, and a pop-up with
// the value and the maximum while the value moves. Everything else only
// switches the gauge flag; the process shows or hides its window from it on
// every frame. In a battle the gauge follows the first combatant instead.
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace {

// The gauge's values: maximum and current, in the field and in a battle.
constexpr uint32_t kGaugeMaximum = sym::player_attributes + 0x00;
constexpr uint32_t kGaugeCurrent = sym::player_attributes + 0x02;
constexpr uint32_t kGaugeBattleMaximum = sym::combatant_a + 0x00;
constexpr uint32_t kGaugeBattleCurrent = sym::combatant_a + 0x02;
constexpr uint32_t kGaugeBattleShown = sym::combatant_a + 0x46;
// In a battle the gauge stays untouched while this game-state byte is 0.
constexpr uint32_t kGaugeBattleSwitch = sym::battle_phase;
// Where the window's objects sit in the process's object list (shared with
// the battle's head-up display).
constexpr uint32_t kGaugeFirstSpriteIndex = sym::smooth_value_table + 0x12;
constexpr uint32_t kGaugeBarIndex = sym::smooth_value_table + 0x13;
constexpr uint32_t kGaugeSecondSpriteIndex = sym::smooth_value_table + 0x14;

// process_record: first display object; work bytes of the gauge's processes.
constexpr uint32_t kGaugeFirstObject = 0x24;
constexpr uint32_t kGaugeWaitLatch = 0x91;
constexpr uint32_t kGaugePopupCountdown = 0x90;
// display_object: next object, visible byte, flags halfword, slot record; the
// 2D slot record's alpha.
constexpr uint32_t kGaugeObjectNext = 0x10, kGaugeObjectVisible = 0x22, kGaugeObjectFlags = 0x28;
constexpr uint32_t kGaugeObjectSlot = 0x30, kGaugeSlotAlpha = 0x0B;

constexpr int32_t kGaugeFull = 0x2000;
constexpr uint32_t kGaugeImage = 521;
constexpr uint32_t kGaugeResource = 270;
constexpr uint32_t kGaugePopupFrames = 50;
constexpr uint32_t kGaugePopupFullAlpha = 41, kGaugePopupFadeBelow = 15, kGaugePopupFadeStep = 20;

// The fill ratio in 1/8192 steps of value over maximum; a maximum of 0 shows
// a full bar.
int16_t gauge_ratio(float value, float maximum) {
    if (maximum == 0.0f) return kGaugeFull;
    return static_cast<int16_t>(trunc_to_s32(value / maximum * 8192.0f));
}

// A shown value rounded to the nearest whole number, as the digits show it (a
// negative result reads as 0xFFFF).
uint16_t gauge_round(double v) {
    const int32_t t = trunc_to_s32(v);
    return t < 0 ? 0xFFFF : static_cast<uint16_t>(t);
}

// One frame of easing: an eighth of the remaining distance.
float gauge_ease(const Guest& g, float current) {
    float shown = g.f32(sym::field::field_status_gauge_shown);
    shown = shown + (current - shown) / 8.0f;
    g.wf32(sym::field::field_status_gauge_shown, shown);
    return shown;
}

void gauge_shape(uint8_t* rdram, MipsContext* ctx, int16_t ratio) {
    call(rdram, ctx, sym::gauge_fill_set, static_cast<uint32_t>(static_cast<int32_t>(ratio)), 0);
}

void gauge_show_all(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t visible) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::object_chain_set_visible, g.u32(process + kGaugeFirstObject), visible);
}

// ui_sprite_create with the window-parts image: (process, count byte, flags,
// x, y, width, height, two words, alpha 255, image, sub-picture).
uint32_t gauge_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t count, uint32_t flags, uint32_t x,
                      uint32_t y, uint32_t size, uint32_t word, uint32_t picture) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, count).a(2, flags).a(3, x).stack(4, y).stack(5, size).stack(6, size);
    c.stack(7, word).stack(8, 0).stack(9, 255).stack(10, kGaugeImage).stack(11, picture);
    return c.call(sym::ui_sprite_create).v0();
}

void gauge_number(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t value, uint32_t x) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, list).a(2, value).a(3, x).stack(4, 25).call(sym::ui_digits_create);
}

}  // namespace

void field_status_gauge_enable(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).w8(sym::field::field_status_gauge_flag, 1);
}

void field_status_gauge_disable(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).w8(sym::field::field_status_gauge_flag, 0);
}

void field_status_gauge_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::is_game_mode_10_or_11) != 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    call(rdram, ctx, sym::field::field_status_gauge_enable);
    g.w32(sym::field::field_status_gauge_popup_ptr, 0);
    const float current = static_cast<float>(g.u16(kGaugeCurrent));
    g.wf32(sym::field::field_status_gauge_shown, current);
    gauge_shape(rdram, ctx, gauge_ratio(current, static_cast<float>(g.u16(kGaugeMaximum))));
    call(rdram, ctx, sym::process_goto, process, sym::field::field_status_gauge_build);
}

void field_status_gauge_build(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    for (uint32_t kind : {0x100u, 0x400u, 0x800u, 0x200u}) call(rdram, ctx, sym::kind_slot_spawn, kind);

    GuestFrame frame(ctx, 8);
    const uint32_t count = frame.addr();
    g.w8(count, 0);

    g.w8(kGaugeFirstSpriteIndex, g.u8(count));
    uint32_t failures = gauge_sprite(rdram, ctx, process, count, 0x26, 27, 19, 32, 0, 0);
    const uint32_t first = g.u32(list + 4 * g.u8(kGaugeFirstSpriteIndex));
    g.w16(first + kGaugeObjectFlags, 0x0800);
    call(rdram, ctx, sym::object_set_palette_color, first, 0);

    g.w8(kGaugeBarIndex, g.u8(count));
    GuestCall bar(rdram, ctx);
    bar.a(0, process).a(1, 1).a(2, count).a(3, f32_bits(42.0f)).stackf(4, 35.0f).stack(5, 11);
    failures += bar.call(sym::gauge_object_create).v0();

    g.w8(kGaugeSecondSpriteIndex, g.u8(count));
    failures += gauge_sprite(rdram, ctx, process, count, 0x04, 27, 19, 32, 0, 2);
    g.w16(g.u32(list + 4 * g.u8(kGaugeSecondSpriteIndex)) + kGaugeObjectFlags, 0x0100);

    if ((failures & 0xFF) == 0) {
        call(rdram, ctx, sym::process_goto, process, sym::field::field_status_gauge_update);
        return;
    }
    call(rdram, ctx, sym::process_destroy, process);
    call(rdram, ctx, sym::kind_slot_remove, 0x400);
    call(rdram, ctx, sym::kind_slot_remove, 0x200);
}

void field_status_gauge_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t bar = g.u32(g.a1() + 4 * g.u8(kGaugeBarIndex));
    if (g.u16(kGaugeMaximum) < g.u16(kGaugeCurrent)) g.w16(kGaugeCurrent, g.u16(kGaugeMaximum));

    int16_t ratio;
    if (call(rdram, ctx, sym::battle_flag_get) != 0) {
        if (g.u8(kGaugeBattleSwitch) == 0) return;
        const float shown = gauge_ease(g, static_cast<float>(g.s16(kGaugeBattleCurrent)));
        ratio = gauge_ratio(shown, static_cast<float>(g.s16(kGaugeBattleMaximum)));
        g.w16(kGaugeBattleShown, static_cast<uint32_t>(trunc_to_s32(static_cast<double>(shown) + 0.5)));
    } else {
        const uint32_t current = g.u16(kGaugeCurrent);
        const float shown = gauge_ease(g, static_cast<float>(current));
        ratio = gauge_ratio(shown, static_cast<float>(g.u16(kGaugeMaximum)));
        const uint16_t rounded = gauge_round(static_cast<float>(static_cast<double>(shown) + 0.5));
        if (rounded != current) {
            uint32_t popup = g.u32(sym::field::field_status_gauge_popup_ptr);
            if (popup == 0) {
                popup = call(rdram, ctx, sym::process_create_child, process,
                             sym::field::field_status_gauge_popup_descriptor);
                g.w32(sym::field::field_status_gauge_popup_ptr, popup);
            }
            if (popup != 0) g.w8(popup + kGaugePopupCountdown, kGaugePopupFrames);
        }
    }

    gauge_shape(rdram, ctx, ratio);
    call(rdram, ctx, sym::gauge_color_by_level, static_cast<uint32_t>(static_cast<int32_t>(ratio)), bar);

    if (call(rdram, ctx, sym::battle::gauge_display_allowed) != 0 && g.u8(sym::field::field_status_gauge_flag) != 0) {
        if (g.u8(sym::field::field_status_gauge_window_shown) == 0) {
            gauge_show_all(rdram, ctx, process, 1);
            g.w8(sym::field::field_status_gauge_window_shown, 1);
        }
    } else {
        gauge_show_all(rdram, ctx, process, 0);
        g.w8(sym::field::field_status_gauge_window_shown, 0);
    }
}

void field_status_gauge_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(sym::field::field_status_gauge_flag) == 1) g.w8(process + kGaugeWaitLatch, 1);
    if (g.u8(process + kGaugeWaitLatch) == 0) return;
    if (call(rdram, ctx, sym::resource_load_gated, process, kGaugeResource, 0) == 0) return;
    gauge_show_all(rdram, ctx, process, 1);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_status_gauge_update);
}

void field_status_gauge_popup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (g.u32(process + kGaugeFirstObject) == 0) {
        GuestFrame frame(ctx, 8);
        g.w8(frame.addr(), 0);
        gauge_number(rdram, ctx, process, list, g.u16(kGaugeCurrent), 85);
        gauge_sprite(rdram, ctx, process, frame.addr(), 0x26, 94, 25, 8, 80, 3);
        gauge_number(rdram, ctx, process, list, g.u16(kGaugeMaximum), 124);
        call(rdram, ctx, sym::process_list_objects, process);
    }
    for (uint32_t o = g.u32(process + kGaugeFirstObject); o != 0; o = g.u32(o + kGaugeObjectNext)) {
        g.w8(o + kGaugeObjectVisible, 1);
    }

    const uint16_t rounded = gauge_round(static_cast<double>(g.f32(sym::field::field_status_gauge_shown)) + 0.5);
    call(rdram, ctx, sym::ui_digits_set, list, 0, rounded);
    call(rdram, ctx, sym::ui_digits_set, list, 5, g.u16(kGaugeMaximum));
    if (rounded == g.u16(kGaugeCurrent)) {
        g.w8(process + kGaugePopupCountdown, g.u8(process + kGaugePopupCountdown) - 1);
    }

    const uint32_t countdown = g.u8(process + kGaugePopupCountdown);
    if (countdown >= kGaugePopupFullAlpha || countdown < kGaugePopupFadeBelow) {
        for (uint32_t o = g.u32(process + kGaugeFirstObject); o != 0; o = g.u32(o + kGaugeObjectNext)) {
            const uint32_t alpha = g.u32(o + kGaugeObjectSlot) + kGaugeSlotAlpha;
            if (countdown >= kGaugePopupFullAlpha) {
                g.w8(alpha, 255);
            } else {
                const uint32_t a = g.u8(alpha);
                g.w8(alpha, a > kGaugePopupFadeStep ? a - kGaugePopupFadeStep : 0);
            }
        }
    }
    g.w8(g.u32(list + 4 * 4) + kGaugeObjectVisible, 1);

    if (countdown == 0) {
        g.w32(sym::field::field_status_gauge_popup_ptr, 0);
        call(rdram, ctx, sym::process_destroy, process);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_status_gauge_enable, 0x10),
    QV_FN(field_status_gauge_disable, 0xC),
    QV_FN(field_status_gauge_start, 0xEC),
    QV_FN(field_status_gauge_build, 0x1CC),
    QV_FN(field_status_gauge_update, 0x2E8),
    QV_FN(field_status_gauge_wait, 0x7C),
    QV_FN(field_status_gauge_popup, 0x31C))
// clang-format on

}  // namespace game::field
