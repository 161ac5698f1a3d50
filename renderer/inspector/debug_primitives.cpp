#include "lumo/inspector/debug_primitives.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace Lumo {

namespace {

constexpr uint32_t fnvOffsetBasis = 0x811C9DC5;

int compareFarthestFirst(const void* a, const void* b) {
    const float ka = static_cast<const DebugPrimitiveContext::SortEntry*>(a)->key;
    const float kb = static_cast<const DebugPrimitiveContext::SortEntry*>(b)->key;
    if (ka < kb) return 1;
    if (ka > kb) return -1;
    return 0;
}

}  // namespace

DebugPrimitiveContext::AppInput::AppInput() {
    for (Plane& p : cullPlanes) {
        for (float& v : p.v) v = INFINITY;
    }
}

DebugPrimitiveContext::DebugPrimitiveContext() : hotDepth(FLT_MAX) {
    for (uint32_t i = 0; i < 16; i++) matrixStack.push(i % 5 == 0 ? 1.0f : 0.0f);
    colorStack.push(0xFFFFFFFF);
    alphaStack.push(1.0f);
    sizeStack.push(1.0f);
    sortingStack.push(false);
    layerIdStack.push(0);
    idStack.push(fnvOffsetBasis);
    addLayer(0);
    currentLayer = 0;
}

DebugPrimitiveContext::~DebugPrimitiveContext() = default;

void DebugPrimitiveContext::addLayer(uint32_t id) {
    layerIds.push(id);
    for (uint32_t k = 0; k < KindCount; k++) {
        unsortedVertices.emplace_back();
        sortedVertices.emplace_back();
    }
    textLists.emplace_back();
}

void DebugPrimitiveContext::pushLayerId(uint32_t id) {
    for (uint32_t i = 0; i < layerIds.size(); i++) {
        if (layerIds[i] == id) {
            layerIdStack.push(id);
            currentLayer = i;
            return;
        }
    }
    addLayer(id);
    layerIdStack.push(id);
    currentLayer = layerIds.size() - 1;
}

void DebugPrimitiveContext::newFrame() {
    primitiveMode = primitiveNone;
    primitiveVertexCount = 0;
    for (auto& list : unsortedVertices) list.clear();
    for (auto& list : sortedVertices) list.clear();
    for (auto& list : textLists) list.clear();
    draws.clear();
    textDraws.clear();
    sorted = false;
    frameEnded = false;

    float* d = input.viewDirection;
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (uint32_t i = 0; i < 3; i++) d[i] /= length;

    for (uint32_t k = 0; k < keyCount; k++) {
        previousKeys[k] = currentKeys[k];
        currentKeys[k] = input.keys[k];
    }

    planesInUse.clear();
    for (uint32_t i = input.orthographic ? 1 : 0; i < 6; i++) {
        if (!std::isinf(input.cullPlanes[i].v[3])) planesInUse.push(input.cullPlanes[i]);
    }

    const auto rising = [this](uint32_t k) { return currentKeys[k] && !previousKeys[k]; };
    bool modeSet = true;
    if (rising(4)) {
        gizmoMode = 0;
    } else if (rising(2)) {
        gizmoMode = 1;
    } else if (rising(3)) {
        gizmoMode = 2;
    } else {
        modeSet = false;
    }
    if (modeSet) {
        hotId = activeId = 0;
        hotDepth = FLT_MAX;
    }
    if (rising(1)) {
        gizmoLocal = !gizmoLocal;
        hotId = activeId = 0;
        hotDepth = FLT_MAX;
    }
}

void DebugPrimitiveContext::endFrame() {
    frameEnded = true;
    for (uint32_t i = 0; i < unsortedVertices.size(); i++) {
        DebugArray<DebugVertex>& list = unsortedVertices[i];
        if (list.empty()) continue;
        draws.push({layerIds[i / KindCount], i % KindCount, list.data(), list.size()});
    }
    if (!sorted) sortPrimitives();
    for (uint32_t i = 0; i < textLists.size(); i++) {
        if (textLists[i].empty()) continue;
        textDraws.push({layerIds[i], textLists[i].data(), textLists[i].size(), frameValue});
    }
}

void DebugPrimitiveContext::sortPrimitives() {
    const float* origin = input.viewOrigin;
    for (uint32_t layer = 0; layer < layerIds.size(); layer++) {
        for (uint32_t k = 0; k < KindCount; k++) {
            DebugArray<SortEntry>& entries = sortScratch[k];
            entries.clear();
            DebugArray<DebugVertex>& list = sortedVertices[layer * KindCount + k];
            if (list.empty()) continue;
            const uint32_t n = verticesPerPrimitive[k];
            const uint32_t primitives = list.size() / n;
            for (uint32_t p = 0; p < primitives; p++) {
                const DebugVertex* first = list.data() + p * n;
                float sum = 0.0f;
                for (uint32_t v = 0; v < n; v++) {
                    const float dx = first[v].position[0] - origin[0];
                    const float dy = first[v].position[1] - origin[1];
                    const float dz = first[v].position[2] - origin[2];
                    sum += dx * dx + dy * dy + dz * dz;
                }
                entries.push({sum / static_cast<float>(n), first});
            }
            std::qsort(entries.data(), entries.size(), sizeof(SortEntry), compareFarthestFirst);
            // The list takes the sorted order; each entry then points at its
            // primitive's new place.
            reorderScratch.resize(primitives * n);
            for (uint32_t p = 0; p < primitives; p++) {
                for (uint32_t v = 0; v < n; v++) reorderScratch[p * n + v] = entries[p].first[v];
            }
            for (uint32_t p = 0; p < primitives; p++) {
                for (uint32_t v = 0; v < n; v++) list[p * n + v] = reorderScratch[p * n + v];
                entries[p].first = list.data() + p * n;
            }
        }

        uint32_t next[KindCount] = {};
        uint32_t cursor = 0;
        bool firstStep = true;
        for (;;) {
            int32_t chosen = -1;
            for (uint32_t r = 0; r < KindCount; r++) {
                const uint32_t k = (cursor + r) % KindCount;
                if (next[k] >= sortScratch[k].size()) continue;
                if (chosen < 0 || sortScratch[k][next[k]].key > sortScratch[chosen][next[chosen]].key) {
                    chosen = static_cast<int32_t>(k);
                }
            }
            if (chosen < 0) break;
            const uint32_t k = static_cast<uint32_t>(chosen);
            if (firstStep || draws.back().layerId != layerIds[layer] || draws.back().kind != k) {
                draws.push({layerIds[layer], k, sortScratch[k][next[k]].first, 0});
                cursor = k;
                firstStep = false;
            }
            draws.back().vertexCount += verticesPerPrimitive[k];
            next[k]++;
        }
    }
    sorted = true;
}

DebugPrimitiveContext& debugPrimitives() {
    static DebugPrimitiveContext context;
    return context;
}

}  // namespace Lumo
