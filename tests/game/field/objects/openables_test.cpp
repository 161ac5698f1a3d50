// The openable objects: the two spawners, start open and close, the
// replacement, both classes' state machines with their routine tables, the
// end of an object and the collision switch by the player's and the camera's
// nearness.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "object_kit_fixture.h"
#include "sym/common.h"

namespace {

constexpr uint32_t kObjects = 0x80604000, kEntry = 0x80605000, kNew = 0x80606000;
constexpr uint32_t kKindRoutine = 0x80700000, kVariantRoutine = 0x80700100;
constexpr uint32_t kVariant = 45, kKind = 2, kResource = 0x0123;

class OpenablesTest : public object_kit_test::ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        spawn_ = &fake(sym::process_spawn).records_stack(3).returns(kProcess);
        near_ = &fake(sym::common::player_within_radius).returns(0);
        battle_ = &fake(sym::battle_flag_get).returns(0);
        put8(kProcess + 0x9F, kVariant);
        put16(kProcess + 0xA0, kKind);
        put32(kProcess + 0xA4, kEntry);
    }
    uint32_t last_goto() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }
    void frame(uint32_t state) { call(state, {kProcess, kObjects}); }
    // A routine at `at` in a table indexed by kind or variant, faked.
    testkit::Fake& entry(uint32_t table, uint32_t index, uint32_t routine) {
        put32(table + 4 * index, routine);
        return fake(routine);
    }
    void descriptor(uint32_t at, uint32_t first) {
        for (uint32_t i = 0; i < 5; i++) put32(at + 4 * i, first + i);
    }
    testkit::Fake *goto_, *destroy_, *spawn_, *near_, *battle_;
};

TEST_F(OpenablesTest, SpawnersFillTheProcessOfTheirClass) {
    struct Case {
        uint32_t routine, descriptor, options;
    };
    for (const Case& c : {Case{sym::field::field_openable_spawn, sym::field::field_openable_descriptor, 0},
                          Case{sym::field::field_openable_spawn_b, sym::field::field_openable_b_descriptor, 2}}) {
        SCOPED_TRACE(c.routine);
        descriptor(c.descriptor, 0xD0000000);
        put32(gs(0x3C), 0x80610000);
        for (uint32_t at = 0x2C; at < 0xAC; at += 4) put32(kProcess + at, 0xFFFFFFFF);
        ctx()->f12.fl = 1.5f;
        ctx()->f14.fl = -2.25f;
        const size_t before = spawn_->count();
        // Stack words: the link entry, variant 45 in the low byte, kind 2 in the low half.
        EXPECT_EQ(call(c.routine, {0, 0, game::f32_bits(8.0f), 0xFFFF1FFF, kEntry, 0x1234562D, 0xABCD0002}), kProcess);
        ASSERT_EQ(spawn_->count(), before + 1);
        const auto& s = spawn_->calls().back();
        EXPECT_EQ(s.a[0], 0x80610000u);
        EXPECT_EQ(std::vector<uint32_t>({s.a[1], s.a[2], s.a[3], s.stack[0], s.stack[1], s.stack[2]}),
                  std::vector<uint32_t>({0xD0000000, 0xD0000001, 0xD0000002, 0xD0000003, 0xD0000004, 7}));
        EXPECT_EQ(get8(kProcess + 0x9E), 0);
        EXPECT_EQ(getf(kProcess + 0x90), 1.5f);
        EXPECT_EQ(getf(kProcess + 0x94), -2.25f);
        EXPECT_EQ(getf(kProcess + 0x98), 8.0f);
        for (uint32_t at : {0x40u, 0x44u, 0x48u}) EXPECT_EQ(get32(kProcess + at), 0u);
        EXPECT_EQ(get16(kProcess + 0x9C), 0x1FFF);
        EXPECT_EQ(get8(kProcess + 0x9F), 45);
        EXPECT_EQ(get16(kProcess + 0xA0), 2);
        EXPECT_EQ(get16(kProcess + 0xA2), 0);
        EXPECT_EQ(get16(kProcess + 0xA8), c.options);
        EXPECT_EQ(get32(kProcess + 0x2C), 0u);
        EXPECT_EQ(get32(kProcess + 0xA4), kEntry);
    }
}

TEST_F(OpenablesTest, SpawnerWithoutAProcessReturnsZeroAndWritesNothing) {
    spawn_->returns(0);
    const auto before = snapshot();
    for (uint32_t routine : {sym::field::field_openable_spawn, sym::field::field_openable_spawn_b}) {
        EXPECT_EQ(call(routine, {0, 0, 0, 0, kEntry, 1, 1}), 0u);
    }
    expect_only_changed(before, {{static_cast<uint32_t>(ctx()->r29) - 0x100, 0x200}});
}

