// The clearance feelers: five points at a fixed distance from the eye (up,
// down, back and to both sides) whose paths during the eye's move are probed
// against the scenery; a contact accepted pushes the eye out at once, so the
// later feelers are placed around the moved eye.
#include <cmath>

#include "camera_block.h"
#include "view_points.h"

namespace game::main::feelers {

using namespace camera;

namespace {

// The collision result of the last probe: surface kind and push-out vector.
constexpr uint32_t kContactKind = gs(0x35A), kPushOut = gs(0x368);
// Newly pressed buttons of the first controller.
constexpr uint32_t kMainPressed = gs(0xA0);
constexpr uint32_t kLonger = 0x0100, kShorter = 0x0200;
constexpr int32_t kQuarter = 0x800, kHalf = 0x1000;
constexpr int kFeelers = 5;

float cosine(uint8_t* rdram, MipsContext* ctx, int32_t angle) {
    return angle_fn(rdram, ctx, sym::angle_cos, angle & 0x1FFF);
}
float sine(uint8_t* rdram, MipsContext* ctx, int32_t angle) {
    return angle_fn(rdram, ctx, sym::angle_sin, angle & 0x1FFF);
}

// Feeler i's point at length k around base, for the view's yaw and pitch:
// up and down turn the pitch a quarter each way; back and the two sides lie
// level with the base.
Vec3 feeler_point(uint8_t* rdram, MipsContext* ctx, int i, float k, const Vec3& base, int32_t yaw, int32_t pitch) {
    if (i < 2) {
        const int32_t q = i == 0 ? pitch + kQuarter : pitch - kQuarter;
        const float cq = cosine(rdram, ctx, q), sq = sine(rdram, ctx, q);
        const float cy = cosine(rdram, ctx, yaw), sy = sine(rdram, ctx, yaw);
        return {base.x + (k * cq) * cy, base.y + k * sq, base.z + (k * cq) * sy};
    }
    const int32_t turns[3] = {yaw + kHalf, yaw - kQuarter, yaw + kQuarter};
    const int32_t h = turns[i - 2];
    const float ch = cosine(rdram, ctx, h), sh = sine(rdram, ctx, h);
    return {base.x + k * ch, base.y, base.z + k * sh};
}

// What differs between the two routines.
struct Twin {
    uint32_t length;  // the feeler length
    uint32_t probe;   // the probe wrapper
    bool b;           // the second routine's rules
};

// The second routine's vertical push-out thresholds, by feeler (up, down)
// and probe (first, second).
uint32_t threshold(int feeler, int probe) {
    const uint32_t t[2][2] = {{sym::keep_clear_b_up_first, sym::keep_clear_b_up_second},
                              {sym::keep_clear_b_down_first, sym::keep_clear_b_down_second}};
    return t[feeler][probe];
}

// The twins' shared procedure: start point t with start yaw and pitch.
void keep_clear(uint8_t* rdram, MipsContext* ctx, const Twin& twin, const Vec3& t, int32_t yaw, int32_t pitch) {
    Guest g(rdram, ctx);
    int32_t end_yaw = yaw, end_pitch = pitch;
    if (twin.b) {
        const YawPitch now = view_yaw_pitch(rdram, ctx);
        end_yaw = now.yaw;
        end_pitch = now.pitch;
    }
    const float k = g.f32(twin.length);
    const uint32_t eye = view_record(g) + kEye;
    Vec3 sum{0.0f, 0.0f, 0.0f};

    for (int i = 0; i < kFeelers; i++) {
        const Vec3 p = feeler_point(rdram, ctx, i, k, t, yaw, pitch);
        const Vec3 q = feeler_point(rdram, ctx, i, k, load3(g, eye), end_yaw, end_pitch);
        int probe = -1;
        for (const Vec3* from : {&p, &t}) {
            GuestCall c(rdram, ctx);
            c.f12(from->x).f14(from->y).a(2, f32_bits(from->z)).a(3, f32_bits(q.x));
            c.stack(4, f32_bits(q.y)).stack(5, f32_bits(q.z)).call(twin.probe);
            if (twin.b ? c.v0() != 0 : c.v0() == 1) {
                probe = from == &p ? 0 : 1;
                break;
            }
        }
        if (probe < 0) continue;

        const Vec3 push = load3(g, kPushOut);
        bool accepted;
        if (!twin.b) {
            const uint8_t kind = g.u8(kContactKind);
            accepted = kind != 0x02 && kind != 0x12 && kind != 0x21;
        } else {
            accepted = i >= 2 || std::fabs(static_cast<double>(push.y)) > g.D(threshold(i, probe));
        }
        if (!accepted) continue;
        const Vec3 e = load3(g, eye);
        store3(g, eye, {e.x + push.x, e.y + push.y, e.z + push.z});
        sum = {sum.x + push.x, sum.y + push.y, sum.z + push.z};
    }

    if (twin.b && (sum.x != 0.0f || sum.y != 0.0f || sum.z != 0.0f)) {
        const Vec3 e = load3(g, eye);
        const uint32_t heading = guest_atan2(rdram, ctx, e.z - t.z, e.x - t.x);
        g.w16(sym::camera_push_heading, heading);
        g.w16(sym::camera_push_heading_prev, heading);
    }
}

// The start point (f12, f14, a2), yaw (a3) and pitch (the fifth argument).
struct Start {
    Vec3 t;
    int32_t yaw, pitch;
};
Start start_arguments(const Guest& g) {
    return {{g.f12(), g.f14(), bits_f32(g.a2())}, static_cast<int16_t>(g.a3()), static_cast<int16_t>(g.arg(4))};
}

}  // namespace

// (start x, start y, start z, yaw, pitch): the same angles at both ends of
// each feeler's path; the feeler length answers the D-pad's right and left.
void camera_keep_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Start s = start_arguments(g);
    const uint16_t pressed = g.u16(kMainPressed);
    if ((pressed & kLonger) != 0) {
        g.wf32(sym::keep_clear_distance,
               static_cast<float>(static_cast<double>(g.f32(sym::keep_clear_distance)) + 0.5));
    }
    if ((pressed & kShorter) != 0) {
        g.wf32(sym::keep_clear_distance,
               static_cast<float>(static_cast<double>(g.f32(sym::keep_clear_distance)) - 0.5));
    }
    keep_clear(rdram, ctx, {sym::keep_clear_distance, sym::collision_probe_any, false}, s.t, s.yaw, s.pitch);
}

// (start x, start y, start z, start yaw, start pitch): the end of each path
// at the camera's present angles; records the heading of the eye's move when
// it pushed the eye.
void camera_keep_clear_b(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Start s = start_arguments(g);
    keep_clear(rdram, ctx, {sym::keep_clear_distance_b, sym::collision_probe_excl2, true}, s.t, s.yaw, s.pitch);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_keep_clear, 0x1370),
    QV_FN(camera_keep_clear_b, 0x14F0))
// clang-format on

}  // namespace game::main::feelers
