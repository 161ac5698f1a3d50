// Turning a sound request into running voices: the voice choice for sound
// effects, the song requests with their delayed cartridge load into a song
// buffer, and the start of the voices of a start request.
#include "boot/audio/audio.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace {

constexpr uint32_t kStartFirstEffect = 1588;
constexpr uint32_t kStartEffectLimit = 1743;
constexpr uint32_t kStartFirstSong = 16;
constexpr uint32_t kStartLastSong = 146;
constexpr uint32_t kStartSongGroup = 192;
constexpr uint32_t kStartSongPriority = 30;
constexpr uint32_t kStartLoadFrames = 4;
constexpr uint32_t kStartSlot0Size = 0x2000;
constexpr uint32_t kStartSlotSize = 0x1000;
constexpr uint32_t kStartVibratoFade = 158;  // the voice's vibrato fade-in length

inline uint32_t start_voice_at(uint32_t i) { return sym::seq_voice + voice::kSize * i; }

inline uint32_t start_song_entry(uint32_t id) { return sym::seq_song_table + 4 * id; }

// Slot 0 holds 8 KB; every later slot 4 KB after it.
inline uint32_t start_song_buffer(uint32_t slot) {
    return slot == 0 ? sym::seq_song_buffer : sym::seq_song_buffer + kStartSlot0Size + (slot - 1) * kStartSlotSize;
}

void start_fill_request(const Guest& g, uint32_t count, uint32_t first, uint32_t priority, uint32_t bank,
                        uint32_t delay, uint32_t slot, uint32_t streams) {
    const uint32_t r = sym::seq_start_request;
    g.w8(r + start_request::count, count);
    g.w8(r + start_request::first_voice, first);
    g.w8(r + start_request::priority, priority);
    g.w8(r + start_request::bank, bank);
    g.w8(r + start_request::delay, delay);
    g.w8(r + start_request::slot, slot);
    g.w32(r + start_request::streams, streams);
}

}  // namespace

void seq_start_effect(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.u32(sym::seq_current_request) & 0x7FFF;
    if (id >= kStartEffectLimit) return;
    const uint32_t e = sym::seq_effect_table_b + (id - kStartFirstEffect) * 8;
    const uint32_t priority = g.u8(e) & 0x1F;
    const uint32_t selector = g.u8(e + 1) >> 4;
    if (selector > kVoices - kSoundVoices) return;  // no such voice

    uint32_t v = kVoices;
    if (selector != 0) {
        v = kSoundVoices - 1 + selector;
    } else {
        for (uint32_t i = kSoundVoices; i < kVoices; ++i) {
            if ((g.u32(start_voice_at(i) + voice::request) & 0x7FFF) == id) {
                v = i;
                break;
            }
        }
        if (v == kVoices) v = call(rdram, ctx, sym::seq_pick_voice, 0) & 0xFF;
    }
    if (priority < g.u8(start_voice_at(v) + voice::priority)) return;
    start_fill_request(g, 1, v, priority, 0, 0, 0, sym::seq_stream_list);
    g.w32(sym::seq_stream_list, g.u32(e + 4));
    call(rdram, ctx, sym::seq_start_voices, 0);
}

void seq_pick_voice(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t kind = g.arg(0) & 0xFF;
    auto priority = [&](uint32_t i) { return g.u8(start_voice_at(i) + voice::priority); };
    uint32_t best;
    uint32_t answer;
    if (kind == 0 || kind == 1) {
        const uint32_t first = kind == 0 ? kSoundVoices : 5;
        const uint32_t last = kind == 0 ? kVoices - 1 : kSoundVoices - 1;
        answer = first;
        best = priority(first);
        for (uint32_t i = first + 1; i <= last; ++i) {
            if (priority(i) <= best) {
                best = priority(i);
                answer = i;
            }
        }
    } else {
        best = 255;
        answer = 14;
        for (uint32_t i = 14; i >= 6; i -= 2) {
            const uint32_t pair = priority(i) > priority(i + 1) ? priority(i) : priority(i + 1);
            if (pair <= best) {
                best = pair;
                answer = i;
            }
        }
    }
    g.ret(answer);
}

void seq_request_song(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.u32(sym::seq_current_request) & 0x7FFF;
    if (id == kStartSongGroup) {
        const uint32_t e = sym::seq_song_group;
        start_fill_request(g, g.u8(e), 0, kStartSongPriority, g.u8(e + 1), 6, 0, g.u32(e + 4));
        call(rdram, ctx, sym::seq_start_voices, 0);
        return;
    }
    if (id < kStartFirstSong || id > kStartLastSong) return;
    const uint32_t e = start_song_entry(id);
    const uint32_t first = g.u8(e + 3);
    if (first != 0) {
        if ((g.u32(start_voice_at(first) + voice::request) & 0x7FFF) == id) return;
        call(rdram, ctx, sym::seq_release_slot, g.u8(e + 2));
    } else {
        call(rdram, ctx, g.u16(sym::seq_fadeout_level) != 0 ? sym::seq_stop_all : sym::seq_stop_music);
        if (g.u8(sym::seq_loaded_song) == id) {
            call(rdram, ctx, sym::seq_start_song, id, 6);
            return;
        }
    }
    g.w16(sym::seq_pending_song, id);
    g.w8(sym::seq_load_countdown, kStartLoadFrames);
}

