// The frame of one of the player's step routines: the arguments the field
// handler passes (process, part list, model_animation, the frame's animation
// result), the animation request at model_animation +0x1C and the velocity,
// work word and status bits that every step writes.
#pragma once

#include <cstdint>

#include "free_control.h"

namespace game::field::player_steps {

using free_control::gs;

// Animation ids of the player's ground steps and jumps.
constexpr uint32_t kStepAnimHang = 0x168000D;
constexpr uint32_t kStepAnimWallBounce = 0x168002A;
constexpr uint32_t kStepAnimSlide = 0x168002B;
constexpr uint32_t kStepAnimWalkStart = 0x168003E, kStepAnimWalk = 0x168003F, kStepAnimRun = 0x1680040;
constexpr uint32_t kStepAnimStand = 0x1680041;
constexpr uint32_t kStepAnimFall = 0x1680053;

// Work word +0x2C bits.
constexpr uint32_t kStepWorkHop = 0x20, kStepWorkGround = 0x40, kStepWorkStill = 0x80;
// Word +0x30: standing on ground, and the air damping.
constexpr uint32_t kStepOnGround = 0x4, kStepAirDamping = 0x8;
// The floor type on which a landing turns into the slide.
constexpr uint32_t kStepFloorSlide = 24;

struct PlayerStep {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t process, list, anim;
    uint32_t result;  // the frame's model_animate result (low 16 bits)

    PlayerStep(uint8_t* r, MipsContext* c)
        : rdram(r), ctx(c), g(r, c), process(g.a0()), list(g.a1()), anim(g.a2()), result(g.a3() & 0xFFFF) {}

    // The animation request.
    uint32_t id() const { return g.u32(anim + free_control::kRequest); }
    uint32_t frame() const { return g.u16(anim + free_control::kRequest + free_control::kRequestFrame); }
    uint32_t flags() const { return g.u16(anim + free_control::kRequest + free_control::kRequestFlags); }
    uint32_t flags_addr() const { return anim + free_control::kRequest + free_control::kRequestFlags; }
    float rate() const { return g.f32(anim + free_control::kRequest + free_control::kRequestRate); }
    void set_rate(float rate) const { g.wf32(anim + free_control::kRequest + free_control::kRequestRate, rate); }
    // Sets the request's id, frame and flags; the rate stays.
    void set(uint32_t id, uint32_t frame, uint32_t flags) const {
        g.w32(anim + free_control::kRequest, id);
        g.w16(anim + free_control::kRequest + free_control::kRequestFrame, frame);
        g.w16(anim + free_control::kRequest + free_control::kRequestFlags, flags);
    }
    void set(uint32_t id, uint32_t frame, uint32_t flags, float rate) const {
        set(id, frame, flags);
        set_rate(rate);
    }
    // Puts the request on the model's parts.
    void apply() const {
        const uint32_t request = anim + free_control::kRequest;
        GuestCall c(rdram, ctx);
        c.a(0, list).a(1, g.u32(request)).a(2, g.u32(request + 4)).a(3, g.u32(request + 8));
        c.call(sym::model_set_parts_vec3_18);
    }
    // A rate of 1.0 and the request applied again.
    void replay_at_normal_rate() const {
        if (rate() != 1.0f) set_rate(1.0f);
        apply();
    }
    // Blends toward the 12-byte request at `request` over `frames` frames.
    uint32_t blend(uint32_t request, uint32_t frames) const {
        GuestCall c(rdram, ctx);
        c.a(0, list).a(1, anim).a(2, g.u32(request)).a(3, g.u32(request + 4));
        c.stack(4, g.u32(request + 8)).stack(5, frames);
        return c.call(sym::model_animate_ex).v0();
    }
    uint32_t animate() const { return call(rdram, ctx, sym::model_animate, list, anim); }

    // Work word +0x2C.
    uint32_t work() const { return g.u32(process + free_control::kWork); }
    void work_set(uint32_t bits) const { g.w32(process + free_control::kWork, work() | bits); }
    void work_clear(uint32_t bits) const { g.w32(process + free_control::kWork, work() & ~bits); }
    bool on_ground() const { return (g.u32(process + free_control::kWork30) & kStepOnGround) != 0; }

    // Velocity.
    float vx() const { return g.f32(process + free_control::kVelX); }
    float vy() const { return g.f32(process + free_control::kVelY); }
    float vz() const { return g.f32(process + free_control::kVelZ); }
    void velocity(float x, float z) const {
        g.wf32(process + free_control::kVelX, x);
        g.wf32(process + free_control::kVelZ, z);
    }
    void stop() const { velocity(0.0f, 0.0f); }

    // player_status_flags.
    uint32_t status() const { return g.u16(gs(free_control::kStatusFlags)); }
    void status_set(uint32_t bits) const { g.w16(gs(free_control::kStatusFlags), status() | bits); }
    void status_mask(uint32_t mask) const { g.w16(gs(free_control::kStatusFlags), status() & mask); }

    // The player's model and the sine and cosine of its yaw.
    uint32_t model() const { return free_control::player_model(g); }
    int16_t yaw() const { return g.s16(model() + free_control::kModelYaw); }
    float sin() const { return trig(sym::angle_sin); }
    float cos() const { return trig(sym::angle_cos); }
    float trig(uint32_t routine) const {
        return free_control::angle_trig(rdram, ctx, routine, static_cast<uint32_t>(static_cast<int32_t>(yaw())));
    }

    float level() const { return g.f32(sym::field::stick_magnitude_sq); }
    void live_word(uint32_t value) const { call(rdram, ctx, sym::field::live_word54_apply, value); }
    // The live word of the air: the resting word with the air bits.
    void live_word_air() const { live_word((g.u32(gs(free_control::kRestingWord54)) | 0xC) & 0xFFFF); }
    void rumble(uint32_t strength, uint32_t frames) const { call(rdram, ctx, sym::rumble_timed, 0, strength, frames); }
};

// The stick of a pad record in units of 20 steps: x to the left, y forward.
inline void stick_units(const Guest& g, uint32_t pad, float& x, float& y) {
    x = static_cast<float>(static_cast<double>(-g.s16(pad + free_control::kPadStickX)) / 20.0);
    y = static_cast<float>(static_cast<double>(g.s16(pad + free_control::kPadStickY)) / 20.0);
}

// The camera heading that the jumps steer by.
inline uint32_t jump_heading(const Guest& g) {
    return static_cast<uint32_t>(0x2800 - g.s16(gs(free_control::kRunHeading))) & 0x1FFF;
}

// A jump's landing on the slide floor: the slide takes over, facing the way
// the player landed.
inline void landing_on_slide(const PlayerStep& s) {
    s.live_word(1);
    s.g.w8(s.process + 0x3E, 0xAF);
    s.g.w16(sym::field::landing_yaw, static_cast<uint16_t>(s.yaw()));
    s.rumble(3, 5);
    s.set(kStepAnimSlide, 2, 0, 1.0f);
    s.apply();
    s.g.wf32(s.process + free_control::kVelZ, 0.0f);
    s.g.wf32(s.process + free_control::kVelY, 0.0f);
    s.g.wf32(s.process + free_control::kVelX, 0.0f);
}

}  // namespace game::field::player_steps
