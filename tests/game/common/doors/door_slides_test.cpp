// The door slide routines: the slide and its completion, the walk back with
// its timed player action and flag, the double slide's scene request, the
// step-through's walk, pose, slide back and camera hand-back, and the phases
// that do nothing.
#include <cmath>

#include "door_callback_fixture.h"
#include "door_motion.h"

namespace door_callback_test {
namespace {

class DoorSlidesTest : public DoorCallbackTest {
protected:
    void SetUp() override {
        DoorCallbackTest::SetUp();
        put_row(1, 7, 2.0f);
        put_leaf(0, 10.0f, 0.0f, 20.0f);
        put_leaf(1, -10.0f, 0.0f, 20.0f);
        put_spawn(125, 30, -45);
        put8(kDoor + 0x93, 1);
        action_ = &fake(sym::common::player_action_start).returns(1).does([this](uint8_t*, MipsContext* c) {
            const uint32_t r = static_cast<uint32_t>(c->r5);
            std::ostringstream s;
            s << "action " << c->r4;
            if (r != 0)
                s << std::hex << " 0x" << get16(r) << " 0x" << get32(r + 4) << " 0x" << get32(r + 8) << " 0x"
                  << get16(r + 12);
            log.push_back(s.str());
            c->r2 = 1;
        });
        fake(sym::common::player_action_signal_take).does([this](uint8_t*, MipsContext* c) {
            log.push_back("take");
            c->r2 = signal;
            signal = 0;
        });
        walk_ = &fake(sym::player_action_start_2_at).does([this](uint8_t*, MipsContext* c) {
            log.push_back("walk");
            c->r2 = walk_accepted ? 1 : 0;
        });
        shot_ = &fake(sym::camera_set_shot).returns(2).records_stack(13);
        scene_ = &fake(sym::func_8012FE50_1028620).returns(0).records_stack(1);
    }

    // Runs n frames of a routine and answers the last v0.
    uint32_t frames(uint32_t vram, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; i++) v = run_door(vram);
        return v;
    }
    // The frame (1-based) on which the routine first leaves phase from, or 0.
    int frames_in_phase(uint32_t vram, uint8_t from, int limit) {
        for (int i = 1; i <= limit; i++) {
            run_door(vram);
            if (state() != from) return i;
        }
        return 0;
    }

