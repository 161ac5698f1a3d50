// The console's audio synthesizer as the driver uses it: the audio heap, the
// sound-bank files, voices with queued changes, the clients called back at
// fixed intervals of synthesized time, and the audio command list of each
// frame, which the audio microcode turns into stereo samples.
#include "boot/audio/audio.h"
#include "game/kit.h"

#include <algorithm>
#include <cmath>

namespace game::boot {

namespace synth_detail {

// The synthesizer's globals.
namespace globals {
inline constexpr uint32_t clients = 0x00;
inline constexpr uint32_t fetch = 0x04;
inline constexpr uint32_t fetch_state = 0x08;
inline constexpr uint32_t rate = 0x0C;
inline constexpr uint32_t voice_count = 0x10;
inline constexpr uint32_t voices = 0x14;
inline constexpr uint32_t updates = 0x18;
inline constexpr uint32_t update_count = 0x1C;
inline constexpr uint32_t max_updates = 0x20;
inline constexpr uint32_t next_voice = 0x24;
}  // namespace globals

// A physical voice, with the state records of its commands.
namespace pvoice {
inline constexpr uint32_t kSize = 208;
inline constexpr uint32_t wave = 0;  // u32 wave table; 0: idle
inline constexpr uint32_t flags = 4;
inline constexpr uint32_t pos = 8;      // samples consumed
inline constexpr uint32_t frames = 12;  // ADPCM frames decoded
inline constexpr uint32_t frac = 16;    // resampler position fraction
inline constexpr uint32_t pitch = 20;   // f32
inline constexpr uint32_t volume = 24;  // s32
inline constexpr uint32_t target = 28;  // s32
inline constexpr uint32_t ramp = 32;    // samples left of the volume ramp
inline constexpr uint32_t pan = 36;     // u8
inline constexpr uint32_t fx = 37;      // u8
inline constexpr uint32_t delay = 40;   // samples before the start
inline constexpr uint32_t loops = 44;   // s32 repeats of the loop left; -1: for ever
inline constexpr uint32_t unused = 48;  // ADPCM: decoded samples not yet consumed
inline constexpr uint32_t adpcm_state = 64;
inline constexpr uint32_t resample_state = 96;
inline constexpr uint32_t env_state = 128;
inline constexpr uint32_t kPlaying = 1;
inline constexpr uint32_t kFresh = 2;
}  // namespace pvoice

// The handle a caller keeps for a voice (28 bytes).
namespace handle {
inline constexpr uint32_t priority = 0;
inline constexpr uint32_t bus = 2;
inline constexpr uint32_t voice = 8;
}  // namespace handle

// Queued changes.
namespace update {
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kind = 0;
inline constexpr uint32_t voice = 4;
inline constexpr uint32_t a = 8;
inline constexpr uint32_t b = 12;
inline constexpr uint32_t c = 16;
inline constexpr uint32_t d = 20;
enum Kind : uint32_t { kStartParams = 1, kStart, kStop, kPitch, kVolume, kPan, kFxSend };
}  // namespace update

// Wave tables as the bank files hold them.
namespace wave {
inline constexpr uint32_t base = 0;
inline constexpr uint32_t len = 4;
inline constexpr uint32_t type = 8;  // 0 ADPCM, 1 16-bit samples
inline constexpr uint32_t flags = 9;
inline constexpr uint32_t loop = 12;
inline constexpr uint32_t book = 16;
inline constexpr uint32_t kAdpcm = 0;
inline constexpr uint32_t kRaw16 = 1;
}  // namespace wave

// A wave's loop record (8-byte aligned in its bank file). Start and end are
// sample positions; an ADPCM sound loops on whole 16-sample frames, and its
// decoder restarts from the 16 samples that precede the loop start.
namespace loop {
inline constexpr uint32_t start = 0;
inline constexpr uint32_t end = 4;
inline constexpr uint32_t count = 8;  // s32 repeats; -1: for ever
inline constexpr uint32_t state = 16;
}  // namespace loop

inline constexpr uint32_t kBankRevision = 0x4231;
inline constexpr uint32_t kVoiceUpdates = 0;

// Samples per command chunk, and the sample buffers of a chunk (offsets from
// the start of the microcode's buffer area).
inline constexpr uint32_t kChunk = 128;
inline constexpr uint32_t kDryLeft = 0x000;
inline constexpr uint32_t kDryRight = 0x100;
inline constexpr uint32_t kWetLeft = 0x200;
inline constexpr uint32_t kWetRight = 0x300;
inline constexpr uint32_t kInput = 0x410;  // loaded samples or ADPCM frames
inline constexpr uint32_t kDecoded = 0x4C0;
inline constexpr uint32_t kResampled = 0x700;
inline constexpr uint32_t kOutput = 0x410;  // interleaved, after the voices
inline constexpr uint32_t kSpare = 0x800;   // a loop's next pass, before it joins the rest

enum Command : uint32_t {
    kAdpcmDecode = 0x01,
    kClear = 0x02,
    kEnvMixer = 0x03,
    kLoad = 0x04,
    kResample = 0x05,
    kSave = 0x06,
    kSegment = 0x07,
    kSetBuffers = 0x08,
    kSetVolume = 0x09,
    kMove = 0x0A,
    kLoadBook = 0x0B,
    kInterleave = 0x0D,
    kSetLoop = 0x0F,
};

inline uint32_t phys(uint32_t a) { return a & 0x1FFFFFFF; }

inline uint32_t to_samples(const Guest& g, uint32_t synth, uint32_t us) {
    return static_cast<uint32_t>((uint64_t{us} * g.u32(synth + globals::rate) + 500000) / 1000000);
}

// Appends commands to a list in guest memory.
struct ListWriter {
    const Guest& g;
    uint32_t at;
    uint32_t count = 0;
    void cmd(uint32_t number, uint32_t flags, uint32_t low, uint32_t w1) {
        g.w32(at, number << 24 | (flags & 0xFF) << 16 | (low & 0xFFFF));
        g.w32(at + 4, w1);
        at += 8;
        count++;
    }
    void buffers(uint32_t in, uint32_t out, uint32_t bytes) { cmd(kSetBuffers, 0, in, out << 16 | (bytes & 0xFFFF)); }
};

// Queues a change of a handle's voice; nothing without a voice or a free record.
inline void queue_update(const Guest& g, uint32_t synth, uint32_t h, uint32_t kind, uint32_t a = 0, uint32_t b = 0,
                         uint32_t c = 0, uint32_t d = 0) {
    const uint32_t voice = g.u32(h + handle::voice);
    const uint32_t n = g.u32(synth + globals::update_count);
    if (voice == 0 || n >= g.u32(synth + globals::max_updates)) return;
    const uint32_t u = g.u32(synth + globals::updates) + update::kSize * n;
    g.w32(u + update::kind, kind);
    g.w32(u + update::voice, voice);
    g.w32(u + update::a, a);
    g.w32(u + update::b, b);
    g.w32(u + update::c, c);
    g.w32(u + update::d, d);
    g.w32(synth + globals::update_count, n + 1);
}

inline void start_voice(const Guest& g, uint32_t v, uint32_t table) {
    g.w32(v + pvoice::wave, table);
    g.w32(v + pvoice::flags, pvoice::kPlaying | pvoice::kFresh);
    g.w32(v + pvoice::pos, 0);
    g.w32(v + pvoice::frames, 0);
    g.w32(v + pvoice::frac, 0);
    g.w32(v + pvoice::unused, 0);
    const uint32_t lp = g.u32(table + wave::loop);
    g.w32(v + pvoice::loops, lp != 0 && g.u32(lp + loop::end) > g.u32(lp + loop::start) ? g.u32(lp + loop::count) : 0);
}

// Where the current pass through a wave stops, in `unit` samples: the loop
// end while repeats are left, else the end of the data.
inline uint32_t pass_end(const Guest& g, uint32_t v, uint32_t table, uint32_t unit, uint32_t data_end) {
    const uint32_t lp = g.u32(table + wave::loop);
    return g.s32(v + pvoice::loops) != 0 ? g.u32(lp + loop::end) / unit : data_end;
}

// Goes back to the loop start once the pass has reached its end; false when
// the wave does not loop (any more).
inline bool wrap(const Guest& g, uint32_t v, uint32_t table, uint32_t unit, uint32_t& at) {
    const int32_t loops = g.s32(v + pvoice::loops);
    const uint32_t lp = g.u32(table + wave::loop);
    if (loops == 0 || at < g.u32(lp + loop::end) / unit) return false;
    at = g.u32(lp + loop::start) / unit;
    if (loops > 0) g.w32(v + pvoice::loops, static_cast<uint32_t>(loops - 1));
    return true;
}

// Applies the changes queued since the last frame, in order.
inline void apply_updates(const Guest& g, uint32_t synth) {
    const uint32_t n = g.u32(synth + globals::update_count);
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t u = g.u32(synth + globals::updates) + update::kSize * i;
        const uint32_t v = g.u32(u + update::voice);
        const uint32_t a = g.u32(u + update::a);
        switch (g.u32(u + update::kind)) {
            case update::kStartParams:
                start_voice(g, v, a);
                g.w32(v + pvoice::pitch, g.u32(u + update::b));
                g.w32(v + pvoice::volume, g.u32(u + update::c) & 0xFFFF);
                g.w32(v + pvoice::target, g.u32(u + update::c) & 0xFFFF);
                g.w32(v + pvoice::ramp, 0);
                g.w8(v + pvoice::pan, g.u32(u + update::c) >> 16);
                g.w8(v + pvoice::fx, g.u32(u + update::c) >> 24);
                g.w32(v + pvoice::delay, to_samples(g, synth, g.u32(u + update::d)));
                break;
            case update::kStart:
                start_voice(g, v, a);
                g.w32(v + pvoice::delay, 0);
                break;
            case update::kStop: g.w32(v + pvoice::flags, 0); break;
            case update::kPitch: g.w32(v + pvoice::pitch, a); break;
            case update::kVolume:
                g.w32(v + pvoice::target, a);
                g.w32(v + pvoice::ramp, to_samples(g, synth, g.u32(u + update::b)));
                if (g.u32(v + pvoice::ramp) == 0) g.w32(v + pvoice::volume, a);
                break;
            case update::kPan: g.w8(v + pvoice::pan, a); break;
            case update::kFxSend: g.w8(v + pvoice::fx, a); break;
            default: break;
        }
    }
    g.w32(synth + globals::update_count, 0);
}

// Calls every client whose time falls in the next `samples` samples.
inline void run_clients(uint8_t* rdram, MipsContext* ctx, uint32_t synth, uint32_t samples) {
    Guest g(rdram, ctx);
    for (uint32_t c = g.u32(synth + globals::clients); c != 0; c = g.u32(c + audio::client::next)) {
        uint32_t left = g.u32(c + audio::client::samples_left);
        while (left < samples) {
            GuestCall call(rdram, ctx);
            const uint32_t us = call.a(0, c).call(g.u32(c + audio::client::handler)).v0();
            g.w32(c + audio::client::time, us);
            const uint32_t step = to_samples(g, synth, us);
            left += step != 0 ? step : samples;  // a handler asking for no time runs once a frame
        }
        g.w32(c + audio::client::samples_left, left - samples);
    }
}

// The fetch routine's answer for cartridge bytes: their physical address.
inline uint32_t fetch(uint8_t* rdram, MipsContext* ctx, uint32_t synth, uint32_t rom, uint32_t length) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    return c.a(0, rom).a(1, length).a(2, g.u32(synth + globals::fetch_state)).call(g.u32(synth + globals::fetch)).v0();
}

