// The port menu's drawing: the current screen of the menu model laid out in
// the overlay's 320 x 240 space (a list of items, or the slot boxes of the
// DATA LOAD and DATA SAVE screens), the small primitives it is drawn with,
// the user's calibration of its place and scale, the stale-list check of the
// Gfx Thread and the suppression the AREA title asks for.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "hostos/platform/platform.h"
#include "menu_driver_detail.h"
#include "qv/font.h"
#include "qv/hook_set.h"
#include "qv/lang.h"
#include "qv/menu_driver.h"

namespace qv {

namespace menu_draw_detail {

using namespace menu_colour;

// ---- calibration ----

struct Calibration {
    std::mutex mutex;
    bool loaded = false;
    OverlayCalibration value;
};
Calibration& calibration() {
    static Calibration c;
    return c;
}

float env_float(const char* name, float fallback) {
    const char* v = hostos::platform::get_env(name);
    if (v == nullptr || v[0] == '\0') return fallback;
    return static_cast<float>(std::atof(v));
}

// ---- drawing and stale-check state ----

struct DrawState {
    std::atomic<uint64_t> publishes{0};
    // The Gfx Thread's view of the publishes.
    uint64_t seen = 0;
    uint64_t changed_ms = 0;
    bool hidden = false;
    bool stale_started = false;
    std::atomic<bool> suppressed{false};
    std::atomic<uint64_t> release_ms{0};
    // Switches read once.
    std::once_flag switches;
    bool menu_trace = false;
    bool load_trace = false;
    bool save_trace = false;
    int forced_screen = -1;
    std::atomic<int> stale_ms{-1};
    // Trace memory (game thread).
    int traced_screen = -1000;
    size_t traced_entries = static_cast<size_t>(-1);
    int traced_shift = -100000;
    int traced_slot_screen = -1000;
    std::string traced_save_message;
    bool traced_save_message_set = false;
    unsigned slot_publishes = 0;
};
DrawState& state() {
    static DrawState s;
    return s;
}

void read_switches() {
    DrawState& s = state();
    std::call_once(s.switches, [&s] {
        s.menu_trace = env_switch_set("QV_MENU_TRACE");
        s.load_trace = env_switch_present("QV_LOAD_TRACE");
        s.save_trace = env_switch_present("QV_SAVE_TRACE");
        const char* v = hostos::platform::get_env("QV_MENU_SCREEN");
        s.forced_screen = (v == nullptr || v[0] == '\0') ? -1 : std::atoi(v);
    });
}

int stale_limit_ms() {
    DrawState& s = state();
    int v = s.stale_ms.load(std::memory_order_relaxed);
    if (v < 0) {
        const char* e = hostos::platform::get_env("QV_MENU_STALE_MS");
        v = (e == nullptr || e[0] == '\0') ? 150 : std::max(0, std::atoi(e));
        s.stale_ms.store(v, std::memory_order_relaxed);
    }
    return v;
}

uint64_t now_ms() { return static_cast<uint64_t>(std::llround(menu_clock_seconds() * 1000.0)); }

// ---- text helpers ----

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t i = text.find(at, start);
        if (i == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, i - start));
        start = i + 1;
    }
}

void add_text(OverlayDrawList& list, float x, float y, uint32_t colour, const std::string& text, uint32_t font,
              const OverlayCalibration& cal) {
    OverlayText t;
    t.x = x;
    t.y = y;
    t.scale_x = cal.scale_x;
    t.scale_y = cal.scale_y;
    t.colour = colour;
    t.text = text;
    t.font = font;
    list.texts.push_back(std::move(t));
}

float len(const std::string& text) { return static_cast<float>(utf8_length(text)); }

// The first code point of a text after its leading spaces; 0 when none.
uint32_t first_code_point(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    const auto c = static_cast<unsigned char>(text[i]);
    return c < 0x80 ? c : 0x80;  // only ASCII is asked about
}

std::string padded_number(int value) {
    std::string digits = std::to_string(value);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
    return digits;
}

// ---- list layout ----

struct Columns {
    float value = 16.0f;   // in characters
    float second = 27.0f;  // in characters
    int shift = 0;
};

// Options side by side: each option's width and 9 units between options.
float options_width(const MenuItem& item, float e) {
    float w = 0.0f;
    for (size_t i = 0; i < item.options.size(); i++) {
        if (i > 0) w += 9.0f;
        w += len(item.options[i]) * e;
    }
    return w;
}

