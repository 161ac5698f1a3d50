// The configuration save worker, driven through a scripted queue: each step
// hands the worker an item or lets its one-second wait run out, so the merging
// of requests is checked without any clock.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dirura/game.h"
#include "dirura/mods/config_worker.h"
#include "testkit/files.h"

namespace {

using namespace dirura::mods;
namespace fs = std::filesystem;

// What the files held when the worker next waited without a limit, that is
// after it had written everything that was due.
struct Snapshot {
    std::string mods_list;  // "" when absent
    bool mods_list_backup = false;
    std::string alpha;  // alpha's storage file
    bool alpha_backup = false;
    bool operator==(const Snapshot&) const = default;
};

// Opens a mod with one option, as the scan does.
void open_mod(ModContext& ctx, const std::string& id) {
    ModManifestRecord manifest;
    manifest.mod_id = id;
    manifest.display_name = id;
    manifest.game_ids.push_back("quorvale");
    dirura::config::Config config;
    config.append_option(
        {"level", "Level", "", dirura::config::ConfigOptionType::Number, dirura::config::ConfigOptionNumber{}});
    config.assign_id(id);
    ctx.add_opened_mod(std::move(manifest), std::move(config), {}, {}, {});
}

class ConfigWorker : public ::testing::Test {
protected:
    void SetUp() override {
        dirura::set_data_folder(data.path());
        fs::create_directories(data.path() / "mod_config");
        context = std::make_unique<ModContext>();
        // The context's own worker is stopped; the test runs the loop itself.
        context->queue_save_item(ModConfigQueueEnd{});
        context->config_save_thread->join();
        context->config_save_thread.reset();
        context->set_mods_config_path(list_path());
        open_mod(*context, "alpha");
        open_mod(*context, "beta");
    }
    void TearDown() override { dirura::set_data_folder({}); }

    fs::path list_path() const { return data.path() / "mods.json"; }
    fs::path storage_path(const std::string& id) const { return data.path() / "mod_config" / (id + ".json"); }

    static std::string read_or_empty(const fs::path& path) {
        return fs::exists(path) ? testkit::read_text(path) : std::string();
    }

    Snapshot snapshot() const {
        return {read_or_empty(list_path()), fs::exists(list_path().string() + ".bak"),
                read_or_empty(storage_path("alpha")), fs::exists(storage_path("alpha").string() + ".bak")};
    }

    // One step of the script: an item, or nullopt for a wait that runs out.
    using Step = std::optional<ModConfigQueueItem>;

    // Runs the worker over the steps; an exhausted script ends it. Returns a
    // snapshot per wait without a limit after the first.
    std::vector<Snapshot> run(std::deque<Step> steps) {
        std::vector<Snapshot> idle;
        bool first = true;
        Snapshot batch_start;
        run_config_save_worker(*context,
                               [&](ModConfigQueueItem& item, std::optional<std::chrono::milliseconds> timeout) {
                                   if (!timeout) {
                                       batch_start = snapshot();
                                       if (!first) idle.push_back(batch_start);
                                       first = false;
                                   } else {
                                       EXPECT_EQ(*timeout, std::chrono::milliseconds(1000));
                                       // While requests keep coming, nothing is written.
                                       EXPECT_TRUE(snapshot() == batch_start);
                                   }
                                   if (steps.empty()) {
                                       item = ModConfigQueueEnd{};
                                       return true;
                                   }
                                   Step step = std::move(steps.front());
                                   steps.pop_front();
                                   if (!step) {
                                       EXPECT_TRUE(timeout.has_value()) << "a wait without a limit never runs out";
                                       return false;
                                   }
                                   item = std::move(*step);
                                   return true;
                               });
        return idle;
    }