// Loads `bytes` cartridge bytes so that they start at `at`: the DMA moves
// whole 8-byte units, so up to 7 bytes before `at` are overwritten too.
inline void load_input(uint8_t* rdram, MipsContext* ctx, ListWriter& w, uint32_t synth, uint32_t rom, uint32_t bytes,
                       uint32_t at) {
    const uint32_t p = fetch(rdram, ctx, synth, rom, bytes);
    w.buffers(at - (p & 7), 0, (p & 7) + bytes);
    w.cmd(kLoad, 0, 0, p & ~7u);
}

// The envelope mixer's rate (16 fraction bits) that takes a volume from
// `from` to `to` in n samples; a ramp from or to silence runs from or to 1.
inline uint32_t ramp_rate(uint32_t from, uint32_t to, uint32_t n) {
    if (from == to) return 0x10000;
    const double ratio = static_cast<double>(to > 0 ? to : 1) / static_cast<double>(from > 0 ? from : 1);
    const double rate = std::floor(std::pow(ratio, 8.0 / n) * 65536.0 + 0.5);
    if (to < from) return rate >= 65535.0 ? 0xFFFF : static_cast<uint32_t>(rate);  // a falling ramp stays below 1
    return rate >= 4294967295.0 ? 0xFFFFFFFF : rate <= 65536.0 ? 0x10000 : static_cast<uint32_t>(rate);
}

