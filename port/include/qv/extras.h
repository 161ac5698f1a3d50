// The save editor's menus and the level select (screens 12 to 18 of the port
// menu), and the gameplay extras: hooks on a handful of game functions that
// give the Ostrel mode, infinite power and stamina, the battle advantage, the
// debug level jumps of the point cycle and the vibration setting their effect.
//
// Everything runs on the game thread that runs the title hooks, the menu
// driver or the hooked game function; only the pending level warp is an
// atomic, since it is requested from the menu and taken by a gameplay hook.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dirura/context.h"
#include "qv/menu.h"
#include "qv/save_edit.h"

namespace qv {

// ---------------------------------------------------------------------------
// Areas and scenes (menu_edit/area_tables.cpp)

// The pairs (area_list) and their scene numbers (scene_of_pair) are the
// save editor's area table (qv/save_edit.h).
inline constexpr int kWarpEntryCount = 9;

// The first pair with that scene number; 0 when none.
int area_index_of_scene(int scene);
// The scene number of pair i; 0 out of range.
int scene_of_area_index(int i);
// "1-1", "1-2", ... for the 29 pairs.
const std::vector<std::string>& area_labels();
// The level select's entries "1-0" .. "9-0" and their scene indices
// ("7-0" starts at 75); 0 for an entry above 8.
const std::vector<std::string>& warp_area_labels();
int warp_scene_index(int i);

// ---------------------------------------------------------------------------
// The pending level warp (menu_edit/save_edit_menus.cpp)

// A level select that has to wait until a game is started: the scene index
// (16 bits) is kept until the player template loads. -1 means none.
void request_level_warp(int scene);
// The pending scene index, leaving none; -1 when none is pending.
int take_level_warp();

// ---------------------------------------------------------------------------
// Save-edit menus (menu_edit/save_edit_menus.cpp)

// Item codes of screens 12 to 18.
namespace edit_code {
inline constexpr uint32_t kLoad = 21;           // CARGAR
inline constexpr uint32_t kProgress = 22;       // PROGRESS
inline constexpr uint32_t kAbilityMode = 25;    // ABILITIES: RESET / TODO SÍ / TODO NO
inline constexpr uint32_t kStateGroup = 27;     // TIPO
inline constexpr uint32_t kPartLevel = 28;      // one part's level
inline constexpr uint32_t kAllParts = 29;       // TODOS of STATE
inline constexpr uint32_t kItemCount = 33;      // one item's count
inline constexpr uint32_t kAttribute = 37;      // one attribute's level
inline constexpr uint32_t kAllAttributes = 38;  // TODOS of ATRIBUTOS
inline constexpr uint32_t kSave = 39;           // SAVE
inline constexpr uint32_t kDelete = 40;         // ELIMINAR
inline constexpr uint32_t kRestore = 41;        // RESTAURAR
inline constexpr uint32_t kGoToArea = 51;       // AREA of GO TO AREA
}  // namespace edit_code

// The editor's state; each setter puts a value out of range back to its
// default.
int edit_slot();  // 0..73, the slot the screens show and edit
void set_edit_slot(int slot);
int save_target();  // 0 NEW GAME, n the slot n - 1 (0..74)
void set_save_target(int target);
int delete_choice();  // slot + 1 (1..74)
void set_delete_choice(int choice);
int state_group();  // 0 OFFENSIVE, 1 DEFENSIVE
void set_state_group(int group);
int abilities_mode();  // 0 RESET, 1 TODO SÍ, 2 TODO NO
void set_abilities_mode(int mode);

// Copies the edited slot's 86 ability flags for RESET; abilities_mode 0.
void snapshot_abilities();

// Loads the save image when needed and fills screens 12, 18, 13, 14, 15 and
// 17 from the edited slot. A screen's cursor stays when it still lies inside
// its items, else it goes to 0. Screens that do not exist yet are skipped.
void refresh_save_edit_screens();

// Applies the effect of a save-edit or level-select item that an operation
// of the menu changed (result 1) or accepted (result 2) on screen
// `screen_id`. The codes 25, 39, 40, 41, 51 and the check items of screen 13
// act on an accept only. rdram and ctx are the title hook's (the level select
// calls the game's scene transition request on a copy of ctx). False when the
// item is none of the save-edit items.
bool apply_save_edit_effect(const MenuItem& item, int screen_id, int result, uint8_t* rdram, MipsContext* ctx);

// The menu driver's form, called after a change or an accept: an accept-only
// choice whose option is the one it showed was accepted, one whose option
// moved was changed; RESTAURAR and the check items are only ever accepted.
bool apply_save_edit_item(const MenuItem& item, int screen_id, uint8_t* rdram, MipsContext* ctx);

// The first slot 0..73 without progress (0 when every slot has some), with
// the image loaded first so that a saved game is never taken for a free slot.
int first_slot_without_progress();

// Starts an area without a loaded game: the scene waits as the pending level
// warp, the template slot is written into `slot` and saved, and the game's
// title menu is sent down its CONTINUE row with one injected A press.
void start_level_from_template(uint8_t* rdram, int slot, int scene);

// The game's scene transition request (kind, scene index, fade-in and
// fade-out style; the fifth byte 0) run on a copy of the caller's context;
// its answer (0 when it refused).
uint32_t request_scene_transition(uint8_t* rdram, const MipsContext* ctx, uint32_t kind, uint32_t scene,
                                  uint32_t fade_in, uint32_t fade_out);
// Kind and styles of the port's level jumps.
inline constexpr uint32_t kWarpTransitionKind = 15;
inline constexpr uint32_t kWarpFadeIn = 1;
inline constexpr uint32_t kWarpFadeOut = 6;

// The editor's state back to its start, the snapshot and the pending warp
// forgotten (tests only).
void reset_save_edit_menus_for_tests();

// ---------------------------------------------------------------------------
// Gameplay extras hooks (extras/extras_hooks.cpp)

namespace extras {
// After the game's per-frame controller read: the save time trace, the point
// cycle's level jump, the infinite gauges, the advantage and the battle watch.
void hook_pad_read_cycle(uint8_t* rdram, MipsContext* ctx);
// The Ostrel mode: no damage to the player's combatant.
void hook_combatant_apply_damage(uint8_t* rdram, MipsContext* ctx);
// The Ostrel mode: pending field damage is hidden from the game.
void hook_field_damage(uint8_t* rdram, MipsContext* ctx);
// The Ostrel mode: item counts never go down.
void hook_item_add_count(uint8_t* rdram, MipsContext* ctx);
// The Ostrel mode: attributes at their maximum after a slot is restored.
void hook_attributes_unpack(uint8_t* rdram, MipsContext* ctx);
// A game has started: the run's flags, the Ostrel maximum, the pending level
// warp and the Code Key of a fresh game.
void hook_player_template_load(uint8_t* rdram, MipsContext* ctx);
// With vibration on, the game does not see the rumble pak's answer.
void hook_accessory_probe(uint8_t* rdram, MipsContext* ctx);
}  // namespace extras

// Hands the seven hooks above to the hook set. Called by the program at
// start, before the game starts.
void install_extras_hooks();

// The cached switches read again and the frame count cleared (tests only).
void reset_extras_for_tests();

}  // namespace qv
