// Backdrop pieces of the title and menu screens: the colour-cycled plates, the
// scrolling bands, the veil's panel, the two sprite frames, the menu child
// start and the second model reference of a record.
#include "panel_objects.h"
#include "title/parking.h"

namespace game::title::panels {

namespace {

constexpr uint32_t kPlates = 7, kPlateRowSize = 20, kPlateFile = 116;
constexpr uint32_t kPlateKind = 18, kPlatePalette = 3;
constexpr uint32_t kBands = 3, kBandKind = 21, kBandAlpha = 97;
constexpr uint32_t kBandColor = sym::game_state + 0xF32;  // red, green, blue
constexpr uint32_t kVeilKind = 0x800, kMenuVeilStep = 100;
constexpr uint32_t kVeilObjectU28 = 2048, kFrameObjectU28 = 256;
// Model-table record: word +0 the address of its resource ids, word +4 its
// entry array.
constexpr uint32_t kRecordIds = 0, kRecordEntries = 4;

// The draw kind, then the kind's type data from the graphics code.
void set_draw_kind(uint8_t* rdram, MipsContext* ctx, uint32_t object, uint32_t kind) {
    const Guest g(rdram, ctx);
    const uint32_t rec = slot_record(g, object);
    g.w32(rec + kDrawKind, kind);
    g.w32(rec + kTypeData, call(rdram, ctx, sym::func_8000C3B0_CFB0, object));
}

// Writes a model-table entry's first resource id (u16) and its entry word
// into a record at the given offsets.
void model_ref_set(uint8_t* rdram, MipsContext* ctx, uint32_t id_field, uint32_t entry_field) {
    const Guest g(rdram, ctx);
    const uint32_t rec = slot_record(g, g.a0());
    const uint32_t id = g.a1() & 0xFFFF, entry = g.a2() & 0xFFFF;
    const uint32_t record = g.u32(sym::model_table + 4 * (id - 1));
    g.w16(rec + id_field, g.u16(g.u32(record + kRecordIds)));
    g.w32(rec + entry_field, g.u32(g.u32(record + kRecordEntries) + 4 * entry));
}

}  // namespace

// (process, list) Seven plates from the plate table once their file is in.
void title_plates_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::resource_load_gated, process, kPlateFile, 0) == 0) return;
    uint32_t index = 0;
    for (uint32_t i = 0; i < kPlates; i++) {
        const uint32_t plate =
            create_with_entry(rdram, ctx, process, sym::spawn_slot_object_descriptor, 0, index, 3, 4);
        if (plate == 0) continue;
        GuestCall(rdram, ctx)
            .a(0, process)
            .a(1, kBackdropModel)
            .a(2, 47)
            .a(3, index - 1)
            .stack(4, 0)
            .call(sym::object_bind_word44);
        set_draw_kind(rdram, ctx, plate, kPlateKind);
        const uint32_t rec = slot_record(g, plate);
        const uint32_t row = sym::title::title_plate_table + kPlateRowSize * i;
        copy_words(g, rec + kPosition, row, 3);
        copy_words(g, rec + kScale, row + 12, 2);
        g.wf32(rec + kScale + 8, g.F(sym::title::title_plate_scale_z));
        g.w16(rec + kAngles + 2, kQuarterTurn);
        call(rdram, ctx, sym::object_set_palette_color, plate, kPlatePalette);
    }
    call(rdram, ctx, sym::pulse_phases_set, 0);
    go(rdram, ctx, process, sym::title::title_backdrop_pulse);
}

// (process, list) Three bands stacked downward in the game state's colour.
void title_bands_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float scale = g.F(sym::title::title_band_scale);
    uint32_t index = 0;
    for (uint32_t i = 0; i < kBands; i++) {
        const uint32_t band =
            create_with_entry(rdram, ctx, process, sym::spawn_slot_object_descriptor, 0, index, kBackdropModel, 42);
        if (band == 0) continue;
        set_draw_kind(rdram, ctx, band, kBandKind);
        const uint32_t rec = slot_record(g, band);
        set_vec3(g, rec + kPosition, 0.0f, static_cast<float>(-160 * static_cast<int32_t>(i)), 0.0f);
        set_vec3(g, rec + kScale, scale, scale, scale);
        set_angles(g, rec, 0, 0, 0);
        set_bytes4(g, rec + kColor2, g.u8(kBandColor), g.u8(kBandColor + 1), g.u8(kBandColor + 2), kBandAlpha);
    }
    go(rdram, ctx, process, sym::title::title_backdrop_drift);
}

