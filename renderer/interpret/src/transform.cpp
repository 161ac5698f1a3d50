#include "lumo/interpret/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lumo {

namespace transform_detail {

constexpr float epsilon = 1.1920929e-07f;
constexpr float fixedScale = 1.0f / 65536.0f;

float dot3(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length3(const float3& a) { return std::sqrt(dot3(a, a)); }
float3 cross3(const float3& a, const float3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float3 scale3(const float3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float3 divide3(const float3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
float3 sub3(const float3& a, const float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The s15.16 value of an element, as the 32-bit word the console keeps.
// Truncates toward zero; values beyond the word wrap as the hardware
// conversion does.
int32_t toFixed(float value) {
    const float scaled = value * 65536.0f;
    if (std::isnan(scaled)) return 0;
    const float limit = 9.2233715e18f;  // the largest float below 2^63
    const int64_t wide = static_cast<int64_t>(std::clamp(scaled, -limit, limit));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

float fromFixed(uint32_t word) { return static_cast<float>(static_cast<int32_t>(word)) * fixedScale; }

float4x4 rotationFromQuaternion(const float4& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float4x4 r = float4x4::identity();
    r[0][0] = 1.0f - 2.0f * (y * y + z * z);
    r[0][1] = 2.0f * (x * y + w * z);
    r[0][2] = 2.0f * (x * z - w * y);
    r[1][0] = 2.0f * (x * y - w * z);
    r[1][1] = 1.0f - 2.0f * (x * x + z * z);
    r[1][2] = 2.0f * (y * z + w * x);
    r[2][0] = 2.0f * (x * z + w * y);
    r[2][1] = 2.0f * (y * z - w * x);
    r[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return r;
}

}  // namespace transform_detail

using namespace transform_detail;

bool float4x4::operator==(const float4x4& o) const {
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            if (m[r][c] != o.m[r][c]) return false;
        }
    }
    return true;
}

bool float3x4::operator==(const float3x4& o) const {
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) {
            if (m[r][c] != o.m[r][c]) return false;
        }
    }
    return true;
}

const float4x4& identity4x4() {
    static const float4x4 identity = float4x4::identity();
    return identity;
}

const float3x4& identity3x4() {
    static const float3x4 identity = float3x4::identity();
    return identity;
}

float4x4 convertN64Matrix(const uint8_t* n64) {
    float4x4 out;
    for (int i = 0; i < 16; i++) {
        int16_t integer;
        uint16_t fraction;
        std::memcpy(&integer, n64 + ((2 * i) ^ 2), 2);
        std::memcpy(&fraction, n64 + ((32 + 2 * i) ^ 2), 2);
        const uint32_t word = (static_cast<uint32_t>(static_cast<uint16_t>(integer)) << 16) | fraction;
        out.m[i / 4][i % 4] = fromFixed(word);
    }
    return out;
}

void setMatrixFraction(float4x4& m, int row, int column, uint16_t value) {
    const int32_t fixed = toFixed(m[row][column]);
    const uint16_t integer = static_cast<uint16_t>(fixed >> 16);
    m[row][column] = fromFixed((static_cast<uint32_t>(integer) << 16) | value);
}

void setMatrixInteger(float4x4& m, int row, int column, int16_t value) {
    const int32_t fixed = toFixed(m[row][column]);
    const uint32_t word =
        (static_cast<uint32_t>(static_cast<uint16_t>(value)) << 16) | (static_cast<uint32_t>(fixed) & 0xFFFFu);
    m[row][column] = fromFixed(word);
}

float4x4 operator*(const float4x4& a, const float4x4& b) {
    float4x4 out;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
        }
    }
    return out;
}

void multiplyMatrix(float4x4& out, const float4x4& a, const float4x4& b) { out = a * b; }

float4x4 lerpMatrix(const float4x4& a, const float4x4& b, float t) {
    float4x4 out;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) out.m[r][c] = a.m[r][c] + (b.m[r][c] - a.m[r][c]) * t;
    }
    return out;
}

