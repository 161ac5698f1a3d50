// Everything shown and offered inside one draw call's header: the draw-call
// mod key, changed attributes, rectangle data, vertex and triangle contents,
// model matrices, load operations, texture tiles with their replacement panel
// and TMEM dump, combiner, modes, colours, scissor and the shader dumps.
#include <imgui.h>

#include <fstream>

#include "lumo/inspector/gbi_text.h"
#include "lumo/inspector/inspector.h"
#include "lumo/presets/preset_records.h"
#include "lumo/render/color_conversion.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/raster_shader_source.h"
#include "lumo/render/texture.h"
#include "lumo/render/texture_cache.h"

#include "lumo/inspector/texture_panel.h"

namespace Lumo {

namespace draw_call_details_detail {

constexpr const char* dumpTMEMRequest = "Dump TMEM";
constexpr const char* dumpShaderRequest = "Dump Shader";

void indentedText(const std::string& text) {
    ImGui::Indent();
    ImGui::TextUnformatted(text.c_str());
    ImGui::Unindent();
}

// "Upper left S %u (%0.2f)" and its three companions of a 10.2 rectangle; the
// fourth line of a block load is its DXT.
void coordinateLines(uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt, bool block) {
    ImGui::Text("Upper left S %u (%0.2f)", uls, uls / 4.0f);
    ImGui::Text("Upper left T %u (%0.2f)", ult, ult / 4.0f);
    ImGui::Text("Lower right S %u (%0.2f)", lrs, lrs / 4.0f);
    if (block) {
        ImGui::Text("DXT %u", lrt);
    } else {
        ImGui::Text("Lower right T %u (%0.2f)", lrt, lrt / 4.0f);
    }
}

void nameLine(const char* label, const std::string& name) {
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    ImGui::TextUnformatted(name.c_str());
}

void tileDescriptorLines(const TileDescriptor& t) {
    nameLine("Addressing S", tileAddressingName(t.cms));
    nameLine("Addressing T", tileAddressingName(t.cmt));
    ImGui::Text("Mask S %u", t.masks);
    ImGui::Text("Mask T %u", t.maskt);
    ImGui::Text("Shift S %u", t.shifts);
    ImGui::Text("Shift T %u", t.shiftt);
    coordinateLines(t.uls, t.ult, t.lrs, t.lrt, false);
    nameLine("Color format:", imageFormatName(t.fmt));
    nameLine("Pixel size:", imageSizeName(t.siz));
    ImGui::Text("Line %u", t.line);
    ImGui::Text("TMEM %u", t.tmem);
    ImGui::Text("Palette %u", t.palette);
}

void matrixRows(const DrawMatrix& m) {
    ImGui::Indent();
    for (const auto& row : m.m) ImGui::Text("%f %f %f %f", row[0], row[1], row[2], row[3]);
    ImGui::Unindent();
}

const TransformGroup* groupOfMatrix(const DrawData& d, uint32_t index) {
    if (index >= d.worldTransformGroupIndices.size()) return nullptr;
    const uint32_t g = d.worldTransformGroupIndices[index];
    return g < d.transformGroups.size() ? &d.transformGroups[g] : nullptr;
}

template <typename T>
T at(const std::vector<T>& list, size_t index) {
    return index < list.size() ? list[index] : T{};
}

void modelMatrixLines(const DrawData& d, const char* name, uint32_t index, bool groupLabel) {
    ImGui::Text("%s matrix segmented address: 0x%08X", name, at(d.worldTransformSegmentedAddresses, index));
    ImGui::Text("%s matrix physical address: 0x%08X", name, at(d.worldTransformPhysicalAddresses, index));
    const TransformGroup* group = groupOfMatrix(d, index);
    if (groupLabel) ImGui::Text("%s matrix group:", name);
    if (group != nullptr) indentedText(transformGroupText(*group));
    ImGui::Text("%s matrix:", name);
    if (index < d.worldTransforms.size()) matrixRows(d.worldTransforms[index]);
}

void vertexContents(const Workload& w, const DrawCall& call) {
    const DrawData& d = w.drawData;
    const size_t end = static_cast<size_t>(call.faceIndicesStart) + 3 * static_cast<size_t>(call.triangleCount);
    for (size_t i = call.faceIndicesStart; i < end && i < d.faceIndices.size(); i++) {
        const uint32_t v = d.faceIndices[i];
        const size_t v3 = static_cast<size_t>(v) * 3;
        const size_t v2 = static_cast<size_t>(v) * 2;
        const size_t v4 = static_cast<size_t>(v) * 4;
        ImGui::Text(
            "#%u: INDEX %u POS %0.2f %0.2f %0.2f TC %0.2f %0.2f NORM/COL %u %u %u %u VIEWPROJ %u WORLD %u FOG %u LIGHT "
            "%u/%u LOOKAT %u POS_TF %0.2f %0.2f %0.2f %0.2f POS_SCR %0.2f %0.2f %0.4f",
            static_cast<uint32_t>(i), v, at(d.positions, v3), at(d.positions, v3 + 1), at(d.positions, v3 + 2),
            at(d.texcoords, v2), at(d.texcoords, v2 + 1), at(d.colors, v4), at(d.colors, v4 + 1), at(d.colors, v4 + 2),
            at(d.colors, v4 + 3), at(d.viewProjIndices, v), at(d.worldIndices, v), at(d.fogIndices, v),
            at(d.lightIndices, v), at(d.lightCounts, v), at(d.lookAtIndices, v), at(d.transformedPositions, v4),
            at(d.transformedPositions, v4 + 1), at(d.transformedPositions, v4 + 2), at(d.transformedPositions, v4 + 3),
            at(d.screenPositions, v4), at(d.screenPositions, v4 + 1), at(d.screenPositions, v4 + 2));
    }
}

void triangleContents(const Workload& w, const DrawCall& call) {
    const DrawData& d = w.drawData;
    const size_t end = static_cast<size_t>(call.rectVertexStart) + 3 * static_cast<size_t>(call.triangleCount);
    for (size_t k = call.rectVertexStart; k < end; k++) {
        ImGui::Text("#%u: POS %0.3f %0.3f %0.3f %0.3f TC %0.3f %0.3f COL %0.3f %0.3f %0.3f %0.3f",
                    static_cast<uint32_t>(k), at(d.rectPositions, k * 4), at(d.rectPositions, k * 4 + 1),
                    at(d.rectPositions, k * 4 + 2), at(d.rectPositions, k * 4 + 3), at(d.rectTexcoords, k * 2),
                    at(d.rectTexcoords, k * 2 + 1), at(d.rectColors, k * 4), at(d.rectColors, k * 4 + 1),
                    at(d.rectColors, k * 4 + 2), at(d.rectColors, k * 4 + 3));
    }
}

void colorLine(const char* format, const float* c) { ImGui::Text(format, c[0], c[1], c[2], c[3]); }

// Opens or closes the next node when a selection is pending; scrolls to it
// when it is the selected one.
void followSelection(bool pending, bool chosen) {
    if (!pending) return;
    ImGui::SetNextItemOpen(chosen);
    if (chosen) ImGui::SetScrollHereY(0.0f);
}

}  // namespace draw_call_details_detail

std::shared_ptr<DrawCallKey> makeDrawCallKey() { return std::make_shared<DrawCallKey>(); }

void DebuggerState::fillDrawCallKey(const Workload& workload, const DrawCall& call, DrawCallKey& key) {
    key = DrawCallKey{};
    const uint32_t tiles = callTileCount(workload, call);
    for (uint32_t t = 0; t < tiles && t < 8; t++)
        key.tmemHashes[t] = workload.drawCallTiles[call.tileIndex + t].textureHash;
    key.combineL = call.combineWord0;
    key.combineH = call.combineWord1;
    key.otherModeL = call.otherModeL;
    key.otherModeH = call.otherModeH;
    key.geometryMode = call.geometryMode;
}

void DebuggerState::drawLoadOperation(const Workload& w, uint32_t index) {
    using namespace draw_call_details_detail;
    const LoadOperation& op = w.loadOperations[index];
    ImGui::Text("Texture");
    ImGui::Indent();
    ImGui::Text("Address: 0x%08X", op.texture.address);
    nameLine("Color format:", imageFormatName(op.texture.fmt));
    nameLine("Pixel size:", imageSizeName(op.texture.siz));
    ImGui::Text("Width: %u", op.texture.width);
    ImGui::Unindent();
    ImGui::Text("Tile");
    ImGui::Indent();
    tileDescriptorLines(op.tile);
    ImGui::Unindent();
    ImGui::Text("Operation");
    ImGui::Indent();
    static const char* const kinds[] = {"Tile", "Block", "TLUT"};
    if (op.type <= LoadOperation::TLUT) {
        nameLine("Type:", kinds[op.type]);
        ImGui::Text("Tile #%u", op.tileIndex);
        coordinateLines(op.uls, op.ult, op.lrs, op.lrt, op.type == LoadOperation::Block);
    } else {
        ImGui::Text("Type:");
    }
    ImGui::Unindent();
}

void DebuggerState::drawTextureTile(const DebuggerTabContext& context, const DrawCall&, uint32_t index,
                                    int32_t defaultShift) {
    using namespace draw_call_details_detail;
    const Workload& w = *context.workload;
    const DrawCallTile& tile = w.drawCallTiles[index];
    tileDescriptorLines(tile.tile);
    ImGui::Text("Sample Width %u", tile.sampleWidth);
    ImGui::Text("Sample Height %u", tile.sampleHeight);
    if (tile.maxS >= tile.minS && tile.maxT >= tile.minT) {
        ImGui::Text("Min Texcoord: %d %d", tile.minS, tile.minT);
        ImGui::Text("Max Texcoord: %d %d", tile.maxS, tile.maxT);
    }
    if (tile.framebufferTexture != 0) {
        const TileCopy* copy = context.framebufferManager != nullptr
                                   ? context.framebufferManager->findTileCopy(tile.textureHash)
                                   : nullptr;
        if (copy != nullptr &&
            ImGui::TreeNode("##tileCopy", "Tile Copy ID %llu", static_cast<unsigned long long>(tile.textureHash))) {
            ImGui::Text("Address %u / 0x%X", copy->address, copy->address);
            ImGui::Text("Left %u", copy->left);
            ImGui::Text("Top %u", copy->top);
            ImGui::Text("Width %u", copy->width);
            ImGui::Text("Height %u", copy->height);
            ImGui::TreePop();
        }
    } else {
        if (context.panel != nullptr) context.panel->draw(tile.textureHash, defaultShift);
    }
    if (ImGui::Button("Dump TMEM") && context.textureCache != nullptr) {
        TextureUse use;
        if (context.textureCache->useTexture(tile.textureHash, w.serial, use)) {
            if (const Texture* texture = context.textureCache->getTexture(use.index)) {
                pendingTMEM = texture->bytesTMEM;
                filePicker.open(FilePickerMode::Save, {{"BIN Files", "bin"}}, dumpTMEMRequest);
            }
        }
    }
}

void DebuggerState::finishDumps() {
    using namespace draw_call_details_detail;
    std::filesystem::path path;
    if (filePicker.take(dumpTMEMRequest, path)) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (file.is_open()) file.write(reinterpret_cast<const char*>(pendingTMEM.data()), pendingTMEM.size());
        pendingTMEM.clear();
    }
    if (filePicker.take(dumpShaderRequest, path)) {
        std::ofstream file(path, std::ios::trunc);
        if (file.is_open()) file << pendingShaderText;
        pendingShaderText.clear();
    }
}

