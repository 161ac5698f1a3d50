// Staged loads over frames: plain files in budget-sized slices, compressed
// files through the staged decoder, the two destination wrappers, and the
// budgeted placement of attachments.
#include <gtest/gtest.h>

#include "files_fixture.h"

namespace files_test {
namespace {

namespace sl = game::boot::staged_load;
namespace fd = game::boot::files_data;

constexpr uint32_t kDest = 0x80200000;

class StagedTest : public FilesTest {
protected:
    // Calls file_load_staged until it completes; returns {result, calls}.
    std::pair<uint32_t, int> load(uint32_t id, uint32_t dest = kDest) {
        int calls = 0;
        uint32_t r = 0;
        while (r == 0 && calls < 10000) {
            r = call(sym::file_load_staged, id, dest);
            calls++;
        }
        return {r, calls};
    }
};

TEST_F(StagedTest, PlainFileAdvancesOneBudgetPerCall) {
    cart.plain_file(3, mixed_data(0x5000, 3));
    install();
    put32(sl::budget, 0x2000);
    EXPECT_EQ(call(sym::file_load_staged, 3, kDest), 0u);
    EXPECT_EQ(call(sym::file_load_staged, 3, kDest), 0u);
    EXPECT_EQ(call(sym::file_load_staged, 3, kDest), kDest + 0x5000);
    ASSERT_EQ(cart.transfers().size(), 3u);
    EXPECT_EQ(cart.transfers()[0].size, 0x2000u);
    EXPECT_EQ(cart.transfers()[1].size, 0x2000u);
    EXPECT_EQ(cart.transfers()[2].size, 0x1000u);
    EXPECT_EQ(cart.transfers()[2].rom, cart.offset(3) + 0x4000);
    EXPECT_EQ(cart.transfers()[2].ram, kDest + 0x4000);
    EXPECT_EQ(bytes(kDest, 0x5000), cart.contents(3));
    EXPECT_EQ(get32(sl::spent), 0x5000u);
    EXPECT_EQ(get8(sl::busy), 0);
}

TEST_F(StagedTest, FilesThatFitTheBudgetCompleteOnTheFirstCall) {
    cart.plain_file(3, mixed_data(0x1FFF, 3)).stored_file(4, {}, false, 0x40);
    install();
    put32(sl::budget, 0x2000);
    EXPECT_EQ(call(sym::file_load_staged, 3, kDest), kDest + 0x1FFF) << "rounded size equal to the budget";
    fill(0x80210000, 0x48, 0xCC);
    EXPECT_EQ(call(sym::file_load_staged, 4, 0x80210000), 0x80210040u);
    EXPECT_EQ(bytes(0x80210000, 0x41), [] {
        std::vector<uint8_t> v(0x40, 0);
        v.push_back(0xCC);
        return v;
    }());
}

TEST_F(StagedTest, CompressedFileMatchesASynchronousLoad) {
    cart.compressed_file(4, mixed_data(20000, 4), 0x300, 20100);
    install();
    call(sym::file_load, 4, 0x80280000);
    fill(kDest, 20100, 0xCC);
    put32(sl::budget, 0x400);
    const auto [end, calls] = load(4);
    EXPECT_EQ(end, kDest + 20100);
    EXPECT_GT(calls, 3);
    EXPECT_EQ(bytes(kDest, 20100), bytes(0x80280000, 20100));
    // What the completing call produced, not the whole file.
    const uint32_t last = get32(game::boot::staged_decode::out) - kDest;
    EXPECT_GT(get32(sl::spent), 0u);
    EXPECT_LT(get32(sl::spent), last);
}

TEST_F(StagedTest, InvalidIdDoesNothing) {
    install();
    const auto before = snapshot();
    for (uint32_t id : {0u, 625u}) EXPECT_EQ(call(sym::file_load_staged, id, kDest), 0u);
    expect_only_changed(before, {});
}

TEST_F(StagedTest, WrappersChooseTheirDestinationOnTheFirstCall) {
    cart.plain_file(3, mixed_data(0x3000, 3)).plain_file(5, mixed_data(0x1800, 5));
    install();
    put32(sl::budget, 0x1000);
    put32(fd::shared_block, 0x80260004);
    std::vector<uint32_t> results;
    for (int i = 0; i < 3; i++) results.push_back(call(sym::staged_load_to_shared_block, 3));
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 0x80260008}));
    EXPECT_EQ(bytes(0x80260008, 0x3000), cart.contents(3));

    put32(sl::destination, 0);
    EXPECT_EQ(call(sym::staged_load_resource, 5), 0u);
    const uint32_t block = get32(sl::destination);
    EXPECT_EQ(call(sym::staged_load_resource, 5), block);
    ASSERT_EQ(heap_alloc->count(), 1u);
    EXPECT_EQ(heap_alloc->call().a[0], 0x1800u);
    EXPECT_EQ(resident(), (std::vector<std::pair<uint32_t, uint32_t>>{{5, block}}));
    EXPECT_EQ(get16(game::boot::resource_table::use_count), 1);
    EXPECT_EQ(bytes(block, 0x1800), cart.contents(5));
}

