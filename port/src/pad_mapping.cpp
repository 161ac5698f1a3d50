// The pad mapping in config.ini: [game] and [menu] for the game pad, [keys]
// for the keyboard and the stick's sources; read once a run, written by the
// settings menu.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostos/platform/platform.h"
#include "qv/input.h"

namespace qv {

namespace pad_mapping_detail {

bool g_loaded = false;
bool g_seeded = false;

constexpr const char* kTemplate =
    "# Quorvale Dirura - mapeo de mando (editable; se relee en cada arranque)\n"
    "# Valores: A B Z START L R CUP CDOWN CLEFT CRIGHT DUP DDOWN DLEFT DRIGHT NONE\n"
    "# Mapeo FIJO (sin remapeo por contexto): B fisico = N64 B (atras/mapa), X = N64 Z\n"
    "# (agacharse), Y = CDOWN (1a persona), Back = B (alias), LB/RB = L/R, cruceta = D-pad.\n"
    "# [game] y [menu] son identicos; se mantienen por compatibilidad de formato.\n"
    "[game]\n"
    "a = A\nb = B\nx = Z\ny = CDOWN\nlb = L\nrb = R\nback = B\nstart = START\n"
    "dup = DUP\nddown = DDOWN\ndleft = DLEFT\ndright = DRIGHT\ncstick = on\n"
    "\n"
    "[menu]\n"
    "a = A\nb = B\nx = Z\ny = CDOWN\nlb = L\nrb = R\nback = B\nstart = START\n"
    "dup = DUP\nddown = DDOWN\ndleft = DLEFT\ndright = DRIGHT\ncstick = on\n"
    "\n"
    "[video]\n"
    "# Graficos. wm: borderless|windowed; res: auto|original|2x|<n>|4k|8k;\n"
    "# aspect: auto|original|expand|4:3|16:9|<float>; msaa: off|2x|4x|8x.\n"
    "# Atajos en caliente: Alt+Enter (ventana), F1 (aspecto), F2 (MSAA).\n"
    "wm = borderless\n"
    "res = auto\n"
    "aspect = auto\n"
    "msaa = 8x\n";

struct NamedBit {
    const char* name;
    uint16_t bit;
};
constexpr NamedBit kButtonNames[] = {{"a", 0x8000},     {"b", 0x4000},     {"z", 0x2000},     {"start", 0x1000},
                                     {"dup", 0x0800},   {"ddown", 0x0400}, {"dleft", 0x0200}, {"dright", 0x0100},
                                     {"l", 0x0020},     {"r", 0x0010},     {"cup", 0x0008},   {"cdown", 0x0004},
                                     {"cleft", 0x0002}, {"cright", 0x0001}};
constexpr const char* kAxisLabels[] = {"EJE Y+",  "EJE Y-",  "EJE X-",  "EJE X+",
                                       "EJE RY+", "EJE RY-", "EJE RX-", "EJE RX+"};
constexpr const char* kAxisNames[] = {"axis_up", "axis_down", "axis_left", "axis_right"};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

void log_records() {
    for (int i = 0; i < 2; i++) {
        const PadMapping& m = i == 0 ? game_pad_mapping() : menu_pad_mapping();
        std::fprintf(stderr, "[PAD] %s: A=%s B=%s X=%s Y=%s LB=%s RB=%s Back=%s Start=%s cstick=%s\n",
                     i == 0 ? "game" : "menu", n64_button_name(m.a).c_str(), n64_button_name(m.b).c_str(),
                     n64_button_name(m.x).c_str(), n64_button_name(m.y).c_str(), n64_button_name(m.lb).c_str(),
                     n64_button_name(m.rb).c_str(), n64_button_name(m.back).c_str(), n64_button_name(m.start).c_str(),
                     m.cstick ? "on" : "off");
    }
}

enum class Section { none, keys, game, menu };

void read_keys_line(const std::string& key, const std::string& value) {
    const std::string lkey = lower(key);
    if (key.size() > 3 && lkey.compare(key.size() - 3, 3, "_gp") == 0) {
        const int slot = axis_slot_from_name(key.substr(0, key.size() - 3));
        if (slot >= 0) {
            if (const int code = stick_axis_from_label(value)) axis_sources()[static_cast<size_t>(slot)] = code;
            return;
        }
    }
    if (const int slot = axis_slot_from_name(key); slot >= 0) {
        if (const int sc = scancode_from_config_name(value)) axis_keys()[static_cast<size_t>(slot)] = sc;
        return;
    }
    bool valid = false;
    const uint16_t mask = n64_button_from_name(value, &valid);
    const int sc = scancode_from_config_name(key);
    if (valid && sc != 0) key_bindings()[sc] = mask;
}

}  // namespace pad_mapping_detail

namespace pm = pad_mapping_detail;

std::string pad_config_path() {
    const char* v = hostos::platform::get_env("QV_PAD_CONFIG");
    return v && *v ? v : "config.ini";
}

uint16_t n64_button_from_name(const std::string& name, bool* valid) {
    const std::string n = pm::lower(name);
    *valid = true;
    if (n.empty() || n == "none" || n == "nada") return 0;
    for (const auto& b : pm::kButtonNames) {
        if (n == b.name) return b.bit;
    }
    *valid = false;
    return 0;
}

std::string n64_button_name(uint16_t mask) {
    for (const auto& b : pm::kButtonNames) {
        if (mask == b.bit) return pm::upper(b.name);
    }
    return "NONE";
}

int stick_axis_from_label(const std::string& label) {
    const std::string u = pm::upper(label);
    for (int i = 0; i < 8; i++) {
        if (u == pm::kAxisLabels[i]) return i + 1;
    }
    return 0;
}

std::string stick_axis_label(int code) { return code >= 1 && code <= 8 ? pm::kAxisLabels[code - 1] : "-"; }

std::string scancode_config_name(int scancode) {
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    const std::string n = name ? name : "";
    if (n.empty() || n.find_first_of(" \t#;=[]") != std::string::npos) return "sc_" + std::to_string(scancode);
    return n;
}

int scancode_from_config_name(const std::string& name) {
    const std::string n = pm::lower(name);
    if (n.size() >= 3 && n.compare(0, 3, "sc_") == 0) {
        const std::string digits = n.substr(3);
        if (!digits.empty() && digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
            const int sc = std::atoi(digits.c_str());
            if (sc <= 511) return sc;
        }
    }
    for (int sc = 0; sc < 512; sc++) {
        const char* sdl = SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
        if (sdl && *sdl && pm::lower(sdl) == n) return sc;
    }
    return 0;
}

int axis_slot_from_name(const std::string& name) {
    const std::string n = pm::lower(name);
    for (int i = 0; i < 4; i++) {
        if (n == pm::kAxisNames[i]) return i;
    }
    return -1;
}

void apply_pad_mapping_entry(PadMapping& m, const std::string& key, const std::string& value, bool* accepted) {
    if (key == "cstick") {
        m.cstick = value == "on" || value == "1" || value == "si" || value == "true";
        *accepted = true;
        return;
    }
    *accepted = false;
    bool valid = false;
    const uint16_t mask = n64_button_from_name(value, &valid);
    if (!valid) return;
    for (const auto& f : kPadFields) {
        if (key == f.key) {
            m.*f.field = mask;
            *accepted = true;
            return;
        }
    }
}

std::vector<std::pair<std::string, std::string>> pad_mapping_entries(const PadMapping& m) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : kPadFields) out.emplace_back(f.key, n64_button_name(m.*f.field));
    out.emplace_back("cstick", m.cstick ? "on" : "off");
    return out;
}

