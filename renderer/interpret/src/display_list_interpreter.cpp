#include "lumo/interpret/display_list_interpreter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lumo/interpret/state.h"

namespace Lumo {

void dispatchExtendedCommand(State* state, DisplayListCursor* cursor) {
    const uint32_t index = (*cursor)[0] & 0xFFFFFF;
    if (index >= extendedCommandCount) return;
    const GBIHandler handler = extendedCommandTable[index];
    if (handler != nullptr) handler(state, cursor);
}

DisplayListInterpreter::DisplayListInterpreter(GBIDatabase& database)
    : descriptors(database), extendedHandler(dispatchExtendedCommand) {
    fillExtendedCommandTable();
}

void DisplayListInterpreter::selectMicrocode(uint32_t textAddress, uint32_t dataAddress, bool fromTask) {
    if (!fromTask) state->flush();
    textAddress &= 0xFFFFF8u;
    dataAddress &= 0xFFFFF8u;
    if (textAddress != cachedTextAddress || dataAddress != cachedDataAddress) {
        currentDescriptor = descriptors.findForMicrocode(state->rdram, textAddress, dataAddress);
        if (currentDescriptor != nullptr) state->rsp->setGBI(*currentDescriptor);
        // Kept also after a failed match, so that it is neither matched nor
        // reported again.
        cachedTextAddress = textAddress;
        cachedDataAddress = dataAddress;
    }
    if (currentDescriptor != nullptr) {
        const GBIResetOperation reset = fromTask ? currentDescriptor->taskReset : currentDescriptor->loadReset;
        if (reset != nullptr) reset(state);
    }
}

void DisplayListInterpreter::processDisplayList(uint32_t address, DisplayListCursor list) {
    state->displayListTimer.start();
    state->displayListAddress = address;
    state->displayListCount++;
    state->prepareDisplayList();
    DisplayListCursor cursor = list;
    // A microcode load inside the list can leave no descriptor (an unknown
    // microcode): the rest of the list is then not interpreted.
    while (cursor != nullptr && currentDescriptor != nullptr) {
        const uint32_t byte = cursor[0] >> 24;
        if (extendedCommandByte != 0 && byte == extendedCommandByte) {
            extendedHandler(state, &cursor);
        } else {
            const GBIHandler handler = currentDescriptor->commandHandlers[byte];
            if (handler != nullptr) handler(state, &cursor);
        }
        if (cursor == nullptr) break;
        cursor += 2;
    }
    state->displayListTimer.end();
}

void DisplayListInterpreter::processRawCommands(uint32_t address, const uint32_t* begin, const uint32_t* end) {
    state->displayListTimer.start();
    state->displayListAddress = address;
    state->displayListCount++;
    state->prepareDisplayList();
    RDP& rdp = *state->rdp;
    if (rdp.rawDescriptor == nullptr) rdp.rawDescriptor = descriptors.rdpDescriptor();
    const GBIDescriptor& raw = *rdp.rawDescriptor;
    if (end == nullptr || begin >= end) {
        state->displayListTimer.end();
        return;
    }
    const auto* from = reinterpret_cast<const uint8_t*>(begin);
    const auto* limit = reinterpret_cast<const uint8_t*>(end);

    if (rdp.carryMissing != 0) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(rdp.carryMissing, static_cast<size_t>(limit - from)));
        std::memcpy(rdp.carryBuffer.data() + rdp.carryFill, from, n);
        from += n;
        if (n < rdp.carryMissing) {
            rdp.carryFill += n;
            rdp.carryMissing -= n;
            state->displayListTimer.end();
            return;
        }
        DisplayListCursor held = reinterpret_cast<const uint32_t*>(rdp.carryBuffer.data());
        const GBIHandler handler = raw.commandHandlers[(held[0] >> 24) & 0x3F];
        if (handler != nullptr) handler(state, &held);
        rdp.carryFill = 0;
        rdp.carryMissing = 0;
    }

    DisplayListCursor cursor = reinterpret_cast<const uint32_t*>(from);
    while (cursor != nullptr && reinterpret_cast<const uint8_t*>(cursor) < limit) {
        const uint32_t index = (cursor[0] >> 24) & 0x3F;
        uint32_t length = 1;
        if (extendedCommandByte != 0 && index == extendedCommandByte) {
            extendedHandler(state, &cursor);
        } else {
            length = RDP::commandLength(index);
            const auto* at = reinterpret_cast<const uint8_t*>(cursor);
            if (at + 8 * length > limit) {
                const uint32_t present = static_cast<uint32_t>(limit - at);
                std::memcpy(rdp.carryBuffer.data(), at, present);
                rdp.carryFill = present;
                rdp.carryMissing = 8 * length - present;
                break;
            }
            const GBIHandler handler = raw.commandHandlers[index];
            if (handler != nullptr) {
                DisplayListCursor copy = cursor;
                handler(state, &copy);
            }
        }
        if (cursor == nullptr) break;
        cursor += 2 * length;
    }
    state->displayListTimer.end();
}

void DisplayListInterpreter::reportUnimplemented(uint32_t type, uint32_t index, const char* name) {
    unimplementedCalls++;
    if (type > GBITypeCount || index > resetIndex || reported[type][index]) return;
    reported[type][index] = true;
    if (type == GBITypeCount) {
        std::fprintf(stderr, "[Lumo] Unimplemented extended command %u (%s)\n", index, name ? name : "?");
    } else if (index == resetIndex) {
        std::fprintf(stderr, "[Lumo] Unimplemented %s operation\n", name ? name : "reset");
    } else {
        std::fprintf(stderr, "[Lumo] Unimplemented %s command 0x%02X (%s)\n", gbiTypeName(type), index,
                     name ? name : "?");
    }
}

}  // namespace Lumo
