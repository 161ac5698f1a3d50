// The text strip (display-object type 9): a line of pre-rendered text drawn as
// texture rectangles, one per entry, with fades, blinks, pulses, pauses,
// events and scrolling.
#include "boot/gfx/gfx.h"
#include "sym/main.h"

namespace game::boot {

namespace text_strip_detail {

// text_strip_record fields.
inline constexpr uint32_t kX = 0x00, kY = 0x02;  // s16
inline constexpr uint32_t kRowsScrolled = 0x04;  // u8
inline constexpr uint32_t kScrollAcc = 0x06;     // u16
inline constexpr uint32_t kPause = 0x08;         // u16
inline constexpr uint32_t kFrame = 0x0A;         // u8
inline constexpr uint32_t kPlane = 0x0B;         // u8
inline constexpr uint32_t kSource = 0x0C;
inline constexpr uint32_t kStrip = 0x10;
inline constexpr uint32_t kEffect = 0x14;
inline constexpr uint32_t kEntries = 0x18;

// text_strip_effect fields.
inline constexpr uint32_t kHeldRows = 0x00;    // u8
inline constexpr uint32_t kRowLimit = 0x02;    // u8
inline constexpr uint32_t kScrollMode = 0x03;  // u8
inline constexpr uint32_t kSpeed = 0x04;       // u16
inline constexpr uint32_t kFadeDelay = 0x06;   // u16
inline constexpr uint32_t kFadeStep = 0x08;    // u16

// text_strip_entry fields (8 bytes; 0xFF first byte ends the list).
inline constexpr uint32_t kWidth = 0, kFlags = 1, kAlpha = 2, kPass = 3, kAdvance = 4, kEntryPause = 5, kBlink = 6,
                          kPulse = 7;

// text_event_code: u16 in the game state.
inline constexpr uint32_t kTextEventCode = sym::game_state + 0x350;

uint32_t plane_mask(const Guest& g, uint32_t k) { return g.u32(sym::strip_plane_masks + 4 * (k & 1)); }

void copy_bytes(const Guest& g, uint32_t dst, uint32_t src, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) g.w8(dst + i, g.u8(src + i));
}

void scroll(const Guest& g, uint32_t rec, uint32_t eff) {
    const uint32_t mode = g.u8(eff + kScrollMode);
    if (mode != 1 && mode != 2) return;
    g.w16(rec + kScrollAcc, g.u16(rec + kScrollAcc) + g.u16(eff + kSpeed));
    while (g.u8(rec + kRowsScrolled) < static_cast<uint32_t>(g.u16(rec + kScrollAcc) >> 4)) {
        const uint32_t row = g.u8(rec + kRowsScrolled);
        if (row == g.u8(eff + kRowLimit)) {
            g.w8(eff + kScrollMode, 0);
            g.w8(eff + kRowLimit, 0);
            g.w8(rec + kRowsScrolled, 0);
            g.w16(rec + kScrollAcc, 0);
            if (mode == 1) {
                copy_bytes(g, g.u32(rec + kEntries), sym::strip_entry_template, 8);
                copy_bytes(g, eff, sym::strip_effect_template, 10);
            }
            return;
        }
        if (mode == 1) {
            const uint32_t src = g.u32(rec + kSource) + 128 * row;
            const uint32_t keep = plane_mask(g, g.u8(rec + kPlane) + 1);
            for (uint32_t w = 0; w < 32; w++) g.w32(src + 4 * w, g.u32(src + 4 * w) & keep);
        }
        g.w16(rec + kY, g.u16(rec + kY) - 1);
        g.w8(rec + kRowsScrolled, row + 1);
    }
}

void fade(const Guest& g, uint32_t rec, uint32_t eff) {
    const uint32_t delay = g.u16(eff + kFadeDelay);
    if (delay != 0) {
        g.w16(eff + kFadeDelay, delay - 1);
        return;
    }
    const uint32_t step = g.u16(eff + kFadeStep);
    if (step == 0) return;
    bool any_below = false, any_entry = false;
    for (uint32_t e = g.u32(rec + kEntries); g.u8(e + kWidth) != 0xFF; e += 8) {
        any_entry = true;
        const uint32_t alpha = g.u8(e + kAlpha);
        if (alpha < 255) any_below = true;
        g.w8(e + kAlpha, alpha + step < 255 ? alpha + step : 255);
    }
    if (!any_below && any_entry) g.w16(eff + kFadeStep, 0);
}

void rebuild_strip(const Guest& g, uint32_t rec) {
    const uint32_t half = g.u16(sym::frame_parity) & 1;
    const uint32_t dst = g.u32(rec + kStrip) + 1792 * half;
    const uint32_t src = g.u32(rec + kSource);
    const uint32_t k = g.u8(rec + kPlane);
    const uint32_t held = g.u8(g.u32(rec + kEffect) + kHeldRows);
    const uint32_t keep = plane_mask(g, k + 1), take = plane_mask(g, k);
    for (uint32_t r = 0; r < 13; r++) {
        for (uint32_t w = 0; w < 32; w++) {
            const uint32_t i = 32 * r + w;
            uint32_t v = g.u32(dst + 4 * i) & keep;
            if (((held + r) & 0xFF) < 13) v |= g.u32(src + 4 * i) & take;
            g.w32(dst + 4 * i, v);
        }
    }
    for (uint32_t b = 1664; b < 1792; b += 4) g.w32(dst + b, 0);
}

}  // namespace text_strip_detail

// Types 9 and 10: the object starts hidden; its owner shows it.
void text_object_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(g.a0() + display_object::shown, 0);
}

