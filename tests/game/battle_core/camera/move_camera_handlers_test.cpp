// The move camera's handlers: the path step's turned shot and end test, the
// hold, wait and restore with their shots, the end, the wait for the start
// frame and the chaining of placements.
#include <vector>

#include "move_camera_fixture.h"

namespace {

using namespace move_camera_test;

inline constexpr uint32_t kList = sym::process_object_list;
inline constexpr uint32_t kRowAt = 0x80320000, kPlaceAt = 0x80320040, kNextAt = 0x80320060;
inline constexpr uint32_t kRequest = sym::battle_core::move_camera_path;

class MoveCameraHandlersTest : public MoveCameraTest {
protected:
    void SetUp() override {
        MoveCameraTest::SetUp();
        set_camera_ptr(kCamera);
        put32(kCamera + kFighter, kA.process);
        put32(kCamera + kRow, kRowAt);
        put32(kCamera + kPlacement, kPlaceAt);
    }
    void handler(uint32_t vram) {
        args({kCamera, kList});
        run_at(vram);
    }
};

// The path step, with the path services faked: the sample is a fixed frame.
class PathStepTest : public MoveCameraHandlersTest {
protected:
    void SetUp() override {
        MoveCameraHandlersTest::SetUp();
        putf(kCamera + kPosition + 0, 10.0f);
        putf(kCamera + kPosition + 4, 20.0f);
        putf(kCamera + kPosition + 8, 30.0f);
        putf(kCamera + kSinAt, 0.5f);
        putf(kCamera + kCosAt, 2.0f);
        last = &fake(sym::battle_core::camera_path_last_tick);
        sample = &fake(sym::battle_core::camera_path_sample).does([this](uint8_t*, MipsContext* c) {
            const auto to = static_cast<uint32_t>(c->r4);
            const float f[7] = {4.0f, 1.0f, 8.0f, -2.0f, 3.0f, 6.0f, 40.0f};
            for (uint32_t i = 0; i < 7; ++i) putf(to + 4 * i, f[i]);
            put16(to + 0x1C, 0xFF00);
            put16(to + 0x1E, 0x7777);
        });
    }
    uint32_t step() { return call(sym::battle_core::move_camera_path_step, {kCamera, kList}); }
    testkit::Fake* last = nullptr;
    testkit::Fake* sample = nullptr;
};

TEST_F(PathStepTest, ShotTurnsTheSampleIntoTheFightersFrame) {
    last->returns(5);
    struct Case {
        uint32_t mirror;
        float eye[3], look[3];
    };
    // eye = (P.x + c*x + s*z, P.y + y, P.z - s*x + c*z) with x negated when mirrored.
    const Case cases[] = {
        {0, {10.0f + 8.0f + 4.0f, 21.0f, 30.0f - 2.0f + 16.0f}, {10.0f - 4.0f + 3.0f, 23.0f, 30.0f + 1.0f + 12.0f}},
        {1, {10.0f - 8.0f + 4.0f, 21.0f, 30.0f + 2.0f + 16.0f}, {10.0f + 4.0f + 3.0f, 23.0f, 30.0f - 1.0f + 12.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mirror);
        put8(kCamera + kMirror, c.mirror);
        put16(kRequest + 4, 0);
        shot = &fake(sym::camera_set_shot).records_stack(13).returns(2);  // the result is ignored
        EXPECT_EQ(step(), 0u);
        ASSERT_EQ(last->calls().back().a[0], kRequest);
        ASSERT_EQ(sample->calls().back().a[1], kRequest);
        ASSERT_EQ(shot->count(), 1u);
        const ShotCall s = shot_call();
        EXPECT_EQ(s.data, sym::battle_core::move_camera_path_shot);
        EXPECT_EQ(s.id, 402u);
        EXPECT_EQ(s.process, kCamera);
        EXPECT_EQ(s.mode, 0u);
        EXPECT_EQ(s.kind, 1u);
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(s.eye[i], c.eye[i]) << i;
            EXPECT_EQ(s.look[i], c.look[i]) << i;
            EXPECT_EQ(s.weights[i], 1.0f);
        }
        EXPECT_EQ(s.lens, 40.0f);
        EXPECT_EQ(s.one, 1u);
        EXPECT_EQ(s.last, 0xFFFFFF00u);
        EXPECT_EQ(get16(kRequest + 4), 1u);
    }
}

TEST_F(PathStepTest, PathEndsAtTheLastTickOrOnASkip) {
    struct Case {
        uint32_t tick, last, skip, counter, result;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1},       // a path of one tick ends after its first step
        {0, 2, 0, 1, 0},       //
        {1, 2, 0, 2, 1},       // the counter reaches the last tick
        {3, 2, 0, 4, 1},       //
        {0, 9, 0xFF00, 1, 1},  // a skip ends the path at once
        {0xFFFF, 9, 0, 0, 0},  // the counter wraps at 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tick << " " << c.last << " " << c.skip);
        put16(kRequest + 4, c.tick);
        put16(kCamera + kSkip, c.skip);
        last->returns(0xABC0000 | c.last);  // only the low 16 bits count
        EXPECT_EQ(step(), c.result);
        EXPECT_EQ(get16(kRequest + 4), c.counter);
    }
}

