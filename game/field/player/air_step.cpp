// The player in the air and on landing: the take-off, the fall with its frame
// count, air damping and ledge grab, the landing chosen by the fall's length
// and the stick, and the light landing from which the player may aim, look,
// crouch or walk off.
#include "ledge_grab.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kAirAnimLandLight = 0x1680051, kAirAnimLandHard = 0x1680052;
constexpr uint32_t kAirTakeoffBlendFrames = 5, kAirRecoveryBlendFrames = 10;
// Frames of falling from which a landing is hard.
constexpr uint32_t kAirHardFallFrames = 20;
constexpr uint32_t kAirStatusFallClear = 0xFFF7, kAirStatusLandClear = 0xFDF7;
constexpr uint32_t kAirFloorNoCrouchA = 17, kAirFloorNoCrouchB = 40;
constexpr uint32_t kAirViewKindFree = 2;

constexpr double kAirLevelRun = 14.0, kAirLevelWalk = 6.0, kAirLevelStart = 1.0;

void air_stop_all(const PlayerStep& s) {
    s.g.wf32(s.process + free_control::kVelZ, 0.0f);
    s.g.wf32(s.process + free_control::kVelY, 0.0f);
    s.g.wf32(s.process + free_control::kVelX, 0.0f);
}

// Touching the ground: the slide, a hard landing, a move on the stick or a
// light landing.
void air_land(const PlayerStep& s) {
    const Guest& g = s.g;
    if (g.u8(gs(free_control::kFloorType)) == kStepFloorSlide) {
        landing_on_slide(s);
        return;
    }
    const uint32_t request = s.anim + free_control::kRequest;
    if (g.u16(sym::field::jump_fall_frames) >= kAirHardFallFrames) {
        const double rate = static_cast<double>(s.rate());
        if (rate > 1.0) {
            s.rumble(7, 8);
        } else {
            s.rumble(3, 6);
        }
        g.w32(request, kAirAnimLandHard);
        g.w16(request + free_control::kRequestFrame, 1);
        s.set_rate(2.0 > rate ? 3.0f : 6.0f);
        air_stop_all(s);
    } else {
        const double level = static_cast<double>(s.level());
        if (level > kAirLevelStart) {
            const uint32_t id = level > kAirLevelRun    ? kStepAnimRun
                                : level > kAirLevelWalk ? kStepAnimWalk
                                                        : kStepAnimWalkStart;
            g.w32(request, id);
            g.w16(request + free_control::kRequestFrame, id == kStepAnimWalkStart ? 9 : 8);
            s.status_mask(kAirStatusFallClear);
        } else {
            g.w32(request, kAirAnimLandLight);
            g.w16(request + free_control::kRequestFrame, 1);
            s.set_rate(1.0f);
            g.wf32(s.process + free_control::kVelX, 0.0f);
            g.wf32(s.process + free_control::kVelY, 0.0f);
            g.wf32(s.process + free_control::kVelZ, 0.0f);
        }
    }
    g.w16(s.flags_addr(), 0);
    s.apply();
    s.animate();
    s.live_word(g.u16(gs(free_control::kRestingWord54 + 2)));
    s.work_set(kStepWorkStill);
}

// A frame in the air: counted, a ledge caught where the fall allows it, and
// the horizontal velocity damped.
void air_fly(const PlayerStep& s) {
    const Guest& g = s.g;
    if (s.on_ground()) {
        air_land(s);
        return;
    }
    g.w16(sym::field::jump_fall_frames, g.u16(sym::field::jump_fall_frames) + 1);
    if ((s.status() & free_control::kStatusFall) != 0 && ledge_grab_check(s, kLedgeAirStep) != LedgeOutcome::NoLedge) {
        return;
    }
    if ((g.u32(s.process + free_control::kWork30) & kStepAirDamping) != 0) {
        const double d = g.D(sym::field::air_damping_factor);
        s.velocity(static_cast<float>(d * static_cast<double>(s.vx())),
                   static_cast<float>(d * static_cast<double>(s.vz())));
    }
}

