// The player's slope slide: a short stumble with a rumble, then the slide
// itself, accelerated downhill by the surface beneath, turned and tilted onto
// the slope and bounced off walls, slowed on level ground until the player
// stands again, or dropped into a fall when the ground is gone. The wall
// bounce mirrors a velocity about the wall it runs into.
#include "player_steps.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kSlideAnimSlide = 0x168002E;
constexpr uint32_t kSlideFlagsSlide = 0x0100;
constexpr uint32_t kSlideByte3E = 0x3E;
constexpr uint32_t kSlideStarting = 0xAF, kSlideEnded = 5;
constexpr uint32_t kSlideFallFrames = 20;
constexpr float kSlideFallRate = 3.0f;
// The model's two rotation angles beside the yaw.
constexpr uint32_t kSlideModelRotX = 0x10, kSlideModelRotZ = 0x14;
// game_state: the probe's attribute and surface normal, and the live word
// argument of the slide's end.
constexpr uint32_t kSlideProbeNormal = 0x35C;
constexpr uint32_t kSlideEndWord = 0xEFE;
// A wall of this attribute is handed to the player action instead.
constexpr uint32_t kBounceHandOff = 26;

uint32_t slide_angle(uint8_t* rdram, MipsContext* ctx, float a, float b) {
    return GuestCall(rdram, ctx).f12(a).f14(b).call(sym::angle_atan2).v0();
}
float slide_sqrt(uint8_t* rdram, MipsContext* ctx, float v) {
    return GuestCall(rdram, ctx).f12(v).call(sym::math_sqrtf).f0();
}

// The slide's end or its fall: the live word of free control and the slide
// byte back to its resting value.
void slide_release(const PlayerStep& s) {
    s.g.w8(s.process + kSlideByte3E, kSlideEnded);
    s.live_word(s.g.u16(gs(kSlideEndWord)));
}

void slide_fall(const PlayerStep& s) {
    s.set(kStepAnimFall, 0, 0, kSlideFallRate);
    s.apply();
    s.velocity(static_cast<float>(static_cast<double>(s.vx()) / 2.5),
               static_cast<float>(static_cast<double>(s.vz()) / 2.5));
    slide_release(s);
    s.status_set(free_control::kStatusAir);
    s.status_mask(~free_control::kStatusSlide & 0xFFFF);
    const uint32_t model = s.model();
    s.g.w16(model + kSlideModelRotX, 0);
    s.g.w16(model + kSlideModelRotZ, 0);
    s.g.w16(sym::field::jump_fall_frames, kSlideFallFrames);
}

void slide_start(const PlayerStep& s) {
    s.live_word(1);
    s.g.w8(s.process + kSlideByte3E, kSlideStarting);
    s.g.w16(sym::field::landing_yaw, static_cast<uint16_t>(s.yaw()));
    call(s.rdram, s.ctx, sym::rumble_timed, 0, 3, 5);
    s.set(kStepAnimSlide, 0, 0, 1.0f);
    s.apply();
    s.stop();
}

// A u16 angle scaled by the tilt factor, converted as an unsigned number.
uint32_t slide_tilt_scaled(double product) {
    if (product < 0.0) return 0xFFFF;
    if (product < 2147483648.0) return static_cast<uint32_t>(trunc_to_s32(product)) & 0xFFFF;
    return (static_cast<uint32_t>(trunc_to_s32(product - 2147483648.0)) | 0x80000000u) & 0xFFFF;
}

