// The take-over handler's choice by state, the scripted-action dispatcher and
// the action handlers, with the animation and motion services faked.
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace player_test {
namespace {

class ScriptedActionsTest : public PlayerTest {
protected:
    static constexpr uint32_t kRequest = sym::common::action_request;

    void SetUp() override {
        PlayerTest::SetUp();
        goto_ = &fake(sym::process_goto);
        while_active_ = &fake(sym::model_animate_while_active).records_stack(2);
        animate_ = &fake(sym::model_animate);
        animate_ex_ = &fake(sym::model_animate_ex).records_stack(2);
        parts_ = &fake(sym::model_set_parts_vec3).records_stack(1);
        turn_ =
            &fake(sym::process_turn_toward).does([this](uint8_t*, MipsContext*) { turn_yaw_ = get16(kModel + 0x12); });
        forward_ = &fake(sym::process_set_forward_velocity);
        far_ = &fake(sym::process_far_from_point).returns(1);
        lerp_ = &fake(sym::field::angle_lerp_shortest).returns(0x0123);
        points_ = &fake(sym::common::func_801C4A5C_108F5AC);
    }

    void handler(uint32_t vram) {
        args({kLive, kList});
        run_at(vram);
    }
    uint32_t installed() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }

    // The record of a walking action (2 or 6).
    void walk_record(float x, float z, float speed, uint16_t yaw_offset, uint16_t frames, int16_t final_angle) {
        putf(gs(0x1B8), x);
        putf(gs(0x1BC), z);
        putf(gs(0x1C0), speed);
        put16(gs(0x1C4), 0x1100);
        put32(gs(0x1C8), 0x168003E);
        putf(gs(0x1CC), 1.0f);
        put16(gs(0x1D0), yaw_offset);
        put16(gs(0x1D2), frames);
        put16(gs(0x1D4), static_cast<uint16_t>(final_angle));
    }
    // The record of a posing action (3, 4 or 5).
    void pose_record(uint16_t mode, uint32_t id, float param, uint16_t blend) {
        put16(gs(0x1B8), mode);
        put32(gs(0x1BC), id);
        putf(gs(0x1C0), param);
        put16(gs(0x1C4), blend);
    }
    void expect_request(uint32_t id, uint16_t mode, float param) {
        EXPECT_EQ(get32(kRequest), id);
        EXPECT_EQ(get16(kRequest + 4), 0u);
        EXPECT_EQ(get16(kRequest + 6), mode);
        EXPECT_EQ(getf(kRequest + 8), param);
    }
    void expect_finished() {
        EXPECT_EQ(get16(gs(0x1B2)), 0u);
        EXPECT_EQ(get16(gs(0x1A4)), 4u);
        EXPECT_EQ(installed(), sym::common::func_801C2580_108D0D0);
    }

    testkit::Fake *goto_, *while_active_, *animate_, *animate_ex_, *parts_, *turn_, *forward_, *far_, *lerp_, *points_;
    uint16_t turn_yaw_ = 0;
};

TEST_F(ScriptedActionsTest, TakeOverHandlerPicksTheHandlerOfTheState) {
    struct Case {
        uint16_t state;
        uint32_t handler;
    };
    const Case cases[] = {
        {0, sym::fieldmod16::fieldmod16_takeover_handler}, {5, sym::fieldmod16::fieldmod16_takeover_handler},
        {1, sym::common::func_801C1A34_108C584},           {4, sym::common::func_801C1A34_108C584},
        {6, sym::common::func_801C1A34_108C584},           {2, sym::common::func_801C2580_108D0D0},
        {3, sym::common::func_801C3070_108DBC0},           {7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const size_t before = goto_->count();
        take_over(2, c.state);
        put16(gs(0xEF0), 0x1040);
        put8(gs(0x230), 1);
        handler(sym::common::func_801C1970_108C4C0);
        EXPECT_EQ(get16(gs(0xEF0)), 0x40u) << "a pending field hit is dropped";
        EXPECT_EQ(get16(gs(0x18E)), 2u);
        EXPECT_EQ(get8(gs(0x230)), c.state == 2 ? 0u : 1u);
        if (c.handler == 0) {
            EXPECT_EQ(goto_->count(), before) << "an unknown state stays";
        } else {
            ASSERT_EQ(goto_->count(), before + 1);
            EXPECT_EQ(goto_->calls().back().a[0], kLive);
            EXPECT_EQ(installed(), c.handler);
        }
    }
}

TEST_F(ScriptedActionsTest, TakeOverHandlerWithoutATakeOverGivesThePlayerBack) {
    take_over(3, 2);
    put16(gs(0xEF0), 0x1000);
    handler(sym::common::func_801C1970_108C4C0);
    EXPECT_EQ(get16(gs(0x18E)), 0u);
    EXPECT_EQ(get16(gs(0xEF0)), 0x1000u);
    EXPECT_EQ(installed(), sym::field::func_801E5010_10AF0D0);
}

TEST_F(ScriptedActionsTest, DispatcherIdlesAtActionZero) {
    const auto before = snapshot();
    handler(sym::common::func_801C2580_108D0D0);
    EXPECT_EQ(goto_->count(), 0u);
    expect_only_changed(before, {});
}

TEST_F(ScriptedActionsTest, ActionOneEndsTheTakeOver) {
    take_over(2, 2);
    put16(gs(0x1B2), 1);
    put16(gs(0x1A4), 4);
    putf(gs(0x1E0), 1.5f);
    putf(kRequest + 8, 7.0f);
    put32(gs(0x1E4), 0x3F);
    put32(kLive + 0x54, 0);
    put32(kLive + 0x2C, 0x80);
    handler(sym::common::func_801C2580_108D0D0);
    EXPECT_EQ(get16(gs(0x18E)), 0u);
    EXPECT_EQ(get16(gs(0x190)), 0u);
    EXPECT_EQ(get16(gs(0x1B2)), 0u);
    EXPECT_EQ(get16(gs(0x1A4)), 0u);
    EXPECT_EQ(getf(kRequest + 8), 1.5f);
    EXPECT_EQ(get32(kLive + 0x54), 0x3Fu);
    EXPECT_EQ(points_->count(), 1u);
    EXPECT_EQ(get32(kLive + 0x2C), 0xC0u);
    EXPECT_EQ(installed(), sym::field::func_801E5010_10AF0D0);
}

TEST_F(ScriptedActionsTest, AnUnknownActionEndsTheTakeOverAndKeepsTheState) {
    take_over(2, 2);
    put16(gs(0x1B2), 7);
    handler(sym::common::func_801C2580_108D0D0);
    EXPECT_EQ(get16(gs(0x18E)), 0u);
    EXPECT_EQ(get16(gs(0x190)), 2u);
    EXPECT_EQ(get16(gs(0x1B2)), 0u);
    EXPECT_EQ(installed(), sym::field::func_801E5010_10AF0D0);
}

TEST_F(ScriptedActionsTest, DispatcherSetsUpEachAction) {
    struct Case {
        uint16_t id;
        uint32_t handler;
        bool walk, idle_cleared, all_parts;
    };
    const Case cases[] = {
        {2, sym::common::action_walk_to_point, true, true, false},
        {3, sym::common::action_blend_pose, false, false, false},
        {4, sym::common::action_play_parts, false, true, true},
        {5, sym::common::action_blend_then_play, false, false, false},
        {6, sym::common::action_walk_and_face, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const size_t parts = parts_->count();
        if (c.walk) {
            walk_record(10.0f, 20.0f, 2.0f, 0, 60, 0);
        } else {
            pose_record(0x1000, 0x168002D, 3.0f, 20);
        }
        put16(gs(0x1B2), c.id);
        put32(kLive + 0x2C, 0x4001);
        put16(kAnimation + 0x78, 0);
        handler(sym::common::func_801C2580_108D0D0);
        if (c.walk) {
            expect_request(0x168003E, 0x1100, 1.0f);
        } else {
            expect_request(0x168002D, 0x1000, 3.0f);
        }
        EXPECT_EQ(get16(kAnimation + 0x78), 1u);
        EXPECT_EQ(get32(kLive + 0x2C), c.idle_cleared ? 1u : 0x4001u);
        EXPECT_EQ(installed(), c.handler);
        EXPECT_EQ(get16(gs(0x1B2)), c.id) << "the dispatcher leaves the id to the handler";
        ASSERT_EQ(parts_->count(), parts + (c.all_parts ? 1 : 0));
        if (c.all_parts) {
            const auto& call = parts_->calls().back();
            EXPECT_EQ(call.a[0], kList);
            EXPECT_EQ(call.a[1], 0x168002Du);
            EXPECT_EQ(call.a[2], 0x1000u);
            EXPECT_EQ(call.a[3], f32_bits(3.0f));
            EXPECT_EQ(call.stack[0], 0xFFFFFFu);
        }
    }
}

TEST_F(ScriptedActionsTest, EveryActionGivesWayToARestart) {
    const uint32_t handlers[] = {sym::common::action_walk_to_point, sym::common::action_blend_pose,
                                 sym::common::action_play_parts,    sym::common::action_blend_then_play,
                                 sym::common::action_play_to_end,   sym::common::action_walk_and_face,
                                 sym::common::action_face_angle};
    for (uint32_t h : handlers) {
        SCOPED_TRACE(h);
        put16(gs(0x1B4), 1);
        put16(gs(0x1B2), 3);
        const size_t calls = call_log().size();
        handler(h);
        EXPECT_EQ(get16(gs(0x1B4)), 0u);
        EXPECT_EQ(get16(gs(0x1B2)), 3u);
        EXPECT_EQ(installed(), sym::common::func_801C2580_108D0D0);
        EXPECT_EQ(call_log().size(), calls + 1) << "nothing but the return to the dispatcher";
    }
}

TEST_F(ScriptedActionsTest, WalkTurnsAlongItsOffsetAndIsNotTestedDuringTheBlend) {
    walk_record(10.0f, 20.0f, 2.5f, 0x1000, 0, 0);
    put16(kModel + 0x12, 0x1F00);
    put16(gs(0x1B2), 2);
    while_active_->returns(1);
    handler(sym::common::action_walk_to_point);
    ASSERT_EQ(turn_->count(), 1u);
    EXPECT_EQ(turn_yaw_, 0x2F00u) << "turned with the offset added";
    EXPECT_EQ(turn_->call().a[1], f32_bits(10.0f));
    EXPECT_EQ(turn_->call().a[2], f32_bits(20.0f));
    EXPECT_EQ(turn_->call().a[3], 0x80u);
    EXPECT_EQ(forward_->call().a[1], f32_bits(2.5f));
    EXPECT_EQ(get16(kModel + 0x12), 0x1F00u);
    EXPECT_EQ(while_active_->call().stack[1], 10u);
    EXPECT_EQ(far_->count(), 0u);
    EXPECT_EQ(animate_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    // After the blend: far away with no frame limit, the walk goes on.
    while_active_->returns(0);
    handler(sym::common::action_walk_to_point);
    EXPECT_EQ(animate_->count(), 1u);
    ASSERT_EQ(far_->count(), 1u);
    EXPECT_EQ(far_->call().a[3], f32_bits(1.5f));
    EXPECT_EQ(goto_->count(), 0u);

    // Arrived: stopped and finished.
    putf(kLive + 0x40, 1.0f);
    putf(kLive + 0x48, -1.0f);
    far_->returns(0);
    handler(sym::common::action_walk_to_point);
    EXPECT_EQ(getf(kLive + 0x40), 0.0f);
    EXPECT_EQ(getf(kLive + 0x48), 0.0f);
    expect_finished();
}

TEST_F(ScriptedActionsTest, WalkOutOfFramesSnapsToThePoint) {
    walk_record(10.0f, 20.0f, 2.0f, 0, 2, 0);
    put32(gs(0x1E4), 0x3F);
    put32(kLive + 0x54, 0x3F);
    place(1.0f, 5.0f, 2.0f);
    put16(gs(0x1B2), 2);
    handler(sym::common::action_walk_to_point);
    EXPECT_EQ(get16(gs(0x1D2)), 1u);
    EXPECT_EQ(goto_->count(), 0u);
    handler(sym::common::action_walk_to_point);
    EXPECT_EQ(get16(gs(0x1D2)), 0u);
    EXPECT_EQ(get32(kLive + 0x54), 0u) << "probe points off while the mask is saved";
    EXPECT_EQ(getf(kModel + 4), 10.0f);
    EXPECT_EQ(getf(kModel + 8), 5.0f);
    EXPECT_EQ(getf(kModel + 12), 20.0f);
    expect_finished();
}

TEST_F(ScriptedActionsTest, WalkAndFaceEndsInTheFinalPose) {
    walk_record(10.0f, 20.0f, 0.0f, 0, 0, 0xC00);
    put16(gs(0x1B2), 6);
    far_->returns(0);
    putf(kRequest + 8, 1.0f);
    handler(sym::common::action_walk_and_face);
    expect_request(0x1680041, 0, 1.0f);
    EXPECT_EQ(get16(gs(0x1B2)), 6u) << "not finished yet";
    EXPECT_EQ(installed(), sym::common::action_face_angle);

    put16(kModel + 0x12, 0xFF00);
    handler(sym::common::action_face_angle);
    ASSERT_EQ(lerp_->count(), 1u);
    EXPECT_EQ(lerp_->call().a[0], 0xFFFFFF00u);
    EXPECT_EQ(lerp_->call().a[1], 0xC00u);
    EXPECT_EQ(lerp_->call().a[2], f32_bits(0.1f));
    EXPECT_EQ(get16(kModel + 0x12), 0x0123u);
    EXPECT_EQ(animate_ex_->call().stack[1], 25u);
    EXPECT_EQ(installed(), sym::common::action_face_angle);
    animate_ex_->returns(1);
    handler(sym::common::action_face_angle);
    expect_finished();
}

TEST_F(ScriptedActionsTest, PosingActions) {
    pose_record(0, 0x168002D, 1.0f, 20);
    put16(gs(0x1B2), 3);
    handler(sym::common::func_801C2580_108D0D0);
    handler(sym::common::action_blend_pose);
    ASSERT_EQ(animate_ex_->count(), 1u);
    const auto& blend = animate_ex_->call();
    EXPECT_EQ(blend.a[0], kList);
    EXPECT_EQ(blend.a[1], kAnimation);
    EXPECT_EQ(blend.a[2], 0x168002Du);
    EXPECT_EQ(blend.a[3], 0u);
    EXPECT_EQ(blend.stack[0], f32_bits(1.0f));
    EXPECT_EQ(blend.stack[1], 20u);
    EXPECT_EQ(get16(gs(0x1B2)), 3u);
    animate_ex_->returns(1);
    handler(sym::common::action_blend_pose);
    expect_finished();

    // Action 5: blended, then set on every part and played to its end.
    put16(gs(0x1B2), 5);
    handler(sym::common::action_blend_then_play);
    EXPECT_EQ(parts_->count(), 1u);
    EXPECT_EQ(installed(), sym::common::action_play_to_end);
    handler(sym::common::action_play_to_end);
    EXPECT_EQ(get16(gs(0x1B2)), 5u);
    animate_->returns(1);
    handler(sym::common::action_play_to_end);
    expect_finished();
}

}  // namespace
}  // namespace player_test
