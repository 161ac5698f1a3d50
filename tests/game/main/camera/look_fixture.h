// The player's field process with its model, the camera's view and the
// routines the look modes and the behind-the-player shots call faked, for
// the tests of the look modes.
#pragma once

#include <array>
#include <deque>

#include "camera_mode_fixture.h"
#include "sym/companion.h"
#include "sym/field.h"

namespace camera_test {

class LookTest : public CameraModeTest {
protected:
    static constexpr uint32_t kPlayerObject = 0x80370000, kAnim = 0x80370200;
    static constexpr uint32_t kLook = sym::look_state;

    // One answer of a collision probe: a hit with its contact and corrected
    // points, or none.
    struct ProbeAnswer {
        bool hit;
        float contact[3];
        float corrected[3];
    };

    void SetUp() override {
        CameraModeTest::SetUp();
        bind_running_camera();
        put32(kProcess + 0x24, kPlayerObject);
        put32(kProcess + 0x5C, kAnim);
        auto answer = [this](uint8_t*, MipsContext* c) {
            if (answers_.empty()) {
                c->r2 = 0;
                return;
            }
            const ProbeAnswer a = answers_.front();
            answers_.pop_front();
            for (uint32_t i = 0; i < 3; i++) {
                putf(gs(0x380) + 4 * i, a.contact[i]);
                putf(gs(0x374) + 4 * i, a.corrected[i]);
            }
            c->r2 = a.hit ? 1 : 0;
        };
        probe_->does(answer);
        probe2_ = &fake(sym::collision_probe_excl2).records_stack(2).does(answer);
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
    }

    void hit_at(float x, float y, float z) { answers_.push_back({true, {x, y, z}, {x, y, z}}); }
    void miss() { answers_.push_back({false, {}, {}}); }

    // The probe's two points: start in f12, f14, a2; end in a3 and the
    // first two stack words.
    static std::array<float, 6> probe_points(const testkit::FakeCall& c) {
        return {c.f12,
                c.f14,
                game::bits_f32(c.a[2]),
                game::bits_f32(c.a[3]),
                game::bits_f32(c.stack[0]),
                game::bits_f32(c.stack[1])};
    }

    // A shot request's arguments 5 to 17 as their words.
    static uint32_t shot_word(const testkit::FakeCall& c, unsigned arg) { return c.stack.at(arg - 4); }
    static float shot_float(const testkit::FakeCall& c, unsigned arg) { return game::bits_f32(shot_word(c, arg)); }
    // Checks a camera_set_shot call for a cut with no roll at the view's field
    // of view: tag, requester, owner, kind, the steps, eye and target.
    void expect_cut(const testkit::FakeCall& c, uint32_t tag, uint32_t requester, uint32_t kind, float step,
                    const std::array<float, 3>& eye, const std::array<float, 3>& target) {
        EXPECT_EQ(c.a[0], tag);
        EXPECT_EQ(c.a[1], requester);
        EXPECT_EQ(c.a[2], kProcess);
        EXPECT_EQ(c.a[3], kind);
        EXPECT_EQ(shot_word(c, 4), 1u);
        EXPECT_EQ(shot_float(c, 5), step);
        EXPECT_EQ(shot_float(c, 9), step);
        for (unsigned i = 0; i < 3; i++) {
            EXPECT_EQ(shot_float(c, 6 + i), eye[i]) << "eye " << i;
            EXPECT_EQ(shot_float(c, 10 + i), target[i]) << "target " << i;
        }
        EXPECT_EQ(shot_float(c, 13), 0.0f);
        EXPECT_EQ(shot_word(c, 14), get32(kView + 0x1C));
        EXPECT_EQ(shot_word(c, 15), 0xFFFFFFFFu);
        EXPECT_EQ(shot_word(c, 16), 0xFFFFFFFFu);
    }

    void set_model_yaw(uint16_t yaw) { put16(kPlayerRec + 0x12, yaw); }
    std::array<float, 3> floats3(uint32_t at) const { return {getf(at), getf(at + 4), getf(at + 8)}; }

    std::deque<ProbeAnswer> answers_;
    testkit::Fake *probe2_ = nullptr, *shot_ = nullptr;
};

}  // namespace camera_test
