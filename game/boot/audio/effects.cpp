// Sound-effect start with its voice choice by priority, and the random
// events and the fade, stop and ramp events that sequences post.
#include "boot/audio/audio.h"
#include "boot/audio/route.h"

#include <initializer_list>
#include "game/kit.h"

namespace game::boot {

using namespace audio;
namespace sr = audio::start_request;

namespace audio_detail {

inline uint32_t voice_at(uint32_t i) { return sym::seq_voice + voice::kSize * i; }
inline uint32_t voice_id(const Guest& g, uint32_t i) { return g.u32(voice_at(i) + voice::request) & 0x7FFF; }
inline uint32_t voice_priority(const Guest& g, uint32_t i) { return g.u8(voice_at(i) + voice::priority); }

// An offset drawn from the random value: halved until it is within the limit.
inline int32_t within(uint32_t o, int32_t limit) {
    while (static_cast<int32_t>(o) > limit) o >>= 1;
    return static_cast<int32_t>(o);
}

// The first of the candidate voices that already plays id, else the
// lowest-priority voice of the class.
inline uint32_t choose_voice(uint8_t* rdram, MipsContext* ctx, uint32_t id, std::initializer_list<uint32_t> candidates,
                             uint32_t voice_class) {
    Guest g(rdram, ctx);
    for (uint32_t v : candidates) {
        if (voice_id(g, v) == id) return v;
    }
    return call(rdram, ctx, sym::seq_pick_voice, voice_class) & 0xFF;
}

// The event being served: the entry whose index is the queue's count.
inline uint32_t served_event(const Guest& g) { return sym::seq_events + kEventSize * g.u8(sym::seq_event_count); }

}  // namespace audio_detail

// a0 = mode (0 clears the start request's slide offsets, 1 keeps them):
// starts the effect of seq_current_request on its fixed voice, the voice
// that already plays it or the lowest-priority voice of its class, unless
// its priority is below that voice's.
void sound_effect_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t mode = g.a0();
    const uint32_t id = g.u32(sym::seq_current_request) & 0x7FFF;
    if (id >= 1588) {
        call(rdram, ctx, sym::seq_start_effect);
        return;
    }
    if (id >= kListHoldFirst && id <= kListHoldLast) g.w8(sym::sound_list_hold, 2);
    const uint32_t d = g.u32(sym::audio_effect_groups + 4 * (id >> 8)) + 8 * (id & 0xFF);
    const uint32_t d0 = g.u8(d);
    const uint32_t d1 = g.u8(d + 1);
    const uint32_t priority = d0 & 0x1F;
    const uint32_t r = sym::seq_start_request;
    g.w8(r + sr::priority, priority);
    g.w8(r + sr::bank, d1 & 0x0F);
    uint32_t v = d1 >> 4;
    uint32_t count = 1;
    uint32_t streams = g.u32(d + 4);
    if (id < 768) {
        count = (d0 >> 5) + 1;
        if (count == 2) {
            if (v == 0) v = audio_detail::choose_voice(rdram, ctx, id, {14, 12, 10, 8, 6}, 2);
            if (v >= kVoices) return;
            if (priority < audio_detail::voice_priority(g, v)) return;
            if (v + 1 < kVoices && priority < audio_detail::voice_priority(g, v + 1)) return;
        }
        // A definition that runs past the last voice record starts only the
        // voices that exist.
        if (v >= kVoices) return;
        if (v + count > kVoices) count = kVoices - v;
    } else {
        if (v == 0) v = audio_detail::choose_voice(rdram, ctx, id, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1);
        if (v >= kVoices) return;
        if (priority < audio_detail::voice_priority(g, v)) return;
        g.w32(sym::seq_stream_list, streams);
        streams = sym::seq_stream_list;
    }
    g.w8(r + sr::count, count);
    g.w8(r + sr::first_voice, v);
    g.w32(r + sr::streams, streams);
    g.w8(r + sr::delay, 6);
    g.w8(r + sr::slot, 0);
    call(rdram, ctx, sym::seq_start_voices, mode);
}

