// The fighters' move rows: the 32-byte row of each move in the battle core's
// own move table, the mirror move of a move, the row a fighter uses now, the
// sound of its swing, and the distance band in which the opponent stands for
// a move. Plain functions of guest memory with no state of their own.
#include "battle/actors/battle_actor.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace move_rows_detail {

// core_move_rows and move_mirror_pairs end at a first byte of 87.
inline constexpr uint32_t kEndMark = 0x57;
inline constexpr uint32_t kCoreRowSize = 32;
inline constexpr uint32_t kRowMove = 0x00;   // u8: the key
inline constexpr uint32_t kRowLimb = 0x01;   // u8: limb class
inline constexpr uint32_t kRowReach = 0x0C;  // f32

// Record byte cleared with the move when the move has no row.
inline constexpr uint32_t kApproachColumn = 0x2DC;

// Band table: {near, middle, far} per limb class 0..4.
inline constexpr uint32_t kBandRows = 5;
inline constexpr uint32_t kBandRowSize = 12;

// Model size values of the animation node that scale the reach.
inline constexpr uint32_t kNodeDepth = 0x58, kNodeWidth = 0x5C, kNodeHeight = 0x60;  // f32

inline constexpr uint32_t kMoveBand3 = 35;       // always the near-limb band row 3
inline constexpr uint32_t kMoveFixedReach = 36;  // reach without the model's size
inline constexpr uint32_t kSmallKinds[] = {244, 245, 246};
inline constexpr uint32_t kSmallKindSound = 553, kLightSwing = 954, kHeavySwing = 950;

inline uint32_t find_row(uint8_t* rdram, MipsContext* ctx, uint32_t move) {
    return call(rdram, ctx, sym::battle_core::move_row_find, move);
}
inline uint32_t mirror(uint8_t* rdram, MipsContext* ctx, uint32_t move) {
    return call(rdram, ctx, sym::battle_core::move_mirror_partner, move) & 0xFFu;
}

}  // namespace move_rows_detail

// (key, first row) -> the first row whose move byte is the key, 0 when the
// end mark comes first. A key of 87 is never found.
void move_row_scan(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_rows_detail;
    Guest g(rdram, ctx);
    const uint32_t key = g.a0() & 0xFFu;
    for (uint32_t row = g.a1(); g.u8(row + kRowMove) != kEndMark; row += kCoreRowSize) {
        if (g.u8(row + kRowMove) == key) {
            g.ret(row);
            return;
        }
    }
    g.ret(0);
}

// (move) -> its core_move_rows row, or 0.
void move_row_find(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::battle_core::move_row_scan, g.a0() & 0xFFu, sym::battle_core::core_move_rows));
}

// (move) -> the other move of its mirror pair, or the move itself. A pair's
// first byte is compared before its second.
void move_mirror_partner(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_rows_detail;
    Guest g(rdram, ctx);
    const uint32_t move = g.a0() & 0xFFu;
    for (uint32_t p = sym::battle_core::move_mirror_pairs;; p += 2) {
        const uint32_t first = g.u8(p), second = g.u8(p + 1);
        if (first == kEndMark) break;
        if (move == first) {
            g.ret(second);
            return;
        }
        if (move == second) {
            g.ret(first);
            return;
        }
    }
    g.ret(move);
}

// (record) -> the row of the record's current move, the mirror move's in the
// mirrored stance (the record keeps the unmirrored move). A move without a row
// is replaced by move 0 (and the approach column cleared) before a second
// look-up; when that finds no row either the answer is 0 rather than looking
// up move 0 for ever.
void combatant_move_row(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_rows_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    uint32_t row = 0;
    for (int attempt = 0; attempt < 2; attempt++) {
        uint32_t move = g.u8(record + kMoveIndex);
        if (mirrored(g, record)) move = mirror(rdram, ctx, move);
        row = find_row(rdram, ctx, move);
        if (row != 0) break;
        g.w8(record + kMoveIndex, 0);
        g.w8(record + kApproachColumn, 0);
    }
    g.ret(row);
}

