// The function map, section loading and get_function.
#include "dirura/lookup.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "dirura/diag.h"
#include "dirura/memory.h"
#include "dirura/mods/redirects.h"
#include "dirura/runtime_services.h"
#include "dirura/thread_context.h"
#include "hostos/platform/platform.h"

// The guest memory base that trace lines read from (set at game start).
static uint8_t* g_lookup_rdram = nullptr;

namespace {

// The function map. Guest code lives in the first 8 MiB of KSEG0, so word
// addresses there index a flat table; any other address goes to a hash map.
constexpr uint32_t kFlatBase = 0x80000000u;
constexpr uint32_t kFlatSize = 0x800000u;
constexpr size_t kFlatEntries = kFlatSize / 4;

class FunctionMap {
public:
    dirura::GuestFn* find(uint32_t vram) const {
        const uint32_t rel = vram - kFlatBase;
        if (rel < kFlatSize && (rel & 3) == 0) return flat_[rel >> 2];
        auto it = other_.find(vram);
        return it == other_.end() ? nullptr : it->second;
    }
    void set(uint32_t vram, dirura::GuestFn* fn) {
        const uint32_t rel = vram - kFlatBase;
        if (rel < kFlatSize && (rel & 3) == 0) {
            flat_[rel >> 2] = fn;
        } else if (fn) {
            other_[vram] = fn;
        } else {
            other_.erase(vram);
        }
    }
    void erase(uint32_t vram) { set(vram, nullptr); }
    void erase_range(uint32_t begin, uint32_t end) {
        for (uint64_t a = (begin + 3u) & ~3u; a < end; a += 4) {
            const uint32_t rel = static_cast<uint32_t>(a) - kFlatBase;
            if (rel < kFlatSize) flat_[rel >> 2] = nullptr;
        }
        for (auto it = other_.begin(); it != other_.end();) {
            it = (it->first >= begin && it->first < end) ? other_.erase(it) : std::next(it);
        }
    }
    void clear() {
        std::fill(flat_.get(), flat_.get() + kFlatEntries, nullptr);
        other_.clear();
    }

private:
    std::unique_ptr<dirura::GuestFn* []> flat_ { new dirura::GuestFn*[kFlatEntries]() };
    std::unordered_map<uint32_t, dirura::GuestFn*> other_;
};

// Built before main, like every process-wide object of the runtime.
FunctionMap g_function_map;
FunctionMap& function_map() { return g_function_map; }

struct Tables {
    CodeSection* sections = nullptr;
    size_t num_sections = 0;
    size_t num_section_slots = 0;
    const uint32_t* overlay_table = nullptr;
    size_t num_overlays = 0;
    std::vector<uint32_t> base_section_addresses;
    std::map<uint32_t, size_t> rom_to_section;
    std::vector<dirura::LoadedSection> loaded;
    std::map<uint32_t, uint32_t> source_to_rom;  // nothing fills it in this program
};

Tables g_tables;
Tables& tables() { return g_tables; }

bool env_set(const char* name) { return hostos::platform::get_env(name) != nullptr; }

// Trace switches of the lookup, read once.
struct Switches {
    const char* calltrace_path = hostos::platform::get_env("QV_CALLTRACE");
    bool mqlog_all = env_set("QV_MQLOG_ALL");
    bool test_s0bug = env_set("QV_TEST_S0BUG");
    bool trace_rings = env_set("QV_WATCH_ADDR") || env_set("QV_CHAINTRACE");
    const char* modtrace = hostos::platform::get_env("QV_MODTRACE");
    bool b280trace = env_set("QV_B280TRACE");
    bool soft_lookup = env_set("QV_SOFT_LOOKUP");
    bool chain_trace = env_set("QV_CHAINTRACE");
    bool table_trace = env_set("QV_TBLTRACE") || env_set("QV_LSTTRACE");
    bool flat_all = env_set("QV_FLAT_ALL");
    bool range_clear = env_set("QV_RANGECLEAR");
    // Any switch that needs the slow path of get_function.
    bool any_slow() const { return calltrace_path || mqlog_all || test_s0bug || trace_rings || modtrace || b280trace; }
};

const Switches& switches() {
    static const Switches s;
    return s;
}

// Addresses whose lookup hands out a wrapper, as a bit per flat word.
class WrapperSet {
public:
    WrapperSet() {
        const auto addresses = dirura::port_services().wrapper_addresses;
        if (!addresses) return;
        for (const auto& [a, list] : addresses()) {
            using dirura::WrapperList;
            // QV_CHAINTRACE may come and go while the game runs: the port asks
            // for it on each lookup of a chain-trace address.
            const bool on = list == WrapperList::always || list == WrapperList::chain_trace ||
                            (list == WrapperList::table_trace && switches().table_trace);
            const uint32_t rel = a - kFlatBase;
            if (on && rel < kFlatSize) bits_[rel >> 8] |= uint64_t{1} << ((rel >> 2) & 63);
        }
    }
    bool contains(uint32_t vram) const {
        const uint32_t rel = vram - kFlatBase;
        if (rel >= kFlatSize || (rel & 3)) return false;
        return (bits_[rel >> 8] >> ((rel >> 2) & 63)) & 1;
    }

private:
    std::array<uint64_t, kFlatEntries / 64> bits_{};
};

const WrapperSet& wrapper_set() {
    static const WrapperSet w;
    return w;
}

std::atomic<int> g_owner_lines{0};
constexpr int kMaxOwnerLines = 20001;

void owner_line(const char* kind, long section, uint32_t addr, dirura::GuestFn* fn) {
    if (!any_function_owner_traced() || !is_function_owner_traced(addr)) return;
    if (g_owner_lines.fetch_add(1) >= kMaxOwnerLines) return;
    std::fprintf(stderr, "[OWNER] %s section=%ld addr=%08X func=%p\n", kind, section, addr,
                 reinterpret_cast<void*>(fn));
}

uint32_t low32(gpr v) { return static_cast<uint32_t>(v); }

uint64_t vi_count() {
    const auto count = dirura::os_services().vi_count;
    return count ? count() : 0;
}

unsigned long long host_return_offset(void* ret) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(ret) - hostos::platform::executable_base());
}

