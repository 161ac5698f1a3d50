// The trace log: stamped lines appended to qv_trace.log in the data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "qv/data_folder.h"
#include "qv/trace_log.h"

namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class TraceLogTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(testing::TempDir()) / "qv_trace_test";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        use_folder(dir_);
    }
    void TearDown() override {
        qv::reset_trace_log_for_tests();
        unsetenv("QV_DATA_DIR");
        qv::reset_data_folder_for_tests();
        std::filesystem::remove_all(dir_);
    }
    static void use_folder(const std::filesystem::path& p) {
        setenv("QV_DATA_DIR", p.c_str(), 1);
        qv::reset_data_folder_for_tests();
        qv::reset_trace_log_for_tests();
    }
    std::filesystem::path dir_;
};

TEST_F(TraceLogTest, AppendsStampedLinesToWhatEarlierRunsWrote) {
    { std::ofstream(dir_ / "qv_trace.log") << "earlier run\n"; }
    EXPECT_GT(qv::trace_log_printf("[save] ranura %d\n", 3), 0);
    qv::trace_log_printf("partial ");
    qv::trace_log_printf("%s\n", "end");
    const std::string text = read_file(dir_ / "qv_trace.log");
    const std::regex expected(
        "earlier run\n"
        "\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] \\[save\\] ranura 3\n"
        "\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] partial \\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] end\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(TraceLogTest, LongLinesAreWrittenWhole) {
    const std::string long_text(5000, 'x');
    qv::trace_log_printf("%s\n", long_text.c_str());
    const std::string text = read_file(dir_ / "qv_trace.log");
    ASSERT_EQ(text.size(), 15 + long_text.size() + 1);
    EXPECT_EQ(text.substr(15), long_text + "\n");
}

TEST_F(TraceLogTest, AFolderThatCannotBeOpenedIsTriedAgainOnTheNextLine) {
    // A data folder below a plain file can be neither created nor written.
    std::ofstream(dir_ / "plain") << "x";
    use_folder(dir_ / "plain" / "sub");
    EXPECT_EQ(qv::trace_log_printf("lost\n"), -1);

    // The open did not stick: once the folder is usable the next line lands.
    setenv("QV_DATA_DIR", dir_.c_str(), 1);
    qv::reset_data_folder_for_tests();
    EXPECT_GT(qv::trace_log_printf("kept\n"), 0);
    const std::string text = read_file(dir_ / "qv_trace.log");
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_NE(text.find("kept\n"), std::string::npos);
}

}  // namespace
