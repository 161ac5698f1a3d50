// An energy strike that connects: from the energy effect's path (its origin on
// the attacker to its target point on the struck fighter) the struck fighter
// gets the quarter the strike came from and, for the repeated energy strikes
// and the first codes of the core's second half, a knock-back along the path;
// its next frame chooses the reaction class and starts the hit reaction.
#include "battle/actors/battle_actor.h"
#include "battle/fighter/fighter_state.h"
#include "battle_core/strikes/strike_fields.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace energy_hit_detail {

// energy_effect_controller fields.
inline constexpr uint32_t kControllerParent = 0x0C;  // word: the attacking fighter
inline constexpr uint32_t kOrigin = 0x6C;            // 3 x f32
inline constexpr uint32_t kTarget = 0x80;            // 3 x f32

// game_state's scratch strike offset vector.
inline constexpr uint32_t kStrikeOffset = sym::game_state + 0x1038;

// Struck record fields.
inline constexpr uint32_t kKnockBackLength = 0x365;  // u8
inline constexpr uint32_t kKnockBackX = 0x368, kKnockBackZ = 0x370;
inline constexpr uint32_t kKnockBack = 10;
inline constexpr float kKnockBackBoost = 3.0f;
// Attacker record fields.
inline constexpr uint32_t kStrikesMade = 0x32D;

// Attacker action states that knock back: the repeated energy strike, and
// the core's second-half strikes with a code below 5.
inline constexpr uint32_t kStateEnergyStrike = 12, kStateSecondHalf = 19, kSecondHalfKnockCodes = 5;

// Reaction classes.
inline constexpr uint32_t kClassLight = 2, kClassHeavy = 3, kClassDown = 4, kClassHeld = 6;
inline constexpr uint32_t kTripleStrike = 3, kTopLevel = 4;

// The quarter (0..3) of the struck fighter's facing that a strike along the
// angle comes from: 0 within an eighth turn of the yaw, 2 of the opposite.
inline uint32_t hit_quarter(uint32_t yaw, uint32_t angle) {
    return ((((yaw - angle) & 0xFFFF) + 0x400) & 0x1FFF) >> 11;
}

}  // namespace energy_hit_detail

// (controller) The struck fighter's hit quarter and knock-back from the
// effect's path; the struck fighter goes to energy_hit_react.
void energy_hit_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_hit_detail;
    Guest g(rdram, ctx);
    const uint32_t controller = g.a0();
    const uint32_t attacker = g.u32(controller + kControllerParent);
    const uint32_t struck = battle::actor::other_fighter(g, attacker);
    const uint32_t own = combatant::record_of(g, attacker);
    const uint32_t hit = combatant::other_record(own);

    g.w8(own + combatant::kBodyContactCode, 0);
    const float dx = g.f32(controller + kTarget) - g.f32(controller + kOrigin);
    const float dy = g.f32(controller + kTarget + 4) - g.f32(controller + kOrigin + 4);
    const float dz = g.f32(controller + kTarget + 8) - g.f32(controller + kOrigin + 8);
    g.wf32(kStrikeOffset, dx);
    g.wf32(kStrikeOffset + 4, dy);
    g.wf32(kStrikeOffset + 8, dz);

    GuestCall atan(rdram, ctx);
    const uint32_t angle = atan.f12(dx).f14(dz).call(sym::angle_atan2).v0();
    const uint32_t yaw = g.u16(battle::actor::model_of(g, struck) + battle::actor::kModelYaw);
    g.w8(hit + strikes::kHitQuarter, hit_quarter(yaw, angle));

    const uint32_t state = g.u8(own + combatant::kActionState);
    if (state == kStateEnergyStrike ||
        (state == kStateSecondHalf && g.u8(own + combatant::kMoveIndex) < kSecondHalfKnockCodes)) {
        GuestCall knock(rdram, ctx);
        knock.a(0, struck).a(1, hit).a(2, f32_bits(dx)).a(3, f32_bits(dy)).stackf(4, dz).stack(5, kKnockBack);
        knock.call(sym::battle_core::hit_knock_back_set);
        g.wf32(hit + kKnockBackX, g.f32(hit + kKnockBackX) * kKnockBackBoost);
        g.wf32(hit + kKnockBackZ, g.f32(hit + kKnockBackZ) * kKnockBackBoost);
    } else {
        g.w8(hit + kKnockBackLength, 0);
        g.wf32(hit + kKnockBackZ, 0.0f);
        g.wf32(hit + kKnockBackX, 0.0f);
    }
    call(rdram, ctx, sym::process_goto, struck, sym::battle_core::energy_hit_react);
}

// (struck fighter, list) The reaction class: down (4) for a fighter already
// falling or out, a held class 6 kept, down for the third of a triple strike,
// heavy (3) for a top-level strike or a kind-328 attacker, else light (2);
// then the hit reaction from the recorded quarter.
void energy_hit_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_hit_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const uint32_t hit = combatant::record_of(g, fighter);
    const uint32_t own = combatant::other_record(hit);
    const uint32_t attacker = battle::actor::other_fighter(g, fighter);

    g.w8(hit + combatant::kBodyContactCode, 0);
    uint32_t reaction = kClassLight;
    if ((g.u32(hit + combatant::kFlags) & combatant::kFlagDownMask) != 0 || g.s16(hit + combatant::kHp) <= 0) {
        reaction = kClassDown;
    } else if (g.u8(hit + strikes::kReactionLevel) == kClassHeld) {
        reaction = kClassHeld;
    } else if (g.u8(own + kStrikesMade) == kTripleStrike) {
        reaction = kClassDown;
    } else if (call(rdram, ctx, sym::battle_core::energy_level_of_record, own) == kTopLevel ||
               g.u16(attacker + battle::actor::kFighterKind) == battle::fighter::kKindSpecial328) {
        reaction = kClassHeavy;
    }
    g.w8(hit + strikes::kReactionLevel, reaction);
    call(rdram, ctx, sym::battle_core::fighter_hit_reaction_start, fighter, list, g.u8(hit + strikes::kHitQuarter), 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(energy_hit_start, 0x1B0),
    QV_FN(energy_hit_react, 0x128))
// clang-format on

}  // namespace game::battle_core
