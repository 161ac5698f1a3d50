// The tier level of a record's attack gauge: how many hundreds above the
// first two the gauge holds, kept in the record's combination byte.
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"

namespace game::battle_core {

namespace tier_level_detail {
inline constexpr uint32_t kTierLevel = 0x375;  // u8: the tier level (combination hits done)
inline constexpr uint32_t kGaugeFull = 500;
}  // namespace tier_level_detail

// (record) The tier level from the attack gauge s16 +0x06: 0 below 200 (a
// negative gauge included), 1 from 200, 2 from 300, 3 from 400, and 4 for a
// full gauge of exactly 500.
void combatant_tier_level_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace tier_level_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const int32_t power = g.s16(record + game::combatant::kPower);
    uint32_t level;
    if (power < 200) {
        level = 0;
    } else if (power < 300) {
        level = 1;
    } else if (power < 400) {
        level = 2;
    } else if (power == static_cast<int32_t>(kGaugeFull)) {
        level = 4;
    } else {
        level = 3;
    }
    g.w8(record + kTierLevel, level);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(combatant_tier_level_set, 0x64))
// clang-format on

}  // namespace game::battle_core
