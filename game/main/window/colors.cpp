// Colour setters: palette colours by number into the first or second colour
// of model (type 12) and 2D (type 13) objects, and explicit RGBA colours into
// an object's model record or, without one, its slot record.
#include "game/kit.h"
#include "sym/main.h"
#include "ui_object.h"

namespace game::main::ui_colors {

namespace {

using namespace ui;

// Copies palette entry `number` to the first (second = false) or second colour
// of a type-12 or type-13 object; other types keep their colours.
void set_palette_color(const Guest& g, uint32_t object, uint32_t number, bool second) {
    const uint32_t type = g.u16(object + kObjectType);
    uint32_t place;
    if (type == kTypeModel) {
        place = second ? kModelColor2 : kModelColor;
    } else if (type == kType2d) {
        place = second ? k2dColor2 : k2dColor;
    } else {
        return;
    }
    const uint32_t target = g.u32(object + kObjectSlot) + place;
    const uint32_t entry = sym::ui_palette + 4 * lo8(number);
    for (uint32_t c = 0; c < 4; c++) g.w8(target + c, g.u8(entry + c));
}

// (object, R, G, B; stack: A) into the colour at `place` of the object's
// model or slot record.
void set_rgb(const Guest& g, uint32_t place) {
    const uint32_t target = color_record(g, g.a0()) + place;
    g.w8(target, g.a1());
    g.w8(target + 1, g.a2());
    g.w8(target + 2, g.a3());
    g.w8(target + 3, g.arg(4));
}

}  // namespace

// (object, colour number) Palette colour into the first colour.
void object_set_palette_color(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    set_palette_color(g, g.a0(), g.a1(), false);
}

// (object, colour number) Palette colour into the second colour.
void object_set_palette_color2(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    set_palette_color(g, g.a0(), g.a1(), true);
}

// (object, first colour number, second colour number)
void object_set_palette_colors(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), first = lo8(g.a1()), second = lo8(g.a2());
    call(rdram, ctx, sym::object_set_palette_color, object, first);
    call(rdram, ctx, sym::object_set_palette_color2, object, second);
}

// (process, first colour number, second colour number) Both colours of the
// process's newest object, the last of its chain. A process without objects
// keeps everything as it is.
void process_set_palette_colors(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), first = lo8(g.a1()), second = lo8(g.a2());
    const uint32_t count = call(rdram, ctx, sym::process_list_objects, process);
    if (count == 0) return;
    const uint32_t object = listed_object(g, sym::process_object_list, lo8(count - 1));
    call(rdram, ctx, sym::object_set_palette_colors, object, first, second);
}

// (object, R, G, B; stack: A) The first colour.
void object_set_rgb(uint8_t* rdram, MipsContext* ctx) { set_rgb(Guest(rdram, ctx), kModelColor); }

// (object, R, G, B; stack: A) The second colour.
void object_set_rgb2(uint8_t* rdram, MipsContext* ctx) { set_rgb(Guest(rdram, ctx), kModelColor2); }

// (process, R, G, B; stack: A) The first colour of every object of the process.
void process_set_rgb(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), r = g.a1(), green = g.a2(), b = g.a3(), a = g.arg(4);
    for (uint32_t o = g.u32(process + kProcessFirstObject); o != 0; o = g.u32(o + kObjectNext)) {
        GuestCall(rdram, ctx).a(0, o).a(1, r).a(2, green).a(3, b).stack(4, a).call(sym::object_set_rgb);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(object_set_palette_color, 0xA8),
    QV_FN(object_set_palette_color2, 0xA8),
    QV_FN(object_set_palette_colors, 0x38),
    QV_FN(process_set_palette_colors, 0x48),
    QV_FN(object_set_rgb, 0x70),
    QV_FN(object_set_rgb2, 0x70),
    QV_FN(process_set_rgb, 0x84))
// clang-format on

}  // namespace game::main::ui_colors
