// The fixed-path move camera: its start (one camera at a time, the mirror
// side from the stance, the saved live camera), its first frame (the target's
// position and yaw, the path request) and the clearing of move_camera_ptr.
#include "move_camera_fixture.h"

namespace {

using namespace move_camera_test;

class FixedCameraTest : public MoveCameraTest {
protected:
    void SetUp() override {
        MoveCameraTest::SetUp();
        create = &fake(sym::process_create_child).returns(kCamera);
    }
    testkit::Fake* create = nullptr;
};

TEST_F(FixedCameraTest, StartFillsTheWorkAreaWithTheMirrorSideOfTheFightersStance) {
    struct Case {
        Side fighter;
        uint32_t stance;
        uint32_t mirror;
    };
    for (const Case& c : {Case{kA, 3, 1}, Case{kA, 1, 0}, Case{kA, 2, 0}, Case{kB, 3, 1}, Case{kB, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fighter.process << " stance " << c.stance);
        set_camera_ptr(0);
        set_stance(kA.record, c.fighter.record == kA.record ? c.stance : 0);
        set_stance(kB.record, c.fighter.record == kB.record ? c.stance : 3 - c.stance);
        // Whatever the pool left in the work area is overwritten.
        for (uint32_t i = 0x2C; i < 0x80; i += 4) put32(kCamera + i, 0xFFFFFFFF);
        args({c.fighter.process, 0xABCD0007, 0x12340005, game::f32_bits(1.5f)});
        run_at(sym::battle_core::move_camera_fixed_start);

        ASSERT_EQ(create->count(), 1u);
        EXPECT_EQ(create->call().a[0], c.fighter.process);
        EXPECT_EQ(create->call().a[1], sym::battle_core::move_camera_fixed_descriptor);
        EXPECT_EQ(camera_ptr(), kCamera);
        EXPECT_EQ(get32(kCamera + kFighter), c.fighter.process);
        EXPECT_EQ(get16(kCamera + kPathId), 7u);
        EXPECT_EQ(get16(kCamera + kPathEntry), 5u);
        EXPECT_EQ(get8(kCamera + kMirror), c.mirror);
        EXPECT_EQ(getf(kCamera + kSpeed), 1.5f);
        EXPECT_EQ(get16(kCamera + kSkip), 0u);
        EXPECT_EQ(get16(kCamera + kHoldFrames), 0u);
        EXPECT_EQ(get16(kCamera + kHoldCounter), 0u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(getf(kCamera + kSavedEye + 4 * i), 100.0f + static_cast<float>(i));
            EXPECT_EQ(getf(kCamera + kSavedLook + 4 * i), 103.0f + static_cast<float>(i));
        }
        EXPECT_EQ(getf(kCamera + kSavedLens), 35.0f);
        create = &fake(sym::process_create_child).returns(kCamera);
    }
}

TEST_F(FixedCameraTest, OnlyTheFirstOfTwoStartsMakesACamera) {
    for (int i = 0; i < 2; ++i) {
        args({kA.process, 1, 2, game::f32_bits(i == 0 ? 1.0f : 2.0f)});
        run_at(sym::battle_core::move_camera_fixed_start);
    }
    EXPECT_EQ(create->count(), 1u);
    EXPECT_EQ(getf(kCamera + kSpeed), 1.0f);
    EXPECT_EQ(camera_ptr(), kCamera);
}

TEST_F(FixedCameraTest, AnEmptyPoolLeavesNoCamera) {
    create->returns(0);
    put32(kCamera + kFighter, 0x11111111);
    const auto before = snapshot({{0x80300000, 0x80320000}});
    args({kA.process, 1, 2, game::f32_bits(1.0f)});
    run_at(sym::battle_core::move_camera_fixed_start);
    EXPECT_EQ(create->count(), 1u);
    EXPECT_EQ(camera_ptr(), 0u);
    expect_only_changed(before, {});
}

TEST_F(FixedCameraTest, FirstFrameTakesTheTargetAndRestartsThePath) {
    set_camera_ptr(kCamera);
    put32(kCamera + kFighter, kB.process);
    putf(kB.root + 0x04, 1.0f);
    putf(kB.root + 0x08, -2.0f);
    putf(kB.root + 0x0C, 3.5f);
    put16(kB.root + 0x12, 0xF123);  // negative as s16: passed sign-extended
    put16(kCamera + kPathId, 9);
    put16(kCamera + kPathEntry, 4);
    putf(kCamera + kSpeed, 0.5f);
    const uint32_t request = sym::battle_core::move_camera_path;
    put16(request + 4, 33);  // a previous path's tick counter

    args({kCamera, sym::process_object_list});
    run_at(sym::battle_core::move_camera_fixed_first);

    EXPECT_EQ(getf(kCamera + kPosition + 0), 1.0f);
    EXPECT_EQ(getf(kCamera + kPosition + 4), -2.0f);
    EXPECT_EQ(getf(kCamera + kPosition + 8), 3.5f);
    EXPECT_EQ(get16(kCamera + kYaw), 0xF123u);
    ASSERT_EQ(sin->count(), 1u);
    ASSERT_EQ(cos->count(), 1u);
    EXPECT_EQ(sin->call().a[0], 0xFFFFF123u);
    EXPECT_EQ(cos->call().a[0], 0xFFFFF123u);
    EXPECT_EQ(getf(kCamera + kSinAt), kSin);
    EXPECT_EQ(getf(kCamera + kCosAt), kCos);
    EXPECT_EQ(get16(request + 0), 9u);
    EXPECT_EQ(get16(request + 2), 4u);
    EXPECT_EQ(get16(request + 4), 0u);
    EXPECT_EQ(getf(request + 8), 0.5f);
    ASSERT_EQ(go->count(), 1u);
    EXPECT_EQ(go->call().a[0], kCamera);
    EXPECT_EQ(went_to(), sym::battle_core::move_camera_follow_path);
}

TEST_F(FixedCameraTest, PointerClearForgetsTheRunningCamera) {
    set_camera_ptr(kCamera);
    run_at(sym::battle_core::move_camera_ptr_clear);
    EXPECT_EQ(camera_ptr(), 0u);
}

}  // namespace
