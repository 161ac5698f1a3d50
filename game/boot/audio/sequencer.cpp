// The sequencer's driver frame: the global fades, fade-outs, stop list, tempo
// boost and music duck, then one step of every active voice: slides, the
// tempo accumulator, and on each tick the voice fade, the ramps and the
// current event's count-down.
#include "boot/audio/audio.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace {

constexpr uint32_t kLevelFloor = 4096;  // a fade-out below this level stops its sounds

inline bool fourth_frame(const Guest& g) { return (g.u16(sym::driver_frame_count) & 3) == 0; }

// Music voices carry an id of 16-255 (bits 8-14 clear).
inline bool music_voice(uint32_t request) { return (request & 0x7F00) == 0; }

// Level - speed on the fourth frame; below the floor the level is stored and
// `done` runs. Answers nothing; the caller re-reads the hold byte.
void fade_out(uint8_t* rdram, MipsContext* ctx, uint32_t level_addr, uint32_t speed_addr, uint32_t done,
              bool with_index) {
    Guest g(rdram, ctx);
    const uint32_t level = (g.u16(level_addr) - g.u16(speed_addr)) & 0xFFFF;
    g.w16(level_addr, level);
    if (level >= kLevelFloor) return;
    if (with_index) {
        call(rdram, ctx, done, 0);
    } else {
        call(rdram, ctx, done);
    }
}

// Marks a change of slide or ramp k: pitch, volume, or the pan applied at once.
void mark_change(uint8_t* rdram, MipsContext* ctx, uint32_t v, uint32_t k) {
    Guest g(rdram, ctx);
    if (k == 0) {
        g.w8(v + voice::update_flags, g.u8(v + voice::update_flags) | voice::kUpdatePitch);
    } else if (k == 1) {
        g.w8(v + voice::update_flags, g.u8(v + voice::update_flags) | voice::kUpdateVolume);
    } else {
        call(rdram, ctx, sym::seq_voice_apply_pan, g.u8(sym::seq_voice_index));
    }
}

}  // namespace

// Once per driver frame, after the request consumer.
void seq_tick(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t voice15 = sym::seq_voice + voice::kSize * 15;
    if (g.u8(sym::sound_list_hold) == 2 && (g.u32(voice15 + voice::request) & 0x7FFF) < kListHoldFirst) {
        g.w8(sym::sound_list_hold, 0);
    }

    // Global fade: runs while bit 7 of the level stays set.
    const int32_t fade_step = g.s8(sym::seq_fade_step);
    if (fade_step != 0 && fourth_frame(g)) {
        const int32_t sum = g.u8(sym::seq_fade_level) + fade_step;
        g.w8(sym::seq_fade_level, sum & 0xFF);
        if ((sum & 0x80) == 0) {
            g.w8(sym::seq_fade_level, fade_step < 0 ? 127 : 0);
            g.w8(sym::seq_fade_step, 0);
        }
    }

    if (g.u16(sym::seq_fadeout_level) != 0 && g.u8(sym::seq_music_hold) == 0 && fourth_frame(g)) {
        fade_out(rdram, ctx, sym::seq_fadeout_level, sym::seq_fadeout_speed, sym::seq_stop_all, false);
    }
    if (g.u16(sym::seq_music_fadeout_level) != 0 && g.u8(sym::seq_music_hold) == 0 && fourth_frame(g)) {
        fade_out(rdram, ctx, sym::seq_music_fadeout_level, sym::seq_music_fadeout_speed, sym::seq_stop_music, false);
    }
    if (g.u8(sym::seq_music_hold) == 0 && fourth_frame(g) && g.u16(sym::seq_stop_list_ids) != 0) {
        fade_out(rdram, ctx, sym::seq_stop_list + 2, sym::seq_stop_list, sym::seq_stop_list_done, true);
    }

    const uint32_t boost_steps = g.u8(sym::seq_tempo_boost_steps);
    if (boost_steps != 0 && g.u8(sym::seq_music_hold) == 0 && (g.u16(sym::driver_frame_count) & 7) == 0) {
        g.w8(sym::seq_tempo_boost_steps, boost_steps - 1);
        g.w16(sym::seq_tempo_boost, g.u16(sym::seq_tempo_boost) + 1);
    }

    // Music duck: runs while the level stays at 177 or above.
    const int32_t duck_step = g.s8(sym::seq_duck_step);
    if (duck_step != 0 && fourth_frame(g)) {
        const uint32_t level = (g.u8(sym::seq_duck_level) + duck_step) & 0xFF;
        g.w8(sym::seq_duck_level, level);
        if (level < 177) {
            g.w8(sym::seq_duck_level, duck_step < 0 ? 176 : 0);
            g.w8(sym::seq_duck_step, 0);
        }
    }

    for (g.w8(sym::seq_voice_index, 0); g.u8(sym::seq_voice_index) < kVoices;
         g.w8(sym::seq_voice_index, g.u8(sym::seq_voice_index) + 1)) {
        const uint32_t i = g.u8(sym::seq_voice_index);
        const uint32_t v = sym::seq_voice + voice::kSize * i;
        g.w32(sym::seq_cur_voice, v);
        const uint32_t stopping = g.u8(v + voice::stopping);
        if (stopping != 0) {
            g.w8(v + voice::stopping, stopping - 1);
            if (stopping == 1 && g.u8(v + voice::sounding) != 0) {
                g.w8(v + voice::sounding, 0);
                call(rdram, ctx, sym::synth_stop_voice, g.u32(sym::synth_pointer), sym::synth_voice_handles + 28 * i);
            }
        }
        const uint32_t request = g.u32(v + voice::request);
        if (request == 0) continue;
        const uint32_t delay = g.u8(v + voice::start_delay);
        if (delay != 0) {
            g.w8(v + voice::start_delay, delay - 1);
            continue;
        }
        if (!music_voice(request)) {
            call(rdram, ctx, sym::seq_voice_step);
        } else if (g.u8(sym::seq_music_hold) == 0) {
            g.w16(v + voice::tick_accum, g.u16(v + voice::tick_accum) + g.u16(sym::seq_tempo_boost));
            call(rdram, ctx, sym::seq_voice_step);
        }
    }
}

