// A cartridge read through the runtime's own PI DMA: the cartridge handle of
// cart_rom_init, start_pi_dma_with_handle and the transfer from a synthetic
// image, with the completion message observed where the runtime posts it.
#include <gtest/gtest.h>

#include "dirura/pi.h"
#include "io_fixture.h"

namespace boot_io_test {
namespace {

std::vector<uint32_t> g_completions;
void record_completion(uint8_t*, uint32_t mq) { g_completions.push_back(mq); }

class CartPiTest : public IoTest {
protected:
    void SetUp() override {
        IoTest::SetUp();
        image.resize(0x40000);
        uint32_t x = 0x1234567;
        for (auto& b : image) {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 16);
        }
        dirura::set_rom_contents(image);
        dirura::set_pi_completion_sink(record_completion);
        g_completions.clear();
        register_function_override(sym::cart_rom_init, dirura::cart_rom_init);
        register_function_override(sym::start_pi_dma_with_handle, dirura::start_pi_dma_with_handle);
        for (uint32_t a : {sym::data_cache_invalidate, sym::code_cache_invalidate, sym::data_cache_write_back}) fake(a);
        // The wait: the transfer's completion must already be in.
        fake(sym::osRecvMesg).does([](uint8_t*, MipsContext* ctx) {
            EXPECT_EQ(static_cast<uint32_t>(ctx->r4), sym::cart_dma_queue);
            ASSERT_EQ(g_completions.size(), 1u);
            EXPECT_EQ(g_completions[0], sym::cart_dma_queue);
            g_completions.clear();
            ctx->r2 = 0;
        });
        run_at(sym::cart_handles_init, {});
    }
    void TearDown() override {
        dirura::set_pi_completion_sink(nullptr);
        dirura::set_rom_contents({});
        IoTest::TearDown();
    }

    std::vector<uint8_t> image;
};

TEST_F(CartPiTest, RomReadCopiesTheImageAndWaitsForItsCompletion) {
    EXPECT_EQ(get32(sym::rom_handle_ptr), 0x80800000u);
    struct Case {
        uint32_t offset, ram, size;
    };
    for (const Case& c : {Case{0x1000, 0x80200000, 0x2000}, Case{0x3001, 0x80250003, 0x35}, Case{0x10, 0x80260000, 2},
                          Case{0x20000, 0x80270001, 0x1FFFF}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.offset << " " << c.ram << " " << c.size);
        put8(c.ram - 1, 0xA5);
        put8(c.ram + c.size, 0xA5);
        const auto before = snapshot();
        run_at(sym::rom_read, {c.offset, c.ram, c.size});
        EXPECT_EQ(get_bytes(c.ram, c.size),
                  std::vector<uint8_t>(image.begin() + c.offset, image.begin() + c.offset + c.size));
        EXPECT_TRUE(g_completions.empty()) << "exactly one completion, taken by the wait";
        expect_only_changed(before, {{c.ram, c.ram + c.size}, {sym::pi_request, sym::pi_request + 0x14}});
    }
}

}  // namespace
}  // namespace boot_io_test
