// Mod events: the callbacks of every global event number and the trigger that
// runs them.
#include "dirura/mods/events.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "dirura/mods/context.h"
#include "dirura/mods/linking.h"
#include "dirura/mods/loading.h"
#include "dirura/runtime_services.h"

namespace dirura::mods {

namespace {
// Written only while mods load or unload; read without a lock by triggers.
std::vector<std::vector<EventCallbackEntry>>& event_callbacks() {
    static std::vector<std::vector<EventCallbackEntry>> table;
    return table;
}
}  // namespace

void resize_event_callbacks(size_t n) { event_callbacks().resize(n); }

void register_event_callback(size_t event_index, uint64_t mod_index, FunctionHandle callback) {
    auto& table = event_callbacks();
    if (event_index >= table.size()) {
        std::printf("Event %zu registered, but only %zu events exist!\n", event_index, table.size());
        report_error("Encountered an error with loaded mods: event index out of bounds");
        exit_with_status(1, "register_event_callback", "libdirura/src/mod_events", 30);
    }
    table[event_index].push_back({mod_index, callback});
}

void sort_event_callbacks(const ModContext& context) {
    for (auto& list : event_callbacks()) {
        std::sort(list.begin(), list.end(), [&](const EventCallbackEntry& a, const EventCallbackEntry& b) {
            return context.get_mod_order_position(a.mod_index) < context.get_mod_order_position(b.mod_index);
        });
    }
}

void clear_event_callbacks() { event_callbacks().clear(); }

size_t event_callback_table_size() { return event_callbacks().size(); }

const std::vector<EventCallbackEntry>& event_callbacks_of(size_t event_index) {
    return event_callbacks().at(event_index);
}

void dirura_trigger_event(uint8_t* rdram, MipsContext* ctx, uint32_t event_index) {
    const auto& table = event_callbacks();
    if (event_index >= table.size()) {
        std::printf("Event %u triggered, but only %zu events have been registered!\n", event_index, table.size());
        std::fflush(stdout);
        report_error("Encountered an error with loaded mods: event index out of bounds");
        exit_with_status(1, "dirura_trigger_event", "libdirura/src/mod_events", 30);
    }
    const MipsContext saved = *ctx;
    for (const EventCallbackEntry& entry : table[event_index]) {
        if (!entry.callback.func) throw std::bad_variant_access();
        entry.callback.func(rdram, ctx);
        *ctx = saved;
    }
}

void add_event_load_steps(ModLoadSteps& steps) {
    steps.resize_event_callbacks = [](ModContext&, size_t n) { resize_event_callbacks(n); };
    steps.sort_event_callbacks = [](ModContext& context) { sort_event_callbacks(context); };
    steps.clear_event_callbacks = [](ModContext&) { clear_event_callbacks(); };
}

void install_event_load_steps() {
    ModLoadSteps steps = mod_load_steps();
    add_event_load_steps(steps);
    set_mod_load_steps(std::move(steps));
    // The linker hands each callback a mod declares to the table.
    set_event_callback_registrar([](size_t event_index, size_t mod_index, FunctionHandle handle) {
        register_event_callback(event_index, mod_index, handle);
    });
}

}  // namespace dirura::mods
