// The save editor's screens of the port menu (SAVE EDIT and its ABILITIES,
// STATE, ITEMS and ATRIBUTOS screens) and the level select (GO TO AREA): the
// items are filled from one slot of the save image, the edited slot, and each
// change goes into the image at once; the file is written when a slot is
// saved or deleted, or when the level select prepares one.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <map>
#include <utility>

#include "game/kit.h"
#include "qv/extras.h"
#include "qv/hook_set.h"
#include "qv/menu_driver.h"
#include "sym/main.h"
#include "sym/title.h"

namespace qv {

namespace menu_edit_detail {

// The editor's state for the run.
struct EditorState {
    int edit_slot = 0;
    int save_target = 0;
    int delete_choice = 1;
    int state_group = 0;
    int abilities_mode = 0;
    std::array<uint8_t, kAbilities> snapshot{};
    bool snapshot_taken = false;
    // The option each accept-only choice showed last, by screen and code.
    std::map<std::pair<int, uint32_t>, int> shown;
};
EditorState g_editor;

std::atomic<int> g_pending_warp{-1};

constexpr int kLevelMax = 99;
constexpr const char* kLevelPrefix = "NIVEL ";

// The STATE screen's rows, label and part number.
struct PartRow {
    const char* label;
    int part;
};
constexpr std::array<PartRow, kParts> kPartRows = {{
    {"HEAD", 0},
    {"BODY", 1},
    {"LEFT ARM", 3},
    {"RIGHT ARM", 2},
    {"LEFT LEG", 5},
    {"RIGHT LEG", 4},
}};

// The ATRIBUTOS screen's rows: label and the value word shown beside it.
struct AttributeRow {
    const char* label;
    int word;
};
constexpr std::array<AttributeRow, kAttributes> kAttributeRows = {{
    {"HP", 1},
    {"RESISTENCIA", 2},
    {"OFENSA", 3},
    {"DEFENSA", 4},
    {"REFLEJOS", 6},
    {"VELOCIDAD", 5},
}};

int clamp_or(int value, int lo, int hi, int fallback) { return value >= lo && value <= hi ? value : fallback; }

MenuItem make_item(const std::string& label, ItemKind kind, uint32_t code) {
    MenuItem it;
    it.label = label;
    it.kind = kind;
    it.code = code;
    return it;
}

MenuItem choice(const std::string& label, uint32_t code, std::vector<std::string> options, int index) {
    MenuItem it = make_item(label, ItemKind::Choice, code);
    it.options = std::move(options);
    it.index = index;
    return it;
}

MenuItem number(const std::string& label, uint32_t code, int value, int aux, const std::string& prefix = "") {
    MenuItem it = make_item(label, ItemKind::Number, code);
    it.min = 0;
    it.max = kLevelMax;
    it.step = 1;
    it.index = value;
    it.aux = aux;
    it.prefix = prefix;
    return it;
}

MenuItem separator() { return make_item("", ItemKind::Action, 0); }

std::vector<std::string> slot_options(bool with_new_game) {
    std::vector<std::string> out;
    if (with_new_game) out.push_back("NEW GAME");
    for (int s = 1; s <= kSaveSlots; s++) out.push_back("PARTIDA " + std::to_string(s));
    return out;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string level_line(int slot) {
    return kLevelPrefix + std::to_string(std::max(save_edit_image().slot_level(slot), 1));
}

// The CARGAR, SAVE and ELIMINAR rows shared by screens 12 and 18.
void add_slot_rows(std::vector<MenuItem>& items) {
    items.push_back(choice("CARGAR", edit_code::kLoad, slot_options(false), g_editor.edit_slot));
    items.push_back(choice("SAVE", edit_code::kSave, slot_options(true), g_editor.save_target));
    items.push_back(choice("ELIMINAR", edit_code::kDelete, slot_options(false), g_editor.delete_choice - 1));
}

bool accept_only(uint32_t code) {
    return code == edit_code::kAbilityMode || code == edit_code::kSave || code == edit_code::kDelete ||
           code == edit_code::kGoToArea;
}

// New items for a screen; its cursor stays when it still lies inside them.
void replace_items(int id, std::vector<MenuItem> items) {
    MenuScreen* s = find_menu_screen(id);
    if (s == nullptr) return;
    for (const MenuItem& it : items) {
        if (it.kind == ItemKind::Choice && accept_only(it.code)) g_editor.shown[{id, it.code}] = it.index;
    }
    s->items = std::move(items);
    if (s->cursor < 0 || s->cursor >= static_cast<int>(s->items.size())) s->cursor = 0;
}

std::vector<MenuItem> save_edit_items(int e) {
    SaveEditImage& img = save_edit_image();
    std::vector<MenuItem> items;
    add_slot_rows(items);
    items.push_back(make_item("RESTAURAR", ItemKind::Action, edit_code::kRestore));
    items.push_back(separator());
    items.push_back(choice("PROGRESS", edit_code::kProgress, area_labels(), area_index_of_scene(img.progress(e))));
    items.push_back(make_item(level_line(e), ItemKind::Action, 0));
    items.push_back(make_item("ATRIBUTOS", ItemKind::Link, 36));
    items.push_back(make_item("STATE", ItemKind::Link, 26));
    items.push_back(make_item("ABILITIES", ItemKind::Link, 24));
    items.push_back(make_item("ITEMS", ItemKind::Link, 32));
    return items;
}

std::vector<MenuItem> go_to_area_items() {
    std::vector<MenuItem> items;
    add_slot_rows(items);
    items.push_back(separator());
    items.push_back(choice("AREA", edit_code::kGoToArea, warp_area_labels(), 0));
    return items;
}

std::vector<MenuItem> ability_items(int e) {
    SaveEditImage& img = save_edit_image();
    std::vector<MenuItem> items;
    items.push_back(
        choice("ABILITIES", edit_code::kAbilityMode, {"RESET", "TODO SÍ", "TODO NO"}, g_editor.abilities_mode));
    items.push_back(separator());
    for (int i = 0; i < kAbilities; i++) {
        MenuItem it = make_item(ability_name(i), ItemKind::Check, 0);
        it.selected = img.ability_flag(e, i) != 0 ? 1 : 0;
        it.aux = i;
        items.push_back(std::move(it));
    }
    return items;
}

std::vector<MenuItem> state_items(int e) {
    SaveEditImage& img = save_edit_image();
    const int g = g_editor.state_group;
    int highest = 0;
    for (int p = 0; p < kParts; p++) highest = std::max(highest, img.part_level(e, p, g));
    std::vector<MenuItem> items;
    items.push_back(choice("TIPO", edit_code::kStateGroup, {"OFFENSIVE", "DEFENSIVE"}, g));
    items.push_back(number("TODOS", edit_code::kAllParts, highest, -1, kLevelPrefix));
    for (const PartRow& row : kPartRows) {
        items.push_back(
            number(row.label, edit_code::kPartLevel, img.part_level(e, row.part, g), row.part, kLevelPrefix));
    }
    return items;
}

std::vector<MenuItem> item_items(int e) {
    SaveEditImage& img = save_edit_image();
    std::vector<MenuItem> items;
    for (int i = 0; i < kItems; i++) {
        const int partner = item_count_partner(i);
        items.push_back(number(upper(item_name(i)), edit_code::kItemCount, img.item_count(e, partner), partner));
    }
    return items;
}

std::vector<MenuItem> attribute_items(int e) {
    SaveEditImage& img = save_edit_image();
    int highest = 0;
    for (int a = 0; a < kAttributes; a++) highest = std::max(highest, img.attribute_level(e, a));
    std::vector<MenuItem> items;
    items.push_back(make_item(level_line(e), ItemKind::Action, 0));
    items.push_back(separator());
    items.push_back(number("TODOS", edit_code::kAllAttributes, highest, -1, kLevelPrefix));
    for (int a = 0; a < kAttributes; a++) {
        const AttributeRow& row = kAttributeRows[static_cast<size_t>(a)];
        MenuItem it = number(row.label, edit_code::kAttribute, img.attribute_level(e, a), a, kLevelPrefix);
        char word[16];
        std::snprintf(word, sizeof word, "%5d", img.value_word(e, row.word));
        it.suffix = word;
        items.push_back(std::move(it));
    }
    return items;
}

// An attribute to a level through its growth table.
void set_attribute_to(int e, int attribute, int level) {
    const int now = save_edit_image().attribute_level(e, attribute);
    if (level != now) raise_slot_attribute(e, attribute, level - now);
}

// SAVE: the edited slot goes into the chosen slot, and the file is written.
void save_to_target(int value) {
    SaveEditImage& img = save_edit_image();
    set_save_target(value);
    const int e = g_editor.edit_slot;
    const int slot = value >= 1 && value <= kSaveSlots ? value - 1 : img.first_free_slot();
    // Saving the edited game into another slot copies it there; without the
    // copy the target would be marked as a saved game with its own (often
    // empty) contents.
    if (img.loaded() && slot != e) {
        const auto from = img.bytes().begin() + static_cast<std::ptrdiff_t>(kSlotsOffset + kSlotBytes * e);
        const std::vector<uint8_t> copy(from, from + static_cast<std::ptrdiff_t>(kSlotBytes));
        img.set_slot_bytes(slot, copy.data());
    }
    std::fprintf(stderr, "[save-edit] GUARDAR destino=%d slot=%d progress=%u level=%u\n", value, slot,
                 static_cast<unsigned>(img.progress(slot)), static_cast<unsigned>(img.level_word(slot)));
    write_save_slot(slot, -1, -1, -1, -1);
}

void delete_target(int value) {
    SaveEditImage& img = save_edit_image();
    set_delete_choice(value + 1);
    if (value < 0 || value >= kSaveSlots) return;
    img.delete_slot(value);
    if (img.flush()) {
        std::fprintf(stderr, "[save-edit] ELIMINAR slot %d (persistido)\n", value);
    } else {
        std::fprintf(stderr, "[save-edit] ELIMINAR slot %d: el .pak no se pudo escribir\n", value);
    }
}

void set_ability_mode(int mode) {
    SaveEditImage& img = save_edit_image();
    set_abilities_mode(mode);
    const int e = g_editor.edit_slot;
    for (int i = 0; i < kAbilities; i++) {
        if (g_editor.abilities_mode == 1) {
            img.set_ability_flag(e, i, 1);
        } else if (g_editor.abilities_mode == 2) {
            img.set_ability_flag(e, i, 0);
        } else if (g_editor.snapshot_taken) {
            img.set_ability_flag(e, i, g_editor.snapshot[static_cast<size_t>(i)]);
        }
    }
}

void go_to_area(int value, uint8_t* rdram, MipsContext* ctx) {
    const int scene = warp_scene_index(value);
    if (game_loaded()) {
        std::fprintf(stderr, "[elegir-nivel] IR A NIVEL (directo) idx=%u\n", static_cast<unsigned>(scene));
        request_scene_transition(rdram, ctx, kWarpTransitionKind, static_cast<uint32_t>(scene), kWarpFadeIn,
                                 kWarpFadeOut);
        return;
    }
    const int slot = first_slot_without_progress();
    std::fprintf(stderr, "[elegir-nivel] IR A NIVEL sin partida: plantilla -> slot %d, warp idx=%u\n", slot,
                 static_cast<unsigned>(scene));
    start_level_from_template(rdram, slot, scene);
}

}  // namespace menu_edit_detail

namespace med = menu_edit_detail;

// ---- The pending level warp ----

void request_level_warp(int scene) { med::g_pending_warp.store(scene & 0xFFFF); }

int take_level_warp() { return med::g_pending_warp.exchange(-1); }

// ---- Editor state ----

int edit_slot() { return med::g_editor.edit_slot; }
void set_edit_slot(int slot) { med::g_editor.edit_slot = med::clamp_or(slot, 0, kSaveSlots - 1, 0); }
int save_target() { return med::g_editor.save_target; }
void set_save_target(int target) { med::g_editor.save_target = med::clamp_or(target, 0, kSaveSlots, 0); }
int delete_choice() { return med::g_editor.delete_choice; }
void set_delete_choice(int choice) { med::g_editor.delete_choice = med::clamp_or(choice, 1, kSaveSlots, 1); }
int state_group() { return med::g_editor.state_group; }
void set_state_group(int group) { med::g_editor.state_group = med::clamp_or(group, 0, 1, 0); }
int abilities_mode() { return med::g_editor.abilities_mode; }
void set_abilities_mode(int mode) { med::g_editor.abilities_mode = med::clamp_or(mode, 0, 2, 0); }

void snapshot_abilities() {
    SaveEditImage& img = save_edit_image();
    for (int i = 0; i < kAbilities; i++) {
        med::g_editor.snapshot[static_cast<size_t>(i)] =
            static_cast<uint8_t>(img.ability_flag(med::g_editor.edit_slot, i));
    }
    med::g_editor.snapshot_taken = true;
    med::g_editor.abilities_mode = 0;
}

void refresh_save_edit_screens() {
    if (!save_image_loaded()) load_save_image();
    const int e = med::g_editor.edit_slot;
    med::replace_items(kSaveEditScreen, med::save_edit_items(e));
    med::replace_items(kGoToAreaScreen, med::go_to_area_items());
    med::replace_items(kAbilitiesScreen, med::ability_items(e));
    med::replace_items(kStateScreen, med::state_items(e));
    med::replace_items(kItemsScreen, med::item_items(e));
    med::replace_items(kAttributesScreen, med::attribute_items(e));
}

bool apply_save_edit_effect(const MenuItem& item, int screen_id, int result, uint8_t* rdram, MipsContext* ctx) {
    if (result != kMenuChanged && result != kMenuAccepted) return false;
    const bool accepted = result == kMenuAccepted;
    SaveEditImage& img = save_edit_image();
    // The item may be one of the screens' own, which a rebuild replaces: take
    // what is needed first.
    const int value = item.index;
    const int aux = item.aux;
    const uint32_t code = item.code;
    const ItemKind kind = item.kind;
    const uint8_t selected = item.selected;
    const int e = med::g_editor.edit_slot;
    if (kind == ItemKind::Choice && med::accept_only(code)) med::g_editor.shown[{screen_id, code}] = value;

    if (kind == ItemKind::Check) {
        if (screen_id != kAbilitiesScreen) return false;
        if (accepted) img.set_ability_flag(e, aux, selected);
        return true;
    }
    switch (code) {
        case edit_code::kLoad:
            set_edit_slot(value);
            std::fprintf(stderr, "[save-edit] CARGAR slot=%d\n", med::g_editor.edit_slot);
            snapshot_abilities();
            refresh_save_edit_screens();
            return true;
        case edit_code::kProgress: img.set_progress(e, scene_of_area_index(value)); return true;
        case edit_code::kStateGroup:
            set_state_group(value);
            refresh_save_edit_screens();
            return true;
        case edit_code::kPartLevel: img.set_part_level(e, aux, med::g_editor.state_group, value); return true;
        case edit_code::kAllParts:
            for (int p = 0; p < kParts; p++) img.set_part_level(e, p, med::g_editor.state_group, value);
            refresh_save_edit_screens();
            return true;
        case edit_code::kAttribute:
            med::set_attribute_to(e, aux, value);
            refresh_save_edit_screens();
            return true;
        case edit_code::kAllAttributes:
            for (int a = 0; a < kAttributes; a++) med::set_attribute_to(e, a, value);
            refresh_save_edit_screens();
            return true;
        case edit_code::kItemCount: img.set_item_count(e, aux, value & 0xFF); return true;
        case edit_code::kAbilityMode:
        case edit_code::kSave:
        case edit_code::kDelete:
        case edit_code::kRestore:
        case edit_code::kGoToArea: break;
        default: return false;
    }
    if (!accepted) return true;
    switch (code) {
        case edit_code::kAbilityMode: med::set_ability_mode(value); break;
        case edit_code::kSave: med::save_to_target(value); break;
        case edit_code::kDelete: med::delete_target(value); break;
        case edit_code::kRestore: img.restore_slot(e); break;
        case edit_code::kGoToArea: med::go_to_area(value, rdram, ctx); return true;
        default: break;
    }
    if (code != edit_code::kAbilityMode) refresh_slot_screens_and_continue();  // the slots' summaries moved
    refresh_save_edit_screens();
    return true;
}

bool apply_save_edit_item(const MenuItem& item, int screen_id, uint8_t* rdram, MipsContext* ctx) {
    int result = kMenuChanged;
    if (item.kind == ItemKind::Check || item.code == edit_code::kRestore) {
        result = kMenuAccepted;
    } else if (item.kind == ItemKind::Choice && med::accept_only(item.code)) {
        // A left or right move always shows another option; an accept keeps it.
        const auto shown = med::g_editor.shown.find({screen_id, item.code});
        if (shown == med::g_editor.shown.end() || shown->second == item.index) result = kMenuAccepted;
    }
    return apply_save_edit_effect(item, screen_id, result, rdram, ctx);
}

int first_slot_without_progress() {
    SaveEditImage& img = save_edit_image();
    if (!img.loaded()) img.load();
    for (int s = 0; s < kSaveSlots; s++) {
        if (!img.slot_has_progress(s)) return s;
    }
    return 0;
}

void start_level_from_template(uint8_t* rdram, int slot, int scene) {
    request_level_warp(scene);
    if (save_edit_image().write_template_slot(slot)) write_save_slot(slot, -1, -1, -1, -1);
    if (rdram != nullptr) dirura::mem_w8(rdram, sym::title::title_menu_cursor, 1);
    set_inject_accept(true);
}

uint32_t request_scene_transition(uint8_t* rdram, const MipsContext* ctx, uint32_t kind, uint32_t scene,
                                  uint32_t fade_in, uint32_t fade_out) {
    if (rdram == nullptr || ctx == nullptr) return 0;
    // The fifth argument, a byte, is 0.
    return call_game_body_on_copy(sym::func_8012FE50_1028620, rdram, ctx, {kind, scene, fade_in, fade_out}, 0);
}

void reset_save_edit_menus_for_tests() {
    med::g_editor = med::EditorState{};
    med::g_pending_warp.store(-1);
}

}  // namespace qv
