// The extended commands that a display list can switch on with the
// extended-GBI control command.
#include "lumo/interpret/gbi.h"
#include "lumo/interpret/gbi_handlers.h"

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

void fillExtendedCommandTable() {
    // Indices 0 and 1 do nothing; the handlers of the others are not written
    // yet (fill a slot in here to implement it).
    extendedCommandTable.fill(GBIHandlers::unimplementedExtendedCommand);
    extendedCommandTable[0] = GBIHandlers::noOp;
    extendedCommandTable[1] = GBIHandlers::noOp;
}

}  // namespace Lumo
