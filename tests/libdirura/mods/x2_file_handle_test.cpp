// Mod file handles: folder and archive mods, names that would leave the mod,
// and archives that inflate past what the reader accepts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dirura/mods/files.h"
#include "testkit/files.h"
#include "x2_zip_builder.h"

namespace {

namespace fs = std::filesystem;
using dirura::mods::LooseModFileHandle;
using dirura::mods::ModFileHandle;
using dirura::mods::ModOpeningError;
using dirura::mods::ZipModFileHandle;
using modtest::bytes_of;

std::vector<uint8_t> read(ModFileHandle& handle, const std::string& name, bool& exists) {
    exists = true;
    return handle.read_file(name, exists);
}

TEST(ModFileHandle, FolderModReadsItsFilesWhole) {
    testkit::TempFolder dir;
    testkit::write_text(dir.path() / "mod" / "mod.json", "{}");
    testkit::write_file(dir.path() / "mod" / "empty.bin", {});
    testkit::write_text(dir.path() / "mod" / "sub" / "deep.txt", "deep");
    LooseModFileHandle handle(dir.path() / "mod");
    bool exists = false;
    EXPECT_EQ(read(handle, "mod.json", exists), bytes_of("{}"));
    EXPECT_TRUE(exists);
    EXPECT_TRUE(read(handle, "empty.bin", exists).empty());
    EXPECT_TRUE(exists) << "an empty file exists";
    EXPECT_EQ(read(handle, "sub/deep.txt", exists), bytes_of("deep"));
    EXPECT_TRUE(read(handle, "missing.bin", exists).empty());
    EXPECT_FALSE(exists);
    EXPECT_FALSE(read(handle, "sub", exists).size());
    EXPECT_FALSE(exists) << "a folder is not a file";
    EXPECT_TRUE(handle.file_exists("sub/deep.txt"));
    EXPECT_FALSE(handle.file_exists("sub"));
}

// Names that point outside the mod's folder are refused, however the target
// is reached; the files they would reach exist.
TEST(ModFileHandle, FolderModRefusesNamesAndLinksLeavingTheFolder) {
    testkit::TempFolder dir;
    const fs::path root = dir.path() / "mod";
    testkit::write_text(root / "mod.json", "{}");
    testkit::write_text(dir.path() / "secret.txt", "secret");
    fs::create_symlink(dir.path() / "secret.txt", root / "escape.txt");
    fs::create_directory_symlink(dir.path(), root / "up");
    fs::create_symlink("mod.json", root / "alias.json");  // stays inside: allowed
    LooseModFileHandle handle(root);
    for (const char* name : {"../secret.txt", "sub/../../secret.txt", "./mod.json", "mod.json/", "//mod.json",
                             "escape.txt", "up/secret.txt", "..\\secret.txt", "C:secret.txt", ""}) {
        bool exists = true;
        EXPECT_TRUE(handle.read_file(name, exists).empty()) << name;
        EXPECT_FALSE(exists) << name;
        EXPECT_FALSE(handle.file_exists(name)) << name;
    }
    const std::string absolute = (dir.path() / "secret.txt").string();
    EXPECT_FALSE(handle.file_exists(absolute));
    bool exists = false;
    EXPECT_EQ(handle.read_file("alias.json", exists), bytes_of("{}"));
    EXPECT_TRUE(exists);
}

TEST(ModFileHandle, ArchiveModReadsStoredAndDeflatedEntriesAtItsRoot) {
    testkit::TempFolder dir;
    const fs::path path = dir.path() / "a.nrm";
    std::vector<uint8_t> big(100000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 / 3);
    modtest::write_zip(path, {{"mod.json", bytes_of("{\"a\":1}"), false},
                              {"big.bin", big, true},
                              {"empty.bin", {}, true},
                              {"sub/thumb.png", bytes_of("png"), true}});
    ZipModFileHandle handle;
    ASSERT_EQ(handle.open(path), ModOpeningError::Good);
    bool exists = false;
    EXPECT_EQ(read(handle, "mod.json", exists), bytes_of("{\"a\":1}"));
    EXPECT_TRUE(exists);
    EXPECT_EQ(read(handle, "big.bin", exists), big);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(read(handle, "empty.bin", exists).empty());
    EXPECT_TRUE(exists);
    EXPECT_EQ(read(handle, "sub/thumb.png", exists), bytes_of("png"));
    // Whole stored names, case-sensitive: no folder stripping, no folding.
    for (const char* name : {"thumb.png", "MOD.JSON", "sub", "missing"}) {
        EXPECT_TRUE(read(handle, name, exists).empty()) << name;
        EXPECT_FALSE(exists) << name;
        EXPECT_FALSE(handle.file_exists(name)) << name;
    }
    EXPECT_TRUE(handle.file_exists("big.bin"));
}

// An archive may store names that climb out of the mod; a name like that is
// never looked up, even though the entry is there.
TEST(ModFileHandle, ArchiveModRefusesEntryNamesLeavingTheRoot) {
    testkit::TempFolder dir;
    const fs::path path = dir.path() / "a.nrm";
    const std::vector<std::string> names = {"../evil.bin",  "/abs.bin",   "a/../../evil.bin",
                                            "..\\evil.bin", "c:evil.bin", "./dot.bin"};
    std::vector<modtest::ZipEntry> entries;
    for (const auto& name : names) entries.push_back({name, bytes_of("x"), false});
    modtest::write_zip(path, entries);
    ZipModFileHandle handle;
    ASSERT_EQ(handle.open(path), ModOpeningError::Good);
    for (const auto& name : names) {
        bool exists = true;
        EXPECT_TRUE(handle.read_file(name, exists).empty()) << name;
        EXPECT_FALSE(exists) << name;
        EXPECT_FALSE(handle.file_exists(name)) << name;
    }
}

// A zip bomb: the entry declares more than the cap, or declares little and
// inflates to more. Neither is read; a normal entry beside it still is.
TEST(ModFileHandle, ArchiveEntriesPastTheSizeCapAreRefused) {
    testkit::TempFolder dir;
    const std::vector<uint8_t> zeros(1 << 20);  // 1 MiB of zeros deflates to about 1 KiB
    const fs::path declared = dir.path() / "declared.nrm";
    modtest::write_zip(declared, {{"bomb.bin", zeros, true}, {"mod.json", bytes_of("{}"), true}});
    ZipModFileHandle capped(64 * 1024);
    ASSERT_EQ(capped.open(declared), ModOpeningError::Good);
    bool exists = true;
    EXPECT_TRUE(capped.read_file("bomb.bin", exists).empty());
    EXPECT_FALSE(exists) << "declared size above the cap";
    EXPECT_TRUE(capped.file_exists("bomb.bin"));
    EXPECT_EQ(capped.read_file("mod.json", exists), bytes_of("{}"));
    EXPECT_TRUE(exists);

    // The same entry with headers that claim 100 bytes.
    const fs::path lying = dir.path() / "lying.nrm";
    modtest::write_zip(lying, {{"bomb.bin", zeros, true}});
    std::vector<uint8_t> archive = testkit::read_file(lying);
    modtest::forge_uncompressed_sizes(archive, 100);
    testkit::write_file(lying, archive);
    ZipModFileHandle forged(64 * 1024);
    ASSERT_EQ(forged.open(lying), ModOpeningError::Good);
    exists = true;
    EXPECT_TRUE(forged.read_file("bomb.bin", exists).empty());
    EXPECT_FALSE(exists) << "real size above the declared one";
}

TEST(ModFileHandle, ArchiveEntryWithDamagedDataIsNotRead) {
    testkit::TempFolder dir;
    const fs::path path = dir.path() / "a.nrm";
    modtest::write_zip(path, {{"data.bin", bytes_of("0123456789abcdef"), false}});
    std::vector<uint8_t> archive = testkit::read_file(path);
    const std::string text(archive.begin(), archive.end());
    const size_t at = text.find("0123456789abcdef");
    ASSERT_NE(at, std::string::npos);
    archive[at + 3] ^= 0xFF;  // the CRC-32 no longer matches
    testkit::write_file(path, archive);
    ZipModFileHandle handle;
    ASSERT_EQ(handle.open(path), ModOpeningError::Good);
    bool exists = true;
    EXPECT_TRUE(handle.read_file("data.bin", exists).empty());
    EXPECT_FALSE(exists);
}

TEST(ModFileHandle, OpeningTellsMissingFoldersFilesAndNonArchivesApart) {
    testkit::TempFolder dir;
    testkit::write_file(dir.path() / "short.nrm", std::vector<uint8_t>(21, 0));
    testkit::write_file(dir.path() / "empty.nrm", {});
    testkit::write_text(dir.path() / "text.nrm", std::string(200, 'x'));
    fs::create_directory(dir.path() / "folder");
    ASSERT_EQ(mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        ModOpeningError result;
    } cases[] = {
        {"missing", ModOpeningError::ModDoesNotExist},  {"short.nrm", ModOpeningError::InvalidZipFile},
        {"empty.nrm", ModOpeningError::InvalidZipFile}, {"text.nrm", ModOpeningError::InvalidZipFile},
        {"pipe", ModOpeningError::NotAFileOrFolder},    {"folder", ModOpeningError::Good},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ModFileHandle> handle;
        EXPECT_EQ(dirura::mods::open_mod_file_handle(dir.path() / c.name, handle), c.result) << c.name;
        EXPECT_EQ(handle != nullptr, c.result == ModOpeningError::Good) << c.name;
    }
    std::unique_ptr<ModFileHandle> handle;
    ASSERT_EQ(dirura::mods::open_mod_file_handle(dir.path() / "folder", handle), ModOpeningError::Good);
    EXPECT_NE(dynamic_cast<LooseModFileHandle*>(handle.get()), nullptr);
}

}  // namespace