FILE* open_once(const char* name, const char* mode) {
    FILE* f = std::fopen(name, mode);
    return f;
}

// ---- the slow parts of get_function, each behind its switch ----

void calltrace(uint32_t target) {
    static FILE* file = open_once(switches().calltrace_path, "wb");
    static uint64_t count = 0;
    if (!file) return;
    const uint8_t bytes[4] = {static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8),
                              static_cast<uint8_t>(target >> 16), static_cast<uint8_t>(target >> 24)};
    std::fwrite(bytes, 1, 4, file);
    if (++count % 4096 == 0) std::fflush(file);
}

struct S0Tracking {
    bool armed = false;
    uint32_t last_s0 = 0;
    uint32_t prev_target = 0;
    uint64_t main_loop_lookups = 0;
};
thread_local S0Tracking tls_s0;

void s0_tracking(uint32_t target) {
    MipsContext* ctx = dirura::current_context();
    auto& t = tls_s0;
    if (ctx) {
        const uint32_t s0 = low32(ctx->r16);
        if (!t.armed && s0 == 0x80037748u) {
            t.armed = true;
            t.last_s0 = s0;
        } else if (t.armed && s0 != t.last_s0) {
            static FILE* file = open_once("qv_s0.log", "w");
            static uint64_t written = 0;
            if (file && written < (32ull << 20)) {
                int n = std::fprintf(file, "[S0] prev=%08X new=%08X r16: %08X -> %08X\n", t.prev_target, target,
                                     t.last_s0, s0);
                if (n > 0) written += static_cast<uint64_t>(n);
                std::fflush(file);
            }
            t.last_s0 = s0;
        }
    }
    t.prev_target = target;
}

