// The knock-down after a hit: the throw, the landing and slide, lying on the
// ground, the turn-over after a fall and the rise back to free control. Every
// state first lets a fall out of the field take over.
#include "damage.h"

namespace game::companion::damage {

namespace knock_down_detail {

// Animations by direction class 0-3 (after the landing has reduced it).
constexpr uint32_t kLieIds[4] = {0x1900076, 0x1900074, 0x1900074, 0x1900076};
constexpr uint32_t kGetUpIds[4] = {0x1900077, 0x1900075, 0x1900075, 0x1900077};
constexpr uint32_t kFallLandIds[4] = {0x190006B, 0x190006E, 0x190006E, 0x190006B};
// The slide and the fall by the full class 0-7 (a weak push slides its own way).
constexpr uint32_t kSlideIds[8] = {0x190006F, 0x1900070, 0x1900070, 0x190006F,
                                   0x1900071, 0x1900072, 0x1900072, 0x1900071};
constexpr uint32_t kFallIds[8] = {0x190006A, 0x190006D, 0x190006D, 0x190006A,
                                  0x190006A, 0x190006D, 0x190006D, 0x190006A};

constexpr uint32_t kTurnOverId = 0x190001A;
constexpr uint32_t kBackGetUpId = 0x1900077;
constexpr uint32_t kTurnOverDoneId = 0x1900075;
constexpr uint32_t kQuarterTurn = 0x800;

// Sounds.
constexpr uint32_t kGameOverSound = 10;
constexpr uint32_t kSlideSounds[3] = {776, 777, 778};
constexpr uint32_t kRollSounds[3] = {780, 781, 782};
constexpr uint32_t kSurfaceSlide = 0, kSurfaceRoll = 1, kSurfaceFall = 2;

// Scenes whose floors take no impact mark.
constexpr uint32_t kSceneA = 77, kSceneB = 80, kSceneC = 81;

constexpr uint32_t kFalloutStance = 30;
constexpr uint32_t kFalloutShotNumber = 956;
constexpr uint32_t kGuardFrames = 45;

constexpr uint32_t kFrontSoundFrame = 21, kBackSoundFrame = 10;

uint32_t hit_class(const Guest& g) { return g.u8(sym::companion::field_hit_direction); }
void set_hit_class(const Guest& g, uint32_t c) { g.w8(sym::companion::field_hit_direction, c); }

// One frame of the current animation; non-zero at its end.
uint32_t animate(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t animation) {
    return call(rdram, ctx, sym::model_animate, list, animation) & 0xFFFF;
}

// Starts animation `id` from its first frame on every part.
void start(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t animation, uint32_t id) {
    Guest g(rdram, ctx);
    g.w32(animation + kAnimId, id);
    g.w16(animation + kAnimFrame, 0);
    g.w16(animation + kAnimFlags, 0);
    start_on_parts(rdram, ctx, list, animation);
}

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// Ground within the segment from `above` over to `below` under the player.
bool ground_probe(uint8_t* rdram, MipsContext* ctx, double above, double below) {
    Guest g(rdram, ctx);
    const uint32_t model = player_model(g);
    const float x = g.f32(model + kModelX), y = g.f32(model + kModelY);
    const uint32_t z = g.u32(model + kModelZ);
    GuestCall c(rdram, ctx);
    c.f12(x).f14(static_cast<float>(static_cast<double>(y) + above)).a(2, z).a(3, f32_bits(x));
    c.stack(4, f32_bits(static_cast<float>(static_cast<double>(y) - below))).stack(5, z);
    return c.call(sym::common::collision_probe_excl1_hit).v0() != 0;
}

// The mark of a landing, left out on the soft floors of three scenes.
void impact(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list) {
    Guest g(rdram, ctx);
    if (ground_probe(rdram, ctx, 0.5, 1.0)) {
        const uint32_t scene = g.u16(gs(kScene));
        const uint32_t surface = g.u8(gs(kProbeSurface));
        if ((scene == kSceneA || scene == kSceneB) && surface >= 2) return;
        if (scene == kSceneC && surface == 2) return;
    }
    call(rdram, ctx, sym::common::burst_spawn_at_object, process, list);
}

bool any_playing(uint8_t* rdram, MipsContext* ctx, const uint32_t (&sounds)[3]) {
    for (uint32_t s : sounds) {
        if (call(rdram, ctx, sym::sound_is_playing, s) != 0) return true;
    }
    return false;
}

void velocity_zero(const Guest& g, uint32_t process) {
    for (uint32_t i = 0; i < 12; i += 4) g.wf32(process + kVelocity + i, 0.0f);
}

// A quarter turn of the player's model on the first frame of an animation.
void turn_on_first_frame(const Guest& g, uint32_t animation) {
    if (g.u16(animation + kAnimFrame) != 0) return;
    const uint32_t model = player_model(g);
    g.w16(model + kModelYaw, (g.u16(model + kModelYaw) - kQuarterTurn) & 0x1FFF);
}

void game_over(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    g.w8(sym::companion::field_game_over_timer, 0);
    call(rdram, ctx, sym::sound_play, kGameOverSound);
    go(rdram, ctx, process, sym::companion::field_game_over);
}

// The landings after a fall: a roll sound once the animation is far enough,
// then the game over on an empty gauge or the next animation and state.
void fall_landing(uint8_t* rdram, MipsContext* ctx, uint32_t sound_frame, const uint32_t (&sounds)[3], uint32_t surface,
                  uint32_t next_id, uint32_t next) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    const uint32_t ended = animate(rdram, ctx, list, animation);
    if (call(rdram, ctx, sym::companion::field_fallout_check, process) != 0) return;
    if (g.u16(animation + kAnimFrame) >= sound_frame && !any_playing(rdram, ctx, sounds)) {
        call(rdram, ctx, sym::common::footstep_sound_play, process, surface);
    }
    if (ended == 0) return;
    if (g.u16(kGaugeNow) == 0) {
        game_over(rdram, ctx, process);
        return;
    }
    start(rdram, ctx, list, animation, next_id);
    go(rdram, ctx, process, next);
}

}  // namespace knock_down_detail

