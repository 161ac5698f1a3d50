// The application's configuration file, the hand-over of changed
// configurations to the frame threads, the window switches and the debug keys.
#include <SDL.h>

#include <cstdio>
#include <fstream>

#include "lumo/app/application.h"
#include "lumo/interpret/state.h"
#include "lumo/render/texture_cache.h"

namespace Lumo {

void Application::loadConfiguration() {
    if (!appConfig.useConfigurationFile || paths.base.empty()) {
        saveConfiguration();
        return;
    }
    std::ifstream file(paths.configuration);
    if (!file.is_open()) {
        saveConfiguration();
        return;
    }
    const bool read = userConfig.read(file);
    userConfig.validate();
    if (!read) saveConfiguration();
}

bool Application::saveConfiguration() {
    if (!appConfig.useConfigurationFile || paths.base.empty()) return false;
    if (!std::filesystem::is_directory(paths.base)) std::filesystem::create_directories(paths.base);
    std::ofstream file(paths.configuration, std::ios::out | std::ios::trunc);
    if (!file.is_open()) return false;
    return userConfig.write(file);
}

void Application::updateUserConfig(bool discard) {
    if (sharedResources == nullptr) return;
    std::lock_guard<std::mutex> lock(sharedResources->configMutex);
    sharedResources->userConfig = userConfig;
    sharedResources->userConfigChanged = true;
    sharedResources->discardCaches = discard;
    sharedResources->userConfigApplied = false;
}

void Application::updateEnhancementConfig() {
    if (sharedResources == nullptr) return;
    std::lock_guard<std::mutex> lock(sharedResources->configMutex);
    sharedResources->enhancementConfig = enhancementConfig;
}

void Application::setFullScreen(bool on) {
    if (appWindow != nullptr) appWindow->setFullScreen(on);
}

bool Application::sampleLocationsSupported() const {
    return graphics.device != nullptr && graphics.device->getCapabilities().sampleLocations;
}

void Application::updateMultisampling() {
    if (!sampleLocationsSupported()) return;
    // Rebuilding the multisampled targets and pipelines while frames are in
    // flight is not offered yet: the new setting takes effect at the next run.
}

void Application::processDebugKey(int type) {
    switch (type) {
        case 0:
            if (!userConfig.developerMode) {
                std::printf("Inspector is not available: developer mode is not enabled in the configuration.\n");
                break;
            }
            if (presentQueue != nullptr) {
                std::lock_guard<std::recursive_mutex> lock(presentQueue->inspectorMutex);
                if (presentQueue->inspector != nullptr) {
                    presentQueue->inspector.reset();
                } else {
                    SDL_Window* sdlWindow = appWindow != nullptr ? appWindow->windowHandle : nullptr;
                    presentQueue->inspector = std::make_unique<InspectorHost>(
                        graphics.device.get(), swapChain.get(), static_cast<uint32_t>(graphics.resolvedAPI), sdlWindow);
                    if (!paths.base.empty()) InspectorHost::setIniPath(paths.imguiSettings);
                    inspectorOpened = true;
                }
            }
            break;
        case 2:
            if (presentQueue != nullptr) presentQueue->presentFromRDRAM.store(!presentQueue->presentFromRDRAM.load());
            break;
        case 3:
            if (stateObject != nullptr && stateObject->references.textureCache != nullptr) {
                TextureCache* cache = stateObject->references.textureCache;
                std::lock_guard<std::mutex> lock(cache->textureMapMutex);
                cache->textureMap.replacementsEnabled = !cache->textureMap.replacementsEnabled;
            }
            break;
        default: break;
    }
}

bool Application::inspectorOpen() {
    if (presentQueue == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(presentQueue->inspectorMutex);
    return presentQueue->inspector != nullptr;
}

bool Application::handleSdlEvent(SDL_Event* event) {
    // The inspector's own file picker is an interface window: input keeps
    // going to the interface while it is open.
    if (userConfig.developerMode && presentQueue != nullptr && stateObject != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(presentQueue->inspectorMutex);
        if (presentQueue->inspector != nullptr && presentQueue->inspector->handleSdlEvent(event)) return true;
    }
    if (event->type != SDL_KEYDOWN) return false;
    const int scancode = event->key.keysym.scancode;
    if (scancode < SDL_SCANCODE_F1 || scancode > SDL_SCANCODE_F4) return false;
    processDebugKey(scancode - SDL_SCANCODE_F1);
    return true;
}

bool Application::handleWindowMessage(uint32_t message, uintptr_t wParam, intptr_t) {
    constexpr uint32_t keyDown = 0x0100;
    if (message != keyDown || wParam < 0x70 || wParam > 0x73) return false;
    processDebugKey(static_cast<int>(wParam - 0x70));
    return true;
}

}  // namespace Lumo
