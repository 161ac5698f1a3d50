// A scenery of axis-aligned wall rectangles behind the camera's wall probe,
// with the game's angle and square-root routines as exact stand-ins, for the
// tests of the clearance routine and the look modes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace scenery_test {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kContact = gs(0x380);

struct V3 {
    float x, y, z;
    float at(int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};

// A rectangle of the plane where coordinate `axis` equals `value`, bounded
// on the other two axes (lo and hi are x, y, z; the plane's own axis unused).
struct Wall {
    int axis;
    float value;
    V3 lo, hi;
};

// One probe made: its two points.
struct Probe {
    V3 from, to;
};

class SceneryTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, false); });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, true); });
        probe_ = &fake(sym::collision_probe_excl2).records_stack(2).does([this](uint8_t* r, MipsContext* c) {
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            const Probe p{{c->f12.fl, c->f14.fl, game::bits_f32(static_cast<uint32_t>(c->r6))},
                          {game::bits_f32(static_cast<uint32_t>(c->r7)), game::bits_f32(dirura::mem_u32(r, sp + 16)),
                           game::bits_f32(dirura::mem_u32(r, sp + 20))}};
            probes_.push_back(p);
            V3 hit{};
            c->r2 = first_hit(p, hit) ? 1 : 0;
            if (c->r2 != 0) {
                putf(kContact, hit.x);
                putf(kContact + 4, hit.y);
                putf(kContact + 8, hit.z);
            }
        });
    }

    // Sine and cosine of a 13-bit angle, exact at the quarter turns.
    static float wave(uint64_t angle, bool sine) {
        const uint32_t a = static_cast<uint32_t>(angle) & 0x1FFF;
        if (a % 0x800 == 0) {
            const float table[4] = {1.0f, 0.0f, -1.0f, 0.0f};
            return table[(a / 0x800 + (sine ? 3 : 0)) % 4];
        }
        const double r = a * 6.283185307179586 / 8192.0;
        return static_cast<float>(sine ? std::sin(r) : std::cos(r));
    }

    // The nearest wall the segment crosses (its ends on opposite sides); a
    // probe that starts and ends at one point on a wall touches it there.
    bool first_hit(const Probe& p, V3& hit) const {
        bool found = false;
        float best = 2.0f;
        for (const Wall& w : walls_) {
            const float a = p.from.at(w.axis) - w.value, b = p.to.at(w.axis) - w.value;
            float t;
            if (p.from.x == p.to.x && p.from.y == p.to.y && p.from.z == p.to.z) {
                if (a != 0.0f) continue;
                t = 0.0f;
            } else if ((a < 0.0f && b > 0.0f) || (a > 0.0f && b < 0.0f)) {
                t = a / (a - b);
            } else {
                continue;
            }
            const V3 c{p.from.x + (p.to.x - p.from.x) * t, p.from.y + (p.to.y - p.from.y) * t,
                       p.from.z + (p.to.z - p.from.z) * t};
            bool inside = true;
            for (int k = 0; k < 3; k++) {
                if (k != w.axis && (c.at(k) < w.lo.at(k) || c.at(k) > w.hi.at(k))) inside = false;
            }
            if (inside && t < best) {
                best = t;
                hit = c;  // put exactly on the plane below
                (w.axis == 0 ? hit.x : w.axis == 1 ? hit.y : hit.z) = w.value;
                found = true;
            }
        }
        return found;
    }

    void put3(uint32_t a, V3 v) {
        putf(a, v.x);
        putf(a + 4, v.y);
        putf(a + 8, v.z);
    }
    V3 get3(uint32_t a) const { return {getf(a), getf(a + 4), getf(a + 8)}; }

    // A wall rectangle of an axis plane, as wide as the scene on the axes not given.
    static Wall wall(int axis, float value, V3 lo = {-1e6f, -1e6f, -1e6f}, V3 hi = {1e6f, 1e6f, 1e6f}) {
        return {axis, value, lo, hi};
    }

    std::vector<Wall> walls_;
    std::vector<Probe> probes_;
    testkit::Fake* probe_ = nullptr;
};

inline void expect_near3(V3 got, V3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace scenery_test
