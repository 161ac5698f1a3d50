// The take-over sequences A and B: the dispatcher, the stand and its commands,
// the release, the walks, the arrival and the rest, with the animation and
// motion services faked.
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace player_test {
namespace {

struct Seq {
    const char* name;
    bool a;
    uint32_t step, command, status, request;
    uint32_t dispatcher, stand, stand_wait, walk, walk_step, pose, play_once, play_once_wait, walk_on, walk_on_step,
        arrive, rest, rest_next, wait_release;
};

const Seq kA = {"A",
                true,
                0x192,
                0x194,
                0x196,
                sym::common::takeover_request_a,
                sym::common::func_801C1A34_108C584,
                sym::common::takeover_a_stand,
                sym::common::takeover_a_stand_wait,
                sym::common::takeover_a_walk,
                sym::common::takeover_a_walk_step,
                sym::common::takeover_a_pose,
                sym::common::takeover_a_play_once,
                sym::common::takeover_a_play_once_wait,
                sym::common::takeover_a_walk_on,
                sym::common::takeover_a_walk_on_step,
                sym::common::takeover_a_arrive,
                sym::common::takeover_a_rest,
                sym::common::takeover_a_rest_hold,
                sym::common::takeover_a_wait_release};
const Seq kB = {"B",
                false,
                0x1D8,
                0x1DA,
                0x1DC,
                sym::common::takeover_request_b,
                sym::common::func_801C3070_108DBC0,
                sym::common::takeover_b_stand,
                sym::common::takeover_b_stand_wait,
                sym::common::takeover_b_walk,
                sym::common::takeover_b_walk_step,
                sym::common::takeover_b_pose,
                sym::common::takeover_b_play_once,
                sym::common::takeover_b_play_once_wait,
                sym::common::takeover_b_walk_on,
                sym::common::takeover_b_walk_on_step,
                sym::common::takeover_b_arrive,
                sym::common::takeover_b_rest,
                sym::common::takeover_b_rest_blend,
                sym::common::takeover_b_wait_release};

class TakeoverSequencesTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        goto_ = &fake(sym::process_goto);
        while_active_ = &fake(sym::model_animate_while_active).records_stack(2);
        animate_ = &fake(sym::model_animate);
        turn_ = &fake(sym::process_turn_toward);
        forward_ = &fake(sym::process_set_forward_velocity);
        far_ = &fake(sym::process_far_from_point).returns(1);
        move_ = &fake(sym::process_move_toward_point).records_stack(1);
        put32(gs(0xEFC), 0x1F);
        putf(gs(0x198), 10.0f);
        putf(gs(0x1A0), 20.0f);
        put16(gs(0xF00), 0x1000);
        putf(gs(0xF04), 2.0f);
        putf(gs(0xF08), 3.0f);
        put32(gs(0xF10), 0x2A80003);
        putf(gs(0xF14), -5.0f);
        putf(gs(0xF18), 6.0f);
    }

    void handler(uint32_t vram) {
        goto_before_ = goto_->count();
        args({kLive, kList});
        run_at(vram);
    }
    // The handler installed by the last run, or 0 when it stayed.
    uint32_t installed() const { return goto_->count() == goto_before_ ? 0 : goto_->calls().back().a[1]; }
    void words(const Seq& s, uint16_t step, uint16_t command) {
        put16(gs(s.step), step);
        put16(gs(s.command), command);
    }
    void expect_request(const Seq& s, uint32_t id, uint16_t mode, float param) {
        EXPECT_EQ(get32(s.request), id);
        EXPECT_EQ(get16(s.request + 4), 0u);
        EXPECT_EQ(get16(s.request + 6), mode);
        EXPECT_EQ(getf(s.request + 8), param);
    }
    void expect_released() {
        EXPECT_EQ(get16(gs(0x18E)), 3u);
        EXPECT_EQ(get16(gs(0x190)), 0u);
        EXPECT_EQ(get16(gs(0xEF0)), 0x8000u);
        EXPECT_EQ(get32(kLive + 0x2C) & 0x40, 0x40u);
        EXPECT_EQ(get32(kLive + 0x54), 0x1Fu);
        EXPECT_EQ(installed(), sym::field::func_801E5010_10AF0D0);
    }
    void taken_over(uint16_t state) {
        take_over(2, state);
        put16(gs(0xEF0), 0x8040);
        put32(kLive + 0x2C, 0);
    }

    testkit::Fake *goto_, *while_active_, *animate_, *turn_, *forward_, *far_, *move_;
    size_t goto_before_ = 0;
};

