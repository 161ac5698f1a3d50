// Quarter-pixel rectangles: pixel edges and their rounding, null and empty
// rectangles, containment, intersection, merge and scaling.
#include <gtest/gtest.h>

#include "lumo/render/fixed_rect.h"

namespace {

using Lumo::FixedRect;

TEST(FixedRect, PixelEdgesRoundTowardTheChosenInfinity) {
    const struct {
        FixedRect r;
        int leftDown, leftUp, rightDown, rightUp;
    } cases[] = {
        {{0, 0, 8192, 8192}, 0, 0, 2048, 2048},
        {{5, 0, 6, 4}, 1, 2, 1, 2},
        {{-1, 0, -5, 4}, -1, 0, -2, -1},
        {{1, 0, 7, 4}, 0, 1, 1, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.r.left(false), c.leftDown);
        EXPECT_EQ(c.r.left(true), c.leftUp);
        EXPECT_EQ(c.r.right(false), c.rightDown);
        EXPECT_EQ(c.r.right(true), c.rightUp);
    }
    const FixedRect r(1, 0, 7, 4);
    EXPECT_EQ(r.width(true, true), 1);
    EXPECT_EQ(r.width(false, false), 1);
    EXPECT_EQ(r.width(false, true), 2);
    EXPECT_EQ(FixedRect(0, 0, 8192, 8192).width(false, false), 2048);
    EXPECT_EQ(FixedRect(0, 2, 0, 9).height(true, true), 2);
}

TEST(FixedRect, NullAndEmpty) {
    const FixedRect none;
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.contains(0, 0));
    EXPECT_FALSE(none.contains(INT_MAX, INT_MIN));
    EXPECT_EQ(none.intersection(FixedRect(0, 0, 4, 4)), FixedRect());
    EXPECT_EQ(FixedRect(0, 0, 4, 4).intersection(none), FixedRect());

    const FixedRect line(4, 4, 4, 12);
    EXPECT_FALSE(line.isNull());
    EXPECT_TRUE(line.isEmpty());
    EXPECT_TRUE(line.contains(4, 8));
    EXPECT_FALSE(line.contains(5, 8));

    FixedRect reset(1, 2, 3, 4);
    reset.reset();
    EXPECT_EQ(reset, FixedRect());
}

TEST(FixedRect, IntersectionMergeAndInside) {
    const FixedRect a(0, 0, 8, 8), b(4, 4, 12, 12), far(20, 20, 24, 24);
    EXPECT_EQ(a.intersection(b), FixedRect(4, 4, 8, 8));
    EXPECT_TRUE(a.intersection(far).isNull());  // no overlap: null, not the empty rectangle
    EXPECT_EQ(a.intersection(far), FixedRect(20, 20, 8, 8));

    FixedRect merged;
    merged.merge(FixedRect(4, 4, 8, 8));
    EXPECT_EQ(merged, FixedRect(4, 4, 8, 8));
    merged.merge(FixedRect());
    EXPECT_EQ(merged, FixedRect(4, 4, 8, 8));
    merged.merge(far);
    EXPECT_EQ(merged, FixedRect(4, 4, 24, 24));

    EXPECT_TRUE(a.fullyInside(FixedRect(0, 0, 8, 8)));
    EXPECT_FALSE(a.fullyInside(b));
    EXPECT_TRUE(a.fullyInside(FixedRect(6, 6, 2, 2)));  // a null rectangle within the bounds counts
}

TEST(FixedRect, ScaledCoversWholePixels) {
    EXPECT_EQ(FixedRect(1, 1, 5, 5).scaled(2, 2), FixedRect(0, 0, 16, 16));
    EXPECT_EQ(FixedRect(8, 4, 16, 12).scaled(1.5f, 0.5f), FixedRect(12, 0, 24, 8));
    EXPECT_EQ(FixedRect(-6, 0, 3, 4).scaled(1, 1), FixedRect(-8, 0, 4, 4));
}

}  // namespace
