// The menu model's state, shared by the model, the settings screens and the
// slot screens. Port state only: it lives for the run on the game thread that
// runs the title and save hooks.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "qv/menu.h"

namespace qv::menu_detail {

struct SlotVisit {
    int phase = 0;
    int choice = 1;
    int slot = -1;
    bool open = false;
};

struct MenuState {
    std::vector<MenuScreen> screens;  // in creation order
    std::vector<int> stack;           // the last id is the current screen
    MenuServices services;
    std::array<std::string, kSlotScreenSlots> slot_texts;
    SlotVisit load;
    SlotVisit save;
};

MenuState& state();

// An item of the given kind, label and code.
MenuItem item(std::string label, ItemKind kind, uint32_t code);
// A "NO", "YES" choice with index 1 when `yes`.
MenuItem yes_no(std::string label, uint32_t code, bool yes);

// The screen contents of the settings part, the main screen's EXTRAS entry
// rule included; called by build_menu_tree.
void fill_language_screen(MenuScreen& screen);
void fill_graphics_screen(MenuScreen& screen);
void fill_sound_screen(MenuScreen& screen);
void fill_extras_screen(MenuScreen& screen);
void fill_controls_screen(MenuScreen& screen);

// The first selectable item of the screen from the top; -1 when none.
int first_selectable(const MenuScreen& screen);

// Forgets the run flags and extras caches of the settings part (tests only).
void reset_settings_menus();

}  // namespace qv::menu_detail
