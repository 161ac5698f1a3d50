// The overlay's process-wide state as the draw hook steps it: the pending
// image load, the fades, the flash and the blackout, and the shared list's
// copy. The render hooks call these once per frame; tests call them to step
// the state without a GPU.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qv/overlay.h"

namespace qv {

// Makes the image's texture from decoded RGBA pixels (width * height * 4
// bytes, rows top down); false when it could not be made.
using OverlayTextureMaker = std::function<bool(int width, int height, const uint8_t* rgba)>;

// When a load is pending: reads and decodes the requested file and hands its
// pixels to `make_texture`; on success the image counts as loaded (and
// visible when it was asked to be shown). Logs an open failure.
void overlay_run_pending_image_load(const OverlayTextureMaker& make_texture);

// The image fade step: darkens, and at its end hides the image and restores
// the brightness.
void overlay_step_image_fade();
// A deep copy of the shared list, taken under the overlay mutex.
OverlayDrawList overlay_copy_shared_list();
// The list fade step on the frame's copy: scales the texts' alphas; at its
// end empties the copy and clears the shared list.
void overlay_step_list_fade(OverlayDrawList& copy);
// The flash's alpha now (0 when none runs).
int overlay_flash_alpha();
// True while the blackout is on and less than 30 s old.
bool overlay_blackout_live();
// Adds one to the frame counter.
void overlay_count_frame();
void overlay_store_virtual_width(float width);
// Reads QV_OVERLAY into the enabled flag.
void overlay_read_enabled_switch();

// What the draw hook reads of the image and the readouts.
struct OverlayImageView {
    bool loaded = false;
    bool visible = false;
    bool black_background = false;
    int width = 0;
    int height = 0;
    int alpha = 255;
    int brightness = 255;
};
OverlayImageView overlay_image_view();
// Forgets the loaded image (its texture is gone).
void overlay_forget_image();

struct OverlayReadouts {
    bool fps_on = false;
    int fps_value = 0;
    bool index_on = false;
    int index_value = 0;
};
OverlayReadouts overlay_readouts();

// Everything the requests set, for tests.
struct OverlayRequestView {
    std::string requested_path;
    std::string loaded_path;
    bool load_pending = false;
    bool loading = false;
    bool show_when_loaded = false;
    bool requested_black_background = false;
    int image_fade_ms = 0;
    int list_fade_ms = 0;
    int flash_ms = 0;
    bool blackout_on = false;
    uint64_t blackout_start = 0;
};
OverlayRequestView overlay_request_view();

// Replaces the steady clock of overlay_now_ms and of the hold deadline (null:
// the real clock), and puts the whole state back to its start values.
void overlay_set_clock_for_tests(uint64_t (*now_ms)());
void overlay_reset_for_tests();

}  // namespace qv