    testkit::TempFolder data;
    std::unique_ptr<ModContext> context;
};

TEST_F(ConfigWorker, ABurstOfRequestsIsWrittenOnceAfterTheQuietPeriod) {
    context->load_mods_config();
    const auto idle = run({ModConfigQueueSave{}, ModConfigSetLatestGamemode{}, ModConfigQueueSave{},
                           ModConfigQueueSaveMod{"alpha"}, ModConfigQueueSaveMod{"alpha"}, std::nullopt});
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_NE(idle[0].mods_list.find("\"alpha\""), std::string::npos) << idle[0].mods_list;
    EXPECT_FALSE(idle[0].mods_list_backup);  // one write
    EXPECT_NE(idle[0].alpha.find("\"mod_id\": \"alpha\""), std::string::npos) << idle[0].alpha;
    EXPECT_FALSE(idle[0].alpha_backup);
    EXPECT_FALSE(fs::exists(storage_path("beta")));
}

TEST_F(ConfigWorker, EachQuietPeriodEndsOneBatch) {
    context->load_mods_config();
    const auto idle = run({ModConfigQueueSave{}, std::nullopt, ModConfigQueueSaveMod{"alpha"}, std::nullopt,
                           ModConfigQueueSave{}, ModConfigQueueSaveMod{"alpha"}, std::nullopt});
    ASSERT_EQ(idle.size(), 3u);
    EXPECT_FALSE(idle[0].mods_list.empty());
    EXPECT_TRUE(idle[0].alpha.empty());
    EXPECT_FALSE(idle[1].mods_list_backup);  // the second batch wrote only alpha
    EXPECT_FALSE(idle[1].alpha.empty());
    EXPECT_TRUE(idle[2].mods_list_backup);
    EXPECT_TRUE(idle[2].alpha_backup);
}

TEST_F(ConfigWorker, AnUnknownModIsSkippedAndTheWorkerCarriesOn) {
    context->load_mods_config();
    const auto idle = run({ModConfigQueueSaveMod{"ghost"}, std::nullopt, ModConfigQueueSave{}, std::nullopt});
    ASSERT_EQ(idle.size(), 2u);
    EXPECT_TRUE(idle[0].mods_list.empty());
    EXPECT_FALSE(fs::exists(storage_path("ghost")));
    EXPECT_FALSE(idle[1].mods_list.empty());
}

TEST_F(ConfigWorker, AnEndItemStopsTheWorkerBeforeWhatItGathered) {
    context->load_mods_config();
    const auto idle =
        run({ModConfigQueueSave{}, ModConfigQueueSaveMod{"alpha"}, ModConfigQueueEnd{}, ModConfigQueueSave{}});
    EXPECT_TRUE(idle.empty());
    EXPECT_FALSE(fs::exists(list_path()));
    EXPECT_FALSE(fs::exists(storage_path("alpha")));
}

TEST_F(ConfigWorker, TheModListIsHeldBackUntilTheStartUpHasReadIt) {
    testkit::write_text(list_path(), R"({"enabled_mods":["beta"],"mod_order":["beta","alpha"]})");
    const auto idle = run({ModConfigQueueSave{}, ModConfigQueueSaveMod{"alpha"}, std::nullopt});
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].mods_list, R"({"enabled_mods":["beta"],"mod_order":["beta","alpha"]})");
    EXPECT_FALSE(idle[0].alpha.empty());  // the mods' own files are not held back
}

TEST(ConfigWorkerThread, TheContextsWorkerWritesWhatIsQueued) {
    testkit::TempFolder data;
    dirura::set_data_folder(data.path());
    fs::create_directories(data.path() / "mod_config");
    const fs::path file = data.path() / "mod_config" / "alpha.json";
    {
        ModContext context;
        open_mod(context, "alpha");
        context.queue_save_item(ModConfigQueueSaveMod{"alpha"});
        // The worker writes one quiet second after the request; wait for the
        // outcome, however slow the machine.
        for (int i = 0; i < 600 && !fs::exists(file); i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(fs::exists(file));
    dirura::set_data_folder({});
}

}  // namespace
