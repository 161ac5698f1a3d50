// Cartridge image validation: byte orders, result codes, the stored image.
#include <gtest/gtest.h>

#include "startup_fixture.h"

namespace {

using dirura::RomCheck;
using namespace startup_test;

class RomTest : public StartupTest {};

TEST_F(RomTest, EveryByteOrderGivesTheSameStoredImage) {
    const auto image = make_image();
    register_for(image);
    const struct {
        const char* order;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"big-endian", image},
        {"32-bit little-endian", to_word_swapped(image)},
        {"16-bit swapped", to_half_swapped(image)},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dirura::stored_rom_path(kGameId));
        const auto path = data() / "in.z64";
        write_file(path, c.bytes);
        EXPECT_EQ(dirura::select_rom(path, kGameId), RomCheck::good) << c.order;
        EXPECT_EQ(read_file(dirura::stored_rom_path(kGameId)), image) << c.order;
    }
}

TEST_F(RomTest, RefusalsGiveTheirResultCodes) {
    const auto image = make_image();
    register_for(image);
    auto other_version = image;
    other_version[0x1000] ^= 0xFF;  // same header name, other bytes
    const std::vector<uint8_t> five_bytes = {0x80, 0x37, 0x12, 0x40, 0x00};
    std::filesystem::create_directories(data() / "folder.z64");

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;  // written as the candidate unless `path` is given
        const char* path;
        const char* game_id;
        RomCheck result;
    } cases[] = {
        {"another game", make_image(0x4000, "SOME OTHER GAME", 2), nullptr, kGameId, RomCheck::other_game},
        {"another version", other_version, nullptr, kGameId, RomCheck::other_version},
        {"too short for the header name", five_bytes, nullptr, kGameId, RomCheck::other_game},
        {"not a cartridge image", {'h', 'e', 'l', 'l', 'o', '!', '!', '!'}, nullptr, kGameId, RomCheck::not_a_rom},
        {"empty file", {}, nullptr, kGameId, RomCheck::unreadable},
        {"missing file", {}, "missing.z64", kGameId, RomCheck::unreadable},
        {"a directory named .z64", {}, "folder.z64", kGameId, RomCheck::unreadable},
        {"unregistered game", image, nullptr, "qv.nothing", RomCheck::unknown_game},
    };
    for (const auto& c : cases) {
        auto path = data() / "candidate.z64";
        if (c.path) {
            path = data() / c.path;
        } else {
            write_file(path, c.bytes);
        }
        EXPECT_EQ(dirura::select_rom(path, c.game_id), c.result) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dirura::stored_rom_path(kGameId))) << c.what;
    }
}

TEST_F(RomTest, AFileFarLargerThanACartridgeIsRefusedUnread) {
    const auto image = make_image();
    register_for(image);
    const auto path = data() / "huge.z64";
    write_file(path, image);                                          // a valid start ...
    std::filesystem::resize_file(path, dirura::kMaxRomFileSize + 1);  // ... in a sparse 64 MiB + 1 file
    EXPECT_EQ(dirura::select_rom(path, kGameId), RomCheck::not_a_rom);
}

TEST_F(RomTest, ImageIsPaddedToWholeWordsBeforeHashing) {
    auto image = make_image(0x1001);
    auto padded = image;
    padded.resize(0x1004, 0);
    register_for(padded);
    const auto path = data() / "odd.z64";
    write_file(path, image);
    EXPECT_EQ(dirura::select_rom(path, kGameId), RomCheck::good);
    EXPECT_EQ(read_file(dirura::stored_rom_path(kGameId)), padded);
}

TEST_F(RomTest, AnImageThatCannotBeStoredIsNotGood) {
    const auto image = make_image();
    register_for(image);
    // A folder in the way of the stored image: the write cannot succeed.
    std::filesystem::create_directories(dirura::stored_rom_path(kGameId));
    const auto path = data() / "in.z64";
    write_file(path, image);
    EXPECT_EQ(dirura::select_rom(path, kGameId), RomCheck::store_failed);
    EXPECT_FALSE(std::filesystem::exists(data() / "qv.test.z64.temp"));
}

TEST_F(RomTest, StoredImageIsCheckedAndADamagedCopyDeleted) {
    const auto image = make_image();
    register_for(image);
    const auto game = *dirura::find_game(kGameId);
    const auto stored = dirura::stored_rom_path(kGameId);

    EXPECT_FALSE(dirura::check_stored_rom(game));  // none yet

    write_file(stored, image);
    EXPECT_TRUE(dirura::check_stored_rom(game));
    EXPECT_TRUE(std::filesystem::exists(stored));

    dirura::start_game(kGameId);
    ASSERT_TRUE(dirura::load_stored_rom());
    const auto rom = dirura::get_rom();
    EXPECT_EQ(std::vector<uint8_t>(rom.data, rom.data + rom.size), image);

    auto damaged = image;
    damaged[0x2000] ^= 1;
    write_file(stored, damaged);
    EXPECT_FALSE(dirura::load_stored_rom());
    EXPECT_FALSE(std::filesystem::exists(stored));
}

TEST_F(RomTest, ASecondRegistrationOfAnIdKeepsTheFirst) {
    register_game(test_registration(1));
    auto second = test_registration(2);
    second.display_name = "Second";
    register_game(second);
    EXPECT_EQ(dirura::find_game(kGameId)->rom_hash, 1u);
    EXPECT_EQ(dirura::registered_games().size(), 1u);
}

TEST(RomRegistration, AnEmptyDisplayNameEndsTheProcess) {
    GameRegistration g = test_registration(1);
    g.display_name.clear();
    EXPECT_EXIT(register_game(g), ::testing::ExitedWithCode(1), "Game display name was not set.");
}

}  // namespace
