// Behind-the-player shots: the eye behind the model by its yaw or by a
// heading, its height, the wall between target and eye, and the cut asked
// for with those points.
#include "look_fixture.h"

namespace {

using camera_test::gs;

class BehindShotsTest : public camera_test::LookTest {
protected:
    static constexpr uint32_t kPoints = 0x80380000;  // eye x, y, z, target x, y, z

    void SetUp() override {
        LookTest::SetUp();
        putd(sym::behind_player_back_x, 40.0);
        putd(sym::behind_player_back_z, 60.0);
        putd(sym::behind_heading_back_x, 70.0);
        putd(sym::behind_heading_back_z, 90.0);
        putf(gs(0x320), 2.5f);
        set_player(10.0f, 1.0f, -20.0f);
        putf(kView + 0x1C, 45.0f);
    }
};

TEST_F(BehindShotsTest, TheEyeStandsBackByTheModelsYawOrByTheHeading) {
    struct Case {
        const char* what;
        bool by_heading;
        uint16_t angle;
        float eye_x, eye_z;
    };
    // The model's yaw takes its sine along x and its cosine along z; a
    // heading the other way round.
    const Case cases[] = {
        {"yaw 0", false, 0x0000, 10.0f, -20.0f - 60.0f},        {"yaw 0x800", false, 0x0800, 10.0f - 40.0f, -20.0f},
        {"yaw 0x1000", false, 0x1000, 10.0f, -20.0f + 60.0f},   {"heading 0", true, 0x0000, 10.0f - 70.0f, -20.0f},
        {"heading 0x800", true, 0x0800, 10.0f, -20.0f - 90.0f}, {"heading -0x800", true, 0xF800, 10.0f, -20.0f + 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::GuestCall gc(rdram(), ctx());
        if (c.by_heading) {
            gc.a(0, 0xABCD0000u | c.angle).a(1, kPoints).a(2, kPoints + 4).a(3, kPoints + 8);
            gc.stack(4, kPoints + 12).stack(5, kPoints + 16).stack(6, kPoints + 20);
            gc.call(sym::shot_points_behind_heading);
        } else {
            set_model_yaw(c.angle);
            gc.a(0, kPoints).a(1, kPoints + 4).a(2, kPoints + 8).a(3, kPoints + 12);
            gc.stack(4, kPoints + 16).stack(5, kPoints + 20).call(sym::shot_points_behind_player);
        }
        EXPECT_EQ(gc.v0(), 0u);
        // The height does not depend on the angle.
        const std::array<float, 6> want = {c.eye_x, 1.0f + 25.0f + 2.5f, c.eye_z, 10.0f, 16.0f, -20.0f};
        std::array<float, 6> got{};
        for (uint32_t i = 0; i < 6; i++) got[i] = getf(kPoints + 4 * i);
        EXPECT_EQ(got, want);
        // The probe looks from the target to the eye.
        const std::array<float, 6> seen = {want[3], want[4], want[5], want[0], want[1], want[2]};
        EXPECT_EQ(probe_points(probe2_->calls().back()), seen);
    }
}

TEST_F(BehindShotsTest, AWallMovesTheEyeToTheCorrectedPosition) {
    answers_.push_back({true, {1.0f, 2.0f, 3.0f}, {10.0f, 20.0f, -30.0f}});
    game::GuestCall gc(rdram(), ctx());
    gc.a(0, kPoints).a(1, kPoints + 4).a(2, kPoints + 8).a(3, kPoints + 12);
    gc.stack(4, kPoints + 16).stack(5, kPoints + 20).call(sym::shot_points_behind_player);
    EXPECT_EQ(gc.v0(), 1u);
    const std::array<float, 3> eye = {10.0f, 20.0f, -30.0f}, target = {10.0f, 16.0f, -20.0f};
    EXPECT_EQ(floats3(kPoints), eye);
    EXPECT_EQ(floats3(kPoints + 12), target);
}

TEST_F(BehindShotsTest, TheShotsAskForACutToThosePointsAndPassTheAnswerOn) {
    shot_->returns(2);
    set_model_yaw(0);
    EXPECT_EQ(call(sym::camera_shot_behind_player, {kProcess}), 2u);
    ASSERT_EQ(shot_->count(), 1u);
    expect_cut(shot_->call(0), sym::shot_behind_player_tag, 230, 2, 0.0f, {10.0f, 28.5f, -80.0f},
               {10.0f, 16.0f, -20.0f});

    // A wall in the way: the shot takes the corrected eye.
    shot_->returns(0);
    answers_.push_back({true, {}, {5.0f, 6.0f, 7.0f}});
    EXPECT_EQ(call(sym::camera_shot_behind_heading, {kProcess, 0xFFFF0000u}), 0u);
    ASSERT_EQ(shot_->count(), 2u);
    expect_cut(shot_->call(1), sym::shot_behind_heading_tag, 251, 2, 0.0f, {5.0f, 6.0f, 7.0f}, {10.0f, 16.0f, -20.0f});
    // The heading's low half (0) puts the eye back along x before the wall.
    const std::array<float, 6> seen = {10.0f, 16.0f, -20.0f, -60.0f, 28.5f, -20.0f};
    EXPECT_EQ(probe_points(probe2_->calls().back()), seen);
}

}  // namespace
