// The debugger's state, the top of the "Debugger" tab (pause, view controls,
// statistics, highlight colours, free camera) and the state's side of the
// inspector frame.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lumo/inspector/inspector.h"

#include "lumo/app/frame_ring.h"
#include "lumo/inspector/frame_tree.h"
#include "lumo/inspector/texture_panel.h"
#include "lumo/interpret/state.h"
#include "lumo/render/color_conversion.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/texture_cache.h"

namespace Lumo {

namespace inspector_window_detail {

uint32_t pack(float r, float g, float b) { return packFloat4ToRGBA8({r, g, b, 0.5f}); }

// Packed once.
struct HighlightColors {
    uint32_t hover = pack(1.0f, 0.0f, 1.0f);
    uint32_t nativeAll = pack(0.25f, 0.75f, 0.25f);
    uint32_t nativeSome = pack(0.25f, 0.25f, 0.75f);
    uint32_t nativeNone = pack(0.75f, 0.25f, 0.25f);
    uint32_t noTiles = pack(0.25f, 0.25f, 0.25f);
    uint32_t groupZero = pack(0.25f, 0.25f, 0.25f);
};

const HighlightColors& colors() {
    static const HighlightColors c;
    return c;
}

// The transform group of a call: its model matrix's, else its projection's.
uint32_t groupIdOf(const Workload& w, const Projection& projection, const DrawCall& call, uint32_t& transformIndex) {
    const DrawData& d = w.drawData;
    uint32_t group = 0xFFFFFFFF;
    if (call.minWorldIndex != 0xFFFF && call.minWorldIndex < d.worldTransformGroupIndices.size()) {
        transformIndex = call.minWorldIndex;
        group = d.worldTransformGroupIndices[call.minWorldIndex];
    } else {
        transformIndex = projection.transformIndex;
        if (projection.transformIndex < d.projectionGroupIndices.size()) {
            group = d.projectionGroupIndices[projection.transformIndex];
        }
    }
    return group < d.transformGroups.size() ? d.transformGroups[group].id : 0;
}

}  // namespace inspector_window_detail

float nextDebugRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state & 0xFFFFFF) / 16777216.0f;
}

uint32_t hoverHighlightColor() { return inspector_window_detail::colors().hover; }

uint32_t nativeSamplerHighlightColor(uint32_t tileCount, uint32_t nativeCount) {
    const auto& c = inspector_window_detail::colors();
    if (tileCount == 0) return c.noTiles;
    if (nativeCount == tileCount) return c.nativeAll;
    return nativeCount > 0 ? c.nativeSome : c.nativeNone;
}

uint32_t transformGroupHighlightColor(uint32_t groupId, uint32_t transformIndex) {
    using inspector_window_detail::pack;
    if (groupId == 0) return inspector_window_detail::colors().groupZero;
    uint32_t seed = groupId == 0xFFFFFFFF ? transformIndex : groupId;
    const float r1 = nextDebugRandom(seed);
    const float r2 = nextDebugRandom(seed);
    if (groupId == 0xFFFFFFFF) return pack(0.0f, 0.25f * r2, 0.25f + 0.75f * r1);
    return pack(0.25f + 0.75f * r2, 0.25f * r1, 0.0f);
}

DrawCall* findDrawCall(Workload& workload, const CallIndices& c) {
    if (c.pair >= workload.fbPairCount || c.pair >= workload.fbPairs.size()) return nullptr;
    FramebufferPair& pair = workload.fbPairs[c.pair];
    if (c.projection >= pair.projectionCount || c.projection >= pair.projections.size()) return nullptr;
    Projection& projection = pair.projections[c.projection];
    if (c.call >= projection.drawCalls.size()) return nullptr;
    return &projection.drawCalls[c.call];
}

void highlightCalls(Workload& workload, uint32_t pair, uint32_t projection, uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        if (DrawCall* call = findDrawCall(workload, {pair, projection, first + i})) {
            call->highlightColor = hoverHighlightColor();
        }
    }
}

void highlightProjection(Workload& workload, uint32_t pair, uint32_t projection) {
    if (pair >= workload.fbPairCount || projection >= workload.fbPairs[pair].projectionCount) return;
    const auto count = static_cast<uint32_t>(workload.fbPairs[pair].projections[projection].drawCalls.size());
    highlightCalls(workload, pair, projection, 0, count);
}

void highlightPair(Workload& workload, uint32_t pair) {
    if (pair >= workload.fbPairCount) return;
    for (uint32_t j = 0; j < workload.fbPairs[pair].projectionCount; j++) highlightProjection(workload, pair, j);
}

uint32_t callTileCount(const Workload& workload, const DrawCall& call) {
    const size_t size = workload.drawCallTiles.size();
    if (call.tileIndex >= size) return 0;
    return static_cast<uint32_t>(std::min<size_t>(call.tileCount, size - call.tileIndex));
}

