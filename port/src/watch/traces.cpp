// Trace hooks on the title, file-select, scene and font routines, and the
// trace steps that other hooks call. Each hook falls through to the game's
// own body for its address; the lines are for finding out what the game does.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "dirura/log.h"
#include "dirura/memory.h"
#include "hostos/platform/platform.h"
#include "hostos/vi.h"
#include "qv/hook_set.h"
#include "qv/menu.h"
#include "qv/menu_driver.h"
#include "qv/save_edit.h"
#include "qv/trace_log.h"
#include "qv/watch.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/title.h"

namespace qv {

void reset_battle_watch_state_for_tests();

namespace watch_detail {

using Switch = EnvSwitch;

Switch g_menu_trace_present("QV_MENU_TRACE", true);
Switch g_force_intro("QV_FORCE_INTRO", true);
Switch g_load_trace("QV_LOAD_TRACE");
Switch g_font_trace("QV_FONT_TRACE");
Switch g_font_lower("QV_FONT_LOWER");
Switch g_save_time_trace("QV_SAVE_TIME_TRACE");

constexpr int kGlyphBudgetOnEntry = 400;
constexpr size_t kFontPairCap = 1024;
constexpr size_t kDumpCodeCap = 512;
constexpr int kFontLowerCap = 4000;
constexpr uint32_t kGlyphRecord = sym::glyph_buffer + 0x20;  // the current glyph's bytes
constexpr uint32_t kFileSelectPak = sym::game_state + 0x352;
constexpr uint32_t kTimeWord = sym::player_attributes + 0x48;

// The traces' own state. The game runs one guest thread at a time; the mutex
// only keeps tests and the odd second thread honest.
struct State {
    std::mutex mutex;
    WatchServices services;
    std::atomic<uint32_t> area_index{0};
    std::atomic<int> glyph_budget{0};
    int last_boot_flag = -1;
    bool load_state_seen = false;
    uint32_t last_load_state = 0;
    std::set<std::pair<uint32_t, uint32_t>> map_pairs;
    std::set<std::pair<uint32_t, uint32_t>> glyph_pairs;
    std::set<uint32_t> dumped_codes;
    int lower_lines = 0;
    // QV_FONT_DUMP_GLYPH (mode, -1 unset) and QV_FONT_DUMP_ONLY (code, -1 unset).
    bool dump_read = false;
    long dump_mode = -1;
    long dump_only = -1;
};

State& state() {
    static State s;
    return s;
}

long env_number(const char* name) {
    const char* v = hostos::platform::get_env(name);
    if (v == nullptr || v[0] == '\0') return -1;
    return std::strtol(v, nullptr, 0);
}

uint8_t u8(const uint8_t* rdram, uint32_t a) { return dirura::mem_u8(rdram, a); }
uint16_t u16(const uint8_t* rdram, uint32_t a) { return dirura::mem_u16(rdram, a); }
uint32_t arg(const MipsContext* ctx, unsigned i) { return static_cast<uint32_t>(ctx->gprs()[4 + i]); }
uint32_t result(const MipsContext* ctx) { return static_cast<uint32_t>(ctx->r2); }

// n bytes from a guest address as "%02X " each.
std::string hex_bytes(const uint8_t* rdram, uint32_t address, uint32_t n) {
    std::string out;
    char cell[8];
    for (uint32_t i = 0; i < n; i++) {
        std::snprintf(cell, sizeof(cell), "%02X ", u8(rdram, address + i));
        out += cell;
    }
    return out;
}

}  // namespace watch_detail

using namespace watch_detail;

void set_watch_services(const WatchServices& services) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.services = services;
}

uint32_t traced_area_index() { return state().area_index.load(); }
int glyph_trace_budget() { return state().glyph_budget.load(); }
void set_glyph_trace_budget(int lines) { state().glyph_budget.store(lines); }

void save_time_trace(const uint8_t* rdram, const char* tag) {
    if (!g_save_time_trace.on()) return;
    std::string text;
    char pair[24];
    for (uint32_t offset = 0; offset < 64; offset += 2) {
        const int n = std::snprintf(pair, sizeof(pair), " %02X:%u", offset, u16(rdram, sym::game_state + offset));
        if (text.size() + static_cast<size_t>(n) > 512) break;
        text += pair;
    }
    const unsigned time = u16(rdram, kTimeWord);
    log_printf("[time-trace][%s] vi=%llu |%s | DC88=%u DC40+48=%u\n", tag,
               static_cast<unsigned long long>(hostos::get_vi_count()), text.c_str(), time, time);
}

