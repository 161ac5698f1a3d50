// Encounter start and end, and the player's return handler.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;

constexpr uint32_t kProc = 0x802A0000;
constexpr uint32_t kPlayer = 0x802A0200;
constexpr uint32_t kCameraObject = 0x802A1000;
constexpr uint32_t kCameraRecord = 0x802A1100;
constexpr uint32_t kBattleParent = 0x802A2000;

class EncounterTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::game_state + 0xDC, kPlayer);
        put32(sym::game_state + 0xE8, kCameraObject);
        put32(sym::game_state + 0x58, kBattleParent);
        put32(kCameraObject + 0x2C, kCameraRecord);
        const float view[] = {1.0f, 2.0f, 3.0f, -4.0f, -5.0f, -6.0f};
        for (uint32_t i = 0; i < 6; i++) putf(kCameraRecord + 0x30 + 4 * i, view[i]);
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
        goto_ = &fake(sym::process_goto);
        control_ = &fake(sym::common::player_control_request_put);
        flag_ = &fake(sym::battle_flag_get).returns(0);
        event_ = &fake(sym::event_flag_set);
    }

    // The shot's stack arguments: 1, 0.0, eye, 0.0, look-at, 0.0, 35.0, -1, -1.
    void expect_held_view(const testkit::FakeCall& call) {
        const std::vector<uint32_t> expected = {1,
                                                game::f32_bits(0.0f),
                                                game::f32_bits(1.0f),
                                                game::f32_bits(2.0f),
                                                game::f32_bits(3.0f),
                                                game::f32_bits(0.0f),
                                                game::f32_bits(-4.0f),
                                                game::f32_bits(-5.0f),
                                                game::f32_bits(-6.0f),
                                                game::f32_bits(0.0f),
                                                game::f32_bits(35.0f),
                                                0xFFFFFFFF,
                                                0xFFFFFFFF};
        EXPECT_EQ(call.stack, expected);
    }

    testkit::Fake* shot_ = nullptr;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* control_ = nullptr;
    testkit::Fake* flag_ = nullptr;
    testkit::Fake* event_ = nullptr;
};

TEST_F(EncounterTest, StartHandsTheProcessAndThePlayerToTheBattle) {
    auto& gauge = fake(sym::field::field_status_gauge_enable);
    auto& child = fake(sym::process_create_child);
    put8(sym::game_state + 0x1031, 5);
    put32(kProc + 0x54, 0x100);
    EXPECT_EQ(call(sym::encounter_start, {kProc}), 1u);
    EXPECT_EQ(gauge.count(), 1u);
    EXPECT_EQ(get8(sym::game_state + 0x1031), 0u);
    ASSERT_EQ(child.count(), 1u);
    EXPECT_EQ(child.call().a[0], kBattleParent);
    EXPECT_EQ(child.call().a[1], sym::battle::battle_scene_child_descriptor);
    ASSERT_EQ(shot_->count(), 1u);
    EXPECT_EQ(shot_->call().a[0], sym::encounter_hold_shot);
    EXPECT_EQ(shot_->call().a[1], 1652u);
    EXPECT_EQ(shot_->call().a[2], kProc);
    EXPECT_EQ(shot_->call().a[3], 3u);
    expect_held_view(shot_->call());
    EXPECT_EQ(get32(kProc + 0x2C), 0x83E0u);
    EXPECT_EQ(get_bytes(kProc + 0x4C, 4), (std::vector<uint8_t>{10, 20, 10, 0}));
    EXPECT_EQ(get32(kProc + 0x54), 0x1E1u);
    ASSERT_EQ(goto_->count(), 2u);
    EXPECT_EQ(goto_->call(0).a[0], kProc);
    EXPECT_EQ(goto_->call(1).a[0], kPlayer);
    for (const auto& c : goto_->calls()) EXPECT_EQ(c.a[1], sym::battle::func_8021D8D0_10E77F0);
    ASSERT_EQ(control_->count(), 1u);
    EXPECT_EQ(control_->call().a[0], 0u);
}

