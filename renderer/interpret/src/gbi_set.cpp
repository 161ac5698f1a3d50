// Microcode detection: the digests of growing prefixes of the microcode's text
// and data segments looked up in the microcode database.
#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "lumo/interpret/gbi.h"

namespace Lumo {

namespace gbi_set_detail {

struct HashStateDeleter {
    void operator()(XXH3_state_t* s) const { XXH3_freeState(s); }
};

// The index of the last row (in ascending size) whose prefix digest matches,
// or -1. Each prefix is hashed once: the stream only grows.
int identifySegment(const std::vector<GBIDatabaseEntry>& table, const uint8_t* segment) {
    std::unique_ptr<XXH3_state_t, HashStateDeleter> hash(XXH3_createState());
    XXH3_64bits_reset(hash.get());
    uint32_t hashedSize = 0;
    uint64_t digest = 0;
    int found = -1;
    for (size_t i = 0; i < table.size(); i++) {
        const GBIDatabaseEntry& entry = table[i];
        if (entry.size > hashedSize) {
            XXH3_64bits_update(hash.get(), segment + hashedSize, entry.size - hashedSize);
            digest = XXH3_64bits_digest(hash.get());
            hashedSize = entry.size;
        }
        if (entry.digest != GBIUnknownDigest && digest == entry.digest) found = static_cast<int>(i);
        if (entry.digest == GBIPlaceholderDigest) {
            std::printf("HASH: 0x%016llXULL SIZE: 0x%X\n", static_cast<unsigned long long>(digest), hashedSize);
        }
    }
    return found;
}

uint32_t guestWord(const uint8_t* rdram, uint32_t address) {
    uint32_t v;
    std::memcpy(&v, rdram + address, 4);
    return v;
}

uint16_t guestHalf(const uint8_t* rdram, uint32_t address) {
    uint16_t v;
    std::memcpy(&v, rdram + (address ^ 2), 2);
    return v;
}

}  // namespace gbi_set_detail

const GBIRecord* matchMicrocode(const GBIDatabase& database, const uint8_t* rdram, uint32_t textAddress,
                                uint32_t dataAddress) {
    using namespace gbi_set_detail;
    const int textIndex = identifySegment(database.textEntries, rdram + textAddress);
    const int dataIndex = identifySegment(database.dataEntries, rdram + dataAddress);
    if (textIndex < 0 || dataIndex < 0) {
        std::fputs("Unable to find a matching GBI in the current database. This game is not supported in HLE.\n",
                   stderr);
        reportMicrocodeName(rdram, textAddress, dataAddress);
        return nullptr;
    }
    const auto& dataRecords = database.dataEntries[dataIndex].records;
    const GBIRecord* shared = nullptr;
    for (const GBIRecord* record : database.textEntries[textIndex].records) {
        if (std::find(dataRecords.begin(), dataRecords.end(), record) != dataRecords.end()) shared = record;
    }
    if (shared == nullptr) {
        std::fputs(
            "Unable to find a GBI that is shared between the text and data segment. Is the GBI database configured "
            "incorrectly?\n",
            stderr);
    }
    return shared;
}

void reportMicrocodeName(const uint8_t* rdram, uint32_t textAddress, uint32_t dataAddress) {
    using namespace gbi_set_detail;
    constexpr size_t window = 2048;
    char buffer[window];
    for (size_t j = 0; j < window; j++) buffer[j] = static_cast<char>(rdram[(dataAddress + j) ^ 3]);
    const std::string_view bytes(buffer, window);
    const size_t start = bytes.find("RSP");
    if (start == std::string_view::npos) return;
    size_t end = start;
    while (end<window&& static_cast<uint8_t>(buffer[end])> 10) end++;
    const std::string_view name = bytes.substr(start, end - start);
    std::fprintf(stderr, "Detected name in data: %.*s\n", static_cast<int>(name.size()), name.data());
    if (name.size() < 5) return;
    if (contains(name, "F3DEX") && contains(name, "2.")) {
        std::fprintf(stderr, "Detected text size is 0x%X\n",
                     guestWord(rdram, dataAddress + 0x410) + guestHalf(rdram, dataAddress + 0x414) + 1);
        std::fprintf(stderr, "Estimated data size is 0x%X\n", guestHalf(rdram, dataAddress + 0x380));
    }
    if (contains(name, "S2DEX") && contains(name, "2.")) {
        std::fprintf(stderr, "Detected text size is 0x%X\n",
                     guestWord(rdram, dataAddress + 0x31C) + guestHalf(rdram, dataAddress + 0x320) + 1);
    }
}

GBISet::GBISet(GBIDatabase& database) : db(database) { db.sortOnce(); }

GBIDescriptor* GBISet::findForMicrocode(const uint8_t* rdram, uint32_t textAddress, uint32_t dataAddress) {
    const GBIRecord* record = matchMicrocode(db, rdram, textAddress, dataAddress);
    // A build of the raw rasteriser family or beyond the known families cannot
    // select a command table.
    if (record == nullptr || record->type == GBITypeRDP || record->type >= GBITypeCount) return nullptr;
    GBIDescriptor& descriptor = descriptors[record->type];
    if (descriptor.type == 0) fillDescriptor(descriptor, record->type);
    descriptor.flags = record->flags;
    descriptor.pointLighting = record->pointLighting;
    return &descriptor;
}

GBIDescriptor* GBISet::rdpDescriptor() {
    GBIDescriptor& descriptor = descriptors[GBITypeRDP];
    if (descriptor.type == 0) fillRawDescriptor(descriptor);
    return &descriptor;
}

}  // namespace Lumo
