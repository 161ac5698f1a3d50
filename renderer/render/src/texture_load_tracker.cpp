#include "lumo/render/texture_load_tracker.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "lumo/render/texture_cache.h"

namespace Lumo {

namespace {

const char* loadTypeText(uint32_t type) {
    switch (type) {
        case LoadOperation::Block: return "Block";
        case LoadOperation::TLUT: return "TLUT";
        default: return "Tile";
    }
}

const char* tlutText(uint32_t tlut) {
    if (tlut == 0x8000) return "RGBA16";
    if (tlut == 0xC000) return "IA16";
    return "None";
}

nlohmann::json tileJSON(const LoadTile& t) {
    return {{"fmt", t.fmt},       {"siz", t.siz}, {"line", t.line},   {"tmem", t.tmem},   {"palette", t.palette},
            {"cms", t.cms},       {"cmt", t.cmt}, {"masks", t.masks}, {"maskt", t.maskt}, {"shifts", t.shifts},
            {"shiftt", t.shiftt}, {"uls", t.uls}, {"ult", t.ult},     {"lrs", t.lrs},     {"lrt", t.lrt}};
}

nlohmann::json loadJSON(const LoadOperation& op) {
    const nlohmann::json texture = {
        {"address", op.texture.address}, {"fmt", op.texture.fmt}, {"siz", op.texture.siz}, {"width", op.texture.width}};
    return {{"tile", tileJSON(op.tile)}, {"type", loadTypeText(op.type)}, {"texture", texture}};
}

// Files that cannot be written are skipped: a dump is a help for pack makers,
// never a reason to stop.
void writeBytes(const std::filesystem::path& path, const uint8_t* bytes, size_t count) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return;
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(count));
}

void writeJSON(const std::filesystem::path& path, const nlohmann::json& json) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return;
    out << json.dump(4) << "\n";
}

// The RDRAM bytes [offset, offset + length), cut at the end of RDRAM.
void writeRDRAM(const std::filesystem::path& path, const TextureLoadSource& source, uint32_t offset, uint32_t length) {
    if (source.rdram == nullptr || offset >= source.rdramSize) return;
    const size_t count = std::min<size_t>(length, source.rdramSize - offset);
    writeBytes(path, source.rdram + offset, count);
}

}  // namespace

uint64_t TextureLoadTracker::registerTileTexture(const TextureLoadSource& source, const LoadTile& tile,
                                                 uint64_t creationFrame, uint32_t width, uint32_t height,
                                                 uint32_t tlut) {
    const uint64_t hash =
        TextureCache::hashTMEM(source.tmem, tile, uint16_t(width), uint16_t(height), tlut, currentTextureHashVersion);
    if (registeredHashes.insert(hash).second && source.textureCache != nullptr) {
        source.textureCache->queueGPUUploadTMEM(hash, creationFrame, source.tmem, 4096, width, height, tlut, tile,
                                                true);
    }
    if (!source.dumpPath.empty()) dumpTexture(hash, source, tile, width, height, tlut);
    return hash;
}

uint64_t TextureLoadTracker::registerTMEMRegionTexture(const TextureLoadSource& source, const LoadTile& tile,
                                                       uint64_t creationFrame, uint32_t tmemAddress, uint32_t byteCount,
                                                       uint32_t width, uint32_t height, uint32_t tlut) {
    // The span stays inside TMEM.
    const uint32_t address = std::min<uint32_t>(tmemAddress, 4096);
    const uint32_t count = std::min<uint32_t>(byteCount, 4096 - address);
    XXH3_state_t* state = XXH3_createState();
    XXH3_64bits_reset(state);
    XXH3_64bits_update(state, source.tmem + address, count);
    const uint8_t trailer[4] = {uint8_t(tmemAddress), uint8_t(tmemAddress >> 8), uint8_t(byteCount),
                                uint8_t(byteCount >> 8)};
    XXH3_64bits_update(state, trailer, sizeof(trailer));
    const uint64_t hash = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    if (registeredHashes.insert(hash).second && source.textureCache != nullptr) {
        source.textureCache->queueGPUUploadTMEM(hash, creationFrame, source.tmem, 4096, width, height, 0, LoadTile{},
                                                false);
    }
    if (!source.dumpPath.empty() && width >= 1 && width <= 4096 && height >= 1 && height <= 4096) {
        dumpTexture(hash, source, tile, width, height, tlut);
    }
    return hash;
}

