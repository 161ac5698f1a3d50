// The attribute labels and the level-up notice: rows stacked by the parent's
// counter in attribute order, plate colours by the acting side, the hold and
// fade timing, the parent's busy byte and the end when the HUD goes off.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "label_fixture.h"

namespace {

using namespace labels_test;
namespace bc = sym::battle_core;

inline constexpr uint32_t kMask = 0xAC, kEntries = 0xAD, kParentRow = 0x95, kParentBusy = 0xAF;
using Bytes = std::vector<uint8_t>;

class AttributeLabels : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        shown_ = &fake(sym::battle::gauge_display_allowed).returns(1);
        list_->returns(6);
    }
    testkit::Fake* shown_ = nullptr;
};

TEST_F(AttributeLabels, NoticeStacksChosenAttributesInOrder) {
    put8(kSelf + kMask, 0x25);  // attributes 0, 2 and 5
    step(bc::attribute_notice_start);
    ASSERT_EQ(created_.size(), 6u);
    const uint32_t labels[] = {0, 2, 5};
    for (uint32_t j = 0; j < 3; j++) {
        SCOPED_TRACE(j);
        const Created& plate = created_[2 * j];
        const Created& label = created_[2 * j + 1];
        const int16_t y = static_cast<int16_t>(76 + 24 * j);
        EXPECT_EQ(plate.s16(kBlockX), 40);
        EXPECT_EQ(plate.s16(kBlockY), y);
        EXPECT_EQ(plate.u16(kBlockHeight), 24);
        EXPECT_EQ(plate.u16(kBlockHeight2), 24);
        EXPECT_EQ(plate.u32(kBlockImage), image_ptr(9));
        EXPECT_EQ(label.s16(kBlockY), y + 6);
        EXPECT_EQ(label.u16(kBlockWidth), 64);
        EXPECT_EQ(label.u16(kBlockHeight), 16);
        EXPECT_EQ(label.u32(kBlockImage), image_ptr(labels[j] + 10));
        EXPECT_EQ(label.rgba(kColour1), (Bytes{255, 255, 255, 255}));
        for (const Created* o : {&plate, &label}) {
            EXPECT_EQ(o->u16(kBlockStyle), 32 | 70);
            EXPECT_EQ(o->rgba(kColour2), (Bytes{0, 0, 0, 255}));
            EXPECT_EQ(o->u16(kBlockSetId), kSetId);
            EXPECT_EQ(o->process, kSelf);
        }
    }
    EXPECT_EQ(get8(kParent + kParentRow), 3);
    EXPECT_EQ(get8(kSelf + kEntries), 3);
    EXPECT_EQ(get8(kSelf + kListed), 6);
    EXPECT_EQ(get8(kParent + kParentBusy), 1);
    EXPECT_EQ(get16(kSelf + kFrames), 60);
    EXPECT_EQ(went_to(), bc::attribute_notice_fade);
}

TEST_F(AttributeLabels, RowsContinueBelowEarlierNotice) {
    put8(kParent + kParentRow, 2);
    put8(kSelf + kMask, 0x10);
    step(bc::attribute_notice_start);
    ASSERT_EQ(created_.size(), 2u);
    EXPECT_EQ(created_[0].s16(kBlockY), 76 + 48);
    EXPECT_EQ(created_[1].u32(kBlockImage), image_ptr(14));
    EXPECT_EQ(get8(kParent + kParentRow), 3);
}

TEST_F(AttributeLabels, PlateColourFollowsActingSide) {
    for (const auto& [acting, colour] :
         {std::pair{uint8_t{1}, Bytes{0, 160, 255, 255}}, std::pair{uint8_t{0}, Bytes{255, 128, 0, 255}}}) {
        created_.clear();
        put8(sym::battle_acting_side, acting);
        put8(kSelf + kMask, 0x03);
        put8(kParent + kParentRow, 0);
        step(bc::attribute_notice_start);
        ASSERT_EQ(created_.size(), 4u);
        EXPECT_EQ(created_[0].rgba(kColour1), colour);
        EXPECT_EQ(created_[2].rgba(kColour1), colour);
        EXPECT_EQ(created_[1].rgba(kColour1), (Bytes{255, 255, 255, 255}));
    }
    // Labels past the plate take the plate colours.
    created_.clear();
    put8(sym::battle_acting_side, 1);
    game::call(rdram(), ctx(), bc::attribute_label_create, kSelf, 5, 7, 1, 7, kParent + 0x40);
    ASSERT_EQ(created_.size(), 1u);
    EXPECT_EQ(created_[0].rgba(kColour1), (Bytes{0, 160, 255, 255}));
    EXPECT_EQ(created_[0].s16(kBlockY), 13);
    EXPECT_EQ(created_[0].u16(kBlockHeight), 16);
    EXPECT_EQ(created_[0].u16(kBlockStyle), 71);
    EXPECT_EQ(created_[0].u32(kBlockImage), image_ptr(17));
    EXPECT_EQ(get8(kParent + 0x40), 1);
}

TEST_F(AttributeLabels, NoticeHoldsFadesAndFreesParent) {
    put8(kSelf + kMask, 0x21);
    step(bc::attribute_notice_start);
    for (uint32_t i = 0; i < 4; i++) put8(slot(i) + kColour1 + kAlpha, 255);
    std::vector<uint32_t> alphas;
    int frames = 0;
    while (!destroyed() && frames < 100) {
        step(bc::attribute_notice_fade);
        frames++;
        alphas.push_back(get8(slot(3) + kColour1 + kAlpha));
        if (!destroyed()) EXPECT_EQ(get8(kParent + kParentBusy), 1);
    }
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(alphas[19], 255u);
    EXPECT_EQ(alphas[20], 248u);
    EXPECT_EQ(alphas[59], 0u);
    EXPECT_EQ(get8(slot(0) + kColour1 + kAlpha), 0);
    EXPECT_EQ(get8(slot(2) + kColour1 + kAlpha), 0);
    EXPECT_EQ(get8(kParent + kParentBusy), 0);
    EXPECT_EQ(static_cast<int16_t>(get16(kSelf + kFrames)), -1);
}

TEST_F(AttributeLabels, EmptyMaskStillHoldsParentBusy) {
    put8(kSelf + kMask, 0xC0);
    put8(kSelf + kEntries, 9);
    step(bc::attribute_notice_start);
    EXPECT_TRUE(created_.empty());
    EXPECT_EQ(get8(kSelf + kEntries), 0);
    put8(slot(0) + kColour1 + kAlpha, 77);
    int frames = 0;
    while (!destroyed() && frames < 100) {
        step(bc::attribute_notice_fade);
        frames++;
    }
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(get8(slot(0) + kColour1 + kAlpha), 77);
    EXPECT_EQ(get8(kParent + kParentBusy), 0);
}

TEST_F(AttributeLabels, HudOffEndsNotice) {
    put8(kSelf + kMask, 0x01);
    step(bc::attribute_notice_start);
    step(bc::attribute_notice_fade);
    EXPECT_FALSE(destroyed());
    shown_->returns(0);
    step(bc::attribute_notice_fade);
    EXPECT_TRUE(destroyed());
    EXPECT_EQ(get8(kParent + kParentBusy), 0);
}

}  // namespace
