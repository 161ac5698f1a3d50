// The game's framebuffers in RDRAM, keyed by address: what the renderer last
// wrote to each, so that changes the game makes with the CPU can be found.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "lumo/render/fixed_rect.h"
#include "lumo/render/framebuffer_storage.h"
#include "lumo/render/ram_snapshot_store.h"
#include "lumo/render/shader_library.h"
#include "lumo/render/workload.h"
#include "prism/prism.h"

namespace Lumo {

class RenderTarget;
class RenderTargetManager;
class TextureCache;
class RenderWorker;
class ShaderLibrary;
struct PooledTexture;

struct Framebuffer {
    uint32_t addressStart = 0;
    uint32_t addressEnd = 0;  // addressStart + height * row bytes
    uint8_t siz = 0;          // pixel size code: 2 = 16 bits, 3 = 32 bits
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t maxHeight = 0;      // the largest height asked for since the end of the frame
    uint32_t copiedHeight = 0;   // rows already brought from RDRAM into the render target
    FixedRect lastWriteRect;     // what was drawn since the record last forgot it
    uint32_t lastWriteType = 0;  // 1 colour drawn last, 2 depth, 0 nothing pending
    uint8_t fmt = 0;             // colour format of the last colour image, 5 for depth
    uint64_t writeStamp = 0;
    uint32_t ramChangedBytes = 0;  // bytes the CPU changed, lowered again by draws
    uint32_t ramBytes = 0;         // the largest byte count drawn into it
    uint64_t ramHash = 0;          // XXH3 of its ramBytes RDRAM bytes
    uint32_t ditherVotes[4] = {};  // draws per RGB dither mode
    // Tile hash -> copy id, valid for the generation and write stamp stored.
    std::map<uint64_t, uint64_t> tileCopies;
    uint64_t tileCopiesGeneration = 0;
    uint64_t tileCopiesStamp = 0;
    bool widthChanged = false;
    bool sizChanged = false;
    bool overlapped = false;  // another framebuffer was drawn over part of its memory
    bool hasDepth = false;    // its memory is used as a depth image
    uint8_t modifiedBytes[2] = {};
    bool overwritten = false;
    uint64_t lastPresentedHash = 0;

    uint32_t bytesPerRow() const { return (width << siz) >> 1; }
    uint32_t bytesPerPixel() const { return (1u << siz) >> 1; }
    uint32_t imageBytes() const { return height * bytesPerRow(); }
    bool overlaps(uint32_t start, uint32_t end) const { return addressStart < end && start < addressEnd; }
    bool needsReinterpretation(uint32_t type) const { return lastWriteType != 0 && lastWriteType != type; }
    // The dither mode most draws used (the first of equal counts).
    uint32_t getDominantDither() const;

    // GPU transfers through the record's storage (made on first use).
    // `rdram` points at the framebuffer's first byte in RDRAM's order.
    // Uploads `rows` rows into the pooled texture, compared with the previous
    // upload; returns the changed-pixel count.
    uint32_t uploadRAM(RenderWorker* worker, PooledTexture& pooled, const uint8_t* rdram, uint32_t rows, uint8_t fmt,
                       const ShaderLibrary& library);
    // Uploads the snapshot of `rows` rows from `firstRow` taken at or before
    // `tag` into a pooled texture (depth for target kind 2). Null when the
    // store has no such snapshot or nothing was uploaded.
    PooledTexture* uploadFromSnapshot(RenderWorker* worker, const RAMSnapshotStore& store, FramebufferTexturePool& pool,
                                      uint32_t targetKind, uint8_t fmt, uint32_t tag, uint32_t firstRow, uint32_t rows,
                                      const ShaderLibrary& library);
    // Uploads `rows` rows straight from RDRAM into a pooled texture, without
    // comparison; null when nothing was uploaded.
    PooledTexture* uploadDirect(RenderWorker* worker, FramebufferTexturePool& pool, uint32_t targetKind, uint8_t fmt,
                                const uint8_t* rdram, uint32_t rows, const ShaderLibrary& library);
    // Records the read-back of rows [first, end) of the target with the
    // record's pixel size and dominant dither.
    void recordReadback(RenderWorker* worker, RenderTarget& target, uint32_t width, uint32_t first, uint32_t end,
                        uint8_t fmt, uint32_t readbackCounter, ShaderLibrary& library);
    // Once the recorded work ran: stores the next read-back's rows into the
    // record's RDRAM.
    void writeReadbackToRAM(uint8_t* rdram, uint32_t width, uint32_t first, uint32_t end);