// Steps the current voice (seq_cur_voice, seq_voice_index) by one driver frame.
void seq_voice_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const bool sound_voice = g.u8(sym::seq_voice_index) < kSoundVoices;

    if (fourth_frame(g)) {
        for (uint32_t k = 0; k < 3; k++) {
            const int32_t value = g.s16(v + voice::slide_value + 2 * k);
            const int32_t target = g.s16(v + voice::slide_target + 2 * k);
            if (value == target) continue;
            const int32_t step = g.s16(sym::seq_slide_steps + 2 * k);
            int32_t next = value < target ? value + step : value - step;
            if ((value < target && next > target) || (value > target && next < target)) next = target;
            g.w16(v + voice::slide_value + 2 * k, static_cast<uint32_t>(next));
            mark_change(rdram, ctx, v, k);
        }
    }

    const uint32_t accum = g.u16(v + voice::tick_accum) + (g.u16(v + voice::tempo) >> 8);
    if (accum <= 255) {
        g.w16(v + voice::tick_accum, accum);
        if (!sound_voice) return;
        call(rdram, ctx, sym::seq_voice_frame_update);
        if (g.u8(v + voice::jitter_rate) != 0) call(rdram, ctx, sym::seq_jitter_step);
        return;
    }
    g.w16(v + voice::tick_accum, accum & 0xFF);

    const uint32_t fade = g.u8(v + voice::fade_level);
    if (fade != 0) {
        const int32_t level = static_cast<int16_t>(fade - g.u8(v + voice::fade_step));
        if (level < 16) {
            call(rdram, ctx, sym::seq_voice_end);
            return;
        }
        g.w8(v + voice::fade_level, static_cast<uint32_t>(level));
        g.w8(v + voice::update_flags, g.u8(v + voice::update_flags) | voice::kUpdateVolume);
    }

    for (uint32_t k = 0; k < 3; k++) {
        const uint32_t ticks = g.u8(v + voice::ramp_ticks + k);
        if (ticks == 0) continue;
        g.w8(v + voice::ramp_ticks + k, ticks - 1);
        const uint32_t value = v + voice::ramp_value + 2 * k;
        if (ticks - 1 != 0) {
            g.w16(value, g.u16(value) + g.u16(v + voice::ramp_delta + 2 * k));
        } else {
            g.w16(value, g.u16(v + voice::ramp_final + 2 * k));
        }
        mark_change(rdram, ctx, v, k);
    }

    const uint32_t wait = (g.u8(v + voice::wait) - 1) & 0xFF;
    g.w8(v + voice::wait, wait);
    if (wait != 0) {
        if (!sound_voice) return;
        call(rdram, ctx, sym::seq_voice_tick_update);
    } else {
        call(rdram, ctx, sym::seq_voice_read_event);
        call(rdram, ctx, sym::seq_glide_lookahead);
        if (!sound_voice) return;
    }

    if (g.u8(v + voice::tempo_steps) != 0) call(rdram, ctx, sym::seq_tempo_ramp_step);
    if (g.u8(v + voice::volume_steps) != 0) call(rdram, ctx, sym::seq_volume_ramp_step);
    if (g.u8(v + voice::pan_steps) != 0) call(rdram, ctx, sym::seq_pan_ramp_step);
    if (g.u8(v + voice::jitter_rate) != 0) call(rdram, ctx, sym::seq_jitter_step);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(seq_tick, 0x3B4),
    QV_FN(seq_voice_step, 0x3AC))
// clang-format on

}  // namespace game::boot
