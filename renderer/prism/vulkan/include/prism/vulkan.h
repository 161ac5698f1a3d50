// The Vulkan back end of the rendering hardware interface. The Vulkan loader
// is opened at run time; nothing links against it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "prism/prism.h"

namespace prism {

// Null when no Vulkan loader is installed or no instance can be made.
std::unique_ptr<RenderInterface> createVulkanInterface();

namespace vulkan {

enum class MessageSeverity { VERBOSE, INFO, WARNING, ERROR };

struct InterfaceOptions {
    // Turns on the Khronos validation layer; creation fails when it is missing.
    bool validation = false;
    // Adds synchronisation checking to the validation layer.
    bool synchronizationValidation = false;
    // Receives the validation layer's messages (with validation on). Called on
    // whichever thread made the call that was checked.
    std::function<void(MessageSeverity severity, const std::string& message)> onValidationMessage;
};

std::unique_ptr<RenderInterface> createInterface(const InterfaceOptions& options);

}  // namespace vulkan
}  // namespace prism
