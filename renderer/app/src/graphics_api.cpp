#include "lumo/app/graphics_api.h"

#include "hostos/platform/platform.h"

namespace Lumo {

bool isGraphicsAPISupported(UserConfiguration::GraphicsAPI api) { return api != UserConfiguration::GraphicsAPI::Metal; }

bool isRunningUnderWine() {
    static const bool underWine = hostos::platform::running_under_wine();
    return underWine;
}

UserConfiguration::GraphicsAPI resolveGraphicsAPI(UserConfiguration::GraphicsAPI api, bool runningUnderWine) {
    if (api != UserConfiguration::GraphicsAPI::Automatic) return api;
    return runningUnderWine ? UserConfiguration::GraphicsAPI::Vulkan : UserConfiguration::GraphicsAPI::D3D12;
}

UserConfiguration::GraphicsAPI resolveGraphicsAPI(UserConfiguration::GraphicsAPI api) {
    return resolveGraphicsAPI(api, isRunningUnderWine());
}

}  // namespace Lumo
