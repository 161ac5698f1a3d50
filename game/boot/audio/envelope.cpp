// The volume of a voice: velocity, voice volume, envelope level, slide, ramp
// and fade, then the global fades, the duck and the stop list, sent with the
// time left of the envelope segment; and the envelope's four phases.
#include "boot/audio/audio.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace {

constexpr int32_t kFull = 0x7FFF;
constexpr int32_t kSaturate = 0x800000;
constexpr uint32_t kEnvFull = 256;
constexpr uint32_t kAttackStart = 32;
constexpr uint32_t kScaledTimeLimit = 512;

// Sounds that keep their volume through the full fade-out, and through the
// global fade.
constexpr uint32_t kFadeOutExempt[] = {286, 290, 293, 298, 531, 532};
constexpr uint32_t kFadeExempt[] = {260, 768};

template <size_t N>
bool listed(const uint32_t (&ids)[N], uint32_t id) {
    for (uint32_t e : ids) {
        if (e == id) return true;
    }
    return false;
}

// (factor + 256) x v in 8.8, saturating at full volume.
inline int32_t scale_saturating(int32_t factor, int32_t v) {
    const int32_t p = (factor + 256) * v;
    return p >= kSaturate ? kFull : p >> 8;
}

inline uint32_t scale_time(uint8_t* rdram, MipsContext* ctx, uint32_t t, uint32_t factor, int32_t kind) {
    return call(rdram, ctx, sym::seq_env_scale_time, t, factor, static_cast<uint32_t>(kind));
}

inline int32_t speed_kind(uint32_t speed) { return static_cast<int8_t>(4 - (speed >> 8)); }

inline void set_segment(const Guest& g, uint32_t v, uint32_t phase, uint32_t level, uint32_t time) {
    g.w8(v + voice::env_phase, phase);
    g.w16(v + voice::env_level, level);
    g.w16(v + voice::env_time, time);
}

}  // namespace

// Computes the current voice's volume and ramp time; sends them when either
// differs from the last request.
void seq_voice_apply_volume(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w8(v + voice::update_flags, g.u8(v + voice::update_flags) & ~voice::kUpdateVolume);

    const int32_t velocity =
        g.u8(v + voice::velocity) + g.s16(v + voice::loop_velocity) + g.s16(v + voice::loop_velocity + 2);
    const int32_t p = static_cast<int32_t>(static_cast<uint32_t>(velocity) * g.u16(v + voice::volume));
    int32_t vol = p >= kSaturate ? kFull : (p < 0 ? 0 : p >> 8);
    vol = (static_cast<int32_t>(g.u16(v + voice::env_level)) * vol) >> 8;
    const int32_t slide = g.s16(v + voice::slide_value + 2);
    if (slide != 0) vol = scale_saturating(slide, vol);
    const int32_t ramp = g.s16(v + voice::ramp_value + 2);
    if (ramp != 0) {
        const int32_t r = ramp / 64;
        vol = r < -255 ? 0 : scale_saturating(r, vol);
    }
    uint32_t t = g.u16(v + voice::env_time);

    const uint32_t fade = g.u8(v + voice::fade_level);
    if (fade != 0) {
        vol = (static_cast<int32_t>(fade) * vol) >> 8;
        t = scale_time(rdram, ctx, t, fade, 2);
    }
    const uint32_t request = g.u32(v + voice::request);
    const uint32_t id = request & 0x7FFF;
    const uint32_t fadeout = g.u16(sym::seq_fadeout_level);
    if (fadeout != 0 && !listed(kFadeOutExempt, id)) {
        vol = (vol * static_cast<int32_t>(fadeout)) >> 16;
        t = scale_time(rdram, ctx, t, fadeout >> 8, speed_kind(g.u16(sym::seq_fadeout_speed)));
    }
    if ((request & 0x7F00) == 0) {
        const uint32_t music_fadeout = g.u16(sym::seq_music_fadeout_level);
        if (music_fadeout != 0) {
            vol = (vol * static_cast<int32_t>(music_fadeout)) >> 16;
            t = scale_time(rdram, ctx, t, music_fadeout >> 8, speed_kind(g.u16(sym::seq_music_fadeout_speed)));
        }
        const uint32_t duck = g.u8(sym::seq_duck_level);
        if (duck != 0) {
            vol = (static_cast<int32_t>(duck) * vol) >> 8;
            if (g.s8(sym::seq_duck_step) < 0) t = scale_time(rdram, ctx, t, duck, 2);
        }
    }
    const uint32_t global = g.u8(sym::seq_fade_level);
    if (global != 0 && !listed(kFadeExempt, id)) {
        vol = (static_cast<int32_t>(global) * vol) >> 8;
        if (g.s8(sym::seq_fade_step) < 0) t = scale_time(rdram, ctx, t, global, 1);
    }
    if (id == g.u16(sym::seq_stop_list_ids)) {
        const uint32_t level = g.u16(sym::seq_stop_list + 2);
        vol = (vol * static_cast<int32_t>(level)) >> 16;
        t = scale_time(rdram, ctx, t, level & 0xFF, speed_kind(g.u16(sym::seq_stop_list)));
    }

    const int16_t sent = static_cast<int16_t>(vol);
    const uint16_t time = static_cast<uint16_t>(t);
    if (sent == g.s16(v + voice::sent_volume) && time == g.u16(v + voice::sent_time)) return;
    g.w16(v + voice::sent_volume, static_cast<uint16_t>(sent));
    g.w16(v + voice::sent_time, time);
    call(rdram, ctx, sym::synth_set_voice_volume, g.u32(sym::synth_pointer),
         sym::synth_voice_handles + 28 * g.u8(sym::seq_voice_index), static_cast<uint32_t>(static_cast<int32_t>(sent)),
         static_cast<uint32_t>(time) * kDriverFrameMicroseconds);
}

