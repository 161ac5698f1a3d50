// The data folder: QV_DATA_DIR, the write probe and the per-user fallback.
#include <cstdlib>

#include "hostos/platform/platform.h"
#include "settings_fixture.h"

namespace {

using settingstest::SettingsFixture;

class DataFolderTest : public SettingsFixture {};

TEST_F(DataFolderTest, TheVariableNamesTheFolderAndIsCreated) {
    const auto folder = dir() / "nested" / "data";
    setenv("QV_DATA_DIR", folder.c_str(), 1);
    qv::reset_data_folder_for_tests();
    EXPECT_EQ(qv::get_data_folder(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    qv::create_saves_folder();
    EXPECT_TRUE(std::filesystem::is_directory(folder / "saves"));
    // Worked out once per run.
    setenv("QV_DATA_DIR", (dir() / "other").c_str(), 1);
    EXPECT_EQ(qv::get_data_folder(), folder);
}

TEST_F(DataFolderTest, AnEmptyVariableIsIgnored) {
    setenv("QV_DATA_DIR", "", 1);
    setenv("XDG_DATA_HOME", (dir() / "xdg").c_str(), 1);
    qv::reset_data_folder_for_tests();
    const auto exe_folder = hostos::platform::executable_path().parent_path();
    const auto expected = qv::folder_is_writable(exe_folder) ? exe_folder : dir() / "xdg" / "QuorvaleDirura";
    EXPECT_EQ(qv::get_data_folder(), expected);
    EXPECT_FALSE(std::filesystem::exists(exe_folder / ".qv_write_probe"));
    unsetenv("XDG_DATA_HOME");
}

TEST_F(DataFolderTest, TheProbeLeavesNothingBehind) {
    const auto folder = dir() / "probe" / "here";
    EXPECT_TRUE(qv::folder_is_writable(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // Under a regular file no folder can be made.
    testkit::write_text(dir() / "plain", "x");
    EXPECT_FALSE(qv::folder_is_writable(dir() / "plain" / "sub"));
}

}  // namespace
