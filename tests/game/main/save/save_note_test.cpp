// The save note on the controller pak: header building and checking, note
// creation, header reads and writes, slot loads and saves, the slot copy
// between paks and the saved-game check, over a fake pak that keeps the note
// of each channel and records every access.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kNoteSize = 0x3500;
constexpr uint32_t kDir = 0x80310000;
constexpr uint32_t kHeader = 0x80310100;
constexpr uint32_t kHeap = 0x80400000;
const std::vector<uint8_t> kIdentifier = {'Q', 'V', 'S', 'A', 'V', 'E', '-', 'N', 'O', 'T', 'E', '0', '1'};

struct Access {
    char op;  // p probe, r read, w write, c create, f find, d delete
    uint32_t ch;
    uint32_t offset;
    uint32_t size;
    bool operator==(const Access&) const = default;
};

class SaveNoteTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t id : {sym::save_identifier, sym::save_identifier_b, sym::save_identifier_c})
            put_bytes(id, kIdentifier);
        for (auto& n : note) n.assign(kNoteSize, 0);
        fake_pak();
        fake_heap();
    }

    void fake_pak() {
        fake(sym::func_80002BE0_37E0).does([this](uint8_t*, MipsContext* c) {
            const uint32_t ch = c->r4 & 0xFF;
            log.push_back({'p', ch, 0, 0});
            c->r2 = probe_status[ch];
        });
        fake(sym::func_800031EC_3DEC).does([this](uint8_t* rdram, MipsContext* c) {
            const uint32_t ch = c->r4 & 0xFF, off = c->r6 & 0xFFFF, size = c->r7;
            const uint32_t buf = dirura::mem_u32(rdram, static_cast<uint32_t>(c->r29) + 16);
            log.push_back({'r', ch, off, size});
            c->r2 = read_status[ch];
            if (c->r2 != 0) return;
            for (uint32_t i = 0; i < size; i++) dirura::mem_w8(rdram, buf + i, note[ch].at(off + i));
        });
        fake(sym::func_800032E0_3EE0).does([this](uint8_t* rdram, MipsContext* c) {
            const uint32_t ch = c->r4 & 0xFF, off = c->r6 & 0xFFFF, size = c->r7;
            const uint32_t buf = dirura::mem_u32(rdram, static_cast<uint32_t>(c->r29) + 16);
            log.push_back({'w', ch, off, size});
            c->r2 = write_status[ch];
            if (c->r2 != 0) return;
            for (uint32_t i = 0; i < size; i++) note[ch].at(off + i) = dirura::mem_u8(rdram, buf + i);
        });
        fake(sym::func_80002EF0_3AF0).does([this](uint8_t*, MipsContext* c) {
            log.push_back({'c', static_cast<uint32_t>(c->r4 & 0xFF), 0, static_cast<uint32_t>(c->r6)});
            c->r2 = create_status;
        });
        fake(sym::func_80002DBC_39BC).does([this](uint8_t* rdram, MipsContext* c) {
            log.push_back({'f', static_cast<uint32_t>(c->r4 & 0xFF), 0, 0});
            if (find_status == 0) dirura::mem_w8(rdram, static_cast<uint32_t>(c->r6), 5);
            c->r2 = find_status;
        });
        fake(sym::func_8000303C_3C3C).does([this](uint8_t*, MipsContext* c) {
            log.push_back({'d', static_cast<uint32_t>(c->r4 & 0xFF), static_cast<uint32_t>(c->r5), 0});
            c->r2 = 0;
        });
    }

    // A heap of zeroed blocks that counts what is taken and given back, or
    // refuses every request.
    void fake_heap() {
        fake(sym::heap_alloc_zeroed).does([this](uint8_t* rdram, MipsContext* c) {
            const uint32_t size = static_cast<uint32_t>(c->r4);
            if (heap_empty) {
                c->r2 = 0;
                return;
            }
            const uint32_t block = kHeap + 0x4000 * allocs++;
            for (uint32_t i = 0; i < size; i++) dirura::mem_w8(rdram, block + i, 0);
            c->r2 = static_cast<int32_t>(block);
        });
        fake(sym::heap_free).does([this](uint8_t*, MipsContext*) { frees++; });
    }

    // A valid header holding the given directory, written into a channel's note.
    void put_header(uint32_t ch, const std::array<uint8_t, 32>& dir) {
        std::vector<uint8_t> h(0x100, 0);
        std::copy(kIdentifier.begin(), kIdentifier.end(), h.begin());
        std::copy(dir.begin(), dir.end(), h.begin() + 0x10);
        uint32_t sum = 0;
        for (int i = 0; i < 0xFF; i++) sum += h[i];
        h[0xFF] = static_cast<uint8_t>(sum);
        std::copy(h.begin(), h.end(), note[ch].begin());
    }
    std::vector<uint8_t> note_bytes(uint32_t ch, uint32_t off, uint32_t n) const {
        return {note[ch].begin() + off, note[ch].begin() + off + n};
    }
    size_t writes() const {
        return std::count_if(log.begin(), log.end(), [](const Access& a) { return a.op == 'w' || a.op == 'd'; });
    }

    std::array<std::vector<uint8_t>, 2> note;
    std::array<uint32_t, 2> probe_status{0, 0};
    std::array<uint32_t, 2> read_status{0, 0};
    std::array<uint32_t, 2> write_status{0, 0};
    uint32_t create_status = 0;
    uint32_t find_status = 0;
    bool heap_empty = false;
    uint32_t allocs = 0;
    uint32_t frees = 0;
    std::vector<Access> log;
};

