// mods.json and the enabled sets: reading the file (and its backup), the mod
// order it gives, enabling by the file and by default, the closure over
// required mods, the refusals while a game runs, and writing the file back.
#include <nlohmann/json.hpp>

#include "x1_fixture.h"

namespace x1 {
namespace {

using Ids = std::vector<std::string>;

// ---- Reading mods.json at start-up ----

struct ListCase {
    const char* name;
    std::optional<std::string> file;    // mods.json, when there is one
    std::optional<std::string> backup;  // mods.json.bak
    std::vector<ModSpec> mods;          // opened in this order
    Ids order;
    Ids enabled;
    std::string latest;  // the value set before the reading is "before"
};

const ListCase kListCases[] = {
    {"NoFileUsesTheDefaults",
     std::nullopt,
     std::nullopt,
     {{.id = "a"}, {.id = "b", .enabled_by_default = false}, {.id = "c"}},
     {"a", "b", "c"},
     {"a", "c"},
     "before"},
    {"DamagedFileFallsBackToTheBackup",
     R"({"enabled_mods": ["a"], "mod_or)",
     R"({"enabled_mods": ["b"], "mod_order": ["b", "a"], "latest_game_mode": "b"})",
     {{.id = "a", .enabled_by_default = false}, {.id = "b", .enabled_by_default = false}},
     {"b", "a"},
     {"b"},
     "b"},
    {"DamagedFileAndBackupUseTheDefaults",
     "not json",
     "{",
     {{.id = "a"}, {.id = "b", .enabled_by_default = false}},
     {"a", "b"},
     {"a"},
     "before"},
    {"ANumberAmongTheEnabledIdsDiscardsThemAll",
     R"({"enabled_mods": ["a", 3, "b"], "mod_order": ["a", "b"]})",
     std::nullopt,
     {{.id = "a"}, {.id = "b"}, {.id = "new"}},
     {"new", "a", "b"},
     {"new"},
     "before"},
    {"NewModsComeFirstThenTheListedOnesInTheFilesOrder",
     R"({"enabled_mods": [], "mod_order": ["b", "a"]})",
     std::nullopt,
     {{.id = "a", .enabled_by_default = false}, {.id = "b", .enabled_by_default = false}, {.id = "c"}},
     {"c", "b", "a"},
     {"c"},
     "before"},
    {"UnknownIdsAreIgnoredAndARepeatedIdTakesItsLastPlace",
     R"({"mod_order": ["a", "x", "b", "a"]})",
     std::nullopt,
     {{.id = "a", .enabled_by_default = false},
      {.id = "b", .enabled_by_default = false},
      {.id = "c", .enabled_by_default = false}},
     {"c", "b", "a"},
     {},
     "before"},
    {"AListedModOutsideTheEnabledIdsStaysDisabled",
     R"({"enabled_mods": ["b", "gone"], "mod_order": ["a", "b"]})",
     std::nullopt,
     {{.id = "a", .enabled_by_default = true}, {.id = "b", .enabled_by_default = false}},
     {"a", "b"},
     {"b"},
     "before"},
    {"AnOrderWithANonStringIsDropped",
     R"({"mod_order": ["b", null], "latest_game_mode": 7})",
     std::nullopt,
     {{.id = "a"}, {.id = "b"}},
     {"a", "b"},
     {"a", "b"},
     ""},
    {"ANonObjectCountsAsEveryKeyMissing",
     R"(["a", "b"])",
     std::nullopt,
     {{.id = "a", .enabled_by_default = false}, {.id = "b"}},
     {"a", "b"},
     {"b"},
     "before"},
    {"TextAfterTheFirstValueIsNotRead",
     R"({"enabled_mods": ["a"], "mod_order": ["a"], "latest_game_mode": "a"} trailing words)",
     std::nullopt,
     {{.id = "a", .enabled_by_default = false}},
     {"a"},
     {"a"},
     "a"},
};

class ModListReading : public ContextTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ModListReading, OrdersAndEnablesTheOpenedMods) {
    const ListCase& c = GetParam();
    if (c.file) testkit::write_text(list_path(), *c.file);
    if (c.backup) testkit::write_text(folder.path() / "mods.json.bak", *c.backup);
    for (const ModSpec& spec : c.mods) open(spec);
    context->latest_game_mode = "before";

