// The progress of the acting record's move: half a step a use, a full step
// counted in the move's tally row up to 255.
#include <gtest/gtest.h>

#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kMoveIndex = 0x2D9;

class MoveProgressTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    uint32_t progress(uint32_t move) const { return get8(sym::ability_row_bytes + move); }
    uint32_t steps(uint32_t move) const { return get16(sym::ability_table + 6 * move + 2); }
};

// Side B acts with move 30 (side A's move 20 is left alone): two uses make a
// step; a step count of 255 stays while the progress still turns over.
TEST_F(MoveProgressTest, TwoUsesMakeAStepOfTheActingRecordsMove) {
    put8(sym::battle_acting_side, 1);
    put8(sym::combatant_a + kMoveIndex, 20);
    put8(sym::combatant_b + kMoveIndex, 30);
    put16(sym::ability_table + 6 * 30 + 2, 253);
    const auto before = snapshot();
    const uint32_t expected_steps[] = {253, 254, 254, 255, 255, 255};
    for (uint32_t use = 0; use < 6; use++) {
        call(sym::battle_core::battle_move_progress);
        EXPECT_EQ(progress(30), use % 2 == 0 ? 50u : 0u) << use;
        EXPECT_EQ(steps(30), expected_steps[use]) << use;
    }
    const uint32_t row = sym::ability_table + 6 * 30;
    expect_only_changed(before, {{row, row + 6}, {sym::ability_row_bytes + 30, sym::ability_row_bytes + 31}});

    // Side A's move, from a progress of 70: 120 turns over to 20.
    put8(sym::battle_acting_side, 0);
    put8(sym::ability_row_bytes + 20, 70);
    call(sym::battle_core::battle_move_progress);
    EXPECT_EQ(progress(20), 20u);
    EXPECT_EQ(steps(20), 1u);
}

}  // namespace
