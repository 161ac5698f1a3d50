// trans.bin: the round trip of appended entries, the files that are started
// afresh, the damaged tail that is cut back, and the guest blocks stored.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dirura/memory.h"
#include "qv/text.h"
#include "testkit/files.h"
#include "testkit/guest.h"
#include "testkit/main_log.h"

namespace {

using qv::TranslationCache;
using File = qv::TranslationCacheFile;

constexpr uint64_t kKey = 0x1122334455667788ull;

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

void put_u32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; i++) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
uint32_t get_u32(const std::vector<uint8_t>& v, size_t at) {
    return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (uint32_t{v[at + 3]} << 24);
}

// A cache file written by hand: header, then entries {src, size, data}.
std::vector<uint8_t> cache_file(uint64_t key, const std::vector<std::tuple<uint32_t, uint32_t, std::string>>& entries,
                                uint32_t version = 2) {
    std::vector<uint8_t> f(File::kMagic, File::kMagic + 8);
    put_u32(f, static_cast<uint32_t>(entries.size()));
    put_u32(f, version);
    put_u32(f, static_cast<uint32_t>(key));
    put_u32(f, static_cast<uint32_t>(key >> 32));
    for (const auto& [src, size, data] : entries) {
        put_u32(f, src);
        put_u32(f, size);
        put_u32(f, static_cast<uint32_t>(data.size()));
        put_u32(f, 0);
        f.insert(f.end(), data.begin(), data.end());
    }
    return f;
}

std::string cached(const TranslationCache& c, uint32_t src, uint32_t size) {
    uint32_t n = 0;
    const uint8_t* p = c.find(src, size, &n);
    return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string("<none>");
}

class TranslationCacheTest : public ::testing::Test {
protected:
    TranslationCache open() {
        TranslationCache c;
        c.set_path(path_);
        c.set_source_key(kKey);
        c.load();
        return c;
    }
    testkit::MainLogInFolder log_{"qv_trans_cache"};
    testkit::TempFolder dir_{"qv_trans_cache_"};
    std::filesystem::path path_ = dir_.path() / "cache" / "trans.bin";
};

TEST_F(TranslationCacheTest, AppendedEntriesComeBackInTheNextRun) {
    {
        TranslationCache c = open();
        EXPECT_EQ(c.size(), 0u);
        c.save(0x1000, 0x20, bytes_of("first").data(), 5);
        c.save(0x2000, 0x30, bytes_of("second!").data(), 7);
    }
    const std::vector<uint8_t> file = testkit::read_file(path_);
    ASSERT_EQ(file.size(), 24u + 16 + 5 + 16 + 7);
    EXPECT_EQ(std::memcmp(file.data(), "QVTRANS1", 8), 0);
    EXPECT_EQ(get_u32(file, 8), 2u);   // count
    EXPECT_EQ(get_u32(file, 12), 2u);  // version
    EXPECT_EQ(get_u32(file, 24), 0x1000u);
    EXPECT_EQ(get_u32(file, 28), 0x20u);
    EXPECT_EQ(get_u32(file, 32), 5u);

    TranslationCache c = open();
    EXPECT_EQ(c.size(), 2u);
    EXPECT_EQ(cached(c, 0x1000, 0x20), "first");
    EXPECT_EQ(cached(c, 0x2000, 0x30), "second!");
    EXPECT_EQ(cached(c, 0x1000, 0x21), "<none>");
    EXPECT_EQ(log_.lines_with({"[trans] cache cargado: 2 entradas"}), 1);

    // A third entry of a later run is appended behind the others.
    c.save(0x3000, 0x40, bytes_of("x").data(), 1);
    EXPECT_EQ(testkit::read_file(path_).size(), file.size() + 17);
    EXPECT_EQ(get_u32(testkit::read_file(path_), 8), 3u);
    EXPECT_EQ(open().size(), 3u);
}

TEST_F(TranslationCacheTest, LaterEntryOfTheSameKeyWinsAndEmptyEntriesAreRead) {
    testkit::write_file(path_, cache_file(kKey, {{1, 2, "old"}, {1, 2, "new"}, {3, 4, ""}}));
    TranslationCache c = open();
    EXPECT_EQ(c.size(), 2u);
    EXPECT_EQ(cached(c, 1, 2), "new");
    EXPECT_EQ(cached(c, 3, 4), "");
}

// Files that are not used: each is replaced whole by the first append.
TEST_F(TranslationCacheTest, UnusableFilesStartAFreshCache) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<uint8_t> wrong_magic = cache_file(kKey, {{1, 2, "abc"}});
    wrong_magic[0] = 'X';
    const std::vector<Case> cases = {
        {"header only", cache_file(kKey, {})},
        {"other cartridge image", cache_file(kKey + 1, {{1, 2, "abc"}})},
        {"old version", cache_file(kKey, {{1, 2, "abc"}}, 1)},
        {"wrong magic", wrong_magic},
        {"shorter than a header", std::vector<uint8_t>(10, 'Q')},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        testkit::write_file(path_, k.file);
        TranslationCache c = open();
        EXPECT_EQ(c.size(), 0u);
        EXPECT_FALSE(c.file_matches());
        c.save(5, 6, bytes_of("fresh").data(), 5);
        const std::vector<uint8_t> now = testkit::read_file(path_);
        EXPECT_EQ(now, cache_file(kKey, {{5, 6, "fresh"}}));
        EXPECT_EQ(cached(open(), 5, 6), "fresh");
    }
}

