// The two-player screen's panel: a plate in the player's colour carrying five
// rows of two pieces, four arrows, a highlight, an accent and a picture piece.
#include "panel_objects.h"

namespace game::title::panels {

namespace {

constexpr uint32_t kRows = 5, kArrows = 4;
constexpr uint32_t kPanelKindBits = 0x300, kPieceKindBits = 0x40300;
constexpr uint32_t kStickPadCButtons = 0x0F000F0F, kStickButtonsPadCButtons = 0x0F00EF1F;
constexpr uint32_t kRepeatDelay = 10, kRepeatInterval = 2, kSharedController = 3;
constexpr uint32_t kPictureEntry = 6, kFirstCursorRow = 1;

// A piece's plain place: origin, scale 1 each.
void place_at_origin(const Guest& g, uint32_t rec) {
    set_vec3(g, rec + kPosition, 0.0f, 0.0f, 0.0f);
    set_vec3(g, rec + kScale, 1.0f, 1.0f, 1.0f);
}

void mark_piece(const Guest& g, uint32_t rec) {
    or_draw_kind(g, rec, kPieceKindBits);
    g.w32(rec + kTypeData, sym::title::versus_arrow_model_data | kDataAddressBit);
}

}  // namespace

// (process, list) First handler of a player's panel process: builds the
// panel's 18 objects, records those the later states use, paints the panel and
// goes to its swing.
void two_player_panel_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t p = g.u8(process + kPlayer);

    GuestFrame locals(ctx, 2 * kDescriptorSize);
    const uint32_t panel_desc = locals.addr(0), piece_desc = locals.addr(kDescriptorSize);
    for (uint32_t d : {panel_desc, piece_desc}) {
        copy_words(g, d, sym::spawn_slot_object_descriptor, kDescriptorSize / 4);
        g.w16(d + kDescriptorU28, 16);
    }

    call(rdram, ctx, sym::pad_set_auto_repeat, kStickPadCButtons, kRepeatDelay, kRepeatInterval, p);
    call(rdram, ctx, sym::pad_set_auto_repeat, kStickButtonsPadCButtons, kRepeatDelay, kRepeatInterval,
         kSharedController);

    uint32_t index = 0;
    const uint32_t panel = create_with_entry(rdram, ctx, process, panel_desc, 0, index, kPanelModel, 0);
    if (panel != 0) {
        const uint32_t rec = slot_record(g, panel);
        or_draw_kind(g, rec, kPanelKindBits);
        g.w32(rec + kTypeData, sym::title::two_player_panel_material | kDataAddressBit);
        copy_words(g, rec + kPosition, sym::title::versus_panel_positions + 12 * p, 3);
        const float scale = g.F(sym::title::two_player_panel_scale);
        set_vec3(g, rec + kScale, scale, scale, scale);
        g.w16(rec + kAngles, 0);
        const uint32_t color = sym::title::two_player_panel_colors + 3 * p;
        set_rgb(rdram, ctx, sym::object_set_rgb, panel, g.u8(color), g.u8(color + 1), g.u8(color + 2), 255);
        set_rgb(rdram, ctx, sym::object_set_rgb2, panel, 0, 0, 0, 255);
    }
    g.w32(sym::title::two_player_root_objects + 4 * p, panel);
    // Without a free display object nothing is built, and the handler tries
    // again next frame.
    if (panel == 0) return;

