// The file-decode hook: where each file comes from (cache, host decoder or
// the game's decoder), its translation on the way into guest memory, the
// loaded files it remembers, the re-application of a new language, the
// verify mode, and the decoder's wrapper that calls it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/pi.h"
#include "qv/data_folder.h"
#include "qv/diag/diag.h"
#include "qv/port_state.h"
#include "qv/text.h"
#include "testkit/files.h"
#include "testkit/guest.h"
#include "testkit/main_log.h"
#include "testkit/minicart.h"

namespace {

using namespace std::string_literals;

constexpr uint32_t kSrc = 0x1000;  // the file's offset in the cartridge image
constexpr uint32_t kDst = 0x80200000;

// The file: some data, a text run with NULs behind it, more data (19 bytes).
const std::string kFile = "\x01\x02\x03\0Hello\0\0\0\0\0\0\0\xAA\xBB\xCC"s;
const std::string kHola = "\x01\x02\x03\0Hola       \0\xAA\xBB\xCC"s;  // record of 12 bytes

// The game's decoder as these tests see it: it writes g_game_output at a1.
std::string g_game_output;
int g_game_calls = 0;
void game_decoder(uint8_t* rdram, MipsContext* ctx) {
    g_game_calls++;
    const uint32_t dst = static_cast<uint32_t>(ctx->r5);
    if (dirura::in_rdram(dst, g_game_output.size())) {
        dirura::copy_to_guest(rdram, dst, g_game_output.data(), g_game_output.size());
        ctx->r2 = static_cast<int32_t>(dst + g_game_output.size());
    } else {
        ctx->r2 = static_cast<int32_t>(dst);
    }
    ctx->r4 = ctx->r5 = ctx->r6 = 0x12345678;  // the decoder's registers are its own
}

const char* kSwitches[] = {"QV_TRANS_CACHE", "QV_TRANS_NATIVE", "QV_TRANS_VERIFY", "QV_TRANS_DUMP"};

class FileDecodeTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        setenv("QV_DATA_DIR", folder_.c_str(), 1);
        qv::reset_data_folder_for_tests();
        for (const char* s : kSwitches) unsetenv(s);
        qv::reset_file_decode_for_tests();
        qv::reset_text_table_for_tests();
        set_language("Hello", "Hola");
        g_game_output = kFile;
        g_game_calls = 0;
        stream_ = testkit::stream::memory_stream(std::vector<uint8_t>(kFile.begin(), kFile.end()));
        std::vector<uint8_t> rom(kSrc, 0x33);
        rom.insert(rom.end(), stream_.begin(), stream_.end());
        rom.resize(rom.size() + 64, 0x44);
        dirura::set_rom_contents(rom);
    }
    void TearDown() override {
        dirura::set_rom_contents({});
        for (const char* s : kSwitches) unsetenv(s);
        unsetenv("QV_DATA_DIR");
        qv::reset_data_folder_for_tests();
        qv::reset_file_decode_for_tests();
        qv::reset_text_table_for_tests();
        qv::set_hook_rdram(nullptr);
        GameTest::TearDown();
    }

    static void set_language(const std::string& source, const std::string& translation) {
        qv::TextTable& t = qv::text_table();
        t.entries.clear();
        t.translating = true;
        qv::add_text_entry(source, translation, false);
    }
    uint32_t size() const { return static_cast<uint32_t>(stream_.size()); }

    // One call of the game's decoder, as the wrapper makes it.
    uint32_t decode(uint32_t dst = kDst, uint32_t src = kSrc, uint32_t sz = 0) {
        ctx()->r4 = src;
        ctx()->r5 = static_cast<int32_t>(dst);
        ctx()->r6 = sz ? sz : size();
        qv::hook_file_decode(rdram(), ctx(), game_decoder);
        return v0();
    }
    std::string guest(uint32_t at, size_t n) const {
        std::string s(n, '\0');
        dirura::copy_from_guest(rdram(), at, s.data(), n);
        return s;
    }
    // A new run of the program: the hook starts again from the cache file.
    void next_run() { qv::reset_file_decode_for_tests(); }

    testkit::MainLogInFolder log_{"qv_file_decode"};
    std::filesystem::path folder_ = std::filesystem::path(testing::TempDir()) / "qv_file_decode";
    std::filesystem::path cache_file_ = folder_ / "cache" / "trans.bin";
    std::vector<uint8_t> stream_;
};