void load_trace_state(const uint8_t* rdram, const char* tag) {
    if (!g_load_trace.on()) return;
    State& s = state();
    WatchServices services;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        services = s.services;
    }
    const MenuScreen* screen = current_menu_screen();
    const int cursor = screen != nullptr ? screen->cursor : 0;
    const size_t entries = screen != nullptr ? screen->items.size() : 0;
    const int phase = load_phase();
    const unsigned cur = u8(rdram, sym::list_cursor_a);
    const unsigned top = u8(rdram, sym::list_row_a);
    const unsigned st = u8(rdram, sym::screen_phase);
    const unsigned page = u8(rdram, sym::pak_select);
    const bool fs_active = services.port_save_screen_active != nullptr && services.port_save_screen_active();
    const bool native_visible = services.game_menu_visible != nullptr && services.game_menu_visible();
    const uint32_t packed =
        (cur * 10000u + static_cast<uint32_t>(cursor) * 1000000u + st * 100u + page * 10u) | (fs_active ? 1u : 0u);
    const bool forced = tag != nullptr && (tag[0] == 'C' || tag[0] == 'F');
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!forced && s.load_state_seen && packed == s.last_load_state) return;
        s.load_state_seen = true;
        s.last_load_state = packed;
    }
    trace_log_printf(
        "[load-trace] %s phase=%d cursor=%d | native cur=%u top=%u st=%u page=%u | fs_active=%d native_visible=%d "
        "entries=%zu\n",
        tag != nullptr ? tag : "", phase, cursor, cur, top, st, page, fs_active ? 1 : 0, native_visible ? 1 : 0,
        entries);
}

void battle_watch_goto_trace(uint32_t process, uint32_t target, uint32_t ra) {
    if (battle_watch_on()) log_printf("[battle] goto target=%08X obj=%08X ra=%08X\n", target, process, ra);
}

void hook_title_boot_state(uint8_t* rdram, MipsContext* ctx) {
    State& s = state();
    if (g_menu_trace_present.on()) {
        const int flag = u8(rdram, sym::title::D_801CC8CC);
        bool changed = false;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            changed = flag != s.last_boot_flag;
            s.last_boot_flag = flag;
        }
        if (changed) log_printf("[intro] bootstate flag=%u\n", static_cast<unsigned>(flag));
    }
    if (g_force_intro.on()) dirura::mem_w8(rdram, sym::title::D_801CC8CC, 2);
    call_game_body(sym::title::title_idle_state, rdram, ctx);
}

void hook_file_select_entry_area(uint8_t* rdram, MipsContext* ctx) {
    call_game_body(sym::file_select_entry_area, rdram, ctx);
    const uint32_t area = result(ctx);
    State& s = state();
    s.area_index.store(area);
    if (g_font_trace.on()) s.glyph_budget.store(kGlyphBudgetOnEntry);
    if (g_load_trace.on()) {
        const unsigned cur = u8(rdram, sym::list_cursor_a);
        const std::string entry = hex_bytes(rdram, sym::file_select_directory + cur * 8, 8);
        log_printf("[load-trace] AREA func_8013EA54 ret=%u (st=%u cur=%u top=%u pak=%u ent[%02X]=%s)\n", area,
                   static_cast<unsigned>(u8(rdram, sym::screen_phase)), cur,
                   static_cast<unsigned>(u8(rdram, sym::list_row_a)), static_cast<unsigned>(u8(rdram, kFileSelectPak)),
                   cur, entry.c_str());
    }
}

bool load_trace_enabled() { return g_load_trace.on(); }

void area_title_callback_trace_enter(const uint8_t* rdram, uint32_t process) {
    if (!g_load_trace.on()) return;
    log_printf("[load-trace] AREA TITLE callback enter obj=%08X D_801CC8CC=%u\n", process,
               static_cast<unsigned>(u8(rdram, sym::title::D_801CC8CC)));
}

void area_title_callback_trace_exit(const uint8_t* rdram) {
    State& s = state();
    if (g_load_trace.on()) {
        const uint32_t index = s.area_index.load();
        // The index comes from a game routine; only a byte-sized one is looked up.
        const unsigned t0 = index < 0x100 ? u8(rdram, sym::title::D_801CCAE0 + index) : 0;
        const std::string table = hex_bytes(rdram, sym::title::D_801CCAE0, 12);
        log_printf("[load-trace] AREA TITLE callback exit idx=%u t0=%u D_801CCAE0=[%s] D_801BBBF4=%u\n", index, t0,
                   table.c_str(), static_cast<unsigned>(u16(rdram, sym::game_state + 4)));
    }
    if (g_font_trace.on()) s.glyph_budget.store(kGlyphBudgetOnEntry);
}

void hook_slot_load_dump(uint8_t* rdram, MipsContext* ctx) {
    dump_slot_buffer(rdram, arg(ctx, 0), "load");
    call_game_body(sym::slot_load_from_buffer, rdram, ctx);
    dump_save_state(rdram, "load");
}

void hook_scene_load_trace(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t index = arg(ctx, 0);
    trace_log_printf("[scene] carga func_80125968 idx=%u (N=%u P=%u) flags(a1)=%u\n", index, index / 10, index % 10,
                     arg(ctx, 1));
    call_game_body(sym::func_80125968_101E138, rdram, ctx);
}

