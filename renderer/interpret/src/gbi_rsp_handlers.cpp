// Signal-processor commands in the F3DEX2 encoding: they decode their fields
// and call the RSP model.
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/gbi_handlers.h"
#include "lumo/interpret/state.h"

namespace Lumo::GBIHandlers {

void mtxF3DEX2(State* state, DisplayListCursor* cursor) {
    RSP& rsp = *state->rsp;
    const uint32_t parameters = ((*cursor)[0] & 0xFF) ^ rsp.pushMask;
    rsp.matrix((*cursor)[1], static_cast<uint8_t>(parameters));
}

void popMtxF3DEX2(State* state, DisplayListCursor* cursor) { state->rsp->popMatrix((*cursor)[1] >> 6); }

void moveWordF3DEX2(State* state, DisplayListCursor* cursor) {
    RSP& rsp = *state->rsp;
    const uint32_t w0 = (*cursor)[0], w1 = (*cursor)[1];
    const uint32_t offset = w0 & 0xFFFF;
    switch ((w0 >> 16) & 0xFF) {
        case 0: rsp.modifyMatrix(static_cast<uint16_t>(offset), w1); break;
        case 2: rsp.setLightCount(static_cast<uint8_t>(w1 / 24)); break;
        case 4: rsp.setClipRatioElement((offset - 4) >> 3, static_cast<int16_t>(w1 & 0xFFFF)); break;
        case 6: rsp.setSegment((w0 >> 2) & 0xF, w1); break;
        case 8: rsp.setFog(static_cast<int16_t>(w1 >> 16), static_cast<int16_t>(w1 & 0xFFFF)); break;
        case 10: rsp.setLightColor(offset / 24, w1); break;
        case 12: rsp.setCombinedMatrixDirty(w1 == 0); break;
        default: break;  // 14, perspective normalisation, and unknown indices
    }
}

void moveMemF3DEX2(State* state, DisplayListCursor* cursor) {
    RSP& rsp = *state->rsp;
    const uint32_t w0 = (*cursor)[0], address = (*cursor)[1];
    switch (w0 & 0xFF) {
        case 8: rsp.setViewport(address); break;
        case 10: {
            const uint32_t n = (((w0 >> 8) & 0xFF) & 0x1F) / 3;
            if (n < 2) {
                rsp.setLookAt(n, address);
            } else {
                rsp.setLight(n - 2, address);
            }
            break;
        }
        case 14: rsp.forceMatrix(address); break;
        default: break;
    }
}

void geometryModeF3DEX2(State* state, DisplayListCursor* cursor) {
    state->rsp->modifyGeometryMode((*cursor)[0] & 0xFFFFFF, (*cursor)[1]);
}

void vtxF3DEX2(State* state, DisplayListCursor* cursor) {
    const uint32_t count = ((*cursor)[0] >> 12) & 0xFF;
    const int32_t index = static_cast<int32_t>(((*cursor)[0] >> 1) & 0x7F) - static_cast<int32_t>(count);
    // A negative destination reaches the RSP as an index it rejects.
    state->rsp->setVertex((*cursor)[1], count, static_cast<uint32_t>(index));
}

void tri1F3DEX2(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    state->rsp->drawIndexedTriangle((w0 >> 17) & 0x7F, (w0 >> 9) & 0x7F, (w0 >> 1) & 0x7F);
}

void tri2F3DEX2(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    const uint32_t w1 = (*cursor)[1];
    state->rsp->drawIndexedTriangle((w0 >> 17) & 0x7F, (w0 >> 9) & 0x7F, (w0 >> 1) & 0x7F);
    state->rsp->drawIndexedTriangle((w1 >> 17) & 0x7F, (w1 >> 9) & 0x7F, (w1 >> 1) & 0x7F);
}

namespace gbi_rsp_handlers_detail {
// length = bits 0-7 + 1; shift = 31 - bits 0-7 - bits 8-15, at least 0.
void otherModeFields(uint32_t w0, uint32_t& length, uint32_t& shift) {
    length = (w0 & 0xFF) + 1;
    const int32_t s = 31 - static_cast<int32_t>(w0 & 0xFF) - static_cast<int32_t>((w0 >> 8) & 0xFF);
    shift = s < 0 ? 0 : static_cast<uint32_t>(s);
}
}  // namespace gbi_rsp_handlers_detail

void setOtherModeLF3DEX2(State* state, DisplayListCursor* cursor) {
    uint32_t length, shift;
    gbi_rsp_handlers_detail::otherModeFields((*cursor)[0], length, shift);
    state->rsp->setOtherModeL(length, shift, (*cursor)[1]);
}

void setOtherModeHF3DEX2(State* state, DisplayListCursor* cursor) {
    uint32_t length, shift;
    gbi_rsp_handlers_detail::otherModeFields((*cursor)[0], length, shift);
    state->rsp->setOtherModeH(length, shift, (*cursor)[1]);
}

void rdpSetOtherModeRSP(State* state, DisplayListCursor* cursor) {
    state->rsp->setOtherMode((*cursor)[0] & 0xFFFFFF, (*cursor)[1]);
}

namespace gbi_rsp_handlers_detail {
// The image fields: format bits 21-23, size bits 19-20, width bits 0-11 plus one.
void imageFields(uint32_t w0, uint8_t& fmt, uint8_t& siz, uint16_t& width) {
    fmt = static_cast<uint8_t>((w0 >> 21) & 7);
    siz = static_cast<uint8_t>((w0 >> 19) & 3);
    width = static_cast<uint16_t>((w0 & 0xFFF) + 1);
}
}  // namespace gbi_rsp_handlers_detail

void setColorImageRSP(State* state, DisplayListCursor* cursor) {
    uint8_t fmt, siz;
    uint16_t width;
    gbi_rsp_handlers_detail::imageFields((*cursor)[0], fmt, siz, width);
    state->rsp->setColorImage(fmt, siz, width, (*cursor)[1]);
}

void setDepthImageRSP(State* state, DisplayListCursor* cursor) { state->rsp->setDepthImage((*cursor)[1]); }

void rdpSetColorImage(State* state, DisplayListCursor* cursor) {
    uint8_t fmt, siz;
    uint16_t width;
    gbi_rsp_handlers_detail::imageFields((*cursor)[0], fmt, siz, width);
    state->rdp->setColorImage(fmt, siz, width, (*cursor)[1]);
}

void rdpSetDepthImage(State* state, DisplayListCursor* cursor) { state->rdp->setDepthImage((*cursor)[1]); }

void rdpFullSync(State* state, DisplayListCursor*) {
    state->fullSync();
    state->raiseDPInterrupt();
}

void rdpSetScissor(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    const uint32_t w1 = (*cursor)[1];
    state->rdp->setScissor(static_cast<uint8_t>((w1 >> 24) & 3), static_cast<int32_t>((w0 >> 12) & 0xFFF),
                           static_cast<int32_t>(w0 & 0xFFF), static_cast<int32_t>((w1 >> 12) & 0xFFF),
                           static_cast<int32_t>(w1 & 0xFFF));
}

void rdpSetOtherMode(State* state, DisplayListCursor* cursor) {
    state->rdp->setOtherMode((*cursor)[0] & 0xFFFFFF, (*cursor)[1]);
}

void rdpFillRect(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    const uint32_t w1 = (*cursor)[1];
    state->rdp->fillRect(static_cast<int32_t>((w1 >> 12) & 0xFFF), static_cast<int32_t>(w1 & 0xFFF),
                         static_cast<int32_t>((w0 >> 12) & 0xFFF), static_cast<int32_t>(w0 & 0xFFF));
}

void rdpSetFillColor(State* state, DisplayListCursor* cursor) { state->rdp->setFillColor((*cursor)[1]); }
void rdpSetFogColor(State* state, DisplayListCursor* cursor) { state->rdp->setFogColor((*cursor)[1]); }
void rdpSetBlendColor(State* state, DisplayListCursor* cursor) { state->rdp->setBlendColor((*cursor)[1]); }
void rdpSetEnvColor(State* state, DisplayListCursor* cursor) { state->rdp->setEnvColor((*cursor)[1]); }

void rdpSetPrimColor(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    state->rdp->setPrimColor(static_cast<uint8_t>(w0 & 0xFF), static_cast<uint8_t>((w0 >> 8) & 0x1F), (*cursor)[1]);
}

void rdpSetCombine(State* state, DisplayListCursor* cursor) {
    state->rdp->setCombine(static_cast<uint64_t>((*cursor)[0]) | (static_cast<uint64_t>((*cursor)[1]) << 32));
}

void rdpSetPrimDepth(State* state, DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    state->rdp->setPrimDepth(static_cast<uint16_t>(w1 >> 16), static_cast<uint16_t>(w1 & 0xFFFF));
}

}  // namespace Lumo::GBIHandlers
