// The special-action dispatcher: the down checks before the frozen phase, and
// the start each special_action value leads to.
#include <gtest/gtest.h>

#include "special_fixture.h"

namespace {

using namespace special_test;

constexpr uint32_t kFrozen = 15;

class DispatchTest : public SpecialTest {
protected:
    void SetUp() override {
        SpecialTest::SetUp();
        also_fake({sym::battle_core::special_action1_start, sym::battle_core::special_action2_start,
                   sym::battle_core::special_action5_start, sym::battle::battle_fighter_hold_steer});
    }
    std::vector<uint32_t> entered() const {
        return calls_among({sym::battle::battle_fighter_fall, sym::battle::battle_fighter_link_join,
                            sym::battle_core::special_action1_start, sym::battle_core::special_action2_start,
                            sym::battle_core::special_action5_start, sym::battle::battle_fighter_hold_steer});
    }
};

TEST_F(DispatchTest, DownChecksComeFirstEvenWhileFrozen) {
    struct Case {
        const char* name;
        int16_t gauge;
        uint32_t down_bits, phase;
        std::vector<uint32_t> expected;
    };
    const uint32_t fall = sym::battle::battle_fighter_fall;
    for (const Case& c : {
             Case{"gauge 0", 0, 0, 5, {fall}},
             Case{"gauge 0 while frozen", 0, 0, kFrozen, {fall}},
             Case{"negative gauge", -3, 0, 5, {fall}},
             Case{"knock-down bits while frozen", 1, 2, kFrozen, {fall}},
             Case{"live fighter while frozen", 1, 0, kFrozen, {}},
         }) {
        SCOPED_TRACE(c.name);
        fresh();
        put16(kA.record + cr::kHp, static_cast<uint16_t>(c.gauge));
        set_down_bits(kA.record, c.down_bits);
        put8(sym::battle_phase, c.phase);
        put8(kA.record + cr::kSpecialStance, 1);
        run(sym::battle_core::func_8036E960_1329630);
        EXPECT_EQ(entered(), c.expected);
        if (!c.expected.empty()) {
            EXPECT_EQ(faked(fall).call().a[0], kA.process);
            EXPECT_EQ(faked(fall).call().a[1], kA.list);
        }
    }
}

TEST_F(DispatchTest, SpecialActionPicksTheStart) {
    struct Case {
        uint32_t action, start;
    };
    for (const Case& c : {
             Case{0, 0},
             Case{1, sym::battle_core::special_action1_start},
             Case{2, sym::battle_core::special_action2_start},
             Case{3, 0},
             Case{4, sym::battle::battle_fighter_hold_steer},
             Case{5, sym::battle_core::special_action5_start},
             Case{6, 0},
             Case{255, 0},
         }) {
        SCOPED_TRACE(c.action);
        fresh();
        put8(kB.record + cr::kSpecialStance, c.action);
        set_mode(kB.record, 5);  // the dispatcher does not look at the linked mode
        const auto before = snapshot({{0x80300000, 0x80301000}, {sym::combatant_a, sym::combatant_a + 0x800}});
        run(sym::battle_core::func_8036E960_1329630, kB);
        if (c.start == 0) {
            EXPECT_TRUE(entered().empty());
            expect_only_changed(before, {});
        } else {
            ASSERT_EQ(entered(), std::vector<uint32_t>{c.start});
            EXPECT_EQ(faked(c.start).call().a[0], kB.process);
            EXPECT_EQ(faked(c.start).call().a[1], kB.list);
        }
    }
}

}  // namespace
