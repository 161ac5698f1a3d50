// The calls through which game code asks for sound: they only post requests
// into guest queues, which the driver's tick consumes on the audio thread.
#include "boot/audio/audio.h"
#include "game/kit.h"

namespace game::boot {

namespace audio_detail {

using namespace audio;

inline void post(uint8_t* rdram, MipsContext* ctx, uint32_t id, uint32_t pan, uint32_t scale) {
    call(rdram, ctx, sym::sound_queue_post, id, pan, scale);
}

// The first sound voice whose request plays id (compared with its low 15
// bits), or 0.
inline uint32_t voice_playing(const Guest& g, uint32_t id) {
    for (uint32_t i = 0; i < kSoundVoices; i++) {
        const uint32_t v = sym::seq_voice + voice::kSize * i;
        if ((g.u32(v + voice::request) & 0x7FFF) == id) return v;
    }
    return 0;
}

}  // namespace audio_detail

using namespace audio;

// a0 = id.
void sound_play(uint8_t* rdram, MipsContext* ctx) { audio_detail::post(rdram, ctx, Guest(rdram, ctx).a0(), 0, 0); }

// a0 = id, a1 = pan.
void sound_play_pan(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    audio_detail::post(rdram, ctx, g.a0(), g.a1(), 0);
}

// a0 = id, a1 = volume scale.
void sound_play_priority(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    audio_detail::post(rdram, ctx, g.a0(), 0, g.a1());
}

// a0 = id, a1 = pan (1-127 fixes it), a2 = volume scale: appends a request
// word unless the queue is full or already holds the id.
void sound_queue_post(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    const uint32_t pan = g.a1() & 0xFF;
    const uint32_t scale = g.a2() & 0xFF;
    if (id == 0) return;
    g.w8(sym::sound_queue_busy, kBusy);
    uint32_t word = id;
    if (pan >= 1 && pan <= 127) word += pan << 16;
    if (scale != 0) word |= scale << 24;
    const uint32_t n = g.u8(sym::sound_request_count);
    bool take = n < kRequestQueueSize;
    for (uint32_t i = 0; take && i < n; i++) {
        if ((g.u32(sym::sound_request_queue + 4 * i) & 0xFFFF) == id) take = false;
    }
    if (take) {
        g.w32(sym::sound_request_queue + 4 * n, word);
        g.w8(sym::sound_request_count, n + 1);
        if (id >= kListHoldFirst && id <= kListHoldLast) g.w8(sym::sound_list_hold, 1);
    }
    g.w8(sym::sound_queue_busy, 0);
}

// a0 = id: a song with a slot waits for its slot's switch point; any other
// is posted at once.
void sound_play_channel(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    if (id == 0) return;
    g.w8(sym::sound_queue_busy, kBusy);
    uint32_t slot = g.u8(sym::seq_song_table + 4 * id + 2);
    if (slot > 3) slot = 0;  // the channel arrays have three entries
    if (slot != 0) {
        g.w8(sym::sound_channel_pending + slot - 1, id);
        g.w8(sym::sound_channel_song + slot - 1, id);
        g.w8(sym::sound_queue_busy, 0);
        return;
    }
    for (uint32_t i = 0; i < 3; i++) g.w8(sym::sound_channel_pending + i, 0);
    g.w8(sym::sound_queue_busy, 0);
    audio_detail::post(rdram, ctx, id, 0, 0);
}

// a0 = id, a1 = kind (0 pitch, 1 volume, 2 pan), a2 = value.
void sound_control_post(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    const uint32_t kind = g.a1() & 0xFF;
    const uint32_t n = g.u8(sym::sound_control_count);
    if (n >= kControlQueueSize || id == 0 || kind >= 3) return;
    g.w8(sym::sound_queue_busy, kBusy);
    const uint32_t e = sym::sound_control_queue + kControlEntrySize * n;
    g.w16(e, id);
    g.w16(e + 2, g.a2());
    g.w8(e + 4, kind);
    g.w8(sym::sound_control_count, n + 1);
    g.w8(sym::sound_queue_busy, 0);
}

// a0 = all, a1 = level: the effect mix of the music, and of the sound
// effects too when all is not 0.
void sound_fx_mix_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t level = g.a1() & 0xFF;
    if (level > 20) level = 20;
    g.w8(sym::seq_effect_mix, level);
    if ((g.a0() & 0xFF) != 0) g.w8(sym::seq_effect_mix + 1, level);
}

