// The motion timer (its marker, its named timer and the offset K x t x t) and
// the follower sprite (spawn, set-up, riding on another object, the texture
// cycle and its end below height 0).
#include <gtest/gtest.h>

#include <vector>

#include "effect_fixture.h"
#include "testkit/wide_arith.h"

namespace {

using namespace effect_test;
namespace ss = sym::scene_script;

constexpr uint32_t kOwner = 0x80610000, kFollowed = 0x80611000, kFollowedSlot = 0x80611100;
constexpr uint32_t kOut = 0x80612000;

class MotionTimerTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        start_ = &fake(ss::scene_timer_start);
        stop_ = &fake(ss::scene_timer_stop);
        elapsed_ =
            &fake(ss::scene_timer_elapsed_us).does([this](uint8_t*, MipsContext* c) { testkit::ret64(c, elapsed); });
        to_double_ = &fake(sym::u64_to_double).does(testkit::u64_to_double_model);
        at_least_ = &fake(ss::scene_timer_elapsed_at_least).returns(0);
        putd(ss::scene_motion_time_divisor, 1000000.0);
        putf(ss::scene_motion_factor, 4.9f);
    }

    uint64_t elapsed = 0;
    testkit::Fake* start_ = nullptr;
    testkit::Fake* stop_ = nullptr;
    testkit::Fake* elapsed_ = nullptr;
    testkit::Fake* to_double_ = nullptr;
    testkit::Fake* at_least_ = nullptr;
};

TEST_F(MotionTimerTest, StartAndStopRunTheNamedTimerAndTheMarker) {
    call(ss::scene_motion_timer_start);
    ASSERT_EQ(start_->count(), 1u);
    EXPECT_EQ(start_->call().a[0], 3u);
    EXPECT_EQ(start_->call().a[1], 8000u);
    EXPECT_EQ(get32(ss::scene_motion_timer_mark), 0xFC84u);
    EXPECT_EQ(call(ss::scene_motion_timer_running), 1u);

    call(ss::scene_motion_timer_stop);
    ASSERT_EQ(stop_->count(), 1u);
    EXPECT_EQ(stop_->call().a[0], 3u);
    EXPECT_EQ(stop_->call().a[1], 8000u);
    EXPECT_EQ(get32(ss::scene_motion_timer_mark), 0u);
    EXPECT_EQ(call(ss::scene_motion_timer_running), 0u);
}

TEST_F(MotionTimerTest, RunningOnlyForTheExactMarker) {
    const struct {
        uint32_t mark, running;
    } cases[] = {{0xFC84, 1}, {0, 0}, {0xFC85, 0}, {0x1FC84, 0}, {0xFFFFFC84, 0}, {0xFC840000, 0}};
    for (const auto& c : cases) {
        put32(ss::scene_motion_timer_mark, c.mark);
        EXPECT_EQ(call(ss::scene_motion_timer_running), c.running) << std::hex << c.mark;
    }
}

TEST_F(MotionTimerTest, OffsetIsKTimesTheSquaredTime) {
    const struct {
        uint64_t elapsed;
        uint32_t done;
    } cases[] = {
        {2500000, 0},         // 2.5 s
        {0, 0},               // t = 0 writes 0.0
        {0x100000000ull, 1},  // the high word counts: 4294.967296 s
        {5000000, 1},         // what the five-second test says is passed on
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        elapsed = c.elapsed;
        at_least_->returns(c.done);
        putf(kOut, 123.0f);
        EXPECT_EQ(call(ss::scene_motion_offset, {kOut}), c.done);
        const float t = static_cast<float>(static_cast<double>(c.elapsed) / 1000000.0);
        EXPECT_EQ(getf(ss::scene_motion_time), t);
        EXPECT_EQ(getf(kOut), t * (t * 4.9f));
        ASSERT_EQ(elapsed_->count(), 1u);
        EXPECT_EQ(elapsed_->call().a[0], 3u);
        EXPECT_EQ(elapsed_->call().a[1], 8000u);
        ASSERT_EQ(at_least_->count(), 1u);
        EXPECT_EQ(at_least_->call().a[0], 3u);
        EXPECT_EQ(at_least_->call().a[1], 8000u);
        EXPECT_EQ(at_least_->call().a[2], game::f32_bits(5.0f));
    }
    EXPECT_EQ(getf(ss::scene_motion_time), 5.0f);
    EXPECT_EQ(getf(kOut), 5.0f * (5.0f * 4.9f));
}

class FollowerTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        put32(sym::script_library::scene_channel3_owner_process, kOwner);
        child_ = &fake(sym::process_create_child).returns(kProcess);
        for (uint32_t i = 0; i < 3; i++) put32(ss::fx_follower_frames + 4 * i, 40 + i);
        put32(kFollowed + 0x30, kFollowedSlot);
        putf(kFollowedSlot + 0x04, 100.0f);
        putf(kFollowedSlot + 0x08, 12.0f);
        putf(kFollowedSlot + 0x0C, -50.0f);
    }

    // Spawns with offsets (5, -10, -128), colours 1..4 and 0xF1..0xF4,
    // material 0x80123450 and the spare u16 0x1234.
    uint32_t spawn() {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kFollowed).a(1, 5).a(2, static_cast<uint32_t>(-10)).a(3, static_cast<uint32_t>(-128));
        for (uint32_t i = 0; i < 4; i++) {
            c.stack(4 + i, 1 + i);
            c.stack(8 + i, 0xF1 + i);
        }
        c.stack(12, 0x80123450).stack(13, 0x1234);
        return c.call(ss::fx_follower_spawn).v0();
    }

    // The set-up state has run: the object is listed first.
    void set_up() {
        spawn();
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
    }

    testkit::Fake* child_ = nullptr;
};

