// Opening the graphics device: API resolution, the fallback between APIs with
// its printed lines, the per-driver switch to Vulkan, hardware resolve and
// high-precision colour, on fake interfaces and devices; then once on this
// machine's real back ends.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "lumo/app/graphics_api.h"
#include "lumo/app/graphics_device.h"
#include "testkit/null_render_device.h"

namespace {

using Lumo::GraphicsDeviceSetup;
using Lumo::RenderInterfaceFactories;
using Lumo::SetupResult;
using Lumo::UserConfiguration;
using API = UserConfiguration::GraphicsAPI;
using Color = UserConfiguration::InternalColorFormat;
using Resolve = UserConfiguration::HardwareResolve;
using Lumo::driverVersion;

constexpr uint32_t kNVIDIA = 0x10DE;
constexpr uint32_t kAMD = 0x1002;
constexpr uint32_t kIntel = 0x8086;
constexpr uint32_t kMesa = 0x10005;

struct FakeGpu {
    std::string name = "Fake GPU";
    uint32_t vendorId = kMesa;
    uint64_t driver = driverVersion(1, 0, 0, 0);
    bool preferHDR = false;
};

class FakeDevice : public testkit::NullRenderDevice {
public:
    FakeDevice(const FakeGpu& gpu, std::shared_ptr<bool> interfaceAlive) : interfaceAlive_(std::move(interfaceAlive)) {
        description.name = gpu.name;
        description.vendorId = gpu.vendorId;
        description.vendor = static_cast<prism::RenderDeviceVendor>(gpu.vendorId);
        description.driverVersion = gpu.driver;
        capabilities.preferHDR = gpu.preferHDR;
    }
    // A device must go before the interface that made it.
    ~FakeDevice() override { EXPECT_TRUE(*interfaceAlive_) << "device outlived its interface"; }

private:
    std::shared_ptr<bool> interfaceAlive_;
};

// What one API's factory gives: nothing, an interface without devices, or an
// interface with one device.
enum class Gives { Nothing, NoDevice, Device };

struct FakeApi {
    Gives gives = Gives::Nothing;
    FakeGpu gpu;
    int interfacesMade = 0;
    int interfacesAlive = 0;
};

class FakeInterface : public prism::RenderInterface {
public:
    explicit FakeInterface(FakeApi& api) : api_(api) { ++api_.interfacesAlive; }
    ~FakeInterface() override {
        *alive_ = false;
        --api_.interfacesAlive;
    }
    std::unique_ptr<prism::RenderDevice> createDevice(const std::string& preferred) override {
        EXPECT_TRUE(preferred.empty());
        if (api_.gives != Gives::Device) return nullptr;
        return std::make_unique<FakeDevice>(api_.gpu, alive_);
    }
    const prism::RenderInterfaceCapabilities& getCapabilities() const override { return capabilities_; }
    std::vector<std::string> getDeviceNames() const override { return {}; }

private:
    FakeApi& api_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    prism::RenderInterfaceCapabilities capabilities_;
};

Lumo::RenderInterfaceFactory factoryFor(FakeApi& api) {
    return [&api]() -> std::unique_ptr<prism::RenderInterface> {
        ++api.interfacesMade;
        if (api.gives == Gives::Nothing) return nullptr;
        return std::make_unique<FakeInterface>(api);
    };
}

struct Outcome {
    SetupResult result;
    API resolved;
    std::string out;
    std::string err;
    std::string deviceName;  // empty without a device
    bool hardwareResolve;
    bool usesHDR;
};

Outcome openDevice(const UserConfiguration& config, FakeApi& d3d12, FakeApi& vulkan, bool underWine = false) {
    RenderInterfaceFactories factories;
    factories.d3d12 = factoryFor(d3d12);
    factories.vulkan = factoryFor(vulkan);
    Outcome o{};
    {
        GraphicsDeviceSetup setup;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        o.result = Lumo::createGraphicsDevice(config, factories, underWine, setup);
        o.err = testing::internal::GetCapturedStderr();
        o.out = testing::internal::GetCapturedStdout();
        o.resolved = setup.resolvedAPI;
        o.deviceName = setup.device ? setup.device->getDescription().name : std::string();
        o.hardwareResolve = setup.hardwareResolve;
        o.usesHDR = setup.usesHDR;
    }
    // Whatever was made has been released with the set-up, device first.
    EXPECT_EQ(d3d12.interfacesAlive, 0);
    EXPECT_EQ(vulkan.interfacesAlive, 0);
    return o;
}

UserConfiguration configWith(API api, Color color = Color::Automatic, Resolve resolve = Resolve::Automatic) {
    UserConfiguration config;
    config.graphicsAPI = api;
    config.internalColorFormat = color;
    config.hardwareResolve = resolve;
    return config;
}

TEST(GraphicsApiTest, AutomaticResolvesByWineAndOtherChoicesStay) {
    EXPECT_EQ(Lumo::resolveGraphicsAPI(API::Automatic, true), API::Vulkan);
    EXPECT_EQ(Lumo::resolveGraphicsAPI(API::Automatic, false), API::D3D12);
    for (API api : {API::D3D12, API::Vulkan, API::Metal}) {
        EXPECT_EQ(Lumo::resolveGraphicsAPI(api, true), api);
        EXPECT_EQ(Lumo::resolveGraphicsAPI(api, false), api);
    }
    EXPECT_FALSE(Lumo::isGraphicsAPISupported(API::Metal));
    EXPECT_TRUE(Lumo::isGraphicsAPISupported(API::Automatic));
    // A Linux build never runs under Wine.
    EXPECT_FALSE(Lumo::isRunningUnderWine());
    EXPECT_EQ(Lumo::resolveGraphicsAPI(API::Automatic), API::D3D12);
}

// ---------------------------------------------------------------------------
// Interface and device, with fallback

constexpr const char* kD3D12Fallback = "Unable to initialize a D3D12 device. Falling back to Vulkan.\n";
constexpr const char* kVulkanFallback = "Unable to initialize a Vulkan device. Falling back to D3D12.\n";
constexpr const char* kNoApi = "Unable to initialize graphics API.\n";
constexpr const char* kNoDevice = "Unable to find compatible graphics device.\n";

struct FallbackCase {
    const char* what;
    API configured;
    bool underWine;
    Gives d3d12;
    Gives vulkan;
    SetupResult result;
    API resolved;
    int d3d12Made;  // interfaces asked of each factory
    int vulkanMade;
    std::string err;
};

TEST(GraphicsDeviceTest, FallbackBetweenApis) {
    const FallbackCase cases[] = {
        {"automatic, D3D12 device", API::Automatic, false, Gives::Device, Gives::Device, SetupResult::Success,
         API::D3D12, 1, 0, ""},
        {"automatic, no D3D12 interface", API::Automatic, false, Gives::Nothing, Gives::Device, SetupResult::Success,
         API::Vulkan, 1, 1, kD3D12Fallback},
        {"automatic, no D3D12 device", API::Automatic, false, Gives::NoDevice, Gives::Device, SetupResult::Success,
         API::Vulkan, 1, 1, kD3D12Fallback},
        {"automatic under Wine, no Vulkan device", API::Automatic, true, Gives::Device, Gives::NoDevice,
         SetupResult::Success, API::D3D12, 1, 1, kVulkanFallback},
        {"automatic, neither interface", API::Automatic, false, Gives::Nothing, Gives::Nothing,
         SetupResult::GraphicsAPINotInitialized, API::Vulkan, 1, 1, std::string(kD3D12Fallback) + kNoApi},
        {"automatic, no device on either", API::Automatic, false, Gives::NoDevice, Gives::NoDevice,
         SetupResult::NoCompatibleDevice, API::Vulkan, 1, 1, std::string(kD3D12Fallback) + kNoDevice},
        {"D3D12 chosen, no D3D12 interface", API::D3D12, false, Gives::Nothing, Gives::Device,
         SetupResult::GraphicsAPINotInitialized, API::D3D12, 1, 0, kNoApi},
        {"Vulkan chosen, no Vulkan device", API::Vulkan, false, Gives::Device, Gives::NoDevice,
         SetupResult::NoCompatibleDevice, API::Vulkan, 0, 1, kNoDevice},
        {"Vulkan chosen", API::Vulkan, false, Gives::Device, Gives::Device, SetupResult::Success, API::Vulkan, 0, 1,
         ""},
        {"Metal chosen", API::Metal, false, Gives::Device, Gives::Device, SetupResult::GraphicsAPINotSupported,
         API::Metal, 0, 0, "Metal is not supported on this platform. Please select a different Graphics API.\n"},
        {"unknown API", static_cast<API>(7), false, Gives::Device, Gives::Device, SetupResult::GraphicsAPINotSupported,
         static_cast<API>(7), 0, 0, "Unknown Graphics API specified in configuration.\n"},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApi d3d12{c.d3d12, {"D3D12 GPU"}};
        FakeApi vulkan{c.vulkan, {"Vulkan GPU"}};
        Outcome o = openDevice(configWith(c.configured), d3d12, vulkan, c.underWine);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.resolved, c.resolved);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(d3d12.interfacesMade, c.d3d12Made);
        EXPECT_EQ(vulkan.interfacesMade, c.vulkanMade);
        if (c.result == SetupResult::Success) {
            EXPECT_EQ(o.deviceName, c.resolved == API::D3D12 ? "D3D12 GPU" : "Vulkan GPU");
        } else {
            EXPECT_EQ(o.out, "");  // no device lines without a device
        }
    }
}

