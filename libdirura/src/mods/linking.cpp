// Linking mod code: imports, callbacks, hooks, section addresses and
// replacements of game functions.
#include "dirura/mods/linking.h"

#include <cstdio>
#include <mutex>

#include "dirura/mods/hooks.h"
#include "dirura/mods/redirects.h"
#include "dirura/mods/symbols.h"

namespace dirura::mods {

namespace {

// Linking's own state: it lives from a load until the load is undone.
struct LinkState {
    EventCallbackRegistrar register_event_callback;
    std::unordered_map<dirura::GuestFn*, std::string> replaced_by;  // host function -> mod id
    std::vector<dirura::GuestFn*> trampolines;                      // bound calls made for imports
};

LinkState& link_state() {
    static LinkState state;
    return state;
}

std::string location_text(uint32_t rom, uint32_t vram) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "section: 0x%x func: 0x%08x", rom, vram);
    return buf;
}

// A trampoline that calls fn with value as its third argument; null when the
// pool of bound calls is exhausted.
dirura::GuestFn* make_trampoline(ModContext& context, size_t mod_index, size_t import_index,
                                 void (*fn)(uint8_t*, MipsContext*, uint64_t), uint64_t value) {
    dirura::GuestFn* entry = make_bound_call(fn, value);
    if (!entry) return nullptr;
    link_state().trampolines.push_back(entry);
    auto record = std::make_unique<ImportTrampoline>();
    record->mod_index = mod_index;
    record->import_index = import_index;
    record->target = entry;
    context.import_trampolines.push_back(std::move(record));
    return entry;
}

void release_link_state() {
    auto& s = link_state();
    for (dirura::GuestFn* t : s.trampolines) release_bound_call(t);
    s.trampolines.clear();
    s.replaced_by.clear();
}

}  // namespace

void set_event_callback_registrar(EventCallbackRegistrar registrar) {
    link_state().register_event_callback = std::move(registrar);
}

std::string replacing_mod(dirura::GuestFn* host) {
    const auto& m = link_state().replaced_by;
    auto it = m.find(host);
    return it == m.end() ? std::string() : it->second;
}

bool find_mod_export(ModRecord& record, const std::string& name, FunctionHandle& out) {
    if (auto it = record.exports_by_name.find(name); it != record.exports_by_name.end()) {
        ModCodeOps* ops = code_ops(record.code_handle.get());
        if (!ops) return false;
        out = ops->get_function_handle(it->second);
        return out.func != nullptr;
    }
    if (auto it = record.native_exports_by_name.find(name); it != record.native_exports_by_name.end()) {
        out = FunctionHandle{it->second, 0};
        return out.func != nullptr;
    }
    return false;
}