TEST_F(TakeoverSequencesTest, DispatcherRunsTheStepWord) {
    for (const Seq* s : {&kA, &kB}) {
        const uint32_t entries[] = {0, s->stand, s->walk, s->pose, s->play_once, s->walk_on, s->arrive, s->rest, 0};
        for (uint16_t step = 0; step <= 8; step++) {
            SCOPED_TRACE(testing::Message() << s->name << " step " << step);
            words(*s, step, 1);
            put16(gs(s->status), 0);
            put32(kLive + 0x2C, 0x80);
            putf(kLive + 0x40, 1.0f);
            putf(kLive + 0x44, 2.0f);
            putf(kLive + 0x48, 3.0f);
            handler(s->dispatcher);
            EXPECT_EQ(get32(kLive + 0x2C), 0x20u);
            EXPECT_EQ(getf(kLive + 0x40), 0.0f);
            EXPECT_EQ(getf(kLive + 0x44), 0.0f);
            EXPECT_EQ(getf(kLive + 0x48), 0.0f);
            EXPECT_EQ(get16(gs(s->command)), 0u);
            EXPECT_EQ(get16(gs(s->status)), 2u);
            EXPECT_EQ(installed(), entries[step]);
        }
    }
}

TEST_F(TakeoverSequencesTest, StandReportsDoneThenFollowsTheCommand) {
    for (const Seq* s : {&kA, &kB}) {
        SCOPED_TRACE(s->name);
        taken_over(1);
        words(*s, 1, 0);
        handler(s->stand);
        expect_request(*s, 0x1680041, 0x1100, 1.0f);
        EXPECT_EQ(get16(kAnimation + 0x78), 1u);
        EXPECT_EQ(installed(), s->stand_wait);

        while_active_->returns(1);
        put16(gs(s->status), 2);
        handler(s->stand_wait);
        EXPECT_EQ(get16(gs(s->status)), 2u) << "still blending";
        EXPECT_EQ(while_active_->calls().back().a[2], 0x1680041u);
        EXPECT_EQ(while_active_->calls().back().stack[1], 10u);
        while_active_->returns(0);
        handler(s->stand_wait);
        EXPECT_EQ(get16(gs(s->status)), 1u);
        EXPECT_EQ(installed(), 0u) << "no command: it waits";
        put16(gs(s->command), 1);
        handler(s->stand_wait);
        EXPECT_EQ(installed(), s->dispatcher);
        put16(gs(s->command), 2);
        handler(s->stand_wait);
        expect_released();
    }
}

TEST_F(TakeoverSequencesTest, SequenceAStandsFastInStateFour) {
    taken_over(4);
    words(kA, 1, 0);
    handler(kA.stand);
    expect_request(kA, 0x1680042, 0x1100, 9.0f);
    handler(kA.stand_wait);
    EXPECT_EQ(while_active_->calls().back().stack[1], 15u);
    // B knows no fast stand.
    words(kB, 1, 0);
    handler(kB.stand);
    expect_request(kB, 0x1680041, 0x1100, 1.0f);
}

TEST_F(TakeoverSequencesTest, SequenceAStepSevenReturnsToFreeControlWithoutARelease) {
    taken_over(6);
    words(kA, 7, 0);
    put32(kA.request, 0x12345678);
    handler(kA.stand);
    EXPECT_EQ(installed(), sym::field::func_801E5010_10AF0D0);
    EXPECT_EQ(get32(kA.request), 0x12345678u) << "nothing else";
    handler(kA.stand_wait);
    EXPECT_EQ(get16(gs(kA.status)), 1u);
    EXPECT_EQ(installed(), sym::field::func_801E5010_10AF0D0);
    EXPECT_EQ(get16(gs(0x18E)), 2u) << "the request word stays";
    // Command 1 comes first; B does not test the step.
    put16(gs(kA.command), 1);
    handler(kA.stand_wait);
    EXPECT_EQ(installed(), kA.dispatcher);
    words(kB, 7, 0);
    handler(kB.stand);
    EXPECT_EQ(installed(), kB.stand_wait);
}

TEST_F(TakeoverSequencesTest, WalkStepsToTheTarget) {
    for (const Seq* s : {&kA, &kB}) {
        SCOPED_TRACE(s->name);
        words(*s, 2, 0);
        handler(s->walk);
        expect_request(*s, 0x2A80003, 0x1000, 3.0f);
        EXPECT_EQ(installed(), s->walk_step);
        put16(gs(0xF0C), 0x1000);
        put16(kModel + 0x12, 0x100);
        far_->returns(1);
        handler(s->walk_step);
        EXPECT_EQ(turn_->calls().back().a[1], f32_bits(10.0f));
        EXPECT_EQ(turn_->calls().back().a[3], 0x80u);
        EXPECT_EQ(forward_->calls().back().a[1], f32_bits(2.0f));
        EXPECT_EQ(far_->calls().back().a[3], f32_bits(3.0f));
        EXPECT_EQ(get16(kModel + 0x12), 0x100u);
        EXPECT_EQ(installed(), 0u);
        put16(gs(s->command), 1);
        put16(kAnimation + 0x78, 0);
        handler(s->walk_step);
        EXPECT_EQ(get16(kAnimation + 0x78), 1u);
        EXPECT_EQ(installed(), s->stand);
        put16(gs(s->command), 0);
        far_->returns(0);
        handler(s->walk_step);
        EXPECT_EQ(installed(), s->stand) << "arrived";
    }
}