// Standing up from a landing: the blend to the stop pose once the landing
// animation has ended.
void air_recover(const PlayerStep& s) {
    s.status_mask(kAirStatusFallClear);
    if (s.result == 0) return;
    s.blend(sym::field::field_offset_vector, kAirRecoveryBlendFrames);
    s.work_set(kStepWorkStill);
    s.stop();
}

// The light landing: aiming, the view modes, the crouch, a move on the stick,
// or the recovery.
void air_light_landing(const PlayerStep& s) {
    const Guest& g = s.g;
    s.status_mask(kAirStatusLandClear);
    const uint32_t held = g.u16(g.u32(s.process + free_control::kPadPtr) + free_control::kPadHeld);
    auto go = [&](uint32_t handler) { call(s.rdram, s.ctx, sym::process_goto, s.process, handler); };
    auto location_free = [&] { return call(s.rdram, s.ctx, sym::camera_zone_code) == 0; };
    auto view_kind_free = [&] { return call(s.rdram, s.ctx, sym::camera_kind_current_get) == kAirViewKindFree; };
    if ((held & free_control::kButtonR) != 0) {
        go(sym::field::player_aim_update);
        return;
    }
    if ((held & free_control::kButtonCDown) != 0 && (location_free() || view_kind_free())) {
        go(sym::look_mode_down_start);
        return;
    }
    if ((held & free_control::kButtonCLeft) != 0 && location_free() && view_kind_free()) {
        go(sym::look_mode_left_start);
        return;
    }
    if ((held & free_control::kButtonCRight) != 0 && location_free() && view_kind_free()) {
        go(sym::look_mode_right_start);
        return;
    }
    if ((held & free_control::kButtonZ) != 0) {
        const uint32_t model = s.model();
        const float x = g.f32(model + free_control::kModelX), y = g.f32(model + free_control::kModelY);
        const float z = g.f32(model + free_control::kModelZ);
        const float above = static_cast<float>(static_cast<double>(y) + 1.0);
        const float below = static_cast<float>(static_cast<double>(y) - 3.0);
        if (free_control::probe(s.rdram, s.ctx, x, above, z, x, below, z) != 0) {
            const uint32_t floor = g.u8(gs(free_control::kProbeAttribute));
            if (floor != kAirFloorNoCrouchA && floor != kAirFloorNoCrouchB &&
                call(s.rdram, s.ctx, sym::common::player_has_clearance) != 0) {
                GuestCall c(s.rdram, s.ctx);
                c.a(0, s.process).a(1, s.list).a(2, s.anim).a(3, s.result).stack(4, 0);
                c.call(sym::field::func_801E95D4_10B3694);
                return;
            }
        }
    }
    const double level = static_cast<double>(s.level());
    if (level > kAirLevelStart) {
        const uint32_t id = level > kAirLevelRun    ? kStepAnimRun
                            : level > kAirLevelWalk ? kStepAnimWalk
                                                    : kStepAnimWalkStart;
        s.set(id, 0, 0, 1.0f);
        s.apply();
        return;
    }
    air_recover(s);
}

}  // namespace
}  // namespace player_steps

// Runs the player's frame in the air or on landing for the take-off, the fall
// and the two landings; any other animation is turned into the fall.
void player_air_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const uint32_t id = s.id();
    if (id == kStepAnimWallBounce) {
        if (s.result != 0) s.blend(sym::field::air_takeoff_blend_request, kAirTakeoffBlendFrames);
        air_fly(s);
    } else if (id == kAirAnimLandLight) {
        air_light_landing(s);
    } else if (id == kAirAnimLandHard) {
        air_recover(s);
    } else if (id == kStepAnimFall) {
        air_fly(s);
    } else {
        s.set(kStepAnimFall, 0, 0, 1.0f);
        s.live_word_air();
        s.apply();
        s.stop();
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(player_air_step, 0xD4C))
// clang-format on

}  // namespace game::field