std::string pad_text(const MenuItem& item) {
    const auto& f = services().pad_binding_label;
    return f != nullptr ? f(item.binding_key) : std::string("-");
}
std::string key_text(const MenuItem& item) {
    const auto& f = services().key_binding_label;
    return f != nullptr ? f(item.binding_key) : std::string("-");
}

Columns measure_columns(const MenuScreen& screen, float e) {
    Columns c;
    if (screen.id <= 6) return c;
    float b = 0.0f, a = 0.0f, k = 0.0f;
    for (const MenuItem& item : screen.items) {
        b = std::max(b, len(menu_text(item.label)));
        if (item.kind == ItemKind::Binding) {
            a = std::max(a, len(pad_text(item)));
            k = std::max(k, len(key_text(item)));
        }
    }
    float width = 0.0f;
    if (screen.id == kControlsScreen) {
        c.second = a + b + 4.0f;
        width = (k + a + b + 4.0f) * e;
        c.value = b + 2.0f;
    } else {
        c.second = b + 14.0f;
        float widest = 0.0f;
        for (const MenuItem& item : screen.items) {
            float w = 0.0f;
            if (item.kind == ItemKind::Choice && !item.options.empty()) {
                const float side = options_width(item, e);
                if (side <= 316.0f && item.compact == 0) {
                    w = side;
                } else {
                    float most = 0.0f;
                    for (const std::string& o : item.options) most = std::max(most, len(o));
                    w = most * e + 12.0f;
                }
            } else if (item.kind == ItemKind::Number) {
                w = std::max((len(item.prefix + padded_number(item.index)) + 3.0f) * e + 6.0f,
                             len(item.suffix) * e + 12.0f * e);
            } else if (item.kind == ItemKind::Check) {
                w = 4.0f * e;
            }
            widest = std::max(widest, w);
        }
        width = e * (b + 3.0f) + widest;
        c.value = b + 3.0f;
    }
    const float left = menu_layout().left_x;
    c.shift = static_cast<int>(std::max(2.0f - left, (320.0f - width) / 2.0f - left));
    return c;
}

// A value between side arrows: the arrows white when enabled else grey.
void arrowed_value(OverlayDrawList& list, float x, float y, const std::string& text, bool enabled,
                   const OverlayCalibration& cal) {
    const float e = 8.0f * cal.scale_x;
    const uint32_t arrow = enabled ? kWhite : kGrey;
    draw_side_arrow(list, x - 6.0f, y + 1.0f, true, arrow);
    add_text(list, x, y, enabled ? kSelected : kGrey, text, 0, cal);
    draw_side_arrow(list, x + len(text) * e + 4.0f, y + 1.0f, false, arrow);
}

void draw_value(OverlayDrawList& list, const MenuItem& item, float row_x, float y, const Columns& col,
                const OverlayCalibration& cal) {
    const float e = 8.0f * cal.scale_x;
    const float x = row_x + e * col.value;
    const bool enabled = item.enabled != 0;
    switch (item.kind) {
        case ItemKind::Choice: {
            if (item.options.empty()) return;
            if (item.compact != 0 || x + options_width(item, e) > 316.0f) {
                const size_t i = (item.index >= 0 && static_cast<size_t>(item.index) < item.options.size())
                                     ? static_cast<size_t>(item.index)
                                     : 0;
                arrowed_value(list, x, y, item.options[i], enabled, cal);
                return;
            }
            float pen = x;
            for (size_t i = 0; i < item.options.size(); i++) {
                const bool chosen = static_cast<int32_t>(i) == item.index;
                add_text(list, pen, y, chosen && enabled ? kSelected : kGrey, item.options[i], 0, cal);
                const float end = pen + len(item.options[i]) * e;
                if (i + 1 < item.options.size()) draw_slash(list, end + 2.0f, y + 1.0f, kWhite);
                pen = end + 9.0f;
            }
            return;
        }
        case ItemKind::Number:
            arrowed_value(list, x, y, item.prefix + padded_number(item.index), enabled, cal);
            if (!item.suffix.empty()) add_text(list, row_x + e * col.second, y, kWhite, item.suffix, 0, cal);
            return;
        case ItemKind::Check:
            add_text(list, x, y, item.selected != 0 ? kSelected : kGrey, menu_text(item.selected != 0 ? "YES" : "NO"),
                     0, cal);
            return;
        case ItemKind::Binding: {
            const auto& active = services().binding_capture_active;
            const auto& action = services().binding_capture_action;
            if (active != nullptr && active() && action != nullptr && action() == item.binding_key) {
                add_text(list, x, y, kCursor, "PRESS...", 0, cal);
                return;
            }
            add_text(list, x, y, kWhite, pad_text(item), 0, cal);
            add_text(list, row_x + e * col.second, y, kWhite, key_text(item), 0, cal);
            return;
        }
        default: return;
    }
}

