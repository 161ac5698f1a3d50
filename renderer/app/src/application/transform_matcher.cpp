#include "lumo/app/transform_matcher.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include <xxhash.h>

#include "hostos/platform/platform.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render/viewport_rect.h"

namespace Lumo {

namespace transform_matcher_detail {

using Vec3 = std::array<float, 3>;

float matrixDifferenceOf(const DrawMatrix& a, const DrawMatrix& b) {
    return matrixDifference(toFloat4x4(a), toFloat4x4(b));
}

Vec3 row(const DrawMatrix& m, int i) { return {m.m[i][0], m.m[i][1], m.m[i][2]}; }
float length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

float determinant3x3(const DrawMatrix& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
           m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

// A point through a row-vector transform, divided by w unless w is tiny.
Vec3 project(const Vec3& p, const DrawMatrix& m) {
    float out[4];
    for (int j = 0; j < 4; j++) out[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
    if (std::fabs(out[3]) < 1e-6f) return {out[0], out[1], out[2]};
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

std::atomic<int> rotationSnapLines{0};
std::atomic<int> scaleSnapLines{0};

bool logSwitch(const char* name) {
    const char* value = hostos::platform::get_env(name);
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

const MatrixGroupSettings* settingsOf(const Workload& w, const std::vector<uint32_t>& groupIndices, uint32_t index) {
    static const MatrixGroupSettings none = [] {
        MatrixGroupSettings s;
        s.id = groupIdNone;
        return s;
    }();
    if (index >= groupIndices.size()) return &none;
    const uint32_t group = groupIndices[index];
    return group < w.drawData.transformGroups.size() ? &w.drawData.transformGroups[group] : &none;
}

const MatrixGroupSettings* modelSettings(const Workload& w, uint32_t index) {
    return settingsOf(w, w.drawData.worldTransformGroupIndices, index);
}

const MatrixGroupSettings* viewSettings(const Workload& w, uint32_t index) {
    return settingsOf(w, w.drawData.projectionGroupIndices, index);
}

// The vertices transformed by model transform `index`.
std::pair<uint32_t, uint32_t> vertexRange(const Workload& w, uint32_t index) {
    const std::vector<uint32_t>& starts = w.drawData.worldTransformVertexIndices;
    if (index >= starts.size()) return {0, 0};
    const uint32_t end = index + 1 < starts.size() ? starts[index + 1] : w.drawData.vertexCount();
    return {starts[index], std::max(starts[index], end)};
}

bool sameFloats(const std::vector<float>& a, uint32_t aStart, const std::vector<float>& b, uint32_t bStart,
                uint32_t count) {
    if (count == 0) return true;
    if (aStart + count > a.size() || bStart + count > b.size()) return false;
    return std::memcmp(a.data() + aStart, b.data() + bStart, count * sizeof(float)) == 0;
}

const Projection& projectionOf(const Workload* workloads, const ProjectionGroupEntry& e) {
    return workloads[e.workloadIndex].fbPairs[e.pairIndex].projections[e.projectionIndex];
}

const DrawMatrix& viewOf(const Workload* workloads, const ProjectionGroupEntry& e) {
    return workloads[e.workloadIndex].drawData.viewTransforms[projectionOf(workloads, e).transformIndex];
}

const DrawMatrix& projOf(const Workload* workloads, const ProjectionGroupEntry& e) {
    return workloads[e.workloadIndex].drawData.projTransforms[projectionOf(workloads, e).transformIndex];
}

bool sameProjection(const Workload* workloads, const ProjectionGroupEntry& a, const ProjectionGroupEntry& b) {
    if (a.workloadIndex != b.workloadIndex || a.pairIndex != b.pairIndex) {
        const FramebufferPair& pa = workloads[a.workloadIndex].fbPairs[a.pairIndex];
        const FramebufferPair& pb = workloads[b.workloadIndex].fbPairs[b.pairIndex];
        const bool depthA = pa.depthTest || pa.depthWrite;
        const bool depthB = pb.depthTest || pb.depthWrite;
        if (depthA && depthB && pa.depthAddress != pb.depthAddress) return false;
        if (pa.colorAddress != pb.colorAddress || pa.colorSiz != pb.colorSiz || pa.colorFmt != pb.colorFmt ||
            pa.colorWidth != pb.colorWidth) {
            return false;
        }
    }
    return matrixDifferenceOf(viewOf(workloads, a), viewOf(workloads, b)) < 1e-6f &&
           matrixDifferenceOf(projOf(workloads, a), projOf(workloads, b)) < 1e-6f;
}

const WorkloadTransforms* previousRecordOf(const TransformFrame& previous, uint32_t workload) {
    if (!previous.hasData || workload >= previous.workloads.size() || !previous.workloads[workload].valid) {
        return nullptr;
    }
    return &previous.workloads[workload];
}

// One draw call of a group entry under its key.
struct DrawKeyEntry {
    uint32_t entry = 0;
    const DrawCall* call = nullptr;
    bool free = false;   // its transforms pair through the keys
    bool mixed = false;  // its tiles pair
    bool autoTiles = false;
};

std::multimap<uint64_t, DrawKeyEntry> buildDrawKeys(const Workload* workloads, const ProjectionGroup& group) {
    std::multimap<uint64_t, DrawKeyEntry> keys;
    for (uint32_t e = 0; e < group.size(); e++) {
        const Workload& w = workloads[group[e].workloadIndex];
        for (const DrawCall& call : projectionOf(workloads, group[e]).drawCalls) {
            DrawKeyEntry entry;
            entry.entry = e;
            entry.call = &call;
            uint32_t h = 0;
            if (call.minWorldIndex != 0xFFFF) {
                for (uint32_t t = call.minWorldIndex; t <= call.maxWorldIndex; t++) {
                    const MatrixGroupSettings& s = *modelSettings(w, t);
                    h = s.id ^ (h * 33u);
                    entry.free |= s.id == groupIdAny || (s.id != groupIdNone && s.order == 1);
                    entry.mixed |= s.tile != 0;
                    entry.autoTiles |= s.tile == 2;
                }
            }
            const uint32_t words[7] = {call.combineWord0,
                                       call.combineWord1,
                                       call.otherModeL,
                                       call.otherModeH,
                                       call.geometryMode,
                                       call.triangleCount,
                                       h};
            keys.emplace(XXH3_64bits(words, sizeof(words)), entry);
        }
    }
    return keys;
}

bool sameTileLayout(const RDPTile& a, const RDPTile& b) {
    return a.fmt == b.fmt && a.siz == b.siz && a.stride == b.stride && a.masks == b.masks && a.maskt == b.maskt &&
           a.shifts == b.shifts && a.shiftt == b.shiftt && a.cms == b.cms && a.cmt == b.cmt;
}

// The look-at entry a call's first face selects.
bool lookAtOf(const Workload& w, const DrawCall& call, uint32_t& index) {
    const DrawData& d = w.drawData;
    if (call.faceIndicesStart >= d.faceIndices.size()) return false;
    const uint32_t vertex = d.faceIndices[call.faceIndicesStart];
    if (vertex >= d.lookAtIndices.size()) return false;
    index = d.lookAtIndices[vertex] >> 2;
    return index < d.rspLookAtVector.size();
}

// A matched pair's decision: the previous frame's decision for the previous
// item carried over, then the gates with the group's modes and the
// decomposition of the current matrix.
void decidePair(TransformDecision& decision, const std::vector<TransformDecision>* previousDecisions,
                const DrawMatrix& previous, const DrawMatrix& current, const MatrixGroupSettings& s,
                uint32_t previousIndex, const InterpolationGates& gates) {
    if (previousDecisions != nullptr && previousIndex < previousDecisions->size()) {
        decision = (*previousDecisions)[previousIndex];
    } else {
        decision.reset();
    }
    translationGate(decision, previous, current, s.pos);
    rotationScaleGate(decision, previous, current, s.rot, s.sca, s.skew, gates);
    decision.perspective = s.persp == 1;
    decision.storeDecomposition(current, s.optionFlag == 1);
    decision.matchedIndex = previousIndex;
    decision.matched = 1;
}

}  // namespace transform_matcher_detail

float4x4 toFloat4x4(const DrawMatrix& matrix) {
    float4x4 out;
    std::memcpy(out.m, matrix.m, sizeof(out.m));
    return out;
}

DrawMatrix toDrawMatrix(const float4x4& matrix) {
    DrawMatrix out;
    std::memcpy(out.m, matrix.m, sizeof(out.m));
    return out;
}

float rotationGateFrom(const char* value) {
    if (value == nullptr || value[0] == '\0') return 0.0f;
    const float degrees = static_cast<float>(std::atof(value));
    return degrees > 0.0f ? degrees : 120.0f;
}

float scaleGateFrom(const char* value) {
    if (value == nullptr || value[0] == '\0') return 2.0f;
    const float gate = static_cast<float>(std::atof(value));
    return gate > 1.0f ? gate : 0.0f;
}

const InterpolationGates& interpolationGates() {
    static const InterpolationGates gates{rotationGateFrom(hostos::platform::get_env("QV_ROT_GATE")),
                                          scaleGateFrom(hostos::platform::get_env("QV_SCALE_GATE"))};
    return gates;
}

void TransformDecision::storeDecomposition(const DrawMatrix& matrix, bool enabled) {
    const uint8_t other = currentSlot ^ 1;
    decompositions[other] = enabled ? DecomposedTransform(toFloat4x4(matrix)) : DecomposedTransform();
    currentSlot = other;
    decompositionEnabled = enabled ? 1 : 0;
}

void TransformDecision::interpolate(DrawMatrix& out, float t, const DrawMatrix& previous, const DrawMatrix& current,
                                    bool spherical) const {
    const DecomposedTransform& cur = decompositions[currentSlot];
    const DecomposedTransform& prevSlot = decompositions[currentSlot ^ 1];
    if (decompositionEnabled == 0 || cur.valid == 0 || prevSlot.valid == 0) {
        out = toDrawMatrix(
            lerpMatrixParts(toFloat4x4(previous), toFloat4x4(current), translation, rotation, perspective, t));
        return;
    }
    DecomposedTransform prev = prevSlot;
    if (prev.flipped != cur.flipped) {
        // A mirrored basis is the same as a half turn with two scales
        // negated; take the half turn whose rotation lies nearest.
        auto dot4 = [](const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; };
        // The previous rotation with a half turn about an axis before it.
        auto halfTurn = [](const float4& q, int axis) {
            const float x = q.x, y = q.y, z = q.z, w = q.w;
            switch (axis) {
                case 0: return float4{w, z, -y, -x};
                case 1: return float4{-z, w, x, -y};
                default: return float4{y, -x, w, -z};
            }
        };
        DecomposedTransform best = prev;
        float bestDot = std::fabs(dot4(prev.rotation, cur.rotation));
        for (int axis = 0; axis < 3; axis++) {
            DecomposedTransform candidate = prev;
            candidate.rotation = halfTurn(prev.rotation, axis);
            for (int i = 0; i < 3; i++) {
                if (i != axis) candidate.scale[i] = -candidate.scale[i];
            }
            const float d = std::fabs(dot4(candidate.rotation, cur.rotation));
            if (d > bestDot) {
                bestDot = d;
                best = candidate;
            }
        }
        prev = best;
    }
    const DecomposedTransform blend =
        interpolateTransforms(prev, cur, t, translation, rotation, scale, skew, perspective, spherical);
    out = toDrawMatrix(composeMatrix(blend.rotation, blend.scale, blend.skew, blend.translation, blend.perspective));
}

void translationGate(TransformDecision& decision, const DrawMatrix& previous, const DrawMatrix& current, uint8_t mode) {
    using namespace transform_matcher_detail;
    if (mode != 2) {
        decision.translation = mode == 1;
        decision.previousDelta = {};
        return;
    }
    const Vec3 delta = sub(row(current, 3), row(previous, 3));
    const Vec3 last = {decision.previousDelta[0], decision.previousDelta[1], decision.previousDelta[2]};
    const float e = length(delta);
    const float g = std::max(length(last), 1e-6f);
    const float e1 = std::max(e, 1e-6f);
    const float c = dot({last[0] / g, last[1] / g, last[2] / g}, {delta[0] / e1, delta[1] / e1, delta[2] / e1});
    const float projected = e / std::max(c, 1e-6f);
    decision.translation = projected < 5.0f || projected / g < 10.0f;
    decision.previousDelta = {delta[0], delta[1], delta[2], 0.0f};
}

void rotationScaleGate(TransformDecision& decision, const DrawMatrix& previous, const DrawMatrix& current,
                       uint8_t rotationMode, uint8_t scaleMode, uint8_t skewMode, const InterpolationGates& gates) {
    using namespace transform_matcher_detail;
    decision.scale = scaleMode == 1;
    decision.skew = skewMode == 1;
    if (rotationMode == 2) {
        // R = previous^-1 x current; the inverse of a rotation is its transpose.
        const float3x4 p = normalizeRows3(toFloat4x4(previous));
        const float3x4 c = normalizeRows3(toFloat4x4(current));
        float4x4 r;
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                float sum = 0.0f;
                for (int k = 0; k < 3; k++) sum += p.m[k][i] * c.m[k][j];
                r.m[i][j] = sum;
            }
        }
        const float cosine = std::clamp((matrixTrace3(r) - 1.0f) * 0.5f, -1.0f, 1.0f);
        decision.angle = std::acos(cosine);
        decision.rotation = true;
        const float degrees = decision.angle * 57.29578f;
        if (gates.rotationDegrees > 0.0f && degrees > gates.rotationDegrees) {
            decision.rotation = false;
            if (logSwitch("QV_ROT_GATE_LOG")) {
                const int line = rotationSnapLines.fetch_add(1) + 1;
                if (line <= 50) {
                    std::fprintf(stderr, "[QV_ROT_GATE] snap: %.1f deg > %.1f (log %d/50)\n", degrees,
                                 gates.rotationDegrees, line);
                }
            }
        }
        if (scaleMode == 2) decision.scale = decision.rotation;
        if (skewMode == 2) decision.skew = decision.rotation;
    } else {
        decision.angle = 0.0f;
        decision.rotation = rotationMode == 1;
    }
    if (gates.scale > 0.0f && decision.scale) {
        float up = 1.0f;
        float down = 1.0f;
        for (int n = 0; n < 3; n++) {
            const float a = length(row(current, n)) / std::max(length(row(previous, n)), 1e-6f);
            up = std::max(up, a);
            down = std::max(down, 1.0f / std::max(a, 1e-6f));
        }
        if (up > gates.scale || down > gates.scale) {
            decision.scale = false;
            decision.skew = false;
            if (logSwitch("QV_SCALE_GATE_LOG") && scaleSnapLines.load() < 200) {
                const int line = scaleSnapLines.fetch_add(1) + 1;
                if (std::FILE* log = std::fopen("qv_scale.log", "a")) {
                    std::fprintf(log, "[QV_SCALE_GATE] snap up=%.3f dn=%.3f gate=%.2f\n", up, down, gates.scale);
                    std::fclose(log);
                }
                std::fprintf(stderr, "[QV_SCALE_GATE] snap scale up=%.3f dn=%.3f (gate=%.2f) (log %d/200)\n", up, down,
                             gates.scale, line);
            }
        }
    }
}

float updateTileCoordinate(float current, float previous, float& offset, float& delta, float size, uint8_t mode) {
    const float change = current - previous;
    const long wrap = std::lround(4.0f * size);
    bool same = false;
    if (mode == 0) {
        const long a = std::lround(current);
        const long b = std::lround(previous + offset);
        if (wrap == 0) {
            same = a == b;
        } else {
            same = (((a - b) % wrap) + wrap) % wrap == 0;
        }
    }
    delta = current - offset;
    if (!same && !(std::fabs(change) >= 2.0f * size)) offset = change;
    return change;
}

float wrapCoordinateDelta(float delta, float size) {
    if (size > 0.0f && std::fabs(delta) > size / 2.0f) {
        delta -= static_cast<float>(std::lround(delta / size)) * size;
    }
    return delta;
}

void matchTransformsById(const std::vector<const MatrixGroupSettings*>& current,
                         const std::vector<const MatrixGroupSettings*>& previous,
                         std::vector<std::pair<uint32_t, uint32_t>>& pairs, std::vector<uint32_t>& unmatched) {
    auto byId = [](const std::vector<const MatrixGroupSettings*>& list, std::vector<uint32_t>* resets) {
        std::multimap<uint32_t, uint32_t> map;
        for (uint32_t i = 0; i < list.size(); i++) {
            const MatrixGroupSettings& s = *list[i];
            if (s.id == groupIdNone) {
                if (resets != nullptr) resets->push_back(i);
            } else if (s.id != groupIdAny && s.order == 0) {
                map.emplace(s.id, i);
            }
        }
        return map;
    };
    const std::multimap<uint32_t, uint32_t> a = byId(current, &unmatched);
    const std::multimap<uint32_t, uint32_t> b = byId(previous, nullptr);
    auto ia = a.begin();
    auto ib = b.begin();
    while (ia != a.end() && ib != b.end()) {
        if (ia->first < ib->first) {
            ++ia;
        } else if (ib->first < ia->first) {
            ++ib;
        } else {
            pairs.emplace_back(ia->second, ib->second);
            ++ia;
            ++ib;
        }
    }
}

std::vector<std::pair<uint32_t, uint32_t>> matchByCost(uint32_t currentCount, uint32_t previousCount,
                                                       const std::vector<float>& costs) {
    struct Candidate {
        uint32_t i;
        uint32_t j;
        float cost;
    };
    std::vector<Candidate> candidates;
    for (uint32_t i = 0; i < currentCount; i++) {
        for (uint32_t j = 0; j < previousCount; j++) candidates.push_back({i, j, costs[i * previousCount + j]});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });
    std::vector<bool> usedI(currentCount, false);
    std::vector<bool> usedJ(previousCount, false);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (const Candidate& c : candidates) {
        if (usedI[c.i] || usedJ[c.j]) continue;
        usedI[c.i] = true;
        usedJ[c.j] = true;
        pairs.emplace_back(c.i, c.j);
    }
    return pairs;
}

TransformBounds transformBounds(const DrawMatrix& currentModel, const DrawMatrix& currentViewProj,
                                const DrawMatrix& previousModel, const DrawMatrix& previousViewProj,
                                const TransformDecision& previousDecision) {
    using namespace transform_matcher_detail;
    TransformBounds bounds;
    if ((determinant3x3(currentModel) < 0.0f) != (determinant3x3(previousModel) < 0.0f)) {
        bounds.distances = {FLT_MAX, FLT_MAX, FLT_MAX};
        return bounds;
    }
    const Vec3 current = row(currentModel, 3);
    const Vec3 previous = row(previousModel, 3);
    const Vec3 predicted = {previous[0] + previousDecision.previousDelta[0],
                            previous[1] + previousDecision.previousDelta[1],
                            previous[2] + previousDecision.previousDelta[2]};
    bounds.distances[0] = length(sub(current, predicted));
    float turn = 0.0f;
    for (int n = 0; n < 3; n++) {
        const Vec3 a = row(previousModel, n);
        const Vec3 b = row(currentModel, n);
        const float la = std::max(length(a), 1e-6f);
        const float lb = std::max(length(b), 1e-6f);
        turn += 1.0f - dot({a[0] / la, a[1] / la, a[2] / la}, {b[0] / lb, b[1] / lb, b[2] / lb});
    }
    bounds.distances[1] = turn;
    bounds.distances[2] = length(sub(project(previous, previousViewProj), project(current, currentViewProj)));
    bounds.valid = true;
    return bounds;
}

void TransformMatcher::buildFrameGroups(TransformFrame& frame, const Workload* workloads,
                                        const uint32_t* workloadIndices, uint32_t count) const {
    using namespace transform_matcher_detail;
    frame.hasData = false;
    frame.perspectiveGroups.clear();
    frame.orthographicGroups.clear();
    frame.workloadIndices.assign(workloadIndices, workloadIndices + count);
    for (uint32_t k = 0; k < count; k++) {
        const uint32_t w = workloadIndices[k];
        const Workload& workload = workloads[w];
        for (uint32_t p = 0; p < workload.fbPairCount && p < workload.fbPairs.size(); p++) {
            const FramebufferPair& pair = workload.fbPairs[p];
            for (uint32_t j = 0; j < pair.projectionCount && j < pair.projections.size(); j++) {
                const uint32_t type = pair.projections[j].type;
                std::vector<ProjectionGroup>* list = type == projectionPerspective    ? &frame.perspectiveGroups
                                                     : type == projectionOrthographic ? &frame.orthographicGroups
                                                                                      : nullptr;
                if (list == nullptr) continue;
                const ProjectionGroupEntry entry{w, p, j};
                auto found = std::find_if(list->begin(), list->end(), [&](const ProjectionGroup& g) {
                    return sameProjection(workloads, g.front(), entry);
                });
                if (found != list->end()) {
                    found->push_back(entry);
                } else {
                    list->push_back({entry});
                }
            }
        }
    }
}

void TransformMatcher::decideTransformPair(Workload& current, const Workload& previous, WorkloadTransforms& record,
                                           const WorkloadTransforms* previousRecord, uint32_t a, uint32_t i,
                                           bool& vertsChanged, bool& texcoordsChanged) const {
    using namespace transform_matcher_detail;
    const MatrixGroupSettings& s = *modelSettings(current, a);
    decidePair(record.modelDecisions[a], previousRecord != nullptr ? &previousRecord->modelDecisions : nullptr,
               previous.drawData.worldTransforms[i], current.drawData.worldTransforms[a], s, i, gates);
    if (i < record.matchedPreviousModels.size()) record.matchedPreviousModels[i] = true;

    const auto [curStart, curEnd] = vertexRange(current, a);
    const auto [prevStart, prevEnd] = vertexRange(previous, i);
    const uint32_t count = curEnd - curStart;
    if (count != prevEnd - prevStart) return;
    DrawData& d = current.drawData;
    const DrawData& p = previous.drawData;
    bool positionsChanged = false;
    if (s.vert != 0 || s.tc == 2) {
        positionsChanged = !sameFloats(d.positions, curStart * 3, p.positions, prevStart * 3, count * 3);
    }
    if (s.vert != 0 && positionsChanged) {
        if (d.velocities.size() < d.positions.size()) d.velocities.resize(d.positions.size());
        for (uint32_t v = 0; v < count * 3; v++) {
            d.velocities[curStart * 3 + v] = d.positions[curStart * 3 + v] - p.positions[prevStart * 3 + v];
        }
        vertsChanged = true;
    }
    if (s.tc != 0) {
        texcoordsChanged = true;
        const bool skip = (s.tc == 2 && positionsChanged) || count == 0 ||
                          sameFloats(d.texcoords, curStart * 2, p.texcoords, prevStart * 2, count * 2);
        if (!skip && curStart * 2 + count * 2 <= d.texcoords.size() &&
            prevStart * 2 + count * 2 <= p.texcoords.size()) {
            if (d.texcoordVelocities.size() < d.texcoords.size()) d.texcoordVelocities.resize(d.texcoords.size());
            for (uint32_t v = 0; v < count * 2; v++) {
                const float delta = d.texcoords[curStart * 2 + v] - p.texcoords[prevStart * 2 + v];
                d.texcoordVelocities[curStart * 2 + v] = wrapCoordinateDelta(delta, d.coordinateWrap[v % 2]);
            }
        }
    }
}

void TransformMatcher::matchGroups(TransformFrame& frame, Workload* workloads, const TransformFrame& previous,
                                   const std::vector<ProjectionGroup>& currentGroups,
                                   const std::vector<ProjectionGroup>& previousGroups, FrameMatchResult& result) const {
    using namespace transform_matcher_detail;
    std::vector<float> costs;
    costs.reserve(currentGroups.size() * previousGroups.size());
    for (const ProjectionGroup& gi : currentGroups) {
        for (const ProjectionGroup& gj : previousGroups) {
            costs.push_back(matrixDifferenceOf(projOf(workloads, gi.front()), projOf(workloads, gj.front())) +
                            matrixDifferenceOf(viewOf(workloads, gi.front()), viewOf(workloads, gj.front())));
        }
    }
    const auto pairs =
        matchByCost(static_cast<uint32_t>(currentGroups.size()), static_cast<uint32_t>(previousGroups.size()), costs);
    for (const auto& [i, j] : pairs) {
        const ProjectionGroup& current = currentGroups[i];
        const ProjectionGroup& prior = previousGroups[j];
        const TransformDecision* first = nullptr;
        for (size_t e = 0; e < current.size(); e++) {
            const ProjectionGroupEntry& entry = current[e];
            Workload& w = workloads[entry.workloadIndex];
            const uint32_t view = projectionOf(workloads, entry).transformIndex;
            TransformDecision& decision = frame.workloads[entry.workloadIndex].viewDecisions[view];
            if (first != nullptr) {
                decision = *first;
                continue;
            }
            if (e >= prior.size()) {
                decision.reset();
                continue;
            }
            const ProjectionGroupEntry& other = prior[e];
            const Workload& pw = workloads[other.workloadIndex];
            const uint32_t priorView = projectionOf(workloads, other).transformIndex;
            const MatrixGroupSettings& s = *viewSettings(w, view);
            MatrixGroupSettings modes = s;
            bool match;
            if (s.id == groupIdNone || s.id == groupIdAny) {
                modes.pos = modes.rot = modes.sca = modes.skew = modes.persp = 1;
                modes.optionFlag = 0;
                match = s.id == groupIdAny;
            } else {
                match = viewSettings(pw, priorView)->id == s.id;
            }
            if (!match) {
                decision.reset();
                continue;
            }
            const WorkloadTransforms* previousRecord = previousRecordOf(previous, other.workloadIndex);
            decidePair(decision, previousRecord != nullptr ? &previousRecord->viewDecisions : nullptr,
                       pw.drawData.viewTransforms[priorView], w.drawData.viewTransforms[view], modes, priorView, gates);
            first = &decision;
        }
        matchGroupDraws(frame, workloads, previous, current, prior, result);
    }
}

void TransformMatcher::matchGroupDraws(TransformFrame& frame, Workload* workloads, const TransformFrame& previous,
                                       const ProjectionGroup& current, const ProjectionGroup& prior,
                                       FrameMatchResult& result) const {
    using namespace transform_matcher_detail;
    using Item = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;  // current workload, index, previous ones
    const std::multimap<uint64_t, DrawKeyEntry> currentKeys = buildDrawKeys(workloads, current);
    const std::multimap<uint64_t, DrawKeyEntry> priorKeys = buildDrawKeys(workloads, prior);
    std::set<Item> modelPairs;
    std::set<Item> tilePairs;
    std::set<Item> lookAtPairs;
    for (const auto& [key, a] : currentKeys) {
        const auto range = priorKeys.equal_range(key);
        const uint32_t wa = current[a.entry].workloadIndex;
        for (auto it = range.first; it != range.second; ++it) {
            const DrawKeyEntry& b = it->second;
            const uint32_t wb = prior[b.entry].workloadIndex;
            const DrawCall& ca = *a.call;
            const DrawCall& cb = *b.call;
            if (a.free && b.free && ca.minWorldIndex != 0xFFFF && cb.minWorldIndex != 0xFFFF &&
                ca.maxWorldIndex - ca.minWorldIndex == cb.maxWorldIndex - cb.minWorldIndex) {
                for (uint32_t t = 0; t <= uint32_t(ca.maxWorldIndex - ca.minWorldIndex); t++) {
                    const MatrixGroupSettings& sa = *modelSettings(workloads[wa], ca.minWorldIndex + t);
                    const MatrixGroupSettings& sb = *modelSettings(workloads[wb], cb.minWorldIndex + t);
                    if (sa.id == sb.id && (sa.id == groupIdAny || (sa.id != groupIdNone && sa.order == 1))) {
                        modelPairs.emplace(wa, ca.minWorldIndex + t, wb, cb.minWorldIndex + t);
                    }
                }
            }
            if (a.mixed && b.mixed && ca.tileCount != 0 && ca.tileCount == cb.tileCount) {
                for (uint32_t t = 0; t < ca.tileCount; t++) {
                    const uint32_t ta = ca.tileIndex + t;
                    const uint32_t tb = cb.tileIndex + t;
                    const std::vector<DrawCallTile>& la = workloads[wa].drawCallTiles;
                    const std::vector<DrawCallTile>& lb = workloads[wb].drawCallTiles;
                    const bool hashed = a.autoTiles && b.autoTiles;
                    if (!hashed || (ta < la.size() && tb < lb.size() && la[ta].textureHash == lb[tb].textureHash)) {
                        tilePairs.emplace(wa, ta, wb, tb);
                    }
                }
            }
            constexpr uint32_t lookAtBits = (1u << 17) | (1u << 18);
            uint32_t la = 0;
            uint32_t lb = 0;
            if ((ca.geometryMode & lookAtBits) == lookAtBits && (cb.geometryMode & lookAtBits) == lookAtBits &&
                lookAtOf(workloads[wa], ca, la) && lookAtOf(workloads[wb], cb, lb)) {
                lookAtPairs.emplace(wa, la, wb, lb);
            }
        }
    }

    // Previous items paired by this frame's records.
    auto marked = [&](std::vector<bool> WorkloadTransforms::*bits, uint32_t wa, uint32_t wb, uint32_t index) {
        const WorkloadTransforms& record = frame.workloads[wa];
        const std::vector<bool>& list = record.*bits;
        return record.previousWorkload == wb && index < list.size() && list[index];
    };
    auto mark = [&](std::vector<bool> WorkloadTransforms::*bits, uint32_t wa, uint32_t wb, uint32_t index) {
        WorkloadTransforms& record = frame.workloads[wa];
        std::vector<bool>& list = record.*bits;
        if (record.previousWorkload == wb && index < list.size()) list[index] = true;
    };

    // Model transforms, nearest first.
    struct Candidate {
        Item item;
        float cost;
    };
    std::vector<Candidate> candidates;
    const DrawMatrix& currentViewProj =
        workloads[current.front().workloadIndex]
            .drawData.viewProjTransforms[projectionOf(workloads, current.front()).transformIndex];
    const DrawMatrix& priorViewProj =
        workloads[prior.front().workloadIndex]
            .drawData.viewProjTransforms[projectionOf(workloads, prior.front()).transformIndex];
    for (const Item& item : modelPairs) {
        const auto [wa, a, wb, i] = item;
        const WorkloadTransforms* previousRecord = previousRecordOf(previous, wb);
        const TransformDecision previousDecision =
            previousRecord != nullptr && i < previousRecord->modelDecisions.size() ? previousRecord->modelDecisions[i]
                                                                                   : TransformDecision();
        const TransformBounds bounds =
            transformBounds(workloads[wa].drawData.worldTransforms[a], currentViewProj,
                            workloads[wb].drawData.worldTransforms[i], priorViewProj, previousDecision);
        if (!bounds.valid) continue;
        float cost = 0.0f;
        for (float d : bounds.distances) {
            if (d < FLT_MAX) cost += d;
        }
        candidates.push_back({item, cost});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });
    for (const Candidate& c : candidates) {
        const auto [wa, a, wb, i] = c.item;
        WorkloadTransforms& record = frame.workloads[wa];
        if (record.modelDecisions[a].matched != 0 || marked(&WorkloadTransforms::matchedPreviousModels, wa, wb, i)) {
            continue;
        }
        bool verts = false;
        bool texcoords = false;
        decideTransformPair(workloads[wa], workloads[wb], record, previousRecordOf(previous, wb), a, i, verts,
                            texcoords);
        mark(&WorkloadTransforms::matchedPreviousModels, wa, wb, i);
        auto note = [wa = wa](std::vector<uint32_t>& list) {
            if (std::find(list.begin(), list.end(), wa) == list.end()) list.push_back(wa);
        };
        if (verts) note(result.velocitiesChanged);
        if (texcoords) note(result.texcoordVelocitiesChanged);
    }

