// Stream flow: two nested counted loops with per-pass velocity and pitch
// offsets, a mark and its jump, a section played twice, the two waits, the
// end of a stream, and commands that skip their operands; the commands that
// act outside the voice: song slot switch points, control scaling, events
// posted for other sounds and random sound events.
#include "boot/audio/audio.h"
#include "boot/audio/stream.h"
#include "dirura/log.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace {

constexpr uint32_t kSilenceMicroseconds = 5000;
constexpr uint32_t kEventQueueSize = 8;
constexpr uint32_t kRandomEventListSize = 2;
constexpr uint32_t kVariantSize = 6;
constexpr uint32_t kVariantKindSize = 8 * kVariantSize;
// This sound draws no random events while it fades out.
constexpr uint32_t kQuietWhileFading = 467;

inline uint32_t read_ptr(const Guest& g) { return g.u32(sym::seq_read_ptr); }

inline void skip(const Guest& g, uint32_t n) { g.w32(sym::seq_read_ptr, read_ptr(g) + n); }

// Loop 1 and loop 2 differ only in their fields.
struct Loop {
    uint32_t count, start, velocity, pitch;
};
constexpr Loop kLoop1{voice::loop_count, voice::loop_start, voice::loop_velocity, voice::loop_pitch};
constexpr Loop kLoop2{voice::loop2_count, voice::loop2_start, voice::loop_velocity + 2, voice::loop_pitch + 2};

// A stream position is never 0 once set: the loop start and the mark of a
// record that was never given one are 0. Such a stream cannot go on; the
// voice ends and the fault goes to the main log.
bool position_set(uint8_t* rdram, MipsContext* ctx, const Guest& g, uint32_t position, const char* what) {
    if (position != 0) return true;
    log_printf("[audio] voice %u: %s at %08X; the voice ends\n", g.u8(sym::seq_voice_index), what, read_ptr(g) - 1);
    call(rdram, ctx, sym::seq_voice_end);
    return false;
}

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
    if (!position_set(rdram, ctx, g, g.u32(v + l.start), "loop end without its loop start")) return;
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
    const uint32_t mark = g.u32(g.u32(sym::seq_cur_voice) + voice::mark);
    if (position_set(rdram, ctx, g, mark, "jump to a mark never set")) g.w32(sym::seq_read_ptr, mark);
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
void seq_cmd_skip3(uint8_t* rdram, MipsContext* ctx) { skip(Guest(rdram, ctx), 3); }

// Switch point of song slot c (1-3): a pending song starts there, or with f
// set the slot's song stops.
void seq_cmd_channel_take(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t c = audio_detail::stream_byte(g);
    const uint32_t f = audio_detail::stream_byte(g);
    if (c == 0) return;
    const uint32_t pending = sym::sound_channel_pending + c - 1;
    const uint32_t song = g.u8(pending);
    if (song == 0) return;
    if (f != 0) {
        g.w8(sym::sound_channel_switch + c - 1, 0xF0 + c);
    } else {
        g.w8(sym::sound_channel_switch + c - 1, song);
        g.w8(pending, 0);
    }
}

// Scale and base of control slot i for the control requests aimed at the voice.
void seq_cmd_control_map(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t i = audio_detail::stream_byte(g);
    g.w8(v + voice::control_scale + i, audio_detail::stream_byte(g));
    g.w8(v + voice::control_base + i, audio_detail::stream_byte(g));
}

// Queues event {id of entry `index` of the event id table, kind, byte,
// value} for the request consumer; an id of 0 or a full queue posts nothing.
void seq_event_post(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t kind = g.a0() & 0xFF;
    const uint32_t index = g.a1() & 0xFF;
    const uint32_t byte = g.a2() & 0xFF;
    const uint32_t value = g.a3() & 0xFFFF;
    const uint32_t id = g.u16(sym::seq_event_ids + 2 * index);
    const uint32_t count = g.u8(sym::seq_event_count);
    if (id == 0 || count >= kEventQueueSize) return;
    const uint32_t e = sym::seq_events + kEventSize * count;
    g.w16(e + 0, id);
    g.w8(e + 2, kind);
    g.w8(e + 3, byte);
    g.w16(e + 4, value);
    g.w8(sym::seq_event_count, count + 1);
}

