// Matching cost per draw call: a key already seen costs one digest and one
// lookup whatever the number of presets; a new key is tested against them all.
#include <benchmark/benchmark.h>

#include "lumo/presets/preset_matching.h"

namespace {

using namespace Lumo;

void fillLibrary(PresetDrawCallLibrary& library, std::map<std::string, PresetMaterial>& materials, int count) {
    for (int i = 0; i < count; i++) {
        PresetDrawCall preset;
        preset.enabled = true;
        preset.key.tmemHashes[0] = 0x1000 + i;
        preset.mask.attributes = uint64_t(1) << static_cast<uint32_t>(DrawAttribute::Texture);
        preset.materialPresetName = "m" + std::to_string(i % 8);
        library.presets["p" + std::to_string(i)] = preset;
    }
    for (int i = 0; i < 8; i++) materials["m" + std::to_string(i)].enabled = true;
}

void SeenKey(benchmark::State& state) {
    PresetDrawCallLibrary library;
    std::map<std::string, PresetMaterial> materials;
    fillLibrary(library, materials, static_cast<int>(state.range(0)));
    DrawCallKey key;
    key.tmemHashes[0] = 0x1000;
    library.findMaterials(key, materials);
    for (auto _ : state) benchmark::DoNotOptimize(library.findMaterials(key, materials).size());
}
BENCHMARK(SeenKey)->Arg(16)->Arg(1024);

void NewKeys(benchmark::State& state) {
    PresetDrawCallLibrary library;
    std::map<std::string, PresetMaterial> materials;
    fillLibrary(library, materials, static_cast<int>(state.range(0)));
    DrawCallKey key;
    uint64_t serial = 0;
    for (auto _ : state) {
        key.tmemHashes[0] = 0x1000 + (serial % 64);
        key.geometryMode = static_cast<uint32_t>(serial++);
        benchmark::DoNotOptimize(library.findMaterials(key, materials).size());
    }
}
BENCHMARK(NewKeys)->Arg(16)->Arg(1024);

}  // namespace
