// Small vector and matrix types of the renderer. Matrices are row-major and
// used with row vectors: a point transforms as p × M, translation in row 3, and
// in A × B the matrix A applies first.
#pragma once

#include <cstdint>

namespace Lumo {

struct float2 {
    float x = 0, y = 0;
};

struct float3 {
    float x = 0, y = 0, z = 0;
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    bool operator==(const float3&) const = default;
};

struct float4 {
    float x = 0, y = 0, z = 0, w = 0;
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    bool operator==(const float4&) const = default;
};

struct float4x4 {
    float m[4][4] = {};

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
    bool operator==(const float4x4& o) const;

    static float4x4 zero() { return {}; }
    static float4x4 identity() {
        float4x4 r;
        for (int i = 0; i < 4; i++) r.m[i][i] = 1.0f;
        return r;
    }
};

// Three rows of four floats (the rotation rows of a 4x4 matrix).
struct float3x4 {
    float m[3][4] = {};

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
    bool operator==(const float3x4& o) const;

    static float3x4 identity() {
        float3x4 r;
        for (int i = 0; i < 3; i++) r.m[i][i] = 1.0f;
        return r;
    }
};

// The shared identities, built once.
const float4x4& identity4x4();
const float3x4& identity3x4();

}  // namespace Lumo
