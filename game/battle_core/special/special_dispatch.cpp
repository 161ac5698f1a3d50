// The special-action dispatcher: after the down and frozen checks of the
// fighter-state guard it starts the special action the record's
// special_action byte names (1 strike, 2 held stance, 4 the battle overlay's
// own action, 5 sequenced stance); 3 and every other value leave the fighter
// as it is for the frame.
#include "battle/fighter/fighter_state.h"
#include "battle_core/special/state_guard.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"

namespace game::battle_core {

void func_8036E960_1329630(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const special::Fighter f(rdram, ctx, g.a0(), g.a1());
    if (special::guard_down_or_frozen(f)) return;
    uint32_t start = 0;
    switch (g.u8(f.own + combatant::kSpecialStance)) {
        case 1: start = sym::battle_core::special_action1_start; break;
        case 2: start = sym::battle_core::special_action2_start; break;
        case 4: start = sym::battle::battle_fighter_hold_steer; break;
        case 5: start = sym::battle_core::special_action5_start; break;
        default: return;
    }
    call(rdram, ctx, start, f.process, f.list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_8036E960_1329630, 0xDC))
// clang-format on

}  // namespace game::battle_core
