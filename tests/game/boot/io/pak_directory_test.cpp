// The note directory: names converted to text codes, block counts, free
// blocks, and the record a pak that fails the probe leaves.
#include <gtest/gtest.h>

#include "io_fixture.h"

namespace boot_io_test {
namespace {

constexpr uint32_t kDir = 0x80340000;
constexpr uint32_t kDirSize = 1202;

constexpr uint32_t name_at(uint32_t n) { return kDir + 0x202 + 33 * n; }
constexpr uint32_t ext_at(uint32_t n) { return kDir + 0x412 + 9 * n; }
constexpr uint32_t blocks_at(uint32_t n) { return kDir + 0x4A2 + n; }

// The text code of pak character c in the test table: (0xB0 + c / 16, 0xC0 + c % 16).
std::vector<uint8_t> text(std::initializer_list<uint8_t> chars) {
    std::vector<uint8_t> out;
    for (uint8_t c : chars) {
        out.push_back(static_cast<uint8_t>(0xB0 + c / 16));
        out.push_back(static_cast<uint8_t>(0xC0 + c % 16));
    }
    return out;
}

class PakDirectoryTest : public IoTest {
protected:
    void SetUp() override {
        IoTest::SetUp();
        use_os();
        for (auto& p : ports) p.accessory = Accessory::memory_pak;
        // Only the low byte of each half is used: the high bytes are noise.
        for (uint32_t c = 0; c < 160; c++) {
            put16(sym::pak_char_table + 4 * c, static_cast<uint16_t>(0x7700 | (0xB0 + c / 16)));
            put16(sym::pak_char_table + 4 * c + 2, static_cast<uint16_t>(0x6600 | (0xC0 + c % 16)));
        }
        put_bytes(sym::pak_char_table + 640, std::vector<uint8_t>(64, 0x42));  // past the table
        put_bytes(kDir, std::vector<uint8_t>(kDirSize, 0xCD));
        put_bytes(kDir + kDirSize, {0x99});
    }

    std::vector<uint8_t> blank_name() {
        std::vector<uint8_t> v(32, 0xA1);
        v.push_back(0);
        return v;
    }
    std::vector<uint8_t> blank_ext() {
        std::vector<uint8_t> v(8, 0xA1);
        v.push_back(0);
        return v;
    }
};

TEST_F(PakDirectoryTest, ListsNamesExtensionsAndBlockCounts) {
    Note& a = add_game_note(0, 0, 0, 0x1E00);
    a.name = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 159};
    a.ext = {0x10, 0x21, 0, 0x9F};
    Note& b = add_game_note(0, 3, 1, 0x10000);  // only the low byte of the count is kept
    b.name = {};
    b.ext = {};
    Note& c = add_game_note(0, 15, 2, 0x3500);
    c.name = {0xA0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x42};  // codes past the table
    ports[0].capacity = 0x1E00 + 0x10000 + 0x3500 + 0x2000;

    const auto before = snapshot();
    run_at(sym::pak_directory_read, {0x100, kDir});
    EXPECT_EQ(get8(kDir + 0x200), 0);
    EXPECT_EQ(get8(kDir + 0x201), 0x20);

    EXPECT_EQ(get_bytes(name_at(0), 33), [] {
        auto v = text({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 159});
        v.push_back(0);
        return v;
    }());
    EXPECT_EQ(get_bytes(ext_at(0), 9), [] {
        auto v = text({0x10, 0x21, 0, 0x9F});
        v.push_back(0);
        return v;
    }());
    EXPECT_EQ(get8(blocks_at(0)), 30);

