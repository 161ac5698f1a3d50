// The frame handler both fighters run during a paired sequence. The driver
// (follower bit clear) plays its move, changes its model variant on the
// move's frame and marks the body point its partner is struck at; the
// follower plays the matching animation and takes the impacts (effects at
// body points, hit sounds, the driver's battle sounds, rumble) at fixed frames
// of fixed animations. When a fighter's sequence has played out, the driver
// turns by its move's angle and ends its action, and the follower goes on to
// the turn reaction.
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace paired_sequence_detail {

// paired_move_table row fields.
inline constexpr uint32_t kEntryKinds = 0x01;         // u8: bits 3-5 the driver's variant kind
inline constexpr uint32_t kEntryVariantFrame = 0x02;  // u16
inline constexpr uint32_t kEntryHitFrame = 0x04;      // u16: the follower's main hit
inline constexpr uint32_t kEntryDriverTurn = 0x06;    // s16
inline constexpr uint32_t kVariantKindShift = 3, kVariantKindMask = 7;

// Driver's moves.
inline constexpr uint32_t kMove45 = 45, kMove48 = 48, kMove49 = 49, kMove54 = 54, kMove55 = 55, kMove56 = 56,
                          kMove61 = 61, kMove77 = 77, kMove79 = 79;

// Model variants.
inline constexpr uint32_t kVariant1 = 1, kVariant2 = 2, kVariant4 = 4, kVariant5 = 5, kVariant6 = 6;
// Points (mirrored stance / other stance).
struct Points {
    uint32_t mirrored, plain;
};
inline constexpr Points kPoint77{17, 14}, kPoint79{8, 11}, kPoint7{7, 10}, kPoint17{17, 14};
inline constexpr uint32_t kPoint6 = 6, kPoint27 = 27, kPoint32 = 32;
inline constexpr uint32_t kSound956 = 956, kSound635 = 635, kSound948 = 948, kSound952 = 952;
inline constexpr uint32_t kHitKind2 = 2, kHitKind3 = 3;

// Animations.
inline constexpr uint32_t kAnim08D = 0x0190008D, kAnim08E = 0x0190008E, kAnim091 = 0x01900091;
inline constexpr uint32_t kAnim111 = 0x01900111, kAnim115 = 0x01900115, kAnim116 = 0x01900116;
inline constexpr uint32_t kAnim149 = 0x01900149, kAnim14D = 0x0190014D, kAnim14E = 0x0190014E, kAnim14F = 0x0190014F;
inline constexpr uint32_t kAnim1CA = 0x019001CA, kAnim1CB = 0x019001CB, kAnim1CC = 0x019001CC, kAnim1CF = 0x019001CF;
inline constexpr uint32_t kAnim1D1 = 0x019001D1, kAnim1D6 = 0x019001D6, kAnim1D7 = 0x019001D7;

// One call of the handler.
struct Pair {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t f, list, o, r, q, m, n, e;
    bool mirrored;

    uint32_t anim() const { return g.u32(m + records::kModelAnimation); }
    uint32_t frame() const { return g.u16(m + records::kModelFrame); }
    bool at(uint32_t id, uint32_t fr) const { return anim() == id && frame() == fr; }
    uint32_t point(const Points& p) const { return mirrored ? p.mirrored : p.plain; }

    void variant(uint32_t v) const { call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, f, list, v); }
    void impact(uint32_t p, uint32_t sound) const {
        call(rdram, ctx, sym::battle_core::fighter_impact_at_point, f, list, m, r, p, sound);
    }
    void fixed_impact(uint32_t p) const {
        call(rdram, ctx, sym::battle_core::fighter_impact_at_point_fixed, f, list, m, r, p);
    }
    void repeat() const { call(rdram, ctx, sym::battle_core::reaction_repeat_step, f, list); }
    void hit_sound(uint32_t strength) const {
        call(rdram, ctx, sym::battle_core::fighter_hit_sound_and_rumble, f, list, strength);
    }
    void rumble(uint32_t strength, uint32_t frames) const {
        call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, f, strength, frames);
    }
    void spark() const { call(rdram, ctx, sym::battle_core::spark_effect_spawn, f, list); }
    void mark(const Points& p) const {
        call(rdram, ctx, sym::model_get_point_position, r + combatant::kReferencePoint, list, m, point(p));
    }
    // The hit effect of a kind at the driver's marked point, the driver's
    // battle sound and a rumble of 10.
    void marked_hit(uint32_t kind, uint32_t sound, uint32_t frames) const {
        g.w8(r + combatant::kImpactByte, 1);
        const uint32_t p = q + combatant::kReferencePoint;
        call(rdram, ctx, sym::battle_core::hit_effect_spawn, f, g.u32(p), g.u32(p + 4), g.u32(p + 8), kind);
        call(rdram, ctx, sym::battle::func_802264D0_10F03F0, o, sound);
        rumble(10, frames);
    }
    void strong_hit() const {
        g.w8(r + combatant::kHitLevel, 1);
        spark();
        hit_sound(0);
        rumble(20, 3);
        variant(kVariant5);
    }
};

