// The 2D image objects of the battle core's HUD labels: the image parameter
// block a creator fills in its own frame before it points the shared 2D
// descriptor at it and creates the object, the colour and visibility fields
// of a created object, and the screen processes' work-area fields.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/kit.h"
#include "main/window/ui_object.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core::labels {

// Image parameter block (the created object's slot record, display object
// word +0x30, has the same layout): the window routines' 2D parameter block.
namespace block = main::ui::sprite;
inline constexpr uint32_t kBlockSize = 0x40;  // the block's 60 bytes, rounded
inline constexpr uint32_t kBlockX = block::kX, kBlockY = block::kY, kBlockWidth = block::kWidth,
                          kBlockHeight = block::kHeight;
inline constexpr uint32_t kColour1 = block::kColor, kColour2 = block::kColor2;  // R, G, B, A bytes
inline constexpr uint32_t kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3;
inline constexpr uint32_t kBlockStyle = block::kFlags, kBlockZero = block::kBorderWidth, kBlockSetId = block::kResource,
                          kBlockImage = block::kImage;
inline constexpr uint32_t kBlockWidth2 = block::kTileWidth, kBlockHeight2 = block::kTileHeight;
inline constexpr uint32_t kBlockWidth3 = block::kWidthAgain, kBlockHeight3 = block::kHeightAgain;
inline constexpr uint32_t kDescriptorBlock = 0x0C;  // word of the 2D descriptor

// Display object fields.
inline constexpr uint32_t kObjectShown = main::ui::kObjectVisible;  // u8: 1 shown, 0 hidden
inline constexpr uint32_t kObjectSlot = main::ui::kObjectSlot;      // word: the slot record

// Screen-process work area.
inline constexpr uint32_t kProcParent = 0x0C;  // word
inline constexpr uint32_t kFrames = 0xB0;      // s16
inline constexpr uint32_t kListed = 0xAB;      // u8: number of listed objects
inline constexpr uint32_t kSide = 0xA8;        // u8: 0 side A, else side B

struct Rgba {
    uint8_t r, g, b, a;
};

// What a label creator gives: place, size, colours, style and image entry.
struct LabelImage {
    int32_t x, y;
    uint32_t width, height;
    Rgba first;
    bool has_second;  // otherwise the second colour is left at 0
    Rgba second;
    uint32_t style;
    uint32_t image;  // entry of the current image set's pointer array
};

inline void put_rgba(const Guest& g, uint32_t at, Rgba c) {
    g.w8(at + kRed, c.r);
    g.w8(at + kGreen, c.g);
    g.w8(at + kBlue, c.b);
    g.w8(at + kAlpha, c.a);
}

// Fills the block in a frame of its own and creates the object for the
// process, counting it into the byte at counter; answers 0 when created.
inline uint32_t create_label_image(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t counter,
                                   const LabelImage& l) {
    const Guest g(rdram, ctx);
    const GuestFrame f(ctx, kBlockSize);
    const uint32_t b = f.addr();
    for (uint32_t i = 0; i < kBlockSize; i += 4) g.w32(b + i, 0);
    g.w16(b + kBlockX, static_cast<uint32_t>(l.x));
    g.w16(b + kBlockY, static_cast<uint32_t>(l.y));
    g.w16(b + kBlockWidth, l.width);
    g.w16(b + kBlockHeight, l.height);
    g.w16(b + kBlockWidth2, l.width);
    g.w16(b + kBlockHeight2, l.height);
    g.w16(b + kBlockWidth3, l.width);
    g.w16(b + kBlockHeight3, l.height);
    put_rgba(g, b + kColour1, l.first);
    if (l.has_second) put_rgba(g, b + kColour2, l.second);
    g.w16(b + kBlockStyle, l.style);
    const uint32_t set = g.u32(sym::battle_image_set_ptr);
    g.w16(b + kBlockSetId, g.u16(g.u32(set)));
    g.w32(b + kBlockImage, g.u32(g.u32(set + 4) + 4 * l.image));
    g.w32(sym::ui_object_descriptor + kDescriptorBlock, b);
    return call(rdram, ctx, sym::object_create_counted, process, sym::ui_object_descriptor, counter);
}

// Listed object i of the shared display-object array and its slot record.
inline uint32_t listed_object(const Guest& g, uint32_t i) { return g.u32(sym::process_object_list + 4 * i); }
inline uint32_t listed_slot(const Guest& g, uint32_t i) { return g.u32(listed_object(g, i) + kObjectSlot); }

// trunc(255 x |v|) as a colour byte.
inline uint32_t pulse_byte(float v) { return static_cast<uint32_t>(static_cast<int32_t>(255.0f * std::fabs(v))); }

}  // namespace game::battle_core::labels
