// File loads by id: plain, compressed and empty files, the destination
// wrappers, the file table queries, resident-file lookups and load lists.
#include <gtest/gtest.h>

#include "files_fixture.h"

namespace files_test {
namespace {

namespace fd = game::boot::files_data;
namespace si = game::boot::stream_input;

constexpr uint32_t kDest = 0x80200000;

class FileLoadTest : public FilesTest {
protected:
    std::vector<std::pair<uint32_t, uint32_t>> decoder_scratch() const {
        return {{sym::stream_input_a, sym::stream_input_b}, {sym::stream_buffer_a, sym::stream_buffer_b}};
    }
};

TEST_F(FileLoadTest, LoadsPlainCompressedAndEmptyFilesAndClearsTheRestOfTheirImage) {
    cart.plain_file(3, mixed_data(100, 3), 160)
        .compressed_file(4, mixed_data(20000, 4), 0x300, 20040)
        .stored_file(5, {}, false, 64)
        .compressed_file(6, mixed_data(777, 6));
    install();
    for (uint16_t id : {3, 4, 5, 6}) {
        SCOPED_TRACE(id);
        const uint32_t image = cart.unpacked_size(id);
        const auto contents = id == 5 ? std::vector<uint8_t>{} : cart.contents(id);
        fill(kDest, image + 32, 0xCC);
        const auto before = snapshot();
        EXPECT_EQ(call(sym::file_load, id, kDest), kDest + image);
        EXPECT_EQ(bytes(kDest, contents.size()), contents);
        EXPECT_EQ(bytes(kDest + contents.size(), image - contents.size()),
                  std::vector<uint8_t>(image - contents.size(), 0));
        EXPECT_EQ(get8(kDest + image), 0xCC) << "cleared past the image";
        EXPECT_EQ(get8(sym::cart_busy_flag), 0);
        auto allowed = decoder_scratch();
        allowed.push_back({kDest, kDest + image});
        expect_only_changed(before, allowed);
    }
}

TEST_F(FileLoadTest, OddPlainFileCarriesTheNextByteAndIsClearedAfterIt) {
    cart.plain_file(3, {1, 2, 3}, 8).plain_file(4, {0x44, 0x45});
    install();
    fill(kDest, 16, 0xCC);
    EXPECT_EQ(call(sym::file_load, 3, kDest), kDest + 8);
    EXPECT_EQ(bytes(kDest, 9), (std::vector<uint8_t>{1, 2, 3, 0x44, 0, 0, 0, 0, 0xCC}));
    ASSERT_EQ(cart.transfers().size(), 1u);
    EXPECT_EQ(cart.transfers()[0].size, 4u);
}

TEST_F(FileLoadTest, ImageSmallerThanTheTransferGetsNoClearing) {
    cart.plain_file(3, mixed_data(10, 1), 4);
    install();
    fill(kDest, 16, 0xCC);
    EXPECT_EQ(call(sym::file_load, 3, kDest), kDest + 4);
    EXPECT_EQ(bytes(kDest, 10), cart.contents(3));
    EXPECT_EQ(get8(kDest + 10), 0xCC);
}

TEST_F(FileLoadTest, InvalidIdsLeaveMemoryUntouched) {
    cart.plain_file(3, {1, 2});
    install();
    for (uint32_t id : {0u, 625u, 0x10003u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        const auto before = snapshot();
        EXPECT_EQ(call(sym::file_load, id, kDest), 0u);
        EXPECT_EQ(call(sym::file_load_resource, id), 0u);
        expect_only_changed(before, {});
    }
    EXPECT_TRUE(cart.transfers().empty());
    EXPECT_EQ(heap_alloc->count(), 0u);
}

// Every loader that reads the cartridge holds cart_busy_flag around the read
// and clears it before it returns, between the slices of a staged load too.
TEST_F(FileLoadTest, CartBusyFlagIsHeldDuringEveryCartridgeRead) {
    cart.plain_file(3, mixed_data(0x3001, 3))
        .compressed_file(4, mixed_data(30000, 4))
        .archive(7, 0x8000, {mixed_data(40, 1), mixed_data(50, 2)});
    install();
    put32(game::boot::staged_load::budget, 0x1000);
    const std::vector<std::pair<const char*, std::function<uint32_t()>>> loads = {
        {"file_load plain", [&] { return call(sym::file_load, 3, kDest); }},
        {"file_load compressed", [&] { return call(sym::file_load, 4, kDest); }},
        {"item_load_raw", [&] { return call(sym::item_load_raw, 0x8001, kDest); }},
        {"file_load_staged plain", [&] { return call(sym::file_load_staged, 3, kDest); }},
        {"file_load_staged compressed", [&] { return call(sym::file_load_staged, 4, kDest); }},
    };
    for (const auto& [name, load] : loads) {
        SCOPED_TRACE(name);
        busy_during_reads.clear();
        for (int calls = 0; load() == 0 && calls < 100; calls++) EXPECT_EQ(get8(sym::cart_busy_flag), 0);
        EXPECT_EQ(get8(sym::cart_busy_flag), 0);
        ASSERT_FALSE(busy_during_reads.empty());
        EXPECT_EQ(busy_during_reads, std::vector<uint8_t>(busy_during_reads.size(), 1));
    }
}

TEST_F(FileLoadTest, WrappersChooseTheDestination) {
    cart.plain_file(3, mixed_data(13, 3)).compressed_file(4, mixed_data(300, 4));
    install();
    // The cursor, 3 bytes past a multiple of 8: the file goes to the next
    // multiple, and the cursor to its (unaligned) end.
    put32(sym::file_load_cursor, 0x80250003);
    EXPECT_EQ(call(sym::file_load_at_cursor, 3), 0x80250008u);
    EXPECT_EQ(get32(sym::file_load_cursor), 0x80250008u + 13);
    EXPECT_EQ(bytes(0x80250008, 13), cart.contents(3));
    EXPECT_EQ(call(sym::file_load_at_cursor, 625), 0x80250018u);
    EXPECT_EQ(get32(sym::file_load_cursor), 0x80250015u) << "an invalid id leaves the cursor";

    put32(fd::shared_block, 0x80260001);
    EXPECT_EQ(call(sym::file_load_to_shared_block, 4), 0x80260008u);
    EXPECT_EQ(get32(fd::shared_block), 0x80260001u);
    EXPECT_EQ(bytes(0x80260008, 300), cart.contents(4));

    const uint32_t block = call(sym::file_load_resource, 4);
    EXPECT_EQ(heap_alloc->call().a[0], 300u);
    EXPECT_EQ(bytes(block, 300), cart.contents(4));
    EXPECT_EQ(resident(), (std::vector<std::pair<uint32_t, uint32_t>>{{4, block}}));

    // Entered before it is loaded.
    rom_read->does([&](uint8_t* r, MipsContext* c) {
        EXPECT_EQ(resident().back(), (std::pair<uint32_t, uint32_t>{3, 0x80270000}));
        cart.serve_rom_read(r, c);
    });
    EXPECT_EQ(call(sym::file_load_registered, 3, 0x80270000), 0x80270000u);
    EXPECT_EQ(bytes(0x80270000, 13), cart.contents(3));
}

TEST_F(FileLoadTest, ResourceLoadWithoutHeapRoomLoadsNothing) {
    cart.plain_file(3, mixed_data(64, 3));
    install();
    heap_fails = true;
    const auto before = snapshot();
    EXPECT_EQ(call(sym::file_load_resource, 3), 0u);
    expect_only_changed(before, {});
    EXPECT_TRUE(cart.transfers().empty());
}

TEST_F(FileLoadTest, FileTableQueries) {
    cart.plain_file(3, {1, 2, 3}, 40).compressed_file(4, mixed_data(50, 1));
    install();
    EXPECT_EQ(call(sym::file_rom_offset, 0x10004), cart.offset(4)) << "low 16 bits; bit 31 cleared";
    EXPECT_EQ(call(sym::file_rom_end, 3), cart.offset(4));
    EXPECT_EQ(call(sym::file_rom_end, 4), cart.offset(5));
    EXPECT_EQ(call(sym::file_unpacked_size, 3), 40u);
    EXPECT_EQ(call(sym::file_unpacked_size, 0), 0u);
}

TEST_F(FileLoadTest, ResidentFilesAreFoundById) {
    call(sym::resource_register, 7, 0x80280000);
    EXPECT_EQ(call(sym::resource_address, 0x30007), 0x80280000u);
    EXPECT_EQ(call(sym::resource_address, 8), 0xFFFFFFFFu);
    EXPECT_EQ(call(sym::resource_pointer, 7, 0x05000010), 0x80280010u) << "the top byte is dropped";
}

TEST_F(FileLoadTest, LoadListsLoadWhatIsNotResidentAndPlaceItsAttachments) {
    auto& attachments = fake(sym::file_attachments_load).returns(1);
    cart.plain_file(3, mixed_data(40, 3))
        .compressed_file(4, mixed_data(400, 4))
        .plain_file(5, mixed_data(24, 5))
        .plain_file(6, {9});
    install();
    put32(fd::shared_block, 0x80260000);
    call(sym::resource_register, 6, 0x802A0000);
    const uint32_t list_a = 0x80100000, list_b = 0x80100100;
    put32(list_a, 3);
    put32(list_a + 4, fd::kDestNewBlock);
    put32(list_a + 8, 0x30000004);  // bits 28 and 29 are ignored
    put32(list_a + 12, fd::kDestSharedBlock);
    put32(list_a + 16, fd::kListLast | 5);
    put32(list_a + 20, 0x80290000);
    put32(list_b, fd::kListLast | 6);  // resident: nothing to do
    put32(list_b + 4, 0);
    call(sym::load_list_register, list_a);
    call(sym::load_list_register, list_b);
    EXPECT_EQ(get8(sym::load_list_count), 2);

    call(sym::load_list_process);
    const uint32_t block = kHeapBase;
    EXPECT_EQ(resident(), (std::vector<std::pair<uint32_t, uint32_t>>{{6, 0x802A0000}, {3, block}, {5, 0x80290000}}));
    EXPECT_EQ(bytes(block, 40), cart.contents(3));
    EXPECT_EQ(bytes(0x80260000, 400), cart.contents(4));
    EXPECT_EQ(bytes(0x80290000, 24), cart.contents(5));
    ASSERT_EQ(attachments.count(), 3u);
    EXPECT_EQ(attachments.call(0).a[0], 3u);
    EXPECT_EQ(attachments.call(0).a[1], block);
    EXPECT_EQ(attachments.call(1).a[0], 4u);
    EXPECT_EQ(attachments.call(1).a[1], 0x80260000u);
    EXPECT_EQ(attachments.call(2).a[1], 0x80290000u);
    for (uint32_t i = 0; i < fd::kLoadListSlots; i++) EXPECT_EQ(get32(sym::load_lists + i * 4), 0u);
    EXPECT_EQ(get8(sym::load_list_count), 0);
}

// A full table does not stop a list: its files load but are not entered
// (slot 255 stays free). Only a table whose reported free slot is taken
// (here slot 255 marked as the table's end) drops the lists.
TEST_F(FileLoadTest, LoadListsMeetingAFullResourceTable) {
    fake(sym::file_attachments_load).returns(1);
    cart.plain_file(3, {1, 2}).plain_file(5, {3, 4});
    install();
    for (uint32_t i = 0; i < 254; i++) call(sym::resource_register, 100 + i, 0x80400000 + i * 16);
    const uint32_t list_a = 0x80100000, list_b = 0x80100100;
    put32(list_a, 3);
    put32(list_a + 4, 0x80290000);
    put32(list_a + 8, fd::kListLast | 5);
    put32(list_a + 12, 0x80291000);
    put32(list_b, fd::kListLast | 5);
    put32(list_b + 4, 0x80292000);
    call(sym::load_list_register, list_a);
    call(sym::load_list_register, list_b);
    call(sym::load_list_process);
    EXPECT_EQ(call(sym::resource_count_used), 255u);
    EXPECT_EQ(call(sym::resource_find_slot, 5), 0xFFFFFFFFu);
    EXPECT_EQ(cart.transfers().size(), 3u) << "file 3, then file 5 twice: never entered, never resident";
    EXPECT_EQ(bytes(0x80292000, 2), (std::vector<uint8_t>{3, 4}));

    call(sym::resource_set_slot_id, 255, 0xFFFF);
    cart.clear_transfers();
    call(sym::load_list_register, list_b);
    call(sym::load_list_process);
    EXPECT_TRUE(cart.transfers().empty());
    EXPECT_EQ(get32(sym::load_lists), 0u);
}

TEST_F(FileLoadTest, ANinthWaitingLoadListIsRefused) {
    const auto before = snapshot();
    for (uint32_t i = 0; i < 9; i++) call(sym::load_list_register, 0x80100000 + i * 0x40);
    EXPECT_EQ(get8(sym::load_list_count), 8);
    EXPECT_EQ(get32(sym::load_lists + 7 * 4), 0x801001C0u);
    expect_only_changed(before,
                        {{sym::load_lists, sym::load_lists + 32}, {sym::load_list_count, sym::load_list_count + 1}});
}

}  // namespace
}  // namespace files_test
