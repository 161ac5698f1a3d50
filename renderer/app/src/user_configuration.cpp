#include "lumo/app/user_configuration.h"

#include <algorithm>

namespace Lumo {

namespace user_configuration_detail {

template <typename E>
void clampEnum(E& value, E low, E high) {
    value =
        static_cast<E>(std::clamp(static_cast<int32_t>(value), static_cast<int32_t>(low), static_cast<int32_t>(high)));
}

}  // namespace user_configuration_detail

void UserConfiguration::validate() {
    using user_configuration_detail::clampEnum;
    clampEnum(graphicsAPI, GraphicsAPI::D3D12, GraphicsAPI::Automatic);
    clampEnum(resolution, Resolution::Original, Resolution::Manual);
    displayBuffering = std::clamp(displayBuffering, 0, 1);
    clampEnum(antialiasing, Antialiasing::None, Antialiasing::MSAA8X);
    resolutionMultiplier = std::clamp(resolutionMultiplier, 0.0, 32.0);
    downsampleMultiplier = std::clamp(downsampleMultiplier, 1, 32);
    clampEnum(filtering, Filtering::Nearest, Filtering::AntiAliasedPixelScaling);
    clampEnum(aspectRatio, AspectRatio::Original, AspectRatio::Manual);
    aspectTarget = std::clamp(aspectTarget, static_cast<double>(0.1f), 100.0);
    clampEnum(extAspectRatio, AspectRatio::Original, AspectRatio::Manual);
    extAspectTarget = std::clamp(extAspectTarget, static_cast<double>(0.1f), 100.0);
    clampEnum(upscale2D, Upscale2D::Original, Upscale2D::All);
    clampEnum(refreshRate, RefreshRate::Original, RefreshRate::Manual);
    refreshRateTarget = std::clamp(refreshRateTarget, 10, 1000);
    clampEnum(internalColorFormat, InternalColorFormat::Standard, InternalColorFormat::Automatic);
    clampEnum(hardwareResolve, HardwareResolve::Disabled, HardwareResolve::Automatic);
    if (graphicsAPI == GraphicsAPI::Metal) graphicsAPI = GraphicsAPI::Automatic;
}

uint32_t UserConfiguration::msaaSampleCount() const { return sampleCountFromAntialiasing(antialiasing); }

uint32_t sampleCountFromAntialiasing(UserConfiguration::Antialiasing value) {
    switch (value) {
        case UserConfiguration::Antialiasing::MSAA2X: return 2;
        case UserConfiguration::Antialiasing::MSAA4X: return 4;
        case UserConfiguration::Antialiasing::MSAA8X: return 8;
        default: return 1;
    }
}

}  // namespace Lumo
