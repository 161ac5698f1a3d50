// The creature preview beside each two-player panel: the creature of the
// player's selection started as a kind actor, a translucent green marker and a
// two-piece base.
#include "panel_objects.h"

namespace game::title::panels {

namespace {

constexpr uint32_t kActorRecord = 0x5C;  // word of the process
constexpr uint32_t kActorHeight = 0x50;  // float of the actor record
constexpr uint32_t kMarkerPriority = 0x800008FF, kBaseLowerPriority = 0x80000901;
constexpr uint32_t kPlainKindBit = 0x100;

// The player's descriptor copied into the frame with the given priority.
void copy_descriptor(const Guest& g, uint32_t local, uint32_t p, uint32_t priority) {
    copy_words(g, local, sym::title::two_player_piece_descriptors + kDescriptorSize * p, kDescriptorSize / 4);
    g.w32(local + kDescriptorPriority, priority);
}

}  // namespace

// (process) Waits for the gate to load the model file of the player's
// creature, then starts the creature as a kind actor.
void two_player_creature_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t p = g.u8(process + kPlayer);
    const uint32_t kind =
        call(rdram, ctx, sym::location_set_entry_id, p, g.u8(sym::title::two_player_selection + p)) & 0xFFFF;
    g.w16(sym::title::two_player_kind + 2 * p, kind);
    // The kind doubles as a model-table id; the record's first resource is
    // the model file.
    const uint32_t record = g.u32(sym::model_table + 4 * (kind - 1));
    const uint32_t file = g.u16(g.u32(record));
    if (call(rdram, ctx, sym::resource_load_gated, process, file, 0) == 0) return;
    GuestCall(rdram, ctx)
        .a(0, process)
        .a(1, kind)
        .a(2, 0)
        .a(3, g.u8(sym::title::two_player_actor_flags + p))
        .stack(4, sym::title::versus_preview_start)
        .stack(5, g.u16(sym::title::two_player_actor_values + 2 * p))
        .call(sym::func_8013B268_1033A38);
}

// (process, list) The green marker over the creature's height.
void two_player_marker_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t p = g.u8(process + kPlayer);
    GuestFrame locals(ctx, kDescriptorSize);
    copy_descriptor(g, locals.addr(), p, kMarkerPriority);
    const float h = g.f32(g.u32(process + kActorRecord) + kActorHeight) - 18.0f;
    uint32_t index = 0;
    const uint32_t marker = create_with_entry(rdram, ctx, process, locals.addr(), 0, index, kPanelModel, 9);
    if (marker != 0) {
        const uint32_t rec = slot_record(g, marker);
        or_draw_kind(g, rec, kPlainKindBit);
        g.w32(rec + kTypeData, sym::marker_material_data | kDataAddressBit);
        set_bytes4(g, rec + kColor, 0, 255, 0, 64);
        set_vec3(g, rec + kPosition, 100.0f, h + 5.0f, 0.0f);
        set_angles(g, rec, kQuarterTurn, 0, 0);
        const float scale = g.F(sym::title::two_player_marker_scale);
        set_vec3(g, rec + kScale, scale, scale, scale);
    }
    go(rdram, ctx, process, sym::title::versus_sparkle_update);
}

// (process, list) The base: a lower and an upper piece of one model entry,
// the upper one a little wider.
void two_player_base_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t p = g.u8(process + kPlayer);
    GuestFrame locals(ctx, kDescriptorSize);
    const uint32_t desc = locals.addr();
    uint32_t index = 0;

    copy_descriptor(g, desc, p, kBaseLowerPriority);
    const uint32_t lower = create_with_entry(rdram, ctx, process, desc, 0, index, kPanelModel, 1);
    if (lower != 0) {
        const uint32_t rec = slot_record(g, lower);
        or_draw_kind(g, rec, kPlainKindBit);
        g.w32(rec + kTypeData, sym::title::two_player_base_lower_material | kDataAddressBit);
        set_bytes4(g, rec + kColor, 0, 0, 0, 0);
        set_angles(g, rec, 0, 0, 0);
    }
    g.w32(desc + kDescriptorPriority, kMarkerPriority);
    const uint32_t upper = create_with_entry(rdram, ctx, process, desc, 0, index, kPanelModel, 1);
    if (upper != 0) {
        const uint32_t rec = slot_record(g, upper);
        or_draw_kind(g, rec, kPlainKindBit);
        g.w32(rec + kTypeData, sym::title::two_player_base_upper_material | kDataAddressBit);
    }

    const float s = g.F(sym::title::two_player_base_scale_s), t = g.F(sym::title::two_player_base_scale_t);
    if (lower != 0) {
        const uint32_t rec = slot_record(g, lower);
        set_vec3(g, rec + kPosition, 100.0f, g.F(sym::title::two_player_base_height), 0.0f);
        set_vec3(g, rec + kScale, s, t, s);
    }
    if (upper != 0) {
        const uint32_t rec = slot_record(g, upper);
        const double widen = g.D(sym::title::two_player_base_widen);
        const float wide = static_cast<float>(static_cast<double>(s) + widen);
        set_vec3(g, rec + kPosition, 100.0f, 42.0f, 0.0f);
        set_vec3(g, rec + kScale, wide, t, wide);
    }
    go(rdram, ctx, process, sym::title::versus_flicker_update);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(two_player_creature_start, 0x108),
    QV_FN(two_player_marker_init, 0x1B4),
    QV_FN(two_player_base_init, 0x27C))
// clang-format on

}  // namespace game::title::panels
