// The port's AREA title: a black cover, "AREA n" in the game font and the
// area's translated name in the TrueType font, fading in, published through
// the overlay list while the title overlay's area-title handlers run, and
// faded out a little after the game leaves them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "dirura/log.h"
#include "dirura/memory.h"
#include "hostos/platform/platform.h"
#include "qv/area_title.h"
#include "qv/font.h"
#include "qv/hook_set.h"
#include "qv/lang.h"
#include "qv/menu.h"
#include "qv/menu_driver.h"
#include "qv/overlay.h"
#include "qv/save_edit.h"
#include "qv/text.h"
#include "qv/watch.h"
#include "sym/boot.h"
#include "sym/title.h"

namespace qv {

namespace area_title_detail {

// The placement settings, each read from the environment once.
struct Settings {
    int fade_ms = 2000;
    int hold_ms = 1500;
    int trans_ms = 400;
    int fadeout_ms = 1000;
    float num_y = 89.0f;
    float y = 111.0f;
    float scale = 0.8f;
    float stretch = 1.1f;
    float track = -0.27f;
    float word_space = 5.67f;
};

const char* env_value(const char* name) {
    const char* v = hostos::platform::get_env(name);
    return v != nullptr && v[0] != '\0' ? v : nullptr;
}
void read_int(const char* name, int& out) {
    if (const char* v = env_value(name)) out = std::atoi(v);
}
void read_float(const char* name, float& out) {
    if (const char* v = env_value(name)) out = std::strtof(v, nullptr);
}

Settings load_settings() {
    Settings s;
    read_int("QV_TITLE_FADE_MS", s.fade_ms);
    if (s.fade_ms <= 0) s.fade_ms = 1;
    read_int("QV_TITLE_HOLD_MS", s.hold_ms);
    read_int("QV_TITLE_TRANS_MS", s.trans_ms);
    read_int("QV_TITLE_FADEOUT_MS", s.fadeout_ms);
    read_float("QV_TITLE_NUM_Y", s.num_y);
    read_float("QV_TITLE_Y", s.y);
    read_float("QV_TITLE_SCALE", s.scale);
    read_float("QV_TITLE_STRETCH", s.stretch);
    read_float("QV_TITLE_TRACK", s.track);
    read_float("QV_TITLE_WORDSPACE", s.word_space);
    return s;
}

uint64_t steady_ms() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The title's state; the game thread of the title process is its only user,
// the mutex keeps the settings' first read and the tests honest.
struct State {
    std::mutex mutex;
    bool settings_read = false;
    Settings settings;
    uint64_t (*now)() = steady_ms;
    bool active = false;
    bool armed = false;
    int area = 0;
    bool started = false;
    uint64_t start_ms = 0;
    uint64_t armed_ms = 0;
    uint64_t frames = 0;
};

State& state() {
    static State s;
    return s;
}

const Settings& settings_locked(State& s) {
    if (!s.settings_read) {
        s.settings = load_settings();
        s.settings_read = true;
    }
    return s.settings;
}

Settings settings() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return settings_locked(s);
}

size_t count_spaces(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), ' ')); }

// The port draws the title itself: overlay on, language not Japanese.
bool port_draws_title() { return overlay_enabled() && current_language() != "ja"; }

}  // namespace area_title_detail

using namespace area_title_detail;

const std::vector<std::string>& area_title_names() {
    static const std::vector<std::string> names = {
        "bioweapon storage facility",      "Ostrel's laboratory", "clone storage facility",   "weapon factory",
        "underground shelter lowest area", "bioweapon factory",   "clone storage facility 2", "clone cultivation site",
        "underground shelter top level",
    };
    return names;
}

std::string area_title_name(int n) {
    if (n < 1 || n > 9) return {};
    return translate_ui_text(area_title_names()[static_cast<size_t>(n - 1)]);
}

float area_title_line_width(const std::string& line) {
    if (line.empty()) return 0.0f;
    const Settings s = settings();
    const float glyphs = static_cast<float>(utf8_length(line));
    return ttf_text_width(line.c_str()) * s.scale + s.track * (glyphs - 1.0f) +
           s.word_space * static_cast<float>(count_spaces(line));
}

std::vector<std::string> area_title_lines(const std::string& name, float max_width) {
    if (name.empty()) return {};
    if (area_title_line_width(name) <= max_width) return {name};

    std::vector<std::string> words;
    for (size_t at = 0; at <= name.size();) {
        const size_t space = std::min(name.find(' ', at), name.size());
        if (space > at) words.push_back(name.substr(at, space - at));
        at = space + 1;
    }
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& word : words) {
        if (line.empty()) {
            line = word;  // a first word is always taken, even when too wide
            continue;
        }
        const std::string longer = line + " " + word;
        if (area_title_line_width(longer) <= max_width) {
            line = longer;
        } else {
            lines.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) lines.push_back(line);

    // A single word left alone on the last line takes the previous line's
    // last word with it when the two fit together.
    if (lines.size() >= 2 && lines.back().find(' ') == std::string::npos) {
        std::string& before = lines[lines.size() - 2];
        const size_t space = before.rfind(' ');
        if (space != std::string::npos) {
            const std::string moved = before.substr(space + 1) + " " + lines.back();
            if (area_title_line_width(moved) <= max_width) {
                before.erase(space);
                lines.back() = moved;
            }
        }
    }
    return lines;
}

