// The battle screens' picture creators: a dark translucent panel and the
// image sprites (labels, bars and bands, icons, the grade glyph, the body
// figure's parts and the menu frame's pieces). Each fills its parameter block
// in a frame of its own, points its descriptor at it and creates the object
// for the process, counting it into the caller's counter byte; the answer is
// the creation's (0 created, 1 not).
#include "game/kit.h"
#include "main/window/ui_object.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle_core {

namespace screen_sprites_detail {

namespace block = main::ui::sprite;
inline constexpr uint32_t kFrameSize = 0x40;        // the 60-byte block, rounded
inline constexpr uint32_t kDescriptorBlock = 0x0C;  // word of a display-object descriptor
inline constexpr uint32_t kPanelStyle = 11;
inline constexpr uint32_t kSpriteFlags = 0x66, kStretchedFlags = 0xE6;

struct Size {
    uint32_t w, h;
};

struct Sprite {
    uint32_t x, y;  // low half-words used
    Size shown, image, tile;
    uint8_t r, g, b, a;
    uint32_t flags;
    uint32_t offset_y;
    uint32_t bank;  // pointer word of the image bank
    uint32_t n;     // image of the bank
};

inline uint32_t create_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t counter, const Sprite& s) {
    const Guest g(rdram, ctx);
    const GuestFrame f(ctx, kFrameSize);
    const uint32_t b = f.addr();
    for (uint32_t i = 0; i < kFrameSize; i += 4) g.w32(b + i, 0);
    g.w16(b + block::kX, s.x);
    g.w16(b + block::kY, s.y);
    g.w16(b + block::kWidth, s.shown.w);
    g.w16(b + block::kHeight, s.shown.h);
    g.w16(b + block::kTileWidth, s.image.w);
    g.w16(b + block::kTileHeight, s.image.h);
    g.w16(b + block::kWidthAgain, s.tile.w);
    g.w16(b + block::kHeightAgain, s.tile.h);
    g.w8(b + block::kColor + 0, s.r);
    g.w8(b + block::kColor + 1, s.g);
    g.w8(b + block::kColor + 2, s.b);
    g.w8(b + block::kColor + 3, s.a);
    g.w8(b + block::kColor2 + 3, 255);
    g.w16(b + block::kFlags, s.flags);
    g.w16(b + block::kBorderWidth, 0);
    g.w16(b + block::kT, 0);
    g.w16(b + block::kS, s.offset_y);
    const uint32_t bank = g.u32(s.bank);
    g.w16(b + block::kResource, g.u16(g.u32(bank)));
    g.w32(b + block::kImage, g.u32(g.u32(bank + 4) + 4 * s.n));
    g.w32(sym::battle_core::battle_sprite_descriptor + kDescriptorBlock, b);
    return call(rdram, ctx, sym::object_create_counted, process, sym::battle_core::battle_sprite_descriptor, counter);
}

inline Size label_size(uint32_t n) {
    switch (n) {
        case 12: return {32, 16};
        case 13: return {80, 16};
        case 25: return {128, 16};
        case 23: return {128, 16};
        default: return {64, 16};
    }
}

}  // namespace screen_sprites_detail

// A translucent panel of the given place, size and colours.
void dim_panel_create(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_sprites_detail;
    const Guest g(rdram, ctx);
    uint32_t a[15];
    for (unsigned i = 0; i < 15; i++) a[i] = g.arg(i);  // before the frame moves sp
    const uint32_t process = a[0], counter = a[1];
    const GuestFrame f(ctx, 0x18);
    const uint32_t b = f.addr();
    for (uint32_t i = 0; i < 0x18; i += 4) g.w32(b + i, 0);
    g.w16(b + d::block::kX, a[2]);
    g.w16(b + d::block::kY, a[3]);
    g.w16(b + d::block::kWidth, a[4]);
    g.w16(b + d::block::kHeight, a[5]);
    for (uint32_t i = 0; i < 4; i++) g.w8(b + d::block::kColor + i, a[6 + i]);
    g.w16(b + d::block::kFlags, d::kPanelStyle);
    g.w16(b + d::block::kBorderWidth, a[10]);
    for (uint32_t i = 0; i < 4; i++) g.w8(b + d::block::kBorderColor + i, a[11 + i]);
    g.w32(sym::battle_core::battle_dim_panel_descriptor + d::kDescriptorBlock, b);
    g.ret(
        call(rdram, ctx, sym::object_create_counted, process, sym::battle_core::battle_dim_panel_descriptor, counter));
}

