#include "lumo/render/ram_snapshot_store.h"

#include <cstring>

namespace Lumo {

void RAMSnapshotStore::append(uint32_t tag, uint32_t address, const uint8_t* bytes, uint32_t size) {
    if (buffer.size() < size_t(used) + size) buffer.resize((size_t(used) + size) * 3 / 2);
    std::memcpy(buffer.data() + used, bytes, size);
    entries.push_back({tag, address, used, size});
    used += size;
}

const RAMSnapshotStore::Entry* RAMSnapshotStore::find(uint32_t tag, uint32_t address) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->address == address && it->tag <= tag) return &*it;
    }
    return nullptr;
}

void RAMSnapshotStore::reset() {
    used = 0;
    entries.clear();
}

}  // namespace Lumo