int area_title_alpha() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.started) return 0;
    const int64_t elapsed = static_cast<int64_t>(s.now() - s.start_ms);
    const int64_t alpha = elapsed * 255 / settings_locked(s).fade_ms;
    return static_cast<int>(std::clamp<int64_t>(alpha, 0, 255));
}

void draw_area_title(int area, const std::string& name, int alpha) {
    const Settings s = settings();
    overlay_hold_for(static_cast<uint32_t>(std::max(s.hold_ms, 0)));
    set_menu_overlay_suppressed(true);

    OverlayDrawList list;
    list.active = true;
    OverlayRect cover;
    cover.x = -2000.0f;
    cover.y = -2000.0f;
    cover.w = 4000.0f;
    cover.h = 4000.0f;
    cover.colour = 0xFF000000u;
    list.rects.push_back(cover);

    const uint32_t colour = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) * 0x1000000u + 0xFFFFFFu;
    OverlayText number;
    number.text = menu_text("AREA") + " " + std::to_string(area);
    number.x = (320.0f - static_cast<float>(utf8_length(number.text)) * 8.0f) / 2.0f;
    number.y = s.num_y;
    number.scale_x = 1.0f;
    number.scale_y = 1.0f;
    number.font = 0;
    number.colour = colour;
    list.texts.push_back(number);

    if (!name.empty()) {
        const std::vector<std::string> lines = area_title_lines(name, overlay_virtual_width() - 0.5f);
        const float v = s.scale * s.stretch;
        const float step = 19.0f * v + 2.0f;
        const float half = 4.5f * v;
        float top = s.y - half - static_cast<float>(lines.size() - 1) * step / 2.0f;
        if (top - 9.5f * v < 98.0f) top = 9.5f * v + 98.0f;
        for (size_t k = 0; k < lines.size(); k++) {
            OverlayTtfText t;
            t.text = lines[k];
            t.x = (320.0f - area_title_line_width(lines[k])) / 2.0f;
            t.y = static_cast<float>(k) * step + top + half;
            t.scale = s.scale;
            t.scale_y = v;
            t.tracking = s.track;
            t.space_extra = s.word_space;
            t.colour = colour;
            list.ttf_texts.push_back(t);
        }
    }
    list.publish();
}

void hook_area_title_callback(uint8_t* rdram, MipsContext* ctx) {
    area_title_callback_trace_enter(rdram, static_cast<uint32_t>(ctx->r4));
    call_game_body(sym::title::title_area_name_fade_in, rdram, ctx);
    area_title_callback_trace_exit(rdram);
    if (!port_draws_title()) return;

    const unsigned scene = dirura::mem_u16(rdram, sym::game_state + 4);
    AreaPart where{1, 1};
    where = scene_to_area(static_cast<int>(scene));
    if (load_trace_enabled()) {
        log_printf("[load-trace] AREA overlay: idx=%u scene=%u -> area=%d sub=%d\n", traced_area_index(), scene,
                   where.area, where.part);
    }
    if (where.area < 1 || where.area > 9) return;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.active) {
            s.start_ms = s.now();
            s.started = true;
            s.frames = 0;
            s.armed = false;
        }
        s.frames++;
        s.area = where.area;
        s.active = true;
    }
    draw_area_title(where.area, area_title_name(where.area), area_title_alpha());
}

namespace area_title_detail {

void redraw_then_body(uint32_t address, uint8_t* rdram, MipsContext* ctx) {
    int area = 0;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.active) {
            s.frames++;
            area = s.area;
        }
    }
    if (area != 0) draw_area_title(area, area_title_name(area), area_title_alpha());
    call_game_body(address, rdram, ctx);
}

}  // namespace area_title_detail

void hook_area_title_frame(uint8_t* rdram, MipsContext* ctx) {
    redraw_then_body(sym::title::title_area_name_hold, rdram, ctx);
}

void hook_area_title_frame_exit(uint8_t* rdram, MipsContext* ctx) {
    redraw_then_body(sym::title::title_continue_start, rdram, ctx);
}

bool area_title_skips_compose(uint32_t text_address) {
    if (text_address != sym::title::title_area_name_text) return false;
    const bool skip = port_draws_title();
    if (load_trace_enabled())
        log_printf("[load-trace] AREA TITLE compose a3=%08X (%s)\n", text_address, skip ? "overlay" : "dejar pasar");
    return skip;
}

void area_title_on_process_goto(uint32_t target) {
    int fade_out = -1;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        const uint64_t now = s.now();
        if (target == sym::title::title_continue_start) {
            s.armed = true;
            s.armed_ms = now;
        } else if (s.active && s.armed &&
                   static_cast<int64_t>(now - s.armed_ms) > static_cast<int64_t>(settings_locked(s).trans_ms)) {
            s.active = false;
            s.armed = false;
            fade_out = settings_locked(s).fadeout_ms;
        }
    }
    if (fade_out >= 0) suppress_menu_overlay(fade_out);
}

bool area_title_active() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.active;
}

void install_area_title_hooks() {
    set_port_hook(sym::title::title_area_name_fade_in, hook_area_title_callback);
    set_port_hook(sym::title::title_area_name_hold, hook_area_title_frame);
    set_port_hook(sym::title::title_continue_start, hook_area_title_frame_exit);
}

void reset_area_title_for_tests(uint64_t (*now_ms)()) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settings_read = false;
    s.now = now_ms != nullptr ? now_ms : steady_ms;
    s.active = false;
    s.armed = false;
    s.area = 0;
    s.started = false;
    s.start_ms = 0;
    s.armed_ms = 0;
    s.frames = 0;
}

}  // namespace qv
