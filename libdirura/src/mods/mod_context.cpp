// The mod context's construction, teardown and registry: content and
// container kinds, the games that take mods, and the opened mods.
#include <climits>
#include <cstdint>

#include "dirura/game.h"
#include "dirura/mods.h"
#include "dirura/mods/loading.h"

namespace dirura::mods {

ModContext::ModContext() {
    code_content_type_id = register_content_type({"mod_syms.bin", false, add_loaded_code_mod, nullptr});
    rom_patch_content_type_id = register_content_type({"patch.bps", false, nullptr, nullptr});
    register_container_type("nrm", {}, true);
    // Last: the worker reads the members above.
    config_save_thread = std::make_unique<std::thread>(config_save_worker, std::ref(*this));
}

ModContext::~ModContext() {
    queue_save_item(ModConfigQueueEnd{});
    if (config_save_thread && config_save_thread->joinable()) config_save_thread->join();
    config_save_thread.reset();
}

void ModContext::queue_save_item(ModConfigQueueItem item) { config_save_queue.enqueue(std::move(item)); }

size_t ModContext::register_content_type(ModContentType type) {
    content_types.push_back(std::move(type));
    return content_types.size() - 1;
}

bool ModContext::register_container_type(const std::string& extension, const std::vector<size_t>& content_type_ids,
                                         bool manifest_required) {
    for (size_t id : content_type_ids) {
        if (id >= content_types.size()) return false;
    }
    if (extension.find('.') != std::string::npos) return false;
    std::string key = "." + extension;
    if (container_types.contains(key)) return false;
    container_types.emplace(std::move(key), ModContainerType{content_type_ids, manifest_required});
    return true;
}

void ModContext::register_game(const std::string& mod_game_id) {
    if (!mod_game_ids.contains(mod_game_id)) {
        const size_t index = mod_game_ids.size();
        mod_game_ids.emplace(mod_game_id, index);
    }
}

void ModContext::add_opened_mod(ModManifestRecord&& manifest, dirura::config::Config&& config,
                                std::vector<size_t>&& game_indices, std::vector<size_t>&& content_type_ids,
                                std::vector<uint8_t>&& thumbnail) {
    std::lock_guard lock(registry_mutex);
    const size_t index = opened_mods.size();
    opened_mods_by_id.emplace(manifest.mod_id, index);
    opened_mods_by_filename.emplace(manifest.mod_root_path.filename().native(), index);

    ModRecord record;
    record.manifest = std::move(manifest);
    record.config = std::move(config);
    record.dirurailer_context = std::make_unique<DirurailerContext>();
    record.content_types = std::move(content_type_ids);
    record.thumbnail = std::move(thumbnail);
    record.game_indices = std::move(game_indices);
    record.toggles_while_running = true;
    for (size_t id : record.content_types) {
        if (id < content_types.size() && !content_types[id].toggle_while_running) {
            record.toggles_while_running = false;
            break;
        }
    }
    opened_mods.push_back(std::move(record));
    opened_mods_order.push_back(index);
}

void ModContext::update_mod_order_positions() {
    mod_order_positions.assign(opened_mods.size(), SIZE_MAX);
    for (size_t i = 0; i < opened_mods_order.size(); i++) {
        const size_t mod = opened_mods_order[i];
        if (mod < mod_order_positions.size()) mod_order_positions[mod] = i;
    }
}

void add_loaded_code_mod(ModContext& context, ModRecord& record) {
    auto it = context.loaded_mods_by_id.find(record.manifest.mod_id);
    if (it != context.loaded_mods_by_id.end()) context.loaded_code_mods.push_back(it->second);
}

std::vector<ModLoadError> ModContext::load_enabled_mods(const GameRegistration& game, const std::string& game_mode,
                                                        uint8_t* rdram, uint32_t start_address, uint32_t& code_size) {
    return load_mods(*this, game, game_mode, rdram, start_address, code_size);
}

}  // namespace dirura::mods
