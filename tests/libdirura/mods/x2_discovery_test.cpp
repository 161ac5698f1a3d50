// Mod discovery: the "mods" folder's folders and ".nrm" archives are opened,
// everything else is skipped, and each failure names its mod and cause.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "dirura/game.h"
#include "dirura/mods/context.h"
#include "testkit/files.h"
#include "x2_zip_builder.h"

namespace {

namespace fs = std::filesystem;
using dirura::mods::ModContext;
using dirura::mods::ModOpenFailure;
using dirura::mods::ModOpeningError;
using modtest::bytes_of;

std::string manifest(const std::string& id, const std::string& game = "quorvale", const std::string& extra = "") {
    return "{\"game_id\":\"" + game + "\",\"id\":\"" + id + "\",\"display_name\":\"" + id +
           "\",\"version\":\"1.0.0\",\"authors\":[],\"minimum_dirura_version\":\"0.1.0\"" + extra + "}";
}

class ModDiscovery : public ::testing::Test {
protected:
    ModDiscovery() {
        dirura::set_data_folder(dir.path());
        fs::create_directories(mods);
        fs::create_directories(dir.path() / "mod_config");
        context.register_game("quorvale");
    }
    ~ModDiscovery() override { dirura::set_data_folder({}); }

    void folder_mod(const std::string& name, const std::string& json) {
        testkit::write_text(mods / name / "mod.json", json);
    }

    const dirura::mods::ModRecord& record(const std::string& id) {
        return context.opened_mods.at(context.opened_mods_by_id.at(id));
    }