DebuggerState::DebuggerState() = default;

FrameStatistics DebuggerState::colorPass(Workload& w) {
    using namespace inspector_window_detail;
    FrameStatistics stats;
    stats.framebufferPairs = w.fbPairCount;
    for (uint32_t p = 0; p < w.fbPairCount && p < w.fbPairs.size(); p++) {
        FramebufferPair& pair = w.fbPairs[p];
        if (static_cast<int32_t>(p) == view.viewFramebuffer) {
            view.viewFramebufferAddress = view.viewDepth ? pair.depthAddress : pair.colorAddress;
        }
        if (pair.samplesFramebuffer || p + 1 == w.fbPairCount) stats.rdramSynchronizations++;
        for (uint32_t j = 0; j < pair.projectionCount && j < pair.projections.size(); j++) {
            Projection& projection = pair.projections[j];
            stats.drawCalls += static_cast<uint32_t>(projection.drawCalls.size());
            for (uint32_t c = 0; c < projection.drawCalls.size(); c++) {
                DrawCall& call = projection.drawCalls[c];
                stats.triangles += call.triangleCount;
                if (hovering && hovered == CallIndices{p, j, c}) continue;
                if (viewNativeSamplers) {
                    const uint32_t tiles = callTileCount(w, call);
                    uint32_t native = 0;
                    for (uint32_t t = 0; t < tiles; t++) {
                        const uint32_t index = call.tileIndex + t;
                        if (index < w.rdpTiles.size() && w.rdpTiles[index].nativeSampler != 0) native++;
                    }
                    call.highlightColor = nativeSamplerHighlightColor(tiles, native);
                } else if (viewTransformGroups && projection.is3D()) {
                    uint32_t transformIndex = 0;
                    const uint32_t id = groupIdOf(w, projection, call, transformIndex);
                    call.highlightColor = transformGroupHighlightColor(id, transformIndex);
                } else {
                    call.highlightColor = 0;
                }
            }
        }
    }
    return stats;
}

void DebuggerState::stamp(Workload& workload) const {
    workload.debugView = view;
    workload.pausedWeight = interpolationWeight;
    workload.camera = camera;
}

void DebuggerState::drawDebuggerTab(const VI& vi, Workload& workload, FramebufferManager& framebufferManager,
                                    TextureCache* textureCache, DrawCallKey& drawCallKey, bool& createMod) {
    DebuggerTabContext context;
    context.vi = &vi;
    context.workload = &workload;
    context.framebufferManager = &framebufferManager;
    context.textureCache = textureCache;
    context.drawCallKey = &drawCallKey;
    context.createMod = &createMod;
    drawDebuggerTab(context);
}

void DebuggerState::drawDebuggerTab(const DebuggerTabContext& context) {
    Workload& w = *context.workload;
    if (context.createMod != nullptr) *context.createMod = false;
    finishDumps();
    ImGui::BeginChild("##debugger");

    if (ImGui::Button(paused ? "Resume (F4)" : "Pause (F4)") || ImGui::IsKeyPressed(SDL_SCANCODE_F4, true)) {
        paused = !paused;
    }
    const int32_t lastPair = static_cast<int32_t>(w.fbPairCount) - 1;
    ImGui::SliderInt("View Framebuffer", &view.viewFramebuffer, -1, lastPair, "%d");
    view.viewFramebuffer = std::min(view.viewFramebuffer, lastPair);
    ImGui::SameLine();
    ImGui::BeginDisabled(view.viewFramebuffer < 0);
    ImGui::Checkbox("View Depth Buffer", &view.viewDepth);
    ImGui::EndDisabled();
    const auto callCount = static_cast<int32_t>(w.drawCallCount);
    ImGui::SliderInt("View Draw Call", &view.viewDrawCall, -1, callCount, "%d");
    view.viewDrawCall = std::min(view.viewDrawCall, callCount);
    ImGui::SliderFloat("Interpolation Weight", &interpolationWeight, 0.0f, 1.0f, "%.3f");
    ImGui::Checkbox("View Transform Groups", &viewTransformGroups);
    ImGui::Checkbox("View Native Samplers", &viewNativeSamplers);
    ImGui::NewLine();

    const FrameStatistics stats = colorPass(w);
    ImGui::Text("Frame stats");
    ImGui::Text("Draw calls: %u", stats.drawCalls);
    ImGui::Text("Triangles: %u", stats.triangles);
    ImGui::Text("Framebuffer Pairs: %u", stats.framebufferPairs);
    ImGui::Text("RDRAM Synchronizations: %u", stats.rdramSynchronizations);
    ImGui::NewLine();

    if (ImGui::Checkbox("Free Camera Enabled", &camera.enabled) && camera.enabled) {
        for (uint32_t p = 0; p < w.fbPairCount && p < w.fbPairs.size(); p++) {
            const FramebufferPair& pair = w.fbPairs[p];
            for (uint32_t j = 0; j < pair.projectionCount && j < pair.projections.size(); j++) {
                if (pair.projections[j].type == projectionPerspective) {
                    enableFreeCamera(w, p, j);
                    break;
                }
            }
        }
    }

    TextureReplacementPanel panel(context.replacementPacks, filePicker);
    DebuggerTabContext pass = context;
    pass.panel = &panel;
    drawFrameTree(*this, *context.vi, w, panel, [&](const CallIndices& c) { drawCallBody(pass, c); });

    ImGui::EndChild();
    selectionPending = false;
    filePicker.draw();
}

