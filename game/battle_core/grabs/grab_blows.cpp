// The grab's blows and the held fighter's drop. The grabber plays the grab's
// looping sequence: its grabbing parts close at the grip frame and open at the
// release frame; a release reached with no registered hit ends the grab and
// sends the held fighter down, and a registered hit lands one blow (effect at
// the gripping point, sound, rumble on both controllers) that uses up one
// repeat and drops the held fighter. The drop plays a fall by how the held
// fighter was turned, then sends it down or out.
#include "battle/fighter/fighter_state.h"
#include "battle_core/grabs/grab_fields.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace grab_blows_detail {

namespace rec = records;
namespace cb = combatant;
namespace gr = grabs;
using battle::fighter::Fighter;

inline constexpr uint32_t kMoveFirst = 62;
// Mesh variants of the grabbing parts, and of the struck model.
inline constexpr uint32_t kMeshOpen = 0, kMeshGrip = 1;
inline constexpr uint32_t kVariantFullGauge = 4, kVariantHighGauge = 1;
inline constexpr uint32_t kVariantStruck = 2, kVariantStruckDown = 5;
inline constexpr uint32_t kGaugeThreshold = 99;
// Sounds and rumbles.
inline constexpr uint32_t kSoundReleaseFirst = 641, kSoundRelease = 950, kSoundBlow = 949;
inline constexpr uint32_t kReleaseCueStrength = 1;
inline constexpr uint32_t kOwnRumbleVariant = 15, kOwnRumble = 8, kOwnRumbleFrames = 4;
inline constexpr uint32_t kHeldRumbleVariant = 30, kHeldRumble = 15, kHeldRumbleFrames = 5;
inline constexpr uint32_t kHitEffectKind = 3;
inline constexpr uint32_t kHitRegistered = 1;  // hit states above it
inline constexpr uint32_t kModelHit1 = 1, kModelHit2 = 2, kModelHitShown = 3;
inline constexpr uint32_t kBodyContactGrab = 3;
inline constexpr uint32_t kStanceBit21 = 0x00200000u;
inline constexpr uint32_t kGrabBits = cb::kFlagLinkRunning | cb::kFlagBit31;  // bits 24 and 31

// The held fighter's drop: the animations that turn it and their windows,
// and the fall animations by turned state.
inline constexpr uint32_t kTurnsToOne[] = {0x0190001F, 0x01900020, 0x01900022, 0x01900023};
inline constexpr uint32_t kTurnsToThree[] = {0x0190001E, 0x01900021};
inline constexpr float kWindowOneFrom = 4.0f, kWindowOneTo = 20.0f, kWindowThreeFrom = 7.0f, kWindowThreeTo = 21.0f;
inline constexpr uint32_t kTurnedOne = 1, kTurned2 = 2, kTurnedThree = 3;
inline constexpr uint32_t kFallFacing = 0x0190013A, kFallTurned2 = 0x0190013B, kFallTurned3 = 0x0190013D;
inline constexpr uint32_t kFlags2HighNibble = 0xF0;  // of the byte +0x38
inline constexpr uint32_t kStateItem = 12, kStateTechnique = 19;
inline constexpr uint32_t kDownBitsFirst = 1;

