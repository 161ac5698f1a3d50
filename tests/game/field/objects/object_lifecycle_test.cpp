// The field objects' life cycle: the placed object's wait for its resource,
// hide test and copy of its record, the variant's set-up and per-frame
// routines with the bounds test and motion, and the retirement.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::f32_bits;

constexpr uint32_t kProcess = 0x80600000, kRecord = 0x80601000, kObjects = 0x80602000, kParams = 0x80603000;
constexpr uint32_t kSetupRoutine = 0x80700000, kUpdateRoutine = 0x80700100;
constexpr uint32_t kVariant = 5;

class ObjectLifecycleTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        gate_ = &fake(sym::process_resource_load_gated).returns(1);
        flag_test_ = &fake(sym::event_flag_test).returns(0);
        free_ = &fake(sym::process_count_free).returns(40);
        pausable_ = &fake(sym::process_set_pausable);
        freeze_ = &fake(sym::state_flag_bc025).returns(0);
        fake(sym::field::position_outside_bounds).does([](uint8_t*, MipsContext* c) {
            const float v[3] = {c->f12.fl, c->f14.fl, game::bits_f32(static_cast<uint32_t>(c->r6))};
            c->r2 = 0;
            for (float x : v)
                if (x < -1000.0f || x > 1000.0f) c->r2 = 1;
        });
        put32(kProcess + 0x38, kRecord);
        put8(kProcess + 0x91, kVariant);
    }
    // The object's last process_goto target, 0 when none.
    uint32_t last_goto() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }
    void frame(uint32_t state) { call(state, {kProcess, kObjects}); }
    void set_update(uint32_t keep) {
        put32(sym::field::field_variant_update_routines + 4 * kVariant, kUpdateRoutine);
        update_ = &fake(kUpdateRoutine).returns(keep);
    }
    testkit::Fake *goto_, *destroy_, *gate_, *flag_test_, *free_, *pausable_, *freeze_, *update_ = nullptr;
};

TEST_F(ObjectLifecycleTest, PlacedObjectWaitsForItsResourceThenCopiesItsRecord) {
    gate_->returns(0);
    const auto before = snapshot();
    frame(sym::field::field_object_start);
    frame(sym::field::field_object_start);
    EXPECT_EQ(gate_->count(), 2u);
    EXPECT_EQ(gate_->call().a[0], kProcess);
    EXPECT_EQ(gate_->call().a[1], sym::process_release_deferred);
    EXPECT_EQ(goto_->count(), 0u);
    expect_only_changed(before, {});

    gate_->returns(1);
    put16(kRecord + 0x06, 123);
    put16(kRecord + 0x08, static_cast<uint16_t>(-5));
    put16(kRecord + 0x0A, 0);
    put16(kRecord + 0x0C, 0x9876);
    put8(kRecord + 0x10, 9);
    put8(kRecord + 0x11, 0x04);  // hide once the flag is set: it is not
    put16(kRecord + 0x18, 0x0321);
    put32(kRecord + 0x14, 0xCAFEF00D);
    for (uint32_t at : {0x40u, 0x44u, 0x48u}) putf(kProcess + at, 7.0f);
    for (uint32_t at : {0xA0u, 0xA4u, 0x3Cu, 0x92u, 0xA6u}) put16(kProcess + at, 0xFFFF);
    frame(sym::field::field_object_start);
    ASSERT_EQ(flag_test_->count(), 1u);
    EXPECT_EQ(flag_test_->call().a[0], 0x0321u);
    EXPECT_EQ(last_goto(), sym::field::field_object_setup);
    EXPECT_EQ(get8(kProcess + 0x90), 2);
    EXPECT_EQ(get8(kProcess + 0x91), 9);
    EXPECT_EQ(getf(kProcess + 0x94), 12.3f);
    EXPECT_EQ(getf(kProcess + 0x98), -0.5f);
    EXPECT_EQ(getf(kProcess + 0x9C), 0.0f);
    for (uint32_t at : {0x40u, 0x44u, 0x48u}) EXPECT_EQ(getf(kProcess + at), 0.0f);
    for (uint32_t at : {0xA0u, 0xA4u, 0x3Cu, 0x92u, 0xA6u}) EXPECT_EQ(get16(kProcess + at), 0);
    EXPECT_EQ(get16(kProcess + 0xA2), 0x9876);
    EXPECT_EQ(get8(kProcess + 0xAC), 0x04);
    EXPECT_EQ(get32(kProcess + 0xA8), 0xCAFEF00Du);
}