// (process) Hands the player to the fall-out when it has fallen out of the
// field, with a camera shot toward where it was going: 1 then, else 0.
void field_fallout_check(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u16(sym::player_status_flags) & kStatusFallout) == 0) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::field::live_word54_apply, kFalloutStance);
    const uint32_t camera = g.u32(g.u32(gs(kCameraObjectPtr)) + kObjectModel);
    GuestCall c(rdram, ctx);
    c.a(0, sym::companion::field_fallout_shot_tag).a(1, kFalloutShotNumber).a(2, process).a(3, 0);
    c.stack(4, 1).stackf(5, 10.0f);
    for (uint32_t i = 0; i < 3; i++) c.stack(6 + i, g.u32(camera + kCameraEye + 4 * i));
    c.stackf(9, 10.0f);
    for (uint32_t i = 0; i < 3; i++) {
        c.stackf(10 + i, g.f32(camera + kCameraLook + 4 * i) + g.f32(process + kVelocity + 4 * i));
    }
    c.stackf(13, 0.0f).stackf(14, 35.0f).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    c.call(sym::camera_set_shot);
    go(rdram, ctx, process, sym::companion::field_fallout_start);
    g.ret(1);
}

// (process, list) The throw: a player with no ground under him falls; on
// ground the end of the throw lands into the slide.
void field_hit_knockback(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    const uint32_t ended = animate(rdram, ctx, list, animation);
    if (call(rdram, ctx, sym::companion::field_fallout_check, process) != 0) return;

    const uint32_t full = hit_class(g) & 7;
    if ((g.u32(process + kMotion) & kMotionGroundTest) != 0) {
        if (ground_probe(rdram, ctx, 0.5, 6.0)) {
            g.wf32(process + kVelocity, 0.0f);
            g.wf32(process + kVelocity + 8, 0.0f);
        } else {
            call(rdram, ctx, sym::common::footstep_sound_play, process, kSurfaceFall);
            hit_rumble(rdram, ctx, full, 6);
            start(rdram, ctx, list, animation, kFallIds[full]);
            set_hit_class(g, full & 3);
            go(rdram, ctx, process, sym::companion::field_hit_fall);
            return;
        }
    }
    if (ended == 0) return;
    if ((g.u32(process + kMotion) & kMotionMayLand) == 0) return;
    hit_rumble(rdram, ctx, full, 6);
    start(rdram, ctx, list, animation, kSlideIds[full]);
    impact(rdram, ctx, process, list);
    set_hit_class(g, full & 3);
    go(rdram, ctx, process, sym::companion::field_hit_slide);
}

// (process, list) The slide: friction while on the floor, then lying down
// once the slide has ended on ground (or the game over on an empty gauge).
void field_hit_slide(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    const uint32_t c = hit_class(g) & 3;
    if (c == 2 || c == 3) turn_on_first_frame(g, animation);
    if (call(rdram, ctx, sym::companion::field_fallout_check, process) != 0) return;
    const uint32_t ended = animate(rdram, ctx, list, animation);

    if ((g.u32(process + kMotion) & kMotionMayLand) != 0) {
        const double friction = g.D(sym::companion::field_slide_friction);
        for (uint32_t i = 0; i < 12; i += 4) {
            const uint32_t v = process + kVelocity + i;
            g.wf32(v, static_cast<float>(friction * static_cast<double>(g.f32(v))));
        }
        if (!any_playing(rdram, ctx, kSlideSounds)) {
            call(rdram, ctx, sym::common::footstep_sound_play, process, kSurfaceSlide);
        }
    }
    if (ended == 0) return;
    if (!ground_probe(rdram, ctx, 0.5, 5.0)) return;
    if (g.u16(kGaugeNow) == 0) {
        game_over(rdram, ctx, process);
        return;
    }
    start(rdram, ctx, list, animation, kLieIds[c]);
    velocity_zero(g, process);
    go(rdram, ctx, process, sym::companion::field_hit_lie);
}

