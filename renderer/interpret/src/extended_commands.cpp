// The extended commands that a display list can switch on with the
// extended-GBI control command.
#include "lumo/interpret/gbi.h"
#include "lumo/interpret/gbi_handlers.h"
#include "lumo/interpret/rdp.h"
#include "lumo/interpret/rsp.h"
#include "lumo/interpret/state.h"

namespace Lumo {

std::array<GBIHandler, extendedCommandCount> extendedCommandTable{};

const std::array<const char*, extendedCommandCount> extendedCommandNames = {
    "no-op",
    "no-op",
    "aligned texture rectangle",
    "aligned fill rectangle",
    "aligned viewport",
    "aligned scissor",
    "rectangle alignment",
    "viewport alignment",
    "scissor alignment",
    "refresh rate",
    "vertex depth test",
    "end vertex depth test",
    "matrix group",
    "pop matrix groups",
    "extended flags bit 0",
    "extended flags bits 1-2",
    "extended flags bit 3",
    "force branch",
    "render to RAM",
    "edit matrix group",
    "extended vertices",
    "push viewport",
    "pop viewport",
    "push scissor",
    "pop scissor",
    "push other mode",
    "pop other mode",
    "push combine",
    "pop combine",
    "push projection matrix",
    "pop projection matrix",
    "push environment colour",
    "pop environment colour",
    "push blend colour",
    "pop blend colour",
    "push fog colour",
    "pop fog colour",
    "push fill colour",
    "pop fill colour",
    "push primitive colour",
    "pop primitive colour",
    "push geometry mode",
    "pop geometry mode",
    "dither noise strength",
    "extended addressing",
    "extra float matrix B",
    "extra float matrix A",
    "near clipping",
    "float matrix",
    "parallel vertex buffer",
    "draw offset",
    "rectangle flags",
};

namespace extended_commands_detail {

uint32_t bits(uint32_t word, uint32_t low, uint32_t high) { return (word >> low) & ((1u << (high - low + 1)) - 1); }

// The next command of a multi-command extended command; the cursor moves on
// to it, so that the walk resumes after it.
const uint32_t* next(DisplayListCursor* cursor) {
    *cursor += 2;
    return *cursor;
}

// The fields of word 0 of a matrix group's second command.
TransformGroup groupFields(uint32_t w) {
    TransformGroup g;
    g.optionFlag = static_cast<uint8_t>(bits(w, 2, 2));
    g.pos = static_cast<uint8_t>(bits(w, 3, 4));
    g.rot = static_cast<uint8_t>(bits(w, 5, 6));
    g.sca = static_cast<uint8_t>(bits(w, 7, 8));
    g.skew = static_cast<uint8_t>(bits(w, 9, 10));
    g.persp = static_cast<uint8_t>(bits(w, 11, 12));
    g.vert = static_cast<uint8_t>(bits(w, 13, 14));
    g.tile = static_cast<uint8_t>(bits(w, 15, 16));
    g.order = static_cast<uint8_t>(bits(w, 17, 18));
    g.edit = static_cast<uint8_t>(bits(w, 19, 19));
    g.aspect = static_cast<uint8_t>(bits(w, 20, 21));
    g.tc = static_cast<uint8_t>(bits(w, 22, 23));
    g.lookAt = static_cast<uint8_t>(bits(w, 24, 25));
    return g;
}

void transformGroup(State* state, DisplayListCursor* cursor, bool edit) {
    const uint32_t idOrAddress = (*cursor)[1];
    const uint32_t w = next(cursor)[0];
    state->rsp->setTransformGroup(idOrAddress, (w & 1) != 0, (w & 2) != 0, groupFields(w), edit);
}

void alignedViewport(State* state, DisplayListCursor* cursor) {
    const uint16_t origin = static_cast<uint16_t>((*cursor)[1] & 0xFFF);
    state->rsp->setViewportAligned(next(cursor)[1], origin, 0, 0);
}

void viewportAlignment(State* state, DisplayListCursor* cursor) {
    const uint16_t origin = static_cast<uint16_t>((*cursor)[1] & 0xFFF);
    const uint32_t w = next(cursor)[0];
    state->rsp->setViewportAlign(origin, static_cast<int16_t>(w >> 16), static_cast<int16_t>(w & 0xFFFF));
}

void refreshRate(State* state, DisplayListCursor* cursor) {
    state->setRefreshRateOverride(static_cast<uint16_t>((*cursor)[1] & 0xFFFF));
}

void vertexTestZ(State* state, DisplayListCursor* cursor) { state->rsp->vertexTestZ((*cursor)[1] & 0xFF); }
void endVertexTestZ(State* state, DisplayListCursor*) { state->rsp->endVertexTestZ(); }
void matrixGroup(State* state, DisplayListCursor* cursor) { transformGroup(state, cursor, false); }
void editMatrixGroup(State* state, DisplayListCursor* cursor) { transformGroup(state, cursor, true); }

// The projection bit sits in word 1 beside the count: in word 0 it would
// change the command's own index.
void popMatrixGroups(State* state, DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    state->rsp->popTransformGroups(w1 & 0xFF, (w1 & 0x100) != 0);
}

void forceBranch(State* state, DisplayListCursor* cursor) {
    state->rsp->setForceBranch(static_cast<uint8_t>((*cursor)[1] & 1));
}

void renderToRAM(State* state, DisplayListCursor* cursor) {
    state->setRenderToRAMOverride(static_cast<uint8_t>((*cursor)[1] & 1));
}

void extendedVertices(State* state, DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    state->rsp->loadExtendedVertices(next(cursor)[1], bits(w1, 8, 15), bits(w1, 0, 7));
}

void pushViewport(State* state, DisplayListCursor*) { state->rsp->pushViewport(); }
void popViewport(State* state, DisplayListCursor*) { state->rsp->popViewport(); }
void pushOtherMode(State* state, DisplayListCursor*) { state->rsp->pushOtherMode(); }
void popOtherMode(State* state, DisplayListCursor*) { state->rsp->popOtherMode(); }
void pushProjectionMatrix(State* state, DisplayListCursor*) { state->rsp->pushProjectionMatrix(); }
void popProjectionMatrix(State* state, DisplayListCursor*) { state->rsp->popProjectionMatrix(); }
void pushGeometryMode(State* state, DisplayListCursor*) { state->rsp->pushGeometryMode(); }
void popGeometryMode(State* state, DisplayListCursor*) { state->rsp->popGeometryMode(); }

void ditherNoiseStrength(State* state, DisplayListCursor* cursor) {
    state->setDitherNoiseStrength(static_cast<float>((*cursor)[1] & 0xFFFF) * (1.0f / 1024.0f));
}

void extendedAddressing(State* state, DisplayListCursor* cursor) {
    state->setExtendedAddressing(((*cursor)[1] & 1) != 0);
}

void extraMatrixB(State* state, DisplayListCursor* cursor) { state->rsp->loadExtraMatrixB((*cursor)[1]); }
void extraMatrixA(State* state, DisplayListCursor* cursor) { state->rsp->loadExtraMatrixA((*cursor)[1]); }

void nearClipping(State* state, DisplayListCursor* cursor) {
    state->rsp->setNoNearClipping(((*cursor)[1] & 1) == 0 ? 1 : 0);
}

void floatMatrix(State* state, DisplayListCursor* cursor) {
    const uint8_t parameters = static_cast<uint8_t>(((*cursor)[1] & 0xFF) ^ state->rsp->pushMask);
    state->rsp->matrixFloat(next(cursor)[1], parameters);
}

void parallelVertexBuffer(State* state, DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    const uint32_t* second = next(cursor);
    state->rsp->setParallelVertexBuffer(static_cast<uint8_t>(w1 & 1), bits(w1, 1, 4), second[0], second[1]);
}

void drawOffset(State* state, DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    state->setDrawOffset(static_cast<int16_t>(w1 >> 16), static_cast<int16_t>(w1 & 0xFFFF));
}

// The four signed coordinates of a rectangle command's second word pair.
struct Rect {
    int32_t ulx, uly, lrx, lry;
};
Rect rectangle(const uint32_t* command) {
    return {static_cast<int16_t>(command[0] >> 16), static_cast<int16_t>(command[0] & 0xFFFF),
            static_cast<int16_t>(command[1] >> 16), static_cast<int16_t>(command[1] & 0xFFFF)};
}

// A fresh alignment record with the two origins.
ExtendedAlignment origins(uint32_t left, uint32_t right) {
    ExtendedAlignment a;
    a.originLeft = static_cast<uint16_t>(left);
    a.originRight = static_cast<uint16_t>(right);
    return a;
}

// Origins in word 1 bits 0-11 and 12-23, offsets in the next command.
ExtendedAlignment alignment(DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    ExtendedAlignment a = origins(bits(w1, 0, 11), bits(w1, 12, 23));
    const Rect offsets = rectangle(next(cursor));
    a.offsetLeft = offsets.ulx;
    a.offsetTop = offsets.uly;
    a.offsetRight = offsets.lrx;
    a.offsetBottom = offsets.lry;
    return a;
}

void alignedTextureRectangle(State* state, DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    const Rect r = rectangle(next(cursor));
    const uint32_t* third = next(cursor);
    // The flip flag shares bit 7 with the left origin.
    state->rdp->texRectWithAlignment(r.ulx, r.uly, r.lrx, r.lry, static_cast<uint8_t>(w1 & 7),
                                     static_cast<int16_t>(third[0] >> 16), static_cast<int16_t>(third[0] & 0xFFFF),
                                     static_cast<int16_t>(third[1] >> 16), static_cast<int16_t>(third[1] & 0xFFFF),
                                     (w1 & 0x80) != 0, origins(bits(w1, 3, 14), bits(w1, 15, 26)));
}

void alignedFillRectangle(State* state, DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    const Rect r = rectangle(next(cursor));
    state->rdp->fillRectWithAlignment(r.ulx, r.uly, r.lrx, r.lry, origins(bits(w1, 0, 11), bits(w1, 12, 23)));
}

void alignedScissor(State* state, DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    const Rect r = rectangle(next(cursor));
    state->rdp->setScissorWithAlignment(static_cast<uint8_t>(w1 & 3), r.ulx, r.uly, r.lrx, r.lry,
                                        origins(bits(w1, 2, 13), bits(w1, 14, 25)));
}

void rectangleAlignment(State* state, DisplayListCursor* cursor) { state->rdp->setRectAlignment(alignment(cursor)); }

void scissorAlignment(State* state, DisplayListCursor* cursor) {
    ExtendedAlignment a = alignment(cursor);
    const uint32_t* third = next(cursor);
    a.minX = static_cast<int32_t>(third[0] >> 16);
    a.minY = static_cast<int32_t>(third[0] & 0xFFFF);
    a.maxX = static_cast<int32_t>(third[1] >> 16);
    a.maxY = static_cast<int32_t>(third[1] & 0xFFFF);
    state->rdp->setScissorAlignment(a);
}

void extendedFlagBit0(State* state, DisplayListCursor* cursor) {
    state->rdp->setExtendedFlagBit0(static_cast<uint8_t>((*cursor)[1] & 1));
}
void extendedFlagBits1To2(State* state, DisplayListCursor* cursor) {
    state->rdp->setExtendedFlagBits1To2(static_cast<uint8_t>((*cursor)[1] & 3));
}
void extendedFlagBit3(State* state, DisplayListCursor* cursor) {
    state->rdp->setExtendedFlagBit3(static_cast<uint8_t>((*cursor)[1] & 1));
}
void rectFlags(State* state, DisplayListCursor* cursor) {
    state->rdp->setRectFlags(static_cast<uint8_t>((*cursor)[1] & 3));
}

void pushScissor(State* state, DisplayListCursor*) { state->rdp->pushScissor(); }
void popScissor(State* state, DisplayListCursor*) { state->rdp->popScissor(); }
void pushCombine(State* state, DisplayListCursor*) { state->rdp->pushCombine(); }
void popCombine(State* state, DisplayListCursor*) { state->rdp->popCombine(); }
void pushEnvColor(State* state, DisplayListCursor*) { state->rdp->pushEnvColor(); }
void popEnvColor(State* state, DisplayListCursor*) { state->rdp->popEnvColor(); }
void pushBlendColor(State* state, DisplayListCursor*) { state->rdp->pushBlendColor(); }
void popBlendColor(State* state, DisplayListCursor*) { state->rdp->popBlendColor(); }
void pushFogColor(State* state, DisplayListCursor*) { state->rdp->pushFogColor(); }
void popFogColor(State* state, DisplayListCursor*) { state->rdp->popFogColor(); }
void pushFillColor(State* state, DisplayListCursor*) { state->rdp->pushFillColor(); }
void popFillColor(State* state, DisplayListCursor*) { state->rdp->popFillColor(); }
void pushPrimColor(State* state, DisplayListCursor*) { state->rdp->pushPrimColor(); }
void popPrimColor(State* state, DisplayListCursor*) { state->rdp->popPrimColor(); }

}  // namespace extended_commands_detail

void fillExtendedCommandTable() {
    using namespace extended_commands_detail;
    extendedCommandTable = {
        GBIHandlers::noOp,
        GBIHandlers::noOp,
        alignedTextureRectangle,
        alignedFillRectangle,
        alignedViewport,
        alignedScissor,
        rectangleAlignment,
        viewportAlignment,
        scissorAlignment,
        refreshRate,
        vertexTestZ,
        endVertexTestZ,
        matrixGroup,
        popMatrixGroups,
        extendedFlagBit0,
        extendedFlagBits1To2,
        extendedFlagBit3,
        forceBranch,
        renderToRAM,
        editMatrixGroup,
        extendedVertices,
        pushViewport,
        popViewport,
        pushScissor,
        popScissor,
        pushOtherMode,
        popOtherMode,
        pushCombine,
        popCombine,
        pushProjectionMatrix,
        popProjectionMatrix,
        pushEnvColor,
        popEnvColor,
        pushBlendColor,
        popBlendColor,
        pushFogColor,
        popFogColor,
        pushFillColor,
        popFillColor,
        pushPrimColor,
        popPrimColor,
        pushGeometryMode,
        popGeometryMode,
        ditherNoiseStrength,
        extendedAddressing,
        extraMatrixB,
        extraMatrixA,
        nearClipping,
        floatMatrix,
        parallelVertexBuffer,
        drawOffset,
        rectFlags,
    };
}

}  // namespace Lumo
