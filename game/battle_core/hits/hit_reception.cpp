// Hit reception: the attacker's connect state, which continues a combination
// or sends the opponent into its struck state once the record shows the
// exchange running; the struck fighter's one frame that measures where the
// blow landed, spawns the hit effect and plays the struck sound; and the
// reaction start, which turns the hit's level, direction and zone into a
// model sequence, flag bits, a rumble and a contact point before the fighter
// plays its reaction.
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace hit_reception_detail {

namespace rec = records;
namespace cb = combatant;

// Flag word bits (combatant +0x30).
inline constexpr uint32_t kSpecialBitsShift = 3, kSpecialBitsMask = 0x00000018u;  // bits 3-4
inline constexpr uint32_t kComboReadyBit = 0x00800000u;                           // bit 23
// Turned states (bits 19-20).
inline constexpr uint32_t kTurnedNone = 0, kTurned01 = 1, kTurned11 = 3;
// Special-action bit values set on a struck fighter.
inline constexpr uint32_t kSpecialBits01 = 1, kSpecialBits10 = 2;

// Action states and moves the hit tests.
inline constexpr uint32_t kStateCombo9 = 9, kStateCombo10 = 10, kStateAttackItem = 12, kStateGuard = 13,
                          kStateTechnique = 19;
inline constexpr uint32_t kSpecialActionStrike = 1, kSpecialActionStance = 2;
inline constexpr uint32_t kMoveHeavy = 36;
inline constexpr uint32_t kLastLowMove = 13;
inline bool special_reaction_move(uint32_t m) { return m == 4 || m == 5 || m == 12 || m == 84; }

// Hit levels: 5 plays as 4, 6 is the level-6 reaction (or level 1 in a hold).
inline constexpr uint32_t kLevel1 = 1, kLevel2 = 2, kLevel3 = 3, kLevel4 = 4, kLevel5 = 5, kLevel6 = 6;
inline constexpr uint32_t kHoldLoop = 1, kHoldStill = 4;
// Hit zones and directions.
inline constexpr uint32_t kZoneMiddle = 1, kZoneLow = 2, kZoneSpecial = 4;
inline constexpr uint32_t kDirFront = 0, kDirRight = 1, kDirBack = 2, kDirLeft = 3;
// The mirrored stance swaps the side directions.
inline uint32_t mirror_direction(uint32_t d) { return d == kDirRight ? kDirLeft : d == kDirLeft ? kDirRight : d; }

// Reaction sequence tables: one of 16 words per zone, row * 4 + direction.
inline constexpr uint32_t kSequenceTableSize = 0x40, kSequencesPerRow = 4;
// Animations from which a light hit takes the turning reaction.
inline constexpr uint32_t kTurnAnimA = 0x03200061, kTurnAnimB = 0x03200062;
// The yaw turn of the turning reaction by direction (front, right, back, left).
inline constexpr uint32_t kTurnByDirection[] = {0x1000, 0x800, 0, 0x1800};

// Struck sounds: rows of three ids by column; kinds 244-246 sound of their own.
inline constexpr uint32_t kStruckColumns = 3;
inline constexpr uint32_t kRowLowMove = 0, kRowHighMove = 1, kRowArmoured = 2;
inline constexpr uint32_t kArmouredSound = 553;
inline bool armoured_kind(uint32_t kind) { return kind >= rec::kKind244 && kind <= rec::kKind246; }

// Rumbles: a fighter going down, and by the reaction row.
inline constexpr uint32_t kDownRumbleStrength = 30, kDownRumbleLength = 7, kRowRumbleStrength = 7;
// The model variant of a heavy reaction or a fall.
inline constexpr uint32_t kVariantHeavy = 5;
// Contact points: attachment point 28 for the low zone, 32 for the others.
inline constexpr uint32_t kContactLow = 28, kContactOther = 32;
// The kind-87 fighter's last part, which the special reaction knocks off.
inline constexpr uint32_t kDetachPartCount = 20, kDetachPart = 19;

inline constexpr uint32_t kVec3Size = 12;

using records::flag_field;
using records::set_flag_field;
void set_turned(const Guest& g, uint32_t record, uint32_t v) {
    set_flag_field(g, record, cb::kFlagTurnedMask, cb::kFlagTurnedShift, v);
}
using records::down_bits;
// The record's special-action bits set with special action 1 (a special strike).
bool special_strike(const Guest& g, uint32_t record) {
    return flag_field(g, record, kSpecialBitsMask, kSpecialBitsShift) != 0 &&
           g.u8(record + cb::kSpecialAction) == kSpecialActionStrike;
}
bool combo_unfinished(const Guest& g, uint32_t record) {
    return g.u8(record + cb::kComboPosition) < g.u8(record + cb::kComboLength);
}
bool combo_state(uint32_t state) { return state == kStateCombo10 || state == kStateCombo9; }

}  // namespace hit_reception_detail

