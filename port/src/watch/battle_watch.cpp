// The battle watch: once per game frame, every word of the live battle record
// and of six blocks of battle state that changed since the previous frame is
// written to "qv_battle_watch*.log" in the working folder. F12 turns it on and
// off; turning it on starts a fresh numbered file.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "dirura/log.h"
#include "dirura/memory.h"
#include "hostos/vi.h"
#include "qv/hook_set.h"
#include "qv/watch.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace qv {

// clang-format off
const std::array<BattleWatchRegion, 6> kBattleWatchRegions = {{
    {sym::seq_voice, 0xD80, false},            // main-segment data before game_state
    {sym::game_state, 0x2000, false},          // game_state and what follows
    {sym::player_attributes, 0x100, true},     // the player attribute block
    {sym::combatant_a, 0x40, true},            // the head of combatant_a
    {sym::combatant_b, 0x40, true},            // the head of combatant_b
    {sym::battle_acting_side, 0x20, true},     // the battle state bytes (advantage at +4)
}};
// clang-format on

namespace battle_watch_detail {

constexpr uint32_t kLiveRecordPointer = sym::game_state + 0xDC;
constexpr uint32_t kLiveRecordBytes = 0x100;
constexpr uint32_t kGuestLow = 0x80000000u, kGuestHigh = 0x803FFFFFu;
constexpr const char* kWatchFile = "qv_battle_watch.log";

std::atomic<bool> g_on{false};
std::atomic<bool> g_restart{false};
std::atomic<bool> g_first_use_done{false};

// The file and the references; touched by the game thread only (the mutex
// keeps a test's reset from racing a step).
struct State {
    std::mutex mutex;
    FILE* file = nullptr;
    uint32_t lines = 0;
    uint32_t restart_number = 0;
    uint32_t live_pointer = 0;
    std::array<uint32_t, kLiveRecordBytes / 4> live_words{};
    bool live_valid = false;
    std::array<std::vector<uint32_t>, 6> snapshots;
    std::array<std::vector<uint8_t>, 6> counters;
};

State& state() {
    static State s;
    return s;
}

// The first use reads QV_BATTLE_TRACE, which turns the watch on.
void first_use() {
    if (g_first_use_done.exchange(true)) return;
    if (env_switch_set("QV_BATTLE_TRACE")) g_on.store(true);
}

bool in_guest_range(uint32_t p) { return p >= kGuestLow && p <= kGuestHigh; }

void snapshot_locked(State& s, const uint8_t* rdram) {
    for (size_t r = 0; r < kBattleWatchRegions.size(); r++) {
        const BattleWatchRegion& region = kBattleWatchRegions[r];
        const uint32_t words = region.length / 4;
        s.snapshots[r].resize(words);
        for (uint32_t i = 0; i < words; i++) s.snapshots[r][i] = dirura::mem_u32(rdram, region.address + 4 * i);
        s.counters[r].assign(words, 0);
    }
}

void close_file(State& s) {
    if (s.file != nullptr) std::fclose(s.file);
    s.file = nullptr;
}

// Opens the unnumbered file when none is open; false when that fails (the
// next report tries again).
bool ensure_file(State& s) {
    if (s.file == nullptr) s.file = std::fopen(kWatchFile, "w");
    return s.file != nullptr;
}

void write_change(State& s, const char* prefix, uint32_t address, uint32_t before, uint32_t after) {
    if (s.lines >= kBattleWatchLineCap) return;
    std::fprintf(s.file, "%svi=%llu addr=%08X %08X->%08X\n", prefix,
                 static_cast<unsigned long long>(hostos::get_vi_count()), address, before, after);
    std::fflush(s.file);
    s.lines++;
}

void restart(State& s, const uint8_t* rdram) {
    snapshot_locked(s, rdram);
    close_file(s);
    char name[64];
    std::snprintf(name, sizeof(name), "qv_battle_watch_%u.log", s.restart_number);
    s.restart_number++;
    s.file = std::fopen(name, "w");
    s.lines = 0;
    log_printf("[battle] watch log -> %s\n", name);
}

void live_record_step(State& s, const uint8_t* rdram) {
    const uint32_t p = dirura::mem_u32(rdram, kLiveRecordPointer);
    if (!in_guest_range(p)) return;
    if (p != s.live_pointer) {
        for (uint32_t i = 0; i < s.live_words.size(); i++) s.live_words[i] = dirura::mem_u32(rdram, p + 4 * i);
        s.live_valid = true;
        s.live_pointer = p;
        log_printf("[battle] live_ptr=%08X\n", p);
        return;
    }
    if (!s.live_valid) return;
    const bool have_file = ensure_file(s);
    for (uint32_t i = 0; i < s.live_words.size(); i++) {
        const uint32_t now = dirura::mem_u32(rdram, p + 4 * i);
        if (now == s.live_words[i]) continue;
        if (have_file) write_change(s, "LIVE ", p + 4 * i, s.live_words[i], now);
        s.live_words[i] = now;
    }
}

void regions_step(State& s, const uint8_t* rdram) {
    for (size_t r = 0; r < kBattleWatchRegions.size(); r++) {
        const uint32_t words = kBattleWatchRegions[r].length / 4;
        if (s.snapshots[r].size() != words || s.counters[r].size() != words) {
            snapshot_locked(s, rdram);
            return;
        }
    }
    for (size_t r = 0; r < kBattleWatchRegions.size(); r++) {
        const BattleWatchRegion& region = kBattleWatchRegions[r];
        std::vector<uint32_t>& snap = s.snapshots[r];
        std::vector<uint8_t>& count = s.counters[r];
        for (size_t i = 0; i < snap.size(); i++) {
            const uint32_t address = region.address + static_cast<uint32_t>(4 * i);
            const uint32_t now = dirura::mem_u32(rdram, address);
            if (now == snap[i]) continue;
            bool report = false;
            if (region.state) {
                if (count[i] < kBattleWatchStateReports) {
                    count[i]++;
                    report = true;
                }
            } else if (count[i] == 0) {
                count[i] = 1;
                report = true;
            }
            if (report && ensure_file(s)) write_change(s, region.state ? "STATE " : "", address, snap[i], now);
            snap[i] = now;
        }
    }
}

}  // namespace battle_watch_detail

void toggle_battle_watch() {
    using namespace battle_watch_detail;
    first_use();
    const bool on = !g_on.load();
    g_on.store(on);
    if (on) g_restart.store(true);
    log_printf("[battle] watch %s\n", on ? "ON" : "OFF");
}

bool battle_watch_on() {
    battle_watch_detail::first_use();
    return battle_watch_detail::g_on.load();
}

void battle_watch_snapshot(const uint8_t* rdram) {
    using namespace battle_watch_detail;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    snapshot_locked(s, rdram);
}

void battle_watch_step(const uint8_t* rdram) {
    using namespace battle_watch_detail;
    first_use();
    if (!g_on.load()) return;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (g_restart.exchange(false)) {
        restart(s, rdram);
        return;
    }
    live_record_step(s, rdram);
    regions_step(s, rdram);
}

void reset_battle_watch_state_for_tests() {
    using namespace battle_watch_detail;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    close_file(s);
    s.lines = 0;
    s.restart_number = 0;
    s.live_pointer = 0;
    s.live_words.fill(0);
    s.live_valid = false;
    for (auto& v : s.snapshots) v.clear();
    for (auto& v : s.counters) v.clear();
    g_on.store(false);
    g_restart.store(false);
    g_first_use_done.store(false);
}

}  // namespace qv
