// Replace-with-backup files: "<file>.temp" written, the previous file kept as
// "<file>.bak", readers falling back to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dirura/mods/backup.h"
#include "testkit/files.h"

namespace {

using namespace dirura::mods;
namespace fs = std::filesystem;

class ReplaceWithBackup : public ::testing::Test {
protected:
    fs::path file() const { return folder.path() / "mods.json"; }
    fs::path temp() const { return folder.path() / "mods.json.temp"; }
    fs::path bak() const { return folder.path() / "mods.json.bak"; }

    // The writers' sequence; false when the temporary file did not open or
    // the commit failed.
    bool write(const std::string& text) {
        std::ofstream out;
        open_temporary_for_writing(out, file(), std::ios::binary);
        if (!out.good()) return false;
        out << text;
        out.close();
        return commit_replaced_file(file());
    }

    std::string read_with_fallback() {
        std::ifstream in;
        open_for_reading_with_fallback(in, file(), std::ios::binary);
        if (!in.good()) return "<none>";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    testkit::TempFolder folder;
};

TEST_F(ReplaceWithBackup, TheTemporaryFileBecomesTheFileAndThePreviousOneTheBackup) {
    EXPECT_EQ(with_path_suffix(file(), ".temp"), temp());

    ASSERT_TRUE(write("first"));
    EXPECT_EQ(testkit::read_text(file()), "first");
    EXPECT_FALSE(fs::exists(bak()));  // nothing to keep yet
    EXPECT_FALSE(fs::exists(temp()));

    ASSERT_TRUE(write("second"));
    EXPECT_EQ(testkit::read_text(file()), "second");
    EXPECT_EQ(testkit::read_text(bak()), "first");
    EXPECT_FALSE(fs::exists(temp()));

    // A stale temporary file from an interrupted write is truncated.
    testkit::write_text(temp(), "a much longer stale text");
    ASSERT_TRUE(write("third"));
    EXPECT_EQ(testkit::read_text(file()), "third");
    EXPECT_EQ(testkit::read_text(bak()), "second");
}

TEST_F(ReplaceWithBackup, ReadersFallBackToTheBackupOnlyWhenTheFileDoesNotOpen) {
    EXPECT_EQ(read_with_fallback(), "<none>");
    testkit::write_text(bak(), "backup");
    EXPECT_EQ(read_with_fallback(), "backup");
    testkit::write_text(file(), "garbage");  // opens: the bytes are what a binary reader gets
    EXPECT_EQ(read_with_fallback(), "garbage");

    std::ifstream in;
    open_backup_for_reading(in, file(), std::ios::binary);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "backup");
}

TEST_F(ReplaceWithBackup, AFailedStepLeavesTheFileAsItWas) {
    // No temporary file: nothing to commit.
    EXPECT_FALSE(commit_replaced_file(file()));

    ASSERT_TRUE(write("kept"));
    // The backup cannot be made: the file and the new content both stay.
    fs::create_directories(folder.path() / "mods.json.bak.temp" / "blocker");
    EXPECT_FALSE(write("new"));
    EXPECT_EQ(testkit::read_text(file()), "kept");
    EXPECT_EQ(testkit::read_text(temp()), "new");
    EXPECT_FALSE(fs::exists(bak()));

    // The temporary file cannot be opened: the writer gives up at once.
    fs::remove_all(folder.path() / "mods.json.bak.temp");
    fs::remove(temp());
    fs::create_directories(temp() / "blocker");
    EXPECT_FALSE(write("other"));
    EXPECT_EQ(testkit::read_text(file()), "kept");
}

TEST_F(ReplaceWithBackup, TheSaveStorageNamesFollowTheSameProtocol) {
    for (const char* text : {"one", "two"}) {
        std::ofstream out = open_output_with_backup(file());
        ASSERT_TRUE(out.good());
        out << text;
        out.close();
        ASSERT_TRUE(finalize_output_with_backup(file()));
    }
    EXPECT_EQ(testkit::read_text(bak()), "one");
    fs::remove(file());
    std::ifstream in = open_input_with_backup(file());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "one");
}

}  // namespace
