// The player's posture memory: the object flags, the status flags, the current
// animation words and the point mask of the player's process, kept, brought
// back, or replaced by the standing defaults.
#include "player.h"

namespace game::common {

using namespace player;

namespace {

constexpr uint32_t kRestingPointMask = 0xEFC;  // default_point_mask

// player_posture_memory fields.
constexpr uint32_t kSavedStatus = 0x00, kSavedAnimation = 0x08, kPostureMask = 0x14, kSavedFlags = 0x18;

// Writes a posture to the player's process, puts its animation into the
// model's parts and recalculates the sweep-start points.
void apply_posture(uint8_t* rdram, MipsContext* ctx, uint32_t flags, uint32_t status, uint32_t animation_words,
                   uint32_t point_mask) {
    Guest g(rdram, ctx);
    const uint32_t process = g.u32(gs(kLivePtr));
    call(rdram, ctx, sym::process_list_objects, process);
    g.w32(process + kObjectFlags, flags);
    g.w16(gs(kStatusFlags), status);
    const uint32_t animation = g.u32(process + kAnimation);
    uint32_t words[3];
    for (uint32_t i = 0; i < 3; i++) {
        words[i] = g.u32(animation_words + 4 * i);
        g.w32(animation + 0x1C + 4 * i, words[i]);
    }
    call(rdram, ctx, sym::model_set_parts_vec3_18, sym::process_object_list, words[0], words[1], words[2]);
    g.w32(process + kPointMask, point_mask);
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, process, 0);
}

}  // namespace

void player_posture_save(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.u32(gs(kLivePtr));
    const uint32_t memory = sym::common::player_posture_memory;
    g.w32(memory + kSavedFlags, g.u32(process + kObjectFlags));
    g.w16(memory + kSavedStatus, g.u16(gs(kStatusFlags)));
    const uint32_t animation = g.u32(process + kAnimation);
    for (uint32_t i = 0; i < 12; i += 4) g.w32(memory + kSavedAnimation + i, g.u32(animation + 0x1C + i));
    g.w32(memory + kPostureMask, g.u32(process + kPointMask));
}

void player_posture_restore(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t memory = sym::common::player_posture_memory;
    apply_posture(rdram, ctx, g.u32(memory + kSavedFlags), g.u16(memory + kSavedStatus), memory + kSavedAnimation,
                  g.u32(memory + kPostureMask));
}

void player_posture_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    apply_posture(rdram, ctx, 0x3E0, 0x80, sym::common::player_start_animations, g.u32(gs(kRestingPointMask)));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(player_posture_save, 0x58),
    QV_FN(player_posture_restore, 0xC4),
    QV_FN(player_posture_reset, 0xBC))
// clang-format on

}  // namespace game::common