float4x4 lerpMatrixParts(const float4x4& a, const float4x4& b, bool lerpTranslation, bool lerpRotation, bool lerpW,
                         float t) {
    float4x4 out = b;
    const auto lerpRow3 = [&](int r) {
        for (int c = 0; c < 3; c++) out.m[r][c] = a.m[r][c] + (b.m[r][c] - a.m[r][c]) * t;
    };
    if (lerpRotation) {
        for (int r = 0; r < 3; r++) lerpRow3(r);
    }
    if (lerpTranslation) lerpRow3(3);
    if (lerpW) {
        for (int r = 0; r < 4; r++) out.m[r][3] = a.m[r][3] + (b.m[r][3] - a.m[r][3]) * t;
    }
    return out;
}

float matrixDifference(const float4x4& a, const float4x4& b) {
    float sum = 0.0f;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) sum += std::fabs(a.m[r][c] - b.m[r][c]);
    }
    return sum;
}

bool isIdentityMatrix(const float4x4& m) { return m == identity4x4(); }

bool isAffineMatrix(const float4x4& m) {
    return m[0][3] == 0.0f && m[1][3] == 0.0f && m[2][3] == 0.0f && m[3][3] == 1.0f;
}

bool isMixedProjection(const float4x4& m) { return std::fabs(m[3][3]) >= 1e-6f && std::fabs(1.0f - m[3][3]) >= 1e-6f; }

float determinant(const float4x4& m) {
    const float* a = &m.m[0][0];
    const float c0 = a[5] * (a[10] * a[15] - a[11] * a[14]) - a[6] * (a[9] * a[15] - a[11] * a[13]) +
                     a[7] * (a[9] * a[14] - a[10] * a[13]);
    const float c1 = a[4] * (a[10] * a[15] - a[11] * a[14]) - a[6] * (a[8] * a[15] - a[11] * a[12]) +
                     a[7] * (a[8] * a[14] - a[10] * a[12]);
    const float c2 = a[4] * (a[9] * a[15] - a[11] * a[13]) - a[5] * (a[8] * a[15] - a[11] * a[12]) +
                     a[7] * (a[8] * a[13] - a[9] * a[12]);
    const float c3 = a[4] * (a[9] * a[14] - a[10] * a[13]) - a[5] * (a[8] * a[14] - a[10] * a[12]) +
                     a[6] * (a[8] * a[13] - a[9] * a[12]);
    return a[0] * c0 - a[1] * c1 + a[2] * c2 - a[3] * c3;
}

float4x4 inverseMatrix(const float4x4& matrix) {
    const float* m = &matrix.m[0][0];
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    float4x4 out;
    if (det == 0.0f) return out;
    const float invDet = 1.0f / det;
    for (int i = 0; i < 16; i++) out.m[i / 4][i % 4] = inv[i] * invDet;
    return out;
}

void splitProjection(const float4x4& p, float4x4& view, float4x4& projection) {
    float4x4 q = float4x4::identity();
    q[2][3] = -1.0f;
    q[3][3] = 0.0f;
    float4x4 v = float4x4::identity();
    for (int i = 0; i < 4; i++) v[i][2] = -p[i][3];
    q[2][2] = p[0][2] / v[0][2];
    q[3][2] = p[3][2] - q[2][2] * v[3][2];
    const float sx = std::sqrt(p[0][0] * p[0][0] + p[1][0] * p[1][0] + p[2][0] * p[2][0]);
    const float sy = std::sqrt(p[0][1] * p[0][1] + p[1][1] * p[1][1] + p[2][1] * p[2][1]);
    q[0][0] = sx;
    q[1][1] = sy;
    for (int i = 0; i < 4; i++) {
        v[i][0] = p[i][0] / sx;
        v[i][1] = p[i][1] / sy;
    }
    bool nan = false;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) nan = nan || std::isnan(v[r][c]) || std::isnan(q[r][c]);
    }
    if (nan) {
        view = float4x4::identity();
        projection = p;
        return;
    }
    view = v;
    projection = q;
}

float projectionNear(const float4x4& m) { return std::max(1e-4f, (m[3][2] - m[3][3]) / (m[2][2] - m[2][3])); }
float projectionFar(const float4x4& m) { return std::max(1e-5f, (m[3][3] + m[3][2]) / (m[2][3] + m[2][2])); }
float projectionFovY(const float4x4& m) { return std::max(0.01f, 2.0f * std::atan(-m[2][3] / m[1][1])); }