std::atomic<uint64_t> g_s0_fixes{0};

void main_loop_work_fix(MipsContext* ctx) {
    if (switches().test_s0bug && low32(ctx->r16) == 0x80037748u && ++tls_s0.main_loop_lookups == 60) {
        ctx->r16 = sext32(0x80249B80u);
        std::fprintf(stderr, "[S0TEST] corrompiendo r16 a 80249B80 (puntero 'valido')\n");
    }
    const uint32_t old = low32(ctx->r16);
    if (old == 0x80037748u) return;
    ctx->r16 = sext32(0x80037748u);
    const uint64_t n = g_s0_fixes.fetch_add(1) + 1;
    static FILE* file = open_once("qv_s0fix.log", "w");
    if (file) {
        std::fprintf(file, "[S0FIX] r16 %08X -> 80037748 (work del bucle principal)\n", old);
        std::fflush(file);
    }
    if (n <= 20) std::fprintf(stderr, "[S0FIX] r16 %08X -> 80037748 (work del bucle principal)\n", old);
}

void disp_trace(uint8_t* rdram_unused, uint32_t target) {
    (void)rdram_unused;
    if (target != 0x80001454u && target != 0x80001BB0u && target != 0x8000290Cu && target != 0x800266B0u) return;
    MipsContext* ctx = dirura::current_context();
    const uint32_t s0 = ctx ? low32(ctx->r16) : 0;
    uint16_t flag = 0;
    if (g_lookup_rdram && dirura::in_rdram(s0, 2)) flag = dirura::mem_u16(g_lookup_rdram, s0);
    std::lock_guard lock(dispatch_log_mutex());
    if (FILE* file = dispatch_log()) {
        std::fprintf(file, "[DISP] tgt=%08X s0=%08X flag=%04X\n", target, s0, flag);
        std::fflush(file);
    }
}

struct ModTraceEntry {
    bool has_rom = false;
    uint32_t rom = 0;
    uint32_t offset = 0;
    std::string label;
};

std::vector<ModTraceEntry> parse_modtrace(const char* text) {
    std::vector<ModTraceEntry> out;
    std::string s = text ? text : "";
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t comma = s.find(',', pos);
        if (comma == std::string::npos) comma = s.size();
        std::string item = s.substr(pos, comma - pos);
        std::vector<std::string> fields;
        size_t p = 0;
        while (true) {
            size_t colon = item.find(':', p);
            fields.push_back(item.substr(p, colon == std::string::npos ? std::string::npos : colon - p));
            if (colon == std::string::npos) break;
            p = colon + 1;
        }
        ModTraceEntry e;
        if (fields.size() == 2) {
            e.offset = static_cast<uint32_t>(std::strtoul(fields[0].c_str(), nullptr, 16));
            e.label = fields[1];
            out.push_back(e);
        } else if (fields.size() == 3) {
            e.has_rom = true;
            e.rom = static_cast<uint32_t>(std::strtoul(fields[0].c_str(), nullptr, 16));
            e.offset = static_cast<uint32_t>(std::strtoul(fields[1].c_str(), nullptr, 16));
            e.label = fields[2];
            out.push_back(e);
        }
        pos = comma + 1;
    }
    return out;
}

}  // namespace

namespace dirura {
void set_lookup_rdram(uint8_t* rdram) { g_lookup_rdram = rdram; }
}  // namespace dirura

