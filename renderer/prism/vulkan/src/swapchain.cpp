// Swap chains: a surface of the window and the presentable textures.
#include <algorithm>

#include "backend.h"

namespace prism::vulkan {

std::unique_ptr<RenderSwapChain> VulkanCommandQueue::createSwapChain(RenderWindow renderWindow, uint32_t textureCount,
                                                                     RenderFormat format, uint32_t maxFrameLatency) {
    // Frame latency only matters with present-wait, which this back end does
    // not offer.
    auto swapChain = std::make_unique<VulkanSwapChain>();
    if (!swapChain->setup(this, renderWindow, textureCount, format)) {
        return nullptr;
    }
    return swapChain;
}

bool VulkanSwapChain::setup(VulkanCommandQueue* queue, RenderWindow window, uint32_t textureCount,
                            RenderFormat format) {
    queue_ = queue;
    device_ = queue->device;
    window_ = window;
    requestedTextureCount_ = std::max(textureCount, 1u);
    const InstanceFunctions& vki = device_->renderInterface->vki;
    if (!device_->swapchainSupported) {
        reportError("the device cannot present to windows");
        return false;
    }
#if defined(_WIN32)
    VkWin32SurfaceCreateInfoKHR surfaceInfo = {VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR};
    surfaceInfo.hwnd = static_cast<HWND>(window.hwnd);
    VkResult result = vki.vkCreateWin32SurfaceKHR(device_->renderInterface->instance, &surfaceInfo, nullptr, &surface_);
#else
    if (window.display == nullptr || window.window == 0) {
        reportError("a swap chain needs an X11 window");
        return false;
    }
    VkXlibSurfaceCreateInfoKHR surfaceInfo = {VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR};
    surfaceInfo.dpy = static_cast<Display*>(window.display);
    surfaceInfo.window = window.window;
    VkResult result = vki.vkCreateXlibSurfaceKHR(device_->renderInterface->instance, &surfaceInfo, nullptr, &surface_);
#endif
    if (result != VK_SUCCESS) {
        reportError("the window's surface could not be created (%s)", resultName(result));
        surface_ = VK_NULL_HANDLE;
        return false;
    }
    VkBool32 presentable = VK_FALSE;
    vki.vkGetPhysicalDeviceSurfaceSupportKHR(device_->physicalDevice, device_->queueFamily, surface_, &presentable);
    if (!presentable) {
        reportError("the device's queue cannot present to this window");
        return false;
    }
    uint32_t count = 0;
    vki.vkGetPhysicalDeviceSurfaceFormatsKHR(device_->physicalDevice, surface_, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vki.vkGetPhysicalDeviceSurfaceFormatsKHR(device_->physicalDevice, surface_, &count, formats.data());
    format_ = toVk(format);
    const bool found = std::any_of(formats.begin(), formats.end(), [this](const VkSurfaceFormatKHR& f) {
        return f.format == format_ && f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    });
    if (!found) {
        reportError("the window cannot show %s", formatInfo(format).name);
        return false;
    }
    textureDesc_ = RenderTextureDesc::ColorTarget(1, 1, format);
    resize();  // a window with no area gives an empty swap chain for now
    return true;
}

VulkanSwapChain::~VulkanSwapChain() {
    destroySwapchain();
    if (surface_ != VK_NULL_HANDLE) {
        device_->renderInterface->vki.vkDestroySurfaceKHR(device_->renderInterface->instance, surface_, nullptr);
    }
}

bool VulkanSwapChain::windowExtent(uint32_t* width, uint32_t* height) const {
    *width = 0;
    *height = 0;
    if (!windowIsShown(window_)) {
        return true;
    }
    VkSurfaceCapabilitiesKHR caps;
    if (device_->renderInterface->vki.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device_->physicalDevice, surface_,
                                                                                &caps) != VK_SUCCESS) {
        return false;
    }
    if (caps.currentExtent.width != UINT32_MAX) {
        *width = caps.currentExtent.width;
        *height = caps.currentExtent.height;
    }
    return true;
}

void VulkanSwapChain::destroySwapchain() {
    if (swapchain_ == VK_NULL_HANDLE) {
        return;
    }
    // Presentation and rendering may still use the images.
    device_->waitIdle();
    textures_.clear();
    device_->vk.vkDestroySwapchainKHR(device_->device, swapchain_, nullptr);
    swapchain_ = VK_NULL_HANDLE;
}

bool VulkanSwapChain::resize() {
    const InstanceFunctions& vki = device_->renderInterface->vki;
    uint32_t width = 0;
    uint32_t height = 0;
    windowExtent(&width, &height);
    if (width == 0 || height == 0) {
        destroySwapchain();
        width_ = 0;
        height_ = 0;
        outOfDate_ = false;
        vsyncChanged_ = false;
        return false;
    }
    VkSurfaceCapabilitiesKHR caps;
    VkResult result = vki.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device_->physicalDevice, surface_, &caps);
    if (result != VK_SUCCESS) {
        reportError("the window's surface cannot be queried (%s)", resultName(result));
        return false;
    }
    uint32_t imageCount = std::max(requestedTextureCount_, caps.minImageCount);
    if (caps.maxImageCount > 0) {
        imageCount = std::min(imageCount, caps.maxImageCount);
    }
    uint32_t count = 0;
    vki.vkGetPhysicalDeviceSurfacePresentModesKHR(device_->physicalDevice, surface_, &count, nullptr);
    std::vector<VkPresentModeKHR> modes(count);
    vki.vkGetPhysicalDeviceSurfacePresentModesKHR(device_->physicalDevice, surface_, &count, modes.data());
    auto hasMode = [&](VkPresentModeKHR mode) { return std::find(modes.begin(), modes.end(), mode) != modes.end(); };
    VkPresentModeKHR presentMode = VK_PRESENT_MODE_FIFO_KHR;
    if (!vsync_) {
        if (hasMode(VK_PRESENT_MODE_MAILBOX_KHR)) {
            presentMode = VK_PRESENT_MODE_MAILBOX_KHR;
        } else if (hasMode(VK_PRESENT_MODE_IMMEDIATE_KHR)) {
            presentMode = VK_PRESENT_MODE_IMMEDIATE_KHR;
        }
    }
    VkImageUsageFlags usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    usage |= caps.supportedUsageFlags & (VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT);
    VkCompositeAlphaFlagBitsKHR compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    if ((caps.supportedCompositeAlpha & compositeAlpha) == 0) {
        compositeAlpha = static_cast<VkCompositeAlphaFlagBitsKHR>(caps.supportedCompositeAlpha &
                                                                  (~caps.supportedCompositeAlpha + 1));
    }