std::array<uint8_t, 32> directory(std::initializer_list<std::array<uint8_t, 8>> entries) {
    std::array<uint8_t, 32> d{};
    size_t i = 0;
    for (const auto& e : entries) std::copy(e.begin(), e.end(), d.begin() + 8 * i++);
    return d;
}

TEST_F(SaveNoteTest, HeadersAreBuiltAndCheckedByIdentifierAndChecksum) {
    const auto dir = directory({{1, 1, 3, 20, 0x12, 0x34, 5, 2}, {}, {1, 1, 255, 99, 0xFF, 0xFF, 0, 1}, {}});
    put_bytes(kDir, std::vector<uint8_t>(dir.begin(), dir.end()));
    args({kDir, kHeader});
    run_at(sym::save_header_build);
    EXPECT_EQ(get_bytes(kHeader, 13), kIdentifier);
    EXPECT_EQ(get_bytes(kHeader + 0x10, 32), std::vector<uint8_t>(dir.begin(), dir.end()));
    EXPECT_EQ(get_bytes(kHeader + 0x30, 0xCF), std::vector<uint8_t>(0xCF, 0));

    struct Case {
        const char* what;
        uint32_t offset;
        uint8_t delta;
        bool fix_checksum;
        uint32_t expected;
    } cases[] = {
        {"as built", 0, 0, false, 0},
        {"checksum off by one", 0xFF, 1, false, 14},
        {"identifier changed, checksum fixed", 12, 1, true, 14},
        {"padding covered by the checksum", 0x0E, 9, true, 0},
        {"tail covered by the checksum", 0xFE, 9, true, 0},
        {"directory byte changed alone", 0x12, 1, false, 14},
    };
    const std::vector<uint8_t> built = get_bytes(kHeader, 0x100);
    for (const Case& c : cases) {
        put_bytes(kHeader, built);
        put8(kHeader + c.offset, get8(kHeader + c.offset) + c.delta);
        if (c.fix_checksum) put8(kHeader + 0xFF, get8(kHeader + 0xFF) + c.delta);
        const uint32_t out = 0x80311000;
        put_bytes(out, std::vector<uint8_t>(32, 0xAA));
        args({out, kHeader});
        run_at(sym::save_header_parse);
        EXPECT_EQ(v0(), c.expected) << c.what;
        const std::vector<uint8_t> want =
            c.expected == 0 ? get_bytes(kHeader + 0x10, 32) : std::vector<uint8_t>(32, 0xAA);
        EXPECT_EQ(get_bytes(out, 32), want) << c.what;
    }

    put_bytes(kHeader, std::vector<uint8_t>(0x100, 0x77));
    args({kHeader});
    run_at(sym::save_header_build_empty);
    args({kDir, kHeader});
    run_at(sym::save_header_parse);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(get_bytes(kDir, 32), std::vector<uint8_t>(32, 0));
}