TEST_F(ObjectLifecycleTest, HiddenObjectOnlyRetires) {
    struct Case {
        uint16_t flag16;
        uint8_t short_flag, options;
        bool flag_set, hidden;
    };
    const Case cases[] = {
        {0x0321, 0, 0x04, true, true},  {0, 0x42, 0x04, true, true},  // the short flag when +0x18 is 0
        {0x0321, 0, 0x00, true, false}, {0x0321, 0, 0x04, false, false}, {0, 0, 0x04, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag16 << " " << int(c.short_flag) << " " << int(c.options));
        SetUp();
        flag_test_->returns(c.flag_set ? 1 : 0);
        put16(kRecord + 0x18, c.flag16);
        put8(kRecord + 0x12, c.short_flag);
        put8(kRecord + 0x11, c.options);
        put8(kRecord + 0x10, 3);
        frame(sym::field::field_object_start);
        EXPECT_EQ(last_goto(), c.hidden ? sym::field::field_object_retire : sym::field::field_object_setup);
        EXPECT_EQ(get8(kProcess + 0x91), c.hidden ? kVariant : 3u);
        if (c.flag16 == 0 && c.short_flag != 0) EXPECT_EQ(flag_test_->call().a[0], c.short_flag);
    }
}

TEST_F(ObjectLifecycleTest, SetupTakesTheVariantsByteAndRunsItsRoutineBeforeTheUpdate) {
    put8(sym::game_state + 0x1D, 2);
    put32(sym::field::field_variant_params + 4 * kVariant, kParams);
    put8(kParams + 2, 0x17);
    put32(sym::field::field_variant_setup_routines + 4 * kVariant, kSetupRoutine);
    auto& setup = fake(kSetupRoutine).does([this](uint8_t* r, MipsContext* c) {
        game::call(r, c, sym::process_goto, kProcess, sym::field::field_object_retire);
    });
    frame(sym::field::field_object_setup);
    ASSERT_EQ(pausable_->count(), 1u);
    EXPECT_EQ(pausable_->call().a[0], kProcess);
    EXPECT_EQ(get8(kProcess + 0xB0), 0x17);
    ASSERT_EQ(setup.count(), 1u);
    EXPECT_EQ(setup.call().a[0], kProcess);
    EXPECT_EQ(setup.call().a[1], kObjects);
    EXPECT_EQ(last_goto(), sym::field::field_object_update);  // overrides the routine's own change
    EXPECT_EQ(free_->count(), 0u);                            // a placed object needs no free processes

    // A variant with neither record nor routine keeps its byte and goes on.
    SetUp();
    put8(kProcess + 0xB0, 0x55);
    frame(sym::field::field_object_setup);
    EXPECT_EQ(get8(kProcess + 0xB0), 0x55);
    EXPECT_EQ(last_goto(), sym::field::field_object_update);
}

TEST_F(ObjectLifecycleTest, MadeObjectNeedsFreeProcesses) {
    for (uint32_t free : {24u, 25u}) {
        SetUp();
        put32(kProcess + 0x38, 0);
        free_->returns(free);
        frame(sym::field::field_object_setup);
        EXPECT_EQ(destroy_->count(), free < 25 ? 1u : 0u) << free;
        EXPECT_EQ(last_goto(), free < 25 ? 0u : sym::field::field_object_update) << free;
    }
}

