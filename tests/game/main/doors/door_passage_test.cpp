// The door passage walked frame by frame over its handlers: the collision
// switch of the idle door, the trigger with its take-over, camera shot, walk
// target and camera point, the room or scene requests, the hooks with the
// mesh parked, and the return to idle.
#include <gtest/gtest.h>

#include "door_fixture.h"

namespace door_test {
namespace {

constexpr uint32_t kLeaveHook = 0x80300000, kStartHook = 0x80300100, kSequenceHook = 0x80300200;
constexpr uint32_t kEndHook = 0x80300300, kIdleHook = 0x80300400;
constexpr uint32_t kType = 5, kSlot = 6;
constexpr uint32_t kMesh = 0x80600000;

class DoorPassageTest : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        goto_->does([this](uint8_t*, MipsContext* c) { handler_ = static_cast<uint32_t>(c->r5); });
        within_ = &fake(sym::common::player_within_radius).returns(1);
        battle_ = &fake(sym::battle_flag_get);
        target_ = &fake(sym::common::player_action_param1_get);
        target_put_ = &fake(sym::common::player_action_param1_put);
        signal_clear_ = &fake(sym::common::player_action_signal_clear);
        signal_take_ = &fake(sym::common::player_action_signal_take).returns(1);
        state_put_ = &fake(sym::common::player_control_state_put);
        request_put_ = &fake(sym::common::player_control_request_put);
        save54_ = &fake(sym::common::live_word54_save);
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
        atan2_ = &fake(sym::angle_atan2).returns(0x1234);
        enter_ = &fake(sym::spawn_group_request).returns(1);
        busy_ = &fake(sym::load_busy_get);
        door_sound_ = &fake(sym::field::field_play_positional_sound).records_stack(1);
        sound_ = &fake(sym::sound_play);
        transition_ = &fake(sym::func_8012FE50_1028620).records_stack(1);
        links_ = &fake(sym::actor_links_release_marked);
        release_ = &fake(sym::release_group_request).returns(1);
        idle_hook_ = &fake(kIdleHook);
        leave_hook_ = &fake(kLeaveHook);
        start_hook_ = &fake(kStartHook);
        sequence_hook_ = &fake(kSequenceHook);
        end_hook_ = &fake(kEndHook);
        put_hook(sym::door_hook_idle, kType, kIdleHook);
        put_hook(sym::door_hook_leave, kType, kLeaveHook);
        put_hook(sym::door_hook_start, kType, kStartHook);
        put_hook(sym::door_hook_sequence, kType, kSequenceHook);
        put_hook(sym::door_hook_end, kType, kEndHook);

        put_row(kType, 20, 2.0f, 12, 0);
        put_spawn(100, 0, 200);
        put_leaf(0, 10.0f, 0.0f, 20.0f, 0);
        put_player(10.0f, 0.0f, 0.0f);
        put_camera({1, 2, 3, 4, 5, 6});
        putd(sym::door_camera_point_c1, 0.5);
        putd(sym::door_camera_point_c2, 1.5);
        put8(kDoor + 0x9C, kSlot);
        put16(kDoor + 0xA0, 0x11);
        put16(kDoor + 0xA2, 0x22);
        put16(kDoor + 0x9E, 43);
        put32(kDoor + 0x74, kMesh);
        handler_ = sym::door_idle;
    }

    // One frame of the door's current handler.
    void frame() { run_door(handler_); }
    void target_door() { target_->returns(kDoor); }

    uint32_t handler_ = 0;
    testkit::Fake *within_, *battle_, *target_, *target_put_, *signal_clear_, *signal_take_, *state_put_, *request_put_,
        *save54_, *shot_, *atan2_, *enter_, *busy_, *door_sound_, *sound_, *transition_, *links_, *release_,
        *idle_hook_, *leave_hook_, *start_hook_, *sequence_hook_, *end_hook_;
};