InspectorSession::InspectorSession(std::recursive_mutex* hostMutex, std::unique_ptr<InspectorHost>* host,
                                   bool* justCreated)
    : drawCallKey(makeDrawCallKey()), hostMutex(hostMutex), host(host), justCreated(justCreated) {}

void fitVIOutputRect(uint32_t outputWidth, uint32_t outputHeight, float windowWidth, float windowHeight,
                     float (&rect)[4]) {
    const float d[2] = {static_cast<float>(outputWidth), static_cast<float>(outputHeight)};
    const float f = d[0] / d[1] < windowWidth / windowHeight ? windowHeight / d[1] : windowWidth / d[0];
    rect[2] = d[0] * f;
    rect[3] = d[1] * f;
    rect[0] = (windowWidth - rect[2]) / 2.0f;
    rect[1] = (windowHeight - rect[3]) / 2.0f;
}

bool InspectorSession::windowToVIOutput(const VI& vi, float windowWidth, float windowHeight, float x, float y,
                                        float& outX, float& outY) {
    const VIOutputSize size = vi.outputSize();
    if (size.width == 0 || size.height == 0 || windowWidth <= 0.0f || windowHeight <= 0.0f) return false;
    float rect[4];
    fitVIOutputRect(size.width, size.height, windowWidth, windowHeight, rect);
    if (rect[2] <= 0.0f || rect[3] <= 0.0f) return false;
    outX = (x - rect[0]) / rect[2] * static_cast<float>(size.width);
    outY = (y - rect[1]) / rect[3] * static_cast<float>(size.height);
    return outX >= 0.0f && outY >= 0.0f && outX <= static_cast<float>(size.width) &&
           outY <= static_cast<float>(size.height);
}

void InspectorSession::drawGameEditor(State& state) {
    if (hostMutex == nullptr || host == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(*hostMutex);
    InspectorHost* h = host->get();
    if (h == nullptr) return;
    h->newFrame();
    if (justCreated != nullptr && *justCreated) {
        debugger.camera.enabled = false;
        *justCreated = false;
    }
    Workload* workload = &state.currentWorkload();
    if (state.references.workloadQueue != nullptr && state.inspectedWorkload < FrameRing<Workload>::ringSize) {
        workload = &state.references.workloadQueue->slots[state.inspectedWorkload];
    }
    const ImGuiIO& io = ImGui::GetIO();
    if (debugger.camera.enabled) {
        FreeCameraInput input;
        input.middleButton = ImGui::IsMouseDown(ImGuiMouseButton_Middle);
        input.leftCtrl = ImGui::IsKeyDown(SDL_SCANCODE_LCTRL);
        input.leftAlt = ImGui::IsKeyDown(SDL_SCANCODE_LALT);
        input.mouseCaptured = io.WantCaptureMouse;
        const float mouse[2] = {io.MousePos.x, io.MousePos.y};
        const float display[2] = {std::max(io.DisplaySize.x, 1.0f), std::max(io.DisplaySize.y, 1.0f)};
        updateFreeCamera(lastMouse, debugger.camera, mouse, display, input);
    }
    const VI& vi = state.viState.registers.registers;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Right) && !io.WantCaptureMouse) {
        float x = 0.0f;
        float y = 0.0f;
        if (windowToVIOutput(vi, io.DisplaySize.x, io.DisplaySize.y, io.MousePos.x, io.MousePos.y, x, y)) {
            debugger.pickDrawCalls(*workload, x, y);
        }
    }
    const bool selectDebugger = debugger.drawCallPopup(*workload);
    bool createMod = false;
    DebuggerTabContext context;
    context.vi = &vi;
    context.workload = workload;
    context.framebufferManager = &state.framebufferManager;
    context.textureCache = state.references.textureCache;
    context.shaderLibrary = state.references.shaderLibrary;
    context.drawCallKey = drawCallKey.get();
    context.replacementPacks = state.references.replacementPacks;
    context.createMod = &createMod;
    state.renderGameEditor([&] { debugger.drawDebuggerTab(context); }, selectDebugger);
    if (createMod && onCreateDrawCallMod) onCreateDrawCallMod(*drawCallKey);
    h->endFrame();
}

}  // namespace Lumo