inline void move(ListWriter& w, uint32_t from, uint32_t to, uint32_t bytes) { w.cmd(kMove, 0, from, to << 16 | bytes); }

// Writes the commands of one voice for n output samples into the dry (and
// wet) buffers.
inline void render_voice(uint8_t* rdram, MipsContext* ctx, ListWriter& w, uint32_t synth, uint32_t v, uint32_t n) {
    Guest g(rdram, ctx);
    const uint32_t table = g.u32(v + pvoice::wave);
    const bool fresh = (g.u32(v + pvoice::flags) & pvoice::kFresh) != 0;
    const float pitch_ratio = g.f32(v + pvoice::pitch);
    const float scaled = pitch_ratio * 32768.0f;
    const uint32_t pitch = !(scaled > 0.0f) ? 0 : scaled >= 65535.0f ? 0xFFFF : static_cast<uint32_t>(scaled);
    const uint32_t frac = fresh ? 0 : g.u32(v + pvoice::frac);
    const uint32_t total = frac + pitch * 2 * n;
    const uint32_t need = total >> 16;
    g.w32(v + pvoice::frac, total & 0xFFFF);

    const uint32_t base = g.u32(table + wave::base);
    const uint32_t length = g.u32(table + wave::len);
    uint32_t input;
    uint32_t have;
    if (g.u8(table + wave::type) == wave::kAdpcm) {
        // The first pass continues the decoder's own state; each pass from
        // the loop start restarts it from the loop's state, is decoded aside
        // and joins the frames before it.
        const uint32_t book = g.u32(table + wave::book);
        const uint32_t book_bytes = 16 * g.u32(book) * g.u32(book + 4);
        w.cmd(kLoadBook, 0, book_bytes, phys(book + 8));
        const uint32_t unused = g.u32(v + pvoice::unused);
        const uint32_t wanted = need > unused ? (need - unused + 15) / 16 : 0;
        uint32_t frame = g.u32(v + pvoice::frames);
        uint32_t decoded = 0;
        for (bool first = true;; first = false) {
            if (!first && (decoded >= wanted || !wrap(g, v, table, 16, frame))) break;
            const uint32_t stop = pass_end(g, v, table, 16, length / 9);
            const uint32_t take = stop > frame ? std::min(wanted - decoded, stop - frame) : 0;
            if (take != 0) load_input(rdram, ctx, w, synth, base + 9 * frame, 9 * take, kInput + 8);
            if (first) {
                w.buffers(kInput + 8, kDecoded, 32 * take);
                w.cmd(kAdpcmDecode, fresh ? 1 : 0, 0, phys(v + pvoice::adpcm_state));
            } else {
                if (take == 0) break;
                w.buffers(kInput + 8, kSpare, 32 * take);
                w.cmd(kSetLoop, 0, 0, phys(g.u32(table + wave::loop) + loop::state));
                w.cmd(kAdpcmDecode, 2, 0, phys(v + pvoice::adpcm_state));
                move(w, kSpare + 32, kDecoded + 32 + 32 * decoded, 32 * take);
            }
            decoded += take;
            frame += take;
        }
        g.w32(v + pvoice::frames, frame);
        input = kDecoded + 2 * (16 - unused);
        have = unused + 16 * decoded;
        g.w32(v + pvoice::unused, have > need ? have - need : 0);
    } else {
        // Each pass from the loop start is loaded aside and moved after the
        // samples before it.
        uint32_t pos = g.u32(v + pvoice::pos);
        input = kInput + 8;
        have = 0;
        for (bool first = true; have < need; first = false) {
            if (!first && !wrap(g, v, table, 1, pos)) break;
            const uint32_t stop = pass_end(g, v, table, 1, length / 2);
            const uint32_t take = stop > pos ? std::min(need - have, stop - pos) : 0;
            if (take != 0 && first) load_input(rdram, ctx, w, synth, base + 2 * pos, 2 * take, input);
            if (take != 0 && !first) {
                load_input(rdram, ctx, w, synth, base + 2 * pos, 2 * take, kSpare + 8);
                move(w, kSpare + 8, input + 2 * have, 2 * take);
            }
            if (take == 0 && !first) break;
            have += take;
            pos += take;
        }
        g.w32(v + pvoice::pos, pos);
    }
    if (have < need) {
        // The sound ends inside this chunk: silence after its last sample,
        // and the voice is free from the next chunk on.
        w.cmd(kClear, 0, input + 2 * have, 2 * (need - have));
        g.w32(v + pvoice::flags, 0);
    } else {
        g.w32(v + pvoice::flags, pvoice::kPlaying);
    }

    w.buffers(input, kResampled, 2 * n);
    w.cmd(kResample, fresh ? 1 : 0, pitch, phys(v + pvoice::resample_state));

    const int32_t start = g.s32(v + pvoice::volume);
    const int32_t target = g.s32(v + pvoice::target);
    const uint32_t ramp = g.u32(v + pvoice::ramp);
    int32_t volume = target;
    if (ramp > n) {
        volume = start + static_cast<int32_t>(static_cast<int64_t>(target - start) * n / ramp);
        g.w32(v + pvoice::ramp, ramp - n);
    } else {
        g.w32(v + pvoice::ramp, 0);
    }
    g.w32(v + pvoice::volume, static_cast<uint32_t>(volume));
    // Each side glides from its volume at the start of the chunk to the one
    // at its end: the mixer multiplies it by the rate every 8 samples and
    // stops at the target.
    const uint32_t pan = g.u8(v + pvoice::pan) > 127 ? 127 : g.u8(v + pvoice::pan);
    const uint32_t sides[2] = {127 - pan, pan};
    for (uint32_t side = 0; side < 2; side++) {
        const uint32_t from = static_cast<uint32_t>(start) * sides[side] / 127;
        const uint32_t to = static_cast<uint32_t>(volume) * sides[side] / 127;
        const uint32_t flag = side == 0 ? 0x02 : 0x00;
        w.cmd(kSetVolume, 0x04 | flag, from, 0);
        w.cmd(kSetVolume, flag, to, ramp_rate(from, to, n));
    }
    const uint32_t fx = g.u8(v + pvoice::fx) > 127 ? 127 : g.u8(v + pvoice::fx);
    w.cmd(kSetVolume, 0x08, 0x7FFF, fx * 0x7FFF / 127);
    w.buffers(kResampled, kDryLeft, 2 * n);
    w.cmd(kSetBuffers, 0x08, kDryRight, kWetLeft << 16 | kWetRight);
    w.cmd(kEnvMixer, 0x09, 0, phys(v + pvoice::env_state));
}

