// Hand-made DDS files for the image reader's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace dds_test {

struct Header {
    uint32_t width = 4, height = 4, depth = 0, mipCount = 1;
    uint32_t flags = 0x1007;
    uint32_t pfFlags = 0x40;  // RGB
    uint32_t fourCC = 0;
    uint32_t bits = 32;
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    uint32_t caps2 = 0;
    // DX10 extension, written when dx10 is set.
    bool dx10 = false;
    uint32_t dxgiFormat = 0, resourceDimension = 3, miscFlag = 0, arraySize = 1;
};

inline void put(std::vector<uint8_t>& b, size_t offset, uint32_t v) { std::memcpy(b.data() + offset, &v, 4); }

inline uint32_t code(const char* s) {
    uint32_t v;
    std::memcpy(&v, s, 4);
    return v;
}

// The headers followed by `payload` bytes counting up from 0.
inline std::vector<uint8_t> file(const Header& h, size_t payload) {
    const size_t headerSize = h.dx10 ? 148 : 128;
    std::vector<uint8_t> b(headerSize + payload, 0);
    std::memcpy(b.data(), "DDS ", 4);
    put(b, 4, 124);
    put(b, 8, h.flags);
    put(b, 12, h.height);
    put(b, 16, h.width);
    put(b, 24, h.depth);
    put(b, 28, h.mipCount);
    put(b, 76, 32);
    put(b, 80, h.dx10 ? 0x4 : h.pfFlags);
    put(b, 84, h.dx10 ? code("DX10") : h.fourCC);
    put(b, 88, h.bits);
    for (int i = 0; i < 4; i++) put(b, 92 + 4 * i, h.masks[i]);
    put(b, 108, 0x1000);
    put(b, 112, h.caps2);
    if (h.dx10) {
        put(b, 128, h.dxgiFormat);
        put(b, 132, h.resourceDimension);
        put(b, 136, h.miscFlag);
        put(b, 140, h.arraySize);
    }
    for (size_t i = 0; i < payload; i++) b[headerSize + i] = uint8_t(i);
    return b;
}

}  // namespace dds_test
