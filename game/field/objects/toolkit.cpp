// The field objects' toolkit: the proximity flag and the proximity tests, the
// animation sound heard when the camera sees the object, the camera's easing
// toward a shot, the gap down to the ground, the spawn point and the roam
// target around it, and the small point and heading helpers.
#include <cmath>

#include "object_kit.h"

namespace game::field::object_kit {

namespace {

// The segment probe of the main segment: true on contact.
bool toolkit_probe(uint8_t* rdram, MipsContext* ctx, float x0, float y0, float z0, float x1, float y1, float z1) {
    GuestCall c(rdram, ctx);
    c.f12(x0).f14(y0).a(2, f32_bits(z0)).a(3, f32_bits(x1)).stackf(4, y1).stackf(5, z1);
    return c.call(sym::collision_probe_any).v0() != 0;
}

// The spawn point in world units: s16 tenths widened through f32, divided in
// f64.
double toolkit_spawn_coord(const Guest& g, uint32_t process, uint32_t field) {
    return static_cast<double>(static_cast<float>(g.s16(spawn_record(g, process) + field))) / 10.0;
}

// The proximity tests: the common x/z test of the process against the player
// within the radius (a1), then the test's own condition on it and on the
// height difference object minus player; a success raises the proximity flag
// and answers 1.
template <typename Holds>
void toolkit_proximity_test(uint8_t* rdram, MipsContext* ctx, Holds holds) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), radius = g.a1();
    const bool near = call(rdram, ctx, sym::process_near_player, process, radius) != 0;
    const float dy = g.f32(process_model(g, process) + kModelY) - g.f32(player_model(g) + kModelY);
    if (!holds(g, process, near, dy)) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::field::field_proximity_flag_set, 1);
    g.ret(1);
}

// A random offset in [-n/2, n/2) around 0, truncated.
int16_t toolkit_roam_offset(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    const int32_t r = static_cast<int32_t>(call(rdram, ctx, sym::random_below, n));
    return static_cast<int16_t>(trunc_to_s32(static_cast<double>(r) - 0.5 * static_cast<double>(n)));
}

// The player bit that widens the level test's height limit.
constexpr uint32_t kToolkitWideLevelBit = 0x200;
constexpr uint32_t kToolkitShotTag = 469;
constexpr uint32_t kToolkitRoamPeriod = 100;
constexpr int32_t kToolkitGroundGapEnd = 500;
constexpr uint32_t kToolkitSoundRowSize = 10;

}  // namespace

void field_proximity_flag_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::field::field_proximity_flag) != 0 ? 1 : 0);
}

void field_proximity_flag_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::field::field_proximity_flag, g.a0());
}

void field_object_play_anim_sound(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t model = process_model(g, process), cam = camera_record(g);
    const float x = g.f32(model + kModelX), y = g.f32(model + kModelY), z = g.f32(model + kModelZ);
    if (toolkit_probe(rdram, ctx, g.f32(cam + kCameraEye), g.f32(cam + kCameraEye + 4), g.f32(cam + kCameraEye + 8), x,
                      y + 2.0f, z)) {
        return;
    }
    const uint32_t key = g.u16(g.u32(process + kWorkAnimation) + kAnimationKey);
    const uint32_t table = sym::kind_sound_table_low;
    auto row_key = [&](uint16_t i) { return g.u16(table + kToolkitSoundRowSize * i); };
    uint16_t i = 0;
    if (row_key(0) != 0) {
        while (row_key(i) != key) {
            i++;
            if (row_key(i) == 0) break;
        }
    }
    const uint32_t sound = g.u16(table + kToolkitSoundRowSize * i + 2);
    if (sound == 0) return;
    GuestCall c(rdram, ctx);
    c.f12(x).f14(y).a(2, f32_bits(z)).a(3, sound).stackf(4, 1.0f).stackf(5, 1.0f).call(sym::sound_play_at_point);
}