    // Tiles: the carried offsets follow the coordinates.
    for (const auto& [wa, ta, wb, tb] : tilePairs) {
        WorkloadTransforms& record = frame.workloads[wa];
        const std::vector<RDPTile>& la = workloads[wa].rdpTiles;
        const std::vector<RDPTile>& lb = workloads[wb].rdpTiles;
        if (ta >= record.tiles.size() || ta >= la.size() || tb >= lb.size()) continue;
        if (record.tiles[ta].set || marked(&WorkloadTransforms::matchedPreviousTiles, wa, wb, tb)) continue;
        if (!sameTileLayout(la[ta], lb[tb])) continue;
        TileInterpolation& tile = record.tiles[ta];
        const WorkloadTransforms* previousRecord = previousRecordOf(previous, wb);
        if (previousRecord != nullptr && tb < previousRecord->tiles.size()) tile = previousRecord->tiles[tb];
        const RDPTile& c = la[ta];
        const RDPTile& p = lb[tb];
        const float currentCoords[4] = {c.uls, c.ult, c.lrs, c.lrt};
        const float previousCoords[4] = {p.uls, p.ult, p.lrs, p.lrt};
        bool changed = false;
        for (int k = 0; k < 4; k++) {
            const bool sAxis = k % 2 == 0;
            const float size = static_cast<float>(sAxis ? c.masks : c.maskt);
            const uint8_t mode = static_cast<uint8_t>(sAxis ? c.cms : c.cmt);
            changed |= updateTileCoordinate(currentCoords[k], previousCoords[k], tile.offsets[k], tile.deltas[k], size,
                                            mode) != 0.0f;
        }
        tile.set = true;
        mark(&WorkloadTransforms::matchedPreviousTiles, wa, wb, tb);
        if (changed) result.tilesChanged = true;
    }

