// Pack loading into a texture cache without a GPU: the packs' tables, the
// checks of cached textures, the edits of a single folder and the failures.
#include "lumo/render/replacement_packs.h"

#include <gtest/gtest.h>

#include "pack_fixture.h"
#include "testkit/files.h"

namespace {

using namespace Lumo;
namespace fs = std::filesystem;

constexpr uint64_t HashA = 0x00000000000000a1;
constexpr uint64_t HashB = 0x00000000000000b2;
constexpr uint64_t HashAuto = 0x00000000000000c3;

class PackLoading : public testing::Test {
protected:
    void SetUp() override {
        folder = temp.path() / "pack";
        testkit::write_text(folder / "lumo.json", R"({"textures": [
            {"path": "textures/a", "hashes": {"lumo": "00000000000000a1"}},
            {"path": "textures/ui/b.png", "hashes": {"lumo": "00000000000000b2"}, "operation": "stall"},
            {"hashes": {"lumo": "00000000000000c3"}},
            {"path": "textures/missing", "hashes": {"lumo": "00000000000000d4"}},
            {"path": "../outside", "hashes": {"lumo": "00000000000000e5"}}
        ], "shiftFilters": [{"wildcard": "textures/ui/*", "shift": "none"}]})");
        testkit::write_text(folder / "textures/a.dds", "a");
        testkit::write_text(folder / "textures/ui/b.png", "b");
        testkit::write_text(folder / "auto/00000000000000C3.png", "c");
        testkit::write_text(temp.path() / "outside.dds", "secret");
    }

    ReplacementMap& map() { return cache.textureMap.replacementMap; }

    // A cached texture with no TMEM bytes: its own key stands for every version.
    void addCachedTexture(uint64_t key) {
        auto* texture = new Texture();
        texture->width = 8;
        texture->height = 8;
        cache.textureMap.add(key, 0, texture);
    }

    std::vector<ReplacementResolvedPath> checksFor(uint64_t hash) {
        std::vector<ReplacementResolvedPath> checks;
        cache.addReplacementCheck(hash, 8, 8, 0, LoadTile{}, {}, false, checks, 0);
        return checks;
    }

    testkit::TempFolder temp;
    fs::path folder;
    TextureCache cache;
    ReplacementPacks packs{cache, 0};
};

TEST_F(PackLoading, FolderAndArchiveGiveTheSameReplacementMap) {
    const fs::path archive = temp.path() / "pack.rtz";
    if (!packtest::zipFolder(folder, archive)) GTEST_SKIP() << "/usr/bin/zip is missing";

    ASSERT_TRUE(packs.loadReplacementDirectory({folder, ""}));
    EXPECT_TRUE(map().singleFolder);
    const auto fromFolder = map().resolvedPathMaps.at(0);
    EXPECT_EQ(map().usedHashVersions, std::vector<uint32_t>{5});
    ASSERT_EQ(fromFolder.size(), 3u);
    EXPECT_EQ(fromFolder.at(HashA).relativePath, "textures/a.dds");
    EXPECT_EQ(fromFolder.at(HashA).resolvedShift, ReplacementShift::Half);
    EXPECT_EQ(fromFolder.at(HashB).resolvedOperation, ReplacementOperation::Stall);
    EXPECT_EQ(fromFolder.at(HashB).resolvedShift, ReplacementShift::None);
    EXPECT_EQ(fromFolder.at(HashAuto).relativePath, "auto/00000000000000C3.png");

    ASSERT_TRUE(packs.loadReplacementDirectory({archive, ""}));
    EXPECT_FALSE(map().singleFolder);
    const auto& fromArchive = map().resolvedPathMaps.at(0);
    ASSERT_EQ(fromArchive.size(), fromFolder.size());
    for (const auto& [hash, record] : fromFolder) {
        ASSERT_EQ(fromArchive.count(hash), 1u) << hash;
        EXPECT_EQ(fromArchive.at(hash).relativePath, record.relativePath);
        EXPECT_EQ(fromArchive.at(hash).resolvedOperation, record.resolvedOperation);
        EXPECT_EQ(fromArchive.at(hash).resolvedShift, record.resolvedShift);
    }
    // An archive is never edited or saved.
    EXPECT_FALSE(packs.saveReplacementDatabase());
    EXPECT_FALSE(packs.addManualReplacement(HashA, "textures/a.dds", ReplacementShift::Half));
    packs.setReplacementOperation(HashA, ReplacementOperation::Stall);
    EXPECT_EQ(map().resolvedPathMaps[0].at(HashA).resolvedOperation, ReplacementOperation::Stream);
}