// (process, threshold, eye factor, eye x, y, z, look-at factor, look-at x, y,
// z, third factor, third target), all but the process f32 bits.
void field_camera_blend_shot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float threshold = bits_f32(g.a1());
    const float eye_factor = bits_f32(g.a2());
    const float eye_target[3] = {bits_f32(g.a3()), bits_f32(g.arg(4)), bits_f32(g.arg(5))};
    const float look_factor = bits_f32(g.arg(6));
    const float look_target[3] = {bits_f32(g.arg(7)), bits_f32(g.arg(8)), bits_f32(g.arg(9))};
    const float third_factor = bits_f32(g.arg(10)), third_target = bits_f32(g.arg(11));

    const uint32_t cam = camera_record(g);
    float current[7], step[7];
    for (uint32_t i = 0; i < 3; i++) {
        current[i] = g.f32(cam + kCameraEye + 4 * i);
        step[i] = (eye_target[i] - current[i]) * eye_factor;
        current[3 + i] = g.f32(cam + kCameraLook + 4 * i);
        step[3 + i] = (look_target[i] - current[3 + i]) * look_factor;
    }
    current[6] = g.f32(cam + kCameraThird);
    step[6] = (third_target - current[6]) * third_factor;

    GuestCall c(rdram, ctx);
    c.a(0, sym::field::field_blend_shot_data).a(1, kToolkitShotTag).a(2, process).a(3, 0);
    c.stack(4, 1).stackf(5, 1.0f);
    for (uint32_t i = 0; i < 3; i++) c.stackf(6 + i, current[i] + step[i]);
    c.stackf(9, 1.0f);
    for (uint32_t i = 0; i < 3; i++) c.stackf(10 + i, current[3 + i] + step[3 + i]);
    c.stackf(13, 1.0f).stackf(14, current[6] + step[6]);
    c.stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    c.call(sym::camera_set_shot);

    for (float s : step) {
        if (!(std::fabs(s) < threshold)) {
            g.ret(0);
            return;
        }
    }
    g.ret(1);
}

void field_object_ground_gap(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t model = process_model(g, g.a0());
    const float x = g.f32(model + kModelX), y = g.f32(model + kModelY), z = g.f32(model + kModelZ);
    int32_t d = 0;
    while (!toolkit_probe(rdram, ctx, x, y, z, x, y - static_cast<float>(d), z)) {
        d += 2;
        if (d == kToolkitGroundGapEnd) break;
    }
    g.ret(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(d - 1))));
}

void field_player_near_level(uint8_t* rdram, MipsContext* ctx) {
    toolkit_proximity_test(rdram, ctx, [](const Guest& g, uint32_t, bool near, float dy) {
        const float limit = (g.u16(sym::player_status_flags) & kToolkitWideLevelBit) != 0 ? 25.0f : 15.0f;
        return near && std::fabs(dy) < limit;
    });
}

void field_player_near_beneath(uint8_t* rdram, MipsContext* ctx) {
    toolkit_proximity_test(rdram, ctx, [](const Guest& g, uint32_t process, bool near, float dy) {
        const double limit = static_cast<double>(g.s16(process + kWorkHeight)) + 10.0;
        return near && dy > 0.0f && static_cast<double>(dy) < limit;
    });
}

void field_player_far_beneath(uint8_t* rdram, MipsContext* ctx) {
    toolkit_proximity_test(rdram, ctx, [](const Guest&, uint32_t, bool near, float dy) {
        return !near && dy > 0.0f && static_cast<double>(dy) < 60.0;
    });
}

void field_spawn_point_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), out = g.a1();
    g.wf32(out + 0, static_cast<float>(toolkit_spawn_coord(g, process, kSpawnX)));
    g.wf32(out + 4, static_cast<float>(toolkit_spawn_coord(g, process, kSpawnY)));
    g.wf32(out + 8, static_cast<float>(toolkit_spawn_coord(g, process, kSpawnZ)));
}

void field_roam_target_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(process + kWorkRoamX, static_cast<uint32_t>(trunc_to_s32(toolkit_spawn_coord(g, process, kSpawnX))));
    g.w16(process + kWorkRoamZ, static_cast<uint32_t>(trunc_to_s32(toolkit_spawn_coord(g, process, kSpawnZ))));
}