TEST_F(OpenablesTest, StartOpenAndCloseActOnlyOnSecondClassInTheRightState) {
    auto& start = entry(sym::field::field_openable_b_kind_starts, kKind, kKindRoutine);
    struct Case {
        uint32_t routine, options, state, result, new_state, flag_byte;
    };
    const uint32_t open = sym::field::field_openable_start_open, close = sym::field::field_openable_start_close;
    const Case cases[] = {
        {open, 2, 0, 1, 1, 0x0D},  {open, 0, 0, 0, 0, 0x01},  {open, 2, 1, 0, 1, 0x01},  {open, 2, 2, 0, 2, 0x01},
        {open, 2, 3, 0, 3, 0x01},  {close, 2, 2, 1, 3, 0x05}, {close, 0, 2, 0, 2, 0x09}, {close, 2, 0, 0, 0, 0x09},
        {close, 2, 1, 0, 1, 0x09}, {close, 2, 3, 0, 3, 0x09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.routine << " options " << c.options << " state " << c.state);
        put16(kProcess + 0xA8, c.options);
        put8(kProcess + 0x9E, c.state);
        put16(kProcess + 0xA2, 9);
        put8(kEntry, c.routine == open ? 0x01 : 0x09);
        const size_t starts = start.count();
        EXPECT_EQ(call(c.routine, {kProcess}), c.result);
        EXPECT_EQ(get8(kProcess + 0x9E), c.new_state);
        EXPECT_EQ(get8(kEntry), c.flag_byte);
        EXPECT_EQ(get16(kProcess + 0xA2), c.result == 1 ? 0 : 9);
        const size_t expected_starts = c.routine == open && c.result == 1 ? 1 : 0;
        ASSERT_EQ(start.count(), starts + expected_starts);
        if (expected_starts != 0) {
            EXPECT_EQ(start.calls().back().a[0], kProcess);
        }
    }
    // No start routine for the kind: opening starts all the same.
    put32(sym::field::field_openable_b_kind_starts + 4 * kKind, 0);
    put16(kProcess + 0xA8, 2);
    put8(kProcess + 0x9E, 0);
    EXPECT_EQ(call(open, {kProcess}), 1u);
    EXPECT_EQ(get8(kProcess + 0x9E), 1);
}