// Turns a file-relative offset into an address; an entry that already holds
// an address (in KSEG0) is left as it is.
inline void relocate(const Guest& g, uint32_t at, uint32_t base) {
    const uint32_t off = g.u32(at);
    if (off != 0 && off < 0x80000000u) g.w32(at, base + off);
}

}  // namespace synth_detail

namespace sd = synth_detail;

// a0 = heap record, a1 = base, a2 = length: an empty heap.
void audio_heap_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(g.a0(), g.a1());
    g.w32(g.a0() + 4, g.a1());
    g.w32(g.a0() + 8, g.a2());
    g.w32(g.a0() + 12, 0);
}

// a2 = heap record, a3 = count, sp + 16 = size: v0 = count x size bytes,
// rounded up to 16, or 0 when they do not fit.
void audio_heap_alloc(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t heap = g.a2();
    const uint64_t bytes = (uint64_t{g.a3()} * g.arg(4) + 15) & ~uint64_t{15};
    const uint32_t cur = g.u32(heap + 4);
    const uint64_t end = uint64_t{g.u32(heap)} + g.u32(heap + 8);
    if (cur + bytes > end) {
        g.ret(0);
        return;
    }
    g.w32(heap + 4, cur + static_cast<uint32_t>(bytes));
    g.w32(heap + 12, g.u32(heap + 12) + 1);
    g.ret(cur);
}

