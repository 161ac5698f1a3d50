// The body box of a kind actor: the reach of its parts and attachment points
// forward, back, to the sides and up and down in the body's own frame (turned
// by the model's yaw about the body centre), and in battle the push-out that
// moves the model back when a side of the box runs into a wall.
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common::actors {

namespace {

// Display object and model record fields.
constexpr uint32_t kBodyObjectCounts = 0x22, kBodyObjectPlaced = 0x1C, kBodyObjectModel = 0x2C;
constexpr uint32_t kBodyObjectProcess = 0x18;
constexpr uint32_t kBodyModelX = 0x04, kBodyModelYaw = 0x12, kBodyModelPoint = 0xA4;
// model_animation fields: the part count, the side byte, the centre and the
// four groups of extents.
constexpr uint32_t kBodyAnimation = 0x5C, kBodyPartCount = 0x0C, kBodySide = 0x74;
constexpr uint32_t kBodyCentre = 0xA4;
constexpr uint32_t kBodyUMax = 0xB0, kBodyWMax = 0xB8, kBodyUMin = 0xBC, kBodyWMin = 0xC4;
constexpr uint32_t kBodyFlaggedUMax = 0xC8, kBodyHeightMax = 0xCC, kBodyFlaggedWMax = 0xD0;
constexpr uint32_t kBodyFlaggedUMin = 0xD4, kBodyHeightMin = 0xD8, kBodyFlaggedWMin = 0xDC;
constexpr uint32_t kBodyExtentsEnd = 0xE0;
// The listed parts counted from, the attachment points added after them, the
// parts whose placement stands for an attachment point, and the last of them.
constexpr uint32_t kBodyFirstPart = 7;
constexpr uint32_t kBodyPointA = 26, kBodyPointB = 27;
constexpr uint32_t kBodyLastPart = 24;
// The side byte that skips the battle hook, the battle phases it runs in and
// the fighter record byte it sets.
constexpr uint32_t kBodySkipSide = 4, kBodyHookPhaseEnd = 14, kBodyContactByte = 0x392, kBodyContactValue = 6;
constexpr uint32_t kBodyLivePtr = sym::game_state + 0xDC;
// The push-out: the first battle phase it runs in, the probe's lift and the
// contact point the probe leaves.
constexpr uint32_t kBodyPushPhase = 5;
constexpr double kBodyProbeLift = 5.0;
constexpr uint32_t kBodyContactPoint = sym::game_state + 0x380;

bool body_unflagged_part(uint32_t i) { return i == 9 || i == 12 || i == 15 || i == 18 || (i >= 19 && i <= 21); }

void body_clear(const Guest& g, uint32_t anim) {
    for (uint32_t off = kBodyUMax; off < kBodyExtentsEnd; off += 4) g.wf32(anim + off, 0.0f);
}

uint32_t body_model(const Guest& g, uint32_t list, uint32_t i) { return g.u32(g.u32(list + 4 * i) + kBodyObjectModel); }

float body_angle(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(fn).f0();
}

// body_extents_add_point of the three floats at `point`.
void body_add(uint8_t* rdram, MipsContext* ctx, uint32_t point, uint32_t anim, float s, float c, uint32_t flag) {
    const Guest g(rdram, ctx);
    GuestCall add(rdram, ctx);
    add.a(0, g.u32(point)).a(1, g.u32(point + 4)).a(2, g.u32(point + 8)).a(3, anim);
    add.stackf(4, s).stackf(5, c).stack(6, flag).call(sym::common::body_extents_add_point);
}

// model_get_point_position into `out`, then added.
void body_add_position(uint8_t* rdram, MipsContext* ctx, uint32_t out, uint32_t list, uint32_t anim, uint32_t index,
                       float s, float c, uint32_t flag) {
    call(rdram, ctx, sym::model_get_point_position, out, list, anim, index);
    body_add(rdram, ctx, out, anim, s, c, flag);
}

void body_minmax(uint8_t* rdram, MipsContext* ctx, float v, uint32_t max, uint32_t min) {
    GuestCall(rdram, ctx).f12(v).a(1, max).a(2, min).call(sym::common::minmax_update);
}

}  // namespace

void minmax_update(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const float v = g.f12();
    const uint32_t max = g.a1(), min = g.a2();
    if (v > g.f32(max)) {
        g.wf32(max, v);
    } else if (v < g.f32(min)) {
        g.wf32(min, v);
    }
}

void body_extents_add_point(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const float x = bits_f32(g.a0()), y = bits_f32(g.a1()), z = bits_f32(g.a2());
    const uint32_t anim = g.a3();
    const float s = bits_f32(g.arg(4)), c = bits_f32(g.arg(5));
    const bool flagged = (g.arg(6) & 0xFF) != 0;
    const float dx = x - g.f32(anim + kBodyCentre);
    const float dz = z - g.f32(anim + kBodyCentre + 8);
    const float u = c * dx + s * dz;
    const float w = -s * dx + c * dz;
    body_minmax(rdram, ctx, u, anim + kBodyUMax, anim + kBodyUMin);
    body_minmax(rdram, ctx, w, anim + kBodyWMax, anim + kBodyWMin);
    if (!flagged) return;
    body_minmax(rdram, ctx, y, anim + kBodyHeightMax, anim + kBodyHeightMin);
    body_minmax(rdram, ctx, u, anim + kBodyFlaggedUMax, anim + kBodyFlaggedUMin);
    body_minmax(rdram, ctx, w, anim + kBodyFlaggedWMax, anim + kBodyFlaggedWMin);
}

// The caller has set the centre to part 0's position and the attachment points
// into the model records of the parts that stand for them.
void body_extents_compute(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t list = g.a0(), anim = g.a1();
    const auto yaw = static_cast<int16_t>(g.u16(body_model(g, list, 0) + kBodyModelYaw));
    const uint32_t back = static_cast<uint32_t>(-static_cast<int32_t>(yaw));
    const float s = body_angle(rdram, ctx, sym::angle_sin, back);
    const float c = body_angle(rdram, ctx, sym::angle_cos, back);
    body_clear(g, anim);

    GuestFrame frame(ctx, 16);
    const uint32_t out = frame.addr();
    for (uint32_t i = kBodyFirstPart; i < g.u16(anim + kBodyPartCount); i++) {
        const uint32_t object = g.u32(list + 4 * i);
        if (g.u8(object + kBodyObjectCounts) == 0) continue;
        if (g.u32(object + kBodyObjectPlaced) == 0) {
            body_clear(g, anim);
            return;
        }
        body_add_position(rdram, ctx, out, list, anim, i, s, c, body_unflagged_part(i) ? 0 : 1);
    }
    body_add_position(rdram, ctx, out, list, anim, kBodyPointA, s, c, 1);
    body_add_position(rdram, ctx, out, list, anim, kBodyPointB, s, c, 1);
    const uint32_t parts[] = {9, 12, 15, 18, 6, 1};
    for (uint32_t i : parts) body_add(rdram, ctx, body_model(g, list, i) + kBodyModelPoint, anim, s, c, i >= 9 ? 0 : 1);
    if (g.u16(anim + kBodyPartCount) >= kBodyLastPart) {
        body_add(rdram, ctx, body_model(g, list, kBodyLastPart) + kBodyModelPoint, anim, s, c, 0);
    }

    if (call(rdram, ctx, sym::battle_flag_get) != 1 || g.u8(anim + kBodySide) == kBodySkipSide) return;
    const uint32_t phase = g.u8(sym::battle_phase);
    if (phase == 0 || phase >= kBodyHookPhaseEnd) return;
    const uint32_t fighter = g.u32(g.u32(list) + kBodyObjectProcess);
    const uint32_t record = fighter == g.u32(kBodyLivePtr) ? sym::combatant_a : sym::combatant_b;
    g.w8(record + kBodyContactByte, kBodyContactValue);
    call(rdram, ctx, sym::battle::battle_actor_extents_from_box, fighter, list);
}

void body_wall_push_out(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t anim = g.u32(process + kBodyAnimation);
    const uint32_t model = body_model(g, list, 0);
    const uint32_t yaw = g.u16(model + kBodyModelYaw);
    const float sn = body_angle(rdram, ctx, sym::angle_sin, yaw);
    const float cs = body_angle(rdram, ctx, sym::angle_cos, yaw);
    if (g.u8(sym::battle_phase) < kBodyPushPhase) {
        g.ret(0);
        return;
    }
    const float cx = g.f32(anim + kBodyCentre), cy = g.f32(anim + kBodyCentre + 4), cz = g.f32(anim + kBodyCentre + 8);
    const float mx = g.f32(model + kBodyModelX), my = g.f32(model + kBodyModelX + 4);
    const float mz = g.f32(model + kBodyModelX + 8);
    const float u_max = g.f32(anim + kBodyUMax), u_min = g.f32(anim + kBodyUMin);
    const float w_max = g.f32(anim + kBodyWMax), w_min = g.f32(anim + kBodyWMin);
    const float w_mid = (w_max + w_min) / 2.0f, u_mid = (u_min + u_max) / 2.0f;
    const float sides[4][2] = {{u_max, w_mid}, {u_min, w_mid}, {u_mid, w_max}, {u_mid, w_min}};

    float best = 0.0f;
    float d[3] = {0.0f, 0.0f, 0.0f};
    bool hit = false;
    for (const auto& side : sides) {
        const float ox = cs * side[0] + sn * side[1];
        const float oz = -sn * side[0] + cs * side[1];
        const float ax = cx + ox, ay = static_cast<float>(static_cast<double>(cy) + kBodyProbeLift), az = cz + oz;
        const float bx = mx + ox, by = static_cast<float>(static_cast<double>(my) + kBodyProbeLift), bz = mz + oz;
        GuestCall c(rdram, ctx);
        c.f12(ax).f14(ay).a(2, f32_bits(az)).a(3, f32_bits(bx)).stackf(4, by).stackf(5, bz);
        if (c.call(sym::collision_probe_excl1).v0() == 0) continue;
        hit = true;
        const float dx = g.f32(kBodyContactPoint) - ax;
        const float dy = g.f32(kBodyContactPoint + 4) - ay;
        const float dz = g.f32(kBodyContactPoint + 8) - az;
        const float q = dx * dx + dy * dy + dz * dz;
        if (q > best) {
            best = q;
            d[0] = dx;
            d[1] = dy;
            d[2] = dz;
        }
    }
    if (!hit) {
        g.ret(0);
        return;
    }
    const float dist = GuestCall(rdram, ctx).f12(best).call(sym::math_sqrtf).f0();
    const float divisor = dist <= 1.0f ? g.f32(sym::common::body_push_near_divisor) : dist;
    const auto k = static_cast<float>(1.0 - g.f64(sym::common::body_push_back_distance) / static_cast<double>(divisor));
    g.wf32(model + kBodyModelX, k * d[0] + cx);
    g.wf32(model + kBodyModelX + 4, k * d[1] + cy);
    g.wf32(model + kBodyModelX + 8, k * d[2] + cz);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(minmax_update, 0x3C),
    QV_FN(body_extents_add_point, 0xE0),
    QV_SHARED(attachment_follow_step, 0x62C, body_extents_compute),
    QV_SHARED(battle_contact_step, 0x364, body_wall_push_out))
// clang-format on

}  // namespace game::common::actors