    // Look-at vectors.
    for (const auto& [wa, la, wb, lb] : lookAtPairs) {
        WorkloadTransforms& record = frame.workloads[wa];
        if (la >= record.lookAts.size() || record.lookAts[la].set ||
            marked(&WorkloadTransforms::matchedPreviousLookAts, wa, wb, lb)) {
            continue;
        }
        LookAtInterpolation& entry = record.lookAts[la];
        const WorkloadTransforms* previousRecord = previousRecordOf(previous, wb);
        if (previousRecord != nullptr && lb < previousRecord->lookAts.size()) entry = previousRecord->lookAts[lb];
        const RSPLookAt& c = workloads[wa].drawData.rspLookAtVector[la];
        const RSPLookAt& p = workloads[wb].drawData.rspLookAtVector[lb];
        for (int k = 0; k < 3; k++) {
            entry.deltaX[k] = c.x[k] - p.x[k];
            entry.deltaY[k] = c.y[k] - p.y[k];
        }
        entry.set = true;
        mark(&WorkloadTransforms::matchedPreviousLookAts, wa, wb, lb);
        result.vectorsChanged = true;
    }
}

void TransformMatcher::processFrame(TransformFrame& frame, Workload* workloads, const TransformFrame& previous,
                                    FrameMatchResult& result) const {
    using namespace transform_matcher_detail;
    result = FrameMatchResult();
    uint32_t highest = 0;
    for (uint32_t w : frame.workloadIndices) highest = std::max(highest, w + 1);
    if (frame.workloads.size() < highest) frame.workloads.resize(highest);

    for (size_t k = 0; k < frame.workloadIndices.size(); k++) {
        const uint32_t d = frame.workloadIndices[k];
        Workload& current = workloads[d];
        WorkloadTransforms& record = frame.workloads[d];
        const uint32_t models = static_cast<uint32_t>(current.drawData.worldTransforms.size());
        record.modelDecisions.assign(models, TransformDecision());
        record.viewDecisions.assign(current.drawData.viewTransforms.size(), TransformDecision());
        record.tiles.assign(current.rdpTiles.size(), TileInterpolation());
        record.lookAts.assign(current.drawData.rspLookAtVector.size(), LookAtInterpolation());
        record.valid = false;
        if (k >= previous.workloadIndices.size()) continue;
        const uint32_t b = previous.workloadIndices[k];
        const Workload& prior = workloads[b];
        record.previousWorkload = b;
        record.valid = true;
        record.matchedPreviousModels.assign(prior.drawData.worldTransforms.size(), false);
        record.matchedPreviousTiles.assign(prior.rdpTiles.size(), false);
        record.matchedPreviousLookAts.assign(prior.drawData.rspLookAtVector.size(), false);

        std::vector<const MatrixGroupSettings*> currentSettings(models);
        for (uint32_t t = 0; t < models; t++) currentSettings[t] = modelSettings(current, t);
        std::vector<const MatrixGroupSettings*> priorSettings(prior.drawData.worldTransforms.size());
        for (uint32_t t = 0; t < priorSettings.size(); t++) priorSettings[t] = modelSettings(prior, t);
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        std::vector<uint32_t> resets;
        matchTransformsById(currentSettings, priorSettings, pairs, resets);

        const WorkloadTransforms* previousRecord =
            previous.hasData && b < previous.workloads.size() && previous.workloads[b].valid ? &previous.workloads[b]
                                                                                             : nullptr;
        bool verts = false;
        bool texcoords = false;
        for (const auto& [a, i] : pairs) {
            decideTransformPair(current, prior, record, previousRecord, a, i, verts, texcoords);
        }
        for (uint32_t a : resets) record.modelDecisions[a].reset();
        if (verts) result.velocitiesChanged.push_back(d);
        if (texcoords) result.texcoordVelocitiesChanged.push_back(d);
    }

    matchGroups(frame, workloads, previous, frame.perspectiveGroups, previous.perspectiveGroups, result);
    matchGroups(frame, workloads, previous, frame.orthographicGroups, previous.orthographicGroups, result);
    frame.hasData = true;
}

bool TransformMatcher::submitDeltaUploads(Workload* workloads, const FrameMatchResult& result, RenderWorker* worker,
                                          BufferUploader* uploader) {
    std::vector<BufferUpload> uploads;
    auto add = [&](Workload& w, const std::vector<float>& list, DrawBuffer buffer) {
        BufferUpload upload;
        upload.data = list.data();
        upload.begin = 0;
        upload.end = list.size();
        upload.stride = sizeof(float);
        upload.bufferFlags = prism::RenderBufferFlag::STORAGE;
        upload.bufferPair = &w.drawBuffers[buffer];
        uploads.push_back(upload);
    };
    for (uint32_t index : result.velocitiesChanged) {
        add(workloads[index], workloads[index].drawData.velocities, DrawBufferVelocities);
    }
    for (uint32_t index : result.texcoordVelocitiesChanged) {
        add(workloads[index], workloads[index].drawData.texcoordVelocities, DrawBufferTexcoordVelocities);
    }
    if (uploads.empty()) return false;
    uploader->submit(worker, uploads);
    return true;
}

namespace {

DrawMatrix inverseTranspose(const DrawMatrix& m) {
    const float4x4 inverse = inverseMatrix(toFloat4x4(m));
    DrawMatrix r;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) r.m[i][j] = inverse.m[j][i];
    }
    return r;
}

}  // namespace

