// Matrix functions: the console's s15.16 format, decomposition and
// composition, interpolation, projection analysis and the small helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "lumo/interpret/transform.h"

namespace {

using namespace Lumo;

// A host copy of a guest s15.16 matrix (halfwords of each word exchanged).
std::array<uint8_t, 64> n64Matrix(const int16_t (&integer)[16], const uint16_t (&fraction)[16]) {
    std::array<uint8_t, 64> bytes{};
    for (int i = 0; i < 16; i++) {
        std::memcpy(bytes.data() + ((2 * i) ^ 2), &integer[i], 2);
        std::memcpy(bytes.data() + ((32 + 2 * i) ^ 2), &fraction[i], 2);
    }
    return bytes;
}

void expectNear(const float4& a, const float4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; i++) EXPECT_NEAR(a[i], b[i], tolerance) << "lane " << i;
}

TEST(Transform, ConvertN64Matrix) {
    int16_t integer[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint16_t fraction[16] = {};
    EXPECT_EQ(convertN64Matrix(n64Matrix(integer, fraction).data()), float4x4::identity());
    integer[1] = -1;
    fraction[1] = 0x8000;
    fraction[2] = 0x8000;
    const float4x4 m = convertN64Matrix(n64Matrix(integer, fraction).data());
    EXPECT_EQ(m[0][1], -0.5f);
    EXPECT_EQ(m[0][2], 0.5f);
}

TEST(Transform, DecomposeIdentityMirrorAndDegenerate) {
    DecomposedTransform identity{float4x4::identity()};
    ASSERT_TRUE(identity.valid);
    EXPECT_EQ(identity.rotation, (float4{0, 0, 0, 1}));
    EXPECT_EQ(identity.scale, (float4{1, 1, 1, 0}));
    EXPECT_EQ(identity.skew, (float4{0, 0, 0, 0}));
    EXPECT_EQ(identity.translation, (float4{0, 0, 0, 0}));
    EXPECT_EQ(identity.perspective, (float4{0, 0, 0, 1}));
    EXPECT_FALSE(identity.flipped);

    float4x4 mirror = float4x4::identity();
    mirror[0][0] = -1.0f;
    DecomposedTransform mirrored{mirror};
    ASSERT_TRUE(mirrored.valid);
    EXPECT_TRUE(mirrored.flipped);
    EXPECT_EQ(mirrored.scale, (float4{-1, -1, -1, 0}));
    expectNear(mirrored.rotation, {1, 0, 0, 0});  // 180 degrees about x

    float4x4 noW = float4x4::identity();
    noW[3][3] = 0.0f;
    EXPECT_FALSE(DecomposedTransform{noW}.valid);
    EXPECT_FALSE(DecomposedTransform{float4x4::zero()}.valid);
}

TEST(Transform, ComposeUndoesDecompose) {
    // Scale, skew, rotation about an oblique axis and translation.
    float4x4 m = float4x4::identity();
    m[0][0] = 2.0f;
    m[1][0] = 0.3f;
    m[1][1] = 1.5f;
    m[2][2] = 0.75f;
    const float angle = 0.7f;
    float4x4 rotation = float4x4::identity();
    rotation[0][0] = std::cos(angle);
    rotation[0][1] = std::sin(angle);
    rotation[1][0] = -std::sin(angle);
    rotation[1][1] = std::cos(angle);
    m = m * rotation * translationMatrix({4, -5, 6});
    const DecomposedTransform d{m};
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(d.translation, (float4{4, -5, 6, 0}));
    const float4x4 back = composeMatrix(d.rotation, d.scale, d.skew, d.translation, d.perspective);
    EXPECT_LT(matrixDifference(back, m), 1e-4f);
}

TEST(Transform, InterpolateRotations) {
    DecomposedTransform from{float4x4::identity()}, to{float4x4::identity()};
    // Equal rotations: sin(theta) is 0, the weight is t.
    DecomposedTransform r = interpolateTransforms(from, to, 0.3f, true, true, true, true, true, true);
    EXPECT_EQ(r.rotation, (float4{0, 0, 0, 1}));
    EXPECT_TRUE(r.valid);

    // A quarter turn about z, given with a negative dot product: the shorter arc.
    const float h = std::sqrt(0.5f);
    to.rotation = {0, 0, -h, -h};
    to.translation = {10, 0, 0, 7};
    r = interpolateTransforms(from, to, 0.5f, true, true, false, false, false, true);
    EXPECT_EQ(r.rotation.x, 0.0f);
    EXPECT_EQ(r.rotation.y, 0.0f);
    EXPECT_GT(r.rotation.z, 0.0f);
    EXPECT_LT(r.rotation.z, h);
    EXPECT_NEAR(r.rotation.z * r.rotation.z + r.rotation.w * r.rotation.w, 1.0f, 1e-6f);
    EXPECT_EQ(r.translation, (float4{5, 0, 0, 0}));  // w stays from's
    r = interpolateTransforms(from, to, 1.0f, false, true, false, false, false, true);
    expectNear(r.rotation, {0, 0, h, h});
    // Parts not interpolated come from `to`.
    r = interpolateTransforms(from, to, 0.5f, false, false, false, false, false, false);
    EXPECT_EQ(r.translation, to.translation);
    EXPECT_EQ(r.rotation, to.rotation);
}

TEST(Transform, ProjectionSplitAndAnalysis) {
    float4x4 perspective = float4x4::zero();
    perspective[0][0] = 1.0f;
    perspective[1][1] = 1.0f;  // 90 degrees vertical
    perspective[2][2] = -101.0f / 99.0f;
    perspective[2][3] = -1.0f;
    perspective[3][2] = -200.0f / 99.0f;  // near 1, far 100
    EXPECT_NEAR(projectionFovY(perspective), 1.5707963f, 1e-6f);
    EXPECT_FALSE(isMixedProjection(perspective));

    // A rotated and moved camera in front of the lens comes apart again.
    float4x4 camera = float4x4::identity();
    const float3x4 ry = rotationMatrixY(0.5f);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) camera[r][c] = ry[r][c];
    }
    camera = camera * translationMatrix({3, 0, -5});
    const float4x4 p = camera * perspective;
    ASSERT_TRUE(isMixedProjection(p));
    float4x4 view, lens;
    splitProjection(p, view, lens);
    EXPECT_LT(matrixDifference(view * lens, p), 1e-4f);
    EXPECT_LT(matrixDifference(view, camera), 1e-5f);
    EXPECT_LT(matrixDifference(lens, perspective), 1e-4f);

    // A split that divides by zero falls back to the identity view.
    splitProjection(float4x4::zero(), view, lens);
    EXPECT_EQ(view, float4x4::identity());
    EXPECT_EQ(lens, float4x4::zero());
}

