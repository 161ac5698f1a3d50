// Per-frame steps of an actor: the motion request turned into a velocity,
// the attachment points written into fixed parts, and the fade of its parts.
#include "main/object_api/actor.h"

namespace game::main {

namespace actor_motion_detail {
using namespace actor_detail;
inline constexpr uint32_t kMotionRequest = 0x3F;                          // u8 of a process record
inline constexpr uint32_t kVelocity = 0x40;                               // floats x, y, z
inline constexpr uint32_t kHeading = 0x12;                                // s16 of a model record
inline constexpr uint32_t kPlayerControlState = sym::game_state + 0x190;  // u16
inline constexpr uint32_t kGameMode = sym::game_state + 0x2C;             // u16

inline constexpr uint32_t kPartTable = 0x04;  // word of a model animation record
inline constexpr uint32_t kPartCount = 0x0C;  // u16
inline constexpr uint32_t kFadeState = 0x9C;  // u8
inline constexpr uint32_t kRootCopy = 0xA4;   // floats x, y, z
inline constexpr uint32_t kPointOut = 0xA4;   // floats of a part's model record
inline constexpr uint32_t kModelFlags = 0x24, kRenderWord = 0x30, kAlpha = 0x4B;
inline constexpr uint32_t kFadedFlag = 0x100;
inline constexpr uint32_t kRenderBit = 0x40000000;
inline constexpr int32_t kFadeStep = 25;

enum FadeState : uint32_t { kShown = 0, kFadingOut = 1, kHidden = 2, kFadingIn = 3 };

struct PointPart {
    uint32_t point, part;
};
inline constexpr PointPart kPointParts[] = {{28, 9}, {29, 12}, {30, 15}, {31, 18}, {32, 6}, {25, 1}};
inline constexpr PointPart kLongModelPoint = {33, 24};
inline constexpr uint32_t kLongModelParts = 23;

inline float sine(uint8_t* rdram, MipsContext* ctx, uint32_t angle, uint32_t fn) {
    GuestCall c(rdram, ctx);
    return c.a(0, angle).call(fn).f0();
}

inline float scaled(float v, double factor) { return static_cast<float>(static_cast<double>(v) * factor); }

}  // namespace actor_motion_detail

// (process) Sets the velocity that the process's motion request names, most
// of them along the player's heading, and clears the request.
void func_8012DA90_1026260(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_motion_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t request = g.u8(process + kMotionRequest);
    const uint32_t v = process + kVelocity;
    if (request >= 1 && request <= 11) {
        const int16_t h = g.s16(g.u32(g.u32(kPlayerObject) + kModelRecord) + kHeading);
        uint32_t angle = static_cast<uint32_t>(h);
        if (request == 9) {
            const int16_t q = static_cast<int16_t>(g.u16(kPlayerControlState) << 11);
            angle = static_cast<uint32_t>(static_cast<int16_t>(h + q));
        }
        const float s = sine(rdram, ctx, angle, sym::angle_sin);
        const float c = sine(rdram, ctx, angle, sym::angle_cos);
        auto set = [&](float x, float z) {
            g.wf32(v, x);
            g.wf32(v + 8, z);
        };
        switch (request) {
            case 1:
                set(s, c);
                g.wf32(v + 4, g.F(sym::motion_request1_lift));
                break;
            case 2:
                set(0.0f, 0.0f);
                g.wf32(v + 4, g.F(sym::motion_request2_lift));
                break;
            case 3:
                set(0.0f, 0.0f);
                g.wf32(v + 4, 3.0f);
                break;
            case 4:
                set(scaled(s, 2.5), scaled(c, 2.5));
                g.wf32(v + 4, 2.5f);
                break;
            case 5:
                set(scaled(s, g.D(sym::motion_request5_speed_x)), scaled(c, g.D(sym::motion_request5_speed_z)));
                break;
            case 6: set(s, c); break;
            case 7: g.wf32(v + 4, static_cast<float>(static_cast<double>(g.f32(v + 4)) + 2.0)); break;
            case 8:
                set(scaled(s, g.D(sym::motion_request8_speed_x)), scaled(c, g.D(sym::motion_request8_speed_z)));
                break;
            case 9:
                set(scaled(s, 2.0), scaled(c, 2.0));
                g.wf32(v + 4, 2.0f);
                break;
            case 10:
                set(scaled(s, g.D(sym::motion_request10_speed_x)), scaled(c, g.D(sym::motion_request10_speed_z)));
                g.wf32(v + 4, g.F(sym::motion_request10_lift));
                break;
            case 11:
                set(scaled(s, 0.5), scaled(c, 0.5));
                g.wf32(v + 4, 2.5f);
                break;
        }
    }
    g.w8(process + kMotionRequest, 0);
}

// (list, anim) Copies the root's position into the animation record and,
// while the root is shown, writes seven attachment points into fixed parts;
// a hidden root clears word +0x1C of every listed object.
void actor_attachment_points_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_motion_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), anim = g.a1();
    if (list == 0 || anim == 0) return;
    const uint32_t root = listed(g, list, 0);
    if (root == 0 || g.u32(root + kObjectWord1C) == 0 || g.u8(g.u32(root + kObjectProcess) + kReadyByte) == 0) return;
    const uint32_t mode = g.u16(kGameMode);
    if (mode != 4 && mode != 5 && mode != 10 && mode != 11 && mode != 15) return;
    const uint32_t root_model = g.u32(root + kModelRecord);
    for (uint32_t k = 0; k < 12; k += 4) g.w32(anim + kRootCopy + k, g.u32(root_model + kPosition + k));
    const uint32_t count = g.u16(anim + kPartCount);
    if (g.u8(root + kObjectShown) != 0) {
        auto write_point = [&](PointPart pp) {
            call(rdram, ctx, sym::model_get_point_position, listed_model(g, list, pp.part) + kPointOut, list, anim,
                 pp.point);
        };
        for (const PointPart& pp : kPointParts) write_point(pp);
        // A model of 23 or 24 parts has no part 24 to take the last point.
        if (count >= kLongModelParts && kLongModelPoint.part < count) write_point(kLongModelPoint);
        call(rdram, ctx, sym::common::attachment_follow_step, list, anim);
        return;
    }
    for (uint32_t i = 0; i < count; i++) g.w32(listed(g, list, i) + kObjectWord1C, 0);
}