void driver_events(const Pair& p) {
    const Guest& g = p.g;
    const uint32_t move = g.u8(p.r + combatant::kMoveIndex);
    const bool own_events = move == kMove45 || move == kMove56 || move == kMove61 || move == kMove77 || move == kMove79;
    if (g.u16(p.m + records::kModelSeqState) == 0 && !own_events && p.frame() == g.u16(p.e + kEntryVariantFrame)) {
        switch ((g.u8(p.e + kEntryKinds) >> kVariantKindShift) & kVariantKindMask) {
            case 1: p.variant(kVariant6); break;
            case 2: p.variant(kVariant1); break;
            case 3: p.variant(kVariant4); break;
            default: break;
        }
    }
    switch (move) {
        case kMove77:
            p.mark(kPoint77);
            if (p.at(kAnim08E, 2)) p.variant(kVariant1);
            break;
        case kMove79:
            p.mark(kPoint79);
            if (p.frame() == g.u16(p.e + kEntryVariantFrame)) p.variant(kVariant4);
            break;
        case kMove56:
            if (p.at(kAnim149, 38)) p.variant(kVariant1);
            break;
        case kMove61:
            if (p.at(kAnim111, 33)) p.hit_sound(0);
            break;
        default: break;
    }
}

// The follower's main hit, by the driver's move.
void follower_main_hit(const Pair& p, uint32_t move) {
    const Guest& g = p.g;
    switch (move) {
        case kMove45:
            if (p.anim() != kAnim1CB) return;
            p.fixed_impact(p.point(kPoint7));
            p.repeat();
            return;
        case kMove48:
        case kMove49:
            p.impact(kPoint27, kSound956);
            p.variant(kVariant2);
            return;
        case kMove55:
            if (p.anim() != kAnim1D6) return;
            p.impact(kPoint32, kSound635);
            p.repeat();
            return;
        case kMove56:
            if (p.anim() != kAnim14E) return;
            p.fixed_impact(p.point(kPoint17));
            p.repeat();
            return;
        case kMove61:
            if (p.anim() != kAnim115) return;
            p.fixed_impact(kPoint6);
            p.repeat();
            return;
        case kMove77: {
            const uint32_t driver_anim = g.u32(p.n + records::kModelAnimation);
            if (driver_anim != kAnim08D && driver_anim != kAnim08E) return;
            p.marked_hit(kHitKind2, kSound948, 6);
            if (driver_anim == kAnim08D) p.repeat();
            return;
        }
        case kMove79:
            p.marked_hit(kHitKind3, kSound952, 7);
            p.variant(kVariant2);
            return;
        default:
            g.w8(p.r + combatant::kImpactByte, 1);
            p.spark();
            p.hit_sound(1);
            p.rumble(30, 5);
            p.variant(kVariant2);
            return;
    }
}

