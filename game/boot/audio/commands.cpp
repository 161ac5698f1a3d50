// Stream commands for tempo, volume and pan, at once or as ramps over
// sequencer ticks, with the per-tick ramp steps; the voice's effect send and
// two parameters of the synthesizer's effect.
#include "boot/audio/audio.h"
#include "boot/audio/stream.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace {

constexpr int32_t kTempoMin = 0x0100;
constexpr int32_t kTop = 0xFF00;
constexpr uint32_t kPanFixed = 0x8000;
constexpr int32_t kPanTop = 0x7F00;
constexpr uint32_t kFxParamA = 3;
constexpr uint32_t kFxParamB = 4;

// Per-tick delta from `current` to target x 256 over n ticks. A count of 0
// is reported as the guest's zero-divide break; the ramp then never steps,
// so its delta is stored as 0.
inline uint32_t ramp_delta(uint32_t routine, uint32_t target, int32_t current, uint32_t n) {
    if (n == 0) {
        do_break(routine);
        return 0;
    }
    return static_cast<uint32_t>((static_cast<int32_t>(target * 256) - current) / static_cast<int32_t>(n));
}

inline int32_t clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

inline void apply_pan(uint8_t* rdram, MipsContext* ctx, const Guest& g) {
    call(rdram, ctx, sym::seq_voice_apply_pan, g.u8(sym::seq_voice_index));
}

inline void send_fx(uint8_t* rdram, MipsContext* ctx, const Guest& g, uint32_t send) {
    call(rdram, ctx, sym::synth_set_voice_fx_send, g.u32(sym::synth_pointer),
         sym::synth_voice_handles + 28 * g.u8(sym::seq_voice_index), send);
}

}  // namespace

void seq_cmd_tempo(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w16(v + voice::tempo, audio_detail::stream_byte(g) << 8);
    g.w8(v + voice::tempo_steps, 0);
}

namespace {

// A ramp's fields: the step count, the target and the per-tick delta.
struct Ramp {
    uint32_t value, steps, target, delta;
    int32_t low, high;
};
constexpr Ramp kTempoRamp{voice::tempo, voice::tempo_steps, voice::tempo_target, voice::tempo_delta, kTempoMin, kTop};
constexpr Ramp kVolumeRamp{voice::volume, voice::volume_steps, voice::volume_target, voice::volume_delta, 0, kTop};

// Operands n, target: the ramp from the value to target x 256 in n ticks.
void ramp_command(uint8_t* rdram, MipsContext* ctx, const Ramp& r, uint32_t routine) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t n = audio_detail::stream_byte(g);
    const uint32_t target = audio_detail::stream_byte(g);
    g.w8(v + r.steps, n);
    g.w8(v + r.target, target);
    g.w16(v + r.delta, ramp_delta(routine, target, g.u16(v + r.value), n));
}

// One tick: the value moves by the delta within its bounds, and lands on the
// target on the last tick.
void ramp_step(uint8_t* rdram, MipsContext* ctx, const Ramp& r) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t steps = g.u8(v + r.steps) - 1;
    g.w8(v + r.steps, steps);
    if (steps != 0) {
        g.w16(v + r.value, clamp(g.u16(v + r.value) + g.s16(v + r.delta), r.low, r.high));
    } else {
        g.w16(v + r.value, g.u8(v + r.target) << 8);
    }
}

}  // namespace

void seq_cmd_tempo_ramp(uint8_t* rdram, MipsContext* ctx) {
    ramp_command(rdram, ctx, kTempoRamp, sym::seq_cmd_tempo_ramp);
}

void seq_tempo_ramp_step(uint8_t* rdram, MipsContext* ctx) { ramp_step(rdram, ctx, kTempoRamp); }

// The request's volume scale, when it has one, replaces the 256 of the step.
void seq_cmd_volume(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t level = audio_detail::stream_byte(g);
    const uint32_t scale = g.u32(v + voice::request) >> 24;
    g.w16(v + voice::volume, scale != 0 ? scale * level : level << 8);
    g.w8(v + voice::volume_steps, 0);
}

void seq_cmd_volume_ramp(uint8_t* rdram, MipsContext* ctx) {
    ramp_command(rdram, ctx, kVolumeRamp, sym::seq_cmd_volume_ramp);
}