    // Sixteen code-0 characters are sixteen copies of table entry 0.
    auto zeros = text({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    zeros.push_back(0);
    EXPECT_EQ(get_bytes(name_at(3), 33), zeros);
    EXPECT_EQ(get8(blocks_at(3)), 0);

    auto past = std::vector<uint8_t>{0xA1, 0xA1, 0xA1, 0xA1};
    const auto rest = text({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x42});
    past.insert(past.end(), rest.begin(), rest.end());
    past.push_back(0);
    EXPECT_EQ(get_bytes(name_at(15), 33), past);
    EXPECT_EQ(get8(blocks_at(15)), 0x35);

    // Empty slots are blank; the note states are the OS's.
    for (uint32_t n : {1u, 2u, 4u, 14u}) {
        EXPECT_EQ(get_bytes(name_at(n), 33), blank_name()) << n;
        EXPECT_EQ(get_bytes(ext_at(n), 9), blank_ext()) << n;
        EXPECT_EQ(get8(blocks_at(n)), 0) << n;
    }
    EXPECT_EQ(get32(kDir + 3 * 32), 0x10000u);
    EXPECT_EQ(get16(kDir + 15 * 32 + 8), kCompany);
    expect_only_changed(before, {{kDir, kDir + kDirSize}});
}

TEST_F(PakDirectoryTest, APakWithNoNotesIsSixteenBlankNames) {
    ports[2].capacity = 123 * 256;
    run_at(sym::pak_directory_read, {2, kDir});
    EXPECT_EQ(get8(kDir + 0x200), 0);
    EXPECT_EQ(get8(kDir + 0x201), 123);
    for (uint32_t n = 0; n < 16; n++) {
        EXPECT_EQ(get_bytes(name_at(n), 33), blank_name()) << n;
        EXPECT_EQ(get8(blocks_at(n)), 0) << n;
    }
    // Every slot was asked about with its own state entry.
    const auto& calls = os_fake[sym::osPfsFileState]->calls();
    ASSERT_EQ(calls.size(), 16u);
    for (uint32_t n = 0; n < 16; n++) {
        EXPECT_EQ(calls[n].a[0], sym::pak_os_records + 2 * 104);
        EXPECT_EQ(calls[n].a[1], n);
        EXPECT_EQ(calls[n].a[2], kDir + 32 * n);
    }
}

TEST_F(PakDirectoryTest, APakThatFailsTheProbeGivesBlankNotesAndItsStatus) {
    struct Case {
        const char* what;
        std::function<void(Port&)> set;
        uint8_t status;
    };
    const Case cases[] = {
        {"rumble pak", [](Port& p) { p.accessory = Accessory::rumble_pak; }, 7},
        {"no pak", [](Port& p) { p.accessory = Accessory::none; }, 1},
        {"no controller", [](Port& p) { p.controller = false; }, 3},
        {"damaged identity", [](Port& p) { p.init_result = 10; }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ports[1] = Port{};
        ports[1].accessory = Accessory::memory_pak;
        add_game_note(1, 0, 0, 0x3500);
        c.set(ports[1]);
        put_bytes(kDir, std::vector<uint8_t>(kDirSize, 0xCD));
        const auto before = snapshot();
        run_at(sym::pak_directory_read, {1, kDir});
        EXPECT_EQ(get8(kDir + 0x200), c.status);
        EXPECT_EQ(get8(kDir + 0x201), 0);
        for (uint32_t n = 0; n < 16; n++) {
            EXPECT_EQ(get_bytes(name_at(n), 33), blank_name()) << n;
            EXPECT_EQ(get_bytes(ext_at(n), 9), blank_ext()) << n;
            EXPECT_EQ(get8(blocks_at(n)), 0) << n;
        }
        // The note states are left as they were.
        expect_only_changed(before, {{kDir + 0x200, kDir + kDirSize}});
    }
}

TEST_F(PakDirectoryTest, EntryRoutinesTouchOnlyTheirNote) {
    put32(kDir + 7 * 32, 0x1234);
    put_bytes(kDir + 7 * 32 + 0x0E, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    const auto before = snapshot();
    run_at(sym::pak_directory_entry_set, {0x307, kDir});  // note 7 (low byte)
    EXPECT_EQ(get8(blocks_at(7)), 0x12);
    EXPECT_EQ(get8(name_at(7) + 32), 0);
    EXPECT_EQ(get8(ext_at(7) + 8), 0);
    expect_only_changed(before, {{name_at(7), name_at(8)}, {ext_at(7), ext_at(8)}, {blocks_at(7), blocks_at(8)}});
    run_at(sym::pak_directory_entry_clear, {0x207, kDir});
    EXPECT_EQ(get_bytes(name_at(7), 33), blank_name());
    EXPECT_EQ(get_bytes(ext_at(7), 9), blank_ext());
    EXPECT_EQ(get8(blocks_at(7)), 0);
    expect_only_changed(before, {{name_at(7), name_at(8)}, {ext_at(7), ext_at(8)}, {blocks_at(7), blocks_at(8)}});
}

}  // namespace
}  // namespace boot_io_test
