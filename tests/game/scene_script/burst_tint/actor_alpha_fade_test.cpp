// Actor fades: the start's material lists, flags and alpha on the model's
// visible parts and its timer; the steps' alpha along the timer, the hidden
// part 2, and the end of the fade.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"
#include "testkit/wide_arith.h"

namespace {

namespace ss = sym::scene_script;
using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kActor = 0x80600000, kModel = 0x80600200, kParts = 0x80600300;
constexpr uint32_t kObjects = 0x80610000, kRecords = 0x80620000;
constexpr uint32_t kList = sym::process_object_list;
constexpr uint32_t kKey = 0x00C0FFEE;
constexpr uint32_t kOldMaterial = 0x11112222;

class ActorFadeTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        start_ = &fake(ss::scene_timer_start);
        stop_ = &fake(ss::scene_timer_stop);
        at_least_ = &fake(ss::scene_timer_elapsed_at_least).does([this](uint8_t*, MipsContext* c) { c->r2 = over; });
        fake(ss::scene_timer_elapsed_us).does([this](uint8_t*, MipsContext* c) { testkit::ret64(c, elapsed); });
        fake(sym::u64_to_double).does(testkit::u64_to_double_model);
        putd(ss::actor_fade_time_unit, 1000000.0);  // durations in seconds
        put32(kActor + 0x5C, kModel);
        put32(kModel + 0x04, kParts);
    }
    // A model of n listed parts; entry words as given; part i's draw flags.
    void model(const std::vector<int32_t>& entries, const std::vector<uint32_t>& flags) {
        put16(kModel + 0x0C, static_cast<uint16_t>(entries.size()));
        for (uint32_t i = 0; i < entries.size(); i++) {
            put32(kParts + 4 * i, static_cast<uint32_t>(entries[i]));
            put32(kList + 4 * i, kObjects + 0x40 * i);
            put32(kObjects + 0x40 * i + 0x2C, record(i));
            put32(record(i) + 0x24, flags[i]);
            put32(record(i) + 0x30, kOldMaterial);
            put8(record(i) + 0x4B, 0x77);
        }
    }
    static constexpr uint32_t record(uint32_t i) { return kRecords + 0x100 * i; }
    void fade_start(float duration, uint32_t from, uint32_t to, uint32_t hide2, uint32_t a, uint32_t b) {
        call(ss::scene_actor_fade_start, {kActor, kKey, f32_bits(duration), from, to, hide2, a, b});
    }
    uint32_t step() { return call(ss::scene_actor_fade_step, {kActor}); }

    uint32_t over = 0;
    uint64_t elapsed = 0;
    testkit::Fake *start_ = nullptr, *stop_ = nullptr, *at_least_ = nullptr;
};

TEST_F(ActorFadeTest, StartMakesTheVisiblePartsTranslucentAndStartsTheTimer) {
    model({0, 5, -1, 7}, {0x15, 0x15, 0x15, 0x1002});
    fade_start(2.0f, 0x140, 0x3FF, 1, 0, 0);
    // Part 0 and the part with a negative entry keep everything.
    for (uint32_t i : {0u, 2u}) {
        EXPECT_EQ(get32(record(i) + 0x24), 0x15u);
        EXPECT_EQ(get32(record(i) + 0x30), kOldMaterial);
        EXPECT_EQ(get8(record(i) + 0x4B), 0x77u);
    }
    EXPECT_EQ(get32(record(1) + 0x24), 0x115u);
    EXPECT_EQ(get32(record(1) + 0x30), ss::actor_fade_materials_21 | 0x40000000u);
    EXPECT_EQ(get8(record(1) + 0x4B), 0x40u);
    EXPECT_EQ(get32(record(3) + 0x24), 0x1102u);
    EXPECT_EQ(get32(record(3) + 0x30), ss::actor_fade_materials | 0x40000000u);
    EXPECT_EQ(get8(record(3) + 0x4B), 0x40u);
    EXPECT_EQ(get32(kActor + 0x90), kKey);
    EXPECT_EQ(getf(kActor + 0x94), 2.0f);
    EXPECT_EQ(getf(kActor + 0x98), 64.0f);
    EXPECT_EQ(getf(kActor + 0x9C), 255.0f);
    EXPECT_EQ(get32(kActor + 0xA0), 1u);
    ASSERT_EQ(start_->count(), 1u);
    EXPECT_EQ(start_->call().a[0], 4u);
    EXPECT_EQ(start_->call().a[1], kKey);
}

