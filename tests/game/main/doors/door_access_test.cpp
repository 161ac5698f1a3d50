// The access check of an access-controlled door: each handler's wait and
// effect, and the whole chain from the trigger to the passage or back to idle.
#include <gtest/gtest.h>

#include <vector>

#include "door_fixture.h"

namespace {

using door_test::DoorTest;
using game::f32_bits;

class DoorAccessTest : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        put_row(1, 10, 1.0f, /*depth=*/3);
        put_leaf(0, 50.0f, 1.0f, -20.0f, 0x0800);  // facing +x
        put8(kDoor + 0x92, 1);
        put8(kDoor + 0xA6, 4);
        putf(sym::door_approach_walk_float, 1.75f);
        putf(sym::door_back_off_walk_float, 2.5f);
        put_player(10.0f, 0.0f, 20.0f);
        idle_ = &fake(sym::message_is_idle).does([this](uint8_t*, MipsContext* c) { c->r2 = message_idle_; });
        current_ = &fake(sym::common::player_action_current).does([this](uint8_t*, MipsContext* c) {
            c->r2 = action_running_;
        });
        level_ = &fake(sym::state_byte_16_get).does([this](uint8_t*, MipsContext* c) { c->r2 = level_value_; });
        start_ = &fake(sym::common::player_action_start).returns(1).does([this](uint8_t* r, MipsContext* c) {
            std::vector<uint8_t> rec;
            const uint32_t at = static_cast<uint32_t>(c->r5);
            for (uint32_t i = 0; at != 0 && i < 32; i++) rec.push_back(dirura::mem_u8(r, at + i));
            records_.push_back(rec);
            c->r2 = 1;
        });
        sound_ = &fake(sym::sound_play);
        message_ = &fake(sym::message_window_open);
        place_ = &fake(sym::door_camera_place);
        take_ = &fake(sym::common::player_action_signal_take);
        lerp_ = &fake(sym::field::angle_lerp_shortest).returns(0x0ABC);
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
    }

    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> v;
        for (const auto& c : sound_->calls()) v.push_back(c.a[0]);
        return v;
    }
    std::vector<uint32_t> actions() const {
        std::vector<uint32_t> v;
        for (const auto& c : start_->calls()) v.push_back(c.a[0]);
        return v;
    }
    static float f32_at(const std::vector<uint8_t>& rec, uint32_t off) { return game::bits_f32(word_at(rec, off)); }
    static uint32_t word_at(const std::vector<uint8_t>& rec, uint32_t off) {
        return uint32_t{rec[off]} << 24 | uint32_t{rec[off + 1]} << 16 | uint32_t{rec[off + 2]} << 8 | rec[off + 3];
    }
    static uint32_t half_at(const std::vector<uint8_t>& rec, uint32_t off) {
        return uint32_t{rec[off]} << 8 | rec[off + 1];
    }

    // The last action started is the walk of action 2 to (x, z) with the
    // record's float, flags and facing.
    void expect_walk(float x, float z, float walk_float, uint32_t flags, uint32_t facing) const {
        ASSERT_FALSE(records_.empty());
        const auto& r = records_.back();
        EXPECT_EQ(start_->calls().back().a[0], 2u);
        EXPECT_FLOAT_EQ(f32_at(r, 0x00), x);
        EXPECT_FLOAT_EQ(f32_at(r, 0x04), z);
        EXPECT_EQ(f32_at(r, 0x08), walk_float);
        EXPECT_EQ(half_at(r, 0x0C), flags);
        EXPECT_EQ(word_at(r, 0x10), 0x01680003u);
        EXPECT_EQ(f32_at(r, 0x14), 1.0f);
        EXPECT_EQ(half_at(r, 0x18), facing);
        EXPECT_EQ(half_at(r, 0x1A), 90u);
    }

    // Runs the door from the trigger, one handler a frame, until it reaches
    // the passage or idle; answers the handlers it went through.
    std::vector<uint32_t> run_chain() {
        uint32_t handler = sym::door_access_start;
        for (int frame = 0; frame < 40; frame++) {
            const size_t before = goto_->count();
            run_door(handler);
            if (goto_->count() > before) handler = goto_->calls().back().a[1];
            if (handler == sym::door_leave_request || handler == sym::door_idle) break;
        }
        return gotos();
    }

    uint32_t message_idle_ = 1, action_running_ = 0, level_value_ = 4;
    std::vector<std::vector<uint8_t>> records_;
    testkit::Fake *idle_, *current_, *level_, *start_, *sound_, *message_, *place_, *take_, *lerp_, *shot_;
};

