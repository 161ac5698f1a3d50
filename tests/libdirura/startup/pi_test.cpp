// PI DMA from the cartridge image and the save memory.
#include <gtest/gtest.h>

#include <mutex>

#include "dirura/memory.h"
#include "startup_fixture.h"
#include "testkit/guest.h"

namespace {

using namespace startup_test;

std::mutex g_posted_mutex;
std::vector<uint32_t> g_posted;

void record_completion(uint8_t*, uint32_t mq) {
    std::lock_guard lock(g_posted_mutex);
    g_posted.push_back(mq);
}

class PiTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        g_posted.clear();
        dirura::set_pi_completion_sink(record_completion);
        image_ = make_image(0x2000);
        dirura::set_rom_contents(image_);
    }
    void TearDown() override {
        dirura::set_pi_completion_sink(nullptr);
        StartupTest::TearDown();
    }
    uint8_t* rdram() { return mem_.rdram(); }
    std::vector<uint8_t> guest_bytes(uint32_t addr, size_t n) {
        std::vector<uint8_t> out(n);
        dirura::copy_from_guest(rdram(), addr, out.data(), n);
        return out;
    }

    testkit::GuestMemory mem_;
    std::vector<uint8_t> image_;
};

TEST_F(PiTest, RomReadsMatchAByteCopyForAnyAlignment) {
    const struct {
        uint32_t dram, cart_offset, size;
    } cases[] = {
        {0x80100000, 0x1000, 0x400},  // whole words
        {0x80100000, 0x1000, 0x403},  // word aligned, odd length
        {0x80100001, 0x1000, 0x20},   // unaligned destination
        {0x80100000, 0x1002, 0x21},   // unaligned source
        {0x80100003, 0x1001, 1},
    };
    for (const auto& c : cases) {
        dirura::fill_guest(rdram(), c.dram - 8, 0xEE, c.size + 16);
        dirura::do_dma(rdram(), 0x80200000, c.dram, dirura::kPiRomBase + c.cart_offset, c.size, 0);
        const std::vector<uint8_t> expected(image_.begin() + c.cart_offset, image_.begin() + c.cart_offset + c.size);
        EXPECT_EQ(guest_bytes(c.dram, c.size), expected) << std::hex << c.dram << " " << c.size;
        // Nothing around the target moved.
        EXPECT_EQ(guest_bytes(c.dram - 8, 8), std::vector<uint8_t>(8, 0xEE));
        EXPECT_EQ(guest_bytes(c.dram + c.size, 8), std::vector<uint8_t>(8, 0xEE));
    }
    EXPECT_EQ(g_posted, std::vector<uint32_t>(std::size(cases), 0x80200000));
}

TEST_F(PiTest, TransfersOutsideTheDevicesAreBoundedAndStillComplete) {
    dirura::set_save_type(3);
    dirura::start_game(kGameId);
    register_for(image_, 3);
    dirura::init_saving(rdram());

    // Past the end of the image: the part inside is copied, the rest reads as zero.
    dirura::fill_guest(rdram(), 0x80100000, 0xEE, 0x210);
    dirura::do_dma(rdram(), 0x80200000, 0x80100000, dirura::kPiRomBase + 0x1F00, 0x200, 0);
    EXPECT_EQ(guest_bytes(0x80100000, 0x100), std::vector<uint8_t>(image_.begin() + 0x1F00, image_.end()));
    EXPECT_EQ(guest_bytes(0x80100100, 0x100), std::vector<uint8_t>(0x100, 0));
    EXPECT_EQ(guest_bytes(0x80100200, 0x10), std::vector<uint8_t>(0x10, 0xEE));

    // A save write past the end of the save memory keeps what fits and no more.
    dirura::fill_guest(rdram(), 0x80100000, 0x5A, 0x100);
    dirura::do_dma(rdram(), 0x80200010, 0x80100000, dirura::kPiSaveBase + 0x7F80, 0x100, 1);
    const auto buffer = dirura::save_buffer_copy();
    ASSERT_EQ(buffer.size(), 0x8000u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.end() - 0x80, buffer.end()), std::vector<uint8_t>(0x80, 0x5A));

    // Guest memory ends at 1 GiB: a transfer there stops at the end.
    dirura::do_dma(rdram(), 0x80200020, 0xBFFFFFF0u, dirura::kPiRomBase, 0x100, 0);
    EXPECT_EQ(guest_bytes(0xBFFFFFF0u, 16), std::vector<uint8_t>(image_.begin(), image_.begin() + 16));

    // No device below the save memory: nothing moves, the game is still told.
    dirura::do_dma(rdram(), 0x80200030, 0x80100000, 0x04000000, 0x10, 0);
    dirura::do_dma(rdram(), 0x80200040, 0x80100000, 0x04000000, 0x10, 1);

    EXPECT_EQ(g_posted, (std::vector<uint32_t>{0x80200000, 0x80200010, 0x80200020, 0x80200030, 0x80200040}));
}

