// The controller pak's image file: loading, the exact bytes a save writes,
// damaged images kept aside, failed saves, and a save killed halfway.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "../startup/startup_fixture.h"
#include "pak_fixture.h"

namespace {

using namespace pak_test;
using dirura::pak::pak_load;
using dirura::pak::pak_save;
using dirura::pak::pak_view;

struct LoadCase {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t entries;
    std::function<void(const std::vector<PakFileEntry>&)> check;
    std::vector<uint8_t> saved;  // the image the next save writes
};

TEST_F(PakTest, ImagesLoadAsTheyWereWrittenAndSaveBackTheSame) {
    const auto data = pattern(0x50000, 3);
    const std::vector<LoadCase> cases = {
        {"empty formatted pak", ImageBytes(0).bytes(), 0, nullptr, ImageBytes(0).bytes()},
        {"free entry with a size", ImageBytes(1).record(0, 1, 2, 3, 4, 300).bytes(), 1,
         [](const auto& f) {
             EXPECT_EQ(f[0].in_use, 0);
             EXPECT_EQ(f[0].size, 300u);
             EXPECT_EQ(f[0].data, std::vector<uint8_t>(300, 0));
         },
         ImageBytes(1).record(0, 1, 2, 3, 4, 300).bytes()},
        {"oversized file clamped", ImageBytes(1).record(1, 1, 2, 3, 4, 0x50000, data).bytes(), 1,
         [&](const auto& f) {
             EXPECT_EQ(f[0].size, 0x40000u);
             EXPECT_TRUE(std::equal(f[0].data.begin(), f[0].data.end(), data.begin()));
         },
         ImageBytes(1).record(1, 1, 2, 3, 4, 0x40000, {data.begin(), data.begin() + 0x40000}).bytes()},
        {"nonzero in-use byte counts as in use",
         ImageBytes(1).record(7, 0xBEEF, 0x11223344, 0x55667788, 0x99AABBCC, 3, {1, 2, 3}).bytes(), 1,
         [](const auto& f) {
             EXPECT_EQ(f[0], (PakFileEntry{1, 0xBEEF, 0x11223344, 0x55667788, 0x99AABBCC, 3, {1, 2, 3}}));
         },
         ImageBytes(1).record(1, 0xBEEF, 0x11223344, 0x55667788, 0x99AABBCC, 3, {1, 2, 3}).bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_image(c.bytes);
        pak_load();
        const auto view = pak_view();
        EXPECT_TRUE(view.loaded);
        EXPECT_TRUE(view.formatted);
        ASSERT_EQ(view.files.size(), c.entries);
        if (c.check) c.check(view.files);
        ASSERT_TRUE(pak_save());
        EXPECT_EQ(image(), c.saved);
        EXPECT_FALSE(fs::exists(image_path().string() + ".damaged"));
    }
}

TEST_F(PakTest, OnlySixteenOfMoreEntriesAreRead) {
    ImageBytes twenty(20);
    for (uint32_t i = 0; i < 20; i++) twenty.record(1, 1, i, 3, 4, 1, {static_cast<uint8_t>(i)});
    write_image(twenty.bytes());
    pak_load();
    ASSERT_EQ(files().size(), 16u);
    EXPECT_EQ(files()[15].game_code, 15u);
    ASSERT_TRUE(pak_save());
    EXPECT_EQ(image()[4], 16);
}

TEST_F(PakTest, AMissingImageIsAnEmptyUnformattedPak) {
    pak_load();
    const auto view = pak_view();
    EXPECT_TRUE(view.loaded);
    EXPECT_FALSE(view.formatted);
    EXPECT_TRUE(view.files.empty());
    EXPECT_NE(log_text().find("pak_load path=saves/mempak.bin -> no existe (pak vacio)"), std::string::npos);
}

TEST_F(PakTest, ADamagedImageIsSetAsideByteForByteBeforeItIsReplaced) {
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"magic invalido", {'Q', 'V', 'P', 'X', 0, 0, 0, 0}},
        {"magic invalido", {'Q', 'V'}},
        {"corto", {'Q', 'V', 'P', 'K', 1, 0}},
        {"corto", ImageBytes(2).record(1, 1, 2, 3, 4, 2, {9, 9}).raw({1, 2, 3}).bytes()},
        {"corto", ImageBytes(1).record(1, 1, 2, 3, 4, 300, pattern(299, 1)).bytes()},
        {"tamano incorrecto", ImageBytes(1).record(0, 1, 2, 3, 4, 8).raw({0xEE}).bytes()},
    };
    for (const auto& [why, bytes] : cases) {
        SCOPED_TRACE(why);
        fs::remove_all(folder_.path() / "saves");
        write_image(bytes);
        pak_load();
        EXPECT_FALSE(pak_view().formatted);
        EXPECT_TRUE(pak_view().files.empty());
        EXPECT_EQ(image(), bytes) << "loading alone changes nothing";

        ::testing::internal::CaptureStderr();
        ASSERT_EQ(allocate(16), dirura::pak::PFS_OK);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("(") + why + "); copia guardada en saves/mempak.bin.damaged"), std::string::npos)
            << err;
        EXPECT_EQ(testkit::read_file(image_path().string() + ".damaged"), bytes);
        EXPECT_EQ(image(), ImageBytes(1)
                               .record(1, kCompany, kGame, files()[0].name_word, files()[0].ext_word, 16,
                                       std::vector<uint8_t>(16, 0))
                               .bytes());
        // Later saves replace the now sound image without another copy.
        ASSERT_EQ(remove(), dirura::pak::PFS_OK);
        EXPECT_FALSE(fs::exists(image_path().string() + ".damaged.1"));
    }
}

