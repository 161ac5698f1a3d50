// A camera mode process with its camera object, view record, player and the
// camera routines it calls faked, for the tests of the camera modes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace camera_test {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

class CameraModeTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000;
    static constexpr uint32_t kCamera = 0x80310000, kView = 0x80310100;
    static constexpr uint32_t kMarker = 0x80320000, kMarkerSlot = 0x80320100;
    static constexpr uint32_t kPlayer = 0x80330000, kPlayerRec = 0x80330100;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kCamera + 0x2C, kView);
        put32(kMarker + 0x30, kMarkerSlot);
        put32(gs(0xE0), kPlayer);
        put32(kPlayer + 0x2C, kPlayerRec);
        // The object maker hands out the camera, then the marker, chained to
        // the process in that order.
        create_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            const uint32_t object = objects_made_ == 0 ? kCamera : kMarker;
            if (objects_made_ >= free_objects_) {
                c->r2 = 0;
                return;
            }
            if (objects_made_ == 0) {
                put32(kProcess + 0x24, object);
            } else {
                put32(kCamera + 0x10, object);
            }
            objects_made_++;
            c->r2 = sext32(object);
        });
        list_ = &fake(sym::process_list_objects);
        apply_ = &fake(sym::camera_apply_slot);
        put_points_ = &fake(sym::camera_apply_slot_position);
        finish_ = &fake(sym::camera_shot_release);
        goto_ = &fake(sym::process_goto);
        transition_or_enter_ = &fake(sym::camera_shot_step_goto);
        transition_step_ = &fake(sym::camera_shot_step_finish);
        track_ = &fake(sym::camera_track_yaw);
        roll_ = &fake(sym::camera_get_roll).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), kRoll);
        });
        angles_ = &fake(sym::camera_get_angles).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), kYaw);
            put16(static_cast<uint32_t>(c->r5), kPitch);
        });
        up_ = &fake(sym::camera_set_up_vector).records_stack(2);
        model_entry_ = &fake(sym::object_set_model_entry);
        printf_ = &fake(sym::text_slot_printf).records_stack(4);
        probe_ = &fake(sym::collision_probe_any).records_stack(2);
        step_ = &fake(sym::camera_shot_step);
        enter_ = &fake(sym::camera_shot_finish_goto);
        fake(sym::pad_reset_auto_repeat);
        fake(sym::pad_set_auto_repeat);
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        // Sines and cosines exact at the quarter turns.
        auto wave = [](bool sine) {
            return [sine](uint8_t*, MipsContext* c) {
                const uint32_t a = static_cast<uint32_t>(c->r4) & 0x1FFF;
                if (a % 0x800 == 0) {
                    const float table[4] = {1.0f, 0.0f, -1.0f, 0.0f};
                    c->f0.fl = table[(a / 0x800 + (sine ? 3 : 0)) % 4];
                } else {
                    const double r = a * 6.283185307179586 / 8192.0;
                    c->f0.fl = static_cast<float>(sine ? std::sin(r) : std::cos(r));
                }
            };
        };
        fake(sym::angle_cos).does(wave(false));
        fake(sym::angle_sin).does(wave(true));
        atan2_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = atan2_answers_.empty() ? 0 : atan2_answers_.front();
            if (!atan2_answers_.empty()) atan2_answers_.erase(atan2_answers_.begin());
        });
        acos_ = &fake(sym::angle_acos).returns(0xFFFFF800);
        putf(gs(0x29C), 0.25f);
        putf(gs(0x2A0), 4096.0f);
    }

    // A running mode: the process has its camera object already.
    void bind_running_camera() {
        put32(kProcess + 0x24, kCamera);
        put32(gs(0xE8), kCamera);
    }
    void set_player(float x, float y, float z) {
        putf(kPlayerRec + 0x04, x);
        putf(kPlayerRec + 0x08, y);
        putf(kPlayerRec + 0x0C, z);
    }
    void set_view(float ex, float ey, float ez, float lx, float ly, float lz) {
        const float v[6] = {ex, ey, ez, lx, ly, lz};
        for (uint32_t i = 0; i < 6; i++) putf(kView + 0x30 + 4 * i, v[i]);
    }
    void pend(uint8_t kind) {
        put8(gs(0x2AD), 1);
        put8(gs(0x2B5), kind);
    }
    void run_handler(uint32_t handler) { call(handler, {kProcess, sym::process_object_list}); }

    // Objects' visible bytes and the printed lines.
    uint8_t marker_visible() const { return get8(kMarker + 0x22); }
    std::vector<const testkit::FakeCall*> prints_in_slot(uint32_t slot) const {
        std::vector<const testkit::FakeCall*> out;
        for (const auto& c : printf_->calls()) {
            if (c.a[0] == slot) out.push_back(&c);
        }
        return out;
    }
    // A running mode with its marker.
    void bind_running_marker() {
        bind_running_camera();
        put32(kCamera + 0x10, kMarker);
    }

    static constexpr uint16_t kRoll = 0x0155, kYaw = 0x1234, kPitch = 0xF100;
    uint32_t objects_made_ = 0, free_objects_ = 2;
    testkit::Fake *create_ = nullptr, *list_ = nullptr, *apply_ = nullptr, *put_points_ = nullptr, *finish_ = nullptr,
                  *goto_ = nullptr, *transition_or_enter_ = nullptr, *transition_step_ = nullptr, *track_ = nullptr,
                  *roll_ = nullptr, *angles_ = nullptr, *up_ = nullptr;
    testkit::Fake *model_entry_ = nullptr, *printf_ = nullptr, *probe_ = nullptr, *step_ = nullptr, *enter_ = nullptr,
                  *atan2_ = nullptr, *acos_ = nullptr;
    std::vector<uint32_t> atan2_answers_;
};

}  // namespace camera_test
