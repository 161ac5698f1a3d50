// The closing poses: the pose row by kind and random bit, the motion request
// and the camera script handed to the child, the sound at the trigger frame,
// idle once the motion ends; the camera-script child's work area, its
// refusals, and its start and end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace ad = sym::battle_addon;

constexpr uint32_t kProcess = 0x80300000;
constexpr uint32_t kList = 0x80300100;
constexpr uint32_t kNode = 0x80300200;
constexpr uint32_t kObject = 0x80300300;
constexpr uint32_t kModel = 0x80300400;
constexpr uint32_t kCameraObject = 0x80300500;
constexpr uint32_t kCameraRecord = 0x80300600;
constexpr uint32_t kChild = 0x80300700;
constexpr uint32_t kScript = 0x80300800;
constexpr uint32_t kCameraChild = sym::game_state + 0x1118;

uint32_t row(uint32_t n) { return ad::addon_pose_table + 16 * n; }
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class EndPosesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto);
        put32(kProcess + 0x5C, kNode);
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        for (uint32_t r = 0; r < 21; ++r) {
            put32(row(r), 0x1000 + r);                       // motion id
            putf(row(r) + 4, 0.5f + static_cast<float>(r));  // speed
            put8(row(r) + 8, 10);                            // trigger frame
            put8(row(r) + 9, 40 + r);                        // mode
            put32(row(r) + 12, kScript + 4 * r);
        }
    }
    testkit::Fake* goto_ = nullptr;
};

TEST_F(EndPosesTest, PoseStartRestartsThePartsTimeAndMovesOn) {
    auto& restart = fake(sym::model_blend_reset);
    args({kProcess, kList});
    run_at(ad::addon_pose_start);
    ASSERT_EQ(restart.count(), 1u);
    EXPECT_EQ(restart.calls().back().a[0], kList);
    EXPECT_EQ(restart.calls().back().a[1], kNode);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->calls().back().a[1], ad::func_8024092C_110A68C);
}

TEST_F(EndPosesTest, TheRowFollowsTheKindAndTheRandomBit) {
    struct Case {
        uint16_t kind;
        uint32_t r, row;
    };
    const Case cases[] = {
        {41, 1, 1},   {43, 0, 0},   {283, 1, 3},  {284, 0, 2},    {49, 1, 5},   {50, 0, 6},   {46, 1, 9},
        {328, 1, 10}, {244, 1, 11}, {245, 1, 12}, {246, 0, 13},   {89, 1, 14},  {89, 0, 14},  {240, 1, 16},
        {249, 0, 15}, {250, 1, 16}, {85, 0, 17},  {93, 1, 18},    {241, 0, 17}, {282, 1, 18}, {286, 0, 17},
        {329, 1, 18}, {87, 0, 18},  {88, 1, 19},  {16471, 0, 18}, {42, 0, 19},  {0, 1, 20},   {0xFFFF, 1, 20},
    };
    auto& random = fake(sym::random_below);
    auto& parts = fake(sym::model_set_parts_vec3_18);
    auto& length = fake(sym::anim_last_frame).returns(123);
    auto& spawn = fake(ad::addon_camera_child_spawn);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " r " << c.r);
        random.returns(c.r);
        put16(kProcess + 0x36, c.kind);
        args({kProcess, kList});
        run_at(ad::func_8024092C_110A68C);
        EXPECT_EQ(random.calls().back().a[0], 2u);
        EXPECT_EQ(get16(ad::addon_pose_row), c.row);
        // The motion request by value, and its address for the length.
        const auto& p = parts.calls().back();
        EXPECT_EQ(p.a[0], kList);
        EXPECT_EQ(p.a[1], 0x1000 + c.row);
        EXPECT_EQ(p.a[2], 0u);
        EXPECT_EQ(p.a[3], bits(0.5f + static_cast<float>(c.row)));
        EXPECT_EQ(get32(length.calls().back().a[0] + 8), p.a[3]);
        const auto& s = spawn.calls().back();
        EXPECT_EQ(s.a[0], kProcess);
        EXPECT_EQ(s.a[1], kScript + 4 * c.row);
        EXPECT_EQ(s.a[2], bits(12.3f));
        EXPECT_EQ(s.a[3], 10u);
        EXPECT_EQ(goto_->calls().back().a[1], ad::addon_pose_play);
    }
}

