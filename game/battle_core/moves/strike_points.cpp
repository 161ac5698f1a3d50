// The striking limb on a fighter's model: the strike marks on the limb's
// model parts and their clearing, the world position of the limb's striking
// point, and the quarter, seen from the opponent, from which the striking limb
// comes.
#include "battle/actors/battle_actor.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace strike_points_detail {

inline constexpr uint32_t kPartFlags = 0x6C;  // u16 of a part record
inline constexpr uint32_t kStrikeMark = 0x200;
inline constexpr uint32_t kRowLimb = 0x01;  // u8 of a core_move_rows row
inline constexpr uint32_t kPointCodes = 8;  // one u16 per limb class 0..7
// The strike reference point of a record (3 x f32), and where the offset of
// the last measured point from it is kept.
inline constexpr uint32_t kStrikeReference = 0x314;
inline constexpr uint32_t kStrikeOffset = sym::game_state + 0x1038;

// The model parts of each limb class; the third part of classes 0 and 1
// counts only for moves 6 and 7.
struct LimbParts {
    uint8_t count;
    uint8_t parts[4];
};
inline constexpr LimbParts kLimbParts[] = {
    {3, {8, 9, 7}},    {3, {11, 12, 10}}, {2, {14, 15}},         {2, {17, 18}},
    {3, {22, 23, 24}}, {3, {1, 2, 3}},    {4, {17, 18, 14, 15}}, {1, {6}},
};
inline constexpr uint32_t kLastLimbClass = 7;

// In the mirrored stance the left/right limb pairs (classes 0-1, 2-3) swap.
inline uint32_t stance_class(const Guest& g, uint32_t record, uint32_t limb) {
    return game::combatant::mirrored(g, record) && limb < 4 ? limb ^ 1 : limb;
}
inline uint32_t part_record(const Guest& g, uint32_t list, uint32_t part) {
    return g.u32(g.u32(list + 4 * part) + battle::actor::kObjectModel);
}

}  // namespace strike_points_detail

// (fighter, part list): clears the strike mark on every part of the model.
void fighter_parts_clear_mark(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_points_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a1();
    const uint32_t parts = g.u16(g.u32(g.a0() + battle::actor::kNode) + battle::actor::kNodePartCount);
    for (uint32_t i = 0; i < parts; i++) {
        const uint32_t part = part_record(g, list, i);
        g.w16(part + kPartFlags, g.u16(part + kPartFlags) & ~kStrikeMark);
    }
}

// (part list, record, limb class): sets the strike mark on the parts of the
// stance's limb class; classes 7 and above mark part 6.
void func_803605E4_131B2B4(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_points_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), record = g.a1();
    uint32_t limb = stance_class(g, record, g.a2() & 0xFFu);
    if (limb > kLastLimbClass) limb = kLastLimbClass;
    const LimbParts& row = kLimbParts[limb];
    uint32_t count = row.count;
    if (limb < 2) {
        const uint32_t move = g.u8(record + game::combatant::kMoveIndex);
        if (move != 6 && move != 7) count = 2;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t part = part_record(g, list, row.parts[i]);
        g.w16(part + kPartFlags, g.u16(part + kPartFlags) | kStrikeMark);
    }
}

// (out Vec3, fighter, part list, limb class): the world position of the
// class's point of the model. Classes 8 and above have no point code of their
// own and use class 7's.
void fighter_limb_point(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_points_detail;
    Guest g(rdram, ctx);
    uint16_t codes[kPointCodes];
    for (uint32_t i = 0; i < kPointCodes; i++) codes[i] = g.u16(sym::battle_core::limb_point_codes + 2 * i);
    uint32_t limb = g.a3() & 0xFFu;
    if (limb > kLastLimbClass) limb = kLastLimbClass;
    const uint32_t out = g.a0(), list = g.a2();
    const uint32_t node = g.u32(g.a1() + battle::actor::kNode);
    call(rdram, ctx, sym::model_get_point_position, out, list, node, codes[limb]);
}

// (out Vec3, fighter, part list): the striking point of the fighter's current
// move (its row is already the mirror move's in the mirrored stance, and the
// row's limb class is mirrored once more).
void fighter_strike_point(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_points_detail;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0(), fighter = g.a1(), list = g.a2();
    const uint32_t record = game::combatant::record_of(g, fighter);
    const uint32_t row = call(rdram, ctx, sym::battle_core::combatant_move_row, record);
    // Without any row (a move table lacking move 0) the first limb class stands in.
    const uint32_t limb = stance_class(g, record, row != 0 ? g.u8(row + kRowLimb) : 0);
    call(rdram, ctx, sym::battle_core::fighter_limb_point, out, fighter, list, limb);
}

// (striker, -, x, y, z as float bits; z on the stack) -> quarter 0..3 of the
// direction from the striker's reference point to the point, measured against
// the opponent's yaw: 0 is the quarter turn centred on that yaw, 1 to 3 follow
// toward decreasing angles. The offset is kept in the game state; a point
// straight above or below the reference point answers 2.
void fighter_point_quadrant(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_points_detail;
    Guest g(rdram, ctx);
    const uint32_t striker = g.a0();
    const float x = bits_f32(g.a2()), y = bits_f32(g.a3()), z = bits_f32(g.arg(4));
    const uint32_t other = battle::actor::other_fighter(g, striker);
    const int32_t yaw = g.s16(battle::actor::model_of(g, other) + battle::actor::kModelYaw);
    const uint32_t record = game::combatant::record_of(g, striker);
    const float dx = x - g.f32(record + kStrikeReference);
    const float dy = y - g.f32(record + kStrikeReference + 4);
    const float dz = z - g.f32(record + kStrikeReference + 8);
    g.wf32(kStrikeOffset, dx);
    g.wf32(kStrikeOffset + 4, dy);
    g.wf32(kStrikeOffset + 8, dz);
    if (dz * dz + dx * dx == 0.0f) {
        g.ret(2);
        return;
    }
    const int32_t angle = static_cast<int32_t>(GuestCall(rdram, ctx).f12(dx).f14(dz).call(sym::angle_atan2).v0());
    g.ret(static_cast<uint32_t>((yaw - angle + 0x400) & 0x1FFF) >> 11);
}

// (fighter, part list) -> the quarter of the current striking point.
void fighter_strike_quadrant(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    GuestFrame point(ctx, 12);
    call(rdram, ctx, sym::battle_core::fighter_strike_point, point.addr(), fighter, list);
    GuestCall c(rdram, ctx);
    c.a(0, fighter).a(1, list).a(2, g.u32(point.addr())).a(3, g.u32(point.addr(4))).stack(4, g.u32(point.addr(8)));
    g.ret(c.call(sym::battle_core::fighter_point_quadrant).v0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_parts_clear_mark, 0xC0),
    QV_FN(fighter_limb_point, 0x6C),
    QV_FN(fighter_strike_point, 0x8C),
    QV_FN(fighter_point_quadrant, 0xFC),
    QV_FN(fighter_strike_quadrant, 0x5C),
    QV_FN(func_803605E4_131B2B4, 0x234))
// clang-format on

}  // namespace game::battle_core