    testkit::TempFolder dir;
    fs::path mods = dir.path() / "mods";
    ModContext context;
};

TEST_F(ModDiscovery, FoldersAndNrmArchivesOpenAndOtherEntriesAreSkipped) {
    const std::string schema =
        ",\"config_schema\":{\"options\":[{\"id\":\"speed\",\"name\":\"Speed\",\"type\":\"Number\",\"default\":1}]}";
    folder_mod("my.mod", manifest("folder_mod", "quorvale", schema));
    testkit::write_file(mods / "my.mod" / "mod_syms.bin", {1});
    testkit::write_file(mods / "my.mod" / "thumb.dds", {});
    testkit::write_text(mods / "my.mod" / "thumb.png", "PNG");
    testkit::write_text(dir.path() / "mod_config" / "folder_mod.json",
                        "{\"mod_id\":\"folder_mod\",\"storage\":{\"speed\":7}}");
    modtest::write_zip(
        mods / "zipped.nrm",
        {{"mod.json", bytes_of(manifest("zip_mod"))}, {"patch.bps", bytes_of("BPS1")}, {"thumb.png", bytes_of("PNG")}});
    modtest::write_zip(mods / "cool.NRM", {{"mod.json", bytes_of(manifest("upper_case"))}});
    modtest::write_zip(mods / ".nrm", {{"mod.json", bytes_of(manifest("dot_only"))}});
    folder_mod("plain", manifest("plain_mod"));
    testkit::write_text(mods / "readme.txt", "hello");
    fs::create_symlink(dir.path() / "gone", mods / "dangling.nrm");

    testing::internal::CaptureStdout();
    const std::vector<ModOpenFailure> failures = context.scan_mod_folder(mods);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(context.opened_mods.size(), 3u);
    EXPECT_NE(out.find("Opening mod my\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Opening mod zipped\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Skipping non-mod cool.NRM\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Skipping non-mod .nrm\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Skipping non-mod readme.txt\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Skipping non-mod dangling.nrm\n"), std::string::npos) << out;

    const auto& folder = record("folder_mod");
    EXPECT_EQ(folder.manifest.mod_root_path, mods / "my.mod");
    EXPECT_EQ(folder.content_types, std::vector<size_t>{context.code_content_type_id});
    EXPECT_TRUE(folder.thumbnail.empty()) << "an empty thumb.dds wins over thumb.png";
    EXPECT_EQ(folder.game_indices, std::vector<size_t>{0});
    EXPECT_EQ(folder.config.id, "folder_mod");
    EXPECT_EQ(folder.config.version_text, "1.0.0");
    EXPECT_EQ(folder.config.value_of("speed"), dirura::config::ModConfigValue(7.0)) << "stored value loaded";
    ASSERT_NE(folder.manifest.file_handle, nullptr);
    EXPECT_TRUE(folder.manifest.file_handle->file_exists("mod_syms.bin"));

    const auto& zipped = record("zip_mod");
    EXPECT_EQ(zipped.content_types, std::vector<size_t>{context.rom_patch_content_type_id});
    EXPECT_EQ(zipped.thumbnail, bytes_of("PNG"));
    bool exists = false;
    EXPECT_EQ(zipped.manifest.file_handle->read_file("patch.bps", exists), bytes_of("BPS1"))
        << "the archive stays open with its mod";

    const auto& plain = record("plain_mod");
    EXPECT_TRUE(plain.content_types.empty());
    EXPECT_TRUE(plain.toggles_while_running);
}

TEST_F(ModDiscovery, EachBrokenModFailsWithItsCauseAndTheOthersStillOpen) {
    fs::create_directories(mods / "no_manifest");
    modtest::write_zip(mods / "nested.nrm", {{"sub/mod.json", bytes_of(manifest("nested"))}});
    testkit::write_text(mods / "text.nrm", std::string(100, 'x'));
    testkit::write_text(mods / "short.nrm", "PK");
    folder_mod("bad_json", "{\"game_id\": \"quorvale\",");
    folder_mod("escape", manifest("../../mod_config/evil"));
    folder_mod("other_game", manifest("other", "another_game"));
    folder_mod("good", manifest("good"));
    // A link that points at itself cannot be examined: it fails alone.
    fs::create_symlink(mods / "loop", mods / "loop");

    testing::internal::CaptureStdout();
    const std::vector<ModOpenFailure> failures = context.scan_mod_folder(mods);
    testing::internal::GetCapturedStdout();

    const struct {
        const char* entry;
        ModOpeningError error;
        const char* param;
    } expected[] = {
        {"no_manifest", ModOpeningError::MissingModJson, ""},
        {"nested.nrm", ModOpeningError::MissingModJson, ""},
        {"text.nrm", ModOpeningError::InvalidZipFile, ""},
        {"short.nrm", ModOpeningError::InvalidZipFile, ""},
        {"bad_json", ModOpeningError::ModJsonParseFailed, ""},
        {"escape", ModOpeningError::InvalidModJsonSchema, "id"},
        {"other_game", ModOpeningError::DifferentGame, "another_game"},
        {"loop", ModOpeningError::ErrorReadingModFiles, ""},
    };
    EXPECT_EQ(failures.size(), std::size(expected));
    for (const auto& e : expected) {
        auto it = std::find_if(failures.begin(), failures.end(),
                               [&](const ModOpenFailure& f) { return f.path == mods / e.entry; });
        ASSERT_NE(it, failures.end()) << e.entry;
        EXPECT_EQ(it->error, e.error) << e.entry;
        EXPECT_EQ(it->error_parameter, e.param) << e.entry;
    }
    ASSERT_EQ(context.opened_mods.size(), 1u);
    EXPECT_EQ(context.opened_mods[0].manifest.mod_id, "good");
    EXPECT_FALSE(fs::exists(dir.path() / "mod_config" / "evil.json"));
}

// Duplicate ids: the first opened wins; an id whose opening failed at the
// game check stays taken for the rest of the scan.
TEST_F(ModDiscovery, AnIdOpensOncePerScan) {
    folder_mod("a", manifest("same"));
    folder_mod("b", manifest("same"));
    folder_mod("wrong_game", manifest("taken", "another_game"));
    folder_mod("right_game", manifest("taken"));
    testing::internal::CaptureStdout();
    context.scan_mod_folder(dir.path() / "empty");  // starts the scan's id set afresh
    std::string param;
    EXPECT_EQ(context.open_mod_from_path(mods / "a", param), ModOpeningError::Good);
    EXPECT_EQ(context.open_mod_from_path(mods / "b", param), ModOpeningError::DuplicateMod);
    EXPECT_EQ(param, "same");
    EXPECT_EQ(context.open_mod_from_path(mods / "wrong_game", param), ModOpeningError::DifferentGame);
    EXPECT_EQ(param, "another_game");
    EXPECT_EQ(context.open_mod_from_path(mods / "right_game", param), ModOpeningError::DuplicateMod);
    EXPECT_EQ(param, "taken");
    EXPECT_EQ(context.open_mod_from_path(mods / "missing", param), ModOpeningError::ModDoesNotExist);
    EXPECT_EQ(param, "") << "each opening starts with an empty parameter";
    EXPECT_EQ(context.opened_mods.size(), 1u);

    // A new scan replaces everything the earlier one opened, and its ids are free again.
    testkit::write_text(dir.path() / "mods2" / "c" / "mod.json", manifest("same"));
    const auto failures = context.scan_mod_folder(dir.path() / "mods2");
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(context.opened_mods.size(), 1u);
    EXPECT_EQ(context.opened_mods[0].manifest.mod_root_path, dir.path() / "mods2" / "c");
    EXPECT_EQ(context.opened_mods_by_id.size(), 1u);
    EXPECT_EQ(context.opened_mod_ids.size(), 1u);
}

TEST_F(ModDiscovery, AMissingOrEmptyFolderHasNoModsAndNoFailures) {
    EXPECT_TRUE(context.scan_mod_folder(dir.path() / "nowhere").empty());
    EXPECT_TRUE(context.scan_mod_folder(mods).empty());
    EXPECT_TRUE(context.opened_mods.empty());
}

}  // namespace