TEST_F(PiTest, GuestEntriesReadTheirArgumentsAsTheGamePassesThem) {
    MipsContext ctx;
    // cart_rom_init fills the handle; a DMA through it reads the cartridge.
    dirura::cart_rom_init(rdram(), &ctx);
    EXPECT_EQ(static_cast<uint32_t>(ctx.r2), dirura::kCartHandleAddress);
    EXPECT_EQ(dirura::mem_u32(rdram(), dirura::kCartHandleAddress + 12), 0xB0000000u);

    const uint32_t msg = 0x80300000;
    dirura::mem_w32(rdram(), msg + 4, 0x80300100);   // reply queue
    dirura::mem_w32(rdram(), msg + 8, 0x80310000);   // guest memory
    dirura::mem_w32(rdram(), msg + 12, 0x10000040);  // cartridge address
    dirura::mem_w32(rdram(), msg + 16, 0x40);
    ctx.r4 = sext32(dirura::kCartHandleAddress);
    ctx.r5 = sext32(msg);
    ctx.r6 = 0;
    dirura::start_pi_dma_with_handle(rdram(), &ctx);
    EXPECT_EQ(guest_bytes(0x80310000, 0x40), std::vector<uint8_t>(image_.begin() + 0x40, image_.begin() + 0x80));

    // The plain form takes its memory address, size and queue from the stack.
    const uint32_t sp = 0x80400000;
    ctx.r29 = sext32(sp);
    ctx.r4 = sext32(msg);
    ctx.r5 = 0;
    ctx.r6 = 0;
    ctx.r7 = sext32(0xB0000100);
    dirura::mem_w32(rdram(), sp + 16, 0x80320000);
    dirura::mem_w32(rdram(), sp + 20, 0x20);
    dirura::mem_w32(rdram(), sp + 24, 0x80300200);
    dirura::start_pi_dma(rdram(), &ctx);
    EXPECT_EQ(guest_bytes(0x80320000, 0x20), std::vector<uint8_t>(image_.begin() + 0x100, image_.begin() + 0x120));
    EXPECT_EQ(static_cast<uint32_t>(ctx.r2), 0u);
    EXPECT_EQ(g_posted, (std::vector<uint32_t>{0x80300100, 0x80300200}));
}

TEST_F(PiTest, SaveMemoryWithoutSramEndsTheProcess) {
    dirura::set_save_type(1);
    EXPECT_EXIT(dirura::do_dma(rdram(), 0, 0x80100000, dirura::kPiSaveBase, 4, 0), ::testing::ExitedWithCode(1),
                "Attempted to use SRAM saving with other save type");
}

TEST_F(PiTest, RomWritesAreRefused) {
    EXPECT_THROW(dirura::do_dma(rdram(), 0, 0x80100000, dirura::kPiRomBase, 4, 1), std::runtime_error);
}

}  // namespace
