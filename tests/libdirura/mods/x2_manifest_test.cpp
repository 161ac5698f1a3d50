// mod.json: the fields a manifest must and may have, their types and
// grammars, and the failure each bad field gives with its parameter.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dirura/mods/config.h"
#include "dirura/mods/manifest.h"

namespace {

using dirura::mods::ModManifestRecord;
using dirura::mods::ModOpeningError;
using json = nlohmann::json;

json minimal_manifest() {
    return {{"game_id", "quorvale"},   {"id", "cool_mod"},   {"display_name", "Cool Mod"},
            {"version", "1.2.3-beta"}, {"authors", {"Ana"}}, {"minimum_dirura_version", "0.1.0"}};
}

ModOpeningError parse(const std::string& text, ModManifestRecord& record, std::string& param,
                      dirura::config::Config* config = nullptr) {
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    return dirura::mods::parse_mod_manifest(record, bytes, param, config);
}

ModOpeningError parse(const json& manifest, ModManifestRecord& record, std::string& param,
                      dirura::config::Config* config = nullptr) {
    return parse(manifest.dump(), record, param, config);
}

TEST(ModManifest, RequiredKeysAloneGiveTheDefaults) {
    ModManifestRecord record;
    std::string param = "untouched";
    ASSERT_EQ(parse(minimal_manifest(), record, param), ModOpeningError::Good);
    EXPECT_EQ(param, "untouched");
    EXPECT_EQ(record.game_ids, std::vector<std::string>{"quorvale"});
    EXPECT_EQ(record.mod_id, "cool_mod");
    EXPECT_EQ(record.display_name, "Cool Mod");
    EXPECT_EQ(record.description, "");
    EXPECT_EQ(record.short_description, "");
    EXPECT_EQ(record.version.major, 1u);
    EXPECT_EQ(record.version.minor, 2u);
    EXPECT_EQ(record.version.patch, 3u);
    EXPECT_EQ(record.version.suffix, "-beta");
    EXPECT_EQ(dirura::mods::to_string(record.minimum_dirura_version), "0.1.0");
    EXPECT_EQ(record.authors, std::vector<std::string>{"Ana"});
    EXPECT_TRUE(record.enabled_by_default);
    EXPECT_FALSE(record.custom_gamemode);
    EXPECT_TRUE(record.dependencies.empty());
    EXPECT_TRUE(record.native_libraries.empty());
}

// One key changed (or removed, for a null patch value marked `erase`) from
// the minimal manifest; the result and the parameter it leaves.
TEST(ModManifest, BadFieldsGiveTheirResultAndParameter) {
    const json erase = "<erase>";
    const struct {
        std::vector<std::pair<std::string, json>> changes;
        ModOpeningError result;
        std::string param;
    } cases[] = {
        {{{"id", erase}, {"version", erase}}, ModOpeningError::MissingRequiredField, "id"},
        {{{"game_id", erase}}, ModOpeningError::MissingRequiredField, "game_id"},
        {{{"display_name", erase}}, ModOpeningError::MissingRequiredField, "display_name"},
        {{{"authors", erase}}, ModOpeningError::MissingRequiredField, "authors"},
        {{{"minimum_dirura_version", erase}}, ModOpeningError::MissingRequiredField, "minimum_dirura_version"},
        {{{"game_id", 5}}, ModOpeningError::IncorrectFieldType, "game_id"},
        {{{"version", 1}}, ModOpeningError::IncorrectFieldType, "version"},
        {{{"description", nullptr}}, ModOpeningError::IncorrectFieldType, "description"},
        {{{"short_description", json::array()}}, ModOpeningError::IncorrectFieldType, "short_description"},
        {{{"authors", {"Ana", 3}}}, ModOpeningError::IncorrectFieldType, "authors"},
        {{{"authors", "Ana"}}, ModOpeningError::IncorrectFieldType, "authors"},
        {{{"enabled_by_default", "yes"}}, ModOpeningError::IncorrectFieldType, "enabled_by_default"},
        {{{"custom_gamemode", 1}}, ModOpeningError::IncorrectFieldType, "custom_gamemode"},
        {{{"dependencies", "base_mod"}}, ModOpeningError::IncorrectFieldType, "dependencies"},
        {{{"optional_dependencies", {1}}}, ModOpeningError::IncorrectFieldType, "optional_dependencies"},
        {{{"native_libraries", json::array()}}, ModOpeningError::IncorrectFieldType, "native_libraries"},
        {{{"native_libraries", {{"audio", "play"}}}}, ModOpeningError::IncorrectFieldType, "native_libraries"},
        {{{"native_libraries", {{"audio", {1}}}}}, ModOpeningError::IncorrectFieldType, "native_libraries"},
        {{{"version", "1.0"}}, ModOpeningError::InvalidVersionString, "1.0"},
        {{{"version", "1.2.3.4"}}, ModOpeningError::InvalidVersionString, "1.2.3.4"},
        {{{"version", "1.2.3 -b"}}, ModOpeningError::InvalidVersionString, "1.2.3 -b"},
        {{{"version", "70000.0.0"}}, ModOpeningError::InvalidVersionString, "70000.0.0"},
        {{{"minimum_dirura_version", "v1.2.3"}}, ModOpeningError::InvalidMinimumDiruraVersionString, "v1.2.3"},
        {{{"dependencies", {"base-mod"}}}, ModOpeningError::InvalidDependencyString, "base-mod"},
        {{{"dependencies", {"base_mod:1.2"}}}, ModOpeningError::InvalidDependencyString, "base_mod:1.2"},
        {{{"dependencies", {"9lives"}}}, ModOpeningError::InvalidDependencyString, "9lives"},
        {{{"optional_dependencies", {""}}}, ModOpeningError::InvalidDependencyString, ""},
        {{{"optional_dependencies", {":1.0.0"}}}, ModOpeningError::InvalidDependencyString, ":1.0.0"},
        {{{"config_schema", 3}}, ModOpeningError::IncorrectFieldType, "config_schema"},
        {{{"config_schema", json::object()}}, ModOpeningError::MissingConfigSchemaField, "options"},
        {{{"config_schema", {{"options", json::object()}}}}, ModOpeningError::IncorrectFieldType, "options"},
        {{{"config_schema", {{"options", {{{"id", "a"}, {"name", "A"}}}}}}},
         ModOpeningError::MissingConfigSchemaField,
         "type"},
        // Ids that cannot stand as a file name are refused before any path is made of them.
        {{{"id", ""}}, ModOpeningError::InvalidModJsonSchema, "id"},
        {{{"id", "."}}, ModOpeningError::InvalidModJsonSchema, "id"},
        {{{"id", ".."}}, ModOpeningError::InvalidModJsonSchema, "id"},
        {{{"id", "../../evil"}}, ModOpeningError::InvalidModJsonSchema, "id"},
        {{{"id", "a/b"}}, ModOpeningError::InvalidModJsonSchema, "id"},
        {{{"id", "a\\b"}}, ModOpeningError::InvalidModJsonSchema, "id"},
        {{{"id", "c:evil"}}, ModOpeningError::InvalidModJsonSchema, "id"},
        {{{"id", std::string("a\0b", 3)}}, ModOpeningError::InvalidModJsonSchema, "id"},
        // Anything else is a good id, and unknown keys are ignored.
        {{{"id", "My Mod é..v2"}}, ModOpeningError::Good, ""},
        {{{"authors", json::array()}, {"Version", 7}}, ModOpeningError::Good, ""},
        {{{"dependencies", {"base_mod", "*", ".", "_x:0.0.1+b"}}}, ModOpeningError::Good, ""},
    };
    for (const auto& c : cases) {
        json manifest = minimal_manifest();
        std::string label;
        for (const auto& [key, value] : c.changes) {
            if (value == erase) {
                manifest.erase(key);
            } else {
                manifest[key] = value;
            }
            label += key + "=" + value.dump() + " ";
        }
        ModManifestRecord record;
        std::string param;
        EXPECT_EQ(parse(manifest, record, param), c.result) << label;
        EXPECT_EQ(param, c.param) << label;
    }
}

TEST(ModManifest, TextThatIsNotAnObjectIsRefused) {
    const struct {
        const char* text;
        ModOpeningError result;
    } cases[] = {
        {"", ModOpeningError::ModJsonParseFailed},
        {"{\"id\": \"a\" // comment\n}", ModOpeningError::ModJsonParseFailed},
        {"{\"id\": \"a\"} trailing", ModOpeningError::ModJsonParseFailed},
        {"{\"id\": \"a\",}", ModOpeningError::ModJsonParseFailed},
        {"{\"id\": \"\xff\"}", ModOpeningError::ModJsonParseFailed},
        {"[]", ModOpeningError::InvalidModJsonSchema},
        {"\"mod\"", ModOpeningError::InvalidModJsonSchema},
        {"{}", ModOpeningError::MissingRequiredField},
    };
    for (const auto& c : cases) {
        ModManifestRecord record;
        std::string param;
        EXPECT_EQ(parse(std::string(c.text), record, param), c.result) << c.text;
    }
}

TEST(ModManifest, DependenciesKeepTheirOrderAndTheFirstPlaceOfAnId) {
    json manifest = minimal_manifest();
    manifest["dependencies"] = {"base_mod", "lib:1.2.0-rc1"};
    manifest["optional_dependencies"] = {"base_mod:2.0.0", "extra"};
    ModManifestRecord record;
    std::string param;
    ASSERT_EQ(parse(manifest, record, param), ModOpeningError::Good);
    ASSERT_EQ(record.dependencies.size(), 4u);
    const struct {
        const char* id;
        const char* version;
        bool optional;
    } expected[] = {{"base_mod", "0.0.0", false},
                    {"lib", "1.2.0-rc1", false},
                    {"base_mod", "2.0.0", true},
                    {"extra", "0.0.0", true}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(record.dependencies[i].mod_id, expected[i].id) << i;
        EXPECT_EQ(dirura::mods::to_string(record.dependencies[i].version), expected[i].version) << i;
        EXPECT_EQ(record.dependencies[i].optional, expected[i].optional) << i;
    }
    EXPECT_EQ(record.dependencies_by_id.size(), 3u);
    EXPECT_EQ(record.dependencies_by_id.at("base_mod"), 0u) << "the required entry keeps the id";
    EXPECT_EQ(record.dependencies_by_id.at("extra"), 3u);
}

TEST(ModManifest, NativeLibrariesComeInByteOrderOfTheirNames) {
    const std::string text = minimal_manifest().dump().substr(0, minimal_manifest().dump().size() - 1) +
                             ",\"native_libraries\":{\"zlib\":[\"inflate\",\"crc32\"],\"audio\":[],\"Zed\":[\"z\"]}}";
    ModManifestRecord record;
    std::string param;
    ASSERT_EQ(parse(text, record, param), ModOpeningError::Good);
    ASSERT_EQ(record.native_libraries.size(), 3u);
    EXPECT_EQ(record.native_libraries[0].name, "Zed");
    EXPECT_EQ(record.native_libraries[1].name, "audio");
    EXPECT_TRUE(record.native_libraries[1].functions.empty());
    EXPECT_EQ(record.native_libraries[2].name, "zlib");
    EXPECT_EQ(record.native_libraries[2].functions, (std::vector<std::string>{"inflate", "crc32"}));
}

TEST(ModManifest, TheSchemaGoesIntoTheGivenConfiguration) {
    json manifest = minimal_manifest();
    manifest["config_schema"] = {
        {"options", {{{"id", "speed"}, {"name", "Speed"}, {"type", "Number"}, {"default", 2.5}}}}};
    ModManifestRecord record;
    std::string param;
    dirura::config::Config config;
    ASSERT_EQ(parse(manifest, record, param, &config), ModOpeningError::Good);
    ASSERT_EQ(config.schema.options.size(), 1u);
    EXPECT_EQ(config.value_of("speed"), dirura::config::ModConfigValue(2.5));
}

}  // namespace
