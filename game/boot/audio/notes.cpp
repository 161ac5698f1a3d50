// Reading a voice's stream: commands through the two handler tables, then
// the note event with its drum notes, duration, gate and velocity; the
// voice's pitch and pan sent to its synthesizer voice, and the per-tick and
// per-frame updates between events.
#include <cstring>

#include "boot/audio/audio.h"
#include "boot/audio/stream.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace {

constexpr uint32_t kFirstCommand = 0xD0;
constexpr uint32_t kRest = 0xF2;
constexpr uint32_t kHold = 0xF3;
constexpr uint32_t kEnd = 0xFF;
constexpr uint32_t kShortNotes = 104;  // note bytes from here on keep the duration
constexpr uint32_t kLastNote = 71;     // above: drum notes
constexpr uint32_t kDrumEscape = 103;  // the drum note follows in the stream
constexpr uint32_t kDrumPlayedAs = 60;
constexpr int32_t kTopPitch = 0x4800;  // 72 semitones

inline uint32_t handle_of(uint32_t index) { return sym::synth_voice_handles + 28 * index; }

inline void set_flags(const Guest& g, uint32_t v, uint8_t bits) {
    g.w8(v + voice::update_flags, g.u8(v + voice::update_flags) | bits);
}

}  // namespace

// Runs the stream's commands up to a note, a wait command or the end; a note
// is decoded and started, or joined to the last one when that had no gate.
void seq_voice_read_event(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t index = g.u8(sym::seq_voice_index);
    const bool legato = g.u8(v + voice::gate) == 0;
    if (!legato && g.u8(v + voice::sounding) != 0) {
        g.w8(v + voice::stopping, 0);
        g.w8(v + voice::sounding, 0);
        call(rdram, ctx, sym::synth_stop_voice, g.u32(sym::synth_pointer), handle_of(index));
    }

    const uint32_t request = g.u32(v + voice::request);
    g.w32(sym::seq_read_ptr, g.u32(v + voice::stream_pos));
    uint32_t b = audio_detail::stream_byte(g);
    while (b >= kFirstCommand) {
        const uint32_t table = index < kSoundVoices ? sym::seq_command_table_synth : sym::seq_command_table_control;
        GuestCall(rdram, ctx).call(g.u32(table + 4 * (b - kFirstCommand)));
        if (b == kRest || b == kHold) {
            g.w32(v + voice::stream_pos, g.u32(sym::seq_read_ptr));
            return;
        }
        // After the end command, or a command that found the stream broken
        // and freed the voice, nothing more is read.
        if (b == kEnd || (request != 0 && g.u32(v + voice::request) == 0)) return;
        b = audio_detail::stream_byte(g);
    }

    g.w32(v + voice::glide_step, g.u32(v + voice::pitch));
    uint32_t note = b < kShortNotes ? b : b - kShortNotes;
    if (note > kLastNote) {
        if (note == kDrumEscape) note = audio_detail::stream_byte(g);
        set_flags(g, v, voice::kDrumNote);
        g.w8(v + voice::note, note);
        call(rdram, ctx, sym::seq_drum_instrument);
        note = kDrumPlayedAs;
    } else {
        g.w8(v + voice::update_flags, g.u8(v + voice::update_flags) & ~voice::kDrumNote);
    }
    g.w8(v + voice::note, note);
    int32_t pitch = static_cast<int32_t>(note) * 256;
    for (uint32_t k = 0; k < 5; k++) pitch += g.s16(v + voice::tune + 2 * k);
    g.w32(v + voice::pitch, static_cast<uint32_t>(pitch));

    if (b < kShortNotes) g.w8(v + voice::duration, audio_detail::stream_byte(g));
    g.w8(v + voice::wait, g.u8(v + voice::duration));
    uint32_t x = audio_detail::stream_byte(g);
    if (x < 0x80) {
        g.w8(v + voice::gate_set, x);
        x = audio_detail::stream_byte(g);
    }
    g.w8(v + voice::velocity, x & 0x7F);
    const uint32_t gate = g.u8(v + voice::gate_set);
    g.w8(v + voice::gate, gate);
    uint32_t gate_ticks = 0;
    if (gate != 0) {
        gate_ticks = (g.u8(v + voice::wait) * gate) >> 7;
        if (gate_ticks == 0) gate_ticks = 1;
    }
    g.w8(v + voice::gate_ticks, gate_ticks);
    g.w32(v + voice::stream_pos, g.u32(sym::seq_read_ptr));
    if (index >= kSoundVoices) return;

    if (g.s16(v + voice::auto_glide_offset) != 0) {
        call(rdram, ctx, sym::seq_auto_glide_note_start);
    } else {
        g.w8(v + voice::glide_steps, 0);
    }
    g.w16(v + voice::vibrato_offset, 0);
    if (g.u16(v + voice::vibrato_depth) != 0) call(rdram, ctx, sym::seq_vibrato_note_start);
    call(rdram, ctx, sym::seq_voice_apply_pitch);

    if (legato) {
        set_flags(g, v, voice::kUpdateVolume);
        if (g.u16(v + voice::env_time) != 0) call(rdram, ctx, sym::seq_env_tick);
        if ((g.u8(v + voice::update_flags) & voice::kUpdateVolume) != 0) call(rdram, ctx, sym::seq_voice_apply_volume);
        return;
    }
    g.w16(v + voice::sent_time, 0xFFFF);
    call(rdram, ctx, sym::seq_env_note_on);
    g.w8(v + voice::sounding, 1);
    call(rdram, ctx, sym::synth_start_voice, g.u32(sym::synth_pointer), handle_of(index), g.u32(v + voice::wave_table));
}

