// Moves framebuffer rows between RDRAM and render targets. RDRAM keeps the
// console's big-endian 32-bit words in host order, so bytes cross with every
// word reversed: uploads reverse RDRAM's words into a byte buffer in the
// console's order, read-backs reverse the console's bytes back into RDRAM.
// Pixel formats: siz 2 (16-bit) is RGBA5551 colour or, with fmt 5, the
// console's depth words; siz 3 is RGBA8888.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "lumo/render/ram_snapshot_store.h"
#include "lumo/render/render_target.h"
#include "lumo/render/shader_library.h"
#include "prism/prism.h"

namespace Lumo {

class RenderWorker;

// A texture an upload writes the console's image into: the data image
// (colour, or R32 float depth) and the change mask, both single-sample and
// writable by compute passes.
struct PooledTexture {
    uint64_t id = 0;
    uint32_t kind = 0;   // 0 colour, 1 depth
    uint32_t width = 0;  // multiples of 32
    uint32_t height = 0;
    std::unique_ptr<prism::RenderTexture> texture;
    std::unique_ptr<prism::RenderTexture> maskTexture;
    // The data image and the mask as the inputs of the draw into a render
    // target (the binding of the other kind holds the data image too).
    std::unique_ptr<FbChangesDrawDescriptorSet> readDescriptorSet;
    // The same images as compute outputs of an upload (the binding of the
    // other kind holds the pool's placeholder).
    std::unique_ptr<FbChangesWriteDescriptorSet> writeDescriptorSet;
    prism::RenderTexture* placeholder = nullptr;  // the pool's, not owned
    bool inUse = false;
};

// One upload's bytes on the GPU, with typed views of them for the upload
// and comparison passes.
struct RAMTransferBuffer {
    std::unique_ptr<prism::RenderBuffer> buffer;
    std::unique_ptr<prism::RenderBuffer> uploadBuffer;
    std::unique_ptr<prism::RenderBufferFormattedView> uploadView;
    std::unique_ptr<prism::RenderBufferFormattedView> compareView;
    std::unique_ptr<prism::RenderBufferFormattedView> readbackView;
    std::unique_ptr<FbChangesReadDescriptorSet> descriptorSet;
    uint32_t capacity = 0;
    uint8_t uploadViewSiz = 0;
    uint8_t compareViewSiz = 0;
    uint8_t readbackViewSiz = 0;
};

// Where the CPU finds the words of one compute read-back.
struct RAMReadbackBuffer {
    std::unique_ptr<FbWriteBufferDescriptorSet> descriptorSet;
    std::unique_ptr<prism::RenderBuffer> buffer;
    uint32_t capacity = 0;
};

// Textures for uploads, recycled by kind and by size rounded up to 32.
class FramebufferTexturePool {
public:
    // A free texture of the kind and rounded size, marked in use, or a new one.
    PooledTexture* getTexture(RenderWorker* worker, uint32_t kind, uint32_t width, uint32_t height, bool usesHDR);
    PooledTexture* find(uint64_t id) {
        const auto it = textures.find(id);
        return it == textures.end() ? nullptr : &it->second;
    }
    void release(uint64_t id) {
        if (PooledTexture* pooled = find(id)) pooled->inUse = false;
    }
    void releaseAll() {
        for (auto& entry : textures) entry.second.inUse = false;
    }

    std::map<uint64_t, PooledTexture> textures;
    uint64_t nextId = 1;
    // 1x1 images bound where an upload's set wants the image of the other kind.
    std::unique_ptr<prism::RenderTexture> placeholderColor;
    std::unique_ptr<prism::RenderTexture> placeholderDepth;
};

class FramebufferStorage {
public:
    // Records the compute upload of `rows` rows of `width` pixels, given in
    // the console's byte order, into the top-left of the pooled texture and
    // its change mask. When comparing (not noCompare and not the first upload
    // since the storage was made) only pixels that differ from the previous
    // upload are written, and the count of those is returned after the work
    // recorded so far ran (the worker's list is ended, run and begun again).
    // Otherwise returns width * rows.
    uint32_t uploadRAM(RenderWorker* worker, PooledTexture& pooled, uint32_t width, uint32_t rows, uint8_t siz,
                       uint8_t fmt, const uint8_t* bytes, bool noCompare, const ShaderLibrary& library);
    // Records the compute pass that writes rows [first, end) of the target as
    // the console's words of `siz` and `fmt` (fmt 5: depth words), dithered
    // by `ditherMode` (0 magic square, 1 Bayer, 2 noise seeded by `counter`,
    // 3 none), into the newest transfer buffer, and their copy into a
    // read-back buffer.
    void recordReadback(RenderWorker* worker, RenderTarget& target, uint32_t width, uint32_t first, uint32_t end,
                        uint8_t siz, uint8_t fmt, uint32_t ditherMode, uint32_t counter, ShaderLibrary& library);
    // Once the recorded work ran: copies the next read-back's rows, in the
    // console's byte order, to `destination`; false when there was no such
    // read-back.
    bool readReadback(uint32_t first, uint32_t end, uint32_t width, uint8_t siz, uint8_t* destination);
    // Makes the newest upload the comparison source of the next one: after
    // more than one upload it moves to the front of the transfer buffers and
    // counts as the one upload so far. Read-backs start again from the first
    // buffer.
    void endFrame();

    // The console's depth word of a depth in 0..1 (the reverse of
    // n64DepthToFloat).
    static uint16_t depthToN64(float depth);
    // Stores `size` bytes in the console's byte order into RDRAM at
    // `address`; a partial word is merged into the word already there.
    static void storeSwapped(uint8_t* rdram, uint32_t address, const uint8_t* bytes, uint32_t size);

private:
    // The uploads' changed-pixel counter and its CPU copy.
    std::unique_ptr<prism::RenderBuffer> counterBuffer;
    std::unique_ptr<prism::RenderBuffer> counterReadbackBuffer;
    std::unique_ptr<FbChangesClearDescriptorSet> counterDescriptorSet;
    std::vector<RAMTransferBuffer> transferBuffers;
    std::vector<RAMReadbackBuffer> readbackBuffers;
    // Transfer buffers used by uploads since the last end of frame.
    uint32_t uploadCount = 0;
    uint32_t readbackCount = 0;
    // The next read-back the CPU consumes.
    uint32_t readbackReadIndex = 0;
};

}  // namespace Lumo
