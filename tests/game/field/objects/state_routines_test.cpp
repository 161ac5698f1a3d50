// The field objects' state routines: busy mark, take-over, fall step, parts
// vector reset, the encounter flag, the spawn record's flags and group, the
// appearance and pacified tests.
#include <gtest/gtest.h>

#include "object_kit_fixture.h"

namespace object_kit_test {
namespace {

class StateRoutinesTest : public ObjectKitTest {};

TEST_F(StateRoutinesTest, SmallReadersAndWriters) {
    put32(kProcess + 0x2C, 0x80000001);
    call(sym::field::field_object_mark_busy, {kProcess});
    EXPECT_EQ(get32(kProcess + 0x54), 1u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x80000B61u);

    const std::pair<int16_t, uint32_t> counters[] = {{150, 0}, {151, 1}, {-200, 0}, {0x7FFF, 1}};
    for (const auto& [value, above] : counters) {
        put16(kProcess + 0x92, static_cast<uint16_t>(value));
        EXPECT_EQ(call(sym::field::field_object_counter_above_150, {kProcess}), above) << value;
    }

    call(sym::field::field_encounter_flag_put, {0x10000});
    EXPECT_EQ(get32(sym::field::field_encounter_flag), 0x10000u);
    EXPECT_EQ(call(sym::field::field_encounter_flag_get), 1u);
    call(sym::field::field_encounter_flag_put, {0});
    EXPECT_EQ(call(sym::field::field_encounter_flag_get), 0u);
}

TEST_F(StateRoutinesTest, TakeOverSavesChannelsPlaysTheSoundAndRequestsTheBlend) {
    for (uint8_t advantage : {0, 1, 2}) {
        SCOPED_TRACE(advantage);
        put8(kProcess + 0xAF, advantage);
        put16(kAnimation + 0x78, 0);
        put16(gs(0x18E), 0);
        put16(gs(0x190), 0);
        put16(gs(0x192), 0);
        auto& save = fake(sym::sound_channels_save).returns(1);
        auto& sound = fake(sym::kind_actor_sound_play);
        const auto before = snapshot();
        call(sym::field::field_take_over_player, {kProcess});
        EXPECT_EQ(save.count(), 1u);
        if (advantage == 2) {
            EXPECT_EQ(sound.count(), 0u);
        } else {
            ASSERT_EQ(sound.count(), 1u);
            EXPECT_EQ(sound.call().a[0], kProcess);
            EXPECT_EQ(sound.call().a[1], 0u);
        }
        EXPECT_EQ(get16(gs(0x18E)), 1);
        EXPECT_EQ(get16(gs(0x190)), 1);
        EXPECT_EQ(get16(gs(0x192)), 1);
        EXPECT_EQ(get16(kAnimation + 0x78), 1);
        expect_only_changed(before, {{gs(0x188), gs(0x198)}, {kAnimation + 0x78, kAnimation + 0x80}});
    }
}

TEST_F(StateRoutinesTest, FallStepAddsGravityAndClampsTheSpeed) {
    struct Case {
        uint8_t gravity;
        float speed;
        uint32_t motion;
        float after;
    };
    const Case cases[] = {
        {25, 0.0f, 0, -1.0f},
        {25, -9.5f, 0, -10.0f},
        {25, -9.0f, 0, -10.0f},
        {0, -12.0f, 0, -10.0f},
        {5, 0.0f, 0, static_cast<float>(0.0 - 5.0 / 25.0)},
        {5, 0.0f, 4, -0.5f},
        {0, 0.0f, 4, 0.0f},
        {0, -0.5f, 4, -0.5f},
        {0, -0.3f, 0, -0.3f},
        {0, 0.3f, 4, 0.3f},
        {3, 1.0f, 0xFFFFFFFB, static_cast<float>(1.0 - 3.0 / 25.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.gravity) << " " << c.speed << " " << c.motion);
        put8(kProcess + 0x3E, c.gravity);
        putf(kProcess + 0x44, c.speed);
        put32(kProcess + 0x30, c.motion);
        call(sym::field::field_object_fall_step, {kProcess});
        EXPECT_EQ(getf(kProcess + 0x44), c.after);
    }
}

TEST_F(StateRoutinesTest, PartsVectorResetClearsTheModeAndAppliesTheVector) {
    put32(sym::field::field_parts_vector, 0x11112222);
    put32(sym::field::field_parts_vector + 4, 0x33334444);
    put32(sym::field::field_parts_vector + 8, 0x55556666);
    auto& parts = fake(sym::model_set_parts_vec3).records_stack(1);
    call(sym::field::field_listed_parts_reset_vector);
    EXPECT_EQ(get32(sym::field::field_parts_vector + 4), 0x33330000u);
    ASSERT_EQ(parts.count(), 1u);
    const auto& p = parts.call();
    EXPECT_EQ(p.a[0], sym::process_object_list);
    EXPECT_EQ(p.a[1], 0x11112222u);
    EXPECT_EQ(p.a[2], 0x33330000u);
    EXPECT_EQ(p.a[3], 0x55556666u);
    EXPECT_EQ(stack_word(p, 4), 0x1FFFFFu);
}

class SpawnFlagsTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        test_ = &fake(sym::event_flag_test).returns(0x40);
        set_ = &fake(sym::event_flag_set);
        clear_ = &fake(sym::event_flag_clear);
    }
    testkit::Fake *test_ = nullptr, *set_ = nullptr, *clear_ = nullptr;
};