void interpolateWorldTransforms(const Workload* workloads, uint32_t index, const TransformFrame& frame,
                                float previousWeight, float currentWeight, WorldTransformLists& out) {
    const std::vector<DrawMatrix>& world = workloads[index].drawData.worldTransforms;
    out.previous.clear();
    out.current.clear();
    out.inverseTransposes.clear();
    const WorkloadTransforms* record =
        index < frame.workloads.size() && frame.workloads[index].valid ? &frame.workloads[index] : nullptr;
    if (record == nullptr) {
        for (const DrawMatrix& m : world) out.inverseTransposes.push_back(inverseTranspose(m));
        return;
    }
    const std::vector<DrawMatrix>& prior = workloads[record->previousWorkload].drawData.worldTransforms;
    for (size_t t = 0; t < world.size(); t++) {
        const DrawMatrix& m = world[t];
        const TransformDecision* decision = t < record->modelDecisions.size() ? &record->modelDecisions[t] : nullptr;
        if (decision != nullptr && decision->matched != 0 && decision->matchedIndex < prior.size()) {
            const DrawMatrix& from = prior[decision->matchedIndex];
            DrawMatrix atPrevious;
            DrawMatrix atCurrent;
            decision->interpolate(atPrevious, previousWeight, from, m, true);
            decision->interpolate(atCurrent, currentWeight, from, m, true);
            out.previous.push_back(atPrevious);
            out.current.push_back(atCurrent);
        } else {
            out.previous.push_back(m);
            out.current.push_back(m);
        }
        out.inverseTransposes.push_back(inverseTranspose(out.current.back()));
    }
}

