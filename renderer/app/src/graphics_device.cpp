#include "lumo/app/graphics_device.h"

#include <cstdio>
#include <string>

#include "lumo/app/graphics_api.h"
#include "prism/d3d12.h"
#include "prism/vulkan.h"

namespace Lumo {

namespace graphics_device_detail {

using GraphicsAPI = UserConfiguration::GraphicsAPI;

constexpr uint32_t kVendorNVIDIA = 0x10DE;
constexpr uint32_t kVendorAMD = 0x1002;
constexpr uint32_t kVendorIntel = 0x8086;

// From this NVIDIA driver on, Automatic hardware resolve is off under D3D12.
constexpr uint64_t kNVIDIAResolveDriver = driverVersion(32, 0, 15, 6590);
constexpr uint64_t kUnknownDriver = UINT64_MAX;
// Drivers up to these versions are run on Vulkan instead of D3D12.
constexpr uint64_t kNVIDIALastBadDriver = driverVersion(30, 0, 14, 7514);
constexpr uint64_t kAMDLastBadDriver = driverVersion(24, 20, 11016, 4);
constexpr uint64_t kAMDRX90LastBadDriver = driverVersion(32, 0, 31041, 1004);
constexpr uint64_t kIntelLastBadDriver = driverVersion(31, 0, 101, 2115);
static_assert(kNVIDIAResolveDriver == 0x200000000F19BEull);
static_assert(kNVIDIALastBadDriver == 0x1E0000000E1D5Aull);
static_assert(kAMDLastBadDriver == 0x1800142B080004ull);
static_assert(kAMDRX90LastBadDriver == 0x200000794103ECull);
static_assert(kIntelLastBadDriver == 0x1F000000650843ull);

bool nameContains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

std::unique_ptr<prism::RenderInterface> make(const RenderInterfaceFactory& factory) {
    return factory ? factory() : nullptr;
}

// True when this D3D12 device is better served by the Vulkan back end.
bool needsVulkanWorkaround(const prism::RenderDeviceDescription& description,
                           const prism::RenderDeviceCapabilities& capabilities, const UserConfiguration& config) {
    const bool automaticAPI = config.graphicsAPI == GraphicsAPI::Automatic;
    const uint64_t driver = description.driverVersion;
    const std::string& name = description.name;
    switch (description.vendorId) {
        case kVendorNVIDIA: return automaticAPI && driver <= kNVIDIALastBadDriver;
        case kVendorAMD: {
            const bool rx90 = nameContains(name, "AMD Radeon RX 90");
            const bool rx7 = nameContains(name, "AMD Radeon RX 7") || nameContains(name, "AMD Radeon(TM) RX 7");
            if (driver <= kAMDLastBadDriver) return true;
            if (rx90 && driver <= kAMDRX90LastBadDriver) return true;
            if (automaticAPI && rx90) return true;
            return automaticAPI && config.internalColorFormat == UserConfiguration::InternalColorFormat::Automatic &&
                   rx7 && capabilities.preferHDR;
        }
        case kVendorIntel: return driver <= kIntelLastBadDriver;
        default: return false;
    }
}

bool hardwareResolveFor(const prism::RenderDeviceDescription& description, GraphicsAPI resolvedAPI,
                        UserConfiguration::HardwareResolve setting) {
    if (setting == UserConfiguration::HardwareResolve::Disabled) return false;
    if (setting == UserConfiguration::HardwareResolve::Automatic && description.vendorId == kVendorNVIDIA &&
        resolvedAPI == GraphicsAPI::D3D12 && description.driverVersion >= kNVIDIAResolveDriver &&
        description.driverVersion != kUnknownDriver) {
        return false;
    }
    return true;
}

bool usesHDRFor(UserConfiguration::InternalColorFormat format, const prism::RenderDeviceCapabilities& capabilities) {
    switch (format) {
        case UserConfiguration::InternalColorFormat::High: return true;
        case UserConfiguration::InternalColorFormat::Automatic: return capabilities.preferHDR;
        default: return false;
    }
}

// A missing interface or device after a creation step, reported, or Success.
SetupResult creationFailure(const GraphicsDeviceSetup& out) {
    if (!out.renderInterface) {
        std::fprintf(stderr, "Unable to initialize graphics API.\n");
        return SetupResult::GraphicsAPINotInitialized;
    }
    if (!out.device) {
        std::fprintf(stderr, "Unable to find compatible graphics device.\n");
        return SetupResult::NoCompatibleDevice;
    }
    return SetupResult::Success;
}

}  // namespace graphics_device_detail

RenderInterfaceFactories RenderInterfaceFactories::platformDefaults() {
    RenderInterfaceFactories factories;
    factories.d3d12 = [] { return prism::createD3D12Interface(); };
    factories.vulkan = [] { return prism::createVulkanInterface(); };
    return factories;
}

SetupResult createGraphicsDevice(const UserConfiguration& config, const RenderInterfaceFactories& factories,
                                 bool runningUnderWine, GraphicsDeviceSetup& out) {
    using namespace graphics_device_detail;
    out.resolvedAPI = resolveGraphicsAPI(config.graphicsAPI, runningUnderWine);

    // Automatic may try the other API once when the first gives no device.
    const int attempts = config.graphicsAPI == GraphicsAPI::Automatic ? 2 : 1;
    for (int attempt = 0; attempt < attempts && !out.device; ++attempt) {
        if (attempt == 1) {
            if (out.resolvedAPI == GraphicsAPI::D3D12) {
                std::fprintf(stderr, "Unable to initialize a D3D12 device. Falling back to Vulkan.\n");
                out.resolvedAPI = GraphicsAPI::Vulkan;
            } else if (out.resolvedAPI == GraphicsAPI::Vulkan) {
                std::fprintf(stderr, "Unable to initialize a Vulkan device. Falling back to D3D12.\n");
                out.resolvedAPI = GraphicsAPI::D3D12;
            }
            out.renderInterface.reset();
        }

        switch (out.resolvedAPI) {
            case GraphicsAPI::D3D12: out.renderInterface = make(factories.d3d12); break;
            case GraphicsAPI::Vulkan: out.renderInterface = make(factories.vulkan); break;
            case GraphicsAPI::Metal:
                if (!factories.metal) {
                    std::fprintf(stderr,
                                 "Metal is not supported on this platform. Please select a different Graphics API.\n");
                    return SetupResult::GraphicsAPINotSupported;
                }
                out.renderInterface = factories.metal();
                break;
            default:
                std::fprintf(stderr, "Unknown Graphics API specified in configuration.\n");
                return SetupResult::GraphicsAPINotSupported;
        }

        if (out.renderInterface) out.device = out.renderInterface->createDevice(std::string());
    }

    if (const SetupResult failed = creationFailure(out); failed != SetupResult::Success) return failed;

    const prism::RenderDeviceDescription description = out.device->getDescription();
    std::printf("Device Name: %s\n", description.name.c_str());
    std::printf("Device Vendor: 0x%X\n", static_cast<unsigned>(description.vendorId));
    std::printf("Driver Version: 0x%llx\n", static_cast<unsigned long long>(description.driverVersion));

    out.hardwareResolve = hardwareResolveFor(description, out.resolvedAPI, config.hardwareResolve);

    if (out.resolvedAPI == GraphicsAPI::D3D12 &&
        needsVulkanWorkaround(description, out.device->getCapabilities(), config)) {
        std::printf("Falling back to Vulkan due to device workaround.\n");
        out.device.reset();
        out.renderInterface.reset();
        out.renderInterface = make(factories.vulkan);
        if (out.renderInterface) {
            out.resolvedAPI = GraphicsAPI::Vulkan;
            out.device = out.renderInterface->createDevice(std::string());
        }
        if (const SetupResult failed = creationFailure(out); failed != SetupResult::Success) return failed;
    }

    out.usesHDR = usesHDRFor(config.internalColorFormat, out.device->getCapabilities());
    return SetupResult::Success;
}

SetupResult createGraphicsDevice(const UserConfiguration& config, GraphicsDeviceSetup& out) {
    return createGraphicsDevice(config, RenderInterfaceFactories::platformDefaults(), isRunningUnderWine(), out);
}

}  // namespace Lumo
