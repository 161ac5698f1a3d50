// Linking a loaded mod's code to the game and to the other mods: its
// references into the game, its imports (from the game "*", from itself ".",
// from another mod, or a fatal stand-in for an absent optional dependency),
// its event callbacks and hooks, its section addresses, and its replacements
// of game functions, which become redirects (dirura/mods/redirects.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

#include "dirura/context.h"
#include "dirura/mods/code.h"
#include "dirura/mods/context.h"
#include "dirura/mods/errors.h"
#include "dirura/mods/loading.h"
#include "dirura/mods/lookups.h"

namespace dirura::mods {

// The first failure returns at once; what was bound before it stays until
// unload_mods.
CodeModLoadingError link_mod_code(ModContext& context, ModRecord& record, size_t mod_index,
                                  const std::unordered_map<dirura::GuestFn*, BasePatchRef>& base_patched_functions,
                                  std::string& error_parameter);

// The mod's export of that name: one of its own functions, else a function
// of its native library. False when it has none.
bool find_mod_export(ModRecord& record, const std::string& name, FunctionHandle& out);

// Where linking registers a mod's event callbacks (the events' owner sets
// it at start-up); callbacks are dropped while none is set.
using EventCallbackRegistrar = std::function<void(size_t event_index, size_t mod_index, FunctionHandle handle)>;
void set_event_callback_registrar(EventCallbackRegistrar registrar);

// The id of the mod whose replacement redirects host, or empty.
std::string replacing_mod(dirura::GuestFn* host);

// Fills the hook-slot, linking, regeneration and restore steps of a load.
void add_hook_and_link_steps(ModLoadSteps& steps);
// The same on the steps in force (called once at start-up).
void install_hook_and_link_steps();

}  // namespace dirura::mods
