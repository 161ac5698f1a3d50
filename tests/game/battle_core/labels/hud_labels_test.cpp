// The HUD indicator labels: the power banner's pulse, fade and hiding, the
// flash label's sides and lifetime, the side mark's fading and its ends, and
// the gauges' hide and show bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "label_fixture.h"

namespace {

using namespace labels_test;
namespace bc = sym::battle_core;

inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kGameMode = sym::game_state + 0x2C;
inline constexpr uint32_t kPower = 0x06, kTimed1 = 0x9E, kTimed2 = 0xA0, kHudFlags = 0x2D0;

uint32_t pulse(double angle, bool cosine) {
    const double a = (static_cast<uint32_t>(angle) & 0x1FFF) * (2.0 * M_PI / 8192.0);
    const float v = static_cast<float>(cosine ? std::cos(a) : std::sin(a));
    return static_cast<uint32_t>(static_cast<int32_t>(255.0f * std::fabs(v)));
}

class HudLabels : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        banner_ = &fake(bc::banner_label_create);
        shown_ = &fake(sym::battle::gauge_display_allowed).returns(1);
    }
    testkit::Fake* banner_ = nullptr;
    testkit::Fake* shown_ = nullptr;
};

TEST_F(HudLabels, BannerStartPlacesBySideAndHidesAtOrAboveThreshold) {
    struct Case {
        uint8_t side;
        int16_t power;
        uint32_t x, y, alpha;
    };
    for (const Case c : {Case{0, 29, 160, 40, 0x77}, Case{1, 30, 100, 186, 0}, Case{0, 35, 160, 40, 0}}) {
        SCOPED_TRACE(c.power);
        put8(kSelf + kSide, c.side);
        put16((c.side ? B : A) + kPower, static_cast<uint16_t>(c.power));
        put8(slot(0) + kColour1 + kAlpha, 0x77);
        put16(kSelf + kFrames, 9);
        const size_t n = banner_->count();
        step(bc::banner_start);
        ASSERT_EQ(banner_->count(), n + 1);
        EXPECT_EQ(banner_->calls().back().a[0], kSelf);
        EXPECT_EQ(banner_->calls().back().a[1], c.x);
        EXPECT_EQ(banner_->calls().back().a[2], c.y);
        EXPECT_EQ(get8(slot(0) + kColour1 + kAlpha), c.alpha);
        EXPECT_EQ(get16(kSelf + kFrames), 0);
        EXPECT_EQ(went_to(), bc::banner_update);
    }
}

