// The action-5 sound process: a child of the fighter that waits for the
// active phase of special action 5, then starts the looping sound 1475 with
// the fighter's glow and keeps its volume and pan placed by the fighter's
// distance and angle from the camera every frame. Sound 1720 plays when the
// active phase ends (the process waits again) and when the fight changes (a
// fighter down or a battle phase from 11 to 14), which ends the process.
#include <cmath>

#include "battle/fighter/fighter_state.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace action5_sound_detail {

inline constexpr uint32_t kLoopSound = 1475, kEndSound = 1720;
inline constexpr uint32_t kControlVolume = 1, kControlPan = 2;
inline constexpr uint32_t kVolumeNear = 200, kVolumeMax = 200;
inline constexpr float kNearDistance = 21.0f;
inline constexpr double kPanCentre = 64.0;
// The fight goes on below this phase, and in the frozen phase.
inline constexpr uint32_t kPhaseFightOver = 11;
inline constexpr uint32_t kActiveAction = 5, kActivePhase = 2;
// The camera object's record: eye and look-at point.
inline constexpr uint32_t kEyeX = 0x30, kEyeY = 0x34, kEyeZ = 0x38;
inline constexpr uint32_t kLookX = 0x3C, kLookZ = 0x44;

inline bool up(const Guest& g, uint32_t record) { return battle::fighter::Fighter::up(g, record); }
inline bool fight_goes_on(const Guest& g, uint32_t own) {
    const uint32_t phase = g.u8(records::kBattlePhaseByte);
    return (phase < kPhaseFightOver || phase == records::kPhaseFrozen) && up(g, own) &&
           up(g, combatant::other_record(own));
}
inline bool active(const Guest& g, uint32_t own) {
    const uint32_t phase =
        (g.u32(own + combatant::kFlags) & combatant::kFlagSpecialStanceMask) >> combatant::kFlagSpecialStanceShift;
    return g.u8(own + combatant::kSpecialAction) == kActiveAction && phase == kActivePhase;
}
inline void end_with_sound(uint8_t* rdram, MipsContext* ctx, uint32_t self, uint32_t handler) {
    call(rdram, ctx, sym::sound_play, kEndSound);
    call(rdram, ctx, sym::process_goto, self, handler);
}
inline uint32_t atan2_of(uint8_t* rdram, MipsContext* ctx, float first, float second) {
    return GuestCall(rdram, ctx).f12(first).f14(second).call(sym::angle_atan2).v0();
}

}  // namespace action5_sound_detail

// (parent) -> the new sound process, 0 when the pool is empty.
void action5_sound_spawn(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::process_create_child, g.a0(), sym::battle_core::action5_sound_descriptor));
}

// (fighter): the loop's volume by the fighter's distance from the camera eye
// and its pan by the fighter's angle from the view direction.
void action5_sound_place(uint8_t* rdram, MipsContext* ctx) {
    using namespace action5_sound_detail;
    const Guest g(rdram, ctx);
    const uint32_t root = records::root_of(g, g.a0());
    const uint32_t camera = g.u32(g.u32(records::kCameraObject) + records::kObjectModel);
    const float ex = g.f32(camera + kEyeX), ey = g.f32(camera + kEyeY), ez = g.f32(camera + kEyeZ);
    const float px = g.f32(root + records::kRootX), py = g.f32(root + records::kRootY),
                pz = g.f32(root + records::kRootZ);
    const float dx = px - ex, dy = py - ey, dz = pz - ez;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);

    uint32_t volume = kVolumeNear;
    if (!(d < kNearDistance)) {
        const double v = g.D(sym::battle_core::action5_volume_numerator) /
                         (g.D(sym::battle_core::action5_volume_offset) + static_cast<double>(d));
        volume = static_cast<uint32_t>(trunc_to_s32(v)) & 0xFF;
        if (volume > kVolumeMax) volume = kVolumeMax;
    }
    call(rdram, ctx, sym::sound_control_post, kLoopSound, kControlVolume, volume);

    const uint32_t fighter_angle = atan2_of(rdram, ctx, dz, dx);
    const uint32_t view_angle = atan2_of(rdram, ctx, g.f32(camera + kLookZ) - ez, g.f32(camera + kLookX) - ex);
    const int32_t diff = records::angle_signed(static_cast<uint32_t>(static_cast<int16_t>(fighter_angle - view_angle)));
    const float sine = GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(diff)).call(sym::angle_sin).f0();
    const int32_t pan = trunc_to_s32(kPanCentre + g.D(sym::battle_core::action5_pan_swing) * static_cast<double>(sine));
    call(rdram, ctx, sym::sound_control_post, kLoopSound, kControlPan,
         static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(pan))));
}

// Handler (sound process, list): waits for the active phase and starts the
// loop and the fighter's glow; ends with sound 1720 when the fight changes.
void action5_sound_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace action5_sound_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t fighter = g.u32(self + records::kProcParent);
    const uint32_t own = records::own_record(g, fighter);
    if (!fight_goes_on(g, own)) {
        end_with_sound(rdram, ctx, self, sym::battle_core::func_803709A8_132B678);
        return;
    }
    if (!active(g, own)) return;
    call(rdram, ctx, sym::sound_play, kLoopSound);
    call(rdram, ctx, sym::battle_core::action5_sound_place, fighter);
    call(rdram, ctx, sym::process_list_objects, fighter);
    call(rdram, ctx, sym::battle_core::glow_effect_spawn, fighter, sym::process_object_list);
    call(rdram, ctx, sym::process_list_objects, self);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::action5_sound_hold);
}

// Handler (sound process, list): keeps the loop placed while the phase is
// active; sound 1720 and back to the wait when it ends, or the end when the
// fight changes.
void action5_sound_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace action5_sound_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t fighter = g.u32(self + records::kProcParent);
    const uint32_t own = records::own_record(g, fighter);
    if (!fight_goes_on(g, own)) {
        end_with_sound(rdram, ctx, self, sym::battle_core::func_803709A8_132B678);
    } else if (active(g, own)) {
        call(rdram, ctx, sym::battle_core::action5_sound_place, fighter);
    } else {
        end_with_sound(rdram, ctx, self, sym::battle_core::action5_sound_wait);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(battle_core_kind148_child, 0x24, action5_sound_spawn),
    QV_FN(action5_sound_place, 0x23C),
    QV_FN(action5_sound_wait, 0x148),
    QV_FN(action5_sound_hold, 0x124))
// clang-format on

}  // namespace game::battle_core
