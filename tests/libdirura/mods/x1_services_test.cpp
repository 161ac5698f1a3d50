// What the runtime and the exports ask of the mod context: the mods of a game,
// game modes, details, configuration values, imports and dependency states.
#include "dirura/mods/symbols.h"
#include "x1_fixture.h"

namespace x1 {
namespace {

using Ids = std::vector<std::string>;

Ids ids_of(const std::vector<ModDetails>& details) {
    Ids out;
    for (const auto& d : details) out.push_back(d.mod_id);
    return out;
}

TEST_F(ContextTest, ModDetailsListTheModsOfAGameInModOrder) {
    context->register_game("quorvale");
    context->register_game("sequel");
    open({.id = "a", .game_indices = {0}});
    open({.id = "b", .game_indices = {1}});
    open({.id = "c", .game_indices = {1, 0}});
    testkit::write_text(list_path(), R"({"mod_order": ["c", "b", "a"]})");
    context->load_mods_config();

    EXPECT_EQ(ids_of(context->get_mod_details("")), (Ids{"c", "b", "a"}));
    EXPECT_EQ(ids_of(context->get_mod_details("quorvale")), (Ids{"c", "a"}));
    EXPECT_EQ(ids_of(context->get_mod_details("sequel")), (Ids{"c", "b"}));
    EXPECT_TRUE(context->get_mod_details("unknown").empty());
}

TEST_F(ContextTest, DetailsCopyTheManifestAndTheRecordsToggleFlag) {
    ModManifestRecord m =
        manifest({.id = "a", .enabled_by_default = false, .version = "1.2.3-beta", .custom_gamemode = true});
    m.description = "long";
    m.short_description = "short";
    m.authors = {"one", "two"};
    m.dependencies = {dependency("b", "2.0.0"), dependency("c", "0.0.0", true)};
    open_manifest(std::move(m), {.content_types = {1}});

    const std::optional<ModDetails> d = context->get_details_for_mod("a");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->display_name, "Mod a");
    EXPECT_EQ(d->description, "long");
    EXPECT_EQ(d->short_description, "short");
    EXPECT_EQ(d->version.minor, 2u);
    EXPECT_EQ(d->version.suffix, "-beta");
    EXPECT_EQ(d->authors, (Ids{"one", "two"}));
    ASSERT_EQ(d->dependencies.size(), 2u);
    EXPECT_EQ(d->dependencies[0].version.major, 2u);
    EXPECT_TRUE(d->dependencies[1].optional);
    EXPECT_FALSE(d->toggles_while_running);
    EXPECT_FALSE(d->enabled_by_default);
    EXPECT_TRUE(d->custom_gamemode);
    EXPECT_FALSE(context->get_details_for_mod("nobody").has_value());

    EXPECT_EQ(context->get_mod_display_name(0), "Mod a");
    EXPECT_EQ(context->get_mod_id(0), "a");
    EXPECT_EQ(context->get_mod_root_path(0), folder.path() / "mods" / "a.nrm");
    EXPECT_EQ(context->get_mod_version(0).patch, 3u);
}

TEST_F(ContextTest, GameModesAreTheCustomModeModsMarkedDisabledUnlessEnabled) {
    context->register_game("quorvale");
    open({.id = "plain", .game_indices = {0}});
    open({.id = "arena", .enabled_by_default = false, .game_indices = {0}, .custom_gamemode = true});
    open({.id = "story", .enabled_by_default = false, .game_indices = {0}, .custom_gamemode = true});
    open({.id = "hub", .enabled_by_default = false, .requires_ids = {"arena"}, .game_indices = {0}});
    context->load_mods_config();

    std::vector<GameMode> modes = context->game_modes("quorvale");
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].id, "arena");
    EXPECT_EQ(modes[0].name, "Mod arena");
    EXPECT_TRUE(modes[0].disabled());
    EXPECT_TRUE(modes[1].disabled());

    context->enable_mod("story", true, false);
    context->enable_mod("hub", true, false);  // requires arena
    modes = context->game_modes("quorvale");
    EXPECT_FALSE(modes[0].disabled());
    EXPECT_TRUE(modes[0].auto_enabled);
    EXPECT_FALSE(modes[1].disabled());
    EXPECT_TRUE(modes[1].enabled);
    EXPECT_TRUE(context->game_modes("sequel").empty());
}