// Handler (attacking fighter, part list): waits until the record shows bit
// 24 with mode bits 16-18 clear; then continues an unfinished combination,
// or ends a strike whose sequence result is 2, or sends the opponent into
// its struck state (unless it guards with its hold byte set), and goes on to
// the strike's recovery or the action's end.
void fighter_attack_connect_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_reception_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const uint32_t own = rec::own_record(g, fighter), other = cb::other_record(own);
    const uint32_t flags = g.u32(own + cb::kFlags);
    if ((flags & cb::kFlagModeMask) != 0 || (flags & cb::kFlagPartnerBit) == 0) return;
    if (combo_unfinished(g, own)) {
        g.w32(own + cb::kFlags, flags & ~kComboReadyBit);
        call(rdram, ctx, sym::chain_advance, own);
        call(rdram, ctx, sym::battle::battle_set_pending_costs, own);
        call(rdram, ctx, sym::battle_core::fighter_attack_end, fighter, list);
        return;
    }
    const uint32_t model = rec::model_of(g, fighter);
    if (g.u8(model + rec::kModelSeqResult) == 2) {
        call(rdram, ctx, sym::battle_core::strike_fields_reset, fighter, list, own);
        call(rdram, ctx, sym::fighter_part_meshes_set, fighter, list, 0);
        call(rdram, ctx, sym::battle_core::fighter_swing_sound, fighter, own);
        g.w32(own + cb::kGrabWindow, 0);
    } else if (!(g.u8(other + cb::kActionState) == kStateGuard && g.u8(other + cb::kExchangeMark) != 0)) {
        call(rdram, ctx, sym::process_goto, rec::opponent_of(g, fighter), sym::battle_core::func_80364D2C_131F9FC);
    }
    if (g.u16(model + rec::kModelSeqState) == rec::kSeqStart) {
        call(rdram, ctx, sym::battle_core::strike_fields_reset, fighter, list, own);
        call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::strike_follow_through);
    } else {
        call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::strike_return_neutral);
    }
}

// Handler (struck fighter, part list): once the record holds a hit level,
// measures the zone of the attacker's striking point, spawns the hit effect
// there, plays the struck sound and starts the reaction.
void fighter_struck_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_reception_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const uint32_t own = rec::own_record(g, fighter), other = cb::other_record(own);
    if (g.u8(own + cb::kHitLevel) == 0) return;
    const uint32_t zone = call(rdram, ctx, sym::battle_core::fighter_opponent_strike_zone, fighter, list);
    const uint32_t attacker = rec::opponent_of(g, fighter);
    GuestFrame point(ctx, kVec3Size);
    {
        rec::OpponentObjects objects(rdram, ctx, fighter, attacker);
        call(rdram, ctx, sym::battle_core::fighter_strike_point, point.addr(), attacker, objects.list());
    }
    if (combo_state(g.u8(other + cb::kActionState)) && !combo_unfinished(g, other)) g.w8(own + cb::kHitLevel, kLevel4);
    const uint32_t level = g.u8(own + cb::kHitLevel);
    GuestCall c(rdram, ctx);
    c.a(0, fighter).a(1, g.u32(point.addr())).a(2, g.u32(point.addr(4))).a(3, g.u32(point.addr(8))).stack(4, level);
    c.call(sym::battle_core::hit_effect_spawn);

    const uint32_t column = level >= kLevel1 && level <= kLevel3 ? level - 1 : level <= kLevel5 ? 2 : 0;
    uint32_t sound = kArmouredSound;
    if (!armoured_kind(g.u16(attacker + rec::kProcKind))) {
        const uint32_t row = armoured_kind(g.u16(fighter + rec::kProcKind)) ? kRowArmoured
                             : g.u8(other + cb::kMoveIndex) <= kLastLowMove ? kRowLowMove
                                                                            : kRowHighMove;
        sound = g.u16(sym::battle_core::struck_sound_table + 2 * (row * kStruckColumns + column));
    }
    call(rdram, ctx, sym::sound_play, sound);
    call(rdram, ctx, sym::battle_core::fighter_hit_reaction_start, fighter, list, g.u8(own + cb::kHitDirection), zone);
}

