// The talking field character: start and set-up, the idle and the start of a
// talk, the talk by type, the wait after the message, the turn back and the
// battle of a challenger.
#include <algorithm>

#include "talk_fixture.h"

namespace talk_test {
namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kMessages = 0x80620000;
constexpr uint32_t kResourceRef = 0x80620100;
constexpr uint32_t kGestureStep = sym::companion::func_803757E0_12FEDF0;

constexpr uint16_t kFlag = 345;
constexpr uint16_t kRemoveFlag = 346;

class CharacterTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        put16(kSpawn + 0x02, 0x123);
        put16(kSpawn + 0x0C, 0x0456);
        put8(kSpawn + 0x12, 0x31);
        put8(kSpawn + 0x13, 0x42);
        put16(kSpawn + 0x14, 2);
        put16(kSpawn + 0x18, 77);
        put16(kSpawn + 0x1A, kRemoveFlag);
        put32(sym::companion::npc_message_table + 8, kMessages + 0x40);
        place(kModel, 12.0f, 3.0f, -4.0f, 0x200);
        place(kPlayerModel, 20.0f, 1.0f, 6.0f, 0x1100);

        gesture_ = &fake(kGestureStep).does([this](uint8_t*, MipsContext* c) {
            uint32_t v = 0;
            if (!gestures_.empty()) {
                v = gestures_.front();
                gestures_.pop_front();
            }
            c->r2 = v;
        });
        flag_test_ = &fake(sym::event_flag_test).does([this](uint8_t*, MipsContext* c) {
            c->r2 = std::count(flags_.begin(), flags_.end(), static_cast<uint32_t>(c->r4)) ? 1 : 0;
        });
        flag_set_ = &fake(sym::event_flag_set).does([this](uint8_t*, MipsContext* c) {
            flags_.push_back(static_cast<uint32_t>(c->r4));
        });
        idle_ = &fake(sym::message_is_idle).does([this](uint8_t*, MipsContext* c) { c->r2 = message_idle_; });
        open_ = &fake(sym::message_window_open).does([this](uint8_t*, MipsContext* c) {
            opened_first_.push_back(get16(gs(0x352)));
            (void)c;
        });
        camera_ =
            &fake(sym::companion::npc_talk_camera).does([this](uint8_t*, MipsContext* c) { c->r2 = shot_taken_; });
        release_ = &fake(sym::companion::npc_talk_camera_release);
        requested_ = &fake(sym::companion::npc_talk_requested).does([this](uint8_t*, MipsContext* c) {
            c->r2 = requested_result_;
        });
        near_ = &fake(sym::process_near_player_3d).does([this](uint8_t*, MipsContext* c) { c->r2 = near_result_; });
        control_ = &fake(sym::common::player_control_state_get).does([this](uint8_t*, MipsContext* c) {
            c->r2 = control_state_;
        });
        turn_player_ = &fake(sym::process_turn_toward_player).does([this](uint8_t*, MipsContext* c) {
            c->r2 = turning_ > 0 ? (turning_--, 1) : 0;
        });
        turn_yaw_ = &fake(sym::process_turn_to_angle).does([this](uint8_t*, MipsContext* c) {
            c->r2 = turning_ > 0 ? (turning_--, 0) : 1;
        });
        item_add_ = &fake(sym::item_add_count);
        child_ = &fake(sym::process_create_child).returns(0x80630000);
        gift_set_ = &fake(sym::companion::item_gift_set).records_stack(2);
        shared_ = &fake(sym::field::field_spawn_shared_object).returns(1);
        battle_ = &fake(sym::encounter_start).returns(1);
        progress_ = &fake(sym::encounter_return_flags_set).returns(1);
        sound_ = &fake(sym::sound_play);
        destroy_ = &fake(sym::process_destroy);
    }

    void type(uint8_t t, uint16_t flag) {
        put8(kSpawn + 0x10, t);
        put16(kSpawn + 0x16, flag);
    }
    void at(uint32_t handler) { put32(kProcess + 0x1C, handler); }
    uint16_t countdown() const { return get16(kProcess + 0x92); }
    uint16_t gesture_flag() const { return get16(kAnimation + 0x78); }

    // Runs npc_talk once with no talk gesture playing.
    void talk() {
        at(sym::companion::npc_talk);
        frame();
        ASSERT_EQ(state(), sym::companion::npc_after_talk);
    }
    // Frames of npc_after_talk after the message has closed until the
    // character leaves it; the number of frames.
    uint32_t frames_until_leaving() {
        message_idle_ = 1;
        uint32_t n = 0;
        while (state() == sym::companion::npc_after_talk && n < 200) {
            frame();
            n++;
        }
        return n;
    }

    std::deque<uint32_t> gestures_;
    std::vector<uint32_t> flags_;
    std::vector<uint16_t> opened_first_;
    uint32_t message_idle_ = 0, shot_taken_ = 1, requested_result_ = 0, near_result_ = 0, control_state_ = 0;
    int turning_ = 0;
    testkit::Fake *gesture_ = nullptr, *flag_test_ = nullptr, *flag_set_ = nullptr, *idle_ = nullptr;
    testkit::Fake *open_ = nullptr, *camera_ = nullptr, *release_ = nullptr, *requested_ = nullptr;
    testkit::Fake *near_ = nullptr, *control_ = nullptr, *turn_player_ = nullptr, *turn_yaw_ = nullptr;
    testkit::Fake *item_add_ = nullptr, *child_ = nullptr, *gift_set_ = nullptr, *shared_ = nullptr;
    testkit::Fake *battle_ = nullptr, *progress_ = nullptr, *sound_ = nullptr, *destroy_ = nullptr;
};

