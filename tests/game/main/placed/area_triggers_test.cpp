// Area trigger objects: the entry trigger's conditions, its routine in the
// next frame and its removal; the sound objects' commands by transition kind
// and arrival door; the actor objects' placements.
#include <gtest/gtest.h>

#include "placed_fixture.h"
#include "sym/field.h"

namespace placed_test {
namespace {

constexpr uint32_t kRoutineA = 0x80310000, kRoutineB = 0x80310100;

class AreaTriggerTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        kind_ = &fake(sym::scene_transition_kind).returns(0);
        destroy_ = &fake(sym::process_destroy);
        routine_a_ = &fake(kRoutineA);
        routine_b_ = &fake(kRoutineB);
        sound_ = &fake(sym::field::field_sound_command).returns(1);
        put32(sym::entry_trigger_routines + 0, kRoutineA);
        put32(sym::entry_trigger_routines + 4, kRoutineB);
        put32(sym::entry_trigger_routines + 8, 0);
        put32(sym::entry_trigger_routines + 12, kRoutineA);
    }

    void put_trigger(uint8_t routine, uint8_t conditions, uint8_t arrival) {
        put8(kSpawn + 0x10, routine);
        put8(kSpawn + 0x11, conditions);
        put8(kSpawn + 0x13, arrival);
    }
    // Runs the process until it is destroyed or for at most a few frames.
    int run_until_destroyed() {
        const size_t before = destroy_->count();
        for (int frame = 1; frame <= 4; frame++) {
            frames();
            if (destroy_->count() != before) return frame;
        }
        return 0;
    }

    testkit::Fake *kind_, *destroy_, *routine_a_, *routine_b_, *sound_;
};

TEST_F(AreaTriggerTest, TheEntryTriggerRunsItsRoutineOnceInItsSecondFrameWhenItsConditionsPass) {
    struct Case {
        uint8_t routine, conditions, arrival, door;
        uint32_t kind;
        int destroyed_in;  // frame
        size_t runs_a, runs_b;
    };
    const Case cases[] = {
        {1, 0, 0, 5, 9, 2, 0, 1},   // no conditions: every entry
        {0, 1, 0, 0, 9, 1, 0, 0},   // not after a transition of kind 9
        {0, 1, 0, 0, 24, 1, 0, 0},  // nor 24
        {0, 1, 0, 0, 23, 2, 1, 0},  // any other kind
        {1, 2, 0, 0, 9, 2, 0, 1},   // arrival id 0 matches 0
        {1, 2, 4, 3, 0, 1, 0, 0},   // another door
        {1, 3, 3, 3, 24, 1, 0, 0},  // the transition refuses first
        {4, 0, 0, 0, 0, 1, 0, 0},   // no such routine
        {2, 0, 0, 0, 0, 2, 0, 0},   // a table word of 0 runs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.routine) << " " << int(c.conditions) << " " << c.kind);
        put_trigger(c.routine, c.conditions, c.arrival);
        put8(sym::game_state + 0x3A6, c.door);
        put16(sym::game_state + 0x22A, 0x1234);
        kind_->returns(c.kind);
        const size_t a = routine_a_->count(), b = routine_b_->count();
        start(sym::entry_trigger_init);
        EXPECT_EQ(run_until_destroyed(), c.destroyed_in);
        EXPECT_EQ(destroy_->calls().back().a[0], kProcess);
        EXPECT_EQ(routine_a_->count() - a, c.runs_a);
        EXPECT_EQ(routine_b_->count() - b, c.runs_b);
        EXPECT_EQ(get16(sym::game_state + 0x22A), c.destroyed_in == 2 ? 1 : 0x1234);
    }
    EXPECT_EQ(routine_b_->call().a[0], kProcess);
    EXPECT_EQ(routine_b_->call().a[1], kList);
}

TEST_F(AreaTriggerTest, TriggersShareTheFrameCounterAndAWrappedCounterWaitsAFrame) {
    put_trigger(0, 0, 0);
    start(sym::entry_trigger_init);
    frames();
    EXPECT_EQ(handler(), sym::entry_trigger_run);
    put16(sym::game_state + 0x22A, 0xFFFF);  // another trigger's runs
    frames();
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(routine_a_->count(), 0u);
    frames();
    EXPECT_EQ(routine_a_->count(), 1u);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(get16(sym::game_state + 0x22A), 1);
}

TEST_F(AreaTriggerTest, SoundObjectsHandTheirCommandOn) {
    struct Case {
        uint32_t handler, kind;
        uint16_t command;
        uint8_t arrival, door;
        bool sent;
    };
    const Case cases[] = {
        {sym::area_sound_object, 24, 4, 0, 1, false}, {sym::area_sound_object, 24, 2, 0, 1, true},
        {sym::area_sound_object, 9, 4, 0, 1, true},   {sym::entry_sound_object, 24, 4, 6, 6, true},
        {sym::entry_sound_object, 0, 1, 6, 7, false},
    };
    put16(kSpawn + 0x14, 0x2345);
    put16(kSpawn + 0x18, 0xBEEF);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.command << " " << int(c.door));
        put16(kSpawn + 0x16, c.command);
        put8(kSpawn + 0x13, c.arrival);
        put8(sym::game_state + 0x3A6, c.door);
        kind_->returns(c.kind);
        const size_t before = sound_->count();
        start(c.handler);
        frames(2);  // no state: every run repeats the call
        ASSERT_EQ(sound_->count() - before, c.sent ? 2u : 0u);
        if (c.sent) {
            EXPECT_EQ(sound_->calls().back().a[0], 0x2345u);
            EXPECT_EQ(sound_->calls().back().a[1], c.command);
            EXPECT_EQ(sound_->calls().back().a[2], 0xBEEFu);
        }
        EXPECT_EQ(handler(), c.handler);
    }
}

TEST_F(AreaTriggerTest, ActorObjectsPlaceTheirActorOnEveryRun) {
    auto& spawn_a = fake(sym::actor_spawn_linked).records_stack(3).returns(1);
    auto& spawn_b = fake(sym::actor_spawn_linked_b).records_stack(3).returns(0);
    put_spawn_position(15, -25, 1234);
    put16(kSpawn + 0x0C, 0xF000);
    put16(kSpawn + 0x14, 0x8001);
    put16(kSpawn + 0x16, 45);
    put16(kSpawn + 0x18, 3);
    for (auto* f : {&spawn_a, &spawn_b}) {
        start(f == &spawn_a ? sym::area_actor_object : sym::area_actor_object_alt);
        frames(2);
        ASSERT_EQ(f->count(), 2u);
        const testkit::FakeCall& c = f->call();
        EXPECT_EQ(c.f12, 1.5f);
        EXPECT_EQ(c.f14, -2.5f);
        EXPECT_EQ(bits_f32(c.a[2]), static_cast<float>(123.4));
        EXPECT_EQ(c.a[3], 0xFFFFF000u);
        EXPECT_EQ(c.stack, (std::vector<uint32_t>{0x8001, 45, 3}));
    }
    EXPECT_EQ(destroy_->count(), 0u);
}

}  // namespace
}  // namespace placed_test
