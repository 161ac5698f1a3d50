// Cutting to a slot of the camera block and releasing the camera.
#include "camera_shot_fixture.h"

namespace camera_shot_test {
namespace {

class SlotTest : public CameraShotTest {
protected:
    void SetUp() override {
        CameraShotTest::SetUp();
        putd(sym::camera_slot_min_distance, 1.0);
        putd(sym::camera_slot_fov_limit, 180.0);
        putf(kFov, 30.0f);
    }
};

TEST_F(SlotTest, PositionNeedsEyeAndLookAtApart) {
    struct Case {
        V3 at;
        uint32_t result;
    };
    const Case cases[] = {{{3.0f, 4.0f, 0.0f}, 0},
                          {{0.0f, 1.0f, 0.0f}, 0},
                          {{0.0f, 0.5f, 0.0f}, 0xFFFFFFFF},
                          {{0.0f, 0.0f, 0.0f}, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.y);
        set_view({9.0f, 9.0f, 9.0f}, {8.0f, 8.0f, 8.0f});
        set_slot(2, {0.0f, 0.0f, 0.0f}, c.at, 40.0f, -1);
        EXPECT_EQ(call(sym::camera_apply_slot_position, {0x302}), c.result);  // the low byte is the slot
        const bool applied = c.result == 0;
        expect_near3(get3(kEye), applied ? V3{0.0f, 0.0f, 0.0f} : V3{9.0f, 9.0f, 9.0f}, 0.0f);
        expect_near3(get3(kAt), applied ? c.at : V3{8.0f, 8.0f, 8.0f}, 0.0f);
    }
}

TEST_F(SlotTest, FieldOfViewWithinItsRange) {
    struct Case {
        float fov;
        uint32_t result;
    };
    const Case cases[] = {{45.0f, 0}, {179.5f, 0}, {180.0f, 0xFFFFFFFF}, {0.0f, 0xFFFFFFFF}, {-5.0f, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        putf(kFov, 30.0f);
        set_slot(1, {}, {}, c.fov, -1);
        EXPECT_EQ(call(sym::camera_apply_slot_fov, {1}), c.result);
        EXPECT_EQ(getf(kFov), c.result == 0 ? c.fov : 30.0f);
    }
}

TEST_F(SlotTest, CutCarriesTheRollOverOrTakesTheSlots) {
    struct Case {
        int16_t slot_roll, want;
    };
    const Case cases[] = {{-1, 0x100}, {0x300, 0x300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot_roll);
        // Looking along +x with a roll of 0x100; the slot looks along +z.
        set_view({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
        set_up(0, 0, 0x100);
        set_slot(1, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, 50.0f, c.slot_roll);
        call(sym::camera_apply_slot, {1});
        expect_near3(get3(kAt), {0.0f, 0.0f, 10.0f}, 0.0f);
        EXPECT_EQ(getf(kFov), 50.0f);
        EXPECT_EQ(present_roll(), c.want);
    }
}

TEST_F(SlotTest, RefusedPositionStillTakesShakeFieldOfViewAndRoll) {
    set_view({1.0f, 2.0f, 3.0f}, {11.0f, 2.0f, 3.0f});
    set_up(0, 0, 0);
    putf(kShake, 0.5f);
    set_slot(0, {5.0f, 5.0f, 5.0f}, {5.0f, 5.0f, 5.0f}, 60.0f, 0x200);
    call(sym::camera_apply_slot, {0});
    // The shake stays in the heights; the cut does not remember it.
    expect_near3(get3(kEye), {1.0f, 2.5f, 3.0f}, 0.0f);
    expect_near3(get3(kAt), {11.0f, 2.5f, 3.0f}, 0.0f);
    EXPECT_EQ(getf(kShake), 0.0f);
    EXPECT_EQ(getf(kFov), 60.0f);
    EXPECT_EQ(present_roll(), 0x200);
}

TEST_F(SlotTest, ReleaseFreesTheCameraAndTakesTheYawUnlessAZoneIsRecorded) {
    for (uint32_t zone_byte : {0u, 1u, 2u, 3u}) {  // 3: no zone byte set
        SCOPED_TRACE(zone_byte);
        put8(kShotActive, 1);
        put8(kShotMode, 2);
        put32(kShotOwner, 0x80400000);
        put8(kShotLatched, 1);
        for (uint32_t k = 0; k < 3; k++) put8(kZoneBytes + k, k == zone_byte ? 7 : 0);
        put16(kControlYaw, 0x1234);
        set_view({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f});
        call(sym::camera_shot_release);
        EXPECT_EQ(get8(kShotActive), 0);
        EXPECT_EQ(get8(kShotMode), 0);
        EXPECT_EQ(get32(kShotOwner), 0u);
        EXPECT_EQ(get8(kShotLatched), 1);  // a latched move is ended by its owner
        EXPECT_EQ(get16(kControlYaw), zone_byte == 3 ? 0x1800 : 0x1234);
    }
}

}  // namespace
}  // namespace camera_shot_test
