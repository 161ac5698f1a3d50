// Ending sounds and moving the sequencer's global levels: voice and slot
// release, the music and full stops, the fade-out of one sound through the
// stop list, and the short request commands for the global fade, the music
// duck, the two fade-outs and the tempo boost.
#include "boot/audio/audio.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace {

constexpr uint32_t kStopsFullFadeoutRequest = 10;
constexpr uint32_t kStopsFadeoutAllSpeed = 409;
constexpr uint32_t kStopsListSpeed = 1024;

inline uint32_t stops_voice(uint32_t i) { return sym::seq_voice + voice::kSize * i; }

// Ids 16-255: bits 4-14 not all clear and bits 8-14 clear.
inline bool stops_music_voice(uint32_t request) { return (request & 0x7FF0) != 0 && (request & 0x7F00) == 0; }

// Sounds that a running full fade-out keeps when everything else stops.
inline bool stops_kept_in_fadeout(uint32_t id) {
    switch (id) {
        case 286:
        case 290:
        case 293:
        case 298:
        case 531:
        case 532: return true;
        default: return false;
    }
}

}  // namespace

void seq_voice_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t i = g.arg(0);
    const uint32_t v = stops_voice(i);
    g.w32(sym::seq_cur_voice, v);
    g.w32(v + voice::request, 0);
    g.w8(v + voice::priority, 0);
    if (i < kSoundVoices && g.u8(v + voice::sounding) != 0) {
        g.w8(v + voice::stopping, 2);
        g.w16(v + voice::sent_volume, 0);
        g.w16(v + voice::sent_time, 0);
        call(rdram, ctx, sym::synth_set_voice_volume, g.u32(sym::synth_pointer), sym::synth_voice_handles + 28 * i, 0,
             kDriverFrameMicroseconds);
    }
}

void seq_release_slot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.arg(0) & 0xFF;
    for (uint32_t i = 0; i < kVoices; ++i) {
        const uint32_t v = stops_voice(i);
        if (stops_music_voice(g.u32(v + voice::request)) && g.u8(v + voice::slot) == s) {
            call(rdram, ctx, sym::seq_voice_release, i);
        }
    }
}

void seq_stop_slot_song(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.arg(0) & 0xFF;
    for (uint32_t i = 0; i < kVoices; ++i) {
        const uint32_t v = stops_voice(i);
        const uint32_t request = g.u32(v + voice::request);
        if (stops_music_voice(request) && g.u8(v + voice::slot) == s) {
            g.w32(sym::seq_current_request, request & 0x7FFF);
            call(rdram, ctx, sym::seq_stop_sound);
            return;
        }
    }
}

void seq_stop_sound(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.u32(sym::seq_current_request) & 0x7FFF;
    g.w32(sym::seq_current_request, id);
    const uint32_t held = g.u16(sym::seq_stop_list_ids);
    if (held == id || held != 0) return;
    g.w16(sym::seq_stop_list_ids, id);
    g.w16(sym::seq_stop_list + 2, 0xFFFF);
    g.w16(sym::seq_stop_list, kStopsListSpeed);
}

void seq_stop_list_done(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t k = g.arg(0) & 0xFFFF;
    const uint32_t id = g.u16(sym::seq_stop_list_ids + 2 * k);
    for (uint32_t i = 0; i < kVoices; ++i) {
        if ((g.u32(stops_voice(i) + voice::request) & 0x7FFF) == id) call(rdram, ctx, sym::seq_voice_release, i);
    }
    g.w16(sym::seq_stop_list_ids + 2 * k, 0);
    g.w16(sym::seq_stop_list + 4 * k + 2, 0);
}