    const float factor = 100.0f;
    const double factor_d = 100.0;
    const double depth = g.D(sym::title::two_player_row_depth);
    uint32_t first_row_piece = 0;
    for (uint32_t k = 0; k < kRows; k++) {
        const uint32_t at = sym::title::two_player_row_positions + 12 * k;
        const float ax = g.f32(at), ay = g.f32(at + 4), az = g.f32(at + 8);
        const uint32_t front = create_with_entry(rdram, ctx, process, piece_desc, panel, index, kPanelModel, 2);
        if (front != 0) {
            const uint32_t rec = slot_record(g, front);
            mark_piece(g, rec);
            set_vec3(g, rec + kPosition, factor * ax, factor * ay,
                     static_cast<float>((static_cast<double>(az) - depth) * factor_d));
            copy_words(g, rec + kScale, sym::title::two_player_row_entry2_scales + 12 * k, 3);
            if (first_row_piece == 0) first_row_piece = front;
        }
        const uint32_t back = create_with_entry(rdram, ctx, process, piece_desc, panel, index, kPanelModel, 1);
        if (back != 0) {
            const uint32_t rec = slot_record(g, back);
            mark_piece(g, rec);
            set_vec3(g, rec + kPosition, factor * ax, factor * ay, factor * az);
            copy_words(g, rec + kScale, sym::title::two_player_row_entry1_scales + 12 * k, 3);
            if (first_row_piece == 0) first_row_piece = back;
        }
    }
    g.w32(sym::title::two_player_row_objects + 4 * p, first_row_piece);

    uint32_t first_arrow = 0;
    for (uint32_t k = 0; k < kArrows; k++) {
        const uint32_t arrow = create_with_entry(rdram, ctx, process, piece_desc, panel, index, kPanelModel, 3);
        if (arrow == 0) continue;
        const uint32_t rec = slot_record(g, arrow);
        const uint32_t at = sym::title::two_player_arrow_positions + 12 * k;
        mark_piece(g, rec);
        set_vec3(g, rec + kPosition, factor * g.f32(at), factor * g.f32(at + 4), factor * g.f32(at + 8));
        // Every second arrow is turned half a turn.
        g.w16(rec + kAngles + 4, (k * 0x1000) & 0x1FFF);
        set_vec3(g, rec + kScale, 1.0f, 1.0f, 1.0f);
        if (first_arrow == 0) first_arrow = arrow;
    }
    g.w32(sym::title::two_player_arrow_objects + 4 * p, first_arrow);

    // The highlight and accent pieces: white, with a second colour each.
    const struct {
        uint32_t entry;
        uint8_t r2, g2, b2;
    } lit[] = {{8, 170, 170, 0}, {4, 0, 128, 255}};
    for (const auto& piece : lit) {
        const uint32_t object =
            create_with_entry(rdram, ctx, process, piece_desc, panel, index, kPanelModel, piece.entry);
        if (object == 0) continue;
        const uint32_t rec = slot_record(g, object);
        mark_piece(g, rec);
        place_at_origin(g, rec);
        set_rgb(rdram, ctx, sym::object_set_rgb, object, 255, 255, 255, 255);
        set_rgb(rdram, ctx, sym::object_set_rgb2, object, piece.r2, piece.g2, piece.b2, 255);
    }

    const uint32_t picture_index = index;
    const uint32_t picture = create_with_entry(rdram, ctx, process, piece_desc, panel, index, kPanelModel, 5);
    if (picture != 0) {
        GuestCall(rdram, ctx)
            .a(0, process)
            .a(1, kPanelModel)
            .a(2, kPictureEntry)
            .a(3, picture_index)
            .stack(4, 0)
            .call(sym::object_bind_word44);
        const uint32_t rec = slot_record(g, picture);
        mark_piece(g, rec);
        place_at_origin(g, rec);
        set_rgb(rdram, ctx, sym::object_set_rgb, picture, 255, 255, 255, 255);
    }

    g.w8(sym::title::two_player_picture_index + p, picture_index);
    g.w32(sym::title::two_player_picture_objects + 4 * p, picture);
    g.w8(sym::title::two_player_cursor_row + p, kFirstCursorRow);

    call(rdram, ctx, sym::title::versus_panel_colours, process);
    call(rdram, ctx, sym::title::versus_line_colours, process);
    call(rdram, ctx, sym::title::versus_panel_alpha, p);
    go(rdram, ctx, process, sym::title::versus_panel_open);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(two_player_panel_init, 0x900))
// clang-format on

}  // namespace game::title::panels
