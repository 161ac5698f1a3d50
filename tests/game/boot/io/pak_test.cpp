// Controller-pak operations: the game's status codes over the OS's results,
// over the accessories a port can hold, and the note's life on a model pak.
#include <gtest/gtest.h>

#include "io_fixture.h"

namespace boot_io_test {
namespace {

constexpr uint32_t kProbe = sym::func_80002BE0_37E0;
constexpr uint32_t kInit = sym::func_80002D00_3900;
constexpr uint32_t kFind = sym::func_80002DBC_39BC;
constexpr uint32_t kCreate = sym::func_80002EF0_3AF0;
constexpr uint32_t kDelete = sym::func_8000303C_3C3C;
constexpr uint32_t kFree = sym::func_80003118_3D18;
constexpr uint32_t kRead = sym::func_800031EC_3DEC;
constexpr uint32_t kWrite = sym::func_800032E0_3EE0;

constexpr uint32_t kOut = 0x80300000;     // the caller's output byte
constexpr uint32_t kBuffer = 0x80310000;  // the caller's data buffer
constexpr uint32_t kState = 0x80320000;   // a caller's note state
constexpr uint32_t kNoteSize = 0x3500;

constexpr uint32_t record(uint32_t k) { return sym::pak_os_records + 104 * k; }

class PakTest : public IoTest {
protected:
    void SetUp() override {
        IoTest::SetUp();
        use_os();
        put_note_template();
        for (auto& p : ports) p.accessory = Accessory::memory_pak;
    }

    // Runs a read or write of note n (size and buffer on the stack).
    uint32_t read_write(uint32_t vram, uint32_t k, uint32_t n, uint32_t offset, uint32_t size) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, k).a(1, n).a(2, offset).a(3, size).stack(4, kBuffer).call(vram);
        return c.v0();
    }

    // Every note operation on controller k, by name, with its status.
    std::map<std::string, uint32_t> every_operation(uint32_t k) {
        std::map<std::string, uint32_t> out;
        out["probe"] = run_at(kProbe, {k});
        out["find"] = run_at(kFind, {k, 0, kOut});
        out["create"] = run_at(kCreate, {k, 1, 0x100});
        out["delete"] = run_at(kDelete, {k, 0});
        out["free"] = run_at(kFree, {k, kOut});
        out["read"] = read_write(kRead, k, 0, 0, 16);
        out["write"] = read_write(kWrite, k, 0, 0, 16);
        return out;
    }
};

// The OS's results 0..11 into the game's status, per routine.
TEST_F(PakTest, EveryRoutineTranslatesTheOsResults) {
    //                                    0  1  2  3  4  5  6   7   8   9  10  11
    const std::vector<uint32_t> probe = {0, 1, 2, 0, 3, 0, 0, 0, 0, 0, 5, 4};
    const std::vector<uint32_t> find = {0, 1, 2, 8, 3, 9, 0, 0, 0, 0, 0, 0};
    const std::vector<uint32_t> create = {0, 1, 2, 8, 3, 9, 0, 10, 11, 12, 0, 0};
    const std::vector<uint32_t> read = {0, 1, 2, 8, 3, 9, 13, 0, 0, 0, 0, 0};
    struct Op {
        const char* name;
        uint32_t os_call;
        const std::vector<uint32_t>* column;
        std::function<uint32_t()> run;
    };
    add_game_note(0, 4, 0, kNoteSize);
    const Op ops[] = {
        {"probe", sym::osPfsInitPak, &probe, [&] { return run_at(kProbe, {0}); }},
        {"init", sym::osPfsInitPak, &probe, [&] { return run_at(kInit, {0}); }},
        {"find", sym::osPfsFindFile, &find,
         [&] {
             return run_at(kFind, {0, 0, kOut});
         }},
        {"create", sym::osPfsAllocateFile, &create,
         [&] {
             return run_at(kCreate, {0, 0, kNoteSize});
         }},
        {"delete", sym::osPfsDeleteFile, &find,
         [&] {
             return run_at(kDelete, {0, 4});
         }},
        {"free blocks", sym::osPfsFreeBlocks, &find,
         [&] {
             return run_at(kFree, {0, kOut});
         }},
        {"read", sym::osPfsReadWriteFile, &read, [&] { return read_write(kRead, 0, 0, 0, 16); }},
        {"write", sym::osPfsReadWriteFile, &find, [&] { return read_write(kWrite, 0, 0, 0, 16); }},
    };
    for (const Op& op : ops) {
        for (uint32_t r = 0; r < 12; r++) {
            SCOPED_TRACE(testing::Message() << op.name << " over OS result " << r);
            // An identity-fatal pak that init cannot repair either.
            ports[0].repair_result = 10;
            forced = {{op.os_call, r}};
            EXPECT_EQ(op.run(), (*op.column)[r]);
        }
    }
}

