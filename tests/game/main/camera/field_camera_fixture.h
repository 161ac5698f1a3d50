// The field camera's process with its camera and two markers, the player with
// its animation record, the mode's constants and the routines its frame calls
// faked, for the tests of the field camera.
#pragma once

#include <cmath>

#include "camera_mode_fixture.h"

namespace camera_test {

class FieldCameraTest : public CameraModeTest {
protected:
    static constexpr uint32_t kMarker2 = 0x80340000, kMarker2Slot = 0x80340100;
    static constexpr uint32_t kLive = 0x80350000, kAnimRecord = 0x80350100;
    static constexpr uint32_t kStopper = 0x80360000;  // the process at game_state +0x40
    static constexpr uint32_t kAngles = sym::field_camera_angles;

    void SetUp() override {
        CameraModeTest::SetUp();
        free_objects_ = 3;
        create_->does([this](uint8_t*, MipsContext* c) {
            const uint32_t objects[3] = {kCamera, kMarker, kMarker2};
            const uint32_t links[3] = {kProcess + 0x24, kCamera + 0x10, kMarker + 0x10};
            if (objects_made_ >= free_objects_ || objects_made_ >= 3) {
                c->r2 = 0;
                return;
            }
            put32(links[objects_made_], objects[objects_made_]);
            c->r2 = sext32(objects[objects_made_++]);
        });
        put32(kMarker2 + 0x30, kMarker2Slot);
        put32(gs(0xDC), kLive);
        put32(kLive + 0x5C, kAnimRecord);
        put32(gs(0x40), kStopper);
        put32(kStopper + 0x24, 0x80361000);
        put8(gs(0xF5), 1);
        // Angles as the console's arc tangent gives them for the axes, and
        // rounded to the nearest unit elsewhere.
        atan2_->does([](uint8_t*, MipsContext* c) {
            const double a = std::atan2(static_cast<double>(c->f12.fl), static_cast<double>(c->f14.fl));
            c->r2 = static_cast<uint32_t>(static_cast<int32_t>(std::lround(a * 8192.0 / 6.283185307179586))) & 0x1FFF;
        });
        probe2_ = &fake(sym::collision_probe_excl2).records_stack(2);
        clip_ = &fake(sym::camera_keep_clear_c).records_stack(4);
        readout_ = &fake(sym::probe_distance_print).records_stack(2);
        clear_ = &fake(sym::camera_keep_clear).records_stack(3);
        clear_alt_ = &fake(sym::camera_keep_clear_b).records_stack(1);
        sight_ = &fake(sym::camera_avoid_obstruction);
        pausable_ = &fake(sym::process_set_pausable);
        unrotate_ = &fake(sym::planar_rotate).records_stack(1).does([this](uint8_t* r, MipsContext* c) {
            const double a = static_cast<int16_t>(c->r4) * 6.283185307179586 / 8192.0;
            const float x = game::bits_f32(static_cast<uint32_t>(c->r5));
            const float y = game::bits_f32(static_cast<uint32_t>(c->r6));
            const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
            putf(static_cast<uint32_t>(c->r7), x * ca + y * sa);
            putf(dirura::mem_u32(r, static_cast<uint32_t>(c->r29) + 16), -x * sa + y * ca);
        });
        set_constants();
    }

    // The mode's constants as the cartridge gives them to these tests.
    void set_constants() {
        const struct {
            uint32_t at;
            double value;
        } k[] = {
            {sym::K_hold, 3.0},          {sym::K_height_done, 0.1}, {sym::K_look_far, 1.0},
            {sym::K_settle_reach, 75.0}, {sym::K_wall_reach, 60.0}, {sym::K_moving, 0.1},
            {sym::K_eye_rate_a, 0.05},   {sym::K_eye_rate_b, 0.1},  {sym::K_eye_done, 0.1},
            {sym::K_look_rate, 0.5},     {sym::K_lead_div, 75.0},   {sym::K_lead_rate, 0.25},
            {sym::K_lead_fixed, 0.75},   {sym::K_far_reach, 150.0}, {sym::K_reach_max, 100.0},
            {sym::K_reach_pull, 90.0},   {sym::K_reach_turn, 60.0}, {sym::K_swing_reset, 50.0},
            {sym::K_swing_reach, 70.0},  {sym::K_hold_speed, 0.5},  {sym::K_hide, 8.0},
            {sym::K_turn_speed, 0.5},
        };
        for (const auto& c : k) putd(c.at, c.value);
        putf(sym::swing_gain, 0.5f);
    }

