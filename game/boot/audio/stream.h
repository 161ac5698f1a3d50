// Reading a voice's stream at seq_read_ptr, shared by the stream reader and
// the command handlers.
#pragma once

#include "game/kit.h"

namespace game::boot::audio_detail {

// The next stream byte; the read position moves past it.
inline uint32_t stream_byte(const Guest& g) {
    const uint32_t p = g.u32(sym::seq_read_ptr);
    g.w32(sym::seq_read_ptr, p + 1);
    return g.u8(p);
}

}  // namespace game::boot::audio_detail
