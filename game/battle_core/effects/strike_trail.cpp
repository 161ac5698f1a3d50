// The strike trail: the ranged part of the close-range moves 5 and above. A
// process starts between two points of the attacker's body and runs down and
// forward to a point on the ground in front of it, leaving one effect a frame
// and testing every frame whether it touches the opponent. At the end of its
// descent it lingers at the end point while its effects last, testing the
// opponent also against a cone from the start point toward the end point.
// The first contact starts the opponent's reaction and applies the hit; no
// test follows it.
#include <cmath>

#include "battle_core/effects/effect_owner.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace strike_trail_detail {

using namespace effect_owner;

// Trail work area.
inline constexpr uint32_t kStartColour = 0x34;  // u8 x3, then 0xFF
inline constexpr uint32_t kEndColour = 0x38;    // u8 x3, then 0
inline constexpr uint32_t kFrame = 0x3C;        // u16: frames of the descent
inline constexpr uint32_t kCode = 0x40;         // u8: trail code of the attacker's move
inline constexpr uint32_t kRadius = 0x44;       // f32: final radius
inline constexpr uint32_t kStart = 0x6C;        // 3 x f32
inline constexpr uint32_t kHit = 0x7C;          // u8: 1 once the trail has hit
inline constexpr uint32_t kCleared7D = 0x7D;    // u8
inline constexpr uint32_t kEnd = 0x80;          // 3 x f32: x, height, z
inline constexpr uint32_t kAttacker = 0x8C;     // word
inline constexpr uint32_t kOpponent = 0x90;     // word

// Model points of the start: a body part and the centre attachment point.
inline constexpr uint32_t kStartPart = 6, kStartCentre = 32;
inline constexpr double kGroundLift = 3.5, kBelowStart = 1.0, kReachFactor = 1.5;
inline constexpr float kMinReach = 20.0f;
inline constexpr uint32_t kKind285 = records::kKind285;
inline constexpr uint32_t kSlowFrames = 5;  // kind 285's first frames and the near size
inline constexpr uint32_t kLastFrame = 13;
inline constexpr uint32_t kLife = 60;
inline constexpr uint32_t kTypeCode1 = 47, kTypeOther = 48;
// The body extents of the opponent's animation record.
inline constexpr uint32_t kExtents[] = {0xC8, 0xD4, 0xD0, 0xDC};

struct Vec {
    float x, y, z;
};

inline Vec read_vec(const Guest& g, uint32_t at) { return {g.f32(at), g.f32(at + 4), g.f32(at + 8)}; }

inline uint32_t attacker_record(const Guest& g, uint32_t trail) {
    return records::own_record(g, g.u32(trail + kAttacker));
}

// The largest body extent of the opponent.
inline float extent(const Guest& g, uint32_t opponent) {
    const uint32_t model = records::model_of(g, opponent);
    float e = 0.0f;
    for (uint32_t o : kExtents) {
        const float v = std::fabs(g.f32(model + o));
        if (v > e) e = v;
    }
    return e;
}

// The opponent's model position.
inline Vec opponent_position(const Guest& g, uint32_t opponent) {
    const uint32_t root = records::root_of(g, opponent);
    return {g.f32(root + records::kRootX), g.f32(root + records::kRootY), g.f32(root + records::kRootZ)};
}

// The hit: the opponent's reaction, the attacker's impact and exchange
// marks, and the hit applied.
inline void hit(uint8_t* rdram, MipsContext* ctx, uint32_t trail) {
    const Guest g(rdram, ctx);
    call(rdram, ctx, sym::battle_core::hit_effect_director_spawn, g.u32(trail + records::kProcParent),
         g.u8(trail + kCode));
    const uint32_t record = attacker_record(g, trail);
    g.w8(record + combatant::kImpactByte, 1);
    g.w8(record + combatant::kHitMark, 1);
    g.w8(trail + kHit, 1);
    call(rdram, ctx, sym::battle_core::energy_hit_start, trail);
}

inline void hit_test(uint8_t* rdram, MipsContext* ctx, uint32_t trail, float x, float z, float radius) {
    GuestCall(rdram, ctx)
        .a(0, trail)
        .a(1, f32_bits(x))
        .a(2, f32_bits(z))
        .a(3, f32_bits(radius))
        .call(sym::battle_core::strike_trail_hit_test);
}

inline uint32_t angle_of(uint8_t* rdram, MipsContext* ctx, float u, float v) {
    return GuestCall(rdram, ctx).f12(u).f14(v).call(sym::angle_atan2).v0();
}

inline uint8_t trunc_u8(double v) { return static_cast<uint8_t>(trunc_to_s32(v)); }

}  // namespace strike_trail_detail