TEST_F(ActorFadeTest, TheSelectorsAndTheDrawKindChooseTheMaterialList) {
    const struct {
        uint32_t a, b, kind, list;
    } cases[] = {
        {0, 0, 21, ss::actor_fade_materials_21},       {1, 0, 21, ss::actor_fade_materials_21_a},
        {1, 1, 21, ss::actor_fade_materials_21_ab},    {0, 1, 21, ss::actor_fade_materials_21},
        {0, 0, 22, ss::actor_fade_materials},          {5, 0, 0, ss::actor_fade_materials_a},
        {1, 9, 0x315, ss::actor_fade_materials_21_ab}, {1, 1, 0, ss::actor_fade_materials_ab},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        model({0, 0}, {0, c.kind});
        fade_start(1.0f, 0, 255, 0, c.a, c.b);
        EXPECT_EQ(get32(record(1) + 0x30), c.list | 0x40000000u) << c.a << c.b << " kind " << c.kind;
    }
}

TEST_F(ActorFadeTest, StepsMoveTheAlphaAlongTheTimer) {
    const struct {
        uint32_t from, to;
        uint64_t us;
        uint8_t alpha;
    } cases[] = {
        {0, 255, 0, 0},          {0, 255, 1000000, 127},  // half of 2 seconds: trunc(127.5)
        {0, 255, 1999999, 254},  {255, 0, 1900000, 12},   // falling: 255 - 0.95 × 255
        {100, 100, 500000, 100}, {10, 20, 3000000, 25},   // past the end before the timer says so
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        model({0, 0, -1, 0}, {0, 0, 0, 0});
        fade_start(2.0f, c.from, c.to, 0, 0, 0);
        elapsed = c.us;
        EXPECT_EQ(step(), 0u);
        EXPECT_EQ(get8(record(1) + 0x4B), c.alpha) << c.us;
        EXPECT_EQ(get8(record(3) + 0x4B), c.alpha) << c.us;
        EXPECT_EQ(get8(record(2) + 0x4B), 0x77u);
        EXPECT_EQ(get8(record(0) + 0x4B), 0x77u);
        ASSERT_EQ(at_least_->count(), 1u);
        EXPECT_EQ(at_least_->call().a[0], 4u);
        EXPECT_EQ(at_least_->call().a[1], kKey);
        EXPECT_EQ(bits_f32(at_least_->call().a[2]), 2.0f);
        EXPECT_EQ(stop_->count(), 0u);
    }
}

TEST_F(ActorFadeTest, TheEndStopsTheTimerAndKeepsTheLastAlpha) {
    model({0, 0, 0}, {0, 0, 0});
    fade_start(2.0f, 255, 0, 0, 0, 0);
    elapsed = 1900000;
    ASSERT_EQ(step(), 0u);
    over = 1;
    elapsed = 2500000;
    EXPECT_EQ(step(), 1u);
    ASSERT_EQ(stop_->count(), 1u);
    EXPECT_EQ(stop_->call().a[0], 4u);
    EXPECT_EQ(stop_->call().a[1], kKey);
    EXPECT_EQ(get8(record(1) + 0x4B), 12u);
    EXPECT_EQ(get8(record(2) + 0x4B), 12u);
}

TEST_F(ActorFadeTest, PartTwoStaysHiddenAndAOnePartModelIsLeftAlone) {
    model({0, 0, 0, 0}, {0, 0, 0, 0});
    fade_start(2.0f, 0, 255, 1, 0, 0);
    elapsed = 1000000;
    step();
    EXPECT_EQ(get8(record(1) + 0x4B), 127u);
    EXPECT_EQ(get8(record(2) + 0x4B), 0u);
    EXPECT_EQ(get8(record(3) + 0x4B), 127u);

    // One part: the start changes only the fade's own fields; the steps only
    // hide the object listed third.
    TearDown();
    SetUp();
    model({0, 0, 0}, {0, 0, 0});
    put16(kModel + 0x0C, 1);
    auto before = snapshot();
    fade_start(2.0f, 0, 255, 1, 0, 0);
    expect_only_changed(before, {{kActor + 0x90, kActor + 0xA4}});
    elapsed = 1000000;
    before = snapshot();
    EXPECT_EQ(step(), 0u);
    expect_only_changed(before, {{record(2) + 0x4B, record(2) + 0x4C}});
    EXPECT_EQ(get8(record(2) + 0x4B), 0u);
}

}  // namespace
