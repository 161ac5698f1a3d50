// The port's own title menu as a model: a fixed tree of 21 screens of typed
// items, a navigation stack, a cursor per screen and the operations the menu
// driver calls once per frame (cursor up and down, left and right, accept,
// back). The model draws nothing and reads no input.
//
// Also here: the contents of the settings and extras screens (each change is
// stored at once through the settings setters), the extras flags the gameplay
// hooks read, and the load and save slot screens with the small visit state
// the native DATA LOAD and DATA SAVE screens keep.
//
// Everything except the extras flags, title_active_flag and game_loaded runs
// on the game thread that runs the title and save hooks; the model has no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// ---------------------------------------------------------------------------
// The model

enum class ItemKind : int32_t {
    Action = 0,   // the driver acts on its code
    Link = 1,     // opens the screen its code names
    Choice = 2,   // one of a list of option texts
    Radio = 3,    // one entry of a List screen
    Binding = 4,  // a game action whose control binding is shown
    Number = 5,   // an integer between min and max
    Check = 6,    // an on/off entry of a Toggle screen
};

enum class ScreenKind : int32_t { Menu = 0, List = 1, Toggle = 2 };

// The dump's name of a screen kind: "Menu", "List", "Toggle".
const char* screen_kind_name(ScreenKind kind);

struct MenuItem {
    std::string label;  // UTF-8; empty makes a separator line
    uint8_t enabled = 1;
    ItemKind kind = ItemKind::Action;
    uint32_t code = 0;                 // the item's meaning (0 none)
    std::vector<std::string> options;  // choice items
    int32_t index = 0;                 // chosen option of a choice, value of a number
    uint8_t selected = 0;              // chosen entry of a List screen, state of a check
    int32_t min = 0;
    int32_t max = 0;
    int32_t step = 1;
    int32_t aux = -1;          // the slot, ability, part or item the item stands for
    std::string binding_text;  // the binding shown for a binding item
    std::string binding_key;   // its game action ("axis_up", "a", ...)
    std::string prefix;        // drawn before a number's value
    std::string suffix;        // drawn in the item's second column
    uint8_t compact = 0;       // a choice shows only its chosen option

    // Enabled and with a label.
    bool selectable() const { return enabled != 0 && !label.empty(); }
};

struct MenuScreen {
    int32_t id = 0;  // 0..20
    ScreenKind kind = ScreenKind::Menu;
    std::vector<MenuItem> items;
    int32_t cursor = 0;
};

// Results of the operations; the driver plays the move, accept or back cue.
enum MenuResult : int {
    kMenuNothing = 0,
    kMenuChanged = 1,   // the cursor or a value moved
    kMenuAccepted = 2,  // an item was accepted
    kMenuBack = 3,
};

// Screen ids.
inline constexpr int kMainScreen = 0;
inline constexpr int kNewGameScreen = 1;
inline constexpr int kDifficultyScreen = 2;
inline constexpr int kBattleScreen = 3;
inline constexpr int kCreatureBattleScreen = 4;
inline constexpr int kSettingsScreen = 5;
inline constexpr int kLanguageScreen = 6;
inline constexpr int kGraphicsScreen = 7;
inline constexpr int kSoundScreen = 8;
inline constexpr int kExtrasScreen = 10;
inline constexpr int kControlsScreen = 11;
inline constexpr int kSaveEditScreen = 12;
inline constexpr int kAbilitiesScreen = 13;
inline constexpr int kStateScreen = 14;
inline constexpr int kItemsScreen = 15;
inline constexpr int kAttributesScreen = 17;
inline constexpr int kGoToAreaScreen = 18;
inline constexpr int kLoadScreen = 19;
inline constexpr int kSaveScreen = 20;
inline constexpr int kMenuScreenCount = 21;

// Where the drawing lays the list out, in the 320 x 240 overlay space.
struct MenuLayout {
    float left_x = 112.0f;
    float top_y = 118.0f;
    float line_height = 10.0f;
};

// Builds the tree on first use (stack [0]), refreshes CONTINUE and puts the
// current screen's cursor back on a selectable item. Every operation below
// except menu_layout, title_active_flag and menu_text calls it first.
void ensure_menu_tree();
// Creates the 21 screens afresh (every cursor and value is lost).
void build_menu_tree();

// The screen on top of the stack (the first screen when no screen has that
// id); null only when no screen exists.
MenuScreen* current_menu_screen();
MenuScreen* find_menu_screen(int id);

// The step of the cursor from `start` in direction dir (+1 / -1), wrapping,
// to the next selectable item; -1 when the screen has none.
int next_selectable(const MenuScreen& screen, int start, int dir);

int menu_cursor_down();
int menu_cursor_up();
int menu_left();
int menu_right();
int menu_accept();
int menu_back();
// Stack [0] then id (when not 0), that screen's cursor 0; nothing above 20.
void menu_reset_to(int id);
// Pushes id when a screen with that id exists.
void menu_push(int id);
int menu_depth();
// A copy of the navigation stack, bottom first.
std::vector<int> menu_stack();
// "screen=<id> kind=<name> cursor=<n>\n" and one line per item; "(sin pantalla)"
// without a current screen.
std::string menu_state_dump();

const MenuLayout& menu_layout();

