// Whether the opposing fighter faces a record's side: yaw against the battle
// axis, within less than a quarter turn either way, across the angle wrap.
#include <gtest/gtest.h>

#include "../two_fighters.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t kFighterA = 0x80310100, kFighterB = 0x80310200;
constexpr uint32_t kObjectA = 0x80310300, kObjectB = 0x80310400;
constexpr uint32_t kModelA = 0x80310500, kModelB = 0x80310600;

class FacingTest : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kFighterA, 0, kObjectA, kModelA}, {kFighterB, 0, kObjectB, kModelB});
    }
};

TEST_F(FacingTest, OpposingYawWithinAQuarterTurnOfTheAxis) {
    struct Case {
        uint32_t record;
        uint16_t axis, yaw;
        uint32_t faced;
    };
    const Case cases[] = {
        // Side B's record: side A's fighter along the axis.
        {sym::combatant_b, 0x0100, 0x0100, 1},
        {sym::combatant_b, 0x0100, 0x08FF, 1},
        {sym::combatant_b, 0x0100, 0x0900, 0},  // a quarter turn exactly
        {sym::combatant_b, 0x0100, 0x1901, 1},  // -0x7FF across the wrap
        {sym::combatant_b, 0x0100, 0x1900, 0},  // -0x800
        {sym::combatant_b, 0x0100, 0x1100, 0},  // facing away
        {sym::combatant_b, 0x1F00, 0x0010, 1},  // yaw past the wrap
        {sym::combatant_b, 0x0100, 0xE100, 1},  // bits above the 13 of an angle do not count
        // Side A's record: side B's fighter against the axis.
        {sym::combatant_a, 0x0100, 0x1100, 1},
        {sym::combatant_a, 0x0100, 0x0100, 0},
        {sym::combatant_a, 0x1800, 0x0700, 1},  // 0x2800 wraps to 0x0800; -0x100
        {sym::combatant_a, 0x1800, 0x1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.record == sym::combatant_a ? "A" : "B") << " axis " << c.axis << " yaw "
                                        << c.yaw);
        put16(sym::battle_axis, c.axis);
        // The other side's fighter is the one that counts.
        put16(kModelA + 0x12, c.record == sym::combatant_b ? c.yaw : static_cast<uint16_t>(c.yaw + 0x1000));
        put16(kModelB + 0x12, c.record == sym::combatant_a ? c.yaw : static_cast<uint16_t>(c.yaw + 0x1000));
        EXPECT_EQ(call(sym::battle_core::combatant_is_faced_by_opponent, {c.record}), c.faced);
    }
}

}  // namespace