TEST_F(ObjectLifecycleTest, UpdateRunsTheVariantThenBoundsThenMotion) {
    // No per-frame routine: nothing at all, not even motion.
    putf(kProcess + 0x94, 999.0f);
    putf(kProcess + 0x40, 2.0f);
    frame(sym::field::field_object_update);
    EXPECT_EQ(getf(kProcess + 0x94), 999.0f);

    set_update(1);
    frame(sym::field::field_object_update);
    EXPECT_EQ(update_->call().a[1], kObjects);
    EXPECT_EQ(getf(kProcess + 0x94), 1001.0f);
    EXPECT_EQ(destroy_->count(), 0u);
    frame(sym::field::field_object_update);  // out of the box: destroyed, not moved
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(getf(kProcess + 0x94), 1001.0f);

    // With a follow-up it retires and still takes this frame's step.
    put16(kProcess + 0x36, 0x0042);
    frame(sym::field::field_object_update);
    EXPECT_EQ(last_goto(), sym::field::field_object_retire);
    EXPECT_EQ(getf(kProcess + 0x94), 1003.0f);
    EXPECT_EQ(destroy_->count(), 1u);

    // Frozen: the routine runs, nothing moves.
    putf(kProcess + 0x94, 0.0f);
    freeze_->returns(1);
    frame(sym::field::field_object_update);
    EXPECT_EQ(update_->count(), 4u);
    EXPECT_EQ(getf(kProcess + 0x94), 0.0f);
}

TEST_F(ObjectLifecycleTest, RoutineThatEndsTheObjectStopsItBeforeMotion) {
    for (uint16_t follow_up : {0, 7}) {
        SetUp();
        set_update(0);
        put16(kProcess + 0x36, follow_up);
        putf(kProcess + 0x40, 2.0f);
        frame(sym::field::field_object_update);
        EXPECT_EQ(getf(kProcess + 0x94), 0.0f);
        EXPECT_EQ(destroy_->count(), follow_up == 0 ? 1u : 0u);
        EXPECT_EQ(last_goto(), follow_up == 0 ? 0u : sym::field::field_object_retire);
    }
}

TEST_F(ObjectLifecycleTest, RetirementWaitsThirtyFramesAndForPendingLoads) {
    put16(kProcess + 0x3C, 0x1234);
    put32(kProcess + 0x18, 0x80101010);
    put32(kProcess + 0x20, 0x80202020);
    call(sym::field::field_object_retire, {kProcess});
    EXPECT_EQ(get16(kProcess + 0x3C), 0);
    EXPECT_EQ(last_goto(), sym::field::field_object_retire_wait);
    for (int i = 0; i < 30; i++) call(sym::field::field_object_retire_wait, {kProcess});
    EXPECT_EQ(goto_->count(), 1u);
    put8(sym::game_state + 0x181, 1);
    for (int i = 0; i < 3; i++) call(sym::field::field_object_retire_wait, {kProcess});
    EXPECT_EQ(goto_->count(), 1u);
    EXPECT_EQ(get16(kProcess + 0x3C), 33);
    EXPECT_EQ(get32(kProcess + 0x18), 0x80101010u);
    put8(sym::game_state + 0x181, 0);
    call(sym::field::field_object_retire_wait, {kProcess});
    EXPECT_EQ(last_goto(), sym::process_release_deferred);
    EXPECT_EQ(get32(kProcess + 0x18), 0u);
    EXPECT_EQ(get32(kProcess + 0x20), 0u);
}

TEST_F(ObjectLifecycleTest, TrackedEndRemovesThePointFirst) {
    constexpr uint32_t kDisplay = 0x80604000, kPoint = 0x80605000;
    put32(kObjects, kDisplay);
    put32(kDisplay + 0x30, kPoint);
    auto& remove = fake(sym::tracked_point_remove).records_stack(1);
    frame(sym::field::field_object_end_tracked);
    ASSERT_EQ(remove.count(), 1u);
    const auto& r = remove.call();
    EXPECT_EQ(r.a[0], kDisplay);
    EXPECT_EQ(r.a[1], 0u);
    EXPECT_EQ(r.a[2], kPoint + 4);
    EXPECT_EQ(r.a[3], kPoint + 8);
    EXPECT_EQ(r.stack[0], kPoint + 12);
    EXPECT_EQ(last_goto(), sym::process_release_deferred);
}

}  // namespace