// Set by the title hooks while the title menu runs, cleared when a game's
// player template loads; read by the frame-interpolation hooks.
bool title_active_flag();
void set_title_active_flag(bool on);

// The text shown for a menu word: the language names of the LANGUAGE screen
// in their own language, else the word's translation (or the word).
std::string menu_text(const std::string& word);

// Forgets the tree, the stack, the registered services, the slot screens'
// visit state and the run flags; the extras caches are read again (tests only).
void reset_menu_for_tests();

// ---------------------------------------------------------------------------
// Services of other parts of the port that the menu calls; each may be unset
// (the item then shows "-" or its effect does nothing). The program registers
// them at start.
struct MenuServices {
    // The pad buttons and keys bound to a game action joined by " / ", "-" when none.
    std::string (*binding_label)(const std::string& action) = nullptr;
    // The pad button's label and the key's name bound to a game action ("-" when none).
    std::string (*pad_binding_label)(const std::string& action) = nullptr;
    std::string (*key_binding_label)(const std::string& action) = nullptr;
    // Starts capturing a new binding for a game action.
    void (*begin_binding_capture)(const std::string& action) = nullptr;
    // Puts the pad mapping back to its defaults and saves it.
    void (*reset_pad_mapping)() = nullptr;
    // The renderer context's vsync setter.
    void (*set_vsync)(bool on) = nullptr;
    // Fills the save-edit screens 12 to 18 (run at the end of every build,
    // before the slot screens are filled).
    void (*refresh_save_edit_screens)() = nullptr;
};
void set_menu_services(const MenuServices& services);

// ---------------------------------------------------------------------------
// Settings and extras screens (6, 7, 8, 10, 11)

// Applies the effect of a settings or extras item the driver saw change or
// accepted on the spot: codes 42 to 50 and 52 to 62 through the settings
// setters, and a binding item by starting its capture. False (nothing done)
// for any other item; the save-edit codes (21 to 41, 51) and the title codes
// belong to the save-edit menus and the driver.
bool apply_settings_item(const MenuItem& item);

// The language codes standing for the six rows of the LANGUAGE screen.
const std::vector<std::string>& menu_language_codes();

// The resolutions offered for a RATIO choice (0 AUTO .. 5 21:9).
std::vector<std::string> resolutions_for_aspect(int choice);
// RESOLUTION's options from the RATIO choice on screen 7, its index 0 for
// AUTO, 1 for ORIGINAL, else 2.
void rebuild_resolution_choices();

// The cached [extras] flags the gameplay hooks read (loaded on first use).
bool ostrel_mode_enabled();
bool advantage_enabled();
bool infinite_power_enabled();
bool infinite_stamina_enabled();
bool debug_levels_enabled();
// Each stores the cache and saves [extras].
void set_ostrel_mode(uint8_t on);
void set_advantage(uint8_t on);
void set_infinite_power(uint8_t on);
void set_infinite_stamina(uint8_t on);
void set_debug_levels(uint8_t on);

// The EXTRAS entry shows when unlocked for the run or when [extras] persist,
// ostrel, advantage, infinite_power or infinite_stamina is "si".
bool extras_visible();
bool extras_unlocked();
// Unlocks EXTRAS for the run: the tree is built again with stack [0]. Once only.
void unlock_extras();

// Whether a game has been started in this run.
void set_game_loaded(uint8_t loaded);
bool game_loaded();

// ---------------------------------------------------------------------------
// Load and save slot screens (19, 20)

inline constexpr int kSlotScreenSlots = 45;  // slots 0..44
inline constexpr uint32_t kLoadSlotCode = 64;
inline constexpr uint32_t kSaveNewGameCode = 65;
inline constexpr uint32_t kSaveSlotCode = 66;

// Loads the save image when needed and rebuilds both slot screens.
void refresh_slot_screens();
// CONTINUE is enabled exactly when a slot 0..44 of the loaded image holds a game.
void refresh_continue_item();
void refresh_slot_screens_and_continue();
// The three-line summary of a slot ("AREA\t3-2\nLEVEL\tH\t17\nTIME\t2:05") or
// "NO DATA" as last refreshed; empty out of 0..44.
std::string slot_summary_text(int slot);

// Opens the screens (stack [0, 19] / [0, 20]); 1 when a new visit began.
int open_load_screen();
int open_save_screen();
// Ends a load visit: load slot -1 and every trailing 19 off the stack.
void leave_load_screens();
void close_save_screen();
bool load_visit_open();
bool save_visit_open();

// The native screens' visit state.
int load_phase();
void set_load_phase(int phase);
int load_choice();
void set_load_choice(int choice);
int load_slot();
void set_load_slot(int slot);
int save_phase();
void set_save_phase(int phase);
bool save_phase_active();  // save phase is not 0
int save_choice();
void set_save_choice(int choice);
int save_slot();
void set_save_slot(int slot);

// The help lines of the two screens, naming the accept and remove controls.
std::string load_help_text();
std::string save_help_text();
// "A/K": the pad label and the key label of a game action, or whichever exists.
std::string binding_pair_label(const std::string& action);
// The first character of the difficulty's name (1 HARD, 2 ULTIMATE, else NORMAL).
std::string difficulty_initial(int difficulty);

}  // namespace qv