void TextureLoadTracker::registerKnownHash(const TextureLoadSource& source, uint64_t creationFrame, uint32_t width,
                                           uint32_t height, uint64_t hash) {
    if (registeredHashes.insert(hash).second && source.textureCache != nullptr) {
        source.textureCache->queueGPUUploadTMEM(hash, creationFrame, nullptr, 0, width, height, 0, LoadTile{}, false);
    }
}

void TextureLoadTracker::forgetHashes(const std::vector<uint64_t>& hashes) {
    for (uint64_t hash : hashes) registeredHashes.erase(hash);
}

void TextureLoadTracker::dumpTexture(uint64_t hash, const TextureLoadSource& source, const LoadTile& tile,
                                     uint32_t width, uint32_t height, uint32_t tlut) {
    if (!dumpedHashes.insert(hash).second) return;
    char base[40];
    std::snprintf(base, sizeof(base), "%016llx.v%u", static_cast<unsigned long long>(hash), currentTextureHashVersion);
    const std::filesystem::path folder(source.dumpPath);
    auto file = [&](const char* suffix) { return folder / (std::string(base) + suffix); };

    writeBytes(file(".tmem"), source.tmem, 4096);

    // The load that filled the tile's TMEM and the RDRAM bytes it read.
    const LoadOperation& op = source.loadOperations[tile.tmem & 511];
    const uint32_t a = op.texture.address;
    const uint32_t s = op.texture.siz & 3;
    uint32_t rowBytes = (uint32_t(op.texture.width) << s) >> 1;
    const uint32_t ulsBytes = ((uint32_t(op.tile.uls) >> 2) << s) >> 1;
    uint32_t offset = a;
    uint32_t length = 0;
    if (op.type == LoadOperation::Block) {
        offset = a + uint32_t(op.tile.ult) * rowBytes + ulsBytes;
        length = ((uint32_t(op.tile.lrs) - op.tile.uls) >> (4 - (op.tile.siz & 3))) * 8 + 8;
        rowBytes = std::max(rowBytes, uint32_t(tile.line) * 8);
    } else if (op.type == LoadOperation::Tile) {
        const uint32_t firstRow = uint32_t(op.tile.ult) >> 2;
        offset = a + firstRow * rowBytes + ulsBytes;
        length = ((uint32_t(op.tile.lrt) >> 2) - firstRow + 1) * rowBytes;
    }
    uint32_t drawRow = (width << (tile.siz & 3)) >> 1;
    if (drawRow < rowBytes) drawRow = rowBytes;
    length = std::max(length, drawRow * height);
    if (length != 0) {
        writeRDRAM(file(".rice.rdram"), source, offset, length);
        writeJSON(file(".rice.json"), loadJSON(op));
    }

    if (tlut != 0) {
        const uint32_t word = 256 + (tile.siz == 0 ? (tile.palette & 0xFu) * 16 : 0);
        const LoadOperation& pop = source.loadOperations[word];
        const uint32_t ps = pop.texture.siz & 3;
        const uint32_t paletteRowBytes = (uint32_t(pop.texture.width) << ps) >> 1;
        const uint32_t firstCol = uint32_t(pop.tile.uls) >> 2;
        const uint32_t firstRow = uint32_t(pop.tile.ult) >> 2;
        const uint32_t paletteLength = ((uint32_t(pop.tile.lrt) >> 2) - firstRow) * paletteRowBytes +
                                       ((uint32_t(pop.tile.lrs) >> 2) - firstCol) * 8 + 8;
        if (paletteLength != 0) {
            writeRDRAM(file(".rice.palette.rdram"), source,
                       pop.texture.address + ((firstCol << ps) >> 1) + firstRow * paletteRowBytes, paletteLength);
        }
        writeJSON(file(".rice.palette.json"), loadJSON(pop));
    }

    writeJSON(file(".tile.json"),
              {{"tile", tileJSON(tile)}, {"width", width}, {"height", height}, {"tlut", tlutText(tlut)}});
}

}  // namespace Lumo
