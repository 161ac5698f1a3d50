// The driver's synthesizer client: the start-up delay, the voices' set-up,
// and once per driver frame the song loader, the slots' switch points, the
// sequences' events, the request queues and the sequencer's step.
#include "boot/audio/audio.h"
#include "boot/audio/route.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace audio_detail {

inline uint32_t synth(const Guest& g) { return g.u32(sym::synth_pointer); }

}  // namespace audio_detail

// a0 = the client record: resets the driver's state bytes and adds the
// client to the synthesizer.
void audio_client_register(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    g.w8(sym::audio_start_countdown, kStartupFrames);
    g.w8(sym::sound_request_count, 0);
    g.w8(sym::seq_loaded_song, 0);
    g.w8(sym::seq_mono, 0);
    g.w8(sym::seq_music_hold, 0);
    g.w16(sym::driver_frame_count, 0);
    g.w8(sym::seq_fade_step, 0);
    g.w8(sym::seq_fade_level, 0);
    g.w32(c + client::next, 0);
    g.w32(c + client::handler, sym::audio_tick);
    g.w32(c + client::data, c);
    call(rdram, ctx, sym::synth_add_client, audio_detail::synth(g), c);
}

// The client handler, once per driver frame; v0 = 5000 microseconds to the
// next call.
void audio_tick(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t countdown = g.u8(sym::audio_start_countdown);
    if (countdown != 0) {
        if (countdown == kStartupFrames) call(rdram, ctx, sym::audio_voices_setup);
        g.w8(sym::audio_start_countdown, countdown - 1);
        g.ret(kDriverFrameMicroseconds);
        return;
    }
    if (g.u16(sym::seq_pending_song) != 0) {
        call(rdram, ctx, sym::seq_song_load_step);
    } else {
        for (uint32_t i = 0; i < 3; i++) {
            const uint32_t b = g.u8(sym::sound_channel_switch + i);
            if (b == 0) continue;
            if (b < 0xF0) {
                g.w32(sym::seq_current_request, b);
                call(rdram, ctx, sym::seq_request_song);
            } else {
                call(rdram, ctx, sym::seq_stop_slot_song, b & 0x0F);
            }
            g.w8(sym::sound_channel_switch + i, 0);
            break;
        }
    }
    if (g.u8(sym::seq_random_event_count) != 0) call(rdram, ctx, sym::sound_spawn_events);
    if (g.u8(sym::seq_event_count) != 0) call(rdram, ctx, sym::func_800213DC_21FDC);
    if (g.u8(sym::sound_queue_busy) == 0) call(rdram, ctx, sym::sound_request_consume);
    call(rdram, ctx, sym::seq_tick);
    g.w16(sym::driver_frame_count, g.u16(sym::driver_frame_count) + 1);
    g.ret(kDriverFrameMicroseconds);
}

// Takes the synthesizer's 16 voices, each silent on the first sound of
// instrument 0 of bank 0, then stops everything and keeps the effect's
// reference.
void audio_voices_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = audio_detail::synth(g);
    for (uint32_t i = 0; i < kSoundVoices; i++) {
        const uint32_t handle = sym::synth_voice_handles + 28 * i;
        {
            GuestFrame frame(ctx, 8);
            g.w16(frame.addr(0), 10);
            g.w16(frame.addr(2), 0);
            g.w8(frame.addr(4), 0);
            call(rdram, ctx, sym::synth_alloc_voice, s, handle, frame.addr());
        }
        const uint32_t v = sym::seq_voice + voice::kSize * i;
        g.w32(sym::seq_cur_voice, v);
        g.w8(v + voice::program, 0);
        g.w8(v + voice::bank, 0);
        const uint32_t file = g.u32(sym::audio_bank_files + 4 * g.u8(v + voice::bank));
        const uint32_t bank = g.u32(file + 4);
        const uint32_t instrument = g.u32(bank + 12 + 4 * g.u8(v + voice::program));
        const uint32_t sound = g.u32(instrument + 16);
        const uint32_t wave = g.u32(sound + 8);
        g.w32(v + voice::wave_table, wave);
        g.wf32(v + voice::sent_pitch, 1.0f);
        g.w16(v + voice::sent_volume, 0);
        g.w16(v + voice::sent_time, 0);
        g.w8(v + voice::sounding, 1);
        GuestCall c(rdram, ctx);
        c.a(0, s).a(1, handle).a(2, wave).a(3, f32_bits(1.0f)).a(4, 0).a(5, 64).a(6, 0).a(7, 0);
        c.call(sym::synth_start_voice_params);
    }
    call(rdram, ctx, sym::seq_stop_all);
    g.w32(sym::synth_effect_ref, call(rdram, ctx, sym::synth_get_effect_ref, s, 0, 0));
}

