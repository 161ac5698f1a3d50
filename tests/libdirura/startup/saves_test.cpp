// Cartridge save storage: the save thread, the ".temp"/".bak" files, reads
// that fall back to the ".bak", and save-file names from mods.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dirura/memory.h"
#include "hostos/callbacks.h"
#include "startup_fixture.h"
#include "testkit/guest.h"

namespace {

using namespace startup_test;

std::atomic<int> g_error_reports{0};
void count_error(const char*) { g_error_reports++; }

class SavesTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        g_error_reports = 0;
        hostos::ErrorCallbacks errors;
        errors.show_error_message = count_error;
        hostos::set_error_callbacks(errors);
        register_for(make_image(), 3);
        dirura::set_save_type(3);
        dirura::start_game(kGameId);
    }
    void TearDown() override {
        hostos::set_error_callbacks({});
        StartupTest::TearDown();
    }
    uint8_t* rdram() { return mem_.rdram(); }
    std::filesystem::path save_path() const { return data() / "saves" / "qv.test.bin"; }

    // A DMA write of `size` bytes of `value` to save memory at `offset`.
    void save_write(uint32_t offset, uint8_t value, uint32_t size = 16) {
        dirura::fill_guest(rdram(), 0x80100000, value, size);
        dirura::do_dma(rdram(), 0, 0x80100000, dirura::kPiSaveBase + offset, size, 1);
    }
    // Waits until the save thread has written the file n times.
    bool wait_for_writes(uint64_t n) {
        for (int i = 0; i < 400 && dirura::save_file_writes() < n; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return dirura::save_file_writes() >= n;
    }
    std::vector<uint8_t> guest_bytes(uint32_t addr, size_t n) {
        std::vector<uint8_t> out(n);
        dirura::copy_from_guest(rdram(), addr, out.data(), n);
        return out;
    }

    testkit::GuestMemory mem_;
};

TEST_F(SavesTest, ASaveReachesItsFileSurvivesARestartAndKeepsABackup) {
    dirura::init_saving(rdram());
    EXPECT_EQ(dirura::get_save_file_path(), save_path());

    save_write(0x100, 0xA1);
    ASSERT_TRUE(wait_for_writes(1));
    auto file = read_file(save_path());
    ASSERT_EQ(file.size(), 0x8000u);
    EXPECT_EQ(file[0x100], 0xA1);
    EXPECT_FALSE(std::filesystem::exists(data() / "saves" / "qv.test.bin.temp"));

    save_write(0x100, 0xB2);
    ASSERT_TRUE(wait_for_writes(2));
    EXPECT_EQ(read_file(save_path())[0x100], 0xB2);
    EXPECT_EQ(read_file(data() / "saves" / "qv.test.bin.bak")[0x100], 0xA1);

    // Restart: the buffer comes back from the file and the game reads it by DMA.
    dirura::reset_saving_for_tests();
    dirura::init_saving(rdram());
    dirura::do_dma(rdram(), 0, 0x80200000, dirura::kPiSaveBase + 0x100, 16, 0);
    EXPECT_EQ(guest_bytes(0x80200000, 16), std::vector<uint8_t>(16, 0xB2));
}

TEST_F(SavesTest, WritesInQuickSuccessionMergeIntoOneFileWrite) {
    dirura::init_saving(rdram());
    for (uint32_t i = 0; i < 10; i++) save_write(i * 16, static_cast<uint8_t>(i + 1));
    ASSERT_TRUE(wait_for_writes(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(dirura::save_file_writes(), 1u);
    EXPECT_EQ(read_file(save_path())[9 * 16], 10);
}

TEST_F(SavesTest, ASavePendingAtQuitIsWritten) {
    dirura::init_saving(rdram());
    save_write(0, 0x77);
    dirura::join_save_thread();
    EXPECT_EQ(read_file(save_path())[0], 0x77);
}

TEST_F(SavesTest, AnUnwritableSaveIsReportedOnceAndThePreviousStaysIntact) {
    dirura::init_saving(rdram());
    save_write(0, 0x11);
    ASSERT_TRUE(wait_for_writes(1));

    // A folder where the temporary file must go: every write fails.
    const auto temp = data() / "saves" / "qv.test.bin.temp";
    std::filesystem::create_directories(temp);
    for (int i = 0; i < 3; i++) {
        const uint64_t failures = dirura::save_write_failures();
        save_write(0, static_cast<uint8_t>(0x20 + i));
        for (int t = 0; t < 400 && dirura::save_write_failures() == failures; t++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_GE(dirura::save_write_failures(), 3u);
    EXPECT_EQ(g_error_reports.load(), 1);
    EXPECT_EQ(read_file(save_path())[0], 0x11);

    // Once the way is clear, the data still in the buffer reaches the file at quit.
    std::filesystem::remove(temp);
    dirura::join_save_thread();
    EXPECT_EQ(read_file(save_path())[0], 0x22);
}

TEST_F(SavesTest, StartUpReadsTheBackupWhenTheFileCannotBeOpenedAndZeroFillsAShortFile) {
    std::vector<uint8_t> bak(0x10, 0xCD);
    write_file(data() / "saves" / "qv.test.bin.bak", bak);
    dirura::init_saving(rdram());
    auto buffer = dirura::save_buffer_copy();
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 0x10), bak);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 0x10, buffer.end()), std::vector<uint8_t>(0x8000 - 0x10, 0));
}

TEST_F(SavesTest, SaveFileNamesFromModsStayInsideTheSavesFolder) {
    dirura::init_saving(rdram());
    const struct {
        const char* subfolder;
        const char* name;
    } refused[] = {
        {"", "../escape"}, {"", ".."},     {"..", "name"}, {"a/b", "name"},  {"", "sub/name"},
        {"", "sub\\name"}, {"", "C:name"}, {"", ""},       {"/abs", "name"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(dirura::change_save_file(r.subfolder, r.name)) << r.subfolder << " " << r.name;
        EXPECT_EQ(dirura::get_save_file_path(), save_path());
    }

    write_file(data() / "saves" / "mymod" / "slot2.bin", std::vector<uint8_t>(4, 0x42));
    ASSERT_TRUE(dirura::change_save_file("mymod", "slot2"));
    EXPECT_EQ(dirura::get_save_file_path(), data() / "saves" / "mymod" / "slot2.bin");
    EXPECT_EQ(dirura::save_buffer_copy()[0], 0x42);
    save_write(0, 0x43);
    ASSERT_TRUE(wait_for_writes(1));
    EXPECT_EQ(read_file(data() / "saves" / "mymod" / "slot2.bin")[0], 0x43);
}

}  // namespace
