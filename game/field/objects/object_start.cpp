// The start of the field's encounter objects: the first handler drops objects
// that are done and groups that are exhausted, waits for the object's resource
// and starts its actor; the actor start continues in the set-up by kind, which
// calls the kind's set-up routine from the kind table, starts the appearance
// flash of a group object and switches to the first state the set-up chose.
// The set-ups of the staged encounter objects A, C, D, E, F, G and H.
#include "dirura/lookup.h"
#include "encounter_objects.h"

namespace game::field::encounter_objects {

namespace {

// The id word of a group's partner process.
constexpr uint32_t kStartPartnerId = 2;
// The kind that never gets the appearance flash.
constexpr uint32_t kStartKindNoFlash = 2;
// Layer of object D's second process.
constexpr uint32_t kStartSecondLayer = 1;
// The ground gap above which object H starts hidden.
constexpr int32_t kStartHighGap = 200;
// Mode of the parts vector record that object H uses.
constexpr uint32_t kStartPartsModeOffset = 6;

void start_reach_default(const Guest& g, uint32_t p, uint32_t reach) {
    if (g.u8(p + kReach) == 0) g.w8(p + kReach, reach);
}

void start_hide(const Guest& g, uint32_t p) { g.w8(g.u32(p + kProcessFirstObject) + kObjectVisible, 0); }

}  // namespace

void field_encounter_object_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    g.w32(sym::field::field_encounter_last_started, p);
    const uint32_t spawn = spawn_record(g, p);
    const uint32_t flag = g.u16(spawn + kSpawnEventFlag);
    if (flag != 0 && call(rdram, ctx, sym::event_flag_test, flag) != 0) {
        call(rdram, ctx, sym::process_destroy, p);
        return;
    }
    call(rdram, ctx, sym::field::field_flag_counter_setup, p);
    if (call(rdram, ctx, sym::field::field_object_no_encounter_id, p) != 0) {
        const uint32_t prev = g.u32(p + kPrevSibling);
        if (prev != 0 && g.u32(prev + kProcessId) == kStartPartnerId) g.w32(p + kPartner, prev);
        const uint32_t base = g.u16(spawn + kSpawnGroupBase);
        if (call(rdram, ctx, sym::field::field_object_group_flag_set, p) == 0) {
            call(rdram, ctx, sym::field::event_flags_put5, base, g.u8(spawn + kSpawnGroupCount));
            call(rdram, ctx, sym::event_flag_set, base);
        } else if (call(rdram, ctx, sym::field::field_object_group_empty, p) != 0) {
            call(rdram, ctx, sym::process_destroy, p);
            return;
        }
    }
    call(rdram, ctx, sym::field::field_proximity_flag_set, 1);
    if (call(rdram, ctx, sym::process_resource_load_gated, p, sym::field::field_object_finish) == 0) return;
    call(rdram, ctx, sym::process_set_pausable, p);
    GuestCall c(rdram, ctx);
    c.a(0, p).a(1, g.u16(spawn + kSpawnActorKind)).a(2, 2).a(3, 3);
    c.stack(4, sym::field::field_object_init_by_kind).call(sym::actor_start_by_kind);
}

void field_object_common_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t animation = call(rdram, ctx, sym::common::actor_variant_word_get, p, 0);
    g.w32(sym::field::field_alert_anim, animation);
    g.w32(sym::field::field_enemy_anim_c, animation);
    g.w32(sym::field::field_enemy_anim_c + 4, g.u32(sym::field::field_alert_anim + 4));
    g.w32(sym::field::field_enemy_anim_c + 8, g.u32(sym::field::field_alert_anim + 8));
    g.w8(p + kReach, g.u8(spawn_record(g, p) + kSpawnReach));
}

void field_object_init_by_kind(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    const uint32_t kind = g.u8(spawn_record(g, p) + kSpawnKind);
    call(rdram, ctx, sym::field::field_object_common_setup, p);
    g.w32(p + kFirstState, 0);
    // A table word that names no routine leaves the object without a set-up.
    const uint32_t setup = g.u32(sym::field::field_object_kind_table + 4 * kind);
    if (setup != 0 && dirura::lookup_mapped(setup) != nullptr) call(rdram, ctx, setup, p, list);
    if (call(rdram, ctx, sym::field::field_object_no_encounter_id, p) != 0 &&
        call(rdram, ctx, sym::field::field_object_event_flag_get, p) == 0 && kind != kStartKindNoFlash) {
        call(rdram, ctx, sym::field::field_object_event_flag_put, p, 1);
        start_hide(g, p);
        call(rdram, ctx, sym::process_create_child, p, sym::field::field_appear_flash_descriptor);
    }
    goto_state(rdram, ctx, p, g.u32(p + kFirstState));
}

