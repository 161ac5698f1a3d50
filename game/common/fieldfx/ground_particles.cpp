// The dust of the player's steps in three scenes: when the player's animation
// reaches given frames, small particles are kicked outward around the feet and
// grey puffs are left behind; other animations leave a puff now and then. The
// process keeps no state: every frame is decided again from the player's.
#include <cstdint>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

namespace {

constexpr uint32_t kGroundScene = 0x04;
constexpr uint32_t kGroundLivePtr = 0xDC;
constexpr uint32_t kGroundPlayerObject = 0xE0;
constexpr uint32_t kGroundSurfaceBits = 0x35B;
constexpr uint32_t kGroundModel = 0x2C;
constexpr uint32_t kGroundModelPos = 0x04;
constexpr uint32_t kGroundModelYaw = 0x12;
constexpr uint32_t kGroundAnimation = 0x5C;
constexpr uint32_t kGroundAnimId = 0x1C;
constexpr uint32_t kGroundAnimCounter = 0x20;
constexpr uint32_t kGroundAnimRate = 0x24;

constexpr uint16_t kGroundSceneA = 77, kGroundSceneB = 80, kGroundSceneC = 81;
constexpr uint8_t kGroundDustBits = 2;

// The three rows of {scale, height} of the kicked particles: one is drawn
// each frame for all of that frame's kicks.
constexpr uint32_t kGroundRowCount = 3;
constexpr uint32_t kGroundRowSize = 8;

// The puff scales (floats) and kick speeds (doubles) of the overlay's data,
// as offsets from ground_particle_constants.
constexpr uint32_t kPuffLanding = 0x00;
constexpr uint32_t kPuffTurn = 0x04;
constexpr uint32_t kPuffStepRight = 0x08;
constexpr uint32_t kPuffStepLeft = 0x0C;
constexpr uint32_t kKickFast = 0x10;
constexpr uint32_t kKickSlow = 0x18;
constexpr uint32_t kPuffSkidRight = 0x20;
constexpr uint32_t kPuffSkidLeft = 0x24;
constexpr uint32_t kPuffIdleEvent = 0x28;
constexpr uint32_t kPuffIdleA = 0x2C;
constexpr uint32_t kPuffSpin = 0x30;
constexpr uint32_t kPuffDash = 0x34;
constexpr uint32_t kPuffRun = 0x38;
constexpr uint32_t kKickRun = 0x40;
constexpr uint32_t kPuffIdleB = 0x48;

// The player's animations that raise dust.
constexpr uint32_t kAnimLanding = 0x1680002;
constexpr uint32_t kAnimIdleEvent = 0x1680015;
constexpr uint32_t kAnimIdleA1 = 0x1680017, kAnimIdleA2 = 0x1680037, kAnimIdleA3 = 0x1680038;
constexpr uint32_t kAnimTurn = 0x168003E;
constexpr uint32_t kAnimStep = 0x168003F;
constexpr uint32_t kAnimSkid1 = 0x1680040, kAnimSkid2 = 0x168004E;
constexpr uint32_t kAnimSpin = 0x168004C;
constexpr uint32_t kAnimRun1 = 0x168004D, kAnimRun2 = 0x1680050, kAnimRun3 = 0x1680051, kAnimRun4 = 0x1680052;
constexpr uint32_t kAnimDashFirst = 0x1900045, kAnimDashLast = 0x190004C;
constexpr uint32_t kAnimDash2First = 0x190006A, kAnimDash2Last = 0x190006B;
constexpr uint32_t kAnimDash3First = 0x190006D, kAnimDash3Last = 0x1900072;

constexpr int16_t kGroundQuarterSpread = 0x400;
constexpr int16_t kGroundNudge = 0x100;
constexpr int16_t kGroundSkidAngle = 0x280;

struct Particle {
    float x, y, z;
    float vx, vy, vz;
    uint8_t grey, alpha;
    int8_t alpha_step;
    float scale;
    uint8_t kind;
};

class GroundFrame {
public:
    GroundFrame(uint8_t* rdram, MipsContext* ctx) : rdram_(rdram), ctx_(ctx), g_(rdram, ctx) {}