namespace {

// How much a projection's x column is narrowed for the target's aspect.
float aspectFactor(const Workload& w, const FramebufferPair& pair, const Projection& projection, float aspectScale) {
    const uint32_t t = projection.transformIndex;
    const DrawData& d = w.drawData;
    switch (transform_matcher_detail::viewSettings(w, t)->aspect) {
        case 1: return 1.0f;
        case 2: return 1.0f / aspectScale;
        default: break;
    }
    if (t >= d.rspViewportVector.size() || 4 * t + 3 >= d.clipRatios.size()) return 1.0f;
    const FixedRect r = projection.rect.intersection(viewportRectangle(d.rspViewportVector[t], &d.clipRatios[4 * t]));
    const uint16_t origin = t < d.viewportOrigins.size() ? d.viewportOrigins[t] : 2048;
    const FixedRect& scissor = pair.scissorArea;
    const bool wide = r.width(true, true) > r.height(true, true);
    if (!r.isEmpty() && origin == 2048 && r.ulx <= scissor.ulx && r.lrx >= scissor.lrx && wide) {
        return 1.0f / aspectScale;
    }
    return 1.0f;
}

void scaleFirstColumn(DrawMatrix& m, float a) {
    for (int i = 0; i < 4; i++) m.m[i][0] *= a;
}

DrawMatrix blendElements(const DrawMatrix& p, const DrawMatrix& c, float w) {
    DrawMatrix r;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) r.m[i][j] = p.m[i][j] + (c.m[i][j] - p.m[i][j]) * w;
    }
    return r;
}