// (process, list) One step of the actor's fade out or in: 25 alpha a frame,
// written with the fade's render record into every part but the root.
void actor_fade_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_motion_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (in_battle(rdram, ctx)) {
        const uint32_t phase = g.u8(kBattlePhase);
        if (phase < 1 || phase > 9) return;
    }
    const uint32_t anim = g.u32(process + kAnim);
    const uint32_t state = g.u8(anim + kFadeState);
    if (state != kFadingOut && state != kFadingIn) return;
    int32_t a = static_cast<int16_t>(g.u8(listed_model(g, list, 1) + kAlpha));
    if (state == kFadingOut) {
        a = static_cast<int16_t>(a - kFadeStep);
        if (a <= 0) {
            a = 0;
            g.w8(anim + kFadeState, kHidden);
        }
    } else {
        a += kFadeStep;
        if (a >= 255) {
            a = 255;
            g.w8(anim + kFadeState, kShown);
        }
    }
    const uint32_t count = g.u16(anim + kPartCount);
    const uint32_t table = g.u32(anim + kPartTable);
    for (uint32_t i = 1; i < count; i++) {
        if (g.s32(table + 4 * i) < 0) continue;
        const uint32_t rec = listed_model(g, list, i);
        g.w32(rec + kRenderWord, sym::actor_fade_render_record | kRenderBit);
        g.w8(rec + kAlpha, static_cast<uint32_t>(a));
        g.w32(rec + kModelFlags, g.u32(rec + kModelFlags) | kFadedFlag);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(func_8012DA90_1026260, 0x3C8),
    QV_FN(actor_attachment_points_update, 0x1DC),
    QV_FN(actor_fade_step, 0x138))
// clang-format on

}  // namespace game::main