TEST_F(CharacterTest, StartRemovesAFlaggedCharacterOrWaitsForItsFiles) {
    auto& pausable = fake(sym::process_set_pausable);
    uint32_t loaded = 0;
    auto& load = fake(sym::process_resource_load_gated).does([&](uint8_t*, MipsContext* c) { c->r2 = loaded; });
    at(sym::companion::npc_start);

    flags_ = {kRemoveFlag};
    frame();
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(pausable.count(), 0u);
    EXPECT_EQ(load.count(), 0u);

    flags_.clear();
    frame();
    frame();
    EXPECT_EQ(state(), sym::companion::npc_start);
    loaded = 1;
    frame();
    EXPECT_EQ(state(), sym::companion::npc_kind_start);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(pausable.count(), 3u);
    ASSERT_EQ(load.count(), 3u);
    EXPECT_EQ(load.call().a[0], kProcess);
    EXPECT_EQ(load.call().a[1], sym::actor_release_deferred);

    // Without a removal flag no flag is asked.
    put16(kSpawn + 0x1A, 0);
    at(sym::companion::npc_start);
    const size_t tests = flag_test_->count();
    frame();
    EXPECT_EQ(flag_test_->count(), tests);
}

TEST_F(CharacterTest, KindStartByType) {
    auto& start = fake(sym::actor_start_by_kind).records_stack(1);
    auto& remember = fake(sym::sound_channels_save);
    struct Case {
        uint8_t type;
        bool starts;
        uint32_t actor_class;
        size_t remembered;
    };
    const Case cases[] = {{0, true, 4, 0}, {1, true, 4, 0},  {2, true, 3, 1},
                          {3, true, 4, 1}, {4, false, 0, 1}, {9, false, 0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.type));
        put32(kProcess + 0x18, 0);
        put32(kProcess + 0x20, 0);
        type(k.type, 0);
        const size_t before = start.count();
        at(sym::companion::npc_kind_start);
        frame();
        EXPECT_EQ(state(), sym::companion::npc_kind_start);
        EXPECT_EQ(remember.count(), k.remembered);
        if (!k.starts) {
            EXPECT_EQ(start.count(), before);
            EXPECT_EQ(get32(kProcess + 0x18), 0u);
            continue;
        }
        ASSERT_EQ(start.count(), before + 1);
        const auto& call = start.calls().back();
        EXPECT_EQ(call.a[0], kProcess);
        EXPECT_EQ(call.a[1], 0x123u);
        EXPECT_EQ(call.a[2], 2u);
        EXPECT_EQ(call.a[3], k.actor_class);
        EXPECT_EQ(call.stack[0], sym::companion::npc_setup);
        EXPECT_EQ(get32(kProcess + 0x18), sym::actor_first_handler);
        EXPECT_EQ(get32(kProcess + 0x20), sym::actor_last_handler);
    }
}