TEST(GraphicsDeviceTest, PrintsTheDeviceDescription) {
    FakeApi d3d12{Gives::Device, {"GeForce Fake", kNVIDIA, driverVersion(31, 0, 15, 5222), false}};
    FakeApi vulkan;
    Outcome o = openDevice(configWith(API::D3D12), d3d12, vulkan);
    ASSERT_EQ(o.result, SetupResult::Success);
    EXPECT_EQ(o.out, "Device Name: GeForce Fake\nDevice Vendor: 0x10DE\nDriver Version: 0x1f0000000f1466\n");
    EXPECT_EQ(o.err, "");
}

// ---------------------------------------------------------------------------
// Per-driver switch to Vulkan

struct WorkaroundCase {
    const char* what;
    API configured;
    Color color;
    FakeGpu gpu;
    bool switches;
};

TEST(GraphicsDeviceTest, DriverWorkaroundSwitchesToVulkan) {
    const WorkaroundCase cases[] = {
        {"NVIDIA last bad driver, automatic",
         API::Automatic,
         Color::Automatic,
         {"NVIDIA GeForce RTX 3080", kNVIDIA, driverVersion(30, 0, 14, 7514)},
         true},
        {"NVIDIA next driver, automatic",
         API::Automatic,
         Color::Automatic,
         {"NVIDIA GeForce RTX 3080", kNVIDIA, driverVersion(30, 0, 14, 7515)},
         false},
        {"NVIDIA last bad driver, D3D12 chosen",
         API::D3D12,
         Color::Automatic,
         {"NVIDIA GeForce RTX 3080", kNVIDIA, driverVersion(30, 0, 14, 7514)},
         false},
        {"AMD last bad driver, D3D12 chosen",
         API::D3D12,
         Color::Automatic,
         {"AMD Radeon RX 580", kAMD, driverVersion(24, 20, 11016, 4)},
         true},
        {"AMD next driver, D3D12 chosen",
         API::D3D12,
         Color::Automatic,
         {"AMD Radeon RX 580", kAMD, driverVersion(24, 20, 11016, 5)},
         false},
        {"RX 90 last bad driver, D3D12 chosen",
         API::D3D12,
         Color::Automatic,
         {"AMD Radeon RX 9070 XT", kAMD, driverVersion(32, 0, 31041, 1004)},
         true},
        {"RX 90 next driver, D3D12 chosen",
         API::D3D12,
         Color::Automatic,
         {"AMD Radeon RX 9070 XT", kAMD, driverVersion(32, 0, 31041, 1005)},
         false},
        {"RX 90 next driver, automatic",
         API::Automatic,
         Color::Standard,
         {"AMD Radeon RX 9070 XT", kAMD, driverVersion(32, 0, 31041, 1005)},
         true},
        {"RX 7 preferring HDR, automatic",
         API::Automatic,
         Color::Automatic,
         {"AMD Radeon RX 7900 XTX", kAMD, driverVersion(32, 0, 31041, 1005), true},
         true},
        {"RX 7 (TM) preferring HDR, automatic",
         API::Automatic,
         Color::Automatic,
         {"AMD Radeon(TM) RX 7600", kAMD, driverVersion(32, 0, 31041, 1005), true},
         true},
        {"RX 7 not preferring HDR",
         API::Automatic,
         Color::Automatic,
         {"AMD Radeon RX 7900 XTX", kAMD, driverVersion(32, 0, 31041, 1005), false},
         false},
        {"RX 7 with colour format chosen",
         API::Automatic,
         Color::High,
         {"AMD Radeon RX 7900 XTX", kAMD, driverVersion(32, 0, 31041, 1005), true},
         false},
        {"RX 7 with D3D12 chosen",
         API::D3D12,
         Color::Automatic,
         {"AMD Radeon RX 7900 XTX", kAMD, driverVersion(32, 0, 31041, 1005), true},
         false},
        {"RX 6 preferring HDR",
         API::Automatic,
         Color::Automatic,
         {"AMD Radeon RX 6800", kAMD, driverVersion(32, 0, 31041, 1005), true},
         false},
        {"Intel last bad driver, D3D12 chosen",
         API::D3D12,
         Color::Automatic,
         {"Intel(R) UHD Graphics", kIntel, driverVersion(31, 0, 101, 2115)},
         true},
        {"Intel next driver",
         API::Automatic,
         Color::Automatic,
         {"Intel(R) UHD Graphics", kIntel, driverVersion(31, 0, 101, 2116)},
         false},
        {"other vendor, old driver",
         API::Automatic,
         Color::Automatic,
         {"AMD Radeon RX 9070 XT", kMesa, driverVersion(1, 0, 0, 0)},
         false},
    };
    for (const WorkaroundCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApi d3d12{Gives::Device, c.gpu};
        FakeApi vulkan{Gives::Device, {"Vulkan GPU"}};
        Outcome o = openDevice(configWith(c.configured, c.color), d3d12, vulkan);
        ASSERT_EQ(o.result, SetupResult::Success);
        EXPECT_EQ(o.resolved, c.switches ? API::Vulkan : API::D3D12);
        EXPECT_EQ(o.deviceName, c.switches ? "Vulkan GPU" : c.gpu.name);
        EXPECT_EQ(o.out.find("Falling back to Vulkan due to device workaround.\n") != std::string::npos, c.switches);
        EXPECT_EQ(o.err, "");
    }
}