    // Shared so that records stay copyable where only the bookkeeping is used.
    std::shared_ptr<FramebufferStorage> storage;
    std::vector<uint8_t> byteBuffer;  // the console-order bytes of the last upload
};

// A framebuffer region copied at output resolution into a texture that draws
// sample instead of the RDRAM bytes, or such a copy reinterpreted.
struct TileCopy {
    uint64_t id = 0;
    std::unique_ptr<prism::RenderTexture> texture;
    uint32_t textureWidth = 0;  // multiples of 32
    uint32_t textureHeight = 0;
    uint32_t address = 0;
    uint32_t left = 0;  // output pixels
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t frameStamp = 0;  // the frame that last handed it out
    uint8_t ulScaleS = 1;
    uint32_t texelShift[2] = {};
    uint32_t texelMask[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t sourceLeft = 0;
    uint32_t sourceTop = 0;
    uint32_t sourceWidth = 0;
    float scaleX = 1.0f;  // ratio of pixel sizes of a reinterpretation
    bool colorTargetNew = false;
    bool depthTargetNew = false;
    bool textureNew = false;
    bool invalid = false;
    std::unique_ptr<prism::RenderFramebuffer> framebuffer;  // texture as its colour attachment
};

// TMEM words [start, end) that hold a tracked framebuffer's data instead of
// RDRAM's; the upper half of TMEM is 256 and above.
struct TMEMRegion {
    uint32_t start = 0;
    uint32_t end = 0;
    // The framebuffer's address from the start; the rest and the id are
    // completed by the caller when a copy is made.
    FramebufferTile tile;
    uint64_t tileCopyId = 0;
    bool overlapped = false;  // the load's range overlaps the framebuffer's image
};

// What a draw's tile reads from TMEM words that hold a framebuffer copy.
struct TMEMFramebufferTile {
    uint64_t tileCopyId = 0;  // 0: none
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t lineWidth = 0;
    uint8_t siz = 0;  // the source's
    uint8_t fmt = 0;
    bool reinterpret = false;  // read with another pixel size or format
    bool overlap = false;      // the words came from a load that reached drawn pixels
};

class FramebufferManager {
public:
    // Finds or creates the record at `address`: the same width and pixel
    // size keep the largest height of the frame, a new width or pixel size
    // takes the new height and forgets the rows copied from RDRAM.
    Framebuffer& get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height);
    Framebuffer* find(uint32_t address);
    uint64_t nextWriteTimestamp() { return ++stamp; }
    // Among the framebuffers overlapping [start, end), the one written last.
    Framebuffer* findMostRecent(uint32_t start, uint32_t end);

