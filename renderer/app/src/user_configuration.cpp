#include "lumo/app/user_configuration.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>

namespace Lumo {

namespace user_configuration_detail {

using json = nlohmann::json;

// The texts of each enumeration, in value order.
constexpr std::array<std::string_view, 4> graphicsAPITexts = {"D3D12", "Vulkan", "Metal", "Automatic"};
constexpr std::array<std::string_view, 3> resolutionTexts = {"Original", "WindowIntegerScale", "Manual"};
constexpr std::array<std::string_view, 4> antialiasingTexts = {"None", "MSAA2X", "MSAA4X", "MSAA8X"};
constexpr std::array<std::string_view, 3> filteringTexts = {"Nearest", "Linear", "AntiAliasedPixelScaling"};
constexpr std::array<std::string_view, 3> aspectRatioTexts = {"Original", "Expand", "Manual"};
constexpr std::array<std::string_view, 3> upscale2DTexts = {"Original", "ScaledOnly", "All"};
constexpr std::array<std::string_view, 3> refreshRateTexts = {"Original", "Display", "Manual"};
constexpr std::array<std::string_view, 3> colorFormatTexts = {"Standard", "High", "Automatic"};
constexpr std::array<std::string_view, 3> hardwareResolveTexts = {"Disabled", "Enabled", "Automatic"};

// The first entry whose text equals the value; the first entry for any other
// text and for a value that is not a string.
template <typename E, size_t N>
void readEnum(const json& object, const char* key, const std::array<std::string_view, N>& texts, E& value) {
    const auto found = object.find(key);
    if (found == object.end()) return;
    value = static_cast<E>(0);
    if (!found->is_string()) return;
    const std::string& text = found->template get_ref<const std::string&>();
    for (size_t i = 0; i < N; i++) {
        if (texts[i] == text) {
            value = static_cast<E>(i);
            return;
        }
    }
}

template <typename E, size_t N>
std::string enumText(E value, const std::array<std::string_view, N>& texts) {
    const auto index = static_cast<int64_t>(value);
    return std::string(index >= 0 && index < static_cast<int64_t>(N) ? texts[index] : texts[0]);
}

// A present key converted to the field's type; a value of another type
// raises the library's type error.
template <typename T>
void readValue(const json& object, const char* key, T& value) {
    const auto found = object.find(key);
    if (found == object.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        value = found->template get<bool>();
    } else {
        // The library would take a boolean as a number.
        if (!found->is_number()) {
            throw json::type_error::create(302, std::string("type must be number, but is ") + found->type_name(),
                                           &*found);
        }
        value = found->template get<T>();
    }
}

// Every field of the document's "configuration" object; raises the library's
// errors for a top level or "configuration" that is not an object.
void readDocument(const json& document, UserConfiguration& c) {
    if (document.is_object() && !document.contains("configuration")) return;
    const json& object = document.at("configuration");
    if (!object.is_object()) (void)object.at("graphicsAPI");
    readEnum(object, "graphicsAPI", graphicsAPITexts, c.graphicsAPI);
    readEnum(object, "resolution", resolutionTexts, c.resolution);
    readValue(object, "displayBuffering", c.displayBuffering);
    readEnum(object, "antialiasing", antialiasingTexts, c.antialiasing);
    readValue(object, "resolutionMultiplier", c.resolutionMultiplier);
    readValue(object, "downsampleMultiplier", c.downsampleMultiplier);
    readEnum(object, "filtering", filteringTexts, c.filtering);
    readEnum(object, "aspectRatio", aspectRatioTexts, c.aspectRatio);
    readValue(object, "aspectTarget", c.aspectTarget);
    readEnum(object, "extAspectRatio", aspectRatioTexts, c.extAspectRatio);
    readValue(object, "extAspectTarget", c.extAspectTarget);
    readEnum(object, "upscale2D", upscale2DTexts, c.upscale2D);
    readValue(object, "threePointFiltering", c.threePointFiltering);
    readEnum(object, "refreshRate", refreshRateTexts, c.refreshRate);
    readValue(object, "refreshRateTarget", c.refreshRateTarget);
    readEnum(object, "internalColorFormat", colorFormatTexts, c.internalColorFormat);
    readEnum(object, "hardwareResolve", hardwareResolveTexts, c.hardwareResolve);
    readValue(object, "idleWorkActive", c.idleWorkActive);
    readValue(object, "developerMode", c.developerMode);
}

template <typename E>
void clampEnum(E& value, E low, E high) {
    value =
        static_cast<E>(std::clamp(static_cast<int32_t>(value), static_cast<int32_t>(low), static_cast<int32_t>(high)));
}

}  // namespace user_configuration_detail

bool UserConfiguration::read(std::istream& stream) {
    using namespace user_configuration_detail;
    UserConfiguration read;
    try {
        json document;
        stream >> document;  // the text after the first complete value is left unread
        readDocument(document, read);
    } catch (const json::exception& error) {
        std::fprintf(stderr, "JSON parsing error: %s\n", error.what());
        *this = UserConfiguration();
        return false;
    }
    *this = read;
    return !stream.bad();
}

bool UserConfiguration::write(std::ostream& stream) const {
    using namespace user_configuration_detail;
    json object;
    object["graphicsAPI"] = enumText(graphicsAPI, graphicsAPITexts);
    object["resolution"] = enumText(resolution, resolutionTexts);
    object["displayBuffering"] = displayBuffering;
    object["antialiasing"] = enumText(antialiasing, antialiasingTexts);
    object["resolutionMultiplier"] = resolutionMultiplier;
    object["downsampleMultiplier"] = downsampleMultiplier;
    object["filtering"] = enumText(filtering, filteringTexts);
    object["aspectRatio"] = enumText(aspectRatio, aspectRatioTexts);
    object["aspectTarget"] = aspectTarget;
    object["extAspectRatio"] = enumText(extAspectRatio, aspectRatioTexts);
    object["extAspectTarget"] = extAspectTarget;
    object["upscale2D"] = enumText(upscale2D, upscale2DTexts);
    object["threePointFiltering"] = threePointFiltering;
    object["refreshRate"] = enumText(refreshRate, refreshRateTexts);
    object["refreshRateTarget"] = refreshRateTarget;
    object["internalColorFormat"] = enumText(internalColorFormat, colorFormatTexts);
    object["hardwareResolve"] = enumText(hardwareResolve, hardwareResolveTexts);
    object["idleWorkActive"] = idleWorkActive;
    object["developerMode"] = developerMode;
    json document;
    document["configuration"] = object;
    stream << document.dump(4) << '\n';
    return !stream.bad();
}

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
