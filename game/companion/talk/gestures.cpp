// The talk helpers of a talking field character: the gesture step that plays
// its gestures from the tables of its model kind, the test whether the player
// has asked it to talk, the search for a clear camera shot of the talk and the
// shot that hands the camera back to the player.
#include "companion/talk/talk.h"

namespace game::companion::talk {

namespace gestures_detail {

constexpr uint32_t kKindWideRows = 0x2D, kKindShortRows = 0x2F;
constexpr uint32_t kWideRowSize = 24, kShortRowSize = 12, kRowSize = 32;

constexpr float kTalkRadius = 12.0f;
constexpr uint32_t kFacingLow = 0x801, kFacingHigh = 0x1800;

constexpr uint32_t kTries = 10;
constexpr uint32_t kAngleSteps = 32, kAngleUnit = 0x100, kAngleAdvance = 0x200;
constexpr float kMinDistance = 20.0f;
constexpr uint32_t kDistanceSpread = 10, kHeightSpread = 10;
constexpr double kHeightOffset = 5.0;
constexpr double kLookHeight = 15.0;
constexpr double kFixedEyeDistance = 20.0, kFixedEyeHeight = 10.0;
constexpr uint32_t kFixedEyeTurn = 0x400;
constexpr uint32_t kFixedShotNumber = 368, kClearShotNumber = 385, kReleaseShotNumber = 418;
constexpr uint32_t kTalkShotMode = 0, kReleaseShotMode = 2;
constexpr float kTalkRate = 10.0f, kReleaseRate = 1.0f;
constexpr double kReleaseEyeHeight = 25.0, kReleaseLookHeight = 15.0;

struct Point {
    float x, y, z;
};

Point position(const Guest& g, uint32_t model) {
    return {g.f32(model + kModelX), g.f32(model + kModelY), g.f32(model + kModelZ)};
}

float sum(float base, double offset) { return static_cast<float>(static_cast<double>(base) + offset); }

float angle_sin(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_sin).f0();
}
float angle_cos(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_cos).f0();
}

uint32_t random_below(uint8_t* rdram, MipsContext* ctx, uint32_t n) { return call(rdram, ctx, sym::random_below, n); }

void camera_shot(uint8_t* rdram, MipsContext* ctx, uint32_t tag, uint32_t number, uint32_t process, uint32_t mode,
                 float rate, const Point& eye, const Point& look) {
    GuestCall c(rdram, ctx);
    c.a(0, tag).a(1, number).a(2, process).a(3, mode);
    c.stack(4, 1).stackf(5, rate).stackf(6, eye.x).stackf(7, eye.y).stackf(8, eye.z);
    c.stackf(9, rate).stackf(10, look.x).stackf(11, look.y).stackf(12, look.z);
    c.stackf(13, 0.0f).stackf(14, 35.0f).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    c.call(sym::camera_set_shot);
}

bool blocked(uint8_t* rdram, MipsContext* ctx, const Point& from, const Point& to) {
    GuestCall c(rdram, ctx);
    c.f12(from.x).f14(from.y).a(2, f32_bits(from.z)).a(3, f32_bits(to.x)).stackf(4, to.y).stackf(5, to.z);
    return c.call(sym::collision_probe_any).v0() != 0;
}

// The table of gestures of a model kind and the size of its rows.
void gesture_table(uint32_t kind, uint32_t* table, uint32_t* row_size) {
    if (kind == kKindWideRows) {
        *table = sym::companion::npc_gesture_table_2d;
        *row_size = kWideRowSize;
    } else if (kind == kKindShortRows) {
        *table = sym::companion::npc_gesture_table_2f;
        *row_size = kShortRowSize;
    } else {
        *table = sym::companion::npc_gesture_table;
        *row_size = kRowSize;
    }
}

}  // namespace gestures_detail

// (process, list, code, byte) -> 1 while a gesture plays. The code picks the
// row, the nibble of the byte that names the column and the blend length:
// 0 resting, 1 turning, 2 first talk, 3 repeated talk, 4 resting with a
// one-frame blend; higher codes rest. Without a gesture playing the model
// just animates.
void func_803757E0_12FEDF0(uint8_t* rdram, MipsContext* ctx) {
    using namespace gestures_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t code = g.a2() & 0xFF, byte = g.a3() & 0xFF;
    const uint32_t high = byte >> 4, low = byte & 0x0F;
    uint32_t row = 0, column = high, blend = 10;
    switch (code) {
        case 1:
            row = 1;
            column = low;
            break;
        case 2: row = 2; break;
        case 3:
            row = 2;
            column = low;
            break;
        case 4: blend = 1; break;
        default: break;
    }
    const uint32_t animation = g.u32(process + kAnimation);
    uint32_t table = 0, row_size = 0;
    gesture_table(g.u16(animation + kModelKind), &table, &row_size);
    const uint32_t record = g.u32(table + row * row_size + column * 4);
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, animation).a(2, g.u32(record)).a(3, g.u32(record + 4));
    c.stack(4, g.u32(record + 8)).stack(5, blend).call(sym::model_animate_while_active);
    if (c.v0() != 0) {
        g.ret(1);
        return;
    }
    call(rdram, ctx, sym::model_animate, list, animation);
    g.ret(0);
}

