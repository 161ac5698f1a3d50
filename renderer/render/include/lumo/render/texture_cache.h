// The texture cache, as far as the display-list interpretation asks it: which
// texture hashes a loaded replacement pack covers.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

namespace Lumo {

class TextureCache {
public:
    // A loaded replacement map: the texture hashes it replaces. Later maps
    // take precedence.
    void addReplacementMap(std::set<uint64_t> hashes);
    // True when any loaded replacement map holds the hash.
    bool hasReplacement(uint64_t hash) const;

private:
    mutable std::mutex mutex;
    std::vector<std::set<uint64_t>> replacementMaps;
};

}  // namespace Lumo
