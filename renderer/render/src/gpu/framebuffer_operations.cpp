// The framebuffer manager's GPU work: RDRAM images the CPU changed go up
// into pooled textures and become write-changes operations.
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/framebuffer_storage.h"

namespace Lumo {

void FramebufferManager::uploadRAMChanges(RenderWorker* worker, const std::vector<Framebuffer*>& changed,
                                          const uint8_t* rdram, FramebufferTexturePool& pool,
                                          const ShaderLibrary& library, bool check,
                                          std::vector<FramebufferOperation>& operations, std::vector<uint32_t>& erase) {
    for (Framebuffer* fb : changed) {
        const uint32_t kind = fb->fmt == 5 ? 1 : 0;
        PooledTexture* pooled = pool.getTexture(worker, kind, fb->width, fb->height, library.highColor);
        const uint32_t changedPixels =
            fb->uploadRAM(worker, *pooled, rdram + fb->addressStart, fb->height, fb->fmt, library);
        fb->ramChangedBytes += (changedPixels << fb->siz) >> 1;
        if (check && fb->ramChangedBytes >= fb->ramBytes / 4) {
            erase.push_back(fb->addressStart);
            continue;
        }
        FramebufferOperation op;
        op.type = FramebufferOperation::typeWriteChanges;
        op.address = fb->addressStart;
        op.id = pooled->id;
        operations.push_back(op);
    }
}

}  // namespace Lumo
