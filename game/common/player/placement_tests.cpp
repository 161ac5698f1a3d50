// Where a body stands: the yes-or-no segment probe, the player's clearance and
// body contact tests, the drop to the ground, and the facing and distance
// services of a process.
#include "player.h"

namespace game::common {

using namespace player;

namespace {

// collision_result fields.
constexpr uint32_t kContactNormalX = 0x35C, kContactNormalZ = 0x364;
constexpr uint32_t kContactPoint = 0x380;

// Body box bytes of the process.
constexpr uint32_t kBoxHalfWidth = 0x4C, kBoxHeight = 0x4D, kBoxBaseOffset = 0x4F;

struct Point {
    float x, y, z;
};

float angle_sine(uint8_t* rdram, MipsContext* ctx, uint32_t routine, int32_t angle) {
    return GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(angle)).call(routine).f0();
}

uint32_t probe(uint8_t* rdram, MipsContext* ctx, const Point& from, const Point& to) {
    GuestCall c(rdram, ctx);
    c.f12(from.x).f14(from.y).a(2, f32_bits(from.z)).a(3, f32_bits(to.x));
    c.stack(4, f32_bits(to.y)).stack(5, f32_bits(to.z)).call(sym::common::collision_probe_excl1_hit);
    return c.v0();
}

float distance(uint8_t* rdram, MipsContext* ctx, const Point& a, const Point& b) {
    GuestCall c(rdram, ctx);
    c.a(0, f32_bits(a.x)).a(1, f32_bits(a.y)).a(2, f32_bits(a.z)).a(3, f32_bits(b.x));
    c.stack(4, f32_bits(b.y)).stack(5, f32_bits(b.z)).call(sym::vec3_distance);
    return c.f0();
}

Point contact_point(const Guest& g) {
    return {g.f32(gs(kContactPoint)), g.f32(gs(kContactPoint + 4)), g.f32(gs(kContactPoint + 8))};
}

// Probes from `from` to both ends of the span of `reach` along the angle and
// answers whether both ends hit no farther apart than `limit`.
bool blocked_both_ways(uint8_t* rdram, MipsContext* ctx, const Point& from, int32_t angle, float reach, float limit) {
    Guest g(rdram, ctx);
    const float s = angle_sine(rdram, ctx, sym::angle_sin, angle);
    const float c = angle_sine(rdram, ctx, sym::angle_cos, angle);
    const uint32_t ahead = probe(rdram, ctx, from, {from.x + reach * s, from.y, from.z + reach * c});
    const Point a = contact_point(g);
    const uint32_t behind = probe(rdram, ctx, from, {from.x - reach * s, from.y, from.z - reach * c});
    const Point b = contact_point(g);
    return ahead != 0 && behind != 0 && distance(rdram, ctx, a, b) <= limit;
}

uint32_t player_model(const Guest& g) { return g.u32(g.u32(gs(kPlayerObjectPtr)) + kObjectModel); }

}  // namespace

void collision_probe_excl1_hit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    const uint32_t end_y = g.arg(4), end_z = g.arg(5);
    c.f12(g.f12()).f14(g.f14()).a(2, g.a2()).a(3, g.a3()).stack(4, end_y).stack(5, end_z);
    c.call(sym::collision_probe_excl1);
    g.ret(c.v0() != 0 ? 1 : 0);
}

void player_has_clearance(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t model = player_model(g);
    const float mx = g.f32(model + kModelX), my = g.f32(model + kModelY), mz = g.f32(model + kModelZ);
    const int16_t yaw = g.s16(model + kModelYaw);
    if (probe(rdram, ctx, {mx, my + 2.0f, mz}, {mx, my - 5.0f, mz}) == 0 || g.f32(gs(kContactNormalX)) != 0.0f ||
        g.f32(gs(kContactNormalZ)) != 0.0f) {
        g.ret(0);
        return;
    }
    const uint32_t live = g.u32(gs(kLivePtr));
    const float height = static_cast<float>(g.u8(live + kBoxHeight));
    const float half_width = static_cast<float>(g.u8(live + kBoxHalfWidth));
    const Point from{mx, my + height * 0.0625f + static_cast<float>(g.s8(live + kBoxBaseOffset)), mz};
    if (blocked_both_ways(rdram, ctx, from, yaw, height, height) ||
        blocked_both_ways(rdram, ctx, from, static_cast<int16_t>(yaw + 0x800), half_width * 1.5f, height)) {
        g.ret(0);
        return;
    }
    g.ret(1);
}

