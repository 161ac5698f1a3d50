// process_run_all over 500 processes with three handlers and one display
// object each, reported per process.
#include <benchmark/benchmark.h>

#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "boot/process/system_work.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "game/kit.h"
#include "testkit/registered.h"

namespace {

namespace gb = game::boot;

constexpr uint32_t kHeapCursor = 0x80CFFFF0;  // the stand-in heap's next block
constexpr uint32_t kHeapBase = 0x80400000;
constexpr uint32_t kHandler = 0x80300000;  // three handlers at +0, +0x10, +0x20
constexpr uint32_t kDescriptors = 0x80310000;
constexpr uint32_t kProcesses = 500;

void heap_alloc_stub(uint8_t* rdram, MipsContext* ctx) {
    game::Guest g(rdram, ctx);
    const uint32_t block = g.u32(kHeapCursor);
    g.w32(kHeapCursor, (block + g.a0() + 7) & ~7u);
    g.ret(block);
}

// A handler that counts its calls in the process's work area.
void counting_handler(uint8_t* rdram, MipsContext* ctx) {
    game::Guest g(rdram, ctx);
    const uint32_t counter = g.a0() + gb::process_record::work;
    g.w32(counter, g.u32(counter) + 1);
}

void type_init_stub(uint8_t*, MipsContext*) {}

class Guest {
public:
    // roots: number of root processes; the rest are spread as their children.
    explicit Guest(uint32_t roots) : rdram_(dirura::allocate_guest_memory()) {
        dirura::reset_lookup_for_tests();
        ctx_.reset();
        ctx_.r29 = sext32(0x80E00000u);
        dirura::current_context() = &ctx_;
        testkit::install_registered_functions(game::sections::boot);
        register_function_override(sym::heap_alloc, heap_alloc_stub);
        for (uint32_t i = 0; i < 3; i++) register_function_override(kHandler + 0x10 * i, counting_handler);
        for (uint32_t t = 1; t <= 13; t++) register_function_override(gb::kDisplayObjectTypes[t].init, type_init_stub);
        dirura::mem_w32(rdram_, kHeapCursor, kHeapBase);

        game::GuestCall init(rdram_, &ctx_);
        init.a(0, kProcesses).a(1, kProcesses + 100).a(2, 10).a(3, kProcesses).stack(4, 10);
        init.call(sym::process_system_init);
        dirura::mem_w32(rdram_, sym::root_process_sentinel + gb::process_record::priority, 0xFFFFFFFF);
        dirura::mem_w32(rdram_, sym::root_object_sentinel + gb::display_object::priority, 0xFFFFFFFF);

        const uint32_t pdesc = kDescriptors;
        const uint32_t odesc = kDescriptors + 0x20;
        const uint32_t words[5] = {1, 5, kHandler, kHandler + 0x10, kHandler + 0x20};
        for (uint32_t i = 0; i < 5; i++) dirura::mem_w32(rdram_, pdesc + 4 * i, words[i]);
        dirura::mem_w32(rdram_, odesc + 0, 1);
        dirura::mem_w32(rdram_, odesc + 4, 5);
        dirura::mem_w16(rdram_, odesc + 8, 1);
        dirura::mem_w16(rdram_, odesc + 10, 6);
        const uint32_t per_root = kProcesses / roots;
        for (uint32_t r = 0; r < roots; r++) {
            const uint32_t root = call(sym::process_create_root, pdesc);
            call(sym::object_create, root, odesc);
            for (uint32_t c = 1; c < per_root; c++) {
                const uint32_t child = call(sym::process_create_child, root, pdesc);
                call(sym::object_create, child, odesc);
            }
        }
    }
    ~Guest() {
        dirura::current_context() = nullptr;
        dirura::reset_lookup_for_tests();
        dirura::release_guest_memory(rdram_);
    }
    template <typename... A>
    uint32_t call(uint32_t vram, A... a) {
        return game::call(rdram_, &ctx_, vram, a...);
    }
    uint32_t used() { return call(sym::process_count_used); }

private:
    uint8_t* rdram_;
    MipsContext ctx_;
};

void run_all(benchmark::State& state, uint32_t roots) {
    Guest guest(roots);
    if (guest.used() != kProcesses) {
        state.SkipWithError("the tree was not built");
        return;
    }
    for (auto _ : state) guest.call(sym::process_run_all);
    state.SetItemsProcessed(state.iterations() * kProcesses);
    state.counters["per_process"] =
        benchmark::Counter(kProcesses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 50 roots with 9 children each.
void BM_ProcessRunAllTree(benchmark::State& state) { run_all(state, 50); }
BENCHMARK(BM_ProcessRunAllTree);

// 500 root processes.
void BM_ProcessRunAllFlat(benchmark::State& state) { run_all(state, 500); }
BENCHMARK(BM_ProcessRunAllFlat);

}  // namespace
