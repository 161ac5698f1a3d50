// The boot logo screen: two logos one after the other, each fading in,
// holding and fading out, with an opaque image between them from the first
// logo's hold to the second logo's hold. START skips ahead once the first 20
// frames have passed. Every frame the screen's whole display list is rebuilt
// in its one buffer; when the second logo has faded out the screen's process
// is replaced by the next one.
#include "game/kit.h"
#include "sym/logo.h"
#include "sym/main.h"

namespace game::logo::screen {

namespace {

constexpr uint32_t kPadPressed = sym::pad_record + 0x04;  // u16 of controller 0
constexpr uint32_t kStart = 0x1000;

// The first logo's phases and the second logo's states.
enum FirstPhase : int32_t { kFirstFadeIn = 0, kFirstHold = 1, kFirstFadeOut = 2, kFirstDone = 3 };
enum SecondState : int32_t {
    kSecondWaiting = 0,
    kSecondFadeIn = 1,
    kSecondHold = 2,
    kSecondFadeOut = 3,
    kSecondDone = 4
};

constexpr uint32_t kFirstFadeInStep = 12, kFirstFadeOutStep = 9, kFirstHoldFrames = 169;
constexpr uint32_t kSecondFadeInStep = 3, kSecondFadeOutStep = 12, kSecondHoldFrames = 96;
constexpr uint32_t kOpaqueFrom = 241, kClearBelow = 10;
constexpr uint32_t kEndSound = 1;
constexpr uint32_t kNextFrameTime = 2;

// The display-list buffer that the set-up takes from the heap: 47 commands.
constexpr uint32_t kListBytes = 376, kCommand = 8;
constexpr uint32_t kEndList = 0xDF000000;

// Texture descriptor and placement records of an image.
constexpr uint32_t kDescriptorSize = 12, kPlacementSize = 12;
constexpr uint32_t kLoadTexture = 0x10, kLastPlacement = 0x80;
constexpr uint32_t kCommonCommands = 8, kLoadCommands = 7, kRectangleCommands = 3;

uint32_t list_end(const Guest& g) { return g.u32(sym::logo::logo_dl_buffer) + kListBytes; }

// Whether n more commands fit at the list cursor, leaving room for the
// end-of-list command.
bool room_for(const Guest& g, uint32_t n) {
    const uint32_t buffer = g.u32(sym::logo::logo_dl_buffer), cursor = g.u32(sym::logo::logo_dl_cursor);
    return cursor >= buffer && cursor + kCommand * n + kCommand <= list_end(g);
}

// The state words of one logo.
struct Logo {
    uint32_t visible, alpha, counter, state;
};
constexpr Logo kFirstLogo{sym::logo::logo_a_shown, sym::logo::logo_a_alpha, sym::logo::logo_a_counter,
                          sym::logo::logo_a_phase};
constexpr Logo kSecondLogo{sym::logo::logo_b_shown, sym::logo::logo_b_alpha, sym::logo::logo_b_counter,
                           sym::logo::logo_b_phase};

// A frame of a logo's fade in: the alpha rises by the step (as a byte) and
// becomes opaque from 241 on, when the logo goes on to its hold.
void fade_in(const Guest& g, const Logo& logo, uint32_t step, int32_t hold) {
    g.w32(logo.visible, 1);
    const uint32_t next = (g.u8(logo.alpha) + step) & 0xFF;
    if (next < kOpaqueFrom) {
        g.w8(logo.alpha, next);
    } else {
        g.w8(logo.alpha, 255);
        g.w32(logo.state, static_cast<uint32_t>(hold));
    }
    g.w32(logo.counter, 0);
}

void emit(const Guest& g, uint32_t w0, uint32_t w1) {
    const uint32_t at = g.u32(sym::logo::logo_dl_cursor);
    g.w32(sym::logo::logo_dl_cursor, at + kCommand);
    g.w32(at, w0);
    g.w32(at + 4, w1);
}

}  // namespace

// (process, object list) One frame: START once the skip delay has run out,
// both logos' steps, the display list, and the end of the screen.
void logo_screen_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t pressed = 0;
    const int32_t delay = g.s32(sym::logo::logo_input_lock);
    if (delay != 0) {
        g.w32(sym::logo::logo_input_lock, static_cast<uint32_t>(delay - 1));
    } else {
        pressed = g.u16(kPadPressed);
    }
    if (pressed & kStart) {
        if (g.s32(sym::logo::logo_a_phase) < kFirstDone) {
            g.w32(sym::logo::logo_a_phase, kFirstDone);
            g.w32(sym::logo::logo_b_phase, kSecondHold);
        } else if (g.s32(sym::logo::logo_b_phase) == kSecondFadeIn) {
            g.w32(sym::logo::logo_b_phase, kSecondHold);
        } else if (g.s32(sym::logo::logo_b_phase) == kSecondHold) {
            g.w32(sym::logo::logo_b_phase, kSecondFadeOut);
        }
    }
    call(rdram, ctx, sym::logo::logo_first_step);
    call(rdram, ctx, sym::logo::func_80383D08_12F4D38);
    call(rdram, ctx, sym::logo::logo_build_display_list, 0, g.u32(sym::logo::logo_dl_buffer));
    if (g.u8(sym::logo::logo_done) != 0) {
        call(rdram, ctx, sym::set_frame_time_target, kNextFrameTime);
        call(rdram, ctx, sym::process_replace, process, sym::logo_successor_descriptor);
    }
}

