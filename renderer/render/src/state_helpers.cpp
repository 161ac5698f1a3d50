#include "lumo/render/state_helpers.h"

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lumo/render/workload.h"

namespace Lumo {

namespace state_helpers_detail {

using Matrix = float[4][4];

// m = m * other (row-vector convention).
void multiply(Matrix& m, const Matrix& other) {
    float r[4][4];
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += m[i][k] * other[k][j];
            r[i][j] = sum;
        }
    }
    std::memcpy(m, r, sizeof(r));
}

// The inverse by Gauss-Jordan elimination with partial pivoting; a singular
// matrix leaves `out` unchanged.
void invert(const Matrix& m, Matrix& out) {
    double a[4][8];
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            a[i][j] = m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    }
    for (int c = 0; c < 4; c++) {
        int pivot = c;
        for (int r = c + 1; r < 4; r++) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        }
        if (a[pivot][c] == 0.0) return;
        if (pivot != c) {
            for (int j = 0; j < 8; j++) std::swap(a[c][j], a[pivot][j]);
        }
        const double d = a[c][c];
        for (int j = 0; j < 8; j++) a[c][j] /= d;
        for (int r = 0; r < 4; r++) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int j = 0; j < 8; j++) a[r][j] -= f * a[c][j];
        }
    }
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) out[i][j] = static_cast<float>(a[i][j + 4]);
    }
}

void translate(InspectorCamera& camera, float x, float y, float z) {
    const Matrix t = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}};
    multiply(camera.view, t);
    invert(camera.view, camera.invView);
}

void rotate(InspectorCamera& camera, float yaw, float pitch) {
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const Matrix aboutVertical = {{cy, 0, -sy, 0}, {0, 1, 0, 0}, {sy, 0, cy, 0}, {0, 0, 0, 1}};
    const Matrix aboutHorizontal = {{1, 0, 0, 0}, {0, cp, sp, 0}, {0, -sp, cp, 0}, {0, 0, 0, 1}};
    Matrix orientation = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) orientation[i][j] = camera.invView[i][j];
    }
    multiply(orientation, aboutVertical);
    multiply(orientation, aboutHorizontal);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) camera.invView[i][j] = orientation[i][j];
    }
    invert(camera.invView, camera.view);
}

}  // namespace state_helpers_detail

const char* getDrawAttributeName(uint32_t attribute) {
    switch (static_cast<DrawAttribute>(attribute)) {
        case DrawAttribute::Zero: return "Zero";
        case DrawAttribute::UID: return "UID";
        case DrawAttribute::Tris: return "Tris";
        case DrawAttribute::Scissor: return "Scissor";
        case DrawAttribute::Combine: return "Combine";
        case DrawAttribute::Texture: return "Texture";
        case DrawAttribute::OtherMode: return "OtherMode";
        case DrawAttribute::GeometryMode: return "GeometryMode";
        case DrawAttribute::PrimColor: return "PrimColor";
        case DrawAttribute::EnvColor: return "EnvColor";
        case DrawAttribute::FogColor: return "FogColor";
        case DrawAttribute::FillColor: return "FillColor";
        case DrawAttribute::BlendColor: return "BlendColor";
        case DrawAttribute::Lights: return "Lights";
        case DrawAttribute::Extended: return "Extended";
    }
    return "Unknown";
}

bool isUnitTexRectScale(const DrawCall& call) {
    const auto unit = [](uint16_t step) { return step == 0x0400 || step == 0xFC00; };
    return unit(call.rectDsdx) && unit(static_cast<uint16_t>(call.rectDtdy));
}

void LightAccumulator::reset() {
    lights.clear();
    otherLights.clear();
    for (float& c : ambientColor) c = 0.0f;
    ambientCount = 0;
}

void accumulateAmbientLight(LightAccumulator& accumulator, const uint8_t* lightTable, uint32_t lightIndex) {
    const uint8_t* light = lightTable + lightIndex * lightEntryBytes;
    for (int i = 0; i < 3; i++) accumulator.ambientColor[i] += static_cast<float>(light[i]) / 255.0f;
    accumulator.ambientCount++;
}

void accumulateDirectionalLight(LightAccumulator& accumulator, const uint8_t* lightTable, uint32_t lightIndex,
                                bool pointLighting) {
    const uint8_t* light = lightTable + lightIndex * lightEntryBytes;
    if (pointLighting && light[3] != 0) return;
    float c[3];
    float d[3];
    for (int i = 0; i < 3; i++) {
        c[i] = static_cast<float>(light[i]) / 255.0f;
        d[i] = static_cast<float>(static_cast<int8_t>(light[8 + i])) / 127.0f;
    }
    const float e = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    for (AccumulatedLight& a : accumulator.lights) {
        if (a.direction[0] == d[0] && a.direction[1] == d[1] && a.direction[2] == d[2]) {
            for (int i = 0; i < 3; i++) a.color[i] += e * c[i];
            a.weight += e;
            return;
        }
    }
    AccumulatedLight& a = accumulator.lights.emplace_back();
    for (int i = 0; i < 3; i++) {
        a.direction[i] = d[i];
        a.color[i] = e * c[i];
    }
    a.weight = e;
}

SceneLight estimateSceneLight(const LightAccumulator& accumulator, float intensity, float distance) {
    float direction[3] = {0.5f, 1.0f, 0.0f};
    float color[3] = {0.8f, 0.7f, 0.6f};
    const AccumulatedLight* best = nullptr;
    for (const AccumulatedLight& a : accumulator.lights) {
        if (best == nullptr || a.weight > best->weight) best = &a;
    }
    if (best != nullptr) {
        for (int i = 0; i < 3; i++) {
            direction[i] = best->direction[i];
            // Black lights weigh nothing: their colour stays black.
            color[i] = best->weight > 0.0f ? best->color[i] / best->weight : 0.0f;
        }
    }
    SceneLight light;
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    for (int i = 0; i < 3; i++) {
        light.position[i] = length > 0.0f ? direction[i] / length * distance : 0.0f;
        light.direction[i] = direction[i];
        light.diffuseColor[i] = color[i] * intensity;
        light.specularColor[i] = color[i] * intensity * 0.5f;
    }
    light.attenuationRadius = std::bit_cast<float>(0x51BA43B7u);
    light.pointRadius = distance * 0.01f;
    return light;
}

void updateFreeCamera(float previousMouse[2], InspectorCamera& camera, const float currentMouse[2],
                      const float windowSize[2], const FreeCameraInput& input) {
    using namespace state_helpers_detail;
    if (camera.enabled && input.middleButton && !input.mouseCaptured) {
        const float dx = (currentMouse[0] - previousMouse[0]) / windowSize[0];
        const float dy = (currentMouse[1] - previousMouse[1]) / windowSize[1];
        const float speed = (camera.farZ - camera.nearZ) / 5.0f;
        if (input.leftCtrl) {
            translate(camera, 0.0f, 0.0f, (dx + dy) * speed);
        } else if (input.leftAlt) {
            rotate(camera, dx * 5.0f, dy * 5.0f);
        } else {
            translate(camera, dx * speed, -dy * speed, 0.0f);
        }
    }
    previousMouse[0] = currentMouse[0];
    previousMouse[1] = currentMouse[1];
}

std::string stringPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (length > 0) {
        result.resize(static_cast<size_t>(length));
        std::vsnprintf(result.data(), result.size() + 1, format, args);
    }
    va_end(args);
    return result;
}

}  // namespace Lumo
