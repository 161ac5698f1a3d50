// Unattended input: buttons pressed on a time table (QV_PRESS_SEQ, QV_PRESS),
// the stick and C-stick held (QV_STICK, QV_CSTICK) and START hidden for a
// range of video frames (QV_MASK_START).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "hostos/platform/platform.h"
#include "hostos/vi.h"
#include "qv/input.h"

namespace qv {

namespace input_script_detail {

using Clock = std::chrono::steady_clock;

std::optional<std::vector<PressStep>> g_script;
std::optional<Clock::time_point> g_script_start;
std::optional<Clock::time_point> g_stick_start;
bool g_mask_read = false;
std::string g_mask_text;  // empty: no mask
int32_t g_from = -2, g_to = -2;

const char* env(const char* name) { return hostos::platform::get_env(name); }
bool nonempty(const char* v) { return v && *v; }
// The pieces of the text between the separators (empty pieces included).
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (true) {
        const size_t end = text.find(separator, at);
        pieces.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return pieces;
        at = end + 1;
    }
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace input_script_detail

namespace is = input_script_detail;

uint16_t parse_button_list(const char* text) {
    if (!text || !*text || std::strcmp(text, "-") == 0) return 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return static_cast<uint16_t>(std::strtoul(text + 2, nullptr, 16));
    }
    static constexpr std::pair<const char*, uint16_t> kNames[] = {
        {"a", button::A},         {"b", button::B},          {"z", button::Z},         {"start", button::START},
        {"dup", button::DUP},     {"ddown", button::DDOWN},  {"dleft", button::DLEFT}, {"dright", button::DRIGHT},
        {"l", button::L},         {"r", button::R},          {"cup", button::CUP},     {"cdown", button::CDOWN},
        {"cleft", button::CLEFT}, {"cright", button::CRIGHT}};
    uint16_t mask = 0;
    for (const std::string& name : is::split(text, '+')) {
        bool known = false;
        for (const auto& [n, bit] : kNames) {
            if (name == n) {
                mask |= bit;
                known = true;
            }
        }
        if (!known) std::fprintf(stderr, "[INJ] boton desconocido: %s\n", name.c_str());
    }
    return mask;
}

std::vector<PressStep> load_press_script() {
    std::vector<PressStep> steps;
    const char* seq = is::env("QV_PRESS_SEQ");
    const char* press = is::env("QV_PRESS");
    if (is::nonempty(seq)) {
        for (const std::string& item : is::split(seq, ',')) {
            const size_t colon = item.find(':');
            if (colon != std::string::npos) {
                steps.push_back({std::strtod(item.substr(0, colon).c_str(), nullptr),
                                 parse_button_list(item.substr(colon + 1).c_str())});
            }
        }
    } else if (is::nonempty(press)) {
        const char* at_text = is::env("QV_PRESS_AT");
        const double at = at_text ? std::strtod(at_text, nullptr) : 0.0;
        steps.push_back({at, parse_button_list(press)});
        if (const char* hold = is::env("QV_PRESS_FOR")) steps.push_back({at + std::strtod(hold, nullptr), 0});
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const PressStep& a, const PressStep& b) { return a.time < b.time; });
    return steps;
}

uint16_t press_script_buttons() {
    if (!is::g_script) is::g_script = load_press_script();
    if (is::g_script->empty()) return 0;
    if (!is::g_script_start) is::g_script_start = is::Clock::now();
    const double elapsed = is::seconds_since(*is::g_script_start);
    uint16_t mask = 0;
    for (const PressStep& step : *is::g_script) {
        if (step.time > elapsed) break;
        mask = step.mask;
    }
    return mask;
}

void inject_stick(uint16_t* buttons, float* x, float* y) {
    if (const char* stick = is::env("QV_STICK"); is::nonempty(stick)) {
        bool active = true;
        if (const char* at = is::env("QV_STICK_AT")) {
            if (!is::g_stick_start) is::g_stick_start = is::Clock::now();
            active = is::seconds_since(*is::g_stick_start) >= std::strtod(at, nullptr);
        }
        float sx = 0, sy = 0;
        if (active && std::sscanf(stick, "%f,%f", &sx, &sy) == 2) {
            *x = sx;
            *y = sy;
        }
    }
    if (const char* c = is::env("QV_CSTICK"); is::nonempty(c)) {
        float cx = 0, cy = 0;
        if (std::sscanf(c, "%f,%f", &cx, &cy) == 2) {
            if (cx <= -0.5f) *buttons |= button::CLEFT;
            if (cx >= 0.5f) *buttons |= button::CRIGHT;
            if (cy >= 0.5f) *buttons |= button::CUP;
            if (cy <= -0.5f) *buttons |= button::CDOWN;
        }
    }
}

void mask_start(uint16_t* buttons) {
    if (!is::g_mask_read) {
        is::g_mask_read = true;
        const char* v = is::env("QV_MASK_START");
        is::g_mask_text = v ? v : "";
    }
    if (is::g_mask_text.empty()) return;
    if (is::g_from == -2) {
        is::g_from = is::g_to = 0;
        const char* colon = std::strchr(is::g_mask_text.c_str(), ':');
        if (colon) {
            is::g_from = static_cast<int32_t>(std::strtol(is::g_mask_text.c_str(), nullptr, 0));
            is::g_to = static_cast<int32_t>(std::strtol(colon + 1, nullptr, 0));
        }
    }
    const auto vi = static_cast<int32_t>(hostos::get_vi_count());
    if (is::g_from <= vi && vi <= is::g_to) *buttons &= static_cast<uint16_t>(~button::START);
}

void reset_input_script_for_tests() {
    is::g_script.reset();
    is::g_script_start.reset();
    is::g_stick_start.reset();
    is::g_mask_read = false;
    is::g_mask_text.clear();
    is::g_from = is::g_to = -2;
}

}  // namespace qv