TEST_F(SaveNoteTest, CreatingTheNoteLeavesAnEmptyDirectory) {
    struct Case {
        uint32_t create, write, find;
        uint32_t expected;
        std::vector<Access> accesses;
    } cases[] = {
        {0, 0, 0, 0, {{'c', 1, 0, 0x3500}, {'w', 1, 0, 0x100}}},
        {12, 0, 0, 0, {{'c', 1, 0, 0x3500}, {'w', 1, 0, 0x100}}},  // an existing note is re-initialised
        {10, 0, 0, 10, {{'c', 1, 0, 0x3500}}},                     // pak full
        {0, 4, 0, 4, {{'c', 1, 0, 0x3500}, {'w', 1, 0, 0x100}, {'f', 1, 0, 0}, {'d', 1, 5, 0}}},
        {12, 3, 9, 3, {{'c', 1, 0, 0x3500}, {'w', 1, 0, 0x100}, {'f', 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        log.clear();
        put_header(1, directory({{1, 1, 2, 3, 0, 4, 5, 6}, {}, {}, {1, 1, 1, 1, 1, 1, 1, 1}}));
        create_status = c.create;
        write_status[1] = c.write;
        find_status = c.find;
        EXPECT_EQ(call(sym::save_file_create, {0x101}), c.expected) << c.create << " " << c.write;
        EXPECT_EQ(log, c.accesses) << c.create << " " << c.write;
        if (c.expected == 0) {
            put_bytes(kDir, std::vector<uint8_t>(32, 0xAA));
            EXPECT_EQ(call(sym::save_header_read, {1, kDir}), 0u);
            EXPECT_EQ(get_bytes(kDir, 32), std::vector<uint8_t>(32, 0));
        }
    }
    EXPECT_EQ(allocs, frees);
}

TEST_F(SaveNoteTest, HeaderReadsAndWritesPassThePakStatusOn) {
    const auto dir = directory({{}, {1, 1, 4, 12, 0x01, 0x02, 3, 0}, {}, {}});
    put_header(0, dir);
    EXPECT_EQ(call(sym::save_header_read, {0x100, kDir}), 0u);
    EXPECT_EQ(get_bytes(kDir, 32), std::vector<uint8_t>(dir.begin(), dir.end()));
    EXPECT_EQ(log, (std::vector<Access>{{'r', 0, 0, 0x100}}));

    // A failing read and a foreign header leave the directory as it was.
    put_bytes(kDir, std::vector<uint8_t>(32, 0xAA));
    read_status[0] = 9;
    EXPECT_EQ(call(sym::save_header_read, {0, kDir}), 9u);
    read_status[0] = 0;
    note[0][3] ^= 1;
    EXPECT_EQ(call(sym::save_header_read, {0, kDir}), 14u);
    EXPECT_EQ(get_bytes(kDir, 32), std::vector<uint8_t>(32, 0xAA));

    // A header write goes only to a ready controller pak.
    log.clear();
    for (uint32_t status : {7u, 2u, 1u}) {
        probe_status[1] = status;
        EXPECT_EQ(call(sym::save_header_write, {1, kDir}), status);
    }
    EXPECT_EQ(writes(), 0u);
    probe_status[1] = 0;
    put_bytes(kDir, std::vector<uint8_t>(dir.begin(), dir.end()));
    log.clear();
    EXPECT_EQ(call(sym::save_header_write, {1, kDir}), 0u);
    EXPECT_EQ(log, (std::vector<Access>{{'p', 1, 0, 0}, {'w', 1, 0, 0x100}}));
    EXPECT_EQ(call(sym::save_header_read, {1, 0x80312000}), 0u);
    EXPECT_EQ(get_bytes(0x80312000, 32), std::vector<uint8_t>(dir.begin(), dir.end()));
    EXPECT_EQ(allocs, frees);
}

TEST_F(SaveNoteTest, SlotsAreReadAndWrittenAtTheirPlaceInTheNote) {
    auto& load = fake(sym::slot_load_from_buffer).returns(0);
    auto& unpack = fake(sym::slot_unpack_attributes).returns(14);
    auto& save = fake(sym::slot_save_to_buffer).does([](uint8_t* rdram, MipsContext* c) {
        for (uint32_t i = 0; i < 0xD00; i++) dirura::mem_w8(rdram, static_cast<uint32_t>(c->r4) + i, 0x5A);
    });
    for (uint32_t i = 0; i < 0xD00; i++) note[1][0x2800 + i] = static_cast<uint8_t>(i * 3);

    EXPECT_EQ(call(sym::slot_load, {0x101, 0x103}), 0u);
    EXPECT_EQ(log.back(), (Access{'r', 1, 0x2800, 0xD00}));
    ASSERT_EQ(load.count(), 1u);
    EXPECT_EQ(get_bytes(load.call().a[0], 0xD00), note_bytes(1, 0x2800, 0xD00));

    EXPECT_EQ(call(sym::slot_load_attributes, {1, 3, 0x201}), 14u);  // the unpack's status
    ASSERT_EQ(unpack.count(), 1u);
    EXPECT_EQ(unpack.call().a[0], 1u);
    EXPECT_EQ(get_bytes(unpack.call().a[1], 0xD00), note_bytes(1, 0x2800, 0xD00));

    read_status[0] = 13;  // a failed read hands nothing to the loaders
    EXPECT_EQ(call(sym::slot_load, {0, 0}), 13u);
    EXPECT_EQ(call(sym::slot_load_attributes, {0, 0, 0}), 13u);
    EXPECT_EQ(load.count(), 1u);
    EXPECT_EQ(unpack.count(), 1u);

    log.clear();
    const std::vector<uint8_t> header = note_bytes(0, 0, 0x100);
    EXPECT_EQ(call(sym::slot_save, {0, 0x102}), 0u);
    EXPECT_EQ(save.count(), 1u);
    EXPECT_EQ(log, (std::vector<Access>{{'w', 0, 0x1B00, 0xD00}}));
    EXPECT_EQ(note_bytes(0, 0x1B00, 0xD00), std::vector<uint8_t>(0xD00, 0x5A));
    EXPECT_EQ(note_bytes(0, 0, 0x100), header);  // the directory is the caller's
    write_status[0] = 10;
    EXPECT_EQ(call(sym::slot_save, {0, 1}), 10u);
    EXPECT_EQ(allocs, frees);
}

TEST_F(SaveNoteTest, CopyFromPakOneSlotOneToPakTwoSlotThree) {
    put_header(0, directory({{1, 1, 2, 30, 0, 9, 1, 0}, {1, 1, 7, 41, 0x0A, 0xBC, 4, 2}, {}, {}}));
    put_header(1, directory({{1, 1, 1, 1, 1, 1, 1, 1}, {}, {}, {0, 1, 0, 0, 0, 0, 0, 0}}));
    for (uint32_t i = 0x100; i < kNoteSize; i++) {
        note[0][i] = static_cast<uint8_t>(i * 7 + 1);
        note[1][i] = static_cast<uint8_t>(i * 5 + 2);
    }
    const std::vector<uint8_t> target_before = note[1];

    EXPECT_EQ(call(sym::slot_copy, {1, 2, 1, 3}), 0u);
    EXPECT_EQ(log, (std::vector<Access>{{'r', 0, 0, 0x100},
                                        {'r', 0, 0x0E00, 0xD00},
                                        {'r', 1, 0, 0x100},
                                        {'p', 1, 0, 0},
                                        {'w', 1, 0, 0x100},
                                        {'w', 1, 0x2800, 0xD00}}));
    EXPECT_EQ(note_bytes(1, 0x2800, 0xD00), note_bytes(0, 0x0E00, 0xD00));
    EXPECT_EQ(note_bytes(1, 0x28, 8), note_bytes(0, 0x18, 8));  // entry 3 = the source's entry 1
    EXPECT_EQ(note_bytes(1, 0x10, 8), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(note_bytes(1, 0x0100, 0x2700),
              std::vector<uint8_t>(target_before.begin() + 0x100, target_before.begin() + 0x2800));
    EXPECT_EQ(allocs, 4u);  // the copy's buffer, two header reads, one header write
    EXPECT_EQ(frees, 4u);
}

TEST_F(SaveNoteTest, CopyStopsAtTheFirstFailureAndWritesNothingWithoutASource) {
    put_header(0, directory({{1, 1, 2, 3, 4, 5, 6, 7}, {}, {}, {}}));
    put_header(1, directory({}));
    struct Case {
        const char* what;
        uint32_t source, target;
        bool no_heap;
        bool bad_source_header;
        uint32_t target_probe;
        uint32_t expected;  // 0xFFFF: any non-zero status
        size_t reads;
    } cases[] = {
        {"source header foreign", 1, 2, false, true, 0, 14, 1},
        {"target has a rumble pak", 1, 2, false, false, 7, 7, 3},
        {"target pak number 3", 1, 3, false, false, 0, 0, 2},
        {"target pak number 0", 2, 0, false, false, 0, 0, 2},
        {"source pak number 0", 0, 2, false, false, 0, 0xFFFF, 0},
        {"source pak number 3", 3, 1, false, false, 0, 0xFFFF, 0},
        {"no work buffer", 1, 2, true, false, 0, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        log.clear();
        heap_empty = c.no_heap;
        probe_status[1] = c.target_probe;
        const auto before0 = note[0];
        if (c.bad_source_header) note[0][0xFF] ^= 1;
        const auto before1 = note[1];
        const uint32_t r = call(sym::slot_copy, {c.source, c.target, 0, 2});
        if (c.expected == 0xFFFF) {
            EXPECT_NE(r, 0u) << c.what;
        } else {
            EXPECT_EQ(r, c.expected) << c.what;
        }
        EXPECT_EQ(writes(), 0u) << c.what;
        EXPECT_EQ(note[1], before1) << c.what;
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const Access& a) { return a.op == 'r'; }),
                  static_cast<long>(c.reads))
            << c.what;
        if (c.bad_source_header) note[0][0xFF] ^= 1;
    }
    EXPECT_EQ(allocs, frees);
}

TEST_F(SaveNoteTest, EveryNoteRoutineReportsAMissingWorkBuffer) {
    put_header(0, directory({}));
    heap_empty = true;
    struct Case {
        const char* what;
        uint32_t fn;
        std::initializer_list<uint32_t> args;
    } cases[] = {
        {"create", sym::save_file_create, {0}},
        {"header read", sym::save_header_read, {0, kDir}},
        {"header write", sym::save_header_write, {0, kDir}},
        {"slot load", sym::slot_load, {0, 1}},
        {"slot save", sym::slot_save, {0, 1}},
        {"attributes", sym::slot_load_attributes, {0, 1, 0}},
        {"copy", sym::slot_copy, {1, 1, 0, 1}},
    };
    auto& load = fake(sym::slot_load_from_buffer);
    auto& save = fake(sym::slot_save_to_buffer);
    const auto before = note[0];
    for (const Case& c : cases) EXPECT_NE(call(c.fn, c.args), 0u) << c.what;
    EXPECT_EQ(writes(), 0u);
    EXPECT_EQ(note[0], before);
    EXPECT_EQ(load.count() + save.count(), 0u);
}

TEST_F(SaveNoteTest, SavedGameCheckReadsTheDirectoryOnceMoreForANewPak) {
    struct Case {
        const char* what;
        std::vector<uint32_t> statuses;
        std::array<uint8_t, 32> dir;
        uint32_t expected;
        size_t reads;
    } cases[] = {
        {"only entry 3 in use", {0}, directory({{}, {}, {}, {1, 1, 0, 0, 0, 0, 0, 0}}), 0, 1},
        {"no entry in use", {0}, directory({{0, 1, 9, 9, 9, 9, 9, 9}}), 253, 1},
        {"new pak, then read", {2, 0}, directory({{1}}), 0, 2},
        {"new pak, then none in use", {2, 0}, directory({}), 253, 2},
        {"new pak twice", {2, 2}, directory({{1}}), 2, 2},
        {"no pak", {1}, directory({{1}}), 1, 1},
        {"foreign header", {14}, directory({}), 14, 1},
    };
    for (const Case& c : cases) {
        size_t n = 0;
        auto& read = fake(sym::pak_header_read).does([&](uint8_t* rdram, MipsContext* ctx) {
            const uint32_t status = c.statuses.at(n++);
            if (status == 0)
                for (uint32_t i = 0; i < 32; i++) dirura::mem_w8(rdram, static_cast<uint32_t>(ctx->r5) + i, c.dir[i]);
            ctx->r2 = status;
        });
        EXPECT_EQ(call(sym::save_file_has_saves, {0x102}), c.expected) << c.what;
        ASSERT_EQ(read.count(), c.reads) << c.what;
        EXPECT_EQ(read.call().a[0], 2u) << c.what;
    }
}

TEST_F(SaveNoteTest, SavedGameCheckOfAnUnknownPakFindsNoGame) {
    // The screens' wrapper answers 0 without reading for a pak number other
    // than 1 or 2: the local directory must not be taken from the stack.
    fake(sym::pak_header_read).returns(0);
    for (uint32_t a = kStackTop - 0x200; a < kStackTop; a += 4) put32(a, 0x01010101);
    EXPECT_EQ(call(sym::save_file_has_saves, {3}), 253u);
}

}  // namespace