// Serves the request queue in posting order, one step of the sound list and
// the control requests.
void sound_request_consume(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; g.u8(sym::sound_request_count) != 0; i++) {
        const uint32_t word = g.u32(sym::sound_request_queue + 4 * i);
        g.w32(sym::seq_current_request, word);
        g.w8(sym::sound_request_count, g.u8(sym::sound_request_count) - 1);
        if ((word & 0xFFFF) >= 0x8000) {
            call(rdram, ctx, sym::seq_stop_sound);
        } else {
            audio_detail::play_by_id(rdram, ctx, word & 0xFFFF);
        }
    }
    call(rdram, ctx, sym::sound_list_step);
    for (uint32_t i = 0; g.u8(sym::sound_control_count) != 0; i++) {
        call(rdram, ctx, sym::sound_control_apply, i);
        g.w8(sym::sound_control_count, g.u8(sym::sound_control_count) - 1);
    }
}

// a0 = index of a control request: moves the slide target of every sound
// voice that plays its id.
void sound_control_apply(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t i = g.a0();
    const uint32_t e = sym::sound_control_queue + kControlEntrySize * i;
    const uint32_t id = g.u16(e);
    const uint32_t kind = g.u8(e + 4);
    const int32_t lo = g.s16(sym::sound_control_limits + 4 * kind);
    const int32_t hi = g.s16(sym::sound_control_limits + 4 * kind + 2);
    for (uint32_t k = 0; k < kSoundVoices; k++) {
        const uint32_t v = sym::seq_voice + voice::kSize * k;
        g.w32(sym::seq_cur_voice, v);
        if ((g.u32(v + voice::request) & 0x7FFF) != id) continue;
        int32_t value = static_cast<int32_t>(call(rdram, ctx, sym::sound_control_value, i, kind));
        if (value < lo) {
            value = lo;
        } else if (value > hi) {
            value = hi;
        }
        const uint32_t target = v + voice::slide_target + 2 * kind;
        if (g.s16(target) != value) g.w16(target, static_cast<uint32_t>(value));
    }
}

// a0 = index of a control request, a1 = its kind: v0 = the value for the
// voice at seq_cur_voice, scaled by the voice's control slot when it has one.
void sound_control_value(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t kind = g.a1();
    const int32_t value = g.s16(sym::sound_control_queue + kControlEntrySize * g.a0() + 2);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const int32_t scale = g.u8(v + voice::control_scale + kind);
    if (scale == 0) {
        g.ret(static_cast<uint32_t>(value));
        return;
    }
    const int32_t base = kind == 0 ? g.u8(v + voice::control_base) * 256 : g.u8(v + voice::control_base + kind);
    g.ret(static_cast<uint32_t>(value * scale / 10 + base));
}

// One step of the sound list: the head entry plays once its wait has run out.
void sound_list_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(sym::sound_list_hold) != 0 || g.u8(sym::sound_list_count) == 0) return;
    const uint32_t pos = g.u8(sym::sound_list_pos);
    const uint32_t e = sym::sound_list_entries + kSoundListEntrySize * pos;
    const uint32_t wait = g.u16(e + 2);
    if (wait != 0) {
        g.w16(e + 2, wait - 1);
        return;
    }
    const uint32_t id = g.u16(e);
    if (id != 0) {
        g.w32(sym::seq_current_request, id);
        call(rdram, ctx, sym::sound_effect_start, 0);
    }
    g.w8(sym::sound_list_count, g.u8(sym::sound_list_count) - 1);
    g.w8(sym::sound_list_pos, pos + 1 == kSoundListSize ? 0 : pos + 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(audio_client_register, 0x9C),
    QV_FN(audio_tick, 0x13C),
    QV_FN(audio_voices_setup, 0x17C),
    QV_FN(sound_control_value, 0x98),
    QV_FN(sound_control_apply, 0x11C),
    QV_FN(sound_request_consume, 0x134),
    QV_FN(sound_list_step, 0x120))
// clang-format on

}  // namespace game::boot