// One frame of the slide itself.
void slide_frame(const PlayerStep& s) {
    const Guest& g = s.g;
    uint32_t model = s.model();
    const float x = g.f32(model + free_control::kModelX);
    const float y = g.f32(model + free_control::kModelY);
    const float z = g.f32(model + free_control::kModelZ);
    if (free_control::probe(s.rdram, s.ctx, x, static_cast<float>(static_cast<double>(y) + 2.0), z, x,
                            static_cast<float>(static_cast<double>(y) - 5.0), z) == 0) {
        return;
    }

    // The normal and three work angles, on the stack for the tilt.
    GuestFrame frame(s.ctx, 0x18);
    const uint32_t normal = frame.addr(0), angles = frame.addr(0x10);
    const float nx = g.f32(gs(kSlideProbeNormal));
    const float ny = g.f32(gs(kSlideProbeNormal + 4));
    const float nz = g.f32(gs(kSlideProbeNormal + 8));
    g.wf32(normal, nx);
    g.wf32(normal + 4, ny);
    g.wf32(normal + 8, nz);
    g.w16(angles, 0);
    g.w16(angles + 2, 0);
    g.w16(angles + 4, 0);

    // Heading: downhill, or the slide's own heading on level ground; the
    // headings just past a quarter and three quarters of a turn are skipped.
    const bool level = static_cast<double>(nx) == 0.0 && static_cast<double>(nz) == 0.0;
    uint32_t heading = level ? g.u16(sym::field::landing_yaw) : (slide_angle(s.rdram, s.ctx, -nz, nx) + 0x800) & 0x1FFF;
    model = s.model();
    g.w16(model + free_control::kModelYaw, heading);
    int32_t yaw = g.s16(model + free_control::kModelYaw);
    if (yaw >= 0x800 && yaw <= 0x80F) {
        yaw = 0x810;
        g.w16(model + free_control::kModelYaw, yaw);
    } else if (yaw >= 0x1800 && yaw <= 0x180F) {
        yaw = 0x1810;
        g.w16(model + free_control::kModelYaw, yaw);
    }
    g.w16(sym::field::landing_yaw, static_cast<uint32_t>(yaw));

    // Slope angle and the downhill acceleration.
    const float h = slide_sqrt(s.rdram, s.ctx, nx * nx + nz * nz);
    const uint32_t tilt = static_cast<uint32_t>(
        static_cast<int32_t>(static_cast<int16_t>(0x800 - (slide_angle(s.rdram, s.ctx, ny, h) & 0x1FFF))));
    const double sin_t = free_control::angle_trig(s.rdram, s.ctx, sym::angle_sin, tilt);
    const double cos_t = free_control::angle_trig(s.rdram, s.ctx, sym::angle_cos, tilt);
    const double sin_yaw = s.sin();
    const double cos_yaw = s.cos();
    g.wf32(
        s.process + free_control::kVelX,
        static_cast<float>(static_cast<double>(s.vx()) + cos_t * (sin_t * (sin_yaw * g.D(sym::field::slide_accel_x)))));
    g.wf32(s.process + free_control::kVelY, 0.0f);
    g.wf32(
        s.process + free_control::kVelZ,
        static_cast<float>(static_cast<double>(s.vz()) + cos_t * (sin_t * (cos_yaw * g.D(sym::field::slide_accel_z)))));
    call(s.rdram, s.ctx, sym::field::player_wall_bounce, s.process);

    if (level) {
        const double friction = g.D(sym::field::slide_friction);
        s.velocity(static_cast<float>(static_cast<double>(s.vx()) * friction),
                   static_cast<float>(static_cast<double>(s.vz()) * friction));
        call(s.rdram, s.ctx, sym::model_flags_set_0001, s.list, s.flags_addr());
        const float vx = s.vx(), vz = s.vz();
        if (g.D(sym::field::slide_stop_speed_sq) > static_cast<double>(vx * vx + vz * vz)) {
            s.set(kStepAnimStand, 0, 0, 1.0f);
            s.apply();
            s.stop();
            slide_release(s);
            return;
        }
    } else {
        call(s.rdram, s.ctx, sym::model_flags_clear_0001, s.list, s.flags_addr());
    }

    // Tilt the model onto the slope.
    call(s.rdram, s.ctx, sym::vec3_normalize, normal);
    GuestCall c(s.rdram, s.ctx);
    c.a(0, angles).a(1, normal).a(2, 0).a(3, static_cast<uint32_t>(yaw >> 3) & 0xFFFF).stack(4, 0);
    c.call(sym::orientation_from_normal);
    const double scale = g.D(sym::field::slide_tilt_scale);
    for (uint32_t i = 0; i < 3; i++)
        g.w16(angles + 2 * i, slide_tilt_scaled(static_cast<double>(g.u16(angles + 2 * i)) * scale));
    const double divisor = g.D(sym::field::slide_tilt_divisor);
    model = s.model();
    for (uint32_t i = 0; i < 3; i++) {
        const int32_t angle = trunc_to_s32(static_cast<double>(g.u16(angles + 2 * i)) / divisor);
        g.w16(model + kSlideModelRotX + 2 * i, static_cast<uint32_t>(angle));
    }
}

}  // namespace
}  // namespace player_steps

