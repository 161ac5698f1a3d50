// Opening the renderer's graphics device: the render interface of the chosen
// API with fallback to the other one, the device, and the per-driver choices
// made from the device's description (hardware resolve, the switch to Vulkan
// for the D3D12 drivers listed, high-precision colour targets).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "lumo/app/user_configuration.h"
#include "prism/prism.h"

namespace Lumo {

// The set-up results of the application.
enum class SetupResult : int32_t {
    Success = 0,
    DynamicLibrariesNotFound = 1,
    GraphicsAPINotSupported = 2,    // Metal, or an unknown API
    GraphicsAPINotInitialized = 3,  // no render interface
    NoCompatibleDevice = 4,         // an interface, but no device
};

// Creates one API's render interface; null when the API cannot be used.
using RenderInterfaceFactory = std::function<std::unique_ptr<prism::RenderInterface>()>;

struct RenderInterfaceFactories {
    RenderInterfaceFactory d3d12;   // empty: creation fails
    RenderInterfaceFactory vulkan;  // empty: creation fails
    RenderInterfaceFactory metal;   // empty: Metal is not supported on this platform

    // The back ends of this build: Direct3D 12 (null where it is absent),
    // Vulkan, and no Metal.
    static RenderInterfaceFactories platformDefaults();
};

// A driver version as its four 16-bit parts, high part first.
constexpr uint64_t driverVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    return (uint64_t(a) << 48) | (uint64_t(b) << 32) | (uint64_t(c) << 16) | uint64_t(d);
}

// What the device set-up leaves behind. On failure the members made so far
// stay in place for the owner to release. The device is declared after the
// interface, so it is released first.
struct GraphicsDeviceSetup {
    std::unique_ptr<prism::RenderInterface> renderInterface;
    std::unique_ptr<prism::RenderDevice> device;
    UserConfiguration::GraphicsAPI resolvedAPI = UserConfiguration::GraphicsAPI::Automatic;
    bool hardwareResolve = false;
    bool usesHDR = false;
};

// Opens the interface and the device for `config` (its graphics API, hardware
// resolve and internal colour format), printing the fallback, failure and
// device lines as it goes. Fills `out` and returns Success,
// GraphicsAPINotSupported, GraphicsAPINotInitialized or NoCompatibleDevice.
SetupResult createGraphicsDevice(const UserConfiguration& config, const RenderInterfaceFactories& factories,
                                 bool runningUnderWine, GraphicsDeviceSetup& out);

// The same with this build's back ends and the system's Wine check.
SetupResult createGraphicsDevice(const UserConfiguration& config, GraphicsDeviceSetup& out);

}  // namespace Lumo
