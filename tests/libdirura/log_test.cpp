// The main log and the boot log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "dirura/log.h"
#include "dirura/runtime_services.h"
#include "qv/data_folder.h"

namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(LogTimestamp, FormatsLocalTimeWithMilliseconds) {
    // 09:05:03.007 local time today.
    std::tm tm{};
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &tm);
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 3;
    const std::time_t t = std::mktime(&tm);
    const long long ticks = static_cast<long long>(t) * 10'000'000 + 7 * 10'000 + 1234;
    EXPECT_EQ(dirura::log::format_timestamp(ticks), "[09:05:03.007] ");
}

class MainLogTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(testing::TempDir()) / "qvlog";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        setenv("QV_DATA_DIR", dir_.c_str(), 1);
        qv::reset_data_folder_for_tests();
        dirura::port_services().data_folder = qv::get_data_folder;  // as the port registers it
        dirura::log::reset_main_log_for_tests();
    }
    void TearDown() override {
        dirura::log::reset_main_log_for_tests();
        dirura::port_services().data_folder = nullptr;
        unsetenv("QV_DATA_DIR");
        qv::reset_data_folder_for_tests();
    }
    std::filesystem::path dir_;
};

TEST_F(MainLogTest, StampsEveryLineAndRunsOnWithoutLineFeed) {
    testing::internal::CaptureStderr();
    log_printf("first %d\n", 1);
    log_printf("no line feed");
    log_printf(" second\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the main log writes nothing to stderr
    const std::string text = read_file(dir_ / "qv.log");
    const std::regex line(
        R"(\[\d\d:\d\d:\d\d\.\d\d\d\] first 1\n\[\d\d:\d\d:\d\d\.\d\d\d\] no line feed\[\d\d:\d\d:\d\d\.\d\d\d\]  second\n)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST_F(MainLogTest, UnwritableFolderDropsLinesAndRetries) {
    std::filesystem::remove_all(dir_);
    std::ofstream(dir_.string()) << "a file where the folder should be";
    log_printf("lost\n");  // cannot open: dropped without error
    std::filesystem::remove(dir_);
    std::filesystem::create_directories(dir_);
    log_printf("kept\n");  // the next call opens the file
    EXPECT_NE(read_file(dir_ / "qv.log").find("kept"), std::string::npos);
    EXPECT_EQ(read_file(dir_ / "qv.log").find("lost"), std::string::npos);
}

TEST(BootLog, WritesOnlyWhenItsVariableIsSet) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto path = std::filesystem::path(testing::TempDir()) / "boot.log";
    std::filesystem::remove(path);
    // Unset: nothing is written (checked in a fresh process: the variable is read once).
    EXPECT_EXIT(
        {
            unsetenv("QV_BOOTLOG");
            boot_log("init_heap done\n");
            std::_Exit(std::filesystem::exists(path) ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            setenv("QV_BOOTLOG", path.c_str(), 1);
            boot_log("init_heap at 0x%08X\n", 0x81000000u);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_NE(read_file(path).find("] init_heap at 0x81000000\n"), std::string::npos);
}

}  // namespace