namespace {

void modtrace(uint32_t target, dirura::GuestFn* mapped) {
    static const std::vector<ModTraceEntry> entries = parse_modtrace(switches().modtrace);
    auto& t = tables();
    MipsContext* ctx = dirura::current_context();
    for (const auto& e : entries) {
        for (const auto& ls : t.loaded) {
            const CodeSection& sec = t.sections[ls.section];
            if (target != ls.ram + e.offset || e.offset >= sec.size) continue;
            if (e.has_rom && (sec.rom & 0x1FFFFFFF) != e.rom) continue;
            uint16_t mode = 0;
            if (g_lookup_rdram) mode = dirura::mem_u16(g_lookup_rdram, 0x801BBC1Cu);  // game_mode
            std::fprintf(stderr, "[MODT] %-10s vi=%llu mode=%04X addr=%08X ra=%08X -> %p\n", e.label.c_str(),
                         static_cast<unsigned long long>(vi_count()), mode, target, ctx ? low32(ctx->r31) : 0,
                         reinterpret_cast<void*>(mapped));
            break;
        }
    }
}

void b280trace(uint32_t target) {
    static std::atomic<int> calls{0};
    if (target != 0x8021B280u) return;
    const int n = calls.fetch_add(1);
    if (n >= 32 || !g_lookup_rdram) return;
    static FILE* file = open_once("qv_b280.log", "w");
    if (!file) return;
    MipsContext* ctx = dirura::current_context();
    auto reg = [&](int r) { return ctx ? low32(ctx->gprs()[r]) : 0u; };
    std::fprintf(file, "=== B280 #%d vi=%llu sample=%llu a0=%08X a1=%08X a2=%08X a3=%08X sp=%08X ra=%08X ===\n", n,
                 static_cast<unsigned long long>(vi_count()), 0ull, reg(4), reg(5), reg(6), reg(7), reg(29), reg(31));
    int slots = 0;
    for (uint32_t a = 0x80000000u; a < 0x80400000u && slots < 16; a += 4) {
        if (dirura::mem_u32(g_lookup_rdram, a) != 0x8021B280u) continue;
        slots++;
        const uint32_t line = a & ~15u;
        std::fprintf(file, "  slot=%08X ctx:", a);
        for (int i = 0; i < 4; i++) std::fprintf(file, " %08X", dirura::mem_u32(g_lookup_rdram, line + 4 * i));
        std::fprintf(file, "\n");
    }
    std::fprintf(file, "  slots=%d\n", slots);
    const uint32_t gs = 0x801BBBF0u;
    std::fprintf(file, "  gate: 188=%08X 181=%02X timer42D0=%08X 42FF=%02X mode7DD92=%02X\n",
                 dirura::mem_u32(g_lookup_rdram, gs + 0x188), dirura::mem_u8(g_lookup_rdram, gs + 0x181),
                 dirura::mem_u32(g_lookup_rdram, gs + 0x42D0), dirura::mem_u8(g_lookup_rdram, gs + 0x42FF),
                 dirura::mem_u8(g_lookup_rdram, gs + 0x7DD92));
    std::fprintf(file, "  callring:");
    if (auto* ring = dirura::host_thread_state().call_ring) {
        const uint32_t count = ring->count.load();
        const uint32_t k = count < 16 ? count : 16;
        for (uint32_t i = 0; i < k; i++) std::fprintf(file, " %08X", ring->targets[(count - k + i) & 15].load());
    }
    std::fprintf(file, "\n");
    std::fflush(file);
}

std::atomic<int> g_sentinel_reports{0};

dirura::GuestFn* handle_miss(uint32_t target, void* host_ret) {
    MipsContext* ctx = dirura::current_context();
    char caller[256];
    if (ctx) {
        std::snprintf(caller, sizeof caller,
                      "  caller ra=%08X sp=%08X r4=%08X r5=%08X r6=%08X r7=%08X host_ret=exe+0x%llX", low32(ctx->r31),
                      low32(ctx->r29), low32(ctx->r4), low32(ctx->r5), low32(ctx->r6), low32(ctx->r7),
                      host_return_offset(host_ret));
    } else {
        std::snprintf(caller, sizeof caller, "  caller (sin contexto) host_ret=exe+0x%llX",
                      host_return_offset(host_ret));
    }
    std::fprintf(stderr, "Failed to find function at 0x%08X\n%s\n", target, caller);
    if (FILE* f = std::fopen("qv_missing.log", "a")) {
        std::fprintf(f, "Failed to find function at 0x%08X\n%s\n", target, caller);
        std::fclose(f);
    }
    if (FILE* f = std::fopen("qv_badlookup.log", "a")) {
        const uint32_t s0 = ctx ? low32(ctx->r16) : 0;
        std::fprintf(
            f,
            "=== bad lookup target=%08X caller ra=%08X sp=%08X s0/r16=%08X r4=%08X r5=%08X host_ret=exe+0x%llX ===\n",
            target, ctx ? low32(ctx->r31) : 0, ctx ? low32(ctx->r29) : 0, s0, ctx ? low32(ctx->r4) : 0,
            ctx ? low32(ctx->r5) : 0, host_return_offset(host_ret));
        if (g_lookup_rdram) {
            if (dirura::in_rdram(s0, 0x40)) {
                for (uint32_t i = 0; i < 16; i++)
                    std::fprintf(f, "  s0+%02X = %08X\n", i * 4, dirura::mem_u32(g_lookup_rdram, s0 + i * 4));
            }
            int found = 0;
            for (uint32_t a = dirura::kRdramBase; a < dirura::kRdramEnd && found < 32; a += 4) {
                if (dirura::mem_u32(g_lookup_rdram, a) == target) {
                    std::fprintf(f, "  valor %08X encontrado en guest %08X\n", target, a);
                    found++;
                }
            }
        }
        std::fclose(f);
    }
    if (switches().soft_lookup) return empty_function;
    if (dirura::in_rdram(target)) {
        std::fflush(stderr);
        hostos::platform::immediate_exit(1);
    }
    if (g_sentinel_reports.fetch_add(1) < 20) {
        std::fprintf(stderr, "[LOOKUP] target fuera de rango %08X -> no-op (posible centinela)\n", target);
    }
    return empty_function;
}

}  // namespace