TEST_F(HudLabels, BannerPulsesBelowThreshold) {
    put16(A + kPower, 10);
    put16(kSelf + kFrames, 5);
    step(bc::banner_update);
    EXPECT_EQ(get8(object(0) + kObjectShown), 1);
    EXPECT_EQ(get8(slot(0) + kColour1 + kGreen), pulse(5 * 128 + 0x800, false));
    EXPECT_EQ(get8(slot(0) + kColour1 + kBlue), pulse(5 * 128 + 0x800, false));
    EXPECT_EQ(get8(slot(0) + kColour2 + kRed), pulse(5 * 128 + 0x1000, true));
    EXPECT_EQ(get8(slot(0) + kColour1 + kAlpha), 255);
    EXPECT_EQ(get16(kSelf + kFrames), 6);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(HudLabels, BannerFadesAtThresholdAndRepeats) {
    put8(kSelf + kSide, 1);
    put16(B + kPower, 30);
    step(bc::banner_update);
    EXPECT_EQ(get16(kSelf + kFrames), 20);
    ASSERT_EQ(went_to(), bc::banner_fade);
    std::vector<uint32_t> alphas;
    for (int i = 0; i < 20; i++) {
        step(bc::banner_fade);
        alphas.push_back(get8(slot(0) + kColour1 + kAlpha));
    }
    EXPECT_EQ(alphas.front(), 242u);
    EXPECT_EQ(alphas[1], 229u);
    EXPECT_EQ(alphas.back(), 0u);
    EXPECT_EQ(goto_->count(), 1u);
    step(bc::banner_fade);
    EXPECT_EQ(get16(kSelf + kFrames), 0xFFFF);
    EXPECT_EQ(went_to(), bc::banner_update);
    // Still at the threshold: it fades again.
    step(bc::banner_update);
    EXPECT_EQ(went_to(), bc::banner_fade);
    EXPECT_EQ(get16(kSelf + kFrames), 20);
}

TEST_F(HudLabels, BannerAboveThresholdOrLatePhaseLeavesColours) {
    put16(A + kPower, 35);
    put16(kSelf + kFrames, 3);
    const auto before = snapshot({{kSlots, kSlots + 0x40}, {kSelf, kSelf + 0xC0}});
    step(bc::banner_update);
    EXPECT_EQ(get8(object(0) + kObjectShown), 1);
    expect_only_changed(before, {});
    // From phase 6 the object is hidden and nothing else changes, even below the threshold.
    put16(A + kPower, 0);
    put8(sym::battle_phase, 6);
    step(bc::banner_update);
    EXPECT_EQ(get8(object(0) + kObjectShown), 0);
    expect_only_changed(before, {});
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(HudLabels, FlashLabelSidesByMode) {
    struct Case {
        uint16_t mode;
        uint8_t side;
        bool made;
        int16_t x, y;
    };
    for (const Case c : {Case{10, 1, true, 139, 201}, Case{11, 0, true, 146, 32}, Case{3, 0, true, 146, 32},
                         Case{3, 1, false, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << int{c.side});
        created_.clear();
        const size_t destroyed_before = destroy_->count();
        put16(kGameMode, c.mode);
        put8(kSelf + kSide, c.side);
        put16(kSelf + kFrames, 7);
        step(bc::flash_label_start);
        if (!c.made) {
            EXPECT_TRUE(created_.empty());
            EXPECT_EQ(destroy_->count(), destroyed_before + 1);
            continue;
        }
        ASSERT_EQ(created_.size(), 1u);
        const Created& o = created_[0];
        EXPECT_EQ(o.process, kSelf);
        EXPECT_EQ(o.s16(kBlockX), c.x);
        EXPECT_EQ(o.s16(kBlockY), c.y);
        EXPECT_EQ(o.u16(kBlockWidth), 40);
        EXPECT_EQ(o.u16(kBlockHeight), 8);
        EXPECT_EQ(o.u16(kBlockWidth2), 40);
        EXPECT_EQ(o.u16(kBlockHeight3), 8);
        EXPECT_EQ(o.rgba(kColour1), (std::vector<uint8_t>{255, 255, 255, 255}));
        EXPECT_EQ(o.rgba(kColour2), (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(o.u16(kBlockStyle), 102);
        EXPECT_EQ(o.u16(kBlockSetId), kSetId);
        EXPECT_EQ(o.u32(kBlockImage), image_ptr(17));
        EXPECT_EQ(get16(kSelf + kFrames), 0);
        EXPECT_EQ(went_to(), bc::flash_label_update);
        EXPECT_EQ(destroy_->count(), destroyed_before);
    }
}

TEST_F(HudLabels, FlashLabelPulsesFor65FramesThenEnds) {
    put16(kSelf + kFrames, 0);
    for (int i = 1; i <= 65; i++) step(bc::flash_label_update);
    EXPECT_EQ(get16(kSelf + kFrames), 65);
    EXPECT_EQ(get8(slot(0) + kColour1 + kGreen), pulse(65 * 256 + 0x800, false));
    EXPECT_EQ(get8(slot(0) + kColour2 + kRed), pulse(65 * 256 + 0x1000, true));
    EXPECT_EQ(destroy_->count(), 0u);
    step(bc::flash_label_update);
    EXPECT_EQ(get16(kSelf + kFrames), 66);
    EXPECT_TRUE(destroyed());
}

TEST_F(HudLabels, SideMarkPlacementAndImage) {
    struct Case {
        uint8_t acting;
        uint16_t mode;
        uint8_t index;
        uint32_t record;
        int16_t x, y;
    };
    for (const Case c : {Case{1, 3, 0, A, 214, 56}, Case{0, 10, 1, B, 70, 160}, Case{0, 2, 0, B, 260, 180}}) {
        SCOPED_TRACE(c.mode);
        created_.clear();
        put8(sym::battle_acting_side, c.acting);
        put16(kGameMode, c.mode);
        put8(kSelf + 0x90, c.index);
        step(bc::side_mark_start);
        EXPECT_EQ(get32(kSelf + 0xA4), c.record);
        ASSERT_EQ(created_.size(), 1u);
        EXPECT_EQ(created_[0].s16(kBlockX), c.x);
        EXPECT_EQ(created_[0].s16(kBlockY), c.y);
        EXPECT_EQ(created_[0].u16(kBlockWidth), 32);
        EXPECT_EQ(created_[0].u16(kBlockHeight), 16);
        EXPECT_EQ(created_[0].u8(kColour1 + kAlpha), 128);
        EXPECT_EQ(created_[0].u16(kBlockStyle), 4);
        EXPECT_EQ(created_[0].u32(kBlockImage), image_ptr(7 + c.index));
        EXPECT_EQ(went_to(), bc::side_mark_hold);
    }
}

TEST_F(HudLabels, SideMarkFadesWhileStatusLastsAndEnds) {
    put32(kSelf + 0xA4, B);
    put8(kSelf + 0x90, 1);
    put16(B + kTimed2, 500);
    put8(slot(0) + kColour1 + kAlpha, 128);
    int frames = 0;
    while (!destroyed() && frames < 300) {
        step(bc::side_mark_hold);
        frames++;
    }
    EXPECT_EQ(frames, 129);
    // The counter of the other timed status does not keep index 1.
    struct Case {
        uint16_t counter;
        uint8_t phase, shown;
        bool ends;
    };
    for (const Case c : {Case{0, 0, 1, true}, Case{5, 9, 1, false}, Case{5, 15, 1, false}, Case{5, 10, 1, true},
                         Case{5, 0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.counter << "/" << int{c.phase} << "/" << int{c.shown});
        const size_t n = destroy_->count();
        put16(B + kTimed1, 99);
        put16(B + kTimed2, c.counter);
        put8(sym::battle_phase, c.phase);
        shown_->returns(c.shown);
        put8(slot(0) + kColour1 + kAlpha, 50);
        step(bc::side_mark_hold);
        EXPECT_EQ(destroy_->count(), n + (c.ends ? 1 : 0));
        EXPECT_EQ(get8(slot(0) + kColour1 + kAlpha), c.counter == 0 ? 50 : 49);
    }
}

TEST_F(HudLabels, HideAndShowBothSidesGauges) {
    put8(A + kHudFlags, 0x01);
    put8(B + kHudFlags, 0x80);
    run_at(bc::battle_records_mark_set);
    EXPECT_EQ(get8(A + kHudFlags), 0x11);
    EXPECT_EQ(get8(B + kHudFlags), 0x90);
    run_at(bc::battle_records_mark_clear);
    EXPECT_EQ(get8(A + kHudFlags), 0x01);
    EXPECT_EQ(get8(B + kHudFlags), 0x80);
}

}  // namespace
