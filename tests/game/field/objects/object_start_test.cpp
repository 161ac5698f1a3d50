// The encounter objects' start: done objects and exhausted groups are dropped,
// a new group's count is set up, the resource gate holds the start; the set-up
// by kind runs the kind's routine, starts the appearance of a group object and
// goes to the first state; the set-ups of the staged objects.
#include <gtest/gtest.h>

#include "encounter_fixture.h"

namespace encounter_test {
namespace {

class ObjectStartTest : public EncounterTest {
protected:
    void SetUp() override {
        EncounterTest::SetUp();
        flag_test_ = &fake(sym::event_flag_test).returns(0);
        destroy_ = &fake(sym::process_destroy);
        counter_ = &fake(sym::field::field_flag_counter_setup);
        no_id_ = &fake(sym::field::field_object_no_encounter_id).returns(0);
        group_set_ = &fake(sym::field::field_object_group_flag_set).returns(1);
        group_empty_ = &fake(sym::field::field_object_group_empty).returns(0);
        put5_ = &fake(sym::field::event_flags_put5);
        flag_set_ = &fake(sym::event_flag_set);
        proximity_ = &fake(sym::field::field_proximity_flag_set);
        gate_ = &fake(sym::process_resource_load_gated).returns(1);
        pausable_ = &fake(sym::process_set_pausable);
        actor_ = &fake(sym::actor_start_by_kind);
        goto_ = &fake(sym::process_goto);
        put16(kSpawn + 0x02, 61);
        put16(kSpawn + 0x10, 300);
        put8(kSpawn + 0x13, 4);
    }