TEST_F(FileDecodeTest, HostDecoderThenCacheServeTheFileTranslated) {
    EXPECT_EQ(decode(), kDst + kFile.size());
    EXPECT_EQ(g_game_calls, 0);
    EXPECT_EQ(guest(kDst, kFile.size()), kHola);
    EXPECT_EQ(log_.lines_with({"[trans] cache activo (", "nativo=1, verify=0) hash="}), 1);
    EXPECT_EQ(log_.lines_with({"[trans] load src=00001000 size=", "dst=80200000 kind=native len=19"}), 1);
    ASSERT_TRUE(std::filesystem::exists(cache_file_));

    next_run();
    dirura::fill_guest(rdram(), kDst, 0, 64);
    EXPECT_EQ(decode(), kDst + kFile.size());
    EXPECT_EQ(g_game_calls, 0);
    EXPECT_EQ(guest(kDst, kFile.size()), kHola);
    EXPECT_EQ(log_.lines_with({"kind=hit len=19"}), 1);
    // The cache holds the untranslated bytes.
    uint32_t n = 0;
    const uint8_t* cached = qv::translation_cache().find(kSrc, size(), &n);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cached), n), kFile);
    EXPECT_EQ(qv::loaded_block_address(kSrc, size()), kDst);
    EXPECT_EQ(qv::loaded_block_address(kSrc + 4, size()), 0u);
}

TEST_F(FileDecodeTest, WithoutTheHostDecoderTheGamesOutputIsCachedUntranslated) {
    setenv("QV_TRANS_NATIVE", "0", 1);
    EXPECT_EQ(decode(), kDst + kFile.size());
    EXPECT_EQ(g_game_calls, 1);
    EXPECT_EQ(guest(kDst, kFile.size()), kHola);
    EXPECT_EQ(log_.lines_with({"kind=real len=19"}), 1);

    next_run();
    EXPECT_EQ(decode(), kDst + kFile.size());
    EXPECT_EQ(g_game_calls, 1);
    EXPECT_EQ(guest(kDst, kFile.size()), kHola);
    EXPECT_EQ(log_.lines_with({"kind=hit len=19"}), 1);
}

TEST_F(FileDecodeTest, CacheOffLeavesEverythingToTheGame) {
    setenv("QV_TRANS_CACHE", "0", 1);
    EXPECT_EQ(decode(), kDst + kFile.size());
    EXPECT_EQ(g_game_calls, 1);
    EXPECT_EQ(guest(kDst, kFile.size()), kFile);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "cache"));
    EXPECT_EQ(log_.lines_with({"[trans] cache desactivado (QV_TRANS_CACHE=0)"}), 1);
    EXPECT_EQ(qv::loaded_block_address(kSrc, size()), 0u);
    // The port's own texts are still translated.
    EXPECT_EQ(qv::translate_ui_text("Hello"), "Hola");
}

TEST_F(FileDecodeTest, UnalignedDestinationGoesToTheGameAndIsStillCached) {
    EXPECT_EQ(decode(kDst + 2), kDst + 2 + kFile.size());
    EXPECT_EQ(g_game_calls, 1);
    EXPECT_EQ(guest(kDst + 2, kFile.size()), kFile);
    EXPECT_TRUE(qv::translation_cache().contains(kSrc, size()));
}

// A cached entry longer than the guest RAM left at its destination is not
// written there: the file goes to the other sources.
TEST_F(FileDecodeTest, CachedEntryIsBoundsCheckedBeforeItIsWritten) {
    decode();
    next_run();
    const uint32_t near_end = dirura::kRdramEnd - 8;
    EXPECT_EQ(decode(near_end), near_end);
    EXPECT_EQ(g_game_calls, 1);
    EXPECT_EQ(log_.lines_with({"kind=real len=0"}), 1);
    EXPECT_EQ(qv::loaded_block_address(kSrc, size()), 0u);
}