// () Steps the first logo: fade in by 12, hold for 169 frames with the
// between-logos image, fade out by 9, then hand over to the second logo.
void logo_first_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t alpha = g.u8(sym::logo::logo_a_alpha);
    switch (g.s32(sym::logo::logo_a_phase)) {
        case kFirstFadeIn: fade_in(g, kFirstLogo, kFirstFadeInStep, kFirstHold); break;
        case kFirstHold: {
            g.w32(sym::logo::logo_a_shown, 1);
            const int32_t counter = g.s32(sym::logo::logo_a_counter) + 1;
            g.w32(sym::logo::logo_a_counter, static_cast<uint32_t>(counter));
            g.w8(sym::logo::logo_a_alpha, 255);
            g.w32(sym::logo::logo_c_shown, 1);
            if (counter >= static_cast<int32_t>(kFirstHoldFrames)) {
                g.w32(sym::logo::logo_a_phase, kFirstFadeOut);
                g.w32(sym::logo::logo_a_counter, 0);
            }
            break;
        }
        case kFirstFadeOut: {
            g.w32(sym::logo::logo_a_shown, 1);
            g.w32(sym::logo::logo_a_counter, g.u32(sym::logo::logo_a_counter) + 1);
            const uint32_t next = (alpha - kFirstFadeOutStep) & 0xFF;
            if (next >= kClearBelow) {
                g.w8(sym::logo::logo_a_alpha, next);
            } else {
                g.w8(sym::logo::logo_a_alpha, 0);
                g.w32(sym::logo::logo_a_phase, kFirstDone);
                g.w32(sym::logo::logo_b_phase, kSecondFadeIn);
            }
            break;
        }
        default: g.w32(sym::logo::logo_a_shown, 0); break;
    }
}

// () Steps the second logo: fade in by 3, hold for 97 frames (the
// between-logos image goes), fade out by 12, then the screen is done.
void func_80383D08_12F4D38(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t alpha = g.u8(sym::logo::logo_b_alpha);
    switch (g.u32(sym::logo::logo_b_phase)) {
        case kSecondWaiting: g.w32(sym::logo::logo_b_shown, 0); break;
        case kSecondFadeIn: fade_in(g, kSecondLogo, kSecondFadeInStep, kSecondHold); break;
        case kSecondHold: {
            g.w32(sym::logo::logo_b_shown, 1);
            g.w8(sym::logo::logo_b_alpha, 255);
            const int32_t counter = g.s32(sym::logo::logo_b_counter) + 1;
            g.w32(sym::logo::logo_b_counter, static_cast<uint32_t>(counter));
            g.w32(sym::logo::logo_c_shown, 0);
            if (counter > static_cast<int32_t>(kSecondHoldFrames)) g.w32(sym::logo::logo_b_phase, kSecondFadeOut);
            break;
        }
        case kSecondFadeOut: {
            g.w32(sym::logo::logo_b_shown, 1);
            const uint32_t next = (alpha - kSecondFadeOutStep) & 0xFF;
            if (next < kClearBelow) {
                g.w8(sym::logo::logo_b_alpha, 0);
                g.w32(sym::logo::logo_b_phase, kSecondDone);
            } else {
                g.w8(sym::logo::logo_b_alpha, next);
            }
            g.w32(sym::logo::logo_b_counter, 0);
            break;
        }
        case kSecondDone:
            g.w8(sym::logo::logo_done, 1);
            call(rdram, ctx, sym::sound_play, kEndSound);
            break;
        default: break;  // the screen then never ends by itself
    }
}

