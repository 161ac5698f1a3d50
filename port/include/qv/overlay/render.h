// The overlay's frame on the CPU side: its vertices and indices, the quads of
// the image, the draw list, the texts and the readouts, and the transforms the
// draw hook pushes. The draw hook builds one OverlayFrame per presented frame
// and records it; nothing here touches the GPU.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "qv/font.h"
#include "qv/overlay.h"

namespace prism {
class RenderTexture;
class RenderDescriptorSet;
}  // namespace prism

namespace qv {

// One vertex: position, colour (RGBA8, red in the low byte) and texture
// coordinate; stride 20.
struct OverlayVertex {
    float x;
    float y;
    uint32_t colour;
    float u;
    float v;
};
static_assert(sizeof(OverlayVertex) == 20);

constexpr uint32_t kOverlayMaxVertices = 4096;
constexpr uint32_t kOverlayMaxIndices = 6144;

// The frame's vertices and indices, reserved at their full capacity.
struct OverlayGeometry {
    OverlayGeometry();
    std::vector<OverlayVertex> vertices;
    std::vector<uint32_t> indices;
    uint32_t index_count() const { return static_cast<uint32_t>(indices.size()); }
};

// Appends one quad (4 vertices, 6 indices). A quad that would take the frame
// past kOverlayMaxVertices is dropped.
void overlay_add_quad(OverlayGeometry& g, float x, float y, float w, float h, uint32_t colour, float u_left,
                      float v_top, float u_right, float v_bottom);
// An untextured quad: every corner samples the centre of the white texture.
void overlay_add_plain_quad(OverlayGeometry& g, float x, float y, float w, float h, uint32_t colour);

// A run of indices drawn with one texture.
struct OverlayRange {
    uint32_t first = 0;
    uint32_t count = 0;
};

// The lenient UTF-8 decoder of the overlay's texts: a lead byte below 0x80 is
// the code point, below 0xE0 keeps 5 bits and takes one continuation byte,
// below 0xF0 4 bits and two, otherwise 3 bits and three; continuation bytes
// give their low 6 bits whatever their top bits; decoding stops at the end.
std::vector<uint32_t> overlay_decode_utf8(std::string_view text);

// A game-font atlas as the layout sees it: its size in pixels (0 when none).
struct OverlayAtlasSize {
    float width = 0.0f;
    float height = 0.0f;
};

// The TrueType glyph of a code point (ttf_glyph in the program).
using OverlayTtfLookup = TtfGlyph (*)(int32_t code_point);

// The text passes. The first pass lays out the untextured quads of every text
// (the infinity sign, which no font holds); the second the game-font glyphs;
// the TrueType pass the TrueType glyphs through `lookup`.
void overlay_layout_text_shapes(OverlayGeometry& g, const OverlayText& text);
void overlay_layout_text_glyphs(OverlayGeometry& g, const OverlayText& text, OverlayAtlasSize atlas);
void overlay_layout_ttf_text(OverlayGeometry& g, const OverlayTtfText& text, OverlayAtlasSize atlas,
                             OverlayTtfLookup lookup);
// The readouts in pixel space for an output `output_height` pixels high.
void overlay_layout_readouts(OverlayGeometry& g, float output_height, bool fps_on, int fps_value, bool index_on,
                             int index_value, OverlayAtlasSize atlas);

// Where the image lands on a W x H output: letter-boxed, centred.
struct OverlayImagePlacement {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};
OverlayImagePlacement overlay_image_placement(uint32_t image_width, uint32_t image_height, uint32_t output_width,
                                              uint32_t output_height);

// Everything one frame draws, as the draw hook gathered it.
struct OverlayFrameInputs {
    uint32_t output_width = 0;
    uint32_t output_height = 0;
    bool image = false;  // visible with a texture of positive size
    uint32_t image_width = 0;
    uint32_t image_height = 0;
    bool black_background = false;
    int image_alpha = 255;
    int brightness = 255;
    int flash_alpha = 0;
    const OverlayDrawList* list = nullptr;  // the frame's copy
    bool fps_on = false;
    int fps_value = 0;
    bool index_on = false;
    int index_value = 0;
    OverlayAtlasSize font_atlas;  // width 0: no game-font atlas
    OverlayAtlasSize ttf_atlas;   // width 0: no TrueType atlas
    OverlayTtfLookup ttf_lookup = nullptr;
    bool blackout = false;
};

// The frame's ranges in the order the hook draws them.
struct OverlayFrame {
    OverlayGeometry geometry;
    OverlayRange image_background;  // pixel space, white texture, modulate
    OverlayRange image;             // pixel space, image texture, image mode
    OverlayRange image_covers;      // darkening and flash, pixel space, modulate
    OverlayRange plain;             // overlay space, white texture, text mode
    OverlayRange font;              // overlay space, game-font atlas, text mode
    OverlayRange readout;           // pixel space, game-font atlas, text mode
    OverlayRange ttf;               // overlay space, TrueType atlas, text mode
    OverlayRange blackout;          // pixel space, white texture, modulate
};
void overlay_build_frame(const OverlayFrameInputs& in, OverlayFrame& frame);

// Push constants of the overlay pipeline (20 bytes): clip = position * scale +
// offset (y up), and the pixel program's mode (0 text, 1 modulate, 2 image).
struct OverlayPushConstants {
    float scale_x;
    float scale_y;
    float offset_x;
    float offset_y;
    float mode;
};
static_assert(sizeof(OverlayPushConstants) == 20);
OverlayPushConstants overlay_pixel_transform(float width, float height, float mode);
OverlayPushConstants overlay_space_transform(float width, float height, float mode);

// GPU helpers of the hooks (valid between the init and deinit hooks): a 2D
// RGBA8 texture filled from `rgba` (rows top down) through the upload queue,
// waiting for the copy; a texture set (set 1) bound to a texture; one draw of
// `index_count` indices from `first_index` with `set` as set 1 (nothing for
// a count of 0).
std::unique_ptr<prism::RenderTexture> overlay_create_texture(uint32_t width, uint32_t height, const uint8_t* rgba);
std::unique_ptr<prism::RenderDescriptorSet> overlay_create_texture_set(prism::RenderTexture* texture);
void overlay_draw_range(prism::RenderCommandList* command_list, prism::RenderDescriptorSet* set, uint32_t first_index,
                        uint32_t index_count);

}  // namespace qv
