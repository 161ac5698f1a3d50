// Field damage: the request that leaves a pending hit for the player, the hit
// entry that classifies it and starts the reaction pose, and the damage step
// that takes the amount off the gauge and throws the player.
#include "damage.h"

namespace game::companion::damage {

namespace field_damage_detail {

// Direction class of a hit and its reaction animation.
constexpr uint32_t kReactionIds[8] = {0x1900045, 0x1900046, 0x1900048, 0x1900047,
                                      0x1900049, 0x190004A, 0x190004C, 0x190004B};
constexpr uint32_t kWeakPush = 4;

// Held poses in which a hit takes the short path.
constexpr uint32_t kPoseHeldA = 0x1680015, kPoseHeldB = 0x1680017;
constexpr uint32_t kPoseMirrored = 0x10;
constexpr uint32_t kPoseTurnFrame = 15;

// Sound kinds of player_hit_sound_play.
constexpr uint32_t kSoundLight = 3, kSoundHeavy = 4, kSoundLethal = 5;

constexpr uint32_t kHitStance = 31;
constexpr uint32_t kHitCameraMode = 13;

// hit_amount_descriptor's process.
constexpr uint32_t kAmountValue = 0x94, kAmountByteA = 0x96, kAmountByteB = 0x97;

// Records the hit unless one is pending or the player cannot be hurt now.
bool record_hit(const Guest& g) {
    const uint32_t flags = g.u16(sym::player_status_flags);
    if ((flags & (kStatusHit | kStatusTakeover | kStatusPause)) != 0) return false;
    g.w16(sym::player_status_flags, flags | kStatusHit);
    return true;
}

// The class of a blow from the direction of its push, seen from the player's
// facing; a push slower than 1.0 gives the weak classes.
uint32_t classify(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f32(sym::companion::field_knockback_vector);
    const float z = g.f32(sym::companion::field_knockback_vector + 8);
    const uint32_t push = GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0();
    const uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(player_model(g) + kModelYaw)));
    const uint32_t d = (yaw - (push + 0x1000)) & 0x1FFF;
    uint32_t hit_class;
    if (d < 0x400 || d >= 0x1C00) {
        hit_class = 0;
    } else if (d >= 0xC00 && d < 0x1400) {
        hit_class = 1;
    } else if (d >= 0x1400) {
        hit_class = 2;
    } else {
        hit_class = 3;
    }
    g.w8(sym::companion::field_hit_direction, hit_class);
    const float speed2 = x * x + z * z;
    if (static_cast<double>(speed2) < 1.0) {
        hit_class += kWeakPush;
        g.w8(sym::companion::field_hit_direction, hit_class);
    }
    return hit_class;
}

uint32_t reaction_pose(uint32_t hit_class) {
    return sym::companion::field_hit_reaction_poses + kAnimationRecordSize * hit_class;
}

}  // namespace field_damage_detail

// (angle, vertical speed, horizontal speed, amount) Leaves a hit for the
// player: the push split along the angle and the amount. 1 when recorded, 0
// when refused.
void field_damage_request(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t angle = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(g.a0())));
    const uint32_t vertical = g.a1();
    const float horizontal = bits_f32(g.a2());
    const uint32_t amount = g.a3();
    if (!field_damage_detail::record_hit(g)) {
        g.ret(0);
        return;
    }
    const float s = GuestCall(rdram, ctx).a(0, angle).call(sym::angle_sin).f0();
    g.wf32(sym::companion::field_knockback_vector, horizontal * s);
    g.w32(sym::companion::field_knockback_vector + 4, vertical);
    const float c = GuestCall(rdram, ctx).a(0, angle).call(sym::angle_cos).f0();
    g.wf32(sym::companion::field_knockback_vector + 8, horizontal * c);
    g.w16(sym::companion::field_damage_amount, amount);
    g.ret(1);
}

// (x, y, z, amount) The same with the push given as a vector.
void field_damage_request_vec(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), amount = g.a3();
    if (!field_damage_detail::record_hit(g)) {
        g.ret(0);
        return;
    }
    g.wf32(sym::companion::field_knockback_vector, x);
    g.wf32(sym::companion::field_knockback_vector + 4, y);
    g.w32(sym::companion::field_knockback_vector + 8, z);
    g.w16(sym::companion::field_damage_amount, amount);
    g.ret(1);
}

