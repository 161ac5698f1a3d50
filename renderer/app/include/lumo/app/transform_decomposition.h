// Splitting a transform into rotation, scale, skew, translation and
// perspective parts, blending two of them and rebuilding the matrix; the
// plain blend of two matrices; and the small matrix measures the frame
// interpolation compares transforms by.
#pragma once

#include <array>
#include <cstdint>

#include "lumo/render/workload.h"

namespace Lumo {

struct TransformDecomposition {
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
    std::array<float, 4> scale{};
    std::array<float, 4> skew{};  // xy, xz, yz
    std::array<float, 4> translation{};
    std::array<float, 4> perspective{};  // the fourth column
    uint8_t flip = 0;                    // the basis was mirrored
    uint8_t valid = 0;
};

// Rows 0 to 2 are the basis axes, row 3 the translation, column 3 the
// perspective part. Invalid when an axis has no length.
TransformDecomposition decomposeTransform(const DrawMatrix& matrix);
DrawMatrix composeTransform(const TransformDecomposition& d);
// A component whose flag is false takes the current value; the rotation
// takes the shorter arc, spherically when asked, and is normalised.
TransformDecomposition blendDecomposition(const TransformDecomposition& previous, const TransformDecomposition& current,
                                          float t, bool translation, bool rotation, bool scale, bool skew,
                                          bool perspective, bool spherical);
// The basis rows (rotation), the translation row and the fourth column
// (perspective) move linearly when chosen; the rest is the current matrix.
DrawMatrix blendMatrices(const DrawMatrix& previous, const DrawMatrix& current, float t, bool translation,
                         bool rotation, bool perspective);

// The sum of the absolute differences of the sixteen elements.
float matrixDistanceL1(const DrawMatrix& a, const DrawMatrix& b);
// The basis rows made unit length (the rest zero but the last element).
DrawMatrix normalizedRotation(const DrawMatrix& matrix);
float trace3x3(const DrawMatrix& matrix);

}  // namespace Lumo
