// The battle core's 2D images: a parameter block of the main segment's 2D
// image object, built in the creator's frame with an image of the current
// battle image set, and created with a count byte.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "main/window/ui_object.h"
#include "sym/main.h"

namespace game::battle_core::image_block {

inline constexpr uint32_t kBlockSize = 52;
inline constexpr uint32_t kFlags = 102;

struct Image {
    uint32_t x, y, width, height;
    uint32_t r, g, b;
    uint32_t entry;  // index into the image set's pointer array
};

// Fills the block (bytes the image does not use keep what the frame holds),
// points the 2D image descriptor at it and creates the object for the
// process; answers object_create_counted's result.
inline uint32_t create(uint8_t* rdram, MipsContext* ctx, uint32_t process, const Image& im, uint32_t count) {
    namespace sp = main::ui::sprite;
    Guest g(rdram, ctx);
    GuestFrame f(ctx, kBlockSize);
    const uint32_t b = f.addr();
    g.w16(b + sp::kX, im.x);
    g.w16(b + sp::kY, im.y);
    g.w16(b + sp::kWidth, im.width);
    g.w16(b + sp::kHeight, im.height);
    g.w8(b + sp::kColor, im.r);
    g.w8(b + sp::kColor + 1, im.g);
    g.w8(b + sp::kColor + 2, im.b);
    g.w8(b + sp::kColor + 3, 255);
    for (uint32_t i = 0; i < 4; i++) g.w8(b + sp::kColor2 + i, i == 3 ? 255 : 0);
    g.w16(b + sp::kFlags, kFlags);
    const uint32_t set = g.u32(sym::battle_image_set_ptr);
    g.w16(b + sp::kResource, g.u16(g.u32(set)));
    g.w32(b + sp::kImage, g.u32(g.u32(set + 4) + 4 * im.entry));
    g.w16(b + sp::kTileWidth, im.width);
    g.w16(b + sp::kTileHeight, im.height);
    g.w16(b + sp::kT, 0);
    g.w16(b + sp::kS, 0);
    g.w16(b + sp::kWidthAgain, im.width);
    g.w16(b + sp::kHeightAgain, im.height);
    g.w32(sym::ui_object_descriptor + 0x0C, b);
    return call(rdram, ctx, sym::object_create_counted, process, sym::ui_object_descriptor, count);
}

}  // namespace game::battle_core::image_block
