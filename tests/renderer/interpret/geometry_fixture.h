// Fixture of the geometry tests: the interpretation fixture with a 320x240
// colour image and scissor, and writers of the guest records the signal
// processor reads (vertices, s15.16 matrices, viewports, lights).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "lumo/interpret/transform.h"
#include "lumo_fixture.h"

namespace lumo_test {

class GeometryTest : public LumoTest {
protected:
    static constexpr uint32_t colorImage = 0x200000;

    GeometryTest() {
        selectFamily(Lumo::GBITypeF3DEX2);
        state.rdp->setColorImage(0, 2, 320, colorImage);
        state.rdp->setScissor(0, 0, 0, 320 << 2, 240 << 2);
    }

    Lumo::RSP& rsp() { return *state.rsp; }
    Lumo::DrawData& drawData() { return state.currentWorkload().drawData; }

    // The end-of-list command of the current family.
    uint32_t endCommand() const {
        const uint32_t type = interpreter.currentDescriptor->type;
        const bool ex2 = type == Lumo::GBITypeF3DEX2 || type == Lumo::GBITypeF3DZEX2 || type == Lumo::GBITypeL3DEX2 ||
                         type == Lumo::GBITypeS2DEX2;
        return ex2 ? 0xDF000000 : 0xB8000000;
    }
    // Runs one command as a list of its own at 0x1000.
    void exec(uint32_t w0, uint32_t w1) {
        put(0x1000, w0, w1);
        put(0x1008, endCommand(), 0);
        run(0x1000);
    }

    void w16(uint32_t offset, int32_t v) { dirura::mem_w16(rdram, 0x80000000u | offset, static_cast<uint16_t>(v)); }
    void w8(uint32_t offset, int32_t v) { dirura::mem_w8(rdram, 0x80000000u | offset, static_cast<uint8_t>(v)); }
    void w32(uint32_t offset, uint32_t v) { dirura::mem_w32(rdram, 0x80000000u | offset, v); }
    void wf(uint32_t offset, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        w32(offset, bits);
    }

    // A 16-byte vertex.
    void putVertex(uint32_t offset, int x, int y, int z, int s, int t, uint32_t rgba) {
        w16(offset, x);
        w16(offset + 2, y);
        w16(offset + 4, z);
        w16(offset + 6, 0);
        w16(offset + 8, s);
        w16(offset + 10, t);
        w32(offset + 12, rgba);
    }
    // n vertices: vertex i at (i, 2i, 3i), texture (32i, 64i), colour 0x10203000 + i.
    void putVertices(uint32_t offset, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) {
            putVertex(offset + 16 * i, static_cast<int>(i), static_cast<int>(2 * i), static_cast<int>(3 * i),
                      static_cast<int>(32 * i), static_cast<int>(64 * i), 0x10203000 + i);
        }
    }

    // An s15.16 matrix as the game lays it out (row-major, row vectors).
    void putFixedMatrix(uint32_t offset, const std::array<float, 16>& m) {
        for (int i = 0; i < 16; i++) {
            const auto fixed = static_cast<int32_t>(std::lround(m[i] * 65536.0));
            w16(offset + 2 * i, fixed >> 16);
            w16(offset + 32 + 2 * i, fixed & 0xFFFF);
        }
    }
    void putTranslation(uint32_t offset, float x, float y = 0.0f, float z = 0.0f) {
        putFixedMatrix(offset, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
    }
    void putScale(uint32_t offset, float s) {
        putFixedMatrix(offset, {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1});
    }
    void putFloatMatrix(uint32_t offset, const std::array<float, 16>& m) {
        for (int i = 0; i < 16; i++) wf(offset + 4 * i, m[i]);
    }

    // A guest viewport (quarter pixels, depth units times 1024... as the game writes them).
    void putViewport(uint32_t offset, int sx, int sy, int sz, int tx, int ty, int tz) {
        const int v[8] = {sx, sy, sz, 0, tx, ty, tz, 0};
        for (int i = 0; i < 8; i++) w16(offset + 2 * i, v[i]);
    }

    // A directional light: colour 0xRRGGBB, its copy, direction bytes.
    void putLight(uint32_t offset, uint32_t rgb, std::array<int, 3> dir) {
        w32(offset, rgb << 8);
        w32(offset + 4, rgb << 8);
        for (int c = 0; c < 3; c++) w8(offset + 8 + c, dir[c]);
        w8(offset + 11, 0);
        w32(offset + 12, 0);
    }
    // A point light: colour, attenuation factors and position.
    void putPointLight(uint32_t offset, uint32_t rgb, int kc, int kl, int kq, std::array<int, 3> pos) {
        w32(offset, rgb << 8 | static_cast<uint32_t>(kc));
        w32(offset + 4, rgb << 8 | static_cast<uint32_t>(kl));
        for (int c = 0; c < 3; c++) w16(offset + 8 + 2 * c, pos[c]);
        w8(offset + 14, kq);
        w8(offset + 15, 0);
    }

    // Identity model-view and projection, and a full-screen 320x240 viewport.
    void setUpScreen() {
        putTranslation(0x9F00, 0.0f);
        rsp().matrix(0x9F00, static_cast<uint8_t>(rsp().loadMask));
        rsp().matrix(0x9F00, static_cast<uint8_t>(rsp().loadMask | rsp().projectionMask));
        putViewport(0x9F80, 640, 480, 511, 640, 480, 511);
        rsp().setViewport(0x9F80);
    }
};

}  // namespace lumo_test