void sound_fx_mix_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::seq_effect_mix, 0);
    g.w8(sym::seq_effect_mix + 1, 0);
}

// a0 = id.
void sound_list_add_id(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::sound_list_add, Guest(rdram, ctx).a0(), 0);
}

// a0 = id, a1 = wait in ms: appends to the sound list; with four or more
// entries waiting, an earlier entry of the same id is blanked.
void sound_list_add(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    const uint32_t wait = g.a1() & 0xFFFF;
    if (id < kListMinId) return;
    g.w8(sym::sound_queue_busy, kBusy);
    const uint32_t n = g.u8(sym::sound_list_count);
    const uint32_t pos = g.u8(sym::sound_list_pos);
    if (n < kSoundListSize) {
        if (n >= 4) {
            for (uint32_t k = 0; k < n; k++) {
                const uint32_t e = sym::sound_list_entries + kSoundListEntrySize * ((pos + k) % kSoundListSize);
                if (g.u16(e) == id) {
                    g.w16(e, 0);
                    g.w16(e + 2, 0);
                    break;
                }
            }
        }
        const uint32_t e = sym::sound_list_entries + kSoundListEntrySize * ((pos + n) % kSoundListSize);
        g.w16(e, id);
        g.w16(e + 2, wait / 5);
        g.w8(sym::sound_list_count, n + 1);
    }
    g.w8(sym::sound_queue_busy, 0);
}

// a0 = list (0): drops the waiting entries.
void sound_list_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::sound_list_count + g.a0(), 0);
}

// a0 = list: v0 = entries waiting.
void sound_list_remaining(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::sound_list_count + g.a0()));
}

// a0 = list: v0 = entries waiting plus the hold byte.
void sound_list_busy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::sound_list_count + g.a0()) + g.u8(sym::sound_list_hold + g.a0()));
}

// v0 = the sum of the two fade-out levels, or -1 while a plain song holds
// voice 0 and nothing fades, else 0.
void sound_fade_status(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.u16(sym::seq_music_fadeout_level) + g.u16(sym::seq_fadeout_level);
    if (s != 0) {
        g.ret(s);
        return;
    }
    const uint32_t r = g.u32(sym::seq_voice + voice::request);
    g.ret(r >= 1 && r <= 255 ? 0xFFFFFFFF : 0);
}

// a0 = id: v0 = nonzero while a sound voice plays it.
void sound_is_playing(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = audio_detail::voice_playing(g, g.a0() & 0xFFFF);
    if (v == 0) {
        g.ret(0);
        return;
    }
    const uint32_t volume = g.u16(v + voice::sent_volume);
    g.ret(volume != 0 ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(volume))) : 1);
}

// a0 = slot 0-3: v0 = the song the slot plays, or 0.
void sound_channel_query(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0() & 0xFF;
    if (slot == 0) {
        g.ret(g.u32(sym::seq_voice + voice::request) & 0x7FFF);
        return;
    }
    const uint32_t s = slot <= 3 ? g.u8(sym::sound_channel_song + slot - 1) : 0;
    g.ret(s != 0 && audio_detail::voice_playing(g, s) != 0 ? s : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(sound_play, 0x2C),
    QV_SHARED(func_80020744_21344, 0x2C, sound_play),
    QV_FN(sound_play_pan, 0x30),
    QV_FN(sound_play_priority, 0x30),
    QV_FN(sound_queue_post, 0xF4),
    QV_FN(sound_play_channel, 0xA8),
    QV_FN(sound_control_post, 0x78),
    QV_FN(sound_fx_mix_set, 0x4C),
    QV_FN(sound_fx_mix_reset, 0x14),
    QV_FN(sound_list_add_id, 0x28),
    QV_FN(sound_list_add, 0x10C),
    QV_FN(sound_list_clear, 0x10),
    QV_FN(sound_list_remaining, 0x10),
    QV_FN(sound_list_busy, 0x20),
    QV_FN(sound_fade_status, 0x40),
    QV_FN(sound_is_playing, 0xF4),
    QV_FN(sound_channel_query, 0xC0))
// clang-format on

}  // namespace game::boot
