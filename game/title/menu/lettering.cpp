// The title lettering and the title screen's small animating processes: the
// delayed fade-ins of two object groups, the lettering's flash, glow, slide and
// final layout, a frame counter, a colour-pulsing backdrop, three drifting
// objects, and the fader whose alpha makes the screen fade.
#include "menu.h"

namespace game::title::menu {

namespace {

// The lettering: group A is 12 objects in a 4 x 3 grid, group B 9 in one row;
// group C is 5 further objects.
constexpr uint32_t kGroupA = 12, kGroupB = 9, kGroupC = 5;
constexpr uint32_t kGridColumns = 4;
constexpr uint32_t kTopLimit = 20;
constexpr uint32_t kPhaseReset = 6144;

// The display objects of a group, following the next-of-same-process link.
template <typename Fn>
void each_object(const Guest& g, uint32_t first, uint32_t count, Fn fn) {
    uint32_t object = first;
    for (uint32_t i = 0; i < count; i++) {
        fn(i, object);
        object = g.u32(object + kNextObject);
    }
}

// A colour pulse on a group: the first object steps the channel's phase, the
// others take the phase it reached.
void pulse_group(uint8_t* rdram, MipsContext* ctx, uint32_t first, uint32_t count, uint32_t step, uint32_t channel,
                 const uint32_t (&entries)[4]) {
    Guest g(rdram, ctx);
    each_object(g, first, count, [&](uint32_t i, uint32_t object) {
        GuestCall c(rdram, ctx);
        c.a(0, object).a(1, i == 0 ? step : 0).a(2, channel).a(3, entries[0]);
        c.a(4, entries[1]).a(5, entries[2]).a(6, entries[3]).call(sym::object_pulse_palette_colors);
    });
}

// Counts the delay in the process timer, then raises the group's alpha by 3
// per frame up to 255.
void group_fade_in(uint8_t* rdram, MipsContext* ctx, uint32_t head, uint32_t delay, uint32_t count) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = g.u16(process + kTimer);
    if (t <= delay) {
        g.w16(process + kTimer, t + 1);
        return;
    }
    const uint32_t first = g.u32(head);
    const uint32_t alpha = g.u8(slot_record(g, first) + kSlotAlpha);
    call(rdram, ctx, sym::title::sprite_alpha_set_chain, first, alpha < 253 ? alpha + 3 : 255, count);
}

// One step of the fader's alpha by its step byte; answers whether the alpha
// left 0..255 and was clamped.
bool fader_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t first = g.u32(g.a1());
    const uint32_t step = static_cast<uint32_t>(static_cast<int32_t>(g.s8(g.a0() + kStep)));
    return call(rdram, ctx, sym::title::sprite_alpha_step, first, step) != 0;
}

}  // namespace

// (process, objects) Group C fades in after 50 frames.
void title_group_c_fade_in(uint8_t* rdram, MipsContext* ctx) {
    group_fade_in(rdram, ctx, sym::title::title_sprite_row_first, 50, kGroupC);
}

// (process, objects) Group B fades in after 180 frames.
void title_group_b_fade_in(uint8_t* rdram, MipsContext* ctx) {
    group_fade_in(rdram, ctx, sym::title::title_sprite_band_first, 180, kGroupB);
}

// (lettering process, objects) The lettering's first 16 frames: group B pulses
// fast, group A fades in by 16 a frame.
void title_logo_flash(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    pulse_group(rdram, ctx, g.u32(sym::title::title_sprite_band_first), kGroupB, 256, 0, {13, 1, 13, 1});
    call(rdram, ctx, sym::title::sprite_alpha_step_chain, g.u32(sym::title::title_sprite_grid_first), kGroupA, 16);
    const uint32_t t = g.u16(process + kTimer);
    g.w16(process + kTimer, t + 1);
    if (t < 15) return;
    g.w16(process + kTimer, 0);
    call(rdram, ctx, sym::pulse_phases_set, kPhaseReset);
    go(rdram, ctx, process, sym::title::title_logo_glow);
}

// (lettering process, objects) 32 frames of a slower glow on both groups, then
// the lettering keeps its last colours.
void title_logo_glow(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    pulse_group(rdram, ctx, g.u32(sym::title::title_sprite_band_first), kGroupB, 128, 0, {1, 29, 1, 30});
    pulse_group(rdram, ctx, g.u32(sym::title::title_sprite_grid_first), kGroupA, 128, 1, {1, 31, 31, 13});
    const uint32_t t = g.u16(process + kTimer);
    g.w16(process + kTimer, t + 1);
    if (t >= 31) go(rdram, ctx, process, sym::title::func_801C27D0_11BC2A0);
}

