// The Vulkan instance: loader, extensions, validation and device choice.
#include <algorithm>
#include <cstring>

#include "backend.h"

namespace prism {

std::unique_ptr<RenderInterface> createVulkanInterface() { return vulkan::createInterface({}); }

namespace vulkan {

namespace interface_detail {

constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";
#if defined(_WIN32)
constexpr const char* kPlatformSurfaceExtension = "VK_KHR_win32_surface";
#else
constexpr const char* kPlatformSurfaceExtension = "VK_KHR_xlib_surface";
#endif

VKAPI_ATTR VkBool32 VKAPI_CALL debugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                             VkDebugUtilsMessageTypeFlagsEXT types,
                                             const VkDebugUtilsMessengerCallbackDataEXT* data, void* userData) {
    // Loader chatter (the general type) is not a finding about our use of the API.
    if ((types & (VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT)) ==
        0) {
        return VK_FALSE;
    }
    static_cast<VulkanInterface*>(userData)->reportValidationMessage(severity, data->pMessage);
    return VK_FALSE;
}

}  // namespace interface_detail

bool hasExtension(const std::vector<VkExtensionProperties>& extensions, const char* name) {
    return std::any_of(extensions.begin(), extensions.end(),
                       [name](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

std::unique_ptr<RenderInterface> createInterface(const InterfaceOptions& options) {
    auto renderInterface = std::make_unique<VulkanInterface>();
    if (!renderInterface->setup(options)) {
        return nullptr;
    }
    return renderInterface;
}

VulkanInterface::~VulkanInterface() {
    if (messenger_ != VK_NULL_HANDLE) {
        vki.vkDestroyDebugUtilsMessengerEXT(instance, messenger_, nullptr);
    }
    if (instance != VK_NULL_HANDLE) {
        vki.vkDestroyInstance(instance, nullptr);
    }
}

void VulkanInterface::reportValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity, const char* message) {
    MessageSeverity level = MessageSeverity::VERBOSE;
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        level = MessageSeverity::ERROR;
    } else if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
        level = MessageSeverity::WARNING;
    } else if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT) {
        level = MessageSeverity::INFO;
    }
    if (options_.onValidationMessage) {
        options_.onValidationMessage(level, message != nullptr ? message : "");
    } else if (level >= MessageSeverity::WARNING) {
        reportError("validation: %s", message != nullptr ? message : "");
    }
}