// (unused, buffer) -> the address behind the end command. Writes the whole
// list: the between-logos image, the first and the second logo as far as each
// is visible, then the end of the list.
void logo_build_display_list(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t buffer = g.a1();
    g.w32(sym::logo::logo_dl_cursor, buffer);
    struct Image {
        uint32_t visible, textures, palette, placements, alpha;
    };
    const Image images[] = {
        {sym::logo::logo_c_shown, sym::logo::logo_between_textures, sym::logo::logo_between_palette,
         sym::logo::logo_between_placements, 0},
        {sym::logo::logo_a_shown, sym::logo::logo_first_textures, sym::logo::logo_first_palette,
         sym::logo::logo_first_placements, sym::logo::logo_a_alpha},
        {sym::logo::logo_b_shown, sym::logo::logo_second_textures, sym::logo::logo_second_palette,
         sym::logo::logo_second_placements, sym::logo::logo_b_alpha},
    };
    for (const Image& image : images) {
        if (g.s32(image.visible) != 1) continue;
        const uint32_t alpha = image.alpha == 0 ? 255 : g.u8(image.alpha);
        call(rdram, ctx, sym::logo::logo_draw_image, image.textures, image.palette, image.placements, alpha);
    }
    const uint32_t cursor = g.u32(sym::logo::logo_dl_cursor);
    if (cursor >= buffer && cursor + kCommand <= buffer + kListBytes) emit(g, kEndList, 0);
    g.ret(g.u32(sym::logo::logo_dl_cursor));
}

// (texture descriptors, palette, placements, alpha) Appends one image at the
// list cursor: the common set-up with the palette, then per placement an
// optional texture load and its textured rectangle. A command group that
// would not fit in the list buffer ends the image there.
void logo_draw_image(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t descriptor = g.a0();
    const uint32_t palette = g.a1(), alpha = g.a3() & 0xFF;
    uint32_t placement = g.a2();
    const bool expanded = call(rdram, ctx, sym::memory_is_expanded) != 0;
    const uint32_t step = expanded ? 0x200 : 0x400;

    // The set-up goes in only with the first placement's commands.
    const uint32_t first_group = ((g.u8(placement) & kLoadTexture) ? kLoadCommands : 0) + kRectangleCommands;
    if (!room_for(g, kCommonCommands + first_group)) return;
    emit(g, 0xDE000000, sym::logo::logo_setup_dl);
    emit(g, 0xFA000000, 0xFFFFFF00 | alpha);
    emit(g, 0xFD100000, palette);
    emit(g, 0xE8000000, 0);
    emit(g, 0xF5000100, 0x07000000);
    emit(g, 0xE6000000, 0);
    emit(g, 0xF0000000, 0x073FC000);
    emit(g, 0xE7000000, 0);

    for (;;) {
        const uint32_t flags = g.u8(placement);
        const bool load = (flags & kLoadTexture) != 0;
        if (!room_for(g, (load ? kLoadCommands : 0) + kRectangleCommands)) return;
        if (load) {
            const uint32_t w = g.u16(descriptor), h = g.u16(descriptor + 2), texels = g.u32(descriptor + 8);
            const int32_t texels_less_one = static_cast<int32_t>(((w * h + 1) >> 1) - 1);
            const uint32_t lrs = static_cast<uint32_t>(texels_less_one < 0x7FF ? texels_less_one : 0x7FF) & 0xFFF;
            const uint32_t words = w >> 3;
            const uint32_t dxt = (words == 0 ? 0x800 : (0x7FF + words) / words) & 0xFFF;
            emit(g, 0xFD500000, texels);
            emit(g, 0xF5500000, 0x07064190);
            emit(g, 0xE6000000, 0);
            emit(g, 0xF3000000, 0x07000000 | lrs << 12 | dxt);
            emit(g, 0xE7000000, 0);
            emit(g, 0xF5480000 | (((w + 7) >> 3) & 0x1FF) << 9, 0x00064190);
            emit(g, 0xF2000000, (((w - 1) * 4) & 0xFFF) << 12 | (((h - 1) * 4) & 0xFFF));
            descriptor += kDescriptorSize;
        }
        const int32_t x = g.s16(placement + 4), y = g.s16(placement + 6);
        const int32_t width = g.u8(placement + 1), height = g.u8(placement + 2);
        const uint32_t scale = expanded ? 2 : 1;
        const uint32_t xl = static_cast<uint32_t>(x * 4) * scale, yl = static_cast<uint32_t>(y * 4) * scale;
        const uint32_t xh = static_cast<uint32_t>((x + width) * 4) * scale;
        const uint32_t yh = static_cast<uint32_t>((y + height) * 4) * scale;
        emit(g, 0xE4000000 | (xh & 0xFFF) << 12 | (yh & 0xFFF), (xl & 0xFFF) << 12 | (yl & 0xFFF));
        emit(g, 0xE1000000, static_cast<uint32_t>(g.u16(placement + 8)) << 16 | g.u16(placement + 10));
        emit(g, 0xF1000000, step << 16 | step);
        if (flags & kLastPlacement) return;
        placement += kPlacementSize;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_55,
    QV_FN(logo_screen_frame, 0xF8),
    QV_FN(logo_first_step, 0x13C),
    QV_FN(func_80383D08_12F4D38, 0x14C),
    QV_FN(logo_build_display_list, 0xE0),
    QV_FN(logo_draw_image, 0x42C))
// clang-format on

}  // namespace game::logo::screen