// a0 = a loaded bank file, a1 = cartridge address of its samples: checks the
// revision and turns the file's offsets into addresses (wave data into
// cartridge addresses). Records shared between instruments are converted once.
void bank_file_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t file = g.a0();
    const uint32_t samples = g.a1();
    if (g.u16(file) != sd::kBankRevision) return;
    const int32_t banks = g.s16(file + 2);
    for (int32_t b = 0; b < banks; b++) {
        sd::relocate(g, file + 4 + 4 * b, file);
        const uint32_t bank = g.u32(file + 4 + 4 * b);
        if (bank == 0 || (g.u8(bank + 2) & 1) != 0) continue;
        g.w8(bank + 2, g.u8(bank + 2) | 1);
        const int32_t instruments = g.s16(bank);
        for (int32_t i = -1; i < instruments; i++) {
            const uint32_t slot = i < 0 ? bank + 8 : bank + 12 + 4 * i;  // the percussion first
            sd::relocate(g, slot, file);
            const uint32_t inst = g.u32(slot);
            if (inst == 0 || (g.u8(inst + 3) & 1) != 0) continue;
            g.w8(inst + 3, g.u8(inst + 3) | 1);
            const int32_t sounds = g.s16(inst + 14);
            for (int32_t s = 0; s < sounds; s++) {
                sd::relocate(g, inst + 16 + 4 * s, file);
                const uint32_t sound = g.u32(inst + 16 + 4 * s);
                if (sound == 0 || (g.u8(sound + 14) & 1) != 0) continue;
                g.w8(sound + 14, g.u8(sound + 14) | 1);
                sd::relocate(g, sound + 0, file);
                sd::relocate(g, sound + 4, file);
                sd::relocate(g, sound + 8, file);
                const uint32_t w = g.u32(sound + 8);
                if (w == 0 || (g.u8(w + sd::wave::flags) & 1) != 0) continue;
                g.w8(w + sd::wave::flags, g.u8(w + sd::wave::flags) | 1);
                g.w32(w + sd::wave::base, g.u32(w + sd::wave::base) + samples);
                sd::relocate(g, w + sd::wave::loop, file);
                if (g.u8(w + sd::wave::type) == sd::wave::kAdpcm) sd::relocate(g, w + sd::wave::book, file);
            }
        }
    }
}

