// The camera director: debug switches, mode switches on pending shots, the
// current set it fills, the area-entry placement and the parked mode -1.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

class CameraDirectorTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kDirector = 0x80300000, kModeProcess = 0x80300100;
    static constexpr uint32_t kPlayer = 0x80310000, kPlayerRec = 0x80310100;
    static constexpr uint32_t kCamera = 0x80320000, kView = 0x80320100;
    static constexpr uint32_t kRunning = 0x80ABC000;  // a mode's per-frame handler

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0x24C), kModeProcess);
        put32(kModeProcess + 0x1C, kRunning);
        put32(gs(0xE0), kPlayer);
        put32(kPlayer + 0x2C, kPlayerRec);
        put32(gs(0xE8), kCamera);
        put32(kCamera + 0x2C, kView);
        replace_ = &fake(sym::process_replace).returns(kModeProcess);
        roll_ = &fake(sym::camera_get_roll).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), 0x0123);
        });
        probe_ = &fake(sym::collision_probe_any).records_stack(2).returns(0);
        // Exact sines and cosines of the quarter turns.
        auto quarter = [this](bool sine) {
            return [this, sine](uint8_t*, MipsContext* c) {
                const uint32_t a = static_cast<uint32_t>(c->r4) & 0x1FFF;
                const float table[4] = {1.0f, 0.0f, -1.0f, 0.0f};
                c->f0.fl = table[((a / 0x800) + (sine ? 3 : 0)) % 4];
                angles_.push_back(a);
            };
        };
        fake(sym::angle_cos).does(quarter(false));
        fake(sym::angle_sin).does(quarter(true));
        putd(sym::entry_probe_length, 60.0);
        putd(sym::entry_eye_distance_x, 40.0);
        putd(sym::entry_eye_distance_z, 45.0);
    }

    void request(int8_t mode, uint8_t kind) {
        put8(gs(0x2AD), 1);
        put8(gs(0x2AE), static_cast<uint8_t>(mode));
        put8(gs(0x2B5), kind);
    }
    void run_director() { call(sym::func_8010DD4C_100651C, {kDirector, sym::process_object_list}); }
    int8_t mode_byte(uint32_t addr) const { return static_cast<int8_t>(get8(addr)); }

    testkit::Fake *replace_ = nullptr, *roll_ = nullptr, *probe_ = nullptr;
    std::vector<uint32_t> angles_;
};

TEST_F(CameraDirectorTest, DebugSwitchesFlipOnlyWithRHeldOnTheFirstController) {
    put16(gs(0x80), 0x08 | 0x01);  // C-up and C-right newly pressed on the fourth controller
    run_director();
    EXPECT_EQ(get8(sym::debug_switch_word), 0u);

    put16(gs(0x9E), 0x10);
    run_director();
    EXPECT_EQ(get8(sym::debug_switch_word), 1u);
    EXPECT_EQ(get8(sym::debug_toggle_bytes + 16), 1u);
    EXPECT_EQ(get8(sym::debug_toggle_bytes), 0u);
    EXPECT_EQ(get8(sym::debug_toggle_bytes + 8), 0u);
    EXPECT_EQ(get8(sym::debug_switch_word + 1), 0u);  // only the word's first byte is a switch
    run_director();
    EXPECT_EQ(get8(sym::debug_switch_word), 0u);
    EXPECT_EQ(get8(sym::debug_toggle_bytes + 16), 0u);
}

TEST_F(CameraDirectorTest, PendingShotForAnotherModeReplacesTheModeProcess) {
    put8(sym::camera_mode_current, 3);
    request(6, 0);
    run_director();
    ASSERT_EQ(replace_->count(), 1u);
    EXPECT_EQ(replace_->call().a[0], kModeProcess);
    EXPECT_EQ(replace_->call().a[1], sym::camera_mode6_descriptor);
    EXPECT_EQ(get32(gs(0x24C)), kModeProcess);
    EXPECT_EQ(mode_byte(sym::camera_mode_requested), 6);
    EXPECT_EQ(mode_byte(sym::camera_mode_current), 6);
    EXPECT_EQ(mode_byte(sym::camera_mode_previous), 3);
    EXPECT_EQ(get8(gs(0x29A)), 6u);
    EXPECT_EQ(get8(gs(0x2AD)), 1u);  // left to the new mode's start handler
}