// Each tick while the current event lasts (voices 0-15).
void seq_voice_tick_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    if (g.u8(v + voice::glide_steps) != 0) call(rdram, ctx, sym::seq_glide_tick);
    if (g.u16(v + voice::vibrato_depth) != 0) call(rdram, ctx, sym::seq_vibrato_tick);
    if ((g.u8(v + voice::update_flags) & voice::kUpdatePitch) != 0) call(rdram, ctx, sym::seq_voice_apply_pitch);
    if (g.u8(v + voice::gate) != 0 && g.u8(v + voice::wait) == 1) {
        call(rdram, ctx, sym::seq_env_cut);
        return;
    }
    const uint32_t gate_ticks = g.u8(v + voice::gate_ticks);
    if (gate_ticks != 0) {
        g.w8(v + voice::gate_ticks, gate_ticks - 1);
        if (gate_ticks == 1) {
            call(rdram, ctx, sym::seq_env_release);
            return;
        }
    }
    if (g.u16(v + voice::env_time) != 0) call(rdram, ctx, sym::seq_env_tick);
    if ((g.u8(v + voice::update_flags) & voice::kUpdateVolume) != 0) {
        call(rdram, ctx, sym::seq_voice_apply_volume);
    } else {
        call(rdram, ctx, sym::seq_voice_volume_check);
    }
}

// Recalculates the volume when a moving global level concerns the voice.
void seq_voice_volume_check(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t request = g.u32(g.u32(sym::seq_cur_voice) + voice::request);
    const bool music = (request & 0x7F00) == 0;
    if (g.u8(sym::seq_fade_step) != 0 || g.u16(sym::seq_fadeout_level) != 0 ||
        (music && (g.u16(sym::seq_music_fadeout_level) != 0 || g.u8(sym::seq_duck_step) != 0)) ||
        (request & 0x7FFF) == g.u16(sym::seq_stop_list_ids)) {
        call(rdram, ctx, sym::seq_voice_apply_volume);
    }
}

// Each frame without a tick (voices 0-15).
void seq_voice_frame_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    if (g.u8(v + voice::glide_steps) != 0) call(rdram, ctx, sym::seq_glide_frame);
    if (g.u16(v + voice::vibrato_depth) != 0) call(rdram, ctx, sym::seq_vibrato_advance);
    if ((g.u8(v + voice::update_flags) & voice::kUpdatePitch) != 0) call(rdram, ctx, sym::seq_voice_apply_pitch);
    if (g.u16(v + voice::env_time) != 0) call(rdram, ctx, sym::seq_env_tick);
    if ((g.u8(v + voice::update_flags) & voice::kUpdateVolume) != 0) call(rdram, ctx, sym::seq_voice_apply_volume);
}