void player_slide_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const uint32_t model = s.model();
    const float x = s.g.f32(model + free_control::kModelX);
    const float y = s.g.f32(model + free_control::kModelY);
    const float z = s.g.f32(model + free_control::kModelZ);
    if (free_control::probe(rdram, ctx, x, y, z, x, static_cast<float>(static_cast<double>(y) - 20.0), z) == 0 &&
        !s.on_ground()) {
        slide_fall(s);
        return;
    }
    const uint32_t id = s.id();
    if (id == kStepAnimSlide) {
        if (s.result != 0) {
            s.set(kSlideAnimSlide, 0, kSlideFlagsSlide, 1.0f);
            s.apply();
        }
    } else if (id == kSlideAnimSlide) {
        slide_frame(s);
    } else {
        slide_start(s);
    }
}

void player_wall_bounce(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t model = free_control::player_model(g);
    const float x = g.f32(model + free_control::kModelX);
    const float y = g.f32(model + free_control::kModelY);
    const float z = g.f32(model + free_control::kModelZ);
    const float v[3] = {g.f32(record + free_control::kVelX), g.f32(record + free_control::kVelY),
                        g.f32(record + free_control::kVelZ)};
    const float feet = static_cast<float>(static_cast<double>(y) + 1.0);
    if (free_control::probe(rdram, ctx, x, feet, z, static_cast<float>(static_cast<double>(x) + 3.0 * v[0]), feet,
                            static_cast<float>(static_cast<double>(z) + 3.0 * v[2])) == 0) {
        return;
    }
    if (g.u8(gs(free_control::kProbeAttribute)) == kBounceHandOff) {
        call(rdram, ctx, sym::common::player_action_param1_put, g.u32(gs(free_control::kProbeSurface)));
        return;
    }
    const float n[3] = {g.f32(gs(kSlideProbeNormal)), g.f32(gs(kSlideProbeNormal + 4)),
                        g.f32(gs(kSlideProbeNormal + 8))};
    const auto normal_length = [&] { return slide_sqrt(rdram, ctx, n[2] * n[2] + (n[0] * n[0] + n[1] * n[1])); };
    const auto speed = [&] { return slide_sqrt(rdram, ctx, (v[1] * v[1] + v[0] * v[0]) + v[2] * v[2]); };
    const float length = normal_length();
    const float magnitude = speed();
    const float cosine = ((n[0] * -v[0] + n[1] * -v[1]) + (-v[2]) * n[2]) / (length * magnitude);
    const float length2 = normal_length();
    const float magnitude2 = speed();
    const float k = (cosine * magnitude2) / length2;
    const double factor = g.D(sym::field::wall_bounce_factor);
    float t[3];
    for (int i = 0; i < 3; i++) t[i] = static_cast<float>(static_cast<double>(n[i] * k) * factor);
    for (int i = 0; i < 3; i++) {
        const float out =
            static_cast<float>(static_cast<double>(v[i]) + (static_cast<double>(t[i]) + static_cast<double>(t[i])));
        g.wf32(record + free_control::kVelX + 4 * static_cast<uint32_t>(i), out);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(player_slide_step, 0x7E8),
    QV_FN(player_wall_bounce, 0x2B8))
// clang-format on

}  // namespace game::field