// An append cut short (or any damage behind the good entries) loses only the
// damaged tail: the entries before it stay usable, and the next append writes
// the file whole without the tail, so later runs read every entry again.
TEST_F(TranslationCacheTest, DamagedTailIsCutBackToTheLastGoodEntry) {
    const std::vector<uint8_t> good = cache_file(kKey, {{1, 2, "one"}, {3, 4, "two"}});
    struct Case {
        const char* what;
        std::vector<uint8_t> tail;
    };
    std::vector<uint8_t> too_long;
    put_u32(too_long, 7);
    put_u32(too_long, 8);
    put_u32(too_long, 0x800001);
    put_u32(too_long, 0);
    too_long.resize(too_long.size() + 64, 0xAB);
    std::vector<uint8_t> past_end;
    put_u32(past_end, 7);
    put_u32(past_end, 8);
    put_u32(past_end, 100);
    put_u32(past_end, 0);
    past_end.resize(past_end.size() + 40, 0xCD);
    const std::vector<Case> cases = {
        {"length over 8 MiB", too_long},
        {"data running past the end", past_end},
        {"part of an entry head", {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> file = good;
        file.insert(file.end(), k.tail.begin(), k.tail.end());
        testkit::write_file(path_, file);

        TranslationCache c = open();
        EXPECT_EQ(c.size(), 2u);
        EXPECT_EQ(cached(c, 1, 2), "one");
        EXPECT_EQ(cached(c, 3, 4), "two");
        EXPECT_EQ(c.image().size(), good.size());

        c.save(9, 9, bytes_of("three").data(), 5);
        EXPECT_EQ(testkit::read_file(path_), cache_file(kKey, {{1, 2, "one"}, {3, 4, "two"}, {9, 9, "three"}}));
        TranslationCache again = open();
        EXPECT_EQ(again.size(), 3u);
        EXPECT_TRUE(again.file_matches());
    }
    EXPECT_GE(log_.lines_with({"[trans] cache dañado"}), 2);
}

TEST_F(TranslationCacheTest, AnUnwritableFolderKeepsTheCacheInMemory) {
    // The cache path is a folder: nothing can be written there.
    std::filesystem::create_directories(path_);
    TranslationCache c = open();
    c.save(1, 2, bytes_of("kept").data(), 4);
    EXPECT_EQ(cached(c, 1, 2), "kept");
    EXPECT_FALSE(c.file_matches());
    EXPECT_TRUE(std::filesystem::is_directory(path_));
}

TEST(TranslationCacheKey, SourceKeyHashesEveryByte) {
    const std::vector<uint8_t> a = {1, 2, 3, 4};
    std::vector<uint8_t> b = a;
    b[3] = 5;
    EXPECT_EQ(qv::cache_source_key(a.data(), a.size()), qv::cache_source_key(a.data(), a.size()));
    EXPECT_NE(qv::cache_source_key(a.data(), a.size()), qv::cache_source_key(b.data(), b.size()));
    EXPECT_NE(qv::cache_source_key(a.data(), 3), qv::cache_source_key(a.data(), 4));
    EXPECT_EQ(qv::cache_entry_key(0x12345678, 0x9ABC), 0x1234567800009ABCull);
}

class CacheGuestBlockTest : public testkit::GameTest {
protected:
    testkit::TempFolder dir_{"qv_trans_guest_"};
};

TEST_F(CacheGuestBlockTest, StoresGuestBytesInTheOrderTheGameSeesThem) {
    TranslationCache c;
    c.set_path(dir_.path() / "trans.bin");
    c.load();
    put_bytes(0x80100001, {'H', 'e', 'l', 'l', 'o', 0});
    c.store_guest_block(rdram(), 10, 20, 0x80100001, 6);
    EXPECT_EQ(cached(c, 10, 20), std::string("Hello\0", 6));

    // Nothing for a key already held, a length of 0 or above 8 MiB, or a
    // range outside guest RAM.
    put_bytes(0x80100001, {'W', 'o', 'r', 'l', 'd', 0});
    c.store_guest_block(rdram(), 10, 20, 0x80100001, 6);
    c.store_guest_block(rdram(), 11, 20, 0x80100000, 0);
    c.store_guest_block(rdram(), 12, 20, 0x80000000, 0x800001);
    c.store_guest_block(rdram(), 13, 20, 0x807FFFF0, 0x20);
    EXPECT_EQ(cached(c, 10, 20), std::string("Hello\0", 6));
    EXPECT_EQ(c.size(), 1u);
    EXPECT_EQ(testkit::read_file(dir_.path() / "trans.bin").size(), 24u + 16 + 6);
}

}  // namespace