// (fighter, list): a strike trail from between the fighter's body part and
// centre point down to the ground ahead of it. v0 = the trail, or 0.
void strike_trail_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_trail_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t opponent = records::opponent_of(g, fighter);
    const uint32_t record = records::own_record(g, fighter);
    const uint32_t root = g.u32(g.u32(list) + records::kObjectModel);
    const uint32_t model = records::model_of(g, fighter);

    Vec s;
    {
        GuestFrame points(ctx, 24);
        const uint32_t a = points.addr(), b = points.addr(12);
        call(rdram, ctx, sym::model_get_point_position, a, list, model, kStartPart);
        call(rdram, ctx, sym::model_get_point_position, b, list, model, kStartCentre);
        const Vec va = read_vec(g, a), vb = read_vec(g, b);
        s = {static_cast<float>((static_cast<double>(va.x) + vb.x) / 2.0),
             static_cast<float>((static_cast<double>(va.y) + vb.y) / 2.0),
             static_cast<float>((static_cast<double>(va.z) + vb.z) / 2.0)};
    }
    float h = static_cast<float>(static_cast<double>(g.f32(root + records::kRootY)) + kGroundLift);
    if (h > s.y) h = static_cast<float>(static_cast<double>(s.y) - kBelowStart);
    float r = static_cast<float>((static_cast<double>(s.y) - h) * kReachFactor);
    if (kMinReach > r) r = kMinReach;
    const uint32_t yaw = static_cast<uint32_t>(g.s16(root + records::kRootYaw));
    const float sine = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_sin).f0();
    const float end_x = r * sine + s.x;
    const float cosine = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_cos).f0();
    const float end_z = r * cosine + s.z;
    const uint32_t code =
        call(rdram, ctx, sym::battle_core::func_8035A3D8_13150A8, g.u8(record + combatant::kMoveIndex));

    const uint32_t p = call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::strike_trail_descriptor);
    g.w32(sym::battle_core::core_effect_process, p);
    if (p == 0) {
        g.ret(0);
        return;
    }
    g.w8(p + kCode, code);
    g.wf32(p + kStart, s.x);
    g.wf32(p + kStart + 4, s.y);
    g.wf32(p + kStart + 8, s.z);
    g.wf32(p + kEnd, end_x);
    g.wf32(p + kEnd + 4, h);
    g.wf32(p + kEnd + 8, end_z);
    g.w32(p + kAttacker, fighter);
    g.w32(p + kOpponent, opponent);
    g.w16(p + kFrame, 0);
    g.w8(p + kHit, 0);
    g.w8(record + combatant::kImpactByte, 0);
    g.ret(p);
}

// Main handler of the trail: its colours by code, and the descent.
void strike_trail_colours(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_trail_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    uint8_t start[3] = {0xFF, 0xA0, 0xFF}, end[3] = {0xBE, 0x00, 0xFF};
    switch (g.u8(self + kCode)) {
        case 1:
            start[0] = 0xFF, start[1] = 0xFF, start[2] = 0x40;
            end[0] = 0xFF, end[1] = 0x20, end[2] = 0x00;
            break;
        case 2:
            start[0] = 0xFF, start[1] = 0xFF, start[2] = 0xFF;
            end[0] = 0x80, end[1] = 0xA0, end[2] = 0xC0;
            break;
        default: break;
    }
    for (uint32_t i = 0; i < 3; i++) {
        g.w8(self + kStartColour + i, start[i]);
        g.w8(self + kEndColour + i, end[i]);
    }
    g.w8(self + kStartColour + 3, 0xFF);
    g.w8(self + kEndColour + 3, 0);
    g.w16(self + kSpawned, 0);
    g.w16(self + kEnded, 0);
    g.w8(self + kCleared7D, 0);
    g.w16(self + kFrame, 0);
    g.w8(self + kHit, 0);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::strike_trail_descend);
}

// (trail, x, z, radius): the hit when the opponent is within the radius of
// the point, its body's largest extent added to the squared radius.
void strike_trail_hit_test(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_trail_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const float x = bits_f32(g.a1()), z = bits_f32(g.a2()), radius = bits_f32(g.a3());
    if (g.u8(self + kHit) != 0) return;
    const uint32_t opponent = g.u32(self + kOpponent);
    const float e = extent(g, opponent);
    const Vec o = opponent_position(g, opponent);
    const float dx = o.x - x, dz = o.z - z;
    if (radius * radius + e > dx * dx + dz * dz) hit(rdram, ctx, self);
}

