// The renderer's persistent user settings, with their defaults, their JSON
// document and the validation that brings edited or read values back into
// range.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

namespace Lumo {

struct UserConfiguration {
    enum class GraphicsAPI : int32_t { D3D12 = 0, Vulkan = 1, Metal = 2, Automatic = 3 };
    enum class Resolution : int32_t { Original = 0, WindowIntegerScale = 1, Manual = 2 };
    enum class Antialiasing : int32_t { None = 0, MSAA2X = 1, MSAA4X = 2, MSAA8X = 3 };
    enum class Filtering : int32_t { Nearest = 0, Linear = 1, AntiAliasedPixelScaling = 2 };
    enum class AspectRatio : int32_t { Original = 0, Expand = 1, Manual = 2 };
    enum class Upscale2D : int32_t { Original = 0, ScaledOnly = 1, All = 2 };
    enum class RefreshRate : int32_t { Original = 0, Display = 1, Manual = 2 };
    enum class InternalColorFormat : int32_t { Standard = 0, High = 1, Automatic = 2 };
    enum class HardwareResolve : int32_t { Disabled = 0, Enabled = 1, Automatic = 2 };

    GraphicsAPI graphicsAPI = GraphicsAPI::Automatic;
    Resolution resolution = Resolution::WindowIntegerScale;
    int32_t displayBuffering = 0;  // 0 double, 1 triple
    Antialiasing antialiasing = Antialiasing::None;
    double resolutionMultiplier = 2.0;
    int32_t downsampleMultiplier = 1;
    Filtering filtering = Filtering::AntiAliasedPixelScaling;
    AspectRatio aspectRatio = AspectRatio::Original;
    double aspectTarget = static_cast<double>(16.0f / 9.0f);
    AspectRatio extAspectRatio = AspectRatio::Original;
    double extAspectTarget = static_cast<double>(16.0f / 9.0f);
    Upscale2D upscale2D = Upscale2D::ScaledOnly;
    bool threePointFiltering = true;
    RefreshRate refreshRate = RefreshRate::Original;
    int32_t refreshRateTarget = 60;  // Hz
    InternalColorFormat internalColorFormat = InternalColorFormat::Automatic;
    HardwareResolve hardwareResolve = HardwareResolve::Automatic;
    bool idleWorkActive = true;
    bool developerMode = false;

    // Reads the document {"configuration": {...}}: missing keys keep their
    // defaults, unknown ones are ignored. A parse or type error prints
    // "JSON parsing error: ..." to standard error, leaves every field at its
    // default and returns false. Does not validate.
    bool read(std::istream& stream);
    // Writes the document with 4-space indentation and sorted keys; false when
    // the stream went bad.
    bool write(std::ostream& stream) const;

    // Clamps every field into its range, in field order; Metal becomes
    // Automatic.
    void validate();
    // 1, 2, 4 or 8 samples for the antialiasing setting.
    uint32_t msaaSampleCount() const;
};

// The sample count of an antialiasing value; 1 for an unknown value.
uint32_t sampleCountFromAntialiasing(UserConfiguration::Antialiasing value);

}  // namespace Lumo
