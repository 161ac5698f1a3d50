// The battle core's record services used when a battle starts and ends: the
// action training counters set from the record's levels, and the copy of the item
// counts between a record and the player's item rows.
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle_core {

namespace record_values_detail {
// attribute_threshold_tables: 99 u16 thresholds per action attribute, entry
// L - 1 the one that leaving level L needs.
inline constexpr uint32_t kThresholdTableSize = 0xC6;
}  // namespace record_values_detail

// (record) The action attributes' training counters at battle start: 0 at
// level 1, else the threshold that reaching the level needed (entry L - 2 of
// the attribute's table), so that a fighter starts exactly at its levels'
// thresholds. The defence counters are left as they are.
void combatant_init_training_counters(uint8_t* rdram, MipsContext* ctx) {
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    for (uint32_t i = 0; i < kSetEntries; i++) {
        const uint32_t level = g.u16(r + kActionLevels + 2 * i);
        const uint32_t value = level == 1 ? 0
                                          : g.u16(sym::battle_core::attribute_threshold_tables +
                                                  record_values_detail::kThresholdTableSize * i + 2 * (level - 2));
        g.w16(r + kActionTraining + 2 * i, value);
    }
}

// (record, direction) -> a non-zero direction copies the player's 45 item
// counts into the record; 0 copies them back, the low 7 bits of each.
void battle_items_sync(uint8_t* rdram, MipsContext* ctx) {
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    g.w32(g.sp() + 4, g.a1());  // kept in the caller's argument slot; the routine has no frame
    const bool into_record = (g.a1() & 0xFF) != 0;
    for (uint32_t j = 0; j < kItemCountEntries; j++) {
        const uint32_t count = sym::player_attributes + kAttrItemRows + kAttrItemRowSize * j + kAttrItemCount;
        if (into_record)
            g.w8(r + kItemCounts + j, g.u8(count));
        else
            g.w8(count, g.u8(r + kItemCounts + j) & 0x7F);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(combatant_init_training_counters, 0xF0),
    QV_FN(battle_items_sync, 0x80))
// clang-format on

}  // namespace game::battle_core
