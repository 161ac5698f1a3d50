// Fighter kind 285 takes its hits and its knock-out without the common
// reaction tables: one of three reaction sequences chosen by the hit's
// direction and the running special action, and a fall whose landing spawns
// sparks and which ends with the fighter out.
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace fighter285_detail {

inline constexpr uint32_t kSeqBlendSteps = 5;
inline constexpr uint32_t kVariantHit = 2, kVariantLanded = 5;
inline constexpr uint32_t kSpecialAction2 = 2;
inline constexpr uint32_t kFallAnimation = 0x0191009F, kLandingAnimation = 0x019100A5;
inline constexpr uint32_t kLandingSound = 610;
inline constexpr uint32_t kLandingHitLevel = 3;
inline constexpr uint32_t kFirstFrame = 1;

inline uint32_t flags(const Guest& g, uint32_t record) { return g.u32(record + combatant::kFlags); }
// Down bits 29-30 set to 01.
inline void set_down(const Guest& g, uint32_t record) {
    g.w32(record + combatant::kFlags,
          (flags(g, record) & ~combatant::kFlagDownMask) | (combatant::kDownLying << combatant::kFlagDownShift));
}
using records::down_bits;
inline bool out_of_gauge(const Guest& g, uint32_t record) { return g.s16(record + combatant::kHp) < 1; }
// The special action 2 while its phase bits 3-4 are set.
inline bool special_action_2(const Guest& g, uint32_t record) {
    return (flags(g, record) & combatant::kFlagSpecialStanceMask) != 0 &&
           g.u8(record + combatant::kSpecialAction) == kSpecialAction2;
}
// Starts a model sequence with a five-step blend.
inline void start_sequence(const Guest& g, uint32_t model, uint32_t sequence) {
    g.w32(model + records::kModelSequence, sequence);
    g.w16(model + records::kModelSeqParam, kSeqBlendSteps);
    g.w16(model + records::kModelSeqState, records::kSeqBlend);
}

// Steps the model sequence; at its end stops the rumble and clears the
// partner bit. True when it has ended.
inline bool sequence_ended(uint8_t* rdram, MipsContext* ctx, uint32_t fighter, uint32_t list, uint32_t own) {
    if (call(rdram, ctx, sym::common::fighter_sequence_step, fighter, list, 0) == 0) return false;
    call(rdram, ctx, sym::battle::battle_actor_rumble_stop, fighter);
    const Guest g(rdram, ctx);
    g.w32(own + combatant::kFlags, flags(g, own) & ~combatant::kFlagPartnerBit);
    return true;
}

}  // namespace fighter285_detail

// (fighter, part list, hit direction): the reaction to a hit, or the fall
// when the hit leaves the fighter out of gauge.
void fighter285_start_hit_reaction(uint8_t* rdram, MipsContext* ctx) {
    using namespace fighter285_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t direction = g.a2() & 0xFF;
    call(rdram, ctx, sym::battle::battle_side_flag_store, fighter, 1);

    const uint32_t own = records::own_record(g, fighter);
    const uint32_t other = combatant::other_record(own);
    g.w32(own + combatant::kFlags, (flags(g, own) | combatant::kFlagPartnerBit) & ~combatant::kFlagStepModeMask);
    g.w8(own + combatant::kHitDirection, direction);
    g.w8(other + combatant::kContactActive, 0);
    g.w32(other + combatant::kActionFactor, f32_bits(1.0f));
    if (out_of_gauge(g, own)) set_down(g, own);

    const uint32_t model = records::model_of(g, fighter);
    call(rdram, ctx, sym::model_blend_reset, list, model);
    if (down_bits(g, own)) {
        call(rdram, ctx, sym::battle_core::battle_core_fall_kind285, fighter, list);
        return;
    }
    uint32_t sequence =
        direction < 2 ? sym::battle_core::fighter285_sequence_front : sym::battle_core::fighter285_sequence_back;
    if (special_action_2(g, own)) sequence = sym::battle_core::fighter285_sequence_special;
    start_sequence(g, model, sequence);
    call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, fighter, list, kVariantHit);
    call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::fighter285_hit_reaction_handler);
}

// Handler: plays the reaction; at its end the fall for a fighter out of
// gauge or down, else the end of the action.
void fighter285_hit_reaction_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace fighter285_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t own = records::own_record(g, fighter);
    g.w8(own + combatant::kBodyContactCode, 0);
    if (!sequence_ended(rdram, ctx, fighter, list, own)) return;
    if (out_of_gauge(g, own) || down_bits(g, own)) {
        set_down(g, own);
        call(rdram, ctx, sym::battle_core::battle_core_fall_kind285, fighter, list);
        return;
    }
    call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::strike_return_neutral);
}

// (fighter, part list): the fall, special while the special action 2 runs.
void fighter285_start_fall(uint8_t* rdram, MipsContext* ctx) {
    using namespace fighter285_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t own = records::own_record(g, fighter);
    const uint32_t model = records::model_of(g, fighter);
    g.w8(own + combatant::kBodyContactCode, 0);
    call(rdram, ctx, sym::model_blend_reset, list, model);
    start_sequence(g, model,
                   special_action_2(g, own) ? sym::battle_core::fighter285_fall_special
                                            : sym::battle_core::fighter285_fall_sequence);
    call(rdram, ctx, sym::process_goto, fighter, sym::battle_core::fighter285_fall_handler);
}

// Handler: the fall's frame events (the fall's model variant; the landing's
// sound, variant, hit level and sparks), then the fighter out at its end.
void fighter285_fall_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace fighter285_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t own = records::own_record(g, fighter);
    const uint32_t model = records::model_of(g, fighter);
    g.w8(own + combatant::kBodyContactCode, 0);
    if (g.u16(model + records::kModelSeqState) == records::kSeqPlaying &&
        g.u16(model + records::kModelFrame) == call(rdram, ctx, sym::frame_count_scale, kFirstFrame)) {
        const uint32_t animation = g.u32(model + records::kModelAnimation);
        if (animation == kFallAnimation) {
            call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, fighter, list, kVariantHit);
        } else if (animation == kLandingAnimation) {
            call(rdram, ctx, sym::battle::battle_actor_sound_at, fighter, kLandingSound, f32_bits(1.0f));
            call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, fighter, list, kVariantLanded);
            g.w8(own + combatant::kHitLevel, kLandingHitLevel);
            call(rdram, ctx, sym::battle_core::spark_effect_spawn, fighter, list);
        }
    }
    if (!sequence_ended(rdram, ctx, fighter, list, own)) return;
    set_down(g, own);
    call(rdram, ctx, sym::process_goto, fighter, sym::battle::battle_fighter_down_wait);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter285_start_hit_reaction, 0x198),
    QV_FN(fighter285_hit_reaction_handler, 0xC8),
    QV_SHARED(battle_core_fall_kind285, 0xC8, fighter285_start_fall),
    QV_FN(fighter285_fall_handler, 0x150))
// clang-format on

}  // namespace game::battle_core