bool decomposeMatrix(const float4x4& m, float4& rotation, float4& scale, float4& skew, float4& translation,
                     float4& perspective, uint8_t& flipped) {
    float4x4 l = m;
    if (std::fabs(l[3][3]) < epsilon) return false;
    const float w = l[3][3];
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) l[r][c] /= w;
    }
    float4x4 p = l;
    p[0][3] = p[1][3] = p[2][3] = 0.0f;
    p[3][3] = 1.0f;
    if (std::fabs(determinant(p)) < epsilon) return false;

    if (std::fabs(l[0][3]) >= epsilon || std::fabs(l[1][3]) >= epsilon || std::fabs(l[2][3]) >= epsilon) {
        const float rhs[4] = {l[0][3], l[1][3], l[2][3], l[3][3]};
        const float4x4 inv = inverseMatrix(p);
        for (int j = 0; j < 4; j++) {
            perspective[j] = rhs[0] * inv[0][j] + rhs[1] * inv[1][j] + rhs[2] * inv[2][j] + rhs[3] * inv[3][j];
        }
        l[0][3] = l[1][3] = l[2][3] = 0.0f;
        l[3][3] = 1.0f;
    } else {
        perspective = {0.0f, 0.0f, 0.0f, 1.0f};
    }

    translation.x = l[3][0];
    translation.y = l[3][1];
    translation.z = l[3][2];

    float3 row[3];
    for (int i = 0; i < 3; i++) row[i] = {l[i][0], l[i][1], l[i][2]};
    scale.x = length3(row[0]);
    row[0] = divide3(row[0], scale.x);
    skew.z = dot3(row[0], row[1]);
    row[1] = sub3(row[1], scale3(row[0], skew.z));
    scale.y = length3(row[1]);
    row[1] = divide3(row[1], scale.y);
    skew.z /= scale.y;
    skew.y = dot3(row[0], row[2]);
    row[2] = sub3(row[2], scale3(row[0], skew.y));
    skew.x = dot3(row[1], row[2]);
    row[2] = sub3(row[2], scale3(row[1], skew.x));
    scale.z = length3(row[2]);
    row[2] = divide3(row[2], scale.z);
    skew.y /= scale.z;
    skew.x /= scale.z;

    flipped = dot3(row[0], cross3(row[1], row[2])) < 0.0f;
    if (flipped) {
        scale.x = -scale.x;
        scale.y = -scale.y;
        scale.z = -scale.z;
        for (auto& r : row) r = scale3(r, -1.0f);
    }

    const float trace = row[0].x + row[1].y + row[2].z;
    if (trace > 0.0f) {
        const float r = std::sqrt(trace + 1.0f);
        const float s = 0.5f / r;
        rotation.w = 0.5f * r;
        rotation.x = s * (row[1].z - row[2].y);
        rotation.y = s * (row[2].x - row[0].z);
        rotation.z = s * (row[0].y - row[1].x);
    } else {
        int i = 0;
        if (row[1].y > row[0].x) i = 1;
        if (row[2].z > row[i][i]) i = 2;
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        const float r = std::sqrt(row[i][i] - row[j][j] - row[k][k] + 1.0f);
        const float s = 0.5f / r;
        rotation[i] = 0.5f * r;
        rotation[j] = s * (row[i][j] + row[j][i]);
        rotation[k] = s * (row[i][k] + row[k][i]);
        rotation.w = s * (row[j][k] - row[k][j]);
    }
    return true;
}

DecomposedTransform::DecomposedTransform(const float4x4& m) {
    valid = decomposeMatrix(m, rotation, scale, skew, translation, perspective, flipped);
}

float4x4 composeMatrix(const float4& rotation, const float4& scale, const float4& skew, const float4& translation,
                       const float4& perspective) {
    float4x4 m = float4x4::identity();
    for (int i = 0; i < 4; i++) m[i][3] = perspective[i];
    for (int c = 0; c < 4; c++) {
        m[3][c] = m[0][c] * translation.x + m[1][c] * translation.y + m[2][c] * translation.z + m[3][c];
    }
    m = rotationFromQuaternion(rotation) * m;
    if (skew.x != 0.0f) {
        float4x4 s = float4x4::identity();
        s[2][1] = skew.x;
        m = s * m;
    }
    if (skew.y != 0.0f) {
        float4x4 s = float4x4::identity();
        s[2][0] = skew.y;
        m = s * m;
    }
    if (skew.z != 0.0f) {
        float4x4 s = float4x4::identity();
        s[1][0] = skew.z;
        m = s * m;
    }
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) m[r][c] *= scale[r];
    }
    return m;
}

