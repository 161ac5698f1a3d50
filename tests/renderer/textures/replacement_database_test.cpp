#include "lumo/textures/replacement_database.h"

#include <gtest/gtest.h>

#include <sstream>

#include "lumo/textures/file_system.h"
#include "pack_fixture.h"
#include "testkit/files.h"

namespace {

using namespace Lumo;
namespace fs = std::filesystem;

ReplacementDatabase readText(const std::string& text) {
    return ReplacementDatabase::read(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string saved(const ReplacementDatabase& database) {
    std::ostringstream stream;
    EXPECT_TRUE(database.saveDatabase(stream));
    return stream.str();
}

TEST(ReplacementDatabaseRead, ConfigurationDefaultsByVersion) {
    struct Case {
        const char* document;
        ReplacementOperation operation;
        ReplacementShift shift;
        uint32_t hashVersion;
    };
    const Case cases[] = {
        {"{}", ReplacementOperation::Stream, ReplacementShift::Half, 5},
        {R"({"configuration": {}})", ReplacementOperation::Stream, ReplacementShift::None, 1},
        {R"({"configuration": {"configurationVersion": 3}})", ReplacementOperation::Stream, ReplacementShift::Half, 1},
        {R"({"configuration": {"autoPath": "rice", "defaultOperation": "stall", "defaultShift": "half",
             "hashVersion": 4}})",
         ReplacementOperation::Stall, ReplacementShift::Half, 4},
        {R"({"configuration": {"defaultOperation": "Stall", "defaultShift": "x"}})", ReplacementOperation::Preload,
         ReplacementShift::None, 1},
    };
    for (const Case& c : cases) {
        const ReplacementDatabase database = readText(c.document);
        EXPECT_EQ(database.configuration.defaultOperation, c.operation) << c.document;
        EXPECT_EQ(database.configuration.defaultShift, c.shift) << c.document;
        EXPECT_EQ(database.configuration.hashVersion, c.hashVersion) << c.document;
        EXPECT_EQ(database.configuration.configurationVersion, 3u) << c.document;
    }
    EXPECT_EQ(readText(cases[3].document).configuration.autoPath, ReplacementAutoPath::Rice);
    // An old document comes out as version 3 with the shift it read.
    const std::string out = saved(readText(cases[1].document));
    EXPECT_NE(out.find(R"("configurationVersion": 3)"), std::string::npos);
    EXPECT_NE(out.find(R"("defaultShift": "none")"), std::string::npos);
}

TEST(ReplacementDatabaseRead, EntriesAndTheirWrittenForm) {
    const ReplacementDatabase database = readText(R"({
        "textures": [
            {"path": "a", "hashes": {"lumov1": "00000000000000aa", "lumo": "00000000000000bb"}},
            {"path": "b", "hashes": {"lumov1": "00000000000000cc", "rice": "1234abcd#0#2"}, "operation": "auto"},
            {"hashes": {"lumo": "00000000000000dd"}, "operation": "Stream", "shift": "none"},
            {"path": "dup", "hashes": {"lumo": "00000000000000BB"}}
        ],
        "operationFilters": [{"wildcard": "textures\\ui\\*"}],
        "shiftFilters": [{"wildcard": "x*", "shift": "none"}],
        "extraFiles": ["readme.txt"]
    })");
    ASSERT_EQ(database.textures.size(), 4u);
    EXPECT_EQ(database.textures[0].hashes.lumo, "00000000000000bb");
    EXPECT_EQ(database.textures[1].hashes.lumo, "00000000000000cc");
    EXPECT_EQ(database.textures[2].operation, ReplacementOperation::Preload);
    EXPECT_EQ(database.textures[2].shift, ReplacementShift::None);
    EXPECT_EQ(database.operationFilters[0].wildcard, "textures/ui/*");
    EXPECT_EQ(database.operationFilters[0].operation, ReplacementOperation::Stream);
    // The later of two entries with one hash is found, and overwritten.
    EXPECT_EQ(database.getTexture(0xbb).path, "dup");
    EXPECT_EQ(database.getTexture(0x99).operation, ReplacementOperation::Auto);
    ReplacementDatabase edited = database;
    ReplacementTexture entry = edited.getTexture(0xbb);
    entry.path = "new";
    EXPECT_EQ(edited.addTexture(entry), 3u);
    EXPECT_EQ(edited.textures[0].path, "a");
    entry.hashes.lumo = hashToString(0xee);
    EXPECT_EQ(edited.addTexture(entry), 4u);

    const std::string out = saved(database);
    EXPECT_EQ(out.find("lumov1"), std::string::npos);
    EXPECT_NE(out.find(R"("lumo": "00000000000000cc")"), std::string::npos);
    EXPECT_NE(out.find(R"("operation": "preload")"), std::string::npos);
    EXPECT_EQ(out.find(R"("operation": "auto")"), std::string::npos);
    // Keys in byte order, four spaces, one end of line.
    EXPECT_LT(out.find("\"configuration\""), out.find("\"extraFiles\""));
    EXPECT_LT(out.find("\"shiftFilters\""), out.find("\"textures\""));
    EXPECT_EQ(out.rfind("\n    \"configuration\"", 4), 1u);
    EXPECT_EQ(out.back(), '\n');
    // What is written reads back the same.
    EXPECT_EQ(saved(readText(out)), out);
}

