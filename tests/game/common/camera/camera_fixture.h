// The camera object with its record, a recording camera_set_shot and the angle
// library, for the tests of the field camera.
#pragma once

#include <cmath>
#include <deque>
#include <vector>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace camera_test {

using game::bits_f32;
using game::f32_bits;

// One shot as camera_set_shot received it.
struct Shot {
    uint32_t tag, id, holder, mode, kind;
    float eye_speed, eye[3], look_speed, look[3], zero, view;
    uint32_t last1, last2;
};

class CameraTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kCameraObject = 0x80240000, kCameraRecord = 0x80240100;
    static constexpr uint32_t kProcess = 0x80241000;

    static constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xE8), kCameraObject);
        put32(kCameraObject + 0x2C, kCameraRecord);
        shots_ = &fake(sym::camera_set_shot).records_stack(13);
        shots_->does([this](uint8_t*, MipsContext* c) {
            if (takes_shots_) {
                const Shot s = shot(shots_->count() - 1);
                view(s.eye[0], s.eye[1], s.eye[2], s.look[0], s.look[1], s.look[2]);
            }
            c->r2 = shot_result_;
        });
        auto wave = [](uint32_t angle, bool cosine) {
            const double turn = (angle & 0x1FFF) / 8192.0 * 2.0 * M_PI;
            const double v = cosine ? std::cos(turn) : std::sin(turn);
            return static_cast<float>(std::round(v * 1e6) / 1e6);
        };
        fake(sym::angle_sin).does([wave](uint8_t*, MipsContext* c) { c->f0.fl = wave(uint32_t(c->r4), false); });
        fake(sym::angle_cos).does([wave](uint8_t*, MipsContext* c) { c->f0.fl = wave(uint32_t(c->r4), true); });
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double a = std::atan2(double(c->f12.fl), double(c->f14.fl)) / (2.0 * M_PI) * 8192.0;
            c->r2 = static_cast<int32_t>(std::lround(a)) & 0x1FFF;
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
    }

    void view(float ex, float ey, float ez, float tx, float ty, float tz) {
        const float v[6] = {ex, ey, ez, tx, ty, tz};
        for (unsigned i = 0; i < 6; i++) putf(kCameraRecord + 0x30 + 4 * i, v[i]);
    }
    float view_at(unsigned i) const { return getf(kCameraRecord + 0x30 + 4 * i); }

    size_t shot_count() const { return shots_->count(); }
    Shot shot(size_t i) const {
        const testkit::FakeCall& c = shots_->call(i);
        Shot s{};
        s.tag = c.a[0], s.id = c.a[1], s.holder = c.a[2], s.mode = c.a[3];
        s.kind = c.stack[0];
        s.eye_speed = bits_f32(c.stack[1]);
        for (unsigned k = 0; k < 3; k++) s.eye[k] = bits_f32(c.stack[2 + k]);
        s.look_speed = bits_f32(c.stack[5]);
        for (unsigned k = 0; k < 3; k++) s.look[k] = bits_f32(c.stack[6 + k]);
        s.zero = bits_f32(c.stack[9]);
        s.view = bits_f32(c.stack[10]);
        s.last1 = c.stack[11], s.last2 = c.stack[12];
        return s;
    }

    bool takes_shots_ = false;  // the fake moves the camera record to each shot
    uint32_t shot_result_ = 0;  // camera_set_shot's v0

private:
    testkit::Fake* shots_ = nullptr;
};

// The player placed in the field, with the collision probes answering from
// a script.
class FieldCameraTest : public CameraTest {
protected:
    static constexpr uint32_t kLive = 0x80230000, kObject = 0x80231000, kModel = 0x80231100;
    static constexpr uint32_t kMode = sym::common::camera_control_block;

    // One scripted probe answer: v0, surface kind and contact point.
    struct Hit {
        uint32_t v0;
        uint8_t kind;
        float x, y, z;
    };

    void SetUp() override {
        CameraTest::SetUp();
        put32(gs(0xDC), kLive);
        put32(kLive + 0x24, kObject);
        put32(gs(0xE0), kObject);
        put32(kObject + 0x2C, kModel);
        put8(gs(0xF5), 1);
        zone_ = &fake(sym::camera_zone_code).returns(0);
        battle_ = &fake(sym::battle_flag_get).returns(0);
        for (uint32_t fn : {sym::common::collision_probe_excl1_hit, sym::collision_probe_excl2}) {
            Probe& p = probes_[fn == sym::collision_probe_excl2];
            p.fake = &fake(fn).records_stack(2);
            p.fake->does([this, &p](uint8_t*, MipsContext* c) {
                Hit h{0, 0, 0.0f, 0.0f, 0.0f};
                if (!p.hits.empty()) {
                    h = p.hits.front();
                    p.hits.pop_front();
                }
                put8(gs(0x35A), h.kind);
                putf(gs(0x380), h.x);
                putf(gs(0x384), h.y);
                putf(gs(0x388), h.z);
                c->r2 = h.v0;
            });
        }
    }

    void player(float x, float y, float z, int16_t yaw) {
        putf(kModel + 4, x);
        putf(kModel + 8, y);
        putf(kModel + 12, z);
        put16(kModel + 0x12, uint16_t(yaw));
    }
    void frame(uint8_t mode) {
        put8(kMode, mode);
        call(sym::common::func_801BF1C0_1089D10, {kProcess});
    }
    uint8_t mode() const { return get8(kMode); }
    void flags(uint16_t f) { put16(gs(0xEF0), f); }

    // The probe's start and end points as called.
    struct Segment {
        float a[3], b[3];
    };
    Segment segment(bool excl2, size_t i) const {
        const testkit::FakeCall& c = probes_[excl2].fake->call(i);
        return {{c.f12, c.f14, bits_f32(c.a[2])}, {bits_f32(c.a[3]), bits_f32(c.stack[0]), bits_f32(c.stack[1])}};
    }
    size_t probes(bool excl2) const { return probes_[excl2].fake->count(); }
    void script(bool excl2, const std::vector<Hit>& hits) { probes_[excl2].hits.assign(hits.begin(), hits.end()); }

    static void expect_point(const float got[3], float x, float y, float z) {
        EXPECT_EQ(got[0], x);
        EXPECT_EQ(got[1], y);
        EXPECT_EQ(got[2], z);
    }

    testkit::Fake* zone_ = nullptr;
    testkit::Fake* battle_ = nullptr;

private:
    struct Probe {
        testkit::Fake* fake = nullptr;
        std::deque<Hit> hits;
    };
    Probe probes_[2];
};

}  // namespace camera_test