void build_list_layout(OverlayDrawList& list, const MenuScreen& screen, const OverlayCalibration& cal) {
    DrawState& s = state();
    const float e = 8.0f * cal.scale_x;
    const MenuLayout& layout = menu_layout();
    const Columns col = measure_columns(screen, e);
    const float r = layout.top_y + 5.0f;
    int v = static_cast<int>((188.0f - r) / layout.line_height);
    if (v < 2) v = 1;
    if (screen.id == kGraphicsScreen || (screen.id >= 10 && screen.id <= 16)) v = std::min(v, 5);
    const int n = static_cast<int>(screen.items.size());
    const int first = n > v ? std::clamp(screen.cursor - v + 1, 0, n - v) : 0;
    const float base_x = cal.x + layout.left_x + static_cast<float>(col.shift);

    for (int i = first; i < std::min(first + v, n); i++) {
        const MenuItem& item = screen.items[static_cast<size_t>(i)];
        if (item.label.empty()) continue;
        const float y = static_cast<float>(i - first) * layout.line_height + r + cal.y;
        uint32_t colour;
        if (item.enabled == 0) {
            colour = kGrey;
        } else if (screen.kind == ScreenKind::List) {
            colour = item.selected != 0 ? kSelected : kGrey;
        } else {
            colour = i == screen.cursor ? kCursor : kWhite;
        }
        const std::string label = " " + menu_text(item.label);
        float text_x = base_x;
        const uint32_t c0 = first_code_point(label);
        if (c0 != 0 && c0 < 0x80 && load_game_font()) {
            const int column = font_glyph_left_column(c0);
            if (column >= 0) text_x = base_x + 1.0f - static_cast<float>(column);
        }
        if (label.find('/') != std::string::npos) {
            draw_text_with_slashes(list, text_x, y, colour, label);
        } else {
            add_text(list, text_x, y, colour, label, 0, cal);
        }
        draw_value(list, item, base_x, y, col, cal);
        if (i == screen.cursor) draw_cursor_arrow(list, base_x + 1.0f, y + 1.0f, kWhite);
    }
    const float mark_x = base_x + e;
    if (first > 0) draw_scroll_arrow(list, mark_x, r - 7.0f, true, kWhite);
    if (first + v < n)
        draw_scroll_arrow(list, mark_x, static_cast<float>(v) * layout.line_height + r + 1.0f, false, kWhite);

    if (s.menu_trace &&
        (screen.id != s.traced_screen || screen.items.size() != s.traced_entries || col.shift != s.traced_shift)) {
        s.traced_screen = screen.id;
        s.traced_entries = screen.items.size();
        s.traced_shift = col.shift;
        std::fprintf(stderr, "[overlay] screen=%d kind=%d entries=%zu x_shift=%d\n", screen.id,
                     static_cast<int>(screen.kind), screen.items.size(), col.shift);
    }
}

// ---- slot layout ----

// The message of the current phase and whether it asks yes or no / is done.
struct PhaseText {
    std::string text;
    bool question = false;
    bool done = false;
};

PhaseText phase_text(bool save) {
    PhaseText p;
    if (save) {
        const int phase = save_phase();
        static const char* const kSave[] = {"Save play data?",
                                            nullptr,
                                            "Saving current play data here.",
                                            "Exit without saving?",
                                            "Remove play data?",
                                            "Save completed.",
                                            "Remove completed."};
        if (phase == 1) {
            p.text = save_help_text();
        } else if (phase >= 0 && phase <= 6) {
            p.text = menu_text(kSave[phase]);
        }
        p.question = phase == 0 || phase == 2 || phase == 3 || phase == 4;
        p.done = phase == 5 || phase == 6;
    } else {
        const int phase = load_phase();
        static const char* const kLoad[] = {nullptr, "Remove play data?", "Load completed.", "Remove completed."};
        if (phase == 0) {
            p.text = load_help_text();
        } else if (phase >= 1 && phase <= 3) {
            p.text = menu_text(kLoad[phase]);
        }
        p.question = phase == 1;
        p.done = phase == 2 || phase == 3;
    }
    return p;
}