void field_roam_target_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), n = g.a1() & 0xFFFF;
    const int16_t counter = static_cast<int16_t>(g.s16(process + kWorkRoamCounter) + 1);
    g.w16(process + kWorkRoamCounter, static_cast<uint16_t>(counter));
    if (counter % static_cast<int32_t>(kToolkitRoamPeriod) != 0) return;
    const int16_t off_x = toolkit_roam_offset(rdram, ctx, n);
    const int16_t off_z = toolkit_roam_offset(rdram, ctx, n);
    const uint32_t spawn = spawn_record(g, process);
    const double x = static_cast<double>(g.s16(spawn + kSpawnX)) / 10.0 + static_cast<double>(off_x);
    const double z = static_cast<double>(g.s16(spawn + kSpawnZ)) / 10.0 + static_cast<double>(off_z);
    g.w16(process + kWorkRoamX, static_cast<uint32_t>(trunc_to_s32(x)));
    g.w16(process + kWorkRoamZ, static_cast<uint32_t>(trunc_to_s32(z)));
}

void field_player_near_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float radius = bits_f32(g.a1());
    const uint32_t player = player_model(g);
    const float dx = g.f32(player + kModelX) - static_cast<float>(toolkit_spawn_coord(g, process, kSpawnX));
    const float dz = g.f32(player + kModelZ) - static_cast<float>(toolkit_spawn_coord(g, process, kSpawnZ));
    const float dy = g.f32(player + kModelY) - g.f32(process_model(g, process) + kModelY);
    const bool inside = dx * dx + dz * dz < radius * radius;
    g.ret(inside && static_cast<double>(std::fabs(dy)) < 25.0 ? 1 : 0);
}

void field_player_in_spawn_square(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float half = bits_f32(g.a1());
    const uint32_t player = player_model(g);
    const float dx = g.f32(player + kModelX) - static_cast<float>(toolkit_spawn_coord(g, process, kSpawnX));
    const float dz = g.f32(player + kModelZ) - static_cast<float>(toolkit_spawn_coord(g, process, kSpawnZ));
    g.ret(std::fabs(dx) < half && std::fabs(dz) < half ? 1 : 0);
}

void field_offset_to_point_xz(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t model = process_model(g, g.a0()), out = g.a1();
    const float x = bits_f32(g.a2()), z = bits_f32(g.a3());
    g.wf32(out + 0, x - g.f32(model + kModelX));
    g.wf32(out + 4, 0.0f);
    g.wf32(out + 8, z - g.f32(model + kModelZ));
}

void vec3_point_difference(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    const float first[3] = {bits_f32(g.a1()), bits_f32(g.a2()), bits_f32(g.a3())};
    const float second[3] = {bits_f32(g.arg(4)), bits_f32(g.arg(5)), bits_f32(g.arg(6))};
    for (uint32_t i = 0; i < 3; i++) g.wf32(out + 4 * i, second[i] - first[i]);
}

void vec3_heading(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.a0();
    GuestCall c(rdram, ctx);
    g.ret(c.f12(g.f32(v + 0)).f14(g.f32(v + 8)).call(sym::angle_atan2).v0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_proximity_flag_get, 0x24),
    QV_FN(field_proximity_flag_set, 0x10),
    QV_FN(field_object_play_anim_sound, 0x124),
    QV_FN(field_camera_blend_shot, 0x2D0),
    QV_FN(field_object_ground_gap, 0x8C),
    QV_FN(field_player_near_level, 0xC0),
    QV_FN(field_player_near_beneath, 0xB4),
    QV_FN(field_player_far_beneath, 0x98),
    QV_FN(field_spawn_point_get, 0x7C),
    QV_FN(field_roam_target_reset, 0x60),
    QV_FN(field_roam_target_update, 0x148),
    QV_FN(field_player_near_spawn, 0xE8),
    QV_FN(field_player_in_spawn_square, 0xD0),
    QV_FN(field_offset_to_point_xz, 0x3C),
    QV_FN(vec3_point_difference, 0x38),
    QV_FN(vec3_heading, 0x24))
// clang-format on

}  // namespace game::field::object_kit
