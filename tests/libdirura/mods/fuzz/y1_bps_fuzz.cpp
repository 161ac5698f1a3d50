// libFuzzer target: BPS cartridge patches against a fixed 64-byte image (the
// seeds are patches of that image).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dirura/mods/bps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t source[64];
    for (int i = 0; i < 64; i++) source[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> out = {0xA5};
    const auto result = dirura::mods::apply_bps_patch(source, sizeof source, data, size, out);
    if (result != dirura::mods::BpsResult::Success && (out.size() != 1 || out[0] != 0xA5)) __builtin_trap();
    return 0;
}
