// Instrument and envelope commands: the bank and program of a voice, the
// instrument's tuning, envelope times and pan from its parameter record, drum
// notes' instruments, and single envelope times changed while a note sounds.
#include "boot/audio/audio.h"
#include "boot/audio/stream.h"
#include "game/kit.h"

namespace game::boot {

using namespace audio;

namespace {

constexpr uint32_t kInstPanFixed = 0x8000;
constexpr uint32_t kInstRecordSize = 7;
constexpr uint32_t kDrumEntrySize = 8;
constexpr uint32_t kFirstDrumNote = 72;
constexpr uint32_t kSustainPhase = 2;
constexpr uint32_t kReleasePhase = 3;

// Envelope time entries; an index counts downward from its table's base.
inline uint32_t inst_attack_time(const Guest& g, int32_t i) { return g.u16(sym::seq_env_attack_times - 2 * i); }
inline uint32_t inst_decay_time(const Guest& g, int32_t i) { return g.u16(sym::seq_env_decay_times - 8 * i); }
inline uint32_t inst_release_time(const Guest& g, int32_t i) { return g.u16(sym::seq_env_release_times - 8 * i); }

// High nibble: decay time index; low nibble: the level lost, in fours.
inline void inst_set_decay(const Guest& g, uint32_t v, uint32_t d) {
    g.w16(v + voice::decay_time, inst_decay_time(g, static_cast<int32_t>(d >> 4)));
    g.w16(v + voice::decay_drop, (d & 0x0F) * 4);
}

inline void inst_apply_pan(uint8_t* rdram, MipsContext* ctx, const Guest& g) {
    call(rdram, ctx, sym::seq_voice_apply_pan, g.u8(sym::seq_voice_index));
}

}  // namespace

void seq_cmd_program(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t request_pan = g.u32(v + voice::request) & 0x7F0000;
    if (request_pan != 0) {
        uint32_t p = request_pan >> 8;
        if (p < 0x0A00) p = 0x0A00;
        if (p > 0x7500) p = 0x7500;
        g.w8(v + voice::pan_steps, 0);
        g.w16(v + voice::pan, p | kInstPanFixed);
    }
    const uint32_t program = audio_detail::stream_byte(g);
    g.w8(v + voice::program, program);
    const uint32_t bank = g.u8(v + voice::bank);
    const uint32_t record = bank < 2 ? g.u32(sym::seq_instrument_tables + 4 * bank) + kInstRecordSize * program
                                     : static_cast<uint32_t>(sym::seq_default_instrument);
    call(rdram, ctx, sym::seq_apply_instrument, record);
}

void seq_cmd_volume_program(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::seq_cmd_volume);
    call(rdram, ctx, sym::seq_cmd_program);
}

void seq_cmd_volume_program_pan(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::seq_cmd_volume);
    call(rdram, ctx, sym::seq_cmd_program);
    call(rdram, ctx, sym::seq_cmd_pan);
}

// The bank file's bank -> the program's instrument -> its first sound ->
// that sound's wave table.
void seq_apply_instrument(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t r = g.arg(0);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t file = g.u32(sym::audio_bank_files + 4 * g.u8(v + voice::bank));
    const uint32_t bank = g.u32(file + 4);
    const uint32_t instrument = g.u32(bank + 12 + 4 * g.u8(v + voice::program));
    const uint32_t sound = g.u32(instrument + 16);
    g.w32(v + voice::wave_table, g.u32(sound + 8));
    g.w16(v + voice::tune, static_cast<uint32_t>(g.s8(r) * 256 + g.s8(r + 1) * 4));
    g.w16(v + voice::attack_time, inst_attack_time(g, g.s8(r + 2)));
    inst_set_decay(g, v, g.u8(r + 3));
    const uint32_t sustain = g.u8(r + 4);
    g.w16(v + voice::sustain_time, sustain != 0 ? inst_attack_time(g, static_cast<int32_t>(sustain)) + 1 : 0);
    g.w16(v + voice::release_time, inst_release_time(g, g.s8(r + 5)));
    if (g.u16(v + voice::pan) < kInstPanFixed) {
        g.w16(v + voice::pan, static_cast<uint32_t>(g.s8(r + 6) * 256));
        g.w8(v + voice::pan_steps, 0);
    }
    inst_apply_pan(rdram, ctx, g);
}

void seq_drum_instrument(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t e = sym::seq_drum_table + kDrumEntrySize * (g.u8(v + voice::note) - kFirstDrumNote);
    g.w8(v + voice::program, g.u8(e));
    call(rdram, ctx, sym::seq_apply_instrument, e + 1);
}

void seq_cmd_attack_decay(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    g.w16(v + voice::attack_time, inst_attack_time(g, static_cast<int32_t>(audio_detail::stream_byte(g))));
    inst_set_decay(g, v, audio_detail::stream_byte(g));
}

// A sustain time given to a held sustain makes it fade out from now on; a
// time of 0 holds the level.
void seq_cmd_sustain_time(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t s = audio_detail::stream_byte(g);
    const bool sustaining = g.u8(v + voice::gate) == 0 && g.u8(v + voice::env_phase) == kSustainPhase;
    if (s != 0) {
        const uint32_t old = g.u16(v + voice::sustain_time);
        const uint32_t t = (inst_attack_time(g, static_cast<int32_t>(s)) + 1) & 0xFFFF;
        g.w16(v + voice::sustain_time, t);
        if (sustaining) {
            g.w16(v + voice::env_time, t);
            if (old == 0) g.w16(v + voice::env_level, 0);
        }
    } else {
        g.w16(v + voice::sustain_time, 0);
        if (sustaining) g.w16(v + voice::env_time, 0x7FFF);
    }
}

void seq_cmd_release_time(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.u32(sym::seq_cur_voice);
    const uint32_t t = inst_release_time(g, static_cast<int32_t>(audio_detail::stream_byte(g)));
    g.w16(v + voice::release_time, t);
    if (g.u8(v + voice::gate) == 0 && g.u8(v + voice::env_phase) == kReleasePhase) g.w16(v + voice::env_time, t);
}

void seq_cmd_bank(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(g.u32(sym::seq_cur_voice) + voice::bank, audio_detail::stream_byte(g));
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(seq_cmd_program, 0xD4),
    QV_FN(seq_apply_instrument, 0x16C),
    QV_FN(seq_drum_instrument, 0x48),
    QV_FN(seq_cmd_volume_program, 0x28),
    QV_FN(seq_cmd_volume_program_pan, 0x30),
    QV_FN(seq_cmd_attack_decay, 0x84),
    QV_FN(seq_cmd_sustain_time, 0xC0),
    QV_FN(seq_cmd_release_time, 0x70),
    QV_FN(seq_cmd_bank, 0x2C))
// clang-format on

}  // namespace game::boot