    testkit::Fake *flag_test_, *destroy_, *counter_, *no_id_, *group_set_, *group_empty_, *put5_, *flag_set_;
    testkit::Fake *proximity_, *gate_, *pausable_, *actor_, *goto_;
};

TEST_F(ObjectStartTest, StartsTheActorIntoTheSetUpByKind) {
    handler(sym::field::field_encounter_object_start);
    EXPECT_EQ(get32(sym::field::field_encounter_last_started), kProcess);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(counter_->call().a[0], kProcess);
    EXPECT_EQ(proximity_->call().a[0], 1u);
    EXPECT_EQ(gate_->call().a[1], sym::field::field_object_finish);
    ASSERT_EQ(actor_->count(), 1u);
    const auto& c = actor_->call();
    EXPECT_EQ(c.a[0], kProcess);
    EXPECT_EQ(c.a[1], 61u);
    EXPECT_EQ(c.a[2], 2u);
    EXPECT_EQ(c.a[3], 3u);
    EXPECT_EQ(c.stack.at(0), sym::field::field_object_init_by_kind);
    EXPECT_LT(log_index(sym::process_set_pausable), log_index(sym::actor_start_by_kind));
}

TEST_F(ObjectStartTest, ADoneObjectIsDestroyedAtOnceButFlagZeroIsNeverDone) {
    put16(kSpawn + 0x14, 77);
    flag_test_->returns(1);
    handler(sym::field::field_encounter_object_start);
    EXPECT_EQ(flag_test_->call().a[0], 77u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(counter_->count(), 0u);
    EXPECT_EQ(actor_->count(), 0u);

    put16(kSpawn + 0x14, 0);
    handler(sym::field::field_encounter_object_start);
    EXPECT_EQ(flag_test_->count(), 1u);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(actor_->count(), 1u);
}

TEST_F(ObjectStartTest, ANewGroupGetsItsCountAndAnExhaustedGroupPlacesNoMore) {
    no_id_->returns(1);
    group_set_->returns(0);
    constexpr uint32_t kPrev = 0x80610000;
    put32(kProcess + 0x04, kPrev);
    put32(kPrev + 0x10, 2);
    handler(sym::field::field_encounter_object_start);
    EXPECT_EQ(get32(kProcess + 0xA8), kPrev);
    ASSERT_EQ(put5_->count(), 1u);
    EXPECT_EQ(put5_->call().a[0], 300u);
    EXPECT_EQ(put5_->call().a[1], 4u);
    EXPECT_EQ(flag_set_->call().a[0], 300u);
    EXPECT_EQ(group_empty_->count(), 0u);
    EXPECT_EQ(actor_->count(), 1u);

    // Initialised and empty: destroyed before the resource is asked for.
    group_set_->returns(1);
    group_empty_->returns(1);
    put32(kProcess + 0xA8, 0);
    put32(kPrev + 0x10, 3);
    handler(sym::field::field_encounter_object_start);
    EXPECT_EQ(get32(kProcess + 0xA8), 0u);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(put5_->count(), 1u);
    EXPECT_EQ(gate_->count(), 1u);
}

TEST_F(ObjectStartTest, WaitsForTheResourceEveryFrame) {
    gate_->returns(0);
    handler(sym::field::field_encounter_object_start);
    handler(sym::field::field_encounter_object_start);
    EXPECT_EQ(gate_->count(), 2u);
    EXPECT_EQ(pausable_->count(), 0u);
    EXPECT_EQ(actor_->count(), 0u);
}

class InitByKindTest : public ObjectStartTest {
protected:
    static constexpr uint32_t kKind = 5;
    void SetUp() override {
        ObjectStartTest::SetUp();
        fake(sym::common::actor_variant_word_get).does([](uint8_t*, MipsContext* ctx) {
            ctx->r2 = 0x06000000 + static_cast<uint32_t>(ctx->r5);
        });
        event_get_ = &fake(sym::field::field_object_event_flag_get).returns(0);
        event_put_ = &fake(sym::field::field_object_event_flag_put);
        child_ = &fake(sym::process_create_child);
        put8(kSpawn + 0x18, kKind);
        put8(kSpawn + 0x1B, 0);
        put32(kProcess + 0xB0, 0x12345678);
    }
    void kind_routine(uint32_t routine) { put32(sym::field::field_object_kind_table + 4 * kKind, routine); }

    testkit::Fake *event_get_, *event_put_, *child_;
};

TEST_F(InitByKindTest, CommonSetUpFillsTheAlertRecordsAndTheReach) {
    put32(sym::field::field_alert_anim + 4, 0x11);
    put32(sym::field::field_alert_anim + 8, f32_bits(0.5f));
    put8(kSpawn + 0x1B, 27);
    handler(sym::field::field_object_init_by_kind);
    EXPECT_EQ(get32(sym::field::field_alert_anim), 0x06000000u);
    EXPECT_EQ(get_bytes(sym::field::field_enemy_anim_c, 12), get_bytes(sym::field::field_alert_anim, 12));
    EXPECT_EQ(get8(kProcess + 0xAE), 27u);
}

TEST_F(InitByKindTest, TheKindsRoutineChoosesTheFirstState) {
    // Kind routine: the A/C set-up, variant 0 goes to the idle state.
    kind_routine(sym::field::field_encounter_ac_setup);
    handler(sym::field::field_object_init_by_kind);
    EXPECT_EQ(get8(kProcess + 0xAE), 35u);
    EXPECT_EQ(gotos(*goto_), (std::vector<uint32_t>{sym::field::field_encounter_idle}));

    // The routine is called with the process and the object list.
    auto& setup = fake(sym::field::field_encounter_d_setup);
    kind_routine(sym::field::field_encounter_d_setup);
    handler(sym::field::field_object_init_by_kind);
    ASSERT_EQ(setup.count(), 1u);
    EXPECT_EQ(setup.call().a[0], kProcess);
    EXPECT_EQ(setup.call().a[1], kList);
}

TEST_F(InitByKindTest, AKindWithoutARoutineIdles) {
    for (const uint32_t word : {0u, 0x80500000u}) {  // none, and an address no routine answers at
        kind_routine(word);
        handler(sym::field::field_object_init_by_kind);
        EXPECT_EQ(get32(kProcess + 0xB0), 0u) << word;
        EXPECT_EQ(goto_->calls().back().a[1], 0u) << word;
    }
}

TEST_F(InitByKindTest, AGroupObjectAppearsThroughTheFlashExceptKindTwo) {
    no_id_->returns(1);
    handler(sym::field::field_object_init_by_kind);
    ASSERT_EQ(event_put_->count(), 1u);
    EXPECT_EQ(event_put_->call().a[1], 1u);
    EXPECT_EQ(get8(kObject + 0x22), 0u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], sym::field::field_appear_flash_descriptor);
    EXPECT_LT(log_index(sym::process_create_child), log_index(sym::process_goto));

    struct Case {
        uint32_t kind, no_id, flag_set;
    };
    for (const Case c : {Case{2, 1, 0}, Case{kKind, 0, 0}, Case{kKind, 1, 1}}) {
        put8(kSpawn + 0x18, c.kind);
        no_id_->returns(c.no_id);
        event_get_->returns(c.flag_set);
        put8(kObject + 0x22, 1);
        handler(sym::field::field_object_init_by_kind);
        EXPECT_EQ(child_->count(), 1u) << c.kind;
        EXPECT_EQ(get8(kObject + 0x22), 1u) << c.kind;
    }
    EXPECT_EQ(event_put_->count(), 1u);
}

class StagedSetUpTest : public EncounterTest {
protected:
    void SetUp() override {
        EncounterTest::SetUp();
        goto_ = &fake(sym::process_goto);
        proximity_ = &fake(sym::field::field_proximity_flag_set);
        parts_ = &fake(sym::model_set_parts_vec3).records_stack(1);
        animate_ = &fake(sym::model_animate);
        ambient_ = &fake(sym::light_set_ambient);
        color_ = &fake(sym::light_set_color);
        direction_ = &fake(sym::light_set_direction);
        parts_byte_ = &fake(sym::process_parts_mark_ends);
    }
    static std::vector<uint32_t> args3(const testkit::Fake& f) { return {f.call().a[1], f.call().a[2], f.call().a[3]}; }
    testkit::Fake *goto_, *proximity_, *parts_, *animate_, *ambient_, *color_, *direction_, *parts_byte_;
};

TEST_F(StagedSetUpTest, ObjectsAAndCByVariant) {
    struct Case {
        uint8_t variant;
        uint32_t state;
        std::vector<uint32_t> ambient, color, direction;
    };
    const uint32_t m100 = static_cast<uint32_t>(-100), m67 = static_cast<uint32_t>(-67);
    const Case cases[] = {
        {0, sym::field::field_encounter_idle, {}, {}, {}},
        {1, sym::field::field_encounter_a_await_player, {32, 0, 0}, {0, 0, 0}, {67, m100, m67}},
        {2, sym::field::field_encounter_c_await_player, {60, 60, 60}, {0, 0, 200}, {0, m100, 0}},
        {3, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.variant));
        put8(kSpawn + 0x19, c.variant);
        put32(kProcess + 0xB0, 0);
        const size_t lights = ambient_->count();
        handler(sym::field::field_encounter_ac_setup);
        EXPECT_EQ(get32(kProcess + 0xB0), c.state);
        if (c.ambient.empty()) {
            EXPECT_EQ(ambient_->count(), lights);
            continue;
        }
        EXPECT_EQ(parts_byte_->calls().back().a[0], kProcess);
        EXPECT_EQ(parts_byte_->calls().back().a[1], 0u);
        const auto last3 = [](const testkit::Fake& f) {
            const auto& k = f.calls().back();
            return std::vector<uint32_t>{k.a[1], k.a[2], k.a[3]};
        };
        EXPECT_EQ(last3(*ambient_), c.ambient);
        EXPECT_EQ(last3(*color_), c.color);
        EXPECT_EQ(last3(*direction_), c.direction);
        EXPECT_EQ(direction_->calls().back().a[0], 0u);
    }
}

TEST_F(StagedSetUpTest, ObjectHFindsItsFloorAndHidesHighAboveIt) {
    auto& gap = fake(sym::field::field_object_ground_gap).returns(201);
    place(kModel, 1.0f, 250.5f, 2.0f);
    put32(sym::field::field_parts_vector, 0x0A);
    put32(sym::field::field_parts_vector + 4, 0x00220000);
    put32(sym::field::field_parts_vector + 8, f32_bits(2.0f));
    put8(kProcess + 0xAE, 9);
    handler(sym::field::field_encounter_h_setup);
    EXPECT_EQ(gap.call().a[0], kProcess);
    EXPECT_EQ(get16(kProcess + 0x92), 201u);
    EXPECT_EQ(get8(kObject + 0x22), 0u);
    EXPECT_EQ(get8(kProcess + 0xAE), 9u);
    EXPECT_EQ(get8(kProcess + 0x3E), 3u);
    EXPECT_EQ(getf(kProcess + 0x94), 250.5f - 201.0f + 3.0f);
    EXPECT_EQ(args3(*parts_), (std::vector<uint32_t>{0x0A, 0x00220001, f32_bits(2.0f)}));
    EXPECT_EQ(parts_->call().a[0], kList);
    EXPECT_EQ(parts_->call().stack.at(0), 0x1FFFFFu);
    EXPECT_EQ(get32(kProcess + 0xB0), sym::field::field_encounter_h_await_player);
    EXPECT_EQ(proximity_->call().a[0], 0u);

    // At 200 and when resting on the ground (-1) it stays shown.
    for (const uint32_t g : {200u, 0xFFFFFFFFu}) {
        gap.returns(g);
        put8(kObject + 0x22, 1);
        put8(kProcess + 0xAE, 0);
        handler(sym::field::field_encounter_h_setup);
        EXPECT_EQ(get8(kObject + 0x22), 1u);
        EXPECT_EQ(get8(kProcess + 0xAE), 35u);
        EXPECT_EQ(getf(kProcess + 0x94), 250.5f - static_cast<float>(static_cast<int32_t>(g)) + 3.0f);
    }
}

TEST_F(StagedSetUpTest, ObjectDSpawnsItsSecondProcess) {
    constexpr uint32_t kSecond = 0x80620000;
    for (uint32_t k = 0; k < 5; k++) put32(sym::field::field_encounter_d_descriptor + 4 * k, 0x100 + k);
    put16(kProcess + 0x72, 0x0456);
    auto& spawn = fake(sym::process_spawn).returns(kSecond).records_stack(3);
    handler(sym::field::field_encounter_d_setup);
    ASSERT_EQ(spawn.count(), 1u);
    const auto& c = spawn.call();
    EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0], c.stack[1], c.stack[2]}),
              (std::vector<uint32_t>{kProcess, 0x100, 0x101, 0x102, 0x103, 0x104, 1}));
    EXPECT_EQ(get16(kSecond + 0x72), 0x0456u);
    EXPECT_EQ(change_word(), 1u);
    EXPECT_EQ(get32(kProcess + 0xB0), sym::field::field_encounter_d_await_player);

    // No second process: the object still gets its state.
    spawn.returns(0);
    put32(kProcess + 0xB0, 0);
    handler(sym::field::field_encounter_d_setup);
    EXPECT_EQ(get32(kProcess + 0xB0), sym::field::field_encounter_d_await_player);
}