    // Reads the player's state; false when the player stands on no dust.
    bool read_player() {
        const uint32_t animation = g_.u32(g_.u32(sym::game_state + kGroundLivePtr) + kGroundAnimation);
        rate_ = g_.f32(animation + kGroundAnimRate);
        animation_id_ = g_.u32(animation + kGroundAnimId);
        counter_ = g_.u16(animation + kGroundAnimCounter);
        const uint32_t model = g_.u32(g_.u32(sym::game_state + kGroundPlayerObject) + kGroundModel);
        x_ = g_.f32(model + kGroundModelPos);
        y_ = g_.f32(model + kGroundModelPos + 4);
        z_ = g_.f32(model + kGroundModelPos + 8);
        yaw_ = g_.s16(model + kGroundModelYaw);

        if (!ground_below(x_, z_)) {
            const float ahead_x = x_ + 5.0f * sin(yaw_);
            const float ahead_z = z_ + 5.0f * cos(yaw_);
            if (!ground_below(ahead_x, ahead_z)) return false;
        }
        const uint16_t scene = g_.u16(sym::game_state + kGroundScene);
        const uint8_t bits = g_.u8(sym::game_state + kGroundSurfaceBits);
        return ((scene == kGroundSceneA || scene == kGroundSceneB) && bits >= kGroundDustBits) ||
               (scene == kGroundSceneC && bits == kGroundDustBits);
    }

    void raise_dust() {
        row_ = random(kGroundRowCount);
        const uint32_t id = animation_id_;
        if (id == kAnimLanding) {
            if (counter_ == event_frame(13)) puff(kPuffLanding);
        } else if (id == kAnimIdleEvent) {
            if (at(10, 30)) puff(kPuffIdleEvent);
            idle_puff(kPuffIdleA);
        } else if (id == kAnimIdleA1 || id == kAnimIdleA2 || id == kAnimIdleA3) {
            idle_puff(kPuffIdleA);
        } else if (id == kAnimTurn) {
            if (at(10, 28)) {
                const float s = sin(yaw_);
                const float c = cos(yaw_);
                spawn(puff_at(offset(x_, 2.0, s), lifted(), offset(z_, 2.0, c), kPuffTurn));
            }
        } else if (id == kAnimStep) {
            if (at(9, 18)) {
                kick(kGroundNudge, 3.0, 0.0);
                puff(kPuffStepRight);
            }
            if (at(6, 15)) {
                kick(-kGroundNudge, 3.0, 0.0);
                puff(kPuffStepLeft);
            }
        } else if (id == kAnimSkid1 || id == kAnimSkid2) {
            const double fast = constant_d(kKickFast);
            const double slow = constant_d(kKickSlow);
            if (at(8, 17)) kick(kGroundSkidAngle, 3.0, fast);
            if (at(9, 18)) {
                kick(kGroundNudge, 7.0, 0.5);
                puff(kPuffSkidRight);
            }
            if (at(10, 19)) kick(kGroundQuarterSpread, 3.0, slow);
            if (at(5, 14)) kick(-kGroundSkidAngle, 3.0, slow);
            if (at(6, 15)) {
                kick(-kGroundNudge, 7.0, 0.5);
                puff(kPuffSkidLeft);
            }
            if (at(7, 16)) kick(-kGroundQuarterSpread, 3.0, slow);
        } else if (id == kAnimSpin) {
            for (int i = 0; i < 3; i++) {
                kick(static_cast<int16_t>(random(9) * kGroundNudge - kGroundQuarterSpread), 3.0, 0.5);
            }
            if (random(2) == 0) puff(kPuffSpin);
        } else if (id == kAnimRun1 || id == kAnimRun2 || id == kAnimRun3 || id == kAnimRun4) {
            if (counter_ < event_frame(5)) {
                if (random(2) == 0) puff(kPuffRun);
                const double speed = constant_d(kKickRun);
                for (int i = 0; i < 4; i++) kick(static_cast<int16_t>(random(32) * kGroundNudge), 2.0, speed);
            }
            idle_puff(kPuffIdleB);
        } else if ((id >= kAnimDashFirst && id <= kAnimDashLast) || (id >= kAnimDash2First && id <= kAnimDash2Last) ||
                   (id >= kAnimDash3First && id <= kAnimDash3Last)) {
            if (counter_ < event_frame(5)) {
                if (random(3) == 0) puff(kPuffDash);
                for (int i = 0; i < 4; i++) kick(static_cast<int16_t>(random(32) * kGroundNudge), 5.0, 0.5);
            }
        } else {
            idle_puff(kPuffIdleB);
        }
    }

private:
    // The frame of the event counter at which the animation reaches frame k at
    // its rate: k * rate truncated to an unsigned integer, low 16 bits.
    uint16_t event_frame(uint32_t k) const {
        const float frame = static_cast<float>(k) * rate_;
        if (frame >= 2147483648.0f) {
            return static_cast<uint16_t>(static_cast<uint32_t>(trunc_to_s32(frame - 2147483648.0f)) | 0x80000000u);
        }
        return static_cast<uint16_t>(trunc_to_s32(frame));
    }
    bool at(uint32_t a, uint32_t b) const { return counter_ == event_frame(a) || counter_ == event_frame(b); }