TEST_F(SpawnFlagsTest, EventFlagPutByMode) {
    struct Case {
        uint16_t flag;
        uint32_t mode, result;
        size_t sets, clears;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0},     {0, 0, 0, 0, 0},     {0x123, 1, 1, 1, 0},
        {0x123, 0, 1, 0, 1}, {0x123, 2, 1, 0, 0}, {0x123, 0x100, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << " mode " << c.mode);
        put16(kSpawn + 0x14, c.flag);
        const size_t sets = set_->count(), clears = clear_->count();
        EXPECT_EQ(call(sym::field::field_object_event_flag_put, {kProcess, c.mode}), c.result);
        EXPECT_EQ(set_->count() - sets, c.sets);
        EXPECT_EQ(clear_->count() - clears, c.clears);
    }
    EXPECT_EQ(set_->call().a[0], 0x123u);
    EXPECT_EQ(clear_->call().a[0], 0x123u);
}

TEST_F(SpawnFlagsTest, EventFlagAndGroupReaders) {
    put16(kSpawn + 0x14, 0);
    EXPECT_EQ(call(sym::field::field_object_event_flag_get, {kProcess}), 0u);
    EXPECT_EQ(test_->count(), 0u);
    put16(kSpawn + 0x14, 0x2A5);
    EXPECT_EQ(call(sym::field::field_object_event_flag_get, {kProcess}), 1u);
    EXPECT_EQ(test_->call().a[0], 0x2A5u);
    fake(sym::event_flag_test).returns(0);
    EXPECT_EQ(call(sym::field::field_object_event_flag_get, {kProcess}), 0u);

    put16(kSpawn + 0x10, 0x1F0);
    auto& group_test = fake(sym::event_flag_test).returns(0x80);
    EXPECT_EQ(call(sym::field::field_object_group_flag_set, {kProcess}), 1u);
    EXPECT_EQ(group_test.call().a[0], 0x1F0u);
    for (const auto& [count, empty] : {std::pair<uint32_t, uint32_t>{0, 1}, {1, 0}, {31, 0}}) {
        auto& get5 = fake(sym::field::event_flags_get5).returns(count);
        EXPECT_EQ(call(sym::field::field_object_group_empty, {kProcess}), empty) << count;
        EXPECT_EQ(get5.call().a[0], 0x1F0u);
    }
}

TEST_F(StateRoutinesTest, AppearanceTestsLookAtTheEncounterId) {
    struct Case {
        uint16_t id;
        uint8_t appearing;
        uint32_t no_id, not_appearing;
    };
    const Case cases[] = {{0, 0, 1, 1}, {0, 1, 1, 0}, {0, 0x80, 1, 0}, {7, 1, 0, 1}, {0x8000, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << int(c.appearing));
        put16(kSpawn + 0x16, c.id);
        put8(kProcess + 0xAD, c.appearing);
        EXPECT_EQ(call(sym::field::field_object_no_encounter_id, {kProcess}), c.no_id);
        EXPECT_EQ(call(sym::field::field_object_not_appearing, {kProcess}), c.not_appearing);
    }
}

TEST_F(StateRoutinesTest, PacifiedWhenTheCurrentEntryMaskExcludesTheObject) {
    put16(kSpawn + 0x1E, 0x0F00);
    auto& active = fake(sym::state_flag_bc025).returns(0);
    auto& mode = fake(sym::door_passage_side_get).returns(0x10002);
    auto& index = fake(sym::door_passage_index_get).returns(0xABC0005);
    auto& flags = fake(sym::door_room_value_get).returns(0x0100);
    EXPECT_EQ(call(sym::field::field_object_pacified, {kProcess}), 0u);
    EXPECT_EQ(mode.count() + index.count() + flags.count(), 0u);

    fake(sym::state_flag_bc025).returns(1);
    EXPECT_EQ(call(sym::field::field_object_pacified, {kProcess}), 0u);
    ASSERT_EQ(flags.count(), 1u);
    EXPECT_EQ(flags.call().a[0], 5u);
    EXPECT_EQ(flags.call().a[1], 2u);
    const auto& log = call_log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(
        std::vector<uint32_t>(log.end() - 3, log.end()),
        (std::vector<uint32_t>{sym::door_passage_side_get, sym::door_passage_index_get, sym::door_room_value_get}));

    for (const auto& [mask, pacified] : {std::pair<uint32_t, uint32_t>{0x00F0, 1}, {0xFFFF0000, 1}, {0x8800, 0}}) {
        fake(sym::door_room_value_get).returns(mask);
        EXPECT_EQ(call(sym::field::field_object_pacified, {kProcess}), pacified) << std::hex << mask;
    }
    EXPECT_EQ(active.count(), 1u);
}

}  // namespace
}  // namespace object_kit_test
