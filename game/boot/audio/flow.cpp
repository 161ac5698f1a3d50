// Stream flow: two nested counted loops with per-pass velocity and pitch
// offsets, a mark and its jump, a section played twice, the two waits, the
// end of a stream, and commands that skip their operands.
#include "boot/audio/audio.h"
#include "boot/audio/stream.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace {

constexpr uint32_t kSilenceMicroseconds = 5000;

inline uint32_t read_ptr(const Guest& g) { return g.u32(sym::seq_read_ptr); }

inline void skip(const Guest& g, uint32_t n) { g.w32(sym::seq_read_ptr, read_ptr(g) + n); }

// Loop 1 and loop 2 differ only in their fields.
struct Loop {
    uint32_t count, start, velocity, pitch;
};
constexpr Loop kLoop1{voice::loop_count, voice::loop_start, voice::loop_velocity, voice::loop_pitch};
constexpr Loop kLoop2{voice::loop2_count, voice::loop2_start, voice::loop_velocity + 2, voice::loop_pitch + 2};

void loop_start(uint8_t* rdram, MipsContext* ctx, const Loop& l) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w8(v + l.count, 0);
    g.w32(v + l.start, read_ptr(g));
    g.w16(v + l.velocity, 0);
    g.w16(v + l.pitch, 0);
}

// n passes in all (0: for ever); each repeat adds the two offsets.
void loop_end(uint8_t* rdram, MipsContext* ctx, const Loop& l) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t n = audio_detail::stream_byte(g);
    const uint32_t count = (g.u8(v + l.count) + 1) & 0xFF;
    g.w8(v + l.count, count);
    if (n != 0 && count == n) {
        g.w16(v + l.velocity, 0);
        g.w16(v + l.pitch, 0);
        skip(g, 2);
        return;
    }
    const int32_t velocity = static_cast<int8_t>(audio_detail::stream_byte(g));
    const int32_t pitch = static_cast<int8_t>(audio_detail::stream_byte(g));
    g.w16(v + l.velocity, static_cast<uint32_t>(g.s16(v + l.velocity) + velocity));
    g.w16(v + l.pitch, static_cast<uint32_t>(g.s16(v + l.pitch) + pitch * 8));
    g.w32(sym::seq_read_ptr, g.u32(v + l.start));
}

// A sounding note fades to silence within one frame and stops on the next.
void silence(uint8_t* rdram, MipsContext* ctx, const Guest& g, uint32_t v) {
    if (g.u8(v + voice::sounding) == 0) return;
    g.w8(v + voice::stopping, 1);
    call(rdram, ctx, sym::synth_set_voice_volume, g.u32(sym::synth_pointer),
         sym::synth_voice_handles + 28 * g.u8(sym::seq_voice_index), 0, kSilenceMicroseconds);
}

}  // namespace

void seq_cmd_loop_start(uint8_t* rdram, MipsContext* ctx) { loop_start(rdram, ctx, kLoop1); }
void seq_cmd_loop_end(uint8_t* rdram, MipsContext* ctx) { loop_end(rdram, ctx, kLoop1); }
void seq_cmd_loop2_start(uint8_t* rdram, MipsContext* ctx) { loop_start(rdram, ctx, kLoop2); }
void seq_cmd_loop2_end(uint8_t* rdram, MipsContext* ctx) { loop_end(rdram, ctx, kLoop2); }

void seq_cmd_mark(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(g.u32(sym::seq_cur_voice) + voice::mark, read_ptr(g));
}

void seq_cmd_jump_mark(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::seq_read_ptr, g.u32(g.u32(sym::seq_cur_voice) + voice::mark));
}

void seq_cmd_section_mark(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w8(v + voice::section_state, 0);
    g.w32(v + voice::section_start, read_ptr(g));
}

// Mark, A, repeat, B, repeat, C plays A, B, A, C.
void seq_cmd_section_repeat(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    switch (g.u8(v + voice::section_state)) {
        case 0: g.w8(v + voice::section_state, 1); break;
        case 1:
            g.w8(v + voice::section_state, 2);
            g.w32(v + voice::section_return, read_ptr(g));
            g.w32(sym::seq_read_ptr, g.u32(v + voice::section_start));
            break;
        case 2:
            g.w8(v + voice::section_state, 1);
            g.w32(sym::seq_read_ptr, g.u32(v + voice::section_return));
            break;
        default: break;
    }
}

void seq_cmd_music_state_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(sym::seq_voice_index) == 15) g.w8(sym::sound_list_hold, 0);
}

// Silence for n ticks.
void seq_cmd_rest(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    silence(rdram, ctx, g, v);
    g.w8(v + voice::wait, audio_detail::stream_byte(g));
    g.w8(v + voice::gate, 1);
}

// The sounding note goes on for n ticks with gate g.
void seq_cmd_hold(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t n = audio_detail::stream_byte(g);
    const uint32_t gate = audio_detail::stream_byte(g);
    g.w8(v + voice::wait, n);
    g.w8(v + voice::gate, gate);
    if (g.u8(sym::seq_voice_index) >= kSoundVoices) return;
    uint32_t ticks = 0;
    if (gate != 0) {
        ticks = (n * gate) >> 7;
        if (ticks == 0) ticks = 1;
    }
    g.w8(v + voice::gate_ticks, ticks);
    g.w8(v + voice::update_flags, g.u8(v + voice::update_flags) | voice::kUpdateVolume);
    if (g.u16(v + voice::env_time) != 0) call(rdram, ctx, sym::seq_env_tick);
    if ((g.u8(v + voice::update_flags) & voice::kUpdateVolume) != 0) call(rdram, ctx, sym::seq_voice_apply_volume);
}

// Frees the voice; a sounding note is faded and stopped.
void seq_voice_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    silence(rdram, ctx, g, v);
    g.w32(v + voice::request, 0);
    g.w8(v + voice::priority, 0);
}

void seq_cmd_skip1(uint8_t* rdram, MipsContext* ctx) { skip(Guest(rdram, ctx), 1); }
void seq_cmd_skip2(uint8_t* rdram, MipsContext* ctx) { skip(Guest(rdram, ctx), 2); }

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(seq_cmd_loop_start, 0x38),
    QV_FN(seq_cmd_loop_end, 0xC0),
    QV_FN(seq_cmd_loop2_start, 0x38),
    QV_FN(seq_cmd_loop2_end, 0xC0),
    QV_FN(seq_cmd_mark, 0x18),
    QV_FN(seq_cmd_jump_mark, 0x18),
    QV_FN(seq_cmd_section_mark, 0x24),
    QV_FN(seq_cmd_section_repeat, 0x8C),
    QV_FN(seq_cmd_music_state_clear, 0x20),
    QV_FN(seq_cmd_rest, 0x9C),
    QV_FN(seq_cmd_hold, 0x100),
    QV_FN(seq_voice_end, 0x80),
    QV_FN(seq_cmd_skip1, 0x18),
    QV_FN(seq_cmd_skip2, 0x18))
// clang-format on

}  // namespace game::boot