uint32_t turned_of(const Guest& g, uint32_t record) {
    return (g.u32(record + cb::kFlags) & cb::kFlagTurnedMask) >> cb::kFlagTurnedShift;
}
void set_turned(const Guest& g, uint32_t record, uint32_t v) {
    const uint32_t w = g.u32(record + cb::kFlags);
    g.w32(record + cb::kFlags, (w & ~cb::kFlagTurnedMask) | (v << cb::kFlagTurnedShift));
}
using records::down_bits;
void sound(const Fighter& f, uint32_t id) { call(f.rdram, f.ctx, sym::battle::func_802264D0_10F03F0, f.process, id); }
void rumble(const Fighter& f, uint32_t process, uint32_t strength, uint32_t frames) {
    call(f.rdram, f.ctx, sym::battle::battle_actor_rumble_pulse, process, strength, frames);
}
// Ends the loop of the grab sequence at its first entry.
void end_loop(const Guest& g, uint32_t entry) { g.w32(g.u32(entry + gr::kEntrySequence) + rec::kEntryNext, 0); }
bool in_grab_animation(const Guest& g, uint32_t node, uint32_t entry) {
    return g.u32(node + rec::kModelAnimation) == g.u32(g.u32(entry + gr::kEntrySequence) + rec::kEntryAnimation);
}
// Whether the frame lies strictly between the scaled window bounds.
bool within(uint32_t frame, float speed, float from, float to) {
    const int64_t lo = static_cast<int32_t>(trunc_to_s32(from * speed));
    const int64_t hi = static_cast<int32_t>(trunc_to_s32(to * speed));
    return lo < frame && frame < hi;
}

// The release without a registered hit: the grab ends and the held fighter
// goes down.
void release_without_hit(const Fighter& f, uint32_t entry, uint32_t opponent) {
    const Guest& g = f.g;
    call(f.rdram, f.ctx, sym::battle_core::fighter_parts_clear_mark, f.process, f.list);
    g.wf32(f.own + cb::kGrabSpeed, 1.0f);
    g.wf32(f.own + cb::kGrabWindow, 0.0f);
    const uint32_t move = g.u8(f.own + cb::kMoveIndex);
    if (move == gr::kMoveVariant) {
        call(f.rdram, f.ctx, sym::battle_core::fighter_hit_sound_and_rumble, f.process, f.list, kReleaseCueStrength);
    } else {
        sound(f, move == kMoveFirst ? kSoundReleaseFirst : kSoundRelease);
    }
    end_loop(g, entry);
    g.w8(f.own + cb::kBlowRepeat, 0);
    const rec::OpponentObjects objects(f.rdram, f.ctx, f.process, opponent);
    g.w32(f.other + cb::kFlags, g.u32(f.other + cb::kFlags) & ~kGrabBits);
    call(f.rdram, f.ctx, sym::battle_core::fighter_start_down, opponent, objects.list());
}

// The blow of a registered hit.
void blow(const Fighter& f, uint32_t entry, uint32_t opponent) {
    const Guest& g = f.g;
    const bool variant = g.u8(f.own + cb::kMoveIndex) == gr::kMoveVariant;
    g.w8(f.own + cb::kBlowDone, 1);
    g.w8(f.own + cb::kGripState, 0);
    rumble(f, f.process, variant ? kOwnRumbleVariant : kOwnRumble, kOwnRumbleFrames);
    call(f.rdram, f.ctx, sym::battle::battle_empty_stub, f.process);
    if (!in_grab_animation(g, f.node, entry)) return;

    g.wf32(f.own + cb::kGrabWindow, 1.0f);
    GuestFrame p(f.ctx, gr::kVec3Size);
    call(f.rdram, f.ctx, sym::battle_core::grab_point_position, p.addr(), f.process, f.list);
    GuestCall spawn(f.rdram, f.ctx);
    spawn.a(0, opponent).a(1, g.u32(p.addr())).a(2, g.u32(p.addr(4))).a(3, g.u32(p.addr(8))).stack(4, kHitEffectKind);
    spawn.call(sym::battle_core::hit_effect_spawn);
    sound(f, kSoundBlow);
    rumble(f, opponent, variant ? kHeldRumbleVariant : kHeldRumble, kHeldRumbleFrames);
    const uint32_t state = g.u8(f.node + rec::kModelState);
    if (state == kModelHit1 || state == kModelHit2) g.w8(f.node + rec::kModelState, kModelHitShown);
    const int32_t repeat = g.s8(f.own + cb::kBlowRepeat) - 1;
    g.w8(f.own + cb::kBlowRepeat, static_cast<uint32_t>(repeat));
    if (static_cast<int8_t>(repeat) < 0) {
        end_loop(g, entry);
        g.w8(f.own + cb::kBlowRepeat, 0);
        g.wf32(f.own + cb::kGrabSpeed, 1.0f);
        call(f.rdram, f.ctx, sym::battle_core::fighter_parts_clear_mark, f.process, f.list);
    }
    const rec::OpponentObjects objects(f.rdram, f.ctx, f.process, opponent);
    call(f.rdram, f.ctx, sym::kind_set_part19_fixed_with_sound, opponent, objects.list(),
         down_bits(g, f.other) ? kVariantStruckDown : kVariantStruck);
    call(f.rdram, f.ctx, sym::battle_core::fighter_grab_drop_start, opponent, objects.list());
}

}  // namespace grab_blows_detail