    testkit::Fake* action_ = nullptr;
    testkit::Fake* walk_ = nullptr;
    testkit::Fake* shot_ = nullptr;
    testkit::Fake* scene_ = nullptr;
    uint32_t signal = 0;
    bool walk_accepted = true;
};

constexpr uint32_t kWalkBack = sym::common::door_slide_walk_back;
constexpr uint32_t kDouble = sym::common::door_double_slide_exit;
constexpr uint32_t kStepA = sym::common::door_slide_step_through_a;
constexpr uint32_t kStepB = sym::common::door_slide_step_through_b;

TEST_F(DoorSlidesTest, SlideEndsWhenTheProgressReachesTheTravel) {
    for (uint32_t vram : {kWalkBack, kDouble, kStepA}) {
        SCOPED_TRACE(vram);
        put_leaf(0, 10.0f, 0.0f, 20.0f);
        put8(kDoor + 0x93, 1);
        putf(kDoor + 0x94, 0.0f);
        EXPECT_EQ(frames(vram, 3), 1u);
        EXPECT_EQ(state(), 1);
        EXPECT_EQ(timer(), 6.0f);
        EXPECT_EQ(frames(vram, 1), 1u);
        EXPECT_EQ(state(), 2);  // on the fourth frame: progress 8.0, past the travel of 7
        EXPECT_EQ(timer(), 0.0f);
        EXPECT_EQ(leaf_x(0), 18.0f);
        EXPECT_EQ(leaf_z(0), 20.0f);
    }
    // The double door's second leaf goes the other way.
    EXPECT_EQ(leaf_x(1), -18.0f);
}

TEST_F(DoorSlidesTest, SlideFollowsTheYawInDoublePrecision) {
    put_row(1, 100, 3.0f);
    const struct {
        int16_t yaw;
        float x, z;
    } cases[] = {{0x800, 10.0f, 17.0f}, {0x1000, 7.0f, 20.0f}, {0x3800, 10.0f, 23.0f}};
    for (const auto& c : cases) {
        put_leaf(0, 10.0f, 0.0f, 20.0f, c.yaw);
        run_door(kWalkBack);
        EXPECT_EQ(leaf_x(0), c.x) << c.yaw;
        EXPECT_EQ(leaf_z(0), c.z) << c.yaw;
    }
    // An angle whose sine needs the product in double precision.
    const int16_t yaw = 0x123;
    const float s = table_sin(yaw), co = table_sin(yaw + 0x800);
    put_leaf(0, 1.0f, 0.0f, 1.0f, yaw);
    put_row(1, 100, 1.1f);
    run_door(kWalkBack);
    EXPECT_EQ(leaf_x(0), static_cast<float>(1.0 + static_cast<double>(1.1f) * co));
    EXPECT_EQ(leaf_z(0), static_cast<float>(1.0 - static_cast<double>(1.1f) * s));
}

TEST_F(DoorSlidesTest, WalkBackTurnsThePlayerWaitsForFlag11AndClosesTheDoor) {
    put8(kDoor + 0x93, 2);
    for (int frame = 1; frame <= 21; frame++) {
        log.clear();
        EXPECT_EQ(run_door(kWalkBack), 1u);
        if (frame == 13) {
            EXPECT_EQ(log, Calls{"action 3 0x1000 0x4100045 0x3f800000 0xa"});
        } else if (frame == 21) {
            EXPECT_EQ(log, Calls{"test 11"});
        } else {
            EXPECT_EQ(log, Calls{}) << frame;
        }
    }
    EXPECT_EQ(timer(), 20.0f);
    EXPECT_EQ(frames(kWalkBack, 5), 1u);
    EXPECT_EQ(state(), 2);
    flags = {11};
    EXPECT_EQ(run_door(kWalkBack), 1u);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(timer(), 0.0f);

    // The slide back: three frames to go on, the fourth ends it.
    put_leaf(0, 18.0f, 0.0f, 20.0f);
    log.clear();
    EXPECT_EQ(frames(kWalkBack, 3), 1u);
    EXPECT_EQ(run_door(kWalkBack), 0u);
    EXPECT_EQ(leaf_x(0), 10.0f);
    EXPECT_EQ(log, (Calls{"row " + std::to_string(kDoor) + " 14", "take"}));
    EXPECT_EQ(get8(kDoor + 0x90), 14);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(get16(kDoor + 0xA0), 8);
}

TEST_F(DoorSlidesTest, DoubleSlidePosesThePlayerAndRequestsTheSceneOnce) {
    EXPECT_EQ(frames(kDouble, 4), 1u);
    EXPECT_EQ(log, Calls{"action 5 0x1100 0x168003e 0x3f800000 0xa"});
    EXPECT_EQ(state(), 2);
    for (int frame = 1; frame <= 40; frame++) {
        EXPECT_EQ(run_door(kDouble), 1u);
        EXPECT_EQ(scene_->count(), frame < 16 ? 0u : 1u) << frame;
    }
    EXPECT_EQ(get16(gs(0x04)), 261);  // stored though the request was refused
    const auto& c = scene_->call();
    EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0]}),
              (std::vector<uint32_t>{16, 261, 6, 1, 0}));
    EXPECT_EQ(timer(), 40.0f);
}