    bool ground_below(float x, float z) {
        GuestCall c(rdram_, ctx_);
        c.f12(x).f14(y_ + 0.5f).a(2, f32_bits(z)).a(3, f32_bits(x));
        c.stack(4, f32_bits(y_ - 1.0f)).stack(5, f32_bits(z));
        return c.call(sym::common::collision_probe_excl1_hit).v0() != 0;
    }

    uint32_t random(uint32_t n) { return call(rdram_, ctx_, sym::random_below, n) & 0xFFFF; }
    float sin(int16_t angle) {
        GuestCall c(rdram_, ctx_);
        return c.a(0, static_cast<uint32_t>(static_cast<int32_t>(angle))).call(sym::angle_sin).f0();
    }
    float cos(int16_t angle) {
        GuestCall c(rdram_, ctx_);
        return c.a(0, static_cast<uint32_t>(static_cast<int32_t>(angle))).call(sym::angle_cos).f0();
    }
    double constant_d(uint32_t offset) const { return g_.D(sym::common::ground_particle_constants + offset); }
    static float offset(float base, double distance, float unit) {
        return static_cast<float>(static_cast<double>(base) + distance * static_cast<double>(unit));
    }
    float lifted() const { return static_cast<float>(static_cast<double>(y_) + 3.0); }

    Particle puff_at(float x, float y, float z, uint32_t scale) const {
        return Particle{x, y, z, 0.0f, 0.0f, 0.0f, 0xA0, 0x50, -1, g_.F(sym::common::ground_particle_constants + scale),
                        0};
    }
    void puff(uint32_t scale) { spawn(puff_at(x_, lifted(), z_, scale)); }
    void idle_puff(uint32_t scale) {
        if (random(30) == 0) puff(scale);
    }
    // One particle kicked out at distance d and speed v along the yaw turned
    // by the offset.
    void kick(int16_t turn, double d, double v) {
        const int16_t theta = static_cast<int16_t>(yaw_ + turn);
        const float s = sin(theta);
        const float c = cos(theta);
        const uint32_t row = sym::common::ground_particle_rows + kGroundRowSize * row_;
        spawn(Particle{offset(x_, d, s), y_ + g_.f32(row + 4), offset(z_, d, c),
                       static_cast<float>(v * static_cast<double>(s)), 0.0f,
                       static_cast<float>(v * static_cast<double>(c)), 0x80, 0x96, -2, g_.f32(row), 1});
    }
    void spawn(const Particle& p) {
        GuestCall c(rdram_, ctx_);
        c.f12(p.x).f14(p.y).a(2, f32_bits(p.z)).a(3, f32_bits(p.vx));
        c.stack(4, f32_bits(p.vy)).stack(5, f32_bits(p.vz)).stack(6, f32_bits(0.0f));
        for (unsigned i = 7; i <= 9; i++) c.stack(i, p.grey);
        for (unsigned i = 10; i <= 12; i++) c.stack(i, 0x80);
        c.stack(13, p.alpha).stack(14, static_cast<uint32_t>(static_cast<int32_t>(p.alpha_step)));
        c.stack(15, f32_bits(p.scale)).stack(16, p.kind).stack(17, 0);
        c.call(sym::common::particle_spawn);
    }

    uint8_t* rdram_;
    MipsContext* ctx_;
    Guest g_;
    uint32_t row_ = 0;
    float rate_ = 0.0f;
    uint32_t animation_id_ = 0;
    uint16_t counter_ = 0;
    float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;
    int16_t yaw_ = 0;
};

}  // namespace

// Once a frame: the player's dust, when the player stands on dusty ground of
// the three scenes.
void func_801C8E84_10939D4(uint8_t* rdram, MipsContext* ctx) {
    GroundFrame frame(rdram, ctx);
    if (frame.read_player()) frame.raise_dust();
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(func_801C8E84_10939D4, 0x2898))
// clang-format on

}  // namespace game::common