bool VulkanInterface::setup(const InterfaceOptions& options) {
    using namespace interface_detail;
    options_ = options;
    std::string error;
    if (!loadGlobalFunctions(&global, &error)) {
        reportError("Vulkan is not available: %s", error.c_str());
        return false;
    }
    uint32_t loaderVersion = VK_API_VERSION_1_0;
    if (global.vkEnumerateInstanceVersion != nullptr) {
        global.vkEnumerateInstanceVersion(&loaderVersion);
    }
    if (loaderVersion < VK_API_VERSION_1_2) {
        reportError("the Vulkan loader offers version %u.%u; 1.2 is needed", VK_API_VERSION_MAJOR(loaderVersion),
                    VK_API_VERSION_MINOR(loaderVersion));
        return false;
    }

    uint32_t count = 0;
    global.vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> available(count);
    global.vkEnumerateInstanceExtensionProperties(nullptr, &count, available.data());

    std::vector<const char*> extensions;
    std::vector<const char*> layers;
    if (hasExtension(available, "VK_KHR_surface") && hasExtension(available, kPlatformSurfaceExtension)) {
        extensions.push_back("VK_KHR_surface");
        extensions.push_back(kPlatformSurfaceExtension);
        surfaceSupported = true;
    }
    if (options.validation) {
        global.vkEnumerateInstanceLayerProperties(&count, nullptr);
        std::vector<VkLayerProperties> layerProperties(count);
        global.vkEnumerateInstanceLayerProperties(&count, layerProperties.data());
        const bool found = std::any_of(layerProperties.begin(), layerProperties.end(), [](const VkLayerProperties& l) {
            return std::strcmp(l.layerName, kValidationLayer) == 0;
        });
        if (!found) {
            reportError("the Vulkan validation layer is not installed");
            return false;
        }
        layers.push_back(kValidationLayer);
        // The layer brings the debug-utils extension with it.
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
        debugUtils = true;
    } else if (hasExtension(available, VK_EXT_DEBUG_UTILS_EXTENSION_NAME)) {
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
        debugUtils = true;
    }

    VkApplicationInfo application = {VK_STRUCTURE_TYPE_APPLICATION_INFO};
    application.pApplicationName = "Lumo";
    application.pEngineName = "prism";
    application.apiVersion = std::min<uint32_t>(loaderVersion, VK_API_VERSION_1_3);

    VkDebugUtilsMessengerCreateInfoEXT messengerInfo = {VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messengerInfo.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT;
    messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messengerInfo.pfnUserCallback = debugCallback;
    messengerInfo.pUserData = this;

    VkValidationFeatureEnableEXT enables[] = {VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
    VkValidationFeaturesEXT features = {VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT};
    features.enabledValidationFeatureCount = 1;
    features.pEnabledValidationFeatures = enables;

    VkInstanceCreateInfo info = {VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &application;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    info.enabledLayerCount = static_cast<uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    if (options.validation) {
        // Also checks the instance's own creation and destruction.
        info.pNext = &messengerInfo;
        if (options.synchronizationValidation) {
            messengerInfo.pNext = &features;
        }
    }
    const VkResult result = global.vkCreateInstance(&info, nullptr, &instance);
    if (result != VK_SUCCESS) {
        reportError("vkCreateInstance failed (%s)", resultName(result));
        return false;
    }
    loadInstanceFunctions(global, instance, &vki);
    if (options.validation) {
        messengerInfo.pNext = nullptr;
        if (vki.vkCreateDebugUtilsMessengerEXT(instance, &messengerInfo, nullptr, &messenger_) != VK_SUCCESS) {
            reportError("the validation messenger could not be created");
            return false;
        }
    }

    vki.vkEnumeratePhysicalDevices(instance, &count, nullptr);
    physicalDevices_.resize(count);
    vki.vkEnumeratePhysicalDevices(instance, &count, physicalDevices_.data());
    capabilities_.shaderFormat = RenderShaderFormat::SPIRV;
    return true;
}

std::vector<std::string> VulkanInterface::getDeviceNames() const {
    std::vector<std::string> names;
    for (VkPhysicalDevice physicalDevice : physicalDevices_) {
        VkPhysicalDeviceProperties properties;
        vki.vkGetPhysicalDeviceProperties(physicalDevice, &properties);
        names.emplace_back(properties.deviceName);
    }
    return names;
}

std::unique_ptr<RenderDevice> VulkanInterface::createDevice(const std::string& preferredDeviceName) {
    // Rank: a device named as preferred, then discrete, integrated, virtual,
    // then CPU devices.
    auto rank = [&](VkPhysicalDevice physicalDevice) {
        VkPhysicalDeviceProperties properties;
        vki.vkGetPhysicalDeviceProperties(physicalDevice, &properties);
        int score = 0;
        switch (properties.deviceType) {
            case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: score = 4; break;
            case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: score = 3; break;
            case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: score = 2; break;
            case VK_PHYSICAL_DEVICE_TYPE_CPU: score = 1; break;
            default: break;
        }
        if (!preferredDeviceName.empty() &&
            std::strstr(properties.deviceName, preferredDeviceName.c_str()) != nullptr) {
            score += 100;
        }
        return score;
    };
    std::vector<VkPhysicalDevice> candidates = physicalDevices_;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](VkPhysicalDevice a, VkPhysicalDevice b) { return rank(a) > rank(b); });
    for (VkPhysicalDevice physicalDevice : candidates) {
        auto device = std::make_unique<VulkanDevice>(this, physicalDevice);
        if (device->setup()) {
            return device;
        }
    }
    reportError("no Vulkan device is usable");
    return nullptr;
}

}  // namespace vulkan
}  // namespace prism
