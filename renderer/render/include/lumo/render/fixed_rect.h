// A screen rectangle in the rasteriser's 10.2 fixed point (quarter pixels).
// The lower-right corner is inclusive for `contains` and exclusive in pixel
// terms (see width). Its rounding rules decide which pixels a rectangle covers.
#pragma once

#include <climits>
#include <cstdint>

namespace Lumo {

struct FixedRect {
    int32_t ulx = INT_MAX;
    int32_t uly = INT_MAX;
    int32_t lrx = INT_MIN;
    int32_t lry = INT_MIN;

    // The empty rectangle (null: ulx > lrx).
    FixedRect() = default;
    FixedRect(int ulx, int uly, int lrx, int lry) : ulx(ulx), uly(uly), lrx(lrx), lry(lry) {}

    void reset() { *this = FixedRect(); }

    // Edges in whole pixels, rounded toward minus infinity, or toward plus
    // infinity with roundUp.
    int left(bool roundUp) const { return edge(ulx, roundUp); }
    int top(bool roundUp) const { return edge(uly, roundUp); }
    int right(bool roundUp) const { return edge(lrx, roundUp); }
    int bottom(bool roundUp) const { return edge(lry, roundUp); }
    int width(bool roundUpLeft, bool roundUpRight) const { return right(roundUpRight) - left(roundUpLeft); }
    int height(bool roundUpTop, bool roundUpBottom) const { return bottom(roundUpBottom) - top(roundUpTop); }

    bool isNull() const { return ulx > lrx || uly > lry; }
    bool isEmpty() const { return isNull() || lrx == ulx || lry == uly; }
    bool contains(int x, int y) const;
    // Whether `other` lies inside this rectangle, edges included (no null test).
    bool fullyInside(const FixedRect& other) const;
    // The overlap; the empty rectangle when either is null. May itself be null.
    FixedRect intersection(const FixedRect& other) const;
    // Grows to cover `other` (no null test: merging into the empty rectangle
    // yields other).
    void merge(const FixedRect& other);
    // The whole-pixel rectangle covering this one after scaling.
    FixedRect scaled(float sx, float sy) const;

    bool operator==(const FixedRect&) const = default;

private:
    static int edge(int32_t v, bool roundUp) {
        // Widened so that the rounding of the empty rectangle's edges cannot overflow.
        return static_cast<int>((static_cast<int64_t>(v) + (roundUp ? 3 : 0)) >> 2);
    }
};

}  // namespace Lumo