TEST_F(FollowerTest, SpawnFillsTheWorkAreaUnderTheChannel3Owner) {
    put16(kProcess + 0x9C, 7);
    EXPECT_EQ(spawn(), 1u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kOwner);
    EXPECT_EQ(child_->call().a[1], ss::fx_follower_descriptor);
    EXPECT_EQ(get_bytes(kProcess + 0x90, 3), (std::vector<uint8_t>{5, 0xF6, 0x80}));
    EXPECT_EQ(get32(kProcess + 0x94), 0x01020304u);
    EXPECT_EQ(get32(kProcess + 0x98), 0x80123450u);
    EXPECT_EQ(get16(kProcess + 0x9C), 0u);
    EXPECT_EQ(get16(kProcess + 0xA0), 0x1234u);
    EXPECT_EQ(get32(kProcess + 0xA4), 0xF1F2F3F4u);
    EXPECT_EQ(get32(kProcess + 0xA8), kFollowed);
}

TEST_F(FollowerTest, SpawnWithTheProcessPoolEmptyAnswers0AndWritesNothing) {
    child_->returns(0);
    const auto before = snapshot();
    EXPECT_EQ(spawn(), 0u);
    expect_only_changed(before, {});
}

TEST_F(FollowerTest, SetupFillsTheSlotFromTheWorkArea) {
    spawn();
    turn(ss::fx_follower_setup);
    ASSERT_EQ(create_->count(), 1u);
    EXPECT_EQ(create_->call().a[0], kProcess);
    EXPECT_EQ(create_->call().a[1], sym::script_library::fx_sprite_object_descriptor);
    ASSERT_EQ(entry_->count(), 1u);
    EXPECT_EQ(entry_->call().a[0], kProcess);
    EXPECT_EQ(entry_->call().a[1], 0u);
    EXPECT_EQ(entry_->call().a[2], 167u);
    EXPECT_EQ(entry_->call().a[3], 0u);
    expect_texture(732, 0);
    EXPECT_EQ(getf(kSlot + 0x04), 5.0f);
    EXPECT_EQ(getf(kSlot + 0x08), -10.0f);
    EXPECT_EQ(getf(kSlot + 0x0C), -128.0f);
    EXPECT_EQ(get16(kSlot + 0x12), 0u);
    EXPECT_EQ(get32(kSlot + 0x48), 0x01020304u);
    EXPECT_EQ(get32(kSlot + 0x4C), 0xF1F2F3F4u);
    EXPECT_EQ(get32(kSlot + 0x24), kTypeFlags | 0x300u);
    EXPECT_EQ(getf(kSlot + 0x18), 0.5f);
    EXPECT_EQ(getf(kSlot + 0x1C), 2.0f);
    EXPECT_EQ(getf(kSlot + 0x20), 1.0f);
    EXPECT_EQ(get32(kSlot + 0x30), 0xC0123450u);
    expect_goto(ss::fx_follower_update);
}

TEST_F(FollowerTest, SetupWithNoDisplayObjectFreeTriesAgain) {
    spawn();
    expect_retry_when_pool_empty(ss::fx_follower_setup, ss::fx_follower_update);
}

TEST_F(FollowerTest, RidesOnTheFollowedObjectAndCyclesThreeTextures) {
    set_up();
    const uint32_t expected[] = {40, 41, 42, 40, 40, 41, 42, 40};
    for (uint32_t run = 0; run < 8; run++) {
        putf(kFollowedSlot + 0x04, 100.0f + run);
        turn(ss::fx_follower_update);
        expect_texture(732, expected[run], run);
        EXPECT_EQ(getf(kSlot + 0x04), 105.0f + run);
        EXPECT_EQ(getf(kSlot + 0x08), 2.0f);
        EXPECT_EQ(getf(kSlot + 0x0C), -178.0f);
        EXPECT_EQ(get16(kProcess + 0x9C), (run + 1) & 3u);
    }
    EXPECT_EQ(destroy_->count(), 0u);
}

TEST_F(FollowerTest, EndsInTheRunItsHeightFallsBelow0) {
    const struct {
        float followed_y;
        float height;
        bool ends;
    } cases[] = {{12.0f, 2.0f, false}, {10.0f, 0.0f, false}, {9.999f, 9.999f - 10.0f, true}, {-3.0f, -13.0f, true}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        set_up();
        putf(kFollowedSlot + 0x08, c.followed_y);
        turn(ss::fx_follower_update);
        EXPECT_EQ(getf(kSlot + 0x08), c.height);
        if (c.ends) {
            ASSERT_EQ(destroy_->count(), 1u) << c.followed_y;
            EXPECT_EQ(destroy_->call().a[0], kProcess);
        } else {
            EXPECT_EQ(destroy_->count(), 0u) << c.followed_y;
            EXPECT_EQ(get16(kProcess + 0x9C), 1u);
        }
    }
}

}  // namespace
