// Function call traces of QV_TRACE and QV_TRACE_RANGE, written to "qv_trace.log".
#include "qv/diag/call_traces.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dirura/diag.h"
#include "hostos/platform/fault.h"
#include "hostos/platform/platform.h"
#include "hostos/threads.h"
#include "qv/diag/guest_words.h"
#include "qv/diag/watch_window.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace qv::diag {

namespace {

constexpr int kMaxTraceRecords = 2000000;
constexpr uint32_t kRdramBytes = 0x800000;

// The battle record's row pointer in game_state.
constexpr uint32_t kRowWord = sym::game_state + 0xB1C;
constexpr uint32_t kRowSize = 160;

struct TraceState {
    // Fixed by init_call_traces before any game code runs.
    TraceFunction functions[kMaxTraceFunctions];
    int function_count = 0;
    TraceRange ranges[kMaxTraceRanges];
    int range_count = 0;

    std::mutex mutex;
    FILE* log = nullptr;
    int records = 0;
    int statexp_calls = 0;
};
TraceState& state() {
    static TraceState s;
    return s;
}

// Guest reads of the records: 0 outside the first 8 MiB of guest memory.
struct GameReader {
    const uint8_t* rdram;
    uint32_t w(uint32_t a) const { return (a & 0x1FFFFFFFu) + 4 <= kRdramBytes ? guest_word(rdram, a) : 0; }
    uint32_t h(uint32_t a) const { return (a & 0x1FFFFFFFu) + 2 <= kRdramBytes ? guest_half(rdram, a) : 0; }
    uint32_t b(uint32_t a) const { return (a & 0x1FFFFFFFu) < kRdramBytes ? guest_byte(rdram, a) : 0; }
};

// Splits the first 511 characters of a value at ",".
template <typename Fn>
void for_each_token(const char* text, Fn fn) {
    char buffer[512];
    std::strncpy(buffer, text, 511);
    buffer[511] = '\0';
    char* save = nullptr;
    for (char* token = strtok_r(buffer, ",", &save); token; token = strtok_r(nullptr, ",", &save)) {
        if (!fn(token)) return;
    }
}

void write_game_record(FILE* f, TraceState& s, const GameReader& g, uint32_t target, double t, uint32_t a0) {
    if (target == sym::battle_core::battle_stat_reward) {
        const int call = ++s.statexp_calls;
        const uint32_t row = g.w(kRowWord);
        const uint32_t idx =
            row >= sym::battle::battle_stat_rows ? (row - sym::battle::battle_stat_rows) / kRowSize : 0xFFFFFFFFu;
        const bool valid = row >= 0x80000000u;
        const uint32_t id = valid ? g.h(row + 0x4E) : 0;
        uint32_t reward[6] = {};
        if (valid) {
            for (int i = 0; i < 6; i++) reward[i] = g.h(row + 2 * i);
        }
        std::fprintf(
            f,
            "[STATEXP] t=%.3f call=%d row=%08X idx=%u id=%u | A36=%04X B36=%04X | reward OFF=%u DEF=%u SPD=%u "
            "REF=%u HP=%u STAM=%u | hit[0..5]=%u,%u,%u,%u,%u,%u | prog HP=%u STAM=%u OFF=%u DEF=%u SPD=%u "
            "REF=%u\n",
            t, call, row, idx, id, g.h(sym::game_state + 0x482), g.h(sym::game_state + 0x81E), reward[0], reward[1],
            reward[2], reward[3], reward[4], reward[5], g.h(sym::player_attributes + 0x28),
            g.h(sym::player_attributes + 0x2A), g.h(sym::player_attributes + 0x2C), g.h(sym::player_attributes + 0x2E),
            g.h(sym::player_attributes + 0x30), g.h(sym::player_attributes + 0x32), g.h(sym::player_attributes + 0x6),
            g.h(sym::player_attributes + 0xC), g.h(sym::player_attributes + 0x4A), g.h(sym::player_attributes + 0x4C),
            g.h(sym::player_attributes + 0x4E), g.h(sym::player_attributes + 0x50));
    } else if (target == sym::battle::battle_setup_combatant) {
        const uint32_t a036 = a0 >= 0x80000000u && uint64_t{a0} + 0x38 <= 0x80800000u ? g.h(a0 + 0x36) : 0xFFFFu;
        std::fprintf(f, "[ROW] t=%.3f a0=%08X a0.36=%u | A36=%04X B36=%04X A334=%08X B334=%08X\n", t, a0, a036,
                     g.h(sym::game_state + 0x482), g.h(sym::game_state + 0x81E), g.w(sym::game_state + 0x780),
                     g.w(kRowWord));
    } else if (target == sym::battle::battle_apply_bonus_to_player) {
        std::fprintf(f,
                     "[COMPOSE] t=%.3f raw OFF=%u DEF=%u lvl=%u | A(BC03C) o4e=%u o50=%u | B(BC3D8) o4e=%u o50=%u | "
                     "row=%08X\n",
                     t, g.h(sym::player_attributes + 0x40), g.h(sym::player_attributes + 0x42),
                     g.h(sym::player_attributes + 0x48), g.h(sym::game_state + 0x49A), g.h(sym::game_state + 0x49C),
                     g.h(sym::game_state + 0x836), g.h(sym::game_state + 0x838), g.w(kRowWord));
    }
}

}  // namespace