TEST_F(TakeoverSequencesTest, WalkOnReleasesAtOnceStillMovingOrArrives) {
    for (const Seq* s : {&kA, &kB}) {
        SCOPED_TRACE(s->name);
        taken_over(s->a ? 1 : 3);
        words(*s, 5, 2);
        putf(kLive + 0x40, 1.25f);
        handler(s->walk_on_step);
        expect_released();
        EXPECT_EQ(getf(kLive + 0x40), 1.25f);

        words(*s, 5, 0);
        far_->returns(0);
        put16(kAnimation + 0x78, 0);
        handler(s->walk_on_step);
        EXPECT_EQ(get16(kAnimation + 0x78), 1u);
        EXPECT_EQ(installed(), s->arrive);
        far_->returns(1);
    }
}

TEST_F(TakeoverSequencesTest, ArriveSettlesAndTurnsToTheFacePoint) {
    for (const Seq* s : {&kA, &kB}) {
        SCOPED_TRACE(s->name);
        words(*s, 6, 0);
        put16(gs(s->status), 2);
        place(0.0f, 7.5f, 0.0f);
        turn_->returns(1);
        while_active_->returns(1);
        handler(s->arrive);
        EXPECT_EQ(get32(kLive + 0x54), 1u);
        const auto& move = move_->calls().back();
        EXPECT_EQ(move.a[1], f32_bits(10.0f));
        EXPECT_EQ(move.a[2], f32_bits(7.5f));
        EXPECT_EQ(move.a[3], f32_bits(20.0f));
        EXPECT_EQ(move.stack[0], f32_bits(1.0f));
        EXPECT_EQ(while_active_->calls().back().a[2], get32(sym::companion::arrival_request));
        EXPECT_EQ(installed(), 0u);
        while_active_->returns(0);
        handler(s->arrive);
        EXPECT_EQ(turn_->calls().back().a[1], f32_bits(-5.0f));
        EXPECT_EQ(turn_->calls().back().a[3], 0x100u);
        EXPECT_EQ(installed(), 0u) << "still turning";
        turn_->returns(0);
        handler(s->arrive);
        EXPECT_EQ(installed(), s->stand);
        EXPECT_EQ(get16(gs(s->status)), s->a ? 1u : 2u);
    }
}

TEST_F(TakeoverSequencesTest, PlayOnceGoesBackToTheStandAtItsEnd) {
    for (const Seq* s : {&kA, &kB}) {
        SCOPED_TRACE(s->name);
        words(*s, 4, 1);
        handler(s->play_once);
        EXPECT_EQ(installed(), s->play_once_wait);
        animate_->returns(0);
        handler(s->play_once_wait);
        EXPECT_EQ(installed(), 0u) << "command 1 waits for the end";
        animate_->returns(1);
        handler(s->play_once_wait);
        EXPECT_EQ(installed(), s->stand);
        animate_->returns(0);
    }
}

TEST_F(TakeoverSequencesTest, RestReportsDoneAndWaitsForTheRelease) {
    for (const Seq* s : {&kA, &kB}) {
        SCOPED_TRACE(s->name);
        taken_over(s->a ? 6 : 3);
        words(*s, 7, 0);
        put16(gs(s->status), 2);
        const size_t plays = animate_->count();
        handler(s->rest);
        expect_request(*s, 0x1680041, 0x1100, 1.0f);
        EXPECT_EQ(animate_->count(), plays + (s->a ? 1 : 0));
        EXPECT_EQ(installed(), s->rest_next);
        handler(s->rest_next);
        EXPECT_EQ(get16(gs(s->status)), 1u);
        EXPECT_EQ(installed(), s->wait_release);
        put16(gs(s->command), 1);
        handler(s->wait_release);
        EXPECT_EQ(installed(), 0u);
        put16(gs(s->command), 2);
        handler(s->wait_release);
        expect_released();
    }
    EXPECT_EQ(while_active_->count(), 1u) << "only B blends its rest";
}

}  // namespace
}  // namespace player_test