void hook_scene_transition_trace(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t value = arg(ctx, 1);
    trace_log_printf(
        "[scene] transicion func_8012FE50 tipo=%u valor=%u (N=%u P=%u) | glob 0x801BBBF0 [+2]=%u [+4]=%u [+6]=%u | "
        "buf? a2=%u a3=%u\n",
        arg(ctx, 0), value, value / 10, value % 10, static_cast<unsigned>(u16(rdram, sym::game_state + 2)),
        static_cast<unsigned>(u16(rdram, sym::game_state + 4)), static_cast<unsigned>(u16(rdram, sym::game_state + 6)),
        arg(ctx, 2), arg(ctx, 3));
    call_game_body(sym::func_8012FE50_1028620, rdram, ctx);
}

void hook_font_map_char_trace(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t mode = arg(ctx, 0) & 0xFF;
    const uint32_t code = arg(ctx, 1) & 0xFFFF;
    call_game_body(sym::font_map_char, rdram, ctx);
    const uint32_t glyph = result(ctx) & 0xFFFF;
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.map_pairs.size() >= kFontPairCap || !s.map_pairs.insert({mode, code}).second) return;
    }
    log_printf("[font] d394 color=%u code=%04X -> %u (slot %u)\n", mode, code, glyph, glyph / 2);
}

void hook_font_load_glyph_trace(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t mode = arg(ctx, 0) & 0xFF;
    const uint32_t code = arg(ctx, 1) & 0xFFFF;
    State& s = state();
    int budget = s.glyph_budget.load();
    while (budget > 0 && !s.glyph_budget.compare_exchange_weak(budget, budget - 1)) {
    }
    if (budget > 0) log_printf("[fontall] color=%u code=%04X\n", mode, code);
    if (g_font_lower.on() && code >= 1 && code <= 36) {
        bool write = false;
        long frame = 0;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.lower_lines < kFontLowerCap) {
                s.lower_lines++;
                write = true;
            }
        }
        if (write) frame = title_frame();
        if (write) log_printf("[fontlower] color=%u code=%04X t=%ld\n", mode, code, frame);
    }

    call_game_body(sym::font_load_glyph, rdram, ctx);

    const uint32_t stride = u8(rdram, sym::font_record_size_table + mode);
    const uint32_t slot = code / 2;
    bool dump = false;
    bool pair = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.dump_read) {
            s.dump_mode = env_number("QV_FONT_DUMP_GLYPH");
            s.dump_only = env_number("QV_FONT_DUMP_ONLY");
            s.dump_read = true;
        }
        if (s.dump_mode >= 0 && static_cast<uint32_t>(s.dump_mode) == mode &&
            (s.dump_only < 0 || static_cast<uint32_t>(s.dump_only) == code) && s.dumped_codes.size() < kDumpCodeCap)
            dump = s.dumped_codes.insert(code).second;
        if (s.glyph_pairs.size() < kFontPairCap) pair = s.glyph_pairs.insert({mode, code}).second;
    }
    if (dump) {
        const std::string block = hex_bytes(rdram, kGlyphRecord, stride < 64 ? stride : 64);
        log_printf("[fontdump] color=%u code=%04X slot=%u stride=%u block=%s\n", mode, code, slot, stride,
                   block.c_str());
    }
    if (pair) {
        log_printf("[font] bfe4 color=%u code=%04X slot=%u stride=%u fileidx=%u\n", mode, code, slot, stride,
                   static_cast<unsigned>(u16(rdram, sym::font_file_id_table + 2 * mode)));
    }
}

void install_watch_hooks() {
    set_port_hook(sym::title::title_idle_state, hook_title_boot_state);
    set_port_hook(sym::file_select_entry_area, hook_file_select_entry_area);
    set_port_hook(sym::slot_load_from_buffer, hook_slot_load_dump);
    set_port_hook(sym::func_8012FE50_1028620, hook_scene_transition_trace);
    set_port_hook(sym::func_80125968_101E138, hook_scene_load_trace);
    set_font_trace_hooks(hook_font_map_char_trace, hook_font_load_glyph_trace);
}

void reset_watch_for_tests() {
    for (Switch* sw :
         {&g_menu_trace_present, &g_force_intro, &g_load_trace, &g_font_trace, &g_font_lower, &g_save_time_trace})
        sw->reset();
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.services = WatchServices{};
        s.last_boot_flag = -1;
        s.load_state_seen = false;
        s.last_load_state = 0;
        s.map_pairs.clear();
        s.glyph_pairs.clear();
        s.dumped_codes.clear();
        s.lower_lines = 0;
        s.dump_read = false;
        s.dump_mode = -1;
        s.dump_only = -1;
    }
    s.area_index.store(0);
    s.glyph_budget.store(0);
    reset_battle_watch_state_for_tests();
}

}  // namespace qv
