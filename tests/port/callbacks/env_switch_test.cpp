// The QV_ switch readers and whole-file replacement shared by the port's areas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "qv/env_switch.h"
#include "qv/file_replace.h"

namespace {

constexpr const char* kName = "QV_TEST_SWITCH_P1";

TEST(EnvSwitch, SetAndPresentByValue) {
    struct Case {
        const char* value;  // null: unset
        bool set;
        bool present;
    };
    const Case cases[] = {
        {nullptr, false, false}, {"", false, true}, {"0", false, true},  {"00", false, true},
        {"0x1", false, true},    {"1", true, true}, {"yes", true, true}, {" 0", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv(kName, c.value, 1);
        else
            unsetenv(kName);
        EXPECT_EQ(qv::env_switch_set(kName), c.set);
        EXPECT_EQ(qv::env_switch_present(kName), c.present);
    }
    unsetenv(kName);
}

TEST(EnvSwitch, ReadOnceKeepsTheFirstAnswerUntilReset) {
    setenv(kName, "0", 1);
    qv::EnvSwitch usual(kName);
    qv::EnvSwitch present(kName, true);
    EXPECT_FALSE(usual.on());
    EXPECT_TRUE(present.on());
    unsetenv(kName);
    EXPECT_FALSE(usual.on());
    EXPECT_TRUE(present.on());  // kept
    setenv(kName, "1", 1);
    EXPECT_FALSE(usual.on());  // kept
    usual.reset();
    present.reset();
    EXPECT_TRUE(usual.on());
    unsetenv(kName);
    present.reset();
    EXPECT_FALSE(present.on());
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(FileReplace, ReplacesWholeAndLeavesTheOldFileOnFailure) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "qv_file_replace_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "a.bin";
    const std::string bytes("one\0two\n", 8);
    ASSERT_TRUE(qv::replace_file(file, bytes).ok());
    EXPECT_EQ(read_file(file), bytes);
    ASSERT_TRUE(qv::replace_file(file, "x").ok());
    EXPECT_EQ(read_file(file), "x");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.bin.tmp"));

    // No folder for the temporary file: nothing written.
    const qv::FileReplaceResult open = qv::replace_file(dir / "missing" / "b.bin", "y");
    EXPECT_EQ(open.stage, qv::FileReplaceResult::kOpen);
    EXPECT_FALSE(open.error.empty());

    // A folder in the way of the rename: the temporary file is removed and the
    // folder stays.
    std::filesystem::create_directories(dir / "c.bin" / "inside");
    const qv::FileReplaceResult rename = qv::replace_file(dir / "c.bin", "z");
    EXPECT_EQ(rename.stage, qv::FileReplaceResult::kRename);
    EXPECT_FALSE(rename.error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "c.bin.tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "c.bin" / "inside"));
    std::filesystem::remove_all(dir);
}

}  // namespace
