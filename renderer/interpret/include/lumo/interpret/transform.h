// Free functions on 4x4 float matrices: the console's fixed-point matrix
// format, projection analysis, decomposition into translation, rotation,
// scale, skew and perspective and back, interpolation, and a few helpers of the
// inspector. All arithmetic is single precision.
#pragma once

#include <cstdint>

#include "lumo/interpret/math_types.h"

namespace Lumo {

// A transform taken apart. A default or failed decomposition is all zero with
// `valid` false.
struct DecomposedTransform {
    float4 rotation;     // quaternion x, y, z, w
    float4 scale;        // x, y, z used
    float4 skew;         // x, y, z used
    float4 translation;  // x, y, z used
    float4 perspective;
    uint8_t flipped = 0;
    uint8_t valid = 0;

    DecomposedTransform() = default;
    explicit DecomposedTransform(const float4x4& m);
};

// --- The console's s15.16 matrix (64 bytes) ---
// `n64` is a host copy of the guest record: 16 s16 integer halves then 16 u16
// fraction halves, row-major, with the two halfwords of each 32-bit word
// exchanged (guest offset o lies at host offset o ^ 2).
float4x4 convertN64Matrix(const uint8_t* n64);
// Replace one half of an element's s15.16 value, keeping the other.
void setMatrixFraction(float4x4& m, int row, int column, uint16_t value);
void setMatrixInteger(float4x4& m, int row, int column, int16_t value);

// --- Products and comparisons ---
float4x4 operator*(const float4x4& a, const float4x4& b);
void multiplyMatrix(float4x4& out, const float4x4& a, const float4x4& b);
float4x4 lerpMatrix(const float4x4& a, const float4x4& b, float t);
float4x4 lerpMatrixParts(const float4x4& a, const float4x4& b, bool lerpTranslation, bool lerpRotation, bool lerpW,
                         float t);
float matrixDifference(const float4x4& a, const float4x4& b);
bool isIdentityMatrix(const float4x4& m);
bool isAffineMatrix(const float4x4& m);
// A projection that is neither pure perspective (m33 = 0) nor orthographic
// (m33 = 1): a camera multiplied into a projection.
bool isMixedProjection(const float4x4& m);
// Inverse by cofactors; a singular matrix gives the zero matrix.
float4x4 inverseMatrix(const float4x4& m);
float determinant(const float4x4& m);

// --- Projections ---
// Splits a view-projection P into a view V with unit axes and a plain
// perspective Q with P = V × Q; on failure V = identity and Q = P.
void splitProjection(const float4x4& p, float4x4& view, float4x4& projection);
float projectionNear(const float4x4& m);
float projectionFar(const float4x4& m);
float projectionFovY(const float4x4& m);

// --- Decomposition and composition ---
bool decomposeMatrix(const float4x4& m, float4& rotation, float4& scale, float4& skew, float4& translation,
                     float4& perspective, uint8_t& flipped);
float4x4 composeMatrix(const float4& rotation, const float4& scale, const float4& skew, const float4& translation,
                       const float4& perspective);
DecomposedTransform interpolateTransforms(const DecomposedTransform& from, const DecomposedTransform& to, float t,
                                          bool lerpTranslation, bool lerpRotation, bool lerpScale, bool lerpSkew,
                                          bool lerpPerspective, bool useSlerp);

// --- Helpers ---
float3x4 rotationMatrixY(float angle);
float3x4 rotationMatrixX(float angle);
float4x4 translationMatrix(const float3& v);
float3x4 normalizeRows3(const float4x4& m);
float matrixTrace3(const float4x4& m);
// Three rows of three floats laid out with a 16-byte stride.
float3x4 expandFloat3x3(const float* rows);
// Barycentric weights of point a in the triangle (c, b, d); x and y only.
float2 triangleWeights(const float2& a, const float2& c, const float2& b, const float2& d);
// Linear congruential generator; returns a float in [0, 1).
float randomUnitFloat(uint32_t& seed);

}  // namespace Lumo
