// Pitch commands and pitch movement: transpose and fine tune, the vibrato
// from the sine table, the jitter from its byte table, and the glides (after
// a note, automatic at every note, or chasing the new note).
#include "boot/audio/audio.h"
#include "boot/audio/stream.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace {

constexpr uint32_t kGlideCommand = 0xE4;
constexpr uint32_t kChaseMode = 1;

inline void pitch_mark_update(const Guest& g, uint32_t v) {
    g.w8(v + voice::update_flags, g.u8(v + voice::update_flags) | voice::kUpdatePitch);
}

inline void pitch_set_fade_step(const Guest& g, uint32_t v, uint32_t fade) {
    g.w16(v + voice::vibrato_fade_step, g.u16(v + voice::vibrato_depth) / fade);
}

// In chase mode the tick and the frame both take a chase step instead.
inline bool pitch_chase(uint8_t* rdram, MipsContext* ctx, const Guest& g, uint32_t v) {
    if (g.u8(v + voice::glide_mode) != kChaseMode) return false;
    call(rdram, ctx, sym::seq_chase_glide_step);
    return true;
}

}  // namespace

void seq_cmd_transpose(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(g.u32(sym::seq_cur_voice) + voice::transpose, audio_detail::stream_byte(g) << 8);
}

void seq_cmd_fine_tune(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const auto f = static_cast<int8_t>(audio_detail::stream_byte(g));
    g.w16(g.u32(sym::seq_cur_voice) + voice::fine_tune, static_cast<uint32_t>(f * 4));
}

// Operands: delay (100 and above: a fade-in of d - 100 ticks instead), rate,
// depth in semitones.
void seq_cmd_vibrato(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t d = audio_detail::stream_byte(g);
    if (d < 100) {
        g.w8(v + voice::vibrato_delay, d);
    } else {
        g.w8(v + voice::vibrato_delay, 0);
        g.w8(v + voice::vibrato_fade, d - 100);
    }
    // The rate splits into a phase step and an 8-bit mantissa.
    const uint32_t r = audio_detail::stream_byte(g);
    uint32_t step, rate;
    if (r < 32) {
        step = 1, rate = r * 8;
    } else if (r < 64) {
        step = 2, rate = r * 4;
    } else if (r < 128) {
        step = 4, rate = r * 2;
    } else if (r < 255) {
        step = 8, rate = r;
    } else {
        step = 16, rate = 255;
    }
    g.w8(v + voice::vibrato_step, step);
    g.w8(v + voice::vibrato_rate, rate & 0xFF);
    g.w16(v + voice::vibrato_depth, audio_detail::stream_byte(g) << 8);
    const uint32_t fade = g.u8(v + voice::vibrato_fade);
    if (fade != 0) pitch_set_fade_step(g, v, fade);
}

void seq_cmd_vibrato_fade(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t n = audio_detail::stream_byte(g);
    g.w8(v + voice::vibrato_fade, n);
    if (n != 0) pitch_set_fade_step(g, v, n);
}

void seq_vibrato_note_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t fade = g.u8(v + voice::vibrato_fade);
    g.w8(v + voice::vibrato_wait, g.u8(v + voice::vibrato_delay));
    g.w8(v + voice::vibrato_fade_left, fade);
    g.w16(v + voice::vibrato_level, fade != 0 ? 0 : g.u16(v + voice::vibrato_depth));
    g.w16(v + voice::vibrato_accum, 0);
    g.w8(v + voice::vibrato_phase, 0);
}

// The delay, then the fade-in of the depth, then the phase moves.
void seq_vibrato_tick(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t wait = g.u8(v + voice::vibrato_wait);
    if (wait != 0) {
        g.w8(v + voice::vibrato_wait, wait - 1);
        return;
    }
    const uint32_t left = g.u8(v + voice::vibrato_fade_left);
    if (left != 0) {
        g.w8(v + voice::vibrato_fade_left, left - 1);
        g.w16(v + voice::vibrato_level, left - 1 != 0
                                            ? g.u16(v + voice::vibrato_level) + g.s16(v + voice::vibrato_fade_step)
                                            : g.u16(v + voice::vibrato_depth));
    }
    call(rdram, ctx, sym::seq_vibrato_advance);
}