// The note's pitch with its slide, jitter, vibrato and ramp, as a playback
// ratio read between two semitones of the ratio table; sent when it changed.
void seq_voice_apply_pitch(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w8(v + voice::update_flags, g.u8(v + voice::update_flags) & ~voice::kUpdatePitch);
    const uint32_t sum = g.u32(v + voice::pitch) + static_cast<uint32_t>(g.s16(v + voice::slide_value)) +
                         g.u16(v + voice::jitter_offset) + static_cast<uint32_t>(g.s16(v + voice::vibrato_offset)) +
                         static_cast<uint32_t>(g.s16(v + voice::ramp_value));
    int32_t m = static_cast<int32_t>(sum);
    if (m < 0) m = 0;
    if (m > kTopPitch) m = kTopPitch;
    const uint32_t i = static_cast<uint32_t>(m) >> 8;
    const float f = static_cast<float>(m & 0xFF);
    const float low = g.f32(sym::pitch_ratio_table + 4 * i);
    const float high = g.f32(sym::pitch_ratio_table + 4 * (i + 1));
    const float ratio = low + f * (high - low) / 256.0f;
    if (ratio == g.f32(v + voice::sent_pitch)) return;
    g.wf32(v + voice::sent_pitch, ratio);
    uint32_t bits;
    std::memcpy(&bits, &ratio, 4);
    call(rdram, ctx, sym::synth_set_voice_pitch, g.u32(sym::synth_pointer), handle_of(g.u8(sym::seq_voice_index)),
         bits);
}

// a0 = voice index: sends the current voice's pan (centre when mono) and
// marks its volume; voices 16-19 have nothing to pan.
void seq_voice_apply_pan(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t index = g.a0() & 0xFF;
    if (index >= kSoundVoices) return;
    const uint32_t v = g.u32(sym::seq_cur_voice);
    set_flags(g, v, voice::kUpdateVolume);
    int32_t pan = 64;
    if (g.u8(sym::seq_mono) == 0) {
        pan = static_cast<int32_t>((g.u16(v + voice::pan) >> 8) & 0x7F) + g.s16(v + voice::slide_value + 4);
        const int32_t ramp = g.s16(v + voice::ramp_value + 4);
        if (ramp != 0) pan += ramp / 256;
        if (pan < 0) pan = 0;
        if (pan > 127) pan = 127;
    }
    call(rdram, ctx, sym::synth_set_voice_pan, g.u32(sym::synth_pointer), handle_of(index), static_cast<uint32_t>(pan));
}

namespace {

// Switches the mono byte to `mono` and re-sends the pan of every active voice.
void switch_mono(uint8_t* rdram, MipsContext* ctx, bool mono) {
    Guest g(rdram, ctx);
    if ((g.u8(sym::seq_mono) != 0) == mono) return;
    g.w8(sym::seq_mono, mono ? 1 : 0);
    for (uint32_t i = 0; i < kSoundVoices; i++) {
        const uint32_t v = sym::seq_voice + voice::kSize * i;
        if (g.u32(v + voice::request) == 0) continue;
        g.w32(sym::seq_cur_voice, v);
        call(rdram, ctx, sym::seq_voice_apply_pan, i);
    }
}

}  // namespace

void seq_set_stereo(uint8_t* rdram, MipsContext* ctx) { switch_mono(rdram, ctx, false); }

void seq_set_mono(uint8_t* rdram, MipsContext* ctx) { switch_mono(rdram, ctx, true); }

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(seq_set_stereo, 0x84),
    QV_FN(seq_set_mono, 0x88),
    QV_FN(seq_voice_apply_pan, 0xE8),
    QV_FN(seq_voice_read_event, 0x438),
    QV_FN(seq_voice_tick_update, 0x11C),
    QV_FN(seq_voice_volume_check, 0xD4),
    QV_FN(seq_voice_frame_update, 0xAC),
    QV_FN(seq_voice_apply_pitch, 0x110))
// clang-format on

}  // namespace game::boot
