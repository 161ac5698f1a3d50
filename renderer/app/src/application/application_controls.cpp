// The application's configuration file, the hand-over of changed
// configurations to the frame threads, the window switches and the debug keys.
#include <SDL.h>

#include <cstdio>
#include <fstream>

#include "lumo/app/application.h"
#include "lumo/interpret/state.h"
#include "lumo/render/raster_shader_cache.h"
#include "lumo/render/render_target_manager.h"
#include "lumo/render/shader_library.h"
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
    if (graphics.device == nullptr) return false;
    return sampleLocationsAssumed || graphics.device->getCapabilities().sampleLocations;
}

void Application::updateMultisampling() {
    if (!sampleLocationsSupported()) return;
    if (stateObject == nullptr || workloadQueue == nullptr || presentQueue == nullptr || sharedResources == nullptr ||
        shaderLibrary == nullptr) {
        return;
    }
    // Everything the state handed over is drawn and shown first.
    workloadQueue->waitForProcessedId(stateObject->workloadId);
    presentQueue->waitForPresentedId(stateObject->presentCounter);
    // Neither thread is inside a slot once its work mutex was ours.
    { std::lock_guard<std::mutex> lock(workloadQueue->renderMutex); }
    { std::lock_guard<std::mutex> lock(presentQueue->renderMutex); }

    // Without a shader cache the library's own raster pipelines draw.
    RasterShaderCache* rasterShaderCache = stateObject->references.rasterShaderCache;
    if (rasterShaderCache != nullptr) {
        rasterShaderCache->discardQueue();
        rasterShaderCache->clearShaders();
    }
    prism::RenderDevice* device = graphics.device.get();
    prism::RenderMultisampling multisampling = makeMultisampling(userConfig.msaaSampleCount(), true);
    // Only a test gets here without programmable positions: the device's
    // standard positions serve.
    if (!device->getCapabilities().sampleLocations) multisampling.sampleLocationsEnabled = false;
    shaderLibrary->setupMultisamplingPipelines(multisampling);
    if (rasterShaderCache != nullptr) {
        rasterShaderCache->setupUbershader(device, shaderLibrary->shaderFormat, *shaderLibrary, multisampling);
    }

    {
        std::lock_guard<std::mutex> lock(sharedResources->progressMutex);
        for (InterpolationProgress& progress : sharedResources->interpolationProgress) progress.stopped = true;
    }
    sharedResources->progressCondition.notify_all();
    {
        std::lock_guard<std::mutex> lock(sharedResources->configMutex);
        if (sharedResources->renderTargetManager != nullptr) {
            sharedResources->renderTargetManager->destroyAll();
            sharedResources->renderTargetManager->setMultisampling(multisampling);
        }
        sharedResources->sampleCount = multisampling.sampleCount;
    }
    workloadQueue->releaseGPUResources();
    stateObject->updateMultisampling(multisampling);
    if (rasterShaderCache != nullptr && rasterShaderCache->getUbershader() != nullptr) {
        rasterShaderCache->getUbershader()->waitForPipelineCreation();
    }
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