// A later pack overrides an earlier one; cached textures are checked again.
TEST_F(PackLoading, LaterPacksWinAndCachedTexturesAreChecked) {
    const fs::path second = temp.path() / "second";
    testkit::write_text(second / "lumo.json",
                        R"({"textures": [{"path": "mine", "hashes": {"lumo": "00000000000000a1"}}]})");
    testkit::write_text(second / "mine.png", "m");
    addCachedTexture(HashA);
    addCachedTexture(0x77);

    ASSERT_TRUE(packs.loadReplacementDirectories({{folder, ""}, {second, ""}}));
    EXPECT_FALSE(map().singleFolder);
    const auto checks = checksFor(HashA);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].fileSystemIndex, 1u);
    EXPECT_EQ(checks[0].relativePath, "mine.png");
    ASSERT_EQ(checksFor(HashB).size(), 1u);
    EXPECT_EQ(checksFor(HashB)[0].fileSystemIndex, 0u);
    EXPECT_TRUE(cache.hasReplacement(HashB));
    // Only the cached texture that a pack replaces is queued for its check.
    ASSERT_EQ(cache.replacementChecks.size(), 1u);
    EXPECT_EQ(cache.replacementChecks[0].hash, HashA);
    EXPECT_EQ(cache.replacementChecks[0].relativePath, "mine.png");

    // Unloading leaves no texture with a replacement to find.
    packs.unloadReplacements();
    EXPECT_TRUE(checksFor(HashA).empty());
    EXPECT_TRUE(map().directories.empty());
    EXPECT_TRUE(packs.loadReplacementDirectories({}));
    EXPECT_TRUE(map().fileSystems.empty());
}