DecomposedTransform interpolateTransforms(const DecomposedTransform& from, const DecomposedTransform& to, float t,
                                          bool lerpTranslation, bool lerpRotation, bool lerpScale, bool lerpSkew,
                                          bool lerpPerspective, bool useSlerp) {
    const auto lerp3 = [t](const float4& a, const float4& b) {
        return float4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w};
    };
    DecomposedTransform out;
    out.translation = lerpTranslation ? lerp3(from.translation, to.translation) : to.translation;
    out.scale = lerpScale ? lerp3(from.scale, to.scale) : to.scale;
    out.skew = lerpSkew ? lerp3(from.skew, to.skew) : to.skew;
    if (lerpPerspective) {
        for (int i = 0; i < 4; i++)
            out.perspective[i] = from.perspective[i] + (to.perspective[i] - from.perspective[i]) * t;
    } else {
        out.perspective = to.perspective;
    }
    if (lerpRotation) {
        const float4& q0 = from.rotation;
        float4 q1 = to.rotation;
        if (dot4(q0, q1) <= 0.0f) q1 = {-q1.x, -q1.y, -q1.z, -q1.w};
        float weight = t;
        if (useSlerp) {
            const float k = std::clamp(dot4(q0, q1), -1.0f, 1.0f);
            const float theta = std::acos(k);
            const float sinTheta = std::sin(theta);
            weight = sinTheta == 0.0f ? t : std::sin(t * theta) / sinTheta;
        }
        float4 q;
        for (int i = 0; i < 4; i++) q[i] = q0[i] + weight * (q1[i] - q0[i]);
        const float len = std::sqrt(dot4(q, q));
        for (int i = 0; i < 4; i++) out.rotation[i] = q[i] / len;
    } else {
        out.rotation = to.rotation;
    }
    out.flipped = 0;
    out.valid = 1;
    return out;
}

float3x4 rotationMatrixY(float angle) {
    float3x4 r = float3x4::identity();
    r[0][0] = std::cos(angle);
    r[0][2] = std::sin(angle);
    r[2][0] = -std::sin(angle);
    r[2][2] = std::cos(angle);
    return r;
}

float3x4 rotationMatrixX(float angle) {
    float3x4 r = float3x4::identity();
    r[1][1] = std::cos(angle);
    r[1][2] = -std::sin(angle);
    r[2][1] = std::sin(angle);
    r[2][2] = std::cos(angle);
    return r;
}

float4x4 translationMatrix(const float3& v) {
    float4x4 m = float4x4::identity();
    m[3][0] = v.x;
    m[3][1] = v.y;
    m[3][2] = v.z;
    return m;
}

float3x4 normalizeRows3(const float4x4& m) {
    float3x4 out;
    for (int r = 0; r < 3; r++) {
        const float len = std::sqrt(m[r][0] * m[r][0] + m[r][1] * m[r][1] + m[r][2] * m[r][2]);
        for (int c = 0; c < 4; c++) out[r][c] = m[r][c] / len;
    }
    return out;
}

float matrixTrace3(const float4x4& m) { return m[0][0] + m[1][1] + m[2][2]; }

float3x4 expandFloat3x3(const float* rows) {
    float3x4 out;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) out[r][c] = rows[r * 4 + c];
        out[r][3] = 0.0f;
    }
    return out;
}

float2 triangleWeights(const float2& a, const float2& c, const float2& b, const float2& d) {
    const float den = b.x * d.y + c.x * (b.y - d.y) - b.y * d.x + c.y * (d.x - b.x);
    const float u = ((c.x - d.x) * a.y + d.x * c.y - c.x * d.y + (d.y - c.y) * a.x) / den;
    const float v = (c.x * b.y - b.x * c.y + (c.y - b.y) * a.x + (b.x - c.x) * a.y) / den;
    return {u, v};
}

float randomUnitFloat(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

}  // namespace Lumo