TEST_F(PakTest, InitRepairsADamagedIdentityArea) {
    ports[0].init_result = 10;
    EXPECT_EQ(run_at(kProbe, {0}), 5u);
    EXPECT_EQ(run_at(kFind, {0, 0, kOut}), 5u);
    EXPECT_EQ(run_at(kInit, {0}), 0u);
    EXPECT_EQ(os_fake[sym::osPfsRepairId]->call().a[0], record(0));
    EXPECT_EQ(run_at(kProbe, {0}), 0u);

    ports[1].init_result = 10;
    ports[1].repair_result = 10;  // beyond repair
    EXPECT_EQ(run_at(kInit, {1}), 5u);
    // A pak that initialises needs no repair.
    EXPECT_EQ(run_at(kInit, {2}), 0u);
    EXPECT_EQ(os_fake[sym::osPfsRepairId]->count(), 2u);
}

TEST_F(PakTest, EveryOperationStopsAtTheProbeOfTheAccessory) {
    struct Case {
        const char* what;
        std::function<void(Port&)> set;
        uint32_t status;
    };
    const Case cases[] = {
        {"no controller", [](Port& p) { p.controller = false; }, 3},
        {"no pak", [](Port& p) { p.accessory = Accessory::none; }, 1},
        {"rumble pak", [](Port& p) { p.accessory = Accessory::rumble_pak; }, 7},
        {"new pak", [](Port& p) { p.init_result = 2; }, 2},
        {"damaged identity", [](Port& p) { p.init_result = 10; }, 5},
        {"device error", [](Port& p) { p.init_result = 11; }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ports[2] = Port{};
        ports[2].accessory = Accessory::memory_pak;
        c.set(ports[2]);
        add_game_note(2, 0, 0, kNoteSize);
        put8(kOut, 0xEE);
        put_bytes(kBuffer, std::vector<uint8_t>(16, 0x5A));
        const size_t fs_calls = os_fake[sym::osPfsFindFile]->count() + os_fake[sym::osPfsAllocateFile]->count() +
                                os_fake[sym::osPfsReadWriteFile]->count() + os_fake[sym::osPfsFileState]->count() +
                                os_fake[sym::osPfsFreeBlocks]->count() + os_fake[sym::osPfsDeleteFile]->count();
        const auto before = snapshot();
        for (const auto& [op, status] : every_operation(2)) EXPECT_EQ(status, c.status) << op;
        EXPECT_EQ(get8(kOut), 0) << "free blocks stores 0 when the probe fails";
        expect_only_changed(before, {{kOut, kOut + 1}, {record(2), record(3)}});
        EXPECT_EQ(os_fake[sym::osPfsFindFile]->count() + os_fake[sym::osPfsAllocateFile]->count() +
                      os_fake[sym::osPfsReadWriteFile]->count() + os_fake[sym::osPfsFileState]->count() +
                      os_fake[sym::osPfsFreeBlocks]->count() + os_fake[sym::osPfsDeleteFile]->count(),
                  fs_calls)
            << "no file-system call after a failed probe";
        EXPECT_EQ(ports[2].notes[0]->data, std::vector<uint8_t>(kNoteSize, 0));
    }
}

TEST_F(PakTest, NoteOperationsAskTheProbeThroughTheLookup) {
    // A hook on the probe that lets a rumble pak through: the operation goes on
    // to the file system.
    ports[0].accessory = Accessory::rumble_pak;
    fake(kProbe).returns(0);
    EXPECT_EQ(run_at(kFind, {0, 0, kOut}), 9u);
    EXPECT_EQ(os_fake[sym::osPfsFindFile]->count(), 1u);
}

TEST_F(PakTest, ProbeReportsATransferPak) {
    forced[sym::osGbpakInit] = 0;
    EXPECT_EQ(run_at(kProbe, {0}), 15u);
    EXPECT_EQ(run_at(kFind, {0, 0, kOut}), 15u);
}

TEST_F(PakTest, ProbeOrderAndControllerLowByte) {
    run_at(kProbe, {0x103});
    std::vector<uint32_t> order;
    for (uint32_t a : call_log()) order.push_back(a);
    EXPECT_EQ(order, (std::vector<uint32_t>{sym::osPfsInitPak, sym::osMotorInit, sym::osGbpakInit, sym::osPfsInitPak}));
    for (uint32_t a : {sym::osPfsInitPak, sym::osMotorInit, sym::osGbpakInit}) {
        EXPECT_EQ(os_fake[a]->call().a[0], sym::cont_queue);
        EXPECT_EQ(os_fake[a]->call().a[1], record(3));
        EXPECT_EQ(os_fake[a]->call().a[2], 3u);
    }
}

TEST_F(PakTest, TheGameNoteIsCreatedFoundWrittenReadAndDeleted) {
    add_game_note(1, 0, 3, 0x200);  // another note of the game, index 3
    EXPECT_EQ(run_at(kCreate, {1, 0, kNoteSize}), 0u);
    // Created from the template, extension 0x10 + index, in the first free slot.
    const Note& n = *ports[1].notes[1];
    EXPECT_EQ(n.company, kCompany);
    EXPECT_EQ(n.game, kGameCode);
    EXPECT_EQ(n.ext, (std::array<uint8_t, 4>{0x10, 0, 0, 0}));
    EXPECT_EQ(n.name[0], 0x2A);
    EXPECT_EQ(n.data.size(), kNoteSize);
    EXPECT_EQ(run_at(kCreate, {1, 0, kNoteSize}), 12u) << "exists";

    EXPECT_EQ(run_at(kFind, {1, 0, kOut}), 0u);
    EXPECT_EQ(get8(kOut), 1);
    EXPECT_EQ(run_at(kFind, {1, 3, kOut}), 0u);
    EXPECT_EQ(get8(kOut), 0);
    put8(kOut, 0xEE);
    EXPECT_EQ(run_at(kFind, {1, 2, kOut}), 9u) << "no note of index 2";
    EXPECT_EQ(get8(kOut), 0xEE);

    std::vector<uint8_t> header(0x100);
    for (size_t i = 0; i < header.size(); i++) header[i] = static_cast<uint8_t>(i ^ 0x5C);
    put_bytes(kBuffer, header);
    EXPECT_EQ(read_write(kWrite, 1, 0, 0x3400, 0x100), 0u);
    EXPECT_EQ(std::vector<uint8_t>(n.data.begin() + 0x3400, n.data.end()), header);
    put_bytes(kBuffer, std::vector<uint8_t>(0x100, 0));
    EXPECT_EQ(read_write(kRead, 1, 0, 0x3400, 0x100), 0u);
    EXPECT_EQ(get_bytes(kBuffer, 0x100), header);
    // Offset and size are halfwords.
    EXPECT_EQ(read_write(kRead, 1, 0, 0x13400, 0x10004), 0u);
    EXPECT_EQ(os_fake[sym::osPfsReadWriteFile]->calls().back().a[3], 0x3400u);
    EXPECT_EQ(os_fake[sym::osPfsReadWriteFile]->calls().back().stack[0], 4u);

    EXPECT_EQ(run_at(kDelete, {1, 1}), 0u);
    EXPECT_FALSE(ports[1].notes[1].has_value());
    EXPECT_TRUE(ports[1].notes[0].has_value());
    EXPECT_EQ(run_at(kFind, {1, 0, kOut}), 9u);
    EXPECT_EQ(run_at(kDelete, {1, 1}), 9u) << "an empty slot";
    EXPECT_EQ(read_write(kRead, 1, 0, 0, 16), 9u);
}

TEST_F(PakTest, DeleteRemovesWhateverNoteHasTheNumber) {
    Note& other = add_game_note(0, 5, 0, 0x100);
    other.company = 0x1234;
    other.name[0] = 0x30;
    EXPECT_EQ(run_at(kDelete, {0, 5}), 0u);
    EXPECT_FALSE(ports[0].notes[5].has_value());
    const auto& del = os_fake[sym::osPfsDeleteFile]->call();
    EXPECT_EQ(del.a[1], 0x1234u);
}

TEST_F(PakTest, FullOrInconsistentPaksRefuseANewNote) {
    ports[0].capacity = 0x3400;  // one block short
    EXPECT_EQ(run_at(kCreate, {0, 0, kNoteSize}), 10u);
    ports[0].capacity = 123 * 256;
    for (uint32_t i = 0; i < 16; i++) add_game_note(0, i, 0x20 + i, 0x100);
    EXPECT_EQ(run_at(kCreate, {0, 0, kNoteSize}), 11u);
    ports[1].inconsistent = true;
    EXPECT_EQ(run_at(kCreate, {1, 0, kNoteSize}), 8u);
    EXPECT_EQ(run_at(kFind, {1, 0, kOut}), 8u);
    EXPECT_EQ(run_at(kFree, {1, kOut}), 8u);
    for (uint32_t k = 0; k < 2; k++) {
        for (const auto& n : ports[k].notes) EXPECT_TRUE(!n || n->ext[0] != 0x10);
    }
}

TEST_F(PakTest, DamagedOrOutOfRangeDataNeverLeavesTheNote) {
    Note& n = add_game_note(0, 2, 0, kNoteSize);
    for (size_t i = 0; i < n.data.size(); i++) n.data[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> saved = n.data;
    put_bytes(kBuffer, std::vector<uint8_t>(0x200, 0x77));
    const auto before = snapshot();
    struct Case {
        const char* what;
        uint32_t vram, offset, size, status;
    };
    for (const Case& c :
         {Case{"read past the end", kRead, 0x3400, 0x200, 9}, Case{"write past the end", kWrite, 0x3400, 0x200, 9},
          Case{"write at the very end", kWrite, 0x3500, 1, 9}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_write(c.vram, 0, 0, c.offset, c.size), c.status);
    }
    ports[0].bad_data = true;
    EXPECT_EQ(read_write(kRead, 0, 0, 0, 0x200), 13u);
    EXPECT_EQ(n.data, saved);
    expect_only_changed(before, {});
    // A write to a note whose data reads back as bad is reported as success.
    forced[sym::osPfsReadWriteFile] = 6;
    EXPECT_EQ(read_write(kWrite, 0, 0, 0, 0x10), 0u);
}

TEST_F(PakTest, FreeBlocksCountsWhole256ByteBlocks) {
    add_game_note(0, 0, 0, 0x3500);
    ports[0].capacity = 0x3500 + 0x12FF;  // 0x12FF bytes free: 18 blocks
    put8(kOut, 0xEE);
    EXPECT_EQ(run_at(kFree, {0, kOut}), 0u);
    EXPECT_EQ(get8(kOut), 18);
}

TEST_F(PakTest, ThinCallsPassTheOsResultThrough) {
    ports[1].accessory = Accessory::none;
    EXPECT_EQ(run_at(sym::pak_init, {1}), 1u);
    EXPECT_EQ(run_at(sym::pak_init, {0}), 0u);
    EXPECT_EQ(run_at(sym::pak_probe_all, {}), 0b1101u);
    forced[sym::osPfsRepairId] = 10;
    EXPECT_EQ(run_at(sym::pak_repair_id, {2}), 10u);
    EXPECT_EQ(os_fake[sym::osPfsRepairId]->call().a[0], record(2));
    forced.clear();

    // A caller's note state names the note.
    put32(kState + 4, kGameCode);
    put16(kState + 8, kCompany);
    put_bytes(kState + 0x0A, {0x13, 0, 0, 0});
    put_bytes(kState + 0x0E, {0x2A, 0x2E, 0x28, 0x2B, 0x2F, 0x1A, 0x25, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0});
    put32(kOut, 0xEEEEEEEE);
    EXPECT_EQ(run_at(sym::pak_find_file, {0, kState, kOut}), 5u);
    EXPECT_EQ(run_at(sym::pak_allocate_file, {0, kState, 0x300, kOut}), 0u);
    EXPECT_EQ(get32(kOut), 0u);
    EXPECT_EQ(run_at(sym::pak_allocate_file, {0, kState, 0x300, kOut}), 9u);
    EXPECT_EQ(ports[0].notes[0]->ext[0], 0x13);
    put32(kOut, 0xEEEEEEEE);
    EXPECT_EQ(run_at(sym::pak_find_file, {0, kState, kOut}), 0u);
    EXPECT_EQ(get32(kOut), 0u);

    put_bytes(kBuffer, {9, 8, 7});
    {
        game::GuestCall c(rdram(), ctx());
        c.a(0, 0).a(1, 0).a(2, 0x10).a(3, 3).stack(4, kBuffer).call(sym::pak_write_file);
        EXPECT_EQ(c.v0(), 0u);
        c.a(0, 0).a(1, 0).a(2, 0x2FF).a(3, 3).stack(4, kBuffer).call(sym::pak_read_file);
        EXPECT_EQ(c.v0(), 5u) << "past the end: the OS's own code";
    }
    EXPECT_EQ(std::vector<uint8_t>(ports[0].notes[0]->data.begin() + 0x10, ports[0].notes[0]->data.begin() + 0x13),
              (std::vector<uint8_t>{9, 8, 7}));

    EXPECT_EQ(run_at(sym::pak_file_state, {0, 0, 0x80330000}), 0u);
    EXPECT_EQ(get32(0x80330000), 0x300u);
    EXPECT_EQ(run_at(sym::pak_file_state, {0, 7, 0x80330000}), 5u);
    EXPECT_EQ(run_at(sym::pak_num_files, {0, 0x80330000, 0x80330004}), 0u);
    EXPECT_EQ(get32(0x80330004), 1u);
    EXPECT_EQ(run_at(sym::pak_free_blocks, {0, 0x80330008}), 0u);
    EXPECT_EQ(get32(0x80330008), 123u * 256 - 0x300);
    EXPECT_EQ(run_at(sym::pak_is_plug, {0x8033000C}), 0u);
    EXPECT_EQ(get8(0x8033000C), 0b1101);
    EXPECT_EQ(run_at(sym::pak_delete_file, {0, kState}), 0u);
    EXPECT_EQ(run_at(sym::pak_delete_file, {0, kState}), 5u);
}

}  // namespace
}  // namespace boot_io_test
