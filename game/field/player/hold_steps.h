// The frame of the hold steps that the field companion runs: the player is
// animated without the animation's root motion, and at the end of a frame
// free control takes the player back once the companion has let it go.
#pragma once

#include <cstdint>

#include "player_steps.h"

namespace game::field::player_steps {

// game_state: the companion's mode byte and word, and the player's resting
// live word (the low half of the word at +0xEFC).
constexpr uint32_t kHoldMode = 0xEF5, kHoldRestingWord = 0xEFE;
// game_state: the surface vector of the player's last wall contact.
constexpr uint32_t kHoldWallX = 0xEE4, kHoldWallZ = 0xEEC;
// model_animation +0x18, cleared on leaving a hold.
constexpr uint32_t kHoldAnimWord18 = 0x18;

// model_animate with the model's position kept: answers the animation's end.
inline uint32_t hold_animate_in_place(const PlayerStep& s) {
    const uint32_t model = s.model();
    const uint32_t x = s.g.u32(model + free_control::kModelX), y = s.g.u32(model + free_control::kModelY);
    const uint32_t z = s.g.u32(model + free_control::kModelZ);
    const uint32_t ended = s.animate();
    s.g.w32(model + free_control::kModelX, x);
    s.g.w32(model + free_control::kModelY, y);
    s.g.w32(model + free_control::kModelZ, z);
    return ended;
}

// The end of a frame: once the companion no longer holds the player, the
// field handler runs it again.
inline void hold_end(const PlayerStep& s) {
    if ((s.status() & free_control::kStatusCompanion) == 0) {
        call(s.rdram, s.ctx, sym::process_goto, s.process, sym::field::func_801E5010_10AF0D0);
    }
}

inline uint32_t hold_mode(const PlayerStep& s) { return s.g.u8(gs(kHoldMode)); }

// The companion lets the player go: the mode byte and word cleared and the
// resting live word back.
inline void hold_release_companion(const PlayerStep& s) {
    s.live_word(s.g.u16(gs(kHoldRestingWord)));
    s.g.w8(gs(kHoldMode), 0);
    s.g.w32(gs(free_control::kCompanionWord), 0);
}

// Back to free control standing: the standing animation at its normal rate,
// the hold flag cleared and the companion released. `vertical` also stops the
// vertical velocity.
inline void hold_stand_up(const PlayerStep& s, bool vertical) {
    s.g.w16(s.anim + kHoldAnimWord18, 0);
    s.status_mask(~free_control::kStatusCompanion & 0xFFFF);
    s.stop();
    if (vertical) s.g.wf32(s.process + free_control::kVelY, 0.0f);
    s.work_set(kStepWorkStill);
    s.set(kStepAnimStand, 0, 0, 1.0f);
    s.apply();
    s.work_set(kStepWorkGround);
    hold_release_companion(s);
}

inline void hold_stop_all(const PlayerStep& s) {
    s.stop();
    s.g.wf32(s.process + free_control::kVelY, 0.0f);
}

// The angle that faces the surface of the player's last wall contact.
inline uint32_t hold_wall_atan(const PlayerStep& s) {
    GuestCall c(s.rdram, s.ctx);
    c.f12(-s.g.f32(gs(kHoldWallZ))).f14(s.g.f32(gs(kHoldWallX)));
    return c.call(sym::angle_atan2).v0();
}

}  // namespace game::field::player_steps
