// Mod events: the process-wide table of callbacks by global event number, and
// the trigger that mod code calls. The game's own events come first (none in
// this game), then each loaded code mod's events from its base event index.
//
// The table is written only while mods load or unload, when no guest code
// that could raise an event runs; the trigger reads it without a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dirura/context.h"
#include "dirura/mods/code.h"

namespace dirura::mods {

class ModContext;
struct ModLoadSteps;

struct EventCallbackEntry {
    uint64_t mod_index = 0;  // the registering mod, in ModContext::opened_mods
    FunctionHandle callback;
};

// Makes the table n lists long; lists beyond n go, new lists start empty.
void resize_event_callbacks(size_t n);
// Appends a callback to the event's list. The index must be below the table size.
void register_event_callback(size_t event_index, uint64_t mod_index, FunctionHandle callback);
// Orders every list by the registering mods' places in the user's mod order.
void sort_event_callbacks(const ModContext& context);
// Empties the table.
void clear_event_callbacks();
// The number of events in the table, and the callbacks of one (for reports and tests).
size_t event_callback_table_size();
const std::vector<EventCallbackEntry>& event_callbacks_of(size_t event_index);

// Runs the callbacks of one event in order, each from the register state of
// the trigger; the context is as it was when the call returns. An index
// outside the table ends the process with status 1.
void dirura_trigger_event(uint8_t* rdram, MipsContext* ctx, uint32_t event_index);

// Fills the event members of the load steps (resize, sort, clear).
void add_event_load_steps(ModLoadSteps& steps);
// Adds them to the runtime's load steps and makes register_event_callback the
// linker's registrar of callbacks (at start-up, before a game starts).
void install_event_load_steps();

}  // namespace dirura::mods