// (struck fighter, part list, hit direction 0-3, hit zone 0-2) -> starts the
// fighter's reaction to the hit level of its record: the model sequence of
// the level, direction and zone (or the level-6, turning or special
// reaction), the turned state and hit bits of the record, the rumble, the
// contact point and the reaction handler; kind 285 has its own reaction and
// a fighter already turned drops from a grab.
void fighter_start_hit_reaction(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_reception_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1(), direction = g.a2() & 0xFF, zone = g.a3() & 0xFF;
    if (g.u8(rec::kBattlePhaseByte) == rec::kPhaseFrozen) return;
    const uint32_t own = rec::own_record(g, fighter), other = cb::other_record(own);
    const uint32_t model = rec::model_of(g, fighter);
    const uint32_t state_byte = g.u8(model + rec::kModelState);
    if (state_byte == 1 || state_byte == 2) g.w8(model + rec::kModelState, 3);
    uint32_t level = g.u8(own + cb::kHitLevel);
    if (level == 0) return;
    auto set_level = [&](uint32_t v) {
        level = v;
        g.w8(own + cb::kHitLevel, v);
    };
    if (level == kLevel5) set_level(kLevel4);
    call(rdram, ctx, sym::model_blend_reset, list, model);
    call(rdram, ctx, sym::model_flags_clear_0001, list, model + rec::kModelAnimFlags);
    g.w8(other + cb::kGripState, 0);
    g.wf32(other + cb::kGrabSpeed, 1.0f);
    const uint32_t kind = g.u16(fighter + rec::kProcKind);
    if (kind == rec::kKind285) {
        call(rdram, ctx, sym::battle_core::fighter285_start_hit_reaction, fighter, list, direction);
        return;
    }
    const bool attacker_special = special_strike(g, other);
    if (!attacker_special && flag_field(g, own, cb::kFlagTurnedMask, cb::kFlagTurnedShift) != kTurnedNone) {
        call(rdram, ctx, sym::battle_core::fighter_grab_drop_start, fighter, list);
        return;
    }
    if (level == kLevel6) {
        const uint32_t hold = flag_field(g, own, cb::kFlagHoldModeMask, cb::kFlagHoldModeShift);
        if (hold != kHoldLoop && hold != kHoldStill) {
            g.w32(model + rec::kModelSequence, sym::battle_core::reaction_sequence_level6);
            g.w8(own + cb::kHitDirection, kDirFront);
            call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::fighter_hit_reaction_handler);
            return;
        }
        set_level(kLevel1);
    }
    call(rdram, ctx, sym::battle::battle_side_flag_store, fighter, 1);
    g.w8(own + cb::kHitDirection, direction);
    g.w32(own + cb::kFlags, (g.u32(own + cb::kFlags) | cb::kFlagPartnerBit) & ~cb::kFlagStepModeMask);
    g.w8(own + cb::kHitZone, zone);
    call(rdram, ctx, sym::battle_core::fighter_parts_clear_mark, fighter, list);
    call(rdram, ctx, sym::fighter_part_meshes_set, fighter, list, 0);
    const bool mirrored = cb::mirrored(g, own);
    const uint32_t dir = mirrored ? mirror_direction(direction) : direction;
    if (g.s16(own + cb::kHp) < 1) set_flag_field(g, own, cb::kFlagDownMask, cb::kFlagDownShift, cb::kDownLying);

    // A blow of the attacker's combination.
    bool combo_blow = false;
    const uint32_t attacker_state = g.u8(other + cb::kActionState);
    if (combo_state(attacker_state) && !attacker_special) {
        if (combo_unfinished(g, other)) {
            combo_blow = true;
            if (level == kLevel3 || level == kLevel4) {
                set_level(kLevel2);
            } else if (down_bits(g, own) && attacker_state == kStateCombo9) {
                combo_blow = false;
                g.w8(other + cb::kComboLength, g.u8(other + cb::kComboPosition));
            }
        } else {
            set_level(kLevel4);
        }
    }
    const uint32_t attacker_move = g.u8(other + cb::kMoveIndex);
    if (attacker_move == kMoveHeavy && level < kLevel3) set_level(kLevel3);

    const uint32_t row = level - 1;
    const bool heavy = row == 2 || row == 3;
    uint32_t variant = 0;
    if (heavy) {
        call(rdram, ctx, sym::kind_set_part_vec3, fighter, list, 0);
        const bool front_turn =
            zone == kZoneLow ? (dir == kDirBack || dir == kDirLeft) : (dir == kDirFront || dir == kDirRight);
        set_turned(g, own, front_turn ? kTurned11 : kTurned01);
        variant = kVariantHeavy;
    } else if (row == 0 || row == 1) {
        set_turned(g, own, kTurnedNone);
    }
    if (down_bits(g, own)) {
        variant = kVariantHeavy;
        call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, fighter, kDownRumbleStrength, kDownRumbleLength);
    } else if (attacker_state != kStateAttackItem && attacker_state != kStateTechnique) {
        call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, fighter, row * kRowRumbleStrength, row + 1);
    }

    const uint32_t table =
        sym::battle_core::reaction_sequence_tables + kSequenceTableSize * (zone == kZoneLow      ? 2
                                                                           : zone == kZoneMiddle ? 1
                                                                                                 : 0);
    uint32_t sequence = 0;
    const uint32_t animation = g.u32(model + rec::kModelAnimation);
    if ((animation == kTurnAnimA || animation == kTurnAnimB) && !combo_blow) {
        const uint32_t root = rec::root_of(g, fighter);
        g.w16(root + rec::kRootYaw, (g.u16(root + rec::kRootYaw) + kTurnByDirection[dir & 3]) & rec::kAngleMask);
        g.w8(own + cb::kHitDirection, kDirBack);
        set_turned(g, own, kTurned01);
        sequence = sym::battle_core::reaction_sequence_turning;
        g.w8(own + cb::kHitZone, kZoneLow);
    } else if (heavy && dir != kDirFront && special_reaction_move(attacker_move)) {
        g.w8(own + cb::kHitDirection, kDirBack);
        set_turned(g, own, kTurned01);
        sequence = sym::battle_core::reaction_sequence_special;
        g.w8(own + cb::kHitZone, kZoneSpecial);
        if (kind == rec::kKind87 && g.u16(model + rec::kModelPartCount) == kDetachPartCount) {
            g.w8(g.u32(list + 4 * kDetachPart) + rec::kObjectShown, 0);
            g.w16(model + rec::kModelPartCount, kDetachPart);
            call(rdram, ctx, sym::battle_core::fighter87_detach_part, fighter, list);
        }
    } else {
        sequence = g.u32(table + 4 * (row * kSequencesPerRow + dir));
    }
    g.w32(model + rec::kModelSequence, sequence);
    g.w16(model + rec::kModelSeqParam, rec::kSeqBlend);
    g.w16(model + rec::kModelSeqState, rec::kSeqBlend);
    if (g.u16(model + rec::kModelAnimFlags) & rec::kAnimOnce) {
        call(rdram, ctx, sym::model_flags_clear_0001, list, model + rec::kModelAnimFlags);
    }

    if (flag_field(g, own, kSpecialBitsMask, kSpecialBitsShift) != 0) {
        const uint32_t action = g.u8(own + cb::kSpecialAction);
        if (kind == rec::kKind285 && action == kSpecialActionStance) {
            set_flag_field(g, own, kSpecialBitsMask, kSpecialBitsShift, kSpecialBits01);
        } else if (action == kSpecialActionStrike) {
            set_flag_field(g, own, kSpecialBitsMask, kSpecialBitsShift, kSpecialBits10);
        } else {
            g.w8(own + cb::kSpecialAction, 0);
            set_flag_field(g, own, kSpecialBitsMask, kSpecialBitsShift, 0);
        }
    }
    g.w8(own + cb::kPushFrames, 0);
    call(rdram, ctx, sym::model_get_point_position, own + cb::kPushVector, list, model,
         zone == kZoneLow ? kContactLow : kContactOther);
    if (variant != 0) call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, fighter, list, variant);
    call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::fighter_hit_reaction_handler);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(func_80364174_131EE44, 0x1B0, fighter_attack_connect_handler),
    QV_SHARED(fighter_hit_reaction_start, 0x8D0, fighter_start_hit_reaction),
    QV_SHARED(func_80364D2C_131F9FC, 0x248, fighter_struck_handler))
// clang-format on

}  // namespace game::battle_core
