#include "prism/d3d12.h"

#include <cstdio>

namespace prism {

std::unique_ptr<RenderInterface> createD3D12Interface() {
    std::fprintf(stderr, "Direct3D 12 is not available on this platform.\n");
    return nullptr;
}

}  // namespace prism