// a0 = time, a1 = factor, a2 = kind: the ramp time to send while a level
// falls; attack and decay keep their own time.
void seq_env_scale_time(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t t = g.a0();
    const uint32_t factor = g.a1() & 0xFF;
    int32_t kind = static_cast<int8_t>(g.a2() & 0xFF);
    if (g.u8(g.u32(sym::seq_cur_voice) + voice::env_phase) < 2) {
        g.ret(t);
        return;
    }
    if (t < kScaledTimeLimit) {
        g.ret((factor * t) >> 8);
        return;
    }
    if (kind < 1) kind = 1;
    g.ret(static_cast<uint32_t>(kind) * factor * 2);
}

// At every new note: the attack from 32/256, else full level and the decay.
void seq_env_note_on(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w16(v + voice::env_time, 0);
    const uint32_t attack = g.u16(v + voice::attack_time);
    if (attack != 0) {
        g.w16(v + voice::env_level, kAttackStart);
        call(rdram, ctx, sym::seq_voice_apply_volume);
        set_segment(g, v, 0, kEnvFull, attack);
        call(rdram, ctx, sym::seq_voice_apply_volume);
        return;
    }
    g.w16(v + voice::env_level, kEnvFull);
    call(rdram, ctx, sym::seq_voice_apply_volume);
    call(rdram, ctx, sym::seq_env_decay);
}

void seq_env_decay(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t drop = g.u16(v + voice::decay_drop);
    if (drop == 0) {
        call(rdram, ctx, sym::seq_env_sustain);
        return;
    }
    set_segment(g, v, 1, g.u16(v + voice::env_level) - drop, g.u16(v + voice::decay_time));
    call(rdram, ctx, sym::seq_voice_apply_volume);
}

// The sustain fades to silence over its time, or holds when it has none.
void seq_env_sustain(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w8(v + voice::env_phase, 2);
    const uint32_t time = g.u16(v + voice::sustain_time);
    if (time == 0) return;
    set_segment(g, v, 2, 0, time);
    call(rdram, ctx, sym::seq_voice_apply_volume);
}

void seq_env_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    set_segment(g, v, 3, 0, g.u16(v + voice::release_time));
    call(rdram, ctx, sym::seq_voice_apply_volume);
}

// The last tick of a gated note: silent within one frame, stopped on the next.
void seq_env_cut(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w8(v + voice::stopping, 1);
    set_segment(g, v, 3, 0, 1);
    call(rdram, ctx, sym::seq_voice_apply_volume);
}

// Once per frame while a segment runs: attack leads to decay, decay to sustain.
void seq_env_tick(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t time = (g.u16(v + voice::env_time) - 1) & 0xFFFF;
    g.w16(v + voice::env_time, time);
    const uint32_t sent = g.u16(v + voice::sent_time);
    if (sent != 0) g.w16(v + voice::sent_time, sent - 1);
    if (time != 0) return;
    const uint32_t phase = g.u8(v + voice::env_phase);
    if (phase == 0) {
        call(rdram, ctx, sym::seq_env_decay);
    } else if (phase == 1) {
        call(rdram, ctx, sym::seq_env_sustain);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(seq_voice_apply_volume, 0x410),
    QV_FN(seq_env_scale_time, 0x6C),
    QV_FN(seq_env_note_on, 0x8C),
    QV_FN(seq_env_decay, 0x6C),
    QV_FN(seq_env_sustain, 0x50),
    QV_FN(seq_env_release, 0x44),
    QV_FN(seq_env_cut, 0x4C),
    QV_FN(seq_env_tick, 0x98))
// clang-format on

}  // namespace game::boot
