// The hold of the companion's modes 40 to 49: the entry facing the wall, the
// loop mirrored by the stick, the finish on the trigger and the stand-up.
#include <gtest/gtest.h>

#include "hold_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kHold = sym::field::func_801ED2D4_10B7394;

class CompanionHoldTest : public HoldStepTest {
protected:
    void SetUp() override {
        HoldStepTest::SetUp();
        release_300_ = &fake(sym::model_flags_clear_0300);
        release_1_ = &fake(sym::model_flags_clear_0001);
        putf(sym::field::companion_hold_entry_rate, 0.75f);
        put8(gs(0xEF5), 42);
    }
    testkit::Fake* release_300_ = nullptr;
    testkit::Fake* release_1_ = nullptr;
};

TEST_F(CompanionHoldTest, EntryTurnsToTheWall) {
    struct Case {
        uint8_t mode;
        uint32_t id, entry;
        float x, z;
    } cases[] = {
        {42, 0x1680041, 0x1680018, 10.0f, 30.0f},   // mode 42 stays where it stands
        {41, 0x1680041, 0x168001B, 12.5f, 33.75f},  // the others step 5 forward
        {42, 0x168001E, 0x1680018, 10.0f, 30.0f},  {45, 0x168002F, 0x168001B, 12.5f, 33.75f},
        {42, 0x1680031, 0x1680018, 10.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        fresh();
        put8(gs(0xEF5), c.mode);
        request(c.id, 7, 3, 1.0f);
        step(kHold, 0);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{c.entry, 0, 0x10, 0.75f}));
        EXPECT_EQ(getf(kModel + 4), c.x);
        EXPECT_EQ(getf(kModel + 8), 20.0f);
        EXPECT_EQ(getf(kModel + 12), c.z);
        ASSERT_EQ(atan_->count(), 1u);
        EXPECT_EQ(atan_->call().f12, 0.5f);
        EXPECT_EQ(atan_->call().f14, 0.25f);
        EXPECT_EQ(get16(kModel + 0x12), 0x0100u);  // (0x900 + 0x1800) & 0x1FFF
        EXPECT_EQ(work(), 0x81u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
        EXPECT_EQ(animate_->count(), 2u);
        expect_handed_back(false);
    }
}

TEST_F(CompanionHoldTest, EntryAnimationLeadsIntoTheLoop) {
    for (auto [mode, entry, loop] :
         {std::tuple{42u, 0x1680018u, 0x1680019u}, std::tuple{40u, 0x168001Bu, 0x1680030u}}) {
        fresh();
        put8(gs(0xEF5), mode);
        request(entry, 9, 0x10, 0.75f);
        step(kHold, 3);
        EXPECT_EQ(apply_->count(), 0u);
        expect_in_place();
        ended_ = 1;
        step(kHold, 3);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{loop, 0, 0x10, 0.75f}));
        expect_in_place();
        expect_handed_back(false);
    }
}

TEST_F(CompanionHoldTest, LoopWaitsForItsEndOrFlag) {
    for (uint32_t id : {0x1680019u, 0x168001Cu, 0x1680030u}) {
        SCOPED_TRACE(id);
        fresh();
        request(id, 9, 0x10, 1.0f);
        step(kHold, 2);
        step(kHold, 0);
        EXPECT_EQ(release_300_->count(), 0u);
        // The trigger before the loop's end only lets the loop end.
        step(kHold, 3);
        ASSERT_EQ(release_300_->count(), 1u);
        EXPECT_EQ(release_300_->call().a[1], kAnimation + 0x22);
        EXPECT_EQ(apply_->count(), 0u);
        EXPECT_EQ(current(), (Request{id, 9, 0x10, 1.0f}));
    }
}

TEST_F(CompanionHoldTest, LoopEndMirrorsOrFinishes) {
    struct Case {
        uint8_t mode;
        uint32_t id, code, ended, flags;
        Request want;
        bool released;
    } cases[] = {
        {42, 0x1680019, 1, 1, 0x10, {0x1680019, 0, 0x00, 1.0f}, true},
        {42, 0x1680019, 0, 1, 0x00, {0x1680019, 0, 0x10, 1.0f}, true},
        {42, 0x1680019, 3, 1, 0x10, {0x168001A, 0, 0x00, 1.0f}, false},
        {43, 0x1680030, 3, 1, 0x00, {0x168001D, 0, 0x10, 1.0f}, false},
        {43, 0x168001C, 3, 0, 0x01, {0x168001D, 0, 0x11, 1.0f}, false},  // flag 0x01 stands for the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        fresh();
        put8(gs(0xEF5), c.mode);
        request(c.id, 12, c.flags, 1.0f);
        ended_ = c.ended;
        step(kHold, c.code);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), c.want);
        EXPECT_EQ(release_1_->count(), c.released ? 1u : 0u);
        EXPECT_EQ(release_300_->count(), 0u);
        expect_in_place();
    }
}

TEST_F(CompanionHoldTest, FinishStandsUpInFreeControl) {
    request(0x168001D, 5, 0x10, 1.0f);
    step(kHold, 3);
    EXPECT_EQ(apply_->count(), 0u);
    expect_handed_back(false);
    ended_ = 1;
    step(kHold, 3);
    expect_stood_up();
    EXPECT_EQ(vy(), 0.0f);
    EXPECT_EQ(state_->count(), 0u);
    expect_handed_back(true);
}

TEST_F(CompanionHoldTest, LetGoByTheCompanionHandsBack) {
    put16(kStatus, 0x0800);
    request(0x1680019, 5, 0x10, 1.0f);
    step(kHold, 0);
    expect_handed_back(true);
}

}  // namespace
}  // namespace free_control_test
