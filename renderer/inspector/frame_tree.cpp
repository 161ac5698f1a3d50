// The frame tree of the "Debugger" tab.
#include "lumo/inspector/frame_tree.h"

#include <imgui.h>

#include "lumo/inspector/texture_panel.h"
#include "lumo/interpret/vi.h"
#include "lumo/render/state_helpers.h"
#include "lumo/render/viewport_rect.h"
#include "lumo/render/workload.h"

namespace Lumo {

namespace {

uint32_t bits(uint32_t word, uint32_t shift, uint32_t mask) { return (word >> shift) & mask; }

void addBurst(TextLines& lines, uint32_t burst) {
    lines.push_back({stringPrintf("H Sync Width: %u", bits(burst, 0, 0xFF)), 1});
    lines.push_back({stringPrintf("Color Width: %u", bits(burst, 8, 0xFF)), 1});
    lines.push_back({stringPrintf("V Sync Width: %u", bits(burst, 16, 0xF)), 1});
    lines.push_back({stringPrintf("Color Start: %u", bits(burst, 20, 0x3FF)), 1});
}

void addNamed(TextLines& lines, const char* label, const std::string& name, uint32_t indent = 0) {
    lines.push_back({label, indent});
    lines.push_back({name, indent, true});
}

void addRect(TextLines& lines, const char* format, const FixedRect& rect) {
    lines.push_back({stringPrintf(format, rect.ulx, rect.uly, rect.lrx, rect.lry)});
}

template <typename T>
const T* at(const std::vector<T>& list, size_t index) {
    return index < list.size() ? &list[index] : nullptr;
}

}  // namespace

TextLines viLines(const VI& vi) {
    static const char* const types[] = {"BLANK", "RESERVED", "16_BIT", "TYPE_32_BIT"};
    static const char* const antiAliasing[] = {"RESAMP_ALWAYS_FETCH", "RESAMP_FETCH_IF_NEEDED", "RESAMP_ONLY",
                                               "Unknown"};
    const uint32_t s = vi.status;
    TextLines lines{{"Status:"}};
    addNamed(lines, "Type:", types[bits(s, 0, 3)], 1);
    lines.push_back({stringPrintf("Gamma Dither Enable: %u", bits(s, 2, 1)), 1});
    lines.push_back({stringPrintf("Gamma Correction Enable: %u", bits(s, 3, 1)), 1});
    lines.push_back({stringPrintf("Divot Enable: %u", bits(s, 4, 1)), 1});
    lines.push_back({stringPrintf("V Bus Clock Enable: %u", bits(s, 5, 1)), 1});
    lines.push_back({stringPrintf("Serrate: %u", bits(s, 6, 1)), 1});
    lines.push_back({stringPrintf("Test Mode: %u", bits(s, 7, 1)), 1});
    addNamed(lines, "Anti-Aliasing Mode:", antiAliasing[bits(s, 8, 3)], 1);
    lines.push_back({stringPrintf("Reserved: %u", bits(s, 10, 1)), 1});
    lines.push_back({stringPrintf("Diagnostics: %u", bits(s, 11, 1)), 1});
    lines.push_back({stringPrintf("Pixel Advance: %u", bits(s, 12, 0xF)), 1});
    lines.push_back({stringPrintf("Dither Filter: %u", bits(s, 16, 1)), 1});

    lines.push_back({stringPrintf("Origin: %u / 0x%X", vi.origin, vi.origin)});
    lines.push_back({stringPrintf("Width: %u", vi.width)});
    lines.push_back({stringPrintf("Intr: %u", vi.intr)});
    lines.push_back({stringPrintf("V Current Line: %u", vi.current)});
    lines.push_back({"Burst:"});
    addBurst(lines, vi.burst);
    lines.push_back({stringPrintf("V Sync: %u", vi.vSync)});
    lines.push_back({"H Sync:"});
    lines.push_back({stringPrintf("H Sync: %u", bits(vi.hSync, 0, 0xFFF)), 1});
    lines.push_back({stringPrintf("Leap: %u", bits(vi.hSync, 16, 0x1F)), 1});
    lines.push_back({"Leap:"});
    lines.push_back({stringPrintf("Leap A: %u", bits(vi.leap, 16, 0xFFF)), 1});
    lines.push_back({stringPrintf("Leap B: %u", bits(vi.leap, 0, 0xFFF)), 1});
    lines.push_back({"H Region:"});
    lines.push_back({stringPrintf("H Start: %u", bits(vi.hStart, 16, 0x3FF)), 1});
    lines.push_back({stringPrintf("H End: %u", bits(vi.hStart, 0, 0x3FF)), 1});
    lines.push_back({"V Region:"});
    lines.push_back({stringPrintf("V Start: %u", bits(vi.vStart, 16, 0x3FF)), 1});
    lines.push_back({stringPrintf("V End: %u", bits(vi.vStart, 0, 0x3FF)), 1});
    lines.push_back({"V Burst:"});
    addBurst(lines, vi.vBurst);
    // A scale field of zero gives an infinite scale, shown as such.
    lines.push_back({"X Transform:"});
    lines.push_back({stringPrintf("X Scale: %f", 1024.0f / float(bits(vi.xScale, 0, 0xFFF))), 1});
    lines.push_back({stringPrintf("X Offset: %f", float(bits(vi.xScale, 16, 0xFFF)) / 1024.0f), 1});
    lines.push_back({"Y Transform:"});
    lines.push_back({stringPrintf("Y Scale: %f", 1024.0f / float(bits(vi.yScale, 0, 0xFFF))), 1});
    lines.push_back({stringPrintf("Y Offset: %f", float(bits(vi.yScale, 16, 0xFFF)) / 1024.0f), 1});
    return lines;
}

const char* flushReasonText(uint32_t reason) {
    switch (reason) {
        case 1: return "The next framebuffer pair samples from this color image.";
        case 2: return "The next framebuffer pair samples from this depth image.";
        case 3: return "The color image was changed.";
        case 4: return "The depth image was changed.";
        case 5: return "All display lists were processed.";
        default: return "No valid reason provided.";
    }
}

TextLines framebufferOperationLines(const FramebufferOperation& op) {
    using ull = unsigned long long;
    TextLines lines;
    switch (op.type) {
        case FramebufferOperation::typeWriteChanges:
            lines.push_back({"WriteChanges"});
            lines.push_back({stringPrintf("Address: 0x%08X", op.address)});
            lines.push_back({stringPrintf("Tile ID: %llu", ull(op.id))});
            break;
        case FramebufferOperation::typeTileCopy:
            lines.push_back({"CreateTileCopy"});
            lines.push_back({stringPrintf("Address (Operation): 0x%08X", op.address)});
            lines.push_back({stringPrintf("Tile ID: %llu", ull(op.id))});
            lines.push_back({stringPrintf("Address (Tile): 0x%08X", op.tile.address)});
            lines.push_back({stringPrintf("Left: %u", uint32_t(op.tile.left))});
            lines.push_back({stringPrintf("Top: %u", uint32_t(op.tile.top))});
            lines.push_back({stringPrintf("Right: %u", uint32_t(op.tile.right))});
            lines.push_back({stringPrintf("Bottom: %u", uint32_t(op.tile.bottom))});
            addNamed(lines, "Pixel Size:", imageSizeName(op.tile.siz));
            addNamed(lines, "Pixel Format:", imageFormatName(op.tile.format));
            break;
        case FramebufferOperation::typeReinterpret:
            lines.push_back({"ReinterpretTile"});
            lines.push_back({stringPrintf("Source Tile ID: %llu", ull(op.sourceId))});
            addNamed(lines, "Source Pixel Size:", imageSizeName(op.sourceSiz));
            addNamed(lines, "Source Pixel Format:", imageFormatName(op.sourceFmt));
            lines.push_back({stringPrintf("Destination Tile ID: %llu", ull(op.destinationId))});
            addNamed(lines, "Destination Pixel Size:", imageSizeName(op.destinationSiz));
            addNamed(lines, "Destination Pixel Format:", imageFormatName(op.destinationFmt));
            lines.push_back({stringPrintf("UL Scale S: %d", op.ulScaleS)});
            lines.push_back({stringPrintf("UL Scale T: %d", op.ulScaleT)});
            lines.push_back({stringPrintf("Texel Shift: %u %u", op.texelShift[0], op.texelShift[1])});
            lines.push_back({stringPrintf("Texel Mask: 0x%X 0x%X", op.texelMask[0], op.texelMask[1])});
            lines.push_back({stringPrintf("TLUT Hash: 0x%016llx", ull(op.tlutHash))});
            break;
        default: lines.push_back({"Unknown"}); break;
    }
    return lines;
}

TextLines framebufferPairLines(const FramebufferPair& pair) {
    TextLines lines;
    lines.push_back({stringPrintf("Display List Address: 0x%08X", uint32_t(pair.displayListAddress))});
    lines.push_back(
        {stringPrintf("Display List Counter: %llu", static_cast<unsigned long long>(pair.displayListCount))});
    addNamed(lines, "Flush Reason:", flushReasonText(pair.endReason));
    lines.push_back({""});
    lines.push_back({"Color:"});
    lines.push_back({stringPrintf("Address: %u / 0x%X", pair.colorAddress, pair.colorAddress), 1});
    addNamed(lines, "Color format:", imageFormatName(pair.colorFmt), 1);
    addNamed(lines, "Pixel size:", imageSizeName(pair.colorSiz), 1);
    lines.push_back({stringPrintf("Width: %u", uint32_t(pair.colorWidth)), 1});
    lines.push_back({"Depth:"});
    lines.push_back({stringPrintf("Address: %u / 0x%X", pair.depthAddress, pair.depthAddress), 1});
    lines.push_back({stringPrintf("Read: %d", pair.depthTest ? 1 : 0), 1});
    lines.push_back({stringPrintf("Write: %d", pair.depthWrite ? 1 : 0), 1});
    addRect(lines, "Draw Color Area: %d %d %d %d", pair.drawnArea);
    addRect(lines, "Draw Depth Area: %d %d %d %d", pair.depthDrawnArea);
    lines.push_back({""});
    return lines;
}

TextLines projectionLines(const Workload& workload, const Projection& projection) {
    TextLines lines;
    addRect(lines, "Scissor: %d %d %d %d", projection.scissor);
    lines.push_back({""});
    if (!projection.is3D()) return lines;
    const DrawData& d = workload.drawData;
    const uint32_t t = projection.transformIndex;
    lines.push_back({""});
    if (const RSPViewport* viewport = at(d.rspViewportVector, t)) {
        lines.push_back(
            {stringPrintf("Viewport Scale: %f %f %f", viewport->scale[0], viewport->scale[1], viewport->scale[2])});
        lines.push_back({stringPrintf("Viewport Translate: %f %f %f", viewport->translate[0], viewport->translate[1],
                                      viewport->translate[2])});
        if (size_t(t) * 4 + 4 <= d.clipRatios.size()) {
            const int16_t* clip = &d.clipRatios[size_t(t) * 4];
            lines.push_back({stringPrintf("Viewport Clip Ratios: %d %d %d %d", clip[0], clip[1], clip[2], clip[3])});
            addRect(lines, "Viewport Rect: %d %d %d %d", viewportRectangle(*viewport, clip));
        }
    }
    lines.push_back({""});
    if (const uint32_t* group = at(d.projectionGroupIndices, t)) {
        if (const TransformGroup* record = at(d.transformGroups, *group)) {
            lines.push_back({"Matrix group:"});
            lines.push_back({transformGroupText(*record), 1});
        }
    }
    const auto addMatrix = [&](const char* label, const std::vector<DrawMatrix>& list) {
        if (const DrawMatrix* matrix = at(list, t)) {
            const TextLines rows = matrixLines(label, *matrix);
            lines.insert(lines.end(), rows.begin(), rows.end());
        }
    };
    addMatrix("View (estimate):", d.viewTransforms);
    lines.push_back({""});
    addMatrix("Projection (estimate):", d.projTransforms);
    lines.push_back({""});
    addMatrix("Merged projection (RSP):", d.viewProjTransforms);
    lines.push_back({""});
    lines.push_back({""});
    return lines;
}

bool selectWarning(DebuggerState& debugger, const Workload& workload, uint32_t index) {
    if (index >= workload.messages.size()) return false;
    const WorkloadMessage& message = workload.messages[index];
    const uint32_t target = message.indices[0];
    if (message.kind == 2) {
        debugger.selected = {message.indices[0], message.indices[1], message.indices[2]};
        debugger.selectedLoadOperation = -1;
        debugger.selectedTextureTile = -1;
        debugger.selectionPending = true;
        return true;
    }
    if (message.kind != 0 && message.kind != 1) return false;
    bool found = false;
    CallIndices last;
    const uint32_t pairCount = std::min<uint32_t>(workload.fbPairCount, uint32_t(workload.fbPairs.size()));
    for (uint32_t p = 0; p < pairCount; p++) {
        const FramebufferPair& pair = workload.fbPairs[p];
        const uint32_t projectionCount = std::min<uint32_t>(pair.projectionCount, uint32_t(pair.projections.size()));
        for (uint32_t j = 0; j < projectionCount; j++) {
            const std::vector<DrawCall>& calls = pair.projections[j].drawCalls;
            for (uint32_t c = 0; c < calls.size(); c++) {
                const uint64_t first = message.kind == 0 ? calls[c].loadIndex : calls[c].tileIndex;
                const uint64_t count = message.kind == 0 ? calls[c].loadCount : calls[c].tileCount;
                if (target >= first && target < first + count) {
                    last = {p, j, c};
                    found = true;
                }
            }
        }
    }
    if (!found) return false;
    debugger.selected = last;
    if (message.kind == 0) {
        debugger.selectedLoadOperation = int32_t(target);
    } else {
        debugger.selectedTextureTile = int32_t(target);
    }
    debugger.selectionPending = true;
    return true;
}

namespace {

void drawListSections(Workload& workload) {
    const DrawData& d = workload.drawData;
    if (!d.rspFogVector.empty() && ImGui::CollapsingHeader("Fog")) {
        ImGui::Indent();
        for (size_t i = 0; i < d.rspFogVector.size(); i++) {
            ImGui::Text("Fog #%zu: Mul %f Offset %f", i, d.rspFogVector[i].mul, d.rspFogVector[i].offset);
        }
        ImGui::Unindent();
    }
    if (!d.rspLightVector.empty() && ImGui::CollapsingHeader("Lights")) {
        ImGui::Indent();
        for (size_t i = 0; i < d.rspLightVector.size(); i++) {
            const RSPLight& l = d.rspLightVector[i];
            ImGui::Text("Light #%zu: DirPos %f %f %f COL %f %f %f COLC %f %f %f KC %u KL %u KQ %u", i, l.posDir[0],
                        l.posDir[1], l.posDir[2], l.col[0], l.col[1], l.col[2], l.colc[0], l.colc[1], l.colc[2], l.kc,
                        l.kl, l.kq);
        }
        ImGui::Unindent();
    }
    if (!d.rspLookAtVector.empty() && ImGui::CollapsingHeader("LookAt")) {
        ImGui::Indent();
        for (size_t i = 0; i < d.rspLookAtVector.size(); i++) {
            const RSPLookAt& l = d.rspLookAtVector[i];
            ImGui::Text("LookAt #%zu: X %f %f %f Y %f %f %f", i, l.x[0], l.x[1], l.x[2], l.y[0], l.y[1], l.y[2]);
        }
        ImGui::Unindent();
    }
    if (d.modifyPositions.size() >= 2 && ImGui::CollapsingHeader("Modify")) {
        ImGui::Indent();
        for (size_t i = 0; i + 1 < d.modifyPositions.size(); i += 2) {
            const uint32_t kind = d.modifyPositions[i];
            ImGui::TextUnformatted((kind & 1) != 0 ? "Modify Z" : "Modify XY");
            ImGui::SameLine();
            ImGui::Text("#%u: %u (Raw value)", kind >> 1, d.modifyPositions[i + 1]);
        }
        ImGui::Unindent();
    }
}

void drawOperations(const std::vector<FramebufferOperation>& operations, const char* label, int id) {
    ImGui::PushID(id);
    if (!operations.empty() && ImGui::TreeNode(label)) {
        for (size_t l = 0; l < operations.size(); l++) {
            const TextLines lines = framebufferOperationLines(operations[l]);
            ImGui::PushID(int(l));
            const bool open = ImGui::TreeNode(("Operation #" + std::to_string(l)).c_str());
            ImGui::SameLine();
            ImGui::TextUnformatted(lines.front().text.c_str());
            if (open) {
                drawTextLines(TextLines(lines.begin() + 1, lines.end()));
                ImGui::TreePop();
            }
            ImGui::PopID();
        }
        ImGui::TreePop();
    }
    ImGui::PopID();
}

}  // namespace

void drawFrameTree(DebuggerState& debugger, const VI& vi, Workload& workload, TextureReplacementPanel& panel,
                   const std::function<void(const CallIndices&)>& drawCallBody) {
    if (ImGui::CollapsingHeader("VI")) {
        ImGui::Indent();
        drawTextLines(viLines(vi));
        ImGui::Unindent();
    }

    if (!workload.messages.empty() && ImGui::CollapsingHeader("Warnings")) {
        ImGui::Indent();
        for (size_t i = 0; i < workload.messages.size(); i++) {
            ImGui::PushID(int(i));
            if (ImGui::Selectable(workload.messages[i].text.c_str())) selectWarning(debugger, workload, uint32_t(i));
            ImGui::PopID();
        }
        ImGui::Unindent();
    }

    const std::vector<TrackedCallRange>& commands = workload.trackedCalls;
    if (!commands.empty()) {
        const bool open = ImGui::CollapsingHeader("S2D Commands");
        if (ImGui::IsItemHovered()) {
            for (const TrackedCallRange& command : commands) {
                highlightCalls(workload, command.pairIndex, command.projectionIndex, command.callIndex,
                               command.callCount);
            }
        }
        if (open) {
            ImGui::Indent();
            for (size_t k = 0; k < commands.size(); k++) {
                const TrackedCallRange& command = commands[k];
                ImGui::PushID(int(k));
                const bool commandOpen = ImGui::CollapsingHeader(("Command #" + std::to_string(k)).c_str());
                if (ImGui::IsItemHovered()) {
                    highlightCalls(workload, command.pairIndex, command.projectionIndex, command.callIndex,
                                   command.callCount);
                }
                if (commandOpen) {
                    ImGui::Indent();
                    panel.draw(command.operation, 2);
                    ImGui::Unindent();
                }
                ImGui::PopID();
            }
            ImGui::Unindent();
        }
    }

    drawListSections(workload);

    ImGui::NewLine();
    const bool pending = debugger.selectionPending;
    const uint32_t pairCount = std::min<uint32_t>(workload.fbPairCount, uint32_t(workload.fbPairs.size()));
    for (uint32_t p = 0; p < pairCount; p++) {
        FramebufferPair& pair = workload.fbPairs[p];
        ImGui::PushID(int(p));
        if (pending) ImGui::SetNextItemOpen(debugger.selectsPair(p));
        const bool pairOpen = ImGui::CollapsingHeader(framebufferPairLabel(p).c_str());
        const bool pairHovered = ImGui::IsItemHovered();
        if (pairHovered && !pairOpen) highlightPair(workload, p);
        if (pairOpen) {
            ImGui::Indent();
            drawTextLines(framebufferPairLines(pair));
            drawOperations(pair.operations, "Framebuffer Operations(Start)", 0);
            drawOperations(pair.postOperations, "Framebuffer Operations(End)", 1);
            const uint32_t projectionCount =
                std::min<uint32_t>(pair.projectionCount, uint32_t(pair.projections.size()));
            for (uint32_t j = 0; j < projectionCount; j++) {
                Projection& projection = pair.projections[j];
                ImGui::PushID(int(j));
                const bool selectedProjection = debugger.selectsProjection(p, j);
                if (pending) ImGui::SetNextItemOpen(selectedProjection);
                const bool projectionOpen = ImGui::CollapsingHeader(projectionLabel(workload, p, j).c_str());
                if ((ImGui::IsItemHovered() || pairHovered) && !projectionOpen) highlightProjection(workload, p, j);
                if (projectionOpen) {
                    ImGui::Indent();
                    drawTextLines(projectionLines(workload, projection));
                    for (uint32_t c = 0; c < projection.drawCalls.size(); c++) {
                        ImGui::PushID(int(c));
                        if (pending) {
                            const bool selectedCall = selectedProjection && c == debugger.selected.call;
                            if (selectedCall) ImGui::SetScrollHereY(0.0f);
                            ImGui::SetNextItemOpen(selectedCall);
                        }
                        const bool callOpen = ImGui::CollapsingHeader(("Call #" + std::to_string(c)).c_str());
                        if (ImGui::IsItemHovered()) highlightCalls(workload, p, j, c, 1);
                        if (callOpen) {
                            ImGui::Indent();
                            drawCallBody({p, j, c});
                            ImGui::Unindent();
                        }
                        ImGui::PopID();
                    }
                    ImGui::Unindent();
                }
                ImGui::PopID();
            }
            ImGui::Unindent();
        }
        ImGui::PopID();
    }
}

}  // namespace Lumo
