// The renderer's parts for drawing lists outside the application: shader
// library, render worker, uploader, texture cache, workload queue (with an
// idle workload thread), interpreter and state, wired as the application
// wires them.
#pragma once

#include <cstdint>
#include <memory>

#include "lumo/app/configurations.h"
#include "lumo/app/workload_queue.h"
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render/raster_shader_cache.h"
#include "lumo/render/shader_library.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render_worker.h"

namespace picture_test {

struct RendererRig {
    void open(prism::RenderDevice* device, uint8_t* rdram, uint32_t* miRegister, Lumo::GBIDatabase& database) {
        library = std::make_unique<Lumo::ShaderLibrary>(device);
        worker =
            std::make_unique<Lumo::RenderWorker>(device, "Framebuffer Graphics", prism::RenderCommandListType::DIRECT);
        uploader = std::make_unique<Lumo::BufferUploader>(device);
        queue = std::make_unique<Lumo::WorkloadQueue>();
        interpreter = std::make_unique<Lumo::DisplayListInterpreter>(database);
        state = std::make_unique<Lumo::State>(rdram, miRegister, nullptr);
        interpreter->setState(state.get());
        Lumo::StateSetup setup;
        setup.interpreter = interpreter.get();
        setup.device = device;
        setup.directWorker = worker.get();
        setup.shaderLibrary = library.get();
        setup.drawDataUploader = uploader.get();
        setup.workloadQueue = queue.get();
        setup.emulatorConfig = &emulator;
        shaderCache = std::make_unique<Lumo::RasterShaderCache>(1, 1);
        shaderCache->setupUbershader(device, prism::RenderShaderFormat::SPIRV, *library, {});
        shaderCache->getUbershader()->waitForPipelineCreation();
        setup.rasterShaderCache = shaderCache.get();
        textureDirect =
            std::make_unique<Lumo::RenderWorker>(device, "Texture Direct", prism::RenderCommandListType::DIRECT);
        textureCopy = std::make_unique<Lumo::RenderWorker>(device, "Texture Copy", prism::RenderCommandListType::COPY);
        textureCache = std::make_unique<Lumo::TextureCache>(textureDirect.get(), textureCopy.get(), 1, library.get());
        setup.textureCache = textureCache.get();
        state->setup(setup);
        queue->start(Lumo::WorkloadQueueExternal{});
    }

    // Releases every GPU object; the device may go afterwards.
    void close() {
        if (queue != nullptr) queue->stop();
        state.reset();
        shaderCache.reset();
        textureCache.reset();
        textureCopy.reset();
        textureDirect.reset();
        queue.reset();
        interpreter.reset();
        uploader.reset();
        worker.reset();
        library.reset();
    }

    Lumo::EmulatorConfiguration emulator;
    std::unique_ptr<Lumo::ShaderLibrary> library;
    std::unique_ptr<Lumo::RenderWorker> worker;
    std::unique_ptr<Lumo::BufferUploader> uploader;
    std::unique_ptr<Lumo::WorkloadQueue> queue;
    std::unique_ptr<Lumo::DisplayListInterpreter> interpreter;
    std::unique_ptr<Lumo::State> state;
    std::unique_ptr<Lumo::RasterShaderCache> shaderCache;
    std::unique_ptr<Lumo::RenderWorker> textureDirect;
    std::unique_ptr<Lumo::RenderWorker> textureCopy;
    std::unique_ptr<Lumo::TextureCache> textureCache;
};

}  // namespace picture_test