TEST(GraphicsDeviceTest, WorkaroundAppliesOnlyToD3D12) {
    // The same old NVIDIA driver reached through Vulkan stays where it is.
    FakeApi d3d12;
    FakeApi vulkan{Gives::Device, {"NVIDIA GeForce RTX 3080", kNVIDIA, driverVersion(30, 0, 14, 7514)}};
    Outcome o = openDevice(configWith(API::Automatic), d3d12, vulkan, /*underWine=*/true);
    ASSERT_EQ(o.result, SetupResult::Success);
    EXPECT_EQ(o.resolved, API::Vulkan);
    EXPECT_EQ(o.out.find("workaround"), std::string::npos);
    EXPECT_EQ(d3d12.interfacesMade, 0);
}

TEST(GraphicsDeviceTest, WorkaroundFailuresReportTheirResult) {
    const FakeGpu oldIntel{"Intel(R) UHD Graphics", kIntel, driverVersion(31, 0, 101, 2115)};
    const struct {
        Gives vulkan;
        SetupResult result;
        API resolved;
        const char* err;
    } cases[] = {
        {Gives::Nothing, SetupResult::GraphicsAPINotInitialized, API::D3D12, kNoApi},
        {Gives::NoDevice, SetupResult::NoCompatibleDevice, API::Vulkan, kNoDevice},
    };
    for (const auto& c : cases) {
        FakeApi d3d12{Gives::Device, oldIntel};
        FakeApi vulkan{c.vulkan, {}};
        Outcome o = openDevice(configWith(API::D3D12), d3d12, vulkan);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.resolved, c.resolved);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.deviceName, "");  // the D3D12 device is gone
        EXPECT_NE(o.out.find("Falling back to Vulkan due to device workaround.\n"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// Hardware resolve and high-precision colour

TEST(GraphicsDeviceTest, HardwareResolveFlag) {
    const uint64_t firstOff = driverVersion(32, 0, 15, 6590);
    const struct {
        const char* what;
        API configured;
        Resolve setting;
        uint32_t vendorId;
        uint64_t driver;
        bool expected;
    } cases[] = {
        {"disabled", API::D3D12, Resolve::Disabled, kMesa, driverVersion(1, 0, 0, 0), false},
        {"NVIDIA D3D12 automatic, first driver off", API::D3D12, Resolve::Automatic, kNVIDIA, firstOff, false},
        {"NVIDIA D3D12 automatic, driver before", API::D3D12, Resolve::Automatic, kNVIDIA, firstOff - 1, true},
        {"NVIDIA D3D12 automatic, unknown driver", API::D3D12, Resolve::Automatic, kNVIDIA, UINT64_MAX, true},
        {"NVIDIA D3D12 enabled", API::D3D12, Resolve::Enabled, kNVIDIA, firstOff, true},
        {"NVIDIA Vulkan automatic", API::Vulkan, Resolve::Automatic, kNVIDIA, firstOff, true},
        {"AMD D3D12 automatic", API::D3D12, Resolve::Automatic, kAMD, driverVersion(32, 0, 31041, 2000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApi d3d12{Gives::Device, {"GPU", c.vendorId, c.driver}};
        FakeApi vulkan{Gives::Device, {"GPU", c.vendorId, c.driver}};
        Outcome o = openDevice(configWith(c.configured, Color::Automatic, c.setting), d3d12, vulkan);
        ASSERT_EQ(o.result, SetupResult::Success);
        EXPECT_EQ(o.hardwareResolve, c.expected);
    }
}

TEST(GraphicsDeviceTest, UsesHDRFollowsColourFormatAndTheFinalDevice) {
    const struct {
        const char* what;
        API configured;
        Color color;
        FakeGpu d3d12Gpu;
        bool vulkanPrefersHDR;
        bool expected;
    } cases[] = {
        {"high", API::D3D12, Color::High, {}, false, true},
        {"standard on a device preferring HDR", API::D3D12, Color::Standard, {"GPU", kMesa, 1, true}, false, false},
        {"automatic, device prefers HDR", API::D3D12, Color::Automatic, {"GPU", kMesa, 1, true}, false, true},
        {"automatic, device does not", API::D3D12, Color::Automatic, {"GPU", kMesa, 1, false}, true, false},
        // The RX 7 switch leaves the D3D12 device behind: the Vulkan device
        // it ends on decides.
        {"automatic after the RX 7 switch",
         API::Automatic,
         Color::Automatic,
         {"AMD Radeon RX 7900 XTX", kAMD, driverVersion(32, 0, 31041, 1005), true},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApi d3d12{Gives::Device, c.d3d12Gpu};
        FakeApi vulkan{Gives::Device, {"Vulkan GPU", kMesa, 1, c.vulkanPrefersHDR}};
        Outcome o = openDevice(configWith(c.configured, c.color), d3d12, vulkan);
        ASSERT_EQ(o.result, SetupResult::Success);
        EXPECT_EQ(o.usesHDR, c.expected);
    }
}

// ---------------------------------------------------------------------------
// This machine: no Direct3D 12, Vulkan on the CPU driver.

TEST(GraphicsDeviceRealTest, AutomaticFallsBackFromD3D12ToVulkan) {
    UserConfiguration config;  // Automatic
    GraphicsDeviceSetup setup;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SetupResult result = Lumo::createGraphicsDevice(config, setup);
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();

    ASSERT_EQ(result, SetupResult::Success) << err;
    EXPECT_EQ(setup.resolvedAPI, API::Vulkan);
    ASSERT_TRUE(setup.renderInterface && setup.device);
    EXPECT_EQ(setup.renderInterface->getCapabilities().shaderFormat, prism::RenderShaderFormat::SPIRV);
    const size_t line = err.find(kD3D12Fallback);
    EXPECT_NE(line, std::string::npos) << err;
    EXPECT_EQ(err.find(kD3D12Fallback, line + 1), std::string::npos) << "fallback line printed twice";
    EXPECT_TRUE(std::regex_search(out, std::regex("^Device Name: .+\nDevice Vendor: 0x[0-9A-F]+\n"
                                                  "Driver Version: 0x[0-9a-f]+\n")))
        << out;
    EXPECT_NE(out.find(setup.device->getDescription().name), std::string::npos);
}

TEST(GraphicsDeviceRealTest, ChosenD3D12DoesNotFallBack) {
    GraphicsDeviceSetup setup;
    testing::internal::CaptureStderr();
    SetupResult result = Lumo::createGraphicsDevice(configWith(API::D3D12), setup);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, SetupResult::GraphicsAPINotInitialized);
    EXPECT_EQ(setup.renderInterface, nullptr);
    EXPECT_NE(err.find(kNoApi), std::string::npos) << err;
    EXPECT_EQ(err.find("Falling back"), std::string::npos) << err;
}

}  // namespace