// A label, bar or band of the battle images; image 23 is a 128-wide band
// stretched over 256 pixels.
void results_image_create(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_sprites_detail;
    const Guest g(rdram, ctx);
    const uint32_t n = g.arg(6) & 0xFF;
    const d::Size size = d::label_size(n);
    const bool band = n == 23;
    const d::Sprite s{g.arg(1),
                      g.arg(2),
                      band ? d::Size{256, 16} : size,
                      size,
                      size,
                      static_cast<uint8_t>(g.arg(3)),
                      static_cast<uint8_t>(g.arg(4)),
                      static_cast<uint8_t>(g.arg(5)),
                      255,
                      band ? d::kStretchedFlags : d::kSpriteFlags,
                      0,
                      sym::battle_sprite_bank,
                      n};
    g.ret(d::create_sprite(rdram, ctx, g.a0(), g.arg(7), s));
}

// An icon of the battle images: 64 x 16 for images 0 to 3, else 32 x 8.
void action_message_image_create(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_sprites_detail;
    const Guest g(rdram, ctx);
    const uint32_t n = g.arg(6) & 0xFF;
    const d::Size size = n < 4 ? d::Size{64, 16} : d::Size{32, 8};
    const d::Sprite s{g.arg(1),
                      g.arg(2),
                      size,
                      size,
                      size,
                      static_cast<uint8_t>(g.arg(3)),
                      static_cast<uint8_t>(g.arg(4)),
                      static_cast<uint8_t>(g.arg(5)),
                      255,
                      d::kSpriteFlags,
                      0,
                      sym::battle_sprite_bank,
                      n};
    g.ret(d::create_sprite(rdram, ctx, g.a0(), g.arg(7), s));
}

// The grade glyph: a 16 x 16 window on the grades' strip (image 14).
void battle_grade_sprite_create(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_sprites_detail;
    const Guest g(rdram, ctx);
    const uint32_t grade = g.arg(6) & 0xFF;
    const d::Sprite s{g.arg(1),
                      g.arg(2),
                      {16, 16},
                      {128, 16},
                      {16, 16},
                      static_cast<uint8_t>(g.arg(3)),
                      static_cast<uint8_t>(g.arg(4)),
                      static_cast<uint8_t>(g.arg(5)),
                      255,
                      d::kSpriteFlags,
                      16 * grade,
                      sym::battle_sprite_bank,
                      14};
    g.ret(d::create_sprite(rdram, ctx, g.a0(), g.arg(7), s));
}

// One part of the body figure around the corner (x, y): parts 0 to 5 white
// at their place in the figure, 6 and 7 grey and half transparent at the
// corner.
void func_80382B2C_133D7FC(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_sprites_detail;
    const Guest g(rdram, ctx);
    const uint32_t n = g.arg(3) & 0xFF;
    struct Place {
        int32_t dx, dy;
    };
    static constexpr Place kPlaces[6] = {{8, 0}, {8, 16}, {0, 16}, {16, 16}, {0, 48}, {16, 48}};
    int32_t x = static_cast<int16_t>(g.arg(1)), y = static_cast<int16_t>(g.arg(2));
    if (n < 6) {
        x += kPlaces[n].dx;
        y += kPlaces[n].dy;
    }
    d::Size size{32, 16};
    uint8_t grey = 160, alpha = 128;
    if (n < 6) {
        size = n == 0 ? d::Size{16, 16} : d::Size{16, 32};
        grey = 255;
        alpha = 255;
    } else if (n == 6) {
        size = {32, 64};
    }
    const d::Sprite s{static_cast<uint32_t>(x),
                      static_cast<uint32_t>(y),
                      size,
                      size,
                      size,
                      grey,
                      grey,
                      grey,
                      alpha,
                      d::kSpriteFlags,
                      0,
                      sym::battle_sprite_bank,
                      n + 15};
    g.ret(d::create_sprite(rdram, ctx, g.a0(), g.arg(4), s));
}

// One 16 x 48 grey piece of the choice menu's frame.
void battle_menu_frame_sprite_create(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_sprites_detail;
    const Guest g(rdram, ctx);
    const d::Size size{16, 48};
    const d::Sprite s{
        g.arg(1),       g.arg(2), size, size, size, 160, 160, 160, 255, d::kSpriteFlags, 0, sym::menu_sprite_bank,
        g.arg(3) & 0xFF};
    g.ret(d::create_sprite(rdram, ctx, g.a0(), g.arg(4), s));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(dim_panel_create, 0xB0),
    QV_FN(results_image_create, 0x200),
    QV_FN(action_message_image_create, 0x140),
    QV_FN(battle_grade_sprite_create, 0xE8),
    QV_FN(func_80382B2C_133D7FC, 0x274),
    QV_FN(battle_menu_frame_sprite_create, 0xF4))
// clang-format on

}  // namespace game::battle_core
