// A record's action state from its move index: the kind of move the
// battle's states run for it (techniques, holds, strikes, energy moves and
// the reactions of the last moves by their reaction kind).
#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle_core {

namespace action_state_detail {
// A battle_move_table row: 28 bytes; +0x10 the reaction kind of moves 65 to 77.
inline constexpr uint32_t kMoveRowSize = 28, kReactionKind = 0x10;
inline constexpr uint32_t kLastMove = 77;

// The action state of a reaction move by its reaction kind.
uint32_t reaction_state(uint32_t kind) {
    switch (kind) {
        case 7: return 4;
        case 8: return 6;
        case 9: return 5;
        case 10: return 7;
        default: return 4;
    }
}
}  // namespace action_state_detail

// (record) The action state +0x2D8 from the move index +0x2D9: below 14 gives
// 0, 14-33 gives 1, 34-36 gives 3, 37-61 gives 2, 62-64 gives 8, 65-77 goes
// by the move's reaction kind; a move above 77 leaves the state as it is.
void combatant_set_state_from_move(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_state_detail;
    namespace rec = ::game::combatant;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t move = g.u8(record + rec::kMoveIndex);
    if (move > kLastMove) return;
    uint32_t state;
    if (move < 14) {
        state = 0;
    } else if (move < 34) {
        state = 1;
    } else if (move < 37) {
        state = 3;
    } else if (move < 62) {
        state = 2;
    } else if (move < 65) {
        state = 8;
    } else {
        state = reaction_state(g.u8(sym::battle_move_table + kMoveRowSize * move + kReactionKind));
    }
    g.w8(record + rec::kActionState, state);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(combatant_set_state_from_move, 0xE8))
// clang-format on

}  // namespace game::battle_core