TEST_F(CameraDirectorTest, ShotForTheRunningModeChangesNothing) {
    put8(sym::camera_mode_current, 4);
    put8(sym::camera_mode_previous, 1);
    request(4, 1);
    putf(gs(0x2C0), 9.0f);
    const auto before = snapshot();
    run_director();
    EXPECT_EQ(replace_->count(), 0u);
    EXPECT_EQ(get8(gs(0x2AD)), 1u);
    // Only the requested mode is written.
    expect_only_changed(before, {{sym::camera_mode_requested, sym::camera_mode_requested + 1}});
    EXPECT_EQ(mode_byte(sym::camera_mode_requested), 4);

    // Nothing pending: nothing changes either, whatever the requested mode.
    put8(gs(0x2AD), 0);
    put8(sym::camera_mode_requested, 7);
    run_director();
    EXPECT_EQ(replace_->count(), 0u);
    EXPECT_EQ(mode_byte(sym::camera_mode_current), 4);
}

TEST_F(CameraDirectorTest, WithoutAModeProcessTheDirectorDoesNothing) {
    put32(gs(0x24C), 0);
    put16(gs(0x9E), 0x10);
    put16(gs(0x80), 0x1F);
    request(2, 1);
    const auto before = snapshot();
    run_director();
    expect_only_changed(before, {});
    EXPECT_TRUE(call_log().empty());
}

TEST_F(CameraDirectorTest, ShotTakenAtOnceCopiesTheWholeTargetSet) {
    put8(sym::camera_mode_current, 5);
    request(0, 1);
    for (uint32_t i = 0; i < 3; i++) {
        putf(gs(0x2C0 + 12 * i), 10.0f + i);  // target eye
        putf(gs(0x2E8 + 12 * i), 20.0f + i);  // target look-at
    }
    putf(gs(0x310), 45.0f);
    put16(gs(0x31C), 0x0200);
    run_director();
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(gs(0x2BC + 12 * i)), 10.0f + i);
        EXPECT_EQ(getf(gs(0x2E4 + 12 * i)), 20.0f + i);
    }
    EXPECT_EQ(getf(gs(0x30C)), 45.0f);
    EXPECT_EQ(get16(gs(0x31A)), 0x0200u);
    EXPECT_EQ(roll_->count(), 0u);
}

TEST_F(CameraDirectorTest, ShotByTransitionStartsFromTheLiveCamera) {
    put8(sym::camera_mode_current, 5);
    request(0, 2);
    for (uint32_t i = 0; i < 3; i++) {
        putf(kView + 0x30 + 4 * i, 1.5f + i);
        putf(kView + 0x3C + 4 * i, -3.0f - i);
        putf(gs(0x2C0 + 12 * i), 99.0f);
    }
    putf(kView + 0x1C, 50.0f);
    run_director();
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(gs(0x2BC + 12 * i)), 1.5f + i);
        EXPECT_EQ(getf(gs(0x2E4 + 12 * i)), -3.0f - i);
        EXPECT_EQ(getf(gs(0x2C0 + 12 * i)), 99.0f);  // the target is kept
    }
    EXPECT_EQ(getf(gs(0x30C)), 50.0f);
    ASSERT_EQ(roll_->count(), 1u);
    EXPECT_EQ(roll_->call().a[0], gs(0x31A));
    EXPECT_EQ(get16(gs(0x31A)), 0x0123u);
}