TEST_F(StagedTest, ResourceWrapperWithoutHeapRoomDoesNotStart) {
    cart.plain_file(5, mixed_data(0x100, 5));
    install();
    heap_fails = true;
    const auto before = snapshot();
    EXPECT_EQ(call(sym::staged_load_resource, 5), 0u);
    EXPECT_EQ(call(sym::staged_load_resource, 5), 0u);
    expect_only_changed(before, {});
    EXPECT_TRUE(cart.transfers().empty());
}

class StagedAttachmentsTest : public StagedTest {
protected:
    void SetUp() override {
        StagedTest::SetUp();
        cart.archive(10, 0x8000, {mixed_data(0x10, 1), mixed_data(0x20, 2), mixed_data(0x30, 3)})
            .plain_file(20, mixed_data(0x3000, 20))
            .segment(30, 5)
            .attachments(20, {{0x8000, 0x05000100}, {0x8001, 0x05000800}, {0x8002, 0x05001800}}, 0x05002000);
        install();
    }
    uint32_t step() { return call(sym::file_attachments_load_staged, 20, kDest); }
    std::vector<uint32_t> placed() {
        std::vector<uint32_t> out;
        for (const auto& t : cart.transfers()) {
            if (t.size < 0x100) out.push_back(t.rom - cart.offset(10));
        }
        return out;
    }
};

// A file slice larger than the budget leaves no room in its frame: the
// attachments start on the next call, which places at least one item.
TEST_F(StagedAttachmentsTest, ItemsWaitForTheFrameAfterALargeSlice) {
    put32(sl::budget, 0x2000);
    EXPECT_NE(load(20).first, 0u);
    EXPECT_EQ(get32(sl::spent), 0x3000u);
    EXPECT_EQ(step(), 0u);
    EXPECT_TRUE(placed().empty());
    EXPECT_EQ(get32(sl::spent), 0u);
    put32(sl::frame_bytes, 0x100);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(placed(), (std::vector<uint32_t>{0, 0x10, 0x30}));
    EXPECT_EQ(bytes(kDest + 0x1800, 0x30), mixed_data(0x30, 3));
    EXPECT_EQ(get32(sl::frame_bytes), 0x100u + 0x1F00) << "the room from the first item to the list's end";
    EXPECT_EQ(get8(sl::attachments_busy), 0);
}

// Items are counted by the room they take in the file's image.
TEST_F(StagedAttachmentsTest, ItemsSpreadOverCallsByTheRoomTheyTake) {
    put32(sl::budget, 0x800);
    put32(sl::spent, 0);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(placed(), (std::vector<uint32_t>{0, 0x10}));
    EXPECT_EQ(get32(sl::attachment_cursor), cart.attachment_list(20) + 16);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(placed(), (std::vector<uint32_t>{0, 0x10, 0x30}));
}

TEST_F(StagedAttachmentsTest, FileWithoutSegmentRecordPlacesNothing) {
    put32(sl::budget, 0x800);
    EXPECT_EQ(call(sym::file_attachments_load_staged, 30, kDest), 0u);
    EXPECT_TRUE(cart.transfers().empty());
    EXPECT_EQ(get8(sl::attachments_busy), 0);
}

}  // namespace
}  // namespace files_test