// (process, list) Lying on the ground until the animation ends, then getting up.
void field_hit_lie(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    if (call(rdram, ctx, sym::companion::field_fallout_check, process) != 0) return;
    if (!ground_probe(rdram, ctx, 1.0, 7.0)) return;
    if (animate(rdram, ctx, list, animation) == 0) return;
    start(rdram, ctx, list, animation, kGetUpIds[hit_class(g) & 3]);
    go(rdram, ctx, process, sym::companion::field_hit_rise_start);
}

// (process, list) The get-up animation, then the blend to the standing pose.
void field_hit_rise_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    if (call(rdram, ctx, sym::companion::field_fallout_check, process) != 0) return;
    if (animate(rdram, ctx, list, animation) == 0) return;
    blend_to(rdram, ctx, list, animation, sym::field::field_offset_vector, 5);
    go(rdram, ctx, process, sym::companion::field_hit_rise);
}

// (process, list) Blends to the standing pose; once standing, the player goes
// back to free control with a guard against the next hit.
void field_hit_rise(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    if (call(rdram, ctx, sym::companion::field_fallout_check, process) != 0) return;
    blend_to(rdram, ctx, list, animation, sym::field::field_offset_vector, 5);
    if (g.u32(animation + kAnimId) != kStandingId) return;
    g.w32(process + kStance, g.u32(gs(kRestingWord54)));
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, process, 0);
    g.w32(process + kWork, g.u32(process + kWork) | kWorkFree | kWorkDrawn | kWorkMoved);
    g.w16(sym::player_status_flags, kStatusIdle);
    g.w16(sym::field::player_status_timer, kGuardFrames);
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) | kStatusGuard);
    g.w8(gs(kPlayerActive), g.u8(sym::companion::field_hit_saved_flag));
    go(rdram, ctx, process, sym::field::func_801E5010_10AF0D0);
}

// (process, list) The fall: a drop and a turn on the first frame, then the
// landing on its front or its back.
void field_hit_fall(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    const uint32_t c = hit_class(g) & 3;
    if (g.u16(animation + kAnimFrame) == 0) {
        velocity_zero(g, process);
        const uint32_t model = player_model(g);
        g.wf32(model + kModelY, static_cast<float>(static_cast<double>(g.f32(model + kModelY)) - 5.0));
        if (c == 2 || c == 3) turn_on_first_frame(g, animation);
    }
    const uint32_t ended = animate(rdram, ctx, list, animation);
    if (call(rdram, ctx, sym::companion::field_fallout_check, process) != 0) return;
    if (ended == 0) return;
    if ((g.u32(process + kMotion) & kMotionMayLand) == 0) return;
    hit_rumble(rdram, ctx, hit_class(g), 6);
    start(rdram, ctx, list, animation, kFallLandIds[c]);
    impact(rdram, ctx, process, list);
    go(rdram, ctx, process,
       (c == 1 || c == 2) ? sym::companion::field_hit_fall_land_front : sym::companion::field_hit_fall_land_back);
}

// (process, list) Landed on the front: a roll sound, then the turn-over.
void field_hit_fall_land_front(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    fall_landing(rdram, ctx, kFrontSoundFrame, kSlideSounds, kSurfaceSlide, kTurnOverId,
                 sym::companion::field_hit_turn_over);
}

// (process, list) The turn onto the back, then the blend to the lying pose.
void field_hit_turn_over(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    turn_on_first_frame(g, animation);
    const uint32_t ended = animate(rdram, ctx, list, animation);
    if (call(rdram, ctx, sym::companion::field_fallout_check, process) != 0) return;
    if (ended == 0) return;
    blend_to(rdram, ctx, list, animation, sym::companion::field_turn_over_pose, 10);
    go(rdram, ctx, process, sym::companion::field_hit_turn_over_wait);
}

// (process, list) Blends to the lying pose until it stands as the get-up.
void field_hit_turn_over_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    blend_to(rdram, ctx, list, animation, sym::companion::field_turn_over_pose, 10);
    if (call(rdram, ctx, sym::companion::field_fallout_check, process) != 0) return;
    if (g.u32(animation + kAnimId) == kTurnOverDoneId) go(rdram, ctx, process, sym::companion::field_hit_rise_start);
}

// (process, list) Landed on the back: a roll sound, then the get-up.
void field_hit_fall_land_back(uint8_t* rdram, MipsContext* ctx) {
    using namespace knock_down_detail;
    fall_landing(rdram, ctx, kBackSoundFrame, kRollSounds, kSurfaceRoll, kBackGetUpId,
                 sym::companion::field_hit_rise_start);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(field_hit_knockback, 0x3D4),
    QV_FN(field_hit_slide, 0x26C),
    QV_FN(field_hit_lie, 0x120),
    QV_FN(field_hit_rise_start, 0x88),
    QV_FN(field_hit_rise, 0x100),
    QV_FN(field_hit_fall, 0x2A0),
    QV_FN(field_hit_fall_land_front, 0x128),
    QV_FN(field_hit_turn_over, 0xBC),
    QV_FN(field_hit_turn_over_wait, 0x8C),
    QV_FN(field_hit_fall_land_back, 0x128),
    QV_FN(field_fallout_check, 0xFC))
// clang-format on

}  // namespace game::companion::damage
