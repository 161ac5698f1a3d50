// A scenery of axis-aligned wall rectangles behind the camera's wall probe,
// over the camera, the player and the exact angle and square-root routines of
// the camera shot tests, for the tests of the clearance routine, the look
// modes and the planar rotation.
#pragma once

#include <vector>

#include "camera_shot_fixture.h"

namespace scenery_test {

using camera_shot_test::expect_near3;
using camera_shot_test::gs;
using camera_shot_test::V3;
constexpr uint32_t kContact = gs(0x380);

inline float coord(const V3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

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

class SceneryTest : public camera_shot_test::CameraShotTest {
protected:
    void SetUp() override {
        CameraShotTest::SetUp();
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

    // The nearest wall the segment crosses (its ends on opposite sides); a
    // probe that starts and ends at one point on a wall touches it there.
    bool first_hit(const Probe& p, V3& hit) const {
        bool found = false;
        float best = 2.0f;
        for (const Wall& w : walls_) {
            const float a = coord(p.from, w.axis) - w.value, b = coord(p.to, w.axis) - w.value;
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
                if (k != w.axis && (coord(c, k) < coord(w.lo, k) || coord(c, k) > coord(w.hi, k))) inside = false;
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

    // A wall rectangle of an axis plane, as wide as the scene on the axes not given.
    static Wall wall(int axis, float value, V3 lo = {-1e6f, -1e6f, -1e6f}, V3 hi = {1e6f, 1e6f, 1e6f}) {
        return {axis, value, lo, hi};
    }

    std::vector<Wall> walls_;
    std::vector<Probe> probes_;
    testkit::Fake* probe_ = nullptr;
};

}  // namespace scenery_test