// Handler (grabber, list): one frame of the grab sequence with its grip,
// release and blow, the grip point kept in the record; at the sequence's end
// the grabber's action ends (its stance bit 21 toggled when the row asks).
void fighter_grab_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_blows_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    f.side_flag(1);
    const uint32_t entry = call(rdram, ctx, sym::battle_core::grab_entry_find, f.own);
    const uint32_t opponent = rec::opponent_of(g, f.process);
    float speed = g.f32(f.own + cb::kStartRate);
    if (speed == 0.0f) speed = g.f32(f.own + cb::kMotionRate);

    if (g.u16(f.node + rec::kModelSeqState) == rec::kSeqPlaying && in_grab_animation(g, f.node, entry)) {
        const uint32_t frame = g.u16(f.node + rec::kModelFrame);
        const float anim_speed = g.f32(f.node + rec::kModelSpeed);
        if (frame == gr::scaled_frame(rdram, ctx, g.u16(entry + gr::kEntryGripFrame), anim_speed)) {
            g.w8(f.own + cb::kGripState, 1);
            g.w8(f.own + cb::kGrabHitState, 0);
            g.w8(f.own + cb::kBlowDone, 0);
            call(rdram, ctx, sym::fighter_part_meshes_set, f.process, f.list, kMeshGrip);
            if (g.u8(f.own + cb::kMoveIndex) == gr::kMoveVariant) g.w8(f.own + cb::kBlowRepeat, 0);
            uint32_t variant = 0;
            if (g.u16(f.own + cb::kMoveGaugeAtStart) > kGaugeThreshold) {
                const uint32_t second = g.u16(f.own + cb::kMoveSecondGauge);
                const int32_t stamina_max = g.s16(f.own + cb::kStaminaMax);
                if (static_cast<int32_t>(second) == stamina_max) {
                    variant = kVariantFullGauge;
                } else if (static_cast<double>(second) > stamina_max * g.D(sym::battle_core::grab_blow_gauge_factor)) {
                    variant = kVariantHighGauge;
                }
            }
            if (variant != 0) call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, f.process, f.list, variant);
        } else if (frame == gr::scaled_frame(rdram, ctx, g.u16(entry + gr::kEntryReleaseFrame), anim_speed)) {
            g.w8(f.own + cb::kGripState, 0);
            call(rdram, ctx, sym::fighter_part_meshes_set, f.process, f.list, kMeshOpen);
            if (g.u8(f.own + cb::kGrabHitState) <= kHitRegistered) release_without_hit(f, entry, opponent);
        }
    }

    if (g.u8(f.own + cb::kGrabHitState) > kHitRegistered && g.u8(f.own + cb::kBlowDone) == 0) blow(f, entry, opponent);

    call(rdram, ctx, sym::battle_core::grab_point_position, f.own + cb::kReferencePoint, f.process, f.list);
    const uint32_t mirrored = cb::mirrored(g, f.own) ? 1 : 0;
    if (call(rdram, ctx, sym::common::actor_anim_step, f.process, f.list, f32_bits(speed), mirrored) != 0) {
        if (g.u8(entry + gr::kEntryToggleStance) != 0)
            g.w32(f.own + cb::kFlags, g.u32(f.own + cb::kFlags) ^ kStanceBit21);
        f.go(sym::battle::battle_fighter_stand);
    }
    if (g.u8(f.own + cb::kMoveIndex) != gr::kMoveVariant) g.w8(f.own + cb::kBodyContactCode, kBodyContactGrab);
}

