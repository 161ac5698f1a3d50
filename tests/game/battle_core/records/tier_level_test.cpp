// The tier level of a record's attack gauge.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "testkit/guest.h"

namespace {

namespace rec = game::combatant;

constexpr uint32_t kRecord = 0x80302000;
constexpr uint32_t kTierLevel = 0x375;

class TierLevelTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
};

TEST_F(TierLevelTest, HundredsAboveTheFirstTwoAndFourForAFullGauge) {
    const std::pair<uint16_t, uint8_t> cases[] = {{0, 0},   {199, 0}, {200, 1}, {299, 1}, {300, 2},   {399, 2},
                                                  {400, 3}, {499, 3}, {500, 4}, {501, 3}, {0xFFFF, 0}, {0x8000, 0}};
    for (const auto& [power, level] : cases) {
        SCOPED_TRACE(power);
        put8(kRecord + kTierLevel, 0xEE);
        put8(kRecord + kTierLevel + 1, 0x77);
        put16(kRecord + rec::kPower, power);
        const auto before = snapshot({{kRecord, kRecord + rec::kRecordSize}});
        call(sym::battle_core::combatant_tier_level_set, {kRecord});
        EXPECT_EQ(get8(kRecord + kTierLevel), level);
        expect_only_changed(before, {{kRecord + kTierLevel, kRecord + kTierLevel + 1}});
    }
}

}  // namespace
