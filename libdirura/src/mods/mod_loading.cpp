// Loading the enabled mods of a game at game start, and undoing a load.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

#include "dirura/game.h"
#include "dirura/mods.h"
#include "dirura/mods/bps.h"
#include "dirura/mods/loading.h"
#include "dirura/mods/symbols.h"
#include "dirura/runtime_version.h"

namespace dirura::mods {

namespace {

// The code part of a failure text: the result's text, then ":" and the
// parameter when there is one.
std::string code_failure_text(CodeModLoadingError error, const std::string& parameter) {
    std::string text = code_mod_loading_error_text(error);
    if (!parameter.empty()) text += ":" + parameter;
    return text;
}

std::vector<ModLoadError> fail(ModContext& context, std::vector<ModLoadError> failures, size_t base_event_count) {
    unload_mods(context, base_event_count);
    return failures;
}

}  // namespace

ModLoadSteps& mod_load_steps() {
    static ModLoadSteps steps;
    return steps;
}

void set_mod_load_steps(ModLoadSteps steps) { mod_load_steps() = std::move(steps); }

ModLoadEnvironment runtime_mod_load_environment() {
    ModLoadEnvironment environment;
    environment.project_version = dirura::get_project_version();
    environment.base_event_count = get_base_event_count();
    environment.get_rom = [] { return dirura::get_rom(); };
    environment.set_rom_contents = [](std::vector<uint8_t> bytes) { dirura::set_rom_contents(std::move(bytes)); };
    environment.sections_by_rom = &get_sections_by_rom();
    environment.base_patched_functions = collect_base_patched_functions();
    return environment;
}

ModLoadingError load_mod(ModContext& context, ModRecord& record, const VersionRecord& project_version,
                         std::string& parameter) {
    record.section_load_addresses.clear();
    if (version_lower(project_version, record.manifest.minimum_dirura_version)) {
        const VersionRecord& minimum = record.manifest.minimum_dirura_version;
        parameter = to_string(minimum);
        return ModLoadingError::NewerProjectVersionRequired;
    }
    // Copy: a handler may add to the context's tables.
    const std::vector<size_t> types = record.content_types;
    for (size_t type : types) {
        if (type >= context.content_types.size()) continue;
        ModContentHandler handler = context.content_types[type].on_enabled;
        if (handler) handler(context, record);
    }
    return ModLoadingError::Good;
}

void unload_mods(ModContext& context, size_t base_event_count) {
    ModLoadSteps& steps = mod_load_steps();
    for (const auto& [function, saved] : context.patched_functions) {
        if (steps.restore_patched_function) steps.restore_patched_function(function, saved);
    }
    context.patched_functions.clear();
    context.loaded_mods_by_id.clear();
    context.hook_slots.clear();
    context.processed_hook_slots.clear();
    context.import_trampolines.clear();
    if (steps.clear_event_callbacks) steps.clear_event_callbacks(context);
    if (steps.clear_hook_slots) steps.clear_hook_slots(context);
    context.num_events = base_event_count;
    context.active_game = -1;
}

std::vector<ModLoadError> load_mods(ModContext& context, const GameRegistration& game, const std::string& game_mode,
                                    uint8_t* rdram, uint32_t load_address, uint32_t& bytes_used) {
    return load_mods(context, game, game_mode, rdram, load_address, bytes_used, runtime_mod_load_environment());
}

std::vector<ModLoadError> load_mods(ModContext& context, const GameRegistration& game, const std::string& game_mode,
                                    uint8_t* rdram, uint32_t load_address, uint32_t& bytes_used,
                                    const ModLoadEnvironment& env) {
    ModLoadSteps& steps = mod_load_steps();
    const size_t base_events = env.base_event_count;
    static const std::map<uint32_t, size_t> kNoSections;
    const std::map<uint32_t, size_t>& sections_by_rom = env.sections_by_rom ? *env.sections_by_rom : kNoSections;

    // 1.
    bytes_used = 0;
    context.num_events = base_events;
    context.loaded_code_mods.clear();

    // 2. The game's code as the hook regeneration reads it. A game with
    // compressed code registers no routine that returns its decompressed
    // image here, so its view stays empty (and its mods cannot hook).
    dirura::RomView code_image{nullptr, 0};
    const dirura::RomView rom = env.get_rom ? env.get_rom() : dirura::RomView{nullptr, 0};
    if (!game.call_decompress) code_image = rom;

    // 4.
    auto game_entry = context.mod_game_ids.find(game.mod_game_id);
    if (game_entry == context.mod_game_ids.end()) {
        return {{game.mod_game_id, ModLoadingError::InvalidGame, ""}};
    }
    // 5.
    if (!context.patched_functions.empty()) {
        std::printf("Mods already loaded!\n");
        return {};
    }
    const size_t game_index = game_entry->second;

    // 7. Choose and prepare the mods.
    std::vector<ModLoadError> failures;
    std::vector<size_t> taking_part;
    for (size_t i = 0; i < context.opened_mods.size(); i++) {
        ModRecord& mod = context.opened_mods[i];
        const std::string& id = mod.manifest.mod_id;
        if (std::find(mod.game_indices.begin(), mod.game_indices.end(), game_index) == mod.game_indices.end()) {
            continue;
        }
        if (!context.enabled_mods.contains(id) && !context.auto_enabled_mods.contains(id)) continue;
        if (mod.manifest.custom_gamemode && id != game_mode) continue;
        taking_part.push_back(i);
        context.loaded_mods_by_id.emplace(id, i);
        std::printf("Loading mod %s\n", id.c_str());
        std::string parameter;
        const ModLoadingError result = load_mod(context, mod, env.project_version, parameter);
        if (result != ModLoadingError::Good) failures.push_back({id, result, parameter});
    }
    if (!failures.empty()) return fail(context, std::move(failures), base_events);

    // 8. At most one ROM-patch mod.
    std::optional<size_t> patch_mod;
    for (size_t i : taking_part) {
        const ModRecord& mod = context.opened_mods[i];
        const auto& types = mod.content_types;
        if (std::find(types.begin(), types.end(), context.rom_patch_content_type_id) == types.end()) continue;
        if (!patch_mod) {
            patch_mod = i;
        } else {
            failures.push_back({mod.manifest.mod_id, ModLoadingError::RomPatchConflict,
                                "conflicts with " + context.opened_mods[*patch_mod].manifest.display_name});
        }
    }
    if (!failures.empty()) return fail(context, std::move(failures), base_events);

    // 9. The patched image is built beside the cartridge image and replaces
    // it only once the whole load has succeeded.
    std::optional<std::vector<uint8_t>> patched_rom;
    if (patch_mod) {
        ModRecord& mod = context.opened_mods[*patch_mod];
        bool exists = false;
        std::vector<uint8_t> patch;
        if (mod.manifest.file_handle) patch = mod.manifest.file_handle->read_file("patch.bps", exists);
        if (!exists) {
            return fail(context, {{mod.manifest.mod_id, ModLoadingError::InvalidRomPatch, "Internal error"}},
                        base_events);
        }
        std::vector<uint8_t> output;
        if (apply_bps_patch(rom.data, rom.size, patch.data(), patch.size(), output) != BpsResult::Success) {
            return fail(context, {{mod.manifest.mod_id, ModLoadingError::InvalidRomPatch, ""}}, base_events);
        }
        patched_rom = std::move(output);
    }

    // 10. Dependencies.
    for (size_t i : taking_part) {
        ModRecord& mod = context.opened_mods[i];
        std::vector<DependencyFailure> found;
        check_dependencies(context, mod, found);
        for (auto& f : found) failures.push_back({mod.manifest.mod_id, f.code, std::move(f.parameter)});
    }
    if (!failures.empty()) return fail(context, std::move(failures), base_events);

    // 11. Symbol files and binaries.
    std::vector<uint32_t> base_event_index(context.opened_mods.size(), 0);
    uint32_t address = load_address;
    for (size_t i : context.loaded_code_mods) {
        ModRecord& mod = context.opened_mods[i];
        const size_t events_before = context.num_events;
        uint32_t used = 0;
        std::string unused_parameter;
        const CodeModLoadingError result = load_mod_symbols_and_binary(context, rdram, sections_by_rom, i, address,
                                                                       code_image.size != 0, used, unused_parameter);
        if (result != CodeModLoadingError::Good) {
            failures.push_back(
                {mod.manifest.mod_id, ModLoadingError::CodeLoadFailed, code_mod_loading_error_text(result)});
            continue;
        }
        address += used;
        bytes_used += used;
        base_event_index[i] = static_cast<uint32_t>(events_before);
    }
    if (!failures.empty()) return fail(context, std::move(failures), base_events);

    // 12.
    if (steps.resize_event_callbacks) steps.resize_event_callbacks(context, context.num_events);
    if (steps.setup_hook_slots) steps.setup_hook_slots(context, context.hook_slots.size());
    context.processed_hook_slots.assign(context.hook_slots.size(), false);

    // 13. Code handles: every mod is visited even after a failure.
    for (size_t i : context.loaded_code_mods) {
        if (!steps.load_mod_code) break;
        std::string parameter;
        const CodeModLoadingError result = steps.load_mod_code(context, rdram, i, base_event_index[i], parameter);
        if (result != CodeModLoadingError::Good) {
            failures.push_back({context.opened_mods[i].manifest.mod_id, ModLoadingError::CodeLoadFailed,
                                code_failure_text(result, parameter)});
        }
    }
    if (!failures.empty()) return fail(context, std::move(failures), base_events);

    // 14. Linking.
    for (size_t i : context.loaded_code_mods) {
        if (!steps.link_mod_code) break;
        std::string parameter;
        const CodeModLoadingError result = steps.link_mod_code(context, i, env.base_patched_functions, parameter);
        if (result != CodeModLoadingError::Good) {
            failures.push_back({context.opened_mods[i].manifest.mod_id, ModLoadingError::CodeLoadFailed,
                                code_failure_text(result, parameter)});
        }
    }
    if (!failures.empty()) return fail(context, std::move(failures), base_events);

    // 15. Hooked functions that linking left to be regenerated.
    std::vector<HookToRegenerate> left;
    for (const auto& [target, slot] : context.hook_slots) {
        if (slot >= context.processed_hook_slots.size() || !context.processed_hook_slots[slot]) {
            left.push_back({target.section_rom, target.function_vram, target.at_return, slot});
        }
        if (steps.set_hook_slot_at_return) steps.set_hook_slot_at_return(context, slot, target.at_return);
    }
    if (!left.empty()) {
        std::sort(left.begin(), left.end(), [](const HookToRegenerate& a, const HookToRegenerate& b) {
            return std::tie(a.section_rom, a.function_vram) < std::tie(b.section_rom, b.function_vram);
        });
        if (steps.regenerate_hooked_functions) {
            failures = steps.regenerate_hooked_functions(context, left, sections_by_rom, env.base_patched_functions,
                                                         code_image);
            if (!failures.empty()) return fail(context, std::move(failures), base_events);
        }
    }

    // 16.
    if (steps.sort_event_callbacks) steps.sort_event_callbacks(context);
    if (steps.sort_hook_callbacks) steps.sort_hook_callbacks(context);
    context.active_game = static_cast<int64_t>(game_index);
    if (patched_rom && env.set_rom_contents) env.set_rom_contents(std::move(*patched_rom));
    return {};
}

}  // namespace dirura::mods