TEST_F(DoorPassageTest, CollisionIsOnOnlyWhileThePlayerIsNear) {
    struct Case {
        uint32_t within;
        float player_y;
        uint32_t battle;
        bool on;
    };
    const Case cases[] = {
        {1, 0.0f, 0, true},  {0, 0.0f, 0, false},  {1, -5.0f, 0, true}, {1, -5.5f, 0, false},
        {1, 39.5f, 0, true}, {1, 40.0f, 0, false}, {1, 0.0f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.within << " " << c.player_y << " " << c.battle);
        within_->returns(c.within);
        battle_->returns(c.battle);
        put_player(10.0f, c.player_y, 0.0f);
        put32(kDoor + 0x2C, c.on ? 0x8000 : 0x8800);
        frame();
        EXPECT_EQ(get32(kDoor + 0x2C), c.on ? 0x8800u : 0x8000u);
    }
    EXPECT_EQ(within_->call().f12, 10.0f);
    EXPECT_EQ(within_->call().f14, 20.0f);
    EXPECT_EQ(within_->call().a[2], f32_bits(32.0f));
    EXPECT_EQ(idle_hook_->count(), 7u);
    EXPECT_EQ(handler_, sym::door_idle);
}

TEST_F(DoorPassageTest, ALockedDoorOnlyConsumesTheActionEveryTime) {
    put8(kDoor + 0x91, 0x40);
    target_door();
    frame();
    frame();
    EXPECT_EQ(signal_clear_->count(), 2u);
    ASSERT_EQ(target_put_->count(), 2u);
    EXPECT_EQ(target_put_->call().a[0], 0u);
    EXPECT_EQ(get8(gs(0x435)), 0);
    EXPECT_EQ(signal_take_->count(), 0u);
    EXPECT_TRUE(gotos().empty());
}

TEST_F(DoorPassageTest, NoTriggerForAnotherTargetOrDuringABattle) {
    target_->returns(kDoor + 4);
    frame();
    target_door();
    battle_->returns(1);
    frame();
    EXPECT_EQ(target_put_->count(), 0u);
    EXPECT_TRUE(gotos().empty());
}

