// Signal-processor commands of every family: list control, the transfer
// commands and the geometry commands in each family's encoding. Each decodes
// its fields and calls the RSP model, the state or the interpreter.
#include <cstring>

#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/gbi_handlers.h"
#include "lumo/interpret/state.h"

namespace Lumo::GBIHandlers {

namespace gbi_geometry_detail {

uint32_t bits(uint32_t word, uint32_t low, uint32_t high) {
    return (word >> low) & ((high - low == 31) ? 0xFFFFFFFFu : ((1u << (high - low + 1)) - 1));
}

// Points the cursor at the list of a segmented address (the walk steps over
// the 8 bytes taken off).
void jump(State* state, DisplayListCursor* cursor, uint32_t address) {
    *cursor = reinterpret_cast<DisplayListCursor>(state->fromRDRAM(state->rsp->fromSegmented(address))) - 2;
}

// Pushes the cursor as a return address; a list nested deeper than the call
// stack allows is abandoned.
bool call(State* state, DisplayListCursor* cursor) {
    if (state->pushReturnAddress(*cursor)) return true;
    state->callStack.clear();
    *cursor = nullptr;
    return false;
}

// The three 7-bit vertex indices at bits 17-23, 9-15 and 1-7 of a word.
void triangle7(RSP& rsp, uint32_t w) { rsp.drawIndexedTriangle(bits(w, 17, 23), bits(w, 9, 15), bits(w, 1, 7)); }

// Three byte-wide indices at bits 16-23, 8-15 and 0-7, divided by `scale`.
void triangleScaled(RSP& rsp, uint32_t w, uint32_t scale) {
    rsp.drawIndexedTriangle(bits(w, 16, 23) / scale, bits(w, 8, 15) / scale, bits(w, 0, 7) / scale);
}

// Quadrangle of the four bytes of word 1 divided by `scale`: (a, b, c), (a, c, d).
void quadScaled(RSP& rsp, uint32_t w1, uint32_t scale) {
    const uint32_t a = bits(w1, 24, 31) / scale, b = bits(w1, 16, 23) / scale, c = bits(w1, 8, 15) / scale,
                   d = bits(w1, 0, 7) / scale;
    rsp.drawIndexedTriangle(a, b, c);
    rsp.drawIndexedTriangle(a, c, d);
}

}  // namespace gbi_geometry_detail

using gbi_geometry_detail::bits;

// --- List control ---

void extendedGBIControl(State* state, DisplayListCursor* cursor) {
    using namespace gbi_geometry_detail;
    if (((*cursor)[0] & 0xFFFFFF) != extendedGBISignature) return;
    const uint32_t operand = (*cursor)[1] & 0x0FFFFFFF;
    switch ((*cursor)[1] >> 28) {
        case 0: {
            const uint32_t one = 1;
            std::memcpy(state->fromRDRAM(state->rsp->fromSegmented(operand)), &one, 4);
            break;
        }
        case 1: state->setExtendedCommandByte(static_cast<uint8_t>(operand & 0xFF)); break;
        case 2: state->disableExtendedCommands(); break;
        case 3:
            if (call(state, cursor)) jump(state, cursor, operand);
            break;
        case 4: jump(state, cursor, operand); break;
        default: break;
    }
}

void rdpHalf1(State* state, DisplayListCursor* cursor) { state->rdpHalf1 = (*cursor)[1]; }
void rdpHalf2(State* state, DisplayListCursor* cursor) { state->rdpHalf2 = (*cursor)[1]; }

void loadMicrocode(State* state, DisplayListCursor* cursor) {
    if (state->interpreter != nullptr) state->interpreter->selectMicrocode((*cursor)[1], state->rdpHalf1, false);
}

void branchZF3DEX(State* state, DisplayListCursor* cursor) {
    state->rsp->branchZ(state->rdpHalf1, static_cast<uint16_t>(bits((*cursor)[0], 1, 11)), (*cursor)[1], *cursor);
}

void branchZF3DZEX2(State* state, DisplayListCursor* cursor) {
    state->rsp->branchZInt(state->rdpHalf1, static_cast<uint16_t>(bits((*cursor)[0], 1, 7)), (*cursor)[1], *cursor);
}

void combinedMatrixF3DEX2(State* state, DisplayListCursor* cursor) {
    const DisplayListInterpreter* interpreter = state->interpreter;
    if (interpreter == nullptr || interpreter->currentDescriptor == nullptr) return;
    if (interpreter->currentDescriptor->flags[3] != 0 && ((*cursor)[0] & 0xFF) == 1)
        state->rsp->computeCombinedMatrix();
}

// --- Transfers, F3D form ---

void moveWordF3D(State* state, DisplayListCursor* cursor) {
    RSP& rsp = *state->rsp;
    const uint32_t w0 = (*cursor)[0], w1 = (*cursor)[1];
    const uint32_t offset = bits(w0, 8, 23);
    switch (w0 & 0xFF) {
        case 2: rsp.setLightCount(static_cast<uint8_t>(((w1 >> 5) - 1) & 0xFF)); break;
        case 4: rsp.setClipRatioElement((offset - 4) >> 3, static_cast<int16_t>(w1 & 0xFFFF)); break;
        case 6: rsp.setSegment((w0 >> 10) & 0xF, w1); break;
        case 8: rsp.setFog(static_cast<int16_t>(w1 >> 16), static_cast<int16_t>(w1 & 0xFFFF)); break;
        case 10: rsp.setLightColor(offset >> 5, w1); break;
        case 12: rsp.modifyVertex(static_cast<uint16_t>(offset / 40), static_cast<uint16_t>(offset % 40), w1); break;
        default: break;
    }
}

void moveMemF3D(State* state, DisplayListCursor* cursor) {
    RSP& rsp = *state->rsp;
    const uint32_t index = bits((*cursor)[0], 16, 23), address = (*cursor)[1];
    if (index == 0x80) {
        rsp.setViewport(address);
    } else if (index == 0x82) {
        rsp.setLookAt(1, address);
    } else if (index == 0x84) {
        rsp.setLookAt(0, address);
    } else if (index >= 0x86 && index <= 0x94 && (index & 1) == 0) {
        rsp.setLight((index - 0x86) / 2, address);
    } else if (index == 0x9E) {
        rsp.forceMatrix(address);
        *cursor += 6;  // the rest of the 64-byte transfer: three commands
    }
}

// --- Matrices, F3D form ---

void mtxF3D(State* state, DisplayListCursor* cursor) {
    state->rsp->matrix((*cursor)[1], static_cast<uint8_t>(bits((*cursor)[0], 16, 23)));
}

void popMtxF3D(State* state, DisplayListCursor* cursor) {
    if ((*cursor)[1] == 0) state->rsp->popMatrix(1);
}

// --- Vertex loads ---

void vtxF3D(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    state->rsp->setVertex((*cursor)[1], bits(w0, 20, 23) + 1, bits(w0, 16, 19));
}

void vtxColorIndexed(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    state->rsp->setVertexColorIndexed((*cursor)[1], bits(w0, 20, 23) + 1, bits(w0, 16, 19));
}

void setVertexColorBase(State* state, DisplayListCursor* cursor) { state->rsp->setVertexColorBase((*cursor)[1]); }

void vtxHalfScale(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    state->rsp->setVertex((*cursor)[1], bits(w0, 9, 15), bits(w0, 16, 23) / 5);
}

void vtxF3DEX(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    state->rsp->setVertex((*cursor)[1], bits(w0, 10, 15), bits(w0, 17, 23));
}

void modifyVertex(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    state->rsp->modifyVertex(static_cast<uint16_t>(bits(w0, 1, 15)), static_cast<uint16_t>(bits(w0, 16, 23)),
                             (*cursor)[1]);
}

// --- Triangles and quadrangles ---

void tri1F3D(State* state, DisplayListCursor* cursor) {
    gbi_geometry_detail::triangleScaled(*state->rsp, (*cursor)[1], 10);
}

void tri1HalfScale(State* state, DisplayListCursor* cursor) {
    gbi_geometry_detail::triangleScaled(*state->rsp, (*cursor)[1], 5);
}

void tri1F3DEX(State* state, DisplayListCursor* cursor) { gbi_geometry_detail::triangle7(*state->rsp, (*cursor)[1]); }

void tri2HalfScale(State* state, DisplayListCursor* cursor) {
    gbi_geometry_detail::triangleScaled(*state->rsp, (*cursor)[0], 5);
    gbi_geometry_detail::triangleScaled(*state->rsp, (*cursor)[1], 5);
}

void tri4(State* state, DisplayListCursor* cursor) {
    uint32_t a = (*cursor)[1], b = (*cursor)[0];
    for (int n = 0; n < 4 && a != 0; n++) {
        state->rsp->drawIndexedTriangle(a & 0xF, (a >> 4) & 0xF, b & 0xF);
        a >>= 8;
        b >>= 4;
    }
}

void quadF3D(State* state, DisplayListCursor* cursor) {
    gbi_geometry_detail::quadScaled(*state->rsp, (*cursor)[1], 10);
}

void quadHalfScale(State* state, DisplayListCursor* cursor) {
    gbi_geometry_detail::quadScaled(*state->rsp, (*cursor)[1], 5);
}

void quadF3DEX(State* state, DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    const uint32_t a = bits(w1, 25, 31), b = bits(w1, 17, 23), c = bits(w1, 9, 15), d = bits(w1, 1, 7);
    state->rsp->drawIndexedTriangle(a, b, c);
    state->rsp->drawIndexedTriangle(a, c, d);
}

// --- Modes and texture ---

void setGeometryMode(State* state, DisplayListCursor* cursor) { state->rsp->setGeometryMode((*cursor)[1]); }
void clearGeometryMode(State* state, DisplayListCursor* cursor) { state->rsp->clearGeometryMode((*cursor)[1]); }

void textureF3D(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0], w1 = (*cursor)[1];
    state->rsp->setTexture(static_cast<uint8_t>(bits(w0, 8, 10)), static_cast<uint8_t>(bits(w0, 11, 13)),
                           static_cast<uint8_t>(w0 & 0xFF), static_cast<uint16_t>(w1 >> 16),
                           static_cast<uint16_t>(w1 & 0xFFFF));
}

void textureF3DEX2(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0], w1 = (*cursor)[1];
    state->rsp->setTexture(static_cast<uint8_t>(bits(w0, 8, 10)), static_cast<uint8_t>(bits(w0, 11, 13)),
                           static_cast<uint8_t>(bits(w0, 1, 7)), static_cast<uint16_t>(w1 >> 16),
                           static_cast<uint16_t>(w1 & 0xFFFF));
}

void setOtherModeLF3D(State* state, DisplayListCursor* cursor) {
    state->rsp->setOtherModeL((*cursor)[0] & 0xFF, bits((*cursor)[0], 8, 15), (*cursor)[1]);
}

void setOtherModeHF3D(State* state, DisplayListCursor* cursor) {
    state->rsp->setOtherModeH((*cursor)[0] & 0xFF, bits((*cursor)[0], 8, 15), (*cursor)[1]);
}

}  // namespace Lumo::GBIHandlers
