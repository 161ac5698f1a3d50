// The banner's ending: the up/down auto-repeat armed once after the first
// pause, then the sound, the reset and the scene change request after the
// second, repeated every frame while the process lives, on a signed counter.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kList = sym::process_object_list;

class BannerEndingTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        arm_ = &fake(sym::pad_set_auto_repeat);
        reset_ = &fake(sym::pad_reset_auto_repeat_all);
        sound_ = &fake(sym::sound_play);
        goto_ = &fake(sym::process_goto);
        scene_ = &fake(sym::func_8012FE50_1028620).records_stack(1).returns(1);
    }
    testkit::Fake *arm_, *reset_, *sound_, *goto_, *scene_;
};

TEST_F(BannerEndingTest, ArmsTheRepeatOnTheThirtySecondFrameThenChangesSceneEveryFrameFromTheFiftySecond) {
    put8(kProcess + 0x90, 255);
    for (uint32_t f = 1; f <= 31; f++) call(sym::field::field_banner_arm_repeat, {kProcess, kList});
    EXPECT_EQ(arm_->count() + goto_->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0xB0), 31u);
    EXPECT_EQ(get8(kProcess + 0x90), 255u);
    call(sym::field::field_banner_arm_repeat, {kProcess, kList});
    ASSERT_EQ(arm_->count(), 1u);
    EXPECT_EQ(arm_->call().a[0], 0x0C000C00u);
    EXPECT_EQ(arm_->call().a[1], 10u);
    EXPECT_EQ(arm_->call().a[2], 3u);
    EXPECT_EQ(arm_->call().a[3], 0u);
    EXPECT_EQ(get16(kProcess + 0xB0), 0u);
    EXPECT_EQ(get8(kProcess + 0x90), 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_banner_change_scene);

    put16(sym::frame_hold_word + 2, 0x5555);
    for (uint32_t f = 1; f <= 51; f++) call(sym::field::field_banner_change_scene, {kProcess, kList});
    EXPECT_EQ(sound_->count() + reset_->count() + scene_->count(), 0u);
    EXPECT_EQ(get16(sym::frame_hold_word + 2), 0x5555u);
    // The request is refused and made again on the next frame.
    for (uint32_t f = 52; f <= 53; f++) {
        SCOPED_TRACE(f);
        call(sym::field::field_banner_change_scene, {kProcess, kList});
        ASSERT_EQ(scene_->count(), f - 51);
        const testkit::FakeCall& c = scene_->calls().back();
        EXPECT_EQ(c.a[0], 14u);
        EXPECT_EQ(c.a[1], 115u);
        EXPECT_EQ(c.a[2], 1u);
        EXPECT_EQ(c.a[3], 1u);
        EXPECT_EQ(c.stack, std::vector<uint32_t>{0});
        EXPECT_EQ(sound_->count(), f - 51);
        EXPECT_EQ(sound_->calls().back().a[0], 10u);
        EXPECT_EQ(reset_->count(), f - 51);
        EXPECT_EQ(get16(sym::frame_hold_word + 2), 0u);
    }
    // Sound, clear, reset, then the request.
    const std::vector<uint32_t> tail(call_log().end() - 3, call_log().end());
    EXPECT_EQ(tail,
              (std::vector<uint32_t>{sym::sound_play, sym::pad_reset_auto_repeat_all, sym::func_8012FE50_1028620}));
    EXPECT_EQ(arm_->count(), 1u);
    EXPECT_EQ(goto_->count(), 1u);
    EXPECT_EQ(get16(kProcess + 0xB0), 53u);
}

TEST_F(BannerEndingTest, CounterIsSignedSixteenBitsAndWraps) {
    put16(kProcess + 0xB0, 0x7FFF);
    call(sym::field::field_banner_change_scene, {kProcess, kList});
    EXPECT_EQ(scene_->count(), 1u);
    EXPECT_EQ(get16(kProcess + 0xB0), 0x8000u);
    // Past the wrap the counter is negative and the requests pause.
    call(sym::field::field_banner_change_scene, {kProcess, kList});
    EXPECT_EQ(scene_->count(), 1u);
    EXPECT_EQ(get16(kProcess + 0xB0), 0x8001u);
}

}  // namespace
