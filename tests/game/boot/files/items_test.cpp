// Archive items and file attachments: item locations at the edges of the
// tables, raw and unpacked item loads with their scratch memory, and the
// placement of attachments through the file's segment.
#include <gtest/gtest.h>

#include "boot/engine/frame.h"
#include "files_fixture.h"

namespace files_test {
namespace {

namespace fd = game::boot::files_data;

constexpr uint32_t kDest = 0x80200000;
constexpr uint32_t kOut = 0x80100000;

class ItemsTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        cart.plain_file(3, mixed_data(50, 3))
            .archive(10, 0x8000, {mixed_data(10, 1), mixed_data(20, 2), mixed_data(30, 3)})
            .archive(11, 0x8003, {mixed_data(5, 4), mixed_data(6, 5)}, 0x12)
            .archive(12, 0x8B88, {mixed_data(7, 6), mixed_data(9, 7)})
            .segment(10, 3)
            .segment(30, 0x105);
    }
};

TEST_F(ItemsTest, ItemLocationsAtTheEdgesOfTheTables) {
    install();
    struct Case {
        const char* name;
        uint32_t id;
        uint32_t offset;
        uint32_t size;
    };
    const std::vector<Case> cases = {
        {"first item", 0x8000, cart.offset(10), 10},
        {"middle item", 0x8001, cart.offset(10) + 10, 20},
        {"last item of an archive followed by another", 0x8002, cart.offset(10) + 30, 30},
        {"tagged offsets", 0x8003, cart.offset(11), 5},
        {"last item before a gap in the ids", 0x8004, cart.offset(11) + 5, 6},
        {"first item of the last archive", 0x8B88, cart.offset(12), 7},
        {"last valid item", 0x8B89, cart.offset(12) + 7, 9},
        {"first id past the items", 0x8B8A, 0, 0},
        {"far past the items", 0xFFFF, 0, 0},
        {"a file", 3, cart.offset(3), 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put32(kOut, 0xDEADBEEF);
        EXPECT_EQ(call(sym::item_rom_location, c.id, kOut), c.size);
        EXPECT_EQ(get32(kOut), c.offset);
        const auto before = snapshot();
        EXPECT_EQ(call(sym::item_rom_location, c.id, 0), c.size);
        expect_only_changed(before, {});
    }
}

TEST_F(ItemsTest, RawLoadsCopyItemsAsStored) {
    install();
    EXPECT_EQ(call(sym::item_load_raw, 0x8001, kDest), kDest + 20);
    EXPECT_EQ(bytes(kDest, 20), mixed_data(20, 2));
    ASSERT_EQ(cart.transfers().size(), 1u);
    EXPECT_EQ(cart.transfers()[0].rom, cart.offset(10) + 10);
    EXPECT_EQ(call(sym::item_load_raw, 3, kDest), kDest + 50) << "a file item goes through file_load";
    EXPECT_EQ(bytes(kDest, 50), cart.contents(3));
    cart.clear_transfers();
    EXPECT_EQ(call(sym::item_load_raw, 0x8B8A, kDest), kDest);
    EXPECT_TRUE(cart.transfers().empty());
}

// The scratch for an unpacked load: a 0x2000-byte heap block up to 0x2000
// bytes, the current frame buffer above (frame-hold word set while it is
// borrowed), and a heap block of the item's size when even that is too small.
TEST_F(ItemsTest, UnpackedLoadsChooseTheirScratch) {
    cart.archive(13, 0x8010, {mixed_data(0x2000, 8), mixed_data(0x2001, 9), mixed_data(0x26000, 10)});
    cart.compressed_file(14, std::vector<uint8_t>(0x3000, 0));  // small on the cartridge, large in memory
    install();
    struct Case {
        const char* name;
        uint32_t id;
        bool expanded;
        uint32_t scratch;  // 0: a heap block
        uint32_t heap_request;
    };
    const std::vector<Case> cases = {
        {"0x2000 bytes: heap", 0x8010, false, 0, 0x2000},
        {"0x2001 bytes: frame buffer", 0x8011, false, 0x8038F800 + 0x25800, 0},
        {"640 x 480 frame buffer", 0x8011, true, 0x80400000 + 0x100000, 0},
        {"larger than a frame buffer: heap of its size", 0x8012, false, 0, 0x26000},
        {"file whose image outgrows its stored size", 14, false, 0x8038F800 + 0x25800, 0},
    };
    put16(game::boot::frame::kScratchFrameIndex, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memory_is_expanded->returns(c.expanded ? 1 : 0);
        put16(sym::frame_hold_word, 2);
        const size_t heap_calls = heap_alloc->count();
        const size_t free_calls = heap_free->count();
        uint32_t scratch = 0;
        rom_read->does([&](uint8_t* r, MipsContext* ctx) {
            const uint32_t ram = static_cast<uint32_t>(ctx->r5);
            if (ram != sym::stream_buffer_a) scratch = ram;
            EXPECT_EQ(get16(sym::frame_hold_word), c.scratch ? 1 : 2);
            cart.serve_rom_read(r, ctx);
        });
        const uint32_t heap_block = heap_next;
        EXPECT_EQ(call(sym::item_load_unpacked, c.id, kDest), c.scratch ? 1u : 0u);
        EXPECT_EQ(get16(sym::frame_hold_word), 2);
        if (c.id == 14) {
            EXPECT_EQ(bytes(kDest, 0x3000), std::vector<uint8_t>(0x3000, 0));
            continue;  // decoded through the stream buffer
        } else {
            EXPECT_EQ(bytes(kDest, 0x100), std::vector<uint8_t>(bytes(scratch, 0x100)));
        }
        if (c.scratch) {
            EXPECT_EQ(scratch, c.scratch);
            EXPECT_EQ(heap_alloc->count(), heap_calls);
        } else {
            EXPECT_EQ(scratch, heap_block);
            ASSERT_EQ(heap_alloc->count(), heap_calls + 1);
            EXPECT_EQ(heap_alloc->calls().back().a[0], c.heap_request);
            ASSERT_EQ(heap_free->count(), free_calls + 1);
            EXPECT_EQ(heap_free->calls().back().a[0], heap_block);
        }
    }
}

TEST_F(ItemsTest, UnpackedLoadCopiesTheItemOrExpandsAPicture) {
    std::vector<uint8_t> picture = {'P', 'I', 'C', 0x1A, 0x00, 1, 2, 3};
    cart.archive(13, 0x8010, {picture, mixed_data(33, 1)});
    install();
    auto& dcache = fake(sym::data_cache_write_back);
    fill(kDest, 64, 0xCC);
    EXPECT_EQ(call(sym::item_load_unpacked, 0x8011, kDest), 0u);
    EXPECT_EQ(bytes(kDest, 34), [] {
        auto v = mixed_data(33, 1);
        v.push_back(0xCC);
        return v;
    }());
    EXPECT_EQ(pic_open->count(), 0u);
    EXPECT_EQ(dcache.call().a[1], 33u);

    pic_open->does([&](uint8_t*, MipsContext* ctx) {
        put32(static_cast<uint32_t>(ctx->r5) + 0x0C, 0x40);
        ctx->r2 = ctx->r5;
    });
    EXPECT_EQ(call(sym::item_load_unpacked, 0x8010, kDest), 0u);
    ASSERT_EQ(pic_open->count(), 1u);
    ASSERT_EQ(pic_decode->count(), 1u);
    const uint32_t scratch = pic_open->call().a[0];
    EXPECT_EQ(pic_decode->call().a[0], scratch);
    EXPECT_EQ(pic_decode->call().a[1], kDest);
    EXPECT_EQ(pic_decode->call().a[2], pic_open->call().a[1]) << "one header record";
    EXPECT_LT(pic_open->call().a[1], kStackTop) << "the header lives on the guest stack";
    EXPECT_EQ(dcache.calls().back().a[0], kDest);
    EXPECT_EQ(dcache.calls().back().a[1], 0x40u) << "the picture's size from its header";
}

TEST_F(ItemsTest, UnpackedLoadWithoutScratchLoadsNothing) {
    install();
    heap_fails = true;
    const auto before = snapshot();
    EXPECT_EQ(call(sym::item_load_unpacked, 0x8001, kDest), 0u);
    expect_only_changed(before, {});
    EXPECT_TRUE(cart.transfers().empty());
}

TEST_F(ItemsTest, AttachmentsArePlacedThroughTheFilesSegment) {
    cart.plain_file(20, mixed_data(0x400, 20)).attachments(20, {{0x8001, 0x05000100}, {0x8003, 0x05000200}});
    install();
    EXPECT_EQ(call(sym::file_segment, 20), 5u) << "the low byte of segment 0x105";
    EXPECT_EQ(call(sym::file_attachments_load, 0x10014, 0x80200000), 1u);
    EXPECT_EQ(bytes(0x80200100, 20), mixed_data(20, 2));
    EXPECT_EQ(bytes(0x80200200, 5), mixed_data(5, 4));

    const auto before = snapshot();
    EXPECT_EQ(call(sym::file_attachments_load, 21, 0x80200000), 1u) << "an empty list";

    EXPECT_EQ(call(sym::file_attachments_load, 30, 0x80200000), 0u) << "no segment record";
    expect_only_changed(before, {});
}

TEST_F(ItemsTest, FileSegments) {
    install();
    EXPECT_EQ(call(sym::file_segment, 0), 0u);
    EXPECT_EQ(call(sym::file_segment, 9), 3u);
    EXPECT_EQ(call(sym::file_segment, 10), 5u);
    EXPECT_EQ(call(sym::file_segment, 30), 0xFFu);
    put32(sym::file_segment_table, 0);
    EXPECT_EQ(call(sym::file_segment, 9), 0xFFu) << "an empty table";
}

}  // namespace
}  // namespace files_test