// a0 = globals, a1 = configuration: voices and update records from the
// configuration's heap, the fetch routine from its DMA-new callback.
void synth_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    const uint32_t config = g.a1();
    g.w32(sym::synth_pointer, s);
    g.w32(s + sd::globals::clients, 0);
    g.w32(s + sd::globals::rate, g.u32(config + audio::synth_config::output_rate));
    const uint32_t heap = g.u32(config + audio::synth_config::heap);
    auto alloc = [&](uint32_t count, uint32_t size) {
        GuestCall c(rdram, ctx);
        return c.a(0, 0).a(1, 0).a(2, heap).a(3, count).a(4, size).call(sym::audio_heap_alloc).v0();
    };
    const uint32_t voices = g.u32(config + audio::synth_config::max_physical);
    const uint32_t updates = g.u32(config + audio::synth_config::max_updates);
    const uint32_t voice_block = alloc(voices, sd::pvoice::kSize);
    const uint32_t update_block = alloc(updates, sd::update::kSize);
    g.w32(s + sd::globals::voices, voice_block);
    g.w32(s + sd::globals::voice_count, voice_block != 0 ? voices : 0);
    g.w32(s + sd::globals::updates, update_block);
    g.w32(s + sd::globals::max_updates, update_block != 0 ? updates : 0);
    g.w32(s + sd::globals::update_count, 0);
    g.w32(s + sd::globals::next_voice, 0);
    for (uint32_t i = 0; voice_block != 0 && i < voices; i++) {
        const uint32_t v = voice_block + sd::pvoice::kSize * i;
        for (uint32_t o = 0; o < sd::pvoice::kSize; o += 4) g.w32(v + o, 0);
        g.wf32(v + sd::pvoice::pitch, 1.0f);
        g.w8(v + sd::pvoice::pan, 64);
    }
    GuestCall c(rdram, ctx);
    const uint32_t fetch = c.a(0, s + sd::globals::fetch_state).call(g.u32(config + audio::synth_config::dma_new)).v0();
    g.w32(s + sd::globals::fetch, fetch);
}