// (process, list) The hit entry: the hit sound by its weight, then either the
// short path of the held poses or the class, the rumble and the blend into
// the reaction pose.
void func_80379970_1302F80(uint8_t* rdram, MipsContext* ctx) {
    using namespace field_damage_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);

    g.w8(sym::companion::field_hit_saved_flag, g.u8(gs(kPlayerActive)));
    g.w8(gs(kPlayerActive), 1);

    const int32_t amount = g.s16(sym::companion::field_damage_amount);
    uint32_t kind = kSoundLight;
    if (amount >= static_cast<int32_t>(g.u16(kGaugeNow))) {
        kind = kSoundLethal;
    } else if (static_cast<double>(amount) >
               static_cast<double>(g.u16(kGaugeMax)) * g.D(sym::companion::field_heavy_hit_fraction)) {
        kind = kSoundHeavy;
    }
    call(rdram, ctx, sym::common::actor_step_sound_play, process, kind);

    const uint32_t id = g.u32(animation + kAnimId);
    const uint32_t pose_flags = g.u16(animation + kAnimFlags);
    const uint32_t frame = g.u16(animation + kAnimFrame);
    const bool mirrored = (pose_flags & kPoseMirrored) != 0;
    if (id == kPoseHeldA || id == kPoseHeldB) {
        bool flag = mirrored;
        if (id == kPoseHeldA) flag = (mirrored && frame < kPoseTurnFrame) || (!mirrored && frame >= kPoseTurnFrame);
        g.w8(sym::companion::field_hit_pose_flag, flag ? 1 : 0);
        call(rdram, ctx, sym::model_flags_clear_0001, list, animation + kAnimFlags);
        call(rdram, ctx, sym::model_blend_reset, list, animation);
        call(rdram, ctx, sym::process_goto, process, sym::companion::field_pose_hit_react);
        return;
    }

    call(rdram, ctx, sym::model_flags_clear_0001, list, animation + kAnimFlags);
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) & ~kStatusSlide);
    if (g.u8(sym::common::camera_control_block) != 0) call(rdram, ctx, sym::common::camera_mode_set, kHitCameraMode);
    g.w32(process + kWork, ((g.u32(process + kWork) | kWorkFree | kWorkDrawn) & ~kWorkMoved));

    const uint32_t hit_class = classify(rdram, ctx);

    g.w32(process + kStance, kHitStance);
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, process, 0);
    hit_rumble(rdram, ctx, hit_class, 8);

    call(rdram, ctx, sym::model_blend_reset, list, animation);
    blend_to(rdram, ctx, list, animation, reaction_pose(hit_class), 2);
    call(rdram, ctx, sym::process_goto, process, sym::companion::func_80379F04_1303514);
}

// (process, list) The damage step: the reaction animation, the amount shown
// over the player, the knock-back and the gauge; then the knock-down states.
void func_80379F04_1303514(uint8_t* rdram, MipsContext* ctx) {
    using namespace field_damage_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);

    const uint32_t hit_class = g.u8(sym::companion::field_hit_direction);
    if (hit_class < 8) {
        blend_to(rdram, ctx, list, animation, reaction_pose(hit_class), 2);
        g.w32(animation + kAnimId, kReactionIds[hit_class]);
    }
    g.w16(animation + kAnimFrame, 0);
    g.w16(animation + kAnimFlags, 0);

    const uint32_t shown = call(rdram, ctx, sym::process_create_child, process, sym::field::hit_amount_descriptor);
    if (shown != 0) {
        g.w8(shown + kAmountByteA, 0);
        g.w8(shown + kAmountByteB, 0);
        g.w16(shown + kAmountValue, g.u16(sym::companion::field_damage_amount));
    }
    g.w32(process + kWork, g.u32(process + kWork) & ~kWorkMoved);
    for (uint32_t i = 0; i < 12; i += 4)
        g.w32(process + kVelocity + i, g.u32(sym::companion::field_knockback_vector + i));

    // An amount at or above the gauge leaves exactly 0; a negative one raises it.
    const int32_t amount = g.s16(sym::companion::field_damage_amount);
    const int32_t now = g.u16(kGaugeNow);
    g.w16(kGaugeNow, amount < now ? static_cast<uint32_t>(now - amount) : 0);
    g.wf32(animation + kAnimRate, 1.0f);

    start_on_parts(rdram, ctx, list, animation);
    call(rdram, ctx, sym::process_goto, process, sym::companion::field_hit_knockback);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(func_80379970_1302F80, 0x594),
    QV_FN(func_80379F04_1303514, 0x41C),
    QV_FN(field_damage_request_vec, 0x60),
    QV_FN(field_damage_request, 0xA4))
// clang-format on

}  // namespace game::companion::damage