// (fighter, record): the swing sound: 553 for the small kinds 244 to 246,
// else 954 for the light moves (below 14, 84 and 85) and 950 for the others.
void fighter_swing_sound(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_rows_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t kind = g.u16(g.a0() + battle::actor::kFighterKind);
    const uint32_t move = g.u8(g.a1() + kMoveIndex);
    uint32_t sound = (move < 14 || move == 84 || move == 85) ? kLightSwing : kHeavySwing;
    for (uint32_t k : kSmallKinds)
        if (kind == k) sound = kSmallKindSound;
    call(rdram, ctx, sym::sound_play, sound);
}

// (fighter, move) -> the band of the opponent's distance for the move: 0 out
// of reach, 1 far, 2 middle, 3 near. The reach is the row's reach scaled by
// the model's size (chosen by the limb class's low bits), and the band row
// the limb class's; a distance exactly on a limit counts as the nearer band.
// Limb classes of 5 and above use the last band row, and a move without a row
// is out of reach.
void move_reach_band(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_rows_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    uint32_t move = g.a1() & 0xFFu;
    const uint32_t record = record_of(g, fighter);
    const uint32_t node = g.u32(fighter + battle::actor::kNode);
    float bands[kBandRows][3];
    for (uint32_t i = 0; i < kBandRows; i++)
        for (uint32_t j = 0; j < 3; j++)
            bands[i][j] = g.f32(sym::battle_core::move_reach_bands + kBandRowSize * i + 4 * j);

    uint32_t row = find_row(rdram, ctx, move);
    if (row == 0) {
        g.ret(0);
        return;
    }
    uint32_t limb = g.u8(row + kRowLimb);
    float size;
    switch (limb & 3) {
        case 0:
            size = static_cast<float>(g.f32(node + kNodeWidth) / g.f64(sym::battle_core::reach_divisor_class0));
            break;
        case 1:
            size = static_cast<float>(g.f32(node + kNodeDepth) / g.f64(sym::battle_core::reach_divisor_class1));
            break;
        default:
            size = static_cast<float>(static_cast<double>(100.0f * g.f32(node + kNodeHeight)) /
                                      g.f64(sym::battle_core::reach_divisor_class23));
            break;
    }
    if (mirrored(g, record)) {
        move = mirror(rdram, ctx, move);
        row = find_row(rdram, ctx, move);
        if (row == 0) {
            g.ret(0);
            return;
        }
        limb = g.u8(row + kRowLimb);
    }
    const float reach_value = g.f32(row + kRowReach);
    float reach = static_cast<float>(static_cast<double>(reach_value * size) * g.f64(sym::battle_core::reach_factor));
    uint32_t band = limb < kBandRows ? limb : kBandRows - 1;
    if (move == kMoveBand3) band = 3;
    if (move == kMoveFixedReach)
        reach = static_cast<float>(static_cast<double>(reach_value) * g.f64(sym::battle_core::reach_factor_move36));

    const float d = g.f32(sym::battle_distance);
    const float near_limit = bands[band][0], middle_limit = bands[band][1], far_limit = bands[band][2];
    uint32_t result = 3;
    if (static_cast<double>(d) > static_cast<double>(far_limit) + static_cast<double>(reach) * 1.25)
        result = 0;
    else if (d > reach + middle_limit)
        result = 1;
    else if (d > reach + near_limit)
        result = 2;
    g.ret(result);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(move_row_scan, 0x44),
    QV_FN(move_row_find, 0x2C),
    QV_FN(move_mirror_partner, 0x70),
    QV_FN(combatant_move_row, 0x78),
    QV_FN(fighter_swing_sound, 0x70),
    QV_FN(move_reach_band, 0x244))
// clang-format on

}  // namespace game::battle_core