// (process) -> 1 when the talk is to start: the player stands within 12.0,
// has pressed for a talk and faces the character. A pressed request is
// consumed whenever the player is near; the near bit is kept up to date,
// except that a character of the wide-row kind leaves it alone while the
// player is away.
void npc_talk_requested(uint8_t* rdram, MipsContext* ctx) {
    using namespace gestures_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const Point c = position(g, character_model(g, process));
    const uint32_t player = player_model(g);
    const Point p = position(g, player);
    const uint32_t a = GuestCall(rdram, ctx).f12(p.x - c.x).f14(p.z - c.z).call(sym::angle_atan2).v0();
    const uint32_t d = static_cast<uint32_t>(static_cast<int16_t>(g.u16(player + kModelYaw) - a)) & 0x1FFF;
    const bool near = call(rdram, ctx, sym::process_near_player_3d, process, f32_bits(kTalkRadius)) != 0;
    const uint32_t flags = g.u8(gs(kTalkFlags));
    if (!near) {
        const uint32_t kind = g.u16(g.u32(process + kAnimation) + kModelKind);
        if (kind != kKindWideRows) g.w8(gs(kTalkFlags), flags & ~kPartnerNear);
        g.ret(0);
        return;
    }
    if ((flags & kTalkRequested) == 0) {
        g.w8(gs(kTalkFlags), flags | kPartnerNear);
        g.ret(0);
        return;
    }
    g.w8(gs(kTalkFlags), (flags | kPartnerNear) & ~kTalkRequested);
    g.ret(d >= kFacingLow && d < kFacingHigh ? 1 : 0);
}

// (process, mode) -> 1 when a clear shot of the talk was set. Mode 1 tries a
// fixed shot beside the character; any other mode searches around the point
// between the character and the player, ten tries in steps of 0x200 from a
// random angle, at one random distance and a random height each.
void npc_talk_camera(uint8_t* rdram, MipsContext* ctx) {
    using namespace gestures_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), mode = g.a1() & 0xFF;
    int16_t theta = static_cast<int16_t>(random_below(rdram, ctx, kAngleSteps) * kAngleUnit);
    const uint32_t character = character_model(g, process);
    const Point c = position(g, character);
    const Point p = position(g, player_model(g));
    const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    float distance = GuestCall(rdram, ctx).f12(dx * dx + dy * dy + dz * dz).call(sym::math_sqrtf).f0();
    if (distance < kMinDistance) distance = kMinDistance;
    distance = distance + static_cast<float>(random_below(rdram, ctx, kDistanceSpread));
    for (uint32_t tries = 0;;) {
        Point look{}, eye{};
        if (mode == 1) {
            const uint32_t psi = g.u16(character + kModelYaw) - kFixedEyeTurn;
            look = {c.x, sum(c.y, kLookHeight), c.z};
            const float s = angle_sin(rdram, ctx, psi);
            const float k = angle_cos(rdram, ctx, psi);
            eye = {sum(c.x, kFixedEyeDistance * s), sum(c.y, kFixedEyeHeight), sum(c.z, kFixedEyeDistance * k)};
            camera_shot(rdram, ctx, sym::companion::npc_talk_fixed_shot_tag, kFixedShotNumber, process, kTalkShotMode,
                        kTalkRate, eye, look);
        } else {
            const double half_y = (static_cast<double>(p.y) + c.y) * 0.5;
            look = {static_cast<float>((static_cast<double>(p.x) + c.x) * 0.5),
                    static_cast<float>(kLookHeight + half_y),
                    static_cast<float>((static_cast<double>(p.z) + c.z) * 0.5)};
            const uint32_t angle = static_cast<uint16_t>(theta);
            const float s = angle_sin(rdram, ctx, angle);
            const double height = static_cast<double>(random_below(rdram, ctx, kHeightSpread)) - kHeightOffset;
            const float k = angle_cos(rdram, ctx, angle);
            eye = {sum(look.x, static_cast<double>(distance) * s), sum(look.y, height),
                   sum(look.z, static_cast<double>(distance) * k)};
        }
        const bool hit = blocked(rdram, ctx, look, eye);
        theta = static_cast<int16_t>(theta + kAngleAdvance);
        if (!hit) {
            camera_shot(rdram, ctx, sym::companion::npc_talk_clear_shot_tag, kClearShotNumber, process, kTalkShotMode,
                        kTalkRate, eye, look);
            g.ret(1);
            return;
        }
        if (++tries >= kTries) break;
    }
    g.ret(0);
}

// (process) Hands the camera back: a shot from the camera's own eye and
// look-at, raised to 25.0 and 15.0 above the player.
void npc_talk_camera_release(uint8_t* rdram, MipsContext* ctx) {
    using namespace gestures_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t camera = model_of_object(g, g.u32(gs(kCameraObjectPtr)));
    const float py = g.f32(player_model(g) + kModelY);
    const Point eye{g.f32(camera + kCameraEye), sum(py, kReleaseEyeHeight), g.f32(camera + kCameraEye + 8)};
    const Point look{g.f32(camera + kCameraLook), sum(py, kReleaseLookHeight), g.f32(camera + kCameraLook + 8)};
    camera_shot(rdram, ctx, sym::companion::npc_talk_release_shot_tag, kReleaseShotNumber, process, kReleaseShotMode,
                kReleaseRate, eye, look);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(func_803757E0_12FEDF0, 0x224),
    QV_FN(npc_talk_requested, 0x168),
    QV_FN(npc_talk_camera, 0x42C),
    QV_FN(npc_talk_camera_release, 0x140))
// clang-format on

}  // namespace game::companion::talk