    testing::internal::CaptureStderr();
    context->load_mods_config();
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(order_ids(), c.order);
    EXPECT_EQ(sorted(context->enabled_mods), c.enabled);
    EXPECT_TRUE(context->auto_enabled_mods.empty());
    EXPECT_EQ(context->latest_game_mode, c.latest);
    for (size_t p = 0; p < context->opened_mods_order.size(); p++) {
        EXPECT_EQ(context->get_mod_order_position(context->opened_mods_order[p]), p);
    }
    // The reading itself asks for no write.
    EXPECT_TRUE(drain_queue().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ModListReading, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContextTest, AnUnreadableListIsReportedAndKeptAside) {
    testkit::write_text(list_path(), "{\"enabled_mods\": [\"a\"");
    open({.id = "a", .enabled_by_default = false});
    testing::internal::CaptureStderr();
    context->load_mods_config();
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("Neither mods.json nor its backup could be read"), std::string::npos) << message;
    EXPECT_NE(message.find("mods.json.damaged"), std::string::npos) << message;
    EXPECT_EQ(testkit::read_text(folder.path() / "mods.json.damaged"), "{\"enabled_mods\": [\"a\"");

    // A damaged list with a good backup says which file was used.
    testkit::write_text(folder.path() / "mods.json.bak", R"({"enabled_mods": ["a"]})");
    testing::internal::CaptureStderr();
    context->load_mods_config();
    const std::string second = testing::internal::GetCapturedStderr();
    EXPECT_NE(second.find("its backup mods.json.bak was used"), std::string::npos) << second;
    EXPECT_TRUE(context->is_mod_enabled("a"));

    // A missing list is the normal first start: nothing is said.
    std::filesystem::remove(list_path());
    std::filesystem::remove(folder.path() / "mods.json.bak");
    testing::internal::CaptureStderr();
    context->load_mods_config();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ---- The JSON reader ----

TEST(ModListJson, ReadJsonFileTakesOneValueAndRefusesWhatDoesNotParse) {
    testkit::TempFolder folder("qv_mods_x1_json_");
    struct Case {
        const char* text;
        bool parses;
    };
    const Case cases[] = {
        {R"({"a": 1})", true},     {R"({"a": 1} {"b": 2})", true},  // only the first value is read
        {"[1, 2] garbage", true},  {"", false},
        {"{\"a\": 1", false},      {"// comment\n{\"a\": 1}", false},  // no comments
        {"{\"a\": 1e999}", false},                                     // too large for a double
    };
    for (const Case& c : cases) {
        const auto path = folder.path() / "value.json";
        testkit::write_text(path, c.text);
        nlohmann::json value;
        EXPECT_EQ(read_json_file(std::ifstream(path), value), c.parses) << c.text;
    }
    nlohmann::json value;
    EXPECT_FALSE(read_json_file(std::ifstream(folder.path() / "missing.json"), value));
}

// ---- Writing mods.json ----

TEST(ModListJson, SaveWritesTheThreeMembersSortedWithFourSpacesAndKeepsTheBackup) {
    testkit::TempFolder folder("qv_mods_x1_save_");
    const auto path = folder.path() / "mods.json";
    ASSERT_TRUE(save_mods_config(path, "mode_a", {"zeta", "alpha"}, {"zeta", "beta", "alpha"}));
    EXPECT_EQ(testkit::read_text(path),
              "{\n"
              "    \"enabled_mods\": [\n"
              "        \"alpha\",\n"
              "        \"zeta\"\n"
              "    ],\n"
              "    \"latest_game_mode\": \"mode_a\",\n"
              "    \"mod_order\": [\n"
              "        \"zeta\",\n"
              "        \"beta\",\n"
              "        \"alpha\"\n"
              "    ]\n"
              "}");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "mods.json.temp"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "mods.json.bak"));
    const std::string first = testkit::read_text(path);

    ASSERT_TRUE(save_mods_config(path, "", {}, {"beta"}));
    EXPECT_EQ(testkit::read_text(folder.path() / "mods.json.bak"), first);

    // Round trip through the reader.
    std::string latest = "unchanged";
    std::unordered_set<std::string> enabled;
    Ids order;
    ASSERT_TRUE(read_mods_config(path, latest, enabled, order));
    EXPECT_EQ(latest, "");
    EXPECT_TRUE(enabled.empty());
    EXPECT_EQ(order, Ids{"beta"});

    // A folder that cannot take the temporary file: false, nothing changes.
    EXPECT_FALSE(save_mods_config(folder.path() / "missing" / "mods.json", "", {}, {}));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

