// The load and save slot screens of the port menu (screens 19 and 20): their
// items from the save image's slot summaries, the visit state the native DATA
// LOAD and DATA SAVE screens keep, the CONTINUE entry, and the help lines and
// difficulty initial those screens draw.
#include <algorithm>
#include <cstdio>

#include "menu_detail.h"
#include "qv/menu.h"
#include "qv/save_edit.h"

namespace qv {

namespace menu_detail {

namespace {

// The present summary of a slot 0..44, or none, without touching the image
// when it is not loaded.
bool present_summary(int slot, SlotSummary* out) {
    if (!save_image_loaded() || slot < 0 || slot >= kSlotScreenSlots) return false;
    *out = save_edit_image().summary(slot);
    return out->present != 0;
}

std::string summary_text(const SlotSummary& s) {
    char time[32];
    const unsigned t = static_cast<unsigned>(s.time_high) * 256u + s.time_low;
    std::snprintf(time, sizeof time, "%u:%02u", t / 60, t % 60);
    return menu_text("AREA") + "\t" + std::to_string(s.area) + "-" + std::to_string(s.part) + "\n" +
           menu_text("LEVEL") + "\t" + difficulty_initial(s.difficulty) + "\t" + std::to_string(s.level) + "\n" +
           menu_text("TIME") + "\t" + time;
}

// Fills the template's "%s" marks with the two labels in turn ("%%" is a
// percent sign); any other mark stays as written, so a translated template
// can never make the formatting read what it was not given. At most 255
// bytes, cut at a character boundary.
std::string fill_template(const std::string& text, const std::string& first, const std::string& second) {
    std::string out;
    int used = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                out += '%';
                i++;
                continue;
            }
            if (text[i + 1] == 's' && used < 2) {
                out += used++ == 0 ? first : second;
                i++;
                continue;
            }
        }
        out += text[i];
    }
    if (out.size() > 255) {
        size_t cut = 255;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) cut--;
        out.resize(cut);
    }
    return out;
}

bool stack_is(int top) {
    const std::vector<int>& stack = state().stack;
    return stack.size() == 2 && stack[0] == kMainScreen && stack[1] == top;
}

}  // namespace

}  // namespace menu_detail

namespace md = menu_detail;

void refresh_slot_screens() {
    if (!save_image_loaded()) load_save_image();
    md::MenuState& st = md::state();
    std::array<SlotSummary, kSlotScreenSlots> summaries{};
    std::array<bool, kSlotScreenSlots> present{};
    for (int slot = 0; slot < kSlotScreenSlots; slot++) {
        const auto i = static_cast<size_t>(slot);
        present[i] = md::present_summary(slot, &summaries[i]);
        st.slot_texts[i] = present[i] ? md::summary_text(summaries[i]) : menu_text("NO DATA");
    }

    if (MenuScreen* load = find_menu_screen(kLoadScreen)) {
        load->items.clear();
        for (int slot = 0; slot < kSlotScreenSlots; slot++) {
            const auto i = static_cast<size_t>(slot);
            MenuItem it = md::item(st.slot_texts[i], ItemKind::Action, kLoadSlotCode);
            it.enabled = present[i] ? 1 : 0;
            it.aux = slot;
            load->items.push_back(std::move(it));
        }
        if (load->cursor >= static_cast<int>(load->items.size())) load->cursor = 0;
        for (size_t i = 0; i < load->items.size(); i++) {
            if (load->items[i].enabled) {
                load->cursor = static_cast<int>(i);
                break;
            }
        }
    }

    if (MenuScreen* save = find_menu_screen(kSaveScreen)) {
        save->items.clear();
        save->items.push_back(md::item(menu_text("NEW GAME"), ItemKind::Action, kSaveNewGameCode));
        for (int slot = 0; slot < kSlotScreenSlots; slot++) {
            const auto i = static_cast<size_t>(slot);
            if (!present[i]) continue;
            MenuItem it = md::item(st.slot_texts[i], ItemKind::Action, kSaveSlotCode);
            it.aux = slot;
            save->items.push_back(std::move(it));
        }
        if (save->cursor < 0 || save->cursor >= static_cast<int>(save->items.size())) save->cursor = 0;
    }
}

