// The player's climb onto low walls: the grab test that finds a climbable wall
// straight ahead below head height, and the chain of climb animations that
// eases the player onto it and ends standing, on the ledge, crouching or
// falling.
#include "player_steps.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kClimbAnimLow = 0x1680023, kClimbAnimWall = 0x1680024, kClimbAnimWallHigh = 0x1680025;
constexpr uint32_t kClimbAnimPullUp = 0x1680026, kClimbAnimUnderCeiling = 0x1680031;
constexpr uint32_t kClimbAnimCrawlBack = 0x1680017;
constexpr uint32_t kClimbPullUpStartFrame = 29;

// Surface attributes of the climbable walls.
constexpr uint32_t kClimbWallLow = 14, kClimbWall = 15, kClimbWallHigh = 16, kClimbWallCeiling = 34;
constexpr uint32_t kClimbLiveLow = 14, kClimbLiveWall = 12, kClimbLiveCeiling = 0;
constexpr uint32_t kClimbStateCeiling = 6;
constexpr uint32_t kClimbLiveCrawl = 0xF181;
constexpr uint32_t kClimbFlagFall = 0x0002;
constexpr uint32_t kClimbBusyMask = 0xFFF9, kClimbFallMask = 0xFAFF;
constexpr uint32_t kClimbBlendFrames = 10;

// probe_result fields.
constexpr uint32_t kClimbNormalX = 0x35C, kClimbNormalZ = 0x364;
constexpr uint32_t kClimbContactX = 0x380, kClimbContactZ = 0x388;

// player_anchor fields.
constexpr uint32_t kClimbAnchorY = 4, kClimbAnchorZ = 8, kClimbAnchorYaw = 0xC;

// A coordinate k units along a facing component, in double precision.
float climb_along(float base, float dir, double k) {
    return static_cast<float>(static_cast<double>(base) + static_cast<double>(dir) * k);
}
float climb_up(float base, double k) { return static_cast<float>(static_cast<double>(base) + k); }

// A probe at height `up` over the player, `reach` units ahead along the facing
// (sin, cos); 1 on contact.
uint32_t climb_probe_ahead(const PlayerStep& s, float sin, float cos, double up, double reach) {
    const uint32_t model = s.model();
    const float x = s.g.f32(model + free_control::kModelX);
    const float y = s.g.f32(model + free_control::kModelY);
    const float z = s.g.f32(model + free_control::kModelZ);
    const float h = climb_up(y, up);
    return free_control::probe(s.rdram, s.ctx, x, h, z, climb_along(x, sin, reach), h, climb_along(z, cos, reach));
}

uint32_t climb_attribute(const PlayerStep& s) { return s.g.u8(gs(free_control::kProbeAttribute)); }

void climb_stop(const PlayerStep& s) {
    s.g.wf32(s.process + free_control::kVelZ, 0.0f);
    s.g.wf32(s.process + free_control::kVelY, 0.0f);
    s.g.wf32(s.process + free_control::kVelX, 0.0f);
}

// The next climb animation from its first frame, at the rate playing.
void climb_next(const PlayerStep& s, uint32_t id) {
    s.set(id, 0, 0);
    s.apply();
}

// Climbing ends: the player is grounded again and no longer busy.
void climb_done(const PlayerStep& s) {
    s.work_set(kStepWorkGround | kStepWorkHop);
    s.live_word(s.g.u16(gs(free_control::kRestingWord54 + 2)));
    s.status_mask(kClimbBusyMask);
}

// Looks for a climbable wall ahead with room above it; starts the climb.
uint32_t climb_grab(const PlayerStep& s) {
    constexpr double kHeadHeight = 28.0, kHeadReach = 8.0, kKneeHeight = 1.0, kWallReach = 5.0;
    const float sin = s.sin(), cos = s.cos();
    if (climb_probe_ahead(s, sin, cos, kHeadHeight, kHeadReach) != 0) return 0;
    if (climb_probe_ahead(s, sin, cos, kKneeHeight, kWallReach) == 0) return 0;
    const uint32_t k = climb_attribute(s);
    if (k != kClimbWallLow && k != kClimbWall && k != kClimbWallHigh && k != kClimbWallCeiling) return 0;

    const Guest& g = s.g;
    GuestCall atan(s.rdram, s.ctx);
    atan.f12(-g.f32(gs(kClimbNormalZ))).f14(g.f32(gs(kClimbNormalX))).call(sym::angle_atan2);
    g.w16(sym::field::player_anchor + kClimbAnchorYaw, (atan.v0() + 0x1800) & 0x1FFF);
    climb_stop(s);

    const float cx = g.f32(gs(kClimbContactX)), cz = g.f32(gs(kClimbContactZ));
    if (k == kClimbWallLow) {
        g.w32(s.anim + free_control::kRequest, kClimbAnimLow);
        s.live_word(kClimbLiveLow);
        const uint32_t model = s.model();
        g.wf32(model + free_control::kModelX, cx - 3.0f * sin);
        g.wf32(model + free_control::kModelZ, cz - 3.0f * cos);
    } else {
        if (k == kClimbWall) {
            g.w32(s.anim + free_control::kRequest, kClimbAnimWall);
            s.live_word(kClimbLiveWall);
        } else {
            g.w32(s.anim + free_control::kRequest, kClimbAnimWallHigh);
            s.live_word(k == kClimbWallHigh ? kClimbLiveWall : kClimbLiveCeiling);
        }
        g.wf32(sym::field::player_anchor, cx);
        g.wf32(sym::field::player_anchor + kClimbAnchorZ, cz);
    }
    climb_next(s, s.id());
    s.work_clear(kStepWorkGround);
    s.work_clear(kStepWorkHop);
    climb_stop(s);
    return 1;
}

