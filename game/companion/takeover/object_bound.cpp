// The object-bound take-over: the player walks onto the owner object's spot,
// plays its use animation and loops a second one until the owner's wait word
// is cleared, then turns to the owner's facing, walks off along it and gets
// free control back. One step routine that the take-over dispatcher calls
// every frame while the take-over kind is 0-9.
#include "takeover.h"

namespace game::companion::takeover {

namespace object_bound_detail {

constexpr uint32_t kWalkId = 0x168003E;
constexpr uint32_t kWalkFlags = 0x1100;
constexpr uint32_t kWalkOnLast = 29, kWalkOffLast = 59;
constexpr double kWalkDivisor = 30.0;
constexpr double kWalkOnShort = 15.0;
constexpr float kWalkOffDistance = 10.0f;
constexpr int32_t kTurnStep = 0x40, kTurnClose = 0x20;
constexpr uint32_t kStandBlendFrames = 5;

enum Step : uint32_t {
    kWalkOn = 0,
    kWalking = 1,
    kUseStart = 2,
    kUsePlay = 3,
    kWaiting = 4,
    kTurning = 5,
    kWalkOff = 6,
    kWalkingOff = 7,
    kEnd = 8,
};

struct Frame {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t process, list, animation, model;

    uint32_t owner() const { return g.u32(gs(kOwner)); }
    // The owner's reference record: the model record of its first object.
    uint32_t reference() const { return g.u32(g.u32(owner() + kFirstObject) + kObjectReference); }
    void kind(uint32_t k) const { g.w8(gs(kKind), k); }
    uint32_t counter() const { return g.u16(sym::companion::takeover_counter); }
    void counter(uint32_t v) const { g.w16(sym::companion::takeover_counter, v); }
    void work_clear(uint32_t bits) const { g.w32(process + kWork, g.u32(process + kWork) & ~bits); }
    void work_set(uint32_t bits) const { g.w32(process + kWork, g.u32(process + kWork) | bits); }
    void velocity(uint32_t axis, float v) const { g.wf32(process + kVelocity + 4 * axis, v); }
    uint32_t animate() const { return call(rdram, ctx, sym::model_animate, list, animation) & 0xFFFF; }

