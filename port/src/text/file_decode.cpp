// Translated loading of the game's compressed files. Every call of the game's
// decoder comes here: the decoded file is taken from trans.bin, from the host
// decoder reading the cartridge image, or from the game's own decoder, and
// its text runs are translated on the way into guest memory. The placed
// files are remembered so that a change of language reaches text already
// loaded.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "dirura/log.h"
#include "dirura/pi.h"
#include "guest_bytes.h"
#include "hostos/platform/platform.h"
#include "qv/data_folder.h"
#include "qv/port_state.h"
#include "qv/text.h"

namespace qv {

namespace {

constexpr uint32_t kMaxLength = TranslationCacheFile::kMaxLength;

struct TransPolicy {
    bool cache = true;    // QV_TRANS_CACHE
    bool native = true;   // QV_TRANS_NATIVE
    bool verify = false;  // QV_TRANS_VERIFY
    bool dump = false;    // QV_TRANS_DUMP
};

// On when set, not empty and not exactly "0"; unset or empty gives the default.
bool env_switch(const char* name, bool fallback) {
    const char* v = hostos::platform::get_env(name);
    if (v == nullptr || v[0] == '\0') return fallback;
    return std::strcmp(v, "0") != 0;
}

std::mutex g_policy_mutex;
std::optional<TransPolicy> g_policy;

TransPolicy policy() {
    std::lock_guard<std::mutex> lock(g_policy_mutex);
    if (!g_policy) {
        g_policy = TransPolicy{env_switch("QV_TRANS_CACHE", true), env_switch("QV_TRANS_NATIVE", true),
                               env_switch("QV_TRANS_VERIFY", false), env_switch("QV_TRANS_DUMP", false)};
    }
    return *g_policy;
}

// The hook's state, under the translation mutex.
struct DecodeState {
    std::mutex mutex;
    bool initialised = false;
    bool cache_on = false;
    uint64_t mismatches = 0;
    std::vector<LoadedBlock> blocks;
    size_t snapshot_total = 0;
};

DecodeState& state() {
    static DecodeState s;
    return s;
}

uint32_t arg(const MipsContext* ctx, int n) { return static_cast<uint32_t>(ctx->gprs()[4 + n]); }
void set_result(MipsContext* ctx, uint32_t v) { ctx->r2 = static_cast<gpr>(static_cast<int32_t>(v)); }

// The decoded length of a call of the game's decoder.
uint32_t routine_length(const MipsContext* ctx, uint32_t dst) {
    const uint32_t v0 = static_cast<uint32_t>(ctx->r2);
    return v0 > dst && v0 - dst <= kMaxLength ? v0 - dst : 0;
}

// The file (src, size) decoded from the cartridge image by the host decoder;
// false when the image is too short or the stream does not decode to 1 to
// 8 MiB bytes.
bool decode_from_rom(uint32_t src, uint32_t size, std::vector<uint8_t>& out) {
    const dirura::RomView rom = dirura::get_rom();
    if (rom.data == nullptr || uint64_t{src} + size > rom.size) return false;
    if (!decode_game_file(rom.data + src, size, out)) return false;
    return !out.empty() && out.size() <= kMaxLength;
}

std::vector<uint8_t> guest_copy(const uint8_t* rdram, uint32_t dst, uint32_t length) {
    std::vector<uint8_t> bytes(length);
    if (!text_detail::read_guest_bytes(rdram, dst, bytes.data(), length)) bytes.clear();
    return bytes;
}

double micros_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void record_loaded_block(DecodeState& s, uint32_t src, uint32_t size, uint32_t dst, uint32_t length,
                         std::vector<uint8_t> bytes) {
    if (length == 0) return;
    for (LoadedBlock& b : s.blocks) {
        if (b.src == src && b.size == size && b.dst == dst) {
            s.snapshot_total -= b.snapshot.size();
            b.length = length;
            b.snapshot = std::move(bytes);
            s.snapshot_total += b.snapshot.size();
            return;
        }
    }
    const uint64_t end = uint64_t{dst} + length;
    std::vector<LoadedBlock> kept;
    kept.reserve(s.blocks.size() + 1);
    for (LoadedBlock& b : s.blocks) {
        if (b.dst < end && dst < uint64_t{b.dst} + b.length) {
            s.snapshot_total -= b.snapshot.size();
        } else {
            kept.push_back(std::move(b));
        }
    }
    s.snapshot_total += bytes.size();
    kept.push_back(LoadedBlock{src, size, dst, length, std::move(bytes)});
    s.blocks = std::move(kept);
    for (LoadedBlock& b : s.blocks) {
        if (s.snapshot_total <= kLoadedSnapshotBudget) break;
        s.snapshot_total -= b.snapshot.size();
        std::vector<uint8_t>().swap(b.snapshot);
    }
}

void first_call(DecodeState& s, const TransPolicy& p) {
    s.initialised = true;
    s.cache_on = p.cache;
    if (!s.cache_on) {
        log_printf("[trans] cache desactivado (QV_TRANS_CACHE=0)\n");
        return;
    }
    const dirura::RomView rom = dirura::get_rom();
    TranslationCache& cache = translation_cache();
    cache.set_source_key(cache_source_key(rom.data, rom.data ? rom.size : 0));
    cache.set_path(get_data_folder() / "cache" / "trans.bin");
    cache.load();
    log_printf("[trans] cache activo (%s, nativo=%d, verify=%d) hash=%016llX\n", cache.path().string().c_str(),
               p.native ? 1 : 0, p.verify ? 1 : 0, static_cast<unsigned long long>(cache.source_key()));
}

void decode_translated(DecodeState& s, const TransPolicy& p, uint8_t* rdram, MipsContext* ctx, dirura::GuestFn* routine,
                       std::chrono::steady_clock::time_point t0) {
    const uint32_t src = arg(ctx, 0);
    const uint32_t dst = arg(ctx, 1);
    const uint32_t size = arg(ctx, 2);
    TranslationCache& cache = translation_cache();
    const bool aligned = dst % 4 == 0;

    uint32_t cached_length = 0;
    const uint8_t* cached = cache.find(src, size, &cached_length);
    // An entry that places nothing, or more than guest RAM holds at dst, is
    // no use to the game: the file then comes from the other sources.
    const bool hit =
        cached != nullptr && aligned && cached_length > 0 && text_detail::guest_range_ok(dst, cached_length);

    uint32_t length = 0;
    const char* kind = "real";
    std::vector<uint8_t> decoded;
    if (hit) {
        write_translated_block(rdram, dst, cached, cached_length);
        length = cached_length;
        set_result(ctx, dst + length);
        kind = "hit";
    } else if (p.native && aligned && decode_from_rom(src, size, decoded) &&
               text_detail::guest_range_ok(dst, decoded.size())) {
        length = static_cast<uint32_t>(decoded.size());
        write_translated_block(rdram, dst, decoded.data(), length);
        set_result(ctx, dst + length);
        cache.save(src, size, decoded.data(), length);
        kind = "native";
    } else {
        routine(rdram, ctx);
        length = routine_length(ctx, dst);
        // Cached while guest memory still holds the untranslated bytes.
        cache.store_guest_block(rdram, src, size, dst, length);
        if (length > 0 && aligned && translating_active()) {
            std::vector<uint8_t> block = guest_copy(rdram, dst, length);
            if (!block.empty() && translate_block(block.data(), block.size()) > 0) {
                write_guest_bytes(rdram, dst, block.data(), block.size());
            }
        }
        std::fprintf(stderr, "[TRANS] nativo NO aplica src=%08X size=%06X -> loader original\n", src, size);
    }

    const double us = micros_since(t0);
    log_printf("[trans] load src=%08X size=%06X dst=%08X kind=%s len=%u us=%.0f\n", src, size, dst, kind, length, us);
    if (p.dump) {
        std::fprintf(stderr, "[TRANS] %s src=%08X size=%06X dst=%08X len=%u us=%.0f\n", kind, src, size, dst, length,
                     us);
    }
    if (length != 0) {
        std::vector<uint8_t> placed = guest_copy(rdram, dst, length);
        if (!placed.empty()) record_loaded_block(s, src, size, dst, length, std::move(placed));
    }
}

void decode_verified(DecodeState& s, const TransPolicy& p, uint8_t* rdram, MipsContext* ctx, dirura::GuestFn* routine,
                     std::chrono::steady_clock::time_point t0) {
    const uint32_t src = arg(ctx, 0);
    const uint32_t dst = arg(ctx, 1);
    const uint32_t size = arg(ctx, 2);
    TranslationCache& cache = translation_cache();
    const bool aligned = dst % 4 == 0;

    uint32_t cached_length = 0;
    const uint8_t* cached = cache.find(src, size, &cached_length);
    const bool hit = cached != nullptr && aligned;

    std::vector<uint8_t> native_bytes;
    const bool native = p.native && aligned && decode_from_rom(src, size, native_bytes);

    routine(rdram, ctx);
    const uint32_t real_length = routine_length(ctx, dst);
    std::vector<uint8_t> real = guest_copy(rdram, dst, real_length);

    if (hit && (cached_length != real.size() || std::memcmp(cached, real.data(), real.size()) != 0)) {
        s.mismatches++;
        std::fprintf(stderr, "[TRANS] VERIFY cache MISMATCH src=%08X size=%06X dst=%08X cache=%u real=%u\n", src, size,
                     dst, cached_length, real_length);
    }
    if (native && native_bytes != real) {
        s.mismatches++;
        std::fprintf(stderr, "[TRANS] VERIFY native MISMATCH src=%08X size=%06X dst=%08X native=%u real=%u\n", src,
                     size, dst, static_cast<uint32_t>(native_bytes.size()), real_length);
    }
    if (real_length != 0 && !hit) cache.store_guest_block(rdram, src, size, dst, real_length);
    if (p.dump) {
        std::fprintf(stderr, "[TRANS] VERIFY src=%08X dst=%08X hit=%d native=%d real=%u bad=%llu us=%.0f\n", src, dst,
                     hit ? 1 : 0, native ? 1 : 0, real_length, static_cast<unsigned long long>(s.mismatches),
                     micros_since(t0));
    }
}

}  // namespace

bool write_guest_bytes(uint8_t* rdram, uint32_t dst, const uint8_t* bytes, size_t n) {
    if (!text_detail::guest_range_ok(dst, n)) return false;
    dirura::copy_to_guest(rdram, dst, bytes, n);
    return true;
}

bool write_translated_block(uint8_t* rdram, uint32_t dst, const uint8_t* bytes, size_t n) {
    if (n > 0 && dst % 4 == 0 && translating_active()) {
        std::vector<uint8_t> work(bytes, bytes + n);
        if (translate_block(work.data(), work.size()) > 0) return write_guest_bytes(rdram, dst, work.data(), n);
    }
    return write_guest_bytes(rdram, dst, bytes, n);
}

void hook_file_decode(uint8_t* rdram, MipsContext* ctx, dirura::GuestFn* guest_routine) {
    const auto t0 = std::chrono::steady_clock::now();
    const TransPolicy p = policy();
    // The table's first use may run the language module's set-up, which takes
    // its own lock: it runs before the translation mutex, never under it.
    if (p.cache) ensure_text_table();
    DecodeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.initialised) first_call(s, p);
    if (!s.cache_on) {
        guest_routine(rdram, ctx);
        return;
    }
    if (p.verify) {
        decode_verified(s, p, rdram, ctx, guest_routine, t0);
    } else {
        decode_translated(s, p, rdram, ctx, guest_routine, t0);
    }
}