TEST(ReplacementDatabaseRead, DamagedDocumentsThrow) {
    const char* documents[] = {
        "",
        "{} trailing",
        "{/* comment */}",
        "[]",
        R"({"textures": {}})",
        R"({"textures": [{"path": 3}]})",
        R"({"textures": [{"hashes": {"lumo": 5}}]})",
        R"({"textures": [7]})",
        R"({"configuration": {"hashVersion": "5"}})",
        R"({"configuration": {"configurationVersion": 2.5e85}})",
        R"({"configuration": {"configurationVersion": 4294967296}})",
        R"({"configuration": {"hashVersion": -1}})",
        R"({"configuration": {"hashVersion": 2.0}})",
        R"({"configuration": []})",
        R"({"textures": [{"path": "a")",
    };
    for (const char* document : documents) {
        EXPECT_THROW(readText(document), std::exception) << document;
    }
}

TEST(ReplacementDatabaseRules, FiltersTheLastMatchWins) {
    ReplacementDatabase database;
    database.configuration.defaultOperation = ReplacementOperation::Stream;
    database.operationFilters = {{"*", ReplacementOperation::Stall}, {"textures/ui/*", ReplacementOperation::Preload}};
    EXPECT_EQ(database.resolveOperation("textures/ui/a.png", ReplacementOperation::Auto),
              ReplacementOperation::Preload);
    EXPECT_EQ(database.resolveOperation("textures/b.png", ReplacementOperation::Auto), ReplacementOperation::Stall);
    EXPECT_EQ(database.resolveOperation("textures/b.png", ReplacementOperation::Stream), ReplacementOperation::Stream);
    std::swap(database.operationFilters[0], database.operationFilters[1]);
    EXPECT_EQ(database.resolveOperation("textures/ui/a.png", ReplacementOperation::Auto), ReplacementOperation::Stall);
    database.shiftFilters = {{"*.dds", ReplacementShift::None}};
    EXPECT_EQ(database.resolveShift("a.dds", ReplacementShift::Auto), ReplacementShift::None);
    EXPECT_EQ(database.resolveShift("a.png", ReplacementShift::Auto), ReplacementShift::Half);
}

