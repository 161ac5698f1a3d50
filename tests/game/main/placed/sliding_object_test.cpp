// The flag-driven sliding object: its set-up from the spawn record, and its
// slides out and back frame by frame as the flag is set and cleared.
#include <gtest/gtest.h>

#include "placed_fixture.h"

namespace placed_test {
namespace {

constexpr uint16_t kFlag = 321;

class SlidingObjectTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        create_ = &fake(sym::object_create_forward);
        list_ = &fake(sym::process_list_objects);
        place_ = &fake(sym::object_place_from_spawn_record).does([](uint8_t* r, MipsContext*) {
            dirura::mem_wf32(r, slot(0) + 0x04, 10.0f);
            dirura::mem_wf32(r, slot(0) + 0x08, 2.0f);
            dirura::mem_wf32(r, slot(0) + 0x0C, -4.0f);
        });
        priority_ = &fake(sym::object_set_priority);
        entry_ = &fake(sym::object_set_model_entry_of_kind);
        put_bytes(kSpawn + 0x10, {7, 2, 0x05});
        put16(kSpawn + 0x14, kFlag);
    }

    float x() const { return getf(slot(0) + 0x04); }
    float z() const { return getf(slot(0) + 0x0C); }

    testkit::Fake *create_, *list_, *place_, *priority_, *entry_;
};

TEST_F(SlidingObjectTest, BuildsItsObjectAtTheSpawnPositionAndWaitsForTheFlag) {
    put_bytes(sym::game_state + 0xF32, {0x11, 0x22, 0x33, 0x44});
    put32(slot(0) + 0x24, 0xFFFF);
    start(sym::flag_slider_init);
    frames();

    ASSERT_EQ(create_->count(), 1u);
    EXPECT_EQ(create_->call().a[0], kProcess);
    EXPECT_EQ(create_->call().a[1], sym::spawn_slot_object_descriptor);
    EXPECT_EQ(list_->count(), 1u);
    EXPECT_EQ(place_->call().a[1], 0u);
    EXPECT_EQ(priority_->call().a[0], object(0));
    EXPECT_EQ(priority_->call().a[1], 0x80000C00u);
    EXPECT_EQ(get32(slot(0) + 0x30), sym::tinted_slot_display_list);
    EXPECT_EQ(get32(slot(0) + 0x24), 0x400u);
    EXPECT_EQ(get32(slot(0) + 0x4C), 0x11223344u);
    ASSERT_EQ(entry_->count(), 1u);
    EXPECT_EQ(entry_->call().a[1], 0u);
    EXPECT_EQ(entry_->call().a[2], 7u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(slot(0) + 0x18 + 4 * i), 1.0f);
    EXPECT_EQ(handler(), sym::flag_slider_wait_set);

    // Without the flag it waits; the flag set, the slide starts one frame on.
    frames(3);
    EXPECT_EQ(handler(), sym::flag_slider_wait_set);
    EXPECT_EQ(flag_->call().a[0], kFlag);
    flags_.insert(kFlag);
    frames();
    EXPECT_EQ(handler(), sym::flag_slider_move_out);
    EXPECT_EQ(get16(kProcess + 0x90), 2);
    EXPECT_EQ(x(), 10.0f);
}

TEST_F(SlidingObjectTest, SlidesOutForTravelPlusOneFramesAndBackWhenTheFlagClears) {
    struct Case {
        uint8_t travel, step;
        int16_t yaw;
        float dx, dz;  // per frame, outward
    };
    const Case cases[] = {
        {2, 0x05, 0, 0.5f, 0.0f},        // along the facing
        {2, 0x85, 0, -0.5f, 0.0f},       // against it
        {0, 0x0A, 0x800, 0.0f, -1.0f},   // a quarter turn: along -z, one step
        {3, 0x80, 0x400, 0.0f, 0.0f},    // no distance: the states run, nothing moves
        {1, 0x14, 0x1000, -2.0f, 0.0f},  // half a turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.travel) << " " << int(c.step) << " " << c.yaw);
        put8(kSpawn + 0x11, c.travel);
        put8(kSpawn + 0x12, c.step);
        putf(slot(0) + 0x04, 10.0f);
        putf(slot(0) + 0x08, 2.0f);
        putf(slot(0) + 0x0C, -4.0f);
        put16(slot(0) + 0x12, static_cast<uint16_t>(c.yaw));
        flags_ = {kFlag};
        start(sym::flag_slider_wait_set);
        frames();
        for (int i = 1; i <= c.travel + 1; i++) {
            EXPECT_EQ(handler(), sym::flag_slider_move_out);
            frames();
            EXPECT_FLOAT_EQ(x(), 10.0f + c.dx * i);
            EXPECT_FLOAT_EQ(z(), -4.0f + c.dz * i) << i;
        }
        EXPECT_EQ(handler(), sym::flag_slider_wait_clear);
        EXPECT_EQ(get16(kProcess + 0x90), 0xFFFF);
        EXPECT_EQ(getf(slot(0) + 0x08), 2.0f);

        frames(2);  // the flag still set: it stays out
        EXPECT_EQ(handler(), sym::flag_slider_wait_clear);
        flags_.clear();
        frames();
        EXPECT_EQ(handler(), sym::flag_slider_move_back);
        frames(c.travel + 1);
        EXPECT_EQ(handler(), sym::flag_slider_wait_set);
        EXPECT_NEAR(x(), 10.0f, 1e-5);
        EXPECT_NEAR(z(), -4.0f, 1e-5);
    }
}

TEST_F(SlidingObjectTest, ASlideRunsToItsEndWhenTheFlagChangesMidway) {
    put8(kSpawn + 0x11, 4);
    flags_ = {kFlag};
    start(sym::flag_slider_wait_set);
    frames(2);
    flags_.clear();
    const size_t tests = flag_->count();
    frames(4);
    EXPECT_EQ(flag_->count(), tests);  // no flag test while moving
    EXPECT_EQ(handler(), sym::flag_slider_wait_clear);
    EXPECT_FLOAT_EQ(x(), 2.5f);  // five steps of 0.5
    frames();                    // the flag is clear: back at once
    EXPECT_EQ(handler(), sym::flag_slider_move_back);
}

}  // namespace
}  // namespace placed_test