TEST_F(PackLoading, FailuresGiveMessagesAndNoCrash) {
    const fs::path damaged = temp.path() / "damaged.rtz";
    testkit::write_text(damaged, "this is not an archive");
    const fs::path badDatabase = temp.path() / "bad";
    testkit::write_text(badDatabase / "lumo.json", R"({"textures": [{"path": 1}]})");
    const fs::path futureHash = temp.path() / "future";
    testkit::write_text(
        futureHash / "lumo.json",
        R"({"configuration": {"hashVersion": 6}, "textures": [{"path": "a", "hashes": {"lumo": "1"}}]})");
    testkit::write_text(futureHash / "a.png", "a");
    struct Case {
        const char* name;
        ReplacementDirectory directory;
        bool loads;
        const char* message;
    };
    const Case cases[] = {
        {"misspelt folder",
         {temp.path() / "pakc", ""},
         false,
         "Failed to identify what type of filesystem the path is.\n"},
        {"damaged archive", {damaged, ""}, false, "Failed to load file system as a pack for replacements.\n"},
        {"damaged database", {badDatabase, ""}, true, "JSON parsing error: "},
        {"hash version 6", {futureHash, ""}, true, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(packs.loadReplacementDirectory({folder, ""}));
        testing::internal::CaptureStderr();
        EXPECT_EQ(packs.loadReplacementDirectory(c.directory), c.loads) << c.name;
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.name << ": " << message;
        if (c.message[0] == '\0') {
            EXPECT_EQ(message, "") << c.name;
        }
        // The previous pack is gone either way; nothing of the new one is found.
        EXPECT_TRUE(checksFor(HashA).empty()) << c.name;
        EXPECT_TRUE(checksFor(1).empty()) << c.name;
    }
}

TEST_F(PackLoading, SingleFolderEditsAndSave) {
    addCachedTexture(HashB);
    ASSERT_TRUE(packs.loadReplacementDirectory({folder, ""}));
    ASSERT_TRUE(map().singleFolder);

    packs.setReplacementOperation(HashB, ReplacementOperation::Preload);
    EXPECT_EQ(map().resolvedPathMaps[0].at(HashB).resolvedOperation, ReplacementOperation::Preload);
    EXPECT_EQ(map().database.getTexture(HashB).operation, ReplacementOperation::Preload);
    packs.setReplacementShift(HashA, ReplacementShift::None);
    EXPECT_EQ(map().resolvedPathMaps[0].at(HashA).resolvedShift, ReplacementShift::None);
    packs.setReplacementDefaultOperation(ReplacementOperation::Stall);
    EXPECT_EQ(map().resolvedPathMaps[0].at(HashA).resolvedOperation, ReplacementOperation::Stall);
    EXPECT_EQ(map().resolvedPathMaps[0].at(HashB).resolvedOperation, ReplacementOperation::Preload);
    packs.setReplacementDefaultShift(ReplacementShift::None);
    EXPECT_EQ(map().resolvedPathMaps[0].at(HashAuto).resolvedShift, ReplacementShift::None);
    // A refresh keeps the queued checks and adds the edited texture's.
    EXPECT_FALSE(cache.replacementChecks.empty());
    EXPECT_EQ(cache.replacementChecks.back().resolvedOperation, ReplacementOperation::Preload);

    // Entries with a path stay even when their file is missing; path-less
    // entries without a file go.
    ReplacementTexture orphan;
    orphan.hashes.lumo = "00000000000000f6";
    map().database.addTexture(orphan);
    packs.removeUnresolvedReplacementEntries();
    EXPECT_EQ(map().database.textures.size(), 5u);
    EXPECT_TRUE(map().database.getTexture(0xf6).hashes.lumo.empty());
    EXPECT_FALSE(map().database.getTexture(0xd4).hashes.lumo.empty());

    // A manual replacement by a file already loaded needs no decoding: the
    // entry, the record and the check are there at once.
    map().addLoadedTexture(new Texture(), 0, "textures/ui/b.png", true);
    ASSERT_TRUE(packs.addManualReplacement(0x99, "textures\\ui\\b.png", ReplacementShift::Half));
    EXPECT_EQ(map().database.getTexture(0x99).path, "textures/ui/b");
    EXPECT_EQ(map().database.getTexture(0x99).hashes.lumo, "0000000000000099");
    EXPECT_EQ(map().resolvedPathMaps[0].at(0x99).relativePath, "textures/ui/b.png");
    EXPECT_EQ(map().resolvedPathMaps[0].at(0x99).resolvedOperation, ReplacementOperation::Stall);
    EXPECT_EQ(cache.replacementChecks.back().hash, 0x99u);
    EXPECT_FALSE(packs.addManualReplacement(0x98, "textures/none.png", ReplacementShift::Half));

    ASSERT_TRUE(packs.saveReplacementDatabase());
    EXPECT_TRUE(fs::exists(folder / "lumo.json.old"));
    const std::string saved = testkit::read_text(folder / "lumo.json");
    EXPECT_NE(saved.find(R"("defaultOperation": "stall")"), std::string::npos);
    EXPECT_NE(saved.find(R"("operation": "preload")"), std::string::npos);

    // Another folder without a database starts from an empty one: its save
    // holds none of this folder's entries.
    const fs::path bare = temp.path() / "bare";
    fs::create_directories(bare);
    ASSERT_TRUE(packs.loadReplacementDirectory({bare, ""}));
    EXPECT_TRUE(map().database.textures.empty());
    ASSERT_TRUE(packs.saveReplacementDatabase());
    EXPECT_EQ(testkit::read_text(bare / "lumo.json").find("00000000000000a1"), std::string::npos);
}

}  // namespace