TEST_F(OpenablesTest, ReplaceDestroysAndSpawnsTheReplacementWithTheVariant) {
    EXPECT_EQ(call(sym::field::field_openable_replace, {0, 5}), 0u);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(spawn_->count(), 0u);

    descriptor(sym::field::field_openable_replacement_descriptor, 0xE0000000);
    spawn_->returns(kNew);
    EXPECT_EQ(call(sym::field::field_openable_replace, {kProcess, 5}), 1u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    ASSERT_EQ(spawn_->count(), 1u);
    EXPECT_EQ(spawn_->call().a[1], 0xE0000000u);
    EXPECT_EQ(spawn_->call().stack[1], 0xE0000004u);
    EXPECT_EQ(spawn_->call().stack[2], 3u);
    EXPECT_EQ(get8(kNew + 0x9F), kVariant);

    // The replacement cannot be made: the old process is gone all the same.
    spawn_->returns(0);
    EXPECT_EQ(call(sym::field::field_openable_replace, {kProcess, 0}), 1u);
    EXPECT_EQ(destroy_->count(), 2u);
}

TEST_F(OpenablesTest, FirstClassLoadsItsResourceThenRunsSetUpOnceAndUpdatesEachFrame) {
    // Without a resource the object goes straight to its set-up.
    frame(sym::field::field_openable_start);
    EXPECT_EQ(last_goto(), sym::field::field_openable_setup);
    EXPECT_EQ(get16(kProcess + 0xA8), 0);

    put16(sym::field::field_openable_resource_ids + 2 * kVariant, kResource);
    frame(sym::field::field_openable_start);
    EXPECT_EQ(last_goto(), sym::field::field_openable_load_wait);
    EXPECT_EQ(get16(kProcess + 0xA8), 4);

    auto& load = fake(sym::resource_load_gated).returns(0);
    frame(sym::field::field_openable_load_wait);
    frame(sym::field::field_openable_load_wait);
    EXPECT_EQ(goto_->count(), 2u);
    EXPECT_EQ(get16(kProcess + 0xA8), 4);
    ASSERT_EQ(load.count(), 2u);
    EXPECT_EQ(std::vector<uint32_t>(load.call(1).a, load.call(1).a + 3),
              std::vector<uint32_t>({kProcess, kResource, 0}));
    load.returns(1);
    frame(sym::field::field_openable_load_wait);
    EXPECT_EQ(last_goto(), sym::field::field_openable_setup);
    EXPECT_EQ(get16(kProcess + 0xA8), 0);

    auto& kind_setup = entry(sym::field::field_openable_kind_setups, kKind, kKindRoutine);
    auto& variant_setup = entry(sym::field::field_openable_variant_setups, kVariant, kVariantRoutine);
    auto& kind_update = entry(sym::field::field_openable_kind_updates, kKind, kKindRoutine + 0x200);
    auto& variant_update = entry(sym::field::field_openable_variant_updates, kVariant, kVariantRoutine + 0x200);
    frame(sym::field::field_openable_setup);
    ASSERT_EQ(kind_setup.count(), 1u);
    ASSERT_EQ(variant_setup.count(), 1u);
    EXPECT_EQ(kind_setup.call().a[0], kProcess);
    EXPECT_EQ(variant_setup.call().a[1], kObjects);
    EXPECT_EQ(kind_update.count() + variant_update.count(), 0u);
    EXPECT_EQ(last_goto(), sym::field::field_openable_update);
    const auto& log = call_log();
    const auto kind_at = std::find(log.begin(), log.end(), kKindRoutine);
    EXPECT_LT(kind_at, std::find(log.begin(), log.end(), kVariantRoutine));

    frame(sym::field::field_openable_update);
    frame(sym::field::field_openable_update);
    EXPECT_EQ(kind_update.count(), 2u);
    EXPECT_EQ(variant_update.count(), 2u);
    EXPECT_EQ(variant_update.call().a[1], kObjects);
    EXPECT_EQ(kind_setup.count(), 1u);

    // Option 0x0002 skips the variant's routine but not the kind's.
    put16(kProcess + 0xA8, 2);
    frame(sym::field::field_openable_update);
    EXPECT_EQ(kind_update.count(), 3u);
    EXPECT_EQ(variant_update.count(), 2u);
}

TEST_F(OpenablesTest, SetUpThatMakesTheObjectInertEndsIdle) {
    fake(kKindRoutine).does([](uint8_t* rdram, MipsContext* ctx) {
        const uint32_t p = static_cast<uint32_t>(ctx->r4);
        dirura::mem_w16(rdram, p + 0xA8, dirura::mem_u16(rdram, p + 0xA8) | 1);
    });
    put32(sym::field::field_openable_kind_setups + 4 * kKind, kKindRoutine);
    frame(sym::field::field_openable_setup);
    EXPECT_EQ(last_goto(), sym::field::field_openable_idle);
    // Empty tables: nothing is called and the object goes on to its update.
    put16(kProcess + 0xA8, 0);
    put32(sym::field::field_openable_kind_setups + 4 * kKind, 0);
    frame(sym::field::field_openable_setup);
    EXPECT_EQ(last_goto(), sym::field::field_openable_update);

    const auto before = snapshot();
    frame(sym::field::field_openable_idle);
    expect_only_changed(before, {{static_cast<uint32_t>(ctx()->r29) - 0x100, 0x200}});
}

TEST_F(OpenablesTest, FirstClassCollisionFollowsThePlayerWithinReachAndHeight) {
    place(kPlayerModel, 0.0f, 0.0f, 0.0f);
    putf(kProcess + 0x90, 3.0f);
    putf(kProcess + 0x94, 10.0f);
    putf(kProcess + 0x98, -4.0f);
    struct Case {
        uint32_t model, near;
        float player_y;
        bool on;
    };
    const Case cases[] = {
        {0x80620000, 1, 5.0f, true},   {0x80620000, 1, 49.99f, true}, {0x80620000, 1, 50.0f, false},
        {0x80620000, 1, 4.99f, false}, {0x80620000, 0, 20.0f, false}, {0, 1, 20.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "near " << c.near << " y " << c.player_y << " model " << c.model);
        put32(kProcess + 0x74, c.model);
        near_->returns(c.near);
        putf(kPlayerModel + 8, c.player_y);
        for (uint32_t start : {0x00000001u, 0x00000801u}) {
            put32(kProcess + 0x2C, start);
            frame(sym::field::field_openable_update);
            const uint32_t expected = c.model == 0 ? start : (c.on ? 0x801u : 0x001u);
            EXPECT_EQ(get32(kProcess + 0x2C), expected);
        }
    }
    const auto& n = near_->calls().back();
    EXPECT_EQ(n.f12, 3.0f);
    EXPECT_EQ(n.f14, -4.0f);
    EXPECT_EQ(n.a[2], game::f32_bits(20.0f));
}

TEST_F(OpenablesTest, SecondClassCollisionFollowsThePlayerOrTheCameraOutsideBattle) {
    putf(kProcess + 0x90, 0.0f);
    putf(kProcess + 0x94, 10.0f);
    putf(kProcess + 0x98, 0.0f);
    put32(kProcess + 0x74, 0x80620000);
    auto& update = entry(sym::field::field_openable_b_kind_updates, kKind, kKindRoutine);
    struct Case {
        uint32_t near, battle;
        float player_y, eye_x, eye_y, eye_z;
        bool on;
    };
    const Case cases[] = {
        {1, 0, 49.9f, 100.0f, 10.0f, 0.0f, true},    // the player within 50.0 and the window
        {1, 0, 50.0f, 100.0f, 10.0f, 0.0f, false},   // above the window, the camera far
        {0, 0, 10.0f, 12.0f, 8.0f, 16.0f, true},     // the camera exactly 20.0 away, at its lowest
        {0, 0, 10.0f, 12.0f, 7.99f, 16.0f, false},   // the camera below its window
        {0, 0, 10.0f, 12.0f, 40.0f, 16.0f, false},   // the camera at the top of its window
        {0, 0, 10.0f, 12.0f, 39.9f, 16.01f, false},  // the camera just beyond 20.0
        {1, 1, 10.0f, 0.0f, 10.0f, 0.0f, false},     // in battle even when both are near
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "near " << c.near << " battle " << c.battle << " eye " << c.eye_x << ","
                                        << c.eye_y << "," << c.eye_z);
        near_->returns(c.near);
        battle_->returns(c.battle);
        putf(kPlayerModel + 8, c.player_y);
        putf(kCamera + 0x30, c.eye_x);
        putf(kCamera + 0x34, c.eye_y);
        putf(kCamera + 0x38, c.eye_z);
        for (uint32_t start : {0x00000010u, 0x00000810u}) {
            put32(kProcess + 0x2C, start);
            frame(sym::field::field_openable_b_update);
            EXPECT_EQ(get32(kProcess + 0x2C), c.on ? 0x810u : 0x010u);
        }
    }
    EXPECT_EQ(near_->calls().back().a[2], game::f32_bits(50.0f));
    EXPECT_EQ(update.calls().back().a[1], kObjects);

    put32(kProcess + 0x74, 0);
    near_->returns(1);
    battle_->returns(0);
    put32(kProcess + 0x2C, 0x10);
    frame(sym::field::field_openable_b_update);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x10u);
}