// An entry that holds no bytes cannot place the file: the host decoder does,
// and its entry replaces the empty one.
TEST_F(FileDecodeTest, EmptyCacheEntryDoesNotHideTheFile) {
    qv::TranslationCache c;
    c.set_path(cache_file_);
    const dirura::RomView rom = dirura::get_rom();
    c.set_source_key(qv::cache_source_key(rom.data, rom.size));
    c.load();
    c.save(kSrc, size(), nullptr, 0);

    EXPECT_EQ(decode(), kDst + kFile.size());
    EXPECT_EQ(guest(kDst, kFile.size()), kHola);
    EXPECT_EQ(log_.lines_with({"kind=native len=19"}), 1);
    next_run();
    decode();
    EXPECT_EQ(log_.lines_with({"kind=hit len=19"}), 1);
}

TEST_F(FileDecodeTest, LoadedFilesAreRefreshedOrDisplacedByLaterLoads) {
    decode(kDst);
    decode(kDst);
    ASSERT_EQ(qv::loaded_blocks_copy().size(), 1u);

    // The game's decoder places another file (no host decode for it) over
    // the first one's tail, and a third one elsewhere.
    g_game_output = "other file bytes";
    decode(kDst + 16, 0x2000, 0x30);
    decode(kDst + 0x100, 0x3000, 0x30);
    const std::vector<qv::LoadedBlock> blocks = qv::loaded_blocks_copy();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].src, 0x2000u);
    EXPECT_EQ(blocks[1].src, 0x3000u);
    EXPECT_EQ(qv::loaded_block_address(kSrc, size()), 0u);
    EXPECT_EQ(qv::loaded_block_address(0x3000, 0x30), kDst + 0x100);
}

TEST_F(FileDecodeTest, ReapplyingALanguageKeepsTheBytesTheGameChanged) {
    decode();
    // The game changes a data byte and the first letter of the text.
    dirura::mem_w8(rdram(), kDst + 1, 0x7E);
    dirura::mem_w8(rdram(), kDst + 4, 'J');
    qv::set_hook_rdram(rdram());
    set_language("Hello", "Salut");
    qv::reapply_language();
    EXPECT_EQ(guest(kDst, kFile.size()), "\x01\x7E\x03\0Jalut      \0\xAA\xBB\xCC"s);
    EXPECT_EQ(log_.lines_with({"[text] idioma re-aplicado a 1 modulos cargados"}), 1);

    // Back to the game's own text.
    qv::text_table().translating = false;
    qv::reapply_language();
    EXPECT_EQ(guest(kDst, kFile.size()), "\x01\x7E\x03\0Jello\0\0\0\0\0\0\0\xAA\xBB\xCC"s);
}

TEST_F(FileDecodeTest, VerifyModeReportsEachSourceThatDisagreesWithTheGame) {
    setenv("QV_TRANS_VERIFY", "1", 1);
    g_game_output = kFile;
    decode();  // stores the game's output in the cache
    EXPECT_EQ(qv::verify_mismatch_count(), 0u);

    next_run();
    g_game_output = "the game now says this";  // neither the cache nor the image agree
    decode();
    EXPECT_EQ(qv::verify_mismatch_count(), 2u);
    EXPECT_EQ(guest(kDst, g_game_output.size()), g_game_output);
    EXPECT_TRUE(qv::loaded_blocks_copy().empty());
    EXPECT_EQ(log_.lines_with({"kind="}), 0);
}

// The wrapper of the game's decoder hands every call to the registered hook
// with the decoder it found, then binds nothing for an unknown source.
TEST_F(FileDecodeTest, DecoderWrapperCallsTheRegisteredHook) {
    constexpr uint32_t kDecodeStream = 0x80003824;
    register_function_override(kDecodeStream, game_decoder);
    dirura::GuestFn* wrapper = address_wrapper(kDecodeStream);
    ASSERT_NE(wrapper, nullptr);

    set_file_decode_hook(nullptr);
    ctx()->r4 = kSrc;
    ctx()->r5 = static_cast<int32_t>(kDst);
    ctx()->r6 = size();
    wrapper(rdram(), ctx());
    EXPECT_EQ(g_game_calls, 1);
    EXPECT_EQ(guest(kDst, kFile.size()), kFile);

    set_file_decode_hook(qv::hook_file_decode);
    ctx()->r4 = kSrc;
    ctx()->r5 = static_cast<int32_t>(kDst);
    ctx()->r6 = size();
    wrapper(rdram(), ctx());
    set_file_decode_hook(nullptr);
    EXPECT_EQ(g_game_calls, 1);
    EXPECT_EQ(guest(kDst, kFile.size()), kHola);
}

}  // namespace