CodeModLoadingError link_mod_code(ModContext& context, ModRecord& record, size_t mod_index,
                                  const std::unordered_map<dirura::GuestFn*, BasePatchRef>& base_patched_functions,
                                  std::string& error_parameter) {
    ModCodeOps* ops = code_ops(record.code_handle.get());
    if (!ops) {
        error_parameter = "No code handle";
        return CodeModLoadingError::InternalError;
    }
    const ModSymbols& syms = mod_symbols(context, mod_index);

    // 1. References into the game.
    if (CodeModLoadingError r = ops->populate_reference_symbols(syms, error_parameter);
        r != CodeModLoadingError::Good) {
        return r;
    }

    // 2. Dependency ids by number.
    const std::vector<std::string>& dependency_ids = syms.dependencies;
    auto dependency_id = [&](size_t n) -> std::string {
        return n < dependency_ids.size() ? dependency_ids[n] : std::string();
    };

    // 3. Imports.
    for (size_t n = 0; n < syms.imports.size(); n++) {
        const ModSymbolImport& import = syms.imports[n];
        const std::string dep = dependency_id(import.dependency_index);
        FunctionHandle handle{};
        bool found = false;
        if (dep == "*") {
            if (dirura::GuestFn* fn = find_base_export(import.name)) {
                handle.func = fn;
                found = true;
            } else if (ModExportWithModFn with_mod = find_base_export_with_mod(import.name)) {
                handle.func = make_trampoline(context, mod_index, n, with_mod, mod_index);
                if (!handle.func) {
                    error_parameter = "Out of import trampolines";
                    return CodeModLoadingError::InternalError;
                }
                found = true;
            }
        } else if (dep == ".") {
            found = find_mod_export(record, import.name, handle);
        } else if (auto it = context.loaded_mods_by_id.find(dep); it != context.loaded_mods_by_id.end()) {
            found = it->second < context.opened_mods.size() &&
                    find_mod_export(context.opened_mods[it->second], import.name, handle);
        } else if (record.manifest.dependencies_by_id.contains(dep)) {
            handle.func =
                make_trampoline(context, mod_index, n, unmet_dependency_handler, (uint64_t{n} << 32) | mod_index);
            if (!handle.func) {
                error_parameter = "Out of import trampolines";
                return CodeModLoadingError::InternalError;
            }
            found = true;
        } else {
            error_parameter = "Failed to find import dependency while loading code: " + dep;
            return CodeModLoadingError::InternalError;
        }
        if (!found) {
            error_parameter = dep + ":" + import.name;
            return CodeModLoadingError::ImportedFunctionNotFound;
        }
        ops->set_imported_function(n, handle);
    }

    // 4. Event callbacks.
    for (const ModSymbolCallback& callback : syms.callbacks) {
        const FunctionHandle handle = ops->get_function_handle(callback.function_index);
        if (callback.dependency_event_index >= syms.dependency_events.size()) {
            error_parameter = "Failed to find callback dependency while loading code: ";
            return CodeModLoadingError::InternalError;
        }
        const ModSymbolDependencyEvent& event = syms.dependency_events[callback.dependency_event_index];
        const std::string dep = dependency_id(event.dependency_index);
        uint64_t event_index = UINT64_MAX;
        auto mod_event = [&](ModRecord& owner) {
            ModCodeOps* owner_ops = code_ops(owner.code_handle.get());
            auto it = owner.events_by_name.find(event.name);
            if (owner_ops && it != owner.events_by_name.end()) {
                event_index = it->second + owner_ops->get_base_event_index();
            }
        };
        if (dep == "*") {
            event_index = find_base_event(event.name);
        } else if (dep == ".") {
            mod_event(record);
        } else if (auto it = context.loaded_mods_by_id.find(dep); it != context.loaded_mods_by_id.end()) {
            if (it->second < context.opened_mods.size()) mod_event(context.opened_mods[it->second]);
        } else if (auto d = record.manifest.dependencies_by_id.find(dep);
                   d != record.manifest.dependencies_by_id.end() && d->second < record.manifest.dependencies.size() &&
                   record.manifest.dependencies[d->second].optional) {
            continue;  // an optional dependency that is absent: the callback is
                       // dropped
        } else {
            error_parameter = "Failed to find callback dependency while loading code: " + dep;
            return CodeModLoadingError::InternalError;
        }
        if (event_index == UINT64_MAX) {
            error_parameter = dep + ":" + event.name;
            return CodeModLoadingError::CallbackEventNotFound;
        }
        if (auto& registrar = link_state().register_event_callback) {
            registrar(static_cast<size_t>(event_index), mod_index, handle);
        }
    }

    // 5. Hooks.
    for (const ModSymbolHook& hook : syms.hooks) {
        const HookTarget target{hook.original_section_rom, hook.original_vram, (hook.flags & 1u) != 0};
        auto it = context.hook_slots.find(target);
        const FunctionHandle handle = ops->get_function_handle(hook.function_index);
        if (it == context.hook_slots.end() || !handle.func) {
            error_parameter = "Failed to register hook";
            return CodeModLoadingError::InternalError;
        }
        add_hook_callback(it->second, mod_index, handle.func);
    }

    // 6. Section addresses.
    for (size_t i = 0; i < record.section_load_addresses.size(); i++) {
        ops->set_local_section_address(i, static_cast<int32_t>(record.section_load_addresses[i]));
    }

    // 7. Replacements: the game function's host body is redirected to the
    // mod's function; the saved entry bytes stay empty (nothing is written).
    for (const ModSymbolReplacement& replacement : syms.replacements) {
        dirura::GuestFn* target =
            get_function_by_section_rom(replacement.original_section_rom, replacement.original_vram);
        if (!target) {
            error_parameter = location_text(replacement.original_section_rom, replacement.original_vram);
            return CodeModLoadingError::ReplacedFunctionMissing;
        }
        if ((replacement.flags & 1u) == 0 && base_patched_functions.contains(target)) {
            error_parameter = location_text(replacement.original_section_rom, replacement.original_vram);
            return CodeModLoadingError::ReplacesBasePatchedFunction;
        }
        if (host_function_shared(target)) {
            error_parameter = location_text(replacement.original_section_rom, replacement.original_vram);
            return CodeModLoadingError::FunctionNotHookable;
        }
        void* key = reinterpret_cast<void*>(target);
        if (context.patched_functions.contains(key)) {
            error_parameter = replacing_mod(target);
            return CodeModLoadingError::ConflictsWithOtherMod;
        }
        const FunctionHandle handle = ops->get_function_handle(replacement.function_index);
        if (!handle.func) {
            error_parameter = location_text(replacement.original_section_rom, replacement.original_vram);
            return CodeModLoadingError::ReplacementFunctionNotFound;
        }
        context.patched_functions[key] = {};
        link_state().replaced_by[target] = record.manifest.mod_id;
        set_function_redirect(target, handle.func);
    }
    return CodeModLoadingError::Good;
}

