// The player's crouch: the animation ids of getting down, the postures,
// crawling, getting up and the drops over an edge, and the two crawling
// states that the crouch routine runs.
#pragma once

#include <cstdint>

#include "player_steps.h"

namespace game::field::player_steps {

constexpr uint32_t kCrouchAnimGetDown = 0x1680012;
constexpr uint32_t kCrouchAnimPostureA = 0x1680013, kCrouchAnimPostureB = 0x1680014;
constexpr uint32_t kCrouchAnimCrawl = 0x1680015, kCrouchAnimGetUp = 0x1680016, kCrouchAnimCrawlRest = 0x1680017;
constexpr uint32_t kCrouchAnimLetDown = 0x1680031, kCrouchAnimDropA = 0x1680032, kCrouchAnimDropB = 0x1680033;

// Request flag bits: played backwards, mirrored.
constexpr uint32_t kCrouchFlagBackwards = 0x02, kCrouchFlagMirrored = 0x10;

// The crawl commands the field handler passes.
constexpr uint32_t kCrawlForward = 1, kCrawlBackward = 2, kCrawlStandUp = 3, kCrawlPosture = 4;

// The live word the player rests with: the low half of game_state +0xEFC.
constexpr uint32_t kCrouchRestingHalf = 0xEFE;
inline void crouch_live_word_rest(const PlayerStep& s) { s.live_word(s.g.u16(gs(kCrouchRestingHalf))); }

// A probe straight down at (x, z), from 1 above the model's height to `depth`
// below it; true on contact.
inline bool crouch_probe_below(const PlayerStep& s, float x, float z, double depth) {
    const float y = s.g.f32(s.model() + free_control::kModelY);
    return free_control::probe(s.rdram, s.ctx, x, static_cast<float>(static_cast<double>(y) + 1.0), z, x,
                               static_cast<float>(static_cast<double>(y) - depth), z) != 0;
}

// The crawling states: a movement forward or backward, and the rest between two.
void crawl_moving(const PlayerStep& s, uint32_t command);
void crawl_rest(const PlayerStep& s, uint32_t command);

}  // namespace game::field::player_steps
