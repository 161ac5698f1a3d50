// The per-buffer work of the sound path on the game's audio thread: the
// output modes over one buffer and the rate-correcting resampler.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "qv/audio.h"
#include "qv/settings.h"

namespace {

// One game buffer: 800 stereo frames (a frame of sound at 48 kHz).
std::vector<int16_t> game_buffer() {
    std::vector<int16_t> v(1600);
    for (size_t i = 0; i < v.size(); i++) v[i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
    return v;
}

// Output mode: 0 stereo at 80 %, 1 mono, 2 crossfeed.
void BM_AudioEffects(benchmark::State& state) {
    const auto config = std::filesystem::temp_directory_path() / "qv_bench_audio_config.ini";
    setenv("QV_PAD_CONFIG", config.c_str(), 1);
    const char* outputs[] = {"estereo", "mono", "crossfeed"};
    qv::audio_set_volume(80);
    qv::audio_set_output(outputs[state.range(0)]);
    const auto source = game_buffer();
    std::vector<int16_t> buffer = source;
    for (auto _ : state) {
        buffer = source;
        qv::apply_audio_effects(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    std::filesystem::remove(config);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(source.size() / 2));
}
BENCHMARK(BM_AudioEffects)->Arg(0)->Arg(1)->Arg(2);

void BM_AudioResampler(benchmark::State& state) {
    const auto source = game_buffer();
    qv::AudioResampler resampler;
    const double step = 1.0 + state.range(0) / 1000.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resampler.run(source.data(), source.size() / 2, step));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(source.size() / 2));
}
BENCHMARK(BM_AudioResampler)->Arg(-30)->Arg(0)->Arg(30);

}  // namespace