TEST_F(CharacterTest, SetupPlacesTheCharacterAndKeepsItsHome) {
    auto& placed = fake(sym::object_place_from_spawn_record);
    auto& pointer = fake(sym::resource_pointer).returns(0x80654321);
    put32(sym::actor_data_ref_ptr, kResourceRef);
    put32(kResourceRef, kResourceRef + 0x10);
    put32(kResourceRef + 4, kResourceRef + 0x20);
    put16(kResourceRef + 0x10, 0x00B7);
    put32(kResourceRef + 0x20, 0x05001230);
    put32(kProcess + 0x2C, 0x3);
    put16(kProcess + 0x84, 9);
    put16(kProcess + 0x88, 9);
    at(sym::companion::npc_setup);
    frame();
    EXPECT_EQ(animate_->count(), 1u);
    ASSERT_EQ(placed.count(), 1u);
    EXPECT_EQ(placed.call().a[0], kProcess);
    EXPECT_EQ(placed.call().a[1], 0u);
    ASSERT_EQ(pointer.count(), 1u);
    EXPECT_EQ(pointer.call().a[0], 0xB7u);
    EXPECT_EQ(pointer.call().a[1], 0x05001230u);
    EXPECT_EQ(get32(kProcess + 0x74), 0x80654321u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0xC03u);
    EXPECT_EQ(gesture_flag(), 1u);
    EXPECT_EQ(getf(kProcess + 0x78), 12.0f);
    EXPECT_EQ(getf(kProcess + 0x7C), 3.0f);
    EXPECT_EQ(getf(kProcess + 0x80), -4.0f);
    EXPECT_EQ(get16(kProcess + 0x84), 0u);
    EXPECT_EQ(get16(kProcess + 0x86), 0x200u);
    EXPECT_EQ(get16(kProcess + 0x88), 0u);
    EXPECT_EQ(state(), sym::companion::npc_idle);
}

TEST_F(CharacterTest, IdleStartsTheTalkOnRequestOrByProximityUnderFreeControl) {
    struct Case {
        uint8_t type, radius;
        uint32_t requested, control, near;
        bool starts;
        size_t near_calls;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1, false, 0}, {0, 0, 1, 0, 0, true, 0},  {1, 0, 1, 5, 0, true, 0},  {0, 9, 1, 0, 0, false, 1},
        {2, 9, 0, 0, 1, true, 1},  {0, 9, 0, 4, 1, false, 0}, {3, 0, 1, 0, 1, false, 0}, {3, 9, 1, 0, 1, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(k.type) << " radius " << int(k.radius));
        type(k.type, 0);
        put8(kSpawn + 0x11, k.radius);
        requested_result_ = k.requested;
        control_state_ = k.control;
        near_result_ = k.near;
        put16(gs(0x18E), 0);
        put16(kAnimation + 0x78, 0);
        const size_t gestures = gesture_->count(), nears = near_->count();
        at(sym::companion::npc_idle);
        frame();
        ASSERT_EQ(gesture_->count(), gestures + 1);
        EXPECT_EQ(gesture_->calls().back().a[2], 4u);
        EXPECT_EQ(gesture_->calls().back().a[3], 0x31u);
        EXPECT_EQ(near_->count(), nears + k.near_calls);
        if (k.near_calls != 0) {
            EXPECT_EQ(bits_f32(near_->calls().back().a[1]), 9.0f);
        }
        EXPECT_EQ(state(), k.starts ? sym::companion::npc_face_player : sym::companion::npc_idle);
        EXPECT_EQ(get16(gs(0x18E)), k.starts ? 1u : 0u);
        EXPECT_EQ(gesture_flag(), k.starts ? 1u : 0u);
    }
}

TEST_F(CharacterTest, TalkStartTakesThePlayerOverWithBothPositions) {
    type(0, 0);
    requested_result_ = 1;
    at(sym::companion::npc_idle);
    frame();
    EXPECT_EQ(get16(gs(0x18E)), 1u);
    EXPECT_EQ(get16(gs(0x190)), 4u);
    EXPECT_EQ(get16(gs(0x192)), 6u);
    EXPECT_EQ(getf(gs(0xF14)), 12.0f);
    EXPECT_EQ(getf(gs(0xF18)), -4.0f);
    EXPECT_EQ(getf(gs(0x198)), 20.0f);
    EXPECT_EQ(getf(gs(0x1A0)), 6.0f);
    EXPECT_EQ(get16(gs(0xF00)), 0x1100u);
    EXPECT_EQ(getf(gs(0xF04)), 1.0f);
    EXPECT_EQ(getf(gs(0xF08)), 1.0f);
}

