#include "lumo/textures/file_system.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <map>

#include "pack_fixture.h"
#include "testkit/files.h"

namespace {

using Lumo::FileSystem;
using Lumo::FileSystemDirectory;
using Lumo::FileSystemZip;
namespace fs = std::filesystem;

std::map<std::string, std::string> listFiles(FileSystem& fileSystem) {
    std::map<std::string, std::string> files;
    const auto end = fileSystem.end();
    for (auto it = fileSystem.begin(); !it->equals(*end); it->advance()) {
        std::vector<uint8_t> bytes;
        const std::string path = it->current();
        files[path] = fileSystem.readWholeFile(path, bytes) ? std::string(bytes.begin(), bytes.end()) : "<unreadable>";
    }
    return files;
}

// The same files as a folder and as an archive made by the zip tool.
TEST(PackFileSystems, FolderAndArchiveListAndReadTheSameFiles) {
    testkit::TempFolder temp;
    const fs::path folder = temp.path() / "pack";
    testkit::write_text(folder / "lumo.json", "{}");
    testkit::write_text(folder / "textures/a.dds", std::string(3000, 'a'));  // deflated by the tool
    testkit::write_text(folder / "textures/ui/b.png", "png bytes");
    fs::create_directories(folder / "empty/inner");
    const fs::path archive = temp.path() / "pack.rtz";
    if (!packtest::zipFolder(folder, archive)) GTEST_SKIP() << "/usr/bin/zip is missing";

    auto directory = FileSystemDirectory::create(folder);
    auto zip = FileSystemZip::create(archive, "");
    ASSERT_NE(zip, nullptr);
    const std::map<std::string, std::string> expected = {
        {"lumo.json", "{}"}, {"textures/a.dds", std::string(3000, 'a')}, {"textures/ui/b.png", "png bytes"}};
    EXPECT_EQ(listFiles(*directory), expected);
    EXPECT_EQ(listFiles(*zip), expected);

    for (FileSystem* f : {directory.get(), zip.get()}) {
        EXPECT_EQ(f->fileSize("textures/a.dds"), 3000u);
        EXPECT_EQ(f->fileSize("missing.dds"), 0u);
        EXPECT_TRUE(f->fileExists("textures/ui/b.png"));
        EXPECT_FALSE(f->fileExists(""));
        EXPECT_FALSE(f->fileExists("missing.dds"));
        EXPECT_EQ(f->canonicalPath("textures/ui/b.png"), "textures/ui/b.png");
    }
    // One byte short of the entry: refused, the buffer untouched.
    std::vector<uint8_t> small(2999, 0x5A);
    EXPECT_FALSE(zip->readFile("textures/a.dds", small.data(), small.size()));
    EXPECT_EQ(small, std::vector<uint8_t>(2999, 0x5A));
    EXPECT_EQ(directory->canonicalPath("textures/ui/../a.dds"), "textures/a.dds");
    EXPECT_EQ(directory->canonicalPath("missing.dds"), "");
    EXPECT_EQ(zip->canonicalPath("Textures/A.DDS"), "Textures/A.DDS");
    EXPECT_FALSE(zip->fileExists("Textures/A.DDS"));
}

TEST(PackFileSystems, ArchiveBasePathIsThePackRoot) {
    testkit::TempFolder temp;
    const fs::path archive = temp.path() / "pack.rtz";
    testkit::write_file(archive, packtest::makeZip({packtest::storedEntry("pack/textures/a.dds", "A"),
                                                    packtest::storedEntry("packed/b.dds", "B"),
                                                    packtest::storedEntry("other.dds", "C")}));
    auto based = FileSystemZip::create(archive, "pack");
    ASSERT_NE(based, nullptr);
    EXPECT_EQ(listFiles(*based), (std::map<std::string, std::string>{{"textures/a.dds", "A"}}));
    auto whole = FileSystemZip::create(archive, "");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(listFiles(*whole).size(), 3u);
}

// Names with "\", repeated names, Zstandard entries and methods the pack
// reader does not take.
TEST(PackFileSystems, ArchiveEntriesByNameAndMethod) {
    const std::string text = "a zstandard compressed replacement image";
    std::vector<uint8_t> plain(text.begin(), text.end());
    std::vector<uint8_t> frame(ZSTD_compressBound(plain.size()));
    frame.resize(ZSTD_compress(frame.data(), frame.size(), plain.data(), plain.size(), 3));
    const uint32_t crc = packtest::crc32(plain);
    const auto size = static_cast<uint32_t>(plain.size());

    testkit::TempFolder temp;
    const fs::path archive = temp.path() / "pack.rtz";
    testkit::write_file(archive, packtest::makeZip({
                                     {"zstd.dds", 93, frame, size, crc},
                                     {"short.dds", 93, frame, size + 1, crc},  // the frame decodes to one byte less
                                     {"bzip2.dds", 12, frame, size, crc},
                                     packtest::storedEntry("sub\\back.png", "back"),
                                     packtest::storedEntry("twice.png", "first"),
                                     packtest::storedEntry("twice.png", "second"),
                                     packtest::storedEntry("folder/", ""),
                                 }));
    auto zip = FileSystemZip::create(archive, "");
    ASSERT_NE(zip, nullptr);
    const auto files = listFiles(*zip);
    EXPECT_EQ(files.count("zstd.dds"), 1u);
    EXPECT_EQ(files.at("zstd.dds"), text);
    EXPECT_EQ(files.at("sub/back.png"), "back");
    EXPECT_EQ(files.at("twice.png"), "second");
    EXPECT_EQ(files.at("short.dds"), "<unreadable>");
    EXPECT_EQ(files.count("bzip2.dds"), 0u);
    EXPECT_EQ(files.count("folder/"), 0u);
    EXPECT_FALSE(zip->fileExists("bzip2.dds"));
    EXPECT_EQ(zip->fileSize("bzip2.dds"), 0u);

    std::vector<uint8_t> buffer(size + 1);
    EXPECT_FALSE(zip->readFile("short.dds", buffer.data(), buffer.size()));
}

// Damaged archives give a message, no file system and no crash; damaged
// entries read as false.
TEST(PackFileSystems, DamagedArchives) {
    testkit::TempFolder temp;
    const std::vector<uint8_t> good = packtest::makeZip({packtest::storedEntry("a.dds", "AAAA")});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size()) - 10);
    const std::vector<Case> cases = {
        {"not an archive", std::vector<uint8_t>(100, 0x41)},
        {"truncated", truncated},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        const fs::path path = temp.path() / (std::string(c.name) + ".rtz");
        testkit::write_file(path, c.bytes);
        EXPECT_EQ(FileSystemZip::create(path, ""), nullptr) << c.name;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(FileSystemZip::create(temp.path() / "missing.rtz", ""), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("failed with error"), std::string::npos);

    // Sizes the method cannot reach: the entries do not exist.
    const fs::path sizes = temp.path() / "sizes.rtz";
    packtest::ZipEntry stored = packtest::storedEntry("stored.dds", "four");
    stored.uncompressedSize = 0xFFFFFFF0u;
    testkit::write_file(sizes, packtest::makeZip({stored,
                                                  {"deflate.dds", 8, std::vector<uint8_t>(4, 0), 4133, 0},
                                                  {"fine.dds", 8, std::vector<uint8_t>(4, 0), 4128, 0}}));
    auto sized = FileSystemZip::create(sizes, "");
    ASSERT_NE(sized, nullptr);
    EXPECT_FALSE(sized->fileExists("stored.dds"));
    EXPECT_FALSE(sized->fileExists("deflate.dds"));
    EXPECT_TRUE(sized->fileExists("fine.dds"));

    // A deflate entry whose stream is damaged is listed but does not read.
    const fs::path path = temp.path() / "deflate.rtz";
    testkit::write_file(path, packtest::makeZip({{"a.dds", 8, std::vector<uint8_t>(40, 0xFF), 100, 0}}));
    auto zip = FileSystemZip::create(path, "");
    ASSERT_NE(zip, nullptr);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(zip->fileExists("a.dds"));
    EXPECT_FALSE(zip->readWholeFile("a.dds", bytes));
}

// No file outside a folder pack is read, through ".." or through a link.
TEST(PackFileSystems, FolderPathsStayInsideTheFolder) {
    testkit::TempFolder temp;
    const fs::path folder = temp.path() / "pack";
    testkit::write_text(folder / "inside.dds", "in");
    testkit::write_text(temp.path() / "outside.dds", "secret");
    fs::create_symlink(temp.path() / "outside.dds", folder / "link.dds");
    fs::create_directory_symlink(temp.path(), folder / "up");
    auto directory = FileSystemDirectory::create(folder);
    for (const char* path : {"../outside.dds", "link.dds", "up/outside.dds", "/etc/hostname"}) {
        std::vector<uint8_t> bytes(16);
        EXPECT_EQ(directory->canonicalPath(path), "") << path;
        EXPECT_FALSE(directory->fileExists(path)) << path;
        EXPECT_EQ(directory->fileSize(path), 0u) << path;
        EXPECT_FALSE(directory->readFile(path, bytes.data(), bytes.size())) << path;
    }
    EXPECT_TRUE(directory->fileExists("inside.dds"));
}

}  // namespace
