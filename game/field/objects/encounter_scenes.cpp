// The staged encounter objects: the idle handler of an object that stages
// nothing, the trigger of each intro scene (it waits for the free player in its
// reach, takes the player over and opens its scene), and scene A: a red glow
// while the camera eases over the player, a cut beside the object, a camera
// that rises above the object's top, a hold and the battle start.
#include "encounter_objects.h"

namespace game::field::encounter_objects {

namespace encounter_scenes {

// The scene D trigger's fixed radius.
constexpr float kScenesDRadius = 60.0f;
// Scene E: the sight tolerance, and the turn of half a circle in 16 frames.
constexpr uint32_t kScenesSightTolerance = 10;
constexpr uint32_t kScenesTurnFrames = 16;
constexpr uint16_t kScenesTurnStep = 0x1000 / kScenesTurnFrames;
// Scene H: the waiting object's turn toward the player a frame.
constexpr uint32_t kScenesWaitTurn = 0x40;
// The game-state list entry's bit that hides an idle object.
constexpr uint32_t kScenesHideBit = 4;
// Scene-work fields.
constexpr uint32_t kScenesRamp = 0x90;
constexpr uint32_t kScenesSide = 0x90, kScenesSeen = 0x91, kScenesTurnLeft = 0x92, kScenesTurnDelta = 0x98;
// Scene A: the red ramp's step and top, the look point, the camera cut and hold.
constexpr int32_t kScenesRampStep = 10, kScenesRampTop = 80;
constexpr uint32_t kScenesLookPoint = 6;
constexpr uint32_t kScenesCutTurn = 0x31C, kScenesLookTurn = 0x5B;
constexpr uint32_t kScenesCutTag = 1743, kScenesRiseTag = 1757;
constexpr uint32_t kScenesHoldFrames = 81;
// model_animation: the object's height.
constexpr uint32_t kScenesAnimHeight = 0x50;

// The camera offset of a close-up: x and z in -5..4, y in 0..19.
void scenes_draw_camera_offset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    constexpr uint32_t offset = sym::field::field_encounter_camera_offset;
    const auto draw = [&](uint32_t n, int32_t base) {
        return static_cast<float>(static_cast<int32_t>(call(rdram, ctx, sym::random_below, n)) + base);
    };
    g.wf32(offset, draw(10, -5));
    g.wf32(offset + 4, draw(20, 0));
    g.wf32(offset + 8, draw(10, -5));
}

float scenes_reach(const Guest& g, uint32_t p) { return static_cast<float>(g.u8(p + kReach)); }

// Steps 1 and 2 of every trigger: the player is free and the proximity test
// `test` holds at `radius`.
bool scenes_triggered(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t test, float radius) {
    if (call(rdram, ctx, sym::common::player_control_state_get) != 0) return false;
    return call(rdram, ctx, test, p, f32_bits(radius)) != 0;
}

// The plain trigger: the test, the take-over, then `setup` and the switch to
// `next`.
template <class Setup>
void scenes_trigger(uint8_t* rdram, MipsContext* ctx, uint32_t test, float radius, uint32_t next, Setup setup) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    if (!scenes_triggered(rdram, ctx, p, test, radius)) return;
    call(rdram, ctx, sym::field::field_take_over_player, p);
    setup(p);
    goto_state(rdram, ctx, p, next);
}

}  // namespace encounter_scenes

using namespace encounter_scenes;  // NOLINT: file-local helpers of this unit's own namespace

void field_encounter_idle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    if (call(rdram, ctx, sym::state_flag_bc025) == 0) return;
    const uint32_t mode = call(rdram, ctx, sym::door_passage_side_get);
    const uint32_t index = call(rdram, ctx, sym::door_passage_index_get);
    const uint32_t flags = call(rdram, ctx, sym::door_room_value_get, index, mode & 0xFFFF);
    if ((flags & kScenesHideBit) != 0) g.w8(g.u32(p + kProcessFirstObject) + kObjectVisible, 0);
}

void field_encounter_a_await_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    scenes_trigger(rdram, ctx, sym::field::field_player_near_level, scenes_reach(g, g.a0()),
                   sym::field::field_encounter_a_approach, [&](uint32_t p) { g.w16(p + kScenesRamp, 0); });
}