DrawMatrix product(const DrawMatrix& a, const DrawMatrix& b) { return toDrawMatrix(toFloat4x4(a) * toFloat4x4(b)); }

void interpolateGroups(const Workload* workloads, uint32_t index, const TransformFrame& frame,
                       const TransformFrame* previous, const std::vector<ProjectionGroup>& groups, float previousWeight,
                       float currentWeight, float aspectScale, ViewTransformLists& out) {
    const Workload& w = workloads[index];
    const DrawData& d = w.drawData;
    const WorkloadTransforms* record =
        previous != nullptr && index < frame.workloads.size() && frame.workloads[index].valid ? &frame.workloads[index]
                                                                                              : nullptr;
    for (const ProjectionGroup& group : groups) {
        for (const ProjectionGroupEntry& entry : group) {
            if (entry.workloadIndex != index || entry.pairIndex >= w.fbPairs.size()) continue;
            const FramebufferPair& pair = w.fbPairs[entry.pairIndex];
            if (entry.projectionIndex >= pair.projections.size()) continue;
            const Projection& projection = pair.projections[entry.projectionIndex];
            const uint32_t t = projection.transformIndex;
            if (projection.rect.isNull() || t >= d.viewTransforms.size() || t >= d.projTransforms.size() ||
                t >= d.viewProjTransforms.size()) {
                continue;
            }

            const TransformDecision* decision = nullptr;
            const DrawData* prior = nullptr;
            if (record != nullptr && t < record->viewDecisions.size() && record->viewDecisions[t].matched != 0) {
                const DrawData& pd = workloads[record->previousWorkload].drawData;
                const uint32_t m = record->viewDecisions[t].matchedIndex;
                if (m < pd.viewTransforms.size() && m < pd.projTransforms.size()) {
                    decision = &record->viewDecisions[t];
                    prior = &pd;
                }
            }
            const float a = aspectFactor(w, pair, projection, aspectScale);
            DrawMatrix view = d.viewTransforms[t];
            DrawMatrix proj = d.projTransforms[t];
            scaleFirstColumn(proj, a);
            DrawMatrix previousView = view;
            DrawMatrix previousProj = proj;
            if (decision != nullptr) {
                const DrawMatrix& fromView = prior->viewTransforms[decision->matchedIndex];
                DrawMatrix fromProj = prior->projTransforms[decision->matchedIndex];
                scaleFirstColumn(fromProj, a);
                decision->interpolate(view, currentWeight, fromView, d.viewTransforms[t], true);
                decision->interpolate(previousView, previousWeight, fromView, d.viewTransforms[t], true);
                if (decision->translation || decision->rotation) {
                    previousProj = blendElements(fromProj, proj, previousWeight);
                    proj = blendElements(fromProj, proj, currentWeight);
                }
            }
            out.views[t] = view;
            out.projections[t] = proj;
            out.viewProjections[t] = product(view, proj);
            out.previousViews[t] = previousView;
            out.previousProjections[t] = previousProj;
            out.previousViewProjections[t] = product(previousView, previousProj);
        }
    }
}

}  // namespace