    // Maps the RDRAM range of a load to a pixel rectangle of `fb`; false when
    // the range does not start on one of its pixels or lies outside it.
    // lineWidth 0: a whole framebuffer row; rowCount 0: the rows the range
    // covers.
    bool computeFramebufferTile(const Framebuffer& fb, uint32_t start, uint32_t end, int32_t lineWidth,
                                int32_t rowCount, bool split, FramebufferTile& tile) const;
    // Adds the regions of TMEM words [tmemWord, tmemWord + tmemWords) that
    // hold the framebuffer's data (wrapping at mask, both halves when split). `pending`,
    // when given, is emptied and receives the new regions.
    void insertTMEMRegions(uint32_t framebufferAddress, uint32_t tmemWord, uint32_t tmemWords, uint32_t mask,
                           bool split, bool overlaps, std::vector<TMEMRegion*>* pending);
    // Removes or trims the regions of those TMEM words (wrapping at mask; a
    // mask of 255 covers both halves of split loads).
    void eraseTMEMRange(uint32_t tmemWord, uint32_t tmemWords, uint32_t mask);
    const std::list<TMEMRegion>& getTMEMRegions() const { return tmemRegions; }
    void clearTMEMOverlapFlags();
    // The framebuffer copy that TMEM words [start, end) hold for a tile of the
    // requested line width, pixel size and format; with paletteCheck, a miss
    // still reports whether the palette's words came from drawn pixels.
    TMEMFramebufferTile findTMEMFramebufferTile(uint32_t start, uint32_t end, uint32_t lineWidth, uint8_t siz,
                                                uint8_t fmt, bool paletteCheck, uint32_t paletteIndex) const;

    // A tile copy of that pixel size: one of the same size rounded up to 32
    // not handed out this frame is reused, otherwise a new id.
    uint64_t allocateTileCopyId(int32_t width, int32_t height);
    FramebufferOperation makeTileCopyOperation(uint64_t copyId, const FramebufferTile& tile) const;
    FramebufferOperation makeReinterpretOperation(uint64_t sourceId, uint8_t sourceSiz, uint8_t sourceFmt,
                                                  uint64_t destinationId, uint8_t destinationSiz,
                                                  uint8_t destinationFmt, uint8_t ulScaleS, uint8_t ulScaleT,
                                                  const uint32_t texelShift[2], const uint32_t texelMask[2],
                                                  uint64_t tlutHash, uint32_t tlutMode) const;
    // Prepares the tile copies of the list's copy and reinterpretation
    // operations at the resolution scale: their output rectangles and
    // textures, and the render targets they copy from (sized for the scale;
    // targets made anew go into `resized`). A copy whose framebuffer or
    // source is gone is marked invalid.
    void setupOperations(RenderWorker* worker, const std::vector<FramebufferOperation>& operations,
                         std::array<float, 2> scale, RenderTargetManager& targetManager,
                         std::set<RenderTarget*>& resized);
    // Records the list's operations in order: write-changes operations draw
    // their pooled texture (from `changes`, or `pool` when none is given)
    // into the target of the kind drawn last; tile copies bring a new target
    // up from the snapshots taken at or before `snapshotTag`, reinterpret
    // depth drawn last into colour, and copy the target's resolved rectangle
    // into their texture; reinterpretations convert one copy into another,
    // through the palette the texture cache holds for their hash. Copies and
    // reinterpretations are recorded together after the list was visited.
    // Invalid copies record nothing.
    void recordOperations(RenderWorker* worker, FramebufferTexturePool& pool, const RAMSnapshotStore& snapshots,
                          ShaderLibrary& library, TextureCache* textureCache,
                          const std::vector<FramebufferOperation>& operations, RenderTargetManager& targetManager,
                          std::array<float, 2> scale, uint32_t snapshotTag, uint64_t workloadSerial,
                          FramebufferTexturePool* changes = nullptr);
    // setupOperations, then recordOperations.
    void setupAndRecordOperations(RenderWorker* worker, FramebufferTexturePool& pool, const RAMSnapshotStore& snapshots,
                                  ShaderLibrary& library, TextureCache* textureCache,
                                  const std::vector<FramebufferOperation>& operations,
                                  RenderTargetManager& targetManager, std::array<float, 2> scale, uint32_t snapshotTag,
                                  uint64_t workloadSerial, std::set<RenderTarget*>& resized);
    // The reinterpretation sets of the next frame start again from the first
    // (they are kept).
    void resetReinterpretSets() { reinterpretSetsUsed = 0; }
    TileCopy* findTileCopy(uint64_t id);
    // Drops every tile copy with its texture and framebuffer (the render
    // targets were rebuilt).
    void destroyTileCopies() { tileCopies.clear(); }
    uint64_t currentGeneration() const { return generation; }

