// The door camera: the goal in front of the door by side, the probe that
// keeps it clear, the glide and move processes frame by frame, and the
// arrival door's placement.
#include <gtest/gtest.h>

#include "door_fixture.h"

namespace door_test {
namespace {

constexpr uint32_t kChild = 0x80270000;

class DoorCameraTest : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        probe_ = &fake(sym::collision_probe_any).records_stack(2);
        child_ = &fake(sym::process_create_child).returns(kChild);
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
        destroy_ = &fake(sym::process_destroy);
        put_row(5, 8, 2.0f, 10);
        put_spawn(100, 0, 200);
        put_leaf(0, 10.0f, 3.0f, 20.0f, 0);
        putd(sym::door_eye_factor_x, 2.0);
        putd(sym::door_eye_factor_z, 3.0);
        putd(sym::door_eye_factor_x2, 4.0);
        putd(sym::door_eye_factor_z2, 5.0);
        putd(sym::door_look_add_x, 1.0);
        putd(sym::door_look_add_z, 2.0);
        putd(sym::door_look_height_factor, 0.25);
        put_camera({1, 2, 3, 4, 5, 6});
    }
    std::vector<float> floats(uint32_t at, uint32_t n) const {
        std::vector<float> v;
        for (uint32_t i = 0; i < n; i++) v.push_back(getf(at + 4 * i));
        return v;
    }
    // The words of a shot after the mode byte.
    static std::vector<uint32_t> shot_words(uint32_t mode, float a, std::vector<float> eye, float b,
                                            std::vector<float> at) {
        std::vector<uint32_t> w = {mode, f32_bits(a)};
        for (float f : eye) w.push_back(f32_bits(f));
        w.push_back(f32_bits(b));
        for (float f : at) w.push_back(f32_bits(f));
        for (uint32_t x : {f32_bits(0.0f), f32_bits(35.0f), 0xFFFFFFFFu, 0xFFFFFFFFu}) w.push_back(x);
        return w;
    }

    testkit::Fake *probe_, *child_, *shot_, *destroy_;
};

TEST_F(DoorCameraTest, PlaceSetsTheGoalBySideAndStartsTheGlide) {
    struct Case {
        int16_t yaw;
        uint8_t side;
        std::vector<float> goal;  // eye, then look-at
    };
    const Case cases[] = {
        {0, 1, {10, 23, 94, 10, 12, 27}},
        {0, 2, {10, 23, -70, 10, 12, 13}},
        {0x800, 0, {76, 23, 20, 16, 12, 20}},
        {0x800, 2, {-72, 23, 20, 4, 12, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << int(c.side));
        put16(slot(0) + 0x12, static_cast<uint16_t>(c.yaw));
        put8(kDoor + 0x92, c.side);
        call(sym::door_camera_place, {kDoor});
        EXPECT_EQ(floats(gs(0x334), 6), c.goal);
        const auto& p = probe_->calls().back();
        EXPECT_EQ(p.f12, c.goal[3]);
        EXPECT_EQ(p.f14, c.goal[4]);
        EXPECT_EQ(p.a[2], f32_bits(c.goal[5]));
        EXPECT_EQ(p.a[3], f32_bits(c.goal[0]));
        EXPECT_EQ(p.stack, (std::vector<uint32_t>{f32_bits(c.goal[1]), f32_bits(c.goal[2])}));
    }
    EXPECT_EQ(floats(gs(0x1E8), 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(child_->call().a[0], kDoor);
    EXPECT_EQ(child_->call().a[1], sym::door_camera_glide_descriptor);
}

TEST_F(DoorCameraTest, AProbeHitBringsTheEyeInFrontOfTheWall) {
    probe_->returns(1);
    putf(gs(0x380), 7.0f);
    putf(gs(0x384), 8.0f);
    putf(gs(0x388), 9.0f);
    put8(kDoor + 0x92, 1);
    call(sym::door_camera_place, {kDoor});
    EXPECT_EQ(floats(gs(0x334), 6), (std::vector<float>{7, 8, 9, 10, 12, 27}));
}

TEST_F(DoorCameraTest, TheGlideStepsUntilTheEyeIsWithinOneOfTheGoal) {
    call(sym::door_camera_glide_start, {kChild});
    EXPECT_EQ(get32(sym::door_camera_busy), 1u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::door_camera_glide});

    putd(sym::door_glide_fraction_x, 0.5);
    putd(sym::door_glide_fraction_y, 0.5);
    putd(sym::door_glide_fraction_z, 1.0);
    const float goal[6] = {4, 8, 3, 2, 2, 2};
    for (uint32_t i = 0; i < 6; i++) putf(gs(0x334) + 4 * i, goal[i]);
    call(sym::door_camera_glide, {kChild});
    EXPECT_EQ(floats(gs(0x1E8), 6), (std::vector<float>{2, 4, 3, 1, 1, 1}));
    ASSERT_EQ(shot_->count(), 1u);
    EXPECT_EQ(shot_->call().a[0], sym::door_camera_glide_shot);
    EXPECT_EQ(shot_->call().a[1], 2187u);
    EXPECT_EQ(shot_->call().a[2], kChild);
    EXPECT_EQ(shot_->call().a[3], 0u);
    EXPECT_EQ(shot_->call().stack, shot_words(1, 0, {2, 4, 3}, 0, {1, 1, 1}));
    // The y distance is 4, 2, 1 (still not within 1.0), then 0.5.
    for (int i = 0; i < 2; i++) call(sym::door_camera_glide, {kChild});
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(get32(sym::door_camera_busy), 1u);
    call(sym::door_camera_glide, {kChild});
    EXPECT_EQ(shot_->count(), 4u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kChild);
    EXPECT_EQ(get32(sym::door_camera_busy), 0u);
    EXPECT_EQ(get8(gs(0x2AC)), 1);
}

TEST_F(DoorCameraTest, AGlideAtItsGoalEndsOnItsFirstFrame) {
    put32(sym::door_camera_busy, 1);
    for (uint32_t i = 0; i < 6; i++) {
        putf(gs(0x1E8) + 4 * i, 3.0f + i);
        putf(gs(0x334) + 4 * i, 3.0f + i);
    }
    call(sym::door_camera_glide, {kChild});
    EXPECT_EQ(shot_->count(), 1u);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(get32(sym::door_camera_busy), 0u);
}

TEST_F(DoorCameraTest, FollowAimsAlongTheWalkAndMovesInTimedShots) {
    put_camera({13, 4, 20, 0, 0, 0});
    const float point[3] = {30, 31, 32};
    for (uint32_t i = 0; i < 3; i++) putf(gs(0x328) + 4 * i, point[i]);
    putf(gs(0x198), 40.0f);
    putf(gs(0x19C), 41.0f);
    putf(gs(0x1A0), 42.0f);
    call(sym::door_camera_follow, {kDoor});
    EXPECT_EQ(floats(gs(0x1E8), 6), (std::vector<float>{13, 4, 20, 0, 0, 0}));
    EXPECT_EQ(floats(gs(0x334), 6), (std::vector<float>{30, 31, 32, 40, 15, 42}));
    EXPECT_EQ(getf(gs(0x200)), static_cast<float>(5.0 / 12.0));
    EXPECT_EQ(child_->call().a[0], kDoor);
    EXPECT_EQ(child_->call().a[1], sym::door_camera_move_descriptor);

    call(sym::door_camera_move_start, {kChild});
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::door_camera_move});

    // The move is repeated while the camera is held or still moving.
    const float t = getf(gs(0x200));
    for (uint32_t r : {2u, 1u}) {
        shot_->returns(r);
        call(sym::door_camera_move, {kChild});
    }
    EXPECT_EQ(shot_->count(), 2u);
    EXPECT_EQ(destroy_->count(), 0u);
    shot_->returns(0);
    call(sym::door_camera_move, {kChild});
    ASSERT_EQ(shot_->count(), 4u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(shot_->call(i).a[0], sym::door_camera_move_shot);
        EXPECT_EQ(shot_->call(i).a[1], 2223u);
        EXPECT_EQ(shot_->call(i).a[3], 0u);
        EXPECT_EQ(shot_->call(i).stack, shot_words(2, t, {30, 31, 32}, t, {40, 15, 42}));
    }
    EXPECT_EQ(shot_->call(3).a[0], sym::door_camera_hold_shot);
    EXPECT_EQ(shot_->call(3).a[1], 2232u);
    EXPECT_EQ(shot_->call(3).a[2], kChild);
    EXPECT_EQ(shot_->call(3).a[3], 2u);
    EXPECT_EQ(shot_->call(3).stack, shot_words(1, 0, {30, 31, 32}, 0, {40, 15, 42}));
    EXPECT_EQ(floats(gs(0x1E8), 6), (std::vector<float>{30, 31, 32, 0, 0, 0}));
    EXPECT_EQ(get8(gs(0x2AC)), 1);
    EXPECT_EQ(destroy_->call().a[0], kChild);
}