int parse_trace_functions(const char* text, TraceFunction* out) {
    int n = 0;
    if (!text) return 0;
    for_each_token(text, [&](char* token) {
        if (n >= kMaxTraceFunctions) return false;
        char* colon = std::strchr(token, ':');
        if (!colon) return true;
        *colon = '\0';
        TraceFunction& f = out[n++];
        f.address = static_cast<uint32_t>(std::strtoul(token, nullptr, 16));
        std::memset(f.label, 0, sizeof f.label);
        std::strncpy(f.label, colon + 1, sizeof f.label - 1);
        return true;
    });
    return n;
}

int parse_trace_ranges(const char* text, TraceRange* out) {
    int n = 0;
    if (!text) return 0;
    for_each_token(text, [&](char* token) {
        if (n >= kMaxTraceRanges) return false;
        char* colon = std::strchr(token, ':');
        if (!colon) return true;
        *colon = '\0';
        TraceRange& r = out[n++];
        r.start = static_cast<uint32_t>(std::strtoul(token, nullptr, 16));
        r.length = static_cast<uint32_t>(std::strtoul(colon + 1, nullptr, 16));
        if (r.length == 0) r.length = 0x10000;
        return true;
    });
    return n;
}

void init_call_traces() {
    TraceState& s = state();
    if (const char* text = hostos::platform::get_env("QV_TRACE"); text && *text) {
        s.function_count = parse_trace_functions(text, s.functions);
    }
    if (const char* text = hostos::platform::get_env("QV_TRACE_RANGE"); text && *text) {
        s.range_count = parse_trace_ranges(text, s.ranges);
    }
    if (s.function_count == 0 && s.range_count == 0) return;
    std::fprintf(stderr, "[TRACE] %d funcion(es) + %d rango(s) vigilados\n", s.function_count, s.range_count);
    dirura::set_trace_call_hook(&trace_call);
}

void trace_call(uint32_t target) {
    TraceState& s = state();
    if (s.function_count == 0 && s.range_count == 0) return;
    const char* label = nullptr;
    char range_label[32];
    for (int i = 0; i < s.function_count && !label; i++) {
        if (s.functions[i].address == target) label = s.functions[i].label;
    }
    for (int i = 0; i < s.range_count && !label; i++) {
        const uint32_t distance = target - s.ranges[i].start;
        if (distance < s.ranges[i].length) {
            std::snprintf(range_label, sizeof range_label, "RANGE+%X", distance);
            label = range_label;
        }
    }
    if (!label) return;

    std::lock_guard lock(s.mutex);
    if (!s.log) s.log = std::fopen("qv_trace.log", "w");
    if (!s.log) return;
    if (s.records > kMaxTraceRecords) return;
    s.records++;

    FILE* f = s.log;
    const double t = get_elapsed_seconds();
    const uint8_t* rdram = diag_rdram();
    int tid = -1;
    if (rdram && hostos::is_game_thread()) {
        if (const uint32_t thread = hostos::get_current_thread())
            tid = static_cast<int>(guest_word(rdram, thread + 0x14));
    }
    const MipsContext* ctx = dirura::current_context();
    const uint32_t a0 = ctx ? static_cast<uint32_t>(ctx->r4) : 0, a1 = ctx ? static_cast<uint32_t>(ctx->r5) : 0;
    const uint32_t ra = ctx ? static_cast<uint32_t>(ctx->r31) : 0, sp = ctx ? static_cast<uint32_t>(ctx->r29) : 0;

    if (!rdram) {
        std::fprintf(f, "[TRACE] t=%.3f tid=%d %-10s addr=%08X a0=%08X a1=%08X ra=%08X sp=%08X\n", t, tid, label,
                     target, a0, a1, ra, sp);
    } else {
        const GameReader g{rdram};
        write_game_record(f, s, g, target, t, a0);
        const bool object = a0 >= 0x80000000u && (a0 & 3) == 0 && uint64_t{a0} + 0x90 <= 0x80800000u;
        std::fprintf(f,
                     "[TRACE] t=%.3f tid=%d %-10s addr=%08X a0=%08X a1=%08X ra=%08X sp=%08X | obj: 1C=%08X 20=%08X "
                     "24=%08X 2C=%08X 36=%04X 8C=%08X | mode=%04X gD0=%08X flag=%02X\n",
                     t, tid, label, target, a0, a1, ra, sp, object ? g.w(a0 + 0x1C) : 0, object ? g.w(a0 + 0x20) : 0,
                     object ? g.w(a0 + 0x24) : 0, object ? g.w(a0 + 0x2C) : 0, object ? g.h(a0 + 0x36) : 0,
                     object ? g.w(a0 + 0x8C) : 0, g.h(sym::game_state + 0x2C), g.w(sym::game_state + 0xE0),
                     g.b(sym::battle_series_block + 0x16));
    }
    const uintptr_t base = get_image_base();
    void* frames[4];
    const int n = hostos::platform::capture_backtrace(frames, 4);
    std::fputs("      bt:", f);
    for (int i = 0; i < n; i++) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(frames[i]);
        std::fprintf(f, " 0x%llX", static_cast<unsigned long long>(base ? a - base : a));
    }
    std::fputs("\n", f);
    std::fflush(f);
}

void reset_call_traces_for_tests() {
    dirura::set_trace_call_hook(nullptr);
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    s.function_count = 0;
    s.range_count = 0;
    if (s.log) std::fclose(s.log);
    s.log = nullptr;
    s.records = 0;
    s.statexp_calls = 0;
}

}  // namespace qv::diag