TEST(ReplacementDatabaseRules, WildcardsHashesAndExtensions) {
    struct Match {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Match matches[] = {
        {"a*b", "ab", true},  {"a*b", "axxb", true}, {"a*b", "abx", false},  {"a?c", "abc", true},
        {"a?c", "ac", false}, {"*", "", true},       {"", "", true},         {"?", "", false},
        {"**", "", true},     {"a*", "", false},     {"*b*b", "abxb", true}, {"A*", "a", false},
    };
    for (const Match& m : matches) {
        EXPECT_EQ(wildcardMatch(m.pattern, m.text), m.matches) << m.pattern << " / " << m.text;
    }
    EXPECT_EQ(hashToString(0xABCDEF0123456789ull), "abcdef0123456789");
    EXPECT_EQ(hashToString(0x12), "0000000000000012");
    EXPECT_EQ(hashFromString("  0xABcd"), 0xabcdu);
    EXPECT_EQ(hashFromString("12g4"), 0x12u);
    EXPECT_EQ(hashFromString("zz"), 0u);
    EXPECT_EQ(hashFromString("-1"), 0u);
    EXPECT_EQ(stripKnownExtension("textures/a.DDS"), "textures/a");
    EXPECT_EQ(stripKnownExtension("a.png.png"), "a.png");
    EXPECT_EQ(stripKnownExtension("a.bmp"), "a.bmp");
}

TEST(ReplacementDatabaseSave, FolderKeepsThePreviousDatabase) {
    testkit::TempFolder temp;
    ReplacementDatabase database;
    ASSERT_TRUE(saveDatabaseToFolder(database, temp.path()));
    EXPECT_TRUE(fs::exists(temp.path() / "lumo.json"));
    EXPECT_FALSE(fs::exists(temp.path() / "lumo.json.old"));
    EXPECT_FALSE(fs::exists(temp.path() / "lumo.json.new"));
    const std::string first = testkit::read_text(temp.path() / "lumo.json");

    database.configuration.defaultOperation = ReplacementOperation::Stall;
    ASSERT_TRUE(saveDatabaseToFolder(database, temp.path()));
    EXPECT_EQ(testkit::read_text(temp.path() / "lumo.json.old"), first);
    EXPECT_NE(testkit::read_text(temp.path() / "lumo.json").find("\"stall\""), std::string::npos);

    EXPECT_FALSE(saveDatabaseToFolder(database, temp.path() / "missing"));
}

// A small pack: explicit paths, automatic names and a path out of the folder.
class ResolvePaths : public testing::Test {
protected:
    void SetUp() override {
        folder = temp.path() / "pack";
        testkit::write_text(folder / "textures/a.dds", "a dds");
        testkit::write_text(folder / "textures/a.png", "a png");
        testkit::write_text(folder / "textures/b.png", "b png");
        testkit::write_text(folder / "deep/00000000000000AB.DDS", "ab");
        testkit::write_text(folder / "00000000000000cd.extra.png", "cd");
        testkit::write_text(folder / "x00000000000000ef.png", "ef");
        testkit::write_text(folder / "title#1234abcd#0#2_all.png", "rice");
        testkit::write_text(temp.path() / "outside.dds", "secret");
    }

    std::unordered_map<uint64_t, ReplacementResolvedPath> resolve(FileSystem& fileSystem, const std::string& document) {
        std::unordered_map<uint64_t, ReplacementResolvedPath> map;
        readText(document).resolvePaths(fileSystem, 2, map, preload);
        return map;
    }

    testkit::TempFolder temp;
    fs::path folder;
    std::unordered_set<std::string> preload;
};

TEST_F(ResolvePaths, ExplicitPathsPreferDdsAndStayInsideThePack) {
    auto directory = FileSystemDirectory::create(folder);
    const auto map = resolve(*directory, R"({"textures": [
        {"path": "textures/a", "hashes": {"lumo": "0000000000000001"}, "operation": "preload"},
        {"path": "textures/b.dds", "hashes": {"lumo": "0000000000000002"}},
        {"path": "textures/missing", "hashes": {"lumo": "0000000000000003"}},
        {"path": "../outside", "hashes": {"lumo": "0000000000000004"}},
        {"path": "textures\\b", "hashes": {"lumo": "0000000000000005"}, "shift": "none"},
        {"path": "textures/a.png", "hashes": {"lumo": "0000000000000005"}}
    ]})");
    EXPECT_EQ(map.size(), 3u);
    ASSERT_EQ(map.count(1), 1u);
    EXPECT_EQ(map.at(1).relativePath, "textures/a.dds");
    EXPECT_EQ(map.at(1).fileSystemIndex, 2u);
    EXPECT_EQ(map.at(1).resolvedOperation, ReplacementOperation::Preload);
    EXPECT_EQ(map.at(1).resolvedShift, ReplacementShift::Half);
    ASSERT_EQ(map.count(2), 1u);
    EXPECT_EQ(map.at(2).relativePath, "textures/b.png");
    EXPECT_EQ(map.at(2).resolvedOperation, ReplacementOperation::Stream);
    EXPECT_EQ(map.count(3), 0u);
    EXPECT_EQ(map.count(4), 0u);
    // The first entry that claims a hash keeps it.
    EXPECT_EQ(map.at(5).relativePath, "textures/b.png");
    EXPECT_EQ(map.at(5).resolvedShift, ReplacementShift::None);
    EXPECT_EQ(preload, (std::unordered_set<std::string>{"textures/a.dds"}));
}

