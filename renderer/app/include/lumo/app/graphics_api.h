// Which graphics API the renderer runs on: the support check and the
// resolution of the Automatic choice.
#pragma once

#include "lumo/app/user_configuration.h"

namespace Lumo {

// False for Metal, true for every other value.
bool isGraphicsAPISupported(UserConfiguration::GraphicsAPI api);

// True when the process runs under Wine; asked of the system once and
// remembered for the process.
bool isRunningUnderWine();

// Automatic becomes Vulkan under Wine and D3D12 elsewhere; every other value
// is returned unchanged.
UserConfiguration::GraphicsAPI resolveGraphicsAPI(UserConfiguration::GraphicsAPI api, bool runningUnderWine);
UserConfiguration::GraphicsAPI resolveGraphicsAPI(UserConfiguration::GraphicsAPI api);

}  // namespace Lumo
