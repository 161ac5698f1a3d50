// The hit query against linked actors: spheres turned by the actor's angle and
// placed at its position, the touch test with both radii, the choice of the
// actor whose origin lies nearest, and the entries that can never be touched.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kShapes = 0x80340000;
constexpr uint32_t kProcesses = 0x80350000;

struct Sphere {
    float x, y, z, r;
};

class ActorHitTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        sqrt_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sine(c->r4); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = sine(c->r4 + 0x800); });
        putf(sym::hit_query_max_distance, 1000.0f);
    }
    // Exact at the quarter turns, as the game's table is.
    static float sine(uint64_t a) {
        switch (a & 0x1FFF) {
            case 0: return 0.0f;
            case 0x800: return 1.0f;
            case 0x1000: return 0.0f;
            case 0x1800: return -1.0f;
            default: return static_cast<float>(std::sin((a & 0x1FFF) * 2.0 * M_PI / 0x2000));
        }
    }

    // Shape n of table a (or b) with its spheres, ended by a zero radius.
    void shape(bool b, uint32_t n, std::initializer_list<Sphere> spheres) {
        const uint32_t at = kShapes + 0x100 * (b ? 50 + n : n);
        put32((b ? sym::shape_table_b : sym::shape_table_a) + 4 * n, spheres.size() ? at : 0);
        uint32_t s = at;
        for (const Sphere& sp : spheres) {
            putf(s, sp.x);
            putf(s + 4, sp.y);
            putf(s + 8, sp.z);
            putf(s + 12, sp.r);
            s += 16;
        }
        putf(s + 12, 0.0f);
    }
    // Link entry i for an actor at a point and angle.
    void actor(uint32_t i, uint8_t flags, uint16_t id, float x, float y, float z, uint16_t angle, uint8_t shape_a,
               uint8_t shape_b = 0, bool with_process = true) {
        const uint32_t e = sym::actor_link_table + 12 * i;
        const uint32_t p = kProcesses + 0x100 * i;
        put_bytes(e, {flags, 0});
        put16(e + 2, id);
        put32(e + 4, with_process ? p : 0);
        put_bytes(e + 8, {shape_a, shape_b});
        putf(p + 0x90, x);
        putf(p + 0x94, y);
        putf(p + 0x98, z);
        put16(p + 0x9C, angle);
    }
    uint32_t query(float x, float y, float z, float r) {
        ctx()->f12.fl = x;
        ctx()->f14.fl = y;
        args({0, 0, dirura::f32_bits(z), dirura::f32_bits(r)});
        run_at(sym::actor_link_nearest_hit);
        return v0();
    }

    testkit::Fake* sqrt_;
};

TEST_F(ActorHitTest, TheSphereTurnsWithTheActorAndTouchesWithinBothRadii) {
    shape(false, 1, {{0, 0, 10, 5}});
    struct Case {
        uint16_t angle;
        float x, z, r;
        uint32_t expected;
    } cases[] = {
        {0, 100, 110, 0, 0x8123},      // the sphere's centre
        {0, 100, 115, 0, 0x8123},      // on its surface
        {0, 100, 115.5f, 0, 0},        // just outside
        {0, 100, 115.5f, 1, 0x8123},   // reached with the query radius
        {0x800, 110, 100, 0, 0x8123},  // a quarter turn puts it at (110, 0, 100)
        {0x800, 100, 110, 0, 0},       {0x1000, 100, 90, 0, 0x8123},
        {0x2800, 110, 100, 0, 0x8123},  // only the angle's low 13 bits count
    };
    for (const Case& c : cases) {
        actor(0, 0x01, 0x8123, 100, 0, 100, c.angle, 1);
        EXPECT_EQ(query(c.x, 0, c.z, c.r), c.expected) << c.angle << " " << c.x << " " << c.z << " " << c.r;
    }
    actor(0, 0x01, 0x8123, 100, 0, 100, 0, 1);
    EXPECT_EQ(query(100, 3, 114, 0), 0x8123u);  // height counts too: 3-4-5
    EXPECT_EQ(query(100, 4, 114, 0), 0u);
}

TEST_F(ActorHitTest, TheNearestOriginWinsAndTiesKeepTheEarlierEntry) {
    shape(false, 2, {{0, 0, 0, 20}});
    shape(false, 3, {{0, 0, -9, 1}});       // a sphere right on the query point, the origin 9 away
    actor(0, 0x01, 10, 110, 0, 100, 0, 2);  // 10 away
    actor(1, 0x01, 11, 100, 0, 108, 0, 2);  // 8 away
    EXPECT_EQ(query(100, 0, 100, 0), 11u);
    actor(1, 0x01, 11, 100, 0, 110, 0, 2);  // 10 away as well: the earlier entry stays
    EXPECT_EQ(query(100, 0, 100, 0), 10u);
    actor(2, 0x01, 12, 100, 0, 109, 0, 3);  // touched closest by sphere, but its origin is 9 away
    actor(3, 0x01, 13, 92, 0, 100, 0, 2);   // origin 8 away
    EXPECT_EQ(query(100, 0, 100, 0), 13u);

    putf(sym::hit_query_max_distance, 8.0f);  // only a strictly nearer origin counts
    EXPECT_EQ(query(100, 0, 100, 0), 0u);
}

TEST_F(ActorHitTest, EntriesWithoutProcessOrShapeAreNeverTouched) {
    shape(false, 4, {{0, 0, 0, 50}});
    shape(false, 5, {});                             // null pointer
    shape(false, 6, {{0, 0, 0, 0}, {0, 0, 0, 50}});  // empty: the first radius is 0
    shape(true, 2, {{0, 0, 0, 50}});
    actor(0, 0x00, 1, 0, 0, 0, 0, 4);            // not in use
    actor(1, 0x01, 2, 0, 0, 0, 0, 4, 0, false);  // no process
    actor(2, 0x01, 3, 0, 0, 0, 0, 5);
    actor(3, 0x01, 4, 0, 0, 0, 0, 6);
    actor(4, 0x03, 5, 0, 0, 0, 0, 5, 3);  // kind B reads table b: entry 3 is null
    EXPECT_EQ(query(0, 0, 0, 10), 0u);
    EXPECT_EQ(sqrt_->count(), 0u);
    actor(5, 0x03, 6, 0, 0, 0, 0, 5, 2);  // kind B with shape b 2
    EXPECT_EQ(query(0, 0, 0, 10), 6u);
}

TEST_F(ActorHitTest, LaterSpheresAreTestedUntilOneTouches) {
    shape(false, 7, {{0, 0, 100, 1}, {0, 0, 0, 2}, {0, 0, 0, 100}});
    actor(0, 0x01, 0x42, 50, 0, 50, 0, 7);
    EXPECT_EQ(query(50, 0, 51, 0), 0x42u);
    EXPECT_EQ(sqrt_->count(), 3u);  // two spheres, then the origin; the third is not tested
}

}  // namespace