TEST_F(DoorAccessTest, StartFramesTheDoorAndShowsThePrompt) {
    run_door(sym::door_access_start);
    ASSERT_EQ(place_->count(), 1u);
    EXPECT_EQ(place_->call().a[0], kDoor);
    ASSERT_EQ(message_->count(), 1u);
    EXPECT_EQ(message_->call().a[0], sym::door_access_prompt_text);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::door_access_message});
}

TEST_F(DoorAccessTest, HandlersWaitForTheMessageOrTheAction) {
    message_idle_ = 0;
    action_running_ = 1;
    for (uint32_t h : {sym::door_access_message, sym::door_access_approach, sym::door_access_use, sym::door_access_face,
                       sym::door_access_check, sym::door_access_refuse_wait, sym::door_access_end}) {
        run_door(h);
    }
    EXPECT_TRUE(gotos().empty());
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(shot_->count(), 0u);
}

TEST_F(DoorAccessTest, AfterThePromptALevelApproachesAndNoLevelBacksOff) {
    level_value_ = 0x100;  // only the low byte is the level
    run_door(sym::door_access_message);
    level_value_ = 1;
    run_door(sym::door_access_message);
    const std::vector<uint32_t> want = {sym::door_access_back_off, sym::door_access_approach};
    EXPECT_EQ(gotos(), want);
}

TEST_F(DoorAccessTest, ApproachWalksToTheLeafsFrontOnThePlayersSide) {
    struct Case {
        uint8_t side;
        int16_t yaw;
        float x, z;
    };
    const Case cases[] = {
        {1, 0x0800, 54.0f, -20.0f},  // 3 * 0.5 + 2.5 along the leaf's facing
        {2, 0x0800, 46.0f, -20.0f},  // and against it from side 2
        {1, 0x0000, 50.0f, -16.0f},
        {2, 0x1800, 54.0f, -20.0f},  // half a turn on from 0x1800 wraps to 0x0800
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.side} << " " << c.yaw);
        put8(kDoor + 0x92, c.side);
        put_leaf(0, 50.0f, 1.0f, -20.0f, c.yaw);
        run_door(sym::door_access_approach);
        expect_walk(c.x, c.z, 1.75f, 0x1100, 0);
        EXPECT_EQ(goto_->calls().back().a[1], sym::door_access_use);
    }
}

TEST_F(DoorAccessTest, UseThenFaceStartTheTwoDoorAnimations) {
    run_door(sym::door_access_use);
    run_door(sym::door_access_face);
    EXPECT_EQ(actions(), (std::vector<uint32_t>{3, 4}));
    ASSERT_EQ(records_.size(), 2u);
    EXPECT_EQ(half_at(records_[0], 0x00), 0u);
    EXPECT_EQ(word_at(records_[0], 0x04), 0x0168002Du);
    EXPECT_EQ(f32_at(records_[0], 0x08), 1.0f);
    EXPECT_EQ(half_at(records_[0], 0x0C), 20u);
    EXPECT_EQ(half_at(records_[1], 0x00), 0x1000u);
    EXPECT_EQ(word_at(records_[1], 0x04), 0x0168002Du);
    EXPECT_EQ(f32_at(records_[1], 0x08), 3.0f);
    EXPECT_EQ(gotos(), (std::vector<uint32_t>{sym::door_access_face, sym::door_access_check}));
}

TEST_F(DoorAccessTest, FaceTurnsThePlayerEveryFrameTowardTheDoor) {
    struct Case {
        uint8_t side;
        int16_t leaf_yaw;
        uint32_t target;
    };
    const Case cases[] = {{1, 0x0800, 0x1800}, {2, 0x0800, 0x0800}, {1, 0x1800, 0x0800}};
    action_running_ = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.side});
        put8(kDoor + 0x92, c.side);
        put_leaf(0, 50.0f, 1.0f, -20.0f, c.leaf_yaw);
        put16(kPlayerModel + 0x12, 0xFF00);  // the player's yaw is passed signed
        run_door(sym::door_access_face);
        const auto& l = lerp_->calls().back();
        EXPECT_EQ(l.a[0], 0xFFFFFF00u);
        EXPECT_EQ(l.a[1], c.target);
        EXPECT_EQ(l.a[2], f32_bits(0.1f));
        EXPECT_EQ(get16(kPlayerModel + 0x12), 0x0ABCu);
    }
    EXPECT_TRUE(gotos().empty());
    // The frame that finds the use ended still turns the player.
    action_running_ = 0;
    run_door(sym::door_access_face);
    EXPECT_EQ(lerp_->count(), 4u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::door_access_check});
}