TEST_F(CameraDirectorTest, TargetsFromThePlayerByMode) {
    struct Case {
        int8_t mode;
        uint8_t entry_hit;
        float look[3];
        float eye[3];
    };
    // Player at (10, 0, 20); targets before: eye (0, 50, -100), look-at (1, 2, 3).
    const Case cases[] = {
        {5, 0, {10.0f, 0.0f, 20.0f}, {0.0f, 50.0f, -100.0f}},  {7, 0, {11.0f, 2.0f, 23.0f}, {10.0f, 50.0f, -80.0f}},
        {2, 0, {10.0f, 15.0f, 20.0f}, {0.0f, 50.0f, -100.0f}}, {2, 1, {1.0f, 2.0f, 3.0f}, {0.0f, 50.0f, -100.0f}},
        {3, 0, {1.0f, 2.0f, 3.0f}, {0.0f, 50.0f, -100.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        put8(sym::camera_mode_current, 0);
        request(c.mode, 0);
        put8(gs(0x2AC), c.entry_hit);
        putf(kPlayerRec + 0x04, 10.0f);
        putf(kPlayerRec + 0x08, 0.0f);
        putf(kPlayerRec + 0x0C, 20.0f);
        const float eye[3] = {0.0f, 50.0f, -100.0f}, look[3] = {1.0f, 2.0f, 3.0f};
        for (uint32_t i = 0; i < 3; i++) {
            putf(gs(0x2C0 + 12 * i), eye[i]);
            putf(gs(0x2E8 + 12 * i), look[i]);
        }
        run_director();
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(getf(gs(0x2E8 + 12 * i)), c.look[i]);
            EXPECT_EQ(getf(gs(0x2C0 + 12 * i)), c.eye[i]);
        }
        if (c.mode == 7) {
            for (uint32_t i = 0; i < 3; i++) {
                EXPECT_EQ(getf(gs(0x2C4 + 12 * i)), eye[i]);
                EXPECT_EQ(getf(gs(0x2EC + 12 * i)), look[i]);
            }
        }
    }
}

TEST_F(CameraDirectorTest, ModeMinusOneParksTheProcess) {
    put8(sym::camera_mode_current, 2);
    request(-1, 1);
    run_director();
    EXPECT_EQ(replace_->count(), 0u);
    EXPECT_EQ(get32(kModeProcess + 0x1C), sym::camera_mode_none);
    EXPECT_EQ(get8(gs(0x2AD)), 0u);
    EXPECT_EQ(mode_byte(sym::camera_mode_current), -1);
    EXPECT_EQ(get8(gs(0x29A)), 0xFFu);

    // The next frame sees a running process and nothing pending.
    run_director();
    EXPECT_EQ(replace_->count(), 0u);
    EXPECT_EQ(mode_byte(sym::camera_mode_previous), 2);

    // The parked handler only stores its arguments in its home slots.
    args({0x11, 0x22});
    const auto before = snapshot();
    run_at(sym::camera_mode_none);
    expect_only_changed(before, {});
    const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
    EXPECT_EQ(get32(sp), 0x11u);
    EXPECT_EQ(get32(sp + 4), 0x22u);
}

TEST_F(CameraDirectorTest, ModeOutsideTheTableStartsNothingButBecomesCurrent) {
    put8(sym::camera_mode_current, 1);
    request(9, 1);
    run_director();
    EXPECT_EQ(replace_->count(), 0u);
    EXPECT_EQ(get32(kModeProcess + 0x1C), kRunning);
    EXPECT_EQ(mode_byte(sym::camera_mode_current), 9);
    EXPECT_EQ(get8(gs(0x2AD)), 1u);
}

class AreaEntryTest : public CameraDirectorTest {
protected:
    void SetUp() override {
        CameraDirectorTest::SetUp();
        put32(kModeProcess + 0x1C, 0);  // not started yet
        putf(gs(0x198), 100.0f);
        putf(gs(0x19C), 4.0f);
        putf(gs(0x1A0), -50.0f);
        put16(gs(0x32), 0x1000);
        put8(sym::camera_mode_current, 3);
        put8(sym::camera_mode_requested, 3);
    }
};

TEST_F(AreaEntryTest, NoWallBehindTheEntryPlacesTheCameraBehindIt) {
    run_director();
    // Entry facing 0x1000: the placement angle is 0x1800 (cos 0, sin -1).
    ASSERT_GE(angles_.size(), 2u);
    EXPECT_EQ(angles_[0], 0x1800u);
    ASSERT_EQ(probe_->count(), 1u);
    const testkit::FakeCall& p = probe_->call();
    EXPECT_EQ(p.f12, 100.0f);
    EXPECT_EQ(p.f14, 19.0f);
    EXPECT_EQ(game::bits_f32(p.a[2]), -50.0f);
    EXPECT_EQ(game::bits_f32(p.a[3]), 100.0f);
    EXPECT_EQ(game::bits_f32(p.stack[0]), 29.0f);
    EXPECT_EQ(game::bits_f32(p.stack[1]), 10.0f);  // 60 behind

    const float look[3] = {100.0f, 19.0f, -50.0f}, eye[3] = {100.0f, 29.0f, -5.0f};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(gs(0x2E8 + 12 * i)), look[i]);
        EXPECT_EQ(getf(gs(0x2C0 + 12 * i)), eye[i]);
        EXPECT_EQ(getf(gs(0x2E4 + 12 * i)), look[i]);
        EXPECT_EQ(getf(gs(0x2BC + 12 * i)), eye[i]);
    }
    EXPECT_EQ(getf(gs(0x310)), 35.0f);
    EXPECT_EQ(getf(gs(0x30C)), 35.0f);
    EXPECT_EQ(get16(gs(0x31A)), 0u);
    EXPECT_EQ(get8(gs(0x2AC)), 0u);
    // The requested mode starts even though it is the current one.
    ASSERT_EQ(replace_->count(), 1u);
    EXPECT_EQ(replace_->call().a[1], sym::camera_mode3_descriptor);
}