// Starts the random events that sequences queued, last to first, each with
// pitch, volume and pan offsets drawn from its random value.
void sound_spawn_events(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    while (g.u8(sym::seq_random_event_count) != 0) {
        const uint32_t n = g.u8(sym::seq_random_event_count) - 1;
        g.w8(sym::seq_random_event_count, n);
        const uint32_t e = sym::seq_random_events + kRandomEventSize * n;
        const uint32_t value = g.u16(e);
        const uint32_t p = g.u32(e + 4);
        // A negative pitch limit would never be reached by halving: no offset.
        const int32_t pitch_limit = g.s8(p + 2) * 256;
        int32_t pitch = pitch_limit > 0 ? audio_detail::within(value >> 3, pitch_limit) : 0;
        const int32_t vol_limit = g.u8(p + 3);
        int32_t volume = vol_limit != 0 ? audio_detail::within((value >> 6) & 0xFF, vol_limit) : 0;
        const int32_t pan_limit = g.u8(p + 4);
        int32_t pan = pan_limit != 0 ? audio_detail::within((value >> 9) & 0x7F, pan_limit) : 0;
        if (value & 1) pitch = -pitch;
        if (value & 2) volume = -volume;
        if (value & 4) pan = -pan;
        const uint32_t slide = sym::seq_start_request + sr::slide_init;
        g.w16(slide, static_cast<uint32_t>(pitch));
        g.w16(slide + 2, static_cast<uint32_t>(volume));
        g.w16(slide + 4, static_cast<uint32_t>(pan));
        const uint32_t id = g.u16(p);
        g.w32(sym::seq_current_request, id + (g.u16(e + 8) << 16));
        if ((id & 0x7F00) != 0) call(rdram, ctx, sym::sound_effect_start, 1);
    }
}

// Serves the events that sequences posted, last to first: play, fade out or
// stop, or ramp the pitch, volume or pan of the voices of an id.
void func_800213DC_21FDC(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    while (g.u8(sym::seq_event_count) != 0) {
        const uint32_t n = g.u8(sym::seq_event_count) - 1;
        g.w8(sym::seq_event_count, n);
        const uint32_t e = sym::seq_events + kEventSize * n;
        const uint32_t id = g.u16(e);
        const uint32_t kind = g.u8(e + 2);
        if (kind == 0) {
            g.w32(sym::seq_current_request, id);
            audio_detail::play_by_id(rdram, ctx, id);
        } else if (kind == 1) {
            call(rdram, ctx, sym::sound_stop_by_id, id);
        } else if (kind <= 4) {
            call(rdram, ctx, sym::sound_ramp_by_id, kind - 2, id);
        }
    }
}

// a0 = id: fades out the voices of id over the served event's steps, or,
// with no steps, stops the main music or releases the effect's voices.
void sound_stop_by_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    const uint32_t steps = g.u8(audio_detail::served_event(g) + 3);
    if (steps != 0) {
        uint32_t step = (256 / steps) & 0xFF;
        if (step == 0) step = 1;
        for (uint32_t i = 0; i < kVoices; i++) {
            const uint32_t v = audio_detail::voice_at(i);
            g.w32(sym::seq_cur_voice, v);
            if (audio_detail::voice_id(g, i) != id) continue;
            g.w8(v + voice::fade_level, 255);
            g.w8(v + voice::fade_step, step);
        }
        return;
    }
    if (id < 256) {
        if (audio_detail::voice_id(g, 0) == id) call(rdram, ctx, sym::seq_stop_music);
        return;
    }
    for (uint32_t i = 0; i < kVoices; i++) {
        g.w32(sym::seq_cur_voice, audio_detail::voice_at(i));
        if (audio_detail::voice_id(g, i) == id) call(rdram, ctx, sym::seq_voice_release, i);
    }
}

// a0 = ramp (0 pitch, 1 volume, 2 pan), a1 = id: ramps the voices of id to
// the served event's target over its steps.
void sound_ramp_by_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t id = g.a1() & 0xFFFF;
    const uint32_t e = audio_detail::served_event(g);
    const uint32_t steps = g.u8(e + 3);
    const int32_t target = g.s16(e + 4);
    for (uint32_t i = 0; i < kSoundVoices; i++) {
        const uint32_t v = audio_detail::voice_at(i);
        g.w32(sym::seq_cur_voice, v);
        const int32_t value = g.s16(v + voice::ramp_value + 2 * r);
        if (audio_detail::voice_id(g, i) != id || value == target) continue;
        g.w16(v + voice::ramp_final + 2 * r, static_cast<uint32_t>(target));
        if (steps == 0) {
            // No steps to ramp over: the value is set at once.
            g.w16(v + voice::ramp_value + 2 * r, static_cast<uint32_t>(target));
            g.w16(v + voice::ramp_delta + 2 * r, 0);
            g.w8(v + voice::ramp_ticks + r, 0);
            continue;
        }
        g.w8(v + voice::ramp_ticks + r, steps);
        g.w16(v + voice::ramp_delta + 2 * r, static_cast<uint32_t>((target - value) / static_cast<int32_t>(steps)));
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(sound_spawn_events, 0x228),
    QV_FN(func_800213DC_21FDC, 0x13C),
    QV_FN(sound_stop_by_id, 0x30C),
    QV_FN(sound_ramp_by_id, 0x144),
    QV_FN(sound_effect_start, 0x2A8))
// clang-format on

}  // namespace game::boot
