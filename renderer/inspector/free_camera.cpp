// Turning the free camera on from one projection of the workload.
#include <algorithm>
#include <cstring>

#include "lumo/inspector/inspector.h"
#include "lumo/interpret/transform.h"

namespace Lumo {

namespace free_camera_detail {

void copyMatrix(float (&to)[4][4], const DrawMatrix& from) { std::memcpy(to, from.m, sizeof(to)); }

float4x4 toFloat4x4(const DrawMatrix& m) {
    float4x4 r;
    std::memcpy(r.m, m.m, sizeof(r.m));
    return r;
}

}  // namespace free_camera_detail

void DebuggerState::enableFreeCamera(const Workload& w, uint32_t pairIndex, uint32_t projectionIndex) {
    using namespace free_camera_detail;
    if (pairIndex >= w.fbPairs.size() || projectionIndex >= w.fbPairs[pairIndex].projections.size()) return;
    const uint32_t t = w.fbPairs[pairIndex].projections[projectionIndex].transformIndex;
    const DrawData& d = w.drawData;
    camera.enabled = true;
    camera.targetIndex = 0;
    if (t < d.viewTransforms.size()) {
        copyMatrix(camera.view, d.viewTransforms[t]);
        const float4x4 inverse = inverseMatrix(toFloat4x4(d.viewTransforms[t]));
        std::memcpy(camera.invView, inverse.m, sizeof(camera.invView));
    }
    if (t < d.projTransforms.size()) {
        copyMatrix(camera.projection, d.projTransforms[t]);
        const float4x4 p = toFloat4x4(d.projTransforms[t]);
        camera.nearZ = std::max(projectionNear(p), 1e-5f);
        camera.farZ = std::max(projectionFar(p), 1e-4f);
        camera.fieldOfView = std::max(projectionFovY(p), 0.01f);
    }
}

}  // namespace Lumo