void text_strip_draw(uint8_t* rdram, MipsContext* ctx) {
    namespace d = text_strip_detail;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    if (g.u8(object + display_object::shown) == 0) return;
    const uint32_t rec = g.u32(object + display_object::model);
    const uint32_t eff = g.u32(rec + d::kEffect);
    const uint32_t entries = g.u32(rec + d::kEntries);
    const bool expanded = call(rdram, ctx, sym::memory_is_expanded) != 0;

    gfx::DlWriter dl(g);
    dl.pipe_sync();
    dl.cmd(0xE3000A01, 0x00000000);
    dl.cmd(0xE3000800, 0x00000000);
    dl.cmd(0xE3000F00, 0x00000000);
    dl.cmd(0xE3001001, 0x00008000);
    dl.cmd(0xE3000D01, 0x00000000);
    dl.cmd(0xE3000C00, 0x00000000);
    dl.cmd(0xE3001201, 0x00000000);
    dl.cmd(0xE3001402, 0x00000C00);
    dl.cmd(0xE2001E01, 0x00000000);

    d::scroll(g, rec, eff);
    d::fade(g, rec, eff);
    d::rebuild_strip(g, rec);

    const uint32_t half = g.u16(sym::frame_parity) & 1;
    dl.cmd(0xFD500000, g.u32(rec + d::kStrip) + 1792 * half);
    dl.cmd(0xF5500000, 0x07040100);
    dl.load_sync();
    dl.cmd(0xF3000000, 0x073FF080);
    dl.pipe_sync();
    dl.cmd(0xF5402000, 0x00040100);
    dl.cmd(0xF2000000, 0x003FC03C);

    const int32_t scale = expanded ? 2 : 1;
    const int32_t step = expanded ? 0x200 : 0x400;  // s5.10
    const uint32_t frame = g.u8(rec + d::kFrame);
    for (uint32_t p = 0; p < 7; p++) {
        int16_t x = g.s16(rec + d::kX);
        const int16_t y = g.s16(rec + d::kY);
        uint32_t s = 0;
        bool stop = false;
        uint32_t timer = g.u16(rec + d::kPause);
        for (uint32_t e = entries; g.u8(e + d::kWidth) != 0xFF; e += 8) {
            bool hidden = false;
            const uint32_t pause = g.u8(e + d::kEntryPause);
            if (timer == 0 && pause != 0) {
                g.w16(rec + d::kPause, pause);
                g.w8(e + d::kEntryPause, 0);
            } else if (timer != 0 && pause != 0) {
                hidden = true;
                stop = true;
            }
            if (const uint32_t period = g.u8(e + d::kBlink); period != 0 && ((frame / period) & 1)) hidden = true;
            if (const uint32_t period = g.u8(e + d::kPulse); period != 0) {
                if (g.u16(eff + d::kFadeStep) != 0) hidden = true;
                const uint32_t pulse_step = 255 / period;
                const uint32_t alpha = g.u8(e + d::kAlpha);
                if (((frame / period) & 1) == 0) {
                    if (alpha + pulse_step < 256) g.w8(e + d::kAlpha, alpha + pulse_step);
                } else if (static_cast<int32_t>(alpha) - static_cast<int32_t>(pulse_step) >= 0) {
                    g.w8(e + d::kAlpha, alpha - pulse_step);
                }
            }
            if (p != g.u8(e + d::kPass)) hidden = true;

            if (!hidden) {
                dl.cmd(0xFA000000, g.u8(e + d::kAlpha));
                dl.cmd(0xFCFFB3FF, 0xFF64FE7F);
                dl.cmd(0xE200001C, 0x00504240);
                dl.cmd(0xF9000000, 0x00000001);
                dl.cmd(0xFD100000, sym::strip_palettes + 32 * (2 * p + g.u8(rec + d::kPlane)));
                dl.tile_sync();
                dl.cmd(0xF5000100, 0x07000000);
                dl.load_sync();
                dl.cmd(0xF0000000, 0x0703C000);
                dl.pipe_sync();
                const int32_t width = g.u8(e + d::kWidth);
                const auto ulx = static_cast<int16_t>(4 * x * scale), uly = static_cast<int16_t>(4 * y * scale);
                const auto lrx = static_cast<int16_t>(4 * (x + width) * scale);
                const auto lry = static_cast<int16_t>(4 * (y + 14) * scale);
                gfx::texture_rectangle(dl, ulx, uly, lrx, lry,
                                       static_cast<int32_t>(32 * s) - gfx::clip_correction(ulx, step),
                                       -gfx::clip_correction(uly, step), step, step);

                uint32_t f = g.u8(e + d::kFlags);
                if (f & 0x0F) {
                    f &= 0xF0;
                    g.w8(e + d::kFlags, f);
                }
                if (f & 0x70) {
                    g.w16(d::kTextEventCode, f & 0x70);
                    g.w8(e + d::kFlags, (f & 0x0F) | 0x80);
                }
                if ((g.u8(e + d::kFlags) & 0xF0) == 0x80 && g.u16(rec + d::kPause) == 0) {
                    g.w16(d::kTextEventCode, 0);
                    g.w8(e + d::kFlags, g.u8(e + d::kFlags) & 0x0F);
                }
            }

            const uint32_t advance = g.u8(e + d::kAdvance);
            s += advance;
            x = static_cast<int16_t>(x + advance);
            timer = g.u16(rec + d::kPause);
            if (stop) break;
        }
    }
    const uint32_t pause = g.u16(rec + d::kPause);
    if (pause != 0) g.w16(rec + d::kPause, pause - 1);
    g.w8(rec + d::kFrame, frame + 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_SHARED(text_object_init, 0xC, text_object_init),
    QV_FN(text_strip_draw, 0xDF0),
    QV_SHARED(func_8000A060_AC60, 0xC, text_object_init))
// clang-format on

}  // namespace game::boot