void interpolateViewTransforms(const Workload* workloads, uint32_t index, const TransformFrame& frame,
                               const TransformFrame* previous, float previousWeight, float currentWeight,
                               float aspectScale, ViewTransformLists& out) {
    const DrawData& d = workloads[index].drawData;
    out.views = out.previousViews = d.viewTransforms;
    out.projections = out.previousProjections = d.projTransforms;
    out.viewProjections = out.previousViewProjections = d.viewProjTransforms;
    interpolateGroups(workloads, index, frame, previous, frame.perspectiveGroups, previousWeight, currentWeight,
                      aspectScale, out);
    interpolateGroups(workloads, index, frame, previous, frame.orthographicGroups, previousWeight, currentWeight,
                      aspectScale, out);
}

bool interpolateTiles(const Workload* workloads, uint32_t index, const TransformFrame& frame, float weight,
                      std::vector<RDPTile>& out) {
    if (index >= frame.workloads.size() || !frame.workloads[index].valid) return false;
    const WorkloadTransforms& record = frame.workloads[index];
    out = workloads[index].rdpTiles;
    for (size_t i = 0; i < out.size() && i < record.tiles.size(); i++) {
        if (!record.tiles[i].set) continue;
        const std::array<float, 4>& d = record.tiles[i].deltas;
        RDPTile& t = out[i];
        float* coords[4] = {&t.uls, &t.ult, &t.lrs, &t.lrt};
        for (int k = 0; k < 4; k++) *coords[k] = d[k] + (*coords[k] - d[k]) * weight;
    }
    return true;
}

bool interpolateLookAts(const Workload* workloads, uint32_t index, const TransformFrame& frame, float weight,
                        std::vector<RSPLookAt>& out) {
    if (index >= frame.workloads.size() || !frame.workloads[index].valid) return false;
    const WorkloadTransforms& record = frame.workloads[index];
    out = workloads[index].drawData.rspLookAtVector;
    for (size_t i = 0; i < out.size() && i < record.lookAts.size(); i++) {
        const LookAtInterpolation& entry = record.lookAts[i];
        if (!entry.set) continue;
        for (int k = 0; k < 3; k++) {
            out[i].x[k] -= (1.0f - weight) * entry.deltaX[k];
            out[i].y[k] -= (1.0f - weight) * entry.deltaY[k];
        }
    }
    return true;
}

}  // namespace Lumo
