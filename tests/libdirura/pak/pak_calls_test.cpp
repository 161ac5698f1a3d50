// The game's pak calls on the emulated pak: space and entries, reads and
// writes, the records they fill, their log lines, and a reload from another
// thread while the game works on the pak.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pak_fixture.h"

namespace {

using namespace pak_test;
namespace pak = dirura::pak;

constexpr int32_t kOk = pak::PFS_OK;
constexpr int32_t kInvalid = pak::PFS_ERR_INVALID;
constexpr int32_t kNoRoom = pak::PFS_ERR_NO_ROOM;

TEST_F(PakTest, SpaceIsCountedInBlocksOf256Bytes) {
    EXPECT_EQ(free_bytes(), 261632u);
    EXPECT_EQ(allocate(1), kOk);
    EXPECT_EQ(out(), 0u);
    EXPECT_EQ(free_bytes(), 261632u - 256);
    set_name("ZERO", "DAT0");
    EXPECT_EQ(allocate(0), kOk);
    EXPECT_EQ(out(), 1u);
    EXPECT_EQ(free_bytes(), 261632u - 256);
    EXPECT_EQ(allocate(-1), kInvalid);
    EXPECT_EQ(allocate(261632 - 256 + 1), kNoRoom);
    EXPECT_EQ(allocate(261632 - 256), kOk);
    EXPECT_EQ(free_bytes(), 0u);
    EXPECT_EQ(files().size(), 3u);
}

TEST_F(PakTest, SixteenEntriesAndReusedIndexes) {
    for (uint32_t i = 0; i < 16; i++) {
        const std::string name = "F" + std::to_string(100 + i);
        set_name(name.c_str(), "DAT0");
        ASSERT_EQ(allocate(1), kOk);
        ASSERT_EQ(out(), i);
    }
    set_name("MORE", "DAT0");
    EXPECT_EQ(allocate(1), kNoRoom);
    set_name("F105", "DAT0");
    EXPECT_EQ(remove(), kOk);
    EXPECT_EQ(remove(), kInvalid);
    set_name("MORE", "DAT0");
    EXPECT_EQ(allocate(1), kOk);
    EXPECT_EQ(out(), 5u);
    EXPECT_EQ(files().size(), 16u);
}

TEST_F(PakTest, DeletingTheOnlyFileSavesOneFreeRecord) {
    ASSERT_EQ(allocate(40), kOk);
    ASSERT_EQ(remove(), kOk);
    EXPECT_EQ(image(), ImageBytes(1).record(0, kCompany, kGame, files()[0].name_word, files()[0].ext_word, 0).bytes());
    set_name("OTHR", "DAT0");
    EXPECT_EQ(allocate(8), kOk);
    EXPECT_EQ(out(), 0u);
}

TEST_F(PakTest, FindFileMatchesTheWholeIdentity) {
    ASSERT_EQ(allocate(8), kOk);
    EXPECT_EQ(find(), kOk);
    EXPECT_EQ(out(), 0u);
    const std::vector<std::pair<const char*, const char*>> misses = {{"SAVF", "DAT0"}, {"SAVE", "DAT1"}};
    for (const auto& [name, ext] : misses) {
        set_name(name, ext);
        EXPECT_EQ(find(), kInvalid) << name << ext;
        EXPECT_EQ(out(), 0xFFFFFFFFu);
    }
    set_name("SAVE", "DAT0");
    EXPECT_EQ(call(pak::osPfsFindFile, {kRecord, kCompany + 1u, kGame, kName}, {kExt, kOut}), kInvalid);
    EXPECT_EQ(call(pak::osPfsFindFile, {kRecord, kCompany, kGame + 1, kName}, {kExt, kOut}), kInvalid);
}

TEST_F(PakTest, ReadsAndWritesStayInsideTheFile) {
    ASSERT_EQ(allocate(256), kOk);
    const auto data = pattern(256, 9);
    dirura::copy_to_guest(rdram(), kBuffer, data.data(), data.size());
    ASSERT_EQ(read_write(0, true, 0, 256), kOk);
    // Bytes move as guest memory holds them, without reordering.
    const auto written = files()[0].data;
    EXPECT_TRUE(std::equal(written.begin(), written.end(), rdram() + dirura::guest_offset(kBuffer)));

    struct Case {
        const char* what;
        uint32_t file;
        bool write;
        int32_t offset, size, status;
        bool saves;
    };
    const Case cases[] = {
        {"write at the end copies nothing but saves", 0, true, 256, 10, kOk, true},
        {"write past the end", 0, true, 257, 1, kInvalid, false},
        {"negative offset", 0, true, -1, 1, kInvalid, false},
        {"negative size", 0, false, 0, -1, kInvalid, false},
        {"no such file", 1, false, 0, 1, kInvalid, false},
        {"negative file number", 0xFFFFFFFF, false, 0, 1, kInvalid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(image_path());
        EXPECT_EQ(read_write(c.file, c.write, c.offset, c.size), c.status);
        EXPECT_EQ(fs::exists(image_path()), c.saves);
        EXPECT_EQ(files()[0].data.size(), 256u);
    }

    dirura::fill_guest(rdram(), kBuffer, 0xEE, 128);
    EXPECT_EQ(read_write(0, false, 200, 100), kOk);
    const uint8_t* got = rdram() + dirura::guest_offset(kBuffer);
    EXPECT_TRUE(std::equal(got, got + 56, files()[0].data.begin() + 200));
    EXPECT_EQ(got[56], 0xEE);

    set_name("SAVE", "DAT0");
    ASSERT_EQ(remove(), kOk);
    EXPECT_EQ(read_write(0, false, 0, 1), kInvalid);
}

TEST_F(PakTest, InitPakFillsTheRecordOfChannelsZeroToThree) {
    dirura::fill_guest(rdram(), kRecord, 0xCC, 104);
    EXPECT_EQ(call(pak::osPfsInitPak, {0, kRecord, 4}), kInvalid);
    EXPECT_EQ(dirura::mem_u32(rdram(), kRecord), 0xCCCCCCCCu);

    EXPECT_EQ(call(pak::osPfsInitPak, {0, kRecord, 3}), kOk);
    const std::vector<std::pair<uint32_t, uint32_t>> words = {
        {0, 1}, {4, 0}, {8, 3}, {12, 0x2034364E}, {16, 0x00534650}, {20, 0}, {76, 2}, {80, 16}, {96, 2}};
    for (const auto& [at, value] : words) EXPECT_EQ(dirura::mem_u32(rdram(), kRecord + at), value) << at;
    EXPECT_EQ(dirura::mem_u8(rdram(), kRecord + 100), 1);
    EXPECT_EQ(dirura::mem_u8(rdram(), kRecord + 101), 0);
    EXPECT_EQ(dirura::mem_u8(rdram(), kRecord + 103), 0);

    // A new pak is reported only while unformatted, and only for exactly "1".
    for (const char* v : {"1x", "0"}) {
        setenv("QV_PAK_NEWPACK", v, 1);
        EXPECT_EQ(call(pak::osPfsInitPak, {0, kRecord, 0}), kOk) << v;
    }
    setenv("QV_PAK_NEWPACK", "1", 1);
    EXPECT_EQ(call(pak::osPfsInitPak, {0, kRecord, 0}), pak::PFS_ERR_NEW_PACK);
    ASSERT_EQ(allocate(1), kOk);
    EXPECT_EQ(call(pak::osPfsInitPak, {0, kRecord, 0}), kOk);
}

TEST_F(PakTest, FileStateDescribesFilesInUse) {
    ASSERT_EQ(allocate(700), kOk);
    set_name("OTHR", "DAT1");
    ASSERT_EQ(allocate(1), kOk);
    ASSERT_EQ(remove(), kOk);
    const uint32_t state = kOut + 0x100;
    dirura::fill_guest(rdram(), state, 0xCC, 32);
    EXPECT_EQ(call(pak::osPfsFileState, {kRecord, 0, state}), kOk);
    EXPECT_EQ(dirura::mem_u32(rdram(), state), 700u);
    EXPECT_EQ(dirura::mem_u32(rdram(), state + 4), kGame);
    EXPECT_EQ(dirura::mem_u16(rdram(), state + 8), kCompany);
    const uint32_t ext = files()[0].ext_word;
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(dirura::mem_u8(rdram(), state + 10 + i), (ext >> (8 * i)) & 0xFF);
    EXPECT_EQ(dirura::mem_u8(rdram(), state + 14), 0xCC);

    for (uint32_t bad : {1u, 2u, 0xFFFFFFFFu}) EXPECT_EQ(call(pak::osPfsFileState, {kRecord, bad, state}), kInvalid);
    EXPECT_EQ(call(pak::osPfsFileState, {kRecord, 0, 0}), kInvalid);
}

TEST_F(PakTest, FixedAnswersAndFileCounts) {
    ASSERT_EQ(allocate(1), kOk);
    EXPECT_EQ(call(pak::osPfsNumFiles, {kRecord, kOut, kOut + 4}), kOk);
    EXPECT_EQ(dirura::mem_u32(rdram(), kOut), 16u);
    EXPECT_EQ(dirura::mem_u32(rdram(), kOut + 4), 1u);

    EXPECT_EQ(call(pak::osPfsIsPlug, {0, kOut + 8}), kOk);
    EXPECT_EQ(rdram()[dirura::guest_offset(kOut + 8)], 1);  // host byte order
    EXPECT_EQ(call(pak::osPfsChecker, {kRecord}), kOk);
    EXPECT_EQ(call(pak::osPfsRepairId, {kRecord}), kOk);
    EXPECT_EQ(call(pak::osGbpakInit, {0, kRecord, 2}), pak::PFS_ERR_DEVICE);
    EXPECT_EQ(dirura::mem_u32(rdram(), kRecord), 11u);
    EXPECT_EQ(dirura::mem_u32(rdram(), kRecord + 8), 2u);
}

TEST_F(PakTest, CallsLogTheirArgumentsResultsAndThePakState) {
    for (uint32_t i = 0; i < 4; i++) {
        ASSERT_EQ(call(pak::osPfsInitPak, {0, dirura::pak::kPakRecords + 104 * i, i}), kOk);
    }
    free_bytes();
    allocate(10);
    read_write(0, false, 0, 4);
    const std::string log = log_text();
    const char* lines[] = {
        "pak_load path=saves/mempak.bin -> no existe (pak vacio)\n",
        "osPfsInitPak ra=80001234 ch=3 pfs=8005CFA8\n"
        "  estado: formatted=0 files=0 usados=0 usados_bytes=512 libres=261632\n"
        "  pfs[0] status=1 banks=1 activebank=0 dir_size=16 id=4E363420\n",
        "  pfs[3] status=1 banks=1 activebank=0 dir_size=16 id=4E363420\n  -> osPfsInitPak = 0\n",
        "osPfsFreeBlocks ra=80001234 -> libres=261632\n  -> osPfsFreeBlocks = 0\n",
        "osPfsAllocateFile ra=80001234 co=3459 game=4E515645 name=53415645 ext=44415430 size=10 libres=261632\n"
        "osPfsAllocateFile file_no=0\npak_save path=saves/mempak.bin files=1\n"
        "  estado: formatted=1 files=1 usados=1 usados_bytes=768 libres=261376\n",
        "osPfsReadWriteFile ra=80001234 file_no=0 READ off=0 size=4 buf=80310000\n  -> osPfsReadWriteFile = 0\n",
    };
    for (const char* line : lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
}

// The save editor reloads the pak from its own thread while the game works
// on it: every call sees a whole list, before or after a reload.
TEST_F(PakTest, AReloadFromAnotherThreadMeetsNoCallHalfway) {
    ASSERT_EQ(allocate(4096), kOk);
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        while (!stop) pak::reload_controller_pak();
    });
    for (int i = 0; i < 300; i++) {
        set_name("TEMP", "DAT0");
        ASSERT_EQ(allocate(4096), kOk);
        ASSERT_EQ(read_write(out(), true, 0, 4096), kOk);
        ASSERT_EQ(remove(), kOk);
    }
    stop = true;
    editor.join();
    pak::reload_controller_pak();
    ASSERT_EQ(files().size(), 2u);
    EXPECT_TRUE(files()[0].in_use);
    EXPECT_FALSE(files()[1].in_use);
}

}  // namespace