void seq_volume_ramp_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w8(v + voice::update_flags, g.u8(v + voice::update_flags) | voice::kUpdateVolume);
    ramp_step(rdram, ctx, kVolumeRamp);
}

void seq_cmd_pan(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w8(v + voice::pan_steps, 0);
    g.w16(v + voice::pan, audio_detail::stream_byte(g) << 8);
    apply_pan(rdram, ctx, g);
}

// A drum note with its own, unfixed pan keeps the running delta.
void seq_cmd_pan_ramp(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t n = audio_detail::stream_byte(g);
    const uint32_t target = audio_detail::stream_byte(g);
    g.w8(v + voice::pan_steps, n);
    g.w8(v + voice::pan_target, target);
    const uint32_t pan = g.u16(v + voice::pan);
    if (pan < kPanFixed && (g.u8(v + voice::update_flags) & voice::kDrumNote) != 0) return;
    g.w16(v + voice::pan_delta, ramp_delta(sym::seq_cmd_pan_ramp, target, pan & 0x7FFF, n));
}

void seq_pan_ramp_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t pan = g.u16(v + voice::pan);
    const uint32_t steps = g.u8(v + voice::pan_steps) - 1;
    g.w8(v + voice::pan_steps, steps);
    int32_t p;
    if (steps != 0) {
        p = static_cast<int32_t>(pan & 0x7FFF) + g.s16(v + voice::pan_delta);
        if (p < 0) p = 0;
        if (p >= static_cast<int32_t>(kPanFixed)) p = kPanTop;
    } else {
        p = static_cast<int32_t>(g.u8(v + voice::pan_target)) << 8;
    }
    g.w16(v + voice::pan, static_cast<uint32_t>(p) | (pan & kPanFixed));
    apply_pan(rdram, ctx, g);
}

// The effect send from the stream plus the mix offset of music or effects.
void seq_cmd_effect_send(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t s = audio_detail::stream_byte(g);
    const bool effect = (g.u32(v + voice::request) & 0x7F00) != 0;
    uint32_t m = (g.u8(sym::seq_effect_mix + (effect ? 1 : 0)) + s) & 0xFF;
    if ((m & 0x80) != 0) m = 127;
    if (g.u8(v + voice::fx_send) == m) return;
    g.w8(v + voice::fx_send, m);
    if (g.u8(sym::seq_voice_index) < kSoundVoices) send_fx(rdram, ctx, g, m);
}

// Two parameters of the synthesizer's effect, the voice's send muted meanwhile;
// an operand of 0 gives the parameter's default.
void seq_cmd_effect_params(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const bool synth_voice = g.u8(sym::seq_voice_index) < kSoundVoices;
    const uint32_t send = g.u8(v + voice::fx_send);
    if (send != 0 && synth_voice) send_fx(rdram, ctx, g, 0);
    GuestFrame frame(ctx, 8);
    const uint32_t value = frame.addr();
    const uint32_t a = audio_detail::stream_byte(g);
    g.w32(value, a != 0 ? a * 40 : g.u32(sym::audio_effect_params + 12));
    call(rdram, ctx, sym::synth_set_fx_param, g.u32(sym::synth_pointer), g.u32(sym::synth_effect_ref), kFxParamA,
         value);
    const uint32_t b = audio_detail::stream_byte(g);
    g.w32(value, b != 0 ? b * 128 : g.u32(sym::audio_effect_params + 16));
    call(rdram, ctx, sym::synth_set_fx_param, g.u32(sym::synth_pointer), g.u32(sym::synth_effect_ref), kFxParamB,
         value);
    if (send != 0 && synth_voice) send_fx(rdram, ctx, g, send);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(seq_cmd_tempo, 0x3C),
    QV_FN(seq_cmd_tempo_ramp, 0x9C),
    QV_FN(seq_tempo_ramp_step, 0x78),
    QV_FN(seq_cmd_volume, 0x5C),
    QV_FN(seq_cmd_volume_ramp, 0x9C),
    QV_FN(seq_volume_ramp_step, 0x80),
    QV_FN(seq_cmd_effect_params, 0x138),
    QV_FN(seq_cmd_pan, 0x58),
    QV_FN(seq_cmd_pan_ramp, 0xBC),
    QV_FN(seq_pan_ramp_step, 0xAC),
    QV_FN(seq_cmd_effect_send, 0xB8))
// clang-format on

}  // namespace game::boot
