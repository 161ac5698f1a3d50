// A record's action state from its move index, by move range and, for the
// last moves, by the move's reaction kind.
#include <gtest/gtest.h>

#include <cstdint>

#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace rec = game::combatant;
constexpr uint32_t kRecord = sym::combatant_a;

class ActionStateTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    uint32_t state_for(uint32_t move, uint32_t reaction_kind = 0) {
        put8(sym::battle_move_table + 28 * move + 0x10, static_cast<uint8_t>(reaction_kind));
        put8(kRecord + rec::kMoveIndex, static_cast<uint8_t>(move));
        put8(kRecord + rec::kActionState, 99);
        call(sym::battle_core::combatant_set_state_from_move, {kRecord});
        return get8(kRecord + rec::kActionState);
    }
};

TEST_F(ActionStateTest, StateByMoveRange) {
    struct Case {
        uint32_t move, state;
    };
    const Case cases[] = {
        {0, 0},  {13, 0}, {14, 1}, {33, 1}, {34, 3},  {36, 3},
        {37, 2}, {61, 2}, {62, 8}, {64, 8}, {78, 99}, {255, 99},  // above 77: unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(state_for(c.move, 9), c.state) << "move " << c.move;
}

TEST_F(ActionStateTest, LastMovesByReactionKind) {
    struct Case {
        uint32_t move, kind, state;
    };
    const Case cases[] = {
        {65, 7, 4}, {70, 8, 6}, {77, 9, 5}, {66, 10, 7}, {67, 0, 4}, {68, 11, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(state_for(c.move, c.kind), c.state) << "move " << c.move;
}

}  // namespace