TEST_F(DoorSlidesTest, StepThroughWalksPosesSlidesBackAndHandsTheCameraBack) {
    putf(gs(0x198), 4.5f);
    putf(gs(0x1A0), -6.5f);
    walk_accepted = false;
    EXPECT_EQ(frames(kStepA, 5), 1u);
    EXPECT_EQ(state(), 1);  // the walk was refused: the door slides on
    EXPECT_EQ(timer(), 10.0f);
    EXPECT_EQ(walk_->count(), 2u);
    walk_accepted = true;
    EXPECT_EQ(run_door(kStepA), 1u);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(walk_->call(2).f12, 4.5f);
    EXPECT_EQ(walk_->call(2).f14, -6.5f);

    // Phase 2 takes the signal every frame; only 4 moves on.
    log.clear();
    signal = 3;
    EXPECT_EQ(run_door(kStepA), 1u);
    EXPECT_EQ(frames(kStepA, 1), 1u);
    EXPECT_EQ(state(), 2);
    signal = 4;
    run_door(kStepA);
    EXPECT_EQ(log, (Calls{"take", "take", "take", "action 3 0x1000 0x1680041 0x3f800000 0xa"}));
    EXPECT_EQ(state(), 3);

    // Phase 3 slides back until the travel, then puts the leaf on its spawn point.
    EXPECT_EQ(frames_in_phase(kStepA, 3, 10), 4);
    EXPECT_EQ(leaf_x(0), 12.5f);
    EXPECT_EQ(leaf_z(0), -4.5f);
    EXPECT_EQ(state(), 4);

    // Phase 4 waits 90 frames; the 91st hands the camera and the player back.
    put_player(1.0f, 2.5f, 3.0f);
    putf(gs(0x328), 7.0f);
    putf(gs(0x32C), 8.0f);
    putf(gs(0x330), 9.0f);
    log.clear();
    EXPECT_EQ(frames(kStepA, 90), 1u);
    EXPECT_EQ(shot_->count(), 0u);
    EXPECT_EQ(run_door(kStepA), 0u);
    EXPECT_EQ(timer(), 91.0f);
    EXPECT_EQ(log, Calls{"action 1"});
    ASSERT_EQ(shot_->count(), 1u);
    const auto& c = shot_->call();
    EXPECT_EQ(std::vector<uint32_t>(c.a, c.a + 4),
              (std::vector<uint32_t>{sym::common::door_step_through_shot_a, 1206, kDoor, 2}));
    const uint32_t m1 = 0xFFFFFFFF;
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{1, 0, f32_bits(7.0f), f32_bits(8.0f), f32_bits(9.0f), 0, f32_bits(1.0f),
                                              f32_bits(17.5f), f32_bits(3.0f), 0, 0x420C0000, m1, m1}));
}

TEST_F(DoorSlidesTest, SecondStepThroughTakesItsOwnShot) {
    put8(kDoor + 0x93, 4);
    putf(kDoor + 0x94, 90.0f);
    EXPECT_EQ(run_door(kStepB), 0u);
    ASSERT_EQ(shot_->count(), 1u);
    EXPECT_EQ(shot_->call().a[0], sym::common::door_step_through_shot_b);
    EXPECT_EQ(shot_->call().a[1], 1290u);
}

// The positional sound at the spawn point that the other door routines play.
TEST_F(DoorSlidesTest, SpawnSoundPlaysAtTheSpawnPointUnlessItsIdIs0) {
    auto& sound = fake(sym::field::field_play_positional_sound).records_stack(1);
    game::common::door_motion::spawn_sound(rdram(), ctx(), kDoor, 0);
    EXPECT_EQ(sound.count(), 0u);
    game::common::door_motion::spawn_sound(rdram(), ctx(), kDoor, 1234);
    ASSERT_EQ(sound.count(), 1u);
    const auto& c = sound.call();
    EXPECT_EQ(c.f12, 12.5f);
    EXPECT_EQ(c.f14, 3.0f);
    EXPECT_EQ((std::vector<uint32_t>{c.a[2], c.a[3], c.stack[0]}),
              (std::vector<uint32_t>{f32_bits(-4.5f), 0x43FA0000, 1234}));
}

TEST_F(DoorSlidesTest, UnknownPhasesDoNothingAndKeepRunning) {
    const struct {
        uint32_t vram;
        uint8_t phases[3];
    } cases[] = {{kWalkBack, {0, 4, 255}}, {kDouble, {0, 3, 255}}, {kStepA, {0, 5, 255}}, {kStepB, {0, 5, 255}}};
    for (const auto& c : cases) {
        for (uint8_t phase : c.phases) {
            put8(kDoor + 0x93, phase);
            log.clear();
            const auto before = snapshot();
            EXPECT_EQ(run_door(c.vram), 1u);
            expect_only_changed(before, {});
            EXPECT_EQ(log, Calls{});
        }
    }
}

}  // namespace
}  // namespace door_callback_test