// The top of a wall climb: onto the ledge, or under a low ceiling.
void climb_top(const PlayerStep& s) {
    s.work_set(kStepWorkStill | kStepWorkHop);
    const float sin = s.sin(), cos = s.cos();
    climb_probe_ahead(s, sin, cos, 1.0, 5.0);
    if (climb_attribute(s) == kClimbWallCeiling) {
        call(s.rdram, s.ctx, sym::common::camera_mode_set, kClimbStateCeiling);
        s.status_set(free_control::kStatusSlide);
        climb_next(s, kClimbAnimUnderCeiling);
    } else {
        const uint32_t model = s.model();
        const double y = static_cast<double>(s.g.f32(model + free_control::kModelY));
        s.g.wf32(model + free_control::kModelY, static_cast<float>(y - s.g.D(sym::field::climb_ledge_drop)));
        climb_next(s, kClimbAnimPullUp);
    }
}

// Out from under the low ceiling: crawling, or falling.
void climb_leave_ceiling(const PlayerStep& s) {
    const Guest& g = s.g;
    if ((s.flags() & kClimbFlagFall) == 0) {
        s.set(kClimbAnimCrawlBack, 0, 0, 1.0f);
        s.apply();
        g.w32(s.process + free_control::kWord54, kClimbLiveCrawl);
        call(s.rdram, s.ctx, sym::common::func_801C4A5C_108F5AC, s.process, 0);
        s.work_set(kStepWorkGround);
        s.status_mask(kClimbBusyMask);
        g.wf32(s.process + free_control::kVelX, 0.0f);
        g.wf32(s.process + free_control::kVelZ, 0.0f);
        g.wf32(s.process + free_control::kVelY, 0.0f);
        return;
    }
    g.w32(s.process + free_control::kWork, (s.work() | kStepWorkGround | kStepWorkHop) & ~kStepWorkStill);
    climb_stop(s);
    s.set(kStepAnimFall, 0, 0, 1.0f);
    s.apply();
    s.status_mask(kClimbFallMask);
    s.live_word_air();
}

}  // namespace
}  // namespace player_steps

// Starts a climb onto a wall ahead (a3 = 0, the current animation not a climb)
// or advances the climb under way; 1 while the player climbs, 0 when no climb
// was started.
void func_801ED72C_10B77EC(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const uint32_t id = s.id();
    const bool ended = s.result != 0;
    switch (id) {
        case kClimbAnimLow:
            s.work_set(kStepWorkStill);
            if (ended) {
                s.blend(sym::field::field_offset_vector, kClimbBlendFrames);
                climb_done(s);
            }
            break;
        case kClimbAnimWall:
        case kClimbAnimWallHigh:
            s.work_set(kStepWorkStill);
            if (ended) {
                climb_top(s);
            } else {
                const uint32_t anchor = sym::field::player_anchor;
                GuestCall c(rdram, ctx);
                c.f12(s.g.f32(anchor)).f14(s.g.f32(anchor + kClimbAnchorY));
                c.a(2, s.g.u32(anchor + kClimbAnchorZ)).a(3, f32_bits(1.0f));
                c.stack(4, static_cast<uint32_t>(static_cast<int32_t>(s.g.s16(anchor + kClimbAnchorYaw))));
                c.call(sym::field::player_ease_toward_point);
            }
            break;
        case kClimbAnimPullUp:
            s.work_set(kStepWorkStill);
            if (ended) {
                s.set(kStepAnimWalkStart, kClimbPullUpStartFrame, 0, 1.0f);
                s.apply();
                climb_done(s);
            }
            break;
        case kClimbAnimUnderCeiling:
            s.work_set(kStepWorkStill);
            if (ended) climb_leave_ceiling(s);
            break;
        default: s.g.ret(climb_grab(s)); return;
    }
    s.g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_801ED72C_10B77EC, 0x7E0))
// clang-format on

}  // namespace game::field
