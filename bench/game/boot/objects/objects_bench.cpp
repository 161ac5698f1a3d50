// tile_layer_draw of a screen of 11 x 9 tiles, reported per frame: the usual
// case where a few images repeat, and the worst case where every visible cell
// has an image of its own (one texture load per cell).
#include <benchmark/benchmark.h>

#include "boot/objects/objects.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "game/kit.h"
#include "testkit/registered.h"

namespace {

namespace gb = game::boot;
namespace tr = gb::tile_layer_record;

constexpr uint32_t kResource = 0x80500000;  // every resource id resolves here
constexpr uint32_t kObject = 0x80300000;
constexpr uint32_t kRecord = 0x80300100;
constexpr uint32_t kDl = 0x80600000;

void resource_address_stub(uint8_t* rdram, MipsContext* ctx) { game::Guest(rdram, ctx).ret(kResource); }
void resource_pointer_stub(uint8_t* rdram, MipsContext* ctx) {
    game::Guest g(rdram, ctx);
    g.ret(kResource + (g.a1() & 0xFFFFFF));
}
void not_expanded_stub(uint8_t* rdram, MipsContext* ctx) { game::Guest(rdram, ctx).ret(0); }

class Guest {
public:
    // A map of one 16 x 16 block whose cell (r, c) names image (r * 16 + c) % images.
    explicit Guest(uint32_t images) : rdram_(dirura::allocate_guest_memory()) {
        dirura::reset_lookup_for_tests();
        ctx_.reset();
        ctx_.r29 = sext32(0x80E00000u);
        dirura::current_context() = &ctx_;
        testkit::install_registered_functions(game::sections::boot);
        register_function_override(sym::resource_address, resource_address_stub);
        register_function_override(sym::resource_pointer, resource_pointer_stub);
        register_function_override(sym::memory_is_expanded, not_expanded_stub);

        game::Guest g(rdram_, &ctx_);
        g.w32(kObject + gb::display_object::model, kRecord);
        g.wf32(kRecord + tr::scroll_x, 37.0f);
        g.wf32(kRecord + tr::scroll_y, 5.0f);
        g.w8(kRecord + tr::map_width, 1);
        g.w8(kRecord + tr::map_height, 1);
        g.w8(kRecord + tr::block_width, 16);
        g.w8(kRecord + tr::block_height, 16);
        for (uint32_t i = 0; i < 4; i++) g.w8(kRecord + tr::colour + i, 255);
        g.w16(kRecord + tr::mode, 1);
        g.w16(kRecord + tr::resource, 1);
        g.w32(kRecord + tr::block_map, 0x0000);
        g.w32(kRecord + tr::block_table, 0x1000);
        g.w32(kRecord + tr::images, 0x03010000);
        g.w32(kRecord + tr::palette, 0x03000000);
        g.w8(kResource, 0);
        for (uint32_t k = 0; k < 256; k++) g.w16(kResource + 0x1000 + 2 * k, (k % images) | ((k & 3) << 10));
        g.w16(sym::current_scissor + 4, 320);
        g.w16(sym::current_scissor + 6, 240);
    }
    ~Guest() {
        dirura::current_context() = nullptr;
        dirura::reset_lookup_for_tests();
        dirura::release_guest_memory(rdram_);
    }
    // One draw; returns the number of commands appended.
    uint32_t draw() {
        game::Guest g(rdram_, &ctx_);
        g.w32(sym::gfx_dl_cursor, kDl);
        game::call(rdram_, &ctx_, sym::tile_layer_draw, kObject);
        return (g.u32(sym::gfx_dl_cursor) - kDl) / 8;
    }

private:
    uint8_t* rdram_;
    MipsContext ctx_;
};

void draw_layer(benchmark::State& state, uint32_t images) {
    Guest guest(images);
    uint32_t commands = 0;
    for (auto _ : state) commands = guest.draw();
    state.counters["commands"] = commands;
}

// Four images, repeated over the screen.
void BM_TileLayerDrawFewImages(benchmark::State& state) { draw_layer(state, 4); }
BENCHMARK(BM_TileLayerDrawFewImages);

// Every visible cell has its own image.
void BM_TileLayerDrawDistinctImages(benchmark::State& state) { draw_layer(state, 256); }
BENCHMARK(BM_TileLayerDrawDistinctImages);

}  // namespace