TEST_F(OpenablesTest, SecondClassWaitsForThePlayerBeforeItsSetUp) {
    auto& ready = fake(sym::common::live_is_ready).returns(0);
    auto& setup = entry(sym::field::field_openable_b_kind_setups, kKind, kKindRoutine);
    frame(sym::field::field_openable_b_start);
    frame(sym::field::field_openable_b_start);
    EXPECT_EQ(setup.count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    ready.returns(1);
    frame(sym::field::field_openable_b_start);
    ASSERT_EQ(setup.count(), 1u);
    EXPECT_EQ(setup.call().a[1], kObjects);
    EXPECT_EQ(last_goto(), sym::field::field_openable_b_update);
}

TEST_F(OpenablesTest, EndReleasesOnTheFifthFrameAndDestroysOnceHeld) {
    put16(sym::field::field_openable_resource_ids + 2 * kVariant, kResource);
    auto& release = fake(sym::resource_release).returns(0);
    put16(kProcess + 0xA2, 77);
    frame(sym::field::field_openable_finish);
    EXPECT_EQ(get16(kProcess + 0xA2), 0);
    EXPECT_EQ(last_goto(), sym::field::field_openable_release_wait);
    for (int i = 0; i < 4; i++) frame(sym::field::field_openable_release_wait);
    EXPECT_EQ(release.count(), 0u);
    frame(sym::field::field_openable_release_wait);  // fifth frame: not held yet
    ASSERT_EQ(release.count(), 1u);
    EXPECT_EQ(release.call().a[0], kResource);
    EXPECT_EQ(destroy_->count(), 0u);
    release.returns(1);
    frame(sym::field::field_openable_release_wait);
    EXPECT_EQ(release.count(), 2u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

}  // namespace