    // Starts the walking animation from its first frame on every part.
    void start_walk() const {
        g.w32(animation + kAnimId, kWalkId);
        g.w16(animation + kAnimFrame, 0);
        g.w16(animation + kAnimFlags, kWalkFlags);
        start_record_on_parts(rdram, ctx, list, animation + kAnimId);
    }
};

// A thirtieth of the walk distance along the yaw, per frame.
float walk_speed(float distance, float unit) {
    return static_cast<float>(static_cast<double>(distance * unit) / kWalkDivisor);
}

void walk_on(const Frame& f) {
    const Guest& g = f.g;
    f.start_walk();
    f.work_clear(kWorkStill);
    f.work_set(kWorkFree);
    const uint32_t r = f.reference();
    const float tx = g.f32(r + kModelX), tz = g.f32(r + kModelZ);
    g.wf32(gs(kTargetX), tx);
    g.wf32(gs(kTargetZ), tz);
    const float dx = tx - g.f32(f.model + kModelX), dz = tz - g.f32(f.model + kModelZ);
    const uint32_t yaw = angle_atan2(f.rdram, f.ctx, dx, dz);
    g.w16(f.model + kModelYaw, yaw);
    const float distance = square_root(f.rdram, f.ctx, dx * dx + dz * dz);
    g.wf32(sym::companion::takeover_walk_distance, distance);
    const float s = angle_sin(f.rdram, f.ctx, yaw);
    f.velocity(0, walk_speed(distance, s));
    g.w32(f.process + kStance, 1);
    f.velocity(1, 0.0f);
    const float c = angle_cos(f.rdram, f.ctx, yaw);
    f.velocity(2, walk_speed(distance, c));
    f.animate();

    // What is left to walk up to a point short of the spot.
    const float qx = static_cast<float>(static_cast<double>(tx) - kWalkOnShort * s);
    const float qz = static_cast<float>(static_cast<double>(tz) - kWalkOnShort * c);
    const float rx = qx - g.f32(f.model + kModelX), rz = qz - g.f32(f.model + kModelZ);
    g.wf32(sym::companion::takeover_walk_distance, square_root(f.rdram, f.ctx, rx * rx + rz * rz));
    f.kind(kWalking);
    f.counter(0);
}

void walking(const Frame& f) {
    f.velocity(1, 0.0f);
    const uint32_t n = f.counter();
    if (n < kWalkOnLast) {
        f.counter(n + 1);
    } else {
        f.kind(kUseStart);
    }
}

void use_start(const Frame& f) {
    start_record_on_parts(f.rdram, f.ctx, f.list, sym::companion::object_use_anim_a);
    f.work_clear(kWorkStill);
    f.animate();
    f.velocity(2, 0.0f);
    f.velocity(0, 0.0f);
    f.kind(kUsePlay);
    f.g.w32(gs(kWaitOwner), f.owner());
}

// Plays `record` again at the end of each run until the wait is over.
void wait_with(const Frame& f, uint32_t ended, uint32_t record, uint32_t next) {
    if (f.g.u32(gs(kWaitOwner)) == 0) {
        f.kind(kTurning);
        return;
    }
    if (ended == 0) return;
    start_record_on_parts(f.rdram, f.ctx, f.list, record);
    f.kind(next);
}

void turning(const Frame& f) {
    const Guest& g = f.g;
    const int16_t target = g.s16(f.reference() + kModelYaw);
    const int16_t yaw = g.s16(f.model + kModelYaw);
    int32_t d = static_cast<int16_t>(target - yaw) & 0x1FFF;
    if (d >= 0x1000) d -= 0x2000;
    if ((d < 0 ? -d : d) <= kTurnClose) {
        g.w16(f.model + kModelYaw, static_cast<uint16_t>(target));
        f.kind(kWalkOff);
    } else {
        g.w16(f.model + kModelYaw, (yaw + (d > 0 ? kTurnStep : -kTurnStep)) & 0x1FFF);
    }
}

void walk_off(const Frame& f) {
    const Guest& g = f.g;
    g.wf32(f.animation + kAnimRate, 1.0f);
    f.start_walk();
    f.work_clear(kWorkStill);
    const uint16_t yaw = g.u16(f.reference() + kModelYaw);
    g.w16(f.model + kModelYaw, yaw);
    f.velocity(1, 0.0f);
    g.wf32(sym::companion::takeover_walk_distance, kWalkOffDistance);
    f.velocity(0, walk_speed(kWalkOffDistance, angle_sin(f.rdram, f.ctx, yaw)));
    f.velocity(2, walk_speed(kWalkOffDistance, angle_cos(f.rdram, f.ctx, yaw)));
    f.animate();
    f.kind(kWalkingOff);
    g.w32(gs(kWaitOwner), 0);
    f.counter(0);
}

void walking_off(const Frame& f) {
    const uint32_t n = f.counter();
    if (n < kWalkOffLast) {
        f.counter(n + 1);
    } else {
        f.kind(kEnd);
    }
}

void end(const Frame& f) {
    const Guest& g = f.g;
    blend_to(f.rdram, f.ctx, f.list, f.animation, sym::field::field_offset_vector, kStandBlendFrames);
    g.w16(f.animation + kAnimEnded, 0);
    status_clear_takeover(g);
    f.velocity(0, 0.0f);
    f.velocity(1, 0.0f);
    f.work_set(kWorkStill);
    f.work_set(kWorkFree);
    f.velocity(2, 0.0f);
    stance_apply(f.rdram, f.ctx, f.process, g.u32(gs(kStanceBase)));
    f.counter(0);
    f.kind(kWalkOn);
    g.w32(gs(kOwner), 0);
}

}  // namespace object_bound_detail

// (process, list, model_animation, unused) One frame of the object-bound
// take-over; hands the player back to free control once the take-over is over.
void func_8037C8F8_1305F08(uint8_t* rdram, MipsContext* ctx) {
    using namespace object_bound_detail;
    Guest g(rdram, ctx);
    const uint32_t model = player_model(g);
    const Frame f{rdram, ctx, g, g.a0(), g.a1(), g.a2(), model};

    // The animation plays, but it does not move the player.
    const uint32_t x = g.u32(model + kModelX), y = g.u32(model + kModelY), z = g.u32(model + kModelZ);
    const uint32_t ended = f.animate();
    g.w32(model + kModelX, x);
    g.w32(model + kModelY, y);
    g.w32(model + kModelZ, z);

    switch (g.u8(gs(kKind))) {
        case kWalkOn:
            walk_on(f);
            walking(f);
            break;
        case kWalking: walking(f); break;
        case kUseStart: use_start(f); break;
        case kUsePlay: wait_with(f, ended, sym::companion::object_use_anim_a, kWaiting); break;
        case kWaiting: wait_with(f, ended, sym::companion::object_use_anim_b, kWaiting); break;
        case kTurning: turning(f); break;
        case kWalkOff: walk_off(f); break;
        case kWalkingOff: walking_off(f); break;
        case kEnd: end(f); break;
        default: break;
    }
    if ((g.u16(sym::player_status_flags) & kStatusTakeover) == 0) go_free_control(rdram, ctx, f.process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(func_8037C8F8_1305F08, 0x6F0))
// clang-format on

}  // namespace game::companion::takeover