TEST_F(DoorAccessTest, ALevelEqualToTheDoorsOpensItOneBelowIsRefused) {
    level_value_ = 4;
    run_door(sym::door_access_check);
    EXPECT_EQ(sounds(), std::vector<uint32_t>{990});
    EXPECT_EQ(take_->count(), 1u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::door_leave_request});

    level_value_ = 3;
    run_door(sym::door_access_check);
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{990, 990}));
    EXPECT_EQ(take_->count(), 1u);
    EXPECT_EQ(gotos().back(), sym::door_access_refuse);

    level_value_ = 0xFF;  // the levels compare unsigned
    run_door(sym::door_access_check);
    EXPECT_EQ(gotos().back(), sym::door_leave_request);
}

TEST_F(DoorAccessTest, BackOffWalksEightBehindThePlayersOwnFacing) {
    struct Case {
        int16_t yaw;
        float x, z;
    };
    const Case cases[] = {{0x0000, 10.0f, 12.0f}, {0x0800, 2.0f, 20.0f}, {-0x0800, 18.0f, 20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        put16(kPlayerModel + 0x12, static_cast<uint16_t>(c.yaw));
        run_door(sym::door_access_back_off);
        expect_walk(c.x, c.z, 2.5f, 0x1102, 0x1000);
        EXPECT_EQ(goto_->calls().back().a[1], sym::door_access_end);
    }
}

TEST_F(DoorAccessTest, EndHoldsTheViewClearsThePassageAndIdles) {
    put_camera({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    put8(gs(0x435), 0x83);
    run_door(sym::door_access_end);
    EXPECT_EQ(actions(), std::vector<uint32_t>{1});
    EXPECT_EQ(start_->call().a[1], 0u);
    ASSERT_EQ(shot_->count(), 1u);
    const auto& s = shot_->call();
    EXPECT_EQ((std::vector<uint32_t>{s.a[0], s.a[1], s.a[2], s.a[3]}),
              (std::vector<uint32_t>{sym::door_access_shot, 2592, kDoor, 2}));
    const std::vector<uint32_t> words = {1,
                                         f32_bits(0.0f),
                                         f32_bits(1.0f),
                                         f32_bits(2.0f),
                                         f32_bits(3.0f),
                                         f32_bits(0.0f),
                                         f32_bits(4.0f),
                                         f32_bits(5.0f),
                                         f32_bits(6.0f),
                                         f32_bits(0.0f),
                                         f32_bits(35.0f),
                                         0xFFFFFFFF,
                                         0xFFFFFFFF};
    EXPECT_EQ(s.stack, words);
    EXPECT_EQ(get8(gs(0x435)), 0x82u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::door_idle});
}

TEST_F(DoorAccessTest, ChainWithoutALevelBacksOffAtOnceWithoutASound) {
    level_value_ = 0;
    const std::vector<uint32_t> want = {sym::door_access_message, sym::door_access_back_off, sym::door_access_end,
                                        sym::door_idle};
    EXPECT_EQ(run_chain(), want);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(actions(), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(half_at(records_[0], 0x0C), 0x1102u);  // the back-off, never the approach
}

TEST_F(DoorAccessTest, ChainWithEnoughLevelContinuesIntoThePassage) {
    const std::vector<uint32_t> want = {sym::door_access_message, sym::door_access_approach, sym::door_access_use,
                                        sym::door_access_face,    sym::door_access_check,    sym::door_leave_request};
    EXPECT_EQ(run_chain(), want);
    EXPECT_EQ(actions(), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(sounds(), std::vector<uint32_t>{990});
    EXPECT_EQ(message_->count(), 1u);
}

TEST_F(DoorAccessTest, ChainRefusedPlaysBothSoundsBeforeTheSecondMessage) {
    level_value_ = 3;
    run_chain();
    const std::vector<uint32_t> want = {sym::door_access_message,     sym::door_access_approach,
                                        sym::door_access_use,         sym::door_access_face,
                                        sym::door_access_check,       sym::door_access_refuse,
                                        sym::door_access_refuse_wait, sym::door_access_back_off,
                                        sym::door_access_end,         sym::door_idle};
    EXPECT_EQ(gotos(), want);
    EXPECT_EQ(actions(), (std::vector<uint32_t>{2, 3, 4, 2, 1}));
    // The refusal's message comes after both sounds.
    std::vector<uint32_t> order;
    for (uint32_t v : call_log())
        if (v == sym::sound_play || v == sym::message_window_open) order.push_back(v);
    const std::vector<uint32_t> order_want = {sym::message_window_open, sym::sound_play, sym::sound_play,
                                              sym::message_window_open};
    EXPECT_EQ(order, order_want);
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{990, 989}));
    EXPECT_EQ(message_->calls().back().a[0], sym::door_access_refused_text);
    EXPECT_EQ(take_->count(), 0u);
}

}  // namespace