// ---- section tables ----

void register_overlays(CodeSection* sections, size_t num_sections, size_t num_section_slots,
                       const uint32_t* overlay_table, size_t num_overlays) {
    auto& t = tables();
    t.sections = sections;
    t.num_sections = num_sections;
    t.num_section_slots = num_section_slots;
    t.overlay_table = overlay_table;
    t.num_overlays = num_overlays;
}

void init_overlays() {
    auto& t = tables();
    function_map().clear();
    t.base_section_addresses.assign(t.num_section_slots, 0);
    t.rom_to_section.clear();
    t.loaded.clear();
    std::stable_sort(t.sections, t.sections + t.num_sections,
                     [](const CodeSection& a, const CodeSection& b) { return a.rom < b.rom; });
    for (size_t i = 0; i < t.num_sections; i++) {
        const CodeSection& s = t.sections[i];
        if (s.index < t.base_section_addresses.size()) t.base_section_addresses[s.index] = s.ram;
        t.rom_to_section[s.rom] = i;
    }
}

void load_all_overlays_flat() {
    auto& t = tables();
    for (size_t i = 0; i < t.num_sections; i++) {
        const bool is_overlay =
            std::find(t.overlay_table, t.overlay_table + t.num_overlays, i) != t.overlay_table + t.num_overlays;
        if (is_overlay && !switches().flat_all) continue;
        const CodeSection& s = t.sections[i];
        for (size_t f = 0; f < s.num_funcs; f++) function_map().set(s.ram + s.funcs[f].offset, s.funcs[f].func);
    }
}

void load_overlays_in_rom_range(uint32_t rom, gpr ram, uint32_t size) {
    auto& t = tables();
    CodeSection* begin = t.sections;
    CodeSection* end = t.sections + t.num_sections;
    CodeSection* first = std::lower_bound(begin, end, rom, [](const CodeSection& s, uint32_t r) { return s.rom < r; });
    const uint64_t range_end = uint64_t{rom} + size;
    CodeSection* last =
        std::partition_point(begin, end, [&](const CodeSection& s) { return uint64_t{s.rom} + s.size <= range_end; });
    for (CodeSection* s = first; s < last; s++) {
        load_overlay(static_cast<size_t>(s - begin), sext32(static_cast<uint32_t>(ram) + (s->rom - rom)));
    }
}

