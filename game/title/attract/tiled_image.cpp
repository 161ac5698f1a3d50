// Two static pieces of the title screen: the tiled image (a 320 x 96 picture
// of fifteen 64 x 32 tiles drawn by a display list written once into a heap
// block) and the four centred lines of the notice.
#include "attract.h"
#include "boot/process/display_object.h"
#include "title/parking.h"

namespace game::title::attract {

namespace {

constexpr uint32_t kSlotDescriptor = sym::spawn_slot_object_descriptor;
constexpr uint32_t kImagePriority = boot::draw_priority(0x600);
constexpr uint32_t kListBlockSize = 0x1000;
constexpr uint32_t kTileResource = 121;
constexpr uint32_t kColumns = 5, kRows = 3, kTileW = 64, kTileH = 32, kTop = 56;
constexpr uint32_t kTableRowBytes = 20;

constexpr uint32_t kScissorLow = 0x004FC3BC;   // (319, 239)
constexpr uint32_t kScissorHigh = 0x009FC77C;  // (639, 479)

// The commands before the tiles; the scissor's second word is filled in.
constexpr uint32_t kScissorCommand = 4;
constexpr uint32_t kHead[][2] = {
    {0xE7000000, 0x00000000},                             // pipe sync
    {0xE3000A01, 0x00000000},                             // cycle type: one cycle
    {0xE3000C00, 0x00080000},                             // texture perspective on
    {0xD9F1FBFF, 0x00000000},                             // no lighting, texture generation or back-face culling
    {0xED000000, kScissorLow}, {0xE200001C, 0x0F0A4000},  // render mode: opaque surface
    {0xFCFFFFFF, 0xFFFCF67B},                             // combiner: texture
    {0xD7000002, 0xFFFFFFFF},                             // texturing on, tile 0
    {0xE3000F00, 0x00000000},                             // texture LOD: tile
    {0xE2001E01, 0x00000000},                             // alpha compare: none
    {0xF9000000, 0x00000001},                             // blend colour alpha 1
    {0xE3001201, 0x00002000},                             // texture filter: bilinear
    {0xE3001001, 0x00000000},                             // texture LUT: none
    {0xE3000C00, 0x00000000},                             // texture perspective off
};

// Writes the tiled image's display list at block.
void write_display_list(uint8_t* rdram, MipsContext* ctx, uint32_t block) {
    Guest g(rdram, ctx);
    const bool expanded = call(rdram, ctx, sym::memory_is_expanded) != 0;
    uint32_t at = block;
    auto put = [&](uint32_t w0, uint32_t w1) {
        g.w32(at, w0);
        g.w32(at + 4, w1);
        at += 8;
    };
    for (uint32_t i = 0; i < std::size(kHead); i++) {
        put(kHead[i][0], i == kScissorCommand && expanded ? kScissorHigh : kHead[i][1]);
    }
    for (uint32_t c = 0; c < kColumns; c++) {
        for (uint32_t r = 0; r < kRows; r++) {
            const uint32_t word = g.u32(sym::title::title_tile_table + kTableRowBytes * r + 4 * c);
            const uint32_t image = call(rdram, ctx, sym::resource_pointer, kTileResource, word);
            const uint32_t left = kTileW * c, top = kTop + kTileH * r;
            const uint32_t right = left + kTileW, bottom = top + kTileH;
            put(0xFD100000, image);       // texture image: 16-bit RGBA
            put(0xF5100000, 0x0709C260);  // load tile 7
            put(0xE6000000, 0x00000000);  // load sync
            put(0xF3000000, 0x077FF080);  // load block: 2,048 texels, dxt 128
            put(0xE7000000, 0x00000000);  // pipe sync
            put(0xF5102000, 0x0009C260);  // render tile 0, 16-bit RGBA, lines of 8 words
            put(0xF2000000, 0x000FC07C);  // tile size 63 x 31
            put(0xE4000000 | ((right * 4) & 0xFFF) << 12 | ((bottom * 4) & 0xFFF),
                ((left * 4) & 0xFFF) << 12 | ((top * 4) & 0xFFF));
            put(0xE1000000, 0x00000000);  // s = 0, t = 0
            put(0xF1000000, 0x04000400);  // steps 1.0, 1.0
        }
    }
    put(0xD7000000, 0x80008000);  // texturing off
    put(0xDF000000, 0x00000000);  // end
}

}  // namespace

// (process, objects) The tiled image's 2D object and its display list. A
// failed object creation tries again next frame; a failed heap request leaves
// the object without a list.
void title_tiled_image_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::kind_slot_spawn, kTitleKind);
    if (call(rdram, ctx, sym::object_create, process, kSlotDescriptor) == 0) return;
    list_objects(rdram, ctx, process);
    const uint32_t object = listed(g, 0);
    g.w16(object + kObjectU16_28, 128);
    const uint32_t block = call(rdram, ctx, sym::heap_alloc_zeroed, kListBlockSize);
    const uint32_t slot = g.u32(object + kSlotRecord);
    g.w32(slot + kRecDisplayList, block);
    g.w16(slot + 0x00, 0);
    g.w32(object + kObjectWord24, kImagePriority);
    go(rdram, ctx, process, sym::title::func_801C0F64_11BAA34);
    if (block != 0) write_display_list(rdram, ctx, block);
}

// (process, objects) Goes on to compose the notice.
void title_notice_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    go(rdram, ctx, g.a0(), sym::title::title_notice_compose);
}

// (process, objects) The notice's four centred lines in text slots 1 to 4.
void title_notice_compose(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.wf32(process + kWork90, 150.0f);
    for (uint32_t i = 0; i < 4; i++)
        compose(rdram, ctx, 1 + i, kCentred, 80 + 10 * i, sym::title::title_notice_texts + 28 * i);
    go(rdram, ctx, process, sym::title::func_801C1034_11BAB04);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_tiled_image_setup, 0x434),
    QV_SHARED(func_801C0F64_11BAA34, 0xC, parking_handler),
    QV_FN(title_notice_start, 0x28),
    QV_FN(title_notice_compose, 0x9C),
    QV_SHARED(func_801C1034_11BAB04, 0xC, parking_handler))
// clang-format on

}  // namespace game::title::attract