TEST_F(MoveCameraHandlersTest, FollowPathHoldsOnceThePathIsOver) {
    for (uint32_t over : {0u, 1u}) {
        auto& step = fake(sym::battle_core::move_camera_path_step).returns(over);
        go = &fake(sym::process_goto);
        handler(sym::battle_core::move_camera_follow_path);
        EXPECT_EQ(step.call().a[0], kCamera);
        EXPECT_EQ(went_to(), over ? sym::battle_core::move_camera_hold : 0u);
    }
}

TEST_F(MoveCameraHandlersTest, HoldCountsThenFixesTheLiveShotAndEnds) {
    struct Case {
        uint32_t counter, frames, skip, mode;
        bool ends;
        uint32_t shot_mode;
    };
    const Case cases[] = {
        {0, 2, 0, 0, false, 0},  {1, 2, 0, 0, true, 3},  {0, 0, 0, 0, true, 3},  {0, 9, 1, 0, true, 3},
        {5, 9, 0, 10, false, 0}, {8, 9, 0, 10, true, 8}, {8, 9, 0, 11, true, 8}, {8, 9, 0, 12, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.counter << " " << c.frames << " " << c.skip << " " << c.mode);
        put16(kCamera + kHoldCounter, c.counter);
        put16(kCamera + kHoldFrames, c.frames);
        put16(kCamera + kSkip, c.skip);
        put16(sym::game_state + 0x2C, c.mode);
        go = &fake(sym::process_goto);
        shot = &fake(sym::camera_set_shot).records_stack(13);
        handler(sym::battle_core::move_camera_hold);
        EXPECT_EQ(get16(kCamera + kHoldCounter), c.skip ? c.counter : c.counter + 1);
        if (!c.ends) {
            EXPECT_EQ(shot->count(), 0u);
            EXPECT_EQ(go->count(), 0u);
            continue;
        }
        ASSERT_EQ(shot->count(), 1u);
        const ShotCall s = shot_call();
        EXPECT_EQ(s.data, sym::battle_core::move_camera_hold_shot);
        EXPECT_EQ(s.id, 508u);
        EXPECT_EQ(s.process, kCamera);
        EXPECT_EQ(s.mode, c.shot_mode);
        EXPECT_EQ(s.kind, 1u);
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(s.eye[i], 100.0f + static_cast<float>(i));
            EXPECT_EQ(s.look[i], 103.0f + static_cast<float>(i));
        }
        EXPECT_EQ(s.lens, 35.0f);
        EXPECT_EQ(s.one, 1u);
        EXPECT_EQ(s.last, 0u);
        EXPECT_EQ(went_to(), sym::battle_core::move_camera_end);
    }
}

TEST_F(MoveCameraHandlersTest, WaitHoldsOnceThenRestoreAndHoldPassOnTheNextFrame) {
    put16(kCamera + kHoldFrames, 2);
    put16(kCamera + kHoldCounter, 0);
    std::vector<uint32_t> counters;
    for (int frame = 0; frame < 3; ++frame) {
        handler(sym::battle_core::move_camera_wait);
        counters.push_back(get16(kCamera + kHoldCounter));
    }
    EXPECT_EQ(counters, (std::vector<uint32_t>{1, 2, 3}));
    ASSERT_EQ(go->count(), 1u);
    EXPECT_EQ(went_to(), sym::battle_core::move_camera_restore);
    // The hold that follows the restore finds its count reached at once.
    handler(sym::battle_core::move_camera_hold);
    EXPECT_EQ(went_to(1), sym::battle_core::move_camera_end);
}

TEST_F(MoveCameraHandlersTest, WaitGoesAtOnceOnASkip) {
    put16(kCamera + kHoldFrames, 9);
    put16(kCamera + kHoldCounter, 0);
    put16(kCamera + kSkip, 1);
    handler(sym::battle_core::move_camera_wait);
    EXPECT_EQ(get16(kCamera + kHoldCounter), 0u);
    EXPECT_EQ(went_to(), sym::battle_core::move_camera_restore);
}

TEST_F(MoveCameraHandlersTest, RestoreRetriesUntilTheSavedShotIsTaken) {
    for (uint32_t i = 0; i < 3; ++i) {
        putf(kCamera + kSavedEye + 4 * i, 1.0f + static_cast<float>(i));
        putf(kCamera + kSavedLook + 4 * i, -1.0f - static_cast<float>(i));
    }
    putf(kCamera + kSavedLens, 12.5f);
    shot->returns(2);  // another process holds the camera
    handler(sym::battle_core::move_camera_restore);
    handler(sym::battle_core::move_camera_restore);
    EXPECT_EQ(go->count(), 0u);
    shot->returns(0);
    handler(sym::battle_core::move_camera_restore);
    EXPECT_EQ(went_to(), sym::battle_core::move_camera_hold);
    ASSERT_EQ(shot->count(), 3u);
    const ShotCall s = shot_call(2);
    EXPECT_EQ(s.data, sym::battle_core::move_camera_restore_shot);
    EXPECT_EQ(s.id, 532u);
    EXPECT_EQ(s.process, kCamera);
    EXPECT_EQ(s.mode, 0u);
    EXPECT_EQ(s.kind, 2u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(s.eye[i], 1.0f + static_cast<float>(i));
        EXPECT_EQ(s.look[i], -1.0f - static_cast<float>(i));
        EXPECT_EQ(s.weights[i], 1.0f);
    }
    EXPECT_EQ(s.lens, 12.5f);
    EXPECT_EQ(s.one, 1u);
    EXPECT_EQ(s.last, 0u);
}

