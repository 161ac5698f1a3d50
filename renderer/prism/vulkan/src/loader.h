// Run-time loading of the Vulkan loader library and tables of the entry
// points the back end calls.
#pragma once

#include <string>

#include "vk.h"

namespace prism::vulkan {

#define PRISM_VK_GLOBAL_FUNCTIONS(X)          \
    X(vkCreateInstance)                       \
    X(vkEnumerateInstanceExtensionProperties) \
    X(vkEnumerateInstanceLayerProperties)     \
    X(vkEnumerateInstanceVersion)

#if defined(_WIN32)
#define PRISM_VK_SURFACE_FUNCTIONS(X) X(vkCreateWin32SurfaceKHR)
#else
#define PRISM_VK_SURFACE_FUNCTIONS(X) X(vkCreateXlibSurfaceKHR)
#endif

#define PRISM_VK_INSTANCE_FUNCTIONS(X)           \
    X(vkDestroyInstance)                         \
    X(vkEnumeratePhysicalDevices)                \
    X(vkGetPhysicalDeviceProperties)             \
    X(vkGetPhysicalDeviceProperties2)            \
    X(vkGetPhysicalDeviceFeatures2)              \
    X(vkGetPhysicalDeviceQueueFamilyProperties)  \
    X(vkGetPhysicalDeviceMemoryProperties)       \
    X(vkGetPhysicalDeviceFormatProperties)       \
    X(vkGetPhysicalDeviceImageFormatProperties)  \
    X(vkEnumerateDeviceExtensionProperties)      \
    X(vkCreateDevice)                            \
    X(vkGetDeviceProcAddr)                       \
    X(vkDestroySurfaceKHR)                       \
    X(vkGetPhysicalDeviceSurfaceSupportKHR)      \
    X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR) \
    X(vkGetPhysicalDeviceSurfaceFormatsKHR)      \
    X(vkGetPhysicalDeviceSurfacePresentModesKHR) \
    X(vkCreateDebugUtilsMessengerEXT)            \
    X(vkDestroyDebugUtilsMessengerEXT)           \
    X(vkSetDebugUtilsObjectNameEXT)              \
    PRISM_VK_SURFACE_FUNCTIONS(X)

#define PRISM_VK_DEVICE_FUNCTIONS(X)  \
    X(vkDestroyDevice)                \
    X(vkGetDeviceQueue)               \
    X(vkDeviceWaitIdle)               \
    X(vkQueueSubmit)                  \
    X(vkQueueWaitIdle)                \
    X(vkAllocateMemory)               \
    X(vkFreeMemory)                   \
    X(vkMapMemory)                    \
    X(vkUnmapMemory)                  \
    X(vkFlushMappedMemoryRanges)      \
    X(vkInvalidateMappedMemoryRanges) \
    X(vkBindBufferMemory)             \
    X(vkBindImageMemory)              \
    X(vkGetBufferMemoryRequirements)  \
    X(vkGetImageMemoryRequirements)   \
    X(vkCreateBuffer)                 \
    X(vkDestroyBuffer)                \
    X(vkCreateBufferView)             \
    X(vkDestroyBufferView)            \
    X(vkCreateImage)                  \
    X(vkDestroyImage)                 \
    X(vkCreateImageView)              \
    X(vkDestroyImageView)             \
    X(vkCreateSampler)                \
    X(vkDestroySampler)               \
    X(vkCreateShaderModule)           \
    X(vkDestroyShaderModule)          \
    X(vkCreatePipelineLayout)         \
    X(vkDestroyPipelineLayout)        \
    X(vkCreateDescriptorSetLayout)    \
    X(vkDestroyDescriptorSetLayout)   \
    X(vkCreateDescriptorPool)         \
    X(vkDestroyDescriptorPool)        \
    X(vkAllocateDescriptorSets)       \
    X(vkUpdateDescriptorSets)         \
    X(vkCreateComputePipelines)       \
    X(vkCreateGraphicsPipelines)      \
    X(vkDestroyPipeline)              \
    X(vkCreateCommandPool)            \
    X(vkDestroyCommandPool)           \
    X(vkResetCommandPool)             \
    X(vkAllocateCommandBuffers)       \
    X(vkBeginCommandBuffer)           \
    X(vkEndCommandBuffer)             \
    X(vkCreateSemaphore)              \
    X(vkDestroySemaphore)             \
    X(vkWaitSemaphores)               \
    X(vkCreateQueryPool)              \
    X(vkDestroyQueryPool)             \
    X(vkGetQueryPoolResults)          \
    X(vkCmdBindPipeline)              \
    X(vkCmdBindDescriptorSets)        \
    X(vkCmdPushConstants)             \
    X(vkCmdBindVertexBuffers)         \
    X(vkCmdBindIndexBuffer)           \
    X(vkCmdSetViewport)               \
    X(vkCmdSetScissor)                \
    X(vkCmdDraw)                      \
    X(vkCmdDrawIndexed)               \
    X(vkCmdDispatch)                  \
    X(vkCmdCopyBuffer)                \
    X(vkCmdCopyBufferToImage)         \
    X(vkCmdCopyImageToBuffer)         \
    X(vkCmdCopyImage)                 \
    X(vkCmdResolveImage)              \
    X(vkCmdClearAttachments)          \
    X(vkCmdResetQueryPool)            \
    X(vkCmdWriteTimestamp)            \
    X(vkCmdPipelineBarrier2)          \
    X(vkCmdBeginRendering)            \
    X(vkCmdEndRendering)              \
    X(vkCreateSwapchainKHR)           \
    X(vkDestroySwapchainKHR)          \
    X(vkGetSwapchainImagesKHR)        \
    X(vkAcquireNextImageKHR)          \
    X(vkQueuePresentKHR)

#define PRISM_VK_DECLARE(name) PFN_##name name = nullptr;

struct GlobalFunctions {
    PFN_vkGetInstanceProcAddr vkGetInstanceProcAddr = nullptr;
    PRISM_VK_GLOBAL_FUNCTIONS(PRISM_VK_DECLARE)
};

struct InstanceFunctions {
    PRISM_VK_INSTANCE_FUNCTIONS(PRISM_VK_DECLARE)
};

struct DeviceFunctions {
    PRISM_VK_DEVICE_FUNCTIONS(PRISM_VK_DECLARE)
};

#undef PRISM_VK_DECLARE

// Opens the system's Vulkan loader (once per process) and fetches the global
// entry points. False with a message when there is no loader.
bool loadGlobalFunctions(GlobalFunctions* out, std::string* error);
void loadInstanceFunctions(const GlobalFunctions& global, VkInstance instance, InstanceFunctions* out);
// Entry points promoted to core in Vulkan 1.3 fall back to their KHR names.
void loadDeviceFunctions(const InstanceFunctions& instance, VkDevice device, DeviceFunctions* out);

}  // namespace prism::vulkan
