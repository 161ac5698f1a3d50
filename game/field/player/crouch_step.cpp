// The player's crouch: getting down, the two postures, getting up, and the
// two stages of dropping over an edge while crawling. The crawling states
// themselves are in crawl_states.cpp.
#include "crouch.h"

namespace game::field {

namespace player_steps {
namespace {

// The process word +0x54 while crouching.
constexpr uint32_t kCrouchWord54 = 0xF181;
constexpr uint32_t kCrouchStateCode = 6;
constexpr uint32_t kCrouchGetUpFrame = 10;

void crouch_state_code(const PlayerStep& s, uint32_t code) { call(s.rdram, s.ctx, sym::common::camera_mode_set, code); }

void crouch_enter(const PlayerStep& s) {
    crouch_state_code(s, kCrouchStateCode);
    s.set(kCrouchAnimGetDown, 0, 0, 0.5f);
    s.apply();
    s.g.w32(s.process + free_control::kWord54, kCrouchWord54);
    call(s.rdram, s.ctx, sym::common::func_801C4A5C_108F5AC, s.process, 2);
    s.work_clear(kStepWorkStill);
    s.stop();
    s.status_set(free_control::kStatusSlide);
}

void crouch_get_down(const PlayerStep& s) {
    const Guest& g = s.g;
    const uint32_t model = s.model();
    if (!crouch_probe_below(s, g.f32(model + free_control::kModelX), g.f32(model + free_control::kModelZ), 2.0)) {
        // The floor is gone: the fall takes over.
        s.set(kStepAnimFall, 0, 1);
        s.apply();
        s.velocity(static_cast<float>(static_cast<double>(s.vx()) * 0.5),
                   static_cast<float>(static_cast<double>(s.vz()) * 0.5));
        s.live_word_air();
        s.status_set(free_control::kStatusAir | free_control::kStatusFall);
        return;
    }
    if (s.result == 0) return;
    if ((s.flags() & kCrouchFlagBackwards) != 0) {
        // Played backwards to its start: the player stands again.
        const uint32_t stand = sym::field::field_offset_vector;
        GuestCall c(s.rdram, s.ctx);
        c.a(0, s.list).a(1, g.u32(stand)).a(2, g.u32(stand + 4)).a(3, g.u32(stand + 8));
        c.call(sym::model_set_parts_vec3_18);
        s.stop();
        s.work_set(kStepWorkStill);
        crouch_live_word_rest(s);
        s.status_mask(~free_control::kStatusSlide & 0xFFFF);
        return;
    }
    s.set(kCrouchAnimPostureA, 0, 0);
    s.apply();
}

void crouch_posture_a(const PlayerStep& s) {
    if (s.result == 0) return;
    if ((s.flags() & kCrouchFlagBackwards) != 0) {
        s.set(kCrouchAnimGetDown, 30, kCrouchFlagBackwards);
    } else {
        s.set(kCrouchAnimPostureB, 0, 0);
    }
    s.apply();
}

void crouch_posture_b(const PlayerStep& s) {
    if (s.result == 0) return;
    if ((s.flags() & kCrouchFlagBackwards) != 0) {
        s.set(kCrouchAnimPostureA, 30, kCrouchFlagBackwards);
    } else {
        s.work_set(kStepWorkStill);
        s.set(kCrouchAnimCrawlRest, 0, 0, 1.0f);
    }
    s.apply();
}

void crouch_get_up(const PlayerStep& s) {
    if (s.result == 0) {
        if (s.frame() == kCrouchGetUpFrame) {
            s.g.w16(s.anim + free_control::kRequest + free_control::kRequestFrame, kCrouchGetUpFrame + 1);
            s.apply();
        }
        return;
    }
    s.work_set(kStepWorkStill);
    s.stop();
    s.set(kStepAnimStand, 0, 0, 1.0f);
    s.apply();
    crouch_live_word_rest(s);
    s.status_mask(~free_control::kStatusSlide & 0xFFFF);
}

// Over the edge: the hang below it, then the fall.
void crouch_drop_a(const PlayerStep& s) {
    if (s.result == 0) return;
    s.set(kCrouchAnimDropB, 0, 0, 1.0f);
    s.apply();
    s.status_mask(~free_control::kStatusHang & 0xFFFF);
    crouch_live_word_rest(s);
}

void crouch_drop_b(const PlayerStep& s) {
    if (s.result == 0) return;
    s.work_set(kStepWorkGround);
    s.stop();
    s.g.wf32(s.process + free_control::kVelY, -1.0f);
    s.set(kStepAnimFall, 0, 0, 1.0f);
    s.apply();
    s.status_mask(~free_control::kStatusHang & 0xFFFF);
    s.live_word_air();
}

}  // namespace
}  // namespace player_steps

// The crouch, by the current animation; any animation that is not one of the
// crouch's starts it.
void func_801E95D4_10B3694(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const uint32_t command = s.g.arg(4) & 0xFF;
    const uint32_t id = s.id();
    if (id >= kCrouchAnimDropB) {
        if (id == kCrouchAnimDropB) {
            crouch_drop_b(s);
        } else {
            crouch_enter(s);
        }
        return;
    }
    if (id >= kCrouchAnimCrawlRest + 1) {
        if (id == kCrouchAnimDropA) {
            crouch_drop_a(s);
        } else {
            crouch_enter(s);
        }
        return;
    }
    if (id - kCrouchAnimGetDown >= 6) {
        crouch_enter(s);
        return;
    }
    switch (id) {
        case kCrouchAnimGetDown: crouch_get_down(s); break;
        case kCrouchAnimPostureA: crouch_posture_a(s); break;
        case kCrouchAnimPostureB: crouch_posture_b(s); break;
        case kCrouchAnimCrawl: crawl_moving(s, command); break;
        case kCrouchAnimGetUp: crouch_get_up(s); break;
        case kCrouchAnimCrawlRest: crawl_rest(s, command); break;
        default: QV_SWITCH_ERROR(sym::field::func_801E95D4_10B3694, sym::field::crouch_jump_table);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_801E95D4_10B3694, 0x16D0))
// clang-format on

}  // namespace game::field
