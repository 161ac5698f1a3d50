// A query record and a recording filter for the tests of the mesh walks: the
// walks run for real through the lookup, the filter in force accepts every
// attribute except those a test rejects and remembers what it was asked.
#pragma once

#include <set>
#include <vector>

#include "collision_fixture.h"

namespace collision_test {

class WalkTest : public CollisionTest {
protected:
    static constexpr uint32_t kQuery = 0x80350000;

    void SetUp() override {
        CollisionTest::SetUp();
        load_registered_functions();
        put32(sym::collision_filter_ptr, sym::collision_filter_any);
        fake(sym::collision_filter_any).does([this](uint8_t*, MipsContext* c) {
            const uint32_t attribute = static_cast<uint32_t>(c->r4);
            asked_.push_back(attribute);
            c->r2 = rejected_.count(attribute) != 0 ? 0 : 1;
        });
    }

    void set_query(uint32_t cursor, V3 s, V3 e, uint32_t at = kQuery) {
        put32(at, cursor);
        putv(at + 0x04, s);
        putv(at + 0x10, e);
    }

    void putv(uint32_t a, V3 v) {
        putf(a, v.x);
        putf(a + 4, v.y);
        putf(a + 8, v.z);
    }

    // A box record: the tag, its list index and the bounds.
    void put_box(uint32_t at, uint8_t tag, int16_t list, V3 lo, V3 hi) {
        put8(at, tag);
        put16(at + 4, static_cast<uint16_t>(list));
        const float b[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
        for (uint32_t j = 0; j < 6; j++) put16(at + 8 + 2 * j, static_cast<uint16_t>(static_cast<int16_t>(b[j])));
    }

    // The floor triangle of the worked example, front toward -y when given as
    // A (0,0,0), B (100,0,0), C (0,0,100), offset by y.
    void put_floor(uint32_t at, uint8_t attribute, int16_t y = 0) {
        put_triangle(at, attribute, {0, y, 0, 100, y, 0, 0, y, 100});
    }

    std::vector<uint32_t> asked_;
    std::set<uint32_t> rejected_;
};

}  // namespace collision_test
