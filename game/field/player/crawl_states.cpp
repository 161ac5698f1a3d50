// The player's crawl: one movement forward or backward, and the rest between
// two. Probes ahead of and behind the player find where the floor ends (the
// player drops over the edge or lets itself down) or steps down (the player
// gets up where there is room above).
#include "crouch.h"

namespace game::field {
namespace player_steps {
namespace {

constexpr uint32_t kCrawlFloorGetUpA = 0x11, kCrawlAttributeGetUp = 0x28, kCrawlNoGetUp = 0x14;
constexpr uint32_t kCrawlBackwardFrame = 21, kCrawlLetDownFrame = 81, kCrawlPostureFrame = 20;
constexpr uint32_t kCrawlStateDrop = 7, kCrawlStateGetUpRoom = 12, kCrawlStateGetUp = 13;
constexpr uint32_t kCrawlLetDownWord54 = 13;
constexpr uint32_t kCrawlRoomByte = 0xBA3;

// Along the facing: 4 ahead, or 6 behind.
constexpr double kCrawlAhead = 4.0, kCrawlBehind = -6.0;

// A probe down from 1 above the model's height to `depth` below it, at
// `along` units along the facing.
bool crawl_probe_down(const PlayerStep& s, double along, double depth) {
    const uint32_t model = s.model();
    const float x = s.g.f32(model + free_control::kModelX), z = s.g.f32(model + free_control::kModelZ);
    const float sin = s.sin(), cos = s.cos();
    return crouch_probe_below(s, static_cast<float>(static_cast<double>(x) + along * static_cast<double>(sin)),
                              static_cast<float>(static_cast<double>(z) + along * static_cast<double>(cos)), depth);
}

// Something within 20 above the player.
bool crawl_probe_head_room(const PlayerStep& s) {
    const uint32_t model = s.model();
    const float x = s.g.f32(model + free_control::kModelX), y = s.g.f32(model + free_control::kModelY);
    const float z = s.g.f32(model + free_control::kModelZ);
    return free_control::probe(s.rdram, s.ctx, x, y, z, x, static_cast<float>(static_cast<double>(y) + 20.0), z) != 0;
}
// A floor within 5 below the player.
bool crawl_probe_floor(const PlayerStep& s) {
    const uint32_t model = s.model();
    return crouch_probe_below(s, s.g.f32(model + free_control::kModelX), s.g.f32(model + free_control::kModelZ), 5.0);
}

void crawl_flags(const PlayerStep& s, uint32_t routine) { call(s.rdram, s.ctx, routine, s.list, s.flags_addr()); }
void crawl_flags_store(const PlayerStep& s, uint32_t flags) { s.g.w16(s.flags_addr(), flags); }

bool crawl_room(const PlayerStep& s) { return call(s.rdram, s.ctx, sym::common::player_has_clearance) != 0; }

// The movement's end: the rest, facing on as the movement left the model.
void crawl_step_end(const PlayerStep& s) {
    const uint32_t old = s.flags();
    s.g.w32(s.anim + free_control::kRequest, kCrouchAnimCrawlRest);
    s.g.w16(s.anim + free_control::kRequest + free_control::kRequestFrame, 0);
    crawl_flags_store(s, (old & kCrouchFlagBackwards) != 0 ? old & ~kCrouchFlagBackwards : old ^ kCrouchFlagMirrored);
    s.apply();
}

void crawl_stand_up(const PlayerStep& s) {
    const uint32_t code = s.g.u8(gs(kCrawlRoomByte)) != 0 ? kCrawlStateGetUpRoom : kCrawlStateGetUp;
    call(s.rdram, s.ctx, sym::common::camera_mode_set, code);
    const uint32_t old = s.flags();
    s.set(kCrouchAnimGetUp, 0, (old & kCrouchFlagMirrored) != 0 ? kCrouchFlagMirrored : 0, 0.5f);
    s.apply();
    crouch_live_word_rest(s);
}

// A step down of more than 5: the player gets up where there is room above.
void crawl_step_down(const PlayerStep& s) {
    if (crawl_probe_head_room(s)) {
        crawl_flags(s, sym::model_flags_set_0001);
        return;
    }
    if (call(s.rdram, s.ctx, sym::field::player_floor_type_get) == kCrawlNoGetUp) return;
    crawl_stand_up(s);
}

// Standing up on command: room above and a floor below that allows it.
void crawl_get_up(const PlayerStep& s) {
    if (crawl_probe_head_room(s)) return;
    if (!crawl_probe_floor(s)) return;
    if (s.g.u8(gs(free_control::kProbeAttribute)) == kCrawlNoGetUp) return;
    crawl_stand_up(s);
}

void crawl_to_posture(const PlayerStep& s) {
    s.set(kCrouchAnimPostureB, kCrawlPostureFrame, kCrouchFlagBackwards);
    s.apply();
}

void crawl_forward(const PlayerStep& s) {
    if (!crawl_probe_down(s, kCrawlAhead, 18.0)) {
        // The floor ends in front: over the edge.
        s.set(kCrouchAnimDropA, 0, 0, 1.0f);
        s.apply();
        s.g.wf32(s.process + free_control::kVelZ, 0.0f);
        s.g.wf32(s.process + free_control::kVelY, 0.0f);
        s.work_clear(kStepWorkGround);
        s.work_set(kStepWorkStill);
        s.g.wf32(s.process + free_control::kVelX, 0.0f);
        s.status_mask(~free_control::kStatusSlide & 0xFFFF);
        s.status_set(free_control::kStatusAir | free_control::kStatusHang);
        call(s.rdram, s.ctx, sym::common::camera_mode_set, kCrawlStateDrop);
        return;
    }
    if (crawl_probe_down(s, kCrawlAhead, 5.0)) {
        if (s.result == 0) {
            crawl_flags(s, sym::model_flags_clear_0001);
            crawl_flags(s, sym::model_flags_clear_0002);
        } else {
            crawl_step_end(s);
        }
        return;
    }
    crawl_step_down(s);
}

void crawl_backward(const PlayerStep& s) {
    if (!crawl_probe_down(s, kCrawlBehind, 18.0)) {
        // The floor ends behind: the player lets itself down over the edge.
        const uint32_t mirrored = s.flags() & kCrouchFlagMirrored;
        s.set(kCrouchAnimLetDown, kCrawlLetDownFrame, mirrored | kCrouchFlagBackwards);
        s.apply();
        s.g.wf32(s.process + free_control::kVelZ, 0.0f);
        s.work_clear(kStepWorkGround);
        s.work_set(kStepWorkStill);
        s.g.wf32(s.process + free_control::kVelY, 0.0f);
        s.g.wf32(s.process + free_control::kVelX, 0.0f);
        s.live_word(kCrawlLetDownWord54);
        s.status_set(free_control::kStatusHang);
        s.status_mask(~free_control::kStatusSlide & 0xFFFF);
        return;
    }
    if (crawl_probe_down(s, kCrawlBehind, 5.0)) {
        if (s.result == 0) {
            crawl_flags(s, sym::model_flags_clear_0001);
            crawl_flags(s, sym::model_flags_set_0002);
        } else {
            crawl_step_end(s);
        }
        return;
    }
    crawl_step_down(s);
}

}  // namespace

void crawl_moving(const PlayerStep& s, uint32_t command) {
    const Guest& g = s.g;
    if (g.u8(gs(free_control::kFloorType)) == kCrawlFloorGetUpA) {
        command = kCrawlStandUp;
    } else if (g.u8(gs(free_control::kProbeAttribute)) == kCrawlAttributeGetUp) {
        command = kCrawlStandUp;
    }
    if (!crawl_room(s)) command = kCrawlStandUp;
    switch (command) {
        case kCrawlForward: crawl_forward(s); return;
        case kCrawlBackward: crawl_backward(s); return;
        case kCrawlStandUp: crawl_get_up(s); return;
        case kCrawlPosture: crawl_to_posture(s); return;
        default:
            if (s.result == 0) {
                call(s.rdram, s.ctx, sym::model_flags_clear_0300, s.list, s.flags_addr());
            } else {
                crawl_step_end(s);
            }
            return;
    }
}

void crawl_rest(const PlayerStep& s, uint32_t command) {
    if (!crawl_probe_down(s, kCrawlAhead, 5.0) && command == kCrawlForward) command = kCrawlBackward;
    if (!crawl_probe_down(s, kCrawlBehind, 5.0) && command == kCrawlBackward) command = kCrawlForward;
    if (!crawl_room(s)) command = kCrawlStandUp;
    const Guest& g = s.g;
    switch (command) {
        case kCrawlForward:
            g.w32(s.anim + free_control::kRequest, kCrouchAnimCrawl);
            g.w16(s.anim + free_control::kRequest + free_control::kRequestFrame, 0);
            crawl_flags_store(s, s.flags() & ~kCrouchFlagBackwards);
            s.apply();
            return;
        case kCrawlBackward: {
            g.w32(s.anim + free_control::kRequest, kCrouchAnimCrawl);
            g.w16(s.anim + free_control::kRequest + free_control::kRequestFrame, kCrawlBackwardFrame);
            const uint32_t backwards = s.flags() | kCrouchFlagBackwards;
            crawl_flags_store(s, backwards);
            crawl_flags_store(s, backwards ^ kCrouchFlagMirrored);
            s.apply();
            return;
        }
        case kCrawlStandUp: crawl_get_up(s); return;
        case kCrawlPosture: crawl_to_posture(s); return;
        default: return;
    }
}

}  // namespace player_steps
}  // namespace game::field