TEST_F(StagedSetUpTest, ObjectsEFAndGByVariant) {
    putf(sym::field::field_encounter_e_parts_z, 0.75f);
    put32(sym::field::field_encounter_eg_parts_vector, 0x33);
    struct Case {
        uint8_t variant;
        uint32_t state;
        float third;
    };
    const Case cases[] = {
        {0, sym::field::field_encounter_f_await_player, 0.75f},
        {1, sym::field::field_encounter_e_await_player, 0.75f},
        {2, sym::field::field_encounter_g_await_player, 1.5f},
        {9, sym::field::field_encounter_e_await_player, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.variant));
        put8(kSpawn + 0x19, c.variant);
        put16(kAnimation + 0x78, 0);
        put8(kProcess + 0x92, 7);
        handler(sym::field::field_encounter_eg_setup);
        EXPECT_EQ(get32(kProcess + 0xB0), c.state);
        EXPECT_EQ(getf(sym::field::field_encounter_eg_parts_vector + 8), c.third);
        EXPECT_EQ(parts_->calls().back().a[1], 0x33u);
        EXPECT_EQ(parts_->calls().back().a[3], f32_bits(c.third));
        EXPECT_EQ(change_word(), 1u);
        EXPECT_EQ(get16(kProcess + 0x3C), 100u);
        EXPECT_EQ(get8(kProcess + 0x92), 0u);
        EXPECT_EQ(get8(kProcess + 0xAE), 40u);
    }
    EXPECT_EQ(animate_->count(), 4u);
    EXPECT_EQ(animate_->call().a[1], kAnimation);
    EXPECT_EQ(proximity_->calls().back().a[0], 0u);
}

}  // namespace
}  // namespace encounter_test