TEST_F(ContextTest, TheFirstSaveAfterADefaultStartListsEveryModAndTheEnabledOnes) {
    open({.id = "a"});
    open({.id = "b", .enabled_by_default = false});
    open({.id = "c"});
    context->load_mods_config();
    ModsListCopy copy;
    ASSERT_TRUE(context->copy_mods_list_for_save(copy));
    ASSERT_TRUE(save_mods_config(context->mods_config_path, copy.latest_game_mode, copy.enabled_mods, copy.mod_order));
    const auto written = nlohmann::json::parse(testkit::read_text(list_path()));
    EXPECT_EQ(written["mod_order"], nlohmann::json(Ids{"a", "b", "c"}));
    EXPECT_EQ(written["enabled_mods"], nlohmann::json(Ids{"a", "c"}));
    EXPECT_EQ(written["latest_game_mode"], "");

    // Read back by a later start, the choices are the same.
    ModContext later;
    later.set_mods_config_path(list_path());
    for (const char* id : {"c", "a", "b"}) {
        later.add_opened_mod(manifest({.id = id}), {}, {}, {}, {});
    }
    later.load_mods_config();
    EXPECT_EQ(sorted(later.enabled_mods), (Ids{"a", "c"}));
    std::vector<std::string> later_order;
    for (size_t m : later.opened_mods_order) later_order.push_back(later.opened_mods[m].manifest.mod_id);
    EXPECT_EQ(later_order, (Ids{"a", "b", "c"}));
}

TEST_F(ContextTest, ASaveAskedForBeforeTheListIsReadIsHeldBackUntilThen) {
    testkit::write_text(list_path(), R"({"enabled_mods": ["a"], "mod_order": ["a"], "latest_game_mode": "a"})");
    open({.id = "a", .enabled_by_default = false});
    context->set_latest_game_mode("");  // the runtime records the game before the scan
    EXPECT_EQ(drain_queue(), (std::vector<size_t>{3}));

    ModsListCopy copy;
    EXPECT_FALSE(context->copy_mods_list_for_save(copy));
    EXPECT_TRUE(copy.mod_order.empty());

    context->load_mods_config();
    // The held request comes back once the user's lists are in.
    EXPECT_EQ(drain_queue(), (std::vector<size_t>{1}));
    ASSERT_TRUE(context->copy_mods_list_for_save(copy));
    EXPECT_EQ(copy.mod_order, Ids{"a"});
    EXPECT_EQ(sorted(copy.enabled_mods), Ids{"a"});
    EXPECT_EQ(copy.latest_game_mode, "a");
}

// ---- Enabling and disabling ----

TEST_F(ContextTest, EnablingClosesOverRequiredModsAndDisablingRebuildsTheClosure) {
    open({.id = "A", .enabled_by_default = false, .requires_ids = {"B"}, .optional_ids = {"D"}});
    open({.id = "B", .enabled_by_default = false, .requires_ids = {"C"}});
    open({.id = "C", .enabled_by_default = false});
    open({.id = "D", .enabled_by_default = false});
    open({.id = "E", .enabled_by_default = false, .requires_ids = {"C", "missing"}});

    context->enable_mod("A", true, false);
    EXPECT_EQ(sorted(context->enabled_mods), Ids{"A"});
    EXPECT_EQ(sorted(context->auto_enabled_mods), (Ids{"B", "C"}));
    EXPECT_TRUE(context->is_mod_enabled("A"));
    EXPECT_FALSE(context->is_mod_enabled("B"));
    EXPECT_TRUE(context->is_mod_auto_enabled("C"));
    EXPECT_FALSE(context->is_mod_auto_enabled("D"));

    // A required id that names no opened mod is still in the closure.
    context->enable_mod("E", true, false);
    EXPECT_EQ(sorted(context->auto_enabled_mods), (Ids{"B", "C", "missing"}));

    // C stays: E still needs it.
    context->enable_mod("A", false, false);
    EXPECT_EQ(sorted(context->enabled_mods), Ids{"E"});
    EXPECT_EQ(sorted(context->auto_enabled_mods), (Ids{"C", "missing"}));

    context->enable_mod("E", false, false);
    EXPECT_TRUE(context->enabled_mods.empty());
    EXPECT_TRUE(context->auto_enabled_mods.empty());
    EXPECT_TRUE(drain_queue().empty());
}

