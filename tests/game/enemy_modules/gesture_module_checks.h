// What the tests of the modules that steer by stick gestures and hold a
// close-range band share: the fixture's sine table, the atan2 and power-action
// fakes, the camera and power set-up, and one frame of a
// close-range sub-state checked from a table row.
#pragma once

#include <cmath>
#include <cstddef>

#include "process_start_checks.h"

namespace enemy_module_test {

// The fixture's sine table at angle a.
inline float cos_t(uint32_t a) { return static_cast<float>(std::cos(2.0 * M_PI * (a & 0x1FFF) / 8192.0)); }
inline float sin_t(uint32_t a) { return static_cast<float>(std::sin(2.0 * M_PI * (a & 0x1FFF) / 8192.0)); }

// One frame of a close-range sub-state: engaged at 10 units in `sub` with the
// move latch, mark, the own hit count (+0x2FC), two-bit state byte, power and
// status word (+0x38), facing the axis or not; then the sub-state, latch, mark
// and state byte after, the zone inputs and circle steps made and the press.
struct CloseStep {
    const char* what;
    uint8_t sub, latch, mark, hits, state_byte;
    int16_t power;
    uint32_t status, faces;
    uint8_t sub_after, latch_after, mark_after, state_byte_after;
    size_t zone, circle;
    uint16_t pressed;
};

class GestureModuleTest : public ProcessStartTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) { c->r2 = atan_result; });
        power_ = &fake(sym::battle::battle_kind_action_mark);
        angle = 0x400;
    }
    // The camera's yaw that makes V equal v.
    void camera_v(uint32_t v) { put16(sym::camera_view_yaw, static_cast<uint16_t>((0x2800 - v) & 0x1FFF)); }
    void power(int16_t p) { put16(own + rec::kPower, static_cast<uint16_t>(p)); }

    // Runs the frame of row c in a fresh battle and checks it; circle steps
    // are half tilt with mask 4.
    void run_close_step(const CloseStep& c) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        power(c.power);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, c.mark);
        put8(own + 0x2FC, c.hits);
        put8(own + em::kStateByte, c.state_byte);
        put32(own + rec::kFlags2, c.status);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(circle_->count(), c.circle) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
    }

    uint32_t atan_result = 0;
    testkit::Fake *atan_ = nullptr, *power_ = nullptr;
};

}  // namespace enemy_module_test