TEST_F(EndPosesTest, TheLengthIsTheUnsignedFrameCountOverTen) {
    fake(sym::random_below).returns(0);
    fake(sym::model_set_parts_vec3_18);
    fake(sym::anim_last_frame).returns(0xFFFFFFF6u);
    auto& spawn = fake(ad::addon_camera_child_spawn);
    args({kProcess, kList});
    run_at(ad::func_8024092C_110A68C);
    EXPECT_EQ(spawn.calls().back().a[2], bits(static_cast<float>(4294967286.0 / 10.0)));
}

// At the trigger frame (trigger x the node's speed, truncated) the row's
// sound plays; rows without a sound of their own apply their mode.
TEST_F(EndPosesTest, TheSoundPlaysAtTheTriggerFrameByRow) {
    struct Case {
        uint32_t row;
        uint32_t sound;  // 0: the kind's mode row
    };
    const Case cases[] = {{2, 0x509}, {3, 0x509}, {11, 0x229}, {12, 0x229}, {13, 0x229}, {6, 0x5D7},
                          {7, 0x5D7}, {0, 0},     {5, 0},      {14, 0},     {20, 0}};
    auto& scale = fake(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
    auto& sound = fake(sym::battle::battle_actor_sound_at);
    auto& mode = fake(sym::kind_set_part19_fixed_with_sound);
    fake(sym::model_animate).returns(0);
    putf(kNode + 0x24, 1.5f);
    put16(kNode + 0x20, 15);  // 10 x 1.5
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const size_t sounds = sound.count(), modes = mode.count();
        put16(ad::addon_pose_row, c.row);
        args({kProcess, kList});
        run_at(ad::addon_pose_play);
        EXPECT_EQ(scale.calls().back().a[0], 15u);
        if (c.sound != 0) {
            ASSERT_EQ(sound.count(), sounds + 1);
            EXPECT_EQ(sound.calls().back().a[0], kProcess);
            EXPECT_EQ(sound.calls().back().a[1], c.sound);
            EXPECT_EQ(sound.calls().back().a[2], bits(1.0f));
            EXPECT_EQ(mode.count(), modes);
        } else {
            ASSERT_EQ(mode.count(), modes + 1);
            EXPECT_EQ(mode.calls().back().a[0], kProcess);
            EXPECT_EQ(mode.calls().back().a[1], kList);
            EXPECT_EQ(mode.calls().back().a[2], 40 + c.row);
            EXPECT_EQ(sound.count(), sounds);
        }
    }
    EXPECT_EQ(goto_->count(), 0u);  // the motion has not ended
}

TEST_F(EndPosesTest, OffTheTriggerFrameNothingPlaysAndTheEndGoesIdle) {
    auto& scale = fake(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
    auto& sound = fake(sym::battle::battle_actor_sound_at);
    auto& mode = fake(sym::kind_set_part19_fixed_with_sound);
    auto& animate = fake(sym::model_animate).returns(1);
    put16(ad::addon_pose_row, 3);
    put8(row(3) + 8, 3);
    putf(kNode + 0x24, 0.9f);  // 2.7 truncates to 2
    put16(kNode + 0x20, 3);
    args({kProcess, kList});
    run_at(ad::addon_pose_play);
    EXPECT_EQ(scale.calls().back().a[0], 2u);
    EXPECT_EQ(sound.count() + mode.count(), 0u);
    EXPECT_EQ(animate.calls().back().a[0], kList);
    EXPECT_EQ(animate.calls().back().a[1], kNode);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->calls().back().a[1], ad::func_80240D98_110AAF8);
}

class CameraChildTest : public EndPosesTest {
protected:
    void SetUp() override {
        EndPosesTest::SetUp();
        accept_ = &fake(sym::battle_core::camera_placement_test).returns(1);
        create_ = &fake(sym::process_create_child).returns(kChild);
        fake(sym::angle_sin).returns_f(0.25f);
        fake(sym::angle_cos).returns_f(-0.75f);
        put32(sym::game_state + 0xE8, kCameraObject);
        put32(kCameraObject + 0x2C, kCameraRecord);
        for (uint32_t i = 0; i < 6; ++i) putf(kCameraRecord + 0x30 + 4 * i, 100.0f + static_cast<float>(i));
        putf(kModel + 4, 1.0f);
        putf(kModel + 8, 2.0f);
        putf(kModel + 12, 3.0f);
        put16(kModel + 0x12, 0xF123);
    }
    void spawn(uint32_t script) {
        args({kProcess, script, bits(7.5f), 10});
        run_at(ad::addon_camera_child_spawn);
    }
    testkit::Fake* accept_ = nullptr;
    testkit::Fake* create_ = nullptr;
};