TEST_F(DoorPassageTest, ThePassageBetweenRoomsFrameByFrame) {
    // Idle: the player's action targets the door from side 1.
    target_door();
    frame();
    EXPECT_EQ(get8(gs(0x435)), 1);
    EXPECT_EQ(get16(gs(0x1B0)), kSlot);
    EXPECT_EQ(get8(kDoor + 0x92), 1);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(state_put_->call().a[0], 2u);
    EXPECT_EQ(request_put_->call().a[0], 1u);
    EXPECT_EQ(save54_->count(), 1u);
    ASSERT_EQ(shot_->count(), 1u);
    const auto& shot = shot_->call();
    EXPECT_EQ(shot.a[0], sym::door_passage_shot);
    EXPECT_EQ(shot.a[1], 1260u);
    EXPECT_EQ(shot.a[2], kDoor);
    EXPECT_EQ(shot.a[3], 0u);
    const std::vector<uint32_t> words = {
        1,           0,           f32_bits(1), f32_bits(2),     f32_bits(3), 0,         f32_bits(4),
        f32_bits(5), f32_bits(6), 0,           f32_bits(35.0f), 0xFFFFFFFF,  0xFFFFFFFF};
    EXPECT_EQ(shot.stack, words);
    EXPECT_EQ(get32(sym::door_camera_busy), 1u);
    // Side 1 walks toward the opposite of the leaf's yaw: 6 + 22 beyond it.
    EXPECT_EQ(getf(gs(0x198)), 10.0f);
    EXPECT_EQ(getf(gs(0x19C)), 0.0f);
    EXPECT_EQ(getf(gs(0x1A0)), -8.0f);
    EXPECT_EQ(atan2_->call().f12, 0.0f);
    EXPECT_EQ(atan2_->call().f14, -8.0f);
    EXPECT_EQ(get16(kPlayerModel + 0x12), 0x1234);
    EXPECT_EQ(getf(gs(0x328)), 10.0f);
    EXPECT_EQ(getf(gs(0x32C)), 17.0f);
    EXPECT_EQ(getf(gs(0x330)), 7.5f);
    EXPECT_EQ(handler_, sym::door_leave_request);

    // Leave request: waits for the room loader, then enters the side-1 room.
    put8(gs(0x182), 1);
    frame();
    put8(gs(0x182), 0);
    put8(gs(0x187), 1);
    frame();
    EXPECT_EQ(handler_, sym::door_leave_request);
    EXPECT_EQ(enter_->count(), 0u);
    put8(gs(0x187), 0);
    frame();
    ASSERT_EQ(enter_->count(), 1u);
    EXPECT_EQ(enter_->call().a[0], 0x11u);
    EXPECT_EQ(handler_, sym::door_leave);

    // Leave: the leave hook runs until it is done, then the room load.
    leave_hook_->returns(1);
    frame();
    leave_hook_->returns(0);
    busy_->returns(1);
    frame();
    EXPECT_EQ(leave_hook_->count(), 2u);
    EXPECT_EQ(start_hook_->count(), 0u);
    EXPECT_EQ(get32(kDoor + 0x74), kMesh);
    busy_->returns(0);
    putf(kDoor + 0x94, 3.0f);
    frame();
    EXPECT_EQ(start_hook_->count(), 1u);
    EXPECT_EQ(timer(), 0.0f);
    EXPECT_EQ(door_sound_->count(), 0u);
    EXPECT_EQ(transition_->count(), 0u);
    EXPECT_EQ(get32(kDoor + 0x74), 0u);
    EXPECT_EQ(get32(kDoor + 0x98), kMesh);
    EXPECT_EQ(handler_, sym::door_sequence);

    // Sequence: the saved pose follows the leaf; the hook runs until done.
    sequence_hook_->returns(1);
    put_leaf(0, 11.0f, 12.0f, 13.0f, 0x55);
    frame();
    EXPECT_EQ(getf(kDoor + 0x78), 11.0f);
    EXPECT_EQ(getf(kDoor + 0x80), 13.0f);
    EXPECT_EQ(get16(kDoor + 0x86), 0x55);
    EXPECT_EQ(end_hook_->count(), 0u);
    EXPECT_EQ(get32(kDoor + 0x74), 0u);
    sequence_hook_->returns(0);
    frame();
    EXPECT_EQ(get32(kDoor + 0x74), kMesh);
    EXPECT_EQ(target_put_->calls().back().a[0], 0u);
    EXPECT_EQ(links_->count(), 1u);
    EXPECT_EQ(end_hook_->count(), 1u);
    EXPECT_EQ(handler_, sym::door_room_release);

    // Room release: the room left behind is side 2's; retried until accepted.
    release_->returns(0);
    frame();
    EXPECT_EQ(get8(gs(0x435)), 1);
    release_->returns(1);
    frame();
    EXPECT_EQ(release_->call(0).a[0], 0x22u);
    EXPECT_EQ(release_->call(1).a[0], 0x22u);
    EXPECT_EQ(get8(gs(0x435)), 0);
    EXPECT_EQ(handler_, sym::door_idle);
}

TEST_F(DoorPassageTest, SideTwoWalksAlongTheLeafsYawAndReleasesSideOne) {
    signal_take_->returns(0x102);
    target_door();
    frame();
    EXPECT_EQ(get8(kDoor + 0x92), 2);
    EXPECT_EQ(getf(gs(0x1A0)), 48.0f);
    EXPECT_EQ(getf(gs(0x330)), 32.5f);
    frame();
    EXPECT_EQ(enter_->call().a[0], 0x22u);
    handler_ = sym::door_room_release;
    frame();
    EXPECT_EQ(release_->call().a[0], 0x11u);
}

