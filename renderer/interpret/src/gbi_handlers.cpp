#include "lumo/interpret/gbi_handlers.h"

#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"

namespace Lumo::GBIHandlers {

void noOp(State*, DisplayListCursor*) {}

void displayList(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    const uint32_t w1 = (*cursor)[1];
    if ((w0 & 0x10000u) == 0 && !state->pushReturnAddress(*cursor)) {
        // Nested deeper than the call stack allows: the list is abandoned.
        state->callStack.clear();
        *cursor = nullptr;
        return;
    }
    *cursor = reinterpret_cast<DisplayListCursor>(state->fromRDRAM(state->rsp->fromSegmented(w1))) - 2;
}

void endDisplayList(State* state, DisplayListCursor* cursor) { *cursor = state->popReturnAddress(); }

void unimplementedCommand(State* state, DisplayListCursor* cursor) {
    DisplayListInterpreter* interpreter = state->interpreter;
    if (interpreter == nullptr || interpreter->currentDescriptor == nullptr) return;
    const uint32_t byte = (*cursor)[0] >> 24;
    const GBIDescriptor& d = *interpreter->currentDescriptor;
    interpreter->reportUnimplemented(d.type, byte, d.commandNames[byte]);
}

void unimplementedRawCommand(State* state, DisplayListCursor* cursor) {
    DisplayListInterpreter* interpreter = state->interpreter;
    if (interpreter == nullptr) return;
    const uint32_t index = ((*cursor)[0] >> 24) & 0x3F;
    interpreter->reportUnimplemented(GBITypeRDP, index, interpreter->descriptors.rdpDescriptor()->commandNames[index]);
}

void unimplementedExtendedCommand(State* state, DisplayListCursor* cursor) {
    DisplayListInterpreter* interpreter = state->interpreter;
    if (interpreter == nullptr) return;
    const uint32_t index = (*cursor)[0] & 0xFFFFFF;
    interpreter->reportUnimplemented(GBITypeCount, index,
                                     index < extendedCommandCount ? extendedCommandNames[index] : nullptr);
}

void resetF3D(State* state) {
    state->rsp->setLookAtVectors({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    state->rsp->setFog(256, 0);
}

void resetF3DEX2(State* state) { state->rsp->setClipRatio(2); }

void resetS2DEX(State* state) { state->rsp->objRenderMode = 0; }

void resetS2DEX2(State* state) {
    RSP& rsp = *state->rsp;
    rsp.objRenderMode = 0;
    rsp.objLoadBuffer.fill(0);
    rsp.objStatus.fill(0);
    rsp.objLoadState = 0x80;
}

}  // namespace Lumo::GBIHandlers