TEST_F(CharacterTest, FacesThePlayerAfterTheTurningGesture) {
    at(sym::companion::npc_face_player);
    gestures_ = {1, 1};
    turning_ = 2;
    frame();
    frame();
    EXPECT_EQ(turn_player_->count(), 0u);
    frame();
    frame();
    EXPECT_EQ(state(), sym::companion::npc_face_player);
    frame();
    EXPECT_EQ(state(), sym::companion::npc_talk);
    EXPECT_EQ(gesture_flag(), 1u);
    ASSERT_EQ(turn_player_->count(), 3u);
    EXPECT_EQ(turn_player_->call().a[1], 128u);
    EXPECT_EQ(gesture_->call().a[2], 1u);
    EXPECT_EQ(gesture_->call().a[3], 0x31u);
}

TEST_F(CharacterTest, PlainTalkerWithoutFlagTalksFirstOnceThenRepeats) {
    type(0, 0);
    shot_taken_ = 0;
    at(sym::companion::npc_talk);
    gestures_ = {1};
    frame();
    EXPECT_EQ(state(), sym::companion::npc_talk);
    EXPECT_EQ(camera_->count(), 0u);
    frame();
    EXPECT_EQ(state(), sym::companion::npc_after_talk);
    ASSERT_EQ(gesture_->count(), 2u);
    EXPECT_EQ(gesture_->call(1).a[2], 2u);
    EXPECT_EQ(gesture_->call(1).a[3], 0x42u);
    ASSERT_EQ(open_->count(), 1u);
    EXPECT_EQ(open_->call().a[0], kMessages + 0x40);
    EXPECT_EQ(opened_first_.back(), 1u);
    EXPECT_EQ(get16(kProcess + 0x90), 1u);
    EXPECT_EQ(countdown(), 1u);
    ASSERT_EQ(camera_->count(), 1u);
    EXPECT_EQ(camera_->call().a[1], 0u);
    EXPECT_EQ(get8(sym::companion::npc_talk_shot_taken), 0u);
    EXPECT_EQ(flag_set_->count(), 0u);

    // The message holds the character; then it leaves on the second frame.
    frame();
    frame();
    EXPECT_EQ(state(), sym::companion::npc_after_talk);
    EXPECT_EQ(frames_until_leaving(), 2u);
    EXPECT_EQ(state(), sym::companion::npc_turn_back);
    EXPECT_EQ(countdown(), 0xFFFFu);
    EXPECT_EQ(release_->count(), 0u);

    talk();
    EXPECT_EQ(gesture_->calls().back().a[2], 3u);
    EXPECT_EQ(opened_first_.back(), 0u);
    EXPECT_EQ(get16(kProcess + 0x90), 1u);
}

TEST_F(CharacterTest, TalkWithFlagIsFirstUntilTheFlagIsSet) {
    for (uint8_t t : {0, 2}) {
        SCOPED_TRACE(int(t));
        flags_.clear();
        type(t, kFlag);
        talk();
        EXPECT_EQ(gesture_->calls().back().a[2], 2u);
        EXPECT_EQ(opened_first_.back(), 1u);
        EXPECT_EQ(flags_, std::vector<uint32_t>{kFlag});
        EXPECT_EQ(get16(kProcess + 0x90), 0u);
        talk();
        EXPECT_EQ(gesture_->calls().back().a[2], 3u);
        EXPECT_EQ(opened_first_.back(), 0u);
        EXPECT_EQ(flag_set_->count(), t == 0 ? 1u : 2u);
    }
    EXPECT_EQ(item_add_->count(), 0u);
}