uint32_t loaded_block_address(uint32_t src, uint32_t size) {
    DecodeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const LoadedBlock& b : s.blocks) {
        if (b.src == src && b.size == size) return b.dst;
    }
    return 0;
}

void reapply_language() {
    DecodeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    uint8_t* rdram = get_hook_rdram();
    if (s.blocks.empty() || rdram == nullptr) return;
    TranslationCache& cache = translation_cache();
    int written = 0;
    for (LoadedBlock& b : s.blocks) {
        if (b.dst % 4 != 0 || b.snapshot.size() != b.length) continue;
        std::vector<uint8_t> fresh;
        uint32_t cached_length = 0;
        if (const uint8_t* cached = cache.find(b.src, b.size, &cached_length)) {
            fresh.assign(cached, cached + cached_length);
        } else if (!decode_from_rom(b.src, b.size, fresh)) {
            continue;
        }
        if (fresh.size() != b.length) continue;
        translate_block(fresh.data(), fresh.size());
        std::vector<uint8_t> current = guest_copy(rdram, b.dst, b.length);
        if (current.size() != b.length) continue;
        bool changed = false;
        for (size_t i = 0; i < b.length; i++) {
            // A byte the game has changed since keeps the game's value.
            if (current[i] != b.snapshot[i]) continue;
            if (current[i] != fresh[i]) {
                current[i] = fresh[i];
                changed = true;
            }
            b.snapshot[i] = fresh[i];
        }
        if (changed) {
            write_guest_bytes(rdram, b.dst, current.data(), current.size());
            written++;
        }
    }
    log_printf("[text] idioma re-aplicado a %d modulos cargados\n", written);
}

std::vector<LoadedBlock> loaded_blocks_copy() {
    DecodeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.blocks;
}

uint64_t verify_mismatch_count() {
    DecodeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.mismatches;
}

void reset_file_decode_for_tests() {
    {
        std::lock_guard<std::mutex> lock(g_policy_mutex);
        g_policy.reset();
    }
    DecodeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.initialised = false;
    s.cache_on = false;
    s.mismatches = 0;
    s.blocks.clear();
    s.snapshot_total = 0;
    translation_cache() = TranslationCache{};
}

}  // namespace qv
