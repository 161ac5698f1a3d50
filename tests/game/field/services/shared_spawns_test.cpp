// The shared spawns and small field services: the shared process and its
// twin, the deferred resource release, the alpha fades, the five-flag
// counter, the marker pair and emitter, the spawn record's top byte and the
// end of a field object.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kNew = 0x80600000, kNewB = 0x80600200, kOwner = 0x80601000, kSpawn = 0x80601200;
constexpr uint32_t kParent = 0x80602000;
constexpr uint32_t kObjects = 0x80610000, kSlots = 0x80620000;

class SharedSpawnsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        spawn_ = &fake(sym::process_spawn).records_stack(3).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(next_ < results_.size() ? results_[next_++] : 0);
        });
        goto_ = &fake(sym::process_goto);
        put32(sym::game_state + 0x3C, kParent);
        // Every descriptor holds five distinct words.
        for (uint32_t d : {sym::field::field_shared_descriptor, sym::field::field_shared_byte_descriptor,
                           sym::field::field_marker_a_descriptor, sym::field::field_marker_b_descriptor,
                           sym::field::field_release_descriptor}) {
            for (uint32_t i = 0; i < 5; i++) put32(d + 4 * i, (d & 0xFFFF) * 16 + i);
        }
    }
    void spawns(std::vector<uint32_t> results) {
        results_ = std::move(results);
        next_ = 0;
    }
    // The spawn call passed the descriptor's words by value and the layer.
    void expect_spawn(size_t i, uint32_t parent, uint32_t descriptor, uint32_t layer) {
        const auto& c = spawn_->call(i);
        EXPECT_EQ(c.a[0], parent);
        EXPECT_EQ(c.a[1], get32(descriptor));
        EXPECT_EQ(c.a[2], get32(descriptor + 4));
        EXPECT_EQ(c.a[3], get32(descriptor + 8));
        EXPECT_EQ(c.stack, (std::vector<uint32_t>{get32(descriptor + 12), get32(descriptor + 16), layer}));
    }
    testkit::Fake *spawn_, *goto_;
    std::vector<uint32_t> results_;
    size_t next_ = 0;
};

TEST_F(SharedSpawnsTest, OneSharedProcessForBothCreators) {
    spawns({kNew});
    EXPECT_EQ(call(sym::field::field_spawn_shared_object), 1u);
    expect_spawn(0, kParent, sym::field::field_shared_descriptor, 8);
    EXPECT_EQ(get32(sym::field::field_shared_process), kNew);
    EXPECT_EQ(call(sym::field::field_spawn_shared_object), 0u);
    EXPECT_EQ(call(sym::field::field_spawn_shared_object_with_byte, {0x1FF}), 0u);
    EXPECT_EQ(spawn_->count(), 1u);

    // The twin once the word is clear again: no parent, the byte kept.
    put32(sym::field::field_shared_process, 0);
    spawns({kNewB});
    EXPECT_EQ(call(sym::field::field_spawn_shared_object_with_byte, {0x1A7}), 1u);
    expect_spawn(1, 0, sym::field::field_shared_byte_descriptor, 8);
    EXPECT_EQ(get32(sym::field::field_shared_process), kNewB);
    EXPECT_EQ(get8(kNewB + 0xAF), 0xA7);
}

TEST_F(SharedSpawnsTest, NoSharedProcessCreatedLeavesTheWordClear) {
    spawns({});
    EXPECT_EQ(call(sym::field::field_spawn_shared_object), 0u);
    EXPECT_EQ(call(sym::field::field_spawn_shared_object_with_byte, {3}), 0u);
    EXPECT_EQ(get32(sym::field::field_shared_process), 0u);
    EXPECT_EQ(spawn_->count(), 2u);
}

TEST_F(SharedSpawnsTest, DeferredReleaseOnTheFifthFrame) {
    auto& release = fake(sym::resource_release);
    auto& destroy = fake(sym::process_destroy);
    spawns({});
    EXPECT_EQ(call(sym::field::field_release_resource_deferred, {0x10123}), 0u);
    spawns({kNew});
    EXPECT_EQ(call(sym::field::field_release_resource_deferred, {0x10123}), 1u);
    expect_spawn(1, kParent, sym::field::field_release_descriptor, 3);
    EXPECT_EQ(get16(kNew + 0x3C), 5);
    EXPECT_EQ(get16(kNew + 0x94), 0x123);
    for (int frame = 1; frame <= 5; frame++) {
        EXPECT_EQ(release.count(), 0u) << frame;
        call(sym::field::field_release_resource_step, {kNew, 0});
    }
    ASSERT_EQ(release.count(), 1u);
    EXPECT_EQ(release.call().a[0], 0x123u);
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], kNew);
}