void load_overlay(size_t section, gpr ram_full) {
    auto& t = tables();
    if (section >= t.num_sections) return;
    const uint32_t ram = static_cast<uint32_t>(ram_full);
    CodeSection& s = t.sections[section];
    if (is_diag_enabled()) {
        log_overlay_event("load section=%zu idx=%u rom=%08X ram=%08X funcs=%zu\n", section,
                          static_cast<unsigned>(s.index), s.rom, ram, s.num_funcs);
    }
    if (switches().range_clear) function_map().erase_range(ram, ram + s.size);
    for (size_t f = 0; f < s.num_funcs; f++) {
        const uint32_t addr = ram + s.funcs[f].offset;
        function_map().set(addr, s.funcs[f].func);
        owner_line("load", static_cast<long>(section), addr, s.funcs[f].func);
    }
    t.loaded.push_back({ram, section});
    if (s.index < t.base_section_addresses.size()) t.base_section_addresses[s.index] = ram;
}

void load_overlay_by_index(uint32_t index, gpr ram) {
    auto& t = tables();
    if (index >= t.num_overlays) return;
    load_overlay(t.overlay_table[index], ram);
}

void unload_overlay(uint32_t index) {
    auto& t = tables();
    if (index >= t.num_overlays) return;
    const size_t n = t.overlay_table[index];
    auto it = std::find_if(t.loaded.begin(), t.loaded.end(), [&](const auto& e) { return e.section == n; });
    if (it == t.loaded.end()) return;
    const CodeSection& s = t.sections[n];
    for (size_t f = 0; f < s.num_funcs; f++) {
        const uint32_t addr = it->ram + s.funcs[f].offset;
        function_map().erase(addr);
        owner_line("unload", static_cast<long>(n), addr, nullptr);
    }
    if (s.index < t.base_section_addresses.size()) t.base_section_addresses[s.index] = s.ram;
    t.loaded.erase(it);
}

void load_overlay_by_source(uint32_t source, gpr ram) {
    auto& t = tables();
    auto it = t.source_to_rom.find(source & 0x1FFFFFFF);
    if (it == t.source_to_rom.end()) return;
    auto sec = t.rom_to_section.find(it->second);
    if (sec == t.rom_to_section.end()) return;
    const CodeSection& s = t.sections[sec->second];
    const uint32_t at = static_cast<uint32_t>(ram);
    log_overlay_event("module src=%06X section=%zu rom=%08X ram=%08X\n", source, sec->second, s.rom, at);
    if (env_set("QV_TBLTRACE")) {
        std::fprintf(stderr, "[OVL] src=%06X -> section[%zu] rom=%08X at %08X\n", source, sec->second, s.rom, at);
    }
    if (!env_set("QV_NO_EVICT")) evict_overlapping_overlays(static_cast<int32_t>(at), s.size);
    load_overlay(sec->second, ram);
}

void evict_overlapping_overlays(int32_t address, uint32_t size) {
    auto& t = tables();
    const int64_t begin = address;
    const int64_t end = begin + int64_t{size};
    for (auto it = t.loaded.begin(); it != t.loaded.end();) {
        const CodeSection& s = t.sections[it->section];
        const int64_t at = static_cast<int32_t>(it->ram);
        if (!(begin < at + int64_t{s.size} && at < end)) {
            ++it;
            continue;
        }
        log_overlay_event("evict section=%zu ram=%08X (overlap with %08X+%X)\n", it->section, it->ram,
                          static_cast<uint32_t>(address), size);
        for (size_t f = 0; f < s.num_funcs; f++) function_map().erase(it->ram + s.funcs[f].offset);
        if (s.index < t.base_section_addresses.size()) t.base_section_addresses[s.index] = s.ram;
        it = t.loaded.erase(it);
    }
}