void slot_box_texts(OverlayDrawList& list, const MenuItem& item, float y, const OverlayCalibration& cal) {
    const float e = 8.0f * cal.scale_x;
    if (item.enabled != 0 && item.code != kSaveNewGameCode) {
        const std::vector<std::string> lines = split(item.label, '\n');
        for (size_t k = 0; k < lines.size(); k++) {
            const float ly = y + 4.0f + 12.0f * static_cast<float>(k);
            const std::vector<std::string> cols = split(lines[k], '\t');
            add_text(list, 42.0f, ly, kWhite, cols[0], 0, cal);
            if (cols.size() >= 3) add_text(list, 142.0f - 40.0f * cal.scale_x, ly, kWhite, cols[1], 0, cal);
            if (cols.size() >= 2) {
                const std::string& last = cols.back();
                add_text(list, 142.0f - len(last) * e, ly, kWhite, last, 0, cal);
            }
        }
        return;
    }
    const std::vector<std::string> lines = split(item.label, '\n');
    const float step = 10.0f * cal.scale_y;
    const float top = y + (40.0f - (static_cast<float>(lines.size() - 1) * step + 8.0f)) / 2.0f;
    for (size_t k = 0; k < lines.size(); k++) {
        add_text(list, 37.0f + (112.0f - len(lines[k]) * e) / 2.0f, top + static_cast<float>(k) * step, kWhite,
                 lines[k], 0, cal);
    }
}

void build_slot_layout(OverlayDrawList& list, const MenuScreen& screen, const OverlayCalibration& cal) {
    DrawState& s = state();
    const bool save = screen.id == kSaveScreen;
    const bool ja = current_language() == "ja";

    const std::string title = menu_text(save ? "DATA SAVE" : "DATA LOAD");
    const float c = (ja ? 8.0f : 12.0f) * cal.scale_x;
    add_text(list, (320.0f - len(title) * c) / 2.0f, 28.0f, kWhite, title, ja ? 0 : 2, cal);
    add_text(list, 38.0f, 53.0f, kWhite, menu_text("MEMORY SLOTS"), 0, cal);
    draw_frame(list, 31.0f, 65.0f, 124.0f, 98.0f, kFrame, 0x803C3C3Cu);

    if (!(save && save_phase() == 0)) {
        const int n = static_cast<int>(screen.items.size());
        const int first = n >= 3 ? std::clamp(screen.cursor - 1, 0, n - 2) : 0;
        for (int l = first; l < std::min(first + 2, n); l++) {
            const float y = 71.0f + 46.0f * static_cast<float>(l - first);
            draw_frame(list, 37.0f, y, 112.0f, 40.0f, l == screen.cursor ? kSlotCursor : kFrame, 0x5F000000u);
            slot_box_texts(list, screen.items[static_cast<size_t>(l)], y, cal);
        }
    }

    draw_frame(list, 29.0f, 171.0f, 262.0f, 52.0f, kMessageFrame, 0x96464646u);
    const PhaseText message = phase_text(save);
    const std::vector<std::string> lines = split(message.text, '\n');
    for (size_t k = 0; k < lines.size(); k++) {
        const float y =
            ja ? 171.0f + 4.0f + 8.0f * static_cast<float>(k) : 171.0f + 3.0f + 12.0f * static_cast<float>(k);
        add_text(list, 34.0f, y, kWhite, lines[k], ja ? 0 : 1, cal);
    }
    if (s.save_trace && save && (!s.traced_save_message_set || s.traced_save_message != message.text)) {
        s.traced_save_message_set = true;
        s.traced_save_message = message.text;
        std::fprintf(stderr, "[save-msg] phase=%d text=[%s]\n", save_phase(), message.text.c_str());
    }

    if (message.question) {
        add_text(list, 60.0f, 186.0f, kWhite, menu_text("Yes"), 1, cal);
        add_text(list, 60.0f, 198.5f, kWhite, menu_text("No"), 1, cal);
        const int yes = save ? save_choice() : load_choice();
        draw_cursor_arrow(list, 51.0f, yes == 1 ? 189.0f : 201.5f, kWhite);
    } else if (message.done) {
        draw_scroll_arrow(list, 155.5f, 205.0f, false, kWhite);
    }

    if (s.menu_trace && screen.id != s.traced_slot_screen) {
        std::fprintf(stderr, "[overlay] screen=%d (CARGAR PARTIDA) entries=%zu\n", screen.id, screen.items.size());
    }
    s.traced_slot_screen = screen.id;
}

}  // namespace menu_draw_detail