void seq_vibrato_advance(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    if (g.u8(v + voice::vibrato_wait) != 0) return;
    const uint32_t accum = g.u16(v + voice::vibrato_accum) + g.u8(v + voice::vibrato_rate);
    g.w16(v + voice::vibrato_accum, accum);
    if ((accum & 0xFFFF) < 256) return;
    g.w16(v + voice::vibrato_accum, accum & 0xFF);
    pitch_mark_update(g, v);
    const uint32_t phase = (g.u8(v + voice::vibrato_phase) + g.u8(v + voice::vibrato_step)) & 0x3F;
    g.w8(v + voice::vibrato_phase, phase);
    // Depths from 0x8000 use a coarser amplitude so that the product fits.
    const uint32_t level = g.u16(v + voice::vibrato_level);
    const int32_t amplitude =
        level < 0x8000 ? static_cast<int32_t>(level >> 7) : static_cast<int32_t>(((level >> 8) & 0x7F) + 2);
    const int shift = level < 0x8000 ? 8 : 1;
    int32_t offset = (g.u8(sym::seq_vibrato_sine + (phase & 0x1F)) * amplitude) >> shift;
    if (phase >= 32) offset = -offset;
    g.w16(v + voice::vibrato_offset, static_cast<uint32_t>(offset));
}

// Operands: rate, mask high byte, mask low byte; a rate of 0 stops it. The
// values come in pairs of bytes from the table of random bytes.
void seq_cmd_jitter(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t r = audio_detail::stream_byte(g);
    g.w8(v + voice::jitter_rate, r);
    const uint32_t high = audio_detail::stream_byte(g);
    g.w16(v + voice::jitter_mask, high * 256 + audio_detail::stream_byte(g));
    g.w8(v + voice::jitter_pos, 0);
    g.w16(v + voice::jitter_accum, 0);
    if (r == 0) g.w16(v + voice::jitter_offset, 0);
}

void seq_jitter_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t accum = g.u16(v + voice::jitter_accum) + g.u8(v + voice::jitter_rate);
    g.w16(v + voice::jitter_accum, accum);
    if ((accum & 0xFFFF) < 256) return;
    g.w16(v + voice::jitter_accum, accum & 0xFF);
    pitch_mark_update(g, v);
    const uint32_t pos = g.u8(v + voice::jitter_pos);
    const uint32_t next = (pos + 1) & 0x7F;
    g.w8(v + voice::jitter_pos, next);
    const uint32_t value = g.u8(sym::seq_random_table + pos) + g.u8(sym::seq_random_table + next) * 256;
    g.w16(v + voice::jitter_offset, value & g.u16(v + voice::jitter_mask));
}

// The glide's step per driver frame over its length in driver frames. A tempo
// of 0 is reported as the guest's zero-divide break; the glide then stands
// still (step 0) instead of drifting.
void seq_glide_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t tempo = g.u16(v + voice::tempo);
    const int32_t distance = g.s32(v + voice::glide_target) - g.s32(v + voice::pitch);
    const uint32_t frames = tempo != 0 ? ((g.u8(v + voice::glide_steps) * 65536u / tempo) + 1) & 0xFFFF : 0;
    if (frames == 0) {
        do_break(sym::seq_glide_setup);
        g.w32(v + voice::glide_step, 0);
        return;
    }
    int32_t step = distance / static_cast<int32_t>(frames);
    if (step == 0) step = distance < 0 ? -1 : 1;
    g.w32(v + voice::glide_step, static_cast<uint32_t>(step));
}

// An explicit glide 0xE4 (delay, ticks, target note) right after a note; any
// other byte stays unread.
void seq_glide_lookahead(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    if (audio_detail::stream_byte(g) != kGlideCommand) return;
    if (g.u8(sym::seq_voice_index) < kSoundVoices && g.u16(v + voice::auto_glide_offset) == 0) {
        g.w8(v + voice::glide_mode, 0);
        g.w8(v + voice::glide_delay, audio_detail::stream_byte(g));
        g.w8(v + voice::glide_steps, audio_detail::stream_byte(g));
        const int32_t t = static_cast<int32_t>(audio_detail::stream_byte(g));
        const int32_t target = (t - g.u8(v + voice::note)) * 256 + g.s32(v + voice::pitch);
        g.w32(v + voice::glide_target, static_cast<uint32_t>(target));
        call(rdram, ctx, sym::seq_glide_setup);
    } else {
        g.w32(sym::seq_read_ptr, g.u32(sym::seq_read_ptr) + 3);
    }
    g.w32(v + voice::stream_pos, g.u32(sym::seq_read_ptr));
}