void register_function_override(uint32_t vram, dirura::GuestFn* func) { function_map().set(vram, func); }

// ---- get_function ----

namespace {

[[gnu::noinline]] void lookup_slow_pre(uint32_t target) {
    const Switches& sw = switches();
    if (sw.calltrace_path) calltrace(target);
    if (sw.mqlog_all) s0_tracking(target);
}

[[gnu::noinline]] void lookup_slow_mid(uint32_t target) {
    const Switches& sw = switches();
    if (sw.mqlog_all) disp_trace(nullptr, target);
    if (sw.trace_rings || dirura::g_watch_window.armed) {
        MipsContext* ctx = dirura::current_context();
        push_trace_rings(target, ctx ? low32(ctx->r29) : 0);
    }
}

}  // namespace

dirura::GuestFn* get_function(uint32_t target) {
    static const Switches& sw = switches();
    static const bool slow = sw.any_slow();
    static const bool owner_trace = any_function_owner_traced();
    static const WrapperSet& wrappers = wrapper_set();

    if (slow) [[unlikely]]
        lookup_slow_pre(target);
    push_call_ring(target);
    trace_call(target);
    if (target == 0x8000290Cu) {
        if (MipsContext* ctx = dirura::current_context()) main_loop_work_fix(ctx);
    }
    if (slow || dirura::g_watch_window.armed) [[unlikely]]
        lookup_slow_mid(target);

    dirura::GuestFn* fn = function_map().find(target);
    if (sw.modtrace) [[unlikely]]
        modtrace(target, fn);
    if (owner_trace && is_function_owner_traced(target)) [[unlikely]] {
        MipsContext* ctx = dirura::current_context();
        std::fprintf(stderr, "[OWNER] get addr=%08X ra=%08X ret=exe+0x%llX -> %p\n", target, ctx ? low32(ctx->r31) : 0,
                     host_return_offset(__builtin_return_address(0)), reinterpret_cast<void*>(fn));
    }
    if (sw.b280trace) [[unlikely]]
        b280trace(target);
    if (!fn) [[unlikely]]
        return handle_miss(target, __builtin_return_address(0));
    if (wrappers.contains(target)) [[unlikely]] {
        const auto wrapper = dirura::port_services().address_wrapper;
        if (dirura::GuestFn* w = wrapper ? wrapper(target) : nullptr) return w;
    }
    // A game function that mods replace or hook reaches their code.
    return dirura::mods::redirected_function(fn);
}

namespace dirura {

const std::vector<uint32_t>& base_section_addresses() { return tables().base_section_addresses; }
const std::vector<LoadedSection>& loaded_sections() { return tables().loaded; }
dirura::GuestFn* lookup_mapped(uint32_t vram) { return function_map().find(vram); }

dirura::GuestFn* loaded_section_function(uint32_t vram) {
    const auto& t = tables();
    for (auto it = t.loaded.rbegin(); it != t.loaded.rend(); ++it) {
        const CodeSection& s = t.sections[it->section];
        if (vram < it->ram || uint64_t{vram} >= uint64_t{it->ram} + s.size) continue;
        const uint32_t offset = vram - it->ram;
        for (size_t f = 0; f < s.num_funcs; f++) {
            if (s.funcs[f].offset == offset) return s.funcs[f].func;
        }
        return nullptr;
    }
    return nullptr;
}

long section_for_rom(uint32_t rom) {
    auto& t = tables();
    auto it = t.rom_to_section.find(rom);
    return it == t.rom_to_section.end() ? -1 : static_cast<long>(it->second);
}

SectionTable code_sections() { return {tables().sections, tables().num_sections}; }

const std::map<uint32_t, size_t>& sections_by_rom() { return tables().rom_to_section; }

void reset_lookup_for_tests() {
    auto& t = tables();
    function_map().clear();
    t = Tables{};
}

}  // namespace dirura