// a0 = synth, a1 = client: linked first; called from the next frame on.
void synth_add_client(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t c = g.a1();
    g.w32(c + audio::client::next, g.u32(g.a0() + sd::globals::clients));
    g.w32(c + audio::client::time, 0);
    g.w32(c + audio::client::samples_left, 0);
    g.w32(g.a0() + sd::globals::clients, c);
}

// a0 = synth, a1 = handle, a2 = {s16 priority, s16 bus, u8 unity pitch}: the
// next physical voice for the handle, or none when all are taken.
void synth_alloc_voice(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    const uint32_t h = g.a1();
    const uint32_t next = g.u32(s + sd::globals::next_voice);
    g.w16(h + sd::handle::priority, g.u16(g.a2()));
    g.w16(h + sd::handle::bus, g.u16(g.a2() + 2));
    if (next >= g.u32(s + sd::globals::voice_count)) {
        g.w32(h + sd::handle::voice, 0);
        g.ret(0);
        return;
    }
    g.w32(s + sd::globals::next_voice, next + 1);
    g.w32(h + sd::handle::voice, g.u32(s + sd::globals::voices) + sd::pvoice::kSize * next);
    g.ret(1);
}

// a0 = synth, a1 = handle, a2 = wave table, a3 = pitch (f32 bits); stack:
// volume, pan, effect send, delay in microseconds.
void synth_start_voice_params(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t packed = (g.arg(4) & 0xFFFF) | (g.arg(5) & 0xFF) << 16 | (g.arg(6) & 0xFF) << 24;
    sd::queue_update(g, g.a0(), g.a1(), sd::update::kStartParams, g.a2(), g.a3(), packed, g.arg(7));
}

// a0 = synth, a1 = handle, a2 = wave table: starts it with the voice's
// present pitch, volume and pan.
void synth_start_voice(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    sd::queue_update(g, g.a0(), g.a1(), sd::update::kStart, g.a2());
}

void synth_stop_voice(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    sd::queue_update(g, g.a0(), g.a1(), sd::update::kStop);
}

// a2 = pitch ratio (f32 bits).
void synth_set_voice_pitch(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    sd::queue_update(g, g.a0(), g.a1(), sd::update::kPitch, g.a2());
}

// a2 = volume 0-0x7FFF, a3 = ramp time in microseconds.
void synth_set_voice_volume(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    int32_t volume = static_cast<int16_t>(g.a2() & 0xFFFF);
    if (volume < 0) volume = 0;
    sd::queue_update(g, g.a0(), g.a1(), sd::update::kVolume, static_cast<uint32_t>(volume), g.a3());
}

// a2 = pan 0-127.
void synth_set_voice_pan(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t pan = g.a2() & 0xFF;
    sd::queue_update(g, g.a0(), g.a1(), sd::update::kPan, pan > 127 ? 127 : pan);
}

// a2 = effect send (low byte; 128-255 count as 127).
void synth_set_voice_fx_send(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t send = g.a2() & 0xFF;
    sd::queue_update(g, g.a0(), g.a1(), sd::update::kFxSend, send > 127 ? 127 : send);
}

