// A mod's configuration: the schema table of good and bad option fields, the
// dependency relations, values to and from JSON, and the storage file in the
// data folder's "mod_config" with its ".bak".
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "dirura/game.h"
#include "dirura/mods/config.h"
#include "dirura/runtime_version.h"
#include "testkit/files.h"

namespace {

using namespace dirura::config;
using dirura::mods::ModOpeningError;
using json = nlohmann::json;

ModOpeningError read_schema(const std::string& root_text, Config& config, std::string& parameter) {
    return parse_config_schema(json::parse(root_text), config, parameter);
}

std::string schema_of(const std::string& options) { return R"({"config_schema":{"options":[)" + options + "]}}"; }

TEST(ModConfigSchema, BadFieldsAreRefusedWithTheirCodeAndKey) {
    struct Case {
        const char* name;
        std::string root;
        ModOpeningError error;
        const char* parameter;
    };
    const std::string enum_ab = R"({"id":"e","name":"E","type":"Enum","options":["A","B"]})";
    const std::string on_off = R"({"id":"s","name":"S","type":"Enum","options":["On","Off"]})";
    const std::string flag = R"({"id":"f","name":"F","type":"Bool"})";
    const std::string num = R"({"id":"n","name":"N","type":"Number"})";
    const std::string text = R"({"id":"t","name":"T","type":"String"})";
    auto dependent = [](const std::string& relation, const std::string& value) {
        return R"({"id":"d","name":"D","type":"Bool",")" + relation + R"(":)" + value + "}";
    };
    const Case cases[] = {
        {"schema not an object", R"({"config_schema":5})", ModOpeningError::IncorrectFieldType, "config_schema"},
        {"options missing", R"({"config_schema":{}})", ModOpeningError::MissingConfigSchemaField, "options"},
        {"options not an array", R"({"config_schema":{"options":{}}})", ModOpeningError::IncorrectFieldType, "options"},
        {"element not an object", schema_of("3"), ModOpeningError::MissingConfigSchemaField, "id"},
        {"id missing", schema_of(R"({"name":"N","type":"Bool"})"), ModOpeningError::MissingConfigSchemaField, "id"},
        {"id a number", schema_of(R"({"id":1,"name":"N","type":"Bool"})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "id"},
        {"name missing", schema_of(R"({"id":"a","type":"Bool"})"), ModOpeningError::MissingConfigSchemaField, "name"},
        {"description a number", schema_of(R"({"id":"a","name":"N","description":1,"type":"Bool"})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "description"},
        {"type missing", schema_of(R"({"id":"a","name":"N"})"), ModOpeningError::MissingConfigSchemaField, "type"},
        {"type in lower case", schema_of(R"({"id":"a","name":"N","type":"bool"})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "type"},
        {"type a number", schema_of(R"({"id":"a","name":"N","type":4})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "type"},
        {"enum options a string", schema_of(R"({"id":"a","name":"N","type":"Enum","options":"A"})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "options"},
        {"enum option a number", schema_of(R"({"id":"a","name":"N","type":"Enum","options":["A",1]})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "options"},
        {"enum strings differing in case", schema_of(R"({"id":"a","name":"N","type":"Enum","options":["On","oN"]})"),
         ModOpeningError::DuplicateEnumStrings, "options"},
        {"enum default naming no entry",
         schema_of(R"({"id":"a","name":"N","type":"Enum","options":["A"],"default":"Z"})"),
         ModOpeningError::InvalidOptionDefault, "default"},
        {"enum default without options", schema_of(R"({"id":"a","name":"N","type":"Enum","default":"A"})"),
         ModOpeningError::InvalidOptionDefault, "default"},
        {"enum default a number", schema_of(R"({"id":"a","name":"N","type":"Enum","options":["A"],"default":0})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "default"},
        {"number min a string", schema_of(R"({"id":"a","name":"N","type":"Number","min":"1"})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "min"},
        {"number precision a boolean", schema_of(R"({"id":"a","name":"N","type":"Number","precision":true})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "precision"},
        {"number percent a number", schema_of(R"({"id":"a","name":"N","type":"Number","percent":1})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "percent"},
        {"number default a string", schema_of(R"({"id":"a","name":"N","type":"Number","default":"3"})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "default"},
        {"string default a number", schema_of(R"({"id":"a","name":"N","type":"String","default":1})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "default"},
        {"bool default a string", schema_of(R"({"id":"a","name":"N","type":"Bool","default":"true"})"),
         ModOpeningError::IncorrectConfigSchemaFieldType, "default"},
        {"bad option after a good one", schema_of(flag + R"(,{"id":"b","name":"N"})"),
         ModOpeningError::MissingConfigSchemaField, "type"},
        // Dependencies.
        {"disable from a number", schema_of(num + "," + dependent("disabled_from", R"({"id":"n","matches":[1]})")),
         ModOpeningError::InvalidDisableOptionDependency, "disabled_from"},
        {"hide from a string", schema_of(text + "," + dependent("hidden_from", R"({"id":"t","matches":"x"})")),
         ModOpeningError::InvalidHiddenOptionDependency, "hidden_from"},
        {"empty matches on an enum",
         schema_of(enum_ab + "," + dependent("disabled_from", R"({"id":"e","matches":[]})")),
         ModOpeningError::InvalidDisableOptionDependency, "disabled_from"},
        {"enum matches naming no entry first",
         schema_of(on_off + "," + dependent("disabled_from", R"({"id":"s","matches":["Nope","On"]})")),
         ModOpeningError::InvalidDisableOptionDependency, "disabled_from"},
        {"array matches on a bool", schema_of(flag + "," + dependent("hidden_from", R"({"id":"f","matches":[true]})")),
         ModOpeningError::InvalidHiddenOptionDependency, "hidden_from"},
        {"dependency not an object", schema_of(flag + "," + dependent("disabled_from", R"("f")")),
         ModOpeningError::InvalidDisableOptionDependency, "disabled_from"},
        {"dependency on an unknown option",
         schema_of(flag + "," + dependent("disabled_from", R"({"id":"zz","matches":true})")),
         ModOpeningError::InvalidDisableOptionDependency, "disabled_from"},
        {"dependency without matches", schema_of(flag + "," + dependent("disabled_from", R"({"id":"f"})")),
         ModOpeningError::InvalidDisableOptionDependency, "disabled_from"},
    };
    for (const Case& c : cases) {
        Config config;
        std::string parameter;
        EXPECT_EQ(read_schema(c.root, config, parameter), c.error) << c.name;
        EXPECT_EQ(parameter, c.parameter) << c.name;
    }
}

TEST(ModConfigSchema, GoodOptionsGetTheirDeclaredOrZeroDefaults) {
    Config config;
    std::string parameter;
    ASSERT_EQ(read_schema(R"({"id":"m"})", config, parameter), ModOpeningError::Good);
    EXPECT_TRUE(config.schema.options.empty());
    EXPECT_EQ(config.value_of("anything"), ModConfigValue{});

    const std::string options = schema_of(
        R"({"id":"e","name":"Mode","description":"How","type":"Enum","options":["A","B"],"default":"b"},)"
        R"({"id":"n","name":"Zero","type":"Number"},)"
        R"({"id":"p","name":"Speed","type":"Number","min":-1,"max":2.5,"step":0.5,"precision":2.7,"percent":true,"default":1},)"
        R"({"id":"s","name":"Name","type":"String","default":"Ñu"},)"
        R"({"id":"b","name":"Flag","type":"Bool","default":true})");
    ASSERT_EQ(read_schema(options, config, parameter), ModOpeningError::Good) << parameter;
    ASSERT_EQ(config.schema.options.size(), 5u);

    const auto& mode = config.schema.options[0];
    EXPECT_EQ(mode.description, "How");
    const auto& entries = std::get<ConfigOptionEnum>(mode.payload).entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].value, 1u);
    EXPECT_EQ(entries[1].key, "B");
    EXPECT_EQ(entries[1].name, "B");
    EXPECT_EQ(config.value_of("e"), ModConfigValue{uint32_t{1}});
    EXPECT_THROW((void)std::get<ConfigOptionNumber>(mode.payload), std::bad_variant_access);

    const auto& zero = std::get<ConfigOptionNumber>(config.schema.options[1].payload);
    EXPECT_EQ(zero.min, 0.0);
    EXPECT_EQ(zero.max, 0.0);
    EXPECT_EQ(zero.step, 0.0);
    EXPECT_EQ(zero.precision, 0);
    EXPECT_FALSE(zero.percent);
    EXPECT_EQ(config.value_of("n"), ModConfigValue{0.0});

    const auto& speed = std::get<ConfigOptionNumber>(config.schema.options[2].payload);
    EXPECT_EQ(speed.min, -1.0);
    EXPECT_EQ(speed.max, 2.5);
    EXPECT_EQ(speed.step, 0.5);
    EXPECT_EQ(speed.precision, 2);  // cut toward zero
    EXPECT_TRUE(speed.percent);
    EXPECT_EQ(config.value_of("p"), ModConfigValue{1.0});
    EXPECT_EQ(config.value_of("s"), ModConfigValue{std::string("Ñu")});
    EXPECT_EQ(config.value_of("b"), ModConfigValue{true});
}

TEST(ModConfigSchema, DependenciesMayNameLaterOptionsAndDecideDisabledAndHidden) {
    Config config;
    std::string parameter;
    // "d" is declared before its sources; the enum's matches stop at the
    // first text that names no entry.
    const std::string options = schema_of(
        R"({"id":"d","name":"D","type":"Bool",)"
        R"("disabled_from":{"id":"on","matches":false},"hidden_from":{"id":"mode","matches":["Fast","Nope","Slow"]}},)"
        R"({"id":"on","name":"On","type":"Bool","default":false},)"
        R"({"id":"mode","name":"Mode","type":"Enum","options":["Slow","Fast"],"default":"Fast"})");
    ASSERT_EQ(read_schema(options, config, parameter), ModOpeningError::Good) << parameter;
    const auto& hide = config.schema.hide_dependencies;
    ASSERT_EQ(hide.matches_by_dependent.at(0).size(), 1u);
    EXPECT_EQ(hide.matches_by_dependent.at(0)[0], ModConfigValue{uint32_t{1}});
    EXPECT_EQ(config.schema.disable_dependencies.dependents_by_source.at(1), std::set<size_t>{0});

    config.refresh_all_dependents();
    EXPECT_EQ(config.disabled_options, std::set<size_t>{0});  // "on" is false
    EXPECT_EQ(config.hidden_options, std::set<size_t>{0});    // "mode" is Fast

    config.values["on"] = true;
    config.values["mode"] = uint32_t{0};
    config.refresh_dependents(1);
    EXPECT_TRUE(config.disabled_options.empty());
    EXPECT_EQ(config.hidden_options, std::set<size_t>{0});  // only option 2's refresh clears it
    config.refresh_dependents(2);
    EXPECT_TRUE(config.hidden_options.empty());

    // A value of another tag never matches.
    config.values["on"] = uint32_t{0};
    config.refresh_all_dependents();
    EXPECT_TRUE(config.disabled_options.empty());
}

TEST(ModConfigValues, NumbersAreWrittenCutToIntegersOnlyWithoutPrecision) {
    struct Case {
        double value;
        int32_t precision;
        json expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {2.9, 0, json(2)},
        {-2.9, 0, json(-2)},
        {2.9, 1, json(2.9)},
        {0.0, 0, json(0)},
        {3e10, 0, json(INT32_MIN)},
        {nan, 0, json(INT32_MIN)},
        {-2147483648.9, 0, json(INT32_MIN)},
        {2147483647.9, 0, json(INT32_MAX)},
    };
    for (const Case& c : cases) {
        Config config;
        ConfigOption option{"n", "N", "", ConfigOptionType::Number, ConfigOptionNumber{}};
        std::get<ConfigOptionNumber>(option.payload).precision = c.precision;
        config.append_option(option);
        config.values["n"] = c.value;
        const json out = config.values_to_json();
        EXPECT_EQ(out.at("n"), c.expected) << c.value;
        EXPECT_EQ(out.at("n").is_number_integer(), c.precision == 0) << c.value;
    }
}

TEST(ModConfigValues, StoredJsonOfTheWrongKindGivesTheDefault) {
    ConfigOption mode{"m", "M", "", ConfigOptionType::Enum, ConfigOptionEnum{{{0, "On", "On"}, {1, "Off", "Off"}}, 1}};
    ConfigOption number{"n", "N", "", ConfigOptionType::Number, ConfigOptionNumber{0, 10, 1, 0, false, 5}};
    ConfigOption text{"t", "T", "", ConfigOptionType::String, ConfigOptionString{"d"}};
    ConfigOption flag{"b", "B", "", ConfigOptionType::Bool, ConfigOptionBool{true}};
    struct Case {
        const ConfigOption* option;
        json stored;
        ModConfigValue expected;
    };
    const Case cases[] = {
        {&mode, "oN", uint32_t{0}},   {&mode, "Nope", uint32_t{1}}, {&mode, 0, uint32_t{1}},
        {&number, 1e9, 1e9},          {&number, -3, -3.0},          {&number, 7u, 7.0},
        {&number, "5", 5.0},          {&number, nullptr, 5.0},      {&text, "x", std::string("x")},
        {&text, 1, std::string("d")}, {&flag, false, false},        {&flag, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Config::value_from_json(*c.option, c.stored), c.expected) << c.option->id << " " << c.stored;
    }
}

TEST(ModConfigValues, TwoOptionsWithOneIdShareTheLaterOnesValue) {
    Config config;
    std::string parameter;
    ASSERT_EQ(read_schema(schema_of(R"({"id":"x","name":"A","type":"Bool","default":true},)"
                                    R"({"id":"x","name":"B","type":"Number","default":4})"),
                          config, parameter),
              ModOpeningError::Good);
    EXPECT_EQ(config.schema.options.size(), 2u);
    EXPECT_EQ(config.schema.options_by_id.at("x"), 1u);
    EXPECT_EQ(config.value_of("x"), ModConfigValue{4.0});
    EXPECT_EQ(config.values_to_json(), json({{"x", 4}}));
}

// A configuration whose storage file lives in a scratch data folder.
class ModConfigStorage : public ::testing::Test {
protected:
    void SetUp() override {
        dirura::set_data_folder(data.path());
        std::filesystem::create_directories(folder());
        dirura::ProjectVersion version;
        ASSERT_TRUE(dirura::parse_version_string("1.2.3-test", version));
        dirura::set_project_version(version);
    }
    void TearDown() override {
        dirura::set_data_folder({});
        dirura::set_project_version({});
    }

    std::filesystem::path folder() const { return data.path() / "mod_config"; }
    std::filesystem::path file() const { return folder() / "demo.json"; }

    // The mod "demo" opened as the runtime opens it.
    Config opened(const std::string& id = "demo") const {
        Config config;
        std::string parameter;
        EXPECT_EQ(
            read_schema(schema_of(R"({"id":"mode","name":"M","type":"Enum","options":["Slow","Fast"]},)"
                                  R"({"id":"speed","name":"S","type":"Number","max":10,"precision":1,"default":2.5},)"
                                  R"({"id":"title","name":"T","type":"String","default":"hola"},)"
                                  R"({"id":"on","name":"O","type":"Bool",)"
                                  R"("hidden_from":{"id":"mode","matches":["Fast"]}})"),
                        config, parameter),
            ModOpeningError::Good);
        config.assign_id(id);
        config.assign_version_text("0.9.0");
        parse_mod_config_storage(id, config);
        return config;
    }

    testkit::TempFolder data;
};

TEST_F(ModConfigStorage, ValuesRoundTripThroughTheStorageFile) {
    Config config = opened();
    EXPECT_EQ(config.name, "Mod Config");
    EXPECT_EQ(config.storage_file_name, "demo.json");
    EXPECT_FALSE(std::filesystem::exists(file()));  // loading never writes

    config.values["mode"] = uint32_t{1};
    config.values["speed"] = 7.25;
    config.values["title"] = std::string("añadido \"x\"");
    config.values["on"] = true;
    ASSERT_TRUE(config.write_storage_file(config.to_storage_document()));

    const std::string text = testkit::read_text(file());
    EXPECT_EQ(text.find("{\n    \"dirura_version\": \"1.2.3-test\",\n    \"mod_id\": \"demo\",\n    \"mod_version\": "
                        "\"0.9.0\",\n    \"storage\": {\n        \"mode\": \"Fast\","),
              0u)
        << text;
    EXPECT_NE(text.find("añadido"), std::string::npos);  // UTF-8 as it stands
    EXPECT_EQ(text.back(), '}');

    Config again = opened();
    for (const char* id : {"mode", "speed", "title", "on"}) EXPECT_EQ(again.value_of(id), config.value_of(id)) << id;
    EXPECT_EQ(again.hidden_options, std::set<size_t>{3});  // refreshed from the loaded "Fast"
}

TEST_F(ModConfigStorage, UnusableDocumentsKeepTheDefaultsAndUsableOnesKeepWhatFits) {
    struct Case {
        const char* name;
        std::string document;
        uint32_t mode;
        double speed;
        std::string title;
    };
    const Case cases[] = {
        {"another mod's file", R"({"mod_id":"other","storage":{"mode":"Fast","speed":9}})", 0, 2.5, "hola"},
        {"storage not an object", R"({"mod_id":"demo","storage":[1]})", 0, 2.5, "hola"},
        {"no mod id", R"({"storage":{"mode":"Fast"}})", 0, 2.5, "hola"},
        {"not json", "{\"mod_id\":", 0, 2.5, "hola"},
        {"case-folded enum, number past max, wrong string type",
         R"({"mod_id":"demo","storage":{"mode":"fAST","speed":1000,"title":5,"gone":true}})", 1, 1000, "hola"},
        {"unknown enum text", R"({"mod_id":"demo","storage":{"mode":"Medium","title":"x"}})", 0, 2.5, "x"},
    };
    for (const Case& c : cases) {
        testkit::write_text(file(), c.document);
        const Config config = opened();
        EXPECT_EQ(config.value_of("mode"), ModConfigValue{c.mode}) << c.name;
        EXPECT_EQ(config.value_of("speed"), ModConfigValue{c.speed}) << c.name;
        EXPECT_EQ(config.value_of("title"), ModConfigValue{c.title}) << c.name;
    }
}

TEST_F(ModConfigStorage, ADamagedFileIsReadFromItsBackupAndTheNextWriteKeepsTheBackup) {
    Config config = opened();
    config.values["speed"] = 4.5;
    ASSERT_TRUE(config.write_storage_file(config.to_storage_document()));
    config.values["speed"] = 6.5;
    ASSERT_TRUE(config.write_storage_file(config.to_storage_document()));
    EXPECT_EQ(opened().value_of("speed"), ModConfigValue{6.5});

    testkit::write_text(file(), "{\"mod_id\": \"demo\", \"sto");  // cut short
    EXPECT_EQ(opened().value_of("speed"), ModConfigValue{4.5});
    std::filesystem::remove(file());
    EXPECT_EQ(opened().value_of("speed"), ModConfigValue{4.5});

    std::filesystem::remove(file().string() + ".bak");
    EXPECT_EQ(opened().value_of("speed"), ModConfigValue{2.5});
}

TEST_F(ModConfigStorage, AnIdThatIsNoPlainFileNameNeverFormsAPath) {
    // A link in the folder that leads out of it counts the same.
    testkit::write_text(data.path() / "elsewhere.json", "outside");
    std::filesystem::create_symlink(data.path() / "elsewhere.json", folder() / "linked.json");
    for (const std::string id : {"../escaped", "a/b", "", "..", "linked"}) {
        Config config = opened(id);
        EXPECT_TRUE(config.storage_path().empty()) << id;
        EXPECT_FALSE(config.write_storage_file(config.to_storage_document())) << id;
    }
    EXPECT_FALSE(std::filesystem::exists(data.path() / "escaped.json"));
    EXPECT_EQ(testkit::read_text(data.path() / "elsewhere.json"), "outside");
    EXPECT_FALSE(std::filesystem::exists(data.path() / "elsewhere.json.temp"));
    EXPECT_EQ(opened("a.b").storage_path(), folder() / "a.b.json");
}

TEST_F(ModConfigStorage, AFolderThatCannotTakeTheTemporaryFileChangesNothing) {
    Config config = opened();
    ASSERT_TRUE(config.write_storage_file(config.to_storage_document()));
    const std::string before = testkit::read_text(file());
    std::filesystem::create_directories(file().string() + ".temp/blocker");
    config.values["speed"] = 9.0;
    EXPECT_FALSE(config.write_storage_file(config.to_storage_document()));
    EXPECT_EQ(testkit::read_text(file()), before);
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".bak"));
}

}  // namespace
