// The start of an encounter once an enemy has taken the player over: the
// camera eases to a view from above the player toward the enemy, the shared
// encounter process appears, the camera swings to a point beside the player on
// a side it can reach while the enemy turns to face the player, and the battle
// starts with the facts the battle and the field's flag-group counter need.
#include "encounter_objects.h"

namespace game::field::encounter_objects {

namespace {

// The model point the camera looks at.
constexpr uint32_t kEncounterLookPoint = 6;
// Quarter-ish turn (about 80 degrees) of the camera point beside the player.
constexpr int32_t kEncounterSideTurn = 1820;
constexpr uint32_t kEncounterBattleFromObject = 2;
constexpr uint32_t kEncounterStartSound = 7;
constexpr uint32_t kEncounterCloseAnimCount = 20;
constexpr uint32_t kEncounterTurnStep = 256;
constexpr uint32_t kEncounterAdvantageBehind = 2;

// Turns the vector at `v` about the vertical axis by 1820 * side and moves it
// beside the player, 5 above the player's height.
void encounter_turn_beside_player(uint8_t* rdram, MipsContext* ctx, uint32_t v, int32_t side) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, 0).a(1, static_cast<uint32_t>(kEncounterSideTurn * side) & 0xFFFF).a(2, 0).a(3, v);
    c.stack(4, v + 4).stack(5, v + 8).call(sym::vec3_rotate_xyz);
    const uint32_t player = player_model(g);
    g.wf32(v, g.f32(v) + g.f32(player + kModelX));
    g.wf32(v + 4,
           static_cast<float>(static_cast<double>(g.f32(player + kModelY)) + 5.0 + static_cast<double>(g.f32(v + 4))));
    g.wf32(v + 8, g.f32(v + 8) + g.f32(player + kModelZ));
}

}  // namespace

void field_encounter_camera_in(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    GuestFrame frame(ctx, 24);
    const uint32_t look = frame.addr(0);
    const uint32_t copy = frame.addr(12);
    encounter_model_point(rdram, ctx, look, list, p, kEncounterLookPoint);
    const uint32_t player = player_model(g);
    const float eye[3] = {g.f32(player + kModelX), g.f32(player + kModelY) + 25.0f, g.f32(player + kModelZ)};
    const float k = g.F(sym::field::field_encounter_camera_in_factor);
    if (encounter_blend_shot(rdram, ctx, p, 0.8f, k, eye, look, 30.0f) == 0) return;

    const uint32_t advantage = g.u8(p + kAdvantage);
    if (advantage == 0) {
        call(rdram, ctx, sym::field::field_spawn_shared_object, 0);
    } else {
        call(rdram, ctx, sym::field::field_spawn_shared_object_with_byte, advantage);
    }
    constexpr uint32_t offset = sym::field::field_encounter_camera_offset;
    const uint32_t enemy = process_model(g, p);
    GuestCall diff(rdram, ctx);
    diff.a(0, offset).a(1, g.u32(player + kModelX)).a(2, g.u32(player + kModelY)).a(3, g.u32(player + kModelZ));
    diff.stack(4, g.u32(enemy + kModelX)).stack(5, g.u32(enemy + kModelY)).stack(6, g.u32(enemy + kModelZ));
    diff.call(sym::field::vec3_point_difference);
    call(rdram, ctx, sym::vec3_set_length, offset, f32_bits(8.0f));
    copy_record(g, copy, offset);

    const int32_t side = 2 * static_cast<int32_t>(call(rdram, ctx, sym::random_below, 2)) - 1;
    encounter_turn_beside_player(rdram, ctx, offset, static_cast<int8_t>(side));

    const uint32_t camera = camera_record(g);
    GuestCall probe(rdram, ctx);
    probe.f12(g.f32(camera + kCameraEye)).f14(g.f32(camera + kCameraEye + 4)).a(2, g.u32(camera + kCameraEye + 8));
    probe.a(3, g.u32(offset)).stack(4, g.u32(offset + 4)).stack(5, g.u32(offset + 8));
    if (probe.call(sym::collision_probe_any).v0() != 0) {
        // The other side is taken without a probe.
        encounter_turn_beside_player(rdram, ctx, copy, -static_cast<int8_t>(side));
        copy_record(g, offset, copy);
    }
    goto_state(rdram, ctx, p, sym::field::field_encounter_camera_close);
}

void field_encounter_camera_close(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    // An enemy that the player caught from behind keeps its pose.
    if (g.u8(p + kAdvantage) != kEncounterAdvantageBehind) {
        call(rdram, ctx, sym::process_turn_toward_player, p, kEncounterTurnStep);
        animate_while_active(rdram, ctx, list, p, sym::field::field_alert_anim, kEncounterCloseAnimCount);
    }
    GuestFrame frame(ctx, 16);
    const uint32_t look = frame.addr(0);
    encounter_model_point(rdram, ctx, look, list, p, kEncounterLookPoint);
    constexpr uint32_t offset = sym::field::field_encounter_camera_offset;
    const float eye[3] = {g.f32(offset), g.f32(offset + 4), g.f32(offset + 8)};
    const float k = g.F(sym::field::field_encounter_camera_close_factor);
    if (encounter_blend_shot(rdram, ctx, p, 0.01f, k, eye, look, 50.0f) == 1) {
        goto_state(rdram, ctx, p, sym::field::field_object_start_battle);
    }
}

void field_object_start_battle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t spawn = spawn_record(g, p);
    g.w8(gs(kEncounterAdvantage), g.u8(p + kAdvantage));
    if (call(rdram, ctx, sym::encounter_start, p) == 0) return;
    g.w16(gs(kBattleSource), kEncounterBattleFromObject);
    call(rdram, ctx, sym::field::field_object_event_flag_put, p, 0);
    const uint32_t id = g.u16(spawn + kSpawnEncounterId);
    call(rdram, ctx, sym::field::field_encounter_flag_put, id == 0 ? 1 : 0);
    g.w16(gs(kEncounterIdWord), id);
    call(rdram, ctx, sym::func_80020744_21344, kEncounterStartSound);
    call(rdram, ctx, sym::encounter_return_flags_set, g.u16(spawn + kSpawnEventFlag));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_object_start_battle, 0xAC),
    QV_FN(field_encounter_camera_in, 0x310),
    QV_FN(field_encounter_camera_close, 0x10C))
// clang-format on

}  // namespace game::field::encounter_objects
