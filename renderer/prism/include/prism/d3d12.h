// The Direct3D 12 back end. It exists only in Windows builds that carry it;
// elsewhere creating it fails and the renderer falls back to Vulkan.
#pragma once

#include <memory>

#include "prism/prism.h"

namespace prism {

// Null when Direct3D 12 is not available.
std::unique_ptr<RenderInterface> createD3D12Interface();

}  // namespace prism