void refresh_continue_item() {
    MenuScreen* main = find_menu_screen(kMainScreen);
    if (main == nullptr) return;
    bool any = false;
    SlotSummary s;
    for (int slot = 0; slot < kSlotScreenSlots && !any; slot++) any = md::present_summary(slot, &s);
    for (MenuItem& it : main->items) {
        if (it.code == 1) it.enabled = any ? 1 : 0;
    }
    const int n = static_cast<int>(main->items.size());
    const bool on_item = main->cursor >= 0 && main->cursor < n;
    if (on_item && main->items[static_cast<size_t>(main->cursor)].selectable()) return;
    const int first = md::first_selectable(*main);
    if (first >= 0) main->cursor = first;
}

void refresh_slot_screens_and_continue() {
    refresh_slot_screens();
    refresh_continue_item();
}

std::string slot_summary_text(int slot) {
    ensure_menu_tree();
    if (slot < 0 || slot >= kSlotScreenSlots) return {};
    return md::state().slot_texts[static_cast<size_t>(slot)];
}

int open_load_screen() {
    ensure_menu_tree();
    md::MenuState& st = md::state();
    if (st.load.open && md::stack_is(kLoadScreen)) return 0;
    refresh_slot_screens();
    int opened = 0;
    if (!st.load.open) {
        st.load = md::SlotVisit{0, 1, -1, true};
        opened = 1;
    }
    st.stack = {kMainScreen, kLoadScreen};
    return opened;
}

int open_save_screen() {
    ensure_menu_tree();
    md::MenuState& st = md::state();
    refresh_slot_screens();
    int opened = 0;
    if (!st.save.open) {
        st.save = md::SlotVisit{0, 1, -1, true};
        if (MenuScreen* save = find_menu_screen(kSaveScreen)) save->cursor = 0;
        opened = 1;
    }
    if (!md::stack_is(kSaveScreen)) st.stack = {kMainScreen, kSaveScreen};
    return opened;
}

void leave_load_screens() {
    md::MenuState& st = md::state();
    st.load.open = false;
    st.load.slot = -1;
    while (st.stack.size() >= 2 && st.stack.back() == kLoadScreen) st.stack.pop_back();
}

void close_save_screen() { md::state().save.open = false; }
bool load_visit_open() { return md::state().load.open; }
bool save_visit_open() { return md::state().save.open; }

int load_phase() { return md::state().load.phase; }
void set_load_phase(int phase) { md::state().load.phase = phase; }
int load_choice() { return md::state().load.choice; }
void set_load_choice(int choice) { md::state().load.choice = choice; }
int load_slot() { return md::state().load.slot; }
void set_load_slot(int slot) { md::state().load.slot = slot; }
int save_phase() { return md::state().save.phase; }
void set_save_phase(int phase) { md::state().save.phase = phase; }
bool save_phase_active() { return md::state().save.phase != 0; }
int save_choice() { return md::state().save.choice; }
void set_save_choice(int choice) { md::state().save.choice = choice; }
int save_slot() { return md::state().save.slot; }
void set_save_slot(int slot) { md::state().save.slot = slot; }

std::string binding_pair_label(const std::string& action) {
    const MenuServices& services = md::state().services;
    const std::string p = services.pad_binding_label != nullptr ? services.pad_binding_label(action) : std::string();
    const std::string k = services.key_binding_label != nullptr ? services.key_binding_label(action) : std::string();
    if (!p.empty() && p != "-") return !k.empty() && k != "-" && k != p ? p + "/" + k : p;
    return k;
}

std::string load_help_text() {
    return md::fill_template(menu_text("Select play data to be loaded\npressing %s or %s\nto remove."),
                             binding_pair_label("a"), binding_pair_label("z"));
}

std::string save_help_text() {
    return md::fill_template(menu_text("Select location in which to\nsave play data pressing %s or %s\nto remove."),
                             binding_pair_label("a"), binding_pair_label("z"));
}

std::string difficulty_initial(int difficulty) {
    const std::string name = menu_text(difficulty == 1 ? "HARD" : difficulty == 2 ? "ULTIMATE" : "NORMAL");
    if (name.empty()) return {};
    const auto lead = static_cast<unsigned char>(name[0]);
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return name.substr(0, std::min(length, name.size()));
}

}  // namespace qv