TEST_F(ContextTest, TwoModsThatRequireEachOtherCloseAndBothAreAutoEnabled) {
    open({.id = "A", .enabled_by_default = false, .requires_ids = {"B"}});
    open({.id = "B", .enabled_by_default = false, .requires_ids = {"A"}});
    open({.id = "C", .enabled_by_default = false, .requires_ids = {"C"}});  // itself

    context->enable_mod("A", true, false);
    context->enable_mod("B", true, false);
    EXPECT_EQ(sorted(context->enabled_mods), (Ids{"A", "B"}));
    EXPECT_EQ(sorted(context->auto_enabled_mods), (Ids{"A", "B"}));

    context->enable_mod("C", true, false);
    EXPECT_EQ(sorted(context->auto_enabled_mods), (Ids{"A", "B", "C"}));

    context->enable_mod("A", false, false);
    EXPECT_EQ(sorted(context->auto_enabled_mods), (Ids{"A", "B", "C"}));  // B still requires A
    context->enable_mod("B", false, false);
    context->enable_mod("C", false, false);
    EXPECT_TRUE(context->auto_enabled_mods.empty());
}

TEST_F(ContextTest, SaveRequestsFollowTheTriggerButNeverARefusal) {
    open({.id = "A", .enabled_by_default = false, .requires_ids = {"B"}});
    open({.id = "B", .enabled_by_default = false});

    context->enable_mod("A", true, true);
    context->enable_mod("A", true, true);   // already enabled: still asked for
    context->enable_mod("B", false, true);  // only auto-enabled: nothing changes
    EXPECT_EQ(sorted(context->enabled_mods), Ids{"A"});
    EXPECT_EQ(sorted(context->auto_enabled_mods), Ids{"B"});
    context->enable_mod("nobody", true, true);  // refused: no request
    context->set_latest_game_mode("A");
    EXPECT_EQ(context->latest_game_mode, "A");
    EXPECT_EQ(drain_queue(), (std::vector<size_t>{1, 1, 1, 3}));
}

// Handlers record what they were run for.
std::vector<std::string> g_handler_calls;
void on_enabled(ModContext&, ModRecord& record) { g_handler_calls.push_back("+" + record.manifest.mod_id); }
void on_disabled(ModContext&, ModRecord& record) { g_handler_calls.push_back("-" + record.manifest.mod_id); }

TEST_F(ContextTest, WhileAGameRunsOnlyRuntimeToggleableModsOfThatGameChangeAndTheirHandlersRun) {
    context->content_types.push_back({"assets.pak", true, on_enabled, on_disabled});  // id 2
    context->content_types.push_back({"more.pak", true, on_enabled, nullptr});        // id 3
    open({.id = "code", .enabled_by_default = false, .content_types = {0}, .game_indices = {0}});
    open({.id = "other_game", .enabled_by_default = false, .content_types = {2}, .game_indices = {1}});
    open({.id = "A",
          .enabled_by_default = false,
          .requires_ids = {"B"},
          .content_types = {2, 3},
          .game_indices = {1, 0}});
    open({.id = "B", .enabled_by_default = false, .content_types = {2}, .game_indices = {0}});
    context->active_game = 0;
    g_handler_calls.clear();

    context->enable_mod("code", true, true);        // not toggleable while running
    context->enable_mod("other_game", true, true);  // not for the running game
    EXPECT_TRUE(context->enabled_mods.empty());
    EXPECT_TRUE(drain_queue().empty());

    context->enable_mod("A", true, true);
    EXPECT_EQ(g_handler_calls, (Ids{"+A", "+A", "+B"}));
    EXPECT_EQ(drain_queue(), (std::vector<size_t>{1}));

    g_handler_calls.clear();
    context->enable_mod("A", false, false);
    EXPECT_EQ(g_handler_calls, (Ids{"-A", "-B"}));
    EXPECT_TRUE(context->auto_enabled_mods.empty());

    // With no game running the handlers are not run.
    g_handler_calls.clear();
    context->active_game = -1;
    context->enable_mod("code", true, false);
    context->enable_mod("A", true, false);
    EXPECT_TRUE(g_handler_calls.empty());
    EXPECT_EQ(sorted(context->enabled_mods), (Ids{"A", "code"}));
}

}  // namespace
}  // namespace x1
