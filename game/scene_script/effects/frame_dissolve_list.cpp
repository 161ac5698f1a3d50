// The frame-image dissolve's first state: it writes, once, the display list
// that lays the frozen picture (the third frame buffer, or the expanded
// layout's picture) over the screen as horizontal strips, each loaded into
// texture memory with one block load and drawn with one 1:1 texture
// rectangle. The colour combiner takes the texel colour and the primitive
// alpha, so the later states fade the picture by lowering only that alpha.
#include "boot/engine/frame.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace frame_dissolve_list_detail {

// The buffer of the list, by memory layout.
constexpr uint32_t kBufferSize = 3288, kExpandedBufferSize = 13152;

// The picture: the third of the 320 x 240 frame buffers, or the expanded
// layout's 640 x 480 picture, the third colour image there.
constexpr uint32_t kPictureImage = 2;

struct Word2 {
    uint32_t w0, w1;
};

// The set-up before the strips; the scissor is written in between.
constexpr Word2 kPreambleHead[] = {
    {0xE7000000, 0x00000000},  // pipe sync
    {0xE3000A01, 0x00000000},  // one-cycle mode
    {0xE3000C00, 0x00080000},  // texture perspective on
    {0xD9D0F9FA, 0x00000000},  // clear z-buffer, shade, culling, fog, lighting, texture generation, smooth
    {0xD9FFFFFF, 0x00220004},  // set shade, lighting, smooth
};
constexpr uint32_t kScissor = 0xED000000, kScissorWhole = 0x004FC3BC, kExpandedScissorWhole = 0x009FC77C;
constexpr Word2 kPreambleTail[] = {
    {0xE200001C, 0x00504340},  // render mode: image read, coverage save, forced blend, colour x alpha over memory
    {0xFCFFFFFF, 0xFFFCF67B},  // combine: texel colour, primitive alpha
    {0xD7000002, 0xFFFFFFFF},  // texture on, tile 0, full scales
    {0xE3000F00, 0x00000000},  // texture LOD: tile
    {0xE2001E01, 0x00000000},  // no alpha compare
    {0xF9000000, 0x00000001},  // blend colour 0, 0, 0, 1
    {0xE3001201, 0x00002000},  // bilinear filter
    {0xE3001001, 0x00000000},  // no look-up table
    {0xE3000C00, 0x00000000},  // texture perspective off
};

// One layout's strips.
struct Strips {
    uint32_t picture;
    uint32_t height;       // rows per strip
    uint32_t end;          // the loop ends when the lower edge reaches this
    uint32_t load_tile;    // tile 7 settings (word 1)
    uint32_t load_block;   // word 1 of the block load
    uint32_t render_tile;  // word 0 of the render tile
    uint32_t tile;         // tile 0 settings (word 1)
    uint32_t tile_size;    // word 1 of the tile size
    uint32_t rect;         // word 0 of the rectangle, before its lower edge
};
constexpr Strips kStrips = {boot::frame::color_image_address(false, kPictureImage),
                            6,
                            240,
                            0x07098290,
                            0x0777F01A,
                            0xF510A000,
                            0x00098290,
                            0x004FC014,
                            0xE4500000};
constexpr Strips kExpandedStrips = {boot::frame::color_image_address(true, kPictureImage),
                                    3,
                                    462,
                                    0x070982A0,
                                    0x0777F00D,
                                    0xF5114000,
                                    0x000982A0,
                                    0x009FC008,
                                    0xE4A00000};
constexpr uint32_t kStripBytes = 3840;

// Writes one command at the cursor and moves the cursor past it.
void emit(const Guest& g, uint32_t w0, uint32_t w1) {
    const uint32_t at = g.u32(sym::scene_script::frame_dissolve_cursor);
    g.w32(sym::scene_script::frame_dissolve_cursor, at + 8);
    g.w32(at + 4, w1);
    g.w32(at, w0);
}

bool expanded(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::memory_is_expanded) != 0; }

}  // namespace frame_dissolve_list_detail

void frame_dissolve_build(uint8_t* rdram, MipsContext* ctx) {
    namespace d = frame_dissolve_list_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t size = d::expanded(rdram, ctx) ? d::kExpandedBufferSize : d::kBufferSize;
    const uint32_t buffer = call(rdram, ctx, sym::heap_alloc, size);
    if (buffer == 0) {
        // No room for the list: the dissolve ends at once without drawing
        // anything (busy cleared, process destroyed).
        call(rdram, ctx, sym::scene_script::frame_dissolve_end, process, g.a1());
        return;
    }
    g.w32(sym::scene_script::frame_dissolve_cursor, buffer);
    g.w32(sym::scene_script::frame_dissolve_list, buffer);

    for (const d::Word2& c : d::kPreambleHead) d::emit(g, c.w0, c.w1);
    d::emit(g, d::kScissor, d::expanded(rdram, ctx) ? d::kExpandedScissorWhole : d::kScissorWhole);
    for (const d::Word2& c : d::kPreambleTail) d::emit(g, c.w0, c.w1);

    const d::Strips& s = d::expanded(rdram, ctx) ? d::kExpandedStrips : d::kStrips;
    uint32_t lower = s.height, upper = 0, offset = 0;
    do {
        d::emit(g, 0xFD100000, s.picture + offset);  // texture image: RGBA 16-bit, block-load width
        d::emit(g, 0xF5100000, s.load_tile);         // load tile 7
        d::emit(g, 0xE6000000, 0x00000000);          // load sync
        d::emit(g, 0xF3000000, s.load_block);        // block load of 1,920 texels
        d::emit(g, 0xE7000000, 0x00000000);          // pipe sync
        d::emit(g, s.render_tile, s.tile);           // render tile 0
        d::emit(g, 0xF2000000, s.tile_size);         // tile 0 covers the strip
        d::emit(g, s.rect | ((lower * 4) & 0xFFF), (upper * 4) & 0xFFF);  // rectangle, tile 0
        lower += s.height;
        d::emit(g, 0xE1000000, 0x00000000);  // texture origin s = t = 0
        upper += s.height;
        offset += d::kStripBytes;
        d::emit(g, 0xF1000000, 0x04000400);  // one texel per pixel
    } while (lower != s.end);

    d::emit(g, 0xD7000000, 0x80008000);  // texture off
    d::emit(g, 0xDF000000, 0x00000000);  // end of list
    call(rdram, ctx, sym::process_goto, process, sym::scene_script::frame_dissolve_attach);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(frame_dissolve_build, 0x5E0))
// clang-format on

}  // namespace game::scene_script