void load_pad_mapping() {
    if (pm::g_loaded) return;
    pm::g_loaded = true;
    if (!pm::g_seeded) {
        pm::g_seeded = true;
        seed_default_keys();
    }
    const std::string path = pad_config_path();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f && hostos::platform::get_env("QV_PAD_CONFIG") == nullptr) {
        if (FILE* w = std::fopen(path.c_str(), "wb")) {
            std::fputs(pm::kTemplate, w);
            std::fclose(w);
            std::fprintf(stderr, "[PAD] config.ini no existia: creada plantilla con el mapeo por defecto\n");
            f = std::fopen(path.c_str(), "rb");
        }
    }
    if (!f) {
        std::fprintf(stderr, "[PAD] config.ini no encontrada: mapeo por defecto\n");
        pm::log_records();
        return;
    }
    char buf[512];
    bool has_keys = false;
    while (std::fgets(buf, sizeof buf, f)) {
        const std::string t = pm::trim(buf);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']' && pm::trim(t.substr(1, t.size() - 2)) == "keys") {
            has_keys = true;
            break;
        }
    }
    std::rewind(f);
    if (has_keys) key_bindings().clear();
    pm::Section section = pm::Section::none;
    while (std::fgets(buf, sizeof buf, f)) {
        std::string line = buf;
        const auto comment = line.find_first_of("#;");
        if (comment != std::string::npos) line.resize(comment);
        line = pm::trim(line);
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = pm::trim(line.substr(1, line.size() - 2));
            section = name == "keys"   ? pm::Section::keys
                      : name == "menu" ? pm::Section::menu
                      : name == "game" ? pm::Section::game
                                       : pm::Section::none;
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos || section == pm::Section::none) continue;
        const std::string key = pm::trim(line.substr(0, eq));
        const std::string value = pm::trim(line.substr(eq + 1));
        if (section == pm::Section::keys) {
            pm::read_keys_line(key, value);
            continue;
        }
        bool accepted = false;
        apply_pad_mapping_entry(section == pm::Section::game ? game_pad_mapping() : menu_pad_mapping(), key, value,
                                &accepted);
        if (!accepted) std::fprintf(stderr, "[PAD] config.ini: entrada ignorada '%s=%s'\n", key.c_str(), value.c_str());
    }
    std::fclose(f);
    std::fprintf(stderr, "[PAD] config cargada: %s\n", path.c_str());
    pm::log_records();
}

void save_pad_mapping() {
    config_set_value("game", pad_mapping_entries(game_pad_mapping()));
    config_set_value("menu", pad_mapping_entries(menu_pad_mapping()));
}

void save_key_bindings() {
    config_remove_section("keys");
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [sc, mask] : key_bindings()) entries.emplace_back(scancode_config_name(sc), n64_button_name(mask));
    for (size_t slot = 0; slot < 4; slot++) {
        const std::string axis = pm::kAxisNames[slot];
        entries.emplace_back(axis, scancode_config_name(axis_keys()[slot]));
        entries.emplace_back(axis + "_gp", stick_axis_label(axis_sources()[slot]));
    }
    config_set_value("keys", entries);
}

void reset_pad_mapping() {
    load_pad_mapping();
    set_default_bindings();
    save_key_bindings();
    save_pad_mapping();
    std::fprintf(stderr, "[PAD] RESET: cup=%s/%s cdown=%s/%s\n", pad_binding_label("cup").c_str(),
                 key_binding_label("cup").c_str(), pad_binding_label("cdown").c_str(),
                 key_binding_label("cdown").c_str());
}

void reset_pad_mapping_for_tests() {
    pm::g_loaded = false;
    pm::g_seeded = false;
}

}  // namespace qv
