#include "lumo/app/application.h"

#include <SDL.h>

#include <cstdio>

#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render/shader_library.h"
#include "lumo/render_worker.h"
#include "prism/sdl_window.h"

// The X headers behind the SDL window name a macro after a set-up result.
#ifdef Success
#undef Success
#endif

namespace Lumo {

namespace application_detail {
constexpr prism::RenderFormat swapChainFormat = prism::RenderFormat::B8G8R8A8_UNORM;
constexpr uint32_t swapChainTextures = 3;

struct VideoInterfaceParams {
    float textureResolution[2];
    float videoResolution[2];
};
}  // namespace application_detail

Application::Application(const ApplicationCore& core, const ApplicationConfiguration& configuration)
    : core(core), appConfig(configuration) {}

Application::~Application() {
    end();
    if (workloadQueue != nullptr) workloadQueue->stop();
    // The state's GPU objects and the queue's buffers go before the device.
    stateObject.reset();
    interpreterObject.reset();
    workloadQueue.reset();
    swapChainFramebuffers.clear();
    presentSet.reset();
    releaseSemaphores.clear();
    acquireSemaphore.reset();
    swapChain.reset();
    drawDataUploader.reset();
    shaderLibrary.reset();
    presentWorker.reset();
    directWorker.reset();
}

SetupResult Application::setup(uint32_t) {
    const SetupResult result = createGraphicsDevice(userConfig, graphics);
    if (result != SetupResult::Success) return result;
    prism::RenderDevice* device = graphics.device.get();
    directWorker = std::make_unique<RenderWorker>(device, "Framebuffer Graphics", prism::RenderCommandListType::DIRECT);
    presentWorker = std::make_unique<RenderWorker>(device, "Present Graphics", prism::RenderCommandListType::DIRECT);
    shaderLibrary = std::make_unique<ShaderLibrary>(device);
    shaderLibrary->hardwareResolve = graphics.hardwareResolve;
    drawDataUploader = std::make_unique<BufferUploader>(device);
    workloadQueue = std::make_unique<WorkloadQueue>();
    // Render to RAM leaves nothing for the workload thread to draw.
    workloadQueue->start([](Workload&) {});

    if (core.window != nullptr) {
        prism::RenderWindow window;
        if (prism::windowFromSdl(static_cast<SDL_Window*>(core.window), &window)) {
            swapChain = presentWorker->commandQueue->createSwapChain(window, application_detail::swapChainTextures,
                                                                     application_detail::swapChainFormat, 2);
            acquireSemaphore = device->createCommandSemaphore();
        }
        if (swapChain == nullptr) std::fprintf(stderr, "[Lumo] No swap chain for the window: nothing is shown\n");
    }

    interpreterObject = std::make_unique<DisplayListInterpreter>();
    stateObject = std::make_unique<State>(core.rdram, core.miInterruptRegister, core.checkInterrupts);
    interpreterObject->setState(stateObject.get());
    StateSetup record;
    record.application = this;
    record.interpreter = interpreterObject.get();
    record.device = device;
    record.swapChain = swapChain.get();
    record.directWorker = directWorker.get();
    record.shaderLibrary = shaderLibrary.get();
    record.drawDataUploader = drawDataUploader.get();
    record.workloadQueue = workloadQueue.get();
    record.emulatorConfig = &emulatorConfig;
    record.enhancementConfig = &enhancementConfig;
    record.userConfig = &userConfig;
    record.displayListIntervalTimer = &displayListIntervalTimer;
    record.screenUpdateIntervalTimer = &screenUpdateIntervalTimer;
    record.graphicsAPI = GraphicsAPI::Vulkan;
    stateObject->setup(record);
    return SetupResult::Success;
}

void Application::processDisplayLists(uint8_t* rdram, uint32_t address, uint32_t end, bool hle) {
    if (stateObject == nullptr) return;
    displayListIntervalTimer.logAndRestart();
    if (hle) {
        interpreterObject->processDisplayList(address, reinterpret_cast<DisplayListCursor>(rdram + address));
    } else {
        interpreterObject->processRawCommands(address, reinterpret_cast<const uint32_t*>(rdram + address),
                                              end == 0 ? nullptr : reinterpret_cast<const uint32_t*>(rdram + end));
    }
}

void Application::updateScreen() {
    screenUpdateIntervalTimer.logAndRestart();
    if (stateObject == nullptr || core.viRegisters[1] == nullptr || core.viRegisters[2] == nullptr) return;
    const uint32_t origin = *core.viRegisters[1] & 0xFFFFFF;
    const uint32_t width = *core.viRegisters[2] & 0xFFF;
    present(origin, width);
}

bool Application::present(uint32_t origin, uint32_t width) {
    using namespace application_detail;
    if (swapChain == nullptr || width == 0) return false;
    Framebuffer* fb = stateObject->framebufferManager.find(origin);
    if (fb == nullptr) return false;
    RenderTarget* target = stateObject->renderTargetManager.find(
        RenderTargetKey(fb->addressStart, fb->width, fb->siz, renderTargetUsageColor));
    if (target == nullptr || target->texture == nullptr) return false;

    if (swapChain->needsResize() && !swapChain->resize()) return false;
    if (swapChain->isEmpty()) return false;
    prism::RenderDevice* device = graphics.device.get();
    while (releaseSemaphores.size() < swapChain->getTextureCount()) {
        releaseSemaphores.push_back(device->createCommandSemaphore());
    }
    uint32_t index = 0;
    if (!swapChain->acquireTexture(acquireSemaphore.get(), &index)) return false;
    prism::RenderTexture* texture = swapChain->getTexture(index);

    swapChainFramebuffers.resize(swapChain->getTextureCount());
    prism::RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments.push_back(texture);
    swapChainFramebuffers[index] = device->createFramebuffer(framebufferDesc);
    if (presentSet == nullptr) presentSet = device->createDescriptorSet(*shaderLibrary->videoInterfaceSetDesc);
    presentSet->setTexture(0, target->texture.get(), prism::RenderTextureLayout::SHADER_READ);

    prism::RenderCommandList& list = *presentWorker->commandList;
    list.begin();
    const prism::RenderTextureBarrier barriers[] = {
        {target->texture.get(), prism::RenderTextureLayout::SHADER_READ},
        {texture, prism::RenderTextureLayout::COLOR_WRITE},
    };
    list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
    list.setFramebuffer(swapChainFramebuffers[index].get());
    const float w = float(swapChain->getWidth());
    const float h = float(swapChain->getHeight());
    list.setViewports(prism::RenderViewport{0.0f, 0.0f, w, h, 0.0f, 1.0f});
    list.setScissors(prism::RenderRect{0, 0, int32_t(w), int32_t(h)});
    list.setPipeline(shaderLibrary->videoInterfacePipeline(swapChainFormat));
    list.setGraphicsPipelineLayout(shaderLibrary->videoInterfaceLayout.get());
    list.setGraphicsDescriptorSet(presentSet.get(), 0);
    const VideoInterfaceParams params{{float(target->width), float(target->height)},
                                      {float(fb->width), float(fb->height)}};
    list.setGraphicsPushConstants(0, &params);
    list.drawInstanced(3, 1, 0, 0);
    list.barriers(prism::RenderBarrierStage::NONE,
                  prism::RenderTextureBarrier{texture, prism::RenderTextureLayout::PRESENT});
    list.end();
    prism::RenderCommandSemaphore* waits[] = {acquireSemaphore.get()};
    prism::RenderCommandSemaphore* signals[] = {releaseSemaphores[index].get()};
    const prism::RenderCommandList* lists[] = {&list};
    presentWorker->commandQueue->executeCommandLists(lists, waits, signals, presentWorker->commandFence.get());
    presentWorker->wait();
    return swapChain->present(index, signals);
}

void Application::end() {
    if (graphics.device != nullptr) graphics.device->waitIdle();
}

}  // namespace Lumo