// ---- calibration ----

OverlayCalibration load_overlay_calibration() {
    using namespace menu_draw_detail;
    Calibration& c = calibration();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.loaded) {
        c.loaded = true;
        c.value.x = env_float("QV_OVERLAY_X", 0.0f);
        c.value.y = env_float("QV_OVERLAY_Y", 0.0f);
        c.value.scale_x = env_float("QV_OVERLAY_SX", 1.0f);
        c.value.scale_y = env_float("QV_OVERLAY_SY", 1.0f);
    }
    return c.value;
}

void calibrate_overlay(float dx, float dy, float dsx, float dsy) {
    using namespace menu_draw_detail;
    load_overlay_calibration();
    OverlayCalibration v;
    {
        Calibration& c = calibration();
        std::lock_guard<std::mutex> lock(c.mutex);
        c.value.x += dx;
        c.value.y += dy;
        c.value.scale_x = std::clamp(c.value.scale_x + dsx, 0.25f, 3.0f);
        c.value.scale_y = std::clamp(c.value.scale_y + dsy, 0.25f, 3.0f);
        v = c.value;
    }
    std::fprintf(stderr, "[overlay] calib dx=%.2f dy=%.2f sx=%.3f sy=%.3f\n", v.x, v.y, v.scale_x, v.scale_y);
}

// ---- primitives ----

size_t utf8_length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); n++) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t step = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        i += step;
    }
    return n;
}

void draw_frame(OverlayDrawList& list, float x, float y, float w, float h, uint32_t border, uint32_t fill) {
    list.rects.push_back({x, y, w, h, fill});
    list.rects.push_back({x, y, w, 1.0f, border});
    list.rects.push_back({x, y + h - 1.0f, w, 1.0f, border});
    list.rects.push_back({x, y, 1.0f, h, border});
    list.rects.push_back({x + w - 1.0f, y, 1.0f, h, border});
}

void draw_side_arrow(OverlayDrawList& list, float x, float y, bool left, uint32_t colour) {
    static constexpr float kLeft[5] = {2, 1, 0, 1, 2};
    static constexpr float kRight[5] = {0, 1, 2, 1, 0};
    for (int i = 0; i < 5; i++) {
        const float k = left ? kLeft[i] : kRight[i];
        list.rects.push_back({x + k, y + static_cast<float>(i), 2.0f, 1.0f, colour});
    }
}

void draw_cursor_arrow(OverlayDrawList& list, float x, float y, uint32_t colour) {
    static constexpr float kWidths[5] = {2, 4, 6, 4, 2};
    for (int i = 0; i < 5; i++)
        list.rects.push_back({x + 1.0f, y + static_cast<float>(i) + 1.0f, kWidths[i], 1.0f, menu_colour::kShadow});
    for (int i = 0; i < 5; i++) list.rects.push_back({x, y + static_cast<float>(i), kWidths[i], 1.0f, colour});
}

void draw_scroll_arrow(OverlayDrawList& list, float x, float y, bool up, uint32_t colour) {
    static constexpr float kWidths[5] = {1, 3, 5, 7, 9};
    for (int pass = 0; pass < 2; pass++) {
        const float d = pass == 0 ? 1.0f : 0.0f;
        const uint32_t c = pass == 0 ? menu_colour::kShadow : colour;
        for (int i = 0; i < 5; i++) {
            const float w = kWidths[up ? i : 4 - i];
            list.rects.push_back({x + (9.0f - w) / 2.0f + d, y + static_cast<float>(i) + d, w, 1.0f, c});
        }
    }
}

void draw_slash(OverlayDrawList& list, float x, float y, uint32_t colour) {
    for (int i = 0; i < 5; i++)
        list.rects.push_back({x + 4.0f - static_cast<float>(i), y + static_cast<float>(i), 1.0f, 1.0f, colour});
}

