// The view mirror: its creation with the first copy of the camera's view
// record, the owner's per-frame copy into the object of slot 6, and what
// happens without a mirror object.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

class ViewMirrorTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kOwner = 0x80300000, kDescriptor = 0x80301000;
    static constexpr uint32_t kCamera = 0x80310000, kCameraView = 0x80310100;
    static constexpr uint32_t kMirror = 0x80320000, kMirrorView = 0x80320100;
    static constexpr uint32_t kSlot6 = gs(0x258) + 4 * 6;
    static constexpr uint32_t kRecordSize = 0xB8;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xE8), kCamera);
        put32(kCamera + 0x2C, kCameraView);
        put32(kMirror + 0x2C, kMirrorView);
        // Every byte of the camera's record differs from the mirror's.
        for (uint32_t i = 0; i < kRecordSize; i++) {
            put8(kCameraView + i, static_cast<uint8_t>(0x40 + i));
            put8(kMirrorView + i, 0xEE);
        }
        create_ = &fake(sym::object_create).returns(kMirror);
        goto_ = &fake(sym::process_goto);
    }

    // The mirror's record holds the camera's bytes +0x00..+0x5B except the
    // halfword +0x1A; the rest of the record is untouched.
    void expect_mirrored() {
        for (uint32_t i = 0; i < kRecordSize; i++) {
            SCOPED_TRACE(i);
            const bool copied = i < 0x5C && i != 0x1A && i != 0x1B;
            EXPECT_EQ(get8(kMirrorView + i), copied ? get8(kCameraView + i) : 0xEE);
        }
    }

    testkit::Fake *create_ = nullptr, *goto_ = nullptr;
};

TEST_F(ViewMirrorTest, CreateMakesTheObjectHandsTheOwnerTheUpdateAndCopiesTheCamera) {
    const auto before = snapshot();
    EXPECT_EQ(call(sym::view_mirror_create, {kOwner, kDescriptor}), kMirror);
    ASSERT_EQ(create_->count(), 1u);
    EXPECT_EQ(create_->call().a[0], kOwner);
    EXPECT_EQ(create_->call().a[1], kDescriptor);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kOwner);
    EXPECT_EQ(goto_->call().a[1], sym::view_mirror_update);
    expect_mirrored();
    expect_only_changed(before, {{kMirrorView, kMirrorView + 0x60}});
}

TEST_F(ViewMirrorTest, CreateWithoutAFreeObjectAnswersZeroAndWritesNothing) {
    create_->returns(0);
    const auto before = snapshot();
    EXPECT_EQ(call(sym::view_mirror_create, {kOwner, kDescriptor}), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    expect_only_changed(before, {});
}

TEST_F(ViewMirrorTest, UpdateCopiesTheCameraIntoSlotSixEveryFrame) {
    put32(kSlot6, kMirror);
    // The owner's handler takes no notice of its arguments.
    call(sym::view_mirror_update, {0, 0});
    expect_mirrored();

    // A camera change after this frame's copy reaches the mirror next frame.
    putf(kCameraView + 0x30, 12.5f);
    put16(kCameraView + 0x1A, 0x1234);
    EXPECT_NE(getf(kMirrorView + 0x30), 12.5f);
    call(sym::view_mirror_update, {kOwner, sym::process_object_list});
    EXPECT_EQ(getf(kMirrorView + 0x30), 12.5f);
    EXPECT_EQ(get16(kMirrorView + 0x1A), 0xEEEEu);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(ViewMirrorTest, UpdateWithSlotSixEmptyCopiesNothing) {
    // Another kind's object must not receive the copy.
    put32(kSlot6 - 4, kMirror);
    put32(kSlot6 + 4, kMirror);
    const auto before = snapshot();
    call(sym::view_mirror_update, {kOwner, sym::process_object_list});
    expect_only_changed(before, {});
}

}  // namespace