TEST_F(DoorPassageTest, PlainPassagesAndAccessDoors) {
    struct Case {
        uint16_t type;
        uint8_t flags;
        uint32_t next;
    };
    const Case cases[] = {{0, 0x00, sym::door_leave_request},
                          {34, 0x00, sym::door_leave_request},
                          {34, 0x20, sym::door_access_start},
                          {kType, 0x20, sym::door_access_start}};
    target_door();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << int(c.flags));
        put16(row() + 0x04, c.type);
        put8(kDoor + 0x91, c.flags);
        const size_t takes = signal_take_->count(), shots = shot_->count();
        handler_ = sym::door_idle;
        frame();
        EXPECT_EQ(handler_, c.next);
        const bool plain = c.type != kType;
        EXPECT_EQ(signal_take_->count() - takes, plain ? 0u : 1u);
        EXPECT_EQ(shot_->count() - shots, plain ? 0u : 1u);
        if (plain) {
            EXPECT_EQ(get8(kDoor + 0x92), 2);
        }
    }
    EXPECT_EQ(state_put_->count(), 1u);
}

TEST_F(DoorPassageTest, SceneExitsRequestTheTransition) {
    struct Case {
        uint8_t flags;
        uint32_t kind, fade_in, last, sounds;
    };
    const Case cases[] = {{0x00, 9, 1, 1, 0}, {0x04, 9, 6, 1, 0}, {0x08, 16, 1, 0, 1}, {0x0C, 16, 6, 0, 1}};
    put8(kDoor + 0xA5, 4);
    put8(kDoor + 0x92, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        put8(kDoor + 0x91, c.flags);
        handler_ = sym::door_leave_request;
        frame();
        EXPECT_EQ(get16(gs(0x06)), 0x22);
        frame();
        EXPECT_EQ(handler_, sym::door_sequence);
        EXPECT_EQ(get16(gs(0x04)), 43);
        const auto& t = transition_->calls().back();
        EXPECT_EQ(t.a[0], c.kind);
        EXPECT_EQ(t.a[1], 43u);
        EXPECT_EQ(t.a[2], c.fade_in);
        EXPECT_EQ(t.a[3], 1u);
        EXPECT_EQ(t.stack[0], c.last);
        if (c.sounds) {
            EXPECT_EQ(sound_->calls().back().a[0], 10u);
        }
        EXPECT_EQ(get8(gs(0x3A6)), 4);
        EXPECT_EQ(get8(gs(0x3A7)), 2);
    }
    EXPECT_EQ(enter_->count(), 0u);
    EXPECT_EQ(sound_->count(), 2u);
}

TEST_F(DoorPassageTest, TheDoorSoundPlaysAtTheHomePosition) {
    put16(row() + 0x12, 77);
    put_spawn(15, -25, 35);
    handler_ = sym::door_leave;
    frame();
    ASSERT_EQ(door_sound_->count(), 1u);
    const auto& s = door_sound_->call();
    EXPECT_EQ(s.f12, 1.5f);
    EXPECT_EQ(s.f14, -2.5f);
    EXPECT_EQ(s.a[2], f32_bits(3.5f));
    EXPECT_EQ(s.a[3], f32_bits(500.0f));
    EXPECT_EQ(s.stack[0], 77u);
}

TEST_F(DoorPassageTest, WithoutASequenceHookTheDoorStaysInItsSequence) {
    put_hook(sym::door_hook_sequence, kType, 0);
    handler_ = sym::door_sequence;
    put32(kDoor + 0x98, kMesh);
    put32(kDoor + 0x74, 0);
    frame();
    frame();
    EXPECT_EQ(handler_, sym::door_sequence);
    EXPECT_EQ(get32(kDoor + 0x74), 0u);
    EXPECT_EQ(end_hook_->count(), 0u);
}

}  // namespace
}  // namespace door_test