void draw_text_with_slashes(OverlayDrawList& list, float x, float y, uint32_t colour, const std::string& text) {
    using namespace menu_draw_detail;
    const OverlayCalibration cal = load_overlay_calibration();
    const std::vector<std::string> parts = split(text, '/');
    float pen = x;
    for (size_t i = 0; i < parts.size(); i++) {
        add_text(list, pen, y, colour, parts[i], 0, cal);
        if (i + 1 < parts.size()) {
            const float slash = pen + 2.0f + len(parts[i]) * 8.0f * cal.scale_x;
            draw_slash(list, slash, y + 1.0f, colour);
            pen = slash + 7.0f;
        }
    }
}

// ---- the menu list ----

void build_port_menu_list(OverlayDrawList& list) {
    using namespace menu_draw_detail;
    read_switches();
    const OverlayCalibration cal = load_overlay_calibration();
    DrawState& s = state();
    if (s.forced_screen >= 0) menu_reset_to(s.forced_screen);
    list.active = true;
    const MenuScreen* screen = current_menu_screen();
    if (screen == nullptr) return;
    if (screen->id == kLoadScreen || screen->id == kSaveScreen) {
        build_slot_layout(list, *screen, cal);
    } else {
        build_list_layout(list, *screen, cal);
    }
}

void draw_port_menu(uint8_t*) {
    using namespace menu_draw_detail;
    OverlayDrawList list;
    build_port_menu_list(list);
    DrawState& s = state();
    const uint64_t count = s.publishes.fetch_add(1, std::memory_order_acq_rel) + 1;
    const MenuScreen* screen = current_menu_screen();
    if (s.load_trace && screen != nullptr && (screen->id == kLoadScreen || screen->id == kSaveScreen)) {
        std::fprintf(stderr, "[overlay] publica CARGAR/GUARDAR #%u screen=%d entries=%zu depth=%d\n",
                     static_cast<unsigned>(count), screen->id, screen->items.size(), menu_depth());
    }
    list.publish();
}

void clear_menu_overlay() {
    if (menu_overlay_suppressed()) return;
    OverlayDrawList empty;
    empty.publish();
}

void suppress_menu_overlay(int ms) {
    using namespace menu_draw_detail;
    overlay_fade_out_list(ms);
    const uint64_t release = now_ms() + static_cast<uint64_t>(std::max(ms, 0));
    state().release_ms.store(release == 0 ? 1 : release, std::memory_order_release);
}

void set_menu_overlay_suppressed(bool on) { menu_draw_detail::state().suppressed.store(on, std::memory_order_release); }
bool menu_overlay_suppressed() { return menu_draw_detail::state().suppressed.load(std::memory_order_acquire); }

uint64_t menu_publish_count() { return menu_draw_detail::state().publishes.load(std::memory_order_acquire); }

void hide_stale_menu_overlay() {
    using namespace menu_draw_detail;
    read_switches();
    DrawState& s = state();
    if (s.suppressed.load(std::memory_order_acquire)) {
        const uint64_t release = s.release_ms.load(std::memory_order_acquire);
        if (release != 0 && now_ms() >= release) {
            s.release_ms.store(0, std::memory_order_release);
            s.suppressed.store(false, std::memory_order_release);
        }
        return;
    }
    const uint64_t now = now_ms();
    const uint64_t count = s.publishes.load(std::memory_order_acquire);
    if (count != s.seen || !s.stale_started) {
        s.stale_started = true;
        s.seen = count;
        s.changed_ms = now;
        s.hidden = false;
        return;
    }
    if (s.hidden) return;
    const long elapsed = static_cast<long>(now - s.changed_ms);
    const int limit = stale_limit_ms();
    const long wait = std::max<long>(limit, static_cast<long>(overlay_hold_remaining_ms()));
    if (elapsed < wait) return;
    s.hidden = true;
    if (s.menu_trace) std::fprintf(stderr, "[overlay] ocultar: %ld ms sin publicar (limite %d)\n", elapsed, limit);
    OverlayDrawList empty;
    empty.publish();
}

void reset_menu_draw_for_tests() {
    using namespace menu_draw_detail;
    {
        Calibration& c = calibration();
        std::lock_guard<std::mutex> lock(c.mutex);
        c.loaded = false;
        c.value = OverlayCalibration{};
    }
    DrawState& s = state();
    s.~DrawState();
    new (&s) DrawState();
}

}  // namespace qv
