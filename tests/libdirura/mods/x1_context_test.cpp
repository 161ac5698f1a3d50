// The mod context's registry: what construction registers, container kinds,
// game indices, opened mods and their indexes, the order positions.
#include <climits>

#include "x1_fixture.h"

namespace x1 {
namespace {

TEST(ModContextConstruction, RegistersTheTwoContentTypesTheArchiveKindAndStartsTheWorker) {
    ModContext context;
    ASSERT_EQ(context.content_types.size(), 2u);
    EXPECT_EQ(context.content_types[0].marker_file_name, "mod_syms.bin");
    EXPECT_EQ(context.content_types[0].on_enabled, &add_loaded_code_mod);
    EXPECT_EQ(context.content_types[1].marker_file_name, "patch.bps");
    EXPECT_EQ(context.content_types[1].on_enabled, nullptr);
    for (const auto& type : context.content_types) {
        EXPECT_FALSE(type.toggle_while_running);
        EXPECT_EQ(type.on_disabled, nullptr);
    }
    EXPECT_EQ(context.code_content_type_id, 0u);
    EXPECT_EQ(context.rom_patch_content_type_id, 1u);
    ASSERT_EQ(context.container_types.size(), 1u);
    ASSERT_TRUE(context.container_types.contains(".nrm"));
    EXPECT_TRUE(context.container_types.at(".nrm").accepted_content_types.empty());
    EXPECT_TRUE(context.container_types.at(".nrm").manifest_required);
    EXPECT_EQ(context.active_game, -1);
    EXPECT_TRUE(context.latest_game_mode.empty());
    ASSERT_NE(context.config_save_thread, nullptr);
    EXPECT_TRUE(context.config_save_thread->joinable());
    // Leaving the scope sends the end item and joins the worker.
}

TEST_F(ContextTest, ContainerTypeRegistrationRefusesBadOrRepeatedKinds) {
    struct Case {
        const char* extension;
        std::vector<size_t> ids;
        bool accepted;
    };
    const Case cases[] = {
        {"zip", {}, true},     {"zip", {}, false},     // the same extension twice
        {"tar.gz", {}, false}, {"pak", {0, 1}, true},  // known content ids
        {"bin", {2}, false},   {"nrm", {}, false},     // 2 names no content; nrm is built in
        {".x", {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(context->register_container_type(c.extension, c.ids, false), c.accepted) << c.extension;
    }
    EXPECT_TRUE(context->container_types.contains(".zip"));
    EXPECT_EQ(context->container_types.at(".pak").accepted_content_types, (std::vector<size_t>{0, 1}));
    EXPECT_FALSE(context->container_types.contains(".bin"));
    EXPECT_FALSE(context->container_types.contains(".tar.gz"));
    EXPECT_EQ(context->container_types.size(), 3u);
}

TEST_F(ContextTest, GameIndicesFollowTheFirstRegistration) {
    context->register_game("quorvale");
    context->register_game("quorvale");
    context->register_game("other");
    context->register_game("quorvale");
    EXPECT_EQ(context->mod_game_ids.size(), 2u);
    EXPECT_EQ(context->mod_game_ids.at("quorvale"), 0u);
    EXPECT_EQ(context->mod_game_ids.at("other"), 1u);
}

TEST_F(ContextTest, OpenedModsAreIndexedByIdAndFileNameAndJoinTheOrder) {
    EXPECT_EQ(open({.id = "alpha", .game_indices = {0}}), 0u);
    EXPECT_EQ(open({.id = "beta"}), 1u);
    // A repeated id keeps its first index (the scan refuses duplicates before this).
    ModManifestRecord again = manifest({.id = "alpha"});
    again.mod_root_path = folder.path() / "mods" / "alpha_copy";
    open_manifest(std::move(again), {});

    ASSERT_EQ(context->opened_mods.size(), 3u);
    EXPECT_EQ(context->opened_mods_by_id.at("alpha"), 0u);
    EXPECT_EQ(context->opened_mods_by_id.at("beta"), 1u);
    EXPECT_EQ(context->opened_mods_by_filename.at("alpha.nrm"), 0u);
    EXPECT_EQ(context->opened_mods_by_filename.at("alpha_copy"), 2u);
    EXPECT_EQ(context->opened_mods_order, (std::vector<size_t>{0, 1, 2}));
    EXPECT_TRUE(context->mod_order_positions.empty());  // rebuilt only when the order is set

    const ModRecord& record = context->opened_mods[0];
    EXPECT_EQ(record.manifest.display_name, "Mod alpha");
    EXPECT_EQ(record.game_indices, (std::vector<size_t>{0}));
    ASSERT_NE(record.dirurailer_context, nullptr);
    EXPECT_EQ(record.code_handle, nullptr);
}

TEST_F(ContextTest, ARecordTogglesWhileRunningOnlyWhenEveryContentTypeAllowsIt) {
    context->content_types.push_back({"assets.pak", true, nullptr, nullptr});  // id 2
    struct Case {
        std::vector<size_t> content;
        bool toggles;
    };
    const Case cases[] = {{{}, true}, {{0}, false}, {{1}, false}, {{2}, true}, {{2, 1}, false}, {{0, 1}, false}};
    for (const Case& c : cases) {
        const size_t m = open({.id = "m" + std::to_string(context->opened_mods.size()), .content_types = c.content});
        EXPECT_EQ(context->opened_mods[m].toggles_while_running, c.toggles) << "mod " << m;
        EXPECT_EQ(context->opened_mods[m].content_types, c.content);
    }
}

TEST_F(ContextTest, OrderPositionsAreRebuiltFromTheOrder) {
    for (const char* id : {"a", "b", "c"}) open({.id = id});
    context->opened_mods_order = {2, 0};
    context->update_mod_order_positions();
    EXPECT_EQ(context->mod_order_positions, (std::vector<size_t>{1, SIZE_MAX, 0}));
    EXPECT_EQ(context->get_mod_order_position(0), 1u);
    EXPECT_EQ(context->get_mod_order_position(1), SIZE_MAX);
    EXPECT_EQ(context->get_mod_order_position(2), 0u);
}

TEST_F(ContextTest, OnlyLoadedModsJoinTheLoadedCodeMods) {
    const size_t a = open({.id = "a", .content_types = {0}});
    const size_t b = open({.id = "b", .content_types = {0}});
    add_loaded_code_mod(*context, context->opened_mods[a]);
    EXPECT_TRUE(context->loaded_code_mods.empty());
    context->loaded_mods_by_id = {{"b", b}, {"a", a}};
    add_loaded_code_mod(*context, context->opened_mods[b]);
    add_loaded_code_mod(*context, context->opened_mods[a]);
    EXPECT_EQ(context->loaded_code_mods, (std::vector<size_t>{b, a}));
}

}  // namespace
}  // namespace x1
