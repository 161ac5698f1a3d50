// Set-ups of three title processes that build 2D pictures from images of the
// model table: a row of five sprites, the panel of a 4 x 3 grid and a band of
// nine sprites, and three slot-record objects with their own draw tables.
// Every sprite starts clear; the processes' next states fade the groups in.
#include "attract.h"

namespace game::title::attract {

namespace {

constexpr uint32_t kSpriteImages = 552;  // model-table id of the title's images
constexpr uint32_t kSpriteFlags = 102;
constexpr uint32_t kGroupTag = 256;  // u16 +0x28 of every object of the process
constexpr uint32_t kSlotDrawKind = 20;
constexpr uint32_t kDescriptorSize = 16;

// Creates one sprite with the scratch counter at counter and applies the
// palette colours (a, b) to the process's last object.
void sprite(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t counter, uint32_t x, uint32_t y, uint32_t w,
            uint32_t h, uint32_t alpha, uint32_t entry, uint32_t colour_a, uint32_t colour_b) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, counter).a(2, kSpriteFlags).a(3, x);
    c.stack(4, y).stack(5, w).stack(6, h).stack(7, 0).stack(8, 0).stack(9, alpha).stack(10, kSpriteImages);
    c.stack(11, entry).call(sym::ui_sprite_create);
    call(rdram, ctx, sym::process_set_palette_colors, process, colour_a, colour_b);
}

// Listed object index of a fresh listing, or 0 when the process has no object
// there.
uint32_t listed_object(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t index) {
    const uint32_t count = list_objects(rdram, ctx, process);
    return index < count ? listed(Guest(rdram, ctx), index) : 0;
}

// Every object of the process (counted as a byte) tagged and made clear.
void tag_and_clear_all(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    const uint32_t count = list_objects(rdram, ctx, process) & 0xFF;
    for (uint32_t k = 0; k < count; k++) {
        const uint32_t object = listed(g, k);
        g.w16(object + kObjectU16_28, kGroupTag);
        call(rdram, ctx, sym::title::sprite_alpha_set_chain, object, 0, 1);
    }
}

void finish(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t next) {
    Guest(rdram, ctx).w16(process + kCounter, 0);
    go(rdram, ctx, process, next);
}

}  // namespace

// (process, objects) The row of five sprites near the bottom of the screen.
void title_sprite_row_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    const uint32_t base = list_objects(rdram, ctx, process);
    for (uint32_t i = 0; i < 4; i++) sprite(rdram, ctx, process, counter, 64 * i + 16, 188, 64, 32, 0, 21 + i, 1, 0);
    sprite(rdram, ctx, process, counter, 272, 188, 32, 32, 0, 25, 1, 0);
    g.w32(sym::title::title_sprite_row_first, listed_object(rdram, ctx, process, base));
    tag_and_clear_all(rdram, ctx, process);
    finish(rdram, ctx, process, sym::title::title_group_c_fade_in);
}

// (process, objects) The 4 x 3 grid of 64 x 32 sprites and the band of nine
// 64-high sprites.
void title_sprite_panel_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    const uint32_t base = list_objects(rdram, ctx, process);
    for (uint32_t r = 0; r < 3; r++) {
        for (uint32_t c = 0; c < 4; c++) {
            sprite(rdram, ctx, process, counter, 64 * c + 24, 32 * r + 56, 64, 32, 255, 9 + 4 * r + c, 1, 31);
        }
    }
    g.w32(sym::title::title_sprite_grid_first, listed_object(rdram, ctx, process, base));
    const uint32_t band_base = list_objects(rdram, ctx, process);
    for (uint32_t s = 0; s < 8; s++) sprite(rdram, ctx, process, counter, 32 * s + 24, 72, 32, 64, 0, s, 13, 13);
    sprite(rdram, ctx, process, counter, 280, 72, 16, 64, 0, 8, 13, 13);
    g.w32(sym::title::title_sprite_band_first, listed_object(rdram, ctx, process, band_base));
    tag_and_clear_all(rdram, ctx, process);
    finish(rdram, ctx, process, sym::title::title_group_b_fade_in);
}

// (process, objects) Three slot-record objects from the model table's title
// images. An object that cannot be made is left out.
void title_slot_models_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestFrame frame(ctx, kDescriptorSize);
    const uint32_t descriptor = frame.addr();
    for (uint32_t i = 0; i < kDescriptorSize; i += 4)
        g.w32(descriptor + i, g.u32(sym::spawn_slot_object_descriptor + i));

    struct Piece {
        uint32_t entry;
        float x, y;
        uint32_t scale_xz, scale_y;
        uint32_t yaw;
    };
    const Piece pieces[] = {
        {43, 0.0f, 0.0f, sym::title::title_slot_model0_scale, sym::title::title_slot_model0_scale, 0},
        {44, -500.0f, 200.0f, sym::title::title_slot_model1_scale_xz, sym::title::title_slot_model1_scale_y, 0x1800},
        {45, -500.0f, 190.0f, sym::title::title_slot_model2_scale_xz, sym::title::title_slot_model2_scale_y, 0x1800},
    };
    uint32_t index = 0;  // listed index of the next object
    for (uint32_t n = 0; n < 3; n++) {
        const Piece& p = pieces[n];
        if (call(rdram, ctx, sym::object_create, process, descriptor) == 0) continue;
        const uint32_t object = listed_object(rdram, ctx, process, index);
        if (object == 0) continue;
        call(rdram, ctx, sym::object_set_model_entry, process, index, kSpriteImages, p.entry);
        const uint32_t rec = g.u32(object + kSlotRecord);
        if (n < 2) {
            g.w32(rec + kRecDrawKind, kSlotDrawKind);
            g.w32(rec + kRecDrawTable, call(rdram, ctx, sym::func_8000C3B0_CFB0, object));
        } else {
            GuestCall c(rdram, ctx);
            c.a(0, process).a(1, kSpriteImages).a(2, 46).a(3, index).stack(4, 0).call(sym::object_bind_word44);
            g.w32(rec + kRecDrawKind, g.u32(rec + kRecDrawKind) | 0x4100);
            g.w32(rec + kRecDrawTable, sym::title::title_slot_model_table | 0x40000000);
        }
        g.wf32(rec + kRecX, p.x);
        g.wf32(rec + kRecY, p.y);
        g.wf32(rec + kRecZ, 0.0f);
        g.w32(rec + kRecScaleX, g.u32(p.scale_xz));
        g.w32(rec + kRecScaleY, g.u32(p.scale_y));
        g.w32(rec + kRecScaleZ, g.u32(p.scale_xz));
        g.w16(rec + kRecYaw, p.yaw);
        if (n == 2) {
            const uint8_t colours[] = {144, 64, 48, 255, 0, 0, 255, 255};
            for (uint32_t i = 0; i < 8; i++) g.w8(rec + kRecColour + i, colours[i]);
        }
        index++;
    }
    finish(rdram, ctx, process, sym::title::title_object_frame_tick);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_sprite_row_setup, 0x1B0),
    QV_FN(title_sprite_panel_setup, 0x298),
    QV_FN(title_slot_models_setup, 0x334))
// clang-format on

}  // namespace game::title::attract
