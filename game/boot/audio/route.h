// The routes of a sound id to the routine that plays it.
#pragma once

#include "game/kit.h"

namespace game::boot::audio_detail {

// Ids 1-15 run their action routine, 16-255 start a song and 256 and above a
// sound effect; the routines read the request from seq_current_request.
inline void play_by_id(uint8_t* rdram, MipsContext* ctx, uint32_t id) {
    Guest g(rdram, ctx);
    if (id >= 1 && id <= 15) {
        GuestCall(rdram, ctx).call(g.u32(sym::sound_action_table + 4 * (id - 1)));
    } else if (id >= 16 && id <= 255) {
        call(rdram, ctx, sym::seq_request_song);
    } else if (id >= 256) {
        call(rdram, ctx, sym::sound_effect_start, 0);
    }
}

}  // namespace game::boot::audio_detail
