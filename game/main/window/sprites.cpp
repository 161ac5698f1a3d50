// 2D objects: plain and bordered panels and textured sprites. Each builder
// fills a 2D parameter block in its own frame, points the shared 2D
// descriptor at it and creates a type-13 object, which copies the block.
#include "game/kit.h"
#include "sym/main.h"
#include "ui_object.h"

namespace game::main::ui_sprites {

namespace {

using namespace ui;

// Image frames whose tile differs from the sprite's size.
struct FixedTile {
    uint16_t image, frame, width, height;
};
constexpr FixedTile kFixedTiles[] = {
    {521, 0, 32, 32}, {521, 2, 32, 32}, {521, 3, 88, 8},   {540, 0, 32, 32}, {540, 6, 56, 7},
    {541, 8, 80, 8},  {541, 9, 88, 12}, {541, 26, 32, 64}, {542, 7, 256, 8}, {544, 2, 128, 16},
};

// A cleared 2D parameter block in the caller's frame.
uint32_t clear_block(const Guest& g, const GuestFrame& f) {
    const uint32_t b = f.addr();
    for (uint32_t i = 0; i < sprite::kSize; i += 4) g.w32(b + i, 0);
    return b;
}

// Resource id and frame pointer of an image record {word header, word frames}.
void put_image(const Guest& g, uint32_t block, uint32_t record, uint32_t frame, uint32_t resource_at,
               uint32_t image_at) {
    g.w16(block + resource_at, g.u16(g.u32(record)));
    g.w32(block + image_at, g.u32(g.u32(record + 4) + 4 * frame));
}

// Creates the object of a filled block for the process and counts it.
uint32_t create_counted(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t counter, uint32_t block) {
    Guest(rdram, ctx).w32(sym::ui_object_descriptor + 0x0C, block);
    return call(rdram, ctx, sym::object_create_counted, process, sym::ui_object_descriptor, counter);
}

// A sprite's common fields: place, size (twice), white with the alpha,
// textured, no border.
void fill_sprite(const Guest& g, uint32_t block, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                 uint32_t alpha, uint32_t flags) {
    g.w16(block + sprite::kX, x);
    g.w16(block + sprite::kY, y);
    g.w16(block + sprite::kWidth, width);
    g.w16(block + sprite::kWidthAgain, width);
    g.w16(block + sprite::kHeight, height);
    g.w16(block + sprite::kHeightAgain, height);
    for (uint32_t c = 0; c < 3; c++) g.w8(block + sprite::kColor + c, 0xFF);
    g.w8(block + sprite::kColor + 3, alpha);
    g.w16(block + sprite::kFlags, lo16(flags) | sprite::kTextured);
    g.w16(block + sprite::kBorderWidth, 0);
}

// The panels' common fields: place, size and colour, no border.
void fill_panel(const Guest& g, uint32_t block, const uint32_t (&a)[11]) {
    g.w16(block + sprite::kX, a[2]);
    g.w16(block + sprite::kY, a[3]);
    g.w16(block + sprite::kWidth, a[4]);
    g.w16(block + sprite::kHeight, a[5]);
    for (uint32_t c = 0; c < 4; c++) g.w8(block + sprite::kColor + c, a[7 + c]);
    g.w16(block + sprite::kBorderWidth, 0);
}

}  // namespace

// (process, descriptor, counter byte address) -> 0 created and counted, 1 not.
void object_create_counted(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), descriptor = g.a1(), counter = g.a2();
    if (call(rdram, ctx, sym::object_create, process, descriptor) == 0) {
        g.ret(1);
        return;
    }
    g.w8(counter, g.u8(counter) + 1);
    g.ret(0);
}

// (process, counter, x, y; stack: width, height, flags, R, G, B, A, border
// width, border R, G, B, A) -> as object_create_counted.
void ui_panel_create_bordered(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t a[11];
    for (unsigned i = 0; i < 11; i++) a[i] = g.arg(i);
    uint32_t border[5];
    for (unsigned i = 0; i < 5; i++) border[i] = g.arg(11 + i);
    GuestFrame f(ctx, sprite::kSize);
    const uint32_t block = clear_block(g, f);
    fill_panel(g, block, a);
    g.w16(block + sprite::kFlags, a[6]);
    g.w16(block + sprite::kBorderWidth, border[0]);
    for (uint32_t c = 0; c < 4; c++) g.w8(block + sprite::kBorderColor + c, border[1 + c]);
    g.ret(create_counted(rdram, ctx, a[0], a[1], block));
}

