// The progress of a move with use: each use of the acting record's move adds
// half a step to the move's progress byte, and each full step counts once
// more in the move's row of the tally table.
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle_core {

namespace move_progress_detail {
inline constexpr uint32_t kProgressPerUse = 50;
inline constexpr uint32_t kProgressStep = 100;
// The tally table: 6-byte rows by move index, the s16 step count at +2.
inline constexpr uint32_t kTallyRowSize = 6;
inline constexpr uint32_t kSteps = 2;
inline constexpr int32_t kStepsMax = 255;
}  // namespace move_progress_detail

// () On the acting record's move: the progress byte 0x801840E8 + move rises by
// 50; from 100 on it drops by 100 and the move's step count (s16 +2 of its
// tally row) rises while below 255.
void battle_move_progress(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_progress_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.u8(sym::battle_acting_side) == 0 ? sym::combatant_a : sym::combatant_b;
    const uint32_t move = g.u8(record + game::combatant::kMoveIndex);
    const uint32_t progress_at = sym::ability_row_bytes + move;
    uint32_t progress = g.u8(progress_at) + kProgressPerUse;
    if (progress >= kProgressStep) {
        progress -= kProgressStep;
        const uint32_t steps_at = sym::ability_table + kTallyRowSize * move + kSteps;
        const int32_t steps = g.s16(steps_at);
        if (steps < kStepsMax) g.w16(steps_at, static_cast<uint32_t>(steps + 1));
    }
    g.w8(progress_at, progress);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(battle_move_progress, 0x94))
// clang-format on

}  // namespace game::battle_core
