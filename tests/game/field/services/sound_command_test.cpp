// The field sound command and the sound process: what each command records
// and plays, the refusal of unknown commands, the process's dispatch through
// the routine table, the delayed plays with their 16-bit countdown and the
// ambient sound's level and pan from the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kCommand = sym::game_state + 0x21C, kParameter = sym::game_state + 0x220;
constexpr uint32_t kCleared = sym::game_state + 0x224, kDelay = sym::game_state + 0x226;
constexpr uint32_t kId = sym::game_state + 0x228;
constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000, kRoutine = 0x80650000;
constexpr uint32_t kCameraObject = 0x80602000, kCamera = 0x80602100;

class SoundCommandTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        play_ = &fake(sym::func_80020744_21344);
        channel_ = &fake(sym::sound_play_channel);
        goto_ = &fake(sym::process_goto);
    }
    void put_block(uint16_t command, uint32_t parameter, uint16_t cleared, uint16_t delay, uint16_t id) {
        put16(kCommand, command);
        put32(kParameter, parameter);
        put16(kCleared, cleared);
        put16(kDelay, delay);
        put16(kId, id);
    }
    void expect_block(uint16_t command, uint32_t parameter, uint16_t cleared, uint16_t delay, uint16_t id) {
        EXPECT_EQ(get16(kCommand), command);
        EXPECT_EQ(get32(kParameter), parameter);
        EXPECT_EQ(get16(kCleared), cleared);
        EXPECT_EQ(get16(kDelay), delay);
        EXPECT_EQ(get16(kId), id);
    }
    testkit::Fake *play_, *channel_, *goto_;
};

TEST_F(SoundCommandTest, EachCommandRecordsAndPlaysAsItsRowSays) {
    struct Row {
        uint32_t command;
        uint16_t recorded, delay, id;
        size_t plays, channel_plays;
    };
    // id 0x1234, parameter 0xABCD0007 for every command.
    const Row rows[] = {
        {0, 0, 0, 0, 0, 0},       // cleared: delay, id and command
        {1, 0, 0, 0x1234, 1, 0},  // played at once, not left recorded
        {2, 2, 7, 0x1234, 0, 0},  // delay from the parameter's low half
        {3, 3, 0, 0x1234, 1, 0},  // played at once and left recorded
        {4, 0, 0, 0x1234, 0, 1},  // played through its channel at once
        {5, 5, 7, 0x1234, 0, 0},  // delay, for the channel play
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        const size_t plays = play_->count(), channel_plays = channel_->count();
        put_block(0x77, 0x11111111, 0x55, 0x99, 0x4444);
        EXPECT_EQ(call(sym::field::field_sound_command, {0xFFFF1234, 0xFFFF0000 | r.command, 0xABCD0007}), 1u);
        expect_block(r.recorded, 0xABCD0007, 0, r.delay, r.id);
        EXPECT_EQ(play_->count() - plays, r.plays);
        EXPECT_EQ(channel_->count() - channel_plays, r.channel_plays);
        if (r.plays) {
            EXPECT_EQ(play_->calls().back().a[0] & 0xFFFF, 0x1234u);
        }
        if (r.channel_plays) {
            EXPECT_EQ(channel_->calls().back().a[0] & 0xFFFF, 0x1234u);
        }
    }
}

TEST_F(SoundCommandTest, UnknownCommandIsRefusedAndChangesNothing) {
    for (uint32_t command : {6u, 7u, 0xFFFFu}) {
        SCOPED_TRACE(command);
        put_block(2, 0x11111111, 0x55, 0x99, 0x4444);
        EXPECT_EQ(call(sym::field::field_sound_command, {0x1234, command, 0xABCD0007}), 0u);
        expect_block(2, 0x11111111, 0x55, 0x99, 0x4444);
    }
    EXPECT_EQ(play_->count() + channel_->count(), 0u);
}

TEST_F(SoundCommandTest, ResetClearsTheBlockAndGetReadsTheCommand) {
    put_block(5, 0x11111111, 0x55, 0x99, 0x4444);
    EXPECT_EQ(call(sym::field::field_sound_command_get), 5u);
    call(sym::field::field_sound_command_reset);
    expect_block(0, 0, 0, 0, 0);
    EXPECT_EQ(call(sym::field::field_sound_command_get), 0u);
}

TEST_F(SoundCommandTest, ProcessStartsByClearingTheCommandThenCallsTheCommandsRoutine) {
    put16(kCommand, 3);
    call(sym::field::field_sound_process_start, {kProcess, kList});
    EXPECT_EQ(get16(kCommand), 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_sound_process_update);

    auto& routine = fake(kRoutine);
    put32(sym::field::field_sound_command_routines + 4 * 3, kRoutine);
    put16(kCommand, 3);
    call(sym::field::field_sound_process_update, {kProcess, kList});
    ASSERT_EQ(routine.count(), 1u);
    EXPECT_EQ(routine.call().a[0], kProcess);
    EXPECT_EQ(routine.call().a[1], kList);

    // A command whose entry is 0 has no routine.
    put16(kCommand, 4);
    call(sym::field::field_sound_process_update, {kProcess, kList});
    EXPECT_EQ(routine.count(), 1u);
}

