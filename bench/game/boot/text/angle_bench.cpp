// The angle routines as the game calls them, through the lookup: sine and
// cosine of 1024 angles, and the angle of 1024 vectors spread over all
// octants (one division and one table read each).
#include <benchmark/benchmark.h>

#include <cmath>

#include "boot/text/utility.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "game/kit.h"
#include "testkit/registered.h"

namespace {
constexpr int kCalls = 1024;

class Guest {
public:
    Guest() : rdram_(dirura::allocate_guest_memory()) {
        dirura::reset_lookup_for_tests();
        ctx_.reset();
        ctx_.r29 = sext32(0x80E00000u);
        dirura::current_context() = &ctx_;
        testkit::install_registered_functions(game::sections::boot);
        game::Guest g(rdram_, &ctx_);
        const double quarter = std::acos(0.0);
        for (uint32_t i = 0; i <= 0x800; i++) {
            g.wf32(sym::angle_sine_table + 4 * i, static_cast<float>(std::sin(quarter * i / 2048.0)));
            g.w16(sym::angle_atan_table + 2 * i,
                  static_cast<uint32_t>(std::lround(std::atan(i / 2048.0) / quarter * 2048.0)));
        }
    }
    ~Guest() {
        dirura::current_context() = nullptr;
        dirura::reset_lookup_for_tests();
        dirura::release_guest_memory(rdram_);
    }
    float trig(uint32_t fn, uint32_t angle) { return game::GuestCall(rdram_, &ctx_).a(0, angle).call(fn).f0(); }
    uint32_t atan2(float u, float v) {
        return game::GuestCall(rdram_, &ctx_).f12(u).f14(v).call(sym::angle_atan2).v0();
    }

private:
    uint8_t* rdram_;
    MipsContext ctx_;
};

void BM_AngleSinCos(benchmark::State& state) {
    Guest guest;
    for (auto _ : state) {
        float sum = 0;
        for (uint32_t a = 0; a < kCalls; a++)
            sum += guest.trig(sym::angle_sin, a * 8) + guest.trig(sym::angle_cos, a * 8);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls * 2);
}
BENCHMARK(BM_AngleSinCos);

void BM_AngleAtan2(benchmark::State& state) {
    Guest guest;
    float u[kCalls], v[kCalls];
    for (int i = 0; i < kCalls; i++) {
        u[i] = static_cast<float>(std::sin(i * 0.37) * (1 + i % 7));
        v[i] = static_cast<float>(std::cos(i * 0.37) * (1 + i % 5));
    }
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < kCalls; i++) sum += guest.atan2(u[i], v[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_AngleAtan2);

}  // namespace