TEST_F(DoorCameraTest, ArrivalPlacesTheWalkTargetAndCameraBySide) {
    putd(sym::door_arrive_point_k1, 0.5);
    putd(sym::door_arrive_point_k2, 1.5);
    struct Case {
        uint16_t type;
        uint8_t side;
        float target_z, camera_z;
        uint16_t yaw;
    };
    const Case cases[] = {{5, 1, -5, 8.5f, 0x1000}, {5, 2, 45, 31.5f, 0}, {0, 2, 30, 31.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << int(c.side));
        put16(row() + 0x04, c.type);
        put8(gs(0x3A7), c.side);
        call(sym::door_arrive_place, {kDoor, kLeaves});
        EXPECT_EQ(floats(gs(0x198), 3), (std::vector<float>{10, 3, c.target_z}));
        EXPECT_EQ(get16(gs(0x32)), c.yaw);
        EXPECT_EQ(floats(gs(0x328), 3), (std::vector<float>{10, 15, c.camera_z}));
        const auto& s = shot_->calls().back();
        EXPECT_EQ(s.a[0], sym::door_arrive_shot);
        EXPECT_EQ(s.a[1], 2138u);
        EXPECT_EQ(s.a[2], kDoor);
        EXPECT_EQ(s.a[3], 2u);
        EXPECT_EQ(s.stack, shot_words(1, 0, {10, 15, c.camera_z}, 0, {10, 21, c.target_z}));
        EXPECT_EQ(floats(gs(0x3A8), 4), (std::vector<float>{10, 3, 20, 0}));
    }
}

TEST_F(DoorCameraTest, ArrivalWithoutASideOnlyRecordsThePose) {
    put_leaf(0, 1.0f, 2.0f, 3.0f, -0x123);
    put8(gs(0x3A7), 0);
    const auto before = snapshot();
    call(sym::door_arrive_place, {kDoor, kLeaves});
    EXPECT_EQ(shot_->count(), 0u);
    EXPECT_EQ(floats(gs(0x3A8), 4), (std::vector<float>{1, 2, 3, -291}));
    expect_only_changed(before, {{gs(0x3A8), gs(0x3B8)}});
}

}  // namespace
}  // namespace door_test