void DebuggerState::drawCallBody(const DebuggerTabContext& context, const CallIndices& c) {
    using namespace draw_call_details_detail;
    Workload& w = *context.workload;
    DrawCall* found = findDrawCall(w, c);
    if (found == nullptr) return;
    const DrawCall& call = *found;
    const FramebufferPair& pair = w.fbPairs[c.pair];
    const Projection& projection = pair.projections[c.projection];
    const DrawData& d = w.drawData;
    ImGui::Indent();

    if (ImGui::Button("Create draw call mod") && context.drawCallKey != nullptr) {
        fillDrawCallKey(w, call, *context.drawCallKey);
        if (context.createMod != nullptr) *context.createMod = true;
    }
    if (call.changeFlagsAtFlush != 0) {
        ImGui::Text("Draw Attributes Changed");
        ImGui::Indent();
        for (uint32_t bit = 0; bit < 28; bit++) {
            if ((call.changeFlagsAtFlush >> bit) & 1) ImGui::TextUnformatted(getDrawAttributeName(bit));
        }
        ImGui::Unindent();
    }
    if (projection.type == projectionRectangle) {
        const FixedRect& r = call.rect;
        ImGui::NewLine();
        ImGui::Text("Rect: %d %d %d %d (%0.2f %0.2f %0.2f %0.2f)", r.ulx, r.uly, r.lrx, r.lry, r.ulx * 0.25f,
                    r.uly * 0.25f, r.lrx * 0.25f, r.lry * 0.25f);
        const auto dsdx = static_cast<int16_t>(call.rectDsdx);
        ImGui::Text("Dsdx: %u (%0.6f)", static_cast<uint32_t>(static_cast<int32_t>(dsdx)), dsdx / 1024.0f);
        ImGui::Text("Dtdy: %u (%0.6f)", static_cast<uint32_t>(static_cast<int32_t>(call.rectDtdy)),
                    call.rectDtdy / 1024.0f);
    }
    ImGui::NewLine();
    ImGui::Text("Triangle count: %u", call.triangleCount);
    if (projection.is3D()) {
        ImGui::Text("Face Indices Start: %u", call.faceIndicesStart);
        if (ImGui::TreeNode("Vertex contents")) {
            vertexContents(w, call);
            ImGui::TreePop();
        }
        if (ImGui::TreeNode("##modelMatrices", "Min/Max model matrix: %u/%u", call.minWorldIndex, call.maxWorldIndex)) {
            modelMatrixLines(d, "Min", call.minWorldIndex, true);
            modelMatrixLines(d, "Max", call.maxWorldIndex, false);
            ImGui::TreePop();
        }
        ImGui::NewLine();
    } else if (ImGui::TreeNode("Triangle contents")) {
        triangleContents(w, call);
        ImGui::TreePop();
    }

    for (uint32_t m = 0; m < call.loadCount; m++) {
        const uint32_t index = call.loadIndex + m;
        if (index >= w.loadOperations.size()) break;
        ImGui::PushID(static_cast<int>(m));
        followSelection(selectionPending, static_cast<int32_t>(index) == selectedLoadOperation);
        if (ImGui::TreeNode("##load", "Load operation #%d:", static_cast<int>(m))) {
            drawLoadOperation(w, index);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
    const uint32_t cycleType = (call.otherModeH >> 20) & 3;
    const uint32_t textureFilter = (call.otherModeH >> 12) & 3;
    const int32_t defaultShift = cycleType != 2 && textureFilter != 0 ? 2 : 0;
    const uint32_t tiles = callTileCount(w, call);
    for (uint32_t m = 0; m < tiles; m++) {
        const uint32_t index = call.tileIndex + m;
        ImGui::PushID(static_cast<int>(m));
        followSelection(selectionPending, static_cast<int32_t>(index) == selectedTextureTile);
        if (ImGui::TreeNode("##tile", "Texture tile #%d:", static_cast<int>(m))) {
            drawTextureTile(context, call, index, defaultShift);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }

    if (ImGui::TreeNode("##combine", "Combine: %u %u", call.combineWord0, call.combineWord1)) {
        for (uint32_t cycle = 0; cycle < 2; cycle++) {
            ImGui::Text("Cycle #%u:", cycle);
            ImGui::Indent();
            ImGui::Text("Color: %s", colorFormulaText(call.combineWord0, call.combineWord1, cycle).c_str());
            ImGui::Text("Alpha: %s", alphaFormulaText(call.combineWord0, call.combineWord1, cycle).c_str());
            ImGui::Unindent();
        }
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("##otherModeL", "Other mode low: %u", call.otherModeL)) {
        drawTextLines(otherModeLowLines(call.otherModeL, call.otherModeH));
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("##otherModeH", "Other mode high: %u", call.otherModeH)) {
        drawTextLines(otherModeHighLines(call.otherModeH));
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("##geometryMode", "Geometry mode: %u", call.geometryMode)) {
        drawTextLines(geometryModeLines(call.geometryMode, call.cullBothMask, call.shadingSmoothMask));
        ImGui::TreePop();
    }

    const RDPParams& rdp = call.rdpParams;
    colorLine("Prim color: %f %f %f %f", rdp.primColor);
    ImGui::Text("Prim LOD (Frac/Min): %f %f", rdp.primLOD[0], rdp.primLOD[1]);
    ImGui::Text("Prim depth (Z/DZ): %f %f", rdp.primDepth[0], rdp.primDepth[1]);
    colorLine("Env color: %f %f %f %f", rdp.envColor);
    colorLine("Fog color: %f %f %f %f", rdp.fogColor);
    const std::array<float, 4> fill =
        pair.colorSiz == 3 ? rgba8ToFloat4(call.fillColor) : rgba5551ToFloat4(static_cast<uint16_t>(call.fillColor));
    colorLine("Fill color: %f %f %f %f", fill.data());
    colorLine("Blend color: %f %f %f %f", rdp.blendColor);
    ImGui::Text("Convert K: %d %d %d %d %d %d", rdp.convertK[0], rdp.convertK[1], rdp.convertK[2], rdp.convertK[3],
                rdp.convertK[4], rdp.convertK[5]);
    ImGui::Text("Key center: %f %f %f", rdp.keyCenter[0], rdp.keyCenter[1], rdp.keyCenter[2]);
    ImGui::Text("Key scale: %f %f %f", rdp.keyScale[0], rdp.keyScale[1], rdp.keyScale[2]);
    ImGui::Text("Scissor: %d %d %d %d", call.scissor.ulx, call.scissor.uly, call.scissor.lrx, call.scissor.lry);
    ImGui::Text("Scissor Mode: %u", call.scissorMode);

    const bool pixel = ImGui::Button("Dump Pixel Shader");
    const bool vertex = ImGui::Button("Dump Vertex Shader");
    if (pixel || vertex) {
        const RasterShaderSource source = generateRasterShaderSource(call.renderParams, false);
        pendingShaderText = pixel ? source.pixelText : source.vertexText;
        filePicker.open(FilePickerMode::Save, {{"HLSL", "hlsl"}}, dumpShaderRequest);
    }
    ImGui::Unindent();
}

}  // namespace Lumo