void player_body_touch_bits(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Point centre{g.f12(), g.f14(), bits_f32(g.a2())};
    const float radius = bits_f32(g.a3());
    const uint32_t live = g.u32(gs(kLivePtr));
    const uint32_t status = g.u16(gs(kStatusFlags));
    if (live == 0 || (status & 0x3050) != 0 || g.u16(gs(kControlRequest)) != 0) {
        g.ret(0);
        return;
    }
    const float r = static_cast<float>(g.u8(live + kBoxHeight)) * 0.25f;
    const uint32_t model = player_model(g);
    const float mx = g.f32(model + kModelX), my = g.f32(model + kModelY), mz = g.f32(model + kModelZ);
    Point points[3];
    if (status == 0x0100) {
        const int16_t yaw = g.s16(model + kModelYaw);
        const float s = angle_sine(rdram, ctx, sym::angle_sin, yaw);
        const float c = angle_sine(rdram, ctx, sym::angle_cos, yaw);
        for (int i = 0; i < 3; i++) {
            const float along = r * static_cast<float>(i - 1);
            points[i] = {mx + along * s, my + r * 0.5f, mz + along * c};
        }
    } else {
        for (int i = 0; i < 3; i++) points[i] = {mx, my + r * static_cast<float>(i + 1), mz};
    }
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 3; i++) {
        if (distance(rdram, ctx, points[i], centre) < r + radius) bits |= 1u << i;
    }
    g.ret(bits);
}

void process_drop_to_ground(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t model = process_model(g, g.a0());
    const float y = g.f32(model + kModelY) - 20.0f;
    g.wf32(model + kModelY, y);
    GuestCall c(rdram, ctx);
    c.f12(g.f32(model + kModelX)).f14(y + 40.0f).a(2, f32_bits(g.f32(model + kModelZ))).a(3, model + kModelX);
    c.stack(4, model + kModelY).stack(5, model + kModelZ).call(sym::common::func_801C7FEC_1092B3C);
    g.ret(c.v0());
}

void object_turn_toward(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t model = process_model(g, g.a0());
    const float x = bits_f32(g.a1()), z = bits_f32(g.a2());
    const int32_t step = static_cast<int16_t>(g.a3());
    GuestCall c(rdram, ctx);
    c.f12(x - g.f32(model + kModelX)).f14(z - g.f32(model + kModelZ)).call(sym::angle_atan2);
    const uint32_t angle = c.v0();
    const uint32_t yaw = g.u16(model + kModelYaw);
    uint32_t wrapped = (angle - yaw) & 0x1FFF;
    if ((wrapped & 0x1000) != 0) wrapped |= 0xE000;
    const int32_t d = static_cast<int16_t>(wrapped);
    if ((d < 0 ? -d : d) < step) {
        g.w16(model + kModelYaw, angle);
        g.ret(0);
    } else if (d < 0) {
        g.w16(model + kModelYaw, (yaw - step) & 0x1FFF);
        g.ret(2);
    } else {
        g.w16(model + kModelYaw, (yaw + step) & 0x1FFF);
        g.ret(1);
    }
}

void process_yaw_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t model = process_model(g, g.a0());
    const int32_t wanted = static_cast<int16_t>(g.a1());
    const int32_t step = static_cast<int16_t>(g.a2());
    const int32_t yaw = g.s16(model + kModelYaw);
    const int32_t gap = yaw - wanted;
    if (step >= (gap < 0 ? -gap : gap)) {
        g.w16(model + kModelYaw, wanted);
        g.ret(1);
        return;
    }
    g.w16(model + kModelYaw, wanted - yaw < 0x1000 ? yaw + step : yaw - step);
    g.ret(0);
}

void process_close_to_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t model = process_model(g, g.a0());
    const float radius = bits_f32(g.a1());
    const uint32_t player = player_model(g);
    const float dx = g.f32(model + kModelX) - g.f32(player + kModelX);
    const float dz = g.f32(model + kModelZ) - g.f32(player + kModelZ);
    g.ret(dx * dx + dz * dz < radius * radius ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(process_close_to_player, 0x68),
    QV_FN(process_yaw_step, 0x78),
    QV_FN(object_turn_toward, 0x154),
    QV_FN(collision_probe_excl1_hit, 0x40),
    QV_FN(player_has_clearance, 0x2C0),
    QV_FN(process_drop_to_ground, 0x6C),
    QV_FN(player_body_touch_bits, 0x2F4))
// clang-format on

}  // namespace game::common