void follower_events(const Pair& p) {
    const Guest& g = p.g;
    if (g.u16(p.m + records::kModelSeqState) != 0) return;
    const uint32_t move = g.u8(p.q + combatant::kMoveIndex);
    if (p.frame() == g.u16(p.e + kEntryHitFrame)) {
        follower_main_hit(p, move);
        return;
    }
    if (p.at(kAnim091, 34) || (move == kMove79 && p.frame() == 36)) {
        p.strong_hit();
    } else if (p.at(kAnim116, 25)) {
        p.fixed_impact(kPoint6);
        p.variant(kVariant5);
    } else if (p.at(kAnim1CC, 20)) {
        p.fixed_impact(p.point(kPoint7));
        p.variant(kVariant5);
    } else if (p.at(kAnim14F, 15)) {
        p.fixed_impact(p.point(kPoint17));
        p.variant(kVariant5);
    } else if (p.at(kAnim1D7, 22)) {
        p.impact(kPoint32, kSound635);
        p.variant(kVariant5);
    } else if (p.at(kAnim1D1, 140) || p.at(kAnim1D7, 36) || p.at(kAnim1CF, 132)) {
        p.hit_sound(0);
    } else if (p.at(kAnim1CA, 41) || p.at(kAnim14D, 50)) {
        p.hit_sound(1);
    }
}

}  // namespace paired_sequence_detail

// Handler (fighter, list): one frame of a paired sequence, for the driver or
// the follower by the record's follower bit, then one frame of the model's
// sequence and, at its end, the hand-over.
void func_80368374_1323044(uint8_t* rdram, MipsContext* ctx) {
    using namespace paired_sequence_detail;
    const Guest g(rdram, ctx);
    const uint32_t f = g.a0(), list = g.a1();
    const uint32_t o = records::opponent_of(g, f);
    const uint32_t r = records::own_record(g, f), q = records::other_record(g, f);
    call(rdram, ctx, sym::battle::battle_side_flag_store, f, 1);
    const bool follower = (g.u32(r + combatant::kFlags) & combatant::kFlagFollower) != 0;
    const uint32_t driver_record = follower ? q : r;
    const uint32_t e =
        call(rdram, ctx, sym::battle_core::paired_move_entry_find, g.u8(driver_record + combatant::kMoveIndex));
    const bool mirrored = combatant::mirrored(g, r);
    const Pair p{rdram, ctx, g, f, list, o, r, q, records::model_of(g, f), records::model_of(g, o), e, mirrored};
    if (follower) {
        follower_events(p);
    } else {
        driver_events(p);
    }

    if (call(rdram, ctx, sym::common::fighter_sequence_step, f, list, 0) == 0) return;
    call(rdram, ctx, sym::battle::battle_side_flag_store, f, 0);
    g.w8(r + combatant::kBlowRepeat, 0);
    g.w32(r + combatant::kFlags2, g.u32(r + combatant::kFlags2) & ~combatant::kFlags2ActionMask);
    if (follower) {
        call(rdram, ctx, sym::process_goto, f, sym::battle_core::fighter_turn_reaction_by_opponent_move);
        return;
    }
    int32_t a = g.s16(e + kEntryDriverTurn);
    if (mirrored) a = -a;
    const uint32_t root = records::root_of(g, f);
    g.w16(root + records::kRootYaw, (g.u16(root + records::kRootYaw) + static_cast<uint32_t>(a)) & records::kAngleMask);
    call(rdram, ctx, sym::battle::battle_actor_rotate_boxes, f, static_cast<uint32_t>(a));
    if (g.u8(r + combatant::kMoveIndex) == kMove54)
        g.w32(r + combatant::kFlags, g.u32(r + combatant::kFlags) ^ (1u << combatant::kFlagStanceShift));
    call(rdram, ctx, sym::process_goto, f, sym::battle_core::strike_return_neutral);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_80368374_1323044, 0xAE4))
// clang-format on

}  // namespace game::battle_core