// (lettering process, objects) The lettering slides up by 4 a frame until its
// top reaches 20, then is laid out.
void title_logo_slide_up(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t grid = g.u32(sym::title::title_sprite_grid_first);
    const int32_t y = g.s16(slot_record(g, grid) + kSlotY);
    int32_t top = y - 4;
    if (y <= static_cast<int32_t>(kTopLimit)) {
        top = kTopLimit;
        go(rdram, ctx, process, sym::title::title_logo_layout);
    }
    each_object(g, grid, kGroupA, [&](uint32_t i, uint32_t object) {
        g.w16(slot_record(g, object) + kSlotY, top + 32 * (i / kGridColumns));
    });
    each_object(g, g.u32(sym::title::title_sprite_band_first), kGroupB,
                [&](uint32_t, uint32_t object) { g.w16(slot_record(g, object) + kSlotY, top + 16); });
}

// (lettering process, objects) The lettering's resting place and colours.
void title_logo_layout(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t grid = g.u32(sym::title::title_sprite_grid_first);
    const uint32_t band = g.u32(sym::title::title_sprite_band_first);
    each_object(g, grid, kGroupA, [&](uint32_t i, uint32_t object) {
        const uint32_t rec = slot_record(g, object);
        g.w16(rec + kSlotX, 24 + 64 * (i % kGridColumns));
        g.w16(rec + kSlotY, 20 + 32 * (i / kGridColumns));
    });
    each_object(g, band, kGroupB, [&](uint32_t i, uint32_t object) {
        const uint32_t rec = slot_record(g, object);
        g.w16(rec + kSlotX, 24 + 32 * i);
        g.w16(rec + kSlotY, 36);
    });
    each_object(g, band, kGroupB,
                [&](uint32_t, uint32_t object) { call(rdram, ctx, sym::object_set_palette_colors, object, 29, 30); });
    each_object(g, grid, kGroupA,
                [&](uint32_t, uint32_t object) { call(rdram, ctx, sym::object_set_palette_colors, object, 31, 13); });
    go(rdram, ctx, process, sym::title::func_801C2A38_11BC508);
}

// (process, objects) Every third frame the third object shows its next image
// frame.
void title_object_frame_tick(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = (g.u16(process + kTimer) + 1) & 0xFFFF;
    g.w16(process + kTimer, t);
    if (t % 3 != 0) return;
    const uint32_t frame = slot_record(g, g.u32(g.a1() + 4 * 2)) + 77;
    g.w8(frame, g.u8(frame) + 1);
}

// (process, objects) The backdrop: object 0 pulses its colours, objects 1 to 6
// their alpha on three channels.
void title_backdrop_pulse(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t objects = g.a1();
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(objects)).a(1, 416).a(2, 0).a(3, 3).a(4, 33).a(5, 34).a(6, 34).call(sym::object_pulse_palette_colors);
    struct Pulse {
        uint32_t step, channel;
    };
    const Pulse pulses[] = {{192, 1}, {160, 2}, {0, 2}, {128, 3}, {0, 3}, {0, 3}};
    for (uint32_t i = 0; i < 6; i++) {
        call(rdram, ctx, sym::object_pulse_alpha, g.u32(objects + 4 * (1 + i)), pulses[i].step, pulses[i].channel);
    }
}

// (process, objects) Three objects drift right by 0.625 a frame, wrapping from
// 170 back to -310, each turning by 16 a frame.
void title_backdrop_drift(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t objects = g.a1();
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t rec = slot_record(g, g.u32(objects + 4 * i));
        float x = g.f32(rec + 8) + 0.625f;
        if (x >= 170.0f) x = -310.0f;
        g.wf32(rec + 8, x);
        g.w16(rec + 18, static_cast<uint32_t>(trunc_to_s32(static_cast<float>(g.s16(rec + 18)) + 16.0f)));
    }
}

// (fader, objects) The fader moves towards its end; state 2 once it is there.
void title_fader_fade_in(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::title::D_801CC8CC, fader_step(rdram, ctx) ? kFaderDone : kFaderMoving);
}

// (fader, objects) The fader moves back; at the other end it is gone.
void title_fader_fade_out(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!fader_step(rdram, ctx)) {
        g.w8(sym::title::D_801CC8CC, kFaderMoving);
        return;
    }
    g.w8(sym::title::D_801CC8CC, kFaderGone);
    g.w32(sym::title::title_veil_process, 0);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_group_c_fade_in, 0x74),
    QV_FN(title_group_b_fade_in, 0x74),
    QV_FN(title_logo_flash, 0xF8),
    QV_FN(title_logo_glow, 0x14C),
    QV_SHARED(func_801C27D0_11BC2A0, 0xC, parking_handler),
    QV_FN(title_logo_slide_up, 0x108),
    QV_FN(title_logo_layout, 0x154),
    QV_SHARED(func_801C2A38_11BC508, 0xC, parking_handler),
    QV_FN(title_object_frame_tick, 0x40),
    QV_FN(title_backdrop_pulse, 0xB4),
    QV_FN(title_backdrop_drift, 0xAC),
    QV_FN(title_fader_fade_in, 0x48),
    QV_FN(title_fader_fade_out, 0x5C))
// clang-format on

}  // namespace game::title::menu