// The descent: one effect a frame on the way from the start point down to the
// ground height, at most 13 frames.
void strike_trail_descend(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_trail_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t n = g.u16(self + kFrame);
    const Vec s = read_vec(g, self + kStart);
    const Vec e = read_vec(g, self + kEnd);
    const float h = e.y;
    const float dy = s.y - h;
    const bool kind285 = g.u16(g.u32(self + kAttacker) + records::kProcKind) == kKind285;

    float ratio;
    if (kind285 && n < kSlowFrames) {
        ratio = static_cast<float>(static_cast<double>(dy) / 12.0);
    } else if (dy < 6.0f) {
        ratio = static_cast<float>(static_cast<double>(dy) / 6.0);
    } else if (dy > 10.0f) {
        ratio = static_cast<float>(static_cast<double>(dy) / 10.0);
    } else {
        ratio = 1.0f;
    }
    const float length = static_cast<float>(n) * ratio;
    const float y = s.y - length;

    const float span = g.D(sym::battle_core::strike_trail_span_limit) > static_cast<double>(dy)
                           ? g.F(sym::battle_core::strike_trail_span_floor)
                           : dy;
    float t = (s.y - y) / span;
    if (t <= 0.0f) t = 0.0f;
    if (t >= 1.0f) t = 1.0f;
    const float x = s.x + (e.x - s.x) * t;
    const float z = s.z + (e.z - s.z) * t;

    const uint8_t code = g.u8(self + kCode);
    uint8_t colour[3], end[3];
    for (uint32_t i = 0; i < 3; i++) {
        const uint8_t from = g.u8(self + kStartColour + i);
        end[i] = g.u8(self + kEndColour + i);
        colour[i] = code == 1 ? from
                              : trunc_u8(static_cast<double>(from) +
                                         static_cast<double>(static_cast<int32_t>(end[i]) - from) * t * 0.5);
    }
    const uint32_t type = code == 1 ? kTypeCode1 : kTypeOther;

    const double width_factor =
        g.D(kind285 ? sym::battle_core::strike_trail_width_285 : sym::battle_core::strike_trail_width);
    float w = static_cast<float>(static_cast<double>(n) * width_factor);
    if (h >= y) w = static_cast<float>(static_cast<double>(w) * 2.0);
    const float size = n < kSlowFrames ? static_cast<float>(n * g.D(sym::battle_core::strike_trail_size_near))
                                       : static_cast<float>((n + 10) * g.D(sym::battle_core::strike_trail_size_far));
    const uint8_t alpha = trunc_u8(static_cast<double>(t) * 192.0 + 63.0);

    GuestCall c(rdram, ctx);
    c.a(0, self).a(1, type).a(2, f32_bits(x)).a(3, f32_bits(y)).stack(4, f32_bits(z));
    const uint8_t near[8] = {colour[0], colour[1], colour[2], alpha, colour[0], colour[1], colour[2], 0};
    const uint8_t far[8] = {end[0], end[1], end[2], alpha, end[0], end[1], end[2], 0};
    for (unsigned i = 0; i < 8; i++) c.stack(5 + i, near[i]);
    for (unsigned i = 0; i < 8; i++) c.stack(13 + i, far[i]);
    c.stack(21, 1).stack(22, kLife).stackf(23, size).stackf(24, size).stackf(25, size);
    c.stackf(26, w).stack(27, (n + 10) & 0xFF);
    c.call(sym::common::effect_spawn);

    const uint32_t next = (n + 1) & 0xFFFF;
    g.w16(self + kFrame, next);
    const float radius = static_cast<float>(static_cast<double>(w) + 1.0);
    hit_test(rdram, ctx, self, x, z, radius);
    if (h >= y || next >= kLastFrame) {
        g.wf32(self + kEnd, x);
        g.wf32(self + kEnd + 4, y);
        g.wf32(self + kEnd + 8, z);
        g.wf32(self + kRadius, radius);
        call(rdram, ctx, sym::process_goto, self, sym::battle_core::strike_trail_linger);
    }
}

// The linger at the end point: while more than one of its effects lives, the
// circle test at the end point and the cone from the start toward it; the
// trail ends once every effect has ended.
void strike_trail_linger(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_trail_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const int32_t ended = g.u16(self + kEnded);
    const int32_t spawned = g.u16(self + kSpawned);
    if (ended < spawned - 1) {
        const Vec s = read_vec(g, self + kStart);
        const Vec e = read_vec(g, self + kEnd);
        const float radius = g.f32(self + kRadius);
        hit_test(rdram, ctx, self, e.x, e.z, radius);
        if (g.u8(self + kHit) == 0) {
            const uint32_t opponent = g.u32(self + kOpponent);
            const float extent_value = extent(g, opponent);
            const Vec o = opponent_position(g, opponent);
            const float ex = e.x - s.x, ez = e.z - s.z;
            const float ox = o.x - s.x, oz = o.z - s.z;
            const float reach = ex * ex + ez * ez;
            if (extent_value + reach > ox * ox + oz * oz) {
                const uint32_t to_opponent = angle_of(rdram, ctx, ox, oz);
                const uint32_t to_end = angle_of(rdram, ctx, ex, ez);
                const int32_t d = std::abs(records::angle_signed(to_opponent - to_end));
                const int32_t m = std::abs(records::angle_signed(angle_of(rdram, ctx, radius, std::sqrt(reach))));
                if (d < m) hit(rdram, ctx, self);
            }
        }
    }
    if (ended >= spawned) {
        g.w32(sym::battle_core::core_effect_process, 0);
        call(rdram, ctx, sym::process_destroy, self);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(strike_trail_spawn, 0x268),
    QV_FN(strike_trail_colours, 0xEC),
    QV_FN(strike_trail_hit_test, 0x1F0),
    QV_FN(strike_trail_descend, 0x6A8),
    QV_FN(strike_trail_linger, 0x570))
// clang-format on

}  // namespace game::battle_core
