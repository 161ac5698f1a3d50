// The debug dispatch routines change no guest memory; the second hands the
// player's animation record to the battle's index routine and keeps its
// answer in v0.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

class DebugDispatchTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kPlayer = 0x80300000, kAnimation = 0x80310000;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xDC), kPlayer);
        put32(kPlayer + 0x5C, kAnimation);
    }
};

TEST_F(DebugDispatchTest, BattlePhaseBranchLeavesMemoryAndV0) {
    for (uint8_t phase : {0, 15, 16, 255}) {
        SCOPED_TRACE(phase);
        put8(gs(0x1031), phase);
        ctx()->r2 = 0x5A5A;
        const auto before = snapshot();
        run_at(sym::func_80114728_100CEF8);
        expect_only_changed(before, {});
        EXPECT_EQ(v0(), 0x5A5Au);
    }
}

TEST_F(DebugDispatchTest, AnimationBranchKeepsTheIndex) {
    // The battle overlay is loaded.
    static game::SectionTable table = game::build_section_table();
    register_overlays(table.sections.data(), table.sections.size(), game::kNumSectionSlots, table.overlay_table.data(),
                      table.overlay_table.size());
    load_overlay(game::sections::file_11.number, game::sections::file_11.ram);
    for (uint32_t index : {0u, 37u, 255u}) {
        SCOPED_TRACE(index);
        auto& state_index = fake(sym::battle::battle_actor_state_index).returns(index);
        const auto before = snapshot();
        run_at(sym::func_80114758_100CF28);
        expect_only_changed(before, {});
        ASSERT_EQ(state_index.count(), 1u);
        EXPECT_EQ(state_index.call().a[0], kAnimation);
        EXPECT_EQ(v0(), index);
    }
}

TEST_F(DebugDispatchTest, AnimationBranchWithoutTheBattleOverlayIsNotInTheList) {
    auto& state_index = fake(sym::battle::battle_actor_state_index).returns(3);
    const auto before = snapshot();
    run_at(sym::func_80114758_100CF28);
    expect_only_changed(before, {});
    EXPECT_EQ(state_index.count(), 0u);
    EXPECT_EQ(v0(), 255u);
}

}  // namespace