TEST_F(SoundCommandTest, DelayedPlaysCountDownThenPlayAndClear) {
    struct Case {
        uint32_t command, routine;
        testkit::Fake* fake;
    };
    for (const Case& k : {Case{2, sym::field::field_sound_delayed_play, play_},
                          Case{5, sym::field::field_sound_delayed_play_channel, channel_}}) {
        SCOPED_TRACE(k.command);
        EXPECT_EQ(call(sym::field::field_sound_command, {0x0321, k.command, 3}), 1u);
        put16(kCleared, 0x55);
        const size_t plays = k.fake->count();
        call(k.routine, {kProcess, kList});
        call(k.routine, {kProcess, kList});
        EXPECT_EQ(k.fake->count(), plays);
        EXPECT_EQ(get16(kCommand), k.command);
        EXPECT_EQ(get16(kDelay), 1u);
        call(k.routine, {kProcess, kList});
        ASSERT_EQ(k.fake->count(), plays + 1);
        EXPECT_EQ(k.fake->calls().back().a[0] & 0xFFFF, 0x0321u);
        EXPECT_EQ(get16(kCommand), 0u);
        EXPECT_EQ(get16(kCleared), 0u);
    }
}

TEST_F(SoundCommandTest, DelayOfZeroWrapsThroughTheWholeRange) {
    EXPECT_EQ(call(sym::field::field_sound_command, {0x0321, 2, 0x10000}), 1u);
    EXPECT_EQ(get16(kDelay), 0u);
    for (uint32_t frame = 1; frame < 0x10000; frame++) run_at(sym::field::field_sound_delayed_play);
    EXPECT_EQ(play_->count(), 0u);
    EXPECT_EQ(get16(kCommand), 2u);
    run_at(sym::field::field_sound_delayed_play);
    EXPECT_EQ(play_->count(), 1u);
    EXPECT_EQ(get16(kCommand), 0u);
}

class AmbientSoundTest : public SoundCommandTest {
protected:
    void SetUp() override {
        SoundCommandTest::SetUp();
        put32(sym::game_state + 0xE8, kCameraObject);
        put32(kCameraObject + 0x2C, kCamera);
        putf(sym::field::field_ambient_source_x, 40.0f);
        putf(sym::field::field_ambient_distance_x, 6.0f);
        // Eye 300 short of the distance source on x and 400 past it on z:
        // 500 away. Look-at anywhere, as the angles are faked.
        putf(kCamera + 0x30, -294.0f);
        putf(kCamera + 0x38, 72.0f);
        putf(kCamera + 0x3C, -290.0f);
        putf(kCamera + 0x44, 75.0f);
        atan2_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(angles_[atan2_->count() - 1]);
        });
        sin_ = &fake(sym::angle_sin).does([this](uint8_t*, MipsContext* c) { c->f0.fl = sine; });
        cos_ = &fake(sym::angle_cos).does([this](uint8_t*, MipsContext* c) { c->f0.fl = cosine; });
        sqrt_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        control_ = &fake(sym::sound_control_post);
    }
    float sine = 0.0f, cosine = 0.0f;
    std::vector<uint32_t> angles_ = {0x1F00, 0x100, 0x1F00, 0x100};
    testkit::Fake *atan2_, *sin_, *cos_, *sqrt_, *control_;
};

TEST_F(AmbientSoundTest, LevelAndPanFollowTheCamera) {
    struct Case {
        float sine, cosine;
        int16_t level, pan;
    };
    // level = trunc(500 x sine / 268 x -64); pan = trunc(127 x cosine).
    for (const Case& k : {Case{-0.75f, 0.5f, 89, 63}, Case{1.0f, -0.5f, -119, -63}}) {
        sine = k.sine;
        cosine = k.cosine;
        const size_t first = atan2_->count(), posts = control_->count();
        call(sym::field::field_ambient_sound_update, {kProcess, kList});

        ASSERT_EQ(atan2_->count() - first, 2u);
        // The direction from the direction source, and the camera's heading.
        EXPECT_EQ(atan2_->call(first).f12, -334.0f);
        EXPECT_EQ(atan2_->call(first).f14, 400.0f);
        EXPECT_EQ(atan2_->call(first + 1).f12, 4.0f);
        EXPECT_EQ(atan2_->call(first + 1).f14, 3.0f);
        EXPECT_EQ(sqrt_->calls().back().f12, 250000.0f);
        // Both angles turned by 624 within one turn.
        EXPECT_EQ(sin_->calls().back().a[0], 0x170u);
        EXPECT_EQ(cos_->calls().back().a[0], 0x370u);

        ASSERT_EQ(control_->count() - posts, 2u);
        const auto& level = control_->call(posts);
        const auto& pan = control_->call(posts + 1);
        EXPECT_EQ(level.a[0], 505u);
        EXPECT_EQ(level.a[1], 1u);
        EXPECT_EQ(static_cast<int16_t>(level.a[2]), k.level);
        EXPECT_EQ(pan.a[0], 505u);
        EXPECT_EQ(pan.a[1], 2u);
        EXPECT_EQ(static_cast<int16_t>(pan.a[2]), k.pan);
    }
}

}  // namespace