void field_encounter_c_await_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    scenes_trigger(rdram, ctx, sym::field::field_player_far_beneath, scenes_reach(g, g.a0()),
                   sym::field::field_encounter_c_approach,
                   [&](uint32_t p) { call(rdram, ctx, sym::field::field_object_mark_busy, p); });
}

void field_encounter_d_await_player(uint8_t* rdram, MipsContext* ctx) {
    scenes_trigger(rdram, ctx, sym::field::field_player_near_level, kScenesDRadius,
                   sym::field::field_encounter_d_face_player, [&](uint32_t) { scenes_draw_camera_offset(rdram, ctx); });
}

void field_encounter_e_await_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    scenes_trigger(rdram, ctx, sym::field::field_player_near_level, scenes_reach(g, g.a0()),
                   sym::field::field_encounter_e_turn_around, [&](uint32_t p) {
                       g.w8(p + kScenesSide, call(rdram, ctx, sym::field::field_player_side_of_object, p));
                       const uint32_t seen =
                           call(rdram, ctx, sym::field::field_object_sees_player, p, kScenesSightTolerance) & 0xFF;
                       g.w8(p + kScenesSeen, seen);
                       if (seen == 0) {
                           g.w8(p + kScenesTurnLeft, kScenesTurnFrames);
                           g.w16(p + kScenesTurnDelta, kScenesTurnStep);
                       } else {
                           g.w8(p + kScenesTurnLeft, 0);
                       }
                   });
}

void field_encounter_f_await_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    scenes_trigger(rdram, ctx, sym::field::field_player_near_level, scenes_reach(g, g.a0()),
                   sym::field::field_encounter_f_approach, [](uint32_t) {});
}

void field_encounter_g_await_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    scenes_trigger(rdram, ctx, sym::field::field_player_near_level, scenes_reach(g, g.a0()),
                   sym::field::field_encounter_g_retreat, [](uint32_t) {});
}

void field_encounter_h_await_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    animate(rdram, ctx, list, p);
    if (!scenes_triggered(rdram, ctx, p, sym::field::field_player_near_beneath, scenes_reach(g, p))) {
        call(rdram, ctx, sym::process_turn_toward_player, p, kScenesWaitTurn);
        return;
    }
    g.w8(g.u32(p + kProcessFirstObject) + kObjectVisible, 1);
    const int16_t gap = static_cast<int16_t>(call(rdram, ctx, sym::field::field_object_ground_gap, p));
    g.w16(p + kAlertCountdown, static_cast<uint16_t>(gap));
    const float y = g.f32(process_model(g, p) + kModelY);
    g.wf32(p + kFloorHeight, y - static_cast<float>(gap) + 3.0f);
    call(rdram, ctx, sym::field::field_take_over_player, p);
    if (call(rdram, ctx, sym::field::field_object_counter_above_150, p) != 0) {
        call(rdram, ctx, sym::field::field_listed_parts_reset_vector);
    }
    goto_state(rdram, ctx, p, sym::field::field_encounter_h_frame);
}

void field_encounter_a_approach(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t list = g.a1();
    int32_t ramp = g.s16(p + kScenesRamp) + kScenesRampStep;
    if (ramp > kScenesRampTop - 1) ramp = kScenesRampTop;
    g.w16(p + kScenesRamp, static_cast<uint16_t>(ramp));
    call(rdram, ctx, sym::light_set_color, 0, static_cast<uint32_t>(ramp) & 0xFF, 0, 0);
    call(rdram, ctx, sym::light_set_ambient, 0, 20, 20, 50);

    GuestFrame frame(ctx, 40);
    const uint32_t look = frame.addr(0), v = frame.addr(12), w = frame.addr(24);
    encounter_model_point(rdram, ctx, look, list, p, kScenesLookPoint);
    const uint32_t player = player_model(g);
    const float k = g.F(sym::field::field_encounter_a_blend_factor);
    const float over[3] = {g.f32(player + kModelX), g.f32(player + kModelY) + 25.0f, g.f32(player + kModelZ)};
    if (encounter_blend_shot(rdram, ctx, p, 0.3f, k, over, look, 30.0f) == 0) return;

    const uint32_t model = process_model(g, p);
    const float origin[3] = {g.f32(model + kModelX), g.f32(model + kModelY) + 8.0f, g.f32(model + kModelZ)};
    g.wf32(v, 0.0f);
    g.wf32(v + 4, 0.0f);
    g.wf32(v + 8, 10.0f);
    encounter_rotate_yaw(rdram, ctx, v, g.u16(model + kModelYaw));
    encounter_rotate_yaw(rdram, ctx, v, kScenesCutTurn);
    for (uint32_t i = 0; i < 3; i++) g.wf32(v + 4 * i, g.f32(v + 4 * i) + origin[i]);

    GuestCall diff(rdram, ctx);
    diff.a(0, w).a(1, g.u32(v)).a(2, g.u32(v + 4)).a(3, g.u32(v + 8));
    diff.stackf(4, origin[0]).stackf(5, origin[1]).stackf(6, origin[2]).call(sym::field::vec3_point_difference);
    encounter_rotate_yaw(rdram, ctx, w, kScenesLookTurn);
    call(rdram, ctx, sym::vec3_add, v, w, w);

    const float eye[3] = {g.f32(v), g.f32(v + 4), g.f32(v + 8)};
    const float at[3] = {g.f32(w), g.f32(w + 4) - 2.0f, g.f32(w + 8)};
    encounter_set_shot(rdram, ctx, sym::field::field_encounter_a_shot_cut, kScenesCutTag, p, 1, eye, at, 35.0f);
    g.w32(sym::field::field_encounter_a_child,
          call(rdram, ctx, sym::process_create_child, p, sym::field::field_encounter_a_descriptor));
    goto_state(rdram, ctx, p, sym::field::field_encounter_a_camera_rise);
}