TEST_F(AreaEntryTest, WallBehindTheEntryStopsTheEye) {
    probe_->does([this](uint8_t*, MipsContext* c) {
        putf(gs(0x380), 101.0f);
        putf(gs(0x384), 28.0f);
        putf(gs(0x388), -20.0f);
        c->r2 = 1;
    });
    run_director();
    EXPECT_EQ(getf(gs(0x2C0)), 101.0f);
    EXPECT_EQ(getf(gs(0x2CC)), 28.0f);
    EXPECT_EQ(getf(gs(0x2D8)), -20.0f);
    EXPECT_EQ(get8(gs(0x2AC)), 1u);
}

TEST_F(AreaEntryTest, EntryCameraPointGivesTheEye) {
    put8(gs(0x3A6), 1);
    putf(gs(0x3A8), 130.0f);
    putf(gs(0x3B0), -70.0f);
    put16(gs(0x32), 0x0800);  // placement angle 0: cos 1, sin 0
    run_director();
    ASSERT_EQ(probe_->count(), 1u);
    EXPECT_EQ(game::bits_f32(probe_->call().a[3]), 130.0f);
    EXPECT_EQ(game::bits_f32(probe_->call().stack[0]), 21.0f);
    EXPECT_EQ(game::bits_f32(probe_->call().stack[1]), -70.0f);
    EXPECT_EQ(getf(gs(0x2C0)), 132.0f);
    EXPECT_EQ(getf(gs(0x2CC)), 29.0f);
    EXPECT_EQ(getf(gs(0x2D8)), -70.0f);

    // A wall before the camera point: the contact is the eye, the wall byte stays.
    probe_->does([this](uint8_t*, MipsContext* c) {
        putf(gs(0x380), 120.0f);
        c->r2 = 1;
    });
    put32(kModeProcess + 0x1C, 0);
    run_director();
    EXPECT_EQ(getf(gs(0x2C0)), 120.0f);
    EXPECT_EQ(get8(gs(0x2AC)), 0u);
}

TEST_F(AreaEntryTest, SkippedPlacementStillCopiesTheTargets) {
    put8(gs(0x298), 1);
    putf(gs(0x2C0), 7.0f);
    put16(gs(0x31C), 0x40);
    run_director();
    EXPECT_EQ(probe_->count(), 0u);
    EXPECT_EQ(getf(gs(0x2BC)), 7.0f);
    EXPECT_EQ(get16(gs(0x31A)), 0x40u);
    EXPECT_EQ(replace_->count(), 1u);
}

}  // namespace
