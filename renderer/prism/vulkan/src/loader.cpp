#include "loader.h"

#include <mutex>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace prism::vulkan {

namespace loader_detail {

void* openLoaderLibrary() {
#if defined(_WIN32)
    return reinterpret_cast<void*>(LoadLibraryA("vulkan-1.dll"));
#else
    void* handle = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        handle = dlopen("libvulkan.so", RTLD_NOW | RTLD_LOCAL);
    }
    return handle;
#endif
}

void* findSymbol(void* library, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

}  // namespace loader_detail

bool loadGlobalFunctions(GlobalFunctions* out, std::string* error) {
    // The library stays loaded for the life of the process: objects of any
    // interface may still call into it during static destruction.
    static std::once_flag once;
    static void* library = nullptr;
    std::call_once(once, [] { library = loader_detail::openLoaderLibrary(); });
    if (library == nullptr) {
        *error = "the Vulkan loader library could not be opened";
        return false;
    }
    out->vkGetInstanceProcAddr =
        reinterpret_cast<PFN_vkGetInstanceProcAddr>(loader_detail::findSymbol(library, "vkGetInstanceProcAddr"));
    if (out->vkGetInstanceProcAddr == nullptr) {
        *error = "the Vulkan loader has no vkGetInstanceProcAddr";
        return false;
    }
#define PRISM_VK_LOAD(name) out->name = reinterpret_cast<PFN_##name>(out->vkGetInstanceProcAddr(nullptr, #name));
    PRISM_VK_GLOBAL_FUNCTIONS(PRISM_VK_LOAD)
#undef PRISM_VK_LOAD
    if (out->vkCreateInstance == nullptr || out->vkEnumerateInstanceExtensionProperties == nullptr) {
        *error = "the Vulkan loader lacks vkCreateInstance";
        return false;
    }
    return true;
}

void loadInstanceFunctions(const GlobalFunctions& global, VkInstance instance, InstanceFunctions* out) {
#define PRISM_VK_LOAD(name) out->name = reinterpret_cast<PFN_##name>(global.vkGetInstanceProcAddr(instance, #name));
    PRISM_VK_INSTANCE_FUNCTIONS(PRISM_VK_LOAD)
#undef PRISM_VK_LOAD
}

void loadDeviceFunctions(const InstanceFunctions& instance, VkDevice device, DeviceFunctions* out) {
#define PRISM_VK_LOAD(name) out->name = reinterpret_cast<PFN_##name>(instance.vkGetDeviceProcAddr(device, #name));
    PRISM_VK_DEVICE_FUNCTIONS(PRISM_VK_LOAD)
#undef PRISM_VK_LOAD
    if (out->vkCmdPipelineBarrier2 == nullptr) {
        out->vkCmdPipelineBarrier2 = reinterpret_cast<PFN_vkCmdPipelineBarrier2>(
            instance.vkGetDeviceProcAddr(device, "vkCmdPipelineBarrier2KHR"));
    }
    if (out->vkCmdBeginRendering == nullptr) {
        out->vkCmdBeginRendering =
            reinterpret_cast<PFN_vkCmdBeginRendering>(instance.vkGetDeviceProcAddr(device, "vkCmdBeginRenderingKHR"));
    }
    if (out->vkCmdEndRendering == nullptr) {
        out->vkCmdEndRendering =
            reinterpret_cast<PFN_vkCmdEndRendering>(instance.vkGetDeviceProcAddr(device, "vkCmdEndRenderingKHR"));
    }
}

}  // namespace prism::vulkan