// (held fighter, list): turns a fighter caught in the middle of a turning
// hit animation a half turn, starts the fall of its turned state and hands it
// to the fall handler.
void fighter_grab_drop_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_blows_detail;
    const Guest g(rdram, ctx);
    const Fighter v(rdram, ctx, g.a0(), g.a1());
    battle::fighter::Request request = v.read_request(sym::battle_core::grab_drop_request);
    const uint32_t id = g.u32(v.node + rec::kModelAnimation);
    const uint32_t frame = g.u16(v.node + rec::kModelFrame);
    const float speed = g.f32(v.node + rec::kModelSpeed);
    const uint32_t root = rec::root_of(g, v.process);
    auto half_turn = [&](uint32_t turned) {
        set_turned(g, v.own, turned);
        g.w16(root + rec::kRootYaw, (g.u16(root + rec::kRootYaw) + rec::kHalfTurn) & rec::kAngleMask);
    };
    for (uint32_t a : kTurnsToOne)
        if (id == a && within(frame, speed, kWindowOneFrom, kWindowOneTo)) half_turn(kTurnedOne);
    for (uint32_t a : kTurnsToThree)
        if (id == a && within(frame, speed, kWindowThreeFrom, kWindowThreeTo)) half_turn(kTurnedThree);

    const uint32_t turned = turned_of(g, v.own);
    request.w[0] = turned == kTurned2 ? kFallTurned2 : turned == kTurnedThree ? kFallTurned3 : kFallFacing;
    g.w8(v.own + cb::kFlags2, g.u8(v.own + cb::kFlags2) & ~kFlags2HighNibble);
    g.w32(v.own + cb::kFlags, (g.u32(v.own + cb::kFlags) | kGrabBits) & ~cb::kFlagStanceMask);
    for (uint32_t i = 0; i < 3; i++) g.w32(v.node + rec::kModelRequest + 4 * i, request.w[i]);
    v.set_animation(request);
    v.go(sym::battle_core::fighter_grab_drop_fall);
}

// Handler (held fighter, list): plays the fall to its end, then sends the
// fighter down, or out when its gauge is spent or it is already down.
void fighter_grab_drop_fall(uint8_t* rdram, MipsContext* ctx) {
    using namespace grab_blows_detail;
    const Guest g(rdram, ctx);
    const Fighter v(rdram, ctx, g.a0(), g.a1());
    g.w32(v.own + cb::kFlags, g.u32(v.own + cb::kFlags) | kGrabBits);
    if (!v.step()) return;
    const uint32_t opponent_state = g.u8(v.other + cb::kActionState);
    if (opponent_state != kStateItem && opponent_state != kStateTechnique)
        call(rdram, ctx, sym::battle::battle_actor_rumble_stop, v.process);
    g.w32(v.own + cb::kFlags, g.u32(v.own + cb::kFlags) & ~cb::kFlagLinkRunning);
    if (g.s16(v.own + cb::kHp) > 0 && !down_bits(g, v.own)) {
        g.w32(v.own + cb::kFlags, g.u32(v.own + cb::kFlags) & ~cb::kFlagBit31);
        call(rdram, ctx, sym::battle_core::fighter_start_down, v.process, v.list);
        return;
    }
    if (!down_bits(g, v.own))
        g.w32(v.own + cb::kFlags, g.u32(v.own + cb::kFlags) | (kDownBitsFirst << cb::kFlagDownShift));
    v.go(sym::battle::battle_fighter_down_wait);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_grab_update, 0x6B0),
    QV_FN(fighter_grab_drop_start, 0x4F0),
    QV_FN(fighter_grab_drop_fall, 0x13C))
// clang-format on

}  // namespace game::battle_core
