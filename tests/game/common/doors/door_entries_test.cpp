// The door entry and toggle routines: the entry's camera pan and its end by
// the door flag, the toggle's cycle on the player's uses and its change of
// row, and the entry by side with its double-speed slide back and sound.
#include "door_callback_fixture.h"

namespace door_callback_test {
namespace {

class DoorEntriesTest : public DoorCallbackTest {
protected:
    void SetUp() override {
        DoorCallbackTest::SetUp();
        put_row(1, 8, 2.0f);
        put_leaf(0, 10.0f, 0.0f, 20.0f);
        put_spawn(125, 30, -45);
        put8(kDoor + 0x93, 1);
        logged(sym::door_camera_follow, "pan", 1);
        logged(sym::common::player_action_start, "action", 2, [](MipsContext* c) { c->r2 = 1; });
        fake(sym::common::player_action_signal_take).does([this](uint8_t*, MipsContext* c) {
            log.push_back("take");
            c->r2 = signal;
            signal = 0;
        });
        fake(sym::common::player_action_current).does([this](uint8_t*, MipsContext* c) { c->r2 = current; });
        walk_ = &fake(sym::player_action_start_2_at).returns(1);
        fake(sym::player_action_param1_is).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<uint32_t>(c->r4) == used ? 1 : 0;
        });
        logged(sym::common::player_action_param1_put, "put", 1, [this](MipsContext* c) { used = c->r4; });
        sound_ = &fake(sym::field::field_play_positional_sound).records_stack(1).does([this](uint8_t*, MipsContext*) {
            log.push_back("sound");
        });
    }

    uint32_t frames(uint32_t vram, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; i++) v = run_door(vram);
        return v;
    }
    std::string door_str() const { return std::to_string(kDoor); }

    testkit::Fake* walk_ = nullptr;
    testkit::Fake* sound_ = nullptr;
    uint32_t signal = 0, current = 0, used = 0;
};

constexpr uint32_t kEnter = sym::common::door_slide_enter;
constexpr uint32_t kToggle = sym::common::door_slide_toggle;
constexpr uint32_t kBySide = sym::common::door_slide_enter_by_side;

TEST_F(DoorEntriesTest, EntriesSlideOpenThenWalkThePlayerToTheFront) {
    for (uint32_t vram : {kEnter, kBySide}) {
        put_leaf(0, 10.0f, 0.0f, 20.0f);
        put8(kDoor + 0x93, 1);
        putf(gs(0x198), 4.5f);
        putf(gs(0x1A0), -6.5f);
        EXPECT_EQ(frames(vram, 3), 1u);
        EXPECT_EQ(walk_->count(), 0u);
        EXPECT_EQ(run_door(vram), 1u);
        EXPECT_EQ(leaf_x(0), 18.0f);
        ASSERT_EQ(walk_->count(), 1u);
        EXPECT_EQ(walk_->call().f12, 4.5f);
        EXPECT_EQ(walk_->call().f14, -6.5f);
        EXPECT_EQ(state(), 2);
        EXPECT_EQ(timer(), 0.0f);
        walk_ = &fake(sym::player_action_start_2_at).returns(1);
    }
}

TEST_F(DoorEntriesTest, EnterPansOnTheSixthFrameOnlyWithFlag122) {
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        flags = flag ? std::set<uint32_t>{122} : std::set<uint32_t>{};
        put8(kDoor + 0x93, 2);
        putf(kDoor + 0x94, 0.0f);
        for (int frame = 1; frame <= 10; frame++) {
            log.clear();
            EXPECT_EQ(run_door(kEnter), 1u);
            Calls want{"take"};
            if (frame == 6) want = flag ? Calls{"test 122", "pan " + door_str(), "take"} : Calls{"test 122", "take"};
            EXPECT_EQ(log, want) << frame;
        }
        EXPECT_EQ(timer(), 10.0f);
    }
}

TEST_F(DoorEntriesTest, EnterEndsByTheDoorFlagWhenTheWalkHasEnded) {
    // Flag bit 0 clear: a signal 4 on the first frame frees the player and
    // puts the door straight back on its spawn point.
    put8(kDoor + 0x93, 2);
    put_leaf(0, 18.0f, 0.0f, 20.0f);
    signal = 4;
    EXPECT_EQ(run_door(kEnter), 0u);
    EXPECT_EQ(log, (Calls{"take", "action 1 0"}));
    EXPECT_EQ(leaf_x(0), 12.5f);
    EXPECT_EQ(leaf_z(0), -4.5f);

    // Flag bit 0 set: the door slides shut first, then goes on its spawn point.
    put8(kDoor + 0x91, 0x41);
    put8(kDoor + 0x93, 2);
    put_leaf(0, 18.0f, 0.0f, 20.0f);
    signal = 4;
    EXPECT_EQ(run_door(kEnter), 1u);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(timer(), 0.0f);
    EXPECT_EQ(frames(kEnter, 3), 1u);
    EXPECT_EQ(leaf_x(0), 12.0f);
    EXPECT_EQ(run_door(kEnter), 0u);
    EXPECT_EQ(leaf_x(0), 12.5f);
    EXPECT_EQ(state(), 3);
}