TEST_F(SharedSpawnsTest, FadesLowerAlphaAndHideWhatGoesBelowZero) {
    auto object = [](uint32_t i) { return kObjects + 0x40 * i; };
    auto slot = [](uint32_t i) { return kSlots + 0x50 * i; };
    auto chain = [&](std::vector<uint8_t> alphas, uint32_t at) {
        for (uint32_t i = 0; i < alphas.size(); i++) {
            put32(object(i) + 0x10, i + 1 < alphas.size() ? object(i + 1) : 0);
            put32(object(i) + 0x30, slot(i));
            put8(object(i) + 0x22, 1);
            put8(slot(i) + at, alphas[i]);
        }
    };
    struct Case {
        std::vector<uint8_t> alphas;
        uint32_t step;
        uint32_t result;
        std::vector<uint8_t> after;    // alpha after the call
        std::vector<uint8_t> visible;  // visible byte after the call
    };
    const Case cases[] = {
        {{0, 255}, 0x100, 1, {0, 255}, {1, 1}},  // step 0 (the low byte) never hides
        {{40, 30, 31}, 30, 1, {10, 0, 1}, {1, 1, 1}},
        {{40, 29, 31}, 30, 0, {10, 29, 1}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        chain(c.alphas, 0x4B);
        EXPECT_EQ(call(sym::field::field_objects_fade_alpha, {object(0), c.step}), c.result);
        for (uint32_t i = 0; i < c.alphas.size(); i++) {
            EXPECT_EQ(get8(slot(i) + 0x4B), c.after[i]) << i;
            EXPECT_EQ(get8(object(i) + 0x22), c.visible[i]) << i;
        }
    }
    // The 2D layout by 17.
    chain({17, 16, 200}, 0x0B);
    put8(slot(2) + 0x4B, 77);
    call(sym::field::field_objects_fade_alpha17, {object(0)});
    EXPECT_EQ(get8(slot(0) + 0x0B), 0);
    EXPECT_EQ(get8(slot(1) + 0x0B), 16);
    EXPECT_EQ(get8(slot(2) + 0x0B), 183);
    EXPECT_EQ(get8(object(0) + 0x22), 1);
    EXPECT_EQ(get8(object(1) + 0x22), 0);
    EXPECT_EQ(get8(slot(2) + 0x4B), 77);  // the 3D alpha left alone
    EXPECT_EQ(call(sym::field::field_objects_fade_alpha, {0, 5}), 1u);
}

class FlagCounterTest : public SharedSpawnsTest {
protected:
    void SetUp() override {
        SharedSpawnsTest::SetUp();
        fake(sym::event_flag_set).does([this](uint8_t*, MipsContext* c) { flags.insert(c->r4 & 0xFFFF); });
        fake(sym::event_flag_clear).does([this](uint8_t*, MipsContext* c) { flags.erase(c->r4 & 0xFFFF); });
        fake(sym::event_flag_test).does([this](uint8_t*, MipsContext* c) { c->r2 = flags.count(c->r4) ? 1 : 0; });
        encounter_ = &fake(sym::field::field_encounter_flag_get).returns(1);
    }
    std::set<uint32_t> flags;
    testkit::Fake* encounter_;
};

TEST_F(FlagCounterTest, FiveFlagsAfterTheBaseHoldTheBits) {
    flags = {100, 106};  // the base and the flag past the fifth are not part of it
    call(sym::field::event_flags_put5, {100, 0x16});
    EXPECT_EQ(flags, (std::set<uint32_t>{100, 102, 103, 105, 106}));
    for (uint32_t v = 0; v < 32; v++) {
        call(sym::field::event_flags_put5, {0x10000 | 500, 0xE0 | v});
        EXPECT_EQ(call(sym::field::event_flags_get5, {500}), v);
    }
    // Flag numbers wrap at 16 bits.
    call(sym::field::event_flags_put5, {0xFFFE, 0x1F});
    EXPECT_TRUE(flags.count(0xFFFF) && flags.count(0) && flags.count(3));
    EXPECT_EQ(call(sym::field::event_flags_get5, {0xFFFE}), 31u);
}

TEST_F(FlagCounterTest, TakeStepsTheCounterDownWhileTheEncounterFlagIsSet) {
    put32(kOwner + 0x38, kSpawn);
    put32(kSpawn + 0x10, 0x00C8AB34);
    call(sym::field::field_flag_counter_setup, {kOwner});
    EXPECT_EQ(get16(sym::field::field_flag_counter_base), 200);
    EXPECT_EQ(get8(sym::field::field_flag_counter_byte), 0x34);

    call(sym::field::event_flags_put5, {200, 2});
    EXPECT_EQ(call(sym::field::field_flag_counter_take), 1u);
    EXPECT_EQ(call(sym::field::event_flags_get5, {200}), 1u);
    EXPECT_EQ(call(sym::field::field_flag_counter_take), 1u);
    EXPECT_EQ(call(sym::field::field_flag_counter_take), 1u);  // stays at 0
    EXPECT_EQ(call(sym::field::event_flags_get5, {200}), 0u);

    call(sym::field::event_flags_put5, {200, 5});
    encounter_->returns(0);
    EXPECT_EQ(call(sym::field::field_flag_counter_take), 0u);
    EXPECT_EQ(call(sym::field::event_flags_get5, {200}), 5u);
}

TEST_F(SharedSpawnsTest, MarkerPairIsCreatedAndSwitchedForItsOwner) {
    EXPECT_EQ(call(sym::field::field_spawn_object_pair, {0}), 0u);
    EXPECT_EQ(call(sym::field::field_object_pair_goto_a, {0}), 0u);
    EXPECT_EQ(call(sym::field::field_object_pair_goto_b, {0}), 0u);
    EXPECT_EQ(spawn_->count(), 0u);

    // Nothing created yet: the switches touch no process.
    EXPECT_EQ(call(sym::field::field_object_pair_goto_a, {kOwner}), 1u);
    EXPECT_EQ(call(sym::field::field_object_pair_goto_b, {kOwner}), 1u);
    EXPECT_EQ(goto_->count(), 0u);

    put16(kOwner + 0x72, 0x1234);
    spawns({kNew, kNewB});
    EXPECT_EQ(call(sym::field::field_spawn_object_pair, {kOwner}), 1u);
    expect_spawn(0, 0, sym::field::field_marker_a_descriptor, 1);
    expect_spawn(1, 0, sym::field::field_marker_b_descriptor, 1);
    EXPECT_EQ(get32(sym::field::field_marker_a_process), kNew);
    EXPECT_EQ(get32(sym::field::field_marker_b_process), kNewB);
    EXPECT_EQ(get32(kOwner + 0xAC), kNew);
    EXPECT_EQ(get32(kOwner + 0xB0), kNewB);
    EXPECT_EQ(get16(kNew + 0x72), 0x1234);
    EXPECT_EQ(get16(kNewB + 0x72), 0x1234);

    call(sym::field::field_object_pair_goto_a, {kOwner});
    call(sym::field::field_object_pair_goto_b, {kOwner});
    ASSERT_EQ(goto_->count(), 4u);
    const uint32_t expected[4][2] = {{kNew, sym::field::field_marker_a_appear},
                                     {kNewB, sym::field::field_marker_b_rise},
                                     {kNew, sym::field::field_marker_a_shrink},
                                     {kNewB, sym::field::field_marker_b_end}};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(goto_->call(i).a[0], expected[i][0]) << i;
        EXPECT_EQ(goto_->call(i).a[1], expected[i][1]) << i;
    }

    // A failed half: its word is cleared and the owner keeps the earlier one.
    spawns({0, 0x80603000});
    EXPECT_EQ(call(sym::field::field_spawn_object_pair, {kOwner}), 1u);
    EXPECT_EQ(get32(sym::field::field_marker_a_process), 0u);
    EXPECT_EQ(get32(kOwner + 0xAC), kNew);
    EXPECT_EQ(get32(kOwner + 0xB0), 0x80603000u);
}

TEST_F(SharedSpawnsTest, EmitterCloseAndSpawnRecordByteAndFinish) {
    EXPECT_EQ(call(sym::field::field_object_c_close), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    put32(sym::field::field_marker_emitter, kNew);
    EXPECT_EQ(call(sym::field::field_object_c_close), 1u);
    EXPECT_EQ(goto_->call().a[0], kNew);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_marker_emitter_close);

    put32(kOwner + 0x38, kSpawn);
    put32(kSpawn + 0x10, 0xA5123456);
    EXPECT_EQ(call(sym::field::spawn_record_top_byte, {kOwner}), 0xA5u);
    EXPECT_EQ(call(sym::field::spawn_record_top_byte, {0}), 0u);

    auto& proximity = fake(sym::field::field_proximity_flag_set);
    call(sym::field::field_object_finish, {kOwner, sym::process_object_list});
    ASSERT_EQ(proximity.count(), 1u);
    EXPECT_EQ(proximity.call().a[0], 0u);
    EXPECT_EQ(goto_->calls().back().a[0], kOwner);
    EXPECT_EQ(goto_->calls().back().a[1], sym::actor_release_deferred);
}

}  // namespace
