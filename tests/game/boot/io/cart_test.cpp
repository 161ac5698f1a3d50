// Cartridge reads: the SRAM handle, and one synchronous PI transfer per read
// against a synthetic cartridge served by a fake of the runtime's PI DMA.
#include <gtest/gtest.h>

#include "io_fixture.h"

namespace boot_io_test {
namespace {

constexpr uint32_t kRomHandle = 0x80800000;

class CartTest : public IoTest {
protected:
    void SetUp() override {
        IoTest::SetUp();
        for (size_t i = 0; i < cart.size(); i++) cart[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        link = &fake(sym::pi_link_handle);
        fake(sym::cart_rom_init).returns(kRomHandle);
        for (uint32_t a : {sym::data_cache_invalidate, sym::code_cache_invalidate, sym::data_cache_write_back}) fake(a);
        // The runtime's transfer: the handle's base plus the request's offset,
        // the whole size at once, then the completion message.
        dma = &fake(sym::start_pi_dma_with_handle).does([this](uint8_t*, MipsContext* ctx) {
            game::Guest g(rdram(), ctx);
            const uint32_t req = g.a1();
            const uint32_t base = g.u32(g.a0() + 0x0C);
            const uint32_t ram = g.u32(req + 8), off = g.u32(req + 12), size = g.u32(req + 16);
            const uint32_t phys = (base | off) & 0x1FFFFFFF;
            if (g.a2() == 0 && phys >= 0x10000000) {
                for (uint32_t i = 0; i < size; i++) g.w8(ram + i, cart.at(phys - 0x10000000 + i));
            } else if (g.a2() == 0) {
                for (uint32_t i = 0; i < size; i++) g.w8(ram + i, sram.at(phys - 0x08000000 + i));
            } else {
                for (uint32_t i = 0; i < size; i++) sram.at(phys - 0x08000000 + i) = g.u8(ram + i);
            }
            posted++;
            g.ret(0);
        });
        fake(sym::osRecvMesg).does([this](uint8_t*, MipsContext* ctx) {
            EXPECT_EQ(static_cast<uint32_t>(ctx->r4), sym::cart_dma_queue);
            EXPECT_EQ(static_cast<uint32_t>(ctx->r6), 1u) << "the wait blocks";
            EXPECT_EQ(posted, 1) << "one completion per request";
            posted--;
            ctx->r2 = 0;
        });
        // The ROM handle as cart_rom_init leaves it.
        put32(kRomHandle + 0x0C, 0xB0000000);
    }

    std::vector<uint8_t> cart = std::vector<uint8_t>(0x30000);
    std::vector<uint8_t> sram = std::vector<uint8_t>(0x8000);
    testkit::Fake* link = nullptr;
    testkit::Fake* dma = nullptr;
    int posted = 0;
};

TEST_F(CartTest, SramHandleIsBuiltOnceAndLinkedOnce) {
    put_bytes(sym::sram_handle + 0x14, std::vector<uint8_t>(0x60, 0xEE));
    const auto before = snapshot();
    EXPECT_EQ(run_at(sym::sram_handle_init, {}), sym::sram_handle);
    EXPECT_EQ(get_bytes(sym::sram_handle + 4, 6), (std::vector<uint8_t>{3, 5, 0xD, 2, 0xC, 1}));
    EXPECT_EQ(get32(sym::sram_handle + 0x0C), 0xA8000000u);
    EXPECT_EQ(get32(sym::sram_handle + 0x10), 0u);
    EXPECT_EQ(get_bytes(sym::sram_handle + 0x14, 0x60), std::vector<uint8_t>(0x60, 0));
    ASSERT_EQ(link->count(), 1u);
    EXPECT_EQ(link->call().a[0], sym::sram_handle);
    expect_only_changed(before, {{sym::sram_handle, sym::sram_handle + 0x74}});

    put8(sym::sram_handle + 4, 0x77);  // a second call leaves the record alone
    EXPECT_EQ(run_at(sym::sram_handle_init, {}), sym::sram_handle);
    EXPECT_EQ(link->count(), 1u);
    EXPECT_EQ(get8(sym::sram_handle + 4), 0x77);
}

TEST_F(CartTest, HandlesInitStoresBothHandles) {
    run_at(sym::cart_handles_init, {});
    EXPECT_EQ(get32(sym::rom_handle_ptr), kRomHandle);
    EXPECT_EQ(get32(sym::sram_handle_ptr), sym::sram_handle);
}

TEST_F(CartTest, EveryReadIsOneTransferThatWaitsForOneCompletion) {
    run_at(sym::cart_handles_init, {});
    struct Case {
        uint32_t offset, ram, size;
    };
    for (const Case& c : {Case{0x1000, 0x80200000, 4}, Case{0x1003, 0x80200011, 3}, Case{0, 0x80200000, 1},
                          Case{0x2345, 0x80210002, 0x20001}, Case{0x100, 0x80200000, 0}}) {
        SCOPED_TRACE(c.size);
        const size_t dma_before = dma->count();
        put_bytes(c.ram + c.size, {0x5A});
        const auto before = snapshot();
        run_at(sym::rom_read, {c.offset, c.ram, c.size});
        EXPECT_EQ(dma->count(), dma_before + 1) << "the whole size in one transfer";
        EXPECT_EQ(posted, 0);
        EXPECT_EQ(get_bytes(c.ram, c.size),
                  std::vector<uint8_t>(cart.begin() + c.offset, cart.begin() + c.offset + c.size));
        EXPECT_EQ(get8(c.ram + c.size), 0x5A);
        // The request record, and nothing else outside the target.
        EXPECT_EQ(get8(sym::pi_request + 2), 0);
        EXPECT_EQ(get32(sym::pi_request + 4), sym::cart_dma_queue);
        EXPECT_EQ(get32(sym::pi_request + 8), c.ram);
        EXPECT_EQ(get32(sym::pi_request + 12), c.offset);
        EXPECT_EQ(get32(sym::pi_request + 16), c.size);
        expect_only_changed(before, {{c.ram, c.ram + c.size}, {sym::pi_request, sym::pi_request + 0x14}});
    }
}

TEST_F(CartTest, ReadInvalidatesCachesThenStartsThenWaits) {
    run_at(sym::cart_handles_init, {});
    const size_t from = call_log().size();
    run_at(sym::rom_read, {0x40, 0x80200000, 0x10});
    const std::vector<uint32_t> order(call_log().begin() + from, call_log().end());
    EXPECT_EQ(order,
              (std::vector<uint32_t>{sym::data_cache_invalidate, sym::code_cache_invalidate, sym::data_cache_write_back,
                                     sym::start_pi_dma_with_handle, sym::osRecvMesg}));
    EXPECT_EQ(dma->call(0).a[0], kRomHandle);
    EXPECT_EQ(dma->call(0).a[1], sym::pi_request);
    EXPECT_EQ(dma->call(0).a[2], 0u);
}

TEST_F(CartTest, SramWriteAndReadUseTheSramHandle) {
    run_at(sym::cart_handles_init, {});
    put_bytes(0x80200000, {1, 2, 3, 4, 5, 6});
    const size_t from = call_log().size();
    run_at(sym::sram_write, {0x80200000, 0x10, 6});
    EXPECT_EQ(std::vector<uint8_t>(sram.begin() + 0x10, sram.begin() + 0x16), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // A write only writes back the data cache.
    const std::vector<uint32_t> order(call_log().begin() + from, call_log().end());
    EXPECT_EQ(order,
              (std::vector<uint32_t>{sym::data_cache_write_back, sym::start_pi_dma_with_handle, sym::osRecvMesg}));
    EXPECT_EQ(dma->call(0).a[0], sym::sram_handle);
    EXPECT_EQ(dma->call(0).a[2], 1u);

    run_at(sym::sram_read, {0x12, 0x80300000, 3});
    EXPECT_EQ(get_bytes(0x80300000, 3), (std::vector<uint8_t>{3, 4, 5}));
    EXPECT_EQ(dma->call(1).a[0], sym::sram_handle);
    EXPECT_EQ(dma->call(1).a[2], 0u);
}

}  // namespace
}  // namespace boot_io_test
