// The port menu's model: the tree of 21 screens, the navigation stack and the
// operations the menu driver calls once per frame.
#include <atomic>
#include <utility>

#include "menu_detail.h"
#include "qv/menu.h"
#include "qv/text.h"

namespace qv {

namespace menu_detail {

MenuState& state() {
    static MenuState s;
    return s;
}

MenuItem item(std::string label, ItemKind kind, uint32_t code) {
    MenuItem it;
    it.label = std::move(label);
    it.kind = kind;
    it.code = code;
    return it;
}

MenuItem yes_no(std::string label, uint32_t code, bool yes) {
    MenuItem it = item(std::move(label), ItemKind::Choice, code);
    it.options = {"NO", "YES"};
    it.index = yes ? 1 : 0;
    return it;
}

int first_selectable(const MenuScreen& screen) {
    for (size_t i = 0; i < screen.items.size(); i++) {
        if (screen.items[i].selectable()) return static_cast<int>(i);
    }
    return -1;
}

namespace {

std::atomic<uint8_t> g_title_active{0};

const MenuLayout kLayout{};

// The screen a link code opens; -1 for a code that is no link.
int link_target(uint32_t code) {
    switch (code) {
        case 4: return kBattleScreen;
        case 10: return kNewGameScreen;
        case 11: return kDifficultyScreen;
        case 12: return kSettingsScreen;
        case 13: return kLanguageScreen;
        case 14: return kGraphicsScreen;
        case 15: return kSoundScreen;
        case 16: return 9;
        case 17: return kExtrasScreen;
        case 18: return kGoToAreaScreen;
        case 19: return kControlsScreen;
        case 20: return kSaveEditScreen;
        case 24: return kAbilitiesScreen;
        case 26: return kStateScreen;
        case 32: return kItemsScreen;
        case 36: return kAttributesScreen;
        default: return -1;
    }
}

// The item under the cursor of the current screen, or null.
MenuItem* cursor_item(MenuScreen* screen) {
    if (screen == nullptr || screen->cursor < 0 || screen->cursor >= static_cast<int>(screen->items.size()))
        return nullptr;
    return &screen->items[static_cast<size_t>(screen->cursor)];
}

// The current screen when it has items (the operations do nothing otherwise).
MenuScreen* operable_screen() {
    ensure_menu_tree();
    if (state().stack.empty()) return nullptr;
    MenuScreen* screen = find_menu_screen(state().stack.back());
    if (screen == nullptr || screen->items.empty()) return nullptr;
    return screen;
}

void fill_main_screen(MenuScreen& s) {
    s.items.push_back(item("CONTINUE", ItemKind::Action, 1));
    s.items.push_back(item("NEW GAME", ItemKind::Link, 10));
    s.items.push_back(item("BATTLE MODE", ItemKind::Link, 4));
    s.items.push_back(item("SETTINGS", ItemKind::Link, 12));
    if (extras_visible()) s.items.push_back(item("EXTRAS", ItemKind::Link, 17));
    s.items.push_back(item("EXIT", ItemKind::Action, 2));
}

int move_cursor(int dir) {
    MenuScreen* screen = operable_screen();
    if (screen == nullptr) return kMenuNothing;
    const int next = next_selectable(*screen, screen->cursor, dir);
    if (next < 0 || next == screen->cursor) return kMenuNothing;
    screen->cursor = next;
    return kMenuChanged;
}

int change_value(int dir) {
    MenuScreen* screen = operable_screen();
    MenuItem* it = cursor_item(screen);
    if (it == nullptr) return kMenuNothing;
    if (it->kind == ItemKind::Number) {
        if (it->step == 0) return kMenuNothing;
        const int64_t value = int64_t{it->index} + int64_t{dir} * it->step;
        if (value < it->min || value > it->max) return kMenuNothing;
        it->index = static_cast<int32_t>(value);
        return kMenuChanged;
    }
    if (it->kind == ItemKind::Choice && !it->options.empty()) {
        const int64_t n = static_cast<int64_t>(it->options.size());
        const auto next = static_cast<int32_t>(((int64_t{it->index} + dir) % n + n) % n);
        if (next == it->index) return kMenuNothing;
        it->index = next;
        if (it->code == 61) rebuild_resolution_choices();
        return kMenuChanged;
    }
    return kMenuNothing;
}

}  // namespace

}  // namespace menu_detail

namespace md = menu_detail;

const char* screen_kind_name(ScreenKind kind) {
    switch (kind) {
        case ScreenKind::List: return "List";
        case ScreenKind::Toggle: return "Toggle";
        default: return "Menu";
    }
}

void set_menu_services(const MenuServices& services) { md::state().services = services; }

void build_menu_tree() {
    md::MenuState& st = md::state();
    st.screens.clear();
    st.screens.reserve(kMenuScreenCount);
    for (int id = 0; id < kMenuScreenCount; id++) {
        MenuScreen s;
        s.id = id;
        switch (id) {
            case kMainScreen: md::fill_main_screen(s); break;
            case kNewGameScreen:
                s.items.push_back(md::item("START GAME", ItemKind::Action, 3));
                s.items.push_back(md::item("DIFFICULTY", ItemKind::Link, 11));
                break;
            case kDifficultyScreen:
                s.kind = ScreenKind::List;
                for (const char* label : {"ULTIMATE", "HARD", "NORMAL"})
                    s.items.push_back(md::item(label, ItemKind::Radio, 0));
                s.items[2].selected = 1;
                break;
            case kBattleScreen:
                s.items.push_back(md::item("VS MODE", ItemKind::Action, 5));
                s.items.back().enabled = 0;
                s.items.push_back(md::item("CREATURE BATTLE", ItemKind::Action, 6));
                break;
            case kCreatureBattleScreen:
                s.items.push_back(md::item("5 MATCHES", ItemKind::Action, 8));
                s.items.push_back(md::item("SURVIVAL", ItemKind::Action, 9));
                break;
            case kSettingsScreen:
                s.items.push_back(md::item("LANGUAGE", ItemKind::Link, 13));
                s.items.push_back(md::item("GRAPHICS", ItemKind::Link, 14));
                s.items.push_back(md::item("SOUND", ItemKind::Link, 15));
                s.items.push_back(md::item("CONTROLS", ItemKind::Link, 19));
                break;
            case kLanguageScreen: md::fill_language_screen(s); break;
            case kGraphicsScreen: md::fill_graphics_screen(s); break;
            case kSoundScreen: md::fill_sound_screen(s); break;
            case kExtrasScreen: md::fill_extras_screen(s); break;
            case kControlsScreen: md::fill_controls_screen(s); break;
            case kAbilitiesScreen: s.kind = ScreenKind::Toggle; break;
            default: break;  // 9, 16 stay empty; 12 to 20 are filled below
        }
        st.screens.push_back(std::move(s));
    }
    if (st.services.refresh_save_edit_screens != nullptr) st.services.refresh_save_edit_screens();
    refresh_slot_screens();
}

void ensure_menu_tree() {
    md::MenuState& st = md::state();
    if (st.screens.empty()) {
        build_menu_tree();
        st.stack = {kMainScreen};
        refresh_continue_item();
    }
    refresh_continue_item();
    if (st.stack.empty()) return;
    MenuScreen* screen = find_menu_screen(st.stack.back());
    if (screen == nullptr || screen->items.empty()) return;
    const int n = static_cast<int>(screen->items.size());
    if (screen->cursor >= 0 && screen->cursor < n && screen->items[static_cast<size_t>(screen->cursor)].selectable())
        return;
    const int next = next_selectable(*screen, screen->cursor, +1);
    if (next >= 0) screen->cursor = next;
}

MenuScreen* find_menu_screen(int id) {
    for (MenuScreen& s : md::state().screens) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

MenuScreen* current_menu_screen() {
    ensure_menu_tree();
    md::MenuState& st = md::state();
    if (st.screens.empty()) return nullptr;
    if (!st.stack.empty()) {
        if (MenuScreen* s = find_menu_screen(st.stack.back())) return s;
    }
    return &st.screens.front();
}

int next_selectable(const MenuScreen& screen, int start, int dir) {
    const int n = static_cast<int>(screen.items.size());
    for (int tries = 0; tries < n; tries++) {
        int i = start + dir;
        if (i < 0) i = n - 1;
        if (i >= n) i = 0;
        start = i;
        if (screen.items[static_cast<size_t>(i)].selectable()) return i;
    }
    return -1;
}

int menu_cursor_down() { return md::move_cursor(+1); }
int menu_cursor_up() { return md::move_cursor(-1); }
int menu_left() { return md::change_value(-1); }
int menu_right() { return md::change_value(+1); }

int menu_accept() {
    MenuScreen* screen = md::operable_screen();
    MenuItem* it = md::cursor_item(screen);
    if (it == nullptr || !it->enabled) return kMenuNothing;
    switch (screen->kind) {
        case ScreenKind::Toggle: it->selected = it->selected ? 0 : 1; return kMenuAccepted;
        case ScreenKind::List:
            for (MenuItem& other : screen->items) other.selected = 0;
            it->selected = 1;
            return kMenuAccepted;
        case ScreenKind::Menu: break;
    }
    switch (it->kind) {
        case ItemKind::Number: it->index = it->index < it->max ? it->index + it->step : it->min; return kMenuChanged;
        case ItemKind::Link: {
            const int target = md::link_target(it->code);
            if (target < 0) return kMenuNothing;
            md::state().stack.push_back(target);
            return kMenuAccepted;
        }
        case ItemKind::Action:
        case ItemKind::Choice:
        case ItemKind::Binding: return kMenuAccepted;
        default: return kMenuNothing;
    }
}

int menu_back() {
    ensure_menu_tree();
    std::vector<int>& stack = md::state().stack;
    if (stack.size() < 2) return kMenuNothing;
    stack.pop_back();
    return kMenuBack;
}

void menu_reset_to(int id) {
    ensure_menu_tree();
    if (id > 20) return;
    std::vector<int>& stack = md::state().stack;
    stack = {kMainScreen};
    if (id != kMainScreen) stack.push_back(id);
    if (MenuScreen* s = find_menu_screen(id)) s->cursor = 0;
}

void menu_push(int id) {
    ensure_menu_tree();
    if (find_menu_screen(id) != nullptr) md::state().stack.push_back(id);
}

int menu_depth() {
    ensure_menu_tree();
    return static_cast<int>(md::state().stack.size());
}

std::vector<int> menu_stack() {
    ensure_menu_tree();
    return md::state().stack;
}

std::string menu_state_dump() {
    ensure_menu_tree();
    const md::MenuState& st = md::state();
    const MenuScreen* screen = st.stack.empty() ? nullptr : find_menu_screen(st.stack.back());
    if (screen == nullptr) return "(sin pantalla)";
    std::string out = "screen=" + std::to_string(screen->id) + " kind=" + screen_kind_name(screen->kind) +
                      " cursor=" + std::to_string(screen->cursor) + "\n";
    for (size_t i = 0; i < screen->items.size(); i++) {
        const MenuItem& it = screen->items[i];
        out += static_cast<int>(i) == screen->cursor ? "> " : "  ";
        out += it.label;
        if (it.kind == ItemKind::Choice) {
            const std::string option = it.index >= 0 && it.index < static_cast<int>(it.options.size())
                                           ? it.options[static_cast<size_t>(it.index)]
                                           : std::string();
            out += " < " + option + " >";
        }
        if (it.kind == ItemKind::Binding) out += " : " + it.binding_text;
        if (it.selected) out += " [x]";
        if (!it.enabled) out += " (gris)";
        out += "\n";
    }
    return out;
}

const MenuLayout& menu_layout() { return md::kLayout; }

bool title_active_flag() { return md::g_title_active.load(std::memory_order_acquire) != 0; }
void set_title_active_flag(bool on) { md::g_title_active.store(on ? 1 : 0, std::memory_order_release); }

std::string menu_text(const std::string& word) {
    static const std::pair<const char*, const char*> kOwnNames[] = {
        {"INGLÉS", "ENGLISH"},   {"ESPAÑOL", "ESPAÑOL"}, {"CATALÁN", "CATALÀ"},
        {"FRANCÉS", "FRANÇAIS"}, {"ALEMÁN", "DEUTSCH"},  {"JAPONÉS", "ニホンゴ"},
    };
    for (const auto& [spanish, own] : kOwnNames) {
        if (word == spanish) return own;
    }
    return translate_ui_text(word);
}

void reset_menu_for_tests() {
    md::state() = md::MenuState{};
    md::g_title_active.store(0);
    md::reset_settings_menus();
}

}  // namespace qv
