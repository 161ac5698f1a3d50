// Loading the enabled mods of a game at game start, and the dependency and
// version checks that guard it.
//
// load_mods runs once per game start on the Game Start Thread, under the
// runtime's mods_mutex(). It chooses the mods that take part, checks them,
// applies a ROM-patch mod's "patch.bps", places every code mod's sections in
// guest memory from the load address up, and then hands over to the steps
// other parts of mod support provide (code handles, linking, hook slots,
// event callbacks) through ModLoadSteps. Any failure undoes the load and is
// reported as a list of ModLoadError; an empty list means every taking-part
// mod is live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "dirura/context.h"
#include "dirura/mods/context.h"
#include "dirura/mods/errors.h"
#include "dirura/mods/lookups.h"
#include "dirura/pi.h"

struct GameRegistration;

namespace dirura::mods {

// ---- Versions and dependencies ----

// Lower when, at the first of major, minor, patch that differs, its field is
// smaller (fields compared as signed 32-bit numbers; suffixes take no part).
bool version_lower(const VersionRecord& a, const VersionRecord& b);

struct DependencyFailure {
    ModLoadingError code = ModLoadingError::Good;
    std::string parameter;
};

// Every required dependency of the mod must be in loaded_mods_by_id with a
// version no lower than the one it asks for. Clears out first; one failure
// per unmet dependency, in manifest order. Clears toggles_while_running of a
// mod with dependencies and of each required dependency it finds.
void check_dependencies(ModContext& context, ModRecord& record, std::vector<DependencyFailure>& out);

// Reached through an import trampoline when mod code calls a function of an
// optional dependency that is not loaded. argument: import index << 32 | mod
// index. Reports "Fatal error in mod ..." and ends the process with status 1.
[[noreturn]] void unmet_dependency_handler(uint8_t* rdram, MipsContext* ctx, uint64_t argument);
// The message it reports (for a mod's display name, import and dependency).
std::string unmet_dependency_message(const std::string& display_name, const std::string& function_name,
                                     const std::string& dependency_id);

// ---- Loading ----

// The per-mod preparation: clears section_load_addresses; refuses a mod that
// needs a newer project (parameter: the minimum version); otherwise runs the
// on_enabled handlers of its content types in order.
ModLoadingError load_mod(ModContext& context, ModRecord& record, const VersionRecord& project_version,
                         std::string& parameter);

// A hooked game function whose body must be regenerated with its hook slot.
struct HookToRegenerate {
    uint32_t section_rom = 0;
    uint32_t function_vram = 0;
    bool at_return = false;
    size_t slot = 0;
};

using BasePatchedMap = std::unordered_map<dirura::GuestFn*, BasePatchRef>;

// The steps of a load that other parts of mod support carry out. An empty
// function is skipped (its step then does nothing and fails nothing).
struct ModLoadSteps {
    std::function<void(ModContext&, size_t num_events)> resize_event_callbacks;
    std::function<void(ModContext&, size_t num_slots)> setup_hook_slots;
    // Creates the mod's code handle.
    std::function<CodeModLoadingError(ModContext&, uint8_t* rdram, size_t mod_index, uint32_t base_event_index,
                                      std::string& parameter)>
        load_mod_code;
    std::function<CodeModLoadingError(ModContext&, size_t mod_index, const BasePatchedMap&, std::string& parameter)>
        link_mod_code;
    std::function<void(ModContext&, size_t slot, bool at_return)> set_hook_slot_at_return;
    std::function<std::vector<ModLoadError>(ModContext&, const std::vector<HookToRegenerate>&,
                                            const std::map<uint32_t, size_t>& sections_by_rom, const BasePatchedMap&,
                                            dirura::RomView code_image)>
        regenerate_hooked_functions;
    std::function<void(ModContext&)> sort_event_callbacks;
    std::function<void(ModContext&)> sort_hook_callbacks;
    // Undo: empty the event and hook slot tables; put back a replaced
    // function's saved entry bytes.
    std::function<void(ModContext&)> clear_event_callbacks;
    std::function<void(ModContext&)> clear_hook_slots;
    std::function<void(void* host_function, const std::vector<uint8_t>& saved_bytes)> restore_patched_function;
};

// Replaces the steps (the mod code, hook and event parts register theirs at
// start-up, before any game starts).
void set_mod_load_steps(ModLoadSteps steps);
ModLoadSteps& mod_load_steps();

// What load_mods reads of the runtime; the defaults are the runtime's own.
struct ModLoadEnvironment {
    VersionRecord project_version;
    size_t base_event_count = 0;
    // The cartridge image and where a patched one goes.
    std::function<dirura::RomView()> get_rom;
    std::function<void(std::vector<uint8_t>)> set_rom_contents;
    const std::map<uint32_t, size_t>* sections_by_rom = nullptr;
    BasePatchedMap base_patched_functions;
};
ModLoadEnvironment runtime_mod_load_environment();

// Loads the enabled mods of the game (see above). bytes_used receives the
// guest memory their sections took. A ROM patch is applied to a copy of the
// image, which replaces the cartridge image only when the whole load
// succeeded.
std::vector<ModLoadError> load_mods(ModContext& context, const GameRegistration& game, const std::string& game_mode,
                                    uint8_t* rdram, uint32_t load_address, uint32_t& bytes_used);
std::vector<ModLoadError> load_mods(ModContext& context, const GameRegistration& game, const std::string& game_mode,
                                    uint8_t* rdram, uint32_t load_address, uint32_t& bytes_used,
                                    const ModLoadEnvironment& environment);

// Undoes a load: restores replaced functions, empties the load's tables and
// sets active_game to -1. Per-mod data stays until the next load.
void unload_mods(ModContext& context, size_t base_event_count = 0);

}  // namespace dirura::mods