void seq_song_load_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t countdown = (g.u8(sym::seq_load_countdown) - 1) & 0xFF;
    g.w8(sym::seq_load_countdown, countdown);
    if (countdown != 0) return;
    if (g.u8(sym::cart_busy_flag) != 0) {
        g.w8(sym::seq_load_countdown, 1);
        return;
    }
    const uint32_t id = g.u16(sym::seq_pending_song);
    const uint32_t e = id - kStartFirstSong;
    const uint32_t start = g.u32(sym::seq_song_rom_start + 4 * e);
    g.w8(sym::seq_loaded_song, id);
    call(rdram, ctx, sym::decode_stream, start, start_song_buffer(g.u8(start_song_entry(id) + 2)),
         g.u32(sym::seq_song_rom_end + 4 * e) - start);
    call(rdram, ctx, sym::seq_start_song, id, 5);
    g.w16(sym::seq_pending_song, 0);
}

void seq_start_song(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.arg(0);
    const uint32_t delay = g.arg(1) & 0xFF;
    const uint32_t e = start_song_entry(id);
    const uint32_t base = start_song_buffer(g.u8(e + 2));
    const uint32_t count = g.u8(e);
    for (uint32_t i = 0; i < count; ++i) g.w32(sym::seq_stream_list + 4 * i, base + g.u16(base + 2 * i));
    start_fill_request(g, count, g.u8(e + 3), kStartSongPriority, g.u8(e + 1), delay, g.u8(e + 2),
                       sym::seq_stream_list);
    g.w32(sym::seq_current_request, id);
    call(rdram, ctx, sym::seq_start_voices, 0);
}

void seq_start_voices(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t r = sym::seq_start_request;
    if (g.arg(0) == 0) {
        for (uint32_t k = 0; k < 3; ++k) g.w16(r + start_request::slide_init + 2 * k, 0);
    }
    const uint32_t word = g.u32(sym::seq_current_request);
    const uint32_t id = word & 0x7FFF;
    const bool effect = (id & 0x7F00) != 0;
    const uint32_t slot = g.u8(r + start_request::slot);
    for (uint32_t i = 0; i < g.u8(r + start_request::count); ++i) {
        const uint32_t n = g.u8(r + start_request::first_voice) + i;
        const uint32_t v = start_voice_at(n);
        if (n < kSoundVoices) {
            const uint32_t handle = sym::synth_voice_handles + 28 * n;
            const uint32_t send = g.u8(sym::seq_effect_mix + (effect ? 1 : 0));
            if (send != g.u8(v + voice::fx_send)) {
                g.w8(v + voice::fx_send, send);
                call(rdram, ctx, sym::synth_set_voice_fx_send, g.u32(sym::synth_pointer), handle, send);
            }
            if ((effect || slot != 0) && g.u8(v + voice::sounding) != 0) {
                call(rdram, ctx, sym::synth_set_voice_volume, g.u32(sym::synth_pointer), handle, 0,
                     kDriverFrameMicroseconds);
                g.w8(v + voice::stopping, 2);
            }
        } else {
            g.w8(v + voice::sounding, 0);
            g.w8(v + voice::stopping, 0);
        }
        g.w8(v + voice::start_delay, g.u8(r + start_request::delay));
        g.w32(v + voice::request, word);
        g.w8(v + voice::priority, g.u8(r + start_request::priority));
        g.w8(v + voice::bank, g.u8(r + start_request::bank));
        g.w32(v + voice::stream_pos, g.u32(g.u32(r + start_request::streams) + 4 * i));
        g.w16(v + voice::tempo, 0x8000);
        g.w16(v + voice::tick_accum, 128);
        g.w8(v + voice::tempo_steps, 0);
        g.w8(v + voice::wait, 1);
        g.w8(v + voice::gate, 1);
        // transpose, fine_tune, loop_pitch, loop2_pitch, then the jitter offset
        for (uint32_t off = voice::tune + 2; off <= voice::jitter_offset; off += 2) {
            if (off != voice::vibrato_offset) g.w16(v + off, 0);
        }
        g.w16(v + voice::loop_velocity, 0);
        g.w16(v + voice::loop_velocity + 2, 0);
        g.w8(v + voice::volume_steps, 0);
        g.w16(v + voice::pan, 0);
        g.w8(v + voice::pan_steps, 0);
        g.w8(v + voice::glide_steps, 0);
        g.w16(v + voice::auto_glide_offset, 0);
        g.w8(v + voice::jitter_rate, 0);
        g.w16(v + voice::vibrato_depth, 0);
        g.w8(v + kStartVibratoFade, 0);
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t init = g.u16(r + start_request::slide_init + 2 * k);
            g.w16(v + voice::slide_target + 2 * k, init);
            g.w16(v + voice::slide_value + 2 * k, init);
            g.w8(v + voice::control_scale + k, 0);
            g.w8(v + voice::control_base + k, 0);
            g.w16(v + voice::ramp_value + 2 * k, 0);
            g.w8(v + voice::ramp_ticks + k, 0);
        }
        g.w8(v + voice::fade_level, 0);
        g.w8(v + voice::slot, slot);
    }
    if (g.u16(sym::seq_stop_list_ids) == id) {
        g.w16(sym::seq_stop_list_ids, 0);
        g.w16(sym::seq_stop_list + 2, 0);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(seq_start_effect, 0x140),
    QV_FN(seq_pick_voice, 0x168),
    QV_FN(seq_request_song, 0x18C),
    QV_FN(seq_song_load_step, 0xE4),
    QV_FN(seq_start_song, 0xEC),
    QV_FN(seq_start_voices, 0x314))
// clang-format on

}  // namespace game::boot