void seq_stop_music(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t k = 0; k < 3; ++k) g.w8(sym::sound_channel_switch + k, 0);
    g.w16(sym::seq_pending_song, 0);
    g.w8(sym::seq_load_countdown, 0);
    g.w16(sym::seq_music_fadeout_level, 0);
    g.w16(sym::seq_tempo_boost, 0);
    g.w8(sym::seq_tempo_boost_steps, 0);
    g.w8(sym::seq_duck_level, 0);
    g.w8(sym::seq_duck_step, 0);
    g.w8(sym::seq_fade_step, 0);
    g.w8(sym::seq_fade_level, 0);
    for (uint32_t i = 0; i < kVoices; ++i) {
        if (stops_music_voice(g.u32(stops_voice(i) + voice::request))) call(rdram, ctx, sym::seq_voice_release, i);
    }
}

void seq_stop_all(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::seq_random_event_count, 0);
    g.w8(sym::seq_event_count, 0);
    g.w8(sym::sound_list_count, 0);
    g.w8(sym::sound_list_pos, 0);
    g.w8(sym::sound_list_hold, 0);
    g.w8(sym::sound_control_count, 0);
    g.w8(sym::seq_effect_mix, 0);
    g.w8(sym::seq_effect_mix + 1, 0);
    const bool fading = g.u16(sym::seq_fadeout_level) != 0;
    for (uint32_t i = 0; i < kVoices; ++i) {
        const uint32_t v = stops_voice(i);
        if (fading && stops_kept_in_fadeout(g.u32(v + voice::request) & 0x7FFF)) continue;
        g.w32(v + voice::request, 16);
    }
    call(rdram, ctx, sym::seq_stop_music);
    g.w16(sym::seq_stop_list_ids, 0);
    g.w16(sym::seq_stop_list + 2, 0);
    g.w16(sym::seq_fadeout_level, 0);
}

void seq_fade_down(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(sym::seq_fade_level) != 127) g.w8(sym::seq_fade_step, 0xFC);
}

void seq_fade_up(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(sym::seq_fade_level) != 0) g.w8(sym::seq_fade_step, 4);
}

void seq_music_duck(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(sym::seq_duck_level) == 0) g.w8(sym::seq_duck_step, 0xFC);
}

void seq_music_unduck(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(sym::seq_duck_level) != 0) g.w8(sym::seq_duck_step, 4);
}

void seq_fadeout_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t request = g.u32(sym::seq_current_request);
    const bool full = request == kStopsFullFadeoutRequest;
    const uint32_t level = full ? sym::seq_fadeout_level : sym::seq_music_fadeout_level;
    const uint32_t speed = full ? sym::seq_fadeout_speed : sym::seq_music_fadeout_speed;
    if (g.u16(level) == 0) g.w16(level, 0xFFFF);
    g.w16(speed, g.u16(sym::fadeout_speed_table + 2 * request));
}

void seq_fadeout_all(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u16(sym::seq_fadeout_level) == 0) g.w16(sym::seq_fadeout_level, 0xFFFF);
    g.w16(sym::seq_fadeout_speed, kStopsFadeoutAllSpeed);
}

void seq_tempo_boost_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u16(sym::seq_tempo_boost) < 256) g.w8(sym::seq_tempo_boost_steps, 16);
}

void seq_tempo_boost_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(sym::seq_tempo_boost, 0);
    g.w8(sym::seq_tempo_boost_steps, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(seq_stop_all, 0x16C),
    QV_FN(seq_stop_music, 0xE4),
    QV_FN(seq_stop_slot_song, 0x74),
    QV_FN(seq_release_slot, 0x88),
    QV_FN(seq_voice_release, 0xBC),
    QV_FN(seq_fade_down, 0x24),
    QV_FN(seq_fade_up, 0x24),
    QV_FN(seq_fadeout_start, 0x74),
    QV_FN(seq_fadeout_all, 0x28),
    QV_FN(seq_tempo_boost_start, 0x24),
    QV_FN(seq_tempo_boost_reset, 0x18),
    QV_FN(seq_music_duck, 0x24),
    QV_FN(seq_music_unduck, 0x24),
    QV_FN(seq_stop_sound, 0x94),
    QV_FN(seq_stop_list_done, 0xA0))
// clang-format on

}  // namespace game::boot