void seq_glide_tick(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    if (pitch_chase(rdram, ctx, g, v)) return;
    const uint32_t delay = g.u8(v + voice::glide_delay);
    if (delay != 0) {
        g.w8(v + voice::glide_delay, delay - 1);
        return;
    }
    pitch_mark_update(g, v);
    const uint32_t steps = (g.u8(v + voice::glide_steps) - 1) & 0xFF;
    g.w8(v + voice::glide_steps, steps);
    g.w32(v + voice::pitch,
          steps != 0 ? g.u32(v + voice::pitch) + g.u32(v + voice::glide_step) : g.u32(v + voice::glide_target));
}

void seq_glide_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    if (pitch_chase(rdram, ctx, g, v)) return;
    if (g.u8(v + voice::glide_delay) != 0) return;
    pitch_mark_update(g, v);
    g.w32(v + voice::pitch, g.u32(v + voice::pitch) + g.u32(v + voice::glide_step));
}

// Operands: delay, ticks, start offset in semitones (signed); 0 turns it off.
void seq_cmd_auto_glide(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w8(v + voice::glide_mode, 0);
    g.w8(v + voice::auto_glide_delay, audio_detail::stream_byte(g));
    g.w8(v + voice::auto_glide_time, audio_detail::stream_byte(g));
    g.w16(v + voice::auto_glide_offset, audio_detail::stream_byte(g) << 8);
}

void seq_cmd_chase_glide(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w8(v + voice::glide_mode, kChaseMode);
    g.w16(v + voice::auto_glide_offset, audio_detail::stream_byte(g));
}

// The glide step still holds the previous note's pitch here.
void seq_auto_glide_note_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t pitch = g.u32(v + voice::pitch);
    g.w32(v + voice::glide_target, pitch);
    if (g.u8(v + voice::glide_mode) == kChaseMode) {
        g.w32(v + voice::pitch, g.u32(v + voice::glide_step));
        g.w8(v + voice::glide_steps, 1);
        return;
    }
    g.w8(v + voice::glide_delay, g.u8(v + voice::auto_glide_delay));
    g.w8(v + voice::glide_steps, g.u8(v + voice::auto_glide_time));
    g.w32(v + voice::pitch, pitch - static_cast<uint32_t>(g.s16(v + voice::auto_glide_offset)));
    call(rdram, ctx, sym::seq_glide_setup);
}

// Moves a share of the distance left (the rate in 1/256), at least 1.
void seq_chase_glide_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    pitch_mark_update(g, v);
    const int32_t target = g.s32(v + voice::glide_target);
    int32_t pitch = g.s32(v + voice::pitch);
    const int64_t d = static_cast<int64_t>(target) - pitch;
    const int64_t product = (d < 0 ? -d : d) * g.u16(v + voice::auto_glide_offset);
    const int32_t s = product <= 255 ? 1 : static_cast<int32_t>(product >> 8);
    if (d < 0) {
        pitch = pitch - s < target ? target : pitch - s;
    } else {
        pitch = pitch + s > target ? target : pitch + s;
    }
    g.w32(v + voice::pitch, static_cast<uint32_t>(pitch));
    if (pitch == target) g.w8(v + voice::glide_steps, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(seq_cmd_transpose, 0x30),
    QV_FN(seq_cmd_fine_tune, 0x30),
    QV_FN(seq_cmd_vibrato, 0x164),
    QV_FN(seq_vibrato_note_start, 0x58),
    QV_FN(seq_vibrato_tick, 0x7C),
    QV_FN(seq_vibrato_advance, 0x130),
    QV_FN(seq_cmd_vibrato_fade, 0x74),
    QV_FN(seq_cmd_jitter, 0x98),
    QV_FN(seq_jitter_step, 0xBC),
    QV_FN(seq_glide_setup, 0xA0),
    QV_FN(seq_glide_lookahead, 0xFC),
    QV_FN(seq_glide_tick, 0x98),
    QV_FN(seq_glide_frame, 0x68),
    QV_FN(seq_cmd_auto_glide, 0x6C),
    QV_FN(seq_auto_glide_note_start, 0x90),
    QV_FN(seq_cmd_chase_glide, 0x3C),
    QV_FN(seq_chase_glide_step, 0xD4))
// clang-format on

}  // namespace game::boot