    // Stores, for every framebuffer the GPU wrote, the hash of its written
    // bytes in RDRAM (the reference for later CPU changes).
    void storeRAMHashes(const uint8_t* rdram);
    // Lists the written framebuffers whose RDRAM bytes no longer hash to the
    // stored value (the list is emptied first); with `update`, stores the new
    // hash.
    void checkRAMHashes(const uint8_t* rdram, std::vector<Framebuffer*>& changed, bool update);
    // Marks every other record overlapping [start, end) as drawn over.
    void markOverlapped(const Framebuffer& framebuffer, uint32_t start, uint32_t end);
    // Zeroes every record's frame height and dither votes.
    void clearFrameHeights();
    // Ends the frame: every pooled texture is released and the generation of
    // tile copies moves on.
    void resetFrame() {
        texturePool.releaseAll();
        generation++;
    }
    void eraseFramebuffers(const std::vector<uint32_t>& addresses);
    // Uploads the RDRAM image of each record the CPU changed, every row of
    // its height and of its drawn bytes, into a pooled texture (depth kind
    // for depth images), compared with the record's previous upload, and
    // adds the changed bytes to its count. With `check`, a record whose
    // changed bytes reach a quarter of its drawn bytes goes into `erase` (the
    // CPU replaced the image); every other record gets a write-changes
    // operation naming its pooled texture and the rows uploaded.
    // Waits for the GPU to count the changes.
    void uploadRAMChanges(RenderWorker* worker, const std::vector<Framebuffer*>& changed, const uint8_t* rdram,
                          FramebufferTexturePool& pool, const ShaderLibrary& library, bool check,
                          std::vector<FramebufferOperation>& operations, std::vector<uint32_t>& erase);
    // Copies the drawn bytes of every record into the store under the tag.
    void snapshotRAM(RAMSnapshotStore& store, const uint8_t* rdram, uint32_t tag) const;

    // The textures RDRAM images are uploaded into, taken per frame.
    FramebufferTexturePool texturePool;

private:
    struct OperationBatch;
    struct RecordContext;
    void recordWriteChanges(const RecordContext& context, const FramebufferOperation& op);
    void recordTileCopy(const RecordContext& context, const FramebufferOperation& op, OperationBatch& batch);
    void recordReinterpretation(const RecordContext& context, const FramebufferOperation& op, OperationBatch& batch);
    void recordBatch(const RecordContext& context, OperationBatch& batch);
    void setupTileCopy(RenderWorker* worker, const FramebufferOperation& op, std::array<float, 2> scale,
                       RenderTargetManager& targetManager, std::set<RenderTarget*>& resized);
    void setupReinterpretation(RenderWorker* worker, const FramebufferOperation& op, bool usesHDR);
    // Makes the copy's texture again, at its size rounded up to 32, when
    // smaller than its width and height, in the colour format of the setting.
    void setupCopyTexture(RenderWorker* worker, TileCopy& copy, bool usesHDR);

    std::map<uint32_t, Framebuffer> framebuffers;
    uint64_t stamp = 0;
    uint64_t generation = 1;
    std::list<TMEMRegion> tmemRegions;
    std::map<uint64_t, TileCopy> tileCopies;
    // Bound as the palette of reinterpretations without one: 4 R8 texels.
    std::unique_ptr<prism::RenderTexture> dummyTLUTTexture;
    std::vector<std::unique_ptr<FbReinterpretDescriptorSet>> reinterpretDescriptorSets;
    uint32_t reinterpretSetsUsed = 0;
};

}  // namespace Lumo
