// The close-range move's strikes: the hits on the hit frames of a repeating
// animation, the hit routine and hit frame of each animation, the part vector
// at the end, and the timed strike's first frame and 60-frame length.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "close_move_fixture.h"

namespace close_move_test {
namespace {

class CloseMoveStrikes : public CloseMoveTest {
protected:
    // Runs the strike until it leaves (at most `frames` frames).
    void strike_out(int frames) {
        for (int i = 0; i < frames && sent_to(kA.process) == 0; i++) run_handler(sym::battle_core::close_move_strike);
    }
};

TEST_F(CloseMoveStrikes, RepeatCountSetsTheNumberOfHits) {
    struct Case {
        int8_t repeat;
        size_t hits;
    };
    // With repeat count n the animation repeats until the counter passes n:
    // n + 1 hits; a negative count is below every counter value.
    for (const Case c : {Case{0, 1}, Case{2, 3}, Case{-1, 1}}) {
        SCOPED_TRACE(c.repeat);
        fresh();
        put8(kA.record + cb::kBlowRepeat, static_cast<uint8_t>(c.repeat));
        put8(kA.record + cb::kStrikeRepeat, 0);
        play(0x01910004, 24, kLoopBits);
        strike_out(200);
        EXPECT_EQ(calls_of(sym::battle_core::energy_spawn_points_6_32), c.hits);
        ASSERT_EQ(calls_of(sym::sound_play), c.hits);
        for (const auto& s : faked(sym::sound_play).calls()) EXPECT_EQ(s.a[0], 934u);
        EXPECT_EQ(get8(kA.record + cb::kStrikeRepeat), c.hits);
        // The repeat bits are cleared on the last hit only.
        EXPECT_EQ(calls_of(sym::model_flags_clear_0300), 1u);
        EXPECT_EQ(sent_to(kA.process), sym::battle_core::energy_strike_end);
        // Each hit is on frame 16, and the side flag is set every frame.
        for (const auto& h : faked(sym::battle_core::energy_spawn_points_6_32).calls()) {
            EXPECT_EQ(h.a[0], kA.process);
            EXPECT_EQ(h.a[1], kA.list);
        }
        EXPECT_EQ(calls_of(sym::battle::battle_side_flag_store), calls_of(sym::model_animate));
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 1u);
    }
}

TEST_F(CloseMoveStrikes, HitRoutineAndFrameFollowTheAnimation) {
    struct Case {
        uint32_t animation;
        uint16_t flags;
        float speed;
        uint16_t hit_frame;
        uint32_t routine;
        uint32_t point;  // third argument of the point hit, 0 for the others
    };
    const Case cases[] = {
        {0x01910004, 0, 1.0f, 16, sym::battle_core::energy_spawn_points_6_32, 0},
        {0x019100A1, 0, 1.0f, 16, sym::battle_core::energy_spawn_points_6_32, 0},
        {0x03200064, 0, 1.5f, 6, sym::battle_core::energy_spawn_points_12_9, 0},
        {0x019100AF, 0, 1.0f, 2, sym::battle_core::energy_spawn_at_point, 28},
        {0x019100AF, 0x10, 2.5f, 5, sym::battle_core::energy_spawn_at_point, 29},
        {0x01910003, 0, 1.0f, 16, sym::battle_core::energy_spawn_at_point, 28},
    };
    const uint32_t routines[] = {sym::battle_core::energy_spawn_points_6_32, sym::battle_core::energy_spawn_points_12_9,
                                 sym::battle_core::energy_spawn_at_point};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.animation << " speed " << c.speed);
        for (uint16_t frame : {static_cast<uint16_t>(c.hit_frame - 1), c.hit_frame}) {
            fresh();
            play(c.animation, 100, c.flags);
            putf(kA.node + 0x24, c.speed);
            put16(kA.node + 0x20, frame);
            run_handler(sym::battle_core::close_move_strike);
            const bool hit = frame == c.hit_frame;
            for (uint32_t r : routines) EXPECT_EQ(calls_of(r), hit && r == c.routine ? 1u : 0u);
            if (hit && c.point != 0) EXPECT_EQ(faked(c.routine).call().a[2], c.point);
        }
    }
}

TEST_F(CloseMoveStrikes, PartVectorOnlyAbove21Parts) {
    for (uint16_t parts : {21, 22}) {
        SCOPED_TRACE(parts);
        fresh();
        put16(kA.node + 0x0C, parts);
        faked(sym::kind_get_vec3).does([this](uint8_t*, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4);
            put32(a, 0x11111111);
            put32(a + 4, 0x22222222);
            put32(a + 8, 0x33333333);
        });
        faked(sym::model_animate).returns(1);
        run_handler(sym::battle_core::close_move_strike);
        EXPECT_EQ(sent_to(kA.process), sym::battle_core::energy_strike_end);
        ASSERT_EQ(calls_of(sym::model_set_parts_vec3), parts > 21 ? 1u : 0u);
        if (parts > 21) {
            EXPECT_EQ(faked(sym::kind_get_vec3).call().a[1], kA.process);
            const auto& c = faked(sym::model_set_parts_vec3).call();
            EXPECT_EQ(c.a[0], kA.list);
            EXPECT_EQ(c.a[1], 0x11111111u);
            EXPECT_EQ(c.a[2], 0x22222222u);
            EXPECT_EQ(c.a[3], 0x33333333u);
            EXPECT_EQ(c.stack[0], 0x180000u);
        }
    }
}

TEST_F(CloseMoveStrikes, TimedStrikeSoundTrailAndSixtyFrames) {
    struct Case {
        uint8_t move;
        uint16_t kind;
        uint32_t sound;
    };
    for (const Case c : {Case{5, 1, 261}, Case{6, 285, 262}, Case{7, 1, 263}}) {
        SCOPED_TRACE(int{c.move});
        fresh();
        put8(kA.record + cb::kMoveIndex, c.move);
        put16(kA.process + 0x36, c.kind);
        put8(kA.record + cb::kHitMark, 9);
        play(0x01910003, 30);  // ends long before the 60 frames
        int frames = 0;
        while (sent_to(kA.process) == 0 && frames < 100) {
            run_handler(sym::battle_core::close_move_timed_strike);
            frames++;
        }
        EXPECT_EQ(frames, 60);
        EXPECT_EQ(sent_to(kA.process), sym::battle_core::energy_strike_end);
        EXPECT_EQ(get8(kA.record + cb::kHitMark), 0);
        ASSERT_EQ(calls_of(sym::sound_play), 1u);
        EXPECT_EQ(faked(sym::sound_play).call().a[0], c.sound);
        ASSERT_EQ(calls_of(sym::battle_core::strike_trail_spawn), 1u);
        EXPECT_EQ(faked(sym::battle_core::strike_trail_spawn).call().a[1], kA.list);
        const size_t variants = calls_of(sym::kind_set_part19_fixed_with_sound);
        EXPECT_EQ(variants, c.kind == 285 ? 1u : 0u);
        if (variants) EXPECT_EQ(faked(sym::kind_set_part19_fixed_with_sound).call().a[2], 1u);
        EXPECT_EQ(calls_of(sym::model_animate), 60u);
    }
}

}  // namespace
}  // namespace close_move_test
