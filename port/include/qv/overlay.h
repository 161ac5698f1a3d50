// The overlay: the port's own pictures, menus and texts drawn over the game
// picture by the renderer's present thread, without touching the game's
// display lists.
//
// Three things are drawn:
// - one full-screen image (the logo pictures), loaded from a file on request,
//   letter-boxed over a black or white background, with its own alpha, a
//   brightness (darkening) value, a timed fade-out and a timed white flash;
// - an OverlayDrawList: rectangles, game-font texts and TrueType texts in a
//   320 x 240 space, built whole by the port's menus and published whole;
// - screen-wide services: a blackout cover, a hold deadline, the draw hook's
//   frame counter, the visible width in overlay units, and two readouts.
//
// Overlay space: 320 x 240 units, y down. One unit is H / 240 output pixels in
// both directions and the space is centred horizontally, so (x, y) lands on
// pixel ((x - 160) * H / 240 + W / 2, y * H / 240) of a W x H output. Points
// outside 0..320 reach the side bars of wide outputs.
//
// Colours are u32 RGBA8 values with red in the lowest byte: 0xFF000000 is
// opaque black, (a << 24) | 0xFFFFFF white with alpha a.
//
// Every function may be called from any thread: they only set state that the
// draw hook reads on its next frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace prism {
class RenderInterface;
class RenderDevice;
class RenderCommandList;
class RenderFramebuffer;
}  // namespace prism

namespace qv {

// A filled rectangle: top-left corner and size in overlay units.
struct OverlayRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    uint32_t colour = 0xFF000000u;
};

// A text in the game font. (x, y) is the top-left corner of the first glyph
// cell; scale_x and scale_y are overlay units per font pixel. The colour's
// alpha also gives the shadows' alpha.
struct OverlayText {
    float x = 0.0f;
    float y = 0.0f;
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
    std::string text;   // UTF-8
    uint32_t font = 0;  // game-font kind: 0 8x8 with composed accents, 1 8x12 proportional,
                        // 2 12x13 capitals, 3 10x10
};

// A text in the TrueType font. (x, y) is the pen start; scale is overlay units
// per atlas pixel (also vertically when scale_y is not positive); tracking is
// added after every glyph and space_extra after every space on top of it.
struct OverlayTtfText {
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    float scale_y = 0.0f;
    float tracking = 0.0f;
    float space_extra = 0.0f;
    uint32_t colour = 0xFFFFFFFFu;
    std::string text;  // UTF-8
};

// What the port's menus draw. A publisher fills a local list and publishes it
// whole; a list whose `active` is false draws nothing, whatever it holds.
struct OverlayDrawList {
    bool active = false;
    std::vector<OverlayRect> rects;
    std::vector<OverlayText> texts;
    std::vector<OverlayTtfText> ttf_texts;

    // Moves this list into the shared list (the previous one is destroyed);
    // this list is left empty. Publishing an empty, inactive list clears the
    // overlay.
    void publish();
};

// Fades the texts of the shared list out over `ms` and then clears the list;
// ms <= 0 does nothing. Rectangles keep their colours while it runs.
void overlay_fade_out_list(int ms);

// Image requests. The image is loaded by the draw hook at the start of its
// next frame. Preloading loads without showing; showing an image that is
// already loaded shows it on the next frame without reading the file again.
void overlay_preload_image(const std::string& path, bool black_background);
void overlay_show_image(const std::string& path, bool black_background);
// Both clamped to 0..255; 255 - brightness is the alpha of a black cover over
// the image.
void overlay_set_image_alpha(int alpha, int brightness);
// ms > 0: darkens the image from its current brightness over ms and then
// hides it; ms <= 0 stops any fade and hides the image at once. A hidden image
// stays loaded.
void overlay_fade_out_image(int ms);
// A white flash over the image fading out over max(ms, 1).
void overlay_flash(int ms);

// A full-screen opaque black cover drawn last, for at most 30 s after it was
// turned on.
void overlay_set_blackout(bool on);
// Hold deadline: steady-clock milliseconds now + ms; the remaining time is 0
// once it has passed.
void overlay_hold_for(uint32_t ms);
uint32_t overlay_hold_remaining_ms();

// False only when QV_OVERLAY is set and starts with "0".
bool overlay_enabled();
// Runs of the draw hook so far.
uint64_t overlay_frame_count();
// The visible output width in overlay units (W * 240 / H), 320 until the
// first frame is drawn.
float overlay_virtual_width();

// The two readouts at the top left: the frame rate, and "idx=" with a number
// on the line below. The renderer context's screen update calls both every
// time with the values to show.
void overlay_set_fps_readout(bool on, int value);
void overlay_set_index_readout(bool on, int value);

// Milliseconds of the steady clock since the first call.
uint64_t overlay_now_ms();

// Reads QV_OVERLAY and hands the three render hooks to the renderer. Called
// by the port's renderer context before the renderer's set-up.
void register_overlay_render_hooks();

// The render hooks themselves (see overlay/render.h for what they draw).
void overlay_render_init(prism::RenderInterface* render_interface, prism::RenderDevice* device);
void overlay_render_draw(prism::RenderCommandList* command_list, prism::RenderFramebuffer* framebuffer);
void overlay_render_deinit();

}  // namespace qv
