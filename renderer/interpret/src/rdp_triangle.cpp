// Raw rasteriser triangles. The command describes a triangle by its edges
// (the major edge H from YH to YL, the minor edges meeting at YM) and by the
// gradients of its attributes along the major edge (De) and across a
// scanline (Dx). The renderer draws from vertices, so the three corners are
// rebuilt: two on the major edge at YH and YL, the third at (XL, YM), and
// every attribute is carried from the top of the major edge to each corner.
#include <cmath>

#include "lumo/interpret/rdp.h"
#include "lumo/interpret/state.h"

namespace Lumo {

namespace rdp_triangle_detail {
constexpr uint32_t boundBytes = 2048;

float fixed16(uint32_t word) { return static_cast<float>(static_cast<int32_t>(word)) * (1.0f / 65536.0f); }

// Attribute i (0-3) of a shade or texture block whose integer halves start at
// word `integer` and fraction halves at word `fraction`.
float blockValue(const uint32_t* block, uint32_t integer, uint32_t fraction, uint32_t i) {
    const uint32_t shift = (i & 1) != 0 ? 0 : 16;
    const uint32_t hi = (block[integer + i / 2] >> shift) & 0xFFFF;
    const uint32_t lo = (block[fraction + i / 2] >> shift) & 0xFFFF;
    return fixed16((hi << 16) | lo);
}

// An attribute and its gradients across a scanline and along the major edge.
struct Attribute {
    float value, dx, de;
};
Attribute blockAttribute(const uint32_t* block, uint32_t i) {
    return {blockValue(block, 0, 4, i), blockValue(block, 2, 6, i), blockValue(block, 8, 12, i)};
}

void ensure(std::vector<float>& scratch, size_t n) {
    if (scratch.size() < n) scratch.resize(n + n / 2, 0.0f);
}

uint32_t commandBytes(uint32_t command) {
    return 8 * (4 + ((command & 4) != 0 ? 8 : 0) + ((command & 2) != 0 ? 8 : 0) + ((command & 1) != 0 ? 2 : 0));
}
}  // namespace rdp_triangle_detail

const uint32_t* RDP::drawRawTriangle(const uint32_t* command) {
    using namespace rdp_triangle_detail;
    rawTriangles.clear();
    const uint32_t w0 = command[0];
    const uint32_t id = (w0 >> 24) & 0x3F;
    const uint32_t bytes = commandBytes(id);
    const uint32_t* next = command;
    if ((id & 0x38) != 0 && id <= 0x0F && bytes <= boundBytes) {
        rawTriangles.push_back(command);
        next = command + bytes / 4;
    }
    if (rawTriangles.empty()) return next;
    const size_t vertices = rawTriangles.size() * 3;
    ensure(rawPositions, vertices * 4);
    ensure(rawColors, vertices * 4);
    ensure(rawTexcoords, vertices * 2);

    const uint32_t* c = rawTriangles.front();
    const bool shade = (id & 4) != 0;
    const bool texture = (id & 2) != 0;
    const bool depth = (id & 1) != 0;
    const float yh = static_cast<float>(static_cast<int16_t>(c[1] & 0xFFFF)) * 0.25f;
    const float ym = static_cast<float>(static_cast<int16_t>(c[1] >> 16)) * 0.25f;
    const float yl = static_cast<float>(static_cast<int16_t>(w0 & 0xFFFF)) * 0.25f;
    const float xl = fixed16(c[2]);
    const float xh = fixed16(c[4]);
    const float dxhdy = fixed16(c[5]);
    const float top = std::floor(yh);
    const float t0 = xh - top * dxhdy;  // the major edge extended to y = 0

    const float x[3] = {dxhdy * yh + t0, dxhdy * yl + t0, xl};
    const float y[3] = {yh, yl, ym};
    const float d[3] = {yh - top, yl - top, ym - top};
    const float h2 = xl - (ym * dxhdy + t0);
    const auto at = [&](const Attribute& a, int v) {
        float r = a.value + a.de * d[v];
        if (v == 2) r += a.dx * h2;
        return r;
    };

    float* positions = rawPositions.data();
    float* colors = rawColors.data();
    float* texcoords = rawTexcoords.data();
    const uint32_t* block = c + 8;
    for (int v = 0; v < 3; v++) {
        for (int i = 0; i < 4; i++) colors[v * 4 + i] = 0.0f;
    }
    if (shade) {
        for (uint32_t i = 0; i < 4; i++) {
            const Attribute a = blockAttribute(block, i);
            for (int v = 0; v < 3; v++) colors[v * 4 + i] = at(a, v) * (1.0f / 255.0f);
        }
        block += 16;
    }
    float w[3] = {1.0f, 1.0f, 1.0f};
    for (int v = 0; v < 3; v++) texcoords[v * 2] = texcoords[v * 2 + 1] = 0.0f;
    if (texture) {
        const Attribute s = blockAttribute(block, 0);
        const Attribute t = blockAttribute(block, 1);
        const Attribute wa = blockAttribute(block, 2);
        const bool perspective = (otherMode.H & (1u << 19)) != 0;
        for (int v = 0; v < 3; v++) {
            const float sv = at(s, v);
            const float tv = at(t, v);
            if (perspective) {
                const float wv = at(wa, v);
                w[v] = 65536000.0f / wv;
                texcoords[v * 2] = sv / wv * 1024.0f;
                texcoords[v * 2 + 1] = tv / wv * 1024.0f;
            } else {
                texcoords[v * 2] = sv * 1024.0f / 16384.0f;
                texcoords[v * 2 + 1] = tv * 1024.0f / 16384.0f;
            }
        }
        block += 16;
    }
    float z[3] = {0.0f, 0.0f, 0.0f};
    if (depth) {
        constexpr float scale = 1.0f / 2147483648.0f;
        const Attribute a = {static_cast<float>(static_cast<int32_t>(block[0])) * scale,
                             static_cast<float>(static_cast<int32_t>(block[1])) * scale,
                             static_cast<float>(static_cast<int32_t>(block[2])) * scale};
        for (int v = 0; v < 3; v++) z[v] = at(a, v);
    }
    for (int v = 0; v < 3; v++) {
        positions[v * 4] = x[v];
        positions[v * 4 + 1] = y[v];
        positions[v * 4 + 2] = z[v];
        positions[v * 4 + 3] = w[v];
    }
    drawScreenTriangles(1, positions, texcoords, colors, static_cast<uint8_t>((w0 >> 16) & 7),
                        static_cast<uint8_t>((w0 >> 19) & 7));
    return next;
}

}  // namespace Lumo