TEST_F(CameraChildTest, TheChildTakesTheFighterTheScriptAndTheCamera) {
    for (uint32_t a = kChild; a < kChild + 0x80; a += 4) put32(a, 0xDEADBEEF);
    spawn(kScript);
    EXPECT_EQ(accept_->calls().back().a[0], kProcess);
    EXPECT_EQ(accept_->calls().back().a[1], kScript);
    EXPECT_EQ(accept_->calls().back().a[2], 0u);
    EXPECT_EQ(create_->calls().back().a[0], kProcess);
    EXPECT_EQ(create_->calls().back().a[1], ad::addon_camera_child_descriptor);
    EXPECT_EQ(get32(kCameraChild), kChild);
    EXPECT_EQ(get32(kChild + 0x2C), kProcess);
    EXPECT_EQ(getf(kChild + 0x34), 1.0f);
    EXPECT_EQ(getf(kChild + 0x38), 2.0f);
    EXPECT_EQ(getf(kChild + 0x3C), 3.0f);
    EXPECT_EQ(get16(kChild + 0x40), 0xF123);
    EXPECT_EQ(get16(kChild + 0x42), 0u);
    EXPECT_EQ(getf(kChild + 0x44), 0.25f);
    EXPECT_EQ(getf(kChild + 0x48), -0.75f);
    EXPECT_EQ(get8(kChild + 0x4C), 0u);
    EXPECT_EQ(getf(kChild + 0x50), 7.5f);
    EXPECT_EQ(get32(kChild + 0x54), 0u);
    EXPECT_EQ(get32(kChild + 0x58), kScript);
    EXPECT_EQ(get16(kChild + 0x5C), 10u);
    EXPECT_EQ(get16(kChild + 0x5E), 0u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(getf(kChild + 0x60 + 4 * i), 100.0f + static_cast<float>(i));
    EXPECT_EQ(getf(kChild + 0x78), 35.0f);
}

TEST_F(CameraChildTest, NoChildWhileOneIsRegisteredOrTheScriptIsRefused) {
    put32(kCameraChild, 0x80310000);
    spawn(kScript);
    EXPECT_EQ(accept_->count(), 0u);
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(get32(kCameraChild), 0x80310000u);

    put32(kCameraChild, 0);
    accept_->returns(0);  // a script pointer of 0, or one the battle core refuses
    spawn(0);
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(get32(kCameraChild), 0u);
}

TEST_F(CameraChildTest, AnEmptyPoolLeavesNoChildRegistered) {
    create_->returns(0);
    const auto before = snapshot();
    spawn(kScript);
    EXPECT_EQ(create_->count(), 1u);
    expect_only_changed(before, {{kCameraChild, kCameraChild + 4}});
    EXPECT_EQ(get32(kCameraChild), 0u);
}

TEST_F(CameraChildTest, TheChildStartsItsScriptAndEndsWithIt) {
    put32(kCameraChild, kChild);
    put32(kChild + 0x58, kScript);
    put16(kScript, 0x1234);
    put16(kScript + 2, 0x5678);
    auto& start = fake(sym::battle_core::move_camera_path_load);
    args({kChild, kList});
    run_at(ad::addon_camera_child_start);
    EXPECT_EQ(get16(kChild + 0x30), 0x1234u);
    EXPECT_EQ(get16(kChild + 0x32), 0x5678u);
    EXPECT_EQ(start.calls().back().a[0], kChild);
    EXPECT_EQ(goto_->calls().back().a[1], ad::addon_camera_child_run);

    auto& step = fake(sym::battle_core::move_camera_path_step).returns(0);
    put16(kChild + 0x5E, 9);
    args({kChild, kList});
    run_at(ad::addon_camera_child_run);
    EXPECT_EQ(step.calls().back().a[0], kChild);
    EXPECT_EQ(step.calls().back().a[1], kList);
    EXPECT_EQ(get16(kChild + 0x5E), 9u);
    EXPECT_EQ(goto_->count(), 1u);

    step.returns(1);
    args({kChild, kList});
    run_at(ad::addon_camera_child_run);
    EXPECT_EQ(get16(kChild + 0x5E), 0u);
    EXPECT_EQ(goto_->calls().back().a[0], kChild);
    EXPECT_EQ(goto_->calls().back().a[1], ad::func_80240FE4_110AD44);
    EXPECT_EQ(get32(kCameraChild), kChild);  // left registered
}

}  // namespace
