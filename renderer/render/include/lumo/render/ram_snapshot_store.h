// Copies of RDRAM ranges taken for a workload, so that its framebuffers can
// later be filled from the bytes they held when the workload was made.
#pragma once

#include <cstdint>
#include <vector>

namespace Lumo {

// Copies of RDRAM ranges taken for a workload, found by address and tag.
class RAMSnapshotStore {
public:
    struct Entry {
        uint32_t tag = 0;
        uint32_t address = 0;
        uint32_t offset = 0;  // into the byte buffer
        uint32_t size = 0;
    };

    void append(uint32_t tag, uint32_t address, const uint8_t* bytes, uint32_t size);
    // The last entry with the address whose tag is not above `tag`, or null.
    const Entry* find(uint32_t tag, uint32_t address) const;
    const uint8_t* data(const Entry& entry) const { return buffer.data() + entry.offset; }
    // Forgets every entry; the buffer is kept.
    void reset();

    uint32_t used = 0;
    std::vector<uint8_t> buffer;
    std::vector<Entry> entries;
};

}  // namespace Lumo
