// Hook slots and the redirection of game functions.
//
// A hook runs mod functions when a game function is entered or returns. Every
// distinct hooked point (HookTarget) is one slot shared by all mods hooking it;
// run_hook calls the slot's callbacks in mod order (entry) or reverse mod
// order (return), each from the registers of the hooked point.
//
// Hooked game functions are not compiled again: each is redirected
// (dirura/mods/redirects.h) to a wrapper that runs its entry slot, then the
// function (or the mod's replacement of it), then its return slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "dirura/context.h"
#include "dirura/lookup.h"
#include "dirura/mods/context.h"
#include "dirura/mods/errors.h"
#include "dirura/mods/lookups.h"
#include "dirura/mods/redirects.h"

namespace dirura::mods {

// ---- Hook slots (mod_hooks.cpp) ---------------------------------------------

struct HookCallback {
    uint64_t mod_index = 0;
    dirura::GuestFn* function = nullptr;
};

struct HookSlot {
    std::vector<HookCallback> callbacks;
    bool at_return = false;
};

// Runs the slot's callbacks; every callback starts from the context as it was
// when the slot was entered and its register changes are discarded (guest
// memory changes stay). A slot number out of range ends the process.
void run_hook(uint8_t* rdram, MipsContext* ctx, uint64_t slot);
void setup_hook_slots(size_t count);
void clear_hook_slots();
void set_hook_slot_at_return(size_t slot, bool at_return);
void add_hook_callback(size_t slot, uint64_t mod_index, dirura::GuestFn* function);
size_t get_hook_slot_count();
// Entry slots in ascending mod order position, return slots descending.
void sort_hook_callbacks(const ModContext& context);
// Copy of a slot (tests and diagnostics).
HookSlot get_hook_slot(size_t slot);
// Registers the "dirurahook_get_return_*" exports.
void register_hook_return_exports();
// Depth of this thread's stack of hooked calls in progress.
size_t hook_return_depth();

// ---- Hooked-function regeneration (redirects.cpp) -----------------------------

struct PendingHook {
    HookTarget target;
    uint64_t slot = 0;
};

struct RegenerationSection {
    uint32_t rom = 0;
    uint32_t ram = 0;
    uint16_t section_index = 0;
    uint64_t first_function = 0;
    uint64_t first_relocation = 0;
    bool relocatable = false;
};

struct RegenerationFunction {
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct RegenerationRelocation {
    uint32_t offset = 0;
    uint32_t target_section = 0;
    uint32_t target_offset = 0;
    uint32_t type = 0;
};

struct PatchedHook {
    BasePatchRef patch;
    PendingHook hook;
};

struct RegenerationPlan {
    std::vector<RegenerationSection> sections;
    std::vector<RegenerationFunction> functions;
    std::vector<RegenerationRelocation> relocations;
    std::vector<dirura::GuestFn*> host_entries;
    std::unordered_map<size_t, size_t> entry_hooks;   // plan function -> slot
    std::unordered_map<size_t, size_t> return_hooks;  // plan function -> slot
    std::vector<PatchedHook> patched_hooks;
};

// hooks sorted by section cartridge address, then guest address.
std::vector<ModLoadError> plan_hook_regeneration(
    const std::vector<PendingHook>& hooks, const std::map<uint32_t, size_t>& sections_by_rom,
    const std::unordered_map<dirura::GuestFn*, BasePatchRef>& base_patched_functions, RegenerationPlan& plan);
std::vector<ModLoadError> plan_patch_hook_regeneration(const std::vector<PendingHook>& hooks,
                                                       const std::map<uint32_t, size_t>& patch_sections_by_rom,
                                                       RegenerationPlan& plan);
// Puts a hook wrapper on every planned function.
bool apply_regeneration(const RegenerationPlan& plan);
// Plans the hooks over the game's sections and wraps the hooked functions;
// hooks on functions the project's patches replaced are planned over the patch
// sections and wrap the patch functions. Nothing is redirected when planning
// fails.
std::vector<ModLoadError> regenerate_hooked_functions(
    ModContext& context, const std::vector<PendingHook>& hooks, const std::map<uint32_t, size_t>& sections_by_rom,
    const std::unordered_map<dirura::GuestFn*, BasePatchRef>& base_patched_functions);

}  // namespace dirura::mods
