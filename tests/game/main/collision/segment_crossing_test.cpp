// The crossing tests of one mesh: one header skipped, boxes and lists walked
// until the first triangle crossed, front faces only or either side, and
// nothing written but the cursor.
#include "walk_fixture.h"

namespace collision_test {
namespace {

class SegmentCrossingTest : public WalkTest {
protected:
    uint32_t rec(int i) const { return mesh(0) + 20 * static_cast<uint32_t>(i); }

    uint32_t crossed(uint32_t routine, V3 s, V3 e) {
        set_query(rec(0), s, e);
        return call(routine, {kQuery});
    }
};

// One floor A (0,0,0), B (100,0,0), C (0,0,100), front toward -y.
TEST_F(SegmentCrossingTest, OneSidedCountsFrontFacesAndTwoSidedBoth) {
    struct Case {
        const char* name;
        V3 s, e;
        uint32_t one_sided, two_sided;
    };
    const Case cases[] = {
        {"into the front", {10, -5, 10}, {10, 5, 10}, 1, 1},
        {"into the back", {10, 5, 10}, {10, -5, 10}, 0, 1},
        {"ending on the face", {10, -5, 10}, {10, 0, 10}, 1, 1},
        {"starting on the face", {10, 0, 10}, {10, 5, 10}, 1, 1},
        {"from behind, ending on the face", {10, 5, 10}, {10, 0, 10}, 0, 1},
        {"through an edge", {50, -5, 0}, {50, 5, 0}, 1, 1},
        {"through a vertex", {0, 5, 100}, {0, -5, 100}, 0, 1},
        {"beside the face", {60, -5, 60}, {60, 5, 60}, 0, 0},
        {"stopping short", {10, -5, 10}, {10, -1, 10}, 0, 0},
        {"in the plane", {10, 0, 10}, {20, 0, 20}, 0, 0},
        {"zero length", {10, 0, 10}, {10, 0, 10}, 0, 0},
    };
    put_floor(rec(0), 1);
    put8(rec(1), 0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = snapshot();
        EXPECT_EQ(crossed(sym::collision_mesh_crossed, c.s, c.e), c.one_sided);
        EXPECT_EQ(crossed(sym::collision_mesh_crossed_two_sided, c.s, c.e), c.two_sided);
        expect_only_changed(before, {{kQuery, kQuery + 0x1C}});
    }
}

TEST_F(SegmentCrossingTest, FilterDecidesAndTheFirstCrossingEndsTheList) {
    put_floor(rec(0), 0x05);
    put_floor(rec(1), 0x06, 2);
    put_floor(rec(2), 0x07, 3);
    put8(rec(3), 0xFF);
    EXPECT_EQ(crossed(sym::collision_triangle_list_crossed, {10, -5, 10}, {10, 5, 10}), 1u);
    EXPECT_EQ(asked_, (std::vector<uint32_t>{0x05}));

    asked_.clear();
    rejected_ = {0x05, 0x06};
    EXPECT_EQ(crossed(sym::collision_triangle_list_crossed_two_sided, {10, 5, 10}, {10, -5, 10}), 1u);
    EXPECT_EQ(asked_, (std::vector<uint32_t>{0x05, 0x06, 0x07}));

    rejected_ = {0x05, 0x06, 0x07};
    EXPECT_EQ(crossed(sym::collision_triangle_list_crossed_two_sided, {10, 5, 10}, {10, -5, 10}), 0u);
}

TEST_F(SegmentCrossingTest, OnlyOneHeaderIsSkipped) {
    // A header, then the terminator: an empty list.
    put8(rec(0), 0xFD);
    put8(rec(1), 0xFF);
    EXPECT_EQ(crossed(sym::collision_mesh_crossed, {10, -5, 10}, {10, 5, 10}), 0u);
    EXPECT_EQ(get32(kQuery), rec(1));

    // Two headers: the second is read as a triangle with attribute 0xFD.
    put_triangle(rec(1), 0xFD, {0, 0, 0, 100, 0, 0, 0, 0, 100});
    put8(rec(2), 0xFF);
    EXPECT_EQ(crossed(sym::collision_mesh_crossed_two_sided, {10, -5, 10}, {10, 5, 10}), 1u);
    EXPECT_EQ(get32(kQuery), rec(1));
    EXPECT_EQ(asked_, (std::vector<uint32_t>{0xFD}));
}

// Boxes over the lists at records 4, 6 and 8, each one floor.
TEST_F(SegmentCrossingTest, BoxWalkStopsAtTheFirstListThatIsCrossed) {
    put_box(rec(0), 0xFE, 4, {0, 6, 0}, {100, 9, 100});  // above the segment
    put_box(rec(1), 0x00, 6, {0, 5, 0}, {100, 9, 100});  // touching its top
    put_box(rec(2), 0x00, 8, {0, -9, 0}, {100, 9, 100});
    put8(rec(3), 0xFF);
    put_floor(rec(4), 0x01, 6);
    put8(rec(5), 0xFF);
    put_floor(rec(6), 0x02, 5);
    put8(rec(7), 0xFF);
    put_floor(rec(8), 0x03, 0);
    put8(rec(9), 0xFF);
    EXPECT_EQ(crossed(sym::collision_mesh_crossed, {10, -5, 10}, {10, 5, 10}), 1u);
    EXPECT_EQ(get32(kQuery), rec(6));
    EXPECT_EQ(asked_, (std::vector<uint32_t>{0x02}));

    // Nothing crossed: every overlapping box is tried, and the cursor stays at
    // the last one visited.
    asked_.clear();
    EXPECT_EQ(crossed(sym::collision_mesh_crossed, {10, 5, 10}, {10, -5, 10}), 0u);
    EXPECT_EQ(asked_, (std::vector<uint32_t>{0x02, 0x03}));
    EXPECT_EQ(get32(kQuery), rec(8));
}

}  // namespace
}  // namespace collision_test