TEST_F(EncounterTest, EndResetsTheShotByScene) {
    auto& pose = fake(sym::common::func_801C4A5C_108F5AC);
    struct Case {
        uint16_t scene;
        uint32_t shot, id, mode;
    };
    const Case cases[] = {{33, sym::encounter_end_shot_scene33, 1690, 0}, {34, sym::encounter_end_shot, 1692, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        put16(sym::game_state + 0x04, c.scene);
        put8(sym::game_state + 0xEF5, 1);
        put32(sym::game_state + 0xEFC, 0xCAFE);
        EXPECT_EQ(call(sym::encounter_end, {kProc}), 1u);
        const auto& s = shot_->calls().back();
        EXPECT_EQ(s.a[0], c.shot);
        EXPECT_EQ(s.a[1], c.id);
        EXPECT_EQ(s.a[2], kProc);
        EXPECT_EQ(s.a[3], c.mode);
        expect_held_view(s);
        EXPECT_EQ(get8(sym::game_state + 0xEF5), 0u);
        EXPECT_EQ(get32(kPlayer + 0x54), 0xCAFEu);
        EXPECT_EQ(get_bytes(kPlayer + 0x4C, 3), (std::vector<uint8_t>{3, 18, 3}));
        EXPECT_EQ(pose.calls().back().a[0], kPlayer);
        EXPECT_EQ(pose.calls().back().a[1], 0u);
        EXPECT_EQ(goto_->calls().back().a[0], kPlayer);
        EXPECT_EQ(goto_->calls().back().a[1], sym::encounter_return_handler);
    }
}

TEST_F(EncounterTest, ReturnWaitsForTheBattleFlagThenResumesFreeControl) {
    put16(sym::game_state + 0x02, 0x11);
    put16(sym::game_state + 0x3A2, 0x40);
    put16(sym::game_state + 0x3A4, 0x123);
    put16(sym::game_state + 0xEF0, 0x13);
    put32(kPlayer + 0x2C, 0x1);
    flag_->returns(1);
    const auto before = snapshot();
    for (int frame = 0; frame < 3; frame++) call(sym::encounter_return_handler, {kPlayer});
    expect_only_changed(before, {});
    EXPECT_EQ(goto_->count(), 0u);

    flag_->returns(0);
    call(sym::encounter_return_handler, {kPlayer});
    ASSERT_EQ(event_->count(), 1u);
    EXPECT_EQ(event_->call().a[0], 0x123u);
    EXPECT_EQ(get16(sym::game_state + 0x02), 0x40u);
    EXPECT_EQ(get16(sym::game_state + 0x3A2), 0u);
    EXPECT_EQ(get16(sym::game_state + 0x3A4), 0u);
    EXPECT_EQ(get16(sym::game_state + 0xEF0), 0x03u);
    EXPECT_EQ(get32(kPlayer + 0x2C), 0xE1u);
    ASSERT_EQ(control_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kPlayer);
    EXPECT_EQ(goto_->call().a[1], sym::field::func_801E5010_10AF0D0);
}

TEST_F(EncounterTest, ReturnToAStoredHandlerKeepsTheFlagsAndControl) {
    const uint32_t resume = 0x802B0000;
    put16(sym::game_state + 0x02, 0x11);
    put32(sym::game_state + 0xF8, resume);
    call(sym::encounter_return_handler, {kPlayer});
    EXPECT_EQ(event_->count(), 0u);
    EXPECT_EQ(get16(sym::game_state + 0x02), 0x11u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], resume);
    EXPECT_EQ(get32(sym::game_state + 0xF8), 0u);
    EXPECT_EQ(control_->count(), 0u);
    EXPECT_EQ(get32(kPlayer + 0x2C), 0u);
}

}  // namespace