    // The running mode: camera and markers chained to the process, the object
    // list as the run loop passes it.
    void bind_field_camera() {
        put32(kProcess + 0x24, kCamera);
        put32(kCamera + 0x10, kMarker);
        put32(kMarker + 0x10, kMarker2);
        put32(gs(0xE8), kCamera);
        put32(sym::process_object_list, kCamera);
        put32(sym::process_object_list + 4, kMarker);
        put32(sym::process_object_list + 8, kMarker2);
    }
    // A player standing at the origin and facing along +x (yaw 0x800: F = 0),
    // the camera 60 behind it looking at its head (H = 0, T = 0), last
    // frame's copies equal to the view, the camera following the player.
    void standard_scene() {
        bind_field_camera();
        set_player(0.0f, 0.0f, 0.0f);
        set_player_yaw(0x800);
        put16(kAngles, 0x800);
        set_prev(0.0f, 0.0f, 0.0f);
        set_view(-60.0f, 25.0f, 0.0f, 0.0f, 15.0f, 0.0f);
        set_copies(-60.0f, 25.0f, 0.0f, 0.0f, 15.0f, 0.0f);
        put8(gs(0x230), 1);
        set_anim(0x10);
        put8(sym::distance_mode, 1);
    }
    void frame() { run_handler(sym::field_camera_update); }
    void set_anim(uint32_t n) { put32(kAnimRecord + 0x1C, 0x01680000 + n); }
    void set_player_yaw(uint16_t yaw) { put16(kPlayerRec + 0x12, yaw); }
    void set_prev(float x, float y, float z) {
        putf(sym::player_prev, x);
        putf(sym::player_prev + 4, y);
        putf(sym::player_prev + 8, z);
    }
    void set_copies(float ex, float ey, float ez, float lx, float ly, float lz) {
        const float v[6] = {ex, ey, ez, lx, ly, lz};
        for (uint32_t i = 0; i < 6; i++) putf(kProcess + 0x90 + 4 * i, v[i]);
    }
    // The sine and cosine that the faked angle routines give.
    static float wave(int32_t angle, bool sine) {
        const uint32_t a = static_cast<uint32_t>(angle) & 0x1FFF;
        if (a % 0x800 == 0) {
            const float table[4] = {1.0f, 0.0f, -1.0f, 0.0f};
            return table[(a / 0x800 + (sine ? 3 : 0)) % 4];
        }
        const double r = a * 6.283185307179586 / 8192.0;
        return static_cast<float>(sine ? std::sin(r) : std::cos(r));
    }
    float eye(uint32_t i) const { return getf(kView + 0x30 + 4 * i); }
    float look(uint32_t i) const { return getf(kView + 0x3C + 4 * i); }
    int16_t s16_at(uint32_t a) const { return static_cast<int16_t>(get16(a)); }
    // Contact of the second probe at a point.
    void probe2_hits(float x, float y, float z) {
        probe2_->does([this, x, y, z](uint8_t*, MipsContext* c) {
            putf(gs(0x380), x);
            putf(gs(0x384), y);
            putf(gs(0x388), z);
            c->r2 = 1;
        });
    }

    testkit::Fake *probe2_ = nullptr, *clip_ = nullptr, *readout_ = nullptr, *clear_ = nullptr, *clear_alt_ = nullptr,
                  *sight_ = nullptr, *pausable_ = nullptr, *unrotate_ = nullptr;
};

}  // namespace camera_test
