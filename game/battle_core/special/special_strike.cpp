// Special action 1, a single strike: the start resets the model's part frames;
// the wind-up blends into the strike animation; the strike sets the model
// variant on its third frame, spawns the strike flash from the third to the
// thirteenth frame (frames at the model's speed), lands the hit once on an
// opponent within reach, and hands the fighter back to the battle overlay when
// the animation ends.
#include "battle/fighter/fighter_state.h"
#include "battle_core/records/fighter_records.h"
#include "battle_core/special/state_guard.h"
#include "common/sound/anim_frames.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace special_strike_detail {

using special::Fighter;

inline constexpr uint32_t kStrikeAnimation = 0x0190013C;
inline constexpr uint32_t kWindupBlend = 6;
// Stance phase: 1 in the wind-up, 2 once the hit has landed; gait 1 from the
// wind-up to the end of the strike.
inline constexpr uint32_t kPhaseWindup = 1, kPhaseLanded = 2, kGaitStriking = 1;
inline constexpr uint32_t kVariantStrike = 4;
inline constexpr uint32_t kFlashFirst = 3, kFlashLast = 13;
// The opponent animations during which the strike cannot land.
inline constexpr uint32_t kEvadeFirst = 0x01900056, kEvadeLast = 0x01900059;
inline constexpr uint32_t kHitLevel = 4;
inline constexpr uint32_t kQuarterCentre = 0x400, kQuarterShift = 11;
inline constexpr uint32_t kReactionFlag = 1;

// The quarter turn (0-3), centred on the fighter's axis, that the opponent's
// root faces.
inline uint32_t facing_quarter(const Guest& g, uint32_t fighter, uint32_t opponent) {
    const int16_t axis =
        static_cast<int16_t>(g.u16(records::kBattleAxis) + (records::is_side_a(g, fighter) ? 0 : records::kHalfTurn));
    const int16_t yaw = g.s16(records::root_of(g, opponent) + records::kRootYaw);
    const int16_t d = static_cast<int16_t>(yaw - axis + kQuarterCentre);
    return (static_cast<uint32_t>(d) & records::kAngleMask) >> kQuarterShift;
}

}  // namespace special_strike_detail

void special_action1_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const special::Fighter f(rdram, ctx, g.a0(), g.a1());
    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    f.go(sym::battle_core::special_action1_windup);
}

void special_action1_windup(uint8_t* rdram, MipsContext* ctx) {
    using namespace special_strike_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kBodyContactCode, 0);
    if (special::fighter_state_guard(f, f.process)) return;
    special::set_gait(f, kGaitStriking);
    special::set_stance_phase(f, kPhaseWindup);
    if (f.blend(f.request_id(kStrikeAnimation), kWindupBlend)) f.go(sym::battle_core::special_action1_strike);
}

void special_action1_strike(uint8_t* rdram, MipsContext* ctx) {
    using namespace special_strike_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t opponent = records::opponent_of(g, f.process);
    g.w8(f.own + combatant::kBodyContactCode, 0);
    if (special::fighter_state_guard(f, f.list)) return;

    const float reach = g.f32(f.node + (special::mirrored_stance(f) ? records::kModelReach5C : records::kModelReach58));
    const float speed = g.f32(f.node + records::kModelSpeed);
    const uint32_t frame = g.u16(f.node + records::kModelFrame);
    const uint32_t first = common::sound::anim_scaled_frame(rdram, ctx, kFlashFirst, speed);
    if (frame == first) call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, f.process, f.list, kVariantStrike);
    if (frame >= first && frame <= common::sound::anim_scaled_frame(rdram, ctx, kFlashLast, speed))
        call(rdram, ctx, sym::battle_core::strike_flash_spawn, f.process, f.list);

    const uint32_t opponent_animation = g.u32(records::model_of(g, opponent) + records::kModelAnimation);
    if (special::stance_phase(f) != kPhaseLanded &&
        2.0 * static_cast<double>(reach) > static_cast<double>(g.f32(records::kFighterGap)) &&
        (opponent_animation < kEvadeFirst || opponent_animation > kEvadeLast)) {
        const uint32_t direction = facing_quarter(g, f.process, opponent);
        const uint32_t other = records::other_record(g, f.process);
        g.w8(other + combatant::kHitDirection, direction);
        g.w8(other + combatant::kHitLevel, kHitLevel);
        {
            const records::OpponentObjects listed(rdram, ctx, f.process, opponent);
            call(rdram, ctx, sym::battle_core::fighter_hit_reaction_start, opponent, records::OpponentObjects::list(),
                 direction, kReactionFlag);
        }
        special::set_stance_phase(f, kPhaseLanded);
    }

    if (f.step()) {
        special::set_gait(f, 0);
        f.go(sym::battle::battle_fighter_stand);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(special_action1_start, 0x44),
    QV_FN(special_action1_windup, 0x138),
    QV_FN(special_action1_strike, 0x4CC))
// clang-format on

}  // namespace game::battle_core