TEST_F(DoorEntriesTest, ToggleSlidesOutAndBackOnTheUsesAndTakesNoUseWhileMoving) {
    put8(kDoor + 0x93, 0);
    EXPECT_EQ(frames(kToggle, 3), 1u);
    EXPECT_EQ(state(), 0);
    used = kDoor;
    log.clear();
    EXPECT_EQ(run_door(kToggle), 1u);
    EXPECT_EQ(log, (Calls{"test 127", "put 0", "play 290"}));
    EXPECT_EQ(state(), 1);

    // A use while the door slides is left for later.
    used = kDoor;
    EXPECT_EQ(frames(kToggle, 4), 1u);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(leaf_x(0), 18.0f);
    EXPECT_EQ(used, kDoor);
    log.clear();
    EXPECT_EQ(run_door(kToggle), 1u);
    EXPECT_EQ(log, (Calls{"test 127", "put 0", "play 290"}));
    EXPECT_EQ(state(), 3);

    used = kDoor;
    EXPECT_EQ(frames(kToggle, 3), 1u);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(run_door(kToggle), 1u);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(leaf_x(0), 12.5f);  // on the spawn point
    EXPECT_EQ(leaf_z(0), -4.5f);
    EXPECT_EQ(used, kDoor);
}

TEST_F(DoorEntriesTest, ToggleBecomesRow42OnFlag127WhateverThePhase) {
    put16(sym::door_kind_table + 20 * 42 + 0x0E, 9);
    put8(kDoor + 0x91, 0x45);
    flags = {127};
    for (uint8_t phase : {0, 1, 3}) {
        put8(kDoor + 0x90, kKind);
        put8(kDoor + 0x93, phase);
        used = kDoor;
        log.clear();
        EXPECT_EQ(run_door(kToggle), 0u);
        EXPECT_EQ(log, (Calls{"test 127", "row " + door_str() + " 42"}));
        EXPECT_EQ(get8(kDoor + 0x91), 0);
        EXPECT_EQ(get32(kDoor + 0x98), entry_address(7, 9));
        EXPECT_EQ(leaf_x(0), 10.0f);
    }
}

TEST_F(DoorEntriesTest, EnterBySide1WaitsForTheActionThenSlidesBackAtTwiceTheStep) {
    put8(kDoor + 0x92, 1);
    put8(kDoor + 0x93, 2);
    current = 7;
    EXPECT_EQ(frames(kBySide, 8), 1u);
    EXPECT_EQ(timer(), 0.0f);  // side 1 counts no frames and pans nothing
    EXPECT_EQ(log, Calls{});
    current = 0;
    put_row(1, 8, 2.0f, 0, 77);
    EXPECT_EQ(run_door(kBySide), 1u);
    EXPECT_EQ(log, (Calls{"action 1 0", "sound"}));
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(sound_->call().stack[0], 77u);

    // Travel 8 at twice the step 2.0: two frames.
    put_leaf(0, 18.0f, 0.0f, 20.0f);
    EXPECT_EQ(run_door(kBySide), 1u);
    EXPECT_EQ(leaf_x(0), 14.0f);
    EXPECT_EQ(timer(), 4.0f);
    EXPECT_EQ(run_door(kBySide), 0u);
    EXPECT_EQ(leaf_x(0), 12.5f);
    EXPECT_EQ(leaf_z(0), -4.5f);
}

TEST_F(DoorEntriesTest, EnterBySideMapsTheSoundOfTheSlideBack) {
    const struct {
        uint16_t id;
        uint32_t played;
    } cases[] = {{295, 541}, {296, 542}, {294, 294}, {0, 0}};
    put8(kDoor + 0x92, 1);
    for (const auto& c : cases) {
        sound_ = &fake(sym::field::field_play_positional_sound).records_stack(1);
        put_row(1, 8, 2.0f, 0, c.id);
        put8(kDoor + 0x93, 2);
        run_door(kBySide);
        if (c.played == 0) {
            EXPECT_EQ(sound_->count(), 0u);
            continue;
        }
        ASSERT_EQ(sound_->count(), 1u) << c.id;
        EXPECT_EQ(sound_->call().stack[0], c.played);
        EXPECT_EQ(sound_->call().f12, 12.5f);
        EXPECT_EQ(sound_->call().f14, 3.0f);
        EXPECT_EQ(sound_->call().a[2], f32_bits(-4.5f));
        EXPECT_EQ(sound_->call().a[3], 0x43FA0000u);
    }
}

TEST_F(DoorEntriesTest, EnterBySide2PansOnTheSixthFrameAndEndsOnTheSpawnPoint) {
    put8(kDoor + 0x92, 2);
    put8(kDoor + 0x93, 2);
    current = 3;
    for (int frame = 1; frame <= 8; frame++) {
        log.clear();
        EXPECT_EQ(run_door(kBySide), 1u);
        EXPECT_EQ(log, frame == 6 ? Calls{"pan " + door_str()} : Calls{}) << frame;
    }
    current = 0;
    log.clear();
    EXPECT_EQ(run_door(kBySide), 0u);
    EXPECT_EQ(log, Calls{"action 1 0"});
    EXPECT_EQ(leaf_x(0), 12.5f);
}

}  // namespace
}  // namespace door_callback_test
