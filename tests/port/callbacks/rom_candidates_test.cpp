// The cartridge-image candidates: which names count as images, and the order
// in which the "rom" folder and the program folder are searched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "qv/startup.h"

namespace {

namespace fs = std::filesystem;

TEST(RomCandidates, ImageNamesByTheirLastExtension) {
    struct Case {
        const char* path;
        bool image;
    };
    const Case cases[] = {
        {"game.z64", true},      {"GAME.Z64", true},   {"dir/Game.Z64", true}, {".z64", true},
        {"game.z64.bak", false}, {"z64", false},       {"game.n64", false},    {"game.v64", false},
        {"game.z6", false},      {"game.z644", false}, {".", false},           {"..", false},
    };
    for (const Case& c : cases) EXPECT_EQ(qv::is_z64_file(c.path), c.image) << c.path;
}

class RomCandidatesFolder : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(testing::TempDir()) / "qv_rom_candidates";
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    fs::path root_;
};

TEST_F(RomCandidatesFolder, RomFolderFirstThenProgramFolderEachSortedByPath) {
    touch(root_ / "b.z64");
    touch(root_ / "A.Z64");
    touch(root_ / "notes.txt");
    touch(root_ / "rom" / "y.z64");
    touch(root_ / "rom" / "x.z64");
    touch(root_ / "rom" / "deeper" / "z.z64");  // sub-folders are not searched
    fs::create_directories(root_ / "rom.z64");  // a folder is no image
    const std::vector<fs::path> expected = {root_ / "rom" / "x.z64", root_ / "rom" / "y.z64", root_ / "A.Z64",
                                            root_ / "b.z64"};
    EXPECT_EQ(qv::find_rom_candidates(root_), expected);
}

TEST_F(RomCandidatesFolder, MissingFoldersGiveNothing) {
    EXPECT_TRUE(qv::find_rom_candidates(root_ / "absent").empty());
    // "rom" as a plain file is skipped; the program folder is still searched.
    touch(root_ / "rom");
    touch(root_ / "only.z64");
    EXPECT_EQ(qv::find_rom_candidates(root_), std::vector<fs::path>{root_ / "only.z64"});
}

}  // namespace
