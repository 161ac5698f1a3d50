// Whether the opposing fighter faces a record's side: its model yaw against
// the battle axis (side A's fighter looks along the axis, side B's against it).
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle_core {

namespace facing_detail {

inline constexpr uint32_t kFirstObject = 0x24;  // word of a process: its first display object
inline constexpr uint32_t kObjectModel = 0x2C;  // word of a display object: its model
inline constexpr uint32_t kModelYaw = 0x12;     // s16 of a model
inline constexpr uint32_t kHalfTurn = 0x1000, kQuarterTurn = 0x800, kAngleMask = 0x1FFF;

}  // namespace facing_detail

// (record) -> 1 when the other side's fighter faces this record's side
// within less than a quarter turn, else 0.
void combatant_is_faced_by_opponent(uint8_t* rdram, MipsContext* ctx) {
    using namespace facing_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const bool side_b = g.a0() == sym::combatant_b;
    const uint32_t fighter = g.u32(side_b ? kLivePtr : kOpponentFighterPtr);
    const uint32_t model = g.u32(g.u32(fighter + kFirstObject) + kObjectModel);
    const uint32_t facing = g.u16(sym::battle_axis) + (side_b ? 0 : kHalfTurn);
    int32_t diff = static_cast<int32_t>((static_cast<uint32_t>(g.s16(model + kModelYaw)) - facing) & kAngleMask);
    if (diff >= static_cast<int32_t>(kHalfTurn)) diff -= static_cast<int32_t>(2 * kHalfTurn);
    g.ret(diff > -static_cast<int32_t>(kQuarterTurn) && diff < static_cast<int32_t>(kQuarterTurn) ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(combatant_is_faced_by_opponent, 0xD4))
// clang-format on

}  // namespace game::battle_core