TEST_F(MoveCameraHandlersTest, EndClearsThePointerAndDestroysTheProcess) {
    auto& destroy = fake(sym::process_destroy);
    handler(sym::battle_core::move_camera_end);
    EXPECT_EQ(camera_ptr(), 0u);
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], kCamera);
}

TEST_F(MoveCameraHandlersTest, WaitFrameLoadsThePlacementsPathAtTheStartFrame) {
    auto& scale = fake(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
    put16(kRowAt + 2, 12);
    put16(kPlaceAt + 0, 0x0044);
    put16(kPlaceAt + 2, 0x0005);
    putf(kCamera + kSpeed, 2.0f);
    put16(kRequest + 4, 7);
    put16(kA.node + 0x20, 11);
    handler(sym::battle_core::move_camera_wait_frame);
    EXPECT_EQ(scale.call().a[0], 12u);
    EXPECT_EQ(go->count(), 0u);
    EXPECT_EQ(get16(kRequest + 4), 7u);

    put16(kA.node + 0x20, 12);
    handler(sym::battle_core::move_camera_wait_frame);
    EXPECT_EQ(get16(kCamera + kPathId), 0x44u);
    EXPECT_EQ(get16(kCamera + kPathEntry), 5u);
    EXPECT_EQ(get16(kRequest + 0), 0x44u);
    EXPECT_EQ(get16(kRequest + 2), 5u);
    EXPECT_EQ(get16(kRequest + 4), 0u);
    EXPECT_EQ(getf(kRequest + 8), 2.0f);
    EXPECT_EQ(went_to(), sym::battle_core::move_camera_run);
}

TEST_F(MoveCameraHandlersTest, RunChainsToAClearNextPlacementOrFinishes) {
    struct Case {
        uint32_t over, next, clear, flags, mirror, stance;
        uint32_t side;  // the side passed to the try
        uint32_t handler, placement;
    };
    const Case cases[] = {
        {0, kNextAt, 1, 0, 0, 0, 0, 0, kPlaceAt},                                        // path running
        {1, 0, 1, 0, 0, 0, 0, sym::battle_core::move_camera_hold, kPlaceAt},             // no next
        {1, 0, 1, 4, 0, 0, 0, sym::battle_core::move_camera_wait, kPlaceAt},             // no next, wait
        {1, kNextAt, 0, 0, 1, 0, 1, sym::battle_core::move_camera_hold, kPlaceAt},       // next blocked
        {1, kNextAt, 2, 0, 0, 0, 0, sym::battle_core::move_camera_wait_frame, kNextAt},  // next clear
        {1, kNextAt, 1, 0, 0, 3, 1, sym::battle_core::move_camera_wait_frame, kNextAt},  // stance flips
        {1, kNextAt, 1, 0, 1, 3, 0, sym::battle_core::move_camera_wait_frame, kNextAt},  //
        {1, kNextAt, 1, 0, 1, 1, 1, sym::battle_core::move_camera_wait_frame, kNextAt},  //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        put32(kCamera + kPlacement, kPlaceAt);
        put32(kPlaceAt + 8, c.next);
        put8(kRowAt + 1, c.flags);
        put8(kCamera + kMirror, c.mirror);
        put16(kCamera + kHoldCounter, 7);
        set_stance(kA.record, c.stance);
        auto& step = fake(sym::battle_core::move_camera_path_step).returns(c.over);
        auto& tryp = fake(sym::battle_core::camera_placement_try).returns(c.clear);
        go = &fake(sym::process_goto);
        handler(sym::battle_core::move_camera_run);
        EXPECT_EQ(step.call().a[0], kCamera);
        EXPECT_EQ(went_to(), c.handler);
        EXPECT_EQ(get32(kCamera + kPlacement), c.placement);
        EXPECT_EQ(get8(kCamera + kMirror), c.mirror);
        EXPECT_EQ(tryp.count(), c.over && c.next ? 1u : 0u);
        if (tryp.count() != 0) {
            EXPECT_EQ(tryp.call().a[0], kA.process);
            EXPECT_EQ(tryp.call().a[1], kNextAt);
            EXPECT_EQ(tryp.call().a[2], c.side);
        }
        const bool finished =
            c.handler == sym::battle_core::move_camera_hold || c.handler == sym::battle_core::move_camera_wait;
        EXPECT_EQ(get16(kCamera + kHoldCounter), finished ? 0u : 7u);
    }
}

}  // namespace