TEST(Transform, MatrixPredicates) {
    float4x4 m = float4x4::identity();
    EXPECT_TRUE(isIdentityMatrix(m));
    EXPECT_TRUE(isAffineMatrix(translationMatrix({1, 2, 3})));
    m[3][3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(isAffineMatrix(m));
    EXPECT_FALSE(isIdentityMatrix(m));
    m[3][3] = 0.5f;
    EXPECT_TRUE(isMixedProjection(m));
    const float4x4 a = translationMatrix({0, 0, 0}), b = translationMatrix({4, 8, 0});
    EXPECT_EQ(lerpMatrix(a, b, 0.25f), translationMatrix({1, 2, 0}));
    EXPECT_EQ(matrixDifference(a, b), 12.0f);
    float4x4 c = b;
    c[0][0] = 3.0f;
    c[0][3] = 2.0f;
    const float4x4 parts = lerpMatrixParts(a, c, true, false, true, 0.5f);
    EXPECT_EQ(parts[3][0], 2.0f);  // translation interpolated
    EXPECT_EQ(parts[0][0], 3.0f);  // rotation rows taken from b
    EXPECT_EQ(parts[0][3], 1.0f);  // w column interpolated
}

TEST(Transform, Helpers) {
    uint32_t seed = 0;
    EXPECT_EQ(randomUnitFloat(seed), static_cast<float>(1013904223u & 0xFFFFFF) / 16777216.0f);
    EXPECT_EQ(seed, 1013904223u);

    const float2 w = triangleWeights({0.25f, 0.5f}, {0, 0}, {1, 0}, {0, 1});
    EXPECT_EQ(w.x, 0.25f);
    EXPECT_EQ(w.y, 0.5f);

    const float3x4 ry = rotationMatrixY(0.5f);
    EXPECT_FLOAT_EQ(ry[0][2], std::sin(0.5f));
    EXPECT_FLOAT_EQ(ry[2][0], -std::sin(0.5f));
    const float3x4 rx = rotationMatrixX(0.5f);
    EXPECT_FLOAT_EQ(rx[1][2], -std::sin(0.5f));

    float4x4 scaled = float4x4::identity();
    scaled[1][1] = 4.0f;
    scaled[1][3] = 2.0f;
    EXPECT_EQ(normalizeRows3(scaled)[1][3], 0.5f);
    EXPECT_EQ(matrixTrace3(scaled), 6.0f);
    const float rows[12] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99};
    const float3x4 e = expandFloat3x3(rows);
    EXPECT_EQ(e[2][2], 9.0f);
    EXPECT_EQ(e[1][3], 0.0f);
}

}  // namespace
