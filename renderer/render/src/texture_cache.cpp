#include "lumo/render/texture_cache.h"

namespace Lumo {

void TextureCache::addReplacementMap(std::set<uint64_t> hashes) {
    std::lock_guard<std::mutex> lock(mutex);
    replacementMaps.push_back(std::move(hashes));
}

bool TextureCache::hasReplacement(uint64_t hash) const {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = replacementMaps.rbegin(); it != replacementMaps.rend(); ++it) {
        if (it->count(hash) != 0) return true;
    }
    return false;
}

}  // namespace Lumo