TEST_F(ResolvePaths, AutomaticNames) {
    auto directory = FileSystemDirectory::create(folder);
    const auto lumo = resolve(*directory, R"({"textures": [
        {"hashes": {"lumo": "00000000000000ab"}}, {"hashes": {"lumo": "00000000000000cd"}},
        {"hashes": {"lumo": "00000000000000ef"}}]})");
    EXPECT_EQ(lumo.at(0xab).relativePath, "deep/00000000000000AB.DDS");
    EXPECT_EQ(lumo.at(0xcd).relativePath, "00000000000000cd.extra.png");
    EXPECT_EQ(lumo.count(0xef), 0u);

    const auto rice = resolve(*directory, R"({"configuration": {"autoPath": "rice"}, "textures": [
        {"hashes": {"lumo": "0000000000000001", "rice": "1234abcd#0#2"}},
        {"hashes": {"lumo": "0000000000000002", "rice": "1234ABCD#0#2"}}]})");
    EXPECT_EQ(rice.at(1).relativePath, "title#1234abcd#0#2_all.png");
    EXPECT_EQ(rice.count(2), 0u);
}

// The same pack as a folder and as an archive made by the zip tool resolves
// to the same records.
TEST_F(ResolvePaths, FolderAndArchiveGiveTheSameRecords) {
    const fs::path archive = temp.path() / "pack.rtz";
    if (!packtest::zipFolder(folder, archive)) GTEST_SKIP() << "/usr/bin/zip is missing";
    const std::string document = R"({"textures": [
        {"path": "textures/a", "hashes": {"lumo": "0000000000000001"}},
        {"path": "textures/b", "hashes": {"lumo": "0000000000000002"}, "operation": "preload"},
        {"hashes": {"lumo": "00000000000000ab"}}]})";
    auto directory = FileSystemDirectory::create(folder);
    auto zip = FileSystemZip::create(archive, "");
    ASSERT_NE(zip, nullptr);
    const auto fromFolder = resolve(*directory, document);
    const auto fromArchive = resolve(*zip, document);
    ASSERT_EQ(fromFolder.size(), 3u);
    ASSERT_EQ(fromArchive.size(), fromFolder.size());
    for (const auto& [hash, record] : fromFolder) {
        ASSERT_EQ(fromArchive.count(hash), 1u);
        const ReplacementResolvedPath& other = fromArchive.at(hash);
        EXPECT_EQ(other.relativePath, record.relativePath);
        EXPECT_EQ(other.resolvedOperation, record.resolvedOperation);
        EXPECT_EQ(other.resolvedShift, record.resolvedShift);
    }
}

}  // namespace