TEST_F(PakTest, AnEarlierCopyOfADamagedImageIsNeverOverwritten) {
    const std::vector<uint8_t> first = {'B', 'A', 'D', '1'};
    const std::vector<uint8_t> second = {'B', 'A', 'D', '2', '!'};
    for (const auto& bytes : {first, second}) {
        write_image(bytes);
        dirura::pak::reload_controller_pak();
        ASSERT_EQ(allocate(1), dirura::pak::PFS_OK);
    }
    EXPECT_EQ(testkit::read_file(image_path().string() + ".damaged"), first);
    EXPECT_EQ(testkit::read_file(image_path().string() + ".damaged.1"), second);
}

// A folder in the image's place: the new image can be written beside it but
// never renamed over it.
TEST_F(PakTest, AFailedSaveIsReportedAndChangesNothing) {
    ASSERT_EQ(allocate(300), dirura::pak::PFS_OK);
    const auto before = files();
    const auto saved = image();
    fs::remove(image_path());
    fs::create_directories(image_path() / "blocker");

    const std::vector<uint8_t> data = pattern(300, 5);
    std::memcpy(rdram() + dirura::guest_offset(kBuffer), data.data(), data.size());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_write(0, true, 0, 300), dirura::pak::PFS_ERR_CONTRFAIL);
    set_name("SAV2", "DAT0");
    EXPECT_EQ(allocate(16), dirura::pak::PFS_ERR_CONTRFAIL);
    set_name("SAVE", "DAT0");
    EXPECT_EQ(remove(), dirura::pak::PFS_ERR_CONTRFAIL);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[PAK] no se pudo escribir saves/mempak.bin"), std::string::npos);
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(fs::is_directory(image_path()));
    EXPECT_FALSE(fs::exists(image_path().string() + ".temp"));

    // Once the image can be written again, the next change goes through.
    fs::remove_all(image_path());
    EXPECT_EQ(read_write(0, true, 0, 300), dirura::pak::PFS_OK);
    pak_load();
    EXPECT_EQ(files()[0].data, data);
}

// A child saves two large images in turn until it is killed; whatever moment
// the kill hits, the image on disk is one of the two, whole.
TEST_F(PakTest, AKillDuringASaveLeavesTheOldOrTheNewImage) {
    constexpr int32_t kSize = 0x3F000;
    ASSERT_EQ(allocate(kSize), dirura::pak::PFS_OK);
    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (uint8_t k = 0;; k ^= 1) {
                dirura::fill_guest(rdram(), kBuffer, k ? 0xAA : 0x55, kSize);
                read_write(0, true, 0, kSize);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(3000 + 1700 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        pak_load();
        const auto view = pak_view();
        ASSERT_TRUE(view.formatted) << "the image on disk is damaged";
        ASSERT_EQ(view.files.size(), 1u);
        const auto& d = view.files[0].data;
        ASSERT_EQ(d.size(), static_cast<size_t>(kSize));
        const uint8_t first = d[0];
        EXPECT_TRUE(first == 0 || first == 0xAA || first == 0x55);
        EXPECT_EQ(std::count(d.begin(), d.end(), first), kSize) << "a mix of two images";
    }
}

}  // namespace

namespace {

// Once the game has its save file, the image is that file's path with ".pak"
// appended.
TEST_F(PakTest, TheImageLiesBesideTheSaveFile) {
    using namespace startup_test;
    const fs::path data = folder_.path() / "data";
    dirura::reset_game_registry_for_tests();
    dirura::set_data_folder(data);
    register_game(test_registration(dirura::rom_digest(make_image()), 3));
    dirura::set_save_type(3);
    dirura::start_game(kGameId);
    dirura::init_saving(rdram());
    const fs::path expected = data / "saves" / "qv.test.bin.pak";
    EXPECT_EQ(dirura::pak::get_pak_path(), expected);
    EXPECT_EQ(allocate(4), dirura::pak::PFS_OK);
    EXPECT_EQ(testkit::read_file(expected).size(), 8u + 19 + 4);
    dirura::reset_saving_for_tests();
    dirura::reset_game_registry_for_tests();
}

}  // namespace
