// A texture cache as the application makes it, on a test device: the shader
// library with the texture-decode program, the "Texture Direct" and "Texture
// Copy" render workers, and the cache with its upload thread. Members are
// released in reverse order, the cache first.
#pragma once

#include <memory>

#include "lumo/render/shader_library.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render_worker.h"

namespace Lumo {

struct TextureCacheRig {
    explicit TextureCacheRig(prism::RenderDevice* device)
        : library(std::make_unique<ShaderLibrary>(device)),
          direct(std::make_unique<RenderWorker>(device, "Texture Direct", prism::RenderCommandListType::DIRECT)),
          copy(std::make_unique<RenderWorker>(device, "Texture Copy", prism::RenderCommandListType::COPY)),
          cache(std::make_unique<TextureCache>(direct.get(), copy.get(), 1, library.get())) {}

    std::unique_ptr<ShaderLibrary> library;
    std::unique_ptr<RenderWorker> direct;
    std::unique_ptr<RenderWorker> copy;
    std::unique_ptr<TextureCache> cache;
};

}  // namespace Lumo