// (process, list) The veil's black full-screen panel, clear at first.
void title_veil_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::kind_slot_spawn, kVeilKind);
    GuestFrame locals(ctx, 8);
    g.w8(locals.addr(), 0);
    GuestCall(rdram, ctx)
        .a(0, process)
        .a(1, locals.addr())
        .a(2, 0)
        .a(3, 0)
        .stack(4, 320)
        .stack(5, 240)
        .stack(6, 2)
        .stack(7, 0)
        .stack(8, 0)
        .stack(9, 0)
        .stack(10, 0)
        .call(sym::ui_panel_create);
    const uint32_t count = call(rdram, ctx, sym::process_list_objects, process);
    if (count > 0) g.w16(g.u32(sym::process_object_list) + kObjectU28, kVeilObjectU28);
    g.w32(sym::title::title_veil_process, process);
    go(rdram, ctx, process, sym::title::title_fader_fade_in);
}

// (process, list) Two frames of six sprite strips each; the process then idles.
void title_frames_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestFrame locals(ctx, 8);
    g.w8(locals.addr(), 0);
    constexpr uint32_t kStrips = 6, kTopEntry = 39, kMiddleEntry = 40, kBottomEntry = 41;
    for (uint32_t x : {29u, 163u}) {
        for (uint32_t s = 0; s < kStrips; s++) {
            const uint32_t entry = s == 0 ? kTopEntry : s == kStrips - 1 ? kBottomEntry : kMiddleEntry;
            GuestCall(rdram, ctx)
                .a(0, process)
                .a(1, locals.addr())
                .a(2, 102)
                .a(3, x)
                .stack(4, 64 + 16 * s)
                .stack(5, 128)
                .stack(6, 16)
                .stack(7, 0)
                .stack(8, 0)
                .stack(9, 255)
                .stack(10, kBackdropModel)
                .stack(11, entry)
                .call(sym::ui_sprite_create);
            call(rdram, ctx, sym::process_set_palette_colors, process, 2, 15);
        }
    }
    // Only the objects that exist are marked.
    const uint32_t count = call(rdram, ctx, sym::process_list_objects, process);
    for (uint32_t i = 0; i < 2 * kStrips && i < count; i++) {
        g.w16(g.u32(sym::process_object_list + 4 * i) + kObjectU28, kFrameObjectU28);
    }
    go(rdram, ctx, process, sym::title::handler_nop);
}

// (process) Creates the menu child and closes the veil.
void title_menu_child_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(sym::title::title_save_child,
          call(rdram, ctx, sym::process_create_child, process, sym::engine_child_descriptor_d));
    call(rdram, ctx, sym::title::title_veil_spawn, kMenuVeilStep);
    go(rdram, ctx, process, sym::title::title_save_screen_open);
}

// (display object, id, entry) The entry as the record's first reference.
void slot_model_ref_a_set(uint8_t* rdram, MipsContext* ctx) { model_ref_set(rdram, ctx, 0x18, 0x1C); }

// (display object, id, entry) The entry as the record's second reference.
void slot_model_ref_b_set(uint8_t* rdram, MipsContext* ctx) { model_ref_set(rdram, ctx, 0x20, 0x24); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_plates_init, 0x224),
    QV_FN(title_bands_init, 0x1F8),
    QV_FN(title_veil_init, 0x94),
    QV_FN(title_frames_init, 0x4C8),
    QV_SHARED(handler_nop, 0xC, parking_handler),
    QV_FN(title_menu_child_start, 0x4C),
    QV_FN(slot_model_ref_a_set, 0x54),
    QV_FN(slot_model_ref_b_set, 0x54))
// clang-format on

}  // namespace game::title::panels