TEST_F(CharacterTest, GiftGiverGivesItem27OnceAndShowsItAfterTheMessage) {
    type(1, kFlag);
    talk();
    EXPECT_EQ(opened_first_.back(), 1u);
    EXPECT_EQ(flags_, std::vector<uint32_t>{kFlag});
    EXPECT_EQ(get8(gs(0x16)), 1u);
    ASSERT_EQ(item_add_->count(), 1u);
    EXPECT_EQ(item_add_->call().a[0], 0x27u);
    EXPECT_EQ(item_add_->call().a[1], 1u);
    EXPECT_EQ(item_add_->call().a[2], 0u);
    EXPECT_EQ(countdown(), 90u);
    EXPECT_EQ(get8(sym::companion::npc_gift_item), 0x27u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], sym::companion::npc_gift_preload_descriptor);

    frame();
    EXPECT_EQ(gift_set_->count(), 0u);
    EXPECT_EQ(frames_until_leaving(), 91u);
    ASSERT_EQ(gift_set_->count(), 1u);
    const auto& gift = gift_set_->call();
    EXPECT_EQ(gift.a[0], 0x27u);
    EXPECT_EQ(bits_f32(gift.a[1]), 12.0f);
    EXPECT_EQ(bits_f32(gift.a[2]), 17.0f);
    EXPECT_EQ(bits_f32(gift.a[3]), -4.0f);
    EXPECT_EQ(bits_f32(gift.stack[0]), 225.0f);
    EXPECT_EQ(bits_f32(gift.stack[1]), 80.0f);
    ASSERT_EQ(child_->count(), 2u);
    EXPECT_EQ(child_->call(1).a[1], sym::companion::item_gift_descriptor);
    EXPECT_EQ(state(), sym::companion::npc_turn_back);
    EXPECT_EQ(release_->count(), 1u);
    EXPECT_EQ(release_->call().a[0], kProcess);

    // The second talk gives nothing.
    talk();
    EXPECT_EQ(opened_first_.back(), 0u);
    EXPECT_EQ(item_add_->count(), 1u);
    EXPECT_EQ(countdown(), 1u);
    EXPECT_EQ(frames_until_leaving(), 2u);
    EXPECT_EQ(gift_set_->count(), 1u);
}

TEST_F(CharacterTest, ChallengerTalksWithTheFixedShotThenStartsItsBattle) {
    type(2, 0);
    talk();
    EXPECT_EQ(camera_->call().a[1], 1u);
    EXPECT_EQ(countdown(), 30u);
    EXPECT_EQ(frames_until_leaving(), 31u);
    EXPECT_EQ(shared_->count(), 1u);
    EXPECT_EQ(release_->count(), 0u);
    EXPECT_EQ(gift_set_->count(), 0u);
    EXPECT_EQ(state(), sym::companion::npc_battle_begin);
    EXPECT_EQ(battle_->count(), 0u);

    frame();
    ASSERT_EQ(battle_->count(), 1u);
    EXPECT_EQ(battle_->call().a[0], kProcess);
    EXPECT_EQ(get16(gs(0x194)), 2u);
    EXPECT_EQ(get16(gs(0x3A4)), kRemoveFlag);
    ASSERT_EQ(progress_->count(), 1u);
    EXPECT_EQ(progress_->call().a[0], 77u);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 7u);
}

TEST_F(CharacterTest, TurnsBackToItsYawOfRestThenSettlesIntoTheIdle) {
    at(sym::companion::npc_turn_back);
    gestures_ = {1};
    turning_ = 1;
    frame();
    EXPECT_EQ(turn_yaw_->count(), 0u);
    frame();
    EXPECT_EQ(state(), sym::companion::npc_turn_back);
    EXPECT_EQ(get16(gs(0x194)), 0u);
    frame();
    EXPECT_EQ(state(), sym::companion::npc_settle);
    EXPECT_EQ(get16(gs(0x194)), 2u);
    ASSERT_EQ(turn_yaw_->count(), 2u);
    EXPECT_EQ(turn_yaw_->call().a[1], 0x456u);
    EXPECT_EQ(turn_yaw_->call().a[2], 128u);

    put16(kAnimation + 0x78, 0);
    gestures_ = {1, 1, 0};
    frame();
    frame();
    EXPECT_EQ(state(), sym::companion::npc_settle);
    EXPECT_EQ(gesture_flag(), 0u);
    frame();
    EXPECT_EQ(state(), sym::companion::npc_idle);
    EXPECT_EQ(gesture_flag(), 1u);
    EXPECT_EQ(gesture_->calls().back().a[2], 0u);
}

TEST_F(CharacterTest, GiftPreloadEndsOnceTheIconIsLoaded) {
    uint32_t loaded = 0;
    auto& load = fake(sym::item_resource_load).does([&](uint8_t*, MipsContext* c) { c->r2 = loaded; });
    put8(sym::companion::npc_gift_item, 0x27);
    at(sym::companion::npc_gift_preload);
    frame();
    EXPECT_EQ(destroy_->count(), 0u);
    loaded = 1;
    frame();
    ASSERT_EQ(load.count(), 2u);
    EXPECT_EQ(load.call().a[0], 0x27u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

}  // namespace
}  // namespace talk_test
