// Scenery carriers under the layer-2 parent, mesh records and the game's
// angle and square-root routines as exact stand-ins, for the tests of the
// collision routines.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "collision_mesh.h"
#include "testkit/guest.h"

namespace collision_test {

using game::main::collision::gs;

struct V3 {
    float x, y, z;
};

class CollisionTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kParent = 0x80300000;
    static constexpr uint32_t kCarriers = 0x80301000;  // processes, 0x100 apart
    static constexpr uint32_t kObjects = 0x80310000;   // their display objects
    static constexpr uint32_t kModels = 0x80320000;    // their model records
    static constexpr uint32_t kMeshes = 0x80340000;    // mesh blocks, 0x1000 apart

    void SetUp() override {
        GameTest::SetUp();
        put32(gs(0x50), kParent);
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, true); });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, false); });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
    }

    // Sine and cosine of a 13-bit angle, exact at the quarter turns.
    static float wave(uint64_t angle, bool sine) {
        const uint32_t a = static_cast<uint32_t>(angle) & 0x1FFF;
        if (a % 0x800 == 0) {
            const float table[4] = {1.0f, 0.0f, -1.0f, 0.0f};
            return table[((a / 0x800) + (sine ? 3 : 0)) % 4];
        }
        const double r = a * (6.283185307179586 / 8192.0);
        return static_cast<float>(sine ? std::sin(r) : std::cos(r));
    }

    uint32_t carrier(int i) const { return kCarriers + 0x100 * static_cast<uint32_t>(i); }
    uint32_t mesh(int i) const { return kMeshes + 0x1000 * static_cast<uint32_t>(i); }

    // Carrier i with mesh i, placed at pos with the rotation given, linked
    // after the carriers made before it. Returns the process.
    uint32_t add_carrier(int i, V3 pos = {0, 0, 0}, int16_t rx = 0, int16_t ry = 0, int16_t rz = 0) {
        const uint32_t p = carrier(i), object = kObjects + 0x40 * static_cast<uint32_t>(i),
                       model = kModels + 0x100 * static_cast<uint32_t>(i);
        put32(p + 0x24, object);
        put32(p + 0x2C, 0x800);
        put32(p + 0x74, mesh(i));
        put32(object + 0x2C, model);
        putf(model + 0x04, pos.x);
        putf(model + 0x08, pos.y);
        putf(model + 0x0C, pos.z);
        put16(model + 0x10, static_cast<uint16_t>(rx));
        put16(model + 0x12, static_cast<uint16_t>(ry));
        put16(model + 0x14, static_cast<uint16_t>(rz));
        link(p);
        return p;
    }

    // Appends a process to the parent's children.
    void link(uint32_t p) {
        uint32_t at = kParent + 0x08;
        while (get32(at) != 0) at = get32(at) + 0x00;
        put32(at, p);
    }

    // One 20-byte triangle record.
    void put_triangle(uint32_t at, uint8_t attribute, std::initializer_list<int16_t> v) {
        put8(at, attribute);
        uint32_t o = at + 2;
        for (int16_t c : v) {
            put16(o, static_cast<uint16_t>(c));
            o += 2;
        }
    }

    V3 getv(uint32_t a) const { return {getf(a), getf(a + 4), getf(a + 8)}; }

    testkit::Fake* sin_ = nullptr;
    testkit::Fake* cos_ = nullptr;
};

}  // namespace collision_test
