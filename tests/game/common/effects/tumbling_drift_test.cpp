// The tumbling drift: where a piece is placed, how the pieces tumble and
// drift, when one is thrown back and when the effect ends.
#include <gtest/gtest.h>

#include "motion_fixture.h"

namespace {

using motion_test::MotionEffectTest;

class TumblingDriftTest : public MotionEffectTest {
protected:
    void SetUp() override {
        MotionEffectTest::SetUp();
        putd(sym::common::effect_drift_centre_x, 50.0);
        putd(sym::common::effect_drift_centre_z, 40.0);
        putf(sym::common::effect_drift_still_distance, 1.0f);
        putd(sym::common::effect_drift_step, 0.25);
        putf(kEffect + 0x60, 2.0f);
        putf(kEffect + 0x6C, 1.0f);
        putf(kEffect + 0x70, 2.0f);
        putf(kEffect + 0x74, 3.0f);
        put16(kEffect + 0x90, 2);
    }

    void put_xz(uint32_t i, float x, float z) {
        putf(slot(i) + 0x04, x);
        putf(slot(i) + 0x0C, z);
    }
};

TEST_F(TumblingDriftTest, PlaceDrawsSpotOrientationAndSizeInOrder) {
    script_ = {57, 30, 80, 0x1000, 0x0123, 0x1FFF, 25};
    call(sym::common::effect_tumble_place, {kEffect, slot(0)});
    ASSERT_EQ(random_->count(), 7u);
    const uint32_t ranges[] = {200, 100, 100, 0x2000, 0x2000, 0x2000, 50};
    for (uint32_t k = 0; k < 7; k++) EXPECT_EQ(random_->call(k).a[0], ranges[k]) << k;
    EXPECT_EQ(getf(slot(0) + 0x08), static_cast<float>(2.0 + 5.7));
    EXPECT_EQ(getf(slot(0) + 0x04), -1.0f);  // centre offset 50 of 30: 2.0 to the left
    EXPECT_EQ(getf(slot(0) + 0x0C), 7.0f);   // centre offset 40 of 80: 4.0 further
    EXPECT_EQ(get16(slot(0) + 0x10), 0x1000);
    EXPECT_EQ(get16(slot(0) + 0x12), 0x0123);
    EXPECT_EQ(get16(slot(0) + 0x14), 0x1FFF);
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(0) + 0x18 + 4 * k), 1.5f) << k;  // 75% of 2.0
}

TEST_F(TumblingDriftTest, InitPlacesEveryPieceOrStopsWithoutObjects) {
    put8(kEffect + 0x94, 3);
    call(sym::common::effect_drift_init, {kEffect, kList});
    EXPECT_EQ(random_->count(), 21u);
    EXPECT_EQ(last_goto(), sym::common::effect_drift_main);
    // Every piece got its size from the last draw (0: half the scale).
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(slot(i) + 0x18), 1.0f) << i;

    fail_ = true;
    call(sym::common::effect_drift_init, {kEffect, kList});
    EXPECT_EQ(random_->count(), 21u);
    EXPECT_EQ(goto_->count(), 1u);
}

TEST_F(TumblingDriftTest, PiecesTumbleAroundTheirPivotIndices) {
    // n = 5: pivots n / 3 = 1, n / 2 = 2, n >> 2 = 1.
    put8(kEffect + 0x94, 5);
    make_objects();
    for (uint32_t i = 0; i < 5; i++) {
        put_xz(i, 1.0f, 3.0f + 1.0f);  // one unit along +z: drifts, never re-placed
        for (uint32_t k = 0; k < 3; k++) put16(slot(i) + 0x10 + 2 * k, 0x0010);
    }
    call(sym::common::effect_drift_main, {kEffect, kList});
    const uint16_t want[5][3] = {{0x0000, 0x1FF0, 0x0000},
                                 {0x0010, 0x0000, 0x0010},
                                 {0x0020, 0x0010, 0x0020},
                                 {0x0030, 0x0020, 0x0030},
                                 {0x0040, 0x0030, 0x0040}};
    for (uint32_t i = 0; i < 5; i++) {
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(get16(slot(i) + 0x10 + 2 * k), want[i][k]) << i << " " << k;
    }
    EXPECT_EQ(random_->count(), 0u);

    // A single piece never turns.
    put8(kEffect + 0x94, 1);
    call(sym::common::effect_drift_main, {kEffect, kList});
    EXPECT_EQ(get16(slot(0) + 0x10), 0x0000);
    EXPECT_EQ(get16(slot(0) + 0x12), 0x1FF0);
}

TEST_F(TumblingDriftTest, PiecesDriftOutwardUntilBeyondTheRadius) {
    struct Case {
        const char* what;
        float x, z;            // before
        float want_x, want_z;  // after (when not re-placed)
        bool replaced;
    };
    const Case cases[] = {
        {"3-4-5 triangle", 1.0f + 3.0f, 3.0f - 4.0f, static_cast<float>(static_cast<double>(0.6f) * 0.25 + 4.0),
         static_cast<float>(static_cast<double>(-0.8f) * 0.25 - 1.0), false},
        {"exactly at the radius", 1.0f, 3.0f + 50.0f, 1.0f, 53.25f, false},
        {"just beyond it", 1.0f, 53.0001f, 0, 0, true},
        {"at the centre", 1.0f, 3.0f, 1.0f, 3.0f, false},
    };
    put8(kEffect + 0x94, 1);
    make_objects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_xz(0, c.x, c.z);
        putf(slot(0) + 0x08, 7.5f);
        put16(kEffect + 0x92, 0);
        const size_t draws = random_->count();
        script_ = {0, 50, 50, 0, 0, 0, 0};
        call(sym::common::effect_drift_main, {kEffect, kList});
        EXPECT_EQ(random_->count(), draws + (c.replaced ? 7u : 0u));
        if (c.replaced) {
            EXPECT_EQ(getf(slot(0) + 0x04), 1.0f);
            EXPECT_EQ(getf(slot(0) + 0x0C), 3.0f + 1.0f);
            EXPECT_EQ(getf(slot(0) + 0x08), 2.0f);
        } else {
            EXPECT_EQ(getf(slot(0) + 0x04), c.want_x);
            EXPECT_EQ(getf(slot(0) + 0x0C), c.want_z);
            EXPECT_EQ(getf(slot(0) + 0x08), 7.5f);
        }
    }
}

TEST_F(TumblingDriftTest, EndsAfterItsDurationOrWhenTheOwnerAsks) {
    put8(kEffect + 0x94, 2);
    make_objects();
    put_xz(0, 1.0f, 4.0f);
    put_xz(1, 1.0f, 4.0f);
    EXPECT_EQ(frames_until_end(sym::common::effect_drift_main), 4u);  // elapsed 0, 1, 2 drawn
    ASSERT_EQ(finish_->count(), 1u);
    EXPECT_EQ(finish_->call().a[1], kList);

    put16(kEffect + 0x92, 0);
    put16(kOwner + 0x4C, 0x8000);
    EXPECT_EQ(frames_until_end(sym::common::effect_drift_main), 1u);
    EXPECT_EQ(finish_->count(), 2u);
}

}  // namespace