TEST_F(ContextTest, DependencyStatusComparesVersionNumbersWithoutTheSuffix) {
    ModManifestRecord m = manifest({.id = "user"});
    m.dependencies = {dependency("lib", "1.2.0"), dependency("opt", "0.0.0", true), dependency("old", "1.2.0")};
    m.dependencies_by_id = {{"lib", 0}, {"opt", 1}, {"old", 2}};
    open_manifest(std::move(m), {});
    const size_t lib = open({.id = "lib", .version = "1.2.0-other"});
    const size_t old = open({.id = "old", .version = "1.1.9"});
    open({.id = "opt"});
    const size_t newer = open({.id = "newer", .version = "2.0.0"});
    context->loaded_mods_by_id = {{"lib", lib}, {"old", old}, {"newer", newer}};

    struct Case {
        const char* id;
        DependencyStatus status;
    };
    const Case cases[] = {
        {"lib", DependencyStatus::Met},
        {"old", DependencyStatus::WrongVersion},
        {"opt", DependencyStatus::NotLoaded},
        {"newer", DependencyStatus::NotDeclared},
        {"nobody", DependencyStatus::NotDeclared},
    };
    for (const Case& c : cases) EXPECT_EQ(context->get_dependency_status(0, c.id), c.status) << c.id;

    // A higher minor or patch than asked for is met; a lower major is not.
    for (const auto& [loaded, status] :
         std::vector<std::pair<std::string, DependencyStatus>>{{"1.3.0", DependencyStatus::Met},
                                                               {"1.2.1", DependencyStatus::Met},
                                                               {"0.9.9", DependencyStatus::WrongVersion}}) {
        context->opened_mods[lib].manifest.version = version(loaded);
        EXPECT_EQ(context->get_dependency_status(0, "lib"), status) << loaded;
    }
}

TEST_F(ContextTest, ConfigValuesComeFromTheModsConfigAndNoneOutsideTheOpenedMods) {
    dirura::config::Config config;
    dirura::config::ConfigOption option;
    option.id = "speed";
    option.type = dirura::config::ConfigOptionType::String;
    option.payload = dirura::config::ConfigOptionString{"fast"};
    config.append_option(option);
    context->add_opened_mod(manifest({.id = "a"}), std::move(config), {}, {}, {});

    EXPECT_EQ(context->get_mod_config_value(0, "speed"), dirura::config::ModConfigValue(std::string("fast")));
    EXPECT_EQ(context->get_mod_config_value(0, "missing").index(), 0u);
    // Out of range: none at once, without touching the configuration lock.
    std::lock_guard held(context->config_mutex);
    EXPECT_EQ(context->get_mod_config_value(1, "speed").index(), 0u);
}

TEST_F(ContextTest, ImportInfoNamesTheDependencyAndFunctionOfAnImport) {
    open({.id = "a"});
    ModSymbols& symbols = mod_symbols(*context, 0);
    symbols.dependencies = {"*", "lib"};
    symbols.imports = {{"dirura_alloc", 0}, {"lib_draw", 1}};
    const ModImportInfo info = context->get_mod_import_info(0, 1);
    EXPECT_EQ(info.dependency_id, "lib");
    EXPECT_EQ(info.function_name, "lib_draw");
    EXPECT_EQ(context->get_mod_import_info(0, 0).dependency_id, "*");
}

TEST_F(ContextTest, PathSettersStoreThePathsEvenFromThemselves) {
    context->set_mod_config_directory(folder.path() / "mod_config");
    context->set_mod_config_directory(context->mod_config_directory);
    context->set_mods_config_path(context->mods_config_path);
    EXPECT_EQ(context->mod_config_directory, folder.path() / "mod_config");
    EXPECT_EQ(context->mods_config_path, list_path());
}

}  // namespace
}  // namespace x1