// Ramp events: index, steps and a signed target in whole units.
void seq_event_post_value(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t kind = g.a0();
    const uint32_t a = audio_detail::stream_byte(g);
    const uint32_t b = audio_detail::stream_byte(g);
    const int32_t value = static_cast<int8_t>(audio_detail::stream_byte(g));
    call(rdram, ctx, sym::seq_event_post, kind, a, b, static_cast<uint32_t>(value * 256));
}

void seq_cmd_event_kind0(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::seq_event_post, 0, audio_detail::stream_byte(g), 0, 0);
}

void seq_cmd_event_kind1(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = audio_detail::stream_byte(g);
    const uint32_t b = audio_detail::stream_byte(g);
    call(rdram, ctx, sym::seq_event_post, 1, a, b, 0);
}

void seq_cmd_event_kind2(uint8_t* rdram, MipsContext* ctx) { call(rdram, ctx, sym::seq_event_post_value, 2); }
void seq_cmd_event_kind3(uint8_t* rdram, MipsContext* ctx) { call(rdram, ctx, sym::seq_event_post_value, 3); }
void seq_cmd_event_kind4(uint8_t* rdram, MipsContext* ctx) { call(rdram, ctx, sym::seq_event_post_value, 4); }

// Draws a random sound event of kind k with a chance of about (c + 1) in
// 256; the same kind never gets the same variant twice in a row.
void seq_cmd_random_event(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t k = audio_detail::stream_byte(g);
    const uint32_t c = audio_detail::stream_byte(g);
    const uint32_t count = g.u8(sym::seq_random_event_count);
    if (count >= kRandomEventListSize) return;
    const uint32_t request = g.u32(v + voice::request);
    if ((request & 0x7FFF) == kQuietWhileFading && g.u8(v + voice::fade_level) != 0) return;
    const uint32_t q = (g.u16(sym::seq_random_pos) + 1) & 0xFFFF;
    g.w16(sym::seq_random_pos, q);
    const uint32_t x = g.u8(sym::seq_random_table + (q & 0x7F));
    const uint32_t y = g.u8(sym::seq_random_table + (((q & 0x7F) + 1) & 0x7F));
    const uint32_t r = (y + x * 256 + (q >> 7) + (g.u16(sym::driver_frame_count) >> 1)) & 0xFFFF;
    if ((r & 0xFF) < 255 - c) return;
    uint32_t variant = (r >> 8) & 7;
    if (g.u8(sym::seq_last_event_kind) == k && g.u8(sym::seq_last_event_variant) == variant) {
        variant = (variant + 1) & 7;
    }
    g.w8(sym::seq_last_event_kind, k);
    g.w8(sym::seq_last_event_variant, variant);
    const uint32_t e = sym::seq_random_events + kRandomEventSize * count;
    g.w16(e + 0, r);
    g.w32(e + 4, sym::seq_variant_table + kVariantKindSize * k + kVariantSize * variant);
    g.w16(e + 8, request >> 16);
    g.w8(sym::seq_random_event_count, count + 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(seq_cmd_channel_take, 0x74),
    QV_FN(seq_cmd_skip3, 0x18),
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
    QV_FN(seq_cmd_control_map, 0x5C),
    QV_FN(seq_cmd_random_event, 0x184),
    QV_FN(seq_cmd_event_kind0, 0x40),
    QV_FN(seq_cmd_event_kind1, 0x48),
    QV_FN(seq_cmd_event_kind2, 0x20),
    QV_FN(seq_cmd_event_kind3, 0x20),
    QV_FN(seq_cmd_event_kind4, 0x20),
    QV_FN(seq_event_post, 0x84),
    QV_FN(seq_event_post_value, 0x68),
    QV_FN(seq_voice_end, 0x80),
    QV_FN(seq_cmd_skip1, 0x18),
    QV_FN(seq_cmd_skip2, 0x18),
    QV_SHARED(func_800262DC_26EDC, 0x18, seq_cmd_skip3))
// clang-format on

}  // namespace game::boot
