// The configuration save worker.
#include "dirura/mods/config_worker.h"

#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace dirura::mods {

namespace {

// What one batch writes for one mod: the target (id and storage file name)
// and the document built under the locks.
struct ModConfigWrite {
    dirura::config::Config target;
    nlohmann::json document;
};

// Builds the documents of the pending mods under the context's locks, then
// writes them with no lock held. Ids that name no opened mod are skipped.
void write_mod_configs(ModContext& context, const std::set<std::string>& mod_ids) {
    std::vector<ModConfigWrite> writes;
    {
        std::lock_guard registry(context.registry_mutex);
        for (const std::string& id : mod_ids) {
            auto it = context.opened_mods_by_id.find(id);
            if (it == context.opened_mods_by_id.end() || it->second >= context.opened_mods.size()) continue;
            std::lock_guard config_lock(context.config_mutex);
            const dirura::config::Config& config = context.opened_mods[it->second].config;
            // A copy of the target, so the write refers to nothing a new scan
            // of the mods folder could replace.
            ModConfigWrite write;
            write.target.id = config.id;
            write.target.storage_file_name = config.storage_file_name;
            write.document = config.to_storage_document();
            writes.push_back(std::move(write));
        }
    }
    for (const ModConfigWrite& write : writes) write.target.write_storage_file(write.document);
}

// mods.json, unless the start-up has not read it yet (the request is then
// held back and queued again once it has).
void write_mods_list(ModContext& context) {
    std::filesystem::path path;
    {
        std::lock_guard registry(context.registry_mutex);
        path = context.mods_config_path;
    }
    ModsListCopy copy;
    if (!context.copy_mods_list_for_save(copy) || path.empty()) return;
    save_mods_config(path, copy.latest_game_mode, copy.enabled_mods, copy.mod_order);
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

void run_config_save_worker(ModContext& context, const ConfigSaveWait& wait) {
    std::set<std::string> pending_mod_saves;
    bool mods_list_requested = false;
    // False on the end item.
    auto apply = [&](const ModConfigQueueItem& item) {
        return std::visit(Overloaded{
                              [&](const ModConfigQueueSaveMod& save) {
                                  pending_mod_saves.insert(save.mod_id);
                                  return true;
                              },
                              [&](const ModConfigQueueSave&) { return mods_list_requested = true; },
                              [&](const ModConfigSetLatestGamemode&) { return mods_list_requested = true; },
                              [&](const ModConfigQueueEnd&) { return false; },
                          },
                          item);
    };

    for (;;) {
        ModConfigQueueItem item;
        if (!wait(item, std::nullopt)) continue;
        if (!apply(item)) return;
        while (wait(item, kConfigSaveQuietPeriod)) {
            if (!apply(item)) return;
        }
        // A write that fails leaves the previous files in place; the worker
        // carries on either way.
        try {
            if (!pending_mod_saves.empty()) write_mod_configs(context, pending_mod_saves);
            if (mods_list_requested) write_mods_list(context);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Mod configuration save failed: %s\n", e.what());
        }
        pending_mod_saves.clear();
        mods_list_requested = false;
    }
}

void config_save_worker(ModContext& context) {
    run_config_save_worker(context, [&](ModConfigQueueItem& item, std::optional<std::chrono::milliseconds> timeout) {
        if (!timeout) {
            context.config_save_queue.wait_dequeue(item);
            return true;
        }
        return context.config_save_queue.wait_dequeue_timed(item, *timeout);
    });
}

}  // namespace dirura::mods