// (process, counter, x, y; stack: width, height, flags, R, G, B, A) -> as
// object_create_counted. Only flag bit 1 is kept; the panel has no border.
void ui_panel_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t a[11];
    for (unsigned i = 0; i < 11; i++) a[i] = g.arg(i);
    GuestFrame f(ctx, sprite::kSize);
    const uint32_t block = clear_block(g, f);
    fill_panel(g, block, a);
    g.w16(block + sprite::kFlags, a[6] & 2);
    g.ret(create_counted(rdram, ctx, a[0], a[1], block));
}

// (process, counter, flags, x; stack: y, width, height, s, t, alpha, image id,
// frame) -> 0 created, 1 not. A white textured sprite of a frame of the image
// table; the process's object list is refreshed either way.
void ui_sprite_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), counter = g.a1(), flags = lo16(g.a2()), x = g.a3();
    const uint32_t y = g.arg(4), width = lo16(g.arg(5)), height = lo16(g.arg(6)), s = g.arg(7), t = g.arg(8);
    const uint32_t alpha = g.arg(9), image = lo16(g.arg(10)), frame = lo16(g.arg(11));
    const uint32_t record = g.u32(sym::ui_image_table + 4 * image);
    GuestFrame f(ctx, sprite::kSize);
    const uint32_t block = clear_block(g, f);
    fill_sprite(g, block, x, y, width, height, alpha, flags);
    put_image(g, block, record, frame, sprite::kResource, sprite::kImage);
    g.w16(block + sprite::kT, t);
    g.w16(block + sprite::kS, s);
    uint32_t tile_width = width, tile_height = height;
    for (const FixedTile& tile : kFixedTiles) {
        if (tile.image == image && tile.frame == frame) tile_width = tile.width, tile_height = tile.height;
    }
    g.w16(block + sprite::kTileWidth, tile_width);
    g.w16(block + sprite::kTileHeight, tile_height);
    const uint32_t result = create_counted(rdram, ctx, process, counter, block);
    call(rdram, ctx, sym::process_list_objects, process);
    g.ret(result);
}

// (process, flags, x, y; stack: width, height, tile width, tile height, s, t,
// alpha, model id and frame of image 1, model id and frame of image 2) -> the
// process's object count. A white textured sprite with a second image, both
// from the model table; a failed creation is not reported.
void ui_sprite_create_dual(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t a[15];
    for (unsigned i = 0; i < 15; i++) a[i] = g.arg(i);
    const uint32_t process = a[0];
    auto model_record = [&](uint32_t id) { return g.u32(sym::model_table + 4 * (lo16(id) - 1)); };
    GuestFrame f(ctx, sprite::kSize);
    const uint32_t block = clear_block(g, f);
    fill_sprite(g, block, a[2], a[3], a[4], a[5], a[10], a[1]);
    put_image(g, block, model_record(a[11]), lo16(a[12]), sprite::kResource, sprite::kImage);
    put_image(g, block, model_record(a[13]), lo16(a[14]), sprite::kResource2, sprite::kImage2);
    g.w16(block + sprite::kTileWidth, a[6]);
    g.w16(block + sprite::kTileHeight, a[7]);
    g.w16(block + sprite::kT, a[9]);
    g.w16(block + sprite::kS, a[8]);
    g.w32(sym::ui_object_descriptor + 0x0C, block);
    call(rdram, ctx, sym::object_create, process, sym::ui_object_descriptor);
    g.ret(call(rdram, ctx, sym::process_list_objects, process));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(object_create_counted, 0x40),
    QV_FN(ui_panel_create_bordered, 0xB0),
    QV_FN(ui_panel_create, 0x90),
    QV_FN(ui_sprite_create, 0x264),
    QV_FN(ui_sprite_create_dual, 0x134))
// clang-format on

}  // namespace game::main::ui_sprites