    VkSwapchainCreateInfoKHR info = {VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    info.surface = surface_;
    info.minImageCount = imageCount;
    info.imageFormat = format_;
    info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    info.imageExtent = {std::clamp(width, caps.minImageExtent.width, caps.maxImageExtent.width),
                        std::clamp(height, caps.minImageExtent.height, caps.maxImageExtent.height)};
    info.imageArrayLayers = 1;
    info.imageUsage = usage;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    info.compositeAlpha = compositeAlpha;
    info.presentMode = presentMode;
    info.clipped = VK_TRUE;
    info.oldSwapchain = swapchain_;
    // The old images may still be in use until the device is idle.
    if (swapchain_ != VK_NULL_HANDLE) {
        device_->waitIdle();
    }
    VkSwapchainKHR created = VK_NULL_HANDLE;
    result = device_->vk.vkCreateSwapchainKHR(device_->device, &info, nullptr, &created);
    destroySwapchain();
    if (result != VK_SUCCESS) {
        reportError("vkCreateSwapchainKHR failed (%s)", resultName(result));
        width_ = 0;
        height_ = 0;
        return false;
    }
    swapchain_ = created;
    width_ = info.imageExtent.width;
    height_ = info.imageExtent.height;
    outOfDate_ = false;
    vsyncChanged_ = false;

    device_->vk.vkGetSwapchainImagesKHR(device_->device, swapchain_, &count, nullptr);
    std::vector<VkImage> images(count);
    device_->vk.vkGetSwapchainImagesKHR(device_->device, swapchain_, &count, images.data());
    for (VkImage image : images) {
        auto texture = std::make_unique<VulkanTexture>();
        texture->device = device_;
        texture->image = image;
        texture->ownsImage = false;
        texture->format = format_;
        texture->desc = textureDesc_;
        texture->desc.width = width_;
        texture->desc.height = height_;
        textures_.push_back(std::move(texture));
    }
    return true;
}

bool VulkanSwapChain::needsResize() const {
    if (outOfDate_ || vsyncChanged_) {
        return true;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (!windowExtent(&width, &height)) {
        return false;
    }
    if (isEmpty()) {
        return width > 0 && height > 0;
    }
    return width != width_ || height != height_;
}

void VulkanSwapChain::setVsyncEnabled(bool vsyncEnabled) {
    if (vsyncEnabled != vsync_) {
        vsync_ = vsyncEnabled;
        vsyncChanged_ = true;
    }
}

RenderTexture* VulkanSwapChain::getTexture(uint32_t textureIndex) {
    return textureIndex < textures_.size() ? textures_[textureIndex].get() : nullptr;
}

bool VulkanSwapChain::acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) {
    if (swapchain_ == VK_NULL_HANDLE || signalSemaphore == nullptr) {
        return false;
    }
    const VkSemaphore semaphore = static_cast<VulkanCommandSemaphore*>(signalSemaphore)->semaphore;
    const VkResult result = device_->vk.vkAcquireNextImageKHR(device_->device, swapchain_, UINT64_MAX, semaphore,
                                                              VK_NULL_HANDLE, textureIndex);
    switch (result) {
        case VK_SUCCESS: return true;
        case VK_SUBOPTIMAL_KHR:
            // The image is acquired and the semaphore will signal: use it, then
            // make the swap chain again.
            outOfDate_ = true;
            return true;
        case VK_ERROR_OUT_OF_DATE_KHR: outOfDate_ = true; return false;
        default: reportError("vkAcquireNextImageKHR failed (%s)", resultName(result)); return false;
    }
}

bool VulkanSwapChain::present(uint32_t textureIndex, std::span<RenderCommandSemaphore* const> waitSemaphores) {
    if (swapchain_ == VK_NULL_HANDLE || textureIndex >= textures_.size()) {
        return false;
    }
    std::vector<VkSemaphore> waits;
    for (RenderCommandSemaphore* semaphore : waitSemaphores) {
        waits.push_back(static_cast<VulkanCommandSemaphore*>(semaphore)->semaphore);
    }
    VkPresentInfoKHR info = {VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = static_cast<uint32_t>(waits.size());
    info.pWaitSemaphores = waits.data();
    info.swapchainCount = 1;
    info.pSwapchains = &swapchain_;
    info.pImageIndices = &textureIndex;
    VkResult result;
    {
        std::lock_guard<std::mutex> lock(queue_->hardwareQueue->mutex);
        result = device_->vk.vkQueuePresentKHR(queue_->hardwareQueue->queue, &info);
    }
    switch (result) {
        case VK_SUCCESS: return true;
        case VK_SUBOPTIMAL_KHR: outOfDate_ = true; return true;
        case VK_ERROR_OUT_OF_DATE_KHR: outOfDate_ = true; return false;
        default: reportError("vkQueuePresentKHR failed (%s)", resultName(result)); return false;
    }
}

}  // namespace prism::vulkan
