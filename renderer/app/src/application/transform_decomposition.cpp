#include "lumo/app/transform_decomposition.h"

#include <cmath>

namespace Lumo {

namespace transform_decomposition_detail {

using Vec3 = std::array<float, 3>;

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 combine(const Vec3& a, const Vec3& b, float bScale) {
    return {a[0] + b[0] * bScale, a[1] + b[1] * bScale, a[2] + b[2] * bScale};
}
Vec3 scaled(const Vec3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The quaternion of an orthonormal basis whose rows are the rotated axes.
std::array<float, 4> quaternionFromRows(const std::array<Vec3, 3>& r) {
    // The column form of the same rotation is the transpose of the rows.
    const float m00 = r[0][0], m11 = r[1][1], m22 = r[2][2];
    const float m01 = r[1][0], m10 = r[0][1];
    const float m02 = r[2][0], m20 = r[0][2];
    const float m12 = r[2][1], m21 = r[1][2];
    std::array<float, 4> q{};
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

std::array<Vec3, 3> rowsFromQuaternion(const std::array<float, 4>& q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Column form, then transposed into rows.
    const float a[3][3] = {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w)},
                           {2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w)},
                           {2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)}};
    std::array<Vec3, 3> rows{};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) rows[i][j] = a[j][i];
    }
    return rows;
}

std::array<float, 4> normalized(const std::array<float, 4>& q) {
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (n == 0.0f) return {0.0f, 0.0f, 0.0f, 1.0f};
    return {q[0] / n, q[1] / n, q[2] / n, q[3] / n};
}

}  // namespace transform_decomposition_detail

TransformDecomposition decomposeTransform(const DrawMatrix& matrix) {
    using namespace transform_decomposition_detail;
    TransformDecomposition d;
    for (int i = 0; i < 4; i++) d.perspective[i] = matrix.m[i][3];
    for (int i = 0; i < 3; i++) d.translation[i] = matrix.m[3][i];
    std::array<Vec3, 3> row{};
    for (int i = 0; i < 3; i++) row[i] = {matrix.m[i][0], matrix.m[i][1], matrix.m[i][2]};

    d.scale[0] = length(row[0]);
    if (!(d.scale[0] > 0.0f)) return d;
    row[0] = scaled(row[0], 1.0f / d.scale[0]);
    d.skew[0] = dot(row[0], row[1]);
    row[1] = combine(row[1], row[0], -d.skew[0]);
    d.scale[1] = length(row[1]);
    if (!(d.scale[1] > 0.0f)) return d;
    row[1] = scaled(row[1], 1.0f / d.scale[1]);
    d.skew[0] /= d.scale[1];
    d.skew[1] = dot(row[0], row[2]);
    row[2] = combine(row[2], row[0], -d.skew[1]);
    d.skew[2] = dot(row[1], row[2]);
    row[2] = combine(row[2], row[1], -d.skew[2]);
    d.scale[2] = length(row[2]);
    if (!(d.scale[2] > 0.0f)) return d;
    row[2] = scaled(row[2], 1.0f / d.scale[2]);
    d.skew[1] /= d.scale[2];
    d.skew[2] /= d.scale[2];

    if (dot(row[0], cross(row[1], row[2])) < 0.0f) {
        d.flip = 1;
        for (int i = 0; i < 3; i++) {
            d.scale[i] = -d.scale[i];
            row[i] = scaled(row[i], -1.0f);
        }
    }
    d.rotation = normalized(quaternionFromRows(row));
    d.valid = 1;
    return d;
}

DrawMatrix composeTransform(const TransformDecomposition& d) {
    using namespace transform_decomposition_detail;
    const std::array<Vec3, 3> r = rowsFromQuaternion(d.rotation);
    const Vec3 row0 = scaled(r[0], d.scale[0]);
    const Vec3 row1 = scaled(combine(r[1], r[0], d.skew[0]), d.scale[1]);
    const Vec3 row2 = scaled(combine(combine(r[2], r[0], d.skew[1]), r[1], d.skew[2]), d.scale[2]);
    DrawMatrix m;
    const Vec3* rows[3] = {&row0, &row1, &row2};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) m.m[i][j] = (*rows[i])[j];
        m.m[3][i] = d.translation[i];
    }
    for (int i = 0; i < 4; i++) m.m[i][3] = d.perspective[i];
    return m;
}

TransformDecomposition blendDecomposition(const TransformDecomposition& previous, const TransformDecomposition& current,
                                          float t, bool translation, bool rotation, bool scale, bool skew,
                                          bool perspective, bool spherical) {
    using namespace transform_decomposition_detail;
    TransformDecomposition out = current;
    for (int i = 0; i < 4; i++) {
        if (translation) out.translation[i] = lerp(previous.translation[i], current.translation[i], t);
        if (scale) out.scale[i] = lerp(previous.scale[i], current.scale[i], t);
        if (skew) out.skew[i] = lerp(previous.skew[i], current.skew[i], t);
        if (perspective) out.perspective[i] = lerp(previous.perspective[i], current.perspective[i], t);
    }
    if (rotation) {
        std::array<float, 4> to = current.rotation;
        float cosine = 0.0f;
        for (int i = 0; i < 4; i++) cosine += previous.rotation[i] * to[i];
        if (cosine <= 0.0f) {
            for (float& v : to) v = -v;
            cosine = -cosine;
        }
        float a = 1.0f - t;
        float b = t;
        if (spherical && cosine < 0.9995f) {
            const float angle = std::acos(cosine);
            const float sine = std::sin(angle);
            a = std::sin((1.0f - t) * angle) / sine;
            b = std::sin(t * angle) / sine;
        }
        std::array<float, 4> q{};
        for (int i = 0; i < 4; i++) q[i] = previous.rotation[i] * a + to[i] * b;
        out.rotation = normalized(q);
    }
    return out;
}

DrawMatrix blendMatrices(const DrawMatrix& previous, const DrawMatrix& current, float t, bool translation,
                         bool rotation, bool perspective) {
    using transform_decomposition_detail::lerp;
    DrawMatrix out = current;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            if (rotation) out.m[i][j] = lerp(previous.m[i][j], current.m[i][j], t);
        }
        if (translation) out.m[3][i] = lerp(previous.m[3][i], current.m[3][i], t);
    }
    if (perspective) {
        for (int i = 0; i < 4; i++) out.m[i][3] = lerp(previous.m[i][3], current.m[i][3], t);
    }
    return out;
}

float matrixDistanceL1(const DrawMatrix& a, const DrawMatrix& b) {
    float sum = 0.0f;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) sum += std::fabs(a.m[i][j] - b.m[i][j]);
    }
    return sum;
}

DrawMatrix normalizedRotation(const DrawMatrix& matrix) {
    DrawMatrix out;
    for (int i = 0; i < 3; i++) {
        const float n = std::sqrt(matrix.m[i][0] * matrix.m[i][0] + matrix.m[i][1] * matrix.m[i][1] +
                                  matrix.m[i][2] * matrix.m[i][2]);
        for (int j = 0; j < 3; j++) out.m[i][j] = n > 0.0f ? matrix.m[i][j] / n : 0.0f;
    }
    out.m[3][3] = 1.0f;
    return out;
}

float trace3x3(const DrawMatrix& matrix) { return matrix.m[0][0] + matrix.m[1][1] + matrix.m[2][2]; }

}  // namespace Lumo
