// Writers of the picture tests' guest data: F3DEX2 commands, fixed-point
// matrices, the screen-space transforms of a 32x32 image and vertices.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "dirura/memory.h"

namespace picture_test {

// Guest offsets of the test's data.
inline constexpr uint32_t listAddress = 0x10000;
inline constexpr uint32_t dataAddress = 0x20000;  // matrices, viewport, vertices
inline constexpr uint32_t colorAddress = 0x300000;
inline constexpr uint32_t depthAddress = 0x340000;
inline constexpr uint32_t imageWidth = 32;
inline constexpr uint32_t imageHeight = 32;

// Combiner modes: (A - B) * C + D in both cycles with D the input.
inline constexpr uint32_t combinerPrimitive[2] = {0xFCFFFFFF, 0xFFFDF6FB};
inline constexpr uint32_t combinerShade[2] = {0xFCFFFFFF, 0xFFFE793C};

// Other modes: cycle type (0 one-cycle, 3 fill) with RGB dither off; the low
// word's depth compare (0x10) and depth update (0x20) bits.
inline uint32_t otherModeHigh(uint32_t cycleType) { return cycleType << 20 | 3u << 6; }

inline uint16_t rgba5551(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return static_cast<uint16_t>(r << 11 | g << 6 | b << 1 | a);
}

struct Vertex {
    int16_t x, y, z;
    uint8_t r, g, b, a;
    int16_t s = 0, t = 0;  // texture coordinates, S10.5
};

// Appends F3DEX2 commands at a guest offset.
class ListWriter {
public:
    ListWriter(uint8_t* rdram, uint32_t start) : rdram(rdram), cursor(start) {}

    void command(uint32_t w0, uint32_t w1) {
        dirura::mem_w32(rdram, 0x80000000u | cursor, w0);
        dirura::mem_w32(rdram, 0x80000000u | (cursor + 4), w1);
        cursor += 8;
    }
    void segment(uint32_t index, uint32_t base) { command(0xDB060000u | (index * 4), base); }
    // G_MTX load, no push: projection or model-view.
    void matrix(uint32_t address, bool projection) { command(0xDA380000u | ((projection ? 6u : 2u) ^ 1u), address); }
    void viewport(uint32_t address) { command(0xDC080008u, address); }
    void geometryMode(uint32_t keep, uint32_t set) { command(0xD9000000u | (keep & 0xFFFFFF), set); }
    void vertices(uint32_t address, uint32_t count, uint32_t first) {
        command(0x01000000u | count << 12 | (first + count) << 1, address);
    }
    void triangle(uint32_t a, uint32_t b, uint32_t c) { command(0x05000000u | a * 2 << 16 | b * 2 << 8 | c * 2, 0); }
    void otherModes(uint32_t high, uint32_t low) { command(0xEF000000u | (high & 0xFFFFFF), low); }
    void colorImage(uint32_t address, uint32_t siz, uint32_t width) {
        command(0xFF000000u | siz << 19 | (width - 1), address);
    }
    void depthImage(uint32_t address) { command(0xFE000000u, address); }
    void fillColor(uint32_t value) { command(0xF7000000u, value); }
    // Corners in 10.2 quarter pixels, lower right inclusive.
    void fillRect(uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry) {
        command(0xF6000000u | lrx << 12 | lry, ulx << 12 | uly);
    }
    void scissor(uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry) {
        command(0xED000000u | ulx << 12 | uly, lrx << 12 | lry);
    }
    void primColor(uint32_t rgba) { command(0xFA000000u, rgba); }
    void combine(const uint32_t (&mode)[2]) { command(mode[0], mode[1]); }
    void fullSync() { command(0xE9000000u, 0); }
    void end() { command(0xDF000000u, 0); }

    uint8_t* rdram;
    uint32_t cursor;
};

// Writes a 4x4 matrix in the console's s15.16 layout (integer halves, then
// fraction halves), row-major for row vectors.
inline void writeMatrix(uint8_t* rdram, uint32_t address, const double (&m)[4][4]) {
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            const int32_t fixed = static_cast<int32_t>(std::lround(m[r][c] * 65536.0));
            const uint32_t element = 2u * static_cast<uint32_t>(4 * r + c);
            dirura::mem_w16(rdram, 0x80000000u | (address + element), static_cast<uint16_t>(fixed >> 16));
            dirura::mem_w16(rdram, 0x80000000u | (address + 32 + element), static_cast<uint16_t>(fixed & 0xFFFF));
        }
    }
}

// A projection mapping x, y in 0..32 straight to pixels and z to depth, an
// identity model-view, and a viewport over the 32x32 image, at `address`
// (projection), +0x40 (model-view) and +0x80 (viewport).
inline void writeScreenSpaceTransforms(uint8_t* rdram, uint32_t address) {
    const double projection[4][4] = {
        {2.0 / imageWidth, 0, 0, 0}, {0, -2.0 / imageHeight, 0, 0}, {0, 0, 1.0 / 1024.0, 0}, {-1, 1, 0, 1}};
    const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    writeMatrix(rdram, address, projection);
    writeMatrix(rdram, address + 0x40, identity);
    const int16_t viewport[8] = {int16_t(imageWidth * 2), int16_t(imageHeight * 2), 511, 0,
                                 int16_t(imageWidth * 2), int16_t(imageHeight * 2), 511, 0};
    for (uint32_t i = 0; i < 8; i++) {
        dirura::mem_w16(rdram, 0x80000000u | (address + 0x80 + 2 * i), static_cast<uint16_t>(viewport[i]));
    }
}

// Vertex records in the guest layout at `address`.
inline void writeVertexRecords(uint8_t* rdram, uint32_t address, const std::vector<Vertex>& vertices) {
    for (size_t i = 0; i < vertices.size(); i++) {
        const Vertex& v = vertices[i];
        const uint32_t at = 0x80000000u | (address + 16 * static_cast<uint32_t>(i));
        dirura::mem_w32(rdram, at, uint32_t(uint16_t(v.x)) << 16 | uint16_t(v.y));
        dirura::mem_w32(rdram, at + 4, uint32_t(uint16_t(v.z)) << 16);
        dirura::mem_w32(rdram, at + 8, uint32_t(uint16_t(v.s)) << 16 | uint16_t(v.t));
        dirura::mem_w32(rdram, at + 12, uint32_t(v.r) << 24 | uint32_t(v.g) << 16 | uint32_t(v.b) << 8 | v.a);
    }
}

}  // namespace picture_test