void field_encounter_a_camera_rise(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const float h = g.f32(g.u32(p + kAnimation) + kScenesAnimHeight);
    const double scale = g.f64(sym::field::field_encounter_a_rise_scale);
    const double divisor = g.f64(sym::field::field_encounter_a_rise_divisor);
    const float k = static_cast<float>(static_cast<double>(h) * scale / divisor);
    const uint32_t camera = camera_record(g);
    const float eye[3] = {g.f32(camera + kCameraEye), g.f32(camera + kCameraEye + 4) + k,
                          g.f32(camera + kCameraEye + 8)};
    const float at[3] = {g.f32(camera + kCameraLook), g.f32(camera + kCameraLook + 4) + k,
                         g.f32(camera + kCameraLook + 8)};
    encounter_set_shot(rdram, ctx, sym::field::field_encounter_a_shot_rise, kScenesRiseTag, p, 1, eye, at, 35.0f);
    const float top = g.f32(process_model(g, p) + kModelY) + h;
    if (g.f32(camera_record(g) + kCameraEye + 4) > top) {
        g.w16(p + kTimer, 0);
        goto_state(rdram, ctx, p, sym::field::field_encounter_a_hold);
    }
}

void field_encounter_a_hold(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t c = g.u16(p + kTimer);
    g.w16(p + kTimer, static_cast<uint16_t>(c + 1));
    if (c < kScenesHoldFrames) return;
    const uint32_t child = g.u32(sym::field::field_encounter_a_child);
    if (child != 0) goto_state(rdram, ctx, child, sym::field::field_encounter_a_child_expire);
    goto_state(rdram, ctx, p, sym::field::field_object_start_battle);
}

void field_encounter_a_child_expire(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t child = g.a0();
    const uint32_t c = g.u16(child + kTimer);
    if (c != 0) {
        g.w16(child + kTimer, static_cast<uint16_t>(c - 1));
        return;
    }
    g.w16(child + kTimer, 0xFFFF);
    g.w32(sym::field::field_encounter_a_child, 0);
    call(rdram, ctx, sym::process_parts_unmark, g.u32(sym::field::field_encounter_last_started));
    call(rdram, ctx, sym::process_destroy, child);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_encounter_idle, 92),
    QV_FN(field_encounter_a_await_player, 136),
    QV_FN(field_encounter_a_approach, 752),
    QV_FN(field_encounter_a_camera_rise, 308),
    QV_FN(field_encounter_a_hold, 108),
    QV_FN(field_encounter_a_child_expire, 88),
    QV_FN(field_encounter_c_await_player, 140),
    QV_FN(field_encounter_d_await_player, 164),
    QV_FN(field_encounter_e_await_player, 240),
    QV_FN(field_encounter_f_await_player, 120),
    QV_FN(field_encounter_g_await_player, 120),
    QV_FN(field_encounter_h_await_player, 280))
// clang-format on

}  // namespace game::field::encounter_objects