void add_hook_and_link_steps(ModLoadSteps& steps) {
    steps.setup_hook_slots = [](ModContext&, size_t count) { setup_hook_slots(count); };
    steps.link_mod_code = [](ModContext& context, size_t mod_index, const BasePatchedMap& base_patched,
                             std::string& parameter) {
        if (mod_index >= context.opened_mods.size()) {
            parameter = "No such mod";
            return CodeModLoadingError::InternalError;
        }
        return link_mod_code(context, context.opened_mods[mod_index], mod_index, base_patched, parameter);
    };
    steps.set_hook_slot_at_return = [](ModContext&, size_t slot, bool at_return) {
        set_hook_slot_at_return(slot, at_return);
    };
    steps.regenerate_hooked_functions = [](ModContext& context, const std::vector<HookToRegenerate>& hooks,
                                           const std::map<uint32_t, size_t>& sections_by_rom,
                                           const BasePatchedMap& base_patched, dirura::RomView) {
        std::vector<PendingHook> pending;
        pending.reserve(hooks.size());
        for (const HookToRegenerate& h : hooks) {
            pending.push_back({{h.section_rom, h.function_vram, h.at_return}, h.slot});
        }
        return regenerate_hooked_functions(context, pending, sections_by_rom, base_patched);
    };
    steps.sort_hook_callbacks = [](ModContext& context) { sort_hook_callbacks(context); };
    // Undoing a load: the hook wrappers and import trampolines go with the slots.
    steps.clear_hook_slots = [](ModContext&) {
        clear_hook_slots();
        clear_function_redirects();
        release_link_state();
    };
    steps.restore_patched_function = [](void* host, const std::vector<uint8_t>&) {
        auto* fn = reinterpret_cast<dirura::GuestFn*>(host);
        remove_function_redirect(fn);
        link_state().replaced_by.erase(fn);
    };
}

void install_hook_and_link_steps() {
    ModLoadSteps steps = mod_load_steps();
    add_hook_and_link_steps(steps);
    set_mod_load_steps(std::move(steps));
}

}  // namespace dirura::mods
