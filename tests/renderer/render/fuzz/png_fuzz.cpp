// libFuzzer entry: a PNG file is decoded; a file that decodes gives exactly
// width x height RGBA texels within the largest texture size.
#include <cstdlib>
#include <span>
#include <vector>

#include "lumo/render/replacement_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    if (!Lumo::decodePNG(std::span<const uint8_t>(data, size), pixels, width, height)) return 0;
    if (width == 0 || height == 0 || width > 16384 || height > 16384) std::abort();
    if (pixels.size() != size_t(width) * height * 4) std::abort();
    return 0;
}
