// A mod context of its own for each test, with synthetic opened mods and its
// save worker stopped, so that the requests it queues can be read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dirura/mods.h"
#include "dirura/runtime_version.h"
#include "testkit/files.h"

namespace x1 {

using namespace dirura::mods;

struct ModSpec {
    std::string id;
    bool enabled_by_default = true;
    std::vector<std::string> requires_ids;
    std::vector<std::string> optional_ids;
    std::vector<size_t> content_types;
    std::vector<size_t> game_indices;
    std::string version = "1.0.0";
    bool custom_gamemode = false;
};

inline VersionRecord version(const std::string& text) {
    VersionRecord v;
    EXPECT_TRUE(dirura::parse_version_string(text, v)) << text;
    return v;
}

inline DependencyRecord dependency(const std::string& id, const std::string& at = "0.0.0", bool optional = false) {
    return DependencyRecord{id, version(at), optional};
}

class ContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = std::make_unique<ModContext>();
        context->set_mods_config_path(list_path());
        // Without a consumer the queue keeps what the operations ask for.
        context->queue_save_item(ModConfigQueueEnd{});
        context->config_save_thread->join();
        context->config_save_thread.reset();
    }

    std::filesystem::path list_path() const { return folder.path() / "mods.json"; }

    ModManifestRecord manifest(const ModSpec& spec) const {
        ModManifestRecord m;
        m.mod_id = spec.id;
        m.display_name = "Mod " + spec.id;
        m.mod_root_path = folder.path() / "mods" / (spec.id + ".nrm");
        m.game_ids.push_back("quorvale");
        m.version = version(spec.version);
        m.enabled_by_default = spec.enabled_by_default;
        m.custom_gamemode = spec.custom_gamemode;
        for (const auto& id : spec.requires_ids) m.dependencies.push_back(dependency(id));
        for (const auto& id : spec.optional_ids) m.dependencies.push_back(dependency(id, "0.0.0", true));
        for (size_t i = 0; i < m.dependencies.size(); i++) m.dependencies_by_id.emplace(m.dependencies[i].mod_id, i);
        return m;
    }

    // Opens the mod with a manifest built from the spec; returns its index.
    size_t open(const ModSpec& spec) {
        const size_t index = context->opened_mods.size();
        open_manifest(manifest(spec), spec);
        return index;
    }

    void open_manifest(ModManifestRecord m, const ModSpec& spec) {
        context->add_opened_mod(std::move(m), dirura::config::Config{}, std::vector<size_t>(spec.game_indices),
                                std::vector<size_t>(spec.content_types), {});
    }

    std::vector<std::string> order_ids() const {
        std::vector<std::string> ids;
        for (size_t m : context->opened_mods_order) ids.push_back(context->opened_mods[m].manifest.mod_id);
        return ids;
    }

    static std::vector<std::string> sorted(const std::unordered_set<std::string>& set) {
        std::vector<std::string> out(set.begin(), set.end());
        std::sort(out.begin(), out.end());
        return out;
    }

    // The indices of the queued items, oldest first; the queue is emptied.
    std::vector<size_t> drain_queue() {
        std::vector<size_t> kinds;
        ModConfigQueueItem item;
        while (context->config_save_queue.try_dequeue(item)) kinds.push_back(item.index());
        return kinds;
    }

    testkit::TempFolder folder{"qv_mods_x1_"};
    std::unique_ptr<ModContext> context;
};

}  // namespace x1
