// Finding the draw calls under a point of the picture: every draw call of the
// workload whose rectangle or one of whose triangles covers the point, with
// the depth at which it does, nearest first.
#pragma once

#include <cstdint>
#include <vector>

#include "lumo/inspector/inspector.h"

namespace Lumo {

struct Workload;

// u, v with point = p0 + u (p1 - p0) + v (p2 - p0); both 0 for a degenerate
// triangle... which then only holds its first corner.
void barycentricCoordinates(const float point[2], const float p0[2], const float p1[2], const float p2[2], float& u,
                            float& v);

struct PickCandidate {
    CallIndices call;
    float depth = 0.0f;
};

// The draw calls covering (x, y) (pixels of the VI output image), in the
// workload's order, each once at the depth of the first triangle that
// covers it; rectangles at 1 - n / draw-call count for the n-th call visited.
std::vector<PickCandidate> findDrawCallsAt(const Workload& workload, float x, float y);

// The candidates sorted nearest first, each call once.
std::vector<CallIndices> orderCandidates(std::vector<PickCandidate> candidates);

}  // namespace Lumo