void field_encounter_ac_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    start_reach_default(g, p, 35);
    const uint32_t variant = g.u8(spawn_record(g, p) + kSpawnVariant);
    if (variant == 0) {
        g.w32(p + kFirstState, sym::field::field_encounter_idle);
    } else if (variant == 1) {
        call(rdram, ctx, sym::process_parts_mark_ends, p, 0);
        call(rdram, ctx, sym::light_set_ambient, 0, 32, 0, 0);
        call(rdram, ctx, sym::light_set_color, 0, 0, 0, 0);
        call(rdram, ctx, sym::light_set_direction, 0, 67, static_cast<uint32_t>(-100), static_cast<uint32_t>(-67));
        g.w32(p + kFirstState, sym::field::field_encounter_a_await_player);
    } else if (variant == 2) {
        call(rdram, ctx, sym::process_parts_mark_ends, p, 0);
        call(rdram, ctx, sym::light_set_ambient, 0, 60, 60, 60);
        call(rdram, ctx, sym::light_set_color, 0, 0, 0, 200);
        call(rdram, ctx, sym::light_set_direction, 0, 0, static_cast<uint32_t>(-100), 0);
        g.w32(p + kFirstState, sym::field::field_encounter_c_await_player);
    }
}

void field_encounter_h_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    const int16_t gap = static_cast<int16_t>(call(rdram, ctx, sym::field::field_object_ground_gap, p));
    g.w16(p + kAlertCountdown, static_cast<uint16_t>(gap));
    if (gap > kStartHighGap) start_hide(g, p);
    start_reach_default(g, p, 35);
    g.w8(p + kGravity, 3);
    const float y = g.f32(process_model(g, p) + kModelY);
    g.wf32(p + kFloorHeight, y - static_cast<float>(gap) + 3.0f);
    g.w16(sym::field::field_parts_vector + kStartPartsModeOffset, 1);
    parts_set_vector(rdram, ctx, list, sym::field::field_parts_vector);
    g.w32(p + kFirstState, sym::field::field_encounter_h_await_player);
    call(rdram, ctx, sym::field::field_proximity_flag_set, 0);
}

void field_encounter_d_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    request_change(g, p);
    GuestCall c(rdram, ctx);
    c.a(0, p);
    for (uint32_t k = 0; k < 5; k++) c.a(1 + k, g.u32(sym::field::field_encounter_d_descriptor + 4 * k));
    c.stack(6, kStartSecondLayer).call(sym::process_spawn);
    // Without a second process (no parent or a full layer) the object goes on
    // alone.
    const uint32_t second = c.v0();
    if (second != 0) g.w16(second + kResourceId, g.u16(p + kResourceId));
    g.w32(p + kFirstState, sym::field::field_encounter_d_await_player);
}

void field_encounter_eg_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    request_change(g, p);
    g.w16(p + kTimer, 100);
    g.w8(p + kAlertCountdown, 0);
    start_reach_default(g, p, 40);
    constexpr uint32_t third = sym::field::field_encounter_eg_parts_vector + 8;
    g.w32(third, g.u32(sym::field::field_encounter_e_parts_z));
    const uint32_t variant = g.u8(spawn_record(g, p) + kSpawnVariant);
    if (variant == 0) {
        g.w32(p + kFirstState, sym::field::field_encounter_f_await_player);
    } else if (variant == 2) {
        g.wf32(third, 1.5f);
        g.w32(p + kFirstState, sym::field::field_encounter_g_await_player);
    } else {
        g.w32(p + kFirstState, sym::field::field_encounter_e_await_player);
    }
    parts_set_vector(rdram, ctx, list, sym::field::field_encounter_eg_parts_vector);
    animate(rdram, ctx, list, p);
    call(rdram, ctx, sym::field::field_proximity_flag_set, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_object_common_setup, 0x5C),
    QV_FN(field_encounter_ac_setup, 0x150),
    QV_FN(field_encounter_h_setup, 0xE4),
    QV_FN(field_encounter_d_setup, 0x8C),
    QV_FN(field_encounter_eg_setup, 0x10C),
    QV_FN(field_encounter_object_start, 0x144),
    QV_FN(field_object_init_by_kind, 0xC0))
// clang-format on

}  // namespace game::field::encounter_objects