// a0 = synth, a1 = bus, a2 = index: v0 = the effect's reference. This
// synthesizer mixes no effect of its own, so there is none.
void synth_get_effect_ref(uint8_t* rdram, MipsContext* ctx) { Guest(rdram, ctx).ret(0); }

// a0 = synth, a1 = effect reference, a2 = parameter id, a3 = address of its
// value: passed to the effect's own parameter routine; nothing without an effect.
void synth_set_fx_param(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t fx = g.a1();
    if (fx == 0) return;
    GuestCall c(rdram, ctx);
    c.a(0, fx).a(1, g.a2()).a(2, g.a3()).call(g.u32(fx + 40));
}

// a0 = command list, a1 = address of the s32 command count, a2 = physical
// output address, a3 = stereo samples: applies the changes queued before,
// runs the clients due in the frame and writes the frame's commands. v0 =
// the end of the list; the count is 0 when nothing was written.
void synth_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t list = g.a0();
    const uint32_t count_at = g.a1();
    const uint32_t out = g.a2();
    const int32_t samples = static_cast<int32_t>(g.a3());
    const uint32_t s = g.u32(sym::synth_pointer);
    g.w32(count_at, 0);
    if (samples <= 0) {
        g.ret(list);
        return;
    }
    sd::apply_updates(g, s);
    sd::run_clients(rdram, ctx, s, static_cast<uint32_t>(samples));

    sd::ListWriter w{g, list};
    w.cmd(sd::kSegment, 0, 0, 0);
    const uint32_t voices = g.u32(s + sd::globals::voice_count);
    for (uint32_t o = 0; o < static_cast<uint32_t>(samples); o += sd::kChunk) {
        const uint32_t n =
            static_cast<uint32_t>(samples) - o < sd::kChunk ? static_cast<uint32_t>(samples) - o : sd::kChunk;
        w.cmd(sd::kClear, 0, sd::kDryLeft, sd::kWetRight + 2 * sd::kChunk - sd::kDryLeft);
        for (uint32_t i = 0; i < voices; i++) {
            const uint32_t v = g.u32(s + sd::globals::voices) + sd::pvoice::kSize * i;
            if ((g.u32(v + sd::pvoice::flags) & sd::pvoice::kPlaying) == 0 || g.u32(v + sd::pvoice::wave) == 0)
                continue;
            const uint32_t delay = g.u32(v + sd::pvoice::delay);
            if (delay >= n) {
                g.w32(v + sd::pvoice::delay, delay - n);
                continue;
            }
            g.w32(v + sd::pvoice::delay, 0);
            sd::render_voice(rdram, ctx, w, s, v, n);
        }
        w.buffers(0, sd::kOutput, 2 * n);
        w.cmd(sd::kInterleave, 0, 0, sd::kDryLeft << 16 | sd::kDryRight);
        w.buffers(0, sd::kOutput, 4 * n);
        w.cmd(sd::kSave, 0, 0, out + 4 * o);
    }
    g.w32(count_at, w.count);
    g.ret(w.at);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(synth_init, 0x34),
    QV_FN(synth_set_voice_volume, 0x90),
    QV_FN(bank_file_init, 0x1F0),
    QV_FN(synth_alloc_voice, 0x90),
    QV_FN(synth_set_fx_param, 0x30),
    QV_FN(synth_start_voice, 0x80),
    QV_FN(synth_set_voice_pitch, 0x90),
    QV_FN(synth_set_voice_pan, 0x80),
    QV_FN(synth_frame, 0x400),
    QV_FN(audio_heap_init, 0x40),
    QV_FN(synth_set_voice_fx_send, 0x90),
    QV_FN(synth_get_effect_ref, 0x50),
    QV_FN(synth_add_client, 0x50),
    QV_FN(synth_start_voice_params, 0xF0),
    QV_FN(audio_heap_alloc, 0x50),
    QV_FN(synth_stop_voice, 0x80))
// clang-format on

}  // namespace game::boot
